// The document view's zoom: SetZoom, which every zoom command goes
// through, the Zoom menu's presets and marks, Fit width and Fit page, and
// the zoom field.
#include <cmath>
#include <iterator>

#include "controls/edit.h"
#include "controls/popup.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_view.h"

namespace {

// The Zoom menu's presets in item order (items 0 to 8).
constexpr int kPresetPercents[] = {400, 300, 200, 150, 125, 100, 75, 50, 25};
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;

}  // namespace

void LumenoView::MarkZoomMenu(int percent) {
  ViewCommandId mark = ViewCommandId::kNone;
  for (int i = 0; i < static_cast<int>(std::size(kPresetPercents)); ++i)
    if (kPresetPercents[i] == percent)
      mark = static_cast<ViewCommandId>(static_cast<int>(ViewCommandId::kZoom400) + i);
  SetZoomMark(mark);
}

void LumenoView::SetZoomMark(ViewCommandId mark) {
  zoomMark_ = mark;
  UpdateCommands();
}

int LumenoView::SetZoom(double zoom, std::int16_t markMenu) {
  if (controller_ != nullptr && controller_->IsOpen() != 0) {
    BusyScope busy(this);
    controller_->SetZoom(zoom);
    BeginBusy();
    controller_->Rerender();
    EndBusy();
  }
  if (zoomCentreX_ == 0) zoomCentreX_ = visible_.x + visible_.width / 2;
  if (zoomCentreY_ == 0) zoomCentreY_ = visible_.y + visible_.height / 2;
  // The content still has the old zoom's size, so the point keeps its place
  // on the page.
  RequestCentre(content_.width != 0 ? static_cast<double>(zoomCentreX_) / content_.width : 0.0,
                content_.height != 0 ? static_cast<double>(zoomCentreY_) / content_.height : 0.0);
  const int result = UpdateStatus(markMenu);
  zoomCentreX_ = 0;
  zoomCentreY_ = 0;
  RequestCentre(0.0, 0.0);
  return result;
}

int LumenoView::ZoomPreset(int, int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kPresetPercents))) return 0;
  return SetZoom(kPresetPercents[index] / 100.0, -1);
}

int LumenoView::OnZoomFieldEnter() {
  double zoom = 0.0;
  if (zoomField_ != nullptr) zoom = zoomField_->GetText().ToDouble() * 0.01;
  // What is no number ("x", nothing) counts as the smallest zoom.
  if (!(zoom >= kMinZoom)) zoom = kMinZoom;
  if (zoom > kMaxZoom) zoom = kMaxZoom;
  return SetZoom(zoom, -1);
}

namespace {

enum class Fit { kWidth, kPage };

int FitTo(LumenoView& view, Fit fit) {
  view.SetZoomMark(fit == Fit::kWidth ? ViewCommandId::kFitWidth : ViewCommandId::kFitPage);
  DocumentController* controller = view.Controller();
  if (controller == nullptr || controller->IsOpen() == 0) return 0;
  Point page, room;
  // Without a page size (no page, no box, a box that rounds to nothing)
  // there is nothing to fit: the zoom stays.
  if (controller->GetPageRect(&page) != 1 || page.x <= 0 || page.y <= 0) return 0;
  view.GetFitSize(&room);
  double zoom = static_cast<double>(room.x) / page.x;
  if (fit == Fit::kPage) zoom = std::fmin(zoom, static_cast<double>(room.y) / page.y);
  if (!(zoom > 0.0) || !std::isfinite(zoom)) return 0;
  return view.SetZoom(zoom, 0);
}

}  // namespace

int LumenoView::FitWidth() { return FitTo(*this, Fit::kWidth); }
int LumenoView::FitPage() { return FitTo(*this, Fit::kPage); }
