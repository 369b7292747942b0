/*
 * Stores what child controls have in common and makes their window in two steps. The constructor
 * only records parameters, look and colours; Create later makes the platform window and takes the
 * background from the scheme. The colour setters just store, so a new colour shows at the next
 * repaint, while SetStyleFlags repaints at once.
 */
#include "controls/control.h"

#include "controls/window_class_names.h"
#include "toolkit/scheme.h"

LUMENO_EMPTY_MESSAGE_MAP(GControl, GWindow)
LUMENO_DEFINE_WINDOW_CLASS_NAME(GControl, kClassNameGControl)

GControl::GControl(int x, int y, int width, int height, GWindow* parent, COLORREF foreground,
                   COLORREF background, int tabIndex, std::int32_t styleFlags)
    : styleFlags_(styleFlags), backgroundColor_(background), foregroundColor_(foreground) {
  SetTabIndex(tabIndex);
  SetCreateParams(x, y, width, height, parent);
}

GControl::~GControl() {
  cornerA_ = Point();
  cornerB_ = Point();
}

int GControl::SetCreateParams(int x, int y, int width, int height, GWindow* parent) {
  return GWindow::SetCreateParams(kStyle, 0, CS_VREDRAW | CS_HREDRAW, x, y, width, height, parent,
                                  nullptr, nullptr);
}

int GControl::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  // Tested before the base call, so without a scheme no window is made.
  if (scheme == nullptr) return kStatusInvalid;
  if (GWindow::Create(scheme) != 1) return 0;
  std::int32_t face = 0;
  if (scheme->Get(scheme_index::kBtnFace, &face) != 1) return 0;
  // The background given to the constructor ends here; a control that wants another has to set it
  // after Create.
  backgroundColor_ = static_cast<COLORREF>(face);
  InvokeOnCreate();
  return 1;
}

int GControl::EraseBackground() {
  if (device_ == nullptr || !EnsureDrawingColor()) return 0;
  drawingColor_->SetColorRef(backgroundColor_);
  device_->SetFillColor(*drawingColor_);
  return device_->FillRect(Rect{0, 0, size_.x, size_.y}) != 0 ? 1 : 0;
}

int GControl::SetStyleFlags(std::int32_t flags) {
  styleFlags_ = flags;
  Invalidate(TRUE);
  return Update();
}

int GControl::SetBackgroundColor(COLORREF color) {
  backgroundColor_ = color;
  return 1;
}

int GControl::SetForegroundColor(COLORREF color) {
  foregroundColor_ = color;
  return 1;
}
