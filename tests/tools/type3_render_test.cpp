// Type 3 fonts with drawn glyphs (d0 and d1 procedures, colours set inside a
// glyph, Tc, Tz, TJ, a turned text matrix and an invisible string), rendered
// by pdfprobe and compared with pdftoppm.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/image_compare.h"
#include "tests/support/page_render.h"
#include "tests/support/test_support.h"

namespace {

// /Length counts the data bytes alone; the newline put before endstream is not part of it.
std::string Stream(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string Type3Page() {
  // Tc and Tz outlive ET, so the turned block sets them back to 0 and 100. With 2 Tc and 50 Tz at
  // size 20, "A" advances (20 + 2) * 0.5 = 11 units. In the TJ array, 500 moves back 500 / 1000 *
  // 30 = 15 text units before "B".
  const std::string content =
      "0 0.5 0 rg BT /T3 20 Tf 10 60 Td (ABCABC) Tj 0 -30 Td 2 Tc 50 Tz (ABBA) Tj ET\n"
      "BT /T3 30 Tf 0 0.5 -0.5 0 180 10 Tm 100 Tz 0 Tc [(AC) 500 (B)] TJ ET\n"
      "BT /T3 20 Tf 3 Tr 120 60 Td (AAA) Tj ET\n"
      "1 0 0 rg BT /T3 16 Tf 120 30 Td (ADA) Tj ET";
  // An object's number is its place here, counted from 1, so inserting one shifts every "n 0 R"
  // after it: the font is 5, the glyph procedures 6 to 8. Code 68 ("D") names /none, which has no
  // procedure, only a width of 600. The d1 glyphs take the text's fill colour; the d0 one sets its
  // own.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /T3 5 0 R >> "
      ">> /Contents 4 0 R >>",
      Stream(content),
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /sq 6 0 R /tri 7 0 R /ring 8 0 R >> /Encoding << /Type /Encoding "
      "/Differences [65 /sq /tri /ring /none] >> /FirstChar 65 /LastChar 68 "
      "/Widths [1000 1000 800 600] >>",
      Stream("1000 0 0 0 750 750 d1 0 0 750 750 re f"),
      Stream("1000 0 0 0 750 750 d1 0 0 m 750 0 l 375 750 l f"),
      Stream("800 0 d0 1 0 0 rg 100 100 600 600 re f 0 0 1 rg 250 250 300 300 re f"),
  };
  return testsupport::PdfFromObjects(objects);
}

TEST(Type3Render, DrawnGlyphsMatchPdftoppm) {
  const std::string scratch = testsupport::ScratchDir("type3_render");
  const std::string pdf = scratch + "/type3.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(pdf, Type3Page()));
  const std::string reference = scratch + "/type3_pdftoppm.png";
  testsupport::Ran ref = testsupport::RenderWithPdftoppm(pdf, 1, 96, reference, scratch);
  // Any failure of the reference renderer skips the test; one of pdfprobe fails it below.
  if (ref.status != 0) GTEST_SKIP() << "pdftoppm: " << ref.err;
  const std::string ours = scratch + "/type3_ours.png";
  testsupport::Ran ran =
      testsupport::RenderWithPdfprobe(pdf, 1, 96, ours, scratch, {}, PDFPROBE_PATH);
  ASSERT_EQ(ran.status, 0) << ran.err;
  testsupport::RgbImage a, b, diff;
  std::string error;
  ASSERT_TRUE(testsupport::LoadImage(ours, &a, &error)) << error;
  ASSERT_TRUE(testsupport::LoadImage(reference, &b, &error)) << error;
  testsupport::ImageComparison r = testsupport::CompareImages(a, b, {}, &diff);
  // Saved before the check, so that a mismatch leaves its picture behind.
  testsupport::SaveImage(scratch + "/type3_diff.png", diff);
  EXPECT_TRUE(r.same) << r.reason << " " << r.Figures() << " (pictures in " << scratch << ")";
}

}  // namespace
