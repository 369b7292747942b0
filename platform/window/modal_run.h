// Inside of the layer's modal windows (the Open and print dialogs and the
// message box): what every one of them does around and inside its own
// message loop, kept in one place so that they block, end and restore alike.
#pragma once

#include <functional>
#include <vector>

#include "platform/win_font.h"

namespace platform_modal {

// The dialogs' text face, `weight` FW_NORMAL or FW_BOLD.
HFONT MakeDialogFont(LONG weight);

// The regular and bold faces of one modal window, deleted with it.
struct DialogFonts {
  HFONT normal = MakeDialogFont(FW_NORMAL);
  HFONT bold = MakeDialogFont(FW_BOLD);
  DialogFonts() = default;
  DialogFonts(const DialogFonts&) = delete;
  DialogFonts& operator=(const DialogFonts&) = delete;
  ~DialogFonts();
};

// The top-level window of `owner`, or null when there is none.
HWND OwnerTopLevel(HWND owner);
// A dialog blocks its owner's top-level window, or every top-level window
// without an owner when it has none.
std::vector<HWND> BlockedByDialog(HWND ownerTop);
// A message box blocks every top-level window.
std::vector<HWND> AllTopLevels();

// While it lives, the given windows take no input; it remembers the active
// and focus windows to give them back when the modal window ends.
class ModalScope {
 public:
  explicit ModalScope(const std::vector<HWND>& blocked);
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
  ~ModalScope() { Finish(nullptr); }

  // Enables the blocked windows again, destroys `window` and gives the
  // activation and focus back, in that order, so that the owner is enabled
  // before it is activated. Only the first call acts.
  void Finish(HWND window);

 private:
  HWND previousActive_ = nullptr;
  HWND previousFocus_ = nullptr;
  std::vector<HWND> disabled_;
  bool finished_ = false;
};

// How a modal loop ended: WM_QUIT came (with its exit code), the window or the
// window system went away, or `done` said so.
struct ModalEnd {
  bool quit = false;
  WPARAM quitCode = 0;
};

// Runs messages until `done` answers true, WM_QUIT comes, or `window` (or the
// window system) is gone after a message.
ModalEnd RunModal(HWND window, const std::function<bool()>& done);

// A quit taken by a modal loop is posted again, for the caller's own loop.
void PostQuitAgain(const ModalEnd& end);

// A push button held by the stylus: drawn down while the stylus stays over
// it, pressed when let go there.
struct PressedButton {
  HWND hwnd = nullptr;
  bool inside = false;

  bool IsDown(HWND h) const { return hwnd == h && inside; }
  // WM_LBUTTONDOWN: takes the capture.
  void Press(HWND h);
  // WM_MOUSEMOVE: redraws when the stylus leaves or comes back.
  void Move(HWND h, LPARAM lParam);
  // WM_LBUTTONUP: true when the button was let go over it.
  bool Release(HWND h);
  // WM_CAPTURECHANGED: the press is lost.
  void Lost(HWND h);
};

}  // namespace platform_modal
