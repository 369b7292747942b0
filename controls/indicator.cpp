/*
 * Draws a progress bar and its frame straight onto the control's device. Create reads the scheme
 * colours that Paint uses beside the bar's own, so it has to come first. Erasing the background
 * and setting a new value both end in Paint, which works everything out afresh from size_ and
 * value_.
 */
#include "controls/indicator.h"

#include <algorithm>

#include "controls/window_class_names.h"
#include "toolkit/scheme.h"

LUMENO_EMPTY_MESSAGE_MAP(GCIndicator, GControl)
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCIndicator, kClassNameGCIndicator)

GCIndicator::GCIndicator(int x, int y, int width, int height, GWindow* parent, COLORREF foreground,
                         COLORREF background, std::int32_t styleFlags)
    : GControl(x, y, width, height, parent, foreground, background, 0, styleFlags) {
  foregroundColor_ = kBarColor;
}

int GCIndicator::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kBtnFace, &backgroundColor_},
      {scheme_index::kWindowText, &frameColor_},
      {scheme_index::kBtnHighlight, &highlightColor_},
      {scheme_index::kBtnShadow, &shadowColor_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

int GCIndicator::Paint() {
  if (device_ == nullptr || device_->IsAttached() == 0) return 0;
  if (!EnsureDrawingColor()) return 0;
  const int w = size_.x, h = size_.y;
  // In 64 bits: a huge value must not overflow into a wrong bar. Outside 0
  // to 100 the bar stops at empty or full.
  const auto full = static_cast<std::int64_t>(w) * value_ / 100;
  const int fill = static_cast<int>(std::clamp<std::int64_t>(full, 0, std::max(w, 0)));
  drawingColor_->SetColorRef(foregroundColor_);
  device_->SetFillColor(*drawingColor_);
  if (fill > 0) device_->FillRect(Rect{1, 1, fill, h - 2});
  drawingColor_->SetColorRef(backgroundColor_);
  device_->SetFillColor(*drawingColor_);
  if (w - fill > 0) device_->FillRect(Rect{fill + 1, 1, w - fill, h - 2});
  // The frame goes last because the fills run over its right edge: with w 200 and value 25, fill
  // is 50, so the bar covers x 1 to 50 and the background 51 to 200, across the frame's column
  // 199.
  if (styleFlags_ == kLookFlat)
    DrawBevel(frameColor_, frameColor_, Point(0, 0), Point(w - 1, h - 1));
  else
    DrawBevel(shadowColor_, highlightColor_, Point(0, 0), Point(w - 1, h - 1));
  return 1;
}

void GCIndicator::SetValue(std::int32_t value) {
  if (value == value_) return;
  value_ = value;
  // Without a device the value is still kept, and the next paint shows it.
  if (AcquireDC() != 1) return;
  Paint();
  ReleaseDC();
}
