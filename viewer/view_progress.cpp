/*
 * Creates one indicator and hands it out twice: as the returned panel and through the callback
 * pointer.
 */
#include "viewer/view_progress.h"

#include "controls/progress_indicator.h"

GCPanel* MakeViewProgressIndicator(GWindow* parent, ProgressCallback** callback) {
  auto* indicator = new GCProgressIndicator(0, 0, 0, 0, parent, 0);
  if (indicator == nullptr) return nullptr;
  indicator->SetMargins(Rect{2, 2, 37, 2});
  *callback = indicator;
  return indicator;
}
