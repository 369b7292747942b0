// tkdemo's tabs page after its self-test: the side pane on "Bookmarks", the
// third tab of the left strip, the bevelled "Three" and the bottom strip
// scrolled on by one.
#include <gtest/gtest.h>

#include "tests/tools/tkdemo_run.h"

namespace {

using tkdemo_test::CountColor;
using tkdemo_test::kAreaTop;
using tkdemo_test::Picture;
using tkdemo_test::RunHeadless;

constexpr std::uint32_t kFace = 0xC0C0C0;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

TEST(TkDemoTabs, SelfTestSelectsAndScrolls) {
  Picture p;
  ASSERT_EQ(RunHeadless("tabs", &p), 0);
  // The side pane at (4, 18) of the area: a strip of 16 rows and the page
  // frame's top line below it, white up to the dark right edge.
  const int x = 4, y = kAreaTop + 18;
  EXPECT_EQ(CountColor(p, x, y + 17, 159, 1, kWhite), 159);
  EXPECT_EQ(p.At(x + 159, y + 17), kBlack);
  // "TOC" lies unselected under "Bookmarks", whose face is white and whose
  // bottom edge stays open over the page.
  EXPECT_EQ(p.At(x + 10, y + 15), kFace);
  EXPECT_EQ(p.At(x + 10, y + 16), kBlack);
  EXPECT_EQ(p.At(x + 100, y + 15), kWhite);
  EXPECT_EQ(p.At(x + 100, y + 16), kWhite);
  // The bookmarks page shows its label.
  EXPECT_GT(16 * 130 - CountColor(p, x + 11, y + 18 + 26, 130, 16, kFace), 30);

  // The left strip: one selected (white) header, and the page of "three".
  EXPECT_GT(CountColor(p, 168 + 8, y, 1, 160, kWhite), 20);
  EXPECT_GT(14 * 40 - CountColor(p, 168 + 21, y + 5, 40, 14, kFace), 10);

  // Bevelled headers: the frame's top line is left open under the selected
  // header only.
  const int bevelFrame = kAreaTop + 184 + 21;
  const int open = CountColor(p, 4, bevelFrame, 232, 1, kFace);
  EXPECT_GT(open, 20);
  EXPECT_LT(open, 60);
  EXPECT_EQ(CountColor(p, 4, bevelFrame, 30, 1, kWhite), 30);

  // The bottom strip scrolled on: the selected "Alpha" (white) is out of it,
  // and the first header shown starts after the arrows.
  const int strip = kAreaTop + 230 + 27;
  EXPECT_EQ(CountColor(p, 35, strip + 1, 190, 14, kWhite), 0);
  EXPECT_EQ(p.At(35, strip + 8), kBlack);
}

}  // namespace
