// LumenoWnd: the viewer's top-level frame. It owns the document view and the
// document controller, wires them together, installs the Ctrl shortcuts,
// keeps the view filling its client area, and opens the file a second start
// of the program hands over. The second start sends its path along
// (WM_COPYDATA marked GM_HANDOVER), so that two starts at once each deliver
// their own; the window keeps the paths in order and opens each on a
// GM_HANDOVER. A GM_HANDOVER with no path kept reads the registry value
// "FileNameFromCMDLine" instead. A hand-over that comes while the view is
// busy (a modal dialog, an open, a save, a print, a render) is kept and
// opened once that has ended; one that cannot be opened leaves the document
// shown.
#pragma once

#include <cstdint>
#include <deque>

#include "foundation/string.h"
#include "toolkit/frame.h"

class DocumentController;
class LumenoView;

class LumenoWnd : public GFrame {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // How long a kept hand-over waits before it is tried again.
  static constexpr DWORD kHandOverRetryMs = 100;
  // The wparam of a hand-over the window posted to itself.
  static constexpr WPARAM kHandOverRetry = 1;

  LumenoWnd() = default;
  // The view and the controller are deleted by DestroyChildren, which the
  // application's Exit runs; a window that never got there (a start that
  // failed half-way) tears them down itself.
  ~LumenoWnd() override { DestroyChildren(); }

  // 1; 0 when the view or the controller cannot be made; else the failing
  // step's code.
  int CreateChildren() override;
  // Saves and tears down the view, then deletes the controller; 1.
  int DestroyChildren() override;
  // The view's answer (it opens the command-line file or shows the Open
  // dialog).
  int OnStartup(WPARAM a, LPARAM b) override;

  // The view fills the client rectangle; 1.
  virtual int OnSize(WPARAM wparam, LPARAM lparam);
  // The keyboard given to the frame (by a splash going, a window closing)
  // is the view's; 1.
  virtual int OnSetFocus(WPARAM wparam, LPARAM lparam);
  // Opens the next path a second start sent, or the file in
  // "FileNameFromCMDLine" when none was sent (nothing when it is empty); 1.
  virtual int OpenCommandLineFile(WPARAM wparam, LPARAM lparam);
  // A second start's path (dwData GM_HANDOVER, UTF-16 units): kept, and a
  // GM_HANDOVER posted to open it. Answers TRUE to the sender when taken.
  virtual int OnCopyData(WPARAM wparam, LPARAM lparam);

  LumenoView* View() const { return view_; }
  DocumentController* Controller() const { return controller_; }
  // Whether a hand-over waits for the work in hand to end.
  bool HandOverKept() const { return handOverQueued_; }
  // Hand-overs opened so far (for tests and the session log).
  int HandOversOpened() const { return handOversOpened_; }
  // Paths sent by second starts and not yet opened.
  std::size_t HandOversWaiting() const { return handOverPaths_.size(); }

 protected:
  DocumentController* controller_ = nullptr;  // owned
  LumenoView* view_ = nullptr;                // owned
  bool handOverQueued_ = false;
  int handOversOpened_ = 0;
  std::deque<String> handOverPaths_;
};
