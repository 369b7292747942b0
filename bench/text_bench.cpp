// A page of text through the compact substitute renderer: 60 lines of 80
// characters at 12 points and 150 dpi onto a page device, with the glyph
// caches warm (masks reused), with only the edges kept (masks rebuilt at a
// new size each page) and cold (edges and masks dropped before each page);
// and loading the substitute file itself.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_page.h"
#include "device/device_color.h"
#include "device/page_gdc.h"
#include "fonts/compact/compact_font_renderer.h"
#include "fonts/font_request.h"
#include "foundation/file_stream.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

namespace {

String S(const std::string& s) {
  String out;
  for (unsigned char c : s) out.AppendChar(c);
  return out;
}

struct Font {
  Type1FontRequest* request = new Type1FontRequest();
  std::unique_ptr<CompactFontRenderer> renderer;
  explicit Font(GDC* device) {
    request->encodingName = S("WinAnsiEncoding");
    renderer = std::make_unique<CompactFontRenderer>(*request, device);
    FileInputStream in(S(std::string(LUMENO_FONTS_DIR) + "/NimbusSans-Regular.cof"), 4096);
    renderer->LoadFontProgram(&in);
  }
  ~Font() { request->Release(); }
};

const char* kLine =
    "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN jugs 0123";

void DrawPage(CompactFontRenderer& r, double size) {
  const String line = S(kLine);
  for (int i = 0; i < 60; ++i) {
    r.SetFontSize(size);
    r.SetTextMatrix(Matrix(1, 0, 0, -1, 60, 80 + i * size * 1.2), nullptr);
    r.ShowString(line);
  }
}

enum class Cache { kWarm, kEdgesOnly, kCold };

void TextPage(benchmark::State& state, Cache cache) {
  GlobalSettings.SetInteger(SectionFontSystem, KeyAASize, 4);
  GlobalSettings.SetInteger(SectionFontSystem, KeyAAType, 0);
  BenchPage page(1300, 1700);
  PageGDC dc(page.dc, Point(1300, 1700));
  dc.SetFillColor(DeviceColor(RGB(0, 0, 0)));
  Font font(&dc);
  if (font.renderer->IsValid() == 0) {
    state.SkipWithError("substitute font not built");
    return;
  }
  const double size = 12.0 * 150 / 72;
  DrawPage(*font.renderer, size);
  int n = 0;
  for (auto _ : state) {
    if (cache == Cache::kCold) font.renderer->FreeMemory(0);
    // A size off by a hair each page: same edges, new masks.
    DrawPage(*font.renderer, cache == Cache::kEdgesOnly ? size + 0.001 * (++n % 2) : size);
  }
  state.SetItemsProcessed(state.iterations() * 60 * 82);
}

void BM_TextPageWarm(benchmark::State& s) { TextPage(s, Cache::kWarm); }
void BM_TextPageEdgesOnly(benchmark::State& s) { TextPage(s, Cache::kEdgesOnly); }
void BM_TextPageCold(benchmark::State& s) { TextPage(s, Cache::kCold); }
BENCHMARK(BM_TextPageWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextPageEdgesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextPageCold)->Unit(benchmark::kMillisecond);

void BM_LoadSubstituteFont(benchmark::State& state) {
  for (auto _ : state) {
    Font font(nullptr);
    benchmark::DoNotOptimize(font.renderer->IsValid());
  }
}
BENCHMARK(BM_LoadSubstituteFont)->Unit(benchmark::kMillisecond);

}  // namespace
