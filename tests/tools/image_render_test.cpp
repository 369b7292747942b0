// Pages with images rendered by `pdfprobe render` against pdftoppm and mutool
// draw, compared tolerantly; the pictures (ours, the references, the
// differences) are kept under <build>/tests/renders.
#include <gtest/gtest.h>

#include <cctype>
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

// Each renderer is one bit, so a row's references can hold either or both and the test can pick
// them out with &: kMutool (2) & kPdftoppm (1) is 0, and that renderer is left out.
constexpr unsigned kPdftoppm = 1;
constexpr unsigned kMutool = 2;
constexpr unsigned kBoth = kPdftoppm | kMutool;

// One test case. File and dpi together make the test's name, so a fixture may be listed again at
// another dpi, but the same pair twice would give two tests one name, which googletest refuses.
struct ImagePage {
  const char* file;  // in the image fixture folder, without ".pdf"
  // Given to our renderer and to the references alike, so that the pictures come out at the same
  // scale.
  int dpi;
  unsigned references;  // which renderers ours must match
  // Shown only in the failure message.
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

// Passed to each pdfprobe run of both suites, so all our pictures are made under the same
// settings. The list is built on the first call and lives until the program ends, which makes the
// returned reference valid throughout.
const std::vector<std::string>& Settings() {
  static const std::vector<std::string> settings = {
      "Quality:ImageShowMode=2", "Quality:GDCOptimMode=1", "Quality:FullColorImageConversion=0"};
  return settings;
}

// Names the test, its scratch folder and its pictures, for example image_grey_96. As a test name
// it may hold only letters, digits and underscores, so a new fixture's file name must keep to
// these.
std::string PageName(const ImagePage& p) { return std::string(p.file) + "_" + std::to_string(p.dpi); }

std::string FixturePath(const ImagePage& p) {
  return std::string(LUMENO_IMAGE_FIXTURE_DIR) + "/" + p.file + ".pdf";
}

// Both suites write here and nothing empties the folder, so pictures stay for inspection after a
// run. An existing folder is no error, and a failure to make it is not reported here, as the error
// code is dropped.
std::string RenderDir() {
  std::string dir = testsupport::BuildDir() + "/tests/renders";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

// The answer is kept in a static, so pdfprobe is asked once per process and not for every page.
bool CanRender() {
  static const bool can = testsupport::PdfprobeCanRender(PDFPROBE_PATH);
  return can;
}

// Has no state of its own; it carries the ImagePage parameter and gives the suite its name.
class ImageRender : public ::testing::TestWithParam<ImagePage> {};

// Renders page 1 of the fixture with pdfprobe, then with each listed reference that is installed,
// and gathers the mismatches in one text. They are judged after the loop, so a mismatch with
// pdftoppm does not hide the one with mutool.
TEST_P(ImageRender, MatchesReferences) {
  const ImagePage& p = GetParam();
  if (!fs::exists(FixturePath(p))) GTEST_SKIP() << "fixture not written (tool missing)";
  if (!CanRender()) GTEST_SKIP() << "pdfprobe has no render command";
  std::string scratch = testsupport::ScratchDir("image_render_" + PageName(p));
  std::string oursPath = RenderDir() + "/" + PageName(p) + "_ours.png";
  std::error_code ec;
  // The picture of an earlier run may still be there. Without the removal, a run that wrote
  // nothing would have its old picture loaded and compared as if it were new.
  fs::remove(oursPath, ec);
  Ran ran = testsupport::RenderWithPdfprobe(FixturePath(p), 1, p.dpi, oursPath, scratch,
                                            Settings(), PDFPROBE_PATH);
  ASSERT_EQ(ran.status, 0) << ran.err;
  // Fixtures must render without any message, unlike corpus pages. A message fails the test but
  // does not stop it, so the pictures are still compared.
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
    // A renderer that is not installed is no fault; it is just not counted in compared.
    if (!testsupport::HaveProgram(poppler ? "pdftoppm" : "mutool")) continue;
    std::string refPath = RenderDir() + "/" + PageName(p) + "_" + who + ".png";
    Ran r = poppler ? testsupport::RenderWithPdftoppm(FixturePath(p), 1, p.dpi, refPath, scratch)
                    : testsupport::RenderWithMutool(FixturePath(p), 1, p.dpi, refPath, scratch);
    // A listed reference that is installed has to render the fixture. A failure ends the test
    // here, where the corpus test would pass over that reference.
    ASSERT_EQ(r.status, 0) << who << ": " << r.err;
    RgbImage reference;
    ASSERT_TRUE(testsupport::LoadImage(refPath, &reference, &error)) << error;
    RgbImage diff;
    ImageComparison c = CompareImages(ours, reference, testsupport::CompareLimits(), &diff);
    std::string diffPath = RenderDir() + "/" + PageName(p) + "_diff_" + who + ".png";
    // Saved before the verdict, so the difference picture can be looked at for matching pages too.
    testsupport::SaveImage(diffPath, diff);
    std::printf("%s against %s: %s\n", PageName(p).c_str(), who, c.Figures().c_str());
    if (!c.same) {
      faults += std::string("against ") + who + ": " + c.reason + "\n  " + c.Figures() +
                "\n  pictures: " + oursPath + ", " + diffPath + "\n";
    }
    ++compared;
  }
  // Without this, a row with none of its references installed would pass with nothing compared. A
  // kMutool row needs mutool itself.
  if (compared == 0) GTEST_SKIP() << "neither pdftoppm nor mutool is installed";
  // Comparing with the empty string makes googletest print the whole gathered text on failure.
  EXPECT_EQ(faults, "") << PageName(p) << " (" << p.note << ")";
}

INSTANTIATE_TEST_SUITE_P(ImageFixtures, ImageRender, ::testing::ValuesIn(Pages()),
                         [](const ::testing::TestParamInfo<ImagePage>& info) {
                           // Replaces the default numbering, so one page can be run by name with a
                           // filter.
                           return PageName(info.param);
                         });

// Corpus pages with images, at 72 dpi. A page whose difference has a reason
// outside the image code says so: it is skipped with its figures, and fails
// once it matches, so that the note goes.
struct CorpusPage {
  const char* file;  // corpus file without ".pdf"
  // The same file may appear several times with different pages, as qpdf__image-streams-small does
  // with 1, 2 and 4.
  int page;
  const char* knownFault;  // "" for pages that must match both references
};

std::vector<CorpusPage> CorpusPages() {
  return {
      {"pdfminer__issue-1061-colour-space-stack", 9,
       "the file has cross-reference streams, which the parser does not read"},
      {"opf__Neddy_Flyer_HeatherRyan", 1,
       "its fonts are CID-keyed (Type 0), which the system does not draw as such"},
      {"pdfjs__ccitt_EndOfBlock_false", 1, ""},
      {"pdfjs__issue5747", 1, ""},
      {"pypdf__imagemagick-CCITTFaxDecode", 1, ""},
      {"pdfminer__pdf-with-jbig2", 1,
       "JBIG2 is not decoded"},
      {"pdfium__bug_603518", 1,
       "a corrupt JPEG: the rows after the bad code stay black, where pdftoppm fills grey and mutool leaves white"},
      {"pdfjs__cmykjpeg", 1, ""},
      {"pdfjs__xobject-image", 1,
       "mutool draws nothing of this image; pdftoppm matches"},
      {"pypdf__cmyk-image", 1,
       "pdftoppm converts CMYK by its own ink model; mutool matches"},
      {"pdfium__bug_512557", 1,
       "pdftoppm shades this RunLength image differently; mutool matches exactly"},
      {"pypdf__imagemagick-ASCII85Decode", 1, ""},
      {"pypdf__imagemagick-lzw", 1, ""},
      {"qpdf__image-streams-small", 1,
       "pdftoppm converts these images' colours by its own model; the images match mutool"},
      {"qpdf__image-streams-small", 2,
       "pdftoppm converts these images' colours by its own model; the images match mutool"},
      {"qpdf__image-streams-small", 4, ""},
      {"pdfjs__issue10339_reduced", 1,
       "Indexed over Lab: Lab converts by this system's own constants, which no other renderer uses"},
      {"pdfjs__alphatrans", 1,
       "shadings, transparency and text are not drawn"},
      {"pdfium__form_object_with_image", 1, ""},
      {"qpdf__nested-form-xobjects-inline-images", 1, ""},
      {"pdfjs__issue8823", 1, ""},
      {"pypdf__inline-image", 1, ""},
      {"qpdf__inline-image-colorspace-lookup", 1, ""},
      {"opf__219789", 13,
       "its content stream is cut short (Flate data corrupt); pdftoppm recovers more of the figure"},
      {"opf__455746", 1, ""},
      {"opf__455746", 36, ""},
      {"pdfjs__TAMReview", 1, ""},
      {"pdfjs__pdkids", 2, ""},
      {"pdfjs__tracemonkey", 2,
       "soft masks are not applied"},
  };
}

// Turns file and page into a name googletest accepts: pdfminer__pdf-with-jbig2, page 1, becomes
// pdfminer__pdf_with_jbig2_p1. Names that differ only in punctuation would become equal, and so
// would their tests and pictures.
std::string CorpusName(const CorpusPage& p) {
  std::string name = std::string(p.file) + "_p" + std::to_string(p.page);
  for (char& c : name) {
    // isalnum is undefined for negative values, which a plain char above 0x7F can have.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class CorpusImageRender : public ::testing::TestWithParam<CorpusPage> {};

// Like the fixture test, but each page is tried against both references, and a known fault turns a
// failure into a skip and a match into a failure.
TEST_P(CorpusImageRender, MatchesReferences) {
  const CorpusPage& p = GetParam();
  REQUIRE_CORPUS();
  if (!CanRender()) GTEST_SKIP() << "pdfprobe has no render command";
  const std::string pdf = testsupport::CorpusFile(std::string(p.file) + ".pdf");
  const std::string name = CorpusName(p);
  std::string scratch = testsupport::ScratchDir("corpus_image_" + name);
  std::string oursPath = RenderDir() + "/corpus_" + name + "_ours.png";
  std::error_code ec;
  // As above, an old picture must not stand in for one this run failed to write.
  fs::remove(oursPath, ec);
  Ran ran = testsupport::RenderWithPdfprobe(pdf, p.page, 72, oursPath, scratch, Settings(),
                                            PDFPROBE_PATH);
  const std::string known = p.knownFault;
  // Warnings (exit 6) are allowed: corpus files are what they are.
  if (!known.empty() && ran.status != 0 && ran.status != 6) {
    // A page with a note may also fail to render at all. Exit 2, say, is a skip here, but without
    // a note it fails at the next assertion.
    GTEST_SKIP() << "known: " << known << "\n" << ran.err;
  }
  ASSERT_TRUE(ran.status == 0 || ran.status == 6) << ran.err;
  RgbImage ours;
  std::string error;
  // Needed of pages with a note too: once pdfprobe exits with 0 or 6, its picture must load.
  ASSERT_TRUE(testsupport::LoadImage(oursPath, &ours, &error)) << error;
  std::string faults;
  int compared = 0;
  for (unsigned which : {kPdftoppm, kMutool}) {
    const bool poppler = which == kPdftoppm;
    const char* who = poppler ? "pdftoppm" : "mutool";
    if (!testsupport::HaveProgram(poppler ? "pdftoppm" : "mutool")) continue;
    std::string refPath = RenderDir() + "/corpus_" + name + "_" + who + ".png";
    Ran r = poppler ? testsupport::RenderWithPdftoppm(pdf, p.page, 72, refPath, scratch)
                    : testsupport::RenderWithMutool(pdf, p.page, 72, refPath, scratch);
    // A reference that cannot render the page (JBIG2 in one of them, say)
    // is left out.
    RgbImage reference;
    if (r.status != 0 || !testsupport::LoadImage(refPath, &reference, &error)) continue;
    RgbImage diff;
    ImageComparison c = CompareImages(ours, reference, testsupport::CompareLimits(), &diff);
    testsupport::SaveImage(RenderDir() + "/corpus_" + name + "_diff_" + who + ".png", diff);
    std::printf("%s against %s: %s\n", name.c_str(), who, c.Figures().c_str());
    if (!c.same) faults += std::string("against ") + who + ": " + c.reason + "; " + c.Figures() + "\n";
    // Counts only references that rendered and loaded, so a page neither can draw ends in the skip
    // below.
    ++compared;
  }
  // Must come before the verdicts: with nothing compared, faults is empty too and would look like
  // a match.
  if (compared == 0) GTEST_SKIP() << "no reference renderer";
  if (!known.empty() && !faults.empty()) GTEST_SKIP() << "known: " << known << "\n" << faults;
  // Reached with a note only when no fault was found, so this fails for any page that still has
  // one. Pages without a note are judged by the next line.
  EXPECT_TRUE(known.empty()) << name << " matches now: remove its note (" << known << ")";
  EXPECT_EQ(faults, "") << name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusImageRender, ::testing::ValuesIn(CorpusPages()),
                         [](const ::testing::TestParamInfo<CorpusPage>& info) {
                           return CorpusName(info.param);
                         });

}  // namespace
