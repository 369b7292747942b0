// The document controller paging through a document as the viewer does:
// open and page 1 at 100%, twenty page turns, then page 1 at 200%, 400% and
// 50%. One run per process (bench/controller_compare.py runs it several
// times and measures the process's peak memory); it prints the wall time of
// each stage in milliseconds.
//
//   bench_controller FILE [FONTS_DIR]
#include <chrono>
#include <cstdio>
#include <string>

#include "foundation/string.h"
#include "viewer/document_controller.h"
#include "viewer/engine_start.h"

namespace {

String Wide(const std::string& text) {
  std::u16string wide(text.begin(), text.end());
  return String(wide.c_str(), -1, 0);
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: bench_controller FILE [FONTS_DIR]\n");
    return 1;
  }
  std::string fonts = argc == 3 ? argv[2] : "";
#ifdef LUMENO_FONTS_DIR
  if (fonts.empty()) fonts = LUMENO_FONTS_DIR;
#endif
  if (!fonts.empty() && fonts.back() != '/') fonts += '/';
  StartDocumentEngine(Wide(fonts));

  DocumentController controller;
  bool ok = true;
  const Clock::time_point start = Clock::now();

  Clock::time_point t = Clock::now();
  ok = ok && controller.Open(Wide(argv[1])) == 1;
  ok = ok && controller.GoToPage(1, 0) == 1 && controller.LastRenderResult() == 1;
  const double open = Milliseconds(t);

  t = Clock::now();
  for (int i = 0; i < 20 && ok; ++i) {
    ok = controller.NextPage() == 1 && controller.LastRenderResult() == 1;
  }
  const double turns = Milliseconds(t);

  double zooms[3] = {};
  const double zoom[3] = {2.0, 4.0, 0.5};
  for (int i = 0; i < 3 && ok; ++i) {
    t = Clock::now();
    controller.SetZoom(zoom[i]);
    if (i == 0) {
      ok = controller.GoToPage(1, 0) == 1 && controller.LastRenderResult() == 1;
    } else {
      ok = controller.Rerender() == 1;
    }
    zooms[i] = Milliseconds(t);
  }
  const double total = Milliseconds(start);
  if (!ok) {
    std::fprintf(stderr, "bench_controller: %s did not render throughout\n", argv[1]);
    return 2;
  }
  std::printf("open_page1 %.3f\nturns %.3f\nzoom_200 %.3f\nzoom_400 %.3f\nzoom_50 %.3f\n"
              "total %.3f\n",
              open, turns, zooms[0], zooms[1], zooms[2], total);
  return 0;
}
