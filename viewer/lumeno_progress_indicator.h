// LumenoProgressIndicator: the document view's progress indicator, the
// toolkit's one with the viewer's margins (2 pixels around the bars, and on
// the right the room of the percent caption). The view makes it hidden; the
// document controller shows it while a page renders or prints.
#pragma once

#include <cstdint>

#include "controls/progress_indicator.h"

class LumenoProgressIndicator : public GCProgressIndicator {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // Left, top, right and bottom margins.
  static constexpr Rect kMargins{2, 2, 37, 2};

  LumenoProgressIndicator(int x, int y, int width, int height, GWindow* parent,
                          std::int32_t styleFlags);
};

extern const String kClassNameLumenoProgressIndicator;
