// The thread's message queue: posted messages, WM_QUIT, input, paint and
// timers in that order of priority; raw input turned into messages; focus,
// activation, capture and key state.
#include <algorithm>
#include <cstdlib>

#include "platform/win_shell.h"
#include "platform/window/window_internal.h"

namespace winsys {

namespace {

// The two bits of an entry in g->keys: one for a key held down, one that flips on each fresh
// press.
constexpr WORD kKeyDown = 0x80;
constexpr WORD kKeyToggled = 0x01;
// Work that only peeks shows the screen at most this often.
constexpr DWORD kPeekFrameMs = 40;

// The bounds are inclusive, and a pair of zeros means no filtering.
bool InRange(UINT message, UINT lo, UINT hi) {
  if (lo == 0 && hi == 0) return true;
  return message >= lo && message <= hi;
}

// A filter window also accepts messages for its descendants; a null filter accepts messages with
// or without a window.
bool MatchesWindow(HWND msgHwnd, HWND filter) {
  if (!filter) return true;
  if (msgHwnd == filter) return true;
  Window* f = Find(filter);
  Window* m = Find(msgHwnd);
  return f && m && IsDescendant(f, m);
}

bool KeyIsDown(int vk) { return (g->keys[vk & 0xFF] & kKeyDown) != 0; }

// The key table already includes the event being converted, so a left button press carries
// MK_LBUTTON and its release does not.
WPARAM MouseKeyFlags() {
  WPARAM f = g->buttonDown ? MK_LBUTTON : 0;
  if (KeyIsDown(VK_SHIFT)) f |= MK_SHIFT;
  if (KeyIsDown(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

void PushInput(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m = {};
  m.hwnd = w->handle;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  // Time and position are those of the conversion, when a loop takes the event, not of its arrival
  // from the back end.
  m.time = Now();
  m.pt = g->cursorPos;
  g->input.push_back(m);
}

LPARAM ClientPoint(Window* w, int x, int y) {
  POINT o = ClientScreenOrigin(w);
  // Under capture the point may lie outside the client area. With the client origin at (10, 30),
  // screen point (5, 40) becomes (-5, 10), stored as two 16-bit halves.
  return MAKELPARAM(x - o.x, y - o.y);
}

// Supplies characters for a key event that came without text, using the Shift and Control state at
// that moment.
std::u16string DerivedText(int vk) {
  bool shift = KeyIsDown(VK_SHIFT);
  bool ctrl = KeyIsDown(VK_CONTROL);
  if (vk >= 'A' && vk <= 'Z') {
    // Control with a letter gives its control code: A becomes 1 and Z becomes 26.
    if (ctrl) return std::u16string(1, static_cast<char16_t>(vk - 'A' + 1));
    // Adding 32 turns an upper-case code into lower case, such as 65 for A into 97 for a.
    return std::u16string(1, static_cast<char16_t>(shift ? vk : vk + 32));
  }
  // With Control held, keys other than letters give no text, including Space, Return and Tab.
  if (ctrl) return std::u16string();
  if (vk >= '0' && vk <= '9') return std::u16string(1, static_cast<char16_t>(vk));
  switch (vk) {
    case VK_SPACE:
      return u" ";
    case VK_RETURN:
      return u"\r";
    case VK_ESCAPE:
      return u"\x1b";
    case VK_BACK:
      return u"\b";
    case VK_TAB:
      return u"\t";
    default:
      return std::u16string();
  }
}

// Turns one raw event into messages; activation by a tap happens here, when
// a loop takes the event, as the device does.
void ConvertRaw(const RawInput& r) {
  switch (r.kind) {
    case RawKind::Wheel: {
      // To the window under the pointer; a stylus held down keeps its own.
      Window* target = Find(g->capture);
      bool nonClient = false;
      if (!target) target = HitTest(POINT{r.x, r.y}, &nonClient);
      if (!target || target->destroyed || !IsEnabledChain(target)) return;
      // The turn must fit a signed 16-bit word. With WHEEL_DELTA 120 the limit is 273 notches, or
      // 32760; 274 would give 32880 and come out negative.
      const int turn = std::clamp(r.vk, -32767 / WHEEL_DELTA, 32767 / WHEEL_DELTA) * WHEEL_DELTA;
      // Unlike the button messages, the wheel carries screen coordinates.
      PushInput(target, WM_MOUSEWHEEL,
                MAKEWPARAM(static_cast<WORD>(MouseKeyFlags()), static_cast<WORD>(turn)),
                MAKELPARAM(r.x, r.y));
      return;
    }
    case RawKind::MouseDown:
    case RawKind::MouseMove:
    case RawKind::MouseUp: {
      // Position and button state are updated before a target is sought, so they stay right when
      // the event hits no window.
      g->cursorPos = POINT{r.x, r.y};
      if (r.kind == RawKind::MouseDown) {
        g->buttonDown = true;
        g->keys[VK_LBUTTON] = static_cast<BYTE>(kKeyDown | (g->keys[VK_LBUTTON] ^ kKeyToggled));
      } else if (r.kind == RawKind::MouseUp) {
        g->buttonDown = false;
        g->keys[VK_LBUTTON] &= static_cast<BYTE>(~kKeyDown);
      }
      // With a capture window there is no hit test and nonClient stays false, so presses over its
      // caption are handled as client input.
      Window* target = Find(g->capture);
      bool nonClient = false;
      if (!target) target = HitTest(g->cursorPos, &nonClient);
      if (!target || target->destroyed) return;
      if (r.kind == RawKind::MouseDown && !g->capture) {
        Window* top = TopLevelOf(target);
        if (g->active != top->handle && !(top->style & WS_DISABLED)) {
          // Activate runs window procedures that may destroy the target, so only its handle is
          // kept across the call and looked up again.
          HWND th = target->handle;
          Activate(top, WA_CLICKACTIVE);
          target = Find(th);
          if (!target || target->destroyed) return;
        }
      }
      if (nonClient) {
        // A result of 0 means the point is on no caption button.
        int button = CaptionButtonAt(target, g->cursorPos);
        if (r.kind == RawKind::MouseDown) {
          g->captionHwnd = button ? target->handle : nullptr;
          g->captionButton = button;
        } else if (r.kind == RawKind::MouseUp) {
          // The command is given only if press and release fall on the same button of the same
          // window. Sliding off before letting go cancels it.
          if (button && g->captionHwnd == target->handle && g->captionButton == button) {
            MSG m = {};
            m.hwnd = target->handle;
            m.time = Now();
            m.pt = g->cursorPos;
            if (button == 1) {
              m.message = WM_SYSCOMMAND;
              m.wParam = SC_CLOSE;
            } else {
              m.message = WM_COMMAND;
              m.wParam = IDOK;
            }
            // The command is posted, not sent; TakeMessage looks at the posted queue again after
            // input to pick it up.
            g->posted.push_back(m);
          }
          g->captionHwnd = nullptr;
        }
        // Mouse events outside the client area produce no mouse message for the window.
        return;
      }
      // Comes after activation, so a click on a disabled child can still activate its enabled
      // top-level window.
      if (!IsEnabledChain(target)) return;
      LPARAM lp = ClientPoint(target, r.x, r.y);
      if (r.kind == RawKind::MouseMove) {
        PushInput(target, WM_MOUSEMOVE, MouseKeyFlags(), lp);
      } else if (r.kind == RawKind::MouseUp) {
        PushInput(target, WM_LBUTTONUP, MouseKeyFlags(), lp);
      } else {
        DWORD now = Now();
        // A press is double if it hits the same window soon and near enough after a single one.
        // The unsigned difference survives tick wrap: from 0xFFFFFFF0 to 0x10 is 32 ms. A press
        // just after a double counts as single again, so three quick presses give down, double,
        // down.
        bool dbl = (target->cls->wc.style & CS_DBLCLKS) && g->hasLastDown &&
                   !g->lastDownWasDouble && g->lastDownHwnd == target->handle &&
                   static_cast<std::int32_t>(now - g->lastDownTime) >= 0 &&
                   now - g->lastDownTime <= kDoubleClickTime &&
                   std::abs(r.x - g->lastDownPos.x) <= kDoubleClickSize / 2 &&
                   std::abs(r.y - g->lastDownPos.y) <= kDoubleClickSize / 2;
        g->hasLastDown = true;
        g->lastDownHwnd = target->handle;
        g->lastDownTime = now;
        g->lastDownPos = g->cursorPos;
        g->lastDownWasDouble = dbl;
        PushInput(target, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MouseKeyFlags(), lp);
      }
      return;
    }
    case RawKind::KeyDown:
    case RawKind::KeyUp: {
      int vk = r.vk & 0xFF;
      bool down = r.kind == RawKind::KeyDown;
      // Read before the table changes, because both the toggle bit and bit 30 of lParam depend on
      // the earlier state.
      bool wasDown = KeyIsDown(vk);
      if (down) {
        // The toggle bit flips on a fresh press but not on a repeat. Starting from 0x00, a press
        // gives 0x81, a repeat leaves 0x81, the release gives 0x01, and the next press gives 0x80.
        g->keys[vk] = static_cast<BYTE>(
            kKeyDown | (wasDown ? (g->keys[vk] & kKeyToggled) : (g->keys[vk] ^ kKeyToggled)));
      } else {
        g->keys[vk] &= static_cast<BYTE>(~kKeyDown);
      }
      // Keys go to the focus window, or to the active window when none has the focus.
      Window* target = Find(g->focus);
      if (!target) target = Find(g->active);
      if (!target || target->destroyed) return;
      // When Alt itself is released its down bit is already cleared, so that case is tested
      // separately to make it a system key message.
      bool sys = KeyIsDown(VK_MENU) || (vk == VK_MENU && !down);
      UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      // The low bits hold a repeat count of 1. Bit 30 says the key was down before and bit 31 that
      // it is being released, so a release has 0xC0000001 in its low 32 bits.
      LPARAM lp = 1;
      if (wasDown) lp |= LPARAM(1) << 30;
      if (!down) lp |= (LPARAM(1) << 30) | static_cast<LPARAM>(0x80000000u);
      PushInput(target, message, static_cast<WPARAM>(vk), lp);
      if (down) {
        // Kept for TranslateMessage, which compares window, key and time with its message. Only
        // the latest key press is remembered.
        g->charHwnd = target->handle;
        g->charVk = vk;
        g->charTime = g->input.back().time;
        g->charSys = sys;
        g->charText = r.text.empty() ? DerivedText(vk) : r.text;
      }
      return;
    }
  }
}

// Gives the oldest match. Messages for windows that no longer exist are passed over, and those
// that fail the filter keep their place.
bool TakePosted(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  for (auto it = g->posted.begin(); it != g->posted.end(); ++it) {
    if (it->hwnd && !Find(it->hwnd)) continue;
    if (!MatchesWindow(it->hwnd, hwnd) || !InRange(it->message, lo, hi)) continue;
    *out = *it;
    if (remove) g->posted.erase(it);
    return true;
  }
  return false;
}

bool TakeInput(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  // Raw events are converted one at a time, and only when no converted message fits. Each is thus
  // routed by the focus, capture and activation that handling of earlier messages left behind.
  for (;;) {
    for (auto it = g->input.begin(); it != g->input.end(); ++it) {
      if (!Find(it->hwnd)) continue;
      if (!MatchesWindow(it->hwnd, hwnd) || !InRange(it->message, lo, hi)) continue;
      *out = *it;
      if (remove) g->input.erase(it);
      return true;
    }
    if (g->raw.empty()) return false;
    // The event leaves the queue before conversion, because activation runs window code that may
    // itself fetch messages.
    RawInput r = std::move(g->raw.front());
    g->raw.pop_front();
    ConvertRaw(r);
    if (!g) return false;
  }
}

// WM_PAINT is never stored in a queue; it is made up on demand from windows with a pending update
// region.
bool TakePaint(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  if (!InRange(WM_PAINT, lo, hi)) return false;
  for (Window* t : g->topLevels) {
    Window* w = FindWindowToPaint(t, hwnd);
    if (!w) continue;
    *out = MSG{};
    out->hwnd = w->handle;
    out->message = WM_PAINT;
    out->time = Now();
    out->pt = g->cursorPos;
    // Marks the window as served so that a loop is not offered the same paint endlessly. A peek
    // without removal leaves it available.
    if (remove) w->paintHandedOut = true;
    return true;
  }
  return false;
}

bool TakeTimer(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  if (!InRange(WM_TIMER, lo, hi)) return false;
  DWORD now = Now();
  Timer* best = nullptr;
  for (Timer& t : g->timers) {
    // WM_TIMER is likewise built from the timer list, so however late a timer is, it has at most
    // one message waiting.
    if (!TickReached(now, t.due) || !MatchesWindow(t.hwnd, hwnd)) continue;
    // Picks the timer that fell due first. The signed difference keeps the order across tick wrap:
    // 0xFFFFFFF0 counts as earlier than 0x10.
    if (!best || static_cast<std::int32_t>(t.due - best->due) < 0) best = &t;
  }
  if (!best) return false;
  *out = MSG{};
  out->hwnd = best->hwnd;
  out->message = WM_TIMER;
  out->wParam = best->id;
  // The callback travels in lParam, where DispatchMessageW finds it.
  out->lParam = reinterpret_cast<LPARAM>(best->proc);
  out->time = now;
  out->pt = g->cursorPos;
  // Missed periods are not made up for: one message, then a full interval.
  if (remove) best->due = now + best->interval;
  return true;
}

bool TakeMessage(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  TakeCloseSignal();
  PollPeers();
  winhost::ReapHostOpeners();
  // The calls above can stop the layer, so the state is checked before any queue is touched.
  if (!g) return false;
  if (TakePosted(out, hwnd, lo, hi, remove)) return true;
  // Matching posted messages go first, so they are delivered before the loop ends. WM_QUIT ignores
  // the window and message filters and stays pending until removed.
  if (g->quit) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(g->quitCode);
    out->time = Now();
    if (remove) g->quit = false;
    return true;
  }
  if (TakeInput(out, hwnd, lo, hi, remove)) return true;
  if (!g) return false;
  // Input may have posted a message (a caption button's command): it comes
  // before any wait.
  if (TakePosted(out, hwnd, lo, hi, remove)) return true;
  if (TakePaint(out, hwnd, lo, hi, remove)) return true;
  if (TakeTimer(out, hwnd, lo, hi, remove)) return true;
  return false;
}

// Long work peeks instead of waiting: what it has drawn reaches the host's
// screen as it goes, a frame at a time.
void PresentWhilePeeking() {
  if (!g->backend->WantsFrames()) return;
  const DWORD now = Now();
  // The unsigned difference stays correct across tick wrap. The flag lets the first frame through
  // whatever the tick count is.
  if (g->peekFrameShown && now - g->peekFrameTime < kPeekFrameMs) return;
  g->peekFrameShown = true;
  g->peekFrameTime = now;
  winhost::PresentScreen();
}

void Finish(MSG* out, bool remove) {
  if (!remove) return;
  // GetMessagePos and GetMessageTime answer from this copy, so a peek that leaves the message
  // queued does not change them.
  g->lastMsg = *out;
  // Something other than a paint happened: windows whose paint was swallowed
  // may ask again.
  if (out->message != WM_PAINT) RestoreHandedOutPaints();
}

}  // namespace

// Raw events are left alone, as they name no window and find their target only on conversion.
void PurgeMessagesOf(HWND hwnd) {
  auto drop = [&](std::deque<MSG>& q) {
    q.erase(std::remove_if(q.begin(), q.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
            q.end());
  };
  drop(g->posted);
  drop(g->input);
}

// Makes w active, or no window when w is null, and returns the handle that was active before. Each
// message sent here can run code that destroys windows or activates another, hence the repeated
// checks.
HWND Activate(Window* w, WORD how) {
  HWND old = g->active;
  // Only a living window without a parent can become active.
  if (w && (w->destroying || w->parent)) return old;
  if (w && old == w->handle) return old;
  if (w && !IsAtTop(w)) {
    PlaceWindow(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (w->destroyed) return old;
  }
  HWND next = w ? w->handle : nullptr;
  // Set before any message goes out, so handlers that ask see the new window and a nested
  // activation can be noticed.
  g->active = next;
  Window* ow = Find(old);
  if (ow && !ow->destroyed) {
    Send(ow, WM_NCACTIVATE, FALSE, 0);
    if (Find(old))
      Send(ow, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(next));
  }
  // A handler has activated something else in the meantime; that later choice stands and the rest
  // is skipped.
  if (g->active != next) return old;
  if (w && !w->destroyed) {
    Send(w, WM_NCACTIVATE, TRUE, 0);
    if (!w->destroyed && g->active == next)
      Send(w, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
  } else {
    Window* f = Find(g->focus);
    if (f) {
      // With no window left to activate, the focus is given up too. It is cleared before the
      // message, so the handler already sees no focus.
      g->focus = nullptr;
      Send(f, WM_KILLFOCUS, 0, 0);
    }
  }
  return old;
}

// Prefers the owner, so closing a dialog returns to the window it belongs to. Otherwise the first
// visible, enabled top-level window is used, and if there is none, Activate gets null.
void ActivateAnother(Window* leaving) {
  Window* next = nullptr;
  Window* o = leaving->owner;
  if (o && !o->destroying && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) next = o;
  if (!next)
    for (Window* t : g->topLevels)
      if (t != leaving && !t->destroying && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) {
        next = t;
        break;
      }
  Activate(next, WA_ACTIVE);
}

}  // namespace winsys

using namespace winsys;

// ---------------------------------------------------------------------------
// Raw input from the back ends

namespace winhost {

namespace {
// Only records the event. Key state, focus and windows are untouched until a message loop converts
// it in ConvertRaw.
void Push(RawKind kind, int x, int y, int vk, const std::u16string& text) {
  if (!g) return;
  RawInput r;
  r.kind = kind;
  r.x = x;
  r.y = y;
  r.vk = vk;
  r.text = text;
  g->raw.push_back(std::move(r));
}
}  // namespace

void InputMouseDown(int x, int y) { Push(RawKind::MouseDown, x, y, 0, {}); }
void InputMouseMove(int x, int y) { Push(RawKind::MouseMove, x, y, 0, {}); }
void InputMouseUp(int x, int y) { Push(RawKind::MouseUp, x, y, 0, {}); }
void InputKeyDown(int vk, const std::u16string& text) { Push(RawKind::KeyDown, 0, 0, vk, text); }
void InputKeyUp(int vk) { Push(RawKind::KeyUp, 0, 0, vk, {}); }
// The notch count travels in the vk field, and a turn of zero is dropped.
void InputWheel(int x, int y, int notches) {
  if (notches != 0) Push(RawKind::Wheel, x, y, notches, {});
}

}  // namespace winhost

// ---------------------------------------------------------------------------
// Posting and retrieving

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  // Nothing is posted into another copy: it takes only what it asked for.
  if (IsPeerHandle(hwnd)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A null handle is allowed and posts a message that belongs to no window; an unknown one fails.
  if (hwnd && !Get(hwnd)) return FALSE;
  MSG m = {};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = Now();
  m.pt = g->cursorPos;
  g->posted.push_back(m);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  if (!g) return;
  // Kept as a flag, not a queued message, so it cannot overtake posted ones. Calling again before
  // it is taken only replaces the exit code.
  g->quit = true;
  g->quitCode = exitCode;
}

// Calls the window procedure directly and returns its result, bypassing the queues. A handle of
// another copy is forwarded to it.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g && IsPeerHandle(hwnd)) return SendToPeer(hwnd, message, wParam, lParam);
  Window* w = Get(hwnd);
  if (!w) return 0;
  return Send(w, message, wParam, lParam);
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
  if (!g || !msg) return FALSE;
  FreeGraveyard();
  bool remove = (flags & PM_REMOVE) != 0;
  if (TakeMessage(msg, hwnd, lo, hi, remove)) {
    Finish(msg, remove);
    return TRUE;
  }
  if (!g) return FALSE;
  // The queues are tried again after polling, so input that has just arrived is returned by this
  // same call.
  g->backend->Poll();
  if (!g) return FALSE;
  if (TakeMessage(msg, hwnd, lo, hi, remove)) {
    Finish(msg, remove);
    return TRUE;
  }
  // Reached only when both tries found nothing, so a loop busy with messages does not draw here.
  if (g) PresentWhilePeeking();
  return FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
  if (!msg) return FALSE;
  for (;;) {
    if (!g) {
      // Nothing can come once the layer is stopped: end the loop.
      *msg = MSG{};
      msg->message = WM_QUIT;
      return FALSE;
    }
    FreeGraveyard();
    if (TakeMessage(msg, hwnd, lo, hi, true)) {
      Finish(msg, true);
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    // The layer was stopped while looking for messages; the top of the loop then answers with
    // WM_QUIT.
    if (!g) continue;
    // Title and picture are brought up to date before blocking, since nothing more is shown until
    // the wait ends.
    SyncHostTitle();
    if (g->backend->WantsFrames()) winhost::PresentScreen();
    bool hasTimer = false;
    DWORD due = 0;
    for (const Timer& t : g->timers) {
      // Only timers this call could return may end the wait; the earliest of them sets the
      // deadline.
      if (hwnd && !MatchesWindow(t.hwnd, hwnd)) continue;
      if (!hasTimer || static_cast<std::int32_t>(t.due - due) < 0) due = t.due;
      hasTimer = true;
    }
    // A false result from Wait is turned into a quit request, so the next round returns WM_QUIT
    // with its own exit code instead of waiting again.
    if (!g->backend->Wait(hasTimer, due) && g) {
      g->quit = true;
      g->quitCode = kDeadlockExitCode;
    }
  }
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!g || !msg) return 0;
  // A timer with a callback bypasses the window procedure and also works without a window.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, Now());
    return 0;
  }
  Window* w = Find(msg->hwnd);
  if (!w || w->destroyed) return 0;
  return Deliver(w, msg->message, msg->wParam, msg->lParam, true);
}

BOOL TranslateMessage(const MSG* msg) {
  if (!g || !msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  // The message must be the key press whose text was remembered. A copied or older one yields no
  // characters.
  if (msg->hwnd != g->charHwnd || static_cast<int>(msg->wParam) != g->charVk ||
      msg->time != g->charTime || g->charText.empty())
    return FALSE;
  UINT charMessage = g->charSys ? WM_SYSCHAR : WM_CHAR;
  // The characters come next, ahead of anything posted before.
  std::size_t i = 0;
  for (char16_t c : g->charText) {
    MSG m = *msg;
    m.message = charMessage;
    m.wParam = c;
    // The growing index keeps the text in order: "ab" goes in at 0 and 1, before what was queued.
    // Posted messages are taken before input, so the characters also precede the key's release.
    g->posted.insert(g->posted.begin() + static_cast<std::ptrdiff_t>(i++), m);
  }
  // Clearing the text makes a second call for the same message return FALSE instead of doubling
  // the characters.
  g->charText.clear();
  g->charHwnd = nullptr;
  return TRUE;
}

DWORD GetMessagePos() {
  if (!g) return 0;
  // Position is packed as two 16-bit halves, x in the low one, so callers must read them as
  // signed.
  return static_cast<DWORD>(MAKELPARAM(g->lastMsg.pt.x, g->lastMsg.pt.y));
}

LONG GetMessageTime() { return g ? static_cast<LONG>(g->lastMsg.time) : 0; }

// ---------------------------------------------------------------------------
// Focus, activation, capture, keys

HWND SetFocus(HWND hwnd) {
  if (!g) return nullptr;
  HWND previous = g->focus;
  if (!hwnd) {
    Window* old = Find(previous);
    // The focus is cleared before the message, so a handler calling GetFocus already gets null.
    g->focus = nullptr;
    if (old && !old->destroyed) Send(old, WM_KILLFOCUS, 0, 0);
    return previous;
  }
  Window* w = Get(hwnd);
  if (!w || w->destroying) return nullptr;
  if (previous == hwnd) return previous;
  Window* top = TopLevelOf(w);
  // The focus window must lie in the active top-level window, so that one is activated first.
  if (g->active != top->handle) {
    Activate(top, WA_ACTIVE);
    if (w->destroyed) return nullptr;
  }
  // Read again because handlers run by the activation may have moved the focus, even to this very
  // window.
  HWND now = g->focus;
  if (now == hwnd) return previous;
  g->focus = hwnd;
  Window* old = Find(now);
  if (old && !old->destroyed) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // Skipped if the losing window's handler destroyed the new one or moved the focus elsewhere.
  if (!w->destroyed && g->focus == hwnd) Send(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(now), 0);
  return previous;
}

HWND GetFocus() { return g ? g->focus : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
  if (!g) return nullptr;
  if (!hwnd) return Activate(nullptr, WA_INACTIVE);
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  // A child stands for its top-level window, which is refused if it is disabled or being
  // destroyed.
  w = TopLevelOf(w);
  if (w->destroying || (w->style & WS_DISABLED)) return nullptr;
  return Activate(w, WA_ACTIVE);
}

HWND GetActiveWindow() { return g ? g->active : nullptr; }

BOOL SetForegroundWindow(HWND hwnd) {
  if (IsPeerHandle(hwnd)) return RaisePeer(hwnd);
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  SetActiveWindow(TopLevelOf(w)->handle);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
  if (!g) return nullptr;
  Window* w = Get(hwnd);
  if (!w || w->destroying) return nullptr;
  HWND old = g->capture;
  // The new capture is in place before the old window is told. Capturing again for the same window
  // sends nothing.
  g->capture = hwnd;
  Window* ow = Find(old);
  if (ow && old != hwnd && !ow->destroyed)
    Send(ow, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  if (!g) return FALSE;
  HWND old = g->capture;
  // Cleared first, so the handler of WM_CAPTURECHANGED sees no capture and may set a new one.
  g->capture = nullptr;
  Window* ow = Find(old);
  if (ow && !ow->destroyed) Send(ow, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return g ? g->capture : nullptr; }

SHORT GetKeyState(int vk) {
  if (!g || vk < 0 || vk > 255) return 0;
  BYTE k = g->keys[vk];
  // A held key gives a negative result. A table entry of 0x81 returns 0xFF81, and 0x01 returns 1.
  std::uint16_t v = (k & kKeyDown) ? 0xFF80 : 0;
  if (k & kKeyToggled) v |= 1;
  return static_cast<SHORT>(v);
}

SHORT GetAsyncKeyState(int vk) {
  if (!g || vk < 0 || vk > 255) return 0;
  // Reads the same table as GetKeyState but reports only whether the key is down, without the
  // toggle bit.
  return (g->keys[vk] & kKeyDown) ? static_cast<SHORT>(0x8000) : 0;
}

UINT GetDoubleClickTime() { return kDoubleClickTime; }

void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) {
  if (!g) return;
  // Runs even for a silent event, which then adds no key input.
  g->backend->KeepAwake();
  if (!g || (flags & KEYEVENTF_SILENT)) return;
  if (flags & KEYEVENTF_KEYUP) {
    winhost::InputKeyUp(vk);
  } else {
    // No text is passed, so the characters come from DerivedText when the event is converted.
    winhost::InputKeyDown(vk);
  }
}

// ---------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (!g) {
    SetLastError(ERROR_NOT_READY);
    return 0;
  }
  if (hwnd && !Get(hwnd)) return 0;
  // Without a window the given id is replaced by a fresh one, so the caller needs the returned
  // value for KillTimer.
  if (!hwnd) id = g->nextThreadTimerId++;
  UINT interval = std::max(elapseMs, kMinimumTimerMs);
  DWORD due = Now() + interval;
  // The same window and id restart the existing timer with the new interval and callback instead
  // of adding a second one.
  for (Timer& t : g->timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = interval;
      t.due = due;
      t.proc = proc;
      return id ? id : 1;
    }
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.interval = interval;
  t.due = due;
  t.proc = proc;
  g->timers.push_back(t);
  // Zero would mean failure, so a window timer with id 0 reports 1. It is still stored under 0,
  // which KillTimer must be given.
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (!g) return FALSE;
  auto it = std::find_if(g->timers.begin(), g->timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == g->timers.end()) return FALSE;
  // As timer messages are made from this list, removing the entry also drops one that was due but
  // not yet taken.
  g->timers.erase(it);
  return TRUE;
}

DWORD GetTickCount() { return Now(); }
