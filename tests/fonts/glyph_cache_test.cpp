// The glyph cache of the outline fonts: masks reused at the same size, edges
// reused across sizes, both rebuilt after a rotation; memory release.
#include <gtest/gtest.h>

#include <cmath>

#include "device/contour.h"
#include "device/edge_list.h"
#include "device/pixel_map.h"
#include "fonts/outline/glyph_cache.h"

namespace {

Contour* Square() {
  Contour* c = new Contour();
  c->items.Push({0, 0, kItemMove});
  c->items.Push({500, 0, kItemLine});
  c->items.Push({500, 700, kItemLine});
  c->items.Push({0, 700, kItemLine});
  c->items.Push({0, 0, kItemClose});
  return c;
}

struct Draw {
  GlyphCache& cache;
  int code;
  // Draws as the renderer does: rebuild the mask only when it is stale.
  PixelMap* operator()(const double unit[4], double h) {
    if (cache.MaskIsCurrent(code, unit, h)) return cache.Entry(code)->mask;
    return cache.BuildMask(code, unit, h, 13, nullptr, 2);
  }
};

TEST(GlyphCache, MasksAndEdgesAreReusedAsFarAsTheyFit) {
  GlyphCache cache;
  ASSERT_TRUE(cache.IsValid());
  cache.SetOutline(65, Square());
  Draw draw{cache, 65};
  const double upright[4] = {1, 0, 0, -1};
  const double nearly[4] = {1.00005, 0, 0, -1};
  const double rotated[4] = {0, -1, -1, 0};
  struct Step {
    const char* what;
    const double* unit;
    double h;
    std::int64_t edges, masks;  // totals after the step
  } steps[] = {
      {"first draw", upright, 12.0, 1, 1},
      {"same size again", upright, 12.0, 1, 1},
      {"another size keeps the edges", upright, 20.0, 1, 2},
      {"a matrix within 0.0001 rebuilds nothing", nearly, 20.0, 1, 2},
      {"a height off in the last bit rebuilds the mask", upright, std::nextafter(20.0, 30.0), 1, 3},
      {"a rotation rebuilds both", rotated, 20.0, 2, 4},
      {"back upright rebuilds both again", upright, 20.0, 3, 5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    PixelMap* m = draw(s.unit, s.h);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(cache.EdgeBuilds(), s.edges);
    EXPECT_EQ(cache.MaskBuilds(), s.masks);
  }
}

TEST(GlyphCache, RotatedEdgesHaveTheRotatedBox) {
  GlyphCache cache;
  cache.SetOutline(1, Square());
  const double upright[4] = {1, 0, 0, -1};
  const double quarter[4] = {0, -1, -1, 0};  // x' = -y, y' = -x
  EdgeList* e = cache.Edges(1, upright, 13);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->minX, 0);
  EXPECT_EQ(e->maxX, 500);
  EXPECT_EQ(e->minY, -700);
  EXPECT_EQ(e->maxY, 0);
  ASSERT_NE(cache.BuildMask(1, upright, 10.0, 13, nullptr, 2), nullptr);
  EXPECT_EQ(cache.Entry(1)->mask->fullWidth, 9);
  EXPECT_EQ(cache.Entry(1)->mask->fullHeight, 11);
  e = cache.Edges(1, quarter, 13);
  EXPECT_EQ(e->minX, -700);
  EXPECT_EQ(e->maxX, 0);
  EXPECT_EQ(e->minY, -500);
  EXPECT_EQ(e->maxY, 0);
  ASSERT_NE(cache.BuildMask(1, quarter, 10.0, 13, nullptr, 2), nullptr);
  EXPECT_EQ(cache.Entry(1)->mask->fullWidth, 11);
  EXPECT_EQ(cache.Entry(1)->mask->fullHeight, 9);
}

// The cached mask keeps only its ink box: the 5 x 7 pixels of the square at
// height 10 (on the pixel grid), one column and one row into the full mask.
TEST(GlyphCache, MaskIsKeptAtItsInkBox) {
  GlyphCache cache;
  cache.SetOutline(1, Square());
  const double upright[4] = {1, 0, 0, -1};
  PixelMap* m = cache.BuildMask(1, upright, 10.0, 13, nullptr, 2);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->width, 5);
  EXPECT_EQ(m->height, 7);
  EXPECT_EQ(m->left, 1);
  EXPECT_EQ(m->top, 1);
  for (int i = 0; i < 35; ++i) ASSERT_EQ(m->buffer[i], 254) << i;
  // Rebuilt at another size from the full mask again.
  m = cache.BuildMask(1, upright, 20.0, 13, nullptr, 2);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->fullWidth, 14);
  EXPECT_EQ(m->width, 10);
  EXPECT_EQ(m->height, 14);
}

TEST(GlyphCache, FreeMemoryKeepsOutlinesAndTheCurrentGlyph) {
  GlyphCache cache;
  const double upright[4] = {1, 0, 0, -1};
  for (int code : {10, 20, 30}) {
    cache.SetOutline(code, Square());
    ASSERT_NE(cache.BuildMask(code, upright, 16.0, 13, nullptr, 4), nullptr);
  }
  cache.FreeMemory(20);
  for (int code : {10, 30}) {
    EXPECT_NE(cache.Outline(code), nullptr);
    EXPECT_EQ(cache.Entry(code)->edges, nullptr);
    EXPECT_EQ(cache.Entry(code)->mask, nullptr);
    EXPECT_FALSE(cache.MaskIsCurrent(code, upright, 16.0));
  }
  EXPECT_NE(cache.Entry(20)->mask, nullptr);
  EXPECT_TRUE(cache.MaskIsCurrent(20, upright, 16.0));
  // Rebuilt on demand from the outline.
  EXPECT_NE(cache.BuildMask(10, upright, 16.0, 13, nullptr, 4), nullptr);
}

TEST(GlyphCache, CodesOutsideTheTableAndMissingOutlinesGiveNothing) {
  GlyphCache cache;
  const double upright[4] = {1, 0, 0, -1};
  EXPECT_EQ(cache.Entry(256), nullptr);
  EXPECT_EQ(cache.Entry(-1), nullptr);
  EXPECT_EQ(cache.Edges(300, upright, 13), nullptr);
  EXPECT_EQ(cache.Edges(5, upright, 13), nullptr);
  cache.SetOutline(999, Square());  // dropped, not leaked
  cache.SetOutline(5, Square());
  // Unusable heights build no mask.
  EXPECT_EQ(cache.BuildMask(5, upright, 0.0, 13, nullptr, 2), nullptr);
  EXPECT_EQ(cache.BuildMask(5, upright, NAN, 13, nullptr, 2), nullptr);
  EXPECT_EQ(cache.BuildMask(5, upright, 1e6, 13, nullptr, 2), nullptr);
  EXPECT_NE(cache.BuildMask(5, upright, 30.0, 13, nullptr, 2), nullptr);
}

}  // namespace
