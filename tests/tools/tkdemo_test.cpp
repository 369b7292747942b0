// The toolkit's demo program: the splash (picture 39) and its hiding on the
// virtual clock, each gallery page's headless picture with its scripted input
// applied, flipping pages with the keys, and every page through SDL on an X
// server of its own, whose screenshot must match the headless picture pixel
// for pixel (scaled by two).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/tools/tkdemo_run.h"
#include "tests/tools/virtual_display.h"

namespace {

using tkdemo_test::CountColor;
using tkdemo_test::Demo;
using tkdemo_test::kAreaTop;
using tkdemo_test::Picture;
using tkdemo_test::RunHeadless;

constexpr std::uint32_t kFace = 0xC0C0C0;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kTitleBar = 0x20408C;

TEST(TkDemo, PagesAreListed) {
  EXPECT_EQ(tkdemo_test::PageNames(),
            (std::vector<std::string>{"elements", "indicators", "progress", "panels", "bars",
                                      "view", "menu", "tabs", "dialog", "tree"}));
}

TEST(TkDemo, SplashShowsThePictureAndHidesAtFiveSeconds) {
  const std::string splashPng = testsupport::PicturePath("tkdemo_splash");
  Picture after;
  std::string out;
  ASSERT_EQ(RunHeadless("elements", &after, &out, "--splash-png " + splashPng, "splash_after"), 0);
  EXPECT_EQ(out, "splash hidden by the timer after 5000 ms\n");
  Picture splash;
  ASSERT_TRUE(testsupport::ReadRgbPng(splashPng, &splash.width, &splash.height, &splash.pixels));
  ASSERT_EQ(splash.width, 240);
  ASSERT_EQ(splash.height, 320);
  // 200 x 200 at (20, 73) in the 240 x 294 work area at (0, 26): a border
  // ring of one colour around the picture.
  const std::uint32_t border = splash.At(20, 73);
  EXPECT_EQ(CountColor(splash, 20, 73, 200, 1, border), 200);
  EXPECT_EQ(CountColor(splash, 20, 272, 200, 1, border), 200);
  EXPECT_EQ(CountColor(splash, 20, 73, 1, 200, border), 200);
  EXPECT_EQ(CountColor(splash, 219, 73, 1, 200, border), 200);
  EXPECT_NE(splash.At(19, 150), border);
  EXPECT_NE(splash.At(220, 150), border);
  // Inside: a picture, not a fill.
  std::vector<std::uint32_t> colours;
  for (int y = 80; y < 270; y += 7)
    for (int x = 26; x < 214; x += 7) colours.push_back(splash.At(x, y));
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  EXPECT_GT(colours.size(), 30u);
  // Around it the page is already there, and once hidden the page shows.
  EXPECT_EQ(splash.At(2, 28), kTitleBar);
  int outside = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) {
      const bool inSplash = x >= 20 && x < 220 && y >= 73 && y < 273;
      const bool inTapControl = x >= 20 && x < 221 && y >= kAreaTop + 140 && y < kAreaTop + 180;
      if (!inSplash && !inTapControl) outside += after.At(x, y) != splash.At(x, y);
    }
  EXPECT_EQ(outside, 0);
  int changed = 0;
  for (int y = 74; y < 272; ++y)
    for (int x = 21; x < 219; ++x) changed += after.At(x, y) != splash.At(x, y);
  EXPECT_GT(changed, 198 * 198 / 2);
}

TEST(TkDemo, ElementsPageTakesTheTap) {
  Picture p;
  ASSERT_EQ(RunHeadless("elements", &p), 0);
  ASSERT_EQ(p.width, 240);
  ASSERT_EQ(p.height, 320);
  // The gallery's title bar under the device's bar, with white text in it.
  EXPECT_EQ(p.At(2, 28), kTitleBar);
  EXPECT_GT(CountColor(p, 0, 26, 240, 20, kWhite), 10);
  // The tap reached the control: it turned green.
  EXPECT_EQ(p.At(30, kAreaTop + 145), 0x96D296u);
  // The picture's corners: the gradient runs from blue to yellow.
  EXPECT_EQ(p.At(28, kAreaTop + 18), 0x0000A0u);
  EXPECT_EQ(p.At(28 + 63, kAreaTop + 18 + 39), 0xFFFFA0u);
}

TEST(TkDemo, IndicatorsPageFillsByValue) {
  Picture p;
  ASSERT_EQ(RunHeadless("indicators", &p), 0);
  // Bars 176 wide at x = 56: 0, 37 and 100 % in both looks; at 100 % the
  // frame covers the last two columns of the bar.
  struct Row {
    int y;  // the row's top in the area
    int blue;
  };
  const Row rows[] = {{26, 0}, {48, 65}, {70, 174}, {120, 0}, {142, 65}, {164, 174}};
  for (const Row& r : rows)
    EXPECT_EQ(CountColor(p, 56, kAreaTop + r.y + 7, 176, 1, kBlue), r.blue) << r.y;
  // 100 pixels at 37 %: blue from x = 1 for 37 pixels, the face from x = 38.
  const int x0 = 56, y = kAreaTop + 216 + 6;
  EXPECT_EQ(CountColor(p, x0, y, 100, 1, kBlue), 37);
  EXPECT_EQ(p.At(x0 + 1, y), kBlue);
  EXPECT_EQ(p.At(x0 + 37, y), kBlue);
  EXPECT_EQ(p.At(x0 + 38, y), kFace);
}

TEST(TkDemo, ProgressPageShowsEachLevel) {
  Picture p;
  ASSERT_EQ(RunHeadless("progress", &p), 0);
  // Indicators 224 x 20 at x = 8 with the viewer's margins: bars 185 wide
  // and 7 high from x = 10, the outer one 2 pixels down, the inner 10.
  struct Case {
    int top;  // the indicator's top in the area
    int outerBlue, innerBlue;
    bool caption;
  };
  const Case cases[] = {
      {24, 185 * 40 / 100, 185 * 75 / 100, true},   // two levels
      {78, 185 * 65 / 100, 0, true},                // one level, flat
      {132, 185 * 30 / 100, 185 * 60 / 100, true},  // a third level drew nothing
      {186, 0, 0, false},                           // the run ended
  };
  for (const Case& c : cases) {
    const int y = kAreaTop + c.top;
    EXPECT_EQ(CountColor(p, 8, y + 5, 224, 1, kBlue), c.outerBlue) << c.top;
    EXPECT_EQ(CountColor(p, 8, y + 13, 224, 1, kBlue), c.innerBlue) << c.top;
    // The caption's place: text, or only the face.
    const int ink = 34 * 16 - CountColor(p, 8 + 224 - 37, y + 2, 34, 16, kFace);
    if (c.caption)
      EXPECT_GT(ink, 40) << c.top;
    else
      EXPECT_EQ(ink, 0) << c.top;
  }
}

TEST(TkDemo, PanelsPageMovesTheFocusInTabOrder) {
  Picture p;
  ASSERT_EQ(RunHeadless("panels", &p), 0);
  // Boxes of tab indexes 2, 0, 2, -1; focus starts on "0", two Tabs later
  // it is on the second "2".
  const std::uint32_t expected[] = {kWhite, kWhite, kTitleBar, kWhite};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(p.At(8 + 6 + 54 * i + 3, kAreaTop + 94 + 10 + 3), expected[i]) << i;
  // The flat panel with flags 5: top and right edges only.
  const int x = 8 + 57, y = kAreaTop + 22;
  EXPECT_EQ(CountColor(p, x, y, 50, 1, 0x0B0000), 50);
  EXPECT_EQ(CountColor(p, x + 49, y + 1, 1, 26, 0x0B0000), 26);
  EXPECT_EQ(CountColor(p, x, y + 1, 1, 26, kFace), 26);
  EXPECT_EQ(CountColor(p, x, y + 27, 49, 1, kFace), 49);
}

TEST(TkDemo, KeysFlipThePages) {
  Picture panels, last, forward, backward;
  // Pictures of their own: tests may run side by side.
  ASSERT_EQ(RunHeadless("panels", &panels, nullptr, "", "flip_none"), 0);
  const std::vector<std::string> names = tkdemo_test::PageNames();
  ASSERT_FALSE(names.empty());
  ASSERT_EQ(RunHeadless(names.back(), &last, nullptr, "", "flip_last"), 0);
  ASSERT_EQ(RunHeadless("indicators", &forward, nullptr, "--flip 2", "flip_forward"), 0);
  EXPECT_EQ(forward.pixels, panels.pixels);
  // Back from the first page wraps to the last.
  ASSERT_EQ(RunHeadless("elements", &backward, nullptr, "--flip -1", "flip_backward"), 0);
  EXPECT_EQ(backward.pixels, last.pixels);
}

TEST(TkDemo, BadArgumentsAreRefused) {
  const std::string tool = TKDEMO_PATH;
  const char* bad[] = {
      " --bogus x",
      " --page nosuchpage --headless x.png",
      " --page",
      " --flip two --headless x.png",
      " --flip 1",
      " --splash-png s.png",
      " --headless a.png --sdl b.png",
      " --ui-face /nonexistent.ttf --headless x.png",
  };
  for (const char* args : bad)
    EXPECT_EQ(testsupport::RunCommand(tool + args + " 2>/dev/null", nullptr), 1) << args;
}

TEST(TkDemo, SdlScreenshotsMatchTheHeadlessPictures) {
  const std::vector<std::string> pages = tkdemo_test::PageNames();
  ASSERT_FALSE(pages.empty());
  testsupport::VirtualDisplay display;
  if (!display.Ready()) GTEST_SKIP() << "Xvfb cannot start here";
  const std::string dir = testsupport::ScratchDir("tkdemo_sdl");
  for (const std::string& page : pages) {
    Picture headless;
    ASSERT_EQ(RunHeadless(page, &headless, nullptr, "", "sdl_reference_" + page), 0) << page;
    const std::string shot = dir + "/" + page + ".png";
    // Leaks are checked here too (SDL's own are suppressed by name).
    std::string out;
    const int rc = testsupport::RunCommand("DISPLAY=" + display.Name() +
                                               " SDL_VIDEODRIVER=x11 " +
                                               Demo() + " --page " + page + " --sdl " + shot,
                                           &out);
    if (rc == tkdemo_test::kNoDisplay) GTEST_SKIP() << "SDL cannot open a window";
    ASSERT_EQ(rc, 0) << page;
    // A key took the splash away.
    EXPECT_EQ(out.rfind("splash hidden by a key", 0), 0u) << page << ": " << out;
    Picture sdl;
    ASSERT_TRUE(testsupport::ReadRgbPng(shot, &sdl.width, &sdl.height, &sdl.pixels));
    ASSERT_EQ(sdl.width, 2 * headless.width) << page;
    ASSERT_EQ(sdl.height, 2 * headless.height) << page;
    int wrong = 0;
    for (int y = 0; y < sdl.height; ++y)
      for (int x = 0; x < sdl.width; ++x)
        if (sdl.At(x, y) != headless.At(x / 2, y / 2) && ++wrong <= 5)
          ADD_FAILURE() << page << ": host pixel " << x << "," << y << " differs";
    EXPECT_EQ(wrong, 0) << page;
  }
}

}  // namespace
