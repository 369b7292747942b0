// Paging, links and destinations, find, selection, highlights and the text
// notes of a page.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "content/text/text_page.h"
#include "fonts/font_renderer.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "tests/viewer/viewer_test_util.h"
#include "controls/base_view.h"
#include "toolkit/callback.h"
#include "toolkit/window.h"
#include "viewer/document_controller.h"
#include "viewer/render_memory.h"

using viewertest::PageRef;
using viewertest::TestDocument;
using viewertest::TestPage;
using viewertest::Wide;

namespace {

// Drives a DocumentController through small PDFs that TestDocument describes, BuildPdf turns into
// bytes and Fixture writes to a scratch directory. A test opens the file, renders a page with
// GoToPage, performs one action and then reads back page, zoom, scroll, highlights or bitmap
// pixels. The order matters: settings and view go in first, because text is gathered while a page
// renders and fitting asks the view for its visible rectangle. FakeView supplies that rectangle,
// SelectionLog records callbacks, and TextTest keeps a snapshot without highlights to compare
// against. Answers follow a pattern: 1 for done, -1 for a destination followed, 0 for refused or
// nothing to do, -7 for failed.
std::string Utf8Of(const String& s) {
  return testsupport::Utf8(std::u16string(s.Text(), s.CharCount()));
}

// A view that is never created: only its visible rectangle is asked for.
class FakeView : public GBaseView {
 public:
  // The 240 x 200 given here differ on purpose from the visible 200 x 100. Fitting a 200 x 200
  // page must give 100 / 200 = 0.5; a zoom of 1.0 would mean the window's size had been used
  // instead.
  FakeView() : GBaseView(0, 0, 240, 200, nullptr) {}
  int GetVisibleRect(Rect* out) override {
    if (out == nullptr) return -7;
    *out = visible;
    return 1;
  }
  // The origin 7, 9 is not zero so that it can be recognised in results. A destination that leaves
  // one coordinate open keeps the view's own: /XYZ null 150 lands at x 7, and /FitV lands at y 9.
  Rect visible{7, 9, 200, 100};
};

// Records the selection-changed calls (first word, present).
class SelectionLog {
 public:
  int Changed(int first, int present) {
    EXPECT_EQ(first, 0);
    calls.push_back(present);
    return 1;
  }
  // Binds the callback to this object by address, so the log has to be alive whenever the
  // controller reports a change.
  GCallback Callback() { return GCallback::Of<&SelectionLog::Changed>(this); }
  std::vector<int> calls;
};

class InteractionTest : public viewertest::ViewerTest {
 protected:
  // Makes the scratch directory on first use and keeps it for the rest of the test, so several
  // fixtures of one test lie side by side. Returns the path to open.
  std::string Fixture(const std::string& name, const TestDocument& doc) {
    if (dir_.empty()) dir_ = Scratch();
    return viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  }
  testsupport::RgbImage Bitmap(const DocumentController& c) {
    return viewertest::Snapshot(c.Bitmap().Dc(), c.Bitmap().Width(), c.Bitmap().Height());
  }
  // A running total, not the beeps since the last call. A test that expects an exact number has to
  // account for whatever beeped earlier in it.
  int Beeps() const { return int(backend_.Beeps().size()); }
  std::string dir_;
};

// ---- Paging ----

TEST_F(InteractionTest, GoToPageAndItsNeighbours) {
  TestDocument d;
  d.pages.resize(3);
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("three.pdf", d))), 1);
  // Page numbers start at 1, and 0 means that no page is shown. Numbers outside 1..3 are refused
  // without changing that, so NextPage below goes from 0 to 1.
  EXPECT_EQ(c.GoToPage(0, 0), 0);
  EXPECT_EQ(c.GoToPage(4, 0), 0);
  EXPECT_EQ(c.GoToPage(-1, 0), 0);
  EXPECT_EQ(c.CurrentPage(), 0);
  EXPECT_EQ(c.PreviousPage(), 0);
  EXPECT_EQ(c.NextPage(), 1);
  EXPECT_EQ(c.CurrentPage(), 1);
  // Taken after the first page has rendered, so the memory probe for its bitmap is already counted
  // and any further one would show up at the end of the test.
  const std::int64_t probes = render_memory::ProbeCount();
  PdfPage* first = c.CurrentPageObject();
  // The current page again: nothing is done unless forced.
  EXPECT_EQ(c.GoToPage(1, 0), 1);
  EXPECT_EQ(c.CurrentPageObject(), first);
  EXPECT_EQ(c.LastPage(), 1);
  EXPECT_EQ(c.CurrentPage(), 3);
  // At the last page there is no next one: the answer is 0 and page 3 stays, with no wrap to page
  // 1.
  EXPECT_EQ(c.NextPage(), 0);
  EXPECT_EQ(c.CurrentPage(), 3);
  EXPECT_EQ(c.PreviousPage(), 1);
  EXPECT_EQ(c.CurrentPage(), 2);
  EXPECT_EQ(c.GetPageNumber(), 2);
  EXPECT_EQ(render_memory::ProbeCount(), probes);  // all pages are of one size
}

// The tree counts a page it does not have: going there answers 0 and the
// page shown stays.
TEST_F(InteractionTest, APageThatCannotBeHadLeavesTheCurrentOne) {
  TestDocument d;
  d.pages.resize(2);
  d.extra.push_back("<< /Filler true >>");
  std::string bytes = viewertest::BuildPdf(d);
  const std::size_t at = bytes.find("/Count 2");
  ASSERT_NE(at, std::string::npos);
  // The new text has the same eight characters as the old, so the byte offsets in the
  // cross-reference table still hold and the file opens normally.
  bytes.replace(at, 8, "/Count 3");
  if (dir_.empty()) dir_ = Scratch();
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(viewertest::WriteFile(dir_, "short.pdf", bytes))), 1);
  ASSERT_EQ(c.PageCount(), 3);
  ASSERT_EQ(c.GoToPage(2, 0), 1);
  PdfPage* second = c.CurrentPageObject();
  EXPECT_EQ(c.GoToPage(3, 0), 0);
  EXPECT_EQ(c.NextPage(), 0);
  // LastPage aims at PageCount(), which is 3 here, so it fails on the absent page. It does not
  // fall back to the last page that exists.
  EXPECT_EQ(c.LastPage(), 0);
  EXPECT_EQ(c.CurrentPage(), 2);
  EXPECT_EQ(c.CurrentPageObject(), second);
  // Failing to get a page is silent. The beep belongs to a page that was had but could not be
  // rendered.
  EXPECT_EQ(Beeps(), 0);
  // The previous page is still the one to go back to.
  EXPECT_EQ(c.PreviousPage(), 1);
  EXPECT_EQ(c.CurrentPage(), 1);
}

TEST_F(InteractionTest, EveryRenderResetsScrollSelectionAndHighlights) {
  TestDocument d;
  d.pages.push_back(TestPage{"[0 0 300 200]", "BT /F1 14 Tf 20 160 Td (Hello world) Tj ET",
                             "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
                             "/BaseFont /Helvetica >> >> >>"});
  // Must come before GoToPage: the text that SelectText searches is collected during the render,
  // and only while this setting is on.
  GlobalSettings.SetBoolean(SectionFunctionality, KeyEnableSearch, true);
  DocumentController c;
  SelectionLog log;
  c.SetSelectionChangedCallback(log.Callback());
  ASSERT_EQ(c.Open(Wide(Fixture("hello.pdf", d))), 1);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  ASSERT_EQ(c.SelectText(0, 0, 300, 200), 1);
  c.SetScroll(Point(5, 6));
  EXPECT_EQ(c.HighlightCount(), 2);
  // The second argument forces the render. With 0 the controller would see that page 1 is already
  // shown, do nothing, and leave highlights and scroll in place.
  ASSERT_EQ(c.GoToPage(1, 1), 1);
  EXPECT_EQ(c.HighlightCount(), 0);
  EXPECT_TRUE(c.SelectedText().IsEmpty());
  EXPECT_EQ(c.ScrollPosition(), Point(0, 0));
  // One entry per step: 0 from the first render, -1 from the selection, and 0 again when the
  // forced render drops it.
  EXPECT_EQ(log.calls, (std::vector<int>{0, -1, 0}));
}

// ---- Links and destinations ----

// Page 1 is 300 x 300 with one link per cell of a 30-point grid; pages 2
// and 3 are 200 x 200.
struct LinkRow {
  const char* name;
  std::vector<std::string> annotations;  // the link annotations of the cell
  // -1 when a link was followed, 0 when none was. It says nothing about the render: the row with
  // the huge zoom answers -1 although page 1 stays.
  int answer;
  int page;
  double zoom;
  // In bitmap pixels at the new zoom, with y counted down from the top of the page. /XYZ 20 180 2
  // on a page 200 high gives x 20 * 2 = 40 and y (200 - 180) * 2 = 40.
  Point scroll;
};

std::string LinkAnnot(const std::string& rect, const std::string& rest) {
  return "<< /Type /Annot /Subtype /Link /Rect " + rect + " " + rest + " >>";
}

// Expected values come from the 200 x 200 target and the visible 200 x 100. /FitH 100 fits the
// width: zoom 200 / 200 = 1, y 200 - 100 = 100. /FitV 50 fits the height: zoom 100 / 200 = 0.5, x
// 50 * 0.5 = 25. /FitR 50 50 150 100 is a box of 100 x 50, so zoom 2, with its upper left corner
// at 50 * 2 = 100 and (200 - 100) * 2 = 200. A zoom of null, 0 or below keeps the current one, and
// two null coordinates end at 0, 0.
std::vector<LinkRow> LinkRows() {
  // PageRef counts from 0 while the controller counts from 1, so PageRef(1) is page 2.
  const std::string p2 = PageRef(1), p3 = PageRef(2);
  return {
      {"goto_action_xyz_null_left_zoom_0",
       {"/A << /S /GoTo /D [" + p2 + " /XYZ null 150 0] >>"}, -1, 2, 1.0, {7, 50}},
      {"explicit_fit", {"/Dest [" + p3 + " /Fit]"}, -1, 3, 0.5, {0, 0}},
      {"named_in_dests_fith", {"/Dest /Chapter"}, -1, 2, 1.0, {7, 100}},
      {"named_in_names_tree_fitv", {"/Dest (section)"}, -1, 3, 0.5, {25, 9}},
      {"named_dictionary_with_d", {"/Dest /Boxed"}, -1, 3, 1.0, {0, 0}},
      {"uri_skipped", {"/A << /S /URI /URI (http://example.invalid/) >>"}, 0, 1, 1.0, {0, 0}},
      {"uri_then_goto_below",
       {"/A << /S /URI /URI (http://example.invalid/) >>", "/Dest [" + p2 + " /Fit]"}, -1, 2,
       0.5, {0, 0}},
      {"action_before_dest", {"/A << /S /GoTo /D [" + p3 + " /Fit] >> /Dest [" + p2 + " /Fit]"},
       -1, 3, 0.5, {0, 0}},
      {"xyz_with_zoom", {"/Dest [" + p2 + " /XYZ 20 180 2]"}, -1, 2, 2.0, {40, 40}},
      {"xyz_negative_zoom_kept", {"/Dest [" + p2 + " /XYZ null null -3]"}, -1, 2, 1.0, {0, 0}},
      // A zoom no bitmap can follow: a beep, and page 1 at 100 % stays.
      {"xyz_huge_zoom_fails_back", {"/Dest [" + p2 + " /XYZ null null 100000]"}, -1, 1, 1.0,
       {0, 0}},
      {"fitb", {"/Dest [" + p3 + " /FitB]"}, -1, 3, 0.5, {0, 0}},
      {"fitbh", {"/Dest [" + p2 + " /FitBH 100]"}, -1, 2, 1.0, {7, 100}},
      {"fitbv", {"/Dest [" + p3 + " /FitBV 50]"}, -1, 3, 0.5, {25, 9}},
      {"fitr", {"/Dest [" + p2 + " /FitR 50 50 150 100]"}, -1, 2, 2.0, {100, 200}},
      {"fitr_reversed", {"/Dest [" + p2 + " /FitR 150 100 50 50]"}, -1, 2, 2.0, {100, 200}},
      {"fitr_zero_size_keeps_zoom", {"/Dest [" + p2 + " /FitR 50 50 50 50]"}, -1, 2, 1.0,
       {50, 150}},
      {"unknown_name", {"/Dest /Nowhere"}, 0, 1, 1.0, {0, 0}},
      {"page_outside_the_tree", {"/Dest [" + std::to_string(viewertest::FirstExtraObject(3)) +
                                 " 0 R /Fit]"},
       0, 1, 1.0, {0, 0}},
      {"goto_r_followed_nowhere", {"/A << /S /GoToR /F (other.pdf) /D [0 /Fit] >>"}, 0, 1, 1.0,
       {0, 0}},
  };
}

class LinkTest : public InteractionTest, public ::testing::WithParamInterface<LinkRow> {};

TEST_P(LinkTest, FollowsTheLinkUnderThePoint) {
  const LinkRow& row = GetParam();
  TestDocument d;
  // Extra objects: a page outside the tree, then the row's annotations.
  const int first = viewertest::FirstExtraObject(3);
  // Takes the first extra object number, which is why the annotations start at first + 1. The
  // argument of FirstExtraObject is the page count and has to match the three pages added below.
  d.extra.push_back("<< /Type /Page /MediaBox [0 0 100 100] >>");
  std::string annots;
  for (std::size_t i = 0; i < row.annotations.size(); ++i) {
    // All annotations of a row share one rectangle. In the row with two, the point hits the URI
    // link as well, and the search has to go on past it to reach the destination.
    d.extra.push_back(LinkAnnot("[30 30 55 55]", row.annotations[i]));
    annots += std::to_string(first + 1 + int(i)) + " 0 R ";
  }
  d.pages.push_back(TestPage{"[0 0 300 300]", "", "/Annots [" + annots + "]"});
  d.pages.push_back(TestPage{"[0 0 200 200]", "", ""});
  d.pages.push_back(TestPage{"[0 0 200 200]", "", ""});
  // Named destinations live in two places: /Chapter and /Boxed are names in the catalog's /Dests
  // dictionary, while (section) is a string in the name tree under /Names.
  d.catalogExtra = "/Dests << /Chapter [" + PageRef(1) + " /FitH 100] /Boxed << /D [" +
                   PageRef(2) + " /XYZ null null null] >> >> /Names << /Dests << /Names [(section) [" +
                   PageRef(2) + " /FitV 50]] >> >>";
  FakeView view;
  DocumentController c;
  c.SetView(&view);
  ASSERT_EQ(c.Open(Wide(Fixture("links.pdf", d))), 1);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  // The cell is [30 30 55 55]: bitmap x 30..55, y 245..270.
  EXPECT_EQ(c.LinkAt(42, 257), row.answer);
  EXPECT_EQ(c.CurrentPage(), row.page);
  // Exact comparison is fine here because 0.5, 1 and 2 have exact binary values. The tests with
  // zooms such as 100 / 792 use EXPECT_DOUBLE_EQ.
  EXPECT_EQ(c.GetZoom(), row.zoom);
  EXPECT_EQ(c.ScrollPosition(), row.scroll);
  // GetSize returns the scroll position in x and y beside the size, so after a followed link it
  // has to agree with ScrollPosition.
  if (row.answer != 0) {
    Rect size;
    ASSERT_EQ(c.GetSize(&size, nullptr), 1);
    EXPECT_EQ(Point(size.x, size.y), row.scroll);
  }
}

// The row's name becomes part of the test's name, so names have to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Links, LinkTest, ::testing::ValuesIn(LinkRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Rectangles are half open: the left and top edges hit, the right and bottom edges do not. On a
// page 300 high, [100 100 120 120] has its top at 300 - 120 = 180, so 100, 180 hits while x 120 or
// y 200 misses.
TEST_F(InteractionTest, LinkRectanglesHitInsideOnly) {
  TestDocument d;
  const int first = viewertest::FirstExtraObject(2);
  d.extra.push_back(LinkAnnot("[100 100 120 120]", "/Dest [" + PageRef(1) + " /Fit]"));
  d.extra.push_back(LinkAnnot("[220 220 200 200]", "/Dest [" + PageRef(1) + " /Fit]"));
  d.pages.push_back(TestPage{"[0 0 300 300]", "",
                             "/Annots [" + std::to_string(first) + " 0 R " +
                                 std::to_string(first + 1) + " 0 R]"});
  d.pages.push_back(TestPage{"[0 0 200 200]", "", ""});
  const std::string path = Fixture("edges.pdf", d);
  struct Row {
    int x, y, answer;
  };
  // The first link covers x 100..120 and y 180..200 of the bitmap; the
  // second, given corners first-last reversed, x 200..220 and y 80..100.
  const std::vector<Row> rows = {
      {100, 180, -1}, {119, 199, -1}, {120, 190, 0}, {110, 200, 0}, {99, 190, 0},  {110, 179, 0},
      {200, 80, -1},  {219, 99, -1},  {220, 90, 0},  {210, 100, 0}, {150, 150, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + ", " + std::to_string(row.y));
    // A fresh controller for each point, because a hit moves to page 2 and the next point would
    // then be tested against the wrong page.
    DocumentController c;
    ASSERT_EQ(c.Open(Wide(path)), 1);
    ASSERT_EQ(c.GoToPage(1, 0), 1);
    EXPECT_EQ(c.LinkAt(row.x, row.y), row.answer);
    EXPECT_EQ(c.CurrentPage(), row.answer != 0 ? 2 : 1);
  }
}

TEST_F(InteractionTest, LinksFollowTheZoomedPage) {
  TestDocument d;
  const int first = viewertest::FirstExtraObject(2);
  d.extra.push_back(LinkAnnot("[100 100 120 120]", "/Dest [" + PageRef(1) + " /Fit]"));
  d.pages.push_back(TestPage{"[0 0 300 300]", "", "/Annots [" + std::to_string(first) + " 0 R]"});
  d.pages.push_back(TestPage{"[0 0 200 200]", "", ""});
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("zoomed.pdf", d))), 1);
  // Set before the first render, so page 1 comes up at 200 % and the link covers x 200..240 and y
  // 360..400. The point 110, 190 would hit at 100 % and now misses; 239, 399 is the last pixel
  // inside.
  c.SetZoom(2.0);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  EXPECT_EQ(c.LinkAt(110, 190), 0);
  EXPECT_EQ(c.LinkAt(239, 399), -1);
  EXPECT_EQ(c.CurrentPage(), 2);
}

TEST_F(InteractionTest, DestinationOnTheSamePage) {
  TestDocument d;
  d.pages.push_back(TestPage{"[0 0 300 300]", "", ""});
  // Chosen to match the view's visible origin: x 7 and y 300 - 291 = 9. The next destination
  // differs from it, at 20 and 300 - 250 = 50.
  d.extra.push_back("[" + PageRef(0) + " /XYZ 7 291 null]");
  d.extra.push_back("[" + PageRef(0) + " /XYZ 20 250 null]");
  d.extra.push_back("[" + PageRef(0) + " /XYZ null null 1.5]");
  d.extra.push_back("[" + PageRef(0) + " /Fit]");
  FakeView view;
  DocumentController c;
  // As the view chain attaches a document.
  ASSERT_EQ(view.AttachDocument(&c), 1);
  ASSERT_EQ(c.Open(Wide(Fixture("same.pdf", d))), 1);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  PdfDocument* doc = c.Document();
  const int first = viewertest::FirstExtraObject(1);
  auto follow = [&](int i) {
    // LoadObject hands over a reference that this lambda has to release. The answer is stored
    // first, so the object is still held while the destination is followed.
    PdfObject* dest = doc->File()->LoadObject(first + i);
    const int answer = c.FollowDestination(dest);
    dest->Release();
    return answer;
  };
  // Already where the view stands: nothing moves.
  EXPECT_EQ(follow(0), 0);
  // Still 0, 0 although the view reports 7, 9: the destination was compared with the visible
  // rectangle, not with the controller's own scroll position.
  EXPECT_EQ(c.ScrollPosition(), Point(0, 0));
  EXPECT_EQ(follow(1), -1);
  EXPECT_EQ(c.ScrollPosition(), Point(20, 50));
  // A new zoom renders the page again.
  EXPECT_EQ(follow(2), -1);
  EXPECT_EQ(c.GetZoom(), 1.5);
  EXPECT_EQ(c.BitmapRect(), (Rect{0, 0, 450, 450}));
  // Fit: 200 x 100 visible, so 100 / 300.
  EXPECT_EQ(follow(3), -1);
  EXPECT_DOUBLE_EQ(c.GetZoom(), 100.0 / 300);
  // Without a view, or with a window that is no view, nothing can be
  // fitted: the zoom stays and nothing moves.
  GWindow notAView;
  // The zoom from the fit above is still in force, so the unchanged 100 / 300 shows that a failed
  // fit does not fall back to 1.0.
  for (GWindow* w : {static_cast<GWindow*>(nullptr), &notAView}) {
    c.SetView(w);
    EXPECT_EQ(follow(3), 0);
    EXPECT_DOUBLE_EQ(c.GetZoom(), 100.0 / 300);
  }
  EXPECT_EQ(c.FollowAction(nullptr), 0);
  // The controller is declared after the view and is destroyed first, so the view lets go of it
  // here while both exist.
  view.DetachDocument();
}

// Fit, FitH and FitV divide by the target's size: a page without a box is
// US Letter, so the zoom fits 612 x 792 points into the visible 200 x 100.
TEST_F(InteractionTest, FitToAPageWithoutABox) {
  TestDocument d;
  d.pages.push_back(TestPage{"[0 0 300 300]", "", ""});
  d.pages.push_back(TestPage{"", "", ""});
  // The rows run in order on one controller, and each starts from what the previous one left.
  // /FitB answers 0 because /FitV just before it already set page 2 to 100 / 792; moving a row can
  // change the expected answers.
  struct Row {
    const char* kind;
    // /Fit and /FitB take the smaller of 200 / 612 and 100 / 792, which is the second. /FitH and
    // /FitBH look at the width alone, /FitV and /FitBV at the height alone.
    double zoom;
    int answer;  // 0: the page and zoom are already those
  } rows[] = {
      {"/Fit", 100.0 / 792, -1},      {"/FitH 10", 200.0 / 612, -1}, {"/FitV 10", 100.0 / 792, -1},
      {"/FitB", 100.0 / 792, 0},      {"/FitBH 10", 200.0 / 612, -1}, {"/FitBV 10", 100.0 / 792, -1},
  };
  for (const Row& row : rows) d.extra.push_back("[" + PageRef(1) + " " + row.kind + "]");
  FakeView view;
  DocumentController c;
  c.SetView(&view);
  ASSERT_EQ(c.Open(Wide(Fixture("fitnobox.pdf", d))), 1);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  const int first = viewertest::FirstExtraObject(2);
  // Row i belongs to extra object first + i, so the bound 6 has to grow with the table.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(rows[i].kind);
    PdfObject* dest = c.Document()->File()->LoadObject(first + i);
    EXPECT_EQ(c.FollowDestination(dest), rows[i].answer);
    dest->Release();
    EXPECT_EQ(c.LastRenderResult(), 1);
    EXPECT_EQ(c.CurrentPage(), 2);
    EXPECT_DOUBLE_EQ(c.GetZoom(), rows[i].zoom);
  }
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(InteractionTest, FollowingALinkThatCannotRenderRestoresThePage) {
  TestDocument d;
  const int first = viewertest::FirstExtraObject(2);
  d.extra.push_back(LinkAnnot("[30 30 55 55]", "/Dest [" + PageRef(1) + " /XYZ 20 180 2]"));
  d.pages.push_back(TestPage{"[0 0 300 300]", "", "/Annots [" + std::to_string(first) + " 0 R]"});
  d.pages.push_back(TestPage{"[0 0 200 200]", "", ""});
  FakeView view;
  DocumentController c;
  c.SetView(&view);
  ASSERT_EQ(c.Open(Wide(Fixture("fail.pdf", d))), 1);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  PdfPage* page1 = c.CurrentPageObject();
  // Has to come after page 1 is on show; earlier, that render would have failed too and there
  // would be no page to restore.
  render_memory::FailProbes(-1);
  c.LinkAt(42, 257);
  EXPECT_EQ(c.LastRenderResult(), -7);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(c.CurrentPage(), 1);
  // The very same page object, not a copy loaded again. The zoom of 2 that the link asked for is
  // undone as well.
  EXPECT_EQ(c.CurrentPageObject(), page1);
  EXPECT_EQ(c.GetZoom(), 1.0);
}

// ---- Find, selection and highlights ----

const char* kTextResources =
    "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
// Holds "apple" five times: alone in three spellings of case, and inside "pineapple" and "apples".
// The baselines 160, 120, 80 and 40 points up fall on bitmap rows 40, 80, 120 and 160 of the page
// 200 high. The last line starts at x 150, away from the others, so a drag can take it alone.
const char* kWords =
    "BT /F1 14 Tf 20 160 Td (apple Apple) Tj ET "
    "BT /F1 14 Tf 20 120 Td (pineapple APPLE) Tj ET "
    "BT /F1 14 Tf 20 80 Td (apples) Tj ET "
    "BT /F1 14 Tf 150 40 Td (Hello world) Tj ET";

class TextTest : public InteractionTest {
 protected:
  // Search is switched on before the page renders, or the page would have no text to find. The
  // snapshot comes last, before any highlight, and is the reference for all later pixel
  // comparisons.
  void SetUp() override {
    InteractionTest::SetUp();
    GlobalSettings.SetBoolean(SectionFunctionality, KeyEnableSearch, true);
    TestDocument d;
    d.pages.push_back(TestPage{"[0 0 300 200]", kWords, kTextResources});
    ASSERT_EQ(c_.Open(Wide(Fixture("words.pdf", d))), 1);
    ASSERT_EQ(c_.GoToPage(1, 0), 1);
    clean_ = Bitmap(c_);
  }
  // Copies the rectangles, so the result does not depend on later changes to the controller's
  // list.
  std::vector<Rect> Highlights() {
    std::vector<Rect> out;
    for (int i = 0; i < c_.HighlightCount(); ++i) out.push_back(*c_.HighlightAt(i));
    return out;
  }
  // Every pixel inside a highlight is the clean one inverted, every other
  // pixel the clean one.
  long WrongPixels() {
    const testsupport::RgbImage now = Bitmap(c_);
    const std::vector<Rect> boxes = Highlights();
    long wrong = 0;
    for (int y = 0; y < now.height; ++y) {
      for (int x = 0; x < now.width; ++x) {
        // Counts the boxes that cover the pixel, since two inversions cancel out: under one box a
        // value of 200 must read 55, under two it must read 200 again.
        int inside = 0;
        for (const Rect& r : boxes) {
          inside += x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        }
        for (int k = 0; k < 3; ++k) {
          const int want = inside % 2 != 0 ? 255 - clean_.At(x, y)[k] : clean_.At(x, y)[k];
          // A pixel counts once however many of its three channels differ, hence the break.
          if (now.At(x, y)[k] != want) {
            ++wrong;
            break;
          }
        }
      }
    }
    return wrong;
  }

  DocumentController c_;
  testsupport::RgbImage clean_;
};

// Mode 1 matches case and finds apple, pineapple and apples. Mode 2 wants whole words and finds
// apple, Apple and APPLE. Mode 3 wants both and finds one. The mode is not read as a set of bits:
// 7 gives the same five hits as 0, and so does -1.
TEST_F(TextTest, FindModes) {
  struct Row {
    int mode;
    int hits;
  };
  const std::vector<Row> rows = {{0, 5}, {1, 3}, {2, 3}, {3, 1}, {7, 5}, {-1, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE("mode " + std::to_string(row.mode));
    EXPECT_EQ(c_.Find(Wide("apple"), row.mode), 1);
    EXPECT_EQ(c_.HighlightCount(), row.hits);
    EXPECT_EQ(WrongPixels(), 0);
  }
  // A search without a hit still takes the previous highlights off, unlike a selection that finds
  // nothing.
  EXPECT_EQ(c_.Find(Wide("pear"), 0), -7);
  EXPECT_EQ(c_.HighlightCount(), 0);
  EXPECT_EQ(viewertest::Compare(Bitmap(c_), clean_).count, 0);
  EXPECT_EQ(c_.Find(Wide(""), 0), 1);
}

TEST_F(TextTest, ThreeHitsScrollToTheCornerOfTheirUnion) {
  ASSERT_EQ(c_.Find(Wide("apple"), 2), 1);
  const std::vector<Rect> boxes = Highlights();
  ASSERT_EQ(boxes.size(), 3u);
  // apple and Apple on the top line, APPLE on the second.
  EXPECT_EQ(boxes[0].y, boxes[1].y);
  EXPECT_GT(boxes[2].y, boxes[0].y);
  EXPECT_GT(boxes[1].x, boxes[0].x);
  // The scroll position is the hits' upper left corner: the first word's
  // left and the top line's top, rounded.
  TextPage* text = c_.CurrentPageObject()->GetTextPage();
  TextHit hit;
  ASSERT_NE(text->FindFirst(Wide("apple"), hit, 2), 0);
  // The top of a hit lies (1 - descent) of its height above hit.y. For example, y 40, height 14
  // and descent 0.2 give 40 - 11.2 = 28.8.
  const double descent = hit.font->renderer->GetDescent();
  const double top = hit.y - (1 - descent) * hit.height;
  EXPECT_EQ(c_.ScrollPosition(), Point(int(std::lround(hit.x)), int(std::lround(top))));
  // Boxes grow outward to whole pixels while the scroll position is rounded. A top of 28.8 with
  // height 14 scrolls to 29, but its box starts at 28 and ends at 43, so it is 15 high.
  EXPECT_EQ(boxes[0].x, int(std::floor(hit.x)));
  EXPECT_EQ(boxes[0].y, int(std::floor(top)));
  EXPECT_EQ(boxes[0].width, int(std::ceil(hit.x + hit.width)) - int(std::floor(hit.x)));
  EXPECT_EQ(boxes[0].height, int(std::ceil(top + hit.height)) - int(std::floor(top)));
  Rect size;
  ASSERT_EQ(c_.GetSize(&size, nullptr), 1);
  EXPECT_EQ(Point(size.x, size.y), c_.ScrollPosition());
}

TEST_F(TextTest, HighlightsInvertedTwiceLeaveTheBitmapAsItWas) {
  ASSERT_EQ(c_.Find(Wide("apple"), 0), 1);
  // Makes sure the find really changed pixels; without this the comparison after clearing would
  // pass even if nothing had ever been painted.
  EXPECT_NE(viewertest::Compare(Bitmap(c_), clean_).count, 0);
  EXPECT_EQ(WrongPixels(), 0);
  EXPECT_EQ(c_.ClearHighlights(), 1);
  EXPECT_EQ(c_.HighlightCount(), 0);
  EXPECT_EQ(viewertest::Compare(Bitmap(c_), clean_).count, 0);
  // Clearing with nothing to clear still answers 1, and must not invert the old boxes a second
  // time, which would bring them back.
  EXPECT_EQ(c_.ClearHighlights(), 1);
  EXPECT_EQ(viewertest::Compare(Bitmap(c_), clean_).count, 0);
  // A new find takes the old highlights off first.
  ASSERT_EQ(c_.Find(Wide("world"), 0), 1);
  // If the box of "world" were forgotten without being inverted back, its pixels would count as
  // wrong below.
  ASSERT_EQ(c_.Find(Wide("Hello"), 1), 1);
  EXPECT_EQ(c_.HighlightCount(), 1);
  EXPECT_EQ(WrongPixels(), 0);
}

TEST_F(TextTest, SelectionGivesHelloWorld) {
  SelectionLog log;
  c_.SetSelectionChangedCallback(log.Callback());
  // Around both words of the bottom line (baseline 40 points up: y 160 on
  // the bitmap), dragged from the lower right corner.
  EXPECT_EQ(c_.SelectText(260, 168, 140, 140), 1);
  EXPECT_EQ(Utf8Of(c_.SelectedText()), "Hello world");
  EXPECT_EQ(c_.FoundWordCount(), 2);
  EXPECT_EQ(c_.HighlightCount(), 2);
  EXPECT_EQ(WrongPixels(), 0);
  // The whole drag is reported once, not once per word.
  EXPECT_EQ(log.calls, (std::vector<int>{-1}));
  // The found words keep the top of their box.
  EXPECT_EQ(int(std::floor(c_.FoundWordAt(0)->y)), c_.HighlightAt(0)->y);
  EXPECT_LT(c_.FoundWordAt(0)->y, 160);
  // An empty area selects nothing and leaves the selection's highlights.
  EXPECT_EQ(c_.SelectText(250, 5, 290, 20), -7);
  // The two boxes of the earlier selection remain in the list and on the bitmap, so the two still
  // agree.
  EXPECT_EQ(c_.HighlightCount(), 2);
  EXPECT_EQ(WrongPixels(), 0);
  EXPECT_EQ(c_.ClearHighlights(), 1);
  EXPECT_EQ(viewertest::Compare(Bitmap(c_), clean_).count, 0);
  // Clearing keeps the selected text.
  EXPECT_EQ(Utf8Of(c_.SelectedText()), "Hello world");
}

TEST_F(TextTest, SearchNeedsTheTextOfARenderWithSearchOn) {
  GlobalSettings.SetBoolean(SectionFunctionality, KeyEnableSearch, false);
  // Forced, because the page from SetUp was rendered with search on and would otherwise stay, text
  // included.
  ASSERT_EQ(c_.GoToPage(1, 1), 1);
  EXPECT_EQ(c_.Find(Wide("apple"), 0), -7);
  EXPECT_EQ(c_.SelectText(0, 0, 300, 200), -7);
}

// A word without a font ends the find: the boxes gathered before it were
// never painted, so none of them may be inverted onto the page later.
TEST_F(TextTest, HitWithoutAFontLeavesThePageUntouched) {
  TextPage* text = c_.CurrentPageObject()->GetTextPage();
  ASSERT_NE(text, nullptr);
  const char16_t* word = u"apple";
  // Adds a second "apple" whose letters stand 8 apart, at x 20, 28, 36, 44 and 52, with a null
  // font as the last argument.
  for (int i = 0; i < 5; ++i) text->AddChar(word[i], 20 + 8 * i, 190, 10, 8, nullptr);
  text->Finish();
  // A position other than 0, 0, so that a failed find which scrolled or reset the view would be
  // noticed.
  c_.SetScroll(Point(3, 4));
  // Mode 3 matches the page's own lower-case "apple" and the added one. The first yields a box,
  // the second has no font to measure with, and the whole find fails.
  EXPECT_EQ(c_.Find(Wide("apple"), 3), -7);
  EXPECT_EQ(c_.HighlightCount(), 0);
  EXPECT_EQ(c_.ScrollPosition(), Point(3, 4));
  EXPECT_EQ(viewertest::Compare(Bitmap(c_), clean_).count, 0);
  EXPECT_EQ(c_.ClearHighlights(), 1);
  EXPECT_EQ(viewertest::Compare(Bitmap(c_), clean_).count, 0);
}

// ---- Text notes ----

struct NoteExpect {
  // Only a position: the icon's record carries a rectangle of width and height 0.
  Point icon;
  // 2 for a note with a popup, 1 for a note without.
  int iconState;
  Rect note;
  std::string title;
  std::string contents;
  // A COLORREF keeps red in the lowest byte, so the order is 0x00BBGGRR. The popup's [0 0.5 1]
  // becomes 0x00FF7F00, with 0.5 * 255 = 127.5 cut to 0x7F.
  COLORREF color;
  // 3 when the popup is closed, 4 when it is open or there is none.
  int visibility;
};

TEST_F(InteractionTest, NotesBecomeIconAndTextRecords) {
  TestDocument d;
  const int first = viewertest::FirstExtraObject(1);
  auto ref = [&](int i) { return std::to_string(first + i) + " 0 R"; };
  d.extra = {
      // 0: a note with a closed popup whose colour counts.
      "<< /Type /Annot /Subtype /Text /Rect [20 250 40 270] /T (Alice) /Contents (First note) "
      "/C [1 0 0] /Popup " + ref(1) + " >>",
      "<< /Type /Annot /Subtype /Popup /Rect [50 150 250 230] /Open false /C [0 0.5 1] >>",
      // 2: no popup, no colour; a PDFDocEncoding bullet and a UTF-16 title.
      "<< /Type /Annot /Subtype /Text /Rect [100.7 20.9 120.2 40.5] /T <FEFF00C4006E006E0061> "
      "/Contents (\\200 point) >>",
      // 3: an open popup; colour components outside 0..1 are held to it.
      "<< /Type /Annot /Subtype /Text /Rect [200 200 220 220] /Popup " + ref(4) + " >>",
      "<< /Type /Annot /Subtype /Popup /Rect [150 100 200 150] /Open true /C [-1 2 0.5] >>",
      // 5: a link, a note without a rectangle, a colour of two numbers.
      "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>",
      "<< /Type /Annot /Subtype /Text /T (No rect) >>",
      "<< /Type /Annot /Subtype /Text /Rect [5 5 15 25] /C [1 0] /C2 1 >>",
  };
  // Seven references but four notes: the link, the note without a rectangle and the object 999
  // that does not exist give no records and do not stop the rest.
  d.pages.push_back(TestPage{"[0 0 300 300]", "",
                             "/Annots [" + ref(0) + " " + ref(2) + " " + ref(3) + " " + ref(5) +
                                 " " + ref(6) + " " + ref(7) + " 999 0 R]"});
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("notes.pdf", d))), 1);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  // Positions are measured from the top of the page 300 high: the first icon is at 300 - 270 = 30,
  // and its note takes the popup's box at 300 - 230 = 70. Without a popup the note uses its own
  // rectangle, where 19.5 x 19.6 is cut to 19 x 19. Its colour is then the grey 0xA0A0A0, even
  // where /C has two numbers.
  const std::vector<NoteExpect> want = {
      {{20, 30}, 2, {50, 70, 200, 80}, "Alice", "First note", 0x00FF7F00, 3},
      {{100, 260}, 1, {100, 260, 19, 19}, "\xC3\x84nna", "\xE2\x80\xA2 point", 0x00A0A0A0, 4},
      {{200, 80}, 2, {150, 150, 50, 50}, "", "", 0x007FFF00, 4},
      {{5, 275}, 1, {5, 275, 10, 20}, "", "", 0x00A0A0A0, 4},
  };
  List<GAnnotationInfo*> records;
  ASSERT_EQ(c.GetAnnotations(&records), 1);
  // Two records per note, icon first. The loop below steps two nodes at a time and relies on this
  // even count to meet the sentinel.
  ASSERT_EQ(records.Count(), int(want.size() * 2));
  int i = 0;
  for (auto* n = records.FirstNode(); n != records.Sentinel(); n = n->next->next, ++i) {
    SCOPED_TRACE("note " + std::to_string(i));
    GAnnotationInfo* icon = n->item;
    GAnnotationInfo* note = n->next->item;
    const NoteExpect& e = want[i];
    EXPECT_EQ(icon->kind, 1);
    EXPECT_EQ(icon->rectangle, (Rect{e.icon.x, e.icon.y, 0, 0}));
    EXPECT_EQ(icon->visibility, 4);
    EXPECT_EQ(icon->iconState, e.iconState);
    EXPECT_EQ(icon->partner, note);
    EXPECT_EQ(icon->window, nullptr);
    EXPECT_EQ(note->kind, 2);
    EXPECT_EQ(note->rectangle, e.note);
    EXPECT_EQ(Utf8Of(note->title), e.title);
    EXPECT_EQ(Utf8Of(note->contents), e.contents);
    EXPECT_EQ(note->color, e.color);
    EXPECT_EQ(note->visibility, e.visibility);
    EXPECT_EQ(note->partner, icon);
  }
  // The caller owns the records. Deleting an item leaves its node alone, so reading n->next
  // afterwards is valid.
  for (auto* n = records.FirstNode(); n != records.Sentinel(); n = n->next) delete n->item;

  // At 200% the positions scale, the sizes stay in points.
  c.SetZoom(2.0);
  ASSERT_EQ(c.Rerender(), 1);
  List<GAnnotationInfo*> zoomed;
  ASSERT_EQ(c.GetAnnotations(&zoomed), 1);
  ASSERT_GE(zoomed.Count(), 2);
  EXPECT_EQ(zoomed.FirstNode()->item->rectangle, (Rect{40, 60, 0, 0}));
  // The popup's corner doubles from 50, 70 to 100, 140, while the size remains 200 x 80.
  EXPECT_EQ(zoomed.FirstNode()->next->item->rectangle, (Rect{100, 140, 200, 80}));
  for (auto* n = zoomed.FirstNode(); n != zoomed.Sentinel(); n = n->next) delete n->item;
}

TEST_F(InteractionTest, NotesNeedAPageWithAnnotations) {
  TestDocument d;
  d.pages.resize(1);
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("bare.pdf", d))), 1);
  List<GAnnotationInfo*> records;
  // No page is shown yet. After GoToPage the answer is the same for a different reason, as the
  // page has no annotations, and the list stays empty.
  EXPECT_EQ(c.GetAnnotations(&records), -7);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  EXPECT_EQ(c.GetAnnotations(&records), -7);
  EXPECT_EQ(records.Count(), 0);
}

}  // namespace
