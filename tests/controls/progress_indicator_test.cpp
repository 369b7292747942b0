// The progress indicator and the idle callback: bars made and dropped by
// Begin and End, which level moves with Step, the percent caption, the device
// kept awake at every step (the back end's keep-awake log), bar geometry from
// the margins, and the face and frame as pixel maps.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/progress_indicator.h"
#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/scheme.h"

namespace {

using tktest::ProbeWindow;
using tktest::ScreenColor;

// The five colours must stay distinct: kLegend turns each into its own letter, and a std::map
// built from equal keys keeps just the first, so two areas of a pixel map would become
// indistinguishable.
constexpr COLORREF kParentFill = RGB(250, 250, 250);
constexpr COLORREF kFace = RGB(10, 200, 30);
constexpr COLORREF kFrame = RGB(1, 2, 3);
constexpr COLORREF kHighlight = RGB(240, 240, 0);
constexpr COLORREF kShadow = RGB(90, 90, 90);

// Gives each test a parent window on a fixed colour scheme. Indicators are made by the tests
// themselves as locals, so they are destroyed before TearDown drops the parent they point to.
class ProgressTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // The scheme has to be in place before an indicator is created, since creation is when it
    // takes its face colour.
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kBtnFace, kFace), 1);
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kWindowText, kFrame), 1);
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kBtnHighlight, kHighlight), 1);
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kBtnShadow, kShadow), 1);
    parent_ = std::make_unique<ProbeWindow>("parent", nullptr, nullptr, Rect{0, 26, 240, 294});
    parent_->fill = kParentFill;
    ASSERT_EQ(App().CreateWindow(parent_.get()), 1);
  }
  void TearDown() override {
    // Reset here because the member's own destructor would run after ToolkitTest::TearDown,
    // leaving the window alive past the toolkit's shutdown.
    parent_.reset();
    ToolkitTest::TearDown();
  }
  // An indicator at (10, 10) of the parent, i.e. (10, 36) on the screen.
  std::unique_ptr<GCProgressIndicator> Make(int w, int h, Rect margins = Rect(),
                                            std::int32_t look = GControl::kLookBevelled) {
    auto p = std::make_unique<GCProgressIndicator>(10, 10, w, h, parent_.get(), look);
    // Margins use Rect's four fields as left, top, right and bottom, unlike the x, y, width and
    // height that GetBounds fills in.
    p->SetMargins(margins);
    EXPECT_EQ(App().CreateWindow(p.get()), 1);
    Flush();
    return p;
  }
  // Walks the platform's sibling chain, so it counts direct children and no grandchildren. It is
  // an independent check on the indicator's own ChildCount().
  static int PlatformChildren(HWND parent) {
    int n = 0;
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) ++n;
    return n;
  }
  // The result is in screen coordinates: a bar with a left margin of 3 in an indicator at screen x
  // 10 reports x 13.
  static Rect BarRect(GCIndicator* bar) {
    Rect r;
    bar->GetBounds(&r);
    return r;
  }
  // Copies the screen's pixels so that two moments can be compared as a whole; the size is
  // dropped.
  std::vector<std::uint32_t> Screen() const {
    int w = 0, h = 0;
    return host_->Screen(&w, &h);
  }
  std::unique_ptr<ProbeWindow> parent_;
};

// The caption is an element without a platform window: at level 1 both the bar and the caption
// exist, yet the child count is 1.
TEST_F(ProgressTest, NestedRunLeavesNoChildBehind) {
  auto p = Make(150, 30, Rect{3, 2, 40, 2});
  ASSERT_EQ(p->Level(), 0);
  EXPECT_EQ(std::u16string(p->PercentText().Text()), u"0 %");
  struct Step {
    const char* call;
    int level;
    bool outer, inner, caption;
    int platformChildren;
  };
  // Rows run in order on one indicator, each starting from the level the row before left, so they
  // can't be reordered or run alone. The expectations describe the state after the call.
  const Step steps[] = {
      {"Begin", 1, true, false, true, 1}, {"Begin", 2, true, true, true, 2},
      {"Step", 2, true, true, true, 2},   {"End", 1, true, false, true, 1},
      {"End", 0, false, false, false, 0},
  };
  for (const Step& s : steps) {
    if (std::string(s.call) == "Begin") p->Begin();
    if (std::string(s.call) == "Step") p->Step(40);
    if (std::string(s.call) == "End") p->End();
    EXPECT_EQ(p->Level(), s.level) << s.call << " to " << s.level;
    EXPECT_EQ(p->OuterBar() != nullptr, s.outer) << s.call << " to " << s.level;
    EXPECT_EQ(p->InnerBar() != nullptr, s.inner) << s.call << " to " << s.level;
    EXPECT_EQ(p->CaptionElement() != nullptr, s.caption) << s.call << " to " << s.level;
    EXPECT_EQ(p->ChildCount(), s.platformChildren) << s.call << " to " << s.level;
    EXPECT_EQ(PlatformChildren(p->Handle()), s.platformChildren) << s.call << " to " << s.level;
  }
  // Only the indicator and its parent are still registered.
  EXPECT_EQ(dispatcher_->RegisteredCount(), 2);
}

// Each bar gets the width between the side margins, 150 - 3 - 40 = 107, and a height of half the
// inner height less one. Without margins, 20 / 2 = 10 gives bars of 9 at y 36 and 36 + 10 = 46.
TEST_F(ProgressTest, BarsShareTheSpaceInsideTheMargins) {
  struct Case {
    int w, h;
    Rect margins;  // left, top, right, bottom
    Rect outer, inner;
  };
  const Case cases[] = {
      // half = (30 - 2 - 2) / 2 = 13: bars of 12 at the top and 13 below it.
      {150, 30, Rect{3, 2, 40, 2}, Rect{13, 38, 107, 12}, Rect{13, 51, 107, 12}},
      // height minus margins 5: half 2, bars of height 1.
      {60, 9, Rect{0, 2, 0, 2}, Rect{10, 38, 60, 1}, Rect{10, 40, 60, 1}},
      {60, 20, Rect(), Rect{10, 36, 60, 9}, Rect{10, 46, 60, 9}},
  };
  for (const Case& c : cases) {
    auto p = Make(c.w, c.h, c.margins);
    p->Begin();
    p->Begin();
    ASSERT_NE(p->OuterBar(), nullptr);
    ASSERT_NE(p->InnerBar(), nullptr);
    EXPECT_EQ(BarRect(p->OuterBar()), c.outer) << c.w << "x" << c.h;
    EXPECT_EQ(BarRect(p->InnerBar()), c.inner) << c.w << "x" << c.h;
    EXPECT_EQ(p->OuterBar()->Parent(), p.get());
    p->End();
    p->End();
  }
}

TEST_F(ProgressTest, StepsMoveTheInnermostBarAndTheCaptionShowsTheOuter) {
  auto p = Make(150, 30, Rect{3, 2, 40, 2});
  // Keep-awake calls are compared with a starting count, so earlier ones don't matter. The two
  // Step calls below add 2 and the Begin calls add none.
  const int awake = Host().KeepAwakeCount();
  p->Begin();
  p->Step(40);
  EXPECT_EQ(p->OuterBar()->GetValue(), 40);
  EXPECT_EQ(std::u16string(p->PercentText().Text()), u"40 %");
  p->Begin();
  EXPECT_EQ(p->InnerBar()->GetValue(), 0);
  p->Step(75);
  EXPECT_EQ(p->InnerBar()->GetValue(), 75);
  EXPECT_EQ(p->OuterBar()->GetValue(), 40);  // keeps its value
  EXPECT_EQ(std::u16string(p->PercentText().Text()), u"40 %");
  EXPECT_EQ(Host().KeepAwakeCount(), awake + 2);
  // Drawn at once: the bars' blue reaches 40 % and 75 % of 107 pixels.
  auto blueRun = [&](int y) {
    int n = 0;
    // Scans the 107 pixels between the margins, from x 13. The literal is a COLORREF, whose high
    // byte is blue, hence pure blue and not red.
    for (int x = 13; x < 13 + 107; ++x) n += Host().PixelAt(x, y) == ScreenColor(0xFF0000);
    return n;
  };
  // Six rows down is the middle of a 12-pixel bar, clear of its edges. Integer division truncates:
  // 107 * 40 / 100 is 42 pixels, and 75 % gives 80.
  EXPECT_EQ(blueRun(38 + 6), 107 * 40 / 100);
  EXPECT_EQ(blueRun(51 + 6), 107 * 75 / 100);
  // The caption at the right: frame-coloured glyphs on the face.
  int ink = 0;
  // The scan covers x 123 to 157, right of the bars, which end before x 120. It must also stop
  // short of the right edge, because the frame there has the same colour as the glyphs and would
  // count as ink.
  for (int y = 38; y < 36 + 28; ++y)
    for (int x = 10 + 150 - 37; x < 10 + 150 - 2; ++x)
      ink += Host().PixelAt(x, y) == ScreenColor(kFrame);
  // A loose lower bound: it shows that text was drawn without depending on the exact glyph shapes.
  EXPECT_GT(ink, 10);
  p->End();
  p->End();
}

TEST_F(ProgressTest, AThirdLevelDrawsNothingButKeepsTheDeviceAwake) {
  auto p = Make(150, 30, Rect{3, 2, 40, 2});
  p->Begin();
  p->Step(20);
  p->Begin();
  p->Step(30);
  // The baselines are taken with both bars already stepped, so any difference later comes from
  // level 3 alone.
  const int children = p->ChildCount();
  const std::vector<std::uint32_t> before = Screen();
  const int awake = Host().KeepAwakeCount();
  p->Begin();
  EXPECT_EQ(p->Level(), 3);
  EXPECT_EQ(p->ChildCount(), children);  // nothing made
  p->Step(90);
  EXPECT_EQ(Host().KeepAwakeCount(), awake + 1);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(p->OuterBar()->GetValue(), 20);
  EXPECT_EQ(p->InnerBar()->GetValue(), 30);
  p->End();
  EXPECT_EQ(p->Level(), 2);
  EXPECT_NE(p->InnerBar(), nullptr);  // level 3 ending drops nothing
  p->End();
  p->End();
  EXPECT_EQ(p->ChildCount(), 0);
}

// The level must stop at 0. If a stray End took it to -1, the next Begin would merely reach 0 and
// the run would have no bar.
TEST_F(ProgressTest, AnEndWithoutItsBeginChangesNothing) {
  auto p = Make(150, 30);
  p->End();
  EXPECT_EQ(p->Level(), 0);
  // The next run still gets its bar.
  p->Begin();
  EXPECT_EQ(p->Level(), 1);
  EXPECT_NE(p->OuterBar(), nullptr);
  p->End();
  EXPECT_EQ(p->OuterBar(), nullptr);
}

TEST_F(ProgressTest, DeletedMidRunTakesBarsAndCaptionWithIt) {
  auto p = Make(150, 30);
  p->Begin();
  p->Begin();
  p->Step(10);
  // The handles are saved first because the bar objects die with the indicator; afterwards just
  // the platform can be asked about them.
  HWND outer = p->OuterBar()->Handle();
  HWND inner = p->InnerBar()->Handle();
  p.reset();  // the leak check sees the caption and the bars
  EXPECT_FALSE(IsWindow(outer));
  EXPECT_FALSE(IsWindow(inner));
  // The parent is the one window left registered.
  EXPECT_EQ(dispatcher_->RegisteredCount(), 1);
}

TEST_F(ProgressTest, BeforeItsWindowExistsTheIndicatorOnlyCounts) {
  // CreateWindow is deliberately not called, so there is no window to hold bars. Levels still
  // count up and down, and Step still keeps the device awake.
  GCProgressIndicator p(10, 10, 150, 30, parent_.get(), 0);
  const int awake = Host().KeepAwakeCount();
  p.Begin();
  p.Begin();
  p.Step(50);
  EXPECT_EQ(p.Level(), 2);
  EXPECT_EQ(p.OuterBar(), nullptr);
  EXPECT_EQ(p.InnerBar(), nullptr);
  EXPECT_EQ(Host().KeepAwakeCount(), awake + 1);
  p.End();
  p.End();
  EXPECT_EQ(p.Level(), 0);
}

TEST_F(ProgressTest, IdleCallbackOnlyKeepsTheDeviceAwake) {
  IdleProgressCallback idle;
  // Calls go through the base reference, the way a long-running operation would see the callback.
  ProgressCallback& callback = idle;
  const int awake = Host().KeepAwakeCount();
  callback.Begin();
  callback.Begin();
  EXPECT_EQ(Host().KeepAwakeCount(), awake);
  for (int percent : {0, 50, 100}) callback.Step(percent);
  callback.End();
  callback.End();
  EXPECT_EQ(Host().KeepAwakeCount(), awake + 3);
  KeepDeviceAwake();
  EXPECT_EQ(Host().KeepAwakeCount(), awake + 4);
  // Silent: no key reached any queue.
  MSG msg;
  // A null window takes in all windows of this thread, and the key filter keeps unrelated messages
  // such as paints from failing the check.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
}

TEST_F(ProgressTest, CreateReadsTheSchemeAndTheClassIsItsOwn) {
  GCProgressIndicator p(10, 10, 150, 30, parent_.get(), GControl::kLookFlat);
  EXPECT_EQ(p.TabIndex(), 0);
  EXPECT_EQ(p.StyleFlags(), GControl::kLookFlat);
  ASSERT_EQ(App().CreateWindow(&p), 1);
  EXPECT_EQ(p.BackgroundColor(), kFace);
  String name;
  EXPECT_EQ(std::u16string(p.GetClassName(name).Text()), u"_classGCProgressIndicator");
  // The name is read back from the platform as well, which shows the window was really registered
  // under it. Its 25 characters and the terminator fit the buffer.
  char16_t cls[40] = {};
  GetClassNameW(p.Handle(), cls, 40);
  EXPECT_EQ(std::u16string(cls), u"_classGCProgressIndicator");
  // A pointer to the object is a callback.
  ProgressCallback* callback = &p;
  callback->Begin();
  EXPECT_EQ(p.Level(), 1);
  callback->End();
  // Without a device attached nothing is drawn.
  EXPECT_EQ(p.Paint(), 0);
  // Deleting through the callback deletes the whole window, mid-run too.
  auto* made = new GCProgressIndicator(10, 50, 150, 30, parent_.get(), 0);
  ASSERT_EQ(App().CreateWindow(made), 1);
  ProgressCallback* owned = made;
  owned->Begin();
  // Read before the delete, after which made dangles as well.
  HWND handle = made->Handle();
  delete owned;
  EXPECT_FALSE(IsWindow(handle));
}

// Keys pass through ScreenColor because the screen's pixel values are compared in that form, not
// as raw COLORREFs.
const std::map<std::uint32_t, char> kLegend = {{ScreenColor(kParentFill), '.'},
                                               {ScreenColor(kFace), 'b'},
                                               {ScreenColor(kFrame), 'F'},
                                               {ScreenColor(kHighlight), 'H'},
                                               {ScreenColor(kShadow), 'S'}};

// The bevelled look has light top and left edges, dark right and bottom edges and a shadow line
// inside those; the flat look has one frame colour all round.
TEST_F(ProgressTest, FaceAndFramesBetweenRuns) {
  struct Case {
    std::int32_t look;
    const char* picture;
  };
  const Case cases[] = {
      {GControl::kLookBevelled,
       "HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHF\n"
       "HbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbSF\n"
       "HbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbSF\n"
       "HbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbSF\n"
       "HbSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSF\n"
       "HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      {GControl::kLookFlat,
       "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\n"
       "FbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbF\n"
       "FbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbF\n"
       "FbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbF\n"
       "FbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbF\n"
       "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
  };
  for (const Case& c : cases) {
    auto p = Make(40, 6, Rect(), c.look);
    // The leading newline on both sides starts the maps on a fresh line in a failure message, so
    // their rows line up.
    EXPECT_EQ("\n" + AsciiMap(10, 36, 40, 6, kLegend), std::string("\n") + c.picture) << c.look;
    // A run's end leaves the same picture behind once the platform repaints.
    p->Begin();
    p->Step(50);
    p->End();
    // With empty margins the bar lay over part of the frame, and those pixels come back when the
    // pending paint is delivered, so the map can't be read before this.
    Flush();
    EXPECT_EQ("\n" + AsciiMap(10, 36, 40, 6, kLegend), std::string("\n") + c.picture) << c.look;
  }
}

}  // namespace
