// Going from page to page, the zoom, and following links and destinations.
#include <cmath>
#include <cstdint>

#include "controls/base_view.h"
#include "pdf/document/pdf_action.h"
#include "pdf/document/pdf_destination.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_typed.h"
#include "viewer/document_controller.h"
#include "viewer/page_geometry.h"

namespace {

bool Given(double v) { return v != kPdfDestUnspecified; }

// A zoom from outside (a file, a bookmark, a fit computed from a size):
// usable only when it is a number above 0.
bool UsableZoom(double z) { return std::isfinite(z) && z > 0; }

}  // namespace

int DocumentController::GoToPage(int n, int force) {
  if (rendering_ || document_ == nullptr) return 0;
  const std::int32_t count = document_->PageCount();
  if (n < 1 || n > count) return 0;
  if (force == 0 && n == pageNumber_) return 1;

  if (currentPage_ != nullptr) {
    previousPage_ = static_cast<Ref<PdfPage>&&>(currentPage_);
    previousPageHeld_ = -1;
  }
  currentPage_.reset(document_->CachedPageAt(n));
  if (currentPage_ == nullptr) {
    currentPage_ = static_cast<Ref<PdfPage>&&>(previousPage_);
    previousPageHeld_ = 0;
    return 0;
  }
  ShowCurrentAs(n);
  return 1;
}

void DocumentController::ShowCurrentAs(std::int32_t number) {
  const std::int32_t before = pageNumber_;
  pageNumber_ = number;
  restoredPrevious_ = false;
  Ref<PdfPage> attempted = currentPage_.Copy();
  lastRender_ = RenderPage();
  if (!restoredPrevious_) return;
  // With no page to go back to, the view stays on this one: a document
  // that has pages is never shown at page 0, from which nothing moves.
  if (currentPage_ == nullptr) {
    KeepUnshown(static_cast<Ref<PdfPage>&&>(attempted));
  } else {
    pageNumber_ = before;
  }
}

int DocumentController::LastPage() {
  if (document_ == nullptr) return 0;
  return GoToPage(document_->PageCount(), 0);
}

int DocumentController::PreviousPage() { return GoToPage(pageNumber_ - 1, 0); }

int DocumentController::NextPage() { return GoToPage(pageNumber_ + 1, 0); }

int DocumentController::ChangeZoom(double zoom) {
  if (rendering_ || !UsableZoom(zoom)) return 0;
  if (zoom != zoom_) {
    previousZoom_ = zoom_;
    zoom_ = zoom;
    needsRender_ = -1;
    return 1;
  }
  needsRender_ = 0;
  return 0;
}

int DocumentController::LinkAt(int x, int y) {
  if (rendering_ || currentPage_ == nullptr || unshown_) return 0;
  // Held: following a link may change the current page.
  Ref<PdfArray> annots =
      Ref<PdfArray>::Share(PdfObject::ResolveAsArray(currentPage_->Get(&kNameAnnots)));
  if (annots == nullptr) return 0;
  const Matrix m = pageMatrix_;
  for (std::int32_t i = 0; i < annots->Count(); ++i) {
    PdfAnnot* annot = PdfObject::ResolveAsAnnot(annots->Item(i));
    if (annot == nullptr || annot->AnnotType() != kPdfAnnotLink) continue;
    PdfRect* rect = PdfObject::ResolveAsRect(annot->Get(&kNameRect));
    if (rect == nullptr) continue;
    double x1, y1, x2, y2;
    m.Apply(rect->X1(), rect->Y1(), &x1, &y1);
    m.Apply(rect->X2(), rect->Y2(), &x2, &y2);
    const bool hit = std::fmin(x1, x2) <= x && x < std::fmax(x1, x2) && std::fmin(y1, y2) <= y &&
                     y < std::fmax(y1, y2);
    if (!hit) continue;

    Ref<PdfAnnot> held = Ref<PdfAnnot>::Share(annot);
    std::int16_t created = 0;
    PdfAction* action = PdfAction::FromObject(annot->Get(&kNameA), &created);
    int followed = 0;
    if (action != nullptr) {
      followed = FollowAction(action);
      if (created != 0) action->Release();
    } else {
      followed = FollowDestination(annot->Get(&kNameDest));
    }
    if (followed != 0) return -1;
  }
  return 0;
}

int DocumentController::FollowAction(PdfAction* action) {
  if (action == nullptr || action->ActionType() != kPdfActionGoTo) return 0;
  return FollowDestination(static_cast<PdfGoToAction*>(action)->Destination());
}

Rect DocumentController::VisibleRect() {
  Rect v;
  if (GBaseView* view = GBaseView::FromWindow(view_)) view->GetVisibleRect(&v);
  return v;
}

int DocumentController::FollowDestination(PdfObject* object) {
  if (rendering_ || object == nullptr || document_ == nullptr) return 0;
  Ref<PdfDestination> d(PdfDestination::FromObject(document_, object));
  if (d == nullptr || !d->IsValid() || d->Page() == nullptr) return 0;
  if (currentPage_ == nullptr) return 0;

  // The target: the current page, or a page of this document's tree.
  PdfObject* pageEntry = d->Page();
  const std::int32_t entryNumber = pageEntry->GetId().number;
  const bool same = pageEntry->Resolve() == currentPage_.get() ||
                    (entryNumber >= 0 && entryNumber == currentPage_->GetId().number);
  Ref<PdfPage> target;
  std::int32_t targetNumber = pageNumber_;
  if (same) {
    target = currentPage_.Copy();
  } else {
    target.reset(document_->PageNumberOf(pageEntry));
    targetNumber = document_->LastPageNumber();
    if (target == nullptr || targetNumber < 1) return 0;
    // The number counts up a /Parent chain; only a page the tree leads to
    // under that number is this document's (the page cache then holds it).
    Ref<PdfPage> listed(document_->CachedPageAt(targetNumber));
    if (listed == nullptr ||
        (listed.get() != target.get() && listed->GetId().number != target->GetId().number)) {
      return 0;
    }
  }

  // The target's size in points (0 without a box) and the visible area.
  std::int32_t wp = 0, hp = 0;
  target->GetSize(&wp, &hp);
  const Rect v = VisibleRect();

  double left = kPdfDestUnspecified, top = kPdfDestUnspecified;
  double zoom = kPdfDestUnspecified;
  bool fitRect = false;
  switch (d->DestKind()) {
    case kPdfDestXyz:
      left = d->Left();
      top = d->Top();
      zoom = d->Zoom();
      break;
    case kPdfDestFit:
    case kPdfDestFitB:
      if (wp > 0 && hp > 0) zoom = std::fmin(double(v.width) / wp, double(v.height) / hp);
      break;
    case kPdfDestFitH:
    case kPdfDestFitBH:
      if (wp > 0) zoom = double(v.width) / wp;
      top = d->Top();
      break;
    case kPdfDestFitV:
    case kPdfDestFitBV:
      if (hp > 0) zoom = double(v.height) / hp;
      left = d->Left();
      break;
    case kPdfDestFitR: {
      // The rectangle fills the visible area as far as it can and its top
      // left corner goes to the view's top left; a side of no size sets no
      // zoom.
      if (!Given(d->Left()) || !Given(d->Right()) || !Given(d->Top()) || !Given(d->Bottom())) {
        break;
      }
      fitRect = true;
      double rw = std::fabs(d->Right() - d->Left());
      double rh = std::fabs(d->Top() - d->Bottom());
      const int turn = QuarterTurn(EffectiveRotation(*target, rotation_));
      if (turn == 90 || turn == 270) {
        const double t = rw;
        rw = rh;
        rh = t;
      }
      if (rw > 0 && rh > 0) zoom = std::fmin(double(v.width) / rw, double(v.height) / rh);
      break;
    }
    default:
      break;
  }
  const bool zoomGiven = Given(zoom) && UsableZoom(zoom);

  bool moved = false;
  if (!same) {
    previousPage_ = static_cast<Ref<PdfPage>&&>(currentPage_);
    previousPageHeld_ = -1;
    currentPage_ = static_cast<Ref<PdfPage>&&>(target);
    if (zoomGiven) {
      previousZoom_ = zoom_;
      zoom_ = zoom;
    }
    ShowCurrentAs(targetNumber);
    moved = true;
  } else if (zoomGiven && zoom != zoom_) {
    previousZoom_ = zoom_;
    zoom_ = zoom;
    ShowCurrentAs(pageNumber_);
    moved = true;
  }

  // The position, through the matrix of the render now on the bitmap.
  bool positioned = false;
  const Matrix& m = pageMatrix_;
  if (fitRect) {
    double xa, ya, xb, yb;
    m.Apply(d->Left(), d->Top(), &xa, &ya);
    m.Apply(d->Right(), d->Bottom(), &xb, &yb);
    const Point corner(RoundToPixel(std::fmin(xa, xb)), RoundToPixel(std::fmin(ya, yb)));
    if (corner.x != v.x || corner.y != v.y) {
      scroll_ = corner;
      positioned = true;
    }
  } else if (Given(left) || Given(top)) {
    double x, y;
    m.Apply(Given(left) ? left : 0.0, Given(top) ? top : 0.0, &x, &y);
    const Point p(RoundToPixel(x), RoundToPixel(y));
    if (!(Given(left) && Given(top) && p.x == v.x && p.y == v.y)) {
      scroll_ = Point(v.x, v.y);
      if (Given(left)) scroll_.x = p.x;
      if (Given(top)) scroll_.y = p.y;
      positioned = true;
    }
  }
  return moved || positioned ? -1 : 0;
}
