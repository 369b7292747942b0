// The push button: pressing with the stylus, sliding off and back, lifting
// on the edge, Space and Enter, the keys that go on to the dialog, the
// dialog's Enter reaching the default button, and the looks of each state.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/button.h"
#include "controls/edit.h"
#include "platform/win_host.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/dialog.h"
#include "toolkit/scheme.h"

namespace {

String Text(const char16_t* s) { return String(s, -1, 0); }

struct Clicks {
  int ok = 0;
  int cancel = 0;
  int OnOk() {
    ++ok;
    return 1;
  }
  int OnCancel() {
    ++cancel;
    return 5;
  }
};

constexpr int kW = 80, kH = 24;

class ButtonTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    if (HasFatalFailure()) return;
    dialog_ = std::make_unique<GDialog>(0, 0, 200, 100, 0, Text(u"Buttons"), 0, 0);
    ASSERT_EQ(App().CreateWindow(dialog_.get()), 1);
    ok_ = new GCButton(10, 60, kW, kH, dialog_.get(), Text(u"OK"), 0, 0);
    ASSERT_EQ(App().CreateWindow(ok_), 1);
    cancel_ = new GCButton(100, 60, kW, kH, dialog_.get(), Text(u"Cancel"), 0, 0);
    ASSERT_EQ(App().CreateWindow(cancel_), 1);
    cancel_->SetTabIndex(1);
    ok_->SetOnClick(GCallback::Of<&Clicks::OnOk>(&clicks_));
    cancel_->SetOnClick(GCallback::Of<&Clicks::OnCancel>(&clicks_));
    dialog_->Show(1);
    Flush();
  }
  void TearDown() override {
    dialog_.reset();
    ToolkitTest::TearDown();
  }
  POINT Screen(GWindow* w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w->Handle(), &p);
    return p;
  }
  void Down(int x, int y) {
    const POINT p = Screen(ok_, x, y);
    winhost::InputMouseDown(p.x, p.y);
    Flush();
  }
  void Move(int x, int y) {
    const POINT p = Screen(ok_, x, y);
    winhost::InputMouseMove(p.x, p.y);
    Flush();
  }
  void Up(int x, int y) {
    const POINT p = Screen(ok_, x, y);
    winhost::InputMouseUp(p.x, p.y);
    Flush();
  }
  COLORREF Scheme(int index) {
    std::int32_t v = 0;
    EXPECT_EQ(DefaultScheme.Get(index, &v), 1);
    return static_cast<COLORREF>(v);
  }
  std::string Corner(GWindow* w, int x, int y) {
    using tktest::ScreenColor;
    const POINT p = Screen(w, x, y);
    return AsciiMap(p.x, p.y, 5, 5,
                    {{ScreenColor(Scheme(2)), 'K'},
                     {ScreenColor(Scheme(7)), 'W'},
                     {ScreenColor(Scheme(4)), '.'},
                     {ScreenColor(Scheme(11)), 'D'},
                     {ScreenColor(GCButton::kFocusMarkColor), 'f'}});
  }
  int Shades(GWindow* w, bool lighter) {
    const POINT o = Screen(w, 0, 0);
    auto sum = [](std::uint32_t p) { return (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF); };
    const std::uint32_t face = tktest::ScreenColor(Scheme(4));
    int n = 0;
    for (int y = 6; y < kH - 6; ++y)
      for (int x = 6; x < kW - 6; ++x) {
        const std::uint32_t p = Host().PixelAt(o.x + x, o.y + y);
        n += lighter ? sum(p) > sum(face) : sum(p) < sum(face);
      }
    return n;
  }

  std::unique_ptr<GDialog> dialog_;
  GCButton* ok_ = nullptr;      // owned by the dialog
  GCButton* cancel_ = nullptr;  // owned by the dialog
  Clicks clicks_;
};

TEST_F(ButtonTest, CreateReadsTheScheme) {
  EXPECT_EQ(ok_->BevelWidth(), 1);
  EXPECT_EQ(ok_->FrameLines(), 1);
  EXPECT_EQ(ok_->FocusInset(), 5);
  EXPECT_EQ(ok_->BackgroundColor(), Scheme(4));
  EXPECT_EQ(ok_->FrameColor(), Scheme(2));
  EXPECT_EQ(ok_->FrameLightColor(), Scheme(7));
  EXPECT_EQ(std::u16string(ok_->Caption().Text()), u"OK");
  GCButton bare(0, 0, 10, 10, dialog_.get(), 3, 0);
  EXPECT_TRUE(bare.Caption().IsEmpty());
  EXPECT_EQ(bare.TabIndex(), 3);
  EXPECT_EQ(bare.State(), GCButton::kUp);
  EXPECT_EQ(bare.OuterKind(), GBevelControl::kBevelRaised);
  EXPECT_EQ(bare.InnerKind(), GBevelControl::kBevelRaised);
  EXPECT_EQ(bare.FrameKind(), GBevelControl::kFrameNone);
  EXPECT_EQ(bare.BevelWidth(), 10);  // a placeholder until Create
  String name;
  EXPECT_EQ(std::u16string(ok_->GetClassName(name).Text()), u"_classGCButton");
}

TEST_F(ButtonTest, PressSlideOffAndLiftDoesNotClick) {
  // Shown, the dialog gave its first control the focus: outlined.
  EXPECT_EQ(ok_->State(), GCButton::kOutlined);
  Down(40, 12);
  EXPECT_EQ(ok_->State(), GCButton::kDown);
  EXPECT_EQ(GetCapture(), ok_->Handle());
  Move(120, 12);
  EXPECT_EQ(ok_->State(), GCButton::kOutlined);
  Up(120, 12);
  EXPECT_EQ(ok_->State(), GCButton::kUp);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(clicks_.ok, 0);
}

TEST_F(ButtonTest, PressSlideOffAndBackClicks) {
  Down(40, 12);
  Move(40, -30);
  EXPECT_EQ(ok_->State(), GCButton::kOutlined);
  Move(41, 12);
  EXPECT_EQ(ok_->State(), GCButton::kDown);
  Up(41, 12);
  EXPECT_EQ(clicks_.ok, 1);
  EXPECT_EQ(ok_->State(), GCButton::kUp);
  // It keeps the focus, but shows no outline until it gets the focus again.
  EXPECT_EQ(GetFocus(), ok_->Handle());
  EXPECT_NE(ok_->HasFocusFlag(), 0);
}

TEST_F(ButtonTest, ReleasingOnTheEdgeStillClicks) {
  struct Case {
    int x, y;
    int clicks;
  };
  const Case cases[] = {{kW, 12, 1}, {40, kH, 1}, {kW, kH, 1}, {0, 0, 1},
                        {kW + 1, 12, 0}, {40, kH + 1, 0}, {-1, 12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    clicks_ = Clicks();
    Down(40, 12);
    Move(c.x, c.y);
    Up(c.x, c.y);
    EXPECT_EQ(clicks_.ok, c.clicks);
    Host().Advance(1000);  // no double taps
  }
}

TEST_F(ButtonTest, SpaceAndEnterPressAndReleaseOnce) {
  Host().KeyDown(VK_SPACE);
  Flush();
  EXPECT_EQ(ok_->State(), GCButton::kDown);
  EXPECT_NE(ok_->IsKeyPressed(), 0);
  // The stylus cannot lift a button the keys hold.
  SendMessageW(ok_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(40, 12));
  EXPECT_EQ(ok_->State(), GCButton::kDown);
  EXPECT_EQ(clicks_.ok, 0);
  // Enter while Space holds it presses nothing more: one click in all, made
  // by the first of the two keys to come up.
  Host().KeyDown(VK_RETURN);
  Flush();
  EXPECT_EQ(ok_->State(), GCButton::kDown);
  EXPECT_EQ(clicks_.ok, 0);
  Host().KeyUp(VK_RETURN);
  Flush();
  EXPECT_EQ(clicks_.ok, 1);
  EXPECT_EQ(ok_->State(), GCButton::kUp);
  Host().KeyUp(VK_SPACE);
  Flush();
  EXPECT_EQ(clicks_.ok, 1);
  EXPECT_EQ(ok_->IsKeyPressed(), 0);
  Host().Key(VK_RETURN);
  Flush();
  EXPECT_EQ(clicks_.ok, 2);
  // Other keys do nothing; the dialog is still running.
  Host().Key(VK_DOWN);
  Host().Key('A', u"a");
  Flush();
  EXPECT_EQ(clicks_.ok, 2);
  EXPECT_EQ(dialog_->Result(), 0);
}

TEST_F(ButtonTest, TabAndEscReachTheDialog) {
  Host().Key(VK_TAB);
  Flush();
  EXPECT_EQ(GetFocus(), cancel_->Handle());
  EXPECT_EQ(cancel_->State(), GCButton::kOutlined);
  EXPECT_EQ(ok_->State(), GCButton::kUp);
  EXPECT_EQ(ok_->HasFocusFlag(), 0);
  EXPECT_EQ(dialog_->CurrentControl(), cancel_);
  Host().Key(VK_ESCAPE);
  Flush();
  EXPECT_EQ(dialog_->Result(), GDialog::kResultCancel);
  EXPECT_EQ(clicks_.cancel, 0);
}

TEST_F(ButtonTest, TheDialogsEnterClicksTheDefaultButton) {
  auto* edit = new GCEdit(10, 10, 100, 20, dialog_.get(), 0, 0);
  ASSERT_EQ(App().CreateWindow(edit), 1);
  edit->SetTabIndex(5);
  dialog_->SetDefaultControl(cancel_);
  edit->SetFocus();
  Flush();
  Host().Key(VK_RETURN);
  Flush();
  EXPECT_EQ(clicks_.cancel, 1);
  EXPECT_EQ(clicks_.ok, 0);
  EXPECT_EQ(dialog_->Result(), 0);  // the button decides
  EXPECT_EQ(GetFocus(), edit->Handle());
  // The click's answer is the handler's.
  EXPECT_EQ(cancel_->OnSetFocus(0, reinterpret_cast<LPARAM>(dialog_.get())), 5);
  EXPECT_EQ(clicks_.cancel, 2);
  // Without a callback a click changes nothing.
  GCButton* plain = new GCButton(10, 35, 40, 20, dialog_.get(), Text(u"?"), 0, 0);
  ASSERT_EQ(App().CreateWindow(plain), 1);
  dialog_->SetDefaultControl(plain);
  Host().Key(VK_RETURN);
  Flush();
  EXPECT_EQ(clicks_.cancel + clicks_.ok, 2);
  EXPECT_EQ(dialog_->Result(), 0);
}

TEST_F(ButtonTest, AFirstTapWithNoFocusOnlyFocuses) {
  ::SetFocus(nullptr);
  ASSERT_EQ(GetFocus(), nullptr);
  SendMessageW(ok_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 12));
  EXPECT_EQ(GetFocus(), ok_->Handle());
  EXPECT_EQ(ok_->State(), GCButton::kOutlined);
  EXPECT_EQ(ok_->IsMousePressed(), 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ButtonTest, LooksOfTheStates) {
  // Focused and up: the dark outline ring, the raised bevels inside it, the
  // dotted mark at inset 5.
  EXPECT_EQ(Corner(ok_, 0, 0),
            "KKKKK\n"
            "KWWWW\n"
            "KW...\n"
            "KW...\n"
            "KW..f");
  // The outline and the outer bevel's dark side, the inner one's shadow, and
  // the focus mark's corner at (width - 5, height - 5).
  EXPECT_EQ(Corner(ok_, kW - 5, kH - 5),
            "f.DKK\n"
            "..DKK\n"
            "DDDKK\n"
            "KKKKK\n"
            "KKKKK");
  // Not focused: no outline, no mark.
  EXPECT_EQ(Corner(cancel_, 0, 0),
            "WWWWW\n"
            "W....\n"
            "W....\n"
            "W....\n"
            "W....");
  EXPECT_EQ(Corner(cancel_, kW - 5, kH - 5),
            "...DK\n"
            "...DK\n"
            "...DK\n"
            "DDDDK\n"
            "KKKKK");
  // Down: the outline and a flat shadow ring.
  Down(40, 12);
  EXPECT_EQ(Corner(ok_, 0, 0),
            "KKKKK\n"
            "KDDDD\n"
            "KD...\n"
            "KD...\n"
            "KD..f");
  Up(40, 12);
  // Clicked: up, still focused (the dotted mark), no outline.
  EXPECT_EQ(Corner(ok_, 0, 0),
            "WWWWW\n"
            "W....\n"
            "W....\n"
            "W....\n"
            "W...f");
}

TEST_F(ButtonTest, DisabledAndFlatLooks) {
  const int lighterEnabled = Shades(cancel_, true);
  EXPECT_EQ(lighterEnabled, 0);
  EXPECT_GT(Shades(cancel_, false), 10);
  cancel_->EnableInput(0);
  cancel_->Invalidate(TRUE);
  Flush();
  EXPECT_GT(Shades(cancel_, true), 10);  // engraved: a light copy under the grey one
  EXPECT_GT(Shades(cancel_, false), 10);
  const POINT p = Screen(cancel_, 40, 12);
  Host().Tap(p.x, p.y);
  Flush();
  EXPECT_EQ(clicks_.cancel, 0);
  // Flat and focused: one ring in the frame colour inside the edge.
  ok_->SetStyleFlags(GControl::kLookFlat);
  Flush();
  const POINT o = Screen(ok_, 0, 0);
  EXPECT_EQ(Host().PixelAt(o.x + 1, o.y + 1), tktest::ScreenColor(Scheme(2)));
  EXPECT_EQ(Host().PixelAt(o.x + kW - 2, o.y + 10), tktest::ScreenColor(Scheme(2)));
  // Pressed, the inside is inverted.
  const std::uint32_t before = Host().PixelAt(o.x + 3, o.y + 3);
  Down(40, 12);
  EXPECT_EQ(Host().PixelAt(o.x + 3, o.y + 3), ~before & 0xFFFFFF);
  Up(40, 12);
  EXPECT_EQ(Host().PixelAt(o.x + 3, o.y + 3), before);
}

}  // namespace
