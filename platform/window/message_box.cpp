// Message boxes on the virtual screen: a captioned top-level window with an
// optional icon picture, the text wrapped to the screen's width and a row of
// buttons, all windows of the window system, centred in the work area and run
// by a modal loop of its own. A back end may answer a box at once instead
// (scripted answers); the box is then never shown.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_crt.h"
#include "platform/win_font.h"
#include "platform/window/modal_window.h"
#include "platform/window/window_internal.h"

namespace {

// The modal windows' shared run, faces and drawing.
using namespace platform_modal;

constexpr char16_t kBoxClass[] = u"_platformMessageBox";
constexpr char16_t kPartClass[] = u"_platformMessagePart";

constexpr int kScreenMargin = 6;  // between the box and the work area's edge
constexpr int kMargin = 8;        // inside the box
constexpr int kIconSize = 24;
constexpr int kButtonHeight = 22;
constexpr int kButtonMinWidth = 56;
constexpr int kButtonGap = 6;
constexpr int kMinTextLines = 1;

enum PartId : int { kIdText = 1, kIdIcon = 2, kIdFirstButton = 10 };

struct Button {
  int answer = 0;
  const char16_t* label = u"";
  HWND hwnd = nullptr;
};

struct Box {
  HWND window = nullptr, text = nullptr, icon = nullptr;
  HFONT font = nullptr, bold = nullptr;
  UINT type = 0;
  std::vector<std::u16string> lines;
  std::vector<Button> buttons;
  int focus = 0;     // the button Enter presses
  int escape = -1;   // the button Esc presses; -1 none
  platform_modal::PressedButton pressed;
  int answer = 0;    // 0 while the box runs
};

Box* g_box = nullptr;

// ---------------------------------------------------------------------------
// Text

int Width(HDC dc, const std::u16string& s) {
  SIZE size = {};
  GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// How many units of `s` from `start` fit in `room` pixels (at least one).
std::size_t Fit(HDC dc, const std::u16string& s, std::size_t start, int room) {
  int fit = 0;
  SIZE size = {};
  const int n = static_cast<int>(s.size() - start);
  GetTextExtentExPointW(dc, s.c_str() + start, n, std::max(room, 0), &fit, nullptr, &size);
  std::size_t k = static_cast<std::size_t>(std::max(fit, 1));
  // A surrogate pair stays together.
  if (start + k < s.size() && (s[start + k] & 0xFC00) == 0xDC00) ++k;
  return std::min(k, s.size() - start);
}

bool IsLowerCase(char16_t c) { return towupper(c) != c; }

// A text is one paragraph wrapped to the box: its line feeds were set for
// some other width, and kept they leave a word alone on a line of its own.
// A line feed stays a break only around an empty line, and after a line
// without closing punctuation that the next one does not go on (a capital:
// a sentence without its full stop).
std::u16string OneParagraph(const std::u16string& text) {
  std::u16string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != u'\n') continue;
    std::size_t before = i;
    while (before > 0 && (out[before - 1] == u' ' || out[before - 1] == u'\r')) --before;
    std::size_t after = i + 1;
    while (after < out.size() && (out[after] == u' ' || out[after] == u'\r')) ++after;
    if (before == 0 || out[before - 1] == u'\n' || after == out.size() || out[after] == u'\n')
      continue;
    const char16_t last = out[before - 1];
    const bool ended = std::u16string_view(u".,;:!?").find(last) != std::u16string_view::npos;
    if (ended || IsLowerCase(out[after])) out[i] = u' ';
  }
  return out;
}

// Lines of at most `room` pixels: breaks at the line feeds that stay, then
// between words, and inside a word only when the word alone is too wide.
std::vector<std::u16string> Wrap(HDC dc, const std::u16string& whole, int room) {
  const std::u16string text = OneParagraph(whole);
  std::vector<std::u16string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string para = text.substr(start, end - start);
    if (!para.empty() && para.back() == u'\r') para.pop_back();
    if (para.empty()) out.emplace_back();
    std::size_t at = 0;
    while (at < para.size()) {
      std::size_t k = Fit(dc, para, at, room);
      if (at + k < para.size()) {
        // Back to the last space inside the piece, when there is one.
        std::size_t space = para.rfind(u' ', at + k);
        if (space != std::u16string::npos && space > at) k = space - at;
      }
      std::u16string line = para.substr(at, k);
      while (!line.empty() && line.back() == u' ') line.pop_back();
      out.push_back(line);
      at += k;
      while (at < para.size() && para[at] == u' ') ++at;
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  while (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

// A line cut so that it and "..." fit in `room`.
std::u16string WithDots(HDC dc, const std::u16string& line, int room) {
  const int dots = Width(dc, u"...");
  std::u16string s = line;
  while (!s.empty() && Width(dc, s) + dots > room) s.pop_back();
  if (!s.empty() && (s.back() & 0xFC00) == 0xD800) s.pop_back();
  while (!s.empty() && s.back() == u' ') s.pop_back();
  return s + u"...";
}

// ---------------------------------------------------------------------------
// Buttons and keys

void AddButtons(Box* b) {
  struct Set {
    UINT kind;
    std::vector<Button> buttons;
  };
  static const Set kSets[] = {
      {MB_OK, {{IDOK, u"OK"}}},
      {MB_OKCANCEL, {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}},
      {MB_ABORTRETRYIGNORE, {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}}},
      {MB_YESNOCANCEL, {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}}},
      {MB_YESNO, {{IDYES, u"Yes"}, {IDNO, u"No"}}},
      {MB_RETRYCANCEL, {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}}},
  };
  b->buttons = kSets[0].buttons;
  for (const Set& s : kSets)
    if (s.kind == (b->type & MB_TYPEMASK)) b->buttons = s.buttons;
  const int def = winhost::DefaultMessageBoxAnswer(b->type);
  for (std::size_t i = 0; i < b->buttons.size(); ++i) {
    if (b->buttons[i].answer == def) b->focus = static_cast<int>(i);
    if (b->buttons[i].answer == IDCANCEL) b->escape = static_cast<int>(i);
  }
  // Esc says No where there is no Cancel, and closes a box that only informs.
  if (b->escape < 0)
    for (std::size_t i = 0; i < b->buttons.size(); ++i)
      if (b->buttons[i].answer == IDNO) b->escape = static_cast<int>(i);
  if (b->escape < 0 && b->buttons.size() == 1) b->escape = 0;
}

void Answer(Box* b, int index) {
  if (b->answer == 0 && index >= 0 && index < static_cast<int>(b->buttons.size()))
    b->answer = b->buttons[static_cast<std::size_t>(index)].answer;
}

void MoveFocus(Box* b, int step) {
  const int n = static_cast<int>(b->buttons.size());
  const int old = b->focus;
  b->focus = ((b->focus + step) % n + n) % n;
  if (old != b->focus) {
    InvalidateRect(b->buttons[static_cast<std::size_t>(old)].hwnd, nullptr, FALSE);
    InvalidateRect(b->buttons[static_cast<std::size_t>(b->focus)].hwnd, nullptr, FALSE);
  }
}

void Key(Box* b, WPARAM key) {
  switch (key) {
    case VK_RETURN:
    case VK_SPACE:
      Answer(b, b->focus);
      break;
    case VK_ESCAPE:
      Answer(b, b->escape);
      break;
    case VK_TAB:
      MoveFocus(b, (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      MoveFocus(b, 1);
      break;
    case VK_LEFT:
    case VK_UP:
      MoveFocus(b, -1);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Painting

void Frame(HDC dc, const RECT& r, COLORREF c) {
  Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, c);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, c);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}

int LineHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm = {};
  const int h = GetTextMetricsW(dc, &tm) ? tm.tmHeight : kDialogFontPixels + 3;
  SelectObject(dc, old);
  DeleteDC(dc);
  return h;
}

void PaintText(Box* b, HWND hwnd, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  Fill(dc, c, GetSysColor(COLOR_BTNFACE));
  const int lh = LineHeight(b->font);
  for (std::size_t i = 0; i < b->lines.size(); ++i)
    Text(dc, b->font, 0, static_cast<int>(i) * lh, c, b->lines[i], GetSysColor(COLOR_BTNTEXT));
}

// The pictures: a red disc with a cross (stop), a blue disc with "?" or "i",
// a yellow triangle with "!".
void PaintIcon(Box* b, HWND hwnd, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  Fill(dc, c, GetSysColor(COLOR_BTNFACE));
  const UINT kind = b->type & 0xF0;
  const bool triangle = kind == MB_ICONEXCLAMATION;
  const COLORREF body = kind == MB_ICONHAND ? RGB(200, 0, 0)
                        : triangle          ? RGB(255, 220, 0)
                                            : RGB(0, 64, 192);
  const COLORREF edge = triangle ? RGB(0, 0, 0) : body;
  const double r = kIconSize / 2.0;
  for (int y = 0; y < kIconSize; ++y) {
    double half = 0;
    if (triangle) {
      half = (y + 1) * r / kIconSize;
    } else {
      const double dy = y + 0.5 - r;
      half = dy * dy < r * r ? std::sqrt(r * r - dy * dy) : 0;
    }
    const int x0 = static_cast<int>(std::lround(r - half)), x1 = static_cast<int>(std::lround(r + half));
    if (x1 <= x0) continue;
    Fill(dc, RECT{x0, y, x1, y + 1}, edge);
    const bool rim = triangle && y == kIconSize - 1;
    if (!rim && x1 - x0 > 2) Fill(dc, RECT{x0 + (triangle ? 1 : 0), y, x1 - (triangle ? 1 : 0), y + 1}, body);
  }
  const char16_t* mark = kind == MB_ICONHAND       ? u"X"
                         : kind == MB_ICONQUESTION ? u"?"
                         : triangle                ? u"!"
                                                   : u"i";
  const std::u16string s = mark;
  HGDIOBJ old = SelectObject(dc, b->bold);
  const int w = Width(dc, s);
  SelectObject(dc, old);
  const int y = (kIconSize - LineHeight(b->bold)) / 2 + (triangle ? 3 : 0);
  Text(dc, b->bold, (kIconSize - w) / 2, y, c, s, triangle ? RGB(0, 0, 0) : RGB(255, 255, 255));
}

void PaintButton(Box* b, int index, HWND hwnd, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  const bool down = b->pressed.IsDown(hwnd);
  const bool focused = index == b->focus;
  Fill(dc, c, GetSysColor(COLOR_BTNFACE));
  Frame(dc, c, GetSysColor(COLOR_WINDOWFRAME));
  RECT inner = {c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
  // The button Enter presses has a second dark frame.
  if (focused) {
    Frame(dc, inner, GetSysColor(COLOR_WINDOWFRAME));
    inner = RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
  }
  Bevel(dc, inner, down);
  const std::u16string label = b->buttons[static_cast<std::size_t>(index)].label;
  HGDIOBJ old = SelectObject(dc, b->font);
  const int w = Width(dc, label);
  SelectObject(dc, old);
  const int shift = down ? 1 : 0;
  Text(dc, b->font, (c.right - w) / 2 + shift, (c.bottom - LineHeight(b->font)) / 2 + shift, c,
       label, GetSysColor(COLOR_BTNTEXT));
}

// ---------------------------------------------------------------------------
// Window procedures

int ButtonIndex(Box* b, HWND hwnd) {
  for (std::size_t i = 0; i < b->buttons.size(); ++i)
    if (b->buttons[i].hwnd == hwnd) return static_cast<int>(i);
  return -1;
}

LRESULT PartProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Box* b = g_box;
  if (!b) return DefWindowProcW(hwnd, message, wParam, lParam);
  const int index = ButtonIndex(b, hwnd);
  switch (message) {
    case WM_PAINT:
      return Painted(hwnd, [&](HDC dc) {
        if (index >= 0)
          PaintButton(b, index, hwnd, dc);
        else if (hwnd == b->icon)
          PaintIcon(b, hwnd, dc);
        else
          PaintText(b, hwnd, dc);
      });
    case WM_KEYDOWN:
      Key(b, wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (index >= 0) b->pressed.Press(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      b->pressed.Move(hwnd, lParam);
      return 0;
    case WM_LBUTTONUP:
      if (b->pressed.Release(hwnd)) Answer(b, index);
      return 0;
    case WM_CAPTURECHANGED:
      b->pressed.Lost(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Box* b = g_box;
  if (!b || hwnd != b->window) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      return platform_modal::PaintFace(hwnd);
    case WM_KEYDOWN:
      Key(b, wParam);
      return 0;
    case WM_CLOSE:
      Answer(b, b->escape);
      return 0;
    case WM_ACTIVATE:
    case WM_SETFOCUS:
      if ((message == WM_SETFOCUS || LOWORD(wParam) != WA_INACTIVE) && b->text)
        SetFocus(b->text);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

bool RegisterClasses() {
  const std::pair<const char16_t*, WNDPROC> classes[] = {{kBoxClass, BoxProc},
                                                         {kPartClass, PartProc}};
  for (const auto& c : classes) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = c.second;
    wc.lpszClassName = c.first;
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  return true;
}

HWND Part(HWND parent, int id, const RECT& r) {
  return CreateWindowExW(0, kPartClass, u"", WS_CHILD | WS_VISIBLE, r.left, r.top,
                         r.right - r.left, r.bottom - r.top, parent,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

// Lays the box out for the work area and makes its windows.
bool Build(Box* b, const std::u16string& caption, const std::u16string& text, HWND owner) {
  RECT wa;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  const DWORD style = WS_POPUP | WS_CAPTION;
  const RECT in = winsys::NonClientInsets(style, 0);
  const int frameW = in.left + in.right, frameH = in.top + in.bottom;
  const int maxClientW = (wa.right - wa.left) - 2 * kScreenMargin - frameW;
  const int maxClientH = (wa.bottom - wa.top) - 2 * kScreenMargin - frameH;
  const bool icon = (b->type & 0xF0) >= MB_ICONHAND && (b->type & 0xF0) <= MB_ICONASTERISK;
  const int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);

  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b->font);
  int buttonW = kButtonMinWidth;
  for (const Button& bt : b->buttons) buttonW = std::max(buttonW, Width(dc, bt.label) + 16);
  const int n = static_cast<int>(b->buttons.size());
  int rowW = n * buttonW + (n - 1) * kButtonGap;
  if (rowW > maxClientW - 2 * kMargin) {
    buttonW = std::max(1, (maxClientW - 2 * kMargin - (n - 1) * kButtonGap) / n);
    rowW = n * buttonW + (n - 1) * kButtonGap;
  }
  // The text at full width first; the box then narrows to its widest line.
  const int room = std::max(1, maxClientW - textLeft - kMargin);
  b->lines = Wrap(dc, text, room);
  int widest = 0;
  for (const std::u16string& line : b->lines) widest = std::max(widest, Width(dc, line));
  // The caption wants room too (it is cut with "..." when there is none).
  SelectObject(dc, old);
  HFONT captionFont = winsys::CaptionFont();
  if (captionFont) SelectObject(dc, captionFont);
  const int captionW = Width(dc, caption) + 2 * winsys::kCaptionTextMargin;
  SelectObject(dc, b->font);
  int clientW = std::max({textLeft + widest + kMargin, rowW + 2 * kMargin, captionW});
  clientW = std::min(clientW, maxClientW);

  // Lines that do not fit above the buttons are cut, the last shown ending in "...".
  const int lh = LineHeight(b->font);
  const int textRoom = maxClientH - 3 * kMargin - kButtonHeight;
  const int maxLines = std::max(kMinTextLines, textRoom / lh);
  if (static_cast<int>(b->lines.size()) > maxLines) {
    b->lines.resize(static_cast<std::size_t>(maxLines));
    b->lines.back() = WithDots(dc, b->lines.back(), clientW - textLeft - kMargin);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  const int textH = std::max(static_cast<int>(b->lines.size()) * lh, icon ? kIconSize : 0);
  const int clientH = std::min(maxClientH, kMargin + textH + kMargin + kButtonHeight + kMargin);

  const int w = clientW + frameW, h = clientH + frameH;
  const int x = wa.left + std::max(0, ((wa.right - wa.left) - w) / 2);
  const int y = wa.top + std::max(0, ((wa.bottom - wa.top) - h) / 2);
  b->window = CreateWindowExW(0, kBoxClass, caption.c_str(), style, x, y, w, h, owner, nullptr,
                              nullptr, nullptr);
  if (!b->window) return false;
  const int buttonsTop = clientH - kMargin - kButtonHeight;
  b->text = Part(b->window, kIdText,
                 RECT{textLeft, kMargin, clientW - kMargin, std::max(kMargin, buttonsTop - kMargin)});
  if (icon) b->icon = Part(b->window, kIdIcon, RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize});
  int bx = (clientW - rowW) / 2;
  for (std::size_t i = 0; i < b->buttons.size(); ++i) {
    b->buttons[i].hwnd = Part(b->window, kIdFirstButton + static_cast<int>(i),
                              RECT{bx, buttonsTop, bx + buttonW, buttonsTop + kButtonHeight});
    if (!b->buttons[i].hwnd) return false;
    bx += buttonW + kButtonGap;
  }
  return b->text && (!icon || b->icon);
}

// Shows the box and runs it until it is answered; the default button's
// answer when it cannot be shown or the program quits meanwhile.
int RunOnScreen(const winhost::MessageBoxRecord& r) {
  const int fallback = winhost::DefaultMessageBoxAnswer(r.type);
  // One box at a time: a box asked for while one runs takes its default.
  if (g_box || !RegisterClasses()) return fallback;
  const platform_modal::DialogFonts fonts;
  Box box;
  box.type = r.type;
  box.font = fonts.normal;
  box.bold = fonts.bold;
  AddButtons(&box);

  // Every other top-level window takes no input while the box runs.
  const HWND ownerTop = platform_modal::OwnerTopLevel(r.owner);
  platform_modal::ModalScope scope(platform_modal::AllTopLevels());

  g_box = &box;
  platform_modal::ModalEnd end;
  if (winsys::g && Build(&box, r.caption, r.text, ownerTop)) {
    ShowWindow(box.window, SW_SHOW);
    SetActiveWindow(box.window);
    SetFocus(box.text);
    end = platform_modal::RunModal(box.window, [&] { return box.answer != 0; });
  }
  const int answer = box.answer != 0 ? box.answer : fallback;
  g_box = nullptr;
  scope.Finish(box.window);
  platform_modal::PostQuitAgain(end);
  return answer;
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if (!winsys::g) {
    SetLastError(ERROR_NOT_READY);
    return 0;
  }
  winhost::MessageBoxRecord r;
  r.owner = owner;
  if (text)
    for (; *text; ++text) r.text.push_back(*text);
  if (caption)
    for (; *caption; ++caption) r.caption.push_back(*caption);
  r.type = type;
  // A message box takes the stylus from any window that held it.
  if (winsys::g->capture) ReleaseCapture();
  if (!winsys::g) return 0;
  const int now = winsys::g->backend->MessageBox(r);
  if (now != winhost::kShowMessageBox) return now;
  r.answer = RunOnScreen(r);
  if (winsys::g) winsys::g->backend->MessageBoxAnswered(r);
  return r.answer;
}
