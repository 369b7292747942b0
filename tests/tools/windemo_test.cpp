// The window system's demo program on a real display: an X server of its own
// (Xvfb), input pushed through SDL's event queue, and the host window's
// screenshot compared with the headless picture of the same scene.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNoDisplay = 77;

// An X server started for one test and stopped by its process id.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    if (!testsupport::HaveProgram("Xvfb")) return;
    for (int n = 90; n < 200 && display_ < 0; ++n) {
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
          fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        continue;
      std::string out;
      testsupport::RunCommand("Xvfb :" + std::to_string(n) +
                                  " -screen 0 640x800x24 -nolisten tcp >/dev/null 2>&1 & echo $!",
                              &out);
      pid_ = std::atoi(out.c_str());
      if (pid_ <= 0) return;
      // Give the server time to open its socket; another server may have
      // taken the number meanwhile, then try the next one.
      for (int i = 0; i < 100; ++i) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
          display_ = n;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (display_ < 0) Kill();
    }
  }
  ~VirtualDisplay() { Kill(); }
  bool Ready() const { return display_ >= 0; }
  std::string Name() const { return ":" + std::to_string(display_); }

 private:
  void Kill() {
    if (pid_ > 0) testsupport::RunCommand("kill " + std::to_string(pid_) + " 2>/dev/null", nullptr);
    pid_ = -1;
  }
  int pid_ = -1;
  int display_ = -1;
};

TEST(WinDemo, SdlScreenshotMatchesTheHeadlessPicture) {
  std::string dir = testsupport::ScratchDir("windemo");
  std::string headless = dir + "/headless.png";
  std::string shot = dir + "/sdl.png";
  std::string demo = WINDEMO_PATH;
  ASSERT_EQ(testsupport::RunCommand(demo + " --headless " + headless, nullptr), 0);

  VirtualDisplay display;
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
