// The controller among the toolkit's windows: the viewer's progress indicator
// (its margins, bar and caption as pixels), shown by the controller while a
// page renders; the controller reached through the toolkit's document
// interface; messages pumped while a page renders, calls back into the
// controller refused meanwhile, and a quit that ends the render and reaches
// the main loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/page/progress.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "tests/viewer/viewer_test_util.h"
#include "toolkit/document.h"
#include "toolkit/scheme.h"
#include "viewer/document_controller.h"
#include "viewer/engine_start.h"
#include "viewer/lumeno_progress_indicator.h"

using tktest::ProbeWindow;
using tktest::ScreenColor;
using viewertest::TestDocument;
using viewertest::TestPage;
using viewertest::Wide;

namespace {

constexpr COLORREF kFace = RGB(10, 200, 30);
constexpr COLORREF kFrame = RGB(1, 2, 3);
constexpr COLORREF kHighlight = RGB(240, 240, 0);
constexpr COLORREF kShadow = RGB(90, 90, 90);
constexpr std::uint32_t kBlue = 0x0000FF;

// Many small fills: enough operators for several polls of the render.
std::string BusyContent(int rectangles) {
  std::string busy;
  for (int i = 0; i < rectangles; ++i)
    busy += "0 g " + std::to_string(i % 190) + " " + std::to_string(i % 140) + " 5 5 re f ";
  return busy;
}

std::uint32_t fakeTicks = 0;
std::uint32_t FastTicks() { return fakeTicks += 600; }

// Makes every renderer step due (progress reports at most every 500 ms).
class FastClock {
 public:
  FastClock() : old_(tick_clock::SetSource(FastTicks)) {}
  ~FastClock() { tick_clock::SetSource(old_); }
  FastClock(const FastClock&) = delete;
  FastClock& operator=(const FastClock&) = delete;

 private:
  tick_clock::Source old_;
};

class ControllerWindowTest : public tktest::ToolkitTest {
 protected:
  static void SetUpTestSuite() { StartDocumentEngine(viewertest::FontsDirectory()); }
  void SetUp() override {
    ToolkitTest::SetUp();
    viewertest::ResetViewerGlobals();
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kBtnFace, kFace), 1);
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kWindowText, kFrame), 1);
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kBtnHighlight, kHighlight), 1);
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kBtnShadow, kShadow), 1);
    parent_ = std::make_unique<ProbeWindow>("parent", &log_, nullptr, Rect{0, 26, 240, 294});
    ASSERT_EQ(App().CreateWindow(parent_.get()), 1);
  }
  void TearDown() override {
    parent_.reset();
    viewertest::ResetViewerGlobals();
    ToolkitTest::TearDown();
  }
  std::string Fixture(const std::string& name, const TestDocument& doc) {
    if (dir_.empty()) dir_ = viewertest::TestScratch();
    return viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  }
  std::string BusyFile() {
    TestDocument d;
    d.pages.push_back(TestPage{"[0 0 200 150]", BusyContent(20000), ""});
    d.pages.push_back(TestPage{"[0 0 200 150]", "0 g 10 10 20 20 re f", ""});
    return Fixture("busy.pdf", d);
  }
  static bool QuitWaiting() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
  }

  std::vector<tktest::Delivery> log_;
  std::unique_ptr<ProbeWindow> parent_;
  std::string dir_;
};

// ---- The viewer's progress indicator ----

TEST_F(ControllerWindowTest, IndicatorOfTwoHundredByTwentyAfterStep37) {
  // At (10, 10) of the parent: (10, 36) on the screen.
  LumenoProgressIndicator p(10, 10, 200, 20, parent_.get(), 0);
  EXPECT_EQ(p.Margins(), (Rect{2, 2, 37, 2}));
  ASSERT_EQ(App().CreateWindow(&p), 1);
  Flush();
  const int x0 = 10, y0 = 36;
  p.Begin();
  ASSERT_NE(p.OuterBar(), nullptr);
  EXPECT_EQ(p.InnerBar(), nullptr);
  Rect bar;
  p.OuterBar()->GetBounds(&bar);
  // half = (20 - 2 - 2) / 2 = 8: one bar 161 x 7 at (2, 2).
  EXPECT_EQ(bar, (Rect{x0 + 2, y0 + 2, 161, 7}));
  p.Step(37);
  EXPECT_EQ(std::u16string(p.PercentText().Text()), u"37 %");
  // The bar: blue from its x = 1 over 37 % of its width.
  const int row = y0 + 2 + 3;
  int blue = 0, firstBlue = -1;
  for (int x = x0; x < x0 + 200; ++x) {
    if (Host().PixelAt(x, row) != kBlue) continue;
    if (firstBlue < 0) firstBlue = x;
    ++blue;
  }
  EXPECT_EQ(blue, 161 * 37 / 100);
  EXPECT_EQ(firstBlue, x0 + 3);
  // The caption: dark text (frame colour, smoothed) in its 35 pixels from
  // x = 163, nothing of it to the left.
  auto dark = [](std::uint32_t c) {
    return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 150;
  };
  int left = -1, right = -1;
  for (int y = y0 + 2; y < y0 + 18; ++y) {
    for (int x = x0 + 2; x < x0 + 198; ++x) {
      if (!dark(Host().PixelAt(x, y))) continue;
      if (left < 0 || x < left) left = x;
      if (x > right) right = x;
    }
  }
  ASSERT_GE(left, 0);
  EXPECT_GE(left, x0 + 163);
  EXPECT_LT(right, x0 + 163 + 35);
  EXPECT_GT(right - left, 20);
  EXPECT_EQ(Host().PixelAt(x0 + 163, y0 + 3), ScreenColor(kFace));
  p.End();
  EXPECT_EQ(p.OuterBar(), nullptr);
}

TEST_F(ControllerWindowTest, IndicatorHasAWindowClassOfItsOwn) {
  LumenoProgressIndicator p(0, 0, 100, 20, parent_.get(), 0);
  String name;
  EXPECT_EQ(std::u16string(p.GetClassName(name).Text()), u"_classLumenoProgressIndicator");
  ASSERT_EQ(App().CreateWindow(&p), 1);
  char16_t text[64] = {};
  ASSERT_GT(GetClassNameW(p.Handle(), text, 64), 0);
  EXPECT_EQ(std::u16string(text), u"_classLumenoProgressIndicator");
  EXPECT_NE(p.GetClassAtom(), 0);
}

// The renderer's reports reach the indicator while it is shown.
class WatchedIndicator : public LumenoProgressIndicator {
 public:
  using LumenoProgressIndicator::LumenoProgressIndicator;
  void Begin() override {
    events += IsShown() != 0 ? "B" : "b";
    LumenoProgressIndicator::Begin();
  }
  void Step(int percentage) override {
    if (events.empty() || events.back() != 'S') events += IsShown() != 0 ? "S" : "s";
    LumenoProgressIndicator::Step(percentage);
  }
  void End() override {
    events += "E";
    LumenoProgressIndicator::End();
  }
  std::string events;
};

TEST_F(ControllerWindowTest, ControllerShowsTheIndicatorWhileThePageRenders) {
  WatchedIndicator indicator(0, 250, 240, 20, parent_.get(), 0);
  ASSERT_EQ(App().CreateWindow(&indicator), 1);
  indicator.Show(0);
  DocumentController c;
  c.SetProgressIndicator(&indicator);
  ASSERT_EQ(c.Open(Wide(BusyFile())), 1);
  {
    FastClock clock;
    ASSERT_EQ(c.GoToPage(1, 0), 1);
  }
  EXPECT_EQ(c.LastRenderOutcome(), RenderOutcome::kComplete);
  EXPECT_EQ(indicator.events, "BSE");
  EXPECT_EQ(indicator.IsShown(), 0);
  EXPECT_EQ(indicator.Level(), 0);
  EXPECT_EQ(indicator.OuterBar(), nullptr);
  // Switched off: the indicator stays hidden and hears nothing.
  indicator.events.clear();
  GlobalSettings.SetBoolean(SectionInterface, KeyProgressIndicator, false);
  {
    FastClock clock;
    ASSERT_EQ(c.GoToPage(1, 1), 1);
  }
  EXPECT_EQ(indicator.events, "");
  EXPECT_EQ(indicator.IsShown(), 0);
}

// ---- The document interface ----

TEST_F(ControllerWindowTest, TheInterfaceReachesTheController) {
  auto* c = new DocumentController;
  GDocument* doc = c;
  EXPECT_TRUE(doc->GetErrorText().IsEmpty());
  EXPECT_EQ(doc->Open(Wide(viewertest::TestScratch() + "/missing.pdf")), 0);
  EXPECT_EQ(std::u16string(doc->GetErrorText().Text()), u"No such file");
  EXPECT_EQ(doc->Reserved1(), 0);
  EXPECT_EQ(doc->Reserved2(), 0);

  TestDocument d;
  d.pages.push_back(TestPage{"[0 0 200 150]", "1 0 0 rg 10 10 50 50 re f", "/Rotate 90"});
  d.pages.push_back(TestPage{"[0 0 300 300]", "", ""});
  ASSERT_EQ(doc->Open(Wide(Fixture("two.pdf", d))), 1);
  EXPECT_EQ(doc->PageCount(), 2);
  EXPECT_EQ(doc->GoToPage(1, 0), 1);
  EXPECT_EQ(doc->CurrentPage(), 1);
  Rect size;
  ASSERT_EQ(doc->GetSize(&size, nullptr), 1);
  EXPECT_EQ(size, (Rect{0, 0, 150, 200}));
  EXPECT_EQ(doc->GetSize(nullptr, nullptr), 0);
  Point points;
  ASSERT_EQ(doc->GetPageRect(&points), 1);
  EXPECT_EQ(points, Point(150, 200));
  EXPECT_EQ(doc->GetPageRect(nullptr), 0);
  doc->SetZoom(2.0);
  EXPECT_EQ(doc->GetZoom(), 2.0);
  EXPECT_EQ(doc->Rerender(), 1);
  ASSERT_EQ(doc->GetSize(&size, nullptr), 1);
  EXPECT_EQ(size, (Rect{0, 0, 300, 400}));
  // A zoom that is no number above 0 is ignored through the interface too.
  doc->SetZoom(-1.0);
  EXPECT_EQ(doc->GetZoom(), 2.0);
  EXPECT_EQ(doc->NextPage(), 1);
  EXPECT_EQ(doc->GetPageNumber(), 2);
  List<GAnnotationInfo*> notes;
  EXPECT_EQ(doc->GetAnnotations(&notes), -7);
  EXPECT_EQ(doc->GetAnnotations(nullptr), -7);
  EXPECT_EQ(doc->SetView(parent_.get()), 1);
  // A later failed open drops the document and tells why.
  EXPECT_EQ(doc->Open(Wide(viewertest::TestScratch() + "/gone.pdf")), 0);
  EXPECT_EQ(std::u16string(doc->GetErrorText().Text()), u"No such file");
  EXPECT_EQ(doc->IsOpen(), 0);
  // Deleted through the interface.
  delete doc;
}

// ---- Messages during a render ----

// A quit that is waiting when the render polls (the host window was closed)
// ends the render early; the quit stays for the main loop, which ends on it.
TEST_F(ControllerWindowTest, QuitDuringARenderEndsItAndReachesTheMainLoop) {
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(BusyFile())), 1);
  int pingsDuringRender = 0;
  int refusedGoTo = -2;
  parent_->hook = [&](ProbeWindow&, UINT message, WPARAM, LPARAM) {
    if (message != tktest::kPing) return 1;
    if (c.IsRendering()) ++pingsDuringRender;
    // What a posted command would do meanwhile: refused.
    refusedGoTo = c.GoToPage(2, 0);
    return 1;
  };
  PostMessageW(parent_->Handle(), tktest::kPing, 0, 0);
  PostQuitMessage(7);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  EXPECT_EQ(pingsDuringRender, 1);
  EXPECT_EQ(refusedGoTo, 0);
  EXPECT_EQ(c.LastRenderResult(), 1);
  EXPECT_EQ(c.LastRenderOutcome(), RenderOutcome::kStopped);
  EXPECT_TRUE(c.NeedsRender());
  EXPECT_EQ(c.CurrentPage(), 1);
  EXPECT_FALSE(c.IsRendering());
  EXPECT_TRUE(QuitWaiting());
  EXPECT_EQ(App().Run(), 7);
  // Once the quit is taken, the page renders whole.
  EXPECT_EQ(c.Rerender(), 1);
  EXPECT_EQ(c.LastRenderOutcome(), RenderOutcome::kComplete);
  EXPECT_FALSE(c.NeedsRender());
}

// The host closed while the page renders: the quit comes from inside the
// render (here its progress step), which ends at its next pump.
class QuittingProgress : public ProgressCallback {
 public:
  void Begin() override {}
  void End() override {}
  void Step(int) override {
    if (++steps == 1) PostQuitMessage(0);
  }
  int steps = 0;
};

TEST_F(ControllerWindowTest, QuitArrivingMidRenderEndsItSoon) {
  for (bool indicatorOn : {true, false}) {
    SCOPED_TRACE(indicatorOn ? "indicator" : "idle callback");
    GlobalSettings.SetBoolean(SectionInterface, KeyProgressIndicator, indicatorOn);
    DocumentController c;
    QuittingProgress progress;
    if (indicatorOn) c.SetProgressIndicator(&progress, nullptr);
    ASSERT_EQ(c.Open(Wide(BusyFile())), 1);
    {
      FastClock clock;
      if (!indicatorOn) PostMessageW(parent_->Handle(), WM_QUIT, 0, 0);
      ASSERT_EQ(c.GoToPage(1, 0), 1);
    }
    EXPECT_EQ(c.LastRenderOutcome(), RenderOutcome::kStopped);
    if (indicatorOn) {
      EXPECT_EQ(progress.steps, 1);
    }
    EXPECT_TRUE(QuitWaiting());
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
}

// Printing pumps and stops the same way.
TEST_F(ControllerWindowTest, QuitStopsAPrintedPage) {
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(BusyFile())), 1);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateCompatibleBitmap(nullptr, 200, 150);
  HGDIOBJ old = SelectObject(dc, target);
  {
    WindowGDC device(dc, Point(200, 150));
    PostQuitMessage(3);
    // A page cut short is no printed page: the printing code aborts the job.
    EXPECT_EQ(c.RenderTo(1, 1.0, &device), kDocumentFailed);
    EXPECT_EQ(c.LastRenderOutcome(), RenderOutcome::kStopped);
    EXPECT_EQ(App().Run(), 3);
    EXPECT_EQ(c.RenderTo(1, 1.0, &device), 1);
    EXPECT_EQ(c.LastRenderOutcome(), RenderOutcome::kComplete);
  }
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

}  // namespace
