// The window system's demo program on a real display: an X server of its own
// (Xvfb), input pushed through SDL's event queue, and the host window's
// screenshot compared with the headless picture of the same scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/tools/virtual_display.h"

namespace {

constexpr int kNoDisplay = 77;

TEST(WinDemo, SdlScreenshotMatchesTheHeadlessPicture) {
  std::string dir = testsupport::ScratchDir("windemo");
  std::string headless = dir + "/headless.png";
  std::string shot = dir + "/sdl.png";
  std::string demo = WINDEMO_PATH;
  ASSERT_EQ(testsupport::RunCommand(demo + " --headless " + headless, nullptr), 0);

  testsupport::VirtualDisplay display;
  if (!display.Ready()) GTEST_SKIP() << "Xvfb cannot start here";
  // Leaks are checked here too (SDL's own are suppressed by name).
  int rc = testsupport::RunCommand("DISPLAY=" + display.Name() +
                                       " SDL_VIDEODRIVER=x11 " + demo +
                                       " --sdl " + shot + " 2>&1",
                                   nullptr);
  if (rc == kNoDisplay) GTEST_SKIP() << "SDL cannot open a window on " << display.Name();
  ASSERT_EQ(rc, 0);

  int hw = 0, hh = 0, sw = 0, sh = 0;
  std::vector<std::uint32_t> hp, sp;
  ASSERT_TRUE(testsupport::ReadRgbPng(headless, &hw, &hh, &hp));
  ASSERT_TRUE(testsupport::ReadRgbPng(shot, &sw, &sh, &sp));
  ASSERT_EQ(hw, 240);
  ASSERT_EQ(hh, 320);
  ASSERT_EQ(sw, 2 * hw);  // the virtual screen scaled by two
  ASSERT_EQ(sh, 2 * hh);
  int wrong = 0;
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      if (sp[static_cast<std::size_t>(y) * sw + x] !=
              hp[static_cast<std::size_t>(y / 2) * hw + x / 2] &&
          ++wrong <= 5)
        ADD_FAILURE() << "host pixel " << x << "," << y << " differs";
  EXPECT_EQ(wrong, 0);
  // The input arrived: the button turned green and the popup got its mark.
  EXPECT_EQ(hp[static_cast<std::size_t>(66) * hw + 60], 0x00B400u);
  EXPECT_EQ(hp[static_cast<std::size_t>(203) * hw + 150], 0xDC0000u);
}

}  // namespace
