// A gallery page of tkdemo: a toolbar of speed buttons, a scrolled area with
// both scroll bars, a scroll memo with wrapped text, a note with its icon,
// and bevel frames with static texts.
#pragma once

#include <memory>

#include "foundation/geometry.h"

class GWindow;

// Makes the page as a child window of `parent` at `area` (the parent's client
// coordinates), with all its controls. The caller owns the page: deleting it
// removes the page and every control on it. Null when a control could not be
// made (nothing is left behind then).
std::unique_ptr<GWindow> BuildBarsPage(GWindow* parent, const Rect& area);
