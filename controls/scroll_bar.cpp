/*
 * Turns presses on a track, two arrows and a thumb into scroll messages for a target, and places
 * the thumb by the position set in answer. The input handlers do not move the thumb themselves;
 * SetPosition does, through MoveThumb. GCScrollBar maps units to pixels in SetRange and
 * SetPosition, and pixels back to units in ConvertDelta. The parts must exist before Layout, and
 * the target must be set before input arrives, or these calls answer kStatusInvalid.
 */
#include "controls/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "controls/window_class_names.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GCBaseScrollBar, GControl)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GCBaseScrollBar::OnLButtonDown)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &GCBaseScrollBar::OnLButtonUp)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCBaseScrollBar, kClassNameGCBaseScrollBar)

LUMENO_EMPTY_MESSAGE_MAP(GCScrollBar, GCBaseScrollBar)
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCScrollBar, kClassNameGCScrollBar)

namespace {

constexpr COLORREF kForeground = 0x090909;
constexpr COLORREF kPlaceholderBackground = 0x80AA90;

}  // namespace

// ---------------------------------------------------------------------------
// GCBaseScrollBar

GCBaseScrollBar::GCBaseScrollBar(int x, int y, int width, int height, GWindow* parent, int tabIndex,
                                 std::int32_t styleFlags)
    : GControl(x, y, width, height, parent, kForeground, kPlaceholderBackground, tabIndex,
               styleFlags) {}

// The arrows and the thumb are the bar's own windows and go with it.
GCBaseScrollBar::~GCBaseScrollBar() = default;

int GCBaseScrollBar::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kScrollBar, &backgroundColor_},
      {scheme_index::kWindow, &flatTrackColour_},
      {scheme_index::kWindowText, &flatFrameColour_},
      {scheme_index::kArrowSize, &arrowSize_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

// May be called again: parts that exist are kept and only missing ones are tried. It answers 1
// even when a part could not be made; that shows later, as Layout's kStatusInvalid.
int GCBaseScrollBar::CreateParts() {
  GApplication* app = GetApplication();
  if (app == nullptr) return kStatusInvalid;
  // The arrows get their real direction and picture from Layout.
  for (GCScrollButton** arrow : {&secondArrow_, &firstArrow_}) {
    if (*arrow != nullptr) continue;
    auto* made = new GCScrollButton(0, 0, 0, 0, this, kScrollUp, 0);
    if (made == nullptr) continue;
    if (app->CreateWindow(made) == 1) {
      // ArrowClicked is virtual, so the arrows of a GCScrollBar reach its own override through
      // this pointer to the base's method.
      made->SetOnClick(GCallback::Of<&GCBaseScrollBar::ArrowClicked>(this));
      *arrow = made;
    } else {
      DeleteWindow(made);
    }
  }
  if (thumb_ == nullptr) {
    auto* made = new GCScrollSlider(0, 0, 0, 0, this, 0, -1);
    if (made != nullptr) {
      if (app->CreateWindow(made) == 1) {
        made->SetOnDrag(GCallback::Of<&GCBaseScrollBar::ThumbDragged>(this));
        thumb_ = made;
      } else {
        DeleteWindow(made);
      }
    }
  }
  return 1;
}

// With width 200, height 15, arrows of 15 and a thumb of 50, a horizontal track is 170 long, the
// thumb's left edge runs from 15 to 135, and its largest offset is 120.
int GCBaseScrollBar::Layout(int horizontal, int x, int y, int width, int height, int thumbLength) {
  if (firstArrow_ == nullptr || secondArrow_ == nullptr || thumb_ == nullptr) return kStatusInvalid;
  const int length = std::max(thumbLength, kMinThumbLength);
  const std::int64_t barLength = horizontal != 0 ? width : height;
  if (barLength < static_cast<std::int64_t>(length) + 2 * static_cast<std::int64_t>(arrowSize_))
    return 0;
  const int placed = SetBounds(x, y, width, height);
  if (placed != 1) return placed;
  const int a = arrowSize_;
  int track = 0;
  if (horizontal != 0) {
    firstArrow_->SetDirectionAndBounds(0, 0, a, height, static_cast<int>(kScrollLeft));
    secondArrow_->SetDirectionAndBounds(width - a, 0, a, height, static_cast<int>(kScrollRight));
    thumb_->SetBounds(a, 0, length, height);
    thumbMinX_ = a, thumbMaxX_ = width - a - length;
    thumbMinY_ = thumbMaxY_ = 0;
    thickness_ = height;
    track = width - 2 * a;
  } else {
    firstArrow_->SetDirectionAndBounds(0, 0, width, a, static_cast<int>(kScrollUp));
    secondArrow_->SetDirectionAndBounds(0, height - a, width, a, static_cast<int>(kScrollDown));
    thumb_->SetBounds(0, a, width, length);
    thumbMinX_ = thumbMaxX_ = 0;
    thumbMinY_ = a, thumbMaxY_ = height - a - length;
    thickness_ = width;
    track = height - 2 * a;
  }
  maxThumbOffset_ = track - length;
  trackLength_ = track;
  // The thumb was just put against the first arrow, so its offset restarts at 0 and the caller has
  // to set the position again after a layout.
  thumbOffset_ = 0;
  thumbLength_ = length;
  thumb_->SetGripUpright(horizontal != 0 ? -1 : 0);
  horizontal_ = horizontal != 0 ? -1 : 0;
  barSize_ = Point(width, height);
  return 1;
}

int GCBaseScrollBar::MoveThumb(int offset) {
  offset = std::clamp(offset, 0, std::max(maxThumbOffset_, 0));
  if (offset == thumbOffset_) return 1;
  if (thumb_ == nullptr) return kStatusInvalid;
  const Point to = horizontal_ != 0 ? Point(offset + arrowSize_, 0) : Point(0, offset + arrowSize_);
  const int moved = thumb_->MoveTo(to);
  if (moved != 1) return moved;
  // Stored only after the move succeeded, so that the offset keeps matching where the thumb is.
  thumbOffset_ = offset;
  return 1;
}

int GCBaseScrollBar::OnLButtonDown(WPARAM, LPARAM lparam) {
  if (scrollTarget_ == nullptr) return kStatusInvalid;
  const int x = GET_X_LPARAM(lparam);
  const int y = GET_Y_LPARAM(lparam);
  // The thumb's near edge in the bar's coordinates. At offset 40 with arrows of 15 it is 55: a
  // press at 30 pages back, one at 120 pages forward.
  const int edge = thumbOffset_ + arrowSize_;
  WPARAM direction;
  if (horizontal_ != 0)
    direction = x < edge ? kScrollLeft : kScrollRight;
  else
    direction = y < edge ? kScrollUp : kScrollDown;
  return PostDelayed(scrollTarget_, GM_PAGESCROLL, direction, 0);
}

int GCBaseScrollBar::ArrowClicked(WPARAM, int direction) {
  if (scrollTarget_ == nullptr) return kStatusInvalid;
  return PostDelayed(scrollTarget_, GM_PIXELSCROLL, static_cast<WPARAM>(direction), 1);
}

int GCBaseScrollBar::ThumbDragged(WPARAM, int dx, int dy) {
  if (scrollTarget_ == nullptr) return kStatusInvalid;
  // Where the dragged thumb's top-left corner would be, in the bar.
  Point p(dx, dy);
  const int mapped = MapPointFrom(thumb_, &p);
  if (mapped != 1) return mapped;
  // One pixel of overshoot asks for a little more than the rest of the track;
  // the owner's position clamps it.
  if (p.x < thumbMinX_) p.x = thumbMinX_ - 1;
  if (p.x > thumbMaxX_) p.x = thumbMaxX_ + 1;
  if (p.y < thumbMinY_) p.y = thumbMinY_ - 1;
  if (p.y > thumbMaxY_) p.y = thumbMaxY_ + 1;
  const int now = thumbOffset_ + arrowSize_;
  const int at = horizontal_ != 0 ? p.x : p.y;
  if (at == now) return 1;
  WPARAM direction;
  int amount;
  if (at < now) {
    direction = horizontal_ != 0 ? kScrollLeft : kScrollUp;
    amount = now - at;
  } else {
    direction = horizontal_ != 0 ? kScrollRight : kScrollDown;
    amount = at - now;
  }
  amount = ConvertDelta(amount);
  // A drag too small for one unit sends nothing. The offset has not changed either, so a later,
  // longer drag is still measured from the same place.
  if (amount == 0) return 1;
  return SendMessage(scrollTarget_, GM_PIXELSCROLL, direction, amount);
}

int GCBaseScrollBar::Paint() {
  if (device_ == nullptr || device_->IsAttached() == 0 || !EnsureDrawingColor()) return 1;
  const bool flat = styleFlags_ == kLookFlat;
  if (flat) backgroundColor_ = flatTrackColour_;
  const int c = flat ? 1 : 0;
  drawingColor_->SetColorRef(backgroundColor_);
  device_->SetFillColor(*drawingColor_);
  device_->FillRect(Rect{c, c, size_.x - c, size_.y - c});
  if (!flat) return 1;
  return DrawBevel(flatFrameColour_, flatFrameColour_, Point(0, 0),
                   Point(size_.x - 1, size_.y - 1));
}

// ---------------------------------------------------------------------------
// GCScrollBar

GCScrollBar::GCScrollBar(int x, int y, int width, int height, GWindow* parent, int tabIndex)
    : GCBaseScrollBar(x, y, width, height, parent, tabIndex, kLookBevelled) {}

int GCScrollBar::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GCBaseScrollBar::Create(scheme) != 1) return 0;
  InvokeOnCreate();
  return 1;
}

int GCScrollBar::ArrowClicked(WPARAM, int direction) {
  if (scrollTarget_ == nullptr) return kStatusInvalid;
  return PostDelayed(scrollTarget_, GM_PIXELSCROLL, static_cast<WPARAM>(direction),
                     static_cast<LPARAM>(arrowStep_));
}

int GCScrollBar::ConvertDelta(int pixels) {
  // No thumb laid out yet: nothing to convert.
  if (thumbLength_ < 1) return 0;
  // One thumb length stands for one page. With a page of 250 and a thumb of 43, a drag of 4 pixels
  // is 23.26 units, so 23. The product is formed in double, where it cannot overflow an int.
  const double units = static_cast<double>(page_) * pixels / thumbLength_;
  const double rounded = units < 0 ? std::ceil(units - 0.5) : std::floor(units + 0.5);
  return static_cast<int>(std::clamp(rounded, -2147483647.0, 2147483647.0));
}

int GCScrollBar::SetRange(int horizontal, int x, int y, int width, int height, int range,
                          int position, int page) {
  if (range < 1 || width < 1 || height < 1 || page < 1) return kStatusInvalid;
  // Everything visible: the owner hides the bar. A position past the end
  // alone is no reason: it is clamped below.
  if (range < page) return 0;
  const std::int64_t track =
      static_cast<std::int64_t>(horizontal != 0 ? width : height) - 2 * std::int64_t{arrowSize_};
  range_ = range;
  page_ = page;
  // Layout puts the thumb at the start, so the position has to restart at 0 too. With the old one
  // left here, SetPosition would take an equal position for no change and leave the thumb at the
  // start.
  position_ = 0;
  const double length = static_cast<double>(page) / range * static_cast<double>(track);
  // With a track of 170, range 1000 and page 250 the length is 42.5, so the thumb is 43. When page
  // equals range it is 171, one more than fits, and Layout answers 0. The clamp keeps the cast
  // within int.
  const int thumbLength = static_cast<int>(std::clamp(std::trunc(length), -1e9, 1e9)) + 1;
  if (Layout(horizontal, x, y, width, height, thumbLength) != 1) return 0;
  // Each call that lays the bar out puts the step back to the default, so SetStep has to come
  // after SetRange.
  arrowStep_ = kDefaultArrowStep;
  return SetPosition(position);
}

int GCScrollBar::SetPosition(int position) {
  position = std::clamp(position, 0, std::max(range_ - page_, 0));
  // Also the way out before the first SetRange: with range_ 0 the clamp gives 0, which equals
  // position_, and the division by range_ below is not reached.
  if (position == position_) return 1;
  position_ = position;
  const double track = static_cast<double>(thumbLength_) + maxThumbOffset_;
  // In the same example position 500 puts the thumb at 85, and the last one, 750, at 127.5, cut to
  // 127, which is exactly maxThumbOffset_. Neighbouring positions can share a pixel, and then the
  // thumb is left alone.
  const int pixel = static_cast<int>(track / range_ * position);
  if (pixel != thumbOffset_) return MoveThumb(pixel);
  return 1;
}
