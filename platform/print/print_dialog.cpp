// The layer's own print dialog: a top-level window on the virtual screen
// whose labels, choices, name field and buttons are windows of the window
// system, with a modal loop of its own. What the user chose becomes a
// printer device context with a job for it (print_job.cpp).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_holds.h"
#include "platform/print/print_internal.h"
#include "platform/win_commdlg.h"
#include "platform/win_font.h"
#include "platform/win_path.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/modal_window.h"
#include "platform/window/window_internal.h"

namespace {

// The modal windows' shared run, faces and drawing.
using namespace platform_modal;
using platform_print::Destination;
using platform_print::JobTarget;
using platform_print::Paper;

constexpr char16_t kDialogClass[] = u"_platformPrintDialog";
constexpr char16_t kControlClass[] = u"_platformPrintControl";
constexpr char16_t kTitle[] = u"Print";
// DefaultName appends this to a folder when the print setup names no file of its own.
constexpr char16_t kDefaultName[] = u"Lumeno Document.pdf";

constexpr int kMargin = 4;
constexpr int kRowGap = 3;
constexpr int kButtonHeight = 22;
constexpr int kCircle = 11;      // a choice's circle, in pixels across
constexpr int kCircleGap = 4;    // between the circle and the text
constexpr int kFieldPad = 3;     // inside the name field
// Accept clamps the setup's resolution to these two bounds: 0 becomes 10 and 2400 becomes 1200,
// while 300 passes unchanged.
constexpr int kMinDpi = 10;
constexpr int kMaxDpi = 1200;

// The kind decides how ControlProc paints a control and what keys and taps do to it. Labels take
// neither mnemonics nor taps.
enum class Kind { kLabel, kChoice, kField, kButton };

// Choices of one group exclude each other.
enum Group : int { kNoGroup = 0, kRangeGroup, kDestinationGroup, kPaperGroup };

// Ids start at 1, so that 0 can stand for "no control", as when the dialog window itself passes on
// a key. kIdCancel has to stay the last one: it sizes Dialog::controls and is the upper bound in
// ControlOf.
enum ControlId : int {
  kIdRangeLabel = 1,
  kIdAll,
  kIdSelection,
  kIdDestinationLabel,
  kIdFile,
  kIdPrinter,
  kIdName,
  kIdPaperLabel,
  kIdA4,
  kIdLetter,
  kIdPrint,
  kIdCancel,
};

// The dialog's children in creation order: the rows above the buttons are
// laid out by row, and from the left edge to the right one in percent of the
// room inside the margins.
struct ControlSpec {
  ControlId id;
  Kind kind;
  const char16_t* text;
  Group group;
  // Otherwise an index into kRowHeights, so a new row needs a height there too.
  int row;  // -1: the button row at the bottom
  int left, right;
};

// The order matters beyond creation: MnemonicKey takes the first match in it, and the arrow keys
// step through a group in it. The name field has an empty text here because its content lives in
// Dialog::name and is painted from there, not from the window's text.
constexpr ControlSpec kControls[] = {
    {kIdRangeLabel, Kind::kLabel, u"Print range", kNoGroup, 0, 0, 100},
    {kIdAll, Kind::kChoice, u"A&ll", kRangeGroup, 1, 4, 50},
    {kIdSelection, Kind::kChoice, u"&Selection", kRangeGroup, 1, 50, 100},
    {kIdDestinationLabel, Kind::kLabel, u"Print to", kNoGroup, 2, 0, 100},
    {kIdFile, Kind::kChoice, u"PDF &file", kDestinationGroup, 3, 4, 50},
    {kIdPrinter, Kind::kChoice, u"&Printer", kDestinationGroup, 3, 50, 100},
    {kIdName, Kind::kField, u"", kNoGroup, 4, 4, 100},
    {kIdPaperLabel, Kind::kLabel, u"Paper", kNoGroup, 5, 0, 30},
    {kIdA4, Kind::kChoice, u"A&4", kPaperGroup, 5, 30, 60},
    {kIdLetter, Kind::kChoice, u"Le&tter", kPaperGroup, 5, 60, 100},
    {kIdPrint, Kind::kButton, u"Print", kNoGroup, -1, 0, 50},
    {kIdCancel, Kind::kButton, u"Cancel", kNoGroup, -1, 50, 100},
};

// Heights of the rows above the buttons.
constexpr int kRowHeights[] = {16, 18, 16, 18, 22, 20};

// Null for an id without an entry, 0 included; callers rely on that to ignore messages and keys
// that belong to no control.
const ControlSpec* SpecOf(int id) {
  for (const ControlSpec& s : kControls)
    if (s.id == id) return &s;
  return nullptr;
}

// What the next dialog of the run starts with.
struct Choices {
  // False until the first dialog has worked out a default name. It keeps a name the user emptied
  // from being replaced by the default again.
  bool kept = false;
  Destination destination = Destination::kFile;
  std::u16string name;
  Paper paper = Paper::kA4;
};
// Read when a dialog opens and written back when it ends, so it outlives each Dialog.
// ResetPrintChoices puts it back to the initial values.
Choices g_choices;

enum class Outcome { kOpen, kPrint, kCancelled };

// The state of one running dialog. It lives on the stack of PrintDlgW, and the window procedures
// reach it through g_dialog, so no handler may use it once g_dialog has moved on.
struct Dialog {
  PRINTDLGW* record = nullptr;
  HWND window = nullptr;
  // Indexed by control id; slot 0 stays null. An entry is filled only once its window has been
  // created, which ControlProc uses to tell a ready control from one still being made.
  HWND controls[kIdCancel + 1] = {};
  HFONT font = nullptr, bold = nullptr;
  // These three hold the id of the chosen entry of their group, so a group has exactly one choice
  // at a time and painting only has to compare ids.
  int range = kIdSelection;
  int destination = kIdFile;
  int paper = kIdA4;
  bool printerAvailable = false;
  std::u16string name;
  // An index into name in UTF-16 units, from 0 to name.size(). Whatever changes the name has to
  // keep it in that range, because substr and insert are called with it.
  std::size_t caret = 0;
  bool nameSelected = false;  // a double tap selected the whole name
  // Adjusted while the field is painted, by ScrollToCaret; FieldTap reads the value to turn a tap
  // into a place in the text.
  int scroll = 0;  // pixels of the name scrolled out at the left
  platform_modal::PressedButton pressed;
  Outcome outcome = Outcome::kOpen;
  // Filled by Accept just before the outcome becomes kPrint; with another outcome it says nothing.
  JobTarget target;
};

// Set only while PrintDlgW runs its dialog. It finds the state for the window procedures, refuses
// a second dialog at the same time, and tells code that has run other code in between (a message
// box, the caller's hook) whether its Dialog is still the current one.
Dialog* g_dialog = nullptr;

// ---------------------------------------------------------------------------
// Texts

std::u16string TextOf(HWND hwnd) {
  const int len = GetWindowTextLengthW(hwnd);
  // One unit more than the length, since GetWindowTextW also writes a terminating zero; the resize
  // below cuts it off again.
  std::u16string text(static_cast<std::size_t>(len) + 1, u'\0');
  GetWindowTextW(hwnd, text.data(), len + 1);
  text.resize(static_cast<std::size_t>(std::max(len, 0)));
  return text;
}

// The text shown for a control's text: without its '&' marks ("&&" shows one
// '&'), and the index of the underlined character (-1: none).
std::u16string Shown(const std::u16string& text, int* underline) {
  std::u16string out;
  *underline = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "A&ll" gives "All" with underline 1, the index in the shown text and not in the source. Only
    // the first mark counts as the mnemonic, and a '&' at the very end has nothing to mark and is
    // shown as it is.
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && *underline < 0) *underline = static_cast<int>(out.size());
    }
    out.push_back(text[i]);
  }
  return out;
}

// Folds ASCII letters only, which is enough for the mnemonics in kControls; other characters come
// back unchanged.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// The letter a control answers to, folded; 0 for none.
char16_t Mnemonic(HWND hwnd) {
  int underline = -1;
  const std::u16string shown = Shown(TextOf(hwnd), &underline);
  // "Le&tter" is shown as "Letter" with index 2 underlined, so the answer is 't'.
  return underline >= 0 ? Fold(shown[static_cast<std::size_t>(underline)]) : 0;
}

std::u16string FromNative(const std::string& s) {
  std::u16string out;
  utf::Utf8ToUtf16(s, &out);
  return out;
}

std::u16string DefaultName() {
  // A file named by the print setup wins. Otherwise the folder is HOME when that is an absolute
  // path, then the working directory, and with neither the name lies in the root.
  const std::string& given = winhost::CurrentPrintSetup().defaultFile;
  if (!given.empty()) return FromNative(given);
  std::string folder;
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = home;
  } else if (char* cwd = ::getcwd(nullptr, 0)) {
    // getcwd with a null buffer allocates the result with malloc, so it has to be freed here.
    folder = cwd;
    std::free(cwd);
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The loop above leaves a lone "/" in place. Clearing it keeps the slash added below from
  // doubling: "/" gives "/" plus the name, and "/home/u/" gives "/home/u/" plus the name.
  if (folder == "/") folder.clear();
  return FromNative(folder) + u"/" + kDefaultName;
}

// The name as a native absolute path: "~/" is the home folder, a relative
// name lies in the working directory. Empty when it cannot be converted.
std::string NativePath(const std::u16string& name) {
  // The result is a malloc'ed buffer or null, so it is copied into a string and freed at once,
  // before the returns below.
  char* converted = WinPathToNative(name.c_str());
  if (converted == nullptr) return std::string();
  std::string path = converted;
  std::free(converted);
  if (path.rfind("~/", 0) == 0) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::string();
    // substr(1) drops the '~' but keeps the slash: with HOME at /home/u, "~/a.pdf" becomes
    // "/home/u/a.pdf".
    path = std::string(home) + path.substr(1);
  } else if (path.empty() || path[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr) return std::string();
    // Together with the branch above this makes each non-empty result contain a slash, which
    // Accept needs when it cuts off the folder.
    path = std::string(cwd) + "/" + path;
    std::free(cwd);
  }
  return path;
}

// ---------------------------------------------------------------------------
// Drawing

void Metrics(HFONT font, int* height, int* ascent) {
  // Measures in a device context of its own, so the caller's keeps whatever font it has selected.
  // When the metrics can't be had, the values come from the dialog font's pixel size, so callers
  // can centre text without checking for failure.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm = {};
  if (GetTextMetricsW(dc, &tm)) {
    *height = tm.tmHeight;
    *ascent = tm.tmAscent;
  } else {
    *height = kDialogFontPixels + 3;
    *ascent = kDialogFontPixels;
  }
  // The font has to be out of the device context before that is deleted; it belongs to the dialog
  // and is used again.
  SelectObject(dc, old);
  DeleteDC(dc);
}

// A text at (x, y) with its mnemonic underlined; answers the drawn width.
int DrawLabel(HDC dc, HFONT font, int x, int y, const RECT& clip, const std::u16string& text,
              COLORREF ink) {
  int underline = -1;
  const std::u16string shown = Shown(text, &underline);
  Text(dc, font, x, y, clip, shown, ink);
  if (underline >= 0) {
    const std::size_t at = static_cast<std::size_t>(underline);
    // The line starts after the text before the marked character. For "A&ll" that is the width of
    // "A", and the line is as wide as one "l".
    const int from = x + TextWidth(dc, font, shown.substr(0, at));
    const int width = TextWidth(dc, font, shown.substr(at, 1));
    int height = 0, ascent = 0;
    Metrics(font, &height, &ascent);
    // One pixel high, with one free row between it and the baseline, and at least one pixel wide
    // even if the character measures 0.
    RECT line = {from, y + ascent + 1, from + std::max(width, 1), y + ascent + 2};
    // The text is clipped by Text, but the line is a plain fill and has to be cut to the same
    // rectangle here; when nothing is left of it, it isn't drawn.
    line.left = std::max(line.left, clip.left);
    line.right = std::min(line.right, clip.right);
    if (line.left < line.right && line.bottom <= clip.bottom) Fill(dc, line, ink);
  }
  return TextWidth(dc, font, shown);
}

// A filled disc of the given radius around the centre pixel (cx, cy).
void Disc(HDC dc, int cx, int cy, int radius, COLORREF c) {
  // The half pixel rounds the disc's ends off. Radius 2 gives a reach of 2.5 and rows of 3, 5, 5,
  // 5 and 3 pixels. It also keeps the value under the root positive, as dy never exceeds the
  // radius.
  const double reach = radius + 0.5;
  for (int dy = -radius; dy <= radius; ++dy) {
    const int half = static_cast<int>(std::floor(std::sqrt(reach * reach - double(dy) * dy)));
    Fill(dc, RECT{cx - half, cy + dy, cx + half + 1, cy + dy + 1}, c);
  }
}

bool IsChosen(const Dialog* d, int id) {
  // Ids are unique across the groups, so one test against all three choices serves any control.
  return id == d->range || id == d->destination || id == d->paper;
}

void PaintChoice(Dialog* d, HWND hwnd, int id, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  // The controls are invalidated without an erase, so each painter has to cover its whole client
  // area first.
  Fill(dc, c, GetSysColor(COLOR_BTNFACE));
  const bool enabled = IsWindowEnabled(hwnd) != 0;
  const int cx = kCircle / 2, cy = c.bottom / 2;
  // Two discs make the circle: one of radius 5 in the shadow colour, then one of radius 4 over it,
  // which leaves a ring one pixel wide. The dot of the chosen entry has radius 2.
  Disc(dc, cx, cy, kCircle / 2, GetSysColor(COLOR_BTNSHADOW));
  Disc(dc, cx, cy, kCircle / 2 - 1, enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
  const COLORREF ink = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  if (IsChosen(d, id)) Disc(dc, cx, cy, 2, ink);
  int height = 0, ascent = 0;
  Metrics(d->font, &height, &ascent);
  const int x = kCircle + kCircleGap;
  const int y = (c.bottom - height) / 2;
  const int width = DrawLabel(dc, d->font, x, y, c, TextOf(hwnd), ink);
  if (GetFocus() == hwnd) {
    // The focus rectangle goes a little beyond the text and is held inside the control, so a long
    // text or a low row can't push its edges out of view.
    RECT focus = {x - 2, std::max<LONG>(0, y - 1), std::min<LONG>(c.right, x + width + 2),
                  std::min<LONG>(c.bottom, y + height + 1)};
    DrawFocusRect(dc, &focus);
  }
}

void PaintLabel(Dialog* d, HWND hwnd, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  Fill(dc, c, GetSysColor(COLOR_BTNFACE));
  int height = 0, ascent = 0;
  Metrics(d->bold, &height, &ascent);
  DrawLabel(dc, d->bold, 0, (c.bottom - height) / 2, c, TextOf(hwnd), GetSysColor(COLOR_BTNTEXT));
}

// Keeps the caret inside the field's room.
void ScrollToCaret(Dialog* d, HDC dc, int room) {
  // With a room of 100, a caret at 150 and no scroll, the text scrolls by 50. A caret that then
  // moves to 30 lies left of the visible part and brings the scroll to 30.
  const int caretX = TextWidth(dc, d->font, d->name.substr(0, d->caret));
  if (caretX - d->scroll > room) d->scroll = caretX - room;
  if (caretX < d->scroll) d->scroll = caretX;
  // A name 120 wide in a room of 100, scrolled by 50, would leave 30 pixels empty, so the scroll
  // drops to 20. The caret stays visible, since it never lies beyond the text's full width.
  const int full = TextWidth(dc, d->font, d->name);
  // No empty room at the right while the text is scrolled.
  if (d->scroll > 0 && full - d->scroll < room) d->scroll = std::max(0, full - room);
}

void PaintField(Dialog* d, HWND hwnd, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  const bool enabled = IsWindowEnabled(hwnd) != 0;
  Fill(dc, c, enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
  Bevel(dc, c, true);
  RECT inner = {c.left + kFieldPad, c.top + 1, c.right - kFieldPad, c.bottom - 1};
  // One pixel less than the inner width, which leaves a column for the caret when it stands at the
  // right end.
  const int room = inner.right - inner.left - 1;
  // Has to come before anything is placed, because the band, the text and the caret below all
  // start from d->scroll.
  ScrollToCaret(d, dc, room);
  int height = 0, ascent = 0;
  Metrics(d->font, &height, &ascent);
  const int y = (c.bottom - height) / 2;
  HGDIOBJ old = SelectObject(dc, d->font);
  const bool selected = enabled && d->nameSelected && !d->name.empty();
  if (selected) {
    const int x = inner.left - d->scroll;
    // The band covers the whole name but stops at the inner edges, so a name wider than the field
    // doesn't colour the padding or the bevel.
    RECT band = {std::max(x, static_cast<int>(inner.left)), y,
                 std::min(x + TextWidth(dc, d->font, d->name), static_cast<int>(inner.right)),
                 y + height};
    Fill(dc, band, GetSysColor(COLOR_HIGHLIGHT));
  }
  SetTextColor(dc, !enabled  ? GetSysColor(COLOR_GRAYTEXT)
                   : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                              : GetSysColor(COLOR_WINDOWTEXT));
  SetBkMode(dc, TRANSPARENT);
  // The text starts left of the field when it is scrolled; ETO_CLIPPED keeps the hidden part off
  // the border.
  ExtTextOutW(dc, inner.left - d->scroll, y, ETO_CLIPPED, &inner, d->name.c_str(),
              static_cast<UINT>(d->name.size()), nullptr);
  SelectObject(dc, old);
  // The caret is part of the painted picture and not a system caret, so moving it means
  // invalidating the field.
  if (enabled && GetFocus() == hwnd) {
    const int x = inner.left - d->scroll + TextWidth(dc, d->font, d->name.substr(0, d->caret));
    Fill(dc, RECT{x, y, x + 1, y + height}, GetSysColor(COLOR_WINDOWTEXT));
  }
}

void PaintButton(Dialog* d, HWND hwnd, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  const bool down = d->pressed.IsDown(hwnd);
  Fill(dc, c, GetSysColor(COLOR_BTNFACE));
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  Fill(dc, RECT{c.left, c.top, c.right, c.top + 1}, frame);
  Fill(dc, RECT{c.left, c.bottom - 1, c.right, c.bottom}, frame);
  Fill(dc, RECT{c.left, c.top, c.left + 1, c.bottom}, frame);
  Fill(dc, RECT{c.right - 1, c.top, c.right, c.bottom}, frame);
  // The bevel lies inside the one-pixel frame and turns inward while the button is held down.
  Bevel(dc, RECT{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1}, down);
  int underline = -1;
  const std::u16string text = TextOf(hwnd);
  // Centring needs the width of the shown text, while DrawLabel gets the raw one and removes the
  // marks itself.
  const int w = TextWidth(dc, d->font, Shown(text, &underline));
  int height = 0, ascent = 0;
  Metrics(d->font, &height, &ascent);
  // A pressed button moves its text one pixel right and down.
  const int shift = down ? 1 : 0;
  const COLORREF ink =
      IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  DrawLabel(dc, d->font, (c.right - w) / 2 + shift, (c.bottom - height) / 2 + shift, c, text, ink);
  if (GetFocus() == hwnd) {
    RECT focus = {c.left + 3, c.top + 3, c.right - 3, c.bottom - 3};
    DrawFocusRect(dc, &focus);
  }
}

// ---------------------------------------------------------------------------
// Behaviour

HWND ControlOf(Dialog* d, int id) { return id >= 1 && id <= kIdCancel ? d->controls[id] : nullptr; }

// Build passes the control's id as the child's menu handle, which is where GWL_ID finds it.
int IdOf(HWND hwnd) { return static_cast<int>(GetWindowLongPtrW(hwnd, GWL_ID)); }

void Repaint(Dialog* d, int id) {
  // Does nothing for a control that hasn't been created yet.
  if (HWND h = ControlOf(d, id)) InvalidateRect(h, nullptr, FALSE);
}

void RepaintGroup(Dialog* d, Group group) {
  for (const ControlSpec& s : kControls)
    if (s.group == group) Repaint(d, s.id);
}

void End(Dialog* d, Outcome outcome) {
  // The first outcome stays. PrintDlgW can therefore end with kCancelled after the loop without
  // undoing a kPrint.
  if (d->outcome == Outcome::kOpen) d->outcome = outcome;
}

void Message(Dialog* d, const std::u16string& text) {
  // The box is modal and handles messages while it is up, so the dialog can be gone when it
  // returns. A caller that goes on using it has to ask StillOpen first.
  MessageBoxW(d->window, text.c_str(), kTitle, MB_OK | MB_ICONEXCLAMATION);
}

// The pointer is compared before it is followed: d->window may be read only if d is still the
// running dialog.
bool StillOpen(Dialog* d) { return g_dialog == d && winsys::g && IsWindow(d->window); }

void Choose(Dialog* d, int id) {
  const ControlSpec* spec = SpecOf(id);
  // Labels, the field, buttons and disabled entries are ignored, so callers may pass any id.
  if (spec == nullptr || spec->kind != Kind::kChoice) return;
  HWND h = ControlOf(d, id);
  if (h == nullptr || !IsWindowEnabled(h)) return;
  switch (spec->group) {
    case kRangeGroup:
      d->range = id;
      break;
    case kDestinationGroup:
      d->destination = id;
      // The name matters for a file only.
      EnableWindow(ControlOf(d, kIdName), id == kIdFile ? TRUE : FALSE);
      Repaint(d, kIdName);
      break;
    case kPaperGroup:
      d->paper = id;
      break;
    default:
      return;
  }
  // The whole group is repainted, because the entry that lost the dot changes as well as the one
  // that got it.
  RepaintGroup(d, spec->group);
}

// The user chose Print: a file name is checked (a folder, a file the program
// holds open, a missing folder are refused; an existing file is replaced
// only when the user agrees), then the dialog ends.
void Accept(Dialog* d) {
  // Built apart from d->target and stored at the end, so an attempt that is refused halfway leaves
  // no partial target behind.
  JobTarget target;
  if (d->destination == kIdPrinter) {
    // Looked up again although PrintDlgW already did, since the program can disappear while the
    // dialog is open.
    if (!platform_print::ProgramOnPath(platform_print::kPrinterProgram)) {
      d->printerAvailable = false;
      Message(d, u"No printer can be reached. Print to a PDF file instead.");
      if (!StillOpen(d)) return;
      EnableWindow(ControlOf(d, kIdPrinter), FALSE);
      // Also enables the name field again. The dialog stays open, so the user has to press Print
      // once more for the file.
      Choose(d, kIdFile);
      return;
    }
    target.destination = Destination::kPrinter;
  } else {
    target.destination = Destination::kFile;
    if (d->name.empty()) {
      Message(d, u"Type the name of the PDF file to print to.");
      return;
    }
    const std::string path = NativePath(d->name);
    struct stat st;
    // The empty test has to come first, as back() needs at least one character. An empty path
    // means the name couldn't be made absolute.
    if (path.empty() || path.back() == '/' ||
        (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
      Message(d, d->name + u" is not the name of a file. Type the name of a PDF file.");
      return;
    }
    // "/home/u/a.pdf" gives "/home/u". For "/a.pdf" the last slash is at 0, and the minimum of 1
    // keeps "/" instead of an empty folder.
    const std::string folder = path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      Message(d, u"The folder " + FromNative(folder) + u" does not exist.");
      return;
    }
    if (ProgramHoldsFile(path.c_str())) {
      Message(d, d->name + u" is open in this program and cannot be printed to. Choose another name.");
      return;
    }
    // lstat and not stat, so that a symbolic link counts as an existing file even when what it
    // points to is missing.
    if (::lstat(path.c_str(), &st) == 0) {
      const std::u16string question = d->name + u" already exists.\nDo you want to replace it?";
      // No is the default button, so a hasty Enter doesn't replace the file.
      const int answer = MessageBoxW(d->window, question.c_str(), kTitle,
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
      if (answer != IDYES || !StillOpen(d)) return;
      // Set only after a Yes; a name that was free at the time of the check goes to the job
      // without permission to replace.
      target.replace = true;
    }
    target.file = path;
  }
  target.paper = d->paper == kIdLetter ? Paper::kLetter : Paper::kA4;
  target.dpi = std::clamp(winhost::CurrentPrintSetup().dpi, kMinDpi, kMaxDpi);
  d->target = target;
  // Only records the outcome. The modal loop in PrintDlgW stops when its condition sees it.
  End(d, Outcome::kPrint);
}

void Command(Dialog* d, int id) {
  const ControlSpec* spec = SpecOf(id);
  if (spec == nullptr) return;
  if (spec->kind == Kind::kChoice) {
    Choose(d, id);
    // The focus follows the choice, so the arrow keys and Tab go on from the entry just chosen.
    SetFocus(ControlOf(d, id));
    return;
  }
  if (id == kIdPrint) Accept(d);
  if (id == kIdCancel) End(d, Outcome::kCancelled);
}

// The focus stops in Tab order: each group at its chosen entry, the name
// field while it is enabled, the buttons.
std::vector<int> FocusStops(Dialog* d) {
  // d->range, d->destination and d->paper are themselves ids of the chosen entries. Printing to a
  // file gives six stops, printing to the printer five, because the name field is then disabled.
  std::vector<int> stops = {d->range, d->destination};
  if (IsWindowEnabled(ControlOf(d, kIdName))) stops.push_back(kIdName);
  stops.push_back(d->paper);
  stops.push_back(kIdPrint);
  stops.push_back(kIdCancel);
  return stops;
}

void MoveFocus(Dialog* d, int from, bool back) {
  const std::vector<int> stops = FocusStops(d);
  const int n = static_cast<int>(stops.size());
  // Stays -1 when the starting control is no stop, as with id 0 from the dialog window; the focus
  // then goes to the first stop.
  int at = -1;
  const ControlSpec* spec = SpecOf(from);
  for (int i = 0; i < n; ++i) {
    const ControlSpec* s = SpecOf(stops[static_cast<std::size_t>(i)]);
    // An entry matches by its group too, so Tab from an entry that isn't the chosen one still
    // leaves the group rather than starting over.
    if (stops[static_cast<std::size_t>(i)] == from ||
        (spec != nullptr && spec->group != kNoGroup && s->group == spec->group))
      at = i;
  }
  // Going back adds n - 1 instead of subtracting 1, which keeps the remainder from being negative:
  // with six stops, back from 0 gives 5, and forward from 5 gives 0.
  const int next = at < 0 ? 0 : (at + (back ? n - 1 : 1)) % n;
  SetFocus(ControlOf(d, stops[static_cast<std::size_t>(next)]));
}

// An arrow key inside a group of choices: the next enabled one.
void StepChoice(Dialog* d, int from, int direction) {
  const ControlSpec* spec = SpecOf(from);
  if (spec == nullptr || spec->group == kNoGroup) return;
  std::vector<int> members;
  for (const ControlSpec& s : kControls)
    if (s.group == spec->group && IsWindowEnabled(ControlOf(d, s.id))) members.push_back(s.id);
  // A start that has been disabled meanwhile isn't among the members, and the key then does
  // nothing.
  const auto it = std::find(members.begin(), members.end(), from);
  if (members.empty() || it == members.end()) return;
  const int n = static_cast<int>(members.size());
  const int i = static_cast<int>(it - members.begin());
  // Wraps at both ends: with two members, left from 0 gives (0 - 1 + 2) % 2 = 1. If only one is
  // enabled, it is chosen again.
  const int next = members[static_cast<std::size_t>((i + direction + n) % n)];
  Choose(d, next);
  SetFocus(ControlOf(d, next));
}

// Keys every control shares; true when the key was taken.
bool DialogKey(Dialog* d, int id, WPARAM key) {
  // The id is the control that has the focus, or 0 when the dialog window got the key; only Tab
  // needs it.
  switch (key) {
    case VK_TAB:
      // GetKeyState answers a negative value while the key is down, so Shift+Tab goes backwards.
      MoveFocus(d, id, GetKeyState(VK_SHIFT) < 0);
      return true;
    case VK_RETURN:
      Accept(d);
      return true;
    case VK_ESCAPE:
      End(d, Outcome::kCancelled);
      return true;
    default:
      return false;
  }
}

// A typed letter chooses the control it is underlined in.
void MnemonicKey(Dialog* d, char16_t c) {
  if (c < 0x20) return;
  for (const ControlSpec& s : kControls) {
    HWND h = ControlOf(d, s.id);
    // Disabled controls are passed over, so the printer's letter does nothing while no printer can
    // be reached.
    if (h == nullptr || !IsWindowEnabled(h) || s.kind == Kind::kLabel) continue;
    // The test for 0 leaves out controls without an underlined letter. Both sides are folded, so
    // 'L' and 'l' both choose "A&ll".
    if (Mnemonic(h) != 0 && Mnemonic(h) == Fold(c)) {
      Command(d, s.id);
      return;
    }
  }
}

void FieldKey(Dialog* d, HWND hwnd, WPARAM key) {
  // Back and Delete take a selected name away whole.
  if (d->nameSelected && (key == VK_BACK || key == VK_DELETE)) {
    // The name and the caret have to be reset together, or the caret would point past the end of
    // the empty name.
    d->name.clear();
    d->caret = 0;
    d->nameSelected = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  switch (key) {
    case VK_LEFT:
      if (d->caret > 0) --d->caret;
      break;
    case VK_RIGHT:
      if (d->caret < d->name.size()) ++d->caret;
      break;
    case VK_HOME:
      d->caret = 0;
      break;
    case VK_END:
      d->caret = d->name.size();
      break;
    case VK_BACK:
      // The caret moves first and the character it then stands before goes: in "abcd" with the
      // caret at 3, index 2 is erased, which leaves "abd" and the caret at 2.
      if (d->caret > 0) d->name.erase(--d->caret, 1);
      break;
    case VK_DELETE:
      // Takes the character after the caret, which itself stays where it is.
      if (d->caret < d->name.size()) d->name.erase(d->caret, 1);
      break;
    default:
      // Other keys leave the selection alone and cause no repaint. Letters come here as well
      // before their WM_CHAR, and FieldChar has to find the selection intact to replace it.
      return;
  }
  d->nameSelected = false;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void FieldChar(Dialog* d, HWND hwnd, char16_t c) {
  // Control characters (Enter, Backspace, Tab, Esc) are keys, not text.
  if (c < 0x20 || c == 0x7F) return;
  // Typing replaces a selected name.
  if (d->nameSelected) {
    d->name.clear();
    d->caret = 0;
    d->nameSelected = false;
  }
  // Inserts one UTF-16 unit at the caret and then steps behind it.
  d->name.insert(d->caret++, 1, c);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// A tap in the field puts the caret before the nearest character.
void FieldTap(Dialog* d, HWND hwnd, int x) {
  HDC dc = GetDC(hwnd);
  // From a place in the control to a distance from the text's start: a tap at 40 with the text
  // scrolled by 50 is 40 - 3 + 50 = 87 pixels into the name.
  const int target = x - kFieldPad + d->scroll;
  std::size_t best = 0;
  int bestDistance = std::abs(target);
  // Goes up to the full length, so the caret can also land behind the last character. With edges
  // at 0, 6 and 12, a target of 10 gives distances 10, 4 and 2, and the caret goes to 2; a tie
  // keeps the earlier place.
  for (std::size_t i = 1; i <= d->name.size(); ++i) {
    const int distance = std::abs(TextWidth(dc, d->font, d->name.substr(0, i)) - target);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  ReleaseDC(hwnd, dc);
  d->caret = best;
  d->nameSelected = false;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// A double tap selects the whole name, the caret at its end, as in the
// viewer's own fields.
void FieldSelectAll(Dialog* d, HWND hwnd) {
  d->caret = d->name.size();
  d->nameSelected = true;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// ---------------------------------------------------------------------------
// Window procedures

LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* d = g_dialog;
  const int id = IdOf(hwnd);
  const ControlSpec* spec = SpecOf(id);
  // While a child is being created its handle isn't in d->controls yet, so its first messages take
  // the default path. The same happens to messages that arrive after the dialog has ended.
  if (!d || !spec || ControlOf(d, id) != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      return Painted(hwnd, [&](HDC dc) {
        switch (spec->kind) {
          case Kind::kLabel:
            PaintLabel(d, hwnd, dc);
            break;
          case Kind::kChoice:
            PaintChoice(d, hwnd, id, dc);
            break;
          case Kind::kField:
            PaintField(d, hwnd, dc);
            break;
          case Kind::kButton:
            PaintButton(d, hwnd, dc);
            break;
        }
      });
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SETTEXT: {
      // The new text has to be stored by the default procedure before the repaint, since the
      // painters read it back with TextOf.
      const LRESULT r = message == WM_SETTEXT ? DefWindowProcW(hwnd, message, wParam, lParam) : 0;
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case WM_KEYDOWN:
      // The shared keys go first, so Tab, Enter and Esc never reach the field's editing or a
      // group's arrow keys.
      if (DialogKey(d, id, wParam)) return 0;
      if (spec->kind == Kind::kField) {
        FieldKey(d, hwnd, wParam);
      } else if (spec->kind == Kind::kChoice) {
        if (wParam == VK_LEFT || wParam == VK_UP) StepChoice(d, id, -1);
        if (wParam == VK_RIGHT || wParam == VK_DOWN) StepChoice(d, id, 1);
      } else if (spec->kind == Kind::kButton && wParam == VK_SPACE) {
        Command(d, id);
      }
      return 0;
    case WM_CHAR:
      if (spec->kind == Kind::kField) {
        FieldChar(d, hwnd, static_cast<char16_t>(wParam));
      } else if (wParam != u' ') {
        // Outside the field a letter is a mnemonic, while inside it is text. Space is left out
        // because it already presses a button on WM_KEYDOWN.
        MnemonicKey(d, static_cast<char16_t>(wParam));
      }
      return 0;
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick presses comes as this message
    // in place of WM_LBUTTONDOWN. Choices and buttons treat both alike and lose no press.
    case WM_LBUTTONDBLCLK:
      if (!IsWindowEnabled(hwnd)) return 0;
      if (spec->kind == Kind::kChoice) {
        Command(d, id);
      } else if (spec->kind == Kind::kField) {
        SetFocus(hwnd);
        if (message == WM_LBUTTONDBLCLK)
          FieldSelectAll(d, hwnd);
        else
          FieldTap(d, hwnd, GET_X_LPARAM(lParam));
      } else if (spec->kind == Kind::kButton) {
        // Only starts the press. The command runs on WM_LBUTTONUP, and only if Release accepts it.
        d->pressed.Press(hwnd);
      }
      return 0;
    case WM_MOUSEMOVE:
      d->pressed.Move(hwnd, lParam);
      return 0;
    case WM_LBUTTONUP:
      if (d->pressed.Release(hwnd)) Command(d, id);
      return 0;
    case WM_CAPTURECHANGED:
      // Without this, a button whose capture was taken away could stay marked as pressed.
      d->pressed.Lost(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT OwnHandling(Dialog* d, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      return platform_modal::PaintFace(hwnd);
    case WM_INITDIALOG:
      return TRUE;
    case WM_CLOSE:
      End(d, Outcome::kCancelled);
      return 0;
    case WM_ACTIVATE:
      // The dialog window itself shows no focus, so on activation, or when it gets the focus
      // directly, it hands it to the chosen range entry.
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(ControlOf(d, d->range));
      return 0;
    case WM_SETFOCUS:
      SetFocus(ControlOf(d, d->range));
      return 0;
    case WM_KEYDOWN:
      // Id 0 is no control: Tab then starts at the first stop, while Enter and Esc work as
      // elsewhere.
      DialogKey(d, 0, wParam);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* d = g_dialog;
  // d->window is set only when CreateWindowExW has returned, so messages sent during creation get
  // the default handling and don't reach the hook.
  if (!d || hwnd != d->window) return DefWindowProcW(hwnd, message, wParam, lParam);
  // The caller's hook sees every message first.
  const PRINTDLGW* pd = d->record;
  if ((pd->dwFlags & PD_ENABLEPRINTHOOK) != 0 && pd->lpfnPrintHook != nullptr) {
    // A result other than 0 means that the hook has dealt with the message, and the dialog's own
    // handling is skipped.
    if (pd->lpfnPrintHook(hwnd, message, wParam, lParam) != 0) return 0;
    // The hook is the caller's code and may run for long; d is used further only if it is still
    // the running dialog.
    if (g_dialog != d) return 0;
  }
  return OwnHandling(d, hwnd, message, wParam, lParam);
}

bool RegisterClasses() {
  struct Cls {
    const char16_t* name;
    WNDPROC proc;
  };
  const Cls classes[] = {{kDialogClass, DialogProc}, {kControlClass, ControlProc}};
  for (const Cls& c : classes) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = c.proc;
    // The path field tells a double tap from a tap.
    if (c.proc == ControlProc) wc.style = CS_DBLCLKS;
    wc.lpszClassName = c.name;
    // Runs for each dialog; from the second one on the classes are already there, which counts as
    // success.
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  return true;
}

bool Build(Dialog* d, HWND owner) {
  RECT wa;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  // The dialog covers the whole work area. The caption takes its part of that, so the layout below
  // works from the client rectangle.
  d->window = CreateWindowExW(0, kDialogClass, kTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU, wa.left,
                              wa.top, wa.right - wa.left, wa.bottom - wa.top, owner, nullptr,
                              nullptr, nullptr);
  if (!d->window) return false;
  RECT c;
  GetClientRect(d->window, &c);
  const int room = c.right - 2 * kMargin;
  int rowTop[std::size(kRowHeights)];
  int y = kMargin;
  for (std::size_t r = 0; r < std::size(kRowHeights); ++r) {
    // With a margin of 4 and gaps of 3 the rows start at 4, 23, 44, 63, 84 and 109.
    rowTop[r] = y;
    y += kRowHeights[r] + kRowGap;
  }
  const int buttonsTop = c.bottom - kMargin - kButtonHeight;
  for (const ControlSpec& s : kControls) {
    RECT r;
    if (s.row >= 0) {
      // Multiplying before dividing keeps the percentages exact to a pixel: in a client width of
      // 240 the room is 232, and an entry from 4 to 50 percent runs from 4 + 9 = 13 to 4 + 116 =
      // 120.
      r = {kMargin + room * s.left / 100, rowTop[s.row], kMargin + room * s.right / 100,
           rowTop[s.row] + kRowHeights[s.row]};
    } else {
      // The buttons share the bottom row with a margin between them.
      const int half = (c.right - 3 * kMargin) / 2;
      // In a width of 240 each button is (240 - 12) / 2 = 114 wide, the left one from 4 to 118 and
      // the right one from 122 to 236.
      r = s.left == 0 ? RECT{kMargin, buttonsTop, kMargin + half, buttonsTop + kButtonHeight}
                      : RECT{2 * kMargin + half, buttonsTop, c.right - kMargin,
                             buttonsTop + kButtonHeight};
    }
    HWND h = CreateWindowExW(0, kControlClass, s.text, WS_CHILD | WS_VISIBLE, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, d->window,
                             reinterpret_cast<HMENU>(static_cast<std::intptr_t>(s.id)), nullptr,
                             nullptr);
    // The windows made so far are left as they are; PrintDlgW passes d.window to scope.Finish on
    // this path too.
    if (!h) return false;
    d->controls[s.id] = h;
  }
  // The children are created enabled, so the states that depend on the printer and the destination
  // are set once all of them exist.
  EnableWindow(ControlOf(d, kIdPrinter), d->printerAvailable ? TRUE : FALSE);
  EnableWindow(ControlOf(d, kIdName), d->destination == kIdFile ? TRUE : FALSE);
  return true;
}

BOOL Fail(DWORD error) {
  // Also called with 0, to clear an error that an earlier call has left.
  platform_commdlg::SetExtendedError(error);
  return FALSE;
}

}  // namespace

namespace winhost {

// The next dialog then works out its default name afresh.
void ResetPrintChoices() { g_choices = Choices(); }

}  // namespace winhost

BOOL PrintDlgW(LPPRINTDLGW pd) {
  if (!pd || pd->cbStruct != sizeof(PRINTDLGW)) return Fail(CDERR_STRUCTSIZE);
  if (!winsys::g) return Fail(CDERR_INITIALIZATION);
  // A call made while a dialog is up, for instance from its own hook, is refused, because g_dialog
  // can serve only one.
  if (g_dialog || !RegisterClasses()) return Fail(CDERR_DIALOGFAILURE);

  Dialog d;
  d.record = pd;
  d.range = (pd->dwFlags & PD_ALLPAGES) != 0 ? kIdAll : kIdSelection;
  d.printerAvailable = platform_print::ProgramOnPath(platform_print::kPrinterProgram);
  if (!g_choices.kept) {
    // Worked out once and then kept, so a later change of the setup's default file shows only
    // after ResetPrintChoices.
    g_choices.name = DefaultName();
    g_choices.kept = true;
  }
  // A remembered printer counts only if one can be reached now; otherwise the dialog opens on the
  // file.
  d.destination = g_choices.destination == Destination::kPrinter && d.printerAvailable ? kIdPrinter
                                                                                        : kIdFile;
  d.paper = g_choices.paper == Paper::kLetter ? kIdLetter : kIdA4;
  d.name = g_choices.name;
  d.caret = d.name.size();
  platform_modal::DialogFonts fonts;
  d.font = fonts.normal;
  d.bold = fonts.bold;

  // The owner's top-level window, or every top-level window without an
  // owner, takes no input while the dialog runs.
  const HWND ownerTop = platform_modal::OwnerTopLevel(pd->hwndOwner);
  platform_modal::ModalScope scope(platform_modal::BlockedByDialog(ownerTop));

  // Has to be set before Build, so that the window procedures find the state as soon as the
  // handles are stored in it.
  g_dialog = &d;
  platform_modal::ModalEnd end;
  const bool built = Build(&d, ownerTop);
  if (built) {
    // The hook sees the children before the dialog shows.
    SendMessageW(d.window, WM_INITDIALOG, reinterpret_cast<WPARAM>(ControlOf(&d, d.range)),
                 reinterpret_cast<LPARAM>(pd));
  }
  // The hook has run by now and may have destroyed the window, so it is checked again before it is
  // shown.
  if (built && g_dialog == &d && IsWindow(d.window)) {
    ShowWindow(d.window, SW_SHOW);
    SetFocus(ControlOf(&d, d.range));
    end = platform_modal::RunModal(d.window, [&] { return d.outcome != Outcome::kOpen; });
    // A quit or the window gone: a cancel.
    End(&d, Outcome::kCancelled);
  } else {
    d.outcome = Outcome::kCancelled;
  }
  // Cleared before the window is finished with, so messages sent from here on get the default
  // handling and reach neither d nor the caller's hook.
  g_dialog = nullptr;
  scope.Finish(d.window);
  platform_modal::PostQuitAgain(end);
  // Tested only after the clean-up, because a dialog that was built in part needs the same ending.
  if (!built) return Fail(CDERR_DIALOGFAILURE);

  // The destination, name and paper wait for the next dialog, also after a
  // cancel; the range goes into the record when the user prints.
  g_choices.destination = d.destination == kIdPrinter ? Destination::kPrinter : Destination::kFile;
  g_choices.name = d.name;
  g_choices.paper = d.paper == kIdLetter ? Paper::kLetter : Paper::kA4;
  // FALSE with an extended error of 0 is how the common dialogs report a cancel; the other
  // failures set a code.
  if (d.outcome != Outcome::kPrint) return Fail(0);

  HDC hdc = platform_print::MakePrinterDC(d.target);
  if (hdc == nullptr) return Fail(CDERR_MEMALLOCFAILURE);
  // The caller gets the device context through its record, and this function doesn't delete it.
  pd->hdc = hdc;
  if (d.range == kIdAll) {
    pd->dwFlags |= PD_ALLPAGES;
  } else {
    pd->dwFlags &= ~PD_ALLPAGES;
  }
  // Called for clearing the extended error only; its FALSE is dropped.
  Fail(0);
  return TRUE;
}
