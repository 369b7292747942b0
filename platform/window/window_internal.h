// Inside of the window system, shared by its files. Nothing outside
// platform/window/ includes this header.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/win_host.h"
#include "platform/win_user.h"

namespace winsys {

// Internal WINDOWPOS flags that tell DefWindowProcW the client did not move or
// change size, so it sends no WM_MOVE / WM_SIZE.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// Exit code of the WM_QUIT that ends a loop waiting for something that can
// never come (the headless back end with no script step and no timer).
constexpr int kDeadlockExitCode = 0x0DEAD;

constexpr int kCaptionHeight = 24;
// The caption's title: Tahoma bold at this em height, this far from the edges.
constexpr int kCaptionFontPixels = 12;
constexpr int kCaptionTextMargin = 4;
// The task bar's text: the user interface's face, Tahoma, at this em height.
constexpr int kTaskBarFontPixels = 12;
constexpr UINT kDoubleClickTime = 500;
constexpr int kDoubleClickSize = 8;
constexpr UINT kMinimumTimerMs = 1;

struct WindowClass {
  std::u16string name;
  WNDCLASSW wc = {};
  ATOM atom = 0;
};

struct Window {
  ~Window();

  HWND handle = nullptr;
  WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  std::u16string text;
  // Null for top-level windows; owner only for top-level ones.
  Window* parent = nullptr;
  Window* owner = nullptr;
  // Front first.
  std::vector<Window*> children;
  // Outer rectangle: in the parent's client coordinates, or on the screen.
  RECT rect = {0, 0, 0, 0};
  bool destroying = false;
  bool destroyed = false;

  // The window's own pixels, the non-client area included.
  gdi::Surface surface;
  std::vector<HDC> dcs;

  // Client coordinates.
  gdi::Region update;
  bool erase = false;
  // A WM_PAINT for the current region was handed out and nobody validated it:
  // the window is not offered again until something else happens.
  bool paintHandedOut = false;

  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
};

// A window of another running copy of the program (FindWindowW through the
// peer channel): where its copy listens and the class it was found by.
struct PeerWindow {
  std::string socketPath;
  std::u16string className;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  DWORD due = 0;
  TIMERPROC proc = nullptr;
};

enum class RawKind { MouseDown, MouseMove, MouseUp, KeyDown, KeyUp, Wheel };

struct RawInput {
  RawKind kind = RawKind::MouseMove;
  int x = 0;
  int y = 0;
  int vk = 0;  // the wheel: its turn in notches, positive away from the user
  std::u16string text;
};

struct State {
  winhost::Backend* backend = nullptr;
  winhost::ScreenConfig config;

  std::unordered_map<std::uintptr_t, Window*> handles;
  std::vector<std::unique_ptr<Window>> windows;
  // Destroyed windows wait here until no window procedure runs any more.
  std::vector<std::unique_ptr<Window>> graveyard;
  std::vector<Window*> topLevels;  // front first
  int depth = 0;

  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  std::deque<RawInput> raw;
  std::deque<MSG> input;
  std::vector<Timer> timers;
  UINT_PTR nextThreadTimerId = 1;

  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  BYTE keys[256] = {};
  bool buttonDown = false;
  POINT cursorPos = {0, 0};

  // Double taps.
  HWND lastDownHwnd = nullptr;
  DWORD lastDownTime = 0;
  POINT lastDownPos = {0, 0};
  bool lastDownWasDouble = false;
  bool hasLastDown = false;

  // Caption buttons pressed by the stylus: 0 none, 1 close, 2 OK.
  HWND captionHwnd = nullptr;
  int captionButton = 0;

  // Text of the last key down, for TranslateMessage.
  HWND charHwnd = nullptr;
  int charVk = 0;
  DWORD charTime = 0;
  bool charSys = false;
  std::u16string charText;

  MSG lastMsg = {};
  gdi::Surface screen;
  std::vector<HDC> screenDcs;
  HBRUSH sysBrushes[32] = {};
  HFONT captionFont = nullptr;
  HFONT taskBarFont = nullptr;
  // Stand-in handles of other copies' windows.
  std::unordered_map<std::uintptr_t, PeerWindow> peers;
  // The host title last told to the back end.
  std::u16string hostTitle;
  bool hostTitleTold = false;
  // The last frame shown by a peek that found nothing.
  bool peekFrameShown = false;
  DWORD peekFrameTime = 0;
  winhost::MessageObserver observer;
};

// Null while the layer is stopped.
extern State* g;

// Process-wide: class registrations outlive a restart of the layer (callers
// keep their atoms), and window handles are never reused.
std::vector<std::unique_ptr<WindowClass>>& Classes();
HWND NewHandle();
bool SameClassName(const std::u16string& a, LPCWSTR b);

Window* Find(HWND hwnd);
// Like Find, setting ERROR_INVALID_WINDOW_HANDLE when the handle is not live.
Window* Get(HWND hwnd);
bool Alive(Window* w);
Window* TopLevelOf(Window* w);
bool IsDescendant(Window* ancestor, Window* w);
bool IsVisibleOnScreen(Window* w);
bool IsEnabledChain(Window* w);

LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT Deliver(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool posted);
void FreeGraveyard();

// Geometry.
RECT NonClientInsets(DWORD style, DWORD exStyle);  // left, top, right, bottom widths
RECT ClientRectInWindow(Window* w);                // client area in window coordinates
POINT WindowScreenOrigin(Window* w);
POINT ClientScreenOrigin(Window* w);
int ClientWidth(Window* w);
int ClientHeight(Window* w);
bool ResizeSurface(Window* w, int width, int height);
void PaintNonClient(Window* w);
// Made on first use, released when the layer stops; null without any face.
HFONT CaptionFont();
HFONT TaskBarFont();
// One line of text on a surface whose `area` (surface pixels) is drawn on,
// in `bar` (coordinates of the area), vertically centred, cut with "..."
// where it does not fit.
void DrawTextLine(gdi::Surface* surface, const RECT& area, const RECT& bar, HFONT font,
                  const std::u16string& line, COLORREF ink);
// The task bar above the work area on the composed screen.
void PaintTaskBar();
// The text the task bar shows: the foreground window's caption.
std::u16string TaskBarText();
void NormalizeTopLevelOrder();
std::vector<Window*>& SiblingsOf(Window* w);
Window* HitTest(POINT screen, bool* nonClient);
// 0 none, 1 the close box, 2 the OK button of a top-level window's caption.
int CaptionButtonAt(Window* w, POINT screen);
bool IsAtTop(Window* w);
bool PlaceWindow(Window* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

// Focus and activation.
HWND Activate(Window* w, WORD how);
void ActivateAnother(Window* leaving);

// Painting.
void InvalidateWindow(Window* w, const RECT* clientRect, bool erase);
void RefreshDcs(Window* w);
Window* FindWindowToPaint(Window* root, HWND filter);

// Queue.
void PurgeMessagesOf(HWND hwnd);
void RestoreHandedOutPaints();

// The peer channel (peer_channel.cpp). PollPeers answers waiting requests of
// other copies without blocking; the loops call it when they look for
// messages.
void PollPeers();
bool IsPeerHandle(HWND hwnd);
HWND FindPeerWindow(LPCWSTR className, LPCWSTR windowName);
// Only WM_COPYDATA crosses to another copy.
LRESULT SendToPeer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL RaisePeer(HWND hwnd);
// Tells the back end the main window's title when it changed.
void SyncHostTitle();
// The peer channel's private directory, where the copies meet; empty while
// the channel is off.
std::string PeerDirectory();

// The close request (close_request.cpp): a termination signal that no look
// at the queue has taken yet; the descriptor that becomes readable when one
// comes (-1 while signals are not caught), for waits to watch; and the step
// of every look at the queue that turns a signal into the close request.
bool CloseSignalPending();
int CloseSignalDescriptor();
void TakeCloseSignal();

DWORD Now();
inline bool TickReached(DWORD now, DWORD due) { return static_cast<std::int32_t>(now - due) >= 0; }

}  // namespace winsys
