// Pages with images rendered by `pdfprobe render` against pdftoppm and mutool
// draw, compared tolerantly; the pictures (ours, the references, the
// differences) are kept under <build>/tests/renders.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/image_compare.h"
#include "tests/support/page_render.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using testsupport::CompareImages;
using testsupport::ImageComparison;
using testsupport::Ran;
using testsupport::RgbImage;

constexpr unsigned kPdftoppm = 1;
constexpr unsigned kMutool = 2;
constexpr unsigned kBoth = kPdftoppm | kMutool;

struct ImagePage {
  const char* file;  // in the image fixture folder, without ".pdf"
  int dpi;
  unsigned references;  // which renderers ours must match
  const char* note;
};

// pdftoppm turns CMYK (and the CMYK alternates of separations) into RGB by
// its own ink model; mutool without colour management, like our plain
// conversion, takes the complement.
std::vector<ImagePage> Pages() {
  return {
      {"image_grey", 96, kBoth, "grey at 8, 4 and 2 bits, /Decode [1 0]"},
      {"image_grey", 200, kBoth, "the same enlarged further"},
      {"image_rgb", 96, kBoth, "RGB at 8 and 16 bits, quarter turn and mirror"},
      {"image_cmyk", 96, kMutool, "CMYK, plain conversion"},
      {"image_indexed", 96, kBoth, "Indexed at 8 and 4 bits, /Decode [15 0]"},
      {"image_masks", 96, kBoth, "stencil masks in the fill colour, /Decode [1 0], turned"},
      {"image_predictors", 96, kBoth, "Flate with PNG and TIFF predictors"},
      {"image_inline", 96, kBoth, "inline images: grey, RGB through /AHx and /Fl, a mask"},
      {"image_forms", 96, kBoth, "an image inside nested forms drawn by Do"},
      {"image_dct", 96, kMutool, "JPEG grey, RGB and inverted CMYK with /Decode"},
      {"image_ccitt", 96, kBoth, "CCITT Group 4 as an image and as a stencil"},
      {"image_ccitt", 50, kBoth, "the same reduced"},
      {"image_separations", 96, kMutool, "Separation and DeviceN written by Ghostscript"},
  };
}

const std::vector<std::string>& Settings() {
  static const std::vector<std::string> settings = {
      "Quality:ImageShowMode=2", "Quality:GDCOptimMode=1", "Quality:FullColorImageConversion=0"};
  return settings;
}

std::string PageName(const ImagePage& p) { return std::string(p.file) + "_" + std::to_string(p.dpi); }

std::string FixturePath(const ImagePage& p) {
  return std::string(LUMENO_IMAGE_FIXTURE_DIR) + "/" + p.file + ".pdf";
}

std::string RenderDir() {
  std::string dir = testsupport::BuildDir() + "/tests/renders";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

bool CanRender() {
  static const bool can = testsupport::PdfprobeCanRender(PDFPROBE_PATH);
  return can;
}

class ImageRender : public ::testing::TestWithParam<ImagePage> {};

TEST_P(ImageRender, MatchesReferences) {
  const ImagePage& p = GetParam();
  if (!fs::exists(FixturePath(p))) GTEST_SKIP() << "fixture not written (tool missing)";
  if (!CanRender()) GTEST_SKIP() << "pdfprobe has no render command";
  std::string scratch = testsupport::ScratchDir("image_render_" + PageName(p));
  std::string oursPath = RenderDir() + "/" + PageName(p) + "_ours.png";
  std::error_code ec;
  fs::remove(oursPath, ec);
  Ran ran = testsupport::RenderWithPdfprobe(FixturePath(p), 1, p.dpi, oursPath, scratch,
                                            Settings(), PDFPROBE_PATH);
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "") << "pdfprobe reported while rendering " << PageName(p);
  RgbImage ours;
  std::string error;
  ASSERT_TRUE(testsupport::LoadImage(oursPath, &ours, &error)) << error;
  int compared = 0;
  std::string faults;
  for (unsigned which : {kPdftoppm, kMutool}) {
    if (!(p.references & which)) continue;
    const bool poppler = which == kPdftoppm;
    const char* who = poppler ? "pdftoppm" : "mutool";
    if (!testsupport::HaveProgram(poppler ? "pdftoppm" : "mutool")) continue;
    std::string refPath = RenderDir() + "/" + PageName(p) + "_" + who + ".png";
    Ran r = poppler ? testsupport::RenderWithPdftoppm(FixturePath(p), 1, p.dpi, refPath, scratch)
                    : testsupport::RenderWithMutool(FixturePath(p), 1, p.dpi, refPath, scratch);
    ASSERT_EQ(r.status, 0) << who << ": " << r.err;
    RgbImage reference;
    ASSERT_TRUE(testsupport::LoadImage(refPath, &reference, &error)) << error;
    RgbImage diff;
    ImageComparison c = CompareImages(ours, reference, testsupport::CompareLimits(), &diff);
    std::string diffPath = RenderDir() + "/" + PageName(p) + "_diff_" + who + ".png";
    testsupport::SaveImage(diffPath, diff);
    std::printf("%s against %s: %s\n", PageName(p).c_str(), who, c.Figures().c_str());
    if (!c.same) {
      faults += std::string("against ") + who + ": " + c.reason + "\n  " + c.Figures() +
                "\n  pictures: " + oursPath + ", " + diffPath + "\n";
    }
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "neither pdftoppm nor mutool is installed";
  EXPECT_EQ(faults, "") << PageName(p) << " (" << p.note << ")";
}

INSTANTIATE_TEST_SUITE_P(ImageFixtures, ImageRender, ::testing::ValuesIn(Pages()),
                         [](const ::testing::TestParamInfo<ImagePage>& info) {
                           return PageName(info.param);
                         });

}  // namespace
