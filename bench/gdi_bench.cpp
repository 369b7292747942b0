// The drawing layer's hot paths: the page bitmap's fills and copies, the runs
// the page device draws as two-point polylines, and glyph-sized blits.
#include <benchmark/benchmark.h>

#include "bench/bench_page.h"
#include "platform/win_gdi.h"

namespace {

using Page = BenchPage;

void BM_FillPage(benchmark::State& state) {
  Page page(1000, 1400);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  RECT r = {0, 0, 1000, 1400};
  for (auto _ : state) FillRect(page.dc, &r, white);
  DeleteObject(white);
  // An item is a pixel: 1400000 per iteration.
  state.SetItemsProcessed(state.iterations() * 1000 * 1400);
}
BENCHMARK(BM_FillPage);

void BM_CopyPageToScreen(benchmark::State& state) {
  Page page(800, 600), screen(800, 600);
  for (auto _ : state) BitBlt(screen.dc, 0, 0, 800, 600, page.dc, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_CopyPageToScreen);

void BM_RunsAsPolylines(benchmark::State& state) {
  Page page(1000, 1000);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  // The previous pen is kept so that it can be selected again before ours is deleted; GDI objects
  // must not be deleted while selected into a device context.
  HGDIOBJ old = SelectObject(page.dc, pen);
  int y = 0;
  for (auto _ : state) {
    POINT run[] = {{10, y}, {990, y}};
    Polyline(page.dc, run, 2);
    // Moves down one row per run and returns to the top after row 999, so each run stays on the
    // page.
    y = (y + 1) % 1000;
  }
  SelectObject(page.dc, old);
  DeleteObject(pen);
}
BENCHMARK(BM_RunsAsPolylines);

void BM_GlyphSizedBlitsThroughA24BitSection(benchmark::State& state) {
  Page page(1000, 1000);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
  } info = {};
  // The negative height makes the section top-down. At 24 bits a row of 64 pixels takes 192 bytes,
  // already a multiple of four.
  info.h = {sizeof(BITMAPINFOHEADER), 64, -64, 1, 24, BI_RGB, 0, 100, 100, 0, 0};
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                 &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  int x = 0;
  for (auto _ : state) {
    // Copies a glyph-sized piece of the page into the section and back to the same place, as two
    // separate blits.
    BitBlt(mem, 0, 0, 16, 20, page.dc, x, 100, SRCCOPY);
    BitBlt(page.dc, x, 100, 16, 20, mem, 0, 0, SRCCOPY);
    // x stays below 900, so the 16-pixel piece fits the 1000-pixel page. After 884 it wraps to 1,
    // which shifts the next sweep by a pixel.
    x = (x + 17) % 900;
  }
  // The section is deselected first, so that it can be deleted before its device context goes.
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
}
BENCHMARK(BM_GlyphSizedBlitsThroughA24BitSection);

}  // namespace
