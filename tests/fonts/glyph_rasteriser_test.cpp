// The coverage rasteriser of the outline fonts: full pixels per sub-scanline
// count, fractional span ends, and the refusal of unusable sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "device/edge_list.h"
#include "device/pixel_map.h"
#include "fonts/outline/glyph_rasteriser.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

namespace {

// Glyph space (y up) to the device axes at unit scale.
const double kUpright[4] = {1, 0, 0, -1};

void AddRect(std::vector<ContourItem>& items, int x0, int y0, int x1, int y1) {
  // Counter-clockwise in glyph space, as outer contours of fonts run.
  items.push_back({x0, y0, kItemMove});
  items.push_back({x1, y0, kItemLine});
  items.push_back({x1, y1, kItemLine});
  items.push_back({x0, y1, kItemLine});
  items.push_back({x0, y0, kItemClose});
}

void Build(EdgeList& list, const std::vector<ContourItem>& items) {
  list.Build(items.data(), static_cast<int>(items.size()), 13, kUpright,
             EdgeList::kNormalise | EdgeList::kSort);
}

struct Mask {
  int width = 0, rows = 0;
  std::vector<int> px;
  int At(int x, int y) const { return px[y * width + x]; }
  int Max() const {
    int m = 0;
    for (int v : px) m = v > m ? v : m;
    return m;
  }
};

Mask Render(const std::vector<ContourItem>& items, double height, int aa) {
  EdgeList list;
  Build(list, items);
  Mask m;
  EXPECT_TRUE(GlyphRasteriser::MaskSize(list, height, &m.width, &m.rows));
  PixelMap map(m.width, m.rows);
  EXPECT_GT(GlyphRasteriser::Rasterize(list, height, aa, map), 0);
  m.px.assign(map.buffer, map.buffer + m.width * m.rows);
  return m;
}

TEST(GlyphRasteriser, FullyCoveredPixelReadsStepTimesSubScanlines) {
  std::vector<ContourItem> square;
  AddRect(square, 0, 0, 1000, 1000);
  struct Case {
    int aa;
    int full;
  } cases[] = {{1, 255}, {2, 254}, {3, 255}, {4, 252}, {0, 254}, {-3, 254}, {99, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aa);
    Mask m = Render(square, 10.0, c.aa);
    EXPECT_EQ(m.width, 14);
    EXPECT_EQ(m.rows, 14);
    EXPECT_EQ(m.Max(), c.full);
    // Interior pixel: mask column 1 holds the left edge.
    EXPECT_EQ(m.At(5, 5), c.full);
  }
}

TEST(GlyphRasteriser, SquareCoversTenByTenPixels) {
  std::vector<ContourItem> square;
  AddRect(square, 0, 0, 1000, 1000);
  Mask m = Render(square, 10.0, 4);
  int full = 0, partial = 0;
  for (int v : m.px) {
    if (v == 252)
      ++full;
    else if (v != 0)
      ++partial;
  }
  // On the pixel grid: exactly 10 x 10 full pixels and no fringe.
  EXPECT_EQ(full, 100);
  EXPECT_EQ(partial, 0);
}

TEST(GlyphRasteriser, FractionalSpanEnds) {
  // A tall bar at x 0..100 fixes the box's left edge; the second bar's ends
  // fall inside pixels. Scale 0.01 px per unit at height 10.
  struct Case {
    int x0, x1;
    std::vector<std::pair<int, int>> columns;  // column, coverage at AASize 2
  } cases[] = {
      {320, 370, {{4, 63}, {5, 0}}},                       // one pixel: (4.7 - 4.2) x 127
      {320, 460, {{4, 101}, {5, 76}}},                     // 0.8 and 0.6 of 127
      {300, 600, {{4, 127}, {5, 127}, {6, 127}, {7, 0}}},  // whole pixels
      {350, 600, {{4, 63}, {5, 127}, {6, 127}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x0);
    std::vector<ContourItem> items;
    AddRect(items, 0, 0, 100, 1000);
    AddRect(items, c.x0, 0, c.x1, 1000);
    Mask m = Render(items, 10.0, 2);
    // One sub-scanline of each row: take a row in the middle and halve.
    int row = m.rows / 2;
    for (auto [col, cov] : c.columns) {
      EXPECT_EQ(m.At(col, row), 2 * cov) << "column " << col;
    }
  }
}

TEST(GlyphRasteriser, HorizontalEdgeInsideRowGivesPartialRow) {
  // Top edge at y = 1050 (10.5 px at height 10): the row holding it gets one
  // of its two sub-scanlines; the bottom edge on a row boundary adds nothing
  // below it.
  std::vector<ContourItem> items;
  AddRect(items, 0, 0, 1000, 1050);
  Mask m = Render(items, 10.0, 2);
  int halfRows = 0, fullRows = 0;
  for (int y = 0; y < m.rows; ++y) {
    if (m.At(5, y) == 127) ++halfRows;
    if (m.At(5, y) == 254) ++fullRows;
  }
  EXPECT_EQ(halfRows, 1);
  EXPECT_EQ(fullRows, 10);
}

TEST(GlyphRasteriser, CounterIsLeftOpen) {
  // An "O": outer square, inner square running the other way.
  std::vector<ContourItem> items;
  AddRect(items, 0, 0, 1000, 1000);
  items.push_back({300, 300, kItemMove});
  items.push_back({300, 700, kItemLine});
  items.push_back({700, 700, kItemLine});
  items.push_back({700, 300, kItemLine});
  items.push_back({300, 300, kItemClose});
  Mask m = Render(items, 10.0, 2);
  EXPECT_EQ(m.At(2, 7), 254);  // the ring
  EXPECT_EQ(m.At(6, 7), 0);    // the hole
  EXPECT_EQ(m.At(9, 7), 254);
}

TEST(GlyphRasteriser, UnusableHeightsAndHugeMasksAreRefused) {
  std::vector<ContourItem> square;
  AddRect(square, 0, 0, 1000, 1000);
  EdgeList list;
  Build(list, square);
  int w = -1, h = -1;
  const double bad[] = {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 1e300};
  for (double height : bad) {
    SCOPED_TRACE(height);
    EXPECT_FALSE(GlyphRasteriser::MaskSize(list, height, &w, &h));
    PixelMap map(8, 8);
    EXPECT_EQ(GlyphRasteriser::Rasterize(list, height, 2, map), 0);
  }
  // Tf 5000 at 400%: 20000 pixels of em.
  EXPECT_FALSE(GlyphRasteriser::MaskSize(list, 5000.0 * 4.0, &w, &h));
  EXPECT_TRUE(GlyphRasteriser::MaskSize(list, 2000.0, &w, &h));
  EXPECT_EQ(w, 2004);
}

TEST(GlyphRasteriser, SmallMaskIsNeverWrittenPastItsEnd) {
  // A mask smaller than the glyph asks for: rows and columns are clipped.
  std::vector<ContourItem> square;
  AddRect(square, -500, -500, 1500, 1500);
  EdgeList list;
  Build(list, square);
  PixelMap map(3, 3);
  EXPECT_GT(GlyphRasteriser::Rasterize(list, 50.0, 4, map), 0);
  EXPECT_LE(GlyphRasteriser::Rasterize(list, 50.0, 4, map), 3 * 4);
}

TEST(GlyphRasteriser, AASizeSettingReadings) {
  struct Case {
    SettingValue value;
    bool present;
    int expected;
  } cases[] = {
      {{}, false, 2},
      {SettingValue::OfInteger(4), true, 4},
      {SettingValue::OfInteger(0), true, 2},
      {SettingValue::OfInteger(-7), true, 2},
      {SettingValue::OfText(u"3"), true, 3},
      {SettingValue::OfReal(2.5), true, 3},
      {SettingValue::OfBoolean(true), true, 1},
      {SettingValue::OfInteger(1000), true, GlyphRasteriser::kMaxAASize},
  };
  for (const Case& c : cases) {
    if (c.present)
      GlobalSettings.Set(SectionFontSystem, KeyAASize, c.value);
    else
      GlobalSettings.Clear(SectionFontSystem, KeyAASize);
    EXPECT_EQ(GlyphRasteriser::AASizeSetting(), c.expected);
  }
  GlobalSettings.Clear(SectionFontSystem, KeyAASize);
}

}  // namespace
