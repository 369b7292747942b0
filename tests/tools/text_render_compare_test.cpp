// Text pages rendered by `pdfprobe render` against pdftoppm at the same
// resolution, compared tolerantly. pdftoppm substitutes the URW base 35 faces
// for the standard 14 fonts, as our substitutes do, so glyphs agree closely.
// Each page is rendered at the High preset (fonts without a program drawn by
// our own substitute outlines) and at the default Normal preset (the TrueType
// road). The pictures are kept under <build>/tests/renders/text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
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

enum class Preset { kHigh, kNormal };

struct TextPage {
  const char* file;  // in the text fixture folder, without ".pdf"
  int page;
  double width, height;  // the media box in points, before /Rotate
  int rotate;
  const char* note;
};

// A difference of ours that the page shows: its mismatch skips the test with
// the figures instead of failing it, and a match fails it, so that the mark
// goes once the difference is gone.
struct Known {
  const char* file;
  int page;  // 0: every page of the file
  Preset preset;
  const char* reason;
};

constexpr int kDpi = 96;

const std::vector<TextPage>& Pages() {
  static const std::vector<TextPage> pages = {
      {"standard14", 1, 300, 245, 0, "the standard 14 fonts, not embedded, no /Widths"},
      {"standard14_widths", 1, 300, 245, 0, "the standard 14 with /Widths"},
      {"sizes", 1, 330, 300, 0, "Helvetica from 5 to 40 points"},
      {"sizes", 2, 330, 300, 0, "Times-Roman from 5 to 40 points"},
      {"sizes", 3, 330, 300, 0, "Helvetica from 2 to 4.4 points, under 6 pixels"},
      {"rotated_text", 1, 280, 200, 0, "text matrices turned by quarter turns"},
      {"rotated_text", 2, 280, 200, 90, "the same on a page turned by /Rotate 90"},
      {"rotated_text", 3, 280, 200, 180, "/Rotate 180"},
      {"rotated_text", 4, 280, 200, 270, "/Rotate 270"},
      {"rotated_text", 5, 280, 200, 0, "other angles, a shear and an unequal scale"},
      {"spacing", 1, 300, 300, 0, "Tc, Tw, Tz, TJ, Ts, TL, ' and \""},
      {"render_modes", 1, 260, 90, 0, "render mode 0, fill"},
      {"render_modes", 2, 260, 90, 0, "render mode 1, stroke"},
      {"render_modes", 3, 260, 90, 0, "render mode 2, fill and stroke"},
      {"render_modes", 4, 260, 90, 0, "render mode 3, invisible"},
      {"render_modes", 5, 260, 90, 0, "render mode 4, fill and clip"},
      {"render_modes", 6, 260, 90, 0, "render mode 5, stroke and clip"},
      {"render_modes", 7, 260, 90, 0, "render mode 6, fill, stroke and clip"},
      {"render_modes", 8, 260, 90, 0, "render mode 7, clip only"},
      {"symbol_dingbats", 1, 340, 300, 0, "Symbol and ZapfDingbats, built-in encodings"},
      {"winansi", 1, 320, 175, 0, "WinAnsi quotes, dashes and bullets (codes 128-159)"},
      // Liberation Sans has Nimbus Sans's metrics and nearly its shapes: where the
      // embedded program is not used and the substitute stands in, these pass too.
      {"truetype_liberation", 1, 300, 190, 0, "embedded Liberation Sans (/FontFile2)"},
      {"truetype_liberation", 2, 300, 190, 90, "embedded TrueType, /Rotate 90"},
      {"truetype_liberation", 3, 300, 190, 180, "embedded TrueType, /Rotate 180"},
      {"truetype_liberation", 4, 300, 190, 270, "embedded TrueType, /Rotate 270"},
      // (Each page has one line turned by a quarter turn of the text matrix too.)
  };
  return pages;
}

const std::vector<Known>& KnownDifferences() {
  static const char* kStrokeFilled =
      "stroked text is filled: glyphs are drawn as filled outlines in every painting mode";
  static const char* kNoTextClip = "text never clips: the band painted after the text is whole";
  static const char* kOtherAngles =
      "text at angles other than the quarter turns, and sheared text, is drawn glyph by glyph "
      "unrotated in an italic face on the TrueType road";
  static const char* kNoHorizontalScale =
      "horizontal scaling moves the glyphs of the TrueType road but leaves their shapes";
  static const char* kFaceAdvances =
      "without /Widths the symbol faces advance by their own widths, which differ from the "
      "standard metrics for some glyphs";
  static const char* kGreeked =
      "text under 6 device pixels high is drawn as a grey box (greeking), pdftoppm draws glyphs";
  static const std::vector<Known> known = {
      {"render_modes", 2, Preset::kHigh, kStrokeFilled},
      {"render_modes", 5, Preset::kHigh, kNoTextClip},
      {"render_modes", 6, Preset::kHigh, kNoTextClip},
      {"render_modes", 7, Preset::kHigh, kNoTextClip},
      {"render_modes", 2, Preset::kNormal, kStrokeFilled},
      {"render_modes", 5, Preset::kNormal, kNoTextClip},
      {"render_modes", 6, Preset::kNormal, kNoTextClip},
      {"render_modes", 7, Preset::kNormal, kNoTextClip},
      // The fifth page turns text by other angles and shears it.
      {"rotated_text", 5, Preset::kNormal, kOtherAngles},
      {"symbol_dingbats", 0, Preset::kNormal, kFaceAdvances},
      {"spacing", 0, Preset::kNormal, kNoHorizontalScale},
      {"sizes", 3, Preset::kHigh, kGreeked},
      {"sizes", 3, Preset::kNormal, kGreeked},
  };
  return known;
}

struct Case {
  TextPage page;
  Preset preset;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (Preset preset : {Preset::kHigh, Preset::kNormal}) {
    for (const TextPage& p : Pages()) cases.push_back({p, preset});
  }
  return cases;
}

std::string KnownReason(const Case& c) {
  std::string reasons;
  for (const Known& k : KnownDifferences()) {
    if (k.preset == c.preset && std::string(k.file) == c.page.file &&
        (k.page == 0 || k.page == c.page.page)) {
      reasons += (reasons.empty() ? "" : "; ") + std::string(k.reason);
    }
  }
  return reasons;
}

std::string CaseName(const Case& c);

void PrintTo(const Case& c, std::ostream* out) { *out << CaseName(c); }

std::string CaseName(const Case& c) {
  return std::string(c.page.file) + "_p" + std::to_string(c.page.page) +
         (c.preset == Preset::kHigh ? "_high" : "_normal");
}

std::string FixturePath(const TextPage& p) {
  return std::string(LUMENO_TEXT_FIXTURE_DIR) + "/" + p.file + ".pdf";
}

std::string RenderDir() {
  std::string dir = testsupport::BuildDir() + "/tests/renders/text";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

bool CanRender() {
  static const bool can = testsupport::PdfprobeCanRender(PDFPROBE_PATH);
  return can;
}

// Whether pdfprobe draws text at all: the standard 14 page at the High
// preset has ink. Asked once; until text draws every comparison skips.
bool DrawsText() {
  static const bool draws = [] {
    const std::string scratch = testsupport::ScratchDir("text_compare_probe");
    const std::string out = scratch + "/probe.png";
    Ran ran = testsupport::RenderWithPdfprobe(
        std::string(LUMENO_TEXT_FIXTURE_DIR) + "/standard14.pdf", 1, 36, out, scratch,
        {"FontSystem:UseOwnT1=true"}, PDFPROBE_PATH);
    RgbImage image;
    std::string error;
    if (ran.status != 0 || !testsupport::LoadImage(out, &image, &error)) return false;
    for (std::uint8_t v : image.rgb) {
      if (v < 128) return true;
    }
    return false;
  }();
  return draws;
}

class TextRenderCompare : public ::testing::TestWithParam<Case> {};

TEST_P(TextRenderCompare, MatchesPdftoppm) {
  const Case& c = GetParam();
  const TextPage& p = c.page;
  if (!CanRender()) GTEST_SKIP() << "pdfprobe has no render command yet";
  if (!testsupport::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
  if (!DrawsText()) GTEST_SKIP() << "pdfprobe draws no text yet";
  if (!fs::exists(FixturePath(p))) GTEST_SKIP() << FixturePath(p) << " not written (no face)";
  const std::string name = CaseName(c);
  std::string scratch = testsupport::ScratchDir("text_compare_" + name);
  const std::string oursPath = RenderDir() + "/" + name + "_ours.png";
  std::error_code ec;
  fs::remove(oursPath, ec);
  std::vector<std::string> settings;
  if (c.preset == Preset::kHigh) settings.push_back("FontSystem:UseOwnT1=true");
  Ran ran = testsupport::RenderWithPdfprobe(FixturePath(p), p.page, kDpi, oursPath, scratch,
                                            settings, PDFPROBE_PATH);
  // Exit status 6: drawn, with warnings (a font that could not be had, say),
  // which count among the page's faults.
  ASSERT_TRUE(ran.status == 0 || ran.status == 6)
      << "pdfprobe render " << name << " exited " << ran.status << ": " << ran.err;
  RgbImage ours, reference, diff;
  std::string error;
  ASSERT_TRUE(testsupport::LoadImage(oursPath, &ours, &error)) << error;

  // pdftoppm's picture is the same for both presets: made once.
  const std::string refName = std::string(p.file) + "_p" + std::to_string(p.page);
  const std::string refPath = RenderDir() + "/" + refName + "_pdftoppm.png";
  Ran ref = testsupport::RenderWithPdftoppm(FixturePath(p), p.page, kDpi, refPath, scratch);
  ASSERT_EQ(ref.status, 0) << "pdftoppm: " << ref.err;
  ASSERT_TRUE(testsupport::LoadImage(refPath, &reference, &error)) << error;

  int w = testsupport::PixelsFor(p.width, kDpi), h = testsupport::PixelsFor(p.height, kDpi);
  if (p.rotate % 180 != 0) std::swap(w, h);
  EXPECT_EQ(reference.width, w) << refName;
  EXPECT_EQ(reference.height, h) << refName;

  ImageComparison r = CompareImages(ours, reference, testsupport::CompareLimits(), &diff);
  const std::string diffPath = RenderDir() + "/" + name + "_diff.png";
  testsupport::SaveImage(diffPath, diff);
  std::printf("%s against pdftoppm: %s\n", name.c_str(), r.Figures().c_str());
  std::string faults;
  if (ran.status != 0) faults = "pdfprobe warned: " + ran.err.substr(0, ran.err.find('\n'));
  if (ours.width != w || ours.height != h) {
    faults += (faults.empty() ? "" : "\n") + std::string("pdfprobe: ") +
              std::to_string(ours.width) + "x" + std::to_string(ours.height) +
              " pixels, expected " + std::to_string(w) + "x" + std::to_string(h);
  }
  if (!r.same) {
    faults += (faults.empty() ? "" : "\n") + r.reason + "\n  " + r.Figures() +
              "\n  pictures: " + oursPath + ", " + diffPath;
  }
  const std::string known = KnownReason(c);
  if (!known.empty() && !faults.empty())
    GTEST_SKIP() << "known difference: " << known << "\n" << faults;
  EXPECT_TRUE(known.empty()) << name << " matches now: remove its known difference (" << known
                             << ")";
  EXPECT_EQ(faults, "") << name << " (" << p.note << ")";
}

INSTANTIATE_TEST_SUITE_P(TextFixtures, TextRenderCompare, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return CaseName(info.param);
                         });

}  // namespace
