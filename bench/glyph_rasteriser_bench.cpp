// The coverage rasteriser of the outline fonts: one "O"-like glyph of curves
// (outer and inner contour) turned into edges once, then rasterised at
// several pixel heights and sub-scanline counts; and the edge building itself.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "device/edge_list.h"
#include "device/pixel_map.h"
#include "fonts/outline/glyph_rasteriser.h"

namespace {

// Flips the y axis, as glyph units grow upwards.
const double kUpright[4] = {1, 0, 0, -1};

// A closed ring of cubic curves around (500, 350), glyph units, y up.
void AddRing(std::vector<ContourItem>& items, int r, bool reverse) {
  const int n = 8;
  // Handle length for a cubic that follows a circular arc, as a fraction of the radius. Eight arcs
  // of 45 degrees give about 0.265, or some 93 units for r = 350.
  const double k = 4.0 / 3.0 * std::tan(M_PI / (2 * n));
  auto pt = [&](double a, double rad) {
    return std::pair<int, int>(500 + static_cast<int>(rad * std::cos(a)),
                               350 + static_cast<int>(rad * std::sin(a)));
  };
  // The sign turns the direction of travel around, and the handles below must follow it.
  double dir = reverse ? -1 : 1;
  auto [sx, sy] = pt(0, r);
  items.push_back({sx, sy, kItemMove});
  for (int i = 0; i < n; ++i) {
    double a0 = dir * 2 * M_PI * i / n, a1 = dir * 2 * M_PI * (i + 1) / n;
    double l = r * k / std::cos(0);
    auto p0 = pt(a0, r);
    auto p3 = pt(a1, r);
    // The handles lie along the tangent: forwards from the start point, backwards from the end
    // point. For r = 350 the first arc leaves (850, 350) with its first control point at (850,
    // 442).
    int c1x = p0.first - static_cast<int>(dir * l * std::sin(a0));
    int c1y = p0.second + static_cast<int>(dir * l * std::cos(a0));
    int c2x = p3.first + static_cast<int>(dir * l * std::sin(a1));
    int c2y = p3.second - static_cast<int>(dir * l * std::cos(a1));
    items.push_back({c1x, c1y, kItemCurve});
    items.push_back({c2x, c2y, kItemCurve});
    items.push_back({p3.first, p3.second, kItemCurve});
  }
  items.push_back({sx, sy, kItemClose});
}

std::vector<ContourItem> Glyph() {
  std::vector<ContourItem> items;
  AddRing(items, 350, false);
  // The inner ring runs the other way round, so the windings cancel to zero inside it and leave
  // the hole of the "O".
  AddRing(items, 250, true);
  return items;
}

void BM_RasterizeGlyph(benchmark::State& state) {
  const double height = static_cast<double>(state.range(0));
  const int aa = static_cast<int>(state.range(1));
  auto items = Glyph();
  EdgeList edges;
  // The edges are built once, before timing, and every iteration reuses them.
  edges.Build(items.data(), static_cast<int>(items.size()), 13, kUpright,
              EdgeList::kNormalise | EdgeList::kSort);
  int w = 0, h = 0;
  // The mask is sized from the edges and the height, so this must succeed before a PixelMap can be
  // made; on failure the benchmark ends without entering its loop.
  if (!GlyphRasteriser::MaskSize(edges, height, &w, &h)) {
    state.SkipWithError("no mask");
    return;
  }
  PixelMap mask(w, h);
  std::int64_t lines = 0;
  for (auto _ : state) {
    // The returned counts are added up, then divided by the iterations to report the average per
    // glyph.
    lines += GlyphRasteriser::Rasterize(edges, height, aa, mask);
    benchmark::DoNotOptimize(mask.buffer);
  }
  state.counters["sublines/glyph"] =
      benchmark::Counter(static_cast<double>(lines) / state.iterations());
  state.SetItemsProcessed(state.iterations());
}
// Each pair is the pixel height and the sub-scanline count: {24, 4} and {24, 16} differ only in
// the latter.
BENCHMARK(BM_RasterizeGlyph)
    ->Args({12, 2})
    ->Args({12, 4})
    ->Args({24, 4})
    ->Args({48, 4})
    ->Args({200, 4})
    ->Args({24, 16});

void BM_BuildGlyphEdges(benchmark::State& state) {
  auto items = Glyph();
  for (auto _ : state) {
    // A new list each time, so its set-up and release are timed with Build; the contour items are
    // shared.
    EdgeList edges;
    edges.Build(items.data(), static_cast<int>(items.size()), 13, kUpright,
                EdgeList::kNormalise | EdgeList::kSort);
    benchmark::DoNotOptimize(edges.Count());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildGlyphEdges);

}  // namespace
