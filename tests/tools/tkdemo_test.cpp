// The toolkit's demo program: its headless picture with the scripted input
// applied, and the same scene through SDL on an X server of its own, whose
// screenshot must match the headless picture pixel for pixel (scaled by two).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/tools/virtual_display.h"

namespace {

constexpr int kNoDisplay = 77;
const char* const kFixedFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string Demo() { return std::string(TKDEMO_PATH) + " --ui-face " + kFixedFace; }

std::uint32_t At(const std::vector<std::uint32_t>& px, int w, int x, int y) {
  return px[static_cast<std::size_t>(y) * w + x];
}

TEST(TkDemo, HeadlessPictureShowsTheSceneAndTheInput) {
  std::string dir = testsupport::ScratchDir("tkdemo_headless");
  std::string png = dir + "/headless.png";
  ASSERT_EQ(testsupport::RunCommand(Demo() + " --headless " + png, nullptr), 0);
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  ASSERT_TRUE(testsupport::ReadRgbPng(png, &w, &h, &px));
  ASSERT_EQ(w, 240);
  ASSERT_EQ(h, 320);
  // The title bar under the device's bar, with white text in it.
  EXPECT_EQ(At(px, w, 2, 28), 0x20408Cu);
  int white = 0;
  for (int x = 0; x < 240; ++x)
    for (int y = 26; y < 46; ++y) white += At(px, w, x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 40);
  // The tap reached the control: it turned green.
  EXPECT_EQ(At(px, w, 30, 26 + 185), 0x96D296u);
  // The picture's corners: the gradient runs from blue to yellow.
  EXPECT_EQ(At(px, w, 28, 26 + 42), 0x0000A0u);
  EXPECT_EQ(At(px, w, 28 + 63, 26 + 42 + 39), 0xFFFFA0u);
}

TEST(TkDemo, BadArgumentsAreRefused) {
  EXPECT_EQ(testsupport::RunCommand(std::string(TKDEMO_PATH) + " --bogus x 2>/dev/null", nullptr),
            1);
  EXPECT_EQ(testsupport::RunCommand(
                std::string(TKDEMO_PATH) + " --ui-face /nonexistent.ttf --headless x 2>/dev/null",
                nullptr),
            1);
}

TEST(TkDemo, SdlScreenshotMatchesTheHeadlessPicture) {
  std::string dir = testsupport::ScratchDir("tkdemo");
  std::string headless = dir + "/headless.png";
  std::string shot = dir + "/sdl.png";
  ASSERT_EQ(testsupport::RunCommand(Demo() + " --headless " + headless, nullptr), 0);

  testsupport::VirtualDisplay display;
  if (!display.Ready()) GTEST_SKIP() << "Xvfb cannot start here";
  // SDL and the X libraries keep allocations until exit; leaks are checked in
  // the headless run.
  int rc = testsupport::RunCommand("DISPLAY=" + display.Name() +
                                       " ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 " +
                                       Demo() + " --sdl " + shot + " 2>&1",
                                   nullptr);
  if (rc == kNoDisplay) GTEST_SKIP() << "SDL cannot open a window on " << display.Name();
  ASSERT_EQ(rc, 0);

  int hw = 0, hh = 0, sw = 0, sh = 0;
  std::vector<std::uint32_t> hp, sp;
  ASSERT_TRUE(testsupport::ReadRgbPng(headless, &hw, &hh, &hp));
  ASSERT_TRUE(testsupport::ReadRgbPng(shot, &sw, &sh, &sp));
  ASSERT_EQ(sw, 2 * hw);
  ASSERT_EQ(sh, 2 * hh);
  int wrong = 0;
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      if (At(sp, sw, x, y) != At(hp, hw, x / 2, y / 2) && ++wrong <= 5)
        ADD_FAILURE() << "host pixel " << x << "," << y << " differs";
  EXPECT_EQ(wrong, 0);
  // The input came through SDL's queue too: the control is green.
  EXPECT_EQ(At(sp, sw, 60, 2 * (26 + 185)), 0x96D296u);
}

}  // namespace
