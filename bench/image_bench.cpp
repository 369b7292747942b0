// Pictures through the image renderer: resampling a large picture down and a
// small one up (grey and RGB), a scanned page at screen resolutions, a rotated
// draw by inverse mapping, and coverage masks blended through the shared DIB.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_page.h"
#include "device/image_renderer.h"
#include "device/page_gdc.h"
#include "device/pixel_map.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "platform/win_gdi.h"

namespace {

using Page = BenchPage;

std::vector<std::uint8_t> Source(int w, int h, int comps) {
  std::vector<std::uint8_t> data(static_cast<size_t>(w) * h * comps);
  std::uint32_t s = 12345;
  for (auto& b : data) {
    s = s * 1103515245 + 12345;
    b = static_cast<std::uint8_t>(s >> 24);
  }
  return data;
}

// Source w x h resampled onto tw x th; the argument picks grey (1) or RGB (3).
void Resample(benchmark::State& state, int w, int h, int tw, int th) {
  const int comps = static_cast<int>(state.range(0));
  const auto data = Source(w, h, comps);
  const Matrix m(tw, 0, 0, -th, 0, th);
  for (auto _ : state) {
    ImageRenderer image;
    if (image.Init(w, h, comps, 8, 0, &m) == 0) state.SkipWithError("Init refused");
    for (int y = 0; y < h; ++y)
      image.PutRow(y, &data[static_cast<size_t>(y) * w * comps], w * comps);
    benchmark::DoNotOptimize(image.pixels);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w) * h);
}

void BM_ResampleDown(benchmark::State& state) { Resample(state, 4000, 3000, 1000, 750); }
void BM_ResampleUp(benchmark::State& state) { Resample(state, 400, 300, 2000, 1500); }
void BM_ResampleSameSize(benchmark::State& state) { Resample(state, 1500, 1000, 1500, 1000); }
BENCHMARK(BM_ResampleDown)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleUp)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleSameSize)->Arg(3)->Unit(benchmark::kMillisecond);

// A scanned A4 page (300 dpi, grey or RGB) drawn at a screen's resolution;
// the second argument turns it a quarter (a page shown in landscape).
void BM_ScanPage(benchmark::State& state) {
  const int dpi = static_cast<int>(state.range(0)), comps = static_cast<int>(state.range(1));
  const bool turned = state.range(2) != 0;
  const int w = 2480, h = 3508;
  const auto data = Source(w, h, comps);
  const double tw = 595.0 * dpi / 72, th = 842.0 * dpi / 72;
  const Matrix m = turned ? Matrix(0, tw, th, 0, 0, 0) : Matrix(tw, 0, 0, -th, 0, th);
  for (auto _ : state) {
    ImageRenderer image;
    if (image.Init(w, h, comps, 8, 0, &m) == 0) state.SkipWithError("Init refused");
    for (int y = 0; y < h; ++y)
      image.PutRow(y, &data[static_cast<size_t>(y) * w * comps], w * comps);
    benchmark::DoNotOptimize(image.pixels);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w) * h);
}
BENCHMARK(BM_ScanPage)
    ->Args({20, 1, 0})
    ->Args({72, 1, 0})
    ->Args({150, 1, 0})
    ->Args({72, 3, 0})
    ->Args({72, 1, 1})
    ->Unit(benchmark::kMillisecond);

// A 4-bit grey scan resampled down: the packed-sample path.
void BM_ResamplePacked(benchmark::State& state) {
  const int w = 2400, h = 3200, bits = static_cast<int>(state.range(0));
  const int rowBytes = (w * bits + 7) / 8;
  const auto data = Source(rowBytes, h, 1);
  const Matrix m(600, 0, 0, -800, 0, 800);
  for (auto _ : state) {
    ImageRenderer image;
    image.Init(w, h, 1, bits, 0, &m);
    for (int y = 0; y < h; ++y) image.PutRow(y, &data[static_cast<size_t>(y) * rowBytes], rowBytes);
    benchmark::DoNotOptimize(image.pixels);
  }
}
BENCHMARK(BM_ResamplePacked)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// A picture rotated by 30 degrees and drawn onto a page.
void BM_RotatedDraw(benchmark::State& state) {
  GlobalSettings.SetInteger(SectionQuality, KeyImageRotationMode,
                            static_cast<std::int32_t>(state.range(0)));
  Page page(1000, 1000);
  PageGDC dc(page.dc, Point(1000, 1000));
  const int w = 320, h = 240;
  const auto data = Source(w, h, 3);
  const double t = 30 * M_PI / 180;
  const Matrix m(640 * std::cos(t), 640 * std::sin(t), 480 * std::sin(t), -480 * std::cos(t), 300,
                 500);
  std::unique_ptr<ImageRenderer> image(dc.NewImage());
  image->Init(w, h, 3, 8, 0, &m);
  for (int y = 0; y < h; ++y) image->PutRow(y, &data[static_cast<size_t>(y) * w * 3], w * 3);
  for (auto _ : state) image->Draw(Point(0, 0), dc);
  GlobalSettings.Clear(SectionQuality, KeyImageRotationMode);
}
BENCHMARK(BM_RotatedDraw)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// Glyph-sized coverage masks, through the DIB and pixel by pixel.
void BM_PixelMapDraw(benchmark::State& state) {
  const bool perPixel = state.range(0) == 0;
  if (perPixel) GlobalSettings.SetInteger(SectionFontSystem, KeyAAMethod, 0);
  Page page(800, 600);
  PageGDC dc(page.dc, Point(800, 600));
  std::unique_ptr<PixelMap> map(dc.NewPixelMap(24, 28));
  for (int i = 0; i < 24 * 28; ++i) map->buffer[i] = static_cast<std::uint8_t>((i * 37) % 256);
  int x = 0;
  for (auto _ : state) {
    map->Draw(Point(x % 760, (x / 760 * 30) % 560), dc);
    x += 26;
  }
  if (perPixel) GlobalSettings.Clear(SectionFontSystem, KeyAAMethod);
}
BENCHMARK(BM_PixelMapDraw)->Arg(0)->Arg(1);

}  // namespace
