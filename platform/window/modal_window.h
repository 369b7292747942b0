// Inside of the layer's modal windows (the Open and print dialogs and the
// message box): what they do around and inside their own message loop, kept in
// one place so that they block, end and restore alike, and what they draw alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win_font.h"
#include "platform/win_user.h"

namespace platform_modal {

// The height in pixels of the modal windows' text face.
constexpr int kDialogFontPixels = 12;

// The modal windows' text face, `weight` FW_NORMAL or FW_BOLD.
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

// Whether a modal loop ended by WM_QUIT, and the quit's exit code.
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

// Drawing the modal windows share.
void Fill(HDC dc, const RECT& r, COLORREF c);
// A one-pixel raised (or, `sunken`, pressed) edge inside `r`.
void Bevel(HDC dc, const RECT& r, bool sunken);
// `text` at (x, y) in `font` and `color`, clipped to `clip`, without a background.
void Text(HDC dc, HFONT font, int x, int y, const RECT& clip, const std::u16string& text,
          COLORREF color);
int TextWidth(HDC dc, HFONT font, const std::u16string& text);

// WM_PAINT: `paint` draws into the window's paint context when there is one.
template <typename F>
LRESULT Painted(HWND hwnd, F paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) paint(dc);
  EndPaint(hwnd, &ps);
  return 0;
}

// WM_PAINT of a modal window's own window: all of it in the face colour, the
// children drawing themselves.
LRESULT PaintFace(HWND hwnd);

}  // namespace platform_modal
