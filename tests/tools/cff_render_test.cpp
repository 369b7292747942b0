// Pages whose text is set in embedded CFF (Type1C) fonts, rendered by
// `pdfprobe render` against pdftoppm (the tolerant comparison): a fixture
// that Ghostscript's ps2pdf makes from a small PostScript file (it embeds the
// URW faces as CFF subsets: a custom encoding, italics with negative side
// bearings, rotation, small sizes), and corpus pages with Type1C fonts (one
// with accents built by endchar). Pictures are kept under <build>/tests/renders.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/image_compare.h"
#include "tests/support/page_render.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using testsupport::CompareImages;
using testsupport::ImageComparison;
using testsupport::Ran;
using testsupport::RgbImage;

constexpr const char* kFixturePostScript = R"PS(%!PS
<< /PageSize [400 200] >> setpagedevice
/NimbusRoman-Regular findfont 28 scalefont setfont 20 150 moveto (Hello, CFF world!) show
/NimbusRoman-Italic findfont 16 scalefont setfont 20 120 moveto (fjord jiffy ) show
/Eacute glyphshow (l) show /egrave glyphshow (ve, na) show /idieresis glyphshow (ve) show
/NimbusSans-Bold findfont 20 scalefont setfont 20 85 moveto (Bold sans: gyq 0123) show
gsave 300 30 translate 30 rotate /URWBookman-Light findfont 18 scalefont setfont
0 0 moveto (Turned) show grestore
/NimbusMonoPS-Regular findfont 9 scalefont setfont 20 25 moveto (Small mono text at nine points.) show
showpage
)PS";

// The fixture PDF through ps2pdf; false when Ghostscript or its fonts are missing.
bool WriteFixture(const std::string& scratch, const std::string& pdf) {
  if (!testsupport::HaveProgram("ps2pdf")) return false;
  const std::string ps = scratch + "/cff_fixture.ps";
  if (!testsupport::WriteFileBytes(ps, kFixturePostScript)) return false;
  std::string out;
  const int status = testsupport::RunCommand(
      "ps2pdf -dEmbedAllFonts=true -dSubsetFonts=true '" + ps + "' '" + pdf + "' 2>&1", &out);
  if (status != 0) return false;
  // Only a fixture whose fonts really are CFF shows what it should.
  if (testsupport::HaveProgram("pdffonts")) {
    testsupport::RunCommand("pdffonts '" + pdf + "'", &out);
    if (out.find("Type 1C") == std::string::npos) return false;
  }
  return true;
}

std::string RenderDir() {
  std::string dir = testsupport::BuildDir() + "/tests/renders";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

struct CffPage {
  const char* name;
  const char* corpusFile;  // null: the ps2pdf fixture
  int page;
  const char* note;
};

const CffPage kPages[] = {
    {"cff_fixture", nullptr, 1, "URW faces embedded by ps2pdf as CFF subsets"},
    {"glyph_accent", "pdfjs__glyph_accent.pdf", 1, "Type1C with an accent built by endchar"},
    {"bug1811668", "pdfjs__bug1811668_reduced.pdf", 1, "Type1C MinionPro subset"},
};

class CffRender : public ::testing::TestWithParam<CffPage> {};

TEST_P(CffRender, MatchesPdftoppm) {
  const CffPage& p = GetParam();
  if (!testsupport::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
  if (!testsupport::PdfprobeCanRender(PDFPROBE_PATH)) GTEST_SKIP() << "pdfprobe cannot render";
  const std::string scratch = testsupport::ScratchDir(std::string("cff_render_") + p.name);
  std::string pdf;
  if (p.corpusFile == nullptr) {
    pdf = scratch + "/" + p.name + ".pdf";
    if (!WriteFixture(scratch, pdf)) GTEST_SKIP() << "ps2pdf cannot make a CFF fixture here";
  } else {
    if (testsupport::CorpusDir().empty()) GTEST_SKIP() << "corpus directory not found";
    pdf = testsupport::CorpusFile(p.corpusFile);
  }
  const std::string base = RenderDir() + "/" + p.name + "_p" + std::to_string(p.page);
  const std::string ours = base + "_ours.png", theirs = base + "_pdftoppm.png";
  Ran a = testsupport::RenderWithPdfprobe(pdf, p.page, 96, ours, scratch, {}, PDFPROBE_PATH);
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
  EXPECT_TRUE(r.same) << p.name << " (" << p.note << "): " << r.reason << "\n  " << r.Figures()
                      << "\n  pictures: " << ours << ", " << base << "_diff_pdftoppm.png";
}

INSTANTIATE_TEST_SUITE_P(CffText, CffRender, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<CffPage>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
