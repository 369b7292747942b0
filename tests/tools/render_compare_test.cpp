// Vector pages rendered by `pdfprobe render` against independent renderers
// (pdftoppm, mutool draw) at the same resolution, compared tolerantly. The
// pictures of every page (ours, the references, the differences) are kept
// under <build>/tests/renders for looking at.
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

struct FixturePage {
  const char* file;  // in the vector fixture folder, without ".pdf"
  int page;
  int dpi;
  double width, height;  // the crop box in points, before /Rotate
  int rotate;
  unsigned references;  // which renderers ours must match
  std::vector<std::string> settings;
  const char* note;
  // A fault of ours this page shows today: its mismatch skips the test with
  // the figures instead of failing it, and a match fails it, so that the mark
  // goes once the fault is mended. Empty for pages that must match.
  const char* knownFault = "";
};

std::vector<FixturePage> Pages() {
  const unsigned both = kPdftoppm | kMutool;
  // The default memory preset clips to the bounding box of a clipping path
  // only; the references clip exactly, as we do with the optimised mode on.
  const std::vector<std::string> exact = {"Quality:GDCOptimMode=1"};
  // pdftoppm turns CMYK into RGB by its own ink model; mutool without colour
  // management, like our plain conversion, takes the complement.
  const std::vector<std::string> plainCmyk = {"Quality:GDCOptimMode=1",
                                              "Quality:FullColorPathConversion=0"};
  return {
      {"paths", 1, 96, 200, 150, 0, both, exact, "fills, strokes, curves, closing"},
      {"paths", 1, 150, 200, 150, 0, both, exact, "the same at another resolution"},
      // pdftoppm widens thin lines to whole pixels (a 1.33 pixel line becomes
      // 2 black pixels); mutool draws them as they are.
      {"line_widths", 1, 96, 200, 150, 0, kMutool, exact, "widths mapped when painted"},
      {"dashes", 1, 96, 200, 150, 0, both, exact, "dash arrays, phase, scaled dashes",
       "each dash and gap is rounded to whole pixels (dashes up), so the pattern drifts by up "
       "to a pixel per period: 7 pixels over the first line"},
      {"clips", 1, 96, 200, 150, 0, both, exact, "W and W*, clip after painting, Q"},
      {"fill_rules", 1, 96, 200, 150, 0, both, exact, "nonzero against even-odd"},
      {"forms", 1, 96, 200, 150, 0, both, exact, "nested forms with /Matrix and /BBox"},
      {"form_state", 1, 96, 200, 150, 0, both, exact, "a form's q, Q and open path stay inside"},
      {"device_colours", 1, 96, 200, 150, 0, both, exact, "grey and RGB, by name and by cs"},
      {"cmyk_colours", 1, 96, 200, 150, 0, kMutool, plainCmyk, "CMYK, plain conversion"},
      {"nesting", 1, 96, 200, 150, 0, both, exact, "q/Q and cm, drawing in scaled units"},
      {"rotations", 1, 96, 200, 150, 0, both, exact, "/Rotate 0"},
      {"rotations", 2, 96, 200, 150, 90, both, exact, "/Rotate 90"},
      {"rotations", 3, 96, 200, 150, 180, both, exact, "/Rotate 180"},
      {"rotations", 4, 96, 200, 150, 270, both, exact, "/Rotate 270"},
      {"crop_box", 1, 96, 220.5, 170.3, 0, both, exact, "crop box inside the media box"},
      {"crop_box", 2, 96, 220.5, 170.3, 90, both, exact, "crop box and /Rotate 90"},
      {"crop_box", 1, 72, 220.5, 170.3, 0, both, exact, "crop box at 72 dpi"},
      {"contents_array", 1, 96, 200, 150, 0, both, exact, "operands across stream boundaries"},
      {"indexed_colours", 1, 96, 200, 150, 0, both, exact,
       "indexed palettes from a string and a stream"},
      {"tint_colours", 1, 96, 200, 150, 0, both, exact,
       "separation and DeviceN through type 2 and calculator tint transforms"},
      {"icc_colours", 1, 96, 200, 150, 0, both, exact, "ICC-based spaces through their alternates"},
  };
}

std::string PageName(const FixturePage& p) {
  return std::string(p.file) + "_p" + std::to_string(p.page) + "_" + std::to_string(p.dpi);
}

std::string FixturePath(const FixturePage& p) {
  return std::string(LUMENO_VECTOR_FIXTURE_DIR) + "/" + p.file + ".pdf";
}

std::string RenderDir() {
  std::string dir = testsupport::BuildDir() + "/tests/renders";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

bool Load(const std::string& path, RgbImage* image, std::string* error) {
  return testsupport::LoadImage(path, image, error);
}

// Renders the page with a reference renderer into the render folder.
bool Reference(const FixturePage& p, unsigned which, const std::string& scratch, RgbImage* image,
               std::string* error) {
  const bool poppler = which == kPdftoppm;
  std::string out = RenderDir() + "/" + PageName(p) + (poppler ? "_pdftoppm.png" : "_mutool.png");
  Ran ran = poppler ? testsupport::RenderWithPdftoppm(FixturePath(p), p.page, p.dpi, out, scratch)
                    : testsupport::RenderWithMutool(FixturePath(p), p.page, p.dpi, out, scratch);
  if (ran.status != 0) {
    *error = (poppler ? "pdftoppm: " : "mutool: ") + ran.err;
    return false;
  }
  return Load(out, image, error);
}

// "" when the picture has the size pdftoppm gives the crop box, else what differs.
std::string SizeMismatch(const FixturePage& p, const RgbImage& image, const char* who) {
  int w = testsupport::PixelsFor(p.width, p.dpi), h = testsupport::PixelsFor(p.height, p.dpi);
  if (p.rotate % 180 != 0) std::swap(w, h);
  if (image.width == w && image.height == h) return "";
  return std::string(who) + ": " + std::to_string(image.width) + "x" +
         std::to_string(image.height) + " pixels, expected " + std::to_string(w) + "x" +
         std::to_string(h);
}

void ExpectExpectedSize(const FixturePage& p, const RgbImage& image, const char* who) {
  std::string mismatch = SizeMismatch(p, image, who);
  EXPECT_EQ(mismatch, "") << PageName(p);
}

// Asked once: pdfprobe under the sanitizers is slow to start.
bool CanRender() {
  static const bool can = testsupport::PdfprobeCanRender(PDFPROBE_PATH);
  return can;
}

class RenderCompare : public ::testing::TestWithParam<FixturePage> {};

// Ours against each reference named for the page.
TEST_P(RenderCompare, MatchesReferences) {
  const FixturePage& p = GetParam();
  if (!CanRender()) GTEST_SKIP() << "pdfprobe has no render command yet";
  const bool havePoppler = testsupport::HaveProgram("pdftoppm");
  const bool haveMutool = testsupport::HaveProgram("mutool");
  std::string scratch = testsupport::ScratchDir("render_compare_" + PageName(p));
  std::string oursPath = RenderDir() + "/" + PageName(p) + "_ours.png";
  std::error_code ec;
  fs::remove(oursPath, ec);
  Ran ran = testsupport::RenderWithPdfprobe(FixturePath(p), p.page, p.dpi, oursPath, scratch,
                                            p.settings, PDFPROBE_PATH);
  // form_state leaves a form with more Q than q on purpose: rendered, with warnings.
  const bool mayWarn = std::string(p.file) == "form_state";
  ASSERT_TRUE(ran.status == 0 || (mayWarn && ran.status == 6))
      << "pdfprobe render " << PageName(p) << " exited " << ran.status << ": " << ran.err;
  if (!mayWarn) {
    EXPECT_EQ(ran.err, "") << "pdfprobe reported while rendering " << PageName(p);
  }
  if (mayWarn) {
    EXPECT_NE(ran.err.find("content-syntax"), std::string::npos) << ran.err;
  }
  RgbImage ours;
  std::string error;
  ASSERT_TRUE(Load(oursPath, &ours, &error)) << error;
  std::string faults = SizeMismatch(p, ours, "pdfprobe");

  int compared = 0;
  for (unsigned which : {kPdftoppm, kMutool}) {
    if (!(p.references & which)) continue;
    if ((which == kPdftoppm && !havePoppler) || (which == kMutool && !haveMutool)) continue;
    const char* who = which == kPdftoppm ? "pdftoppm" : "mutool";
    RgbImage reference;
    ASSERT_TRUE(Reference(p, which, scratch, &reference, &error)) << error;
    RgbImage diff;
    ImageComparison r = CompareImages(ours, reference, testsupport::CompareLimits(), &diff);
    std::string diffPath = RenderDir() + "/" + PageName(p) + "_diff_" + who + ".png";
    testsupport::SaveImage(diffPath, diff);
    std::printf("%s against %s: %s\n", PageName(p).c_str(), who, r.Figures().c_str());
    if (!r.same) {
      faults += (faults.empty() ? "" : "\n") + std::string("against ") + who + ": " + r.reason +
                "\n  " + r.Figures() + "\n  pictures: " + oursPath + ", " + diffPath;
    }
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "neither pdftoppm nor mutool is installed";
  const std::string known = p.knownFault;
  if (!known.empty() && !faults.empty()) {
    GTEST_SKIP() << "known fault: " << known << "\n" << faults;
  }
  EXPECT_TRUE(known.empty()) << PageName(p) << " matches now: remove its known fault (" << known
                             << ")";
  EXPECT_EQ(faults, "") << PageName(p) << " (" << p.note << ")";
}

// The two references agree with each other under the same limits (CMYK
// excepted, which they convert differently) and have the size that the
// page's crop box gives: the limits forgive what two good renderers differ in.
TEST_P(RenderCompare, ReferencesAgree) {
  const FixturePage& p = GetParam();
  if (!testsupport::HaveProgram("pdftoppm") || !testsupport::HaveProgram("mutool"))
    GTEST_SKIP() << "pdftoppm and mutool are both needed";
  std::string scratch = testsupport::ScratchDir("render_references_" + PageName(p));
  RgbImage poppler, mupdf;
  std::string error;
  ASSERT_TRUE(Reference(p, kPdftoppm, scratch, &poppler, &error)) << error;
  ASSERT_TRUE(Reference(p, kMutool, scratch, &mupdf, &error)) << error;
  ExpectExpectedSize(p, poppler, "pdftoppm");
  ExpectExpectedSize(p, mupdf, "mutool");
  if (p.references != (kPdftoppm | kMutool)) return;
  RgbImage diff;
  ImageComparison r = CompareImages(mupdf, poppler, testsupport::CompareLimits(), &diff);
  testsupport::SaveImage(RenderDir() + "/" + PageName(p) + "_diff_references.png", diff);
  std::printf("%s mutool against pdftoppm: %s\n", PageName(p).c_str(), r.Figures().c_str());
  EXPECT_TRUE(r.same) << PageName(p) << ": mutool against pdftoppm: " << r.reason << "\n  "
                      << r.Figures();
}

// Each faulty twin (a fixture with a renderer's fault drawn into the page)
// rendered by pdftoppm must fail the comparison with its fixture: the limits
// catch the faults the render tests are there for.
struct Twin {
  const char* twin;
  const char* fixture;
};

class FaultyTwin : public ::testing::TestWithParam<Twin> {};

TEST_P(FaultyTwin, IsCaught) {
  const Twin& t = GetParam();
  if (!testsupport::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
  std::string scratch = testsupport::ScratchDir(std::string("render_twin_") + t.twin);
  const std::string dir = LUMENO_VECTOR_FIXTURE_DIR;
  const std::string twinPng = RenderDir() + "/fault_" + t.twin + ".png";
  const std::string basePng = RenderDir() + "/fault_" + t.twin + "_fixture.png";
  Ran a =
      testsupport::RenderWithPdftoppm(dir + "/faults/" + t.twin + ".pdf", 1, 96, twinPng, scratch);
  Ran b = testsupport::RenderWithPdftoppm(dir + "/" + t.fixture + ".pdf", 1, 96, basePng, scratch);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  RgbImage twin, fixture, diff;
  std::string error;
  ASSERT_TRUE(Load(twinPng, &twin, &error)) << error;
  ASSERT_TRUE(Load(basePng, &fixture, &error)) << error;
  ImageComparison r = CompareImages(twin, fixture, testsupport::CompareLimits(), &diff);
  testsupport::SaveImage(RenderDir() + "/fault_" + t.twin + "_diff.png", diff);
  std::printf("%s: %s -> %s\n", t.twin, r.Figures().c_str(), r.reason.c_str());
  EXPECT_FALSE(r.same) << t.twin << " passed as " << t.fixture << ": " << r.Figures();
}

INSTANTIATE_TEST_SUITE_P(
    VectorFixtures, FaultyTwin,
    ::testing::Values(Twin{"clips_no_clip", "clips"}, Twin{"clips_no_even_odd_clip", "clips"},
                      Twin{"clips_clipping_path_not_painted", "clips"},
                      Twin{"fill_rules_even_odd_ignored", "fill_rules"},
                      Twin{"line_widths_fixed_at_w", "line_widths"},
                      Twin{"dashes_not_scaled", "dashes"}, Twin{"dashes_phase_ignored", "dashes"},
                      Twin{"forms_matrix_ignored", "forms"}, Twin{"forms_bbox_ignored", "forms"},
                      Twin{"form_state_leaks", "form_state"},
                      Twin{"device_colours_channels_swapped", "device_colours"},
                      Twin{"nesting_re_rounded_in_user_space", "nesting"},
                      Twin{"nesting_scaled_units_lost", "nesting"},
                      Twin{"contents_array_operands_lost", "contents_array"},
                      Twin{"tint_colours_tint_ignored", "tint_colours"},
                      Twin{"indexed_colours_index_off_by_one", "indexed_colours"}),
    [](const ::testing::TestParamInfo<Twin>& info) { return std::string(info.param.twin); });

INSTANTIATE_TEST_SUITE_P(VectorFixtures, RenderCompare, ::testing::ValuesIn(Pages()),
                         [](const ::testing::TestParamInfo<FixturePage>& info) {
                           return PageName(info.param);
                         });

}  // namespace
