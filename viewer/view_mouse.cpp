// The document view's stylus on the page, by mouse mode: panning (with a
// link test at every release), zooming into a dragged box (a tap zooms by a
// step), and selecting the text in a dragged box. The boxes are drawn by
// inversion, with the page scrolling when the stylus comes near an edge.
#include <algorithm>
#include <cstdlib>

#include "controls/popup.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_view.h"

namespace {

// The autoscroll's margin inside the view area's edges.
constexpr int kScrollMargin = 40;
// A box smaller than this both ways is a tap.
constexpr double kTapSize = 10.0;
constexpr double kTapZoomIn = 1.25;
constexpr double kTapZoomOut = 0.8;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;

// How far a point lies beyond the margin at either end of [start, start +
// length): positive past the far end, negative before the near one.
int IntoMargin(int v, int start, int length) {
  if (v > start + length - kScrollMargin) return v - (start + length - kScrollMargin);
  if (v < start + kScrollMargin) return v - start - kScrollMargin;
  return 0;
}

}  // namespace

Point LumenoView::ContentPoint(int x, int y) const {
  return Point(visible_.x + x - page_.x, visible_.y + y - page_.y);
}

void LumenoView::ReleaseStylus() {
  // The capture may have gone to another window (a menu) meanwhile: that
  // one keeps it.
  if (GetCapture() == handle_) SetCapture(0);
}

void LumenoView::DrawRubberBand() {
  if (AcquireDC() != 1) return;
  DrawFocusFrame(rubberBand_);
  ReleaseDC();
}

int LumenoView::OnLButtonDown(WPARAM wparam, LPARAM lparam) {
  // A note being moved or resized goes where the stylus comes down.
  if (IsDragging()) return GScrollView::OnButtonDown(wparam, lparam);
  if (SetCapture(1) != 1) return 0;
  GBaseView::OnLButtonDown();
  lastPointX_ = GET_X_LPARAM(lparam);
  lastPointY_ = GET_Y_LPARAM(lparam);
  dragging_ = -1;
  if (mouseMode_ == kModeZoomBox || mouseMode_ == kModeSelect) {
    rubberBand_ = Rect{lastPointX_, lastPointY_, 0, 0};
    DrawRubberBand();
  }
  return 1;
}

int LumenoView::OnMouseMove(WPARAM wparam, LPARAM lparam) {
  GAnnotView::OnDragMouseMove(wparam, lparam);
  if (dragging_ == 0) return 1;
  const int x = GET_X_LPARAM(lparam);
  const int y = GET_Y_LPARAM(lparam);
  if (mouseMode_ == kModePan) {
    // The page follows the stylus.
    int dx = lastPointX_ - x, dy = lastPointY_ - y;
    ScrollBy(&dx, &dy);
    lastPointX_ = x;
    lastPointY_ = y;
    return 1;
  }
  const Rect& area = viewArea_;
  int dx = IntoMargin(x, area.x, area.width);
  int dy = IntoMargin(y, area.y, area.height);
  DrawRubberBand();
  ScrollBy(&dx, &dy);
  // The band is drawn on what the scroll showed, so that drawing it again
  // takes it off.
  if (dx != 0 || dy != 0) Update();
  // The start corner stays on its point of the page.
  lastPointX_ -= dx;
  lastPointY_ -= dy;
  rubberBand_ = Rect{lastPointX_, lastPointY_, x - lastPointX_, y - lastPointY_};
  DrawRubberBand();
  return 1;
}

int LumenoView::OnLButtonUp(WPARAM wparam, LPARAM lparam) {
  return EndStylusDrag(wparam, lparam, true);
}

int LumenoView::OnCaptureChanged(WPARAM wparam, LPARAM lparam) {
  return EndStylusDrag(wparam, lparam, false);
}

int LumenoView::EndStylusDrag(WPARAM wparam, LPARAM lparam, bool link) {
  // A note's move or resize ends first.
  if (IsDragging()) GAnnotView::OnDragButtonDown();
  if (dragging_ != 0) {
    dragging_ = 0;
    switch (mouseMode_) {
      case kModePan:
        ReleaseStylus();
        if (!link) break;
        lastPointX_ = GET_X_LPARAM(lparam);
        lastPointY_ = GET_Y_LPARAM(lparam);
        if (document_ == nullptr) return 1;
        {
          // Every release, after a tap or a drag, follows a link under it.
          const Point p = ContentPoint(lastPointX_, lastPointY_);
          if (document_->LinkAt(p.x, p.y) != 0) return UpdateLayout();
        }
        break;
      case kModeZoomBox:
        DrawRubberBand();
        ZoomToBox(rubberBand_, (wparam & MK_CONTROL) != 0 ? 0 : -1);
        break;
      case kModeSelect:
        DrawRubberBand();
        SelectInBox(rubberBand_);
        break;
      default:
        break;
    }
  }
  ReleaseStylus();
  return 1;
}

int LumenoView::ZoomToBox(const Rect& box, std::int16_t zoomIn) {
  zoomCentreX_ = 0;
  zoomCentreY_ = 0;
  const double bw = std::abs(box.width), bh = std::abs(box.height);
  const double current = document_ != nullptr ? document_->GetZoom() : 1.0;
  double zoom;
  if (bw < kTapSize && bh < kTapSize) {
    zoom = current * (zoomIn != 0 ? kTapZoomIn : kTapZoomOut);
  } else {
    const double sx = visible_.width / bw, sy = visible_.height / bh;
    zoom = current * (sx < sy ? sx : sy);
    // The box's centre (halves rounded down, signs kept) in content
    // coordinates; the Ctrl key makes no difference here.
    zoomCentreX_ = box.x + (box.width >> 1) + visible_.x - page_.x;
    zoomCentreY_ = box.y + (box.height >> 1) + visible_.y - page_.y;
  }
  if (zoom > kMaxZoom) zoom = kMaxZoom;
  if (zoom < kMinZoom) zoom = kMinZoom;
  SetZoom(zoom, -1);
  mouseMode_ = kModePan;
  UpdateCommands();
  return 1;
}

int LumenoView::SelectInBox(const Rect& box) {
  Rect r = box;
  if (r.width < 0) {
    r.x += r.width;
    r.width = -r.width;
  }
  if (r.height < 0) {
    r.y += r.height;
    r.height = -r.height;
  }
  const Point corner = ContentPoint(r.x, r.y);
  int result = 1;
  if (controller_ != nullptr)
    result = controller_->SelectText(corner.x, corner.y, corner.x + r.width, corner.y + r.height);
  mouseMode_ = kModePan;
  UpdateCommands();
  Invalidate(1);
  Update();
  return result;
}

int LumenoView::ZoomBox() {
  mouseMode_ = mouseMode_ == kModeZoomBox ? kModePan : kModeZoomBox;
  UpdateCommands();
  return 1;
}

int LumenoView::SelectText() {
  mouseMode_ = mouseMode_ == kModeSelect ? kModePan : kModeSelect;
  UpdateCommands();
  return 1;
}
