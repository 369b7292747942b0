/*
 * Shows a document's page in a child window and scrolls it, and keeps the window's children in
 * fixed layers. UpdateLayout asks the document for its size, centres the page rectangle in the
 * view area and sets the visible part; the scroll methods then shift that part, move the pixels on
 * screen and note what remains to be drawn. EraseBackground draws everything and clears those
 * notes, while Paint draws only the uncovered bands. The layer view adds a list of hidden windows
 * whose places in the z-order serve as fixed points for other children. CreateChildren must run
 * before children are added, because the anchors are null until then.
 */
#include "controls/base_view.h"

#include <algorithm>
#include <cstdint>

#include "controls/window_class_names.h"
#include "platform/win_gdi.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GBaseView, GControl)
LUMENO_ON_MESSAGE(WM_SIZE, &GBaseView::OnSize)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GBaseView::OnKeyDown)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GBaseView::OnLButtonDown)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GBaseView, kClassNameGBaseView)

LUMENO_DEFINE_WINDOW_CLASS_NAME(GLayerView, kClassNameGLayerView)

namespace {

constexpr COLORREF kForeground = 0x090909;
// Used only until Create reads the background colour from the scheme.
constexpr COLORREF kPlaceholderBackground = 0x80AA90;

// Turns a size into the exclusive right and bottom edges that Win32 expects: {11, 0, 400, 300}
// becomes 11, 0, 411, 300.
RECT ToRECT(const Rect& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }

// v + d kept inside [lo, hi] (hi below lo counts as lo), as the step taken.
int ClampStep(int v, int d, int lo, int hi) {
  if (hi < lo) hi = lo;
  // The sum is formed in 64 bits so that a huge step cannot overflow. With v = 50, d = 100 and the
  // range 0 to 80 the target is 80 and the step returned is 30.
  const std::int64_t target = std::clamp<std::int64_t>(std::int64_t{v} + d, lo, hi);
  return static_cast<int>(target - v);
}

}  // namespace

// ---------------------------------------------------------------------------
// GBaseView

GBaseView::GBaseView(int x, int y, int width, int height, GWindow* parent)
    : GControl(x, y, width, height, parent, kForeground, kPlaceholderBackground, 0, kLookBevelled) {
  GWindow::SetCreateParams(kStyle, 0, kClassStyle, x, y, width, height, parent, nullptr, nullptr);
  // The page starts right of the left inset and leaves room for a bar: a width of 431 gives 431 -
  // 11 - 20 = 400.
  const int w = width - kDefaultInsetX - kDefaultReserve;
  const int h = height - kDefaultReserve;
  visible_ = Rect{0, 0, w, h};
  viewArea_ = Rect{kDefaultInsetX, 0, w, h};
  page_ = viewArea_;
  outerArea_ = viewArea_;
}

GBaseView::~GBaseView() { document_ = nullptr; }

int GBaseView::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kWindow, &backgroundColor_},
      {scheme_index::kBarThickness, &verticalReserve_},
      {scheme_index::kHorizontalBarHeight, &horizontalReserve_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

GBaseView* GBaseView::FromWindow(GWindow* window) {
  if (window == nullptr) return nullptr;
  // Walks the class records from the window's own class up to the root, so classes derived from
  // GBaseView are found too. The cast is valid only because the record matched.
  for (const GClassInfo* info = window->GetClassInfo(); info != nullptr; info = info->parent)
    if (info == &GBaseView::kClassInfo) return static_cast<GBaseView*>(window);
  return nullptr;
}

int GBaseView::AttachDocument(GDocument* document) {
  if (document == nullptr) return kStatusInvalid;
  // The pointer is stored before the document is told, so a call back into this view already finds
  // its document.
  document_ = document;
  document_->SetView(this);
  return 1;
}

int GBaseView::GetBounds(Rect* out) const {
  if (out == nullptr) return kStatusInvalid;
  *out = viewArea_;
  return 1;
}

int GBaseView::GetVisibleRect(Rect* out) {
  if (out == nullptr) return kStatusInvalid;
  *out = visible_;
  return 1;
}

// ---------------------------------------------------------------------------
// Placing the page

int GBaseView::ReadContent() {
  if (document_ == nullptr) {
    content_ = Rect{};
    return 1;
  }
  Rect size;
  int answer;
  // During a paint the device is held already; otherwise the document is
  // asked with the window's device when it can be had, else without one.
  if (device_ != nullptr && device_->IsAttached() != 0) {
    answer = document_->GetSize(&size, device_);
  } else if (AcquireDC() == 1) {
    answer = document_->GetSize(&size, device_);
    ReleaseDC();
  } else {
    answer = document_->GetSize(&size, nullptr);
  }
  // Nothing to show, or a size no page has: an empty view.
  if (answer != 1 || size.width < 0 || size.height < 0) size = Rect{};
  // The result replaces the old content even on failure, so a document that cannot answer leaves
  // an empty page and not the size of the previous one.
  content_ = size;
  return answer;
}

// Each axis is handled on its own. With a view area 400 wide at x = 11, content 200 wide gives a
// page at x = 111 with width 200; content wider than 400 keeps the full view area. An odd
// remainder goes to the right or bottom.
void GBaseView::CentrePage() {
  page_ = viewArea_;
  if (content_.width < page_.width) {
    page_.x += (page_.width - content_.width) / 2;
    page_.width = content_.width;
  }
  if (content_.height < page_.height) {
    page_.y += (page_.height - content_.height) / 2;
    page_.height = content_.height;
  }
}

void GBaseView::ClampVisible() {
  // The upper limit is applied first and zero last: when the content is smaller than the visible
  // part the limit is negative, and the offset must end at 0.
  visible_.x = std::max(0, std::min(visible_.x, content_.width - visible_.width));
  visible_.y = std::max(0, std::min(visible_.y, content_.height - visible_.height));
}

int GBaseView::UpdateLayout() {
  // Without a document the geometry stays as it is, and a requested centre is kept for a later
  // layout.
  if (document_ == nullptr) return 1;
  ReadContent();
  CentrePage();
  visible_.width = page_.width;
  visible_.height = page_.height;
  // Zero means that no centre was requested. A fraction of 0.5 on content 1000 wide with 400
  // visible gives 500 - 200 = 300. The product is limited to a billion either way because
  // converting a double outside the range of int is undefined.
  if (centreX_ != 0.0) {
    visible_.x =
        static_cast<int>(std::clamp(content_.width * centreX_, -1e9, 1e9)) - visible_.width / 2;
    centreX_ = 0.0;
  } else {
    visible_.x = content_.x;
  }
  if (centreY_ != 0.0) {
    visible_.y =
        static_cast<int>(std::clamp(content_.height * centreY_, -1e9, 1e9)) - visible_.height / 2;
    centreY_ = 0.0;
  } else {
    visible_.y = content_.y;
  }
  // The document's scroll position has been used by now. It must go back to 0 because ClampDx and
  // ClampDy take content_.x and content_.y as the lower scroll limit.
  content_.x = 0;
  content_.y = 0;
  ClampVisible();
  return 1;
}

int GBaseView::OnSize(WPARAM, LPARAM) {
  repaint_ = -1;
  page_ = viewArea_;
  if (document_ == nullptr) {
    Update();
    return 1;
  }
  // Works with the content size from the last UpdateLayout; the document is not asked again here.
  CentrePage();
  visible_.width = page_.width;
  visible_.height = page_.height;
  ClampVisible();
  // The class style redraws the whole window on a size change, so bands left from an earlier
  // scroll would no longer match the screen.
  pendingDx_ = 0;
  pendingDy_ = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Scrolling

int GBaseView::ClampDx(int dx) const {
  // The last allowed offset is the content width less the visible width. Content 1000 wide with
  // 400 visible scrolls to 600 at most.
  return ClampStep(visible_.x, dx, content_.x, content_.x + content_.width - visible_.width);
}

int GBaseView::ClampDy(int dy) const {
  return ClampStep(visible_.y, dy, content_.y, content_.y + content_.height - visible_.height);
}

int GBaseView::ScrollX(int* dx) {
  if (dx == nullptr) return kStatusInvalid;
  if (*dx == 0) return 1;
  *dx = ClampDx(*dx);
  const int d = *dx;
  if (d == 0) return 1;
  visible_.x += d;
  // Deltas add up until the next paint, so several scrolls in a row end in one band that covers
  // them all.
  pendingDx_ += d;
  // The page's columns over the whole height of the view area.
  const RECT r = ToRECT(Rect{page_.x, viewArea_.y, page_.width, viewArea_.height});
  RECT update;
  // Moving right through the page shifts the pixels left, hence -d. The same rectangle scrolls and
  // clips, so pixels outside it stay untouched. Child windows keep their places, since
  // SW_SCROLLCHILDREN is not passed.
  const int kind = ScrollWindowEx(handle_, -d, 0, &r, &r, nullptr, &update, SW_INVALIDATE);
  if (kind == ERROR) {
    // The window did not move, so the offset and the pending delta are taken back; otherwise the
    // page would be drawn out of step with the screen. The caller's value stays clamped.
    visible_.x -= d;
    pendingDx_ -= d;
    return kStatusInvalid;
  }
  if (kind == COMPLEXREGION) repaint_ = -1;
  Invalidate(TRUE);
  return 1;
}

int GBaseView::ScrollY(int* dy) {
  if (dy == nullptr) return kStatusInvalid;
  if (*dy == 0) return 1;
  *dy = ClampDy(*dy);
  const int d = *dy;
  if (d == 0) return 1;
  // The vertical twin of ScrollX: offset and delta change before the window scrolls and are both
  // undone if it fails.
  visible_.y += d;
  pendingDy_ += d;
  // The page's rows over the whole width of the view area.
  const RECT r = ToRECT(Rect{viewArea_.x, page_.y, viewArea_.width, page_.height});
  RECT update;
  const int kind = ScrollWindowEx(handle_, 0, -d, &r, &r, nullptr, &update, SW_INVALIDATE);
  if (kind == ERROR) {
    visible_.y -= d;
    pendingDy_ -= d;
    return kStatusInvalid;
  }
  if (kind == COMPLEXREGION) repaint_ = -1;
  Invalidate(TRUE);
  return 1;
}

// Moves along both axes with one window scroll. Unlike ScrollX and ScrollY it records no pending
// deltas and marks the whole view for repainting instead.
int GBaseView::ScrollBy(int* dx, int* dy) {
  if (dx == nullptr || dy == nullptr) return kStatusInvalid;
  *dx = ClampDx(*dx);
  *dy = ClampDy(*dy);
  visible_.x += *dx;
  visible_.y += *dy;
  if (*dx == 0 && *dy == 0) return 1;
  const RECT r = ToRECT(page_);
  if (ScrollWindowEx(handle_, -*dx, -*dy, &r, &r, nullptr, nullptr, SW_INVALIDATE) == ERROR) {
    visible_.x -= *dx;
    visible_.y -= *dy;
    return kStatusInvalid;
  }
  Invalidate(TRUE);
  repaint_ = -1;
  return 1;
}

int GBaseView::OnKeyDown(WPARAM key) {
  // The scroll methods write the clamped step back, so they need a variable to point at. Their
  // answers are ignored: a key at the edge of the page simply does nothing.
  int d;
  switch (key) {
    case VK_LEFT:
      d = -kArrowStep;
      ScrollX(&d);
      break;
    case VK_RIGHT:
      d = kArrowStep;
      ScrollX(&d);
      break;
    case VK_UP:
      d = -kArrowStep;
      ScrollY(&d);
      break;
    case VK_DOWN:
      d = kArrowStep;
      ScrollY(&d);
      break;
    default:
      break;
  }
  return 1;
}

int GBaseView::OnLButtonDown() {
  SetFocus();
  return 1;
}

// ---------------------------------------------------------------------------
// Painting

void GBaseView::FillBackground(const Rect& r) {
  // Strips around a page that touches the edge of the view area have no width or height and are
  // skipped here. The caller must have set the fill colour and checked device_.
  if (r.width <= 0 || r.height <= 0) return;
  device_->FillRect(r);
}

int GBaseView::EraseBackground() {
  if (device_ == nullptr || !EnsureDrawingColor()) return 1;
  drawingColor_->SetColorRef(backgroundColor_);
  device_->SetFillColor(*drawingColor_);
  const Rect& v = viewArea_;
  const Rect& p = page_;
  const int right = v.x + v.width;
  const int bottom = v.y + v.height;
  // Four strips surround the page, starting at x = 0 so that the left inset is covered too. For
  // view area {11, 0, 400, 300} and page {111, 50, 200, 200} they are {0, 0, 411, 50}, {0, 250,
  // 411, 50}, {0, 50, 111, 200} and {311, 50, 100, 200}.
  FillBackground(Rect{0, 0, right, p.y});
  FillBackground(Rect{0, p.y + p.height, right, bottom - p.y - p.height});
  FillBackground(Rect{0, p.y, p.x, p.height});
  FillBackground(Rect{p.x + p.width, p.y, right - p.x - p.width, p.height});
  // What lies beyond the view area (the bar reserves) belongs to the bars;
  // where none is shown it must not keep stale pixels.
  FillBackground(Rect{right, 0, size_.x - right, size_.y});
  FillBackground(Rect{0, bottom, right, size_.y - bottom});
  if (document_ != nullptr) {
    bitmapBand_ = visible_;
    document_->Draw(device_, visible_, page_);
  }
  // The full visible part has just been drawn, so no band is due any more; a Paint that follows
  // finds both deltas at 0.
  pendingDx_ = 0;
  pendingDy_ = 0;
  repaint_ = 0;
  return 1;
}

// Takes the part of the paint rectangle that lies on the page and draws along its edge the strip
// each pending delta uncovered. It relies on visible_ already holding the new offsets, and on the
// caller to check document_ and device_.
void GBaseView::DrawPendingBands(const Rect& paint) {
  // The bands lie on the page: the rest of the paint rectangle is not ours
  // to draw the page on.
  const int x0 = std::max(paint.x, page_.x);
  const int y0 = std::max(paint.y, page_.y);
  const int x1 = std::min(paint.x + paint.width, page_.x + page_.width);
  const int y1 = std::min(paint.y + paint.height, page_.y + page_.height);
  const Rect p{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  const Rect& v = visible_;
  if (pendingDx_ != 0) {
    const int dx = pendingDx_;
    // A scroll further than the visible width uncovers no more than that width.
    const int w = std::min(dx > 0 ? dx : -dx, p.width);
    if (dx > 0) {
      // Scrolling right uncovers the right edge. With a page 400 wide at x = 11, v.x = 120 after a
      // step of 20 and a full paint, the screen band starts at 391 and the page band at 120 + 400
      // - 20 = 500.
      screenBand_ = Rect{p.x + p.width - w, p.y, w, p.height};
      bitmapBand_ = Rect{v.x + v.width + p.x + p.width - page_.width - page_.x - w,
                         v.y + p.y - page_.y, w, p.height};
    } else {
      screenBand_ = Rect{p.x, p.y, w, p.height};
      bitmapBand_ = Rect{v.x + p.x - page_.x, v.y + p.y - page_.y, w, p.height};
    }
    pendingDx_ = 0;
    if (w > 0 && p.height > 0) document_->Draw(device_, bitmapBand_, screenBand_);
  }
  if (pendingDy_ != 0) {
    const int dy = pendingDy_;
    const int h = std::min(dy > 0 ? dy : -dy, p.height);
    if (dy > 0) {
      screenBand_ = Rect{p.x, p.y + p.height - h, p.width, h};
      bitmapBand_ = Rect{v.x + p.x - page_.x,
                         v.y + v.height + p.y + p.height - page_.height - page_.y - h, p.width, h};
    } else {
      screenBand_ = Rect{p.x, p.y, p.width, h};
      bitmapBand_ = Rect{v.x + p.x - page_.x, v.y + p.y - page_.y, p.width, h};
    }
    pendingDy_ = 0;
    if (h > 0 && p.width > 0) document_->Draw(device_, bitmapBand_, screenBand_);
  }
}

int GBaseView::Paint() {
  if (document_ == nullptr || device_ == nullptr) return 1;
  DrawPendingBands(paintRect_);
  return 1;
}

// ---------------------------------------------------------------------------
// GWindowAnchor and GLayerView

GWindowAnchor::GWindowAnchor(GWindow* window) : window_(window) {
  // The handle is read once, here, so the window must already be created when its anchor record is
  // made.
  insertAfter = window != nullptr ? window->Handle() : HWND_BOTTOM;
}

GLayerView::GLayerView(int x, int y, int width, int height, GWindow* parent)
    : GBaseView(x, y, width, height, parent) {}

GLayerView::~GLayerView() { DeleteAnchors(); }

void GLayerView::DeleteAnchors() {
  // These pointers only repeat entries of the list. They are cleared before any record is deleted,
  // so none is left pointing at freed memory.
  anchor1_ = anchor2_ = anchor3_ = anchor4_ = anchor5_ = nullptr;
  while (anchors_.Count() > 0) {
    anchors_.Seek(0);
    GWindowAnchor* anchor = anchors_.CursorItem();
    // The record leaves the list before its window is deleted, so a RemoveChild call during that
    // deletion cannot meet it while walking the list.
    anchors_.RemoveAtCursor();
    if (anchor == nullptr) continue;
    GWindow* window = anchor->Window();
    // Gone before the record: the window's goodbye must not find it.
    anchor->Forget();
    DeleteWindow(window);
    delete anchor;
  }
}

GWindowAnchor* GLayerView::Anchor(int n) const {
  // Counting starts at 1. The sixth anchor has no member of its own and is reached only through
  // this walk.
  if (n < 1 || n > anchors_.Count()) return nullptr;
  int i = 1;
  for (auto* node = anchors_.FirstNode(); node != anchors_.Sentinel(); node = node->next, ++i)
    if (i == n) return node->item;
  return nullptr;
}

int GLayerView::CreateChildren() {
  // Anchors that exist are kept. A failed run deletes those it made, so the list is either empty
  // or complete and a later call can start afresh.
  if (anchors_.Count() > 0) return 1;
  GApplication* app = GetApplication();
  if (app == nullptr) return kStatusInvalid;
  GWindowAnchor* previous = nullptr;
  for (int n = 1; n <= kAnchorCount; ++n) {
    auto* window = new GCIconAnnotation(0, 0, 100, 100, this);
    if (window == nullptr) {
      DeleteAnchors();
      return kStatusInvalid;
    }
    const int made = app->CreateWindow(window);
    if (made != 1) {
      DeleteWindow(window);
      DeleteAnchors();
      // A 0 from CreateWindow is turned into kStatusInvalid; other codes are passed on unchanged.
      return made == 0 ? kStatusInvalid : made;
    }
    if (previous != nullptr) {
      // Each window is placed right below the one before it, which puts anchor 1 on top and anchor
      // 6 at the bottom.
      window->SetZOrderAnchor(previous);
      window->ApplyZOrder();
    }
    auto* anchor = new GWindowAnchor(window);
    if (anchor == nullptr || anchors_.Append(anchor) == 0) {
      // This pair is not in the list, so DeleteAnchors would not reach it and both must be deleted
      // here.
      delete anchor;
      DeleteWindow(window);
      DeleteAnchors();
      return kStatusInvalid;
    }
    switch (n) {
      case 1:
        anchor1_ = anchor;
        break;
      case 2:
        anchor2_ = anchor;
        break;
      case 3:
        anchor3_ = anchor;
        break;
      case 4:
        anchor4_ = anchor;
        break;
      case 5:
        anchor5_ = anchor;
        break;
      default:
        break;
    }
    previous = anchor;
  }
  return 1;
}

int GLayerView::AddChild(GWindow* child) {
  if (child == nullptr) return kStatusInvalid;
  // Each child goes right below anchor 3, so one added later lies above those added earlier.
  child->SetZOrderAnchor(anchor3_);
  child->ApplyZOrder();
  return 1;
}

int GLayerView::RemoveChild(GWindow* child) {
  if (child == nullptr) return kStatusInvalid;
  for (auto* node = anchors_.FirstNode(); node != anchors_.Sentinel(); node = node->next) {
    GWindowAnchor* anchor = node->item;
    if (anchor == nullptr || anchor->Window() != child) continue;
    // The record stays (children still point at it) but no longer names a
    // window to delete.
    anchor->Forget();
    return 1;
  }
  // A child that is no anchor window needs no work and also answers 1.
  return 1;
}
