// pdfprobe render: picture sizes, formats, settings and failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using testsupport::Ran;

std::string Quote(const std::string& s) { return testsupport::ShellQuote(s); }

// A one-page PDF with the content and more page entries.
std::string OnePage(const std::string& content, const std::string& pageExtra,
                    const std::string& box = "[0 0 200 100]") {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Contents 4 0 R " + pageExtra + " >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Annot /Subtype /Link /Rect [150 10 190 50] /Border [0 0 2] /C [0 0 1] >>",
  };
  return testsupport::PdfFromObjects(objects);
}

struct Ppm {
  int width = 0, height = 0;
  std::string pixels;
  // Red, green and blue of a pixel as 0xRRGGBB.
  unsigned At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return (unsigned char)pixels[i] << 16 | (unsigned char)pixels[i + 1] << 8 |
           (unsigned char)pixels[i + 2];
  }
};

bool ReadPpm(const std::string& path, Ppm* out) {
  std::string data;
  if (!testsupport::ReadFileBytes(path, &data)) return false;
  int max = 0, used = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &out->width, &out->height, &max, &used) != 3) {
    return false;
  }
  out->pixels = data.substr(static_cast<std::size_t>(used) + 1);
  return max == 255 && out->pixels.size() == std::size_t(out->width) * out->height * 3;
}

class PdfProbeRender : public testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs them side by side.
    scratch =
        testsupport::ScratchDir(std::string("pdfprobe_render_") +
                                testing::UnitTest::GetInstance()->current_test_info()->name());
    file = scratch + "/page.pdf";
    ASSERT_TRUE(
        testsupport::WriteFileBytes(file, OnePage("1 0 0 rg 10 10 40 40 re f", "/Annots [5 0 R]")));
  }
  Ran Probe(const std::string& args) {
    return testsupport::RunCaptured(Quote(PDFPROBE_PATH) + " " + args, scratch);
  }
  std::string scratch, file;
};

TEST_F(PdfProbeRender, PpmAtTheGivenResolution) {
  const std::string out = scratch + "/p.ppm";
  Ran r = Probe(Quote(file) + " render 1 144 " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  Ppm ppm;
  ASSERT_TRUE(ReadPpm(out, &ppm));
  EXPECT_EQ(ppm.width, 400);
  EXPECT_EQ(ppm.height, 200);
  EXPECT_EQ(ppm.At(60, 140), 0xFF0000u);   // the red square, y up from the bottom
  EXPECT_EQ(ppm.At(200, 100), 0xFFFFFFu);  // white paper
  EXPECT_EQ(ppm.At(300, 140), 0x0000FFu);  // the link's left border at x = 150
}

TEST_F(PdfProbeRender, PngAtNinetySixDotsByDefault) {
  const std::string out = scratch + "/p.png";
  Ran r = Probe(Quote(file) + " render 1 " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string png;
  ASSERT_TRUE(testsupport::ReadFileBytes(out, &png));
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](std::size_t at) {
    return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 |
           (unsigned char)png[at + 2] << 8 | (unsigned char)png[at + 3];
  };
  EXPECT_EQ(be32(16), 267);  // 200 points at 96 dpi, whole pixels covering the box
  EXPECT_EQ(be32(20), 134);  // 100 points: 133.3 rounded up, as pdftoppm sizes it
  EXPECT_NE(png.find("IEND"), std::string::npos);
}

TEST_F(PdfProbeRender, SettingsOverrideTheDefaults) {
  const std::string out = scratch + "/s.ppm";
  Ran r = Probe("--set Mode:DrawAnnotBorders=false " + Quote(file) + " render 1 72 " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  Ppm ppm;
  ASSERT_TRUE(ReadPpm(out, &ppm));
  EXPECT_EQ(ppm.At(150, 70), 0xFFFFFFu);  // no border
  Ran bad = Probe("--set nonsense " + Quote(file) + " render 1 72 " + Quote(out));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("GROUP:KEY=VALUE"), std::string::npos) << bad.err;
}

TEST_F(PdfProbeRender, Failures) {
  const std::string out = scratch + "/f.ppm";
  Ran page = Probe(Quote(file) + " render 2 " + Quote(out));
  EXPECT_EQ(page.status, 1);
  EXPECT_NE(page.err.find("no page 2"), std::string::npos) << page.err;
  Ran zero = Probe(Quote(file) + " render 0 " + Quote(out));
  EXPECT_EQ(zero.status, 1);
  Ran dpi = Probe(Quote(file) + " render 1 -3 " + Quote(out));
  EXPECT_EQ(dpi.status, 1);
  Ran missing = Probe(Quote(scratch + "/none.pdf") + " render 1 " + Quote(out));
  EXPECT_EQ(missing.status, 2);
  Ran unwritable = Probe(Quote(file) + " render 1 " + Quote(scratch + "/no/such/dir/x.png"));
  EXPECT_EQ(unwritable.status, 2);
}

// The picture goes to a new file renamed over the target: a hard link to the
// old file keeps the old picture, and nothing else is left in the folder.
TEST_F(PdfProbeRender, OutputReplacesTheTarget) {
  for (const char* name : {"r.ppm", "r.png"}) {
    const std::string out = scratch + "/" + name, twin = scratch + "/twin";
    ASSERT_TRUE(testsupport::WriteFileBytes(out, "old picture"));
    std::filesystem::remove(twin);
    std::filesystem::create_hard_link(out, twin);
    Ran r = Probe(Quote(file) + " render 1 72 " + Quote(out));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string bytes, old;
    ASSERT_TRUE(testsupport::ReadFileBytes(out, &bytes));
    ASSERT_TRUE(testsupport::ReadFileBytes(twin, &old));
    EXPECT_EQ(old, "old picture") << name;
    EXPECT_NE(bytes, "old picture") << name;
    std::filesystem::remove(twin);
  }
  // No temporary file is left beside the pictures.
  for (const auto& entry : std::filesystem::directory_iterator(scratch))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// "n" with no current path (written before every shape by some producers)
// is valid: no warning, exit status 0, and the shapes after it are drawn.
TEST_F(PdfProbeRender, EndPathWithoutAPathIsValid) {
  const std::string pdf = scratch + "/n.pdf", out = scratch + "/n.ppm";
  ASSERT_TRUE(testsupport::WriteFileBytes(pdf, OnePage("n 1 0 0 rg n 10 10 40 40 re f n", "")));
  Ran r = Probe(Quote(pdf) + " render 1 72 " + Quote(out));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  Ppm ppm;
  ASSERT_TRUE(ReadPpm(out, &ppm));
  EXPECT_EQ(ppm.At(30, 70), 0xFF0000u);
}

// Three pages, each with a square of its own colour, drawn as one range.
TEST_F(PdfProbeRender, PageRangesInOneProcess) {
  const char* colours[] = {"1 0 0", "0 1 0", "0 0 1"};
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 /MediaBox [0 0 100 50] >>"};
  for (int i = 0; i < 3; ++i) {
    const std::string content = std::string(colours[i]) + " rg 10 10 30 30 re f";
    objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(objects.size() + 2) +
                      " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  const std::string three = scratch + "/three.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(three, testsupport::PdfFromObjects(objects)));
  const unsigned expected[] = {0xFF0000u, 0x00FF00u, 0x0000FFu};

  Ran all = Probe(Quote(three) + " render 1-3 72 " + Quote(scratch + "/all-%d.ppm"));
  ASSERT_EQ(all.status, 0) << all.err;
  for (int page = 1; page <= 3; ++page) {
    Ppm ppm;
    ASSERT_TRUE(ReadPpm(scratch + "/all-" + std::to_string(page) + ".ppm", &ppm)) << page;
    EXPECT_EQ(ppm.width, 100);
    EXPECT_EQ(ppm.At(20, 30), expected[page - 1]) << page;
  }

  // Padded numbers; a '%' that is not the slot stays as it is.
  Ran padded = Probe(Quote(three) + " render 2-3 72 " + Quote(scratch + "/p%s-%03d.ppm"));
  ASSERT_EQ(padded.status, 0) << padded.err;
  Ppm last;
  ASSERT_TRUE(ReadPpm(scratch + "/p%s-003.ppm", &last));
  EXPECT_EQ(last.At(20, 30), 0x0000FFu);
  EXPECT_TRUE(std::filesystem::exists(scratch + "/p%s-002.ppm"));
  EXPECT_FALSE(std::filesystem::exists(scratch + "/p%s-001.ppm"));

  // One page of a range's form fills in its number too.
  Ran one = Probe(Quote(three) + " render 2 72 " + Quote(scratch + "/one-%d.ppm"));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_TRUE(std::filesystem::exists(scratch + "/one-2.ppm"));

  struct Case {
    const char* pages;
    const char* out;
    const char* message;
  } const bad[] = {
      {"1-4", "b-%d.ppm", "no page 1-4"},  {"3-2", "b-%d.ppm", "no page 3-2"},
      {"0-2", "b-%d.ppm", "no page 0-2"},  {"1-", "b-%d.ppm", "no page 1-"},
      {"-2", "b-%d.ppm", "no page -2"},    {"1-2x", "b-%d.ppm", "no page 1-2x"},
      {"1-2", "b.ppm", "needs %d"},
  };
  for (const Case& c : bad) {
    Ran r = Probe(Quote(three) + " render " + c.pages + " 72 " + Quote(scratch + "/" + c.out));
    EXPECT_EQ(r.status, 1) << c.pages;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.pages << ": " << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(scratch + "/b-1.ppm"));
}

TEST_F(PdfProbeRender, RotationTurnsThePicture) {
  const std::string rotated = scratch + "/rot.pdf";
  ASSERT_TRUE(
      testsupport::WriteFileBytes(rotated, OnePage("1 0 0 rg 10 10 40 40 re f", "/Rotate 270")));
  const std::string out = scratch + "/r.ppm";
  Ran r = Probe(Quote(rotated) + " render 1 72 " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  Ppm ppm;
  ASSERT_TRUE(ReadPpm(out, &ppm));
  EXPECT_EQ(ppm.width, 100);
  EXPECT_EQ(ppm.height, 200);
  // A quarter turn counter-clockwise brings the bottom-left corner to the
  // bottom right.
  EXPECT_EQ(ppm.At(70, 170), 0xFF0000u);
  EXPECT_EQ(ppm.At(30, 30), 0xFFFFFFu);
}

}  // namespace

namespace {

// Helvetica without a program draws through the substitute outlines once
// "UseOwnT1" is on, as the High preset has it; without it the platform's
// metric-compatible face draws it in the same box.
TEST(PdfProbeRenderText, SubstituteFontsDrawWithOwnType1Fonts) {
  const std::string scratch = testsupport::ScratchDir("pdfprobe_render_text");
  const std::string file = scratch + "/text.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(
      file, OnePage("BT /F1 40 Tf 10 30 Td (Hi) Tj ET",
                    "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
                    "/BaseFont /Helvetica >> >> >>")));
  auto inked = [&](const std::string& settings) {
    const std::string out = scratch + "/t.ppm";
    Ran r = testsupport::RunCaptured(
        Quote(PDFPROBE_PATH) + " " + settings + " " + Quote(file) + " render 1 72 " + Quote(out),
        scratch);
    EXPECT_TRUE(r.status == 0 || r.status == 6) << r.err;
    Ppm ppm;
    int ink = 0, outside = 0;
    if (!ReadPpm(out, &ppm)) return std::make_pair(-1, -1);
    for (int y = 0; y < ppm.height; ++y) {
      for (int x = 0; x < ppm.width; ++x) {
        if (ppm.At(x, y) == 0xFFFFFFu) continue;
        // The text's box: x 10..60, baseline at y = 70, cap height about 29.
        const bool inBox = x >= 10 && x < 60 && y >= 38 && y <= 71;
        ++(inBox ? ink : outside);
      }
    }
    return std::make_pair(ink, outside);
  };
  const auto on = inked("--set FontSystem:UseOwnT1=true --set Mode:DrawAnnotBorders=false");
  EXPECT_GT(on.first, 200);
  EXPECT_EQ(on.second, 0);
  const auto off = inked("--set Mode:DrawAnnotBorders=false");
  EXPECT_GT(off.first, 200);
  EXPECT_EQ(off.second, 0);
}

}  // namespace
