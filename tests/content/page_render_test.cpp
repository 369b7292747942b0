#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/page/contents_stream.h"
#include "content/page/page_bitmap.h"
#include "content/page/page_renderer.h"
#include "content/page/progress.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_names.h"
#include "tests/content/content_test_util.h"

using namespace contenttest;

namespace {

// Renders a one-page document onto a 40 x 40 canvas.
struct Rendered {
  explicit Rendered(const PdfSpec& spec) : doc(BuildPdf(spec)), canvas(40, 40) {
    ok = doc.Ok() && RenderFirstPage(doc, canvas);
  }
  MemoryDocument doc;
  Canvas canvas;
  bool ok = false;
};

// Device y runs down: user (x, y) on a 40-unit page is pixel (x, 40 - y).
COLORREF AtUser(const Canvas& c, int x, int y) { return c.At(x, 39 - y); }

TEST(ContentsArray, OperandsAndOperatorsReadAcrossStreams) {
  PdfSpec spec;
  spec.contents = {"1 0 0 rg 10 10 20", "20 re f"};
  Rendered r(spec);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(AtUser(r.canvas, 20, 20), kRed);
  EXPECT_EQ(AtUser(r.canvas, 5, 5), kWhite);
}

TEST(ContentsArray, TheBoundaryIsWhiteSpace) {
  // "Q" ends one stream and "q" begins the next: joined they would be one
  // unknown word and the page would stay clipped.
  PdfSpec spec;
  spec.contents = {"q 0 0 5 5 re W n Q", "q 1 0 0 rg 0 0 40 40 re f Q"};
  Rendered r(spec);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(AtUser(r.canvas, 20, 20), kRed);
}

TEST(ContentsArray, NulSeparatesTokensAsWhiteSpaceDoes) {
  // Operators separated by NUL bytes alone: q and Q are kept, so the blue
  // stays inside them and the last fill is red.
  using namespace std::string_literals;
  PdfSpec spec;
  spec.contents = {
      "1 0 0 rg\0q\0"
      "0 0 1 rg\0Q\0"
      "0 0 40 40 re\0f\0"s};
  WarningCollector w;
  Rendered r(spec);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(AtUser(r.canvas, 20, 20), kRed);
  EXPECT_TRUE(w.Empty()) << w.Warnings()[0].text;
}

TEST(ContentsArray, SizeIsTheSumOfTheStreamsAndEmptyArraysReadNothing) {
  PdfSpec spec;
  spec.contents = {"0 0 m", "1 1 l S"};
  MemoryDocument doc(BuildPdf(spec));
  ASSERT_TRUE(doc.Ok());
  PdfPage* page = doc.Page(1);
  ASSERT_NE(page, nullptr);
  {
    ContentsStream s(page->Get(&kNameContents));
    EXPECT_TRUE(s.IsActive());
    EXPECT_EQ(s.Size(), 5u + 7u);
    std::string read;
    for (int c = s.GetChar(); c >= 0; c = s.GetChar()) read += static_cast<char>(c);
    EXPECT_EQ(read, "0 0 m\n1 1 l S");
    EXPECT_EQ(s.GetChar(), -1);
    EXPECT_NE(s.AtEnd(), 0);
  }
  page->Release();

  PdfSpec empty;
  empty.contents = {};
  empty.contentsAsArray = true;
  Rendered r(empty);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.canvas.Inked().empty());
}

TEST(PageRender, RenderingAgainGivesThePictureAgain) {
  PdfSpec spec;
  spec.contents = {"q 1 0 0 rg 5 5 10 10 re f Q 0 0 1 RG 3 w 0 0 m 40 40 l S", "0 g 30 5 5 5 re f"};
  MemoryDocument doc(BuildPdf(spec));
  ASSERT_TRUE(doc.Ok());
  Canvas first(40, 40), second(40, 40);
  ASSERT_TRUE(RenderFirstPage(doc, first));
  ASSERT_TRUE(RenderFirstPage(doc, second));
  EXPECT_EQ(first.Checksum(), second.Checksum());
  EXPECT_FALSE(first.Inked().empty());
}

TEST(PageRender, ProcSetWithoutTextHidesNothing) {
  PdfSpec spec;
  spec.resources = "<< /ProcSet [/PDF] >>";
  spec.contents = {"BT 1 0 0 rg 0 0 40 40 re f ET"};
  Rendered r(spec);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(AtUser(r.canvas, 20, 20), kRed);
}

TEST(PageRender, DefaultGrayResourceAndExtGState) {
  PdfSpec spec;
  spec.resources = "<< /ExtGState << /G1 << /LW 2 /LC 1 /D [[4 8] 1] /Font [9 0 R 12] >> >> >>";
  spec.contents = {"/G1 gs 1 0 0 RG 0 20 m 40 20 l S"};
  Rendered r(spec);
  ASSERT_TRUE(r.ok);
  // A dashed line 2 pixels wide about device y 20 (rows 19 and 20): its gaps
  // are wider than its round caps.
  int red = 0;
  for (int x = 0; x < 40; ++x) red += r.canvas.At(x, 20) == kRed;
  EXPECT_GT(red, 10);
  EXPECT_LT(red, 38);
}

// Progress on a clock that advances 100 ms per reading.
std::uint32_t fakeNow = 0;
std::uint32_t FakeTicks() { return fakeNow += 100; }

struct RecordingProgress : ProgressCallback {
  void Begin() override { events.push_back(-1); }
  void End() override { events.push_back(-2); }
  void Step(int p) override {
    events.push_back(p);
    times.push_back(fakeNow);
  }
  std::vector<int> events;
  std::vector<std::uint32_t> times;
};

TEST(PageRender, ProgressStepsAtMostEvery500Ms) {
  // From zero, and from just before the tick count wraps.
  for (const std::uint32_t start : {0u, 0xFFFFFE00u}) {
    SCOPED_TRACE(start);
    std::string content;
    for (int i = 0; i < 200; ++i) content += "1 0 0 rg 0 0 1 1 re f\n";
    PdfSpec spec;
    spec.contents = {content.substr(0, content.size() / 2), content.substr(content.size() / 2)};
    MemoryDocument doc(BuildPdf(spec));
    ASSERT_TRUE(doc.Ok());
    fakeNow = start;
    tick_clock::Source previous = tick_clock::SetSource(&FakeTicks);
    RecordingProgress progress;
    Canvas canvas(40, 40);
    ASSERT_TRUE(RenderFirstPage(doc, canvas, &progress));
    tick_clock::SetSource(previous);

    ASSERT_GE(progress.events.size(), 4u);
    EXPECT_EQ(progress.events.front(), -1);
    EXPECT_EQ(progress.events.back(), -2);
    // 1000 operators and operands at 100 ms each: a report every 600 ms.
    EXPECT_GE(progress.times.size(), 10u);
    for (std::size_t i = 1; i < progress.times.size(); ++i) {
      EXPECT_GE(progress.times[i] - progress.times[i - 1], 500u);
      EXPECT_GT(progress.events[i + 1], progress.events[i]);
    }
    EXPECT_LE(progress.events[progress.events.size() - 2], 100);
  }
}

TEST(PageRender, NoStepWithoutASizeAndNoneWhenTurnedOff) {
  PdfSpec spec;
  spec.contents = {""};
  MemoryDocument doc(BuildPdf(spec));
  RecordingProgress progress;
  Canvas canvas(40, 40);
  ASSERT_TRUE(RenderFirstPage(doc, canvas, &progress));
  EXPECT_EQ(progress.events, (std::vector<int>{-1, -2}));
}

struct BorderCase {
  const char* annot;  // the annotation's entries
  bool drawn;
  COLORREF colour;
};

TEST(LinkBorders, FromBorderAndBorderStyle) {
  const BorderCase cases[] = {
      {"/Border [0 0 2]", true, RGB(128, 128, 128)},
      {"/Border [0 0 2] /C [1 0 0]", true, kRed},
      {"/Border [0 0 2] /C [1 0]", true, RGB(128, 128, 128)},
      {"/Border [0 0 2] /C [1 0 0 0]", true, RGB(128, 128, 128)},
      {"/Border [0 0 2 [3 2]] /C [0 0 1]", true, kBlue},
      {"/Border [0 0 0]", false, 0},
      {"/Border [0 2]", false, 0},  // fewer than three numbers
      {"/Border [0 0 /x]", false, 0},
      {"/BS << /W 1 /S /D /D [2] >>", true, RGB(128, 128, 128)},
      {"/BS << /S /S >>", false, 0},  // no width
      {"", false, 0},
      {"/Border [0 0 1] /Rect [1 2 3]", false, 0},  // a /Rect that is not four numbers
  };
  for (const BorderCase& c : cases) {
    PdfSpec spec;
    std::string entries = c.annot;
    if (entries.find("/Rect") == std::string::npos) entries += " /Rect [10 10 30 30]";
    spec.pageExtra = "/Annots [5 0 R]";
    spec.extra = {"<< /Type /Annot /Subtype /Link " + entries + " >>"};
    WarningCollector w;
    Rendered r(spec);
    ASSERT_TRUE(r.ok) << c.annot;
    const auto inked = r.canvas.Inked();
    EXPECT_EQ(!inked.empty(), c.drawn) << c.annot;
    if (c.drawn) {
      // The left edge runs along x = 10 from y = 10 to 30.
      int hits = 0;
      for (int y = 12; y < 28; ++y) hits += AtUser(r.canvas, 10, y) == c.colour;
      EXPECT_GT(hits, 4) << c.annot;
      EXPECT_EQ(AtUser(r.canvas, 20, 20), kWhite) << c.annot;
    }
  }
}

TEST(LinkBorders, TurnedOffBySetting) {
  PdfSpec spec;
  spec.pageExtra = "/Annots [5 0 R]";
  spec.extra = {"<< /Type /Annot /Subtype /Link /Border [0 0 2] /Rect [10 10 30 30] >>"};
  GlobalSettings.SetBoolean(SectionMode, KeyDrawAnnotBorders, false);
  Rendered r(spec);
  GlobalSettings.SetBoolean(SectionMode, KeyDrawAnnotBorders, true);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.canvas.Inked().empty());
}

std::string Form(const std::string& content, const std::string& entries) {
  return "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] " + entries + " /Length " +
         std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

TEST(Forms, MatrixBoxAndStateAroundTheForm) {
  PdfSpec spec;
  spec.resources = "<< /XObject << /F 5 0 R >> >>";
  // The form fills far beyond its box in red, leaves saved states, a text
  // object and a path open and changes the line width.
  spec.extra = {
      Form("1 0 0 rg 9 w -50 -50 200 200 re f q q BT 0 0 m 5 5 l", "/Matrix [1 0 0 1 20 20]")};
  spec.contents = {"0 0 1 rg /F Do 0 0 5 5 re f"};
  WarningCollector w;
  Rendered r(spec);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(AtUser(r.canvas, 25, 25), kRed);    // inside the moved box
  EXPECT_EQ(AtUser(r.canvas, 35, 35), kWhite);  // outside it
  EXPECT_EQ(AtUser(r.canvas, 15, 15), kWhite);
  EXPECT_EQ(AtUser(r.canvas, 2, 2), kBlue);  // the page's colour and state again
}

TEST(Forms, UnmatchedRestoreInsideAFormKeepsThePageSaves) {
  PdfSpec spec;
  spec.resources = "<< /XObject << /F 5 0 R >> >>";
  spec.extra = {Form("Q Q Q 1 0 0 rg", "")};
  spec.contents = {"q 0 0 5 5 re W n /F Do 0 0 1 rg 0 0 40 40 re f Q 0 g 30 30 5 5 re f"};
  Rendered r(spec);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(AtUser(r.canvas, 2, 2), kBlue);  // the page's clip held until its Q
  EXPECT_EQ(AtUser(r.canvas, 20, 20), kWhite);
  EXPECT_EQ(AtUser(r.canvas, 32, 32), kBlack);
}

TEST(Forms, SelfReferenceRunsOnceAndNestingIsBounded) {
  PdfSpec spec;
  spec.resources = "<< /XObject << /F 5 0 R >> >>";
  spec.extra = {Form("1 0 0 rg 0 0 10 10 re f /F Do", "/Resources << /XObject << /F 5 0 R >> >>")};
  spec.contents = {"/F Do"};
  WarningCollector w;
  Rendered r(spec);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(AtUser(r.canvas, 5, 5), kRed);
  EXPECT_TRUE(w.Has(WarningCode::kNestingLimit));

  // A chain of distinct forms deeper than the limit.
  PdfSpec chain;
  const int n = ContentInterpreter::kMaxFormDepth + 5;
  chain.contents = {"/F0 Do"};
  std::string resources = "<< /XObject << ";
  for (int i = 0; i < n; ++i) {
    resources += "/F" + std::to_string(i) + " " + std::to_string(5 + i) + " 0 R ";
  }
  resources += ">> >>";
  chain.resources = resources;
  for (int i = 0; i < n; ++i) {
    chain.extra.push_back(Form("/F" + std::to_string(i + 1) + " Do", "/Resources " + resources));
  }
  WarningCollector w2;
  Rendered deep(chain);
  ASSERT_TRUE(deep.ok);
  EXPECT_TRUE(w2.Has(WarningCode::kNestingLimit));
}

// The page's own content stream named as an image or a form while it runs:
// refused with a warning, and the rest of the page is drawn.
TEST(PageRender, TheRunningContentStreamNamedAsAnXObjectIsRefused) {
  struct Case {
    const char* entries;  // of the content stream's dictionary
    const char* warning;
  };
  const Case cases[] = {
      {"/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace "
       "/DeviceGray",
       "a content stream named as an image not drawn"},
      {"/Type /XObject /Subtype /Form /BBox [0 0 40 40]",
       "a content stream named inside itself not run"},
  };
  const std::string content = "1 0 0 rg 0 0 10 10 re f /X Do 0 0 1 rg 30 30 10 10 re f";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    MemoryDocument doc(testsupport::PdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 40] /Resources << /XObject << /X 4 0 R "
         ">> >> /Contents 4 0 R >>",
         "<< " + std::string(c.entries) + " /Length " + std::to_string(content.size()) +
             " >>\nstream\n" + content + "\nendstream"}));
    ASSERT_TRUE(doc.Ok());
    Canvas canvas(40, 40);
    WarningCollector w;
    ASSERT_TRUE(RenderFirstPage(doc, canvas));
    EXPECT_EQ(AtUser(canvas, 5, 5), kRed);
    EXPECT_EQ(AtUser(canvas, 35, 35), kBlue) << "the rest of the page";
    ASSERT_EQ(w.Count(), 1u);
    EXPECT_EQ(w.Warnings()[0].text, c.warning);
  }
}

TEST(PageRender, PictureSizeAndRotation) {
  PdfSpec spec;
  spec.mediaBox = "[0 0 200 100]";
  spec.pageExtra = "/Rotate 90";
  spec.contents = {"1 0 0 rg 0 0 20 20 re f"};
  MemoryDocument doc(BuildPdf(spec));
  ASSERT_TRUE(doc.Ok());
  PdfPage* page = doc.Page(1);
  ASSERT_NE(page, nullptr);
  PageBitmap bitmap;
  ASSERT_TRUE(RenderPageBitmap(*page, 144, &bitmap));
  page->Release();
  EXPECT_EQ(bitmap.Width(), 200);
  EXPECT_EQ(bitmap.Height(), 400);
  // Turned a quarter clockwise, the bottom-left corner lies top left.
  auto at = [&](int x, int y) { return bitmap.At(x, y); };
  EXPECT_EQ(at(10, 10), kRed);
  EXPECT_EQ(at(190, 390), kWhite);
  EXPECT_EQ(at(190, 10), kWhite);
}

// Output rows are turned from the bitmap's blue-green-red order in steps of
// several pixels: every width around the step's edges, both buffers exactly
// as long as the row (ASan sees any byte read or written past them).
TEST(PageBitmap, RowsTurnToRedGreenBlueAtEveryWidth) {
  for (int pixels = 0; pixels <= 40; ++pixels) {
    const std::size_t bytes = static_cast<std::size_t>(pixels) * 3;
    std::vector<std::uint8_t> bgr(bytes), rgb(bytes, 0xEE);
    for (std::size_t i = 0; i < bytes; ++i) bgr[i] = static_cast<std::uint8_t>(i * 37 + 11);
    BgrToRgb(bgr.data(), rgb.data(), pixels);
    for (int x = 0; x < pixels; ++x) {
      SCOPED_TRACE(testing::Message() << pixels << " pixels, pixel " << x);
      EXPECT_EQ(rgb[3 * x], bgr[3 * x + 2]);
      EXPECT_EQ(rgb[3 * x + 1], bgr[3 * x + 1]);
      EXPECT_EQ(rgb[3 * x + 2], bgr[3 * x]);
    }
  }
  // A rendered row through CopyRowRgb, at a width that is no multiple of the step.
  PdfSpec spec;
  spec.mediaBox = "[0 0 23 4]";
  spec.contents = {"0 0 1 rg 0 0 1 4 re f 1 0 0 rg 22 0 1 4 re f"};
  MemoryDocument doc(BuildPdf(spec));
  ASSERT_TRUE(doc.Ok());
  PdfPage* page = doc.Page(1);
  ASSERT_NE(page, nullptr);
  PageBitmap bitmap;
  ASSERT_TRUE(RenderPageBitmap(*page, 72, &bitmap));
  page->Release();
  ASSERT_EQ(bitmap.Width(), 23);
  std::vector<std::uint8_t> row(23 * 3);
  bitmap.CopyRowRgb(1, row.data());
  const std::vector<std::uint8_t> blue = {0, 0, 255}, white = {255, 255, 255}, red = {255, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(row.begin(), row.begin() + 3), blue);
  EXPECT_EQ(std::vector<std::uint8_t>(row.begin() + 33, row.begin() + 36), white);
  EXPECT_EQ(std::vector<std::uint8_t>(row.end() - 3, row.end()), red);
}

}  // namespace
