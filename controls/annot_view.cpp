/*
 * Keeps a set of child windows in step with the annotations of the page below them. A layout turns
 * the document's records into windows and throws the records away; scrolling hides the windows,
 * moves them by the distance the page went and shows them again. A drag starts in BeginDrag,
 * follows the mouse as a frame, and finishes either in EndDrag, which places the window, or in
 * CancelDrag, which forgets it. The drag state is shared by all of these: scrolling is refused
 * while it is set, and a layout or the loss of the dragged window clears it first. Blocked paints
 * have to be let through again on each of these ways out.
 */
#include "controls/annot_view.h"

#include <algorithm>
#include <cstdint>

#include "controls/builtin_image.h"
#include "controls/window_class_names.h"
#include "toolkit/annotation_info.h"
#include "toolkit/application.h"

LUMENO_BEGIN_MESSAGE_MAP(GAnnotView, GLayerView)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GAnnotView::OnDragButtonDown)
LUMENO_ON_MESSAGE(WM_CAPTURECHANGED, &GAnnotView::OnCaptureChanged)
LUMENO_ON_MESSAGE(WM_MOUSEMOVE, &GAnnotView::OnDragMouseMove)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GAnnotView, kClassNameGAnnotView)

namespace {

// Positions past this are off any screen; keeping them here keeps the sums
// of hostile coordinates from overflowing.
constexpr std::int64_t kFarAway = 1 << 20;

// The sums are made in 64 bits and clamped before narrowing to int: 3000000 becomes 1048576.
int Place(std::int64_t v) { return static_cast<int>(std::clamp(v, -kFarAway, kFarAway)); }

// On success the list's cursor stays on the item, ready for RemoveAtCursor; otherwise it stands at
// the sentinel.
template <typename T>
bool SeekItem(List<T>& list, T item) {
  list.Seek(0);
  while (!list.AtSentinel() && list.CursorItem() != item) list.StepNext();
  return !list.AtSentinel();
}

// Each record leaves the list before it is deleted, so the list does not hold a dangling pointer.
void DeleteRecords(List<GAnnotationInfo*>& records) {
  while (records.Count() > 0) {
    records.Seek(0);
    GAnnotationInfo* record = records.CursorItem();
    records.RemoveAtCursor();
    delete record;
  }
}

// Compares addresses without dereferencing the record, so it can be asked about a pointer that may
// no longer lead to anything. Walking the nodes also leaves the cursor alone.
bool Listed(const List<GAnnotationInfo*>& records, const GAnnotationInfo* record) {
  for (auto* n = records.FirstNode(); n != records.Sentinel(); n = n->next)
    if (n->item == record) return true;
  return false;
}

}  // namespace

GAnnotView::GAnnotView(int x, int y, int width, int height, GWindow* parent)
    : GLayerView(x, y, width, height, parent) {}

GAnnotView::~GAnnotView() {
  // The window is going: only the paints need letting through.
  CancelDrag(false);
  DeleteAnnotationWindows();
}

int GAnnotView::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  // The creation callback below runs only once the base view has been created.
  if (GLayerView::Create(scheme) != 1) return 0;
  InvokeOnCreate();
  return 1;
}

// ---------------------------------------------------------------------------
// The annotation windows

int GAnnotView::AddAnnotationWindow(GCAnnotation* window) {
  if (window == nullptr) return kStatusInvalid;
  if (window->Parent() != this) return 0;
  // A window that could not be listed stays with the caller, which is why MakeWindow deletes it
  // after a failure here.
  if (windows_.Append(window) == 0) return kStatusInvalid;
  window->SetMoveRequest(GCallback::Of<&GAnnotView::BeginMove>(this));
  window->SetResizeRequest(GCallback::Of<&GAnnotView::BeginResize>(this));
  return 1;
}

void GAnnotView::DeleteAnnotationWindows() {
  // The dragged window is one of them: the drag must not outlive it.
  if (dragged_ != nullptr || dragState_ == kDragging) CancelDrag();
  while (windows_.Count() > 0) {
    windows_.Seek(0);
    GCAnnotation* window = windows_.CursorItem();
    // Taken off the list before it is destroyed: a RemoveChild call for it during the destruction
    // then no longer finds it here.
    windows_.RemoveAtCursor();
    DeleteWindow(window);
  }
}

// Only drops the view's knowledge of the child and deletes nothing. A child that is not an
// annotation window is passed on to the base view.
int GAnnotView::RemoveChild(GWindow* child) {
  if (child == nullptr) return kStatusInvalid;
  GCAnnotation* gone = nullptr;
  for (auto* n = windows_.FirstNode(); n != windows_.Sentinel() && gone == nullptr; n = n->next)
    if (static_cast<GWindow*>(n->item) == child) gone = n->item;
  if (gone == nullptr) return GLayerView::RemoveChild(child);
  // The drag ends before the window leaves the list, so that dragged_ does not point to a window
  // that is gone.
  if (dragged_ == gone) CancelDrag();
  SeekItem(windows_, gone);
  windows_.RemoveAtCursor();
  // Its partner must not show it any more.
  for (auto* n = windows_.FirstNode(); n != windows_.Sentinel(); n = n->next)
    if (n->item != nullptr && n->item->AssociatedWindow() == child)
      n->item->SetAssociatedWindow(nullptr);
  return 1;
}

GCAnnotation* GAnnotView::MakeWindow(GAnnotationInfo* record) {
  GApplication* app = GetApplication();
  if (app == nullptr || record == nullptr) return nullptr;
  // Page coordinates become view coordinates: with the page at 10, the record at 200 and the
  // visible part starting at 150, the window goes to 60.
  const int x = Place(std::int64_t{page_.x} + record->rectangle.x - visible_.x);
  const int y = Place(std::int64_t{page_.y} + record->rectangle.y - visible_.y);
  GCAnnotation* window = nullptr;
  GWindowAnchor* layer = nullptr;
  if (record->kind == GAnnotationInfo::kKindNote) {
    // This changes the record itself. A width of 49 becomes 60, while 50 to 59 are kept as they
    // are.
    if (record->rectangle.width < kSmallNoteLimit) record->rectangle.width = kSmallNoteSize;
    if (record->rectangle.height < kSmallNoteLimit) record->rectangle.height = kSmallNoteSize;
    // A note is never made larger than a resize could make it.
    const int w = std::min(record->rectangle.width, std::max(kSmallNoteSize, viewArea_.width - 1));
    const int h =
        std::min(record->rectangle.height, std::max(kSmallNoteSize, viewArea_.height - 1));
    auto* note = new GCTextAnnotation(record->color, x, y, w, h, this);
    if (note == nullptr) return nullptr;
    if (app->CreateWindow(note) != 1) {
      DeleteWindow(note);
      return nullptr;
    }
    note->SetTitle(record->title);
    note->CreateParts();
    note->SetContents(record->contents);
    window = note;
    layer = anchor4_;
  } else if (record->kind == GAnnotationInfo::kKindIcon) {
    auto* icon = new GCIconAnnotation(GetBuiltinImage(BuiltinImage::kNoteIcon), x, y, kIconSize,
                                      kIconSize, this);
    if (icon == nullptr) return nullptr;
    if (app->CreateWindow(icon) != 1) {
      DeleteWindow(icon);
      return nullptr;
    }
    icon->SetIconState(record->iconState);
    window = icon;
    layer = anchor5_;
  } else {
    return nullptr;
  }
  // The layer is only noted here; BuildAnnotationWindows applies it once the window is listed.
  window->SetZOrderAnchor(layer);
  if (AddAnnotationWindow(window) != 1) {
    DeleteWindow(window);
    return nullptr;
  }
  return window;
}

int GAnnotView::BuildAnnotationWindows() {
  // The windows are made again: a drag of one of them ends here, before it
  // goes.
  if (dragState_ == kDragging || dragged_ != nullptr) CancelDrag();
  // The layout comes before the windows because MakeWindow places them by page_ and visible_. If
  // it fails, the old windows stay.
  const int placed = GBaseView::UpdateLayout();
  if (placed != 1) return placed;
  DeleteAnnotationWindows();
  // Without a document no page shows, nor do its notes.
  if (document_ == nullptr) return 1;
  List<GAnnotationInfo*> records;
  const int listed = document_->GetAnnotations(&records);
  if (listed != 1) {
    // The records belong to this method, so a list that was partly filled before the failure is
    // emptied too.
    DeleteRecords(records);
    return listed;
  }
  // The document made the records; only the windows this pass makes count.
  for (auto* n = records.FirstNode(); n != records.Sentinel(); n = n->next)
    if (n->item != nullptr) n->item->window = nullptr;
  for (auto* n = records.FirstNode(); n != records.Sentinel(); n = n->next) {
    GAnnotationInfo* record = n->item;
    GCAnnotation* window = MakeWindow(record);
    if (window == nullptr) continue;
    // The window remembers its unscrolled place on the page, which differs from its place in the
    // view.
    window->SetPagePosition(record->rectangle.x, record->rectangle.y);
    window->ApplyZOrder();
    if (record->visibility == GAnnotationInfo::kShown) window->Show(-1);
    record->window = window;
  }
  // An icon and its note know each other.
  for (auto* n = records.FirstNode(); n != records.Sentinel(); n = n->next) {
    GAnnotationInfo* record = n->item;
    if (record == nullptr || record->window == nullptr) continue;
    GAnnotationInfo* partner = record->partner;
    // The order of the tests matters: the partner is dereferenced only after it has been found
    // among the records.
    if (partner == nullptr || partner == record || !Listed(records, partner) ||
        partner->window == nullptr)
      continue;
    static_cast<GCAnnotation*>(record->window)->SetAssociatedWindow(partner->window);
  }
  // The links made above join windows and not records, so the records can go.
  DeleteRecords(records);
  return 1;
}

void GAnnotView::ShowAnnotationWindows(int flag) {
  for (auto* n = windows_.FirstNode(); n != windows_.Sentinel(); n = n->next) {
    GCAnnotation* w = n->item;
    // A window its owner has hidden is left out both ways, so showing the others again after a
    // scroll does not bring it up.
    if (w != nullptr && w->ShownByOwner() == 1)
      ShowWindow(w->Handle(), flag != 0 ? SW_SHOW : SW_HIDE);
  }
}

void GAnnotView::MoveAnnotationWindows(int dx, int dy) {
  for (auto* n = windows_.FirstNode(); n != windows_.Sentinel(); n = n->next)
    if (n->item != nullptr) n->item->MoveWithinParent(dx, dy);
}

// ---------------------------------------------------------------------------
// Scrolling with the windows

void GAnnotView::BlockPaints() {
  if (GApplication* app = GetApplication()) {
    app->BlockMessage(WM_PAINT);
    app->BlockMessage(WM_ERASEBKGND);
  }
}

void GAnnotView::UnblockPaints() {
  if (GApplication* app = GetApplication()) {
    app->UnblockMessage(WM_ERASEBKGND);
    app->UnblockMessage(WM_PAINT);
  }
}

int GAnnotView::ScrollX(int* dx) {
  if (dx == nullptr) return kStatusInvalid;
  if (dragState_ == kDragging) *dx = 0;
  if (*dx == 0) return 1;
  BlockPaints();
  ShowAnnotationWindows(0);
  const int scrolled = GBaseView::ScrollX(dx);
  // The value is read after the base call, which may have changed it. If 30 was asked and 20 is
  // left in *dx, the windows move by -20, against the scroll direction.
  if (scrolled == 1 && *dx != 0) MoveAnnotationWindows(-*dx, 0);
  UnblockPaints();
  ShowAnnotationWindows(-1);
  const int updated = Update();
  // A failed scroll outranks the result of the update, but the paints and the windows have been
  // restored either way.
  return scrolled != 1 ? scrolled : updated;
}

int GAnnotView::ScrollY(int* dy) {
  if (dy == nullptr) return kStatusInvalid;
  if (dragState_ == kDragging) *dy = 0;
  if (*dy == 0) return 1;
  BlockPaints();
  ShowAnnotationWindows(0);
  const int scrolled = GBaseView::ScrollY(dy);
  // The same sequence as in ScrollX, with the shift on the vertical axis.
  if (scrolled == 1 && *dy != 0) MoveAnnotationWindows(0, -*dy);
  UnblockPaints();
  ShowAnnotationWindows(-1);
  const int updated = Update();
  return scrolled != 1 ? scrolled : updated;
}

int GAnnotView::ScrollBy(int* dx, int* dy) {
  if (dx == nullptr || dy == nullptr) return kStatusInvalid;
  if (dragState_ == kDragging) {
    *dx = 0;
    *dy = 0;
    return 1;
  }
  if (*dx != 0) ScrollX(dx);
  if (*dy != 0) ScrollY(dy);
  // Makes the next Paint draw the whole page instead of only the scrolled bands.
  repaint_ = -1;
  return Update();
}

// ---------------------------------------------------------------------------
// Painting

int GAnnotView::Paint() {
  if (device_ == nullptr || !EnsureDrawingColor()) return 1;
  if (document_ != nullptr && repaint_ != 0) {
    bitmapBand_ = visible_;
    document_->Draw(device_, visible_, page_);
    // The whole page is fresh now, so the pending distances are cleared and the base paint finds
    // no band left over from them.
    repaint_ = 0;
    pendingDx_ = 0;
    pendingDy_ = 0;
    FillFrame(backgroundColor_, viewArea_, page_);
  } else if (document_ != nullptr) {
    drawingColor_->SetColorRef(backgroundColor_);
    device_->SetFillColor(*drawingColor_);
    const Rect& p = paintRect_;
    // A horizontal scroll needs the background above and below the page. With a paint rectangle
    // from 0 to 400 in y and a page at 50 that is 300 high, the strips are 0 to 50 and 350 to 400.
    if (pendingDx_ != 0) {
      FillBackground(Rect{p.x, p.y, p.width, page_.y - p.y});
      FillBackground(
          Rect{p.x, page_.y + page_.height, p.width, p.y + p.height - page_.y - page_.height});
    }
    // A vertical scroll needs the strips to the left and right of the page in the same way.
    if (pendingDy_ != 0) {
      FillBackground(Rect{p.x, p.y, page_.x - p.x, p.height});
      FillBackground(
          Rect{page_.x + page_.width, p.y, p.x + p.width - page_.x - page_.width, p.height});
    }
  }
  // The bands, on the page's part of the paint rectangle.
  return GBaseView::Paint();
}

// ---------------------------------------------------------------------------
// Dragging

void GAnnotView::DrawDragRect() {
  // The frame is drawn by XOR, so the same call shows it and, repeated with an unchanged
  // dragRect_, erases it.
  if (AcquireDC() != 1) return;
  DrawFocusFrame(dragRect_);
  ReleaseDC();
}

int GAnnotView::BeginDrag(GCAnnotation* window, int kind, const Point& grab) {
  if (window == nullptr) return kStatusInvalid;
  // One drag at a time: a second would lose the first window hidden.
  if (dragState_ == kDragging) return 0;
  // The capture comes before any change of state, so a refusal leaves nothing to undo.
  if (SetCapture(1) != 1) return 0;
  Rect r;
  if (window->GWindow::GetBounds(&r) != 1) r = Rect{};
  Point corner(r.x, r.y);
  // The bounds are in screen coordinates, while the frame and the mouse positions are relative to
  // the view.
  ScreenToClient(&corner);
  dragRect_ = Rect{corner.x, corner.y, r.width, r.height};
  grab_ = grab;
  // Paints stop before the window hides; otherwise the uncovered area could be redrawn beneath the
  // frame.
  BlockPaints();
  window->Show(0);
  dragState_ = kDragging;
  dragKind_ = kind;
  dragged_ = window;
  DrawDragRect();
  return 1;
}

int GAnnotView::BeginMove(GCAnnotation* window, WPARAM, LPARAM lparam) {
  if (window == nullptr) return kStatusInvalid;
  Point offset;
  window->GetMinimumSize(&offset);
  // The grab point is where the stylus holds the window, measured from its corner. OnDragMouseMove
  // subtracts it, so the window does not jump to the stylus.
  const Point grab(GET_X_LPARAM(lparam) + offset.x, GET_Y_LPARAM(lparam) + offset.y);
  return BeginDrag(window, kDragMove, grab);
}

int GAnnotView::BeginResize(GCAnnotation* window) {
  return BeginDrag(window, kDragResize, Point(0, 0));
}

int GAnnotView::OnDragMouseMove(WPARAM, LPARAM lparam) {
  if (dragState_ != kDragging) return 1;
  if (AcquireDC() != 1) return 1;
  // Erases the frame at its old place, which must happen before dragRect_ changes.
  DrawFocusFrame(dragRect_);
  const int x = GET_X_LPARAM(lparam);
  const int y = GET_Y_LPARAM(lparam);
  const Rect& va = viewArea_;
  if (dragKind_ == kDragResize) {
    // The top left corner stays put: with the frame at x = 40 and the stylus at 160, the width
    // becomes 120.
    int w = grab_.x + x - dragRect_.x;
    int h = grab_.y + y - dragRect_.y;
    w = std::max(w, kMinNoteWidth);
    h = std::max(h, kMinNoteHeight);
    // The view's limit is applied after the minimum and so wins over it. In a view area 300 wide,
    // 350 becomes 299.
    if (w > va.width) w = va.width - 1;
    if (h > va.height) h = va.height - 1;
    dragRect_.width = w;
    dragRect_.height = h;
  } else {
    dragRect_.x = x - grab_.x;
    dragRect_.y = y - grab_.y;
    // The right and bottom edges are corrected first and the left and top last, so a window larger
    // than the view keeps its top left corner in sight. In an area from 0 to 300, a frame 100 wide
    // at 250 moves to 200, and one 400 wide ends at 1.
    if (dragRect_.x + dragRect_.width > va.x + va.width)
      dragRect_.x = va.x + va.width - dragRect_.width;
    if (dragRect_.y + dragRect_.height > va.y + va.height)
      dragRect_.y = va.y + va.height - dragRect_.height;
    dragRect_.x = std::max(dragRect_.x, va.x + 1);
    dragRect_.y = std::max(dragRect_.y, va.y + 1);
  }
  DrawFocusFrame(dragRect_);
  ReleaseDC();
  return 1;
}

int GAnnotView::OnDragButtonDown() {
  // Paints must flow again before EndDrag, whose Update is meant to redraw the view.
  UnblockPaints();
  return EndDrag();
}

int GAnnotView::EndDrag() {
  if (dragState_ != kDragging) return 1;
  // The state is cleared before any window call, so a message that leads back here finds no drag
  // and returns at once.
  dragState_ = kDragIdle;
  dragKind_ = kDragNone;
  grab_ = Point(0, 0);
  DrawDragRect();
  GCAnnotation* window = dragged_;
  dragged_ = nullptr;
  if (window != nullptr) {
    Rect was;
    if (window->GWindow::GetBounds(&was) == 1) {
      Point corner(was.x, was.y);
      ScreenToClient(&corner);
      // The place the window had before the drag needs redrawing, since paints were swallowed
      // while it was hidden.
      InvalidateRect(Rect{corner.x, corner.y, was.width, was.height}, TRUE);
    }
    window->Move(dragRect_.x, dragRect_.y, dragRect_.width, dragRect_.height);
    window->Show(-1);
    Update();
  }
  return 1;
}

void GAnnotView::CancelDrag(bool windowStays) {
  const bool dragging = dragState_ == kDragging;
  dragState_ = kDragIdle;
  dragKind_ = kDragNone;
  grab_ = Point(0, 0);
  dragged_ = nullptr;
  // Without a drag no paints were blocked, so none may be unblocked; the destructor gets here in
  // that case too.
  if (!dragging) return;
  UnblockPaints();
  if (!windowStays || handle_ == nullptr) return;
  // dragRect_ still has the last drawn position, so this erases the frame. A view being destroyed
  // has returned above and does no drawing.
  DrawDragRect();
  // The capture was taken for the drag; keeping it would leave every other
  // window without the stylus.
  if (GetCapture() == handle_) ReleaseCapture();
}
