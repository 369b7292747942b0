// The document view's paging: the four page buttons (and their Ctrl keys),
// the page field and the Go To Page dialog; and the place the view stands
// at, which the controller keeps.
#include "controls/edit.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_view.h"

namespace {

constexpr double kKeepZoom = -1.0;

bool HasOpenDocument(DocumentController* controller) {
  return controller != nullptr && controller->IsOpen() != 0;
}

}  // namespace

int LumenoView::FirstPage() {
  if (!HasOpenDocument(controller_) || controller_->CurrentPage() == 1) return 1;
  GoTo(1, kKeepZoom, 0);
  return UpdateLayout();
}

int LumenoView::PreviousPage() {
  if (!HasOpenDocument(controller_) || controller_->CurrentPage() == 1) return 1;
  GoTo(kPreviousPage, kKeepZoom, 0);
  return UpdateLayout();
}

int LumenoView::NextPage() {
  if (!HasOpenDocument(controller_) || controller_->CurrentPage() == controller_->PageCount())
    return 1;
  GoTo(kNextPage, kKeepZoom, 0);
  return UpdateLayout();
}

int LumenoView::LastPage() {
  if (!HasOpenDocument(controller_) || controller_->CurrentPage() == controller_->PageCount())
    return 1;
  GoTo(kLastPage, kKeepZoom, 0);
  return UpdateLayout();
}

int LumenoView::OnPageFieldEnter() {
  if (HasOpenDocument(controller_) && pageField_ != nullptr) {
    // A typed number names a page: one below 0 is refused like 0, rather
    // than taken for GoTo's "last", "next" or "previous".
    int n = pageField_->GetText().ToInt(10);
    if (n < 0) n = 0;
    GoTo(n, kKeepZoom, 0);
  }
  return UpdateLayout();
}

int LumenoView::ShowGoToPage() {
  if (!HasOpenDocument(controller_) || gotoPageDialog_ == nullptr) return 1;
  const int count = controller_->PageCount();
  gotoPageDialog_->SetPageCount(count);
  if (gotoPageDialog_->ShowModalRestoringFocus() != GDialog::kResultOk) return 0;
  const int page = gotoPageDialog_->PageFieldValue();
  // No digits in the zoom field keep the zoom; a percentage is held within
  // 25% to 400%.
  const double zoom = gotoPageDialog_->ChosenZoom();
  if (page <= 0 || page > count) return 1;
  GoTo(page, zoom, -1);
  return UpdateLayout();
}

// ---- the view's place ----

void LumenoView::TellScrollPosition() {
  // Before a document is open the controller has no place to keep; while a
  // page renders, the render decides where its page will stand.
  if (controller_ != nullptr && controller_->IsOpen() != 0 && !controller_->IsRendering())
    controller_->SetScroll(Point(visible_.x, visible_.y));
}

int LumenoView::ScrollX(int* dx) {
  const int scrolled = GScrollView::ScrollX(dx);
  TellScrollPosition();
  return scrolled;
}

int LumenoView::ScrollY(int* dy) {
  const int scrolled = GScrollView::ScrollY(dy);
  TellScrollPosition();
  return scrolled;
}
