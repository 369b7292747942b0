// The control base and the window-class names: creation parameters, the
// scheme colour that replaces the constructor's, OnCreate once per level,
// one class registration for many controls, and the background as a map.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/control.h"
#include "controls/element.h"
#include "controls/window_class_names.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/scheme.h"

namespace {

using tktest::ProbeWindow;

TEST(WindowClassNames, EveryNameIsClassPlusTheClassName) {
  // Stops the test at once on a wrong count, so adding or removing a window class means changing
  // this number along with the table.
  ASSERT_EQ(kWindowClassNameCount, 38);
  std::set<std::string> seen;
  for (int i = 0; i < kWindowClassNameCount; ++i) {
    const WindowClassNameEntry& e = kWindowClassNameTable[i];
    EXPECT_EQ(testsupport::Utf8(e.name->Text()), std::string("_class") + e.className);
    EXPECT_TRUE(e.name->IsConstant());
    // insert reports false for a name already in the set, so a duplicated table row fails here and
    // prints the name.
    EXPECT_TRUE(seen.insert(e.className).second) << e.className;
  }
  // The loop above checks only the form and uniqueness of the names, so this list pins some that
  // have to be present.
  for (const char* required :
       {"GWindow", "GControl", "GFrame", "GDialog", "GSplash", "GImageSplash", "GPopup",
        "GCProgressIndicator", "GCBaselSlider", "GCTab", "GTabPanel", "GView", "GCMemo"})
    EXPECT_EQ(seen.count(required), 1u) << required;
  EXPECT_EQ(std::u16string(kClassNameGCProgressIndicator.Text()), u"_classGCProgressIndicator");
}

class ControlTest : public tktest::ToolkitTest {
 protected:
  // The returned pointer owns the parent. Each test declares it before its controls, so the
  // controls are destroyed first, while the parent they point to still exists. The default top of
  // 26 is what shifts child positions in the screen checks.
  std::unique_ptr<ProbeWindow> Parent(Rect r = Rect{0, 26, 240, 294},
                                      COLORREF fill = RGB(200, 200, 200)) {
    auto w = std::make_unique<ProbeWindow>("parent", nullptr, nullptr, r);
    w->fill = fill;
    EXPECT_EQ(App().CreateWindow(w.get()), 1);
    return w;
  }
};

TEST_F(ControlTest, ConstructorStoresChildParameters) {
  auto parent = Parent();
  GControl c(5, 6, 30, 20, parent.get(), RGB(1, 2, 3), RGB(4, 5, 6), 7, GControl::kLookFlat);
  EXPECT_EQ(c.Style(), 0x56000000u);
  EXPECT_EQ(c.ExStyle(), 0u);
  EXPECT_EQ(c.ClassStyle(), 3u);
  EXPECT_EQ(c.Parent(), parent.get());
  EXPECT_EQ(c.TabIndex(), 7);
  EXPECT_EQ(c.StyleFlags(), GControl::kLookFlat);
  EXPECT_EQ(c.ForegroundColor(), RGB(1, 2, 3));
  EXPECT_EQ(c.BackgroundColor(), RGB(4, 5, 6));
  Rect r;
  c.GetCreationRect(&r);
  EXPECT_EQ(r, (Rect{5, 6, 30, 20}));
  EXPECT_EQ(c.Handle(), nullptr);  // nothing exists before CreateWindow
  // The constructor's background lasts until Create reads scheme colour 4.
  ASSERT_EQ(App().CreateWindow(&c), 1);
  std::int32_t face = 0;
  ASSERT_EQ(DefaultScheme.Get(scheme_index::kBtnFace, &face), 1);
  EXPECT_EQ(c.BackgroundColor(), static_cast<COLORREF>(face));
  EXPECT_EQ(c.ForegroundColor(), RGB(1, 2, 3));
  EXPECT_EQ(c.GetBounds(&r), 1);
  // GetBounds answers in screen coordinates, unlike the creation rectangle: the parent sits at (0,
  // 26), so the child's (5, 6) becomes (5, 32) while the size stays the same.
  EXPECT_EQ(r, (Rect{5, 32, 30, 20}));
  EXPECT_EQ(c.GetBounds(nullptr), kStatusInvalid);
  String name;
  EXPECT_EQ(std::u16string(c.GetClassName(name).Text()), u"_classGControl");
}

TEST_F(ControlTest, TwoControlsRegisterTheirClassOnce) {
  auto parent = Parent();
  GControl a(0, 0, 10, 10, parent.get(), 0, 0, -1, 0);
  GControl b(20, 0, 10, 10, parent.get(), 0, 0, -1, 0);
  ASSERT_EQ(App().CreateWindow(&a), 1);
  const ATOM atom = a.GetClassAtom();
  EXPECT_NE(atom, 0);
  ASSERT_EQ(App().CreateWindow(&b), 1);
  EXPECT_EQ(b.GetClassAtom(), atom);
  // The atom is set once per class: a second, different value is refused with 0 and the static
  // member keeps the first.
  EXPECT_EQ(b.SetClassAtom(atom + 1), 0);  // the first atom stays
  EXPECT_EQ(GControl::classAtom_, atom);
  char16_t cls[32] = {};
  GetClassNameW(b.Handle(), cls, 32);
  EXPECT_EQ(std::u16string(cls), u"_classGControl");
  EXPECT_NE(GWindow::classAtom_, atom);
}

// Three levels above GWindow, each reading one scheme value.
class LevelOne : public GControl {
 public:
  LevelOne(GWindow* parent) : GControl(1, 1, 8, 8, parent, 0, 0, -1, 0) {}
  // The order matters: the base level goes first, then this level's own scheme value, then the
  // hook. An early return skips InvokeOnCreate, so a level that fails never runs its hook.
  int Create(GScheme* scheme) override {
    if (scheme == nullptr) scheme = GetScheme();
    if (scheme == nullptr) return kStatusInvalid;
    if (GControl::Create(scheme) != 1) return 0;
    if (scheme->Get(scheme_index::kBtnShadow, &shadow) != 1) return 0;
    InvokeOnCreate();
    return 1;
  }
  // The hook is virtual, so the base levels' calls land here too, before this level has read its
  // value. On a first creation those calls copy the initial -1 into made, and the later ones
  // replace it with the real shadow.
  int OnCreate() override {
    ++onCreates;
    // Idempotent: whatever ran before, the result is the same.
    made = shadow;
    return 1;
  }
  std::int32_t shadow = -1;
  std::int32_t made = -2;
  int onCreates = 0;
};

// Has no OnCreate of its own, so the InvokeOnCreate at this level runs LevelOne's hook once more.
class LevelTwo : public LevelOne {
 public:
  using LevelOne::LevelOne;
  int Create(GScheme* scheme) override {
    if (scheme == nullptr) scheme = GetScheme();
    if (scheme == nullptr) return kStatusInvalid;
    if (LevelOne::Create(scheme) != 1) return 0;
    if (scheme->Get(scheme_index::kButtonFocusInset, &inset) != 1) return 0;
    InvokeOnCreate();
    return 1;
  }
  std::int32_t inset = -1;
};

TEST_F(ControlTest, OnCreateRunsOncePerLevel) {
  auto parent = Parent();
  LevelTwo c(parent.get());
  ASSERT_EQ(App().CreateWindow(&c), 1);
  EXPECT_EQ(c.onCreates, 4);  // GWindow, GControl, LevelOne, LevelTwo
  EXPECT_EQ(c.inset, 5);
  EXPECT_EQ(c.made, c.shadow);
  // GM_RECREATE runs the chain again.
  EXPECT_EQ(dispatcher_->Send(&c, GM_RECREATE, 0, 0), 1);
  EXPECT_EQ(c.onCreates, 8);
}

TEST_F(ControlTest, CreateFailsBeforeTheSchemeIsFilled) {
  auto parent = Parent();
  LevelTwo c(parent.get());
  GScheme::ResetTable();
  ASSERT_EQ(App().CreateWindow(&c), 1);  // the platform window exists
  // CreateWindow has already run Create once and still answered 1. This second run fails the same
  // way, which is why the hook count below is 2 rather than 1.
  EXPECT_EQ(c.Create(nullptr), 0);
  EXPECT_EQ(c.onCreates, 2);  // only GWindow's level ran its hook each time
  EXPECT_EQ(c.inset, -1);
  // Colours and metrics are filled separately, and LevelTwo needs both. The metrics go in through
  // a local scheme object, yet c finds them through its own GetScheme, since the objects share one
  // table.
  FillSystemColors();
  GSystemScheme scheme;
  StoreDefaultMetrics(scheme);
  EXPECT_EQ(c.Create(nullptr), 1);
  EXPECT_EQ(c.inset, 5);
}

TEST_F(ControlTest, BackgroundFillsTheControl) {
  constexpr COLORREF kFace = RGB(10, 200, 30);
  // Has to come before CreateWindow, because Create copies this value over the background given to
  // the constructor.
  ASSERT_EQ(DefaultScheme.Set(scheme_index::kBtnFace, kFace), 1);
  auto parent = Parent(Rect{20, 50, 12, 8}, RGB(250, 250, 250));
  GControl c(2, 2, 6, 4, parent.get(), 0, RGB(1, 1, 1), -1, 0);
  ASSERT_EQ(App().CreateWindow(&c), 1);
  Flush();
  // The control at (2, 2), 6 by 4, covers columns 2 to 7 and rows 2 to 5 of the map. The leading
  // line break only lines up the two maps in a failure message.
  EXPECT_EQ("\n" + AsciiMap(20, 50, 12, 8,
                            {{tktest::ScreenColor(RGB(250, 250, 250)), '.'},
                             {tktest::ScreenColor(kFace), 'f'}}),
            "\n"
            "............\n"
            "............\n"
            "..ffffff....\n"
            "..ffffff....\n"
            "..ffffff....\n"
            "..ffffff....\n"
            "............\n"
            "............");
  // The colour setters do not repaint; the look flag does.
  EXPECT_EQ(c.SetBackgroundColor(RGB(0, 0, 0)), 1);
  // Screen point (23, 53) is (3, 3) in the parent and (1, 1) in the control, so it shows the
  // control's own fill, still the old one.
  EXPECT_EQ(Host().PixelAt(23, 53), tktest::ScreenColor(kFace));
  EXPECT_EQ(c.SetStyleFlags(GControl::kLookFlat), 1);
  // Black appears without a Flush, so SetStyleFlags has repainted by the time it returns.
  EXPECT_EQ(Host().PixelAt(23, 53), 0u);
  // Puts the system colours back in the shared table, where this test replaced the face colour.
  FillSystemColors();
}

TEST_F(ControlTest, EraseBackgroundWithoutADrawingAnswersZero) {
  auto parent = Parent();
  GControl c(2, 2, 6, 4, parent.get(), 0, 0, -1, 0);
  EXPECT_EQ(c.EraseBackground(), 0);  // the device is not attached
}

}  // namespace

namespace {

// An application whose font of the user interface cannot be made.
class NoFontApplication : public GApplication {
 public:
  FontHandle* CreateUiFont(GDC*) override { return nullptr; }
};

// A control showing a caption in the application's font.
class Captioned : public GControl {
 public:
  Captioned(GWindow* parent) : GControl(2, 2, 60, 20, parent, RGB(0, 0, 0), 0, -1, 0) {}
  // Keeps the results for the test to check afterwards. The white text background differs from the
  // face colour, so even an empty text box would show up in the pixel check.
  int Paint() override {
    GTextElement caption(String(u"Caption", -1, 0), GetApplication()->GetUiFont(), 0);
    caption.SetBackgroundColor(RGB(255, 255, 255));
    caption.SetSize(Rect{0, 0, 50, 14});
    measured = caption.Measure(Device(), nullptr);
    drawn = caption.Draw(Point(2, 2), Device());
    ++paints;
    return 1;
  }
  // Starting at 7 tells a returned 0 apart from a Paint that never ran.
  int measured = 7, drawn = 7, paints = 0;
};

class NoUiFontTest : public tktest::ToolkitTest {
 protected:
  GApplication* MakeApplication() override { return new NoFontApplication; }
};

TEST_F(NoUiFontTest, TextIsLeftOutAndNothingBreaks) {
  EXPECT_EQ(App().GetUiFont(), nullptr);
  auto parent = std::make_unique<ProbeWindow>("parent", nullptr, nullptr, Rect{0, 26, 100, 60});
  ASSERT_EQ(App().CreateWindow(parent.get()), 1);
  Captioned c(parent.get());
  ASSERT_EQ(App().CreateWindow(&c), 1);
  Flush();
  EXPECT_GE(c.paints, 1);
  EXPECT_EQ(c.measured, 0);
  EXPECT_EQ(c.drawn, 0);
  // Only the control's face: no text box, no glyphs.
  std::int32_t face = 0;
  ASSERT_EQ(DefaultScheme.Get(scheme_index::kBtnFace, &face), 1);
  // The control's (2, 2) in a parent at (0, 26) gives the screen origin (2, 28), and the loops
  // cover its full 60 by 20 pixels.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      ASSERT_EQ(Host().PixelAt(2 + x, 28 + y), tktest::ScreenColor(static_cast<COLORREF>(face)));
}

}  // namespace
