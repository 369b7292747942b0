// Drawing on small files of its own through `pdfprobe render`: wide lines and
// the placement of shapes against pdftoppm (the ink of each page covers the
// same box to within a pixel of anti-aliasing), a rectangle's exact pixels,
// a path of two million rectangles and text of 300 sizes far larger than the
// page, each within its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "tests/support/image_compare.h"
#include "tests/support/page_render.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::Ran;
using testsupport::RgbImage;

struct InkPage {
  const char* content;
  const char* what;
};

// A 600 x 600 point page each: lines of 50 to 400 points with every cap and
// join, and plain fills and strokes whose placement must match.
const InkPage kPages[] = {
    {"50 w 100 300 m 500 300 l S", "50 pt, butt caps"},
    {"150 w 2 J 300 150 m 300 450 l S", "150 pt, square caps, upright"},
    {"200 w 1 J 150 150 m 450 400 l S", "200 pt, round caps, slanted"},
    {"400 w 0 j 100 100 m 300 100 l 300 250 l S", "400 pt, miter join"},
    {"300 w 2 j 150 200 m 450 200 l 450 400 l S", "300 pt, bevel join"},
    {"300 w 1 j 200 200 200 200 re S", "300 pt frame, round joins"},
    {"100 100 200 100 re f", "a filled rectangle"},
    {"6 w 100 100 m 400 100 l S", "a 6 pt line"},
    {"1 0 0 1 0.4 0.3 cm 120 130 m 380 160 l 250 420 l h f", "a triangle off the grid"},
};

struct Box {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
};

// The box of the pixels darker than mid grey.
Box InkBox(const RgbImage& image) {
  Box b;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.At(x, y);
      if ((p[0] + p[1] + p[2]) / 3 >= 128) continue;
      b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

std::string PageFile() {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  const int n = static_cast<int>(std::size(kPages));
  for (int i = 0; i < n; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>";
  for (int i = 0; i < n; ++i) {
    const std::string content = kPages[i].content;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Contents " +
                      std::to_string(4 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  return testsupport::PdfFromObjects(objects);
}

TEST(DrawingFixtures, WideLinesMatchPdftoppmAt72And288Dpi) {
  if (!testsupport::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
  if (!testsupport::PdfprobeCanRender()) GTEST_SKIP() << "pdfprobe cannot render";
  const std::string scratch = testsupport::ScratchDir("drawing_fixture_lines");
  const std::string file = scratch + "/lines.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(file, PageFile()));
  for (int dpi : {72, 288}) {
    for (int page = 1; page <= static_cast<int>(std::size(kPages)); ++page) {
      const std::string tag = std::to_string(page) + "_" + std::to_string(dpi);
      const std::string ours = scratch + "/ours_" + tag + ".png";
      const std::string theirs = scratch + "/pdftoppm_" + tag + ".png";
      Ran a = testsupport::RenderWithPdfprobe(file, page, dpi, ours, scratch);
      ASSERT_EQ(a.status, 0) << a.err;
      Ran b = testsupport::RenderWithPdftoppm(file, page, dpi, theirs, scratch);
      ASSERT_EQ(b.status, 0) << b.err;
      RgbImage mine, reference;
      std::string error;
      ASSERT_TRUE(testsupport::LoadImage(ours, &mine, &error)) << error;
      ASSERT_TRUE(testsupport::LoadImage(theirs, &reference, &error)) << error;
      const Box m = InkBox(mine), r = InkBox(reference);
      const char* what = kPages[page - 1].what;
      // A pixel of anti-aliasing either way.
      EXPECT_NEAR(m.x0, r.x0, 1) << what << " at " << dpi << " dpi";
      EXPECT_NEAR(m.y0, r.y0, 1) << what << " at " << dpi << " dpi";
      EXPECT_NEAR(m.x1, r.x1, 1) << what << " at " << dpi << " dpi";
      EXPECT_NEAR(m.y1, r.y1, 1) << what << " at " << dpi << " dpi";
    }
  }
}

std::string OnePage(const std::vector<std::string>& contents, const std::string& resources = "") {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
  std::string refs;
  for (std::size_t i = 0; i < contents.size(); ++i) refs += std::to_string(4 + i) + " 0 R ";
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Resources << " + resources +
               " >> /Contents [" + refs + "] >>";
  for (const std::string& c : contents)
    objects.push_back("<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c +
                      "\nendstream");
  return testsupport::PdfFromObjects(objects);
}

Ran Render(const std::string& pdf, const std::string& name, int dpi, RgbImage* image) {
  const std::string scratch = testsupport::ScratchDir("drawing_fixture_" + name);
  const std::string file = scratch + "/" + name + ".pdf", out = scratch + "/" + name + ".png";
  EXPECT_TRUE(testsupport::WriteFileBytes(file, pdf));
  Ran ran = testsupport::RenderWithPdfprobe(file, 1, dpi, out, scratch);
  std::string error;
  if (ran.status == 0 || ran.status == 6) {
    EXPECT_TRUE(testsupport::LoadImage(out, image, &error)) << error;
  }
  return ran;
}

// 100 100 200 100 re f on a 600 point page at 72 dpi covers columns 100 to
// 299 and rows 400 to 499, as pdftoppm and mutool fill it.
TEST(DrawingFixtures, RectangleCoversItsPixels) {
  if (!testsupport::PdfprobeCanRender()) GTEST_SKIP() << "pdfprobe cannot render";
  for (int dpi : {72, 144}) {
    RgbImage image;
    Ran ran = Render(OnePage({"100 100 200 100 re f"}), "rectangle", dpi, &image);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Box b = InkBox(image);
    const int k = dpi / 72;
    EXPECT_EQ(b.x0, 100 * k);
    EXPECT_EQ(b.x1, 300 * k - 1);
    EXPECT_EQ(b.y0, 400 * k);
    EXPECT_EQ(b.y1, 500 * k - 1);
  }
}

// One path of two million rectangles (a content array naming one stream of
// 20,000 a hundred times) stops at the path's cap with a warning; what it
// kept is filled.
TEST(DrawingFixtures, PathOfTwoMillionRectanglesIsCapped) {
  if (!testsupport::PdfprobeCanRender()) GTEST_SKIP() << "pdfprobe cannot render";
  std::string rects;
  for (int i = 0; i < 20000; ++i)
    rects += std::to_string((i * 7) % 590) + " " + std::to_string((i * 13) % 590) + " 2 2 re\n";
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "",
                                      "<< /Length 0 >>\nstream\n\nendstream",
                                      "<< /Length " + std::to_string(rects.size()) +
                                          " >>\nstream\n" + rects + "\nendstream",
                                      "<< /Length 1 >>\nstream\nf\nendstream"};
  std::string refs = "4 0 R ";
  for (int i = 0; i < 100; ++i) refs += "5 0 R ";
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Contents [" + refs +
               "6 0 R] >>";
  RgbImage image;
  Ran ran = Render(testsupport::PdfFromObjects(objects), "rectangles", 72, &image);
  EXPECT_EQ(ran.status, 6) << ran.err;  // finished, with warnings
  EXPECT_NE(ran.err.find("a path reached its cap"), std::string::npos) << ran.err;
  const Box b = InkBox(image);
  EXPECT_EQ(b.x0, 0);
  EXPECT_EQ(b.y1, 599);
}

// 300 Helvetica glyphs at 300 sizes of 800 to 1,099 points each draw what
// the page shows of them, at the cost of the page, not of the glyphs.
TEST(DrawingFixtures, TextFarLargerThanThePage) {
  if (!testsupport::PdfprobeCanRender()) GTEST_SKIP() << "pdfprobe cannot render";
  std::string text = "BT\n";
  for (int i = 0; i < 300; ++i)
    text += "/F1 " + std::to_string(800 + i) + " Tf 1 0 0 1 -50 40 Tm (H) Tj\n";
  text += "ET";
  RgbImage image;
  Ran ran = Render(OnePage({text}, "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont "
                                   "/Helvetica /Encoding /WinAnsiEncoding >> >>"),
                   "large_text", 72, &image);
  ASSERT_EQ(ran.status, 0) << ran.err;
  // The left stem of the H: ink from the top of the page to near its foot.
  const Box b = InkBox(image);
  EXPECT_EQ(b.y0, 0);
  EXPECT_GT(b.y1, 500);
}

}  // namespace
