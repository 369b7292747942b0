/*
 * Draws a control as nested one-pixel rings around a filled face. Create copies the scheme colours
 * into the fields; Paint fills the face, held back from the edge by FaceInset, and then calls
 * DrawFrames, which asks BevelColours for the light and dark colour of each bevel. Kinds and
 * widths are read afresh at each paint, so a derived class can change them just before painting.
 */
#include "controls/bevel_control.h"

#include "controls/window_class_names.h"
#include "toolkit/scheme.h"

LUMENO_EMPTY_MESSAGE_MAP(GBevelControl, GControl)
LUMENO_DEFINE_WINDOW_CLASS_NAME(GBevelControl, kClassNameGBevelControl)

namespace {

constexpr COLORREF kForeground = 0x090909;
constexpr COLORREF kPlaceholderBackground = 0x80AA90;

}  // namespace

GBevelControl::GBevelControl(int x, int y, int width, int height, GWindow* parent, int tabIndex,
                             std::int32_t styleFlags)
    : GControl(x, y, width, height, parent, kForeground, kPlaceholderBackground, tabIndex,
               styleFlags) {}

int GBevelControl::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  // ReadScheme fills the fields through these pointers, so a colour set before Create is replaced
  // here.
  const SchemeSlot slots[] = {
      {scheme_index::kBtnFace, &backgroundColor_}, {scheme_index::kBtnShadow, &shadowColor_},
      {scheme_index::kBtnFace, &faceColor_},       {scheme_index::kBtnHighlight, &frameLightColor_},
      {scheme_index::k3DDkShadow, &frameColor_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

// Adds up ring thickness. Two bevels of width 2 and a single frame give 2 + 2 + 1 = 5, so Paint
// fills a 60 x 22 control from (5, 5) with 50 x 12 pixels.
int GBevelControl::FaceInset() const {
  int d = 0;
  if (innerKind_ != kBevelNone) d += bevelWidth_;
  if (outerKind_ != kBevelNone) d += bevelWidth_;
  if (frameKind_ == kFrameSingle) d += 1;
  if (frameKind_ == kFrameLines) d += frameLines_;
  return d;
}

int GBevelControl::Paint() {
  if (device_ == nullptr || !EnsureDrawingColor()) return 0;
  const int d = FaceInset();
  drawingColor_->SetColorRef(backgroundColor_);
  device_->SetFillColor(*drawingColor_);
  if (device_->FillRect(Rect{d, d, size_.x - 2 * d, size_.y - 2 * d}) == 0) return 0;
  DrawFrames();
  return 1;
}

void GBevelControl::BevelColours(std::int32_t kind, bool inner, COLORREF* light,
                                 COLORREF* dark) const {
  if (styleFlags_ == kLookFlat) {
    // Flat: the outer bevel becomes a frame, the inner one disappears into the face.
    *light = *dark = inner ? backgroundColor_ : frameColor_;
    return;
  }
  // Without four colours both bevels share one pair. A lowered bevel is the raised one with its
  // two colours swapped.
  COLORREF face = faceColor_, shadow = shadowColor_;
  if (fourColour_ != 0) {
    face = inner ? innerLight_ : outerLight_;
    shadow = inner ? innerShadow_ : outerShadow_;
  }
  switch (kind) {
    case kBevelLowered:
      *light = shadow, *dark = face;
      break;
    case kBevelFlatShadow:
      *light = *dark = shadow;
      break;
    case kBevelFlatFace:
      *light = *dark = face;
      break;
    default:  // raised, and any kind nobody uses
      *light = face, *dark = shadow;
      break;
  }
}

int GBevelControl::DrawFrames() {
  if (device_ == nullptr || !EnsureDrawingColor()) return 1;
  const int w = size_.x, h = size_.y;
  int n = 0;
  // n runs on through the frame and both bevels, so each call lands one pixel further in. At 60 x
  // 22 the first ring goes from (0, 0) to (59, 21), the second from (1, 1) to (58, 20).
  auto ring = [&](COLORREF light, COLORREF dark) {
    DrawBevel(light, dark, Point(n, n), Point(w - 1 - n, h - 1 - n));
    ++n;
  };
  if (styleFlags_ != kLookFlat) {
    if (frameKind_ == kFrameLines)
      for (int i = 0; i < frameLines_; ++i) ring(frameLightColor_, frameColor_);
    else if (frameKind_ == kFrameSingle)
      ring(frameColor_, frameColor_);
  } else if (frameKind_ != kFrameNone) {
    ring(frameColor_, frameColor_);
  }
  COLORREF light = 0, dark = 0;
  if (outerKind_ != kBevelNone) {
    BevelColours(outerKind_, false, &light, &dark);
    for (int i = 0; i < bevelWidth_; ++i) ring(light, dark);
  }
  if (innerKind_ != kBevelNone) {
    BevelColours(innerKind_, true, &light, &dark);
    for (int i = 0; i < bevelWidth_; ++i) ring(light, dark);
  }
  return 1;
}
