/*
 * Turns taps, keys and thumb drags into whole steps along a groove. CreateThumb must come first
 * and SetSteps second, since SetSteps works out the first thumb pixel and the step width that the
 * other methods use. Input then goes through StepBy to SetPosition, which moves the thumb window,
 * stores the new position and calls the owner. Position and thumb pixel change together, and only
 * after the window has moved, so a failed move leaves the old state whole.
 */
#include "controls/slider.h"

#include <algorithm>
#include <cstdint>

#include "controls/window_class_names.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GCSlider, GControl)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GCSlider::OnLButtonDown)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &GCSlider::OnLButtonUp)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GCSlider::OnKeyDown)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &GCSlider::OnSetFocus)
LUMENO_ON_MESSAGE(WM_KILLFOCUS, &GCSlider::OnKillFocus)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCSlider, kClassNameGCSlider)

namespace {

constexpr COLORREF kForeground = 0x090909;
// Placeholder colours stay in use until Create has read the scheme.
constexpr COLORREF kPlaceholderBackground = 0x80AA90;
constexpr COLORREF kPlaceholderTicks = 0xFFFFFF;
// Direction codes that StepBy takes; it ignores other values.
constexpr int kLeft = 2;
constexpr int kRight = 4;

}  // namespace

GCSlider::GCSlider(int x, int y, int width, int height, GWindow* parent, int tabIndex,
                   std::int32_t styleFlags)
    : GControl(x, y, width, height, parent, kForeground, kPlaceholderBackground, tabIndex,
               styleFlags) {
  foregroundColor_ = kPlaceholderTicks;
}

// The thumb is the slider's own window and goes with it.
GCSlider::~GCSlider() { onChange_.Clear(); }

int GCSlider::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kBtnFace, &backgroundColor_},
      {scheme_index::kBtnHighlight, &highlight_},
      {scheme_index::kBtnShadow, &shadow_},
      {scheme_index::kBtnFace, &face_},
      {scheme_index::k3DDkShadow, &darkShadow_},
      {scheme_index::kBtnText, &foregroundColor_},
      {scheme_index::kSliderThumbWidth, &thumbWidth_},
      {scheme_index::kSliderThumbHeight, &thumbHeight_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

int GCSlider::CreateThumb() {
  GApplication* app = GetApplication();
  if (app == nullptr) return kStatusInvalid;
  // A second call keeps the existing thumb and its callback.
  if (thumb_ != nullptr) return 1;
  auto* thumb = new GCBaselSlider(0, 0, 0, 0, this, 0);
  if (thumb == nullptr) return 1;
  if (app->CreateWindow(thumb) == 1) {
    // The window starts with no size, and SetSteps gives it its bounds. The callback is set only
    // once the window exists.
    thumb->SetOnDrag(GCallback::Of<&GCSlider::ThumbDragged>(this));
    thumb_ = thumb;
  } else {
    DeleteWindow(thumb);
  }
  return 1;
}

int GCSlider::SetSteps(int x, int y, int width, int height, int maximum) {
  if (width < 1 || height < 1 || maximum < 1) return 0;
  if (thumb_ == nullptr) return kStatusInvalid;
  const int f = thumbWidth_;
  // Keeps half a thumb free at each end and takes off the thumb's own width. For width 170, thumb
  // 15 and maximum 4: usable is 170 - 14 - 15 = 141, step 35, start 7 + 1 / 2 = 7, so the thumb
  // stands at 7, 42, 77, 112 or 147.
  const int usable = width - (f & ~1) - f;
  // No room for the thumb to travel: refused before anything changes.
  if (width < f + 1 || usable < 0) return 0;
  const int step = usable / maximum;
  const int start = f / 2 + (usable - maximum * step) / 2;
  // Moved before any field is stored, so a failing move leaves the old steps in force.
  const int moved = Move(x, y, width, height);
  if (moved != 1) return moved;
  step_ = step;
  start_ = start;
  maximumPosition_ = maximum;
  // Back to position 0 without calling onChange_; an owner that wants another position calls
  // SetPosition afterwards.
  position_ = 0;
  thumb_->SetBounds(start, kThumbTop, f, thumbHeight_);
  thumbMinX_ = 0;
  thumbMaxX_ = width - f;
  thumbMinY_ = thumbMaxY_ = 0;
  maximumThumbPixel_ = width - f;
  thumbPixel_ = start;
  // The groove and the ticks move with the layout.
  Invalidate(TRUE);
  return 1;
}

int GCSlider::SetPosition(int position) {
  // Compared before clamping: a step past either end still moves the thumb
  // to its place and tells the owner.
  if (position == position_) return 1;
  if (thumb_ == nullptr) return kStatusInvalid;
  // std::clamp needs its upper bound not below the lower one, hence the inner max. At position 4
  // of 4 a step right asks for 5, which passes the test above, becomes 4 again and still reaches
  // the callback.
  const int p = std::clamp(position, 0, std::max(maximumPosition_, 0));
  // Widened to 64 bits before multiplying, so that a large step times a large position cannot
  // overflow.
  const std::int64_t wanted = static_cast<std::int64_t>(start_) + std::int64_t{step_} * p;
  const int pixel = static_cast<int>(
      std::min<std::int64_t>(std::max<std::int64_t>(wanted, 0), maximumThumbPixel_));
  const int moved = thumb_->MoveTo(Point(pixel, kThumbTop));
  if (moved != 1) return moved;
  position_ = p;
  thumbPixel_ = pixel;
  // Called last, so an owner that asks for Position() here gets the new value.
  onChange_.Call(0, 0, 0);
  return 1;
}

int GCSlider::StepBy(int direction) {
  if (thumb_ == nullptr) return kStatusInvalid;
  if (direction == kLeft) return SetPosition(position_ - 1);
  if (direction == kRight) return SetPosition(position_ + 1);
  return 1;
}

int GCSlider::ThumbDragged(WPARAM, int dx, int dy) {
  if (thumb_ == nullptr) return kStatusInvalid;
  Point p(dx, dy);
  // The report is the pointer's offset from the press point. Mapped from the thumb's coordinates
  // to the slider's, it is where the thumb's left edge would be if it followed the pointer freely.
  const int mapped = MapPointFrom(thumb_, &p);
  if (mapped != 1) return mapped;
  const int x = std::clamp(p.x, thumbMinX_, std::max(thumbMinX_, thumbMaxX_));
  // Not yet a whole step away: the thumb stays.
  const std::int64_t d = static_cast<std::int64_t>(thumbPixel_) - x;
  // Squares compare distances without regard to sign. With the thumb at 42 and step 35, x = 76
  // does nothing and x = 77 steps right. One report moves at most one position, so a long pull
  // takes several.
  if (d * d < std::int64_t{step_} * step_) return 1;
  return StepBy(x < thumbPixel_ ? kLeft : kRight);
}

int GCSlider::OnLButtonDown(WPARAM, LPARAM lparam) {
  const int x = GET_X_LPARAM(lparam);
  // Compared with the thumb's left edge: with the thumb at 77, x = 76 steps left and 77 or more
  // steps right, also for a tap just below the thumb.
  StepBy(x < thumbPixel_ ? kLeft : kRight);
  SetFocus();
  return 0;
}

int GCSlider::OnKeyDown(WPARAM key, LPARAM lparam) {
  switch (static_cast<int>(key)) {
    // These keys belong to the parent, so the same message is redirected there. They count as
    // handled even when there is no parent to pass them to.
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
      if (GMessageContext* context = CurrentContext(); context != nullptr && parent_ != nullptr)
        context->Redirect(parent_, WM_KEYDOWN, key, lparam);
      return 1;
    case VK_PRIOR:
    case VK_LEFT:
      return StepBy(kLeft);
    case VK_NEXT:
    case VK_RIGHT:
      return StepBy(kRight);
    default:
      return 0;
  }
}

int GCSlider::OnSetFocus(WPARAM, LPARAM) {
  focus_ = -1;
  if (GMessageContext* context = CurrentContext(); context != nullptr && parent_ != nullptr)
    context->Redirect(parent_, GM_CHILDACTIVATED, 0, reinterpret_cast<LPARAM>(this));
  // No erase is needed: Paint draws the focus frame in either case, in the background colour when
  // the focus is gone.
  Invalidate(FALSE);
  return 1;
}

int GCSlider::OnKillFocus(WPARAM, LPARAM) {
  focus_ = 0;
  Invalidate(FALSE);
  return 1;
}

int GCSlider::Paint() {
  if (device_ == nullptr || device_->IsAttached() == 0) return 0;
  if (!EnsureDrawingColor()) return 0;
  device_->SetLineWidth(1.0);
  const int w = size_.x, h = size_.y;
  // The groove runs through the middle of the thumb's height: 15 high gives a = 7 and rows 6 to 9.
  const int a = thumbHeight_ / 2, s = start_;
  const bool flat = styleFlags_ == kLookFlat;
  // A sunken channel four pixels high.
  DrawBevel(flat ? darkShadow_ : shadow_, flat ? darkShadow_ : highlight_, Point(s, a - 1),
            Point(w - s, a + 2));
  DrawBevel(flat ? highlight_ : darkShadow_, flat ? highlight_ : face_, Point(s + 1, a),
            Point(w - s - 1, a + 1));
  drawingColor_->SetColorRef(foregroundColor_);
  device_->SetStrokeColor(*drawingColor_);
  for (int i = 0; i <= maximumPosition_; ++i) {
    // Ticks stand under the thumb's centre: with start 7, step 35 and thumb 15, position 1 has its
    // tick at 7 + 35 + 7 = 49.
    const int x = start_ + i * step_ + thumbWidth_ / 2;
    // Ticks that all fall on one column, or past the edge, are drawn once.
    if (x >= w || (i > 0 && step_ <= 0)) break;
    device_->Line(Point(x, thumbHeight_ + 2), Point(x, h - 2));
  }
  DrawDottedFrame(focus_ != 0 ? foregroundColor_ : backgroundColor_, Point(0, 0),
                  Point(w - 1, h - 1));
  return 1;
}
