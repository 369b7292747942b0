// Path filling through the page device: region building and the row-by-row
// runs of filled paths, plain and cut by a clip region; and the edge-list fill
// of the window device for comparison.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_page.h"
#include "device/page_gdc.h"
#include "device/region.h"
#include "device/window_gdc.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "platform/win_gdi.h"

namespace {

using Page = BenchPage;

// A wavy closed shape of `lobes` curves around (cx, cy).
void AddFlower(Path* p, int cx, int cy, int r, int lobes) {
  // Angle covered by one lobe: 12 lobes give 30 degrees each, 200 give 1.8.
  const double step = 2 * M_PI / lobes;
  auto at = [&](double a, double radius) {
    // The casts cut the offsets from the centre towards zero, so all points land on whole device
    // units.
    return Point(cx + static_cast<int>(radius * std::cos(a)),
                 cy + static_cast<int>(radius * std::sin(a)));
  };
  p->MoveTo(at(0, r));
  for (int i = 0; i < lobes; ++i) {
    double a = i * step;
    // Both end points lie on radius r, so each curve starts where the last one ended. The control
    // points at 1.3 r and 0.6 r make the wave: for r = 300 they sit at 390 and 180.
    p->CurveTo(at(a + step / 3, r * 1.3), at(a + 2 * step / 3, r * 0.6), at(a + step, r));
  }
  p->ClosePath();
}

void BM_PageFillPath(benchmark::State& state) {
  Page page(1000, 800);
  PageGDC dc(page.dc, Point(1000, 800));
  DeviceColor color(RGB(30, 60, 200));
  dc.SetFillColor(color);
  const int lobes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // NewPath hands the path to the caller, who deletes it below. Building the flower is inside
    // the timed loop, so its cost is part of the result.
    Path* p = dc.NewPath();
    AddFlower(p, 500, 400, 300, lobes);
    p->paintMode = Path::kFill;
    p->fillRule = Path::kNonZero;
    p->Draw(Point(0, 0), dc);
    delete p;
  }
}
BENCHMARK(BM_PageFillPath)->Arg(12)->Arg(200);

void BM_PageFillPathClipped(benchmark::State& state) {
  // The settings are global, and they are in place before the device and its clip path are made.
  GlobalSettings.SetInteger(SectionQuality, KeyGDCClipMode, 1);
  GlobalSettings.SetInteger(SectionQuality, KeyGDCOptimMode, 1);
  Page page(1000, 800);
  PageGDC dc(page.dc, Point(1000, 800));
  Path* clip = dc.NewPath();
  AddFlower(clip, 450, 420, 320, 7);
  // The clip is applied once, outside the loop; the iterations time only fills that run against
  // it.
  dc.ClipPath(*clip, 1);
  delete clip;
  DeviceColor color(RGB(200, 60, 30));
  dc.SetFillColor(color);
  for (auto _ : state) {
    Path* p = dc.NewPath();
    AddFlower(p, 500, 400, 300, 12);
    p->paintMode = Path::kFill;
    p->fillRule = Path::kEvenOdd;
    p->Draw(Point(0, 0), dc);
    delete p;
  }
}
BENCHMARK(BM_PageFillPathClipped);

void BM_WindowFillPath(benchmark::State& state) {
  Page page(1000, 800);
  WindowGDC dc(page.dc, Point(1000, 800));
  DeviceColor color(RGB(30, 160, 60));
  dc.SetFillColor(color);
  for (auto _ : state) {
    // This path lives on the stack and is filled by a direct call to Fill, so it needs no
    // paintMode, which the page benchmarks set before Draw.
    Path p;
    AddFlower(&p, 500, 400, 300, 12);
    p.fillRule = Path::kNonZero;
    p.Fill(Point(0, 0), dc);
  }
}
BENCHMARK(BM_WindowFillPath);

}  // namespace
