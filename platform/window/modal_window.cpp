// What the layer's own modal windows share (its Open and print dialogs and
// message box): the modal run, their faces, the held push button and drawing.
#include "platform/window/modal_window.h"

#include <cstring>

#include "platform/win_font.h"
#include "platform/window/window_internal.h"

namespace platform_modal {

HFONT MakeDialogFont(LONG weight) {
  LOGFONTW lf = {};
  // A negative height asks for the character height, without the internal leading a positive one
  // would include.
  lf.lfHeight = -kDialogFontPixels;
  lf.lfWeight = weight;
  const char16_t face[] = u"Tahoma";
  std::memcpy(lf.lfFaceName, face, sizeof(face));
  return CreateFontIndirectW(&lf);
}

DialogFonts::~DialogFonts() {
  if (normal) DeleteObject(normal);
  if (bold) DeleteObject(bold);
}

HWND OwnerTopLevel(HWND owner) {
  if (winsys::Window* o = winsys::Find(owner)) return winsys::TopLevelOf(o)->handle;
  return nullptr;
}

std::vector<HWND> BlockedByDialog(HWND ownerTop) {
  std::vector<HWND> blocked;
  if (ownerTop) {
    blocked.push_back(ownerTop);
  } else {
    // Owned windows are left out here, unlike in AllTopLevels.
    for (winsys::Window* t : winsys::g->topLevels)
      if (!t->owner && !t->destroying) blocked.push_back(t->handle);
  }
  return blocked;
}

std::vector<HWND> AllTopLevels() {
  std::vector<HWND> tops;
  for (winsys::Window* t : winsys::g->topLevels)
    if (!t->destroying) tops.push_back(t->handle);
  return tops;
}

// The active and focus windows are read before anything is disabled, because disabling a window
// can take the focus from it. A window that was already disabled is not recorded, so Finish leaves
// it disabled, as an outer modal run may need.
ModalScope::ModalScope(const std::vector<HWND>& blocked)
    : previousActive_(GetActiveWindow()), previousFocus_(GetFocus()) {
  for (HWND h : blocked)
    if (IsWindowEnabled(h)) {
      EnableWindow(h, FALSE);
      disabled_.push_back(h);
    }
}

void ModalScope::Finish(HWND window) {
  if (finished_) return;
  // Set before the work, so the destructor's call, or one made from a message sent below, does
  // nothing.
  finished_ = true;
  // The window system may have gone while the loop ran.
  if (!winsys::g) return;
  for (HWND h : disabled_)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  if (window && IsWindow(window)) DestroyWindow(window);
  if (previousActive_ && IsWindow(previousActive_)) SetActiveWindow(previousActive_);
  // Focus comes after activation, which can move the focus itself.
  if (previousFocus_ && IsWindow(previousFocus_)) SetFocus(previousFocus_);
}

ModalEnd RunModal(HWND window, const std::function<bool()>& done) {
  ModalEnd end;
  // `done` is asked before the first message too, so a run already answered takes none from the
  // queue.
  while (!done()) {
    MSG msg;
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      end.quit = true;
      end.quitCode = msg.wParam;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    // The message just handled may have destroyed the window; without this check the loop could
    // wait for an answer that no longer has a window to come from.
    if (!winsys::g || !IsWindow(window)) break;
  }
  return end;
}

void PostQuitAgain(const ModalEnd& end) {
  if (end.quit && winsys::g) PostQuitMessage(static_cast<int>(end.quitCode));
}

void PressedButton::Press(HWND h) {
  hwnd = h;
  inside = true;
  // With the capture, moves and the release reach this button even when the stylus is outside it.
  SetCapture(h);
  InvalidateRect(h, nullptr, FALSE);
}

void PressedButton::Move(HWND h, LPARAM lParam) {
  if (hwnd != h) return;
  RECT c;
  GetClientRect(h, &c);
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  // Under capture the coordinates can be negative, so both ends are checked. Right and bottom are
  // exclusive: a button 56 wide takes x from 0 to 55.
  const bool now = x >= 0 && y >= 0 && x < c.right && y < c.bottom;
  if (now != inside) {
    inside = now;
    InvalidateRect(h, nullptr, FALSE);
  }
}

bool PressedButton::Release(HWND h) {
  if (hwnd != h) return false;
  const bool wasInside = inside;
  // Cleared before the capture is released, because that sends WM_CAPTURECHANGED and Lost must
  // then find nothing to cancel. The result was saved first for the same reason.
  hwnd = nullptr;
  inside = false;
  if (GetCapture() == h) ReleaseCapture();
  InvalidateRect(h, nullptr, FALSE);
  return wasInside;
}

void PressedButton::Lost(HWND h) {
  if (hwnd != h) return;
  hwnd = nullptr;
  inside = false;
  InvalidateRect(h, nullptr, FALSE);
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH brush = CreateSolidBrush(c);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void Bevel(HDC dc, const RECT& r, bool sunken) {
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF tl = sunken ? dark : light, br = sunken ? light : dark;
  // The bottom and right edges are drawn last, so the top right and bottom left corners take their
  // colour.
  Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, tl);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
}

void Text(HDC dc, HFONT font, int x, int y, const RECT& clip, const std::u16string& text,
          COLORREF color) {
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()),
              nullptr);
  // The font is deselected again so that its owner can delete it; the text colour and background
  // mode stay changed on the DC.
  SelectObject(dc, old);
}

int TextWidth(HDC dc, HFONT font, const std::u16string& text) {
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
  SelectObject(dc, old);
  return s.cx;
}

LRESULT PaintFace(HWND hwnd) {
  return Painted(hwnd, [&](HDC dc) {
    RECT c;
    GetClientRect(hwnd, &c);
    Fill(dc, c, GetSysColor(COLOR_BTNFACE));
  });
}

}  // namespace platform_modal
