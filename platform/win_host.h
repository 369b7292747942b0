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
#include "platform/win_user.h"

namespace winhost {

// The one virtual device screen. The work area is the screen minus the task
// bar (the device's bar is at the top).
struct ScreenConfig {
  int width = 240;
  int height = 320;
  RECT workArea = {0, 26, 240, 320};
  int dpi = 96;
};

// Text on the host's clipboard, which the clipboard store mirrors.
using HostClipboard = platform_system::ClipboardHost;

// What a message box asked, for the log of the back end.
struct MessageBoxRecord {
  HWND owner = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT type = 0;
  int answer = 0;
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
  virtual int MessageBox(const MessageBoxRecord& request) = 0;
  virtual void Beep(UINT type) {}
  // A silent key event that counts as user activity.
  virtual void KeepAwake() {}
  virtual HostClipboard* Clipboard() { return nullptr; }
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

}  // namespace winhost
