/*
 * Gets the visible rectangle by a dynamic cast across from the window to the View interface; a
 * null window fails it too.
 */
#include "viewer/toolkit_pending.h"

#include "toolkit/window.h"

namespace toolkit_pending {

bool VisibleRectOf(GWindow* window, Rect* out) {
  auto* view = dynamic_cast<View*>(window);
  if (view == nullptr || out == nullptr) return false;
  view->GetVisibleRect(*out);
  return true;
}

}  // namespace toolkit_pending
