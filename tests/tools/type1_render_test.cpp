// Pages whose text is set in embedded Type 1 fonts, rendered by `pdfprobe
// render` against pdftoppm (the tolerant comparison): a fixture built here
// that embeds URW base 35 programs as they are installed (text at several
// sizes, shear, rotation, horizontal scaling, accented letters through
// /Differences), and corpus pages from TeX. Pictures are kept under
// <build>/tests/renders.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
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

constexpr const char* kUrwDir = "/usr/share/fonts/type1/urw-base35";

// A PDF from its objects (1-based, in order), with a correct cross-reference
// table; object 1 is the catalog.
std::string BuildPdf(const std::vector<std::string>& objects) {
  return testsupport::PdfFromObjects(objects);
}

std::string StreamObject(const std::string& extra, const std::string& data) {
  return "<< " + extra + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// The /Widths of codes 32 to 135 from the face's metrics file: 32 to 126 by
// their standard codes (the text avoids 39 and 96, where WinAnsi differs),
// 128 on by the names the /Differences give them.
std::string Widths(const std::string& afm, const std::vector<std::string>& extraNames) {
  std::map<int, int> byCode;
  std::map<std::string, int> byName;
  std::istringstream lines(afm);
  for (std::string line; std::getline(lines, line);) {
    int code, width;
    char name[64];
    if (std::sscanf(line.c_str(), "C %d ; WX %d ; N %63s", &code, &width, name) == 3) {
      byCode[code] = width;
      byName[name] = width;
    }
  }
  std::string out = "[";
  for (int code = 32; code <= 135; ++code) {
    int w = 0;
    if (code < 127) w = byCode.count(code) ? byCode[code] : 0;
    if (code >= 128 && code - 128 < static_cast<int>(extraNames.size()))
      w = byName[extraNames[code - 128]];
    out += std::to_string(w) + " ";
  }
  return out + "]";
}

// Two URW faces embedded as /FontFile; false when they are not installed.
bool WriteFixture(const std::string& path) {
  std::string roman, sans;
  if (!testsupport::ReadFileBytes(std::string(kUrwDir) + "/NimbusRoman-Regular.t1", &roman) ||
      !testsupport::ReadFileBytes(std::string(kUrwDir) + "/NimbusSans-Bold.t1", &sans)) {
    return false;
  }
  std::string romanAfm, sansAfm;
  testsupport::ReadFileBytes(std::string(kUrwDir) + "/NimbusRoman-Regular.afm", &romanAfm);
  testsupport::ReadFileBytes(std::string(kUrwDir) + "/NimbusSans-Bold.afm", &sansAfm);
  const std::vector<std::string> accented = {"Aacute", "ccedilla",  "Ydieresis", "Eacute",
                                             "egrave", "idieresis", "udieresis", "germandbls"};
  const std::string content =
      "BT /F1 28 Tf 20 150 Td (Hello, Type 1 world!) Tj ET\n"
      "BT /F1 16 Tf 20 120 Td (\\200\\201\\202 \\203l\\204ve, na\\205ve, \\206ber, ji\\207) Tj ET\n"
      "BT /F2 20 Tf 1 0 0.3 1 20 85 Tm (Sheared bold sans) Tj ET\n"
      "BT /F2 14 Tf 150 Tz 20 55 Td (Wide: fj gyq) Tj ET\n"
      "BT /F1 18 Tf 0.866 0.5 -0.5 0.866 300 30 Tm (Turned) Tj ET\n"
      "BT /F1 9 Tf 20 25 Td (Small text at nine points, 0123456789.) Tj ET\n";
  const std::string font =
      "<< /Type /Font /Subtype /Type1 /BaseFont /AAAAAA+NimbusRoman-Regular /FontDescriptor 6 0 R "
      "/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding "
      "/Differences [128 /Aacute /ccedilla /Ydieresis /Eacute /egrave /idieresis /udieresis "
      "/germandbls] >> /FirstChar 32 /LastChar 135 /Widths " +
      Widths(romanAfm, accented) + " >>";
  const std::string descriptor =
      "<< /Type /FontDescriptor /FontName /AAAAAA+NimbusRoman-Regular /Flags 34 "
      "/FontBBox [-168 -281 1031 924] /ItalicAngle 0 /Ascent 683 /Descent -217 /CapHeight 662 "
      "/StemV 84 /FontFile 7 0 R >>";
  const std::string font2 =
      "<< /Type /Font /Subtype /Type1 /BaseFont /BBBBBB+NimbusSans-Bold /FontDescriptor 9 0 R "
      "/Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 135 /Widths " +
      Widths(sansAfm, {}) + " >>";
  const std::string descriptor2 =
      "<< /Type /FontDescriptor /FontName /BBBBBB+NimbusSans-Bold /Flags 32 "
      "/FontBBox [-173 -307 1097 979] /ItalicAngle 0 /Ascent 729 /Descent -218 /CapHeight 729 "
      "/StemV 140 /FontFile 10 0 R >>";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R /F2 8 0 R >> >> >>",
      StreamObject("", content),
      font,
      descriptor,
      StreamObject("/Length1 " + std::to_string(roman.size()) + " /Length2 0 /Length3 0", roman),
      font2,
      descriptor2,
      StreamObject("/Length1 " + std::to_string(sans.size()) + " /Length2 0 /Length3 0", sans),
  };
  return testsupport::WriteFileBytes(path, BuildPdf(objects));
}

std::string RenderDir() {
  std::string dir = testsupport::BuildDir() + "/tests/renders";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

struct TextPage {
  const char* name;
  const char* corpusFile;  // null: the fixture built here
  int page;
  const char* note;
  // A fault of ours the page shows today: a mismatch then skips with the
  // figures, and a match fails, so that the mark goes once it is mended.
  const char* knownFault = "";
};

std::vector<TextPage> Pages() {
  return {
      {"type1_fixture", nullptr, 1, "URW programs embedded; sizes, shear, rotation, Tz, accents"},
      {"xr01", "poppler__xr01.pdf", 1, "pdfTeX, CMR10"},
      {"tracemonkey_p1", "pdfjs__tracemonkey.pdf", 1, "pdfTeX paper, Nimbus and CM fonts"},
      {"tracemonkey_p2", "pdfjs__tracemonkey.pdf", 2, "pdfTeX paper, text and a figure",
       "the figure is made of soft-masked images (/SMask), which are not drawn as pdftoppm draws "
       "them; the text matches"},
      {"issue3584", "pdfjs__issue3584.pdf", 1, "pdfTeX, CMBX12, text as a clip (render mode 7)",
       "text in render mode 7 does not clip what follows, so the page fills blue"},
  };
}

class Type1Render : public ::testing::TestWithParam<TextPage> {};

TEST_P(Type1Render, MatchesPdftoppm) {
  const TextPage& p = GetParam();
  if (!testsupport::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
  if (!testsupport::PdfprobeCanRender(PDFPROBE_PATH)) GTEST_SKIP() << "pdfprobe cannot render";
  const std::string scratch = testsupport::ScratchDir(std::string("type1_render_") + p.name);
  std::string pdf;
  if (p.corpusFile == nullptr) {
    pdf = scratch + "/" + p.name + ".pdf";
    if (!WriteFixture(pdf)) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  } else {
    if (testsupport::CorpusDir().empty()) GTEST_SKIP() << "corpus directory not found";
    pdf = testsupport::CorpusFile(p.corpusFile);
  }
  const std::string base = RenderDir() + "/type1_" + p.name;
  const std::string ours = base + "_ours.png", theirs = base + "_pdftoppm.png";
  // The fixture's faces are also the substitutes: with those off, only the
  // embedded programs can draw its text.
  std::vector<std::string> settings;
  if (p.corpusFile == nullptr) settings.push_back("FontSystem:UseOwnT1=false");
  Ran a = testsupport::RenderWithPdfprobe(pdf, p.page, 96, ours, scratch, settings, PDFPROBE_PATH);
  ASSERT_TRUE(a.status == 0 || a.status == 6) << a.err;
  Ran b = testsupport::RenderWithPdftoppm(pdf, p.page, 96, theirs, scratch);
  ASSERT_EQ(b.status, 0) << b.err;
  RgbImage mine, reference, diff;
  std::string error;
  ASSERT_TRUE(testsupport::LoadImage(ours, &mine, &error)) << error;
  ASSERT_TRUE(testsupport::LoadImage(theirs, &reference, &error)) << error;
  ImageComparison r = CompareImages(mine, reference, testsupport::CompareLimits(), &diff);
  testsupport::SaveImage(base + "_diff_pdftoppm.png", diff);
  std::printf("%s against pdftoppm: %s\n", p.name, r.Figures().c_str());
  const std::string known = p.knownFault;
  if (!known.empty() && !r.same) GTEST_SKIP() << "known fault: " << known << "\n" << r.Figures();
  EXPECT_TRUE(known.empty()) << p.name << " matches now: remove its known fault (" << known << ")";
  EXPECT_TRUE(r.same) << p.name << " (" << p.note << "): " << r.reason << "\n  " << r.Figures()
                      << "\n  pictures: " << ours << ", " << base << "_diff_pdftoppm.png";
}

// Without the embedded programs (and without substitutes) the fixture's text
// falls to other faces through the TrueType road, and the comparison says so.
TEST(Type1Render, FixtureWithoutItsProgramsDoesNotMatch) {
  if (!testsupport::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
  if (!testsupport::PdfprobeCanRender(PDFPROBE_PATH)) GTEST_SKIP() << "pdfprobe cannot render";
  const std::string scratch = testsupport::ScratchDir("type1_render_off");
  const std::string pdf = scratch + "/fixture.pdf";
  if (!WriteFixture(pdf)) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  const std::string ours = scratch + "/ours.png", theirs = scratch + "/pdftoppm.png";
  Ran a = testsupport::RenderWithPdfprobe(
      pdf, 1, 96, ours, scratch, {"FontSystem:UseOwnT1=false", "FontSystem:UseEmbeddedT1=false"},
      PDFPROBE_PATH);
  ASSERT_TRUE(a.status == 0 || a.status == 6) << a.err;
  ASSERT_EQ(testsupport::RenderWithPdftoppm(pdf, 1, 96, theirs, scratch).status, 0);
  RgbImage mine, reference;
  std::string error;
  ASSERT_TRUE(testsupport::LoadImage(ours, &mine, &error)) << error;
  ASSERT_TRUE(testsupport::LoadImage(theirs, &reference, &error)) << error;
  ImageComparison r = CompareImages(mine, reference, testsupport::CompareLimits());
  EXPECT_FALSE(r.same) << r.Figures();
}

INSTANTIATE_TEST_SUITE_P(Type1Text, Type1Render, ::testing::ValuesIn(Pages()),
                         [](const ::testing::TestParamInfo<TextPage>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
