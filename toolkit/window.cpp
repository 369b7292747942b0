/*
 * Implements the base window: it keeps the object, its platform handle, its owner links and its
 * drawing device in step. OnMessage sends activation, erase and paint to fixed operations, tries
 * key presses as accelerators and leaves the rest to the message map. The drawing paths share
 * currentDC_ and device_, and a non-null DC or an attached device means a draw is in progress. A
 * paint that arrives meanwhile is merged into deferredPaint_ and invalidated again by EndPaintGdc
 * or ReleaseDC. Ownership is separate from the parent link: owned_ and owner_ decide who deletes a
 * window, while parent_ serves schemes, accelerators and coordinates.
 */
#include "toolkit/window.h"

#include <algorithm>

#include "foundation/vector.h"
#include "toolkit/application.h"
#include "toolkit/dispatcher.h"
#include "toolkit/scheme.h"

// WM_ACTIVATE, WM_ERASEBKGND and WM_PAINT have no entry because OnMessage answers them before it
// consults the map.
LUMENO_BEGIN_MESSAGE_MAP(GWindow, GMessageTarget)
LUMENO_ON_MESSAGE(GM_ACCELERATOR, &GWindow::OnAccelerator)
LUMENO_ON_MESSAGE(WM_CLOSE, &GWindow::OnClose)
LUMENO_ON_MESSAGE(WM_DESTROY, &GWindow::OnDestroy)
LUMENO_ON_MESSAGE(GM_PAINTNOW, &GWindow::PaintNow)
LUMENO_ON_MESSAGE(GM_RECREATE, &GWindow::Recreate)
LUMENO_END_MESSAGE_MAP()

constinit const String kClassNameGWindow(String::kBorrow, u"_classGWindow");
LUMENO_DEFINE_WINDOW_CLASS_NAME(GWindow, kClassNameGWindow)

namespace {

constexpr int kInitialAccelerators = 8;
constexpr char16_t kReleaseWarningText[] = u"Warning: release GDCreceived hDC differs from given !";
constexpr char16_t kReleaseWarningCaption[] = u"O-o-o-o-ps! Warning !";

// RECT stores right and bottom edges while Rect stores a size: Rect {10, 20, 30, 40} becomes RECT
// {10, 20, 40, 60}, and FromRect turns it back.
RECT ToRect(const Rect& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }
Rect FromRect(const RECT& r) { return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// GetKeyState sets the high bit while the key is held and the lowest bit for the toggle state. The
// mask drops the low bits, so a toggled but released key, value 1, counts as up.
bool KeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0xFFF0) != 0; }

}  // namespace

GWindow::GWindow() {
  accelerators_ = static_cast<AcceleratorEntry**>(
      DefaultAlloc(sizeof(AcceleratorEntry*) * kInitialAccelerators));
  // A failed allocation leaves the capacity at 0, which makes AddAccelerator try to get the table
  // again.
  acceleratorCapacity_ = accelerators_ != nullptr ? kInitialAccelerators : 0;
  // The device starts without a DC and is detached at once, because OnPaint and AcquireDC take an
  // attached device for a draw in progress.
  device_ = new WindowGDC(nullptr, size_);
  if (device_ != nullptr) device_->Detach();
}

GWindow::~GWindow() {
  // A main window deleted by someone else must not be deleted again.
  if (GApplication* app = GetApplication()) app->ForgetWindow(this);
  // From here on nothing reaches the object: no message, and no goodbye of
  // the windows it owns, whose parent it may be.
  Dispatcher* dispatcher = GetDispatcher();
  // The handle is unregistered only if the dispatcher still maps it to this object, so another
  // target's registration is left alone.
  if (handle_ != nullptr && dispatcher != nullptr &&
      dispatcher->FindTarget(handle_) == static_cast<GMessageTarget*>(this))
    dispatcher->Unregister(handle_);
  MarkAlive(false);
  // The owned windows go while this platform window still exists. Destroying it first would make
  // the platform destroy its child windows too, before their objects had cleaned up.
  DeleteOwnedWindows();
  // When the owner itself is deleting this window, DeleteOwnedWindows has already cleared owner_,
  // so the owner's list is not searched again.
  if (owner_ != nullptr) owner_->Disown(this);
  if (handle_ != nullptr) {
    // A container still listing this window forgets it. The parent is asked
    // only while its own window is registered to it, so a parent that is
    // going itself is never touched.
    if (parent_ != nullptr) {
      HWND parentHandle = ::GetParent(handle_);
      if (dispatcher != nullptr && parentHandle != nullptr &&
          dispatcher->FindTarget(parentHandle) == static_cast<GMessageTarget*>(parent_))
        parent_->RemoveChild(this);
    }
    ::DestroyWindow(handle_);
    handle_ = nullptr;
  }
  // The device lets go of any DC before it is deleted; the colour it made and the accelerator
  // entries follow, and the table that held the entries goes last.
  if (device_ != nullptr) device_->Detach();
  delete device_;
  delete drawingColor_;
  ClearAccelerators();
  DefaultFree(accelerators_);
}

// ---------------------------------------------------------------------------
// Ownership

bool GWindow::Owns(const GWindow* window) const {
  for (auto* n = owned_.FirstNode(); n != owned_.Sentinel(); n = n->next)
    if (n->item == window) return true;
  return false;
}

// Moves a window to the end of this owner's list. The order matters, since DeleteOwnedWindows
// works from the end and so deletes the newest first.
int GWindow::Adopt(GWindow* window) {
  if (window == nullptr) return kStatusInvalid;
  // An owner cycle would delete a window from inside its own deletion.
  for (const GWindow* w = this; w != nullptr; w = w->owner_)
    if (w == window) return kStatusInvalid;
  // Adopting a window twice succeeds without a second entry, so one removal in Disown is enough.
  if (window->owner_ == this) return 1;
  // The window is appended here before its previous owner gives it up. If the append fails, the
  // old ownership is still intact.
  if (owned_.Append(window) == 0) return kStatusInvalid;
  if (window->owner_ != nullptr) window->owner_->Disown(window);
  window->owner_ = this;
  return 1;
}

int GWindow::Disown(GWindow* window) {
  if (window == nullptr || window->owner_ != this) return kStatusInvalid;
  // The search moves the list's own cursor, because removal works at the cursor position.
  for (owned_.Seek(0); !owned_.AtSentinel(); owned_.StepNext()) {
    if (owned_.CursorItem() != window) continue;
    owned_.RemoveAtCursor();
    break;
  }
  window->owner_ = nullptr;
  return 1;
}

void GWindow::DeleteOwnedWindows() {
  // One at a time from the end: a window that goes may take others with it.
  while (owned_.Count() > 0) {
    GWindow* window = owned_.LastNode()->item;
    // Disowning comes before the delete so that the window's destructor finds no owner and does
    // not come back to this list.
    Disown(window);
    delete window;
  }
}

// A null scheme means the one GetScheme finds. The result of the OnCreate hook is not passed on:
// with a scheme at hand the answer is 1.
int GWindow::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  InvokeOnCreate();
  return 1;
}

// With inheritance on, which is the default, a parent's scheme takes precedence over ownScheme_.
// The search climbs until a window has no parent or does not inherit, and ends at DefaultScheme
// when that window has no scheme of its own.
GScheme* GWindow::GetScheme() {
  if (inheritScheme_ != 0 && parent_ != nullptr) return parent_->GetScheme();
  if (ownScheme_ != nullptr) return ownScheme_;
  return &DefaultScheme;
}

int GWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE:
      return OnActivate(wparam, lparam);
    case WM_ERASEBKGND:
      return OnEraseBackground(wparam, lparam);
    case WM_PAINT:
      return OnPaint(wparam, lparam);
    default:
      break;
  }
  // Disabled input stops everything except the three messages above, so the window still paints
  // and erases. The other messages are answered with 1 and reach neither the accelerators nor the
  // map.
  if (inputEnabled_ == 0) return 1;
  if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) &&
      TranslateAccelerator(static_cast<int>(wparam)) == 1)
    return kStatusNoTranslate;
  return GMessageTarget::OnMessage(message, wparam, lparam);
}

int GWindow::GetMinimumSize(Point* out) {
  if (out != nullptr) *out = minimumSize_;
  return 1;
}

// Only stores the values for the later creation. The parent is recorded but does not become the
// owner here; that takes Adopt.
int GWindow::SetCreateParams(DWORD style, DWORD exStyle, UINT classStyle, int x, int y, int width,
                             int height, GWindow* parent, HBRUSH background, HICON icon) {
  style_ = style;
  exStyle_ = exStyle;
  classStyle_ = classStyle;
  creation_ = Rect{x, y, width, height};
  parent_ = parent;
  background_ = background;
  icon_ = icon;
  return 1;
}

// ---------------------------------------------------------------------------
// Painting

void GWindow::DeferPaint(const Rect& r) {
  if (r.width <= 0 || r.height <= 0) return;
  if (!paintDeferred_) {
    deferredPaint_ = r;
    paintDeferred_ = true;
    return;
  }
  const int x0 = std::min(deferredPaint_.x, r.x);
  const int y0 = std::min(deferredPaint_.y, r.y);
  const int x1 = std::max(deferredPaint_.x + deferredPaint_.width, r.x + r.width);
  const int y1 = std::max(deferredPaint_.y + deferredPaint_.height, r.y + r.height);
  deferredPaint_ = Rect{x0, y0, x1 - x0, y1 - y0};
}

void GWindow::FlushDeferredPaint() {
  if (!paintDeferred_) return;
  // The mark is cleared first, so a paint deferred from here on starts a new rectangle instead of
  // growing the old one.
  paintDeferred_ = false;
  if (handle_ != nullptr) InvalidateRect(deferredPaint_, FALSE);
}

bool GWindow::EnsureDrawingColor() {
  if (drawingColor_ == nullptr && device_ != nullptr) drawingColor_ = device_->NewColor();
  return drawingColor_ != nullptr;
}

// Runs BeginPaint, BeginPaintGdc, Paint and EndPaintGdc in that order. When BeginPaintGdc answers
// anything but 1, Paint is skipped.
int GWindow::OnPaint(WPARAM, LPARAM) {
  if (currentDC_ != nullptr || (device_ != nullptr && device_->IsAttached())) {
    // A draw is in progress (a loop nested inside it): take the paint off the
    // platform now and ask for it again when the device is free.
    PAINTSTRUCT ps;
    // A local PAINTSTRUCT is used because paint_ may belong to the draw in progress and is still
    // needed for its EndPaint. The BeginPaint and EndPaint pair validates the area, without which
    // the platform would keep sending WM_PAINT.
    if (BeginPaint(handle_, &ps) != nullptr) {
      EndPaint(handle_, &ps);
      DeferPaint(FromRect(ps.rcPaint));
    }
    return 1;
  }
  // BeginPaint may send WM_ERASEBKGND before it returns. currentDC_ is still null at that moment,
  // so OnEraseBackground can use the device and hand it back detached.
  currentDC_ = BeginPaint(handle_, &paint_);
  paintRect_ = FromRect(paint_.rcPaint);
  paintStarted_ = currentDC_ != nullptr;
  const int r = BeginPaintGdc();
  if (r != 1) return r;
  EnsureDrawingColor();
  Paint();
  EndPaintGdc();
  return 1;
}

int GWindow::OnEraseBackground(WPARAM deviceContext, LPARAM) {
  // Another draw holds the device; the paint that follows is deferred.
  if (currentDC_ != nullptr || (device_ != nullptr && device_->IsAttached())) return 0;
  currentDC_ = reinterpret_cast<HDC>(deviceContext);
  const int r = BeginPaintGdc();
  if (r != 1) {
    currentDC_ = nullptr;
    return r;
  }
  EraseBackground();
  // The DC came with the message and is neither ended nor released here. The device only lets go
  // of it, and currentDC_ returns to null so that the following paint finds the device free.
  device_->Detach();
  currentDC_ = nullptr;
  return 1;
}

// Expects currentDC_ to be set by the caller. It records the client size and attaches the device
// to that DC, making the device if there is none.
int GWindow::BeginPaintGdc() {
  if (currentDC_ == nullptr) return 0;
  // Undoes the start of a paint. EndPaint runs only for a DC that came from BeginPaint; during an
  // erase paintStarted_ is false and the DC is merely forgotten.
  auto fail = [this]() {
    if (paintStarted_) EndPaint(handle_, &paint_);
    paintStarted_ = false;
    currentDC_ = nullptr;
    return 0;
  };
  RECT client;
  if (!::GetClientRect(handle_, &client)) return fail();
  size_ = Point(client.right - client.left, client.bottom - client.top);
  if (device_ != nullptr) {
    if (device_->IsAttached() != 0) return kStatusInvalid;
    if (device_->Attach(currentDC_, size_) == 0) return fail();
    return 1;
  }
  device_ = new WindowGDC(currentDC_, size_);
  if (device_ == nullptr) return fail();
  return 1;
}

int GWindow::EndPaintGdc() {
  // Detach hands back the DC the device held. It should be the one BeginPaintGdc attached; a
  // different one means the device was re-attached or detached during the draw.
  HDC held = device_ != nullptr ? device_->Detach() : nullptr;
  if (held != currentDC_)
    MessageBoxW(handle_, kReleaseWarningText, kReleaseWarningCaption, MB_OK);
  if (paintStarted_) EndPaint(handle_, &paint_);
  paintStarted_ = false;
  currentDC_ = nullptr;
  // Comes last, when the device is detached and currentDC_ is null, so the repeated paint is not
  // deferred once more.
  FlushDeferredPaint();
  return 1;
}

// Attaches the device for drawing outside WM_PAINT. An answer of 1 must be paired with ReleaseDC,
// or later paints would be deferred without end. An answer of 0 can mean that another draw holds
// the device; nothing is deferred in that case.
int GWindow::AcquireDC() {
  if (device_ == nullptr) return kStatusInvalid;
  if (currentDC_ != nullptr || device_->IsAttached() != 0) return 0;
  currentDC_ = ::GetDC(handle_);
  if (currentDC_ == nullptr) return kStatusInvalid;
  // Gives the DC back when a later step fails, so that currentDC_ does not make the window look
  // busy.
  auto fail = [this](int answer) {
    ::ReleaseDC(handle_, currentDC_);
    currentDC_ = nullptr;
    return answer;
  };
  Rect client;
  if (GetClientRect(&client) != 1) return fail(kStatusInvalid);
  size_ = Point(client.width, client.height);
  Rect bounds;
  if (GetBounds(&bounds) != 1) return fail(kStatusInvalid);
  if (device_->Attach(currentDC_, Point(bounds.width, bounds.height)) == 0) return fail(0);
  return 1;
}

int GWindow::ReleaseDC() {
  // The device is detached before the DC is released, so it never holds a DC that is already gone.
  if (device_ != nullptr) device_->Detach();
  if (currentDC_ != nullptr) ::ReleaseDC(handle_, currentDC_);
  currentDC_ = nullptr;
  FlushDeferredPaint();
  return 1;
}

int GWindow::PaintNow() {
  const int r = AcquireDC();
  if (r != 1) return r;
  EraseBackground();
  Paint();
  ReleaseDC();
  return 1;
}

int GWindow::RefreshOverlay() {
  const int r = AcquireDC();
  if (r != 1) return r;
  PaintOverlay();
  ReleaseDC();
  return 1;
}

// Create is virtual, so a derived window reads its scheme values again and its OnCreate hook runs
// once more. The platform window stays as it is.
int GWindow::Recreate() {
  Create(nullptr);
  return 1;
}

// ---------------------------------------------------------------------------
// Accelerators

int GWindow::OnAccelerator(WPARAM modifier, LPARAM key) {
  const AcceleratorPair pair{static_cast<std::int32_t>(modifier), static_cast<std::int32_t>(key)};
  // RunAccelerator answers -1 after calling a handler and 0 when this window has no such pair,
  // hence the test against 0 and not 1.
  if (RunAccelerator(pair) != 0) return 1;
  // Not ours: the same message climbs one level.
  if (parent_ != nullptr && CurrentContext() != nullptr)
    CurrentContext()->Redirect(parent_, GM_ACCELERATOR, modifier, key);
  return 1;
}

// Answers 0 for a pair that is already in the table, whose first handler stays. A full table
// doubles, from 8 entries to 16 and then 32; if it cannot grow, the existing table remains in use.
int GWindow::AddAccelerator(const AcceleratorPair& pair, const GCallback& handler) {
  if (FindAccelerator(pair) >= 0) return 0;
  if (acceleratorCount_ >= acceleratorCapacity_) {
    const int capacity = acceleratorCapacity_ < 1 ? kInitialAccelerators : acceleratorCapacity_ * 2;
    auto* grown = static_cast<AcceleratorEntry**>(
        DefaultRealloc(accelerators_, sizeof(AcceleratorEntry*) * capacity));
    if (grown == nullptr) return kStatusInvalid;
    accelerators_ = grown;
    acceleratorCapacity_ = capacity;
  }
  auto* entry = new AcceleratorEntry{handler, pair.modifier, pair.key};
  if (entry == nullptr) return kStatusInvalid;
  accelerators_[acceleratorCount_++] = entry;
  return 1;
}

int GWindow::FindAccelerator(const AcceleratorPair& pair) const {
  for (int i = 0; i < acceleratorCount_; ++i)
    if (accelerators_[i]->modifier == pair.modifier && accelerators_[i]->key == pair.key) return i;
  return -1;
}

// Answers 1 or kStatusInvalid, so callers must compare with 1 and not treat the result as a truth
// value.
int GWindow::FindAcceleratorInChain(const AcceleratorPair& pair) const {
  for (const GWindow* w = this; w != nullptr; w = w->parent_)
    if (w->FindAccelerator(pair) >= 0) return 1;
  return kStatusInvalid;
}

int GWindow::IsAcceleratorFree(const AcceleratorPair& pair) const {
  return FindAccelerator(pair) < 0 ? 1 : kStatusInvalid;
}

int GWindow::RunAccelerator(const AcceleratorPair& pair) {
  const int index = FindAccelerator(pair);
  if (index < 0) return 0;
  accelerators_[index]->handler.Call();
  return -1;
}

// Turns a key press into GM_ACCELERATOR when this window or one of its parents has the pair. The
// answer 1 makes OnMessage return kStatusNoTranslate.
int GWindow::TranslateAccelerator(int key) {
  int modifier = 0;
  // The last test that holds wins, so one modifier is looked up even when several are down:
  // Ctrl+Shift+S is searched as VK_CONTROL with S, and Ctrl+Alt+S as VK_MENU with S.
  if (KeyDown(VK_SHIFT)) modifier = VK_SHIFT;
  if (KeyDown(VK_CONTROL)) modifier = VK_CONTROL;
  if (KeyDown(VK_MENU)) modifier = VK_MENU;
  // A plain key never matches an accelerator.
  if (modifier == 0) return 0;
  GMessageContext* context = CurrentContext();
  if (context == nullptr) return 0;
  if (FindAcceleratorInChain(AcceleratorPair{modifier, key}) != 1) return 0;
  // The message starts at this window even if a parent has the handler; OnAccelerator then climbs
  // to it level by level.
  context->Redirect(this, GM_ACCELERATOR, static_cast<WPARAM>(modifier), key);
  return 1;
}

// Deletes the entries but keeps the table and its capacity for later additions.
int GWindow::ClearAccelerators() {
  for (int i = 0; i < acceleratorCount_; ++i) delete accelerators_[i];
  acceleratorCount_ = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Showing, moving and the platform's window calls

int GWindow::Show(int flag) {
  ShowWindow(handle_, flag != 0 ? SW_SHOW : SW_HIDE);
  shown_ = static_cast<std::int16_t>(flag);
  return 1;
}

int GWindow::Update() { return UpdateWindow(handle_) ? 1 : 0; }

// Sets only the toolkit's own flag, which OnMessage checks. The platform window is not disabled.
int GWindow::EnableInput(int flag) {
  inputEnabled_ = flag != 0 ? -1 : 0;
  return 1;
}

int GWindow::Move(int x, int y, int width, int height) {
  HWND after = anchor_ != nullptr ? anchor_->insertAfter : nullptr;
  const UINT order = anchor_ != nullptr ? 0 : SWP_NOZORDER;
  // The first call changes nothing but the z-order, and only when there is an anchor. The second
  // moves and resizes with the order left alone, and creation_ follows only if that one succeeds.
  SetWindowPos(handle_, after, x, y, width, height, SWP_NOMOVE | SWP_NOSIZE | order);
  if (!SetWindowPos(handle_, after, x, y, width, height, SWP_NOZORDER)) return 0;
  creation_ = Rect{x, y, width, height};
  return 1;
}

// Changes the stored title only; the text on an existing platform window is set by SetText, which
// in turn leaves title_ alone.
int GWindow::SetTitle(const String& title) {
  title_.Assign(title);
  return 1;
}

int GWindow::SetText(const String& text) {
  return SetWindowTextW(handle_, text.Text()) ? 1 : kStatusInvalid;
}

int GWindow::SetTabIndex(int index) {
  tabIndex_ = index;
  return 1;
}

int GWindow::GetCreationRect(Rect* out) const {
  if (out == nullptr) return kStatusInvalid;
  *out = creation_;
  return 1;
}

// Takes creation_ as the wanted client area and widens it to the outer frame for the stored
// styles, without a menu. Another call would add the frame again.
int GWindow::AdjustForFrame() {
  RECT r = ToRect(creation_);
  if (!AdjustWindowRectEx(&r, style_, FALSE, exStyle_)) return kStatusInvalid;
  creation_ = FromRect(r);
  return 1;
}

int GWindow::GetClientRect(Rect* out) const {
  if (out == nullptr) return kStatusInvalid;
  RECT r;
  if (!::GetClientRect(handle_, &r)) return 0;
  *out = FromRect(r);
  return 1;
}

// The result is in screen coordinates and includes the frame, whereas GetClientRect starts at 0, 0
// and covers the client area alone.
int GWindow::GetBounds(Rect* out) const {
  if (out == nullptr) return kStatusInvalid;
  RECT r;
  if (!GetWindowRect(handle_, &r)) return 0;
  *out = FromRect(r);
  return 1;
}

// This is the primary monitor's screen without the task bar, in screen coordinates.
int GWindow::GetWorkArea(Rect* out) {
  RECT r;
  if (out == nullptr || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return kStatusInvalid;
  *out = FromRect(r);
  return 1;
}

int GWindow::CenterInWorkArea() {
  Rect bounds, area;
  int r = GetBounds(&bounds);
  if (r != 1) return r;
  r = GetWorkArea(&area);
  if (r != 1) return r;
  // Larger than the work area: its top left corner at the area's, where the
  // caption stays clear of the task bar (at 0 it would lie under it).
  const int x = bounds.width > area.width ? area.x : area.x + (area.width - bounds.width) / 2;
  const int y = bounds.height > area.height ? area.y : area.y + (area.height - bounds.height) / 2;
  MoveTo(Point(x, y));
  return 1;
}

int GWindow::MoveTo(const Point& p) {
  // SWP_NOSIZE makes the platform ignore the 100 by 100, and creation_ is not updated here.
  return SetWindowPos(handle_, nullptr, p.x, p.y, 100, 100, SWP_NOZORDER | SWP_NOSIZE) ? 1 : 0;
}

int GWindow::Resize(int width, int height) {
  const BOOL ok =
      SetWindowPos(handle_, nullptr, 1, 1, width, height, SWP_NOZORDER | SWP_NOMOVE);
  creation_.width = width;
  creation_.height = height;
  return ok ? 1 : 0;
}

int GWindow::SetBounds(int x, int y, int width, int height) {
  HWND after = anchor_ != nullptr ? anchor_->insertAfter : nullptr;
  const BOOL ok =
      SetWindowPos(handle_, after, x, y, width, height, anchor_ != nullptr ? 0 : SWP_NOZORDER);
  creation_ = Rect{x, y, width, height};
  return ok ? 1 : 0;
}

// Reads x and y in this window's own client area and maps them to the parent's. For a frameless
// child at 50, 40 in its parent, the point 5, 3 moves it to 55, 43. Without a parent window they
// are used unchanged.
int GWindow::MoveWithinParent(int x, int y) {
  POINT p{x, y};
  if (parent_ != nullptr && parent_->handle_ != nullptr)
    MapWindowPoints(handle_, parent_->handle_, &p, 1);
  return SetWindowPos(handle_, nullptr, p.x, p.y, 100, 100, SWP_NOZORDER | SWP_NOSIZE) ? 1 : 0;
}

int GWindow::ApplyZOrder() {
  HWND after = anchor_ != nullptr ? anchor_->insertAfter : nullptr;
  const UINT order = anchor_ != nullptr ? 0 : SWP_NOZORDER;
  return SetWindowPos(handle_, after, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOSIZE | order) ? 1 : 0;
}

int GWindow::MapPointFrom(GWindow* source, Point* point) const {
  if (source == nullptr || point == nullptr) return kStatusInvalid;
  POINT p{point->x, point->y};
  // Converts from the source window's client area to this one's. The caller's point is overwritten
  // only after the null checks.
  MapWindowPoints(source->handle_, handle_, &p, 1);
  *point = Point(p.x, p.y);
  return 1;
}

int GWindow::ClientToScreen(Point* point) const {
  if (point == nullptr) return kStatusInvalid;
  POINT p{point->x, point->y};
  if (!::ClientToScreen(handle_, &p)) return 0;
  *point = Point(p.x, p.y);
  return 1;
}

int GWindow::ScreenToClient(Point* point) const {
  if (point == nullptr) return kStatusInvalid;
  POINT p{point->x, point->y};
  if (!::ScreenToClient(handle_, &p)) return 0;
  *point = Point(p.x, p.y);
  return 1;
}

int GWindow::ScrollWindow(int dx, int dy, const Rect& area, UINT flags) {
  const RECT r = ToRect(area);
  // The same rectangle serves as the part to scroll and as the clip, so nothing outside the area
  // is drawn over.
  return ScrollWindowEx(handle_, dx, dy, &r, &r, nullptr, nullptr, flags) != 0 ? 1 : 0;
}

int GWindow::Invalidate(int erase) {
  if (!::GetClientRect(handle_, &scratch_)) return 0;
  return ::InvalidateRect(handle_, &scratch_, erase) ? 1 : 0;
}

int GWindow::InvalidateRect(const Rect& r, int erase) {
  // scratch_ is shared with Invalidate and holds just the last rectangle asked for.
  scratch_ = ToRect(r);
  return ::InvalidateRect(handle_, &scratch_, erase) ? 1 : 0;
}

int GWindow::SetFocus() { return ::SetFocus(handle_) != nullptr ? 1 : 0; }

GWindow* GWindow::GetFocusWindow() {
  Dispatcher* dispatcher = GetDispatcher();
  // GetFocus reports only a window that belongs to the calling thread's message queue, and null
  // otherwise.
  HWND focus = GetFocus();
  if (dispatcher == nullptr || focus == nullptr) return nullptr;
  // Only windows are registered.
  return static_cast<GWindow*>(dispatcher->FindTarget(focus));
}

int GWindow::SetCapture(int flag) {
  if (flag != 0)
    ::SetCapture(handle_);
  else
    ReleaseCapture();
  return 1;
}

int GWindow::SetParent(GWindow* parent) {
  // The platform's SetParent returns null both on failure and when there was no previous parent.
  // Clearing the last error first is what lets the check below tell the two apart.
  SetLastError(ERROR_SUCCESS);
  if (::SetParent(handle_, parent != nullptr ? parent->handle_ : nullptr) != nullptr) {
    SetWindowPos(handle_, nullptr, 1, 1, 1, 1,
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    parent_ = parent;
    anchor_ = nullptr;
    return 1;
  }
  // No previous parent is no failure.
  if (GetLastError() == ERROR_SUCCESS) {
    parent_ = parent;
    return 1;
  }
  // The platform refused the change, so the intended parent is told to forget this window and
  // parent_ keeps its old value.
  if (parent != nullptr) parent->RemoveChild(this);
  return 0;
}

int GWindow::ShowChildList(List<GWindow*>* windows, int flag) {
  if (windows == nullptr) return kStatusInvalid;
  if (windows->Count() < 0) return 0;
  for (auto* node = windows->FirstNode(); node != windows->Sentinel(); node = node->next) {
    GWindow* w = node->item;
    // Only a mark of exactly 1 counts; windows with another mark keep their present visibility.
    if (w != nullptr && w->shownByOwner_ == 1) ShowWindow(w->handle_, flag != 0 ? SW_SHOW : SW_HIDE);
  }
  return 1;
}

HWND GWindow::GetParentHandle() const { return GetParent(handle_); }

int GWindow::ShowWindowCmd(int command) {
  ShowWindow(handle_, command);
  return 1;
}

// ---------------------------------------------------------------------------
// Drawing helpers

int GWindow::DrawBevel(COLORREF light, COLORREF dark, const Point& a, const Point& b) {
  // The drawing colour is not made here, unlike in DrawDottedFrame. OnPaint makes it before Paint
  // runs; until it exists the answer is kStatusInvalid.
  if (device_ == nullptr || drawingColor_ == nullptr) return kStatusInvalid;
  drawingColor_->SetColorRef(light);
  device_->SetStrokeColor(*drawingColor_);
  device_->Line(Point(a.x, a.y), Point(b.x, a.y));
  device_->Line(Point(a.x, b.y), Point(a.x, a.y));
  // The dark edges come second, so the right edge covers the light line at the top right corner
  // where they meet.
  drawingColor_->SetColorRef(dark);
  device_->SetStrokeColor(*drawingColor_);
  device_->Line(Point(b.x, a.y), Point(b.x, b.y + 1));
  device_->Line(Point(b.x, b.y), Point(a.x, b.y));
  return 1;
}

int GWindow::DrawDottedFrame(COLORREF color, const Point& a, const Point& b) {
  if (device_ == nullptr || !EnsureDrawingColor()) return kStatusInvalid;
  drawingColor_->SetColorRef(color);
  device_->SetStrokeColor(*drawingColor_);
  // One unit on and one off gives the dots.
  IntVector dots(2);
  dots.Push(1);
  dots.Push(1);
  device_->SetDash(dots, 0);
  device_->Line(Point(a.x, a.y), Point(b.x, a.y));
  device_->Line(Point(a.x, b.y), Point(a.x, a.y));
  device_->Line(Point(b.x, a.y), Point(b.x, b.y + 1));
  device_->Line(Point(b.x, b.y), Point(a.x, b.y));
  // The dash pattern stays with the device, so it is set back before returning; otherwise later
  // lines would come out dotted too.
  IntVector solid(1);
  device_->SetDash(solid, 0);
  return 1;
}

// Fills the outer rectangle except for the inner one, which must lie inside it or a strip gets a
// negative size. Outer {0, 0, 100, 80} with inner {10, 20, 60, 40} gives {0, 0, 100, 20}, {0, 60,
// 100, 20}, {10 wide at 0, 20} and {30 wide at 70, 20}, the last two 40 high. An inner size of 0
// by 0 fills everything.
int GWindow::FillFrame(COLORREF color, const Rect& outer, const Rect& inner) {
  if (device_ == nullptr || drawingColor_ == nullptr) return kStatusInvalid;
  drawingColor_->SetColorRef(color);
  device_->SetFillColor(*drawingColor_);
  if (inner.width != 0 || inner.height != 0) {
    device_->FillRect(Rect{outer.x, outer.y, outer.width, inner.y - outer.y});
    device_->FillRect(Rect{outer.x, inner.y + inner.height, outer.width,
                           outer.y + outer.height - inner.y - inner.height});
    device_->FillRect(Rect{outer.x, inner.y, inner.x - outer.x, inner.height});
    device_->FillRect(Rect{inner.x + inner.width, inner.y,
                           outer.x + outer.width - inner.x - inner.width, inner.height});
  } else {
    device_->FillRect(outer);
  }
  return 1;
}

int GWindow::DrawFocusFrame(const Rect& r) {
  Rect n;
  n.Set(r.x, r.y, r.width, r.height, 1);
  const RECT rc = ToRect(n);
  // The platform draws this frame by XOR, so drawing the same rectangle a second time removes it.
  if (device_ != nullptr && device_->GetDC() != nullptr) ::DrawFocusRect(device_->GetDC(), &rc);
  return 1;
}

// The caption comes before the text here, the reverse of the platform call. The answer is the
// platform's code for the chosen button.
int GWindow::MessageBox(const String& caption, const String& text, GWindow* owner, UINT type) {
  return MessageBoxW(owner != nullptr ? owner->handle_ : nullptr, text.Text(), caption.Text(), type);
}

int GWindow::SendMessage(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam) {
  GApplication* app = GetApplication();
  return app != nullptr ? app->SendOrBroadcast(target, message, wparam, lparam) : kStatusInvalid;
}

int GWindow::PostDelayed(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam) {
  GApplication* app = GetApplication();
  return app != nullptr ? app->PostDelayed(target, message, wparam, lparam, 0) : kStatusInvalid;
}

int GWindow::PostDelayedAfter(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam,
                              DWORD delay) {
  GApplication* app = GetApplication();
  return app != nullptr ? app->PostDelayed(target, message, wparam, lparam, delay) : 1;
}
