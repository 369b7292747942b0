// TEMPORARY stand-in for the one thing of the window toolkit that the
// document controller needs and the toolkit does not have yet: the view's
// visible rectangle (the document view base). Until then a view handed to
// SetView answers it through this interface; afterwards the controller asks
// the view base itself and nothing here remains.
#pragma once

#include "foundation/geometry.h"

class GWindow;

namespace toolkit_pending {

// What the controller needs of the view: its visible rectangle (x, y the
// scroll offsets, width and height the visible size in pixels).
class View {
 public:
  virtual ~View() = default;
  virtual void GetVisibleRect(Rect& out) = 0;
};

// The window's visible rectangle when it is such a view; false (out
// untouched) otherwise.
bool VisibleRectOf(GWindow* window, Rect* out);

}  // namespace toolkit_pending
