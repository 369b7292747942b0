// The host side of the window system: starting and stopping the layer over a
// back end, the virtual screen's configuration, and the raw input that back
// ends feed in. Back ends supply only a clock, raw input, presenting of the
// composed screen, the host clipboard and the cursor shape; everything else
// (windows, messages, focus, painting) is the layer's own and the same for
// every back end.
#pragma once

#include "platform/system/clipboard_host.h"

#include <cstdint>
#include <functional>
#include <string>

#include "platform/png_writer.h"
#include "platform/win_notify.h"
#include "platform/win_user.h"

namespace winhost {

// The one virtual device screen: 240 x 320 portrait by default, 320 x 240
// landscape with ScreenConfig::Landscape(). The work area is the screen minus
// the task bar (the device's bar is at the top); left empty, Start makes it
// so for the screen's size, and a work area reaching outside the screen is
// cut to it.
constexpr int kTaskBarHeight = 26;
struct ScreenConfig {
  int width = 240;
  int height = 320;
  RECT workArea = {0, 0, 0, 0};
  int dpi = 96;

  static ScreenConfig Portrait() { return ScreenConfig(); }
  static ScreenConfig Landscape() {
    ScreenConfig c;
    c.width = 320;
    c.height = 240;
    return c;
  }
};

// Text on the host's clipboard, which the clipboard store mirrors.
using HostClipboard = platform_system::ClipboardHost;

// What a message box asked, for the log of the back end.
constexpr int kShowMessageBox = 0;
struct MessageBoxRecord {
  HWND owner = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT type = 0;
  int answer = 0;
};

// One call of the user notification functions (platform/win_notify.h).
struct NotificationRecord {
  enum class Kind { Set, HandleApp };
  Kind kind = Kind::Set;
  std::u16string application;
  // Set: the handle given (null for a new one) and the handle answered.
  HANDLE given = nullptr;
  HANDLE handle = nullptr;
  // Set: the start time (UTC, carried into range) and the record's fields.
  SYSTEMTIME start = {};
  DWORD actionFlags = 0;
  std::u16string dialogTitle;
  std::u16string dialogText;
  std::u16string sound;
  DWORD maxSound = 0;
  // HandleApp: how many notifications of the application were still active.
  int handled = 0;
};

// One document handed to the host's opener (ShellExecuteExW, platform/win_shell.h).
struct ShellOpenRecord {
  std::u16string file;  // as the program named it
  std::string path;     // the host path opened
  int show = 0;         // nShow
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Milliseconds; wraps after 49.7 days like the device's tick count.
  virtual DWORD Now() = 0;
  // Called when the queue is empty and a caller wants to wait. The back end
  // feeds input, advances its clock or waits for the host; `nextTimerDue` is
  // the tick of the earliest timer when `hasTimer`. Answers false when nothing
  // can ever arrive (the layer then ends the loop with WM_QUIT).
  virtual bool Wait(bool hasTimer, DWORD nextTimerDue) = 0;
  // Called by PeekMessageW when nothing is pending: deliver host input that
  // has arrived, without waiting.
  virtual void Poll() {}
  // True when GetMessageW should present the screen before each wait.
  virtual bool WantsFrames() const { return false; }
  // The composed screen changed: 32-bit pixels 0x00RRGGBB, top row first.
  virtual void Present(const std::uint32_t* pixels, int width, int height, int stride) {}
  // One of the IDC_ values as a number.
  virtual void SetCursorShape(int cursorId) {}
  // A message box: its answer now (a scripted one), or kShowMessageBox to
  // have it shown on the virtual screen, where the user answers it; that
  // answer then comes to MessageBoxAnswered.
  virtual int MessageBox(const MessageBoxRecord& request) = 0;
  virtual void MessageBoxAnswered(const MessageBoxRecord& answered) {}
  virtual void Beep(UINT type) {}
  // A silent key event that counts as user activity.
  virtual void KeepAwake() {}
  // Sleep: waits ms of real time (the headless back end moves its virtual
  // clock instead).
  virtual void Sleep(DWORD ms);
  virtual HostClipboard* Clipboard() { return nullptr; }
  // The current time, UTC milliseconds since 1970; the host's clock unless the
  // back end keeps a virtual one.
  virtual std::int64_t UtcMilliseconds();
  // A user notification was set or handled.
  virtual void Notification(const NotificationRecord& record) {}
  // Another copy of the program asked to be brought to the front: raise the
  // host window.
  virtual void RaiseHostWindow() {}
  // The text of the program's main window changed: the host window's title
  // follows it.
  virtual void SetHostTitle(const std::u16string& title) {}
  // A document to open with the desktop's program for it: the default
  // starts xdg-open on record.path (SpawnHostOpener). False when nothing
  // could be started.
  virtual bool ShellOpen(const ShellOpenRecord& record);
};

// Starts the layer over a back end (not owned; it must outlive Stop). A
// running layer is stopped first. Answers false for a null back end.
bool Start(Backend* backend, const ScreenConfig& config = ScreenConfig());
// Destroys every window without messages, drops queues, timers, focus and
// capture. Calls made afterwards are refused or remembered.
void Stop();
bool IsRunning();
Backend* CurrentBackend();
const ScreenConfig& Screen();

// Raw input, in screen coordinates, as a back end delivers it. The layer turns
// it into messages when a loop takes it from the queue (capture and focus at
// that moment decide the receiver).
void InputMouseDown(int x, int y);
void InputMouseMove(int x, int y);
void InputMouseUp(int x, int y);
// `text` is what the key types (empty: derived from the key); key ups carry none.
void InputKeyDown(int virtualKey, const std::u16string& text = std::u16string());
void InputKeyUp(int virtualKey);
// The wheel turned by `notches` (positive away from the user) with the pointer
// at (x, y); it goes to the window under the pointer.
void InputWheel(int x, int y, int notches);

// The composed screen: every visible window in z-order, children clipped to
// their parents. Pixels 0x00RRGGBB, top row first; valid until the next call.
const std::uint32_t* ComposeScreen(int* width, int* height);
// Composes and hands the screen to the back end.
void PresentScreen();

// Called for every message a window procedure receives through the layer:
// `posted` is true for messages taken from the queue and dispatched, false for
// sent ones. Tests record messages with it; null removes it.
using MessageObserver = std::function<void(HWND, UINT, WPARAM, LPARAM, bool posted)>;
void SetMessageObserver(MessageObserver observer);

// The cursor id last set (remembered also before the layer starts).
int CurrentCursorId();

// The answer of a message box nobody answers: its default button.
int DefaultMessageBoxAnswer(UINT type);

// UTC milliseconds since 1970 and the calendar, both ways. Fields out of
// range are carried (the 32nd of January is the 1st of February); false for a
// month outside 1 to 12, a day of 0 or a year before 1601 or after 30827.
bool SystemTimeToUtc(const SYSTEMTIME& time, std::int64_t* milliseconds);
void UtcToSystemTime(std::int64_t milliseconds, SYSTEMTIME* time);

// The title the host window shows: the text of the program's main window,
// which is its oldest top-level window without an owner. Empty when there is
// none.
std::u16string MainWindowTitle();

// One running copy per user. With the peer channel on, the layer listens on a
// socket of its own in a private per-user directory (made 0700, refused when
// it belongs to someone else or others may enter it), and FindWindowW with a
// class name also finds the top-level windows of that class in the other
// running copies of the same user whose channel is on; every peer's user is
// checked on each connection. The window found is a stand-in handle that
// answers only three calls: SetForegroundWindow (the other copy activates its
// window and raises its host window), SendMessageW of WM_COPYDATA (the bytes
// reach the other copy's window of that class, which answers while it
// handles the message; TRUE when it took them) and IsWindow. Nothing can be
// posted into another copy (PostMessageW answers ERROR_ACCESS_DENIED), and a
// copy answers no other request, whoever makes it. Off by default, so that
// tests running side by side never see each other. Stop turns it off.
// The directory also holds the named mutexes (platform/win_sync.h).
// `directory` empty: DefaultPeerDirectory(). False when the directory cannot
// be made private or the socket cannot listen.
bool EnablePeerChannel(const std::string& directory = std::string());
void DisablePeerChannel();
bool PeerChannelEnabled();
// Connections of other copies kept while their requests are not yet whole.
std::size_t PendingPeerRequests();
// $LUMENO_PEER_DIR when set, else $XDG_RUNTIME_DIR/lumeno when that directory
// is the user's and private, else lumeno-<uid> under $TMPDIR or /tmp. When
// another user has taken that name, a folder per host in the user's cache
// folder ($XDG_CACHE_HOME or ~/.cache, "lumeno-peers"), which nobody else can
// take: every copy of the user's comes to the same one.
std::string DefaultPeerDirectory();
// Waits up to `timeoutMs` for a request of another copy and answers it; true
// when one was answered. Message loops answer requests on their own; this
// serves scripts of the headless back end that wait for another process. A
// termination signal (CloseOnSignals) ends the wait early.
bool WaitForPeerRequest(int timeoutMs);

// The close request, as the host's close button makes it: WM_CLOSE posted to
// the program's main window (its oldest top-level window without an owner),
// which its close box would lead to; with no main window, WM_QUIT.
void RequestClose();
// SIGTERM, SIGINT and SIGHUP (a logout, a closed terminal, kill) become a
// close request, taken at the next look at the queue in whatever loop runs
// (a dialog's, a message box's, a pump inside long work), so that the
// program ends the ordinary way. A signal often comes twice within a moment
// (timeout sends it to the program and then to its group, a closed terminal's
// hangup comes from the kernel and from the shell): every one that comes
// within kSameCloseRequestMs of the first is the same request. One that comes
// later, while the close still runs, ends the program at once as the signal
// would have. False when the signals cannot be caught.
constexpr int kSameCloseRequestMs = 2000;
bool CloseOnSignals();
// Whether CloseOnSignals has been called (the back ends' waits then look at
// the signals too).
bool CloseSignalsCaught();

}  // namespace winhost
