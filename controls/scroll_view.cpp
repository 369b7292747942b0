/*
 * Fits a page view with two scroll bars and keeps page, bars and input in step. A full layout runs
 * in a fixed order: read the content size, derive the areas from it, let the base class lay out
 * the page, then place and show the bars from the resulting visible_. Bar messages, keys and the
 * wheel end up as scrolls of the page, after which the thumbs are set from visible_ again. Either
 * bar pointer may be null, because making a bar can fail and RemoveChild can drop one, so code
 * that uses a bar checks it first.
 */
#include "controls/scroll_view.h"

#include <algorithm>
#include <climits>

#include "controls/window_class_names.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GScrollView, GAnnotView)
LUMENO_ON_MESSAGE(GM_PIXELSCROLL, &GScrollView::OnScrollPixels)
LUMENO_ON_MESSAGE(WM_SIZE, &GScrollView::OnSize)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GScrollView::OnKeyDown)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GScrollView::OnButtonDown)
LUMENO_ON_MESSAGE(GM_PAGESCROLL, &GScrollView::OnScrollPage)
LUMENO_ON_MESSAGE(WM_MOUSEWHEEL, &GScrollView::OnMouseWheel)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GScrollView, kClassNameGScrollView)

LUMENO_EMPTY_MESSAGE_MAP(GView, GScrollView)
LUMENO_DEFINE_WINDOW_CLASS_NAME(GView, kClassNameGView)

GScrollView::GScrollView(int x, int y, int width, int height, GWindow* parent)
    : GAnnotView(x, y, width, height, parent) {}

// The bars are the view's own windows and go with it.
GScrollView::~GScrollView() = default;

int GScrollView::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  // The base values go in first, so that the background read below is the one that stays. A
  // failing base or an unreadable scheme gives 0, a missing scheme kStatusInvalid.
  if (GAnnotView::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kBtnShadow, &backgroundColor_},
      {scheme_index::kBarThickness, &thickness_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

int GScrollView::CreateChildren() {
  GLayerView::CreateChildren();
  GApplication* app = GetApplication();
  if (app == nullptr) return kStatusInvalid;
  // Vertical first, then horizontal. A filled slot is skipped, so a repeated call makes just the
  // bars that are missing; an error on the vertical bar returns before the horizontal one is
  // tried.
  for (GCScrollBar** slot : {&vBar_, &hBar_}) {
    if (*slot != nullptr) continue;
    auto* bar = new GCScrollBar(10, 10, 10, 10, this, 0);
    if (bar == nullptr) return kStatusInvalid;
    const int made = app->CreateWindow(bar);
    if (made != 1) {
      // The slot is not filled yet, so the member stays null after this delete. A plain 0 from
      // CreateWindow becomes an error code.
      DeleteWindow(bar);
      return made == 0 ? kStatusInvalid : made;
    }
    *slot = bar;
    const int parts = bar->CreateParts();
    if (parts != 1) return parts;
    bar->SetZOrderAnchor(anchor2_);
    bar->ApplyZOrder();
    bar->SetScrollTarget(this);
  }
  return 1;
}

// Forgets a bar without deleting it. Pointer and shown flag are cleared together, so that layout,
// wheel and thumb updates all pass the bar over.
int GScrollView::RemoveChild(GWindow* child) {
  if (child == nullptr) return kStatusInvalid;
  if (child == vBar_) {
    vBar_ = nullptr;
    vShown_ = 0;
    return 1;
  }
  if (child == hBar_) {
    hBar_ = nullptr;
    hShown_ = 0;
    return 1;
  }
  return GAnnotView::RemoveChild(child);
}

// ---------------------------------------------------------------------------
// Layout

void GScrollView::ComputeAreas(int w, int h) {
  // Needs content_ to be current. With a client height of 300 and a thickness of 20, a page 290
  // high reserves the strip (280 < 290), one 280 high does not.
  verticalReserve_ = h - thickness_ < content_.height ? thickness_ : 0;
  viewArea_ = Rect{insetX_, insetY_, w - insetX_, h - insetY_};
  // Copied before the reserves come off, so the outer area is the same with and without bars.
  outerArea_ = viewArea_;
  viewArea_.width -= verticalReserve_;
  // The bottom strip stays free whether the bar shows or not: the owner's
  // fields live there.
  viewArea_.height -= horizontalReserve_;
}

int GScrollView::UpdateLayout() {
  if (document_ != nullptr) {
    // Must come before ComputeAreas, which compares the client height with content_.height.
    ReadContent();
  } else {
    content_ = Rect{};
    page_ = content_;
  }
  Rect client;
  if (GetClientRect(&client) != 1) client = Rect{};
  size_ = Point(client.width, client.height);
  ComputeAreas(client.width, client.height);
  // The bars are placed after this call because their range and shown flags are taken from
  // visible_.
  GAnnotView::UpdateLayout();
  PlaceScrollBars();
  ShowBars();
  Invalidate(TRUE);
  Update();
  return 1;
}

// Works with the content_ of the last UpdateLayout; a document whose page size has changed needs
// UpdateLayout instead.
int GScrollView::OnSize(WPARAM type, LPARAM size) {
  const int w = LOWORD(size);
  const int h = HIWORD(size);
  size_ = Point(w, h);
  ComputeAreas(w, h);
  GBaseView::OnSize(type, size);
  PlaceScrollBars();
  ShowBars();
  Invalidate(TRUE);
  Update();
  return 1;
}

void GScrollView::PlaceScrollBars() {
  const int w = size_.x, h = size_.y;
  // The bars this layout needs decide the corner: flags of the last layout
  // would let the horizontal bar run under the vertical one, or stop short
  // of an empty corner.
  const bool bothNeeded = visible_.width < content_.width && visible_.height < content_.height &&
                          hBar_ != nullptr && vBar_ != nullptr;
  const int corner = bothNeeded ? thickness_ : 0;
  if (hBar_ != nullptr) {
    // The larger of right inset and corner counts, not their sum. In a client 800 wide with left
    // 200 and thickness 20, the bar is 580 long beside a vertical bar and 600 without one; a right
    // inset of 30 makes it 570 in both cases.
    const int answer = hBar_->SetRange(1, barLeft_, h - barBottomInset_ - thickness_,
                                       w - barLeft_ - std::max(barRightInset_, corner), thickness_,
                                       content_.width, visible_.x, visible_.width);
    // A bar that refuses its range stays hidden, and so does one whose page exactly fits the
    // visible width.
    hShown_ = answer == 1 && visible_.width < content_.width ? -1 : 0;
  } else {
    hShown_ = 0;
  }
  if (vBar_ != nullptr) {
    const int answer = vBar_->SetRange(0, w - thickness_, barTop_, thickness_,
                                       h - horizontalReserve_ - barTop_ + 1, content_.height,
                                       visible_.y, visible_.height);
    vShown_ = answer == 1 && visible_.height < content_.height ? -1 : 0;
  } else {
    vShown_ = 0;
  }
}

void GScrollView::ShowBars() {
  if (hBar_ != nullptr) hBar_->Show(hShown_);
  if (vBar_ != nullptr) vBar_->Show(vShown_);
}

// Hidden bars are updated too, so a bar that appears later already has the right offset.
void GScrollView::FollowWithBars() {
  if (vBar_ != nullptr) vBar_->SetPosition(visible_.y);
  if (hBar_ != nullptr) hBar_->SetPosition(visible_.x);
}

int GScrollView::GetArea(Rect* out) {
  if (out == nullptr) return kStatusInvalid;
  const int w = outerArea_.width, h = outerArea_.height;
  *out = Rect{w, h, w, h - thickness_};
  return 1;
}

int GScrollView::GetFitSize(Point* out) {
  if (out == nullptr) return kStatusInvalid;
  *out = Point(vShown_ != 0 ? viewArea_.width : viewArea_.width - thickness_, viewArea_.height);
  return 1;
}

// ---------------------------------------------------------------------------
// Scrolling

int GScrollView::ScrollBy(int* dx, int* dy) {
  if (dx == nullptr || dy == nullptr) return kStatusInvalid;
  // Scrolls first: the thumbs are then set from the offsets reached, not from the distance asked
  // for.
  GAnnotView::ScrollBy(dx, dy);
  FollowWithBars();
  return 1;
}

int GScrollView::OnScrollPixels(WPARAM direction, LPARAM pixels) {
  if (hBar_ == nullptr && vBar_ == nullptr) return kStatusInvalid;
  // LPARAM can be wider than int. The lower bound is -INT_MAX rather than INT_MIN so that the
  // negation below cannot overflow. A negative count reverses the direction: left by -4 gives d =
  // 4.
  const int n = static_cast<int>(std::clamp<LPARAM>(pixels, -INT_MAX, INT_MAX));
  int d = 0;
  switch (direction) {
    case kScrollLeft:
    case kScrollRight:
      d = direction == kScrollLeft ? -n : n;
      ScrollX(&d);
      if (hBar_ != nullptr && hShown_ != 0) hBar_->SetPosition(visible_.x);
      break;
    case kScrollUp:
    case kScrollDown:
      d = direction == kScrollUp ? -n : n;
      ScrollY(&d);
      if (vBar_ != nullptr && vShown_ != 0) vBar_->SetPosition(visible_.y);
      break;
    default:
      break;
  }
  return 1;
}

int GScrollView::OnScrollPage(WPARAM direction) {
  if (hBar_ == nullptr && vBar_ == nullptr) return kStatusInvalid;
  // With neither bar shown there is nothing to page through; the message still counts as handled.
  if (hShown_ == 0 && vShown_ == 0) return 1;
  int d = 0;
  switch (direction) {
    case kScrollUp:
    case kScrollDown:
      d = direction == kScrollUp ? -visible_.height : visible_.height;
      ScrollY(&d);
      if (vBar_ != nullptr && vShown_ != 0) vBar_->SetPosition(visible_.y);
      break;
    case kScrollLeft:
    case kScrollRight:
      d = direction == kScrollLeft ? -visible_.width : visible_.width;
      ScrollX(&d);
      if (hBar_ != nullptr && hShown_ != 0) hBar_->SetPosition(visible_.x);
      break;
    default:
      break;
  }
  return 1;
}

int GScrollView::OnMouseWheel(WPARAM wparam, LPARAM) {
  // Shift swaps both the bar and the shown flag that is tested, so a sideways turn over a page
  // that fits in width answers 0 even if the vertical bar shows.
  const bool sideways = (GET_KEYSTATE_WPARAM(wparam) & MK_SHIFT) != 0;
  GCScrollBar* bar = sideways ? hBar_ : vBar_;
  if (bar == nullptr || (sideways ? hShown_ : vShown_) == 0) return 0;
  // Away from the user scrolls up (or left), as the first arrow does.
  const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
  const int direction = sideways ? (notches > 0 ? kScrollLeft : kScrollRight)
                                 : (notches > 0 ? kScrollUp : kScrollDown);
  // Clicking the bar's arrow gives the wheel the same step as the arrow button. A delta of -240 is
  // -2 notches, so the down arrow is clicked twice.
  for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) bar->ArrowClicked(0, direction);
  return 1;
}

int GScrollView::OnKeyDown(WPARAM key) {
  // Keys enter the same handlers as the bars' messages, so the thumbs follow without further work
  // here.
  switch (key) {
    case VK_PRIOR:
      return OnScrollPage(kScrollUp);
    case VK_NEXT:
      return OnScrollPage(kScrollDown);
    case VK_LEFT:
      return OnScrollPixels(kScrollLeft, kKeyStep);
    case VK_UP:
      return OnScrollPixels(kScrollUp, kKeyStep);
    case VK_RIGHT:
      return OnScrollPixels(kScrollRight, kKeyStep);
    case VK_DOWN:
      return OnScrollPixels(kScrollDown, kKeyStep);
    default:
      return 0;
  }
}

int GScrollView::OnButtonDown(WPARAM wparam, LPARAM lparam) {
  if (!IsDragging()) return GBaseView::OnLButtonDown();
  // On the device a tap comes without a move first: the rectangle goes to
  // the tapped point before the window follows it.
  OnDragMouseMove(wparam, lparam);
  OnDragButtonDown();
  // ReleaseCapture drops the capture whichever window of the thread holds it, so it is called only
  // while this view is the holder.
  if (GetCapture() == handle_) ReleaseCapture();
  return 1;
}

// ---------------------------------------------------------------------------
// GView

GView::GView(int x, int y, int width, int height, GWindow* parent)
    : GScrollView(x, y, width, height, parent) {}

GView::~GView() = default;

int GView::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  // GView reads no scheme values of its own; those of the scroll view stand.
  if (GScrollView::Create(scheme) != 1) return 0;
  InvokeOnCreate();
  return 1;
}
