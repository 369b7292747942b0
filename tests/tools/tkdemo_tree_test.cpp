// tkdemo's tree page: a three-level outline in a pane, taller and wider than
// the pane, with both bars and the corner between them; the self-test walks
// it with the keys and opens a section, which the line below reports.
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
// The tree at (8, 24) of the area, 224 x 176; inside its two-pixel frame the
// rows take 204 x 156, the bars 16 pixels.
constexpr int kTreeX = 8, kTreeY = kAreaTop + 24;

TEST(TkDemoTree, BothBarsShowAroundTheOutline) {
  Picture p;
  ASSERT_EQ(RunHeadless("tree", &p), 0);
  const int barX = kTreeX + 2 + 204, barY = kTreeY + 2 + 156;
  // The corner between the bars in the face colour.
  EXPECT_EQ(CountColor(p, barX, barY, 16, 16, kFace), 256);
  // The arrows of both bars: up and down at the right, left and right below.
  EXPECT_GT(CountColor(p, barX, kTreeY + 2, 16, 15, kBlack), 5);
  EXPECT_GT(CountColor(p, barX, barY - 15, 16, 15, kBlack), 5);
  EXPECT_GT(CountColor(p, kTreeX + 2, barY, 15, 16, kBlack), 5);
  EXPECT_GT(CountColor(p, barX - 15, barY, 15, 16, kBlack), 5);
  // Rows on white with text, a highlighted row among them.
  EXPECT_GT(CountColor(p, kTreeX + 2, kTreeY + 2, 204, 156, kWhite), 204 * 156 / 2);
  int highlighted = 0;
  for (int y = kTreeY + 2; y < barY; ++y) highlighted += p.At(kTreeX + 150, y) == 0x000080;
  EXPECT_GT(highlighted, 8);
  // The frame: shadow outside at the top, highlight at the bottom right.
  EXPECT_EQ(p.At(kTreeX + 100, kTreeY), 0x808080u);
  EXPECT_EQ(p.At(kTreeX + 100, kTreeY + 175), kWhite);
  EXPECT_EQ(p.At(kTreeX + 223, kTreeY + 100), kWhite);
  // Enter opened a section: the line below the tree says which.
  EXPECT_GT(224 * 15 - CountColor(p, kTreeX, kAreaTop + 206, 224, 15, kFace), 100);
}

}  // namespace
