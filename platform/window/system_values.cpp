// System colours and metrics, the work area, the default answer of message
// boxes and the beep.
#include <algorithm>

#include "platform/window/window_internal.h"

using namespace winsys;

namespace {

// The device's standard scheme, 0x00BBGGRR.
constexpr COLORREF kSysColors[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(223, 223, 223),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
};
// The one bound for both colour lookups; it follows the table, so a row added at the end becomes
// valid without another change.
constexpr int kSysColorCount = static_cast<int>(sizeof(kSysColors) / sizeof(kSysColors[0]));

// Lists the box's buttons from left to right with 0 in the slots it lacks, then picks one by the
// default-button bits. MB_YESNO with MB_DEFBUTTON2 gives index 1, so IDNO.
int DefaultAnswer(UINT type) {
  UINT kind = type & MB_TYPEMASK;
  int buttons[3] = {IDOK, 0, 0};
  switch (kind) {
    case MB_OKCANCEL:
      buttons[0] = IDOK, buttons[1] = IDCANCEL;
      break;
    case MB_ABORTRETRYIGNORE:
      buttons[0] = IDABORT, buttons[1] = IDRETRY, buttons[2] = IDIGNORE;
      break;
    case MB_YESNOCANCEL:
      buttons[0] = IDYES, buttons[1] = IDNO, buttons[2] = IDCANCEL;
      break;
    case MB_YESNO:
      buttons[0] = IDYES, buttons[1] = IDNO;
      break;
    case MB_RETRYCANCEL:
      buttons[0] = IDRETRY, buttons[1] = IDCANCEL;
      break;
    default:
      break;
  }
  int index = (type & MB_DEFMASK) == MB_DEFBUTTON2   ? 1
              : (type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2
                                                     : 0;
  // A default that names an absent button falls back to the first: a plain OK box with
  // MB_DEFBUTTON2 reads 0 in slot 1 and answers IDOK.
  return buttons[index] ? buttons[index] : buttons[0];
}

}  // namespace

namespace winhost {
int DefaultMessageBoxAnswer(UINT type) { return DefaultAnswer(type); }
}  // namespace winhost

// An index outside the table gives 0, which is also the value of black, so a caller cannot tell
// the two apart.
DWORD GetSysColor(int index) {
  index &= ~SYS_COLOR_INDEX_FLAG;
  if (index < 0 || index >= kSysColorCount) return 0;
  return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
  // The flag bit is stripped first, so an index works with or without it; the range check must
  // come after that.
  index &= ~SYS_COLOR_INDEX_FLAG;
  if (!g || index < 0 || index >= kSysColorCount) return nullptr;
  // Made on first use and kept in g, so later calls return the same handle. A failed creation
  // leaves the slot null and the next call tries again.
  if (!g->sysBrushes[index]) g->sysBrushes[index] = CreateSolidBrush(kSysColors[index]);
  return g->sysBrushes[index];
}

int GetSystemMetrics(int index) {
  const winhost::ScreenConfig& s = winhost::Screen();
  switch (index) {
    case SM_CXSCREEN:
      return s.width;
    case SM_CYSCREEN:
      return s.height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 13;
    case SM_CYCAPTION:
      return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return kDoubleClickSize;
    // Zero stands for a metric that is not kept here.
    default:
      return 0;
  }
}

// Answers the work area alone; another action, or a null value, fails with
// ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT action, UINT, LPVOID value, UINT) {
  if (action == SPI_GETWORKAREA && value) {
    *static_cast<RECT*>(value) = winhost::Screen().workArea;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL MessageBeep(UINT type) {
  // Before g exists there is no back end to sound the beep, yet the call still reports success.
  if (g) g->backend->Beep(type);
  return TRUE;
}
