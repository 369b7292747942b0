// What the window system draws itself (caption titles, the OK box, the Open
// dialog) on a real display: an X server of its own (Xvfb), input pushed
// through SDL's event queue, and the host window's screenshots compared with
// the headless pictures of the same scene, in both screen orientations.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "tests/tools/virtual_display.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNoDisplay = 77;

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

  testsupport::VirtualDisplay display("800x800x24");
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
