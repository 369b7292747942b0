// The page viewer frame: a scripted headless run whose pictures show the
// controller's page bitmap (equal to pdfprobe's render of the page at 72 x
// zoom dpi, cut to the page area at the scroll position) below the status
// bar, the keys that turn, zoom and scroll, the command line's refusals, and
// the same run through SDL on an X server, whose screenshot must equal the
// headless picture pixel for pixel (scaled by two).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/page_render.h"
#include "tests/support/test_support.h"
#include "tests/tools/virtual_display.h"

namespace {

constexpr const char* kFixedFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kNoDisplay = 77;
// The screen: 240 x 320, the frame in the work area below the device's bar
// (y 26), its status bar 20 high, the page area below it.
constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
constexpr int kAreaTop = 46;
constexpr int kAreaHeight = kScreenHeight - kAreaTop;
constexpr std::uint32_t kBar = 0x20408C;
constexpr std::uint32_t kBackdrop = 0x808080;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool Load(const std::string& path, Picture* p) {
  return testsupport::ReadRgbPng(path, &p->width, &p->height, &p->pixels);
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string Viewer() { return std::string(PAGEVIEW_PATH) + " --ui-face " + kFixedFace; }

const char* kFont =
    "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// Three pages: one smaller than the page area, one larger (it scrolls), one
// turned by /Rotate.
std::string ThreePages() {
  const std::string small =
      "1 0 0 rg 10 10 60 40 re f 0 0 1 RG 3 w 20 130 m 180 20 l S "
      "BT /F1 18 Tf 30 90 Td (First page) Tj ET";
  std::string large = "BT /F1 14 Tf 20 370 Td (Second page) Tj ET ";
  for (int i = 0; i < 12; ++i) {
    large += std::to_string(0.08 * i) + " 0.5 " + std::to_string(1 - 0.08 * i) + " rg " +
             std::to_string(10 + 23 * i) + " " + std::to_string(20 + 27 * i) + " 30 30 re f ";
  }
  const std::string turned = "0 0.6 0 rg 10 10 50 30 re f BT /F1 12 Tf 20 70 Td (Third) Tj ET";
  auto stream = [](const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  return testsupport::PdfFromObjects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>",
      std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 150] /Contents 4 0 R ") + kFont +
          " >>",
      stream(small),
      std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 6 0 R ") + kFont +
          " >>",
      stream(large),
      std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 150 100] /Rotate 90 "
                  "/Contents 8 0 R ") +
          kFont + " >>",
      stream(turned),
  });
}

class PageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testsupport::ScratchDir("pageview_" + std::string(info->name()));
    file_ = dir_ + "/three.pdf";
    ASSERT_TRUE(testsupport::WriteFileBytes(file_, ThreePages()));
  }
  // Runs the viewer headless with the keys; its exit status, standard output
  // in `out`, the last picture in `picture` and the frames in `frames`.
  int RunHeadless(const std::string& keys, Picture* picture, std::string* out = nullptr,
                  std::vector<Picture>* frames = nullptr, const std::string& name = "run") {
    const std::string png = dir_ + "/" + name + ".png";
    const std::string prefix = dir_ + "/" + name + "-frame";
    std::string text;
    const int rc = testsupport::RunCommand(Viewer() + " " + Quote(file_) + " --keys " +
                                               Quote(keys) + " --headless " + png +
                                               (frames != nullptr ? " --frames " + prefix : ""),
                                           &text);
    if (out != nullptr) *out = text;
    if (rc != 0) return rc;
    if (picture != nullptr && !Load(png, picture)) return -2;
    if (frames != nullptr) {
      for (std::size_t i = 0; i <= keys.size(); ++i) {
        Picture p;
        if (!Load(prefix + "-" + std::to_string(i) + ".png", &p)) return -3;
        frames->push_back(p);
      }
    }
    return 0;
  }
  // pdfprobe's picture of the page at the dpi.
  Picture Probe(int page, int dpi) {
    Picture p;
    const std::string out =
        dir_ + "/probe_" + std::to_string(page) + "_" + std::to_string(dpi) + ".png";
    const testsupport::Ran ran = testsupport::RenderWithPdfprobe(file_, page, dpi, out, dir_);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(Load(out, &p)) << out;
    return p;
  }
  // The page area shows the picture from (sx, sy) at its top left and the
  // backdrop beyond the page: the pixels that differ.
  static int AreaDiffers(const Picture& screen, const Picture& page, int sx, int sy) {
    int wrong = 0;
    for (int y = 0; y < kAreaHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const int px = x + sx, py = y + sy;
        const bool inPage = px < page.width && py < page.height;
        const std::uint32_t want = inPage ? page.At(px, py) : kBackdrop;
        if (screen.At(x, kAreaTop + y) != want) ++wrong;
      }
    }
    return wrong;
  }
  // Pixels near white (every channel at least 0xC0): the cores of smooth
  // light text.
  static int CountLight(const Picture& p, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        const std::uint32_t c = p.At(x, y);
        n += (c >> 16 & 0xFF) >= 0xC0 && (c >> 8 & 0xFF) >= 0xC0 && (c & 0xFF) >= 0xC0;
      }
    return n;
  }

  std::string dir_;
  std::string file_;
};

TEST_F(PageViewTest, ScriptedRunShowsThePagesAsPdfprobeDrawsThem) {
  if (!testsupport::PdfprobeCanRender()) GTEST_SKIP() << "pdfprobe cannot render";
  Picture last;
  std::string out;
  std::vector<Picture> frames;
  ASSERT_EQ(RunHeadless("nidrn", &last, &out, &frames), 0) << out;
  EXPECT_EQ(out,
            "page 2/3 zoom 100% scroll 0,0 answer 1\n"
            "page 2/3 zoom 125% scroll 0,0 answer 1\n"
            "page 2/3 zoom 125% scroll 0,20 answer 1\n"
            "page 2/3 zoom 125% scroll 20,20 answer 1\n"
            "page 3/3 zoom 125% scroll 0,0 answer 1\n");
  ASSERT_EQ(frames.size(), 6u);
  for (const Picture& f : frames) {
    ASSERT_EQ(f.width, kScreenWidth);
    ASSERT_EQ(f.height, kScreenHeight);
  }
  struct Shown {
    int page, dpi, sx, sy;
  };
  const Shown shown[] = {{1, 72, 0, 0},  {2, 72, 0, 0},   {2, 90, 0, 0},
                         {2, 90, 0, 20}, {2, 90, 20, 20}, {3, 90, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("after " + std::to_string(i) + " keys");
    const Picture page = Probe(shown[i].page, shown[i].dpi);
    EXPECT_EQ(AreaDiffers(frames[i], page, shown[i].sx, shown[i].sy), 0) << dir_;
    // The status bar: its colour with white text in it.
    EXPECT_EQ(frames[i].At(2, 27), kBar);
    EXPECT_GT(CountLight(frames[i], 0, 26, kScreenWidth, 20), 60);
  }
  // The page smaller than the area leaves the backdrop around it; the
  // turned page lies on its side (100 x 150 points at 100 %).
  EXPECT_EQ(frames[0].At(220, kAreaTop + 10), kBackdrop);
  EXPECT_EQ(frames[0].At(10, kAreaTop + 200), kBackdrop);
  const Picture turned = Probe(3, 90);
  EXPECT_EQ(turned.width, 125);
  EXPECT_EQ(turned.height, 188);
  // The last picture (after Ctrl+Q) is the last frame's.
  EXPECT_EQ(last.pixels, frames[5].pixels);
  // The status texts differ from page to page and zoom to zoom.
  auto bar = [](const Picture& p) {
    return std::vector<std::uint32_t>(p.pixels.begin() + 26 * kScreenWidth,
                                      p.pixels.begin() + kAreaTop * kScreenWidth);
  };
  EXPECT_NE(bar(frames[0]), bar(frames[1]));
  EXPECT_NE(bar(frames[1]), bar(frames[2]));
  EXPECT_EQ(bar(frames[2]), bar(frames[3]));
}

TEST_F(PageViewTest, KeysAtTheEndsAndTypedZoomKeys) {
  std::string out;
  ASSERT_EQ(RunHeadless("phe+-ooooooiul", nullptr, &out), 0) << out;
  EXPECT_EQ(out,
            "page 1/3 zoom 100% scroll 0,0 answer 0\n"  // no page before the first
            "page 1/3 zoom 100% scroll 0,0 answer 1\n"  // Home: page 1 again
            "page 3/3 zoom 100% scroll 0,0 answer 1\n"  // End
            "page 3/3 zoom 125% scroll 0,0 answer 1\n"  // +
            "page 3/3 zoom 100% scroll 0,0 answer 1\n"  // -
            "page 3/3 zoom 75% scroll 0,0 answer 1\n"
            "page 3/3 zoom 50% scroll 0,0 answer 1\n"
            "page 3/3 zoom 25% scroll 0,0 answer 1\n"
            "page 3/3 zoom 25% scroll 0,0 answer 0\n"  // no smaller preset
            "page 3/3 zoom 25% scroll 0,0 answer 0\n"
            "page 3/3 zoom 25% scroll 0,0 answer 0\n"
            "page 3/3 zoom 50% scroll 0,0 answer 1\n"  // i
            "page 3/3 zoom 50% scroll 0,0 answer 1\n"  // a page inside the area does not scroll
            "page 3/3 zoom 50% scroll 0,0 answer 1\n");
}

TEST_F(PageViewTest, CommandLineRefusals) {
  const std::string tool = PAGEVIEW_PATH;
  struct Case {
    std::string args;
    int status;
    std::string err;  // a part of standard error
  };
  const Case cases[] = {
      {"", 1, "usage"},
      {Quote(file_) + " --keys nx --headless x.png", 1, "usage"},
      {Quote(file_) + " --keys n", 1, "usage"},
      {Quote(file_) + " --frames f --sdl x.png", 1, "usage"},
      {Quote(file_) + " --headless a.png --sdl b.png", 1, "usage"},
      {Quote(file_) + " " + Quote(file_) + " --headless x.png", 1, "usage"},
      {Quote(file_) + " --bogus x", 1, "usage"},
      {Quote(file_) + " --ui-face /nonexistent.ttf --headless x.png", 1, "cannot install"},
      {Quote(dir_ + "/missing.pdf") + " --headless " + dir_ + "/x.png", 2,
       "pageview: No such file"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(testsupport::RunCommand(tool + " " + c.args + " 2>&1", &out), c.status) << c.args;
    EXPECT_NE(out.find(c.err), std::string::npos) << c.args << ": " << out;
  }
  // A damaged file: the viewer's three-line message.
  const std::string damaged = dir_ + "/damaged.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(damaged, "%PDF-1.4\nnothing here\n"));
  std::string out;
  EXPECT_EQ(testsupport::RunCommand(
                tool + " " + Quote(damaged) + " --headless " + dir_ + "/y.png 2>&1", &out),
            2);
  EXPECT_EQ(out,
            "pageview: This file may be corrupted\n"
            "Please write to the distributor of this program\n"
            "for assistance\n");
  // A name that is not ASCII opens (the command line is UTF-8).
  const std::string named = dir_ + "/dr\xC3\xA9i \xE2\x82\xAC.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(named, ThreePages()));
  EXPECT_EQ(testsupport::RunCommand(
                Viewer() + " " + Quote(named) + " --keys n --headless " + dir_ + "/z.png", &out),
            0);
  EXPECT_EQ(out, "page 2/3 zoom 100% scroll 0,0 answer 1\n");
}

TEST_F(PageViewTest, SdlScreenshotMatchesTheHeadlessPicture) {
  const std::string keys = "nidrpo";
  Picture headless;
  std::string headlessOut;
  ASSERT_EQ(RunHeadless(keys, &headless, &headlessOut, nullptr, "reference"), 0);
  testsupport::VirtualDisplay display;
  if (!display.Ready()) GTEST_SKIP() << "Xvfb cannot start here";
  const std::string shot = dir_ + "/sdl.png";
  // Leaks are checked here too (SDL's own are suppressed by name).
  std::string out;
  const int rc = testsupport::RunCommand(
      "DISPLAY=" + display.Name() + " SDL_VIDEODRIVER=x11 " + Viewer() +
          " " + Quote(file_) + " --keys " + keys + " --sdl " + shot,
      &out);
  if (rc == kNoDisplay) GTEST_SKIP() << "SDL cannot open a window";
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(out, headlessOut);
  Picture sdl;
  ASSERT_TRUE(Load(shot, &sdl));
  ASSERT_EQ(sdl.width, 2 * headless.width);
  ASSERT_EQ(sdl.height, 2 * headless.height);
  int wrong = 0;
  for (int y = 0; y < sdl.height; ++y)
    for (int x = 0; x < sdl.width; ++x)
      if (sdl.At(x, y) != headless.At(x / 2, y / 2) && ++wrong <= 5)
        ADD_FAILURE() << "host pixel " << x << "," << y << " differs";
  EXPECT_EQ(wrong, 0);
}

}  // namespace
