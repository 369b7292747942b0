// Rendering the current page: the bitmap against pdfprobe's pictures, the
// memory probe and its ladder, the progress indicator and the LED, painting
// by BitBlt, and printing onto another device.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "content/page/progress.h"
#include "device/page_gdc.h"
#include "device/window_gdc.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "pdf/document/pdf_document.h"
#include "tests/support/page_render.h"
#include "tests/viewer/viewer_test_util.h"
#include "toolkit/window.h"
#include "viewer/document_controller.h"
#include "viewer/led_notification.h"
#include "viewer/render_memory.h"

using viewertest::TestDocument;
using viewertest::TestPage;
using viewertest::Wide;

namespace {

// Multiplied by 72, each preset gives a whole dpi: 0.25 is 18, 1.25 is 90, 4.0 is 288. A preset
// such as 0.33 would be 23.76 dpi, and the rounded value handed to pdfprobe would no longer be the
// scale of our bitmap.
const double kZoomPresets[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// A piece of page dictionary. The text in kDrawing selects /F1, so each page that draws it has to
// carry these resources.
const char* kFontResources =
    "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// Shapes, a curve, a dash and text: something on every side of the page.
const char* kDrawing =
    "1 0 0 rg 10 10 60 40 re f "
    "0 0 1 RG 3 w 20 130 m 80 60 120 140 180 20 c S "
    "0 0.6 0 rg 150 100 40 40 re f "
    "[6 3] 0 d 0 g 1 w 5 5 m 195 145 l S "
    "BT /F1 18 Tf 30 90 Td (Hello) Tj ET";

// The same page at the four quarter turns, with a crop box whose corners
// are not whole points.
TestDocument TurnedPages() {
  TestDocument d;
  for (const char* rotate : {"", "/Rotate 90", "/Rotate 180", "/Rotate 270"}) {
    // The box is 192.9 by 139.1 points, so the bitmap's size has to be rounded at 100%, and the
    // quarter turns swap which side gets which rounding.
    d.pages.push_back(TestPage{"[0 0 200 150]", kDrawing,
                               std::string(kFontResources) +
                                   " /CropBox [3.3 4.6 196.2 143.7] " + rotate});
  }
  return d;
}

class RenderTest : public viewertest::ViewerTest {
 protected:
  // Writes the document into the scratch directory and returns its path. The directory is made on
  // the first call and shared by later ones, so fixtures of one test need different names.
  std::string Fixture(const std::string& name, const TestDocument& doc) {
    if (dir_.empty()) dir_ = Scratch();
    return viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  }
  // The image is a picture of the bitmap at this moment, so a test can take one before a failing
  // call and compare it with another taken afterwards.
  testsupport::RgbImage Bitmap(const DocumentController& c) {
    return viewertest::Snapshot(c.Bitmap().Dc(), c.Bitmap().Width(), c.Bitmap().Height());
  }
  // Empty until a test first needs a file.
  std::string dir_;
};

// ---- Pixels: the bitmap is pdfprobe's picture at 72 x zoom dpi ----

struct PixelPage {
  std::string file;  // a corpus name, or "" for the fixture
  int page;
};

class PixelTest : public RenderTest, public ::testing::WithParamInterface<PixelPage> {};

// Each preset is rendered by the controller and by pdfprobe at the matching dpi, and the two
// pictures must agree in every pixel. One controller serves all the zooms, so the bitmap also
// grows from preset to preset as it would in use.
TEST_P(PixelTest, EveryZoomPresetMatchesPdfprobe) {
  if (!testsupport::PdfprobeCanRender()) GTEST_SKIP() << "pdfprobe cannot render";
  const PixelPage& param = GetParam();
  std::string path;
  if (param.file.empty()) {
    path = Fixture("turned.pdf", TurnedPages());
  } else {
    path = testsupport::CorpusFile(param.file);
    if (path.empty()) GTEST_SKIP() << "corpus directory not found";
    // A corpus file does not go through Fixture, so the directory is made here. Without it the
    // pictures below would be written to the root, as "/probe_72.png".
    if (dir_.empty()) dir_ = Scratch();
  }
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(path)), 1);
  for (double zoom : kZoomPresets) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    c.SetZoom(zoom);
    // From the second preset on, the page is already the current one. The 1 is what the tests pass
    // to get a page drawn again that is already shown.
    ASSERT_EQ(c.GoToPage(param.page, 1), 1);
    // GoToPage also answers 1 when the render failed, as the memory tests below show, so the
    // outcome of the render needs a check of its own.
    ASSERT_EQ(c.LastRenderResult(), 1);
    const testsupport::RgbImage ours = Bitmap(c);
    // Rounded rather than cut, so that a product a hair below a whole number does not lose a full
    // dpi.
    const int dpi = int(std::lround(72 * zoom));
    const std::string out = dir_ + "/probe_" + std::to_string(dpi) + ".png";
    const testsupport::Ran ran =
        testsupport::RenderWithPdfprobe(path, param.page, dpi, out, dir_);
    // Status 6 is accepted like 0. The picture is loaded next in both cases, so a run that wrote
    // none still fails the test.
    ASSERT_TRUE(ran.status == 0 || ran.status == 6) << ran.err;
    testsupport::RgbImage theirs;
    std::string error;
    ASSERT_TRUE(testsupport::LoadImage(out, &theirs, &error)) << error;
    // Sizes come first and end the test when they differ, since a comparison of pixels means
    // little between pictures of different shape.
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    const viewertest::Difference d = viewertest::Compare(ours, theirs);
    // Our picture is kept just for a mismatch, beside pdfprobe's, and the failure message names
    // the directory holding both.
    if (d.count != 0) {
      testsupport::SaveImage(dir_ + "/ours_" + std::to_string(dpi) + ".png", ours);
    }
    EXPECT_EQ(d.count, 0) << "first at " << d.x << ", " << d.y << " (" << dir_ << ")";
  }
}

// An empty name stands for the four turned pages, where page n is turned by (n - 1) x 90 degrees:
// page 3 has /Rotate 180.
INSTANTIATE_TEST_SUITE_P(
    Pages, PixelTest,
    ::testing::Values(PixelPage{"", 1}, PixelPage{"", 2}, PixelPage{"", 3}, PixelPage{"", 4},
                      PixelPage{"pdfjs__hello_world_rotated.pdf", 1},
                      PixelPage{"pdfjs__hello_world_rotated.pdf", 2},
                      PixelPage{"pdfjs__hello_world_rotated.pdf", 3},
                      PixelPage{"pdfjs__hello_world_rotated.pdf", 4},
                      PixelPage{"pdfjs__hello_world_rotated.pdf", 5},
                      PixelPage{"qpdf__inherited-rotate.pdf", 1},
                      PixelPage{"pdfjs__sizes.pdf", 2}, PixelPage{"pdfjs__tracemonkey.pdf", 1}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in these names and wants them
      // unique, so the file name is converted and the page number added, as in "fixture_page2".
      return (info.param.file.empty() ? std::string("fixture")
                                      : testsupport::IdentifierFrom(info.param.file)) +
             "_page" + std::to_string(info.param.page);
    });

// ---- The memory probe and the ladder ----

std::vector<std::pair<int, int>>* ladderLog = nullptr;
// The observer is a plain function and reaches the running test's log through ladderLog. TearDown
// does not remove the observer, so the null check is what lets later tests climb the ladder
// without a log.
void LogLadder(int step, int level) {
  if (ladderLog != nullptr) ladderLog->push_back({step, level});
}

// Starts each test with page 1 on the bitmap at 100%, 200 x 150 pixels. The other pages are larger
// in steps: page 2 needs a somewhat bigger bitmap, page 3 is 14,400 points a side, and page 4 is a
// billion.
class MemoryTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ladderLog = &log_;
    render_memory::SetLadderObserver(LogLadder);
    TestDocument d;
    d.pages.push_back(TestPage{"[0 0 200 150]", "1 0 0 rg 10 10 50 50 re f", ""});
    d.pages.push_back(TestPage{"[0 0 300 300]", "0 0 1 rg 10 10 50 50 re f", ""});
    d.pages.push_back(TestPage{"[0 0 14400 14400]", "0 g 0 0 100 100 re f", ""});
    d.pages.push_back(TestPage{"[0 0 1000000000 1000000000]", "0 g 0 0 100 100 re f", ""});
    ASSERT_EQ(c_.Open(Wide(Fixture("sizes.pdf", d))), 1);
    ASSERT_EQ(c_.GoToPage(1, 0), 1);
    ASSERT_EQ(c_.LastRenderResult(), 1);
    // Kept so that tests can tell that a failed page change leaves the very same page object in
    // place, not a page loaded anew.
    page1_ = c_.CurrentPageObject();
    // The first render may have logged steps of its own; tests count from here.
    log_.clear();
  }
  void TearDown() override {
    // The log is a member of the fixture and goes away with it, so the global pointer must not
    // outlive this test.
    ladderLog = nullptr;
    RenderTest::TearDown();
  }
  int Beeps() const { return int(backend_.Beeps().size()); }

  DocumentController c_;
  PdfPage* page1_ = nullptr;
  std::vector<std::pair<int, int>> log_;
};

// Pairs of step and level in the order they are reported. The last two steps carry level -1, the
// first three 0.
const std::vector<std::pair<int, int>> kLadder = {{0, 0}, {1, 0}, {2, 0}, {3, -1}, {4, -1}};

// After each step the probe is tried again, so n failures use up n steps. With n = 5 the whole
// ladder runs, the sixth probe passes and page 2 still appears, without a beep.
TEST_F(MemoryTest, ProbeFailingNTimesRunsNStepsInOrder) {
  for (int n = 0; n <= 5; ++n) {
    SCOPED_TRACE("failures " + std::to_string(n));
    // Back to the small page first: the move to page 2 then grows the bitmap from 30,000 to 90,000
    // pixels again, and without growth there would be no probe to fail.
    ASSERT_EQ(c_.GoToPage(1, 0), 1);
    log_.clear();
    render_memory::FailProbes(n);
    const int beeps = Beeps();
    ASSERT_EQ(c_.GoToPage(2, 0), 1);
    EXPECT_EQ(c_.LastRenderResult(), 1);
    EXPECT_EQ(c_.CurrentPage(), 2);
    // The first n entries of the ladder. The loop must not go beyond 5, the number of entries.
    const std::vector<std::pair<int, int>> steps(kLadder.begin(), kLadder.begin() + n);
    EXPECT_EQ(log_, steps);
    EXPECT_EQ(Beeps(), beeps);
  }
}

TEST_F(MemoryTest, ProbeFailingAlwaysGivesOneBeepAndThePreviousPageAndZoom) {
  const testsupport::RgbImage before = Bitmap(c_);
  // With -1 the probes keep failing until FailProbes(0) near the end of the test, so both the page
  // change and the zoom change run out of steps.
  render_memory::FailProbes(-1);
  // A page change.
  EXPECT_EQ(c_.GoToPage(2, 0), 1);
  // The page change itself answered 1; the failure shows here, as -7.
  EXPECT_EQ(c_.LastRenderResult(), -7);
  EXPECT_EQ(log_, kLadder);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(c_.CurrentPage(), 1);
  EXPECT_EQ(c_.CurrentPageObject(), page1_);
  EXPECT_EQ(c_.GetZoom(), 1.0);
  EXPECT_EQ(viewertest::Compare(Bitmap(c_), before).count, 0);
  // A zoom change: the zoom that failed becomes the previous one.
  log_.clear();
  EXPECT_NE(c_.ChangeZoom(4.0), 0);
  EXPECT_EQ(c_.Rerender(), -7);
  EXPECT_EQ(log_, kLadder);
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(c_.GetZoom(), 1.0);
  // The two zooms have changed places: 1.0 is in force again and 4.0, which failed, is remembered
  // as the previous one.
  EXPECT_EQ(c_.PreviousZoom(), 4.0);
  EXPECT_EQ(c_.CurrentPage(), 1);
  EXPECT_EQ(viewertest::Compare(Bitmap(c_), before).count, 0);
  // The matrix is still the one of the picture on the bitmap.
  EXPECT_EQ(c_.PageMatrix(), Matrix(1, 0, 0, -1, 0, 150));
  Rect size;
  ASSERT_EQ(c_.GetSize(&size, nullptr), 1);
  EXPECT_EQ(Point(size.width, size.height), Point(200, 150));
  // With memory back, the same zoom works.
  render_memory::FailProbes(0);
  c_.SetZoom(4.0);
  EXPECT_EQ(c_.Rerender(), 1);
  EXPECT_EQ(c_.BitmapRect(), (Rect{0, 0, 800, 600}));
}

// The probe depends on the bitmap held now, not on the largest one so far. Going from 200 x 150 to
// 100 x 75 asks for nothing, but the way back to 200 x 150 is growth again and makes one probe.
TEST_F(MemoryTest, SameOrSmallerSizeMakesNoProbe) {
  const std::int64_t probes = render_memory::ProbeCount();
  ASSERT_EQ(c_.GoToPage(1, 1), 1);
  EXPECT_EQ(render_memory::ProbeCount(), probes);
  c_.SetZoom(0.5);
  ASSERT_EQ(c_.Rerender(), 1);
  EXPECT_EQ(render_memory::ProbeCount(), probes);
  c_.SetZoom(1.0);
  ASSERT_EQ(c_.Rerender(), 1);
  EXPECT_EQ(render_memory::ProbeCount(), probes + 1);
}

// A bitmap of the same size is kept and cleared to white; another size
// gets a new one.
TEST_F(MemoryTest, SameSizeKeepsTheBitmap) {
  const HBITMAP first = c_.Bitmap().Bitmap();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(c_.GoToPage(1, 1), 1);
  EXPECT_EQ(c_.Bitmap().Bitmap(), first);
  // A white bitmap of the size, the red square drawn again on it.
  const testsupport::RgbImage page = Bitmap(c_);
  // The square covers 10 to 60 points both ways, measured from the bottom. On the bitmap that is
  // rows 90 to 139 (150 - 60 up to 150 - 10), so (100, 50) is paper and (30, 120) is red.
  EXPECT_EQ(page.At(100, 50)[0], 255);
  EXPECT_EQ(page.At(100, 50)[1], 255);
  EXPECT_EQ(page.At(30, 120)[0], 255);
  EXPECT_EQ(page.At(30, 120)[1], 0);
  ASSERT_EQ(c_.GoToPage(2, 0), 1);
  EXPECT_EQ(c_.Bitmap().Width(), 300);
  EXPECT_EQ(c_.Bitmap().Height(), 300);
}

TEST_F(MemoryTest, ProbeAsksForTheGrowthAtTheDisplayDepthPlusAReserve) {
  // [Quality] DeviceBitsPerPixel missing: 8 bits.
  GlobalSettings.Clear(SectionQuality, KeyDeviceBitsPerPixel);
  ASSERT_EQ(c_.GoToPage(2, 0), 1);
  // Worked out: 90,000 - 30,000 pixels at one byte each plus 524,288 is 584,288 bytes.
  EXPECT_EQ(render_memory::LastProbeRequest(), (300 * 300 - 200 * 150) + 512 * 1024);
  // Page 1 makes the bitmap small again, so the second request covers the same 60,000 pixels, now
  // at two bytes: 120,000 + 524,288 = 644,288.
  ASSERT_EQ(c_.GoToPage(1, 0), 1);
  GlobalSettings.SetInteger(SectionQuality, KeyDeviceBitsPerPixel, 16);
  ASSERT_EQ(c_.GoToPage(2, 0), 1);
  EXPECT_EQ(render_memory::LastProbeRequest(), (300 * 300 - 200 * 150) * 2 + 512 * 1024);
  // The growth of a huge bitmap does not wrap.
  EXPECT_EQ(render_memory::ProbeRequest(std::int64_t{57600} * 57600, 0, 32),
            std::int64_t{57600} * 57600 * 4 + 512 * 1024);
  // Four bytes for each of INT64_MAX pixels does not fit 64 bits either. The answer has to come
  // out above the limit, never as a small or negative number that a probe could satisfy.
  EXPECT_GT(render_memory::ProbeRequest(INT64_MAX, 0, 32), render_memory::kMaxProbeBytes);
}

// At 400% page 3 would be 57,600 pixels a side. The page change is given up before the ladder's
// first step, and page 1 stays at the zoom it had, 4.0, rather than going back to 1.0.
TEST_F(MemoryTest, HugePageAtFourHundredPercentFailsCleanly) {
  c_.SetZoom(4.0);
  ASSERT_EQ(c_.Rerender(), 1);
  ASSERT_EQ(c_.BitmapRect(), (Rect{0, 0, 800, 600}));
  EXPECT_EQ(c_.GoToPage(3, 0), 1);
  EXPECT_EQ(c_.LastRenderResult(), -7);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(c_.CurrentPage(), 1);
  EXPECT_EQ(c_.GetZoom(), 4.0);
  EXPECT_EQ(c_.BitmapRect(), (Rect{0, 0, 800, 600}));
  // No bitmap of that size can exist: nothing was freed for it.
  EXPECT_TRUE(log_.empty());
}

// 14,400 points at 100% is beyond the platform's bitmaps while the probe
// passes: the ladder runs for the bitmap, then page 1 is drawn again.
TEST_F(MemoryTest, BitmapThatCannotBeMadeRendersThePreviousPageAgain) {
  const testsupport::RgbImage before = Bitmap(c_);
  EXPECT_EQ(c_.GoToPage(3, 0), 1);
  // This is the result of drawing page 1 again, so it reads as success. The beep and the unchanged
  // page number are what tell that page 3 failed.
  EXPECT_EQ(c_.LastRenderResult(), 1);
  EXPECT_EQ(log_, kLadder);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(c_.CurrentPage(), 1);
  EXPECT_EQ(c_.CurrentPageObject(), page1_);
  EXPECT_EQ(c_.BitmapRect(), (Rect{0, 0, 200, 150}));
  EXPECT_EQ(viewertest::Compare(Bitmap(c_), before).count, 0);
}

// The box has 10^18 pixels at 100%, which still fits a signed 64-bit number, and 1.6 x 10^19 at
// 400%, which does not. Both zooms must end the same way, with one beep and no ladder step.
TEST_F(MemoryTest, BillionPointBoxFailsCleanly) {
  for (double zoom : {1.0, 4.0}) {
    SCOPED_TRACE(zoom);
    // Page 1 is drawn at this zoom first, so that the zoom to be kept after the failure is the one
    // of the loop.
    c_.SetZoom(zoom);
    ASSERT_EQ(c_.Rerender(), 1);
    const int beeps = Beeps();
    EXPECT_EQ(c_.GoToPage(4, 0), 1);
    EXPECT_EQ(c_.LastRenderResult(), -7);
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(c_.CurrentPage(), 1);
    EXPECT_EQ(c_.GetZoom(), zoom);
    EXPECT_TRUE(log_.empty());
  }
}

// A refused zoom is answered with 0 and leaves the zoom at 1.0, so the render that follows still
// succeeds.
TEST_F(MemoryTest, ZoomsThatAreNoNumberAboveZeroAreIgnored) {
  for (const char* text : {"nan", "0", "-2", "inf", "-inf"}) {
    SCOPED_TRACE(text);
    const double zoom = Wide(text).ToDouble();
    EXPECT_EQ(c_.ChangeZoom(zoom), 0);
    EXPECT_EQ(c_.GetZoom(), 1.0);
    EXPECT_EQ(c_.Rerender(), 1);
  }
  // Passed directly as well, so that this case does not depend on how the text "nan" is converted.
  EXPECT_EQ(c_.ChangeZoom(std::nan("")), 0);
  // A finite zoom far too large takes the failure path.
  EXPECT_NE(c_.ChangeZoom(Wide("1e300").ToDouble()), 0);
  EXPECT_EQ(c_.Rerender(), -7);
  EXPECT_EQ(c_.GetZoom(), 1.0);
  // One beep for the whole test: it belongs to 1e300, and the refused zooms made none.
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(c_.BitmapRect(), (Rect{0, 0, 200, 150}));
}

// Asking for the zoom already in force changes nothing and leaves no render due. A new zoom marks
// one as due, and Rerender clears the mark; until then the bitmap is out of step with GetZoom.
TEST_F(MemoryTest, SetZoomAndRerender) {
  EXPECT_EQ(c_.ChangeZoom(1.0), 0);
  EXPECT_FALSE(c_.NeedsRender());
  EXPECT_EQ(c_.Rerender(), 1);
  EXPECT_NE(c_.ChangeZoom(2.0), 0);
  EXPECT_TRUE(c_.NeedsRender());
  EXPECT_EQ(c_.PreviousZoom(), 1.0);
  EXPECT_EQ(c_.Rerender(), 1);
  EXPECT_FALSE(c_.NeedsRender());
  EXPECT_EQ(c_.BitmapRect(), (Rect{0, 0, 400, 300}));
}

// ---- Progress indicator and LED ----

// An indicator whose window is never created: it logs being shown and hidden
// and the renderer's reports.
class RecordingIndicator : public ProgressCallback, public GWindow {
 public:
  // A capital B means the window was visible when the render began, a small b that it was not, so
  // the log also shows whether Show came before Begin.
  void Begin() override { events += visible ? "B" : "b"; }
  void End() override { events += "E"; }
  void Step(int) override {}
  int IsShown() override { return visible ? -1 : 0; }
  // Each call is logged, even one that changes nothing: hiding a hidden window twice gives "--".
  int Show(int flag) override {
    visible = flag != 0;
    events += visible ? "+" : "-";
    return 1;
  }
  bool visible = false;
  std::string events;
};

// The same object is handed over as callback and as window, so both kinds of calls land in one log
// in their true order: shown, begun, ended, hidden.
TEST_F(RenderTest, IndicatorShowsWhileThePageRenders) {
  TestDocument d;
  d.pages.push_back(TestPage{"[0 0 200 150]", kDrawing, kFontResources});
  DocumentController c;
  RecordingIndicator indicator;
  c.SetProgressIndicator(&indicator, &indicator);
  ASSERT_EQ(c.Open(Wide(Fixture("one.pdf", d))), 1);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  EXPECT_EQ(indicator.events, "+BE-");
  // An indicator already shown stays so.
  indicator.events.clear();
  // Set directly instead of through Show, which would add a "+" to the log.
  indicator.visible = true;
  ASSERT_EQ(c.GoToPage(1, 1), 1);
  EXPECT_EQ(indicator.events, "BE");
}

// Every renderer step is due at once (reports come at most every 500 ms).
std::uint32_t fakeTicks = 0;
// Each reading moves the clock on by 600 ms, so time passes by the number of readings and not by
// the speed of the machine. The count is not reset between tests.
std::uint32_t FastTicks() { return fakeTicks += 600; }

// What messages pumped from inside a render could ask of the controller:
// everything that would change the page, the zoom or the bitmap is refused
// until the render ends; painting from the bitmap goes on.
class CallingBack : public ProgressCallback {
 public:
  explicit CallingBack(DocumentController* c) : c_(c) {}
  void Begin() override {}
  void End() override {}
  void Step(int) override {
    // Just the first report asks. The flag is set before the calls, so a call that did start a
    // render would find Step returning at once instead of nesting without end.
    if (called_) return;
    called_ = true;
    rendering = c_->IsRendering();
    // Elements in braces are evaluated from left to right, so the answers stand in the order of
    // the calls. The expected list in the test relies on that order.
    answers = {c_->GoToPage(2, 0),
               c_->NextPage(),
               c_->ChangeZoom(3.0),
               c_->Rerender(),
               c_->RenderPage(),
               c_->Open(Wide("/nowhere.pdf")),
               c_->AuthenticateUser(Wide("")),
               c_->Find(Wide("x"), 0),
               c_->SelectText(0, 0, 10, 10),
               c_->ClearHighlights(),
               c_->LinkAt(1, 1),
               c_->RenderTo(1, 1.0, nullptr)};
    zoom = c_->GetZoom();
    page = c_->CurrentPage();
  }
  bool rendering = false;
  std::vector<int> answers;
  double zoom = 0;
  int page = 0;

 private:
  DocumentController* c_;
  bool called_ = false;
};

// The calls are made by CallingBack in the middle of the first render. Page 2 exists so that going
// there would work if it were let through, as it does at the end.
TEST_F(RenderTest, CallsFromInsideARenderAreRefused) {
  TestDocument d;
  std::string busy;
  // 3,000 small squares keep the renderer busy long enough to report a step. The remainder keeps
  // them on the page: the last one starts at 189 and ends at 194 of 200 points.
  for (int i = 0; i < 3000; ++i) busy += "0 g " + std::to_string(i % 190) + " 10 5 5 re f ";
  d.pages.push_back(TestPage{"[0 0 200 150]", busy, ""});
  d.pages.push_back(TestPage{"[0 0 100 100]", "", ""});
  DocumentController c;
  CallingBack back(&c);
  c.SetProgressIndicator(&back, nullptr);
  ASSERT_EQ(c.Open(Wide(Fixture("busy.pdf", d))), 1);
  const tick_clock::Source oldTicks = tick_clock::SetSource(FastTicks);
  // The answer is stored and the clock put back before it is checked, because a failing ASSERT
  // leaves the test at once and would leave the fast clock to the tests after it.
  const int answer = c.GoToPage(1, 0);
  tick_clock::SetSource(oldTicks);
  ASSERT_EQ(answer, 1);
  EXPECT_TRUE(back.rendering);
  // Refusal has two forms: 0 from the first seven calls, GoToPage to AuthenticateUser, and from
  // LinkAt; -7 from Find, SelectText, ClearHighlights and RenderTo.
  EXPECT_EQ(back.answers, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, -7, -7, -7, 0, -7}));
  EXPECT_EQ(back.zoom, 1.0);
  EXPECT_EQ(back.page, 1);
  EXPECT_FALSE(c.IsRendering());
  EXPECT_EQ(c.LastRenderOutcome(), RenderOutcome::kComplete);
  EXPECT_EQ(c.CurrentPage(), 1);
  EXPECT_EQ(c.GetZoom(), 1.0);
  EXPECT_FALSE(c.NeedsRender());
  EXPECT_TRUE(c.IsOpen());
  EXPECT_EQ(c.BitmapRect(), (Rect{0, 0, 200, 150}));
  // Afterwards the same calls work.
  EXPECT_EQ(c.NextPage(), 1);
  EXPECT_EQ(c.CurrentPage(), 2);
}

// What the fake notification calls below saw. They are plain functions and find this record
// through the global led, which they use without a null check, so it has to be set whenever they
// can be called.
struct LedCalls {
  SYSTEMTIME now{};
  std::vector<SYSTEMTIME> starts;
  std::vector<CE_USER_NOTIFICATION> records;
  std::vector<std::u16string> names;
  int stops = 0;
  // -1 means the LED was never put out; otherwise 0 or 1, the indicator setting at that moment.
  int settingAtStop = -1;
};
LedCalls* led = nullptr;

void FakeTime(SYSTEMTIME* now) { *now = led->now; }
HANDLE FakeSet(HANDLE existing, LPCWSTR app, const SYSTEMTIME* start,
               const CE_USER_NOTIFICATION* n) {
  EXPECT_EQ(existing, nullptr);
  // The structures are copied, so the test can look at them after the caller's own are gone.
  led->starts.push_back(*start);
  led->records.push_back(*n);
  led->names.push_back(app);
  return reinterpret_cast<HANDLE>(1);
}
// Shares the list of names with FakeSet, so one flash leaves two entries, the first from lighting
// and the second from putting out.
BOOL FakeHandle(LPCWSTR app) {
  ++led->stops;
  led->names.push_back(app);
  led->settingAtStop = GlobalSettings.GetFlag(SectionInterface, KeyProgressIndicator, true);
  return 1;
}


// The fields are year, month, day of the week, day, hour, minute, second and milliseconds.
// Carrying goes from milliseconds up to the day; the last row shows months simply added (2 + 20 =
// 22). The day of the week comes out as 0 whatever went in.
TEST_F(RenderTest, SystemTimeAddCarries) {
  struct Row {
    SYSTEMTIME a, b, sum;
  };
  const std::vector<Row> rows = {
      // 23:59:59 plus two seconds: 00:00:01 of the next day.
      {{2024, 3, 5, 15, 23, 59, 59, 0}, {0, 0, 0, 0, 0, 0, 2, 0}, {2024, 3, 0, 16, 0, 0, 1, 0}},
      {{2024, 3, 5, 15, 10, 20, 30, 999}, {0, 0, 0, 0, 0, 0, 0, 1}, {2024, 3, 0, 15, 10, 20, 31, 0}},
      {{2024, 3, 5, 15, 10, 59, 30, 0}, {0, 0, 0, 0, 0, 0, 45, 0}, {2024, 3, 0, 15, 11, 0, 15, 0}},
      // The day does not carry into the month.
      {{2024, 1, 3, 31, 23, 59, 58, 500}, {0, 0, 0, 0, 0, 0, 2, 0}, {2024, 1, 0, 32, 0, 0, 0, 500}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, {10, 20, 30, 40, 5, 6, 7, 8}, {11, 22, 0, 44, 10, 12, 14, 16}},
  };
  for (const Row& row : rows) {
    SYSTEMTIME out{};
    SystemTimeAdd(&out, &row.a, &row.b);
    // SYSTEMTIME is eight 16-bit fields without gaps, so comparing the bytes compares exactly the
    // fields.
    EXPECT_EQ(std::memcmp(&out, &row.sum, sizeof out), 0)
        << out.wYear << "-" << out.wMonth << "-" << out.wDay << " " << out.wHour << ":"
        << out.wMinute << ":" << out.wSecond << "." << out.wMilliseconds;
  }
}

TEST_F(RenderTest, LedFlashesWhileRenderingWithoutTheIndicator) {
  LedCalls calls;
  // The last second of a year: two seconds more must give 00:00:01.250 on "day 32" of December,
  // since the day does not carry into the month.
  calls.now = SYSTEMTIME{2024, 12, 2, 31, 23, 59, 59, 250};
  led = &calls;
  notification_calls::CurrentNotificationCalls() = {FakeTime, FakeSet, FakeHandle};
  const tick_clock::Source oldTicks = tick_clock::SetSource(FastTicks);

  TestDocument d;
  std::string busy;
  for (int i = 0; i < 400; ++i) busy += "0 g " + std::to_string(i % 190) + " 10 5 5 re f ";
  d.pages.push_back(TestPage{"[0 0 200 150]", busy, ""});
  DocumentController c;
  RecordingIndicator indicator;
  c.SetProgressIndicator(&indicator, &indicator);
  ASSERT_EQ(c.Open(Wide(Fixture("busy.pdf", d))), 1);
  // Indicator off and FlashLed on is the combination that lights the LED for a page render.
  GlobalSettings.SetBoolean(SectionInterface, KeyProgressIndicator, false);
  GlobalSettings.SetBoolean(SectionInterface, KeyFlashLed, true);
  const int awake = backend_.KeepAwakeCount();
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  // Clock and led are put back before the first ASSERT, which could leave the test early; calls
  // dies with the test, so led must not go on pointing at it.
  tick_clock::SetSource(oldTicks);
  led = nullptr;

  // Started two seconds after the render began, ended when it finished.
  ASSERT_EQ(calls.starts.size(), 1u);
  const SYSTEMTIME& s = calls.starts[0];
  EXPECT_EQ(s.wYear, 2024);
  EXPECT_EQ(s.wMonth, 12);
  EXPECT_EQ(s.wDay, 32);
  EXPECT_EQ(s.wHour, 0);
  EXPECT_EQ(s.wMinute, 0);
  EXPECT_EQ(s.wSecond, 1);
  EXPECT_EQ(s.wMilliseconds, 250);
  EXPECT_EQ(calls.records[0].ActionFlags, PUN_LED);
  EXPECT_EQ(calls.records[0].pwszDialogTitle, nullptr);
  EXPECT_EQ(calls.records[0].pwszDialogText, nullptr);
  EXPECT_EQ(calls.records[0].pwszSound, nullptr);
  EXPECT_EQ(calls.records[0].nMaxSound, 0u);
  EXPECT_EQ(calls.stops, 1);
  EXPECT_EQ(calls.names, (std::vector<std::u16string>{u"Lumeno", u"Lumeno"}));
  // The setting read on during the render (the idle callback kept the
  // device awake), and off again afterwards.
  EXPECT_GT(backend_.KeepAwakeCount(), awake);
  // The indicator setting was already off again when the LED was put out. A -1 here would mean
  // FakeHandle was never reached.
  EXPECT_EQ(calls.settingAtStop, 0);
  EXPECT_FALSE(GlobalSettings.GetFlag(SectionInterface, KeyProgressIndicator, true));
  // The indicator stayed hidden and was not called.
  EXPECT_EQ(indicator.events, "");
}

TEST_F(RenderTest, LedUsesTheApplicationsName) {
  LedCalls calls;
  led = &calls;
  notification_calls::CurrentNotificationCalls() = {FakeTime, FakeSet, FakeHandle};
  GlobalSettings.SetText(SectionSystem, KeyFullApplicationRunName, Wide("/opt/lumeno/lumeno"));
  StartLedNotification();
  StopLedNotification();
  led = nullptr;
  EXPECT_EQ(calls.names, (std::vector<std::u16string>{u"/opt/lumeno/lumeno", u"/opt/lumeno/lumeno"}));
  ASSERT_EQ(calls.starts.size(), 1u);
  // The fake time is all zeros, so the start is just the two seconds' delay.
  EXPECT_EQ(calls.starts[0].wSecond, 2);
}

// The indicator is off as in the LED test above, but FlashLed is not switched on here, so neither
// end of a flash may be called.
TEST_F(RenderTest, WithoutFlashLedNothingLights) {
  LedCalls calls;
  led = &calls;
  notification_calls::CurrentNotificationCalls() = {FakeTime, FakeSet, FakeHandle};
  TestDocument d;
  d.pages.resize(1);
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("plain.pdf", d))), 1);
  GlobalSettings.SetBoolean(SectionInterface, KeyProgressIndicator, false);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  led = nullptr;
  EXPECT_TRUE(calls.starts.empty());
  EXPECT_EQ(calls.stops, 0);
}

// Printing reads the indicator setting as it is: missing, the indicator
// shows and the LED flashes when FlashLed is on; present, its value decides
// and the LED stays dark.
TEST_F(RenderTest, RenderToShowsTheIndicatorOrTheLedByTheSetting) {
  // Each row renders the page onto a device of its own while one controller and one indicator
  // serve them all, so the log is cleared per row and the window must be hidden again at the end.
  TestDocument d;
  d.pages.push_back(TestPage{"[0 0 200 150]", "0 g 10 10 50 50 re f", ""});
  DocumentController c;
  RecordingIndicator indicator;
  c.SetProgressIndicator(&indicator, &indicator);
  ASSERT_EQ(c.Open(Wide(Fixture("print.pdf", d))), 1);
  struct Row {
    const char* name;
    int setting;  // -1 missing, else the boolean
    bool flashLed;
    std::string events;
    int leds;
  };
  const std::vector<Row> rows = {
      {"missing_with_led", -1, true, "+BE-", 1},
      {"missing_without_led", -1, false, "+BE-", 0},
      {"on_with_led", 1, true, "+BE-", 0},
      {"off_with_led", 0, true, "--", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LedCalls calls;
    led = &calls;
    notification_calls::CurrentNotificationCalls() = {FakeTime, FakeSet, FakeHandle};
    if (row.setting < 0) {
      GlobalSettings.Clear(SectionInterface, KeyProgressIndicator);
    } else {
      GlobalSettings.SetBoolean(SectionInterface, KeyProgressIndicator, row.setting != 0);
    }
    GlobalSettings.SetBoolean(SectionInterface, KeyFlashLed, row.flashLed);
    indicator.events.clear();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(nullptr, 200, 150);
    // The old bitmap is kept to be selected again below; GDI does not delete a bitmap that is
    // still selected into a device context.
    HGDIOBJ old = SelectObject(dc, target);
    {
      // The inner block ends the page device before the device context under it is taken apart.
      PageGDC device(dc, Point(200, 150));
      EXPECT_EQ(c.RenderTo(1, 1.0, &device), 1);
    }
    led = nullptr;
    EXPECT_EQ(indicator.events, row.events);
    EXPECT_FALSE(indicator.visible);
    EXPECT_EQ(int(calls.starts.size()), row.leds);
    EXPECT_EQ(calls.stops, row.leds);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
  }
  // The current page is not touched by printing.
  EXPECT_EQ(c.CurrentPage(), 0);
}

// ---- Painting and printing ----

TEST_F(RenderTest, DrawCopiesABlockOfTheBitmap) {
  TestDocument d;
  d.pages.push_back(TestPage{"[0 0 200 150]", kDrawing, kFontResources});
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("draw.pdf", d))), 1);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  const testsupport::RgbImage page = Bitmap(c);

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateCompatibleBitmap(nullptr, 120, 100);
  HGDIOBJ old = SelectObject(dc, target);
  const RECT all = {0, 0, 120, 100};
  // A grey fill makes every pixel that Draw should leave alone recognisable.
  HBRUSH grey = CreateSolidBrush(RGB(50, 50, 50));
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  WindowGDC device(dc, Point(120, 100));
  // The source's size is not used.
  EXPECT_EQ(c.Draw(&device, Rect{30, 40, 1, 1}, Rect{10, 20, 80, 60}), 1);
  const testsupport::RgbImage shown = viewertest::Snapshot(dc, 120, 100);
  long wrong = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 120; ++x) {
      const bool inside = x >= 10 && x < 90 && y >= 20 && y < 80;
      const std::uint8_t* want = inside ? page.At(x - 10 + 30, y - 20 + 40) : nullptr;
      const std::uint8_t* got = shown.At(x, y);
      if (inside ? std::memcmp(want, got, 3) != 0 : (got[0] != 50 || got[1] != 50)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

// The black box of a filled page on a device: its size tells the zoom.
struct Ink {
  // right and bottom are one past the last dark pixel, so right - left is the width. All four stay
  // -1 when nothing dark is found.
  int left = -1, top = -1, right = -1, bottom = -1;
};
Ink InkOf(const testsupport::RgbImage& image) {
  Ink ink;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Pixels of a blurred edge count as ink from about half dark on, by their first channel.
      if (image.At(x, y)[0] > 128) continue;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      // Rows are scanned downwards, so the first dark pixel fixes the top, and the last one seen
      // leaves the right bottom.
      if (ink.top < 0) ink.top = y;
      if (x + 1 > ink.right) ink.right = x + 1;
      ink.bottom = y + 1;
    }
  }
  return ink;
}

TEST_F(RenderTest, RenderToFitsEachPageByItsOwnSize) {
  TestDocument d;
  // Each page is filled black exactly over its box.
  d.pages.push_back(TestPage{"[0 0 612 792]", "0 g 0 0 612 792 re f", ""});
  d.pages.push_back(TestPage{"[0 0 600 200]", "0 g 0 0 600 200 re f", ""});
  d.pages.push_back(TestPage{"[0 0 200 600]", "0 g 0 0 200 600 re f", "/Rotate 90"});
  d.pages.push_back(TestPage{"", "0 g 0 0 100 100 re f", ""});
  d.pages.push_back(TestPage{"[0 0 0 300]", "0 g 0 0 100 100 re f", ""});
  d.pages.push_back(TestPage{"[5 5 5 5]", "0 g 0 0 100 100 re f", ""});
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("mixed.pdf", d))), 1);
  // A page of another shape is made current on purpose. Page 2 fitted by the scale of page 1, 300
  // / 792, would be about 227 x 76 instead of 300 x 100.
  ASSERT_EQ(c.GoToPage(1, 0), 1);

  struct Row {
    int page;
    double zoom;
    int answer;
    Ink ink;
  };
  // The smaller of the two ratios decides: page 2 could grow by 300 / 200 in height but has to
  // take 300 / 600 for its width. For pages 4 to 6 the square is 100 x 300 / 792, about 38 pixels,
  // and starts at row 300 - 38 = 262.
  const std::vector<Row> rows = {
      {2, -1, 1, {0, 0, 300, 100}},     // 600 x 200 into 300 x 300: 0.5
      {3, -1, 1, {0, 0, 300, 100}},     // turned, the same
      {2, 0, 1, {0, 0, 300, 100}},      // 0 fits too
      {2, std::nan(""), 1, {0, 0, 300, 100}},
      {1, -1, 1, {0, 0, 232, 300}},     // 612 x 792: 300 / 792
      {2, 0.25, 1, {0, 0, 150, 50}},
      // Without a usable box a page is US Letter: 300 / 792, the square of
      // 100 points in the lower left corner.
      {4, -1, 1, {0, 262, 38, 300}},    // no box
      {5, -1, 1, {0, 262, 38, 300}},    // no width
      {6, -1, 1, {0, 262, 38, 300}},    // no size at all
      {7, -1, -7, {}},                  // no such page
      {0, -1, -7, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("page " + std::to_string(row.page) + " zoom " + std::to_string(row.zoom));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(nullptr, 300, 300);
    HGDIOBJ old = SelectObject(dc, target);
    const RECT all = {0, 0, 300, 300};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // InkOf counts what is dark, so the device has to start out white.
    FillRect(dc, &all, white);
    DeleteObject(white);
    {
      PageGDC device(dc, Point(300, 300));
      EXPECT_EQ(c.RenderTo(row.page, row.zoom, &device), row.answer);
    }
    const Ink ink = InkOf(viewertest::Snapshot(dc, 300, 300));
    if (row.answer == 1) {
      // The page device puts edges up to two pixels right of and below
      // the exact ones.
      EXPECT_NEAR(ink.left, row.ink.left, 2);
      EXPECT_NEAR(ink.top, row.ink.top, 2);
      EXPECT_NEAR(ink.right, row.ink.right, 2);
      EXPECT_NEAR(ink.bottom, row.ink.bottom, 2);
    } else {
      // A page number out of range must leave the device untouched, with no ink at all.
      EXPECT_EQ(ink.left, -1);
    }
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
  }
  // The current page did not change.
  EXPECT_EQ(c.CurrentPage(), 1);
  // The bitmap on screen keeps its size at 100%, whatever zoom the printing used.
  EXPECT_EQ(c.BitmapRect(), (Rect{0, 0, 612, 792}));
}

}  // namespace
