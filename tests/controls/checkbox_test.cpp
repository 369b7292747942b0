// The check box: its 17-pixel square and tick as a pixel map, taps and Space
// asking the callback first, the keys it hands to the dialog, the partial
// repaints (only what changed is drawn again), and the disabled, flat and
// focused looks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/checkbox.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/dialog.h"
#include "toolkit/scheme.h"

namespace {

String Text(const char16_t* s) { return String(s, -1, 0); }

constexpr COLORREF kFace = RGB(200, 200, 200);
constexpr COLORREF kOuterShadow = RGB(128, 0, 0);
constexpr COLORREF kOuterLight = RGB(0, 128, 0);
constexpr COLORREF kInnerDark = RGB(0, 0, 128);
constexpr COLORREF kInnerLight = RGB(128, 128, 0);
constexpr COLORREF kInterior = RGB(255, 255, 255);
constexpr COLORREF kMark = RGB(255, 0, 0);
constexpr COLORREF kSmear = RGB(255, 0, 255);

struct Asker {
  int asked = 0;
  int answer = 1;
  int Ask() {
    ++asked;
    return answer;
  }
};

class CheckboxTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    if (HasFatalFailure()) return;
    dialog_ = std::make_unique<GDialog>(0, 0, 200, 100, 0, Text(u"Options"), 0, 0);
    ASSERT_EQ(App().CreateWindow(dialog_.get()), 1);
    box_ = new GCCheckbox(10, 10, 120, 17, dialog_.get(), Text(u"Fit width"), 0, 0);
    ASSERT_EQ(App().CreateWindow(box_), 1);
    other_ = new GCCheckbox(10, 40, 120, 17, dialog_.get(), Text(u"Other"), 0, 0);
    ASSERT_EQ(App().CreateWindow(other_), 1);
    other_->SetTabIndex(1);
    box_->SetOnToggle(GCallback::Of<&Asker::Ask>(&asker_));
    dialog_->Show(1);
    Flush();
  }
  void TearDown() override {
    dialog_.reset();
    ToolkitTest::TearDown();
  }

  POINT Origin(GWindow* w) {
    POINT p{0, 0};
    ClientToScreen(w->Handle(), &p);
    return p;
  }
  void UseTestColors() {
    box_->SetFaceColor(kFace);
    box_->SetOuterShadowColor(kOuterShadow);
    box_->SetOuterLightColor(kOuterLight);
    box_->SetInnerDarkColor(kInnerDark);
    box_->SetInnerLightColor(kInnerLight);
    box_->SetInteriorColor(kInterior);
    box_->SetMarkColor(kMark);
    Flush();
  }
  std::string BoxMap() {
    using tktest::ScreenColor;
    const POINT o = Origin(box_);
    return AsciiMap(o.x, o.y, 13, 17,
                    {{ScreenColor(kFace), 'F'}, {ScreenColor(kOuterShadow), 'S'},
                     {ScreenColor(kOuterLight), 'L'}, {ScreenColor(kInnerDark), 'K'},
                     {ScreenColor(kInnerLight), 'I'}, {ScreenColor(kInterior), '.'},
                     {ScreenColor(kMark), 'X'}, {ScreenColor(kSmear), '~'}});
  }
  // Paints the whole box in kSmear behind the control's back.
  void Smear() {
    HDC dc = GetDC(box_->Handle());
    RECT r{0, 0, 120, 17};
    HBRUSH brush = CreateSolidBrush(kSmear);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(box_->Handle(), dc);
  }
  int Count(GWindow* w, const Rect& r, COLORREF c) {
    const POINT o = Origin(w);
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        n += Host().PixelAt(o.x + x, o.y + y) == tktest::ScreenColor(c);
    return n;
  }
  // Pixels lighter or darker than the face (the caption is drawn smoothed,
  // so its ink is shades rather than one colour).
  int Shades(GWindow* w, const Rect& r, bool lighter) {
    const POINT o = Origin(w);
    const std::uint32_t face = tktest::ScreenColor(Scheme(4));
    auto sum = [](std::uint32_t p) { return (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF); };
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) {
        const std::uint32_t p = Host().PixelAt(o.x + x, o.y + y);
        n += lighter ? sum(p) > sum(face) : sum(p) < sum(face);
      }
    return n;
  }
  COLORREF Scheme(int index) {
    std::int32_t v = 0;
    EXPECT_EQ(DefaultScheme.Get(index, &v), 1);
    return static_cast<COLORREF>(v);
  }
  void Tap(GWindow* w, int x, int y) {
    const POINT o = Origin(w);
    Host().Tap(o.x + x, o.y + y);
    Flush();
  }

  std::unique_ptr<GDialog> dialog_;
  GCCheckbox* box_ = nullptr;    // owned by the dialog
  GCCheckbox* other_ = nullptr;  // owned by the dialog
  Asker asker_;
};

TEST_F(CheckboxTest, CreateReadsTheScheme) {
  EXPECT_EQ(box_->GetFaceColor(), Scheme(4));
  EXPECT_EQ(box_->GetCaptionColor(), Scheme(35));
  EXPECT_EQ(box_->GetInteriorColor(), Scheme(33));
  EXPECT_EQ(box_->GetMarkColor(), Scheme(35));
  EXPECT_EQ(box_->GetOuterShadowColor(), Scheme(11));
  EXPECT_EQ(box_->GetOuterLightColor(), Scheme(7));
  EXPECT_EQ(box_->GetInnerDarkColor(), Scheme(2));
  EXPECT_EQ(box_->GetInnerLightColor(), Scheme(4));
  EXPECT_EQ(box_->BackgroundColor(), Scheme(4));
  EXPECT_EQ(box_->TabIndex(), 0);
  EXPECT_EQ(box_->GetCheck(), 0);
  String caption;
  box_->GetCaption(caption);
  EXPECT_EQ(std::u16string(caption.Text()), u"Fit width");
  GCCheckbox bare(0, 0, 10, 10, dialog_.get(), 0, 0);
  bare.GetCaption(caption);
  EXPECT_TRUE(caption.IsEmpty());
  String name;
  EXPECT_EQ(std::u16string(box_->GetClassName(name).Text()), u"_classGCCheckbox");
}

TEST_F(CheckboxTest, SeventeenPixelBoxAndTick) {
  UseTestColors();
  EXPECT_EQ(BoxMap(),
            "FFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFF\n"
            "SSSSSSSSSSSSL\n"
            "SKKKKKKKKKKIL\n"
            "SK.........IL\n"
            "SK.........IL\n"
            "SK.........IL\n"
            "SK.........IL\n"
            "SK.........IL\n"
            "SK.........IL\n"
            "SK.........IL\n"
            "SK.........IL\n"
            "SK.........IL\n"
            "SIIIIIIIIIIIL\n"
            "LLLLLLLLLLLLL\n"
            "FFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFF");
  // The tick: seven columns x = 3 to 9, each three pixels from y = 7, 8, 9,
  // 8, 7, 6, 5.
  box_->SetCheck(1);
  Flush();
  EXPECT_EQ(BoxMap(),
            "FFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFF\n"
            "SSSSSSSSSSSSL\n"
            "SKKKKKKKKKKIL\n"
            "SK.........IL\n"
            "SK.......X.IL\n"
            "SK......XX.IL\n"
            "SK.X...XXX.IL\n"
            "SK.XX.XXX..IL\n"
            "SK.XXXXX...IL\n"
            "SK..XXX....IL\n"
            "SK...X.....IL\n"
            "SK.........IL\n"
            "SIIIIIIIIIIIL\n"
            "LLLLLLLLLLLLL\n"
            "FFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFF");
  EXPECT_EQ(box_->GetCheck(), -1);
  // Unticking paints the mark out in the interior colour.
  box_->SetCheck(0);
  Flush();
  EXPECT_EQ(Count(box_, Rect{0, 0, 13, 17}, kMark), 0);
  EXPECT_EQ(asker_.asked, 0);  // SetCheck does not ask
}

TEST_F(CheckboxTest, TapsAskTheCallbackFirst) {
  asker_.answer = 0;
  Tap(box_, 5, 8);
  EXPECT_EQ(asker_.asked, 1);
  EXPECT_EQ(box_->GetCheck(), 0);
  EXPECT_EQ(GetFocus(), box_->Handle());  // the focus moved all the same
  EXPECT_EQ(dialog_->CurrentControl(), box_);
  asker_.answer = 1;
  Tap(box_, 60, 8);  // the caption counts too
  EXPECT_EQ(box_->GetCheck(), -1);
  Tap(box_, 5, 8);
  EXPECT_EQ(box_->GetCheck(), 0);
  EXPECT_EQ(asker_.asked, 3);
  // Without a callback nothing is asked.
  Tap(other_, 5, 8);
  EXPECT_EQ(other_->GetCheck(), -1);
  EXPECT_EQ(dialog_->CurrentControl(), other_);
}

TEST_F(CheckboxTest, SpaceTogglesAndTheDialogGetsEnterTabAndEsc) {
  box_->SetFocus();
  Flush();
  Host().Key(VK_SPACE);
  Flush();
  EXPECT_EQ(box_->GetCheck(), -1);
  asker_.answer = 0;
  Host().Key(VK_SPACE);
  Flush();
  EXPECT_EQ(box_->GetCheck(), -1);  // refused
  EXPECT_EQ(asker_.asked, 2);
  // Other keys and characters do nothing.
  Host().Key('A', u"a");
  Host().Key(VK_DOWN);
  Flush();
  EXPECT_EQ(box_->GetCheck(), -1);
  EXPECT_EQ(dialog_->Result(), 0);
  Host().Key(VK_TAB);
  Flush();
  EXPECT_EQ(GetFocus(), other_->Handle());
  Host().Key(VK_RETURN);
  Flush();
  EXPECT_EQ(dialog_->Result(), GDialog::kResultOk);
  Host().Key(VK_ESCAPE);
  Flush();
  EXPECT_EQ(dialog_->Result(), GDialog::kResultCancel);
}

TEST_F(CheckboxTest, RepaintsOnlyWhatChanged) {
  UseTestColors();
  const Rect square{0, 2, 13, 13};
  const Rect caption{20, 4, 90, 9};
  box_->SetFocus();
  Flush();
  // Losing the focus: only the focus mark's ring.
  Smear();
  other_->SetFocus();
  Flush();
  EXPECT_EQ(Count(box_, square, kSmear), 13 * 13);
  EXPECT_EQ(Count(box_, caption, kSmear), 90 * 9);
  const POINT o = Origin(box_);
  EXPECT_EQ(Host().PixelAt(o.x + 16, o.y + 2), tktest::ScreenColor(Scheme(4)));
  EXPECT_EQ(Host().PixelAt(o.x + 119, o.y + 8), tktest::ScreenColor(Scheme(4)));
  // SetCheck: only the tick's columns.
  Smear();
  box_->SetCheck(1);
  Flush();
  EXPECT_EQ(Count(box_, Rect{0, 0, 3, 17}, kSmear), 3 * 17);
  EXPECT_EQ(Count(box_, Rect{10, 0, 110, 17}, kSmear), 110 * 17);
  EXPECT_EQ(Count(box_, Rect{3, 5, 7, 7}, kMark), 21);
  // SetCaption: only the caption, the square stays as it was.
  Smear();
  box_->SetCaption(Text(u"Wrap"));
  Flush();
  EXPECT_EQ(Count(box_, square, kSmear), 13 * 13);
  EXPECT_EQ(Count(box_, caption, kSmear), 0);
  EXPECT_GT(Shades(box_, caption, false), 10);
  // Gaining the focus repaints everything.
  Smear();
  box_->SetFocus();
  Flush();
  EXPECT_EQ(Count(box_, Rect{0, 0, 120, 17}, kSmear), 0);
  // A tap on the focused box: the focus mark and the tick only.
  Smear();
  Tap(box_, 5, 8);
  EXPECT_EQ(box_->GetCheck(), 0);
  EXPECT_EQ(Count(box_, Rect{0, 0, 3, 17}, kSmear), 3 * 17);
  EXPECT_EQ(Count(box_, caption, kSmear), 90 * 9);
  EXPECT_EQ(Count(box_, Rect{3, 5, 7, 7}, kInterior), 21);
}

TEST_F(CheckboxTest, FocusMarkDisabledAndFlatLooks) {
  const POINT o = Origin(box_);
  using tktest::ScreenColor;
  auto dots = [&]() {
    int n = 0;
    for (int x = 16; x < 120; ++x) n += Host().PixelAt(o.x + x, o.y + 2) == ScreenColor(Scheme(35));
    return n;
  };
  // The first control took the dialog's focus when it was shown.
  EXPECT_GT(dots(), 40);  // every other pixel of the top line
  EXPECT_LT(dots(), 60);
  other_->SetFocus();
  Flush();
  EXPECT_EQ(dots(), 0);
  box_->SetFocus();
  Flush();
  EXPECT_GT(dots(), 40);
  // Disabled: a grey interior, the tick in the shadow colour, the caption
  // embossed (light below right of shadow).
  box_->SetCheck(1);
  box_->EnableInput(0);
  Flush();
  EXPECT_EQ(Host().PixelAt(o.x + 3, o.y + 5), ScreenColor(Scheme(4)));
  EXPECT_EQ(Host().PixelAt(o.x + 3, o.y + 7), ScreenColor(Scheme(11)));
  const Rect caption{18, 3, 99, 12};  // inside the focus mark
  EXPECT_GT(Shades(box_, caption, true), 10);
  EXPECT_GT(Shades(box_, caption, false), 10);
  box_->EnableInput(1);
  Flush();
  EXPECT_EQ(Shades(box_, caption, true), 0);
  EXPECT_GT(Shades(box_, caption, false), 10);
  // Flat: one colour around, the inner ring in the interior, no focus mark.
  box_->SetStyleFlags(GControl::kLookFlat);
  Flush();
  EXPECT_EQ(Host().PixelAt(o.x + 0, o.y + 2), ScreenColor(Scheme(2)));
  EXPECT_EQ(Host().PixelAt(o.x + 12, o.y + 14), ScreenColor(Scheme(2)));
  EXPECT_EQ(Host().PixelAt(o.x + 1, o.y + 3), ScreenColor(Scheme(33)));
  EXPECT_EQ(dots(), 0);
}

}  // namespace
