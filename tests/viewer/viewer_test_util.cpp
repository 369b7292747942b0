/*
 * Builds small PDF documents as strings, writes them to disk, reads drawn pixels back and resets
 * shared state around each viewer test. A test fills a TestDocument, may let AddOutline append to
 * it, and passes it to BuildPdf, which turns pages and extra entries into numbered objects.
 * References are written as plain numbers before the objects exist, so each helper depends on the
 * same fixed numbering and on the order in which objects are appended. Snapshot and Compare serve
 * the checks on drawn output. ViewerTest starts the headless window layer and clears the
 * process-wide settings and seams before and after each test.
 */
#include "tests/viewer/viewer_test_util.h"

#include <cstring>
#include <fstream>

#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "platform/win_host.h"
#include "viewer/engine_start.h"
#include "viewer/notification_calls.h"
#include "viewer/render_memory.h"

namespace viewertest {

// Widens each byte to one UTF-16 unit without decoding UTF-8, so the text must be ASCII; a
// two-byte UTF-8 letter would become two wrong units.
String Wide(const std::string& text) {
  std::u16string wide(text.begin(), text.end());
  return String(wide.c_str(), -1, 0);
}

// Each page takes two numbers, the page object and then its content stream. Page 2, counted from
// 0, is object 7 and its content is object 8; with five pages the first extra object is 3 + 2 * 5
// = 13.
int PageObject(int i) { return 3 + 2 * i; }
int FirstExtraObject(int pageCount) { return 3 + 2 * pageCount; }
std::string PageRef(int i) { return std::to_string(PageObject(i)) + " 0 R"; }

// /Length counts the data bytes alone. The line break before "endstream" belongs to the syntax and
// is left out of the count.
std::string Stream(const std::string& data, const std::string& dictExtra) {
  return "<< /Length " + std::to_string(data.size()) + " " + dictExtra + " >>\nstream\n" + data +
         "\nendstream";
}

// The order of the push_back calls fixes the object numbers: catalog, page tree, page and content
// in turn, then the extras. PageObject and FirstExtraObject compute the same layout, so a change
// here must be made there too.
std::string BuildPdf(const TestDocument& doc) {
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R " + doc.catalogExtra + " >>");
  std::string kids;
  for (std::size_t i = 0; i < doc.pages.size(); ++i) kids += PageRef(int(i)) + " ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                    std::to_string(doc.pages.size()) + " " + doc.pagesExtra + " >>");
  for (std::size_t i = 0; i < doc.pages.size(); ++i) {
    const TestPage& p = doc.pages[i];
    std::string page = "<< /Type /Page /Parent 2 0 R ";
    if (!p.mediaBox.empty()) page += "/MediaBox " + p.mediaBox + " ";
    page += "/Contents " + std::to_string(PageObject(int(i)) + 1) + " 0 R " + p.extra + " >>";
    objects.push_back(page);
    objects.push_back(Stream(p.content));
  }
  for (const std::string& e : doc.extra) objects.push_back(e);
  std::string pdf = testsupport::PdfFromObjects(objects);
  if (!doc.trailerExtra.empty()) {
    const std::string root = "/Root 1 0 R";
    // Searches from the end, since an equal text could also stand inside an object. The entries go
    // into the trailer dictionary, which follows the objects and their offset table, so no
    // recorded offset moves.
    const std::size_t at = pdf.rfind(root);
    pdf.insert(at + root.size(), " " + doc.trailerExtra);
  }
  return pdf;
}

namespace {

// The number of items, their descendants included.
int CountOutline(const std::vector<TestOutlineItem>& items) {
  int n = 0;
  for (const TestOutlineItem& item : items) n += 1 + CountOutline(item.children);
  return n;
}

// The items' dictionaries, depth first, under the parent numbered `parent`.
void WriteOutlineItems(const std::vector<TestOutlineItem>& items, int parent, int first,
                       std::vector<std::string>* out) {
  // Numbers all siblings before writing any, because /Next needs a number that lies beyond the
  // whole subtree of the current item. With first = 10, an item with two childless children gets
  // 10, the children 11 and 12, and the next sibling 13.
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
  std::vector<int> numbers;
  int next = first;
  for (const TestOutlineItem& item : items) {
    numbers.push_back(next);
    next += 1 + CountOutline(item.children);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TestOutlineItem& item = items[i];
    std::string d = "<< /Title " + item.title + " /Parent " + ref(parent);
    if (i > 0) d += " /Prev " + ref(numbers[i - 1]);
    if (i + 1 < items.size()) d += " /Next " + ref(numbers[i + 1]);
    if (!item.children.empty()) {
      // The first child directly follows its parent. The last child starts where the subtree ends,
      // less its own size: for item 10 with two childless children that is 10 + 1 + 2 - 1 = 12.
      d += " /First " + ref(numbers[i] + 1) + " /Last " +
           ref(numbers[i] + 1 + CountOutline(item.children) -
               (1 + CountOutline(item.children.back().children))) +
           " /Count " + std::to_string(item.children.size());
    }
    // Only `entries` is searched, and "/A" counts only with a space after it, which keeps a key
    // such as /AA from suppressing the default destination.
    if (item.entries.find("/Dest") == std::string::npos &&
        item.entries.find("/A ") == std::string::npos)
      d += " /Dest [" + PageRef(item.page) + " /XYZ null null null]";
    d += " " + item.entries + " >>";
    // The item goes out before its children, so that its place in the list matches the number
    // given to it above.
    out->push_back(d);
    WriteOutlineItems(item.children, numbers[i], numbers[i] + 1, out);
  }
}

}  // namespace

// Call this once the pages are complete and after any extras that should come first: the numbers
// are computed from the present sizes, and a page added later would shift them. With two pages and
// no extras, base is 7, so the first item is object 8, or 7 when the root is direct.
int AddOutline(TestDocument& doc, const std::vector<TestOutlineItem>& items, bool direct) {
  const int base = FirstExtraObject(int(doc.pages.size())) + int(doc.extra.size());
  const int first = direct ? base : base + 1;
  const std::string count = std::to_string(items.size());
  // The end of the numbering less the last item's subtree. With first = 8, an item with one child
  // and then a childless item, this gives 8 + 3 - 1 = 10. With no items the value is not used.
  const std::string lastOf = std::to_string(
      first + CountOutline(items) - (items.empty() ? 0 : 1 + CountOutline(items.back().children)));
  // The root's own entries; the items name it as their parent (a direct root
  // has no number: they name the catalog).
  std::string root = "<< /Type /Outlines";
  if (!items.empty())
    root += " /First " + std::to_string(first) + " 0 R /Last " + lastOf + " 0 R /Count " + count;
  root += " >>";
  if (direct) {
    doc.catalogExtra += " /Outlines " + root;
  } else {
    // Pushed before the items, so that the root takes the number `base` which they name as their
    // parent.
    doc.extra.push_back(root);
    doc.catalogExtra += " /Outlines " + std::to_string(base) + " 0 R";
  }
  WriteOutlineItems(items, direct ? 1 : base, first, &doc.extra);
  return first;
}

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  // A failed write is recorded without ending the test, and the path is returned all the same.
  EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes)) << path;
  return path;
}

String FontsDirectory() {
#ifdef LUMENO_FONTS_DIR
  return Wide(std::string(LUMENO_FONTS_DIR) + "/");
#else
  return Wide(testsupport::BuildDir() + "/tools/fonts/");
#endif
}

// Copies the pixels into a bitmap whose memory can be read directly. A size of zero or less gives
// an empty image without a failure; a bitmap that cannot be made gives an empty image and a
// recorded failure.
testsupport::RgbImage Snapshot(HDC source, int width, int height) {
  testsupport::RgbImage out;
  if (width <= 0 || height <= 0) return out;
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows run from top to bottom, so row 0 in memory is the top row of
  // the image.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) {
    DeleteDC(dc);
    ADD_FAILURE() << "no snapshot bitmap of " << width << " x " << height;
    return out;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
  out.width = width;
  out.height = height;
  out.rgb.resize(std::size_t(width) * height * 3);
  // Bitmap rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and has a
  // stride of 16.
  const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t{3};
  const auto* p = static_cast<const std::uint8_t*>(bits);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = p + stride * y;
    std::uint8_t* dst = out.At(0, y);
    for (int x = 0; x < width; ++x) {
      // The bitmap stores blue, green, red; the image wants red first.
      dst[3 * x] = row[3 * x + 2];
      dst[3 * x + 1] = row[3 * x + 1];
      dst[3 * x + 2] = row[3 * x];
    }
  }
  // The bitmap has to leave the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return out;
}

// Images of different size give a count of -1 with no position, so equality means a count of
// exactly 0. The scan goes row by row, which makes the reported pixel the leftmost one in the
// topmost differing row.
Difference Compare(const testsupport::RgbImage& a, const testsupport::RgbImage& b) {
  Difference d;
  if (a.width != b.width || a.height != b.height) {
    d.count = -1;
    return d;
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (std::memcmp(a.At(x, y), b.At(x, y), 3) != 0) {
        if (d.count == 0) {
          d.x = x;
          d.y = y;
        }
        ++d.count;
      }
    }
  }
  return d;
}

namespace {

// The settings the tests change, back to "missing" (the engine defaults
// then put back what they set).
void ResetSettings() {
  GlobalSettings.Clear(SectionInterface, KeyFlashLed);
  GlobalSettings.Clear(SectionQuality, KeyDeviceBitsPerPixel);
  GlobalSettings.Clear(SectionSystem, KeyFullApplicationRunName);
  GlobalSettings.Clear(SectionInterface, KeyProgressIndicator);
  GlobalSettings.Clear(SectionFunctionality, KeyEnableSearch);
  ApplyViewerEngineDefaults();
}

void ResetSeams() {
  render_memory::FailProbes(0);
  render_memory::SetLadderObserver(nullptr);
  notification_calls::CurrentNotificationCalls() = notification_calls::DefaultNotificationCalls();
}

}  // namespace

// All of this state is global to the process, so whatever one test leaves set would otherwise
// reach the next.
void ResetViewerGlobals() {
  ResetSeams();
  ResetSettings();
}

// Suite and test name together form the directory name. GoogleTest has no current test info
// outside a running test, so this must not be called from SetUpTestSuite.
std::string TestScratch() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return testsupport::ScratchDir(std::string("viewer/") +
                                 testsupport::IdentifierFrom(std::string(info->test_suite_name()) +
                                                             "_" + info->name()));
}

// GoogleTest calls this once per test suite, so a run with several suites on this fixture gets
// here several times.
void ViewerTest::SetUpTestSuite() { StartDocumentEngine(FontsDirectory()); }

void ViewerTest::SetUp() {
  // If the start fails, the assertion leaves SetUp at once and the test body is skipped, but
  // TearDown still runs.
  ASSERT_TRUE(winhost::Start(&backend_));
  ResetViewerGlobals();
}

void ViewerTest::TearDown() {
  ResetViewerGlobals();
  winhost::Stop();
}

std::string ViewerTest::Scratch() { return TestScratch(); }

std::string CommandsDocument() {
  const std::string font =
      "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  TestDocument doc;
  const std::string first =
      "0 0 1 rg 200 300 60 60 re f 1 0 0 rg 10 10 60 40 re f 0 g "
      "BT /F1 18 Tf 30 350 Td (Hello world) Tj ET "
      "BT /F1 14 Tf 40 100 Td (fox one) Tj ET BT /F1 14 Tf 150 80 Td (the fox two) Tj ET "
      "BT /F1 14 Tf 60 40 Td (a fox three) Tj ET";
  // The link's number is needed by the first page before the link exists, so the link must stay
  // the first extra object, number 13, and the page count must stay five.
  const int link = FirstExtraObject(5);
  doc.pages.push_back(
      {"[0 0 300 400]", first, font + " /Annots [" + std::to_string(link) + " 0 R]"});
  for (int i = 2; i <= 5; ++i)
    doc.pages.push_back({"[0 0 300 400]",
                         "0 0.6 0 rg 20 20 100 60 re f 0 g BT /F1 24 Tf 50 300 Td (Page " +
                             std::to_string(i) + ") Tj ET",
                         font});
  doc.extra.push_back(
      "<< /Type /Annot /Subtype /Link /Rect [200 300 260 360] /Border [0 0 0] "
      "/Dest [" +
      PageRef(2) + " /XYZ null null null] >>");
  return BuildPdf(doc);
}

std::string FontsDocument(const std::string& info) {
  std::string ttf;
  if (!testsupport::ReadFileBytes(
          "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", &ttf) &&
      !testsupport::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &ttf))
    return "";
  // With one page, `first` is 5: Helvetica 5, TrueType font 6, its descriptor 7, the font file 8,
  // the Type 3 fonts 9 and 11 with their glyphs 10 and 12, and /Info 13. The order of `extra`
  // below must keep to this.
  const int first = FirstExtraObject(1);
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
  // The glyph space has 1000 units to the em. At size 20 the first font's 750-unit square is drawn
  // 15 points wide, and each glyph advances 20 points.
  auto type3 = [&](int charProc) {
    return "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 "
           "0.001 0 0] /CharProcs << /a " +
           ref(charProc) +
           " >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
           "/Widths [1000] >>";
  };
  TestDocument doc;
  // The Td moves add up within one text object, so the four lines stand at heights 120, 95, 65 and
  // 35.
  doc.pages.push_back({"[0 0 300 150]",
                       "BT /F1 14 Tf 10 120 Td (Helvetica) Tj /F2 14 Tf 0 -25 Td (Liberation) Tj "
                       "/F3 20 Tf 0 -30 Td (aa) Tj /F4 20 Tf 0 -30 Td (a) Tj ET",
                       "/Resources << /Font << /F1 " + ref(first) + " /F2 " + ref(first + 1) +
                           " /F3 " + ref(first + 4) + " /F4 " + ref(first + 6) + " >> >>"});
  doc.extra = {
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+LiberationSans /Encoding "
      "/WinAnsiEncoding /FontDescriptor " +
          ref(first + 2) + " >>",
      "<< /Type /FontDescriptor /FontName /ABCDEF+LiberationSans /Flags 32 /FontBBox [-203 -303 "
      "1050 910] /ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 /FontFile2 " +
          ref(first + 3) + " >>",
      Stream(ttf, "/Length1 " + std::to_string(ttf.size())),
      type3(first + 5),
      Stream("1000 0 0 0 750 750 d1 0 0 750 750 re f"),
      type3(first + 7),
      Stream("1000 0 0 0 750 750 d1 100 100 500 500 re f"),
  };
  if (!info.empty()) {
    doc.extra.push_back(info);
    doc.trailerExtra = "/Info " + ref(first + 8);
  }
  return BuildPdf(doc);
}

}  // namespace viewertest
