// What the window system draws itself (caption titles, the OK box, the Open
// dialog) on a real display: an X server of its own (Xvfb), input pushed
// through SDL's event queue, and the host window's screenshots compared with
// the headless pictures of the same scene, in both screen orientations.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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
                                  " -screen 0 800x800x24 -nolisten tcp >/dev/null 2>&1 & echo $!",
                              &out);
      pid_ = std::atoi(out.c_str());
      if (pid_ <= 0) return;
      // Counted waits for the server's socket; another server may have taken
      // the number meanwhile, then the next one is tried.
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

std::string Folder(const std::string& scratch) {
  const std::string dir = scratch + "/files";
  fs::create_directories(dir + "/docs");
  for (const char* f : {"/guide.pdf", "/report.pdf", "/readme.txt"}) std::ofstream(dir + f) << "x";
  return dir;
}

void ExpectScaledCopy(const std::string& headless, const std::string& shot, int width,
                      int height) {
  int hw = 0, hh = 0, sw = 0, sh = 0;
  std::vector<std::uint32_t> hp, sp;
  ASSERT_TRUE(testsupport::ReadRgbPng(headless, &hw, &hh, &hp));
  ASSERT_TRUE(testsupport::ReadRgbPng(shot, &sw, &sh, &sp));
  ASSERT_EQ(hw, width);
  ASSERT_EQ(hh, height);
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
}

struct Orientation {
  const char* name;
  const char* flag;
  int width, height;
};

class PlatformScene : public testing::TestWithParam<Orientation> {};

TEST_P(PlatformScene, SdlScreenshotsMatchTheHeadlessPictures) {
  const Orientation& o = GetParam();
  const std::string scratch = testsupport::ScratchDir(std::string("platform_scene_") + o.name);
  const std::string folder = Folder(scratch);
  const std::string scene = PLATFORM_SCENE_PATH;
  // The pictures go beside the others: <name>-dialog.png and <name>-open.png.
  std::string headless = testsupport::PicturePath(std::string("platform_scene_") + o.name);
  headless = headless.substr(0, headless.size() - 4);
  std::string out;
  ASSERT_EQ(testsupport::RunCommand(testsupport::ShellQuote(scene) + " --headless " +
                                        testsupport::ShellQuote(folder) + " " +
                                        testsupport::ShellQuote(headless) + " " + o.flag,
                                    &out),
            0);
  EXPECT_EQ(out, "TITLE Scene - main\n");

  VirtualDisplay display;
  if (!display.Ready()) GTEST_SKIP() << "Xvfb cannot start here";
  const std::string shot = scratch + "/sdl";
  // Leaks are checked here too (SDL's own are suppressed by name).
  int rc = testsupport::RunCommand("DISPLAY=" + display.Name() +
                                       " SDL_VIDEODRIVER=x11 " +
                                       testsupport::ShellQuote(scene) + " --sdl " +
                                       testsupport::ShellQuote(folder) + " " +
                                       testsupport::ShellQuote(shot) + " " + o.flag + " 2>/dev/null",
                                   &out);
  if (rc == kNoDisplay) GTEST_SKIP() << "SDL cannot open a window on " << display.Name();
  ASSERT_EQ(rc, 0);
  // The host window's title follows the main window's caption.
  EXPECT_EQ(out, "TITLE Scene - main\n");
  ExpectScaledCopy(headless + "-dialog.png", shot + "-dialog.png", o.width, o.height);
  ExpectScaledCopy(headless + "-open.png", shot + "-open.png", o.width, o.height);
}

INSTANTIATE_TEST_SUITE_P(Platform, PlatformScene,
                         testing::Values(Orientation{"portrait", "", 240, 320},
                                         Orientation{"landscape", "--landscape", 320, 240}),
                         [](const testing::TestParamInfo<Orientation>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
