// The window table, classes, creation and destruction, default processing and
// the start and stop of the layer.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/win_print_host.h"
#include "platform/window/window_internal.h"

namespace winsys {

// Set by Start and cleared by Stop. Window procedures can stop the layer, so code that runs after
// a message was sent can find this null.
State* g = nullptr;

namespace {

// Handles count up and are never handed out twice, also across restarts.
std::uintptr_t g_nextHandle = 0x10000;
// Counting starts at 0xC000, inside the range below 0x10000 that IsAtom uses to tell an atom from
// a string pointer.
ATOM g_nextAtom = 0xC000;
// Remembered before the layer starts (a static initialiser may set a cursor).
int g_cursorId = 32512;
// Sizes that make sense, and the work area of the screen when none was given.
winhost::ScreenConfig Normalised(winhost::ScreenConfig c) {
  // The size is settled first because the clipping of the work area below relies on it.
  if (c.width <= 0) c.width = 240;
  if (c.height <= 0) c.height = 320;
  RECT& wa = c.workArea;
  wa.left = std::max<LONG>(wa.left, 0);
  wa.top = std::max<LONG>(wa.top, 0);
  wa.right = std::min<LONG>(wa.right, c.width);
  wa.bottom = std::min<LONG>(wa.bottom, c.height);
  // An area left empty by the clipping counts as not given. {0, 0, 0, 0}, for example, fails left
  // < right and becomes the full width below the task bar; on a very low screen the bar takes at
  // most half the height.
  if (wa.left >= wa.right || wa.top >= wa.bottom)
    wa = RECT{0, std::min(winhost::kTaskBarHeight, c.height / 2), c.width, c.height};
  return c;
}

// What Screen() answers while the layer is stopped: the defaults at first, later the configuration
// of the last Start.
winhost::ScreenConfig g_config = Normalised(winhost::ScreenConfig());

// Ignores case for ASCII letters only; other characters must match exactly. The lengths are
// compared first, so "Edit" and "EDITOR" (4 against 6) differ before any letter is looked at. A
// null name matches nothing.
bool SameName(const std::u16string& a, LPCWSTR b) {
  if (!b) return false;
  std::size_t n = 0;
  while (b[n]) ++n;
  if (n != a.size()) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Win32 passes atoms and integer ids in the pointer argument itself. Null falls below the limit
// too, so a caller that treats null differently must test for it first.
bool IsAtom(LPCWSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

// Takes an atom or a string. The result points to the heap object, so it stays valid when the
// class list grows, until UnregisterClassW removes that class.
WindowClass* FindClass(LPCWSTR name) {
  for (auto& c : Classes()) {
    if (IsAtom(name) ? c->atom == reinterpret_cast<std::uintptr_t>(name) : SameName(c->name, name))
      return c.get();
  }
  return nullptr;
}

// Null and atoms give an empty string instead of being read as pointers. RegisterClassW uses this
// to refuse an atom as a new name.
std::u16string CopyText(LPCWSTR text) {
  std::u16string s;
  if (text && !IsAtom(text))
    for (; *text; ++text) s.push_back(*text);
  return s;
}

void CollectSubtree(Window* w, std::vector<Window*>* out) {
  out->push_back(w);
  for (Window* c : w->children) CollectSubtree(c, out);
}

// Sends WM_DESTROY to a parent before its children. The child list is copied because a handler may
// change it; the pointers in the copy stay readable, since buried windows go to the graveyard,
// which is not emptied while a procedure runs.
void SendDestroyPreOrder(Window* w) {
  if (w->destroyed) return;
  Send(w, WM_DESTROY, 0, 0);
  std::vector<Window*> kids = w->children;
  for (Window* c : kids)
    if (Alive(c) || (c->destroying && !c->destroyed)) SendDestroyPreOrder(c);
}

// The second pass runs the other way: children get WM_NCDESTROY before their parent, so it is the
// last message a parent's procedure sees. Deliver drops it for windows that are already destroyed.
void SendNcDestroyPostOrder(Window* w) {
  std::vector<Window*> kids = w->children;
  for (Window* c : kids) SendNcDestroyPostOrder(c);
  Send(w, WM_NCDESTROY, 0, 0);
}

// Has to run before w->parent changes, so that the window leaves the list it is in; SetParent
// keeps to that order.
void Unlink(Window* w) {
  auto& sib = SiblingsOf(w);
  sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
}

// Takes a window and its children out of the layer; the objects move to the
// graveyard so that procedures still on the stack can finish.
void Bury(Window* w) {
  std::vector<Window*> all;
  CollectSubtree(w, &all);
  // Only the root leaves its sibling list. The windows below stay linked to their parents, so the
  // buried tree keeps its shape.
  Unlink(w);
  for (Window* x : all) {
    // Code further up the stack may still hold this pointer; the flag makes Deliver and Alive turn
    // the window down from here on.
    x->destroyed = true;
    x->destroying = true;
    PurgeMessagesOf(x->handle);
    g->timers.erase(std::remove_if(g->timers.begin(), g->timers.end(),
                                   [&](const Timer& t) { return t.hwnd == x->handle; }),
                    g->timers.end());
    g->handles.erase(reinterpret_cast<std::uintptr_t>(x->handle));
    for (HDC dc : x->dcs) gdi::DestroyDeviceDC(dc);
    // Emptied so that the destructor does not destroy the same contexts a second time.
    x->dcs.clear();
    // The shared state must not keep a dead handle. No messages go out here; DestroyWindow has
    // sent those for focus and capture by now.
    if (g->focus == x->handle) g->focus = nullptr;
    if (g->active == x->handle) g->active = nullptr;
    if (g->capture == x->handle) g->capture = nullptr;
    if (g->lastDownHwnd == x->handle) g->hasLastDown = false;
    if (g->captionHwnd == x->handle) g->captionHwnd = nullptr;
    // Surviving owned windows lose their owner, since GetParent and GetWindow would otherwise
    // follow a pointer into freed memory.
    for (Window* t : g->topLevels)
      if (t->owner == x) t->owner = nullptr;
  }
  // Moving the unique_ptr leaves the object where it is, so the raw pointers in the list and on
  // the stack stay good.
  for (Window* x : all) {
    auto it = std::find_if(g->windows.begin(), g->windows.end(),
                           [&](const std::unique_ptr<Window>& p) { return p.get() == x; });
    if (it != g->windows.end()) {
      g->graveyard.push_back(std::move(*it));
      g->windows.erase(it);
    }
  }
}

// Default placement of top-level windows: the window system manages the
// device's one screen itself.
void PlaceTopLevel(DWORD style, int* x, int* y, int* cx, int* cy) {
  const RECT& wa = g->config.workArea;
  int waw = wa.right - wa.left, wah = wa.bottom - wa.top;
  // A default width replaces the height as well, whatever height was asked for. The size comes
  // before the position because centring needs it.
  if (*cx == CW_USEDEFAULT) {
    *cx = waw;
    *cy = wah;
  }
  // A default x likewise decides y. A 200 wide dialog in a 240 wide work area starts 20 from its
  // left edge; one larger than the area starts at the edge, as the offset is not allowed below 0.
  if (*x == CW_USEDEFAULT) {
    // WS_CAPTION consists of two bits, so both are compared; a plain border has just one of them.
    if ((style & WS_CAPTION) == WS_CAPTION) {
      // Dialogs centre in the work area.
      *x = wa.left + std::max(0, (waw - *cx) / 2);
      *y = wa.top + std::max(0, (wah - *cy) / 2);
    } else {
      *x = wa.left;
      *y = wa.top;
    }
  }
}

}  // namespace

bool SameClassName(const std::u16string& a, LPCWSTR b) { return SameName(a, b); }

HWND NewHandle() {
  HWND h = reinterpret_cast<HWND>(g_nextHandle);
  g_nextHandle += 4;
  return h;
}

// Created on first use, so static initialisers can register classes, and never deleted, so no
// destructor runs at exit while something still refers to a class.
std::vector<std::unique_ptr<WindowClass>>& Classes() {
  static auto* classes = new std::vector<std::unique_ptr<WindowClass>>();
  return *classes;
}

// Windows that went through Bury arrive with no contexts left; the loop serves those that Stop
// frees while they are still live.
Window::~Window() {
  for (HDC dc : dcs) gdi::DestroyDeviceDC(dc);
  gdi::FreeSurface(&surface);
}

// Still finds a window that is being destroyed, until Bury drops its handle; handlers of
// WM_DESTROY depend on that. Sets no error, and gives null while the layer is stopped.
Window* Find(HWND hwnd) {
  if (!g || !hwnd) return nullptr;
  auto it = g->handles.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == g->handles.end() ? nullptr : it->second;
}

Window* Get(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->destroyed) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return w;
}

// Turns false when destruction begins, which is earlier than `destroyed`. Between the two a window
// still receives messages, because Deliver tests only `destroyed`.
bool Alive(Window* w) { return w && !w->destroyed && !w->destroying; }

// Follows parents, not owners, so an owned dialog is its own top level.
Window* TopLevelOf(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

// A window counts as its own descendant. DestroyWindow needs this to catch focus on the window
// itself; IsChild rules that case out separately.
bool IsDescendant(Window* ancestor, Window* w) {
  for (Window* p = w; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

// One hidden ancestor is enough to hide a window whose own WS_VISIBLE is set.
bool IsVisibleOnScreen(Window* w) {
  for (Window* p = w; p; p = p->parent)
    if (!(p->style & WS_VISIBLE) || p->destroyed) return false;
  return true;
}

bool IsEnabledChain(Window* w) {
  for (Window* p = w; p; p = p->parent)
    if (p->style & WS_DISABLED) return false;
  return true;
}

// The one way messages reach a procedure from this layer's Send, with the observer told first. A
// destroyed window, or one without a procedure, answers 0.
LRESULT Deliver(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
  if (!g || !w || w->destroyed || !w->proc) return 0;
  if (g->observer) {
    // Called through a copy, so an observer that replaces itself does not destroy the function
    // object that is running.
    winhost::MessageObserver obs = g->observer;
    obs(w->handle, message, wParam, lParam, posted);
  }
  // Counts the procedures on the stack, nested ones included; FreeGraveyard waits for zero.
  ++g->depth;
  LRESULT r = w->proc(w->handle, message, wParam, lParam);
  // The procedure may have stopped the layer, and the window may be gone, so neither is used here
  // without a test.
  if (g) --g->depth;
  return r;
}

LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  return Deliver(w, message, wParam, lParam, false);
}

// Frames of running procedures may still hold pointers to buried windows, so they are freed only
// when no procedure is active.
void FreeGraveyard() {
  if (g && g->depth == 0) g->graveyard.clear();
}

// The running back end decides the time. Otherwise it is the steady clock in milliseconds, cut to
// 32 bits: it wraps after about 49.7 days, which is why TickReached looks at the sign of a
// difference.
DWORD Now() {
  if (g && g->backend) return g->backend->Now();
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace winsys

using namespace winsys;

// ---------------------------------------------------------------------------
// Host control

namespace winhost {

// A null back end is refused before a running layer is touched; otherwise a running layer is
// stopped first. The back end is not owned: Stop never deletes it, so it has to outlive the layer.
bool Start(Backend* backend, const ScreenConfig& config) {
  if (!backend) return false;
  if (g) Stop();
  g = new State;
  g->backend = backend;
  g->config = Normalised(config);
  g_config = g->config;
  gdi::ConfigureDisplay(g->config.width, g->config.height, g->config.dpi);
  gdi::AllocateSurface(&g->screen, g->config.width, g->config.height, 32, 4, false);
  // Passes on a cursor that was chosen before there was a back end to show it.
  backend->SetCursorShape(g_cursorId);
  platform_system::SetClipboardHost(backend->Clipboard());
  // Print temporaries a program that died left behind go now.
  RemoveStalePrintTemporaries();
  return true;
}

void Stop() {
  if (!g) return;
  DisablePeerChannel();
  // Kept aside because `g` goes null before the state is deleted.
  State* s = g;
  platform_system::SetClipboardHost(nullptr);
  for (HDC dc : s->screenDcs) gdi::DestroyDeviceDC(dc);
  for (HBRUSH b : s->sysBrushes)
    if (b) DeleteObject(b);
  if (s->captionFont) DeleteObject(s->captionFont);
  if (s->taskBarFont) DeleteObject(s->taskBarFont);
  // From here Find knows no handle and Deliver sends nothing, so the remaining windows are freed
  // without WM_DESTROY or WM_NCDESTROY.
  g = nullptr;
  // Windows first: their device contexts point into the layer.
  s->graveyard.clear();
  s->windows.clear();
  gdi::FreeSurface(&s->screen);
  delete s;
}

bool IsRunning() { return g != nullptr; }
Backend* CurrentBackend() { return g ? g->backend : nullptr; }
// While the layer runs the reference points into its state and dies with it; copy the values to
// keep them across Stop.
const ScreenConfig& Screen() { return g ? g->config : g_config; }

// The observer lives in the state, so it is ignored while stopped and must be set again after each
// Start.
void SetMessageObserver(MessageObserver observer) {
  if (g) g->observer = std::move(observer);
}

int CurrentCursorId() { return g_cursorId; }

}  // namespace winhost

// ---------------------------------------------------------------------------
// Classes

ATOM RegisterClassW(const WNDCLASSW* wc) {
  // Needs no running layer. An existing name fails even when only the case of its ASCII letters
  // differs.
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindClass(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_unique<WindowClass>();
  c->name = CopyText(wc->lpszClassName);
  // Reached with an empty name or with an atom that no class has.
  if (c->name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  c->wc = *wc;
  // The caller's string may not last, so the pointer moves to the class's own copy. That copy
  // stays put because the class is on the heap; only its unique_ptr moves below.
  c->wc.lpszClassName = c->name.c_str();
  c->wc.lpszMenuName = nullptr;
  c->atom = g_nextAtom++;
  // Read now, because `c` is null after the move.
  ATOM atom = c->atom;
  Classes().push_back(std::move(c));
  return atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  WindowClass* c = FindClass(className);
  if (!c) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  // Windows keep a raw pointer to their class, and DefWindowProcW reads the brush through it, so a
  // class in use stays. This refusal sets no error. A stopped layer has no windows to ask.
  if (g)
    for (auto& w : g->windows)
      if (w->cls == c) return FALSE;
  auto& all = Classes();
  all.erase(std::remove_if(all.begin(), all.end(),
                           [&](const std::unique_ptr<WindowClass>& p) { return p.get() == c; }),
            all.end());
  return TRUE;
}

// ---------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parentHwnd, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  // Builds the window hidden, enters it in the tables, then sends WM_NCCREATE, WM_CREATE, WM_SIZE,
  // WM_MOVE and the parent's WM_PARENTNOTIFY before showing it. Any of these handlers may destroy
  // the window, hence the Alive test after each one.
  if (!g) {
    SetLastError(ERROR_NOT_READY);
    return nullptr;
  }
  FreeGraveyard();
  WindowClass* cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window* parent = nullptr;
  if (parentHwnd) {
    parent = Get(parentHwnd);
    if (!parent) return nullptr;
  }
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Held here until the tables take it, so an early return frees it.
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->handle = NewHandle();
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  // Starts hidden even when visibility was asked for; ShowWindow at the end brings it up once the
  // creation messages are through. CREATESTRUCTW still carries the requested style.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->text = CopyText(windowName);
  // The parent argument has two meanings: a child's parent, or for other windows the owner, taken
  // as the top level around it. For a child the menu argument is its id.
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = reinterpret_cast<LONG_PTR>(menu);
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  } else {
    w->owner = parent ? TopLevelOf(parent) : nullptr;
    PlaceTopLevel(style, &x, &y, &width, &height);
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  w->rect = RECT{x, y, x + width, y + height};
  if (!w->parent && (style & WS_POPUP)) {
    // Popups stay inside the work area when they fit.
    const RECT& wa = g->config.workArea;
    // With a work area from 0 to 240, a popup from 100 to 300 gets dx = -60 and starts at 40. One
    // from 100 to 400 first gets -160, which would put it at -60, so the second test corrects dx
    // to -100: when it does not fit, the left and top edges win.
    int dx = 0, dy = 0;
    if (w->rect.right > wa.right) dx = wa.right - w->rect.right;
    if (w->rect.left + dx < wa.left) dx = wa.left - w->rect.left;
    if (w->rect.bottom > wa.bottom) dy = wa.bottom - w->rect.bottom;
    if (w->rect.top + dy < wa.top) dy = wa.top - w->rect.top;
    w->rect.left += dx;
    w->rect.right += dx;
    w->rect.top += dy;
    w->rect.bottom += dy;
  }
  if (!ResizeSurface(w, width, height)) {
    // No surface of that size can be made: no window either.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Registered before the first message, so that handlers can already use the handle.
  g->handles[reinterpret_cast<std::uintptr_t>(w->handle)] = w;
  g->windows.push_back(std::move(owned));
  // New windows go on top of their siblings.
  SiblingsOf(w).insert(SiblingsOf(w).begin(), w);
  if (!w->parent) NormalizeTopLevelOrder();

  HWND h = w->handle;
  // The Win32 structure lists height before width and y before x.
  CREATESTRUCTW cs = {param,
                      instance,
                      menu,
                      parentHwnd,
                      height,
                      width,
                      y,
                      x,
                      static_cast<LONG>(style),
                      windowName,
                      cls->name.c_str(),
                      exStyle};
  // A zero answer refuses the window before it was really created: it gets WM_NCDESTROY but no
  // WM_DESTROY.
  if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (Alive(w)) {
      Send(w, WM_NCDESTROY, 0, 0);
      Bury(w);
    }
    return nullptr;
  }
  // From WM_CREATE on, failure means a regular DestroyWindow. It is looked up by handle, because
  // the handler may have destroyed the window already.
  if (!Alive(w) || Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !Alive(w)) {
    if (Find(h)) DestroyWindow(h);
    return nullptr;
  }
  Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientWidth(w), ClientHeight(w)));
  if (!Alive(w)) return nullptr;
  {
    // WM_MOVE reports the client area's origin, not the outer corner: at (10, 20) with insets of 1
    // it carries (11, 21).
    RECT c = ClientRectInWindow(w);
    Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + c.left, w->rect.top + c.top));
  }
  if (!Alive(w)) return nullptr;
  if (w->parent && !(exStyle & WS_EX_NOPARENTNOTIFY))
    Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<int>(w->id)),
         reinterpret_cast<LPARAM>(h));
  if (!Alive(w)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return Find(h) ? h : nullptr;
}

// Takes down owned windows, hides the window, gives up focus, activation and capture, then runs
// the two destroy passes and buries the tree. Handlers run at nearly every step, so the state is
// looked up afresh after them.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w || w->destroying) return FALSE;
  // Set before any message goes out: a second DestroyWindow on this window from a handler returns
  // FALSE.
  w->destroying = true;
  // Owned windows go first.
  std::vector<Window*> ownedList;
  // Collected first, because destroying a window changes the list being walked.
  for (Window* t : g->topLevels)
    if (t->owner == w) ownedList.push_back(t);
  for (Window* o : ownedList)
    if (Alive(o)) DestroyWindow(o->handle);

  if (w->parent && Alive(w->parent) && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
    Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<int>(w->id)),
         reinterpret_cast<LPARAM>(hwnd));
  if (w->style & WS_VISIBLE) {
    PlaceWindow(w, nullptr, 0, 0, 0, 0,
                SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A handler may have destroyed the parent meanwhile, and this window with it.
  if (w->destroyed) return TRUE;
  Window* focus = Find(g->focus);
  if (focus && IsDescendant(w, focus)) {
    // Cleared before the message, so the handler no longer finds the focus on a window that is
    // going away. Capture below follows the same order.
    g->focus = nullptr;
    Send(focus, WM_KILLFOCUS, 0, 0);
  }
  if (g->active == hwnd) ActivateAnother(w);
  Window* cap = Find(g->capture);
  if (cap && IsDescendant(w, cap)) {
    g->capture = nullptr;
    Send(cap, WM_CAPTURECHANGED, 0, 0);
  }
  // Mark the whole subtree before the first WM_DESTROY so that nothing in it
  // can be destroyed twice from inside a handler.
  std::vector<Window*> all;
  CollectSubtree(w, &all);
  for (Window* x : all) x->destroying = true;
  SendDestroyPreOrder(w);
  SendNcDestroyPostOrder(w);
  // A handler that destroyed an ancestor has already buried this window.
  if (!w->destroyed) Bury(w);
  return TRUE;
}

// True for windows of other copies too, and for a window under destruction until it is buried.
BOOL IsWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w && IsPeerHandle(hwnd)) return TRUE;
  return w && !w->destroyed ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Default processing

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Looked up without setting an error. Windows under destruction are still served.
  Window* w = Find(hwnd);
  if (!w || w->destroyed) return 0;
  switch (message) {
    case WM_NCCREATE:
      // CreateWindowExW gives up on a window that answers zero here.
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->wc.hbrBackground;
      // Zero tells the sender that the background was not erased.
      if (!brush) return 0;
      auto index = reinterpret_cast<std::uintptr_t>(brush);
      RECT r = {0, 0, ClientWidth(w), ClientHeight(w)};
      auto* dc = gdi::LookupAs<gdi::DcObject>(reinterpret_cast<HDC>(wParam));
      if (!dc) return 0;
      // A class brush may name a system colour instead of a brush: its index
      // plus one, or its index with the system-colour flag.
      constexpr auto kFlag = static_cast<std::uintptr_t>(SYS_COLOR_INDEX_FLAG);
      // COLOR_WINDOW + 1 is 6, for example, and fills with system colour 5. Such small values are
      // tested before the brush is used as a handle.
      if (index > 0 && index <= COLOR_INFOBK + 1) {
        gdi::FillSolid(dc, r, GetSysColor(static_cast<int>(index - 1)));
        return 1;
      }
      if ((index & ~std::uintptr_t(0xFF)) == kFlag) {
        if ((index & 0xFF) > COLOR_INFOBK) return 0;
        gdi::FillSolid(dc, r, GetSysColor(static_cast<int>(index & 0xFF)));
        return 1;
      }
      return FillRect(reinterpret_cast<HDC>(wParam), &r, brush) ? 1 : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair validates the update region even though nothing is drawn; without it the window
      // would keep asking to be painted.
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ACTIVATE: {
      // Focus moves here only if it is not already inside the window, so a child that holds it
      // keeps it.
      if (LOWORD(wParam) != WA_INACTIVE && g->active == hwnd) {
        Window* f = Find(g->focus);
        if (!f || !IsDescendant(w, f)) SetFocus(hwnd);
      }
      return 0;
    }
    case WM_NCACTIVATE:
      PaintNonClient(w);
      return TRUE;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!wp) return 0;
      if (!(wp->flags & kNoClientMove)) {
        RECT c = ClientRectInWindow(w);
        Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + c.left, w->rect.top + c.top));
      }
      // The WM_MOVE handler may have destroyed the window, so it is tested again.
      if (!(wp->flags & kNoClientSize) && Alive(w))
        Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientWidth(w), ClientHeight(w)));
      return 0;
    }
    case WM_SETTEXT: {
      w->text = CopyText(reinterpret_cast<LPCWSTR>(lParam));
      if (w->parent == nullptr) {
        PaintNonClient(w);
        SyncHostTitle();
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPWSTR>(lParam);
      if (!buf || wParam == 0) return 0;
      // wParam counts the terminator: with room for 5, "Window" is cut to "Wind", followed by a
      // zero, and 4 is returned.
      std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
      std::memcpy(buf, w->text.data(), n * sizeof(char16_t));
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command internally, so they are masked off before
      // the comparison.
      if ((wParam & 0xFFF0) == SC_CLOSE) Send(w, WM_CLOSE, 0, 0);
      return 0;
    case WM_MOUSEWHEEL:
      // A window that does not scroll hands the wheel to the one around it.
      if (w->parent && Alive(w->parent)) return Send(w->parent, message, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}

// Calls the procedure directly: no observer is told and the depth does not change.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// ---------------------------------------------------------------------------
// Tree queries and window data

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && !w->destroyed && IsVisibleOnScreen(w) ? TRUE : FALSE;
}

// Looks at the window's own flag; a disabled parent does not count here, unlike in IsEnabledChain.
BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && !w->destroyed && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, not whether the call worked. When nothing
// changes, no WM_ENABLE is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable ? !wasDisabled : wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    // Set before the focus and capture are given up, so handlers called by that already see the
    // window disabled.
    w->style |= WS_DISABLED;
    Window* f = Find(g->focus);
    if (f && IsDescendant(w, f)) SetFocus(nullptr);
    if (g->capture == hwnd) ReleaseCapture();
  }
  if (Alive(w)) Send(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsChild(HWND parentHwnd, HWND hwnd) {
  Window* p = Find(parentHwnd);
  Window* w = Find(hwnd);
  if (!p || !w || p == w || p->destroyed || w->destroyed) return FALSE;
  return IsDescendant(p, w) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  if (w->parent) return w->parent->handle;
  // Popups answer their owner, as on the device.
  if ((w->style & WS_POPUP) && w->owner) return w->owner->handle;
  // Clears the error, so a caller can tell "no parent" from the bad handle that Get reports.
  SetLastError(ERROR_SUCCESS);
  return nullptr;
}

HWND SetParent(HWND hwnd, HWND newParentHwnd) {
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  Window* np = nullptr;
  if (newParentHwnd) {
    np = Get(newParentHwnd);
    if (!np) return nullptr;
    // Refuses the window itself and everything below it: a loop in the parent chain would keep the
    // walks up the tree from ending.
    if (IsDescendant(w, np)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  Window* old = w->parent;
  bool visible = (w->style & WS_VISIBLE) != 0;
  // Done while the window is still in its old place in the tree.
  if (visible) InvalidateWindow(w, nullptr, true);
  Unlink(w);
  w->parent = np;
  if (np) {
    // The child and popup styles follow the new role. The rectangle's numbers stay as they are and
    // now count from the new parent.
    w->style = (w->style & ~WS_POPUP) | WS_CHILD;
    w->owner = nullptr;
  } else {
    w->style &= ~WS_CHILD;
  }
  SiblingsOf(w).insert(SiblingsOf(w).begin(), w);
  if (!np) NormalizeTopLevelOrder();
  SetLastError(ERROR_SUCCESS);
  return old ? old->handle : nullptr;
}

HWND GetWindow(HWND hwnd, UINT command) {
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
  if (command == GW_OWNER) return w->owner ? w->owner->handle : nullptr;
  // Siblings are stored front first, so "next" is the window behind this one and "previous" the
  // one in front.
  auto& sib = SiblingsOf(w);
  auto it = std::find(sib.begin(), sib.end(), w);
  switch (command) {
    case GW_HWNDFIRST:
      return sib.front()->handle;
    case GW_HWNDLAST:
      return sib.back()->handle;
    case GW_HWNDNEXT:
      return (it + 1) != sib.end() ? (*(it + 1))->handle : nullptr;
    case GW_HWNDPREV:
      return it != sib.begin() ? (*(it - 1))->handle : nullptr;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND GetDesktopWindow() { return nullptr; }

// The frontmost match wins, and a null argument matches anything. The class is compared without
// ASCII case, the title exactly. A class given by atom is not looked for in other copies, as each
// process numbers its own atoms.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  if (!g) return nullptr;
  for (Window* w : g->topLevels) {
    if (w->destroying) continue;
    if (className &&
        !(IsAtom(className) ? w->cls->atom == reinterpret_cast<std::uintptr_t>(className)
                            : SameName(w->cls->name, className)))
      continue;
    if (windowName && CopyText(windowName) != w->text) continue;
    return w->handle;
  }
  // Another running copy's window, when the peer channel is on.
  if (className && !IsAtom(className)) return FindPeerWindow(className, windowName);
  return nullptr;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      // Goes through a signed 32-bit value, so a style with WS_POPUP (0x80000000) comes back
      // negative.
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWL_USERDATA:
      return w->userData;
    case GWL_ID:
      return w->id;
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  // The getter also sets the error for an unknown index, so the default case below only returns.
  LONG_PTR old = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      // Visibility and enabling go through their own calls.
      DWORD keep = w->style & (WS_VISIBLE | WS_DISABLED);
      w->style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED)) | keep;
      break;
    }
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_USERDATA:
      w->userData = value;
      break;
    case GWL_ID:
      w->id = value;
      break;
    case GWL_WNDPROC:
      // A null procedure is ignored; the window would receive no more messages with it.
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    default:
      return 0;
  }
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) {
  // Cuts to 32 bits. On a 64-bit build, pointers in the user data or the procedure need the Ptr
  // form.
  return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  static const char16_t kEmpty[] = u"";
  // Sent as a message, so a window's own procedure can treat the text in its way; DefWindowProcW
  // stores it. Null becomes an empty text.
  return Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : kEmpty)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity) {
  Window* w = Get(hwnd);
  if (!w || !buffer || capacity <= 0) return 0;
  // Leaves a terminated buffer even if the procedure answers WM_GETTEXT without writing to it.
  buffer[0] = 0;
  return static_cast<int>(
      Send(w, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
  Window* w = Get(hwnd);
  return w ? static_cast<int>(Send(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int capacity) {
  Window* w = Get(hwnd);
  if (!w || !buffer || capacity <= 0) return 0;
  // One place is kept for the terminator; longer names are cut.
  std::size_t n = std::min<std::size_t>(w->cls->name.size(), capacity - 1);
  std::memcpy(buffer, w->cls->name.data(), n * sizeof(char16_t));
  buffer[n] = 0;
  return static_cast<int>(n);
}

// Cursor bookkeeping lives here so that it works before the layer starts.
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  // The handle is the numeric id itself, so nothing is loaded or needs freeing. Cursors named by
  // string give null.
  auto id = reinterpret_cast<std::uintptr_t>(name);
  if (id == 0 || id >= 0x10000) return nullptr;
  return reinterpret_cast<HCURSOR>(id);
}

// Null is kept as id 0. The id is stored even without a back end, and Start passes it on later.
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(g_cursorId));
  g_cursorId = cursor ? static_cast<int>(reinterpret_cast<std::uintptr_t>(cursor)) : 0;
  if (g && g->backend) g->backend->SetCursorShape(g_cursorId);
  return old;
}

HCURSOR GetCursor() { return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(g_cursorId)); }
