// The layer's own Open dialog: a top-level window on the virtual screen with
// a folder line, a type line, a list of folders and files and three buttons,
// all of them windows of the window system, and a modal loop of its own.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win_commdlg.h"
#include "platform/win_font.h"
#include "platform/win_path.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/modal_window.h"
#include "platform/window/window_internal.h"

namespace {

// The modal windows' shared run, faces and drawing.
using namespace platform_modal;

constexpr char16_t kDialogClass[] = u"_platformOpenDialog";
constexpr char16_t kLineClass[] = u"_platformOpenLine";
constexpr char16_t kListClass[] = u"_platformOpenList";
constexpr char16_t kButtonClass[] = u"_platformOpenButton";

constexpr int kMargin = 4;
constexpr int kLineHeight = 18;
constexpr int kButtonHeight = 22;
constexpr int kRowPad = 2;
constexpr int kIconWidth = 12;
constexpr int kTextIndent = 20;
constexpr int kBarWidth = 10;
constexpr int kMinThumb = 8;
constexpr COLORREF kFolderColor = RGB(230, 190, 70);
constexpr COLORREF kFolderEdge = RGB(150, 110, 20);

// The ids reach ButtonProc through GWL_ID and go on to Command. The list is created with id 0, as
// it has a procedure of its own.
enum ControlId : int { kIdUp = 1, kIdOpen = 2, kIdCancel = 3, kIdType = 4, kIdPath = 5 };

struct Entry {
  std::string name;      // as the file system has it
  std::u16string shown;  // for the user
  bool folder = false;
};

// One line of the caller's filter list. Without patterns it lets every file through.
struct Filter {
  std::u16string label;
  std::vector<std::u16string> patterns;
};

// Open means that the modal loop goes on; End moves it to one of the other two.
enum class Outcome { Open, Chosen, Cancelled };

// The state of one running dialog. It lives on GetOpenFileNameW's stack, and the window procedures
// reach it through g_dialog.
struct Dialog {
  HWND window = nullptr, path = nullptr, type = nullptr, list = nullptr;
  HWND up = nullptr, open = nullptr, cancel = nullptr;
  // Borrowed from the DialogFonts in GetOpenFileNameW, which deletes them.
  HFONT font = nullptr, bold = nullptr;
  std::u16string title;
  DWORD flags = 0;
  std::string folder;  // absolute; "/" or without a trailing separator
  std::vector<Filter> filters;
  // Counts from 0, while the caller's nFilterIndex counts from 1.
  std::size_t filter = 0;
  std::vector<Entry> entries;
  // Tells an empty folder from one that could not be opened, for the note PaintList shows.
  bool readable = true;
  // An index into `entries`, or -1 when the list is empty.
  int selected = -1;
  // The index of the first row shown.
  int top = 0;
  int pendingActivate = -1;  // a row tapped while selected: opens on release
  platform_modal::PressedButton pressed;
  Outcome outcome = Outcome::Open;
  std::string chosen;
};

// Set while a dialog runs. It makes a second GetOpenFileNameW fail, and without it the window
// procedures leave every message to the default one.
Dialog* g_dialog = nullptr;
DWORD g_extendedError = 0;

// ---------------------------------------------------------------------------
// Text and names

// A native name or path as UTF-16, exactly (bytes that are not UTF-8 carried).
std::u16string FromNative(const std::string& s) {
  std::u16string out;
  utf::PathFromNative(s, &out);
  return out;
}

// The same as the user reads it.
std::u16string Shown(const std::string& s) {
  std::u16string out = FromNative(s);
  for (char16_t& c : out) c = utf::DisplayUnit(c);
  return out;
}

// Folds ASCII letters only, so other letters must match in their exact case.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Matches the whole name, without regard to ASCII case. With "*.txt" and "a.b.txt" the first dot
// matches but "b" does not, so the star takes in one unit more each time until the second dot
// fits.
bool Glob(const char16_t* p, const char16_t* n) {
  // Iterative match with one back-track point for '*'.
  const char16_t* star = nullptr;
  const char16_t* mark = nullptr;
  while (*n) {
    // Tested before the plain comparison, so that a '*' in the pattern stays a wildcard even where
    // the name has a '*' too.
    if (*p == u'*') {
      star = p++;
      mark = n;
    } else if (*p == u'?' || (*p && Fold(*p) == Fold(*n))) {
      ++p;
      ++n;
    } else if (star) {
      // The latest star takes one more unit of the name and the rest of the pattern is tried
      // again. Earlier stars need no second try, since the latest one can take in whatever they
      // would.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (*p == u'*') ++p;
  return *p == 0;
}

bool MatchesFilter(const Filter& f, const std::u16string& name) {
  if (f.patterns.empty()) return true;
  for (const std::u16string& p : f.patterns) {
    // "*.*" stands for every file, with or without a dot in its name.
    if (p == u"*.*" || p == u"*" || Glob(p.c_str(), name.c_str())) return true;
  }
  return false;
}

// Reads "Text\0*.txt;*.doc\0\0" as one filter with the label "Text" and two patterns. A null list
// gives no filters, and the dialog then has no type line.
std::vector<Filter> ParseFilters(LPCWSTR list) {
  std::vector<Filter> out;
  if (!list) return out;
  // Pairs of zero-terminated texts up to an empty one; bounded so that a
  // list without its end cannot run away.
  constexpr int kMaxFilters = 64;
  const char16_t* p = list;
  for (int i = 0; i < kMaxFilters && *p; ++i) {
    Filter f;
    for (; *p; ++p) f.label.push_back(*p);
    ++p;
    std::u16string patterns;
    for (; *p; ++p) patterns.push_back(*p);
    ++p;
    std::size_t start = 0;
    // The last piece ends at the text's size and sets `start` one past it, which ends the loop. An
    // empty text makes one round and adds nothing.
    while (start <= patterns.size()) {
      std::size_t end = patterns.find(u';', start);
      if (end == std::u16string::npos) end = patterns.size();
      std::u16string one = patterns.substr(start, end - start);
      while (!one.empty() && one.front() == u' ') one.erase(one.begin());
      while (!one.empty() && one.back() == u' ') one.pop_back();
      // Empty pieces are dropped, so "*.txt;" gives one pattern.
      if (!one.empty()) f.patterns.push_back(one);
      start = end + 1;
    }
    out.push_back(std::move(f));
  }
  return out;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path) {
  struct stat st = {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st = {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A regular file in a folder, looked at from the folder.
bool IsFileIn(const std::string& folder, const std::string& name) {
  // The name is looked up relative to the open folder, as Load does, so a joined path longer than
  // the system takes does not make an existing file seem gone.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  struct stat st = {};
  const bool file = ::fstatat(dir, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
  ::close(dir);
  return file;
}

// The path with its links resolved, or an empty text when it does not exist. StartFolder takes the
// empty text as a sign to try its next choice.
std::string Absolute(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string out = real;
  std::free(real);
  return out;
}

std::string Join(const std::string& folder, const std::string& name) {
  return path_rule::Join(folder, name);
}

std::string Parent(const std::string& folder) {
  const std::string_view parent = path_rule::Folder(folder);
  // A folder directly under the root has an empty parent text, which stands for "/".
  return parent.empty() ? "/" : std::string(parent);
}

std::string NameOf(const std::string& path) { return std::string(path_rule::FileName(path)); }

// Changes ASCII bytes only, which leaves the multi-byte sequences of UTF-8 whole.
std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

// ---------------------------------------------------------------------------
// The list's contents

int Rows(Dialog* d, int* rowHeight);

// Scrolls just far enough to show the selection. With 5 rows, top 0 and selection 7, top becomes 3
// and the selected row is the last full one.
void EnsureVisible(Dialog* d) {
  int rowH = 0;
  int rows = Rows(d, &rowH);
  if (d->selected < 0) return;
  if (d->selected < d->top) d->top = d->selected;
  if (d->selected >= d->top + rows) d->top = d->selected - rows + 1;
}

// Brings the lines and buttons into step with the state and asks for a repaint. Code that changes
// the folder, filter, selection or scroll position has to end here.
void Refresh(Dialog* d) {
  SetWindowTextW(d->path, Shown(d->folder).c_str());
  // The type line exists only when there are filters.
  if (!d->filters.empty()) {
    std::u16string label = u"Type: " + d->filters[d->filter].label;
    SetWindowTextW(d->type, label.c_str());
  }
  EnableWindow(d->up, d->folder != "/" ? TRUE : FALSE);
  // With nothing selected, Activate would do nothing, so the button is greyed.
  EnableWindow(d->open, d->selected >= 0 ? TRUE : FALSE);
  for (HWND h : {d->path, d->type, d->list, d->up, d->open})
    if (h) InvalidateRect(h, nullptr, FALSE);
}

// Reads a folder: its folders, then its files of the chosen type, each group
// in name order; hidden names are left out. `select` names the entry to
// select (else the first).
void Load(Dialog* d, const std::string& folder, const std::string& select = std::string()) {
  // `folder` may be d->folder itself, as when NextFilter reads the same folder again; assigning a
  // string to itself is harmless.
  d->folder = folder;
  d->entries.clear();
  // Stays false when opendir fails; the list is then empty but the folder is still the current
  // one, so the user can go up from it.
  d->readable = false;
  if (DIR* dir = ::opendir(folder.c_str())) {
    d->readable = true;
    std::vector<Entry> folders, files;
    const Filter* f = d->filters.empty() ? nullptr : &d->filters[d->filter];
    while (dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      // This also drops "." and "..", so the way to the parent is the Up button or the backspace
      // key.
      if (name.empty() || name[0] == '.') continue;
      // Relative to the folder: a name whose full path is longer than the
      // system takes is still listed, and choosing it says why it fails.
      struct stat st = {};
      // Follows links: a link to a folder is listed among the folders, and one whose target is
      // gone is left out.
      if (::fstatat(::dirfd(dir), name.c_str(), &st, 0) != 0) continue;
      Entry entry;
      entry.name = name;
      entry.shown = Shown(name);
      if (S_ISDIR(st.st_mode)) {
        entry.folder = true;
        folders.push_back(std::move(entry));
      } else if (S_ISREG(st.st_mode) && (!f || MatchesFilter(*f, entry.shown))) {
        files.push_back(std::move(entry));
      }
    }
    ::closedir(dir);
    auto order = [](const Entry& a, const Entry& b) {
      // Names that differ only in ASCII case are ordered by their bytes, so the order does not
      // depend on what readdir returns first.
      std::string la = Lower(a.name), lb = Lower(b.name);
      return la != lb ? la < lb : a.name < b.name;
    };
    std::sort(folders.begin(), folders.end(), order);
    std::sort(files.begin(), files.end(), order);
    d->entries = std::move(folders);
    for (Entry& e : files) d->entries.push_back(std::move(e));
  }
  // The first entry is the fallback when `select` is empty or no longer in the list, for instance
  // because the new filter hides it.
  d->selected = d->entries.empty() ? -1 : 0;
  for (std::size_t i = 0; i < d->entries.size(); ++i)
    if (!select.empty() && d->entries[i].name == select) d->selected = static_cast<int>(i);
  d->top = 0;
  // The old row number means nothing in the new list, so a release still to come must not open it.
  d->pendingActivate = -1;
  EnsureVisible(d);
  Refresh(d);
}

void Select(Dialog* d, int index) {
  const int n = static_cast<int>(d->entries.size());
  // Leaves before the clamp, whose upper bound would be -1, below its lower one.
  if (n == 0) return;
  // Callers may pass an index beyond either end, such as selected - 1 on the first row, and get
  // the nearest entry.
  index = std::clamp(index, 0, n - 1);
  if (index == d->selected) return;
  d->selected = index;
  EnsureVisible(d);
  Refresh(d);
}

void GoUp(Dialog* d) {
  if (d->folder == "/") return;
  // Taken before Load changes d->folder. Going up from "/music/rock" loads "/music" with "rock"
  // selected.
  const std::string from = NameOf(d->folder);
  Load(d, Parent(d->folder), from);
}

// The first outcome stands. GetOpenFileNameW can therefore call this after the loop without
// turning a chosen file into a cancel.
void End(Dialog* d, Outcome outcome) {
  if (d->outcome == Outcome::Open) d->outcome = outcome;
}

// Opens the selected entry: a folder is loaded into the list, a file ends the dialog.
void Activate(Dialog* d) {
  if (d->selected < 0 || d->selected >= static_cast<int>(d->entries.size())) return;
  const Entry& e = d->entries[static_cast<std::size_t>(d->selected)];
  const std::string path = Join(d->folder, e.name);
  if (e.folder) {
    // Load clears the entries, so `e` is dangling from here on; `path` was made before for that
    // reason.
    Load(d, path);
    return;
  }
  if (!IsFileIn(d->folder, e.name)) {
    // It went away (or became something else) since the list was read.
    MessageBoxW(d->window, u"This file is no longer there.", d->title.c_str(),
                MB_OK | MB_ICONEXCLAMATION);
    // The message box ran messages of its own, during which the dialog or the window system may
    // have ended.
    if (g_dialog == d && winsys::g) Load(d, d->folder);
    return;
  }
  d->chosen = path;
  End(d, Outcome::Chosen);
}

// Steps to the next filter and wraps round: with three filters, index 2 goes to 0. With fewer than
// two there is nothing to change.
void NextFilter(Dialog* d) {
  if (d->filters.size() < 2) return;
  d->filter = (d->filter + 1) % d->filters.size();
  std::string keep;
  // Copied, as Load clears the entries before it looks for the name.
  if (d->selected >= 0) keep = d->entries[static_cast<std::size_t>(d->selected)].name;
  Load(d, d->folder, keep);
}

void Command(Dialog* d, int id) {
  switch (id) {
    case kIdUp:
      GoUp(d);
      break;
    case kIdOpen:
      Activate(d);
      break;
    case kIdCancel:
      End(d, Outcome::Cancelled);
      break;
    case kIdType:
      NextFilter(d);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Painting

int TextHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm = {};
  // Without metrics the height is taken as 12 + 3 = 15 pixels.
  int h = GetTextMetricsW(dc, &tm) ? tm.tmHeight : kDialogFontPixels + 3;
  // The font goes out of the device context before that is deleted; a font still selected into one
  // must not be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  return h;
}

// The text cut so that it and "..." fit in `room` pixels (whole when it fits).
std::u16string Elide(HDC dc, HFONT font, const std::u16string& text, int room) {
  if (TextWidth(dc, font, text) <= room) return text;
  std::u16string head = text;
  while (!head.empty() && TextWidth(dc, font, head + u"...") > room) head.pop_back();
  // The cut may have split a surrogate pair; its first half alone is dropped too.
  if (!head.empty() && (head.back() & 0xFC00) == 0xD800) head.pop_back();
  return head + u"...";
}

// The folder line: the end of a long path stays, its start gives way to "...".
void PaintLine(Dialog* d, HWND hwnd, HDC dc, bool isPath) {
  RECT c;
  GetClientRect(hwnd, &c);
  Fill(dc, c, GetSysColor(COLOR_BTNFACE));
  int len = GetWindowTextLengthW(hwnd);
  // One unit more than the text, for the terminator GetWindowTextW writes; the resize below takes
  // it off again.
  std::u16string text(static_cast<std::size_t>(len) + 1, u'\0');
  GetWindowTextW(hwnd, text.data(), len + 1);
  text.resize(static_cast<std::size_t>(len));
  HFONT font = isPath ? d->bold : d->font;
  const int room = c.right - 2 * kMargin;
  // A long path loses its start, one unit at a time, because its end names the folder the user is
  // in.
  if (TextWidth(dc, font, text) > room) {
    std::u16string tail = text;
    while (!tail.empty() && TextWidth(dc, font, u"..." + tail) > room) tail.erase(tail.begin());
    text = u"..." + tail;
  }
  int y = (c.bottom - TextHeight(font)) / 2;
  Text(dc, font, kMargin, y, c, text, GetSysColor(COLOR_BTNTEXT));
  // The type line looks like a button only when a tap would change something, the same condition
  // as in NextFilter.
  if (!isPath && d->filters.size() > 1) Bevel(dc, c, false);
}

void PaintButton(Dialog* d, HWND hwnd, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  const bool down = d->pressed.IsDown(hwnd);
  Fill(dc, c, GetSysColor(COLOR_BTNFACE));
  // Four one-pixel strips form the frame; the bevel lies one pixel inside it.
  Fill(dc, RECT{c.left, c.top, c.right, c.top + 1}, GetSysColor(COLOR_WINDOWFRAME));
  Fill(dc, RECT{c.left, c.bottom - 1, c.right, c.bottom}, GetSysColor(COLOR_WINDOWFRAME));
  Fill(dc, RECT{c.left, c.top, c.left + 1, c.bottom}, GetSysColor(COLOR_WINDOWFRAME));
  Fill(dc, RECT{c.right - 1, c.top, c.right, c.bottom}, GetSysColor(COLOR_WINDOWFRAME));
  Bevel(dc, RECT{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1}, down);
  int len = GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<std::size_t>(len) + 1, u'\0');
  GetWindowTextW(hwnd, text.data(), len + 1);
  text.resize(static_cast<std::size_t>(len));
  const int w = TextWidth(dc, d->font, text);
  // The label moves one pixel right and down with the pressed bevel.
  const int shift = down ? 1 : 0;
  const COLORREF ink = IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  Text(dc, d->font, (c.right - w) / 2 + shift, (c.bottom - TextHeight(d->font)) / 2 + shift, c,
       text, ink);
}

// The number of whole rows that fit, and the height of one. At least 1, also while the list window
// does not exist yet, so callers can page and scroll without a check of their own.
int Rows(Dialog* d, int* rowHeight) {
  *rowHeight = TextHeight(d->font) + 2 * kRowPad;
  RECT c = {0, 0, 0, 0};
  if (d->list) GetClientRect(d->list, &c);
  return std::max(1, static_cast<int>(c.bottom) / *rowHeight);
}

// The scroll bar's thumb, when the list needs a bar.
bool Thumb(Dialog* d, int* top, int* bottom) {
  int rowH = 0;
  const int rows = Rows(d, &rowH);
  const int n = static_cast<int>(d->entries.size());
  // From here on n - rows is at least 1, so the division for the position is sound.
  if (n <= rows) return false;
  RECT c;
  GetClientRect(d->list, &c);
  // The thumb's share of the bar is the visible share of the entries. With a height of 200, 10
  // rows and 40 entries it is 50 pixels; at top 20 it starts at 150 * 20 / 30 = 100.
  const int h = std::max(kMinThumb, static_cast<int>(c.bottom) * rows / n);
  *top = (static_cast<int>(c.bottom) - h) * d->top / (n - rows);
  *bottom = *top + h;
  return true;
}

void PaintIcon(HDC dc, int x, int y, int h, bool folder) {
  // Centres a drawing ten pixels high in the row; the sheet's outline reaches one pixel beyond
  // that at both ends.
  const int top = y + (h - 10) / 2;
  if (folder) {
    Fill(dc, RECT{x, top, x + 5, top + 2}, kFolderEdge);
    Fill(dc, RECT{x, top + 2, x + kIconWidth, top + 10}, kFolderEdge);
    Fill(dc, RECT{x + 1, top + 3, x + kIconWidth - 1, top + 9}, kFolderColor);
  } else {
    Fill(dc, RECT{x + 1, top - 1, x + kIconWidth - 2, top + 11}, GetSysColor(COLOR_BTNSHADOW));
    Fill(dc, RECT{x + 2, top, x + kIconWidth - 3, top + 10}, RGB(255, 255, 255));
    for (int line = 0; line < 3; ++line)
      Fill(dc, RECT{x + 3, top + 2 + 3 * line, x + kIconWidth - 4, top + 3 + 3 * line},
           GetSysColor(COLOR_BTNSHADOW));
  }
}

void PaintList(Dialog* d, HDC dc) {
  RECT c;
  GetClientRect(d->list, &c);
  int rowH = 0;
  const int rows = Rows(d, &rowH);
  int thumbTop = 0, thumbBottom = 0;
  const bool bar = Thumb(d, &thumbTop, &thumbBottom);
  // Rows end where the bar begins, so the highlight and the cut names stay clear of it.
  const int right = bar ? c.right - kBarWidth : c.right;
  Fill(dc, c, GetSysColor(COLOR_WINDOW));
  const int n = static_cast<int>(d->entries.size());
  if (n == 0) {
    const std::u16string note = d->readable ? u"Nothing to open here" : u"This folder cannot be read";
    Text(dc, d->font, kMargin, kRowPad, c, note, GetSysColor(COLOR_GRAYTEXT));
  }
  // Without the focus the selection is drawn in the shadow colour; ListProc repaints on focus
  // changes for this.
  const bool focused = GetFocus() == d->list;
  // Goes one row past the whole ones, so that a row partly in view at the bottom is drawn as well.
  for (int i = d->top; i < n && i <= d->top + rows; ++i) {
    const Entry& e = d->entries[static_cast<std::size_t>(i)];
    const int y = (i - d->top) * rowH;
    RECT row = {0, y, right, y + rowH};
    COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    if (i == d->selected) {
      Fill(dc, row, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
      ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    PaintIcon(dc, kMargin, y, rowH, e.folder);
    // A name too long for the row ends in "..." rather than in half a letter.
    Text(dc, d->font, kTextIndent, y + kRowPad, row,
         Elide(dc, d->font, e.shown, right - kTextIndent - kRowPad), ink);
  }
  if (bar) {
    Fill(dc, RECT{right, 0, c.right, c.bottom}, GetSysColor(COLOR_SCROLLBAR));
    RECT thumb = {right, thumbTop, c.right, thumbBottom};
    Fill(dc, thumb, GetSysColor(COLOR_BTNFACE));
    Bevel(dc, thumb, false);
  }
}

// ---------------------------------------------------------------------------
// Window procedures

void ListKey(Dialog* d, WPARAM key) {
  int rowH = 0;
  const int rows = Rows(d, &rowH);
  const int n = static_cast<int>(d->entries.size());
  switch (key) {
    case VK_UP:
      Select(d, d->selected - 1);
      break;
    case VK_DOWN:
      Select(d, d->selected + 1);
      break;
    case VK_PRIOR:
      // A page is one row less than what fits, which keeps one row of the old view, but it moves
      // by at least one.
      Select(d, d->selected - std::max(1, rows - 1));
      break;
    case VK_NEXT:
      Select(d, d->selected + std::max(1, rows - 1));
      break;
    case VK_HOME:
      Select(d, 0);
      break;
    case VK_END:
      Select(d, n - 1);
      break;
    case VK_RETURN:
      Activate(d);
      break;
    case VK_BACK:
      GoUp(d);
      break;
    case VK_ESCAPE:
      End(d, Outcome::Cancelled);
      break;
    default:
      break;
  }
}

// A typed letter moves to the next entry that starts with it.
void ListChar(Dialog* d, char16_t c) {
  const int n = static_cast<int>(d->entries.size());
  // Control characters such as Enter and Backspace come as WM_CHAR too; ListKey has already dealt
  // with their keys.
  if (c < 0x20 || n == 0) return;
  for (int k = 1; k <= n; ++k) {
    // Starts after the selection and wraps, so repeated typing goes through all matches. With 5
    // entries and selection 3 the order is 4, 0, 1, 2, 3.
    int i = (std::max(d->selected, 0) + k) % n;
    const std::u16string& s = d->entries[static_cast<std::size_t>(i)].shown;
    if (!s.empty() && Fold(s[0]) == Fold(c)) {
      Select(d, i);
      return;
    }
  }
}

LRESULT ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* d = g_dialog;
  // While CreateWindowExW runs, d->list is still null, so creation messages go to the default
  // procedure.
  if (!d || hwnd != d->list) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      return Painted(hwnd, [&](HDC dc) { PaintList(d, dc); });
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      ListKey(d, wParam);
      return 0;
    case WM_CHAR:
      ListChar(d, static_cast<char16_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      RECT c;
      GetClientRect(hwnd, &c);
      int rowH = 0;
      const int rows = Rows(d, &rowH);
      int thumbTop = 0, thumbBottom = 0;
      if (Thumb(d, &thumbTop, &thumbBottom) && x >= c.right - kBarWidth) {
        // The bar pages the list; the selection follows into view.
        const int n = static_cast<int>(d->entries.size());
        if (y < thumbTop) d->top = std::max(0, d->top - (rows - 1));
        // Stops where the last entry fills the last whole row.
        if (y >= thumbBottom) d->top = std::min(n - rows, d->top + (rows - 1));
        // Thumb answered true, so there are more entries than rows and this range lies inside the
        // list. With 40 entries and 10 rows, paging down from top 25 gives top 30, and selection 3
        // becomes 30.
        d->selected = std::clamp(d->selected, d->top, d->top + rows - 1);
        Refresh(d);
        return 0;
      }
      const int row = d->top + y / rowH;
      if (y < 0 || row >= static_cast<int>(d->entries.size())) return 0;
      // A tap on another row only selects it; a tap on the selected row opens it, once it is
      // released there.
      if (row == d->selected) {
        d->pendingActivate = row;
      } else {
        d->pendingActivate = -1;
        Select(d, row);
      }
      // With the capture the release arrives here even when the stylus has left the list.
      SetCapture(hwnd);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() == hwnd) ReleaseCapture();
      int rowH = 0;
      Rows(d, &rowH);
      const int y = GET_Y_LPARAM(lParam);
      // A release above the list is caught first, because y / rowH rounds toward zero and would
      // make a small negative y the top row.
      const int row = y >= 0 ? d->top + y / rowH : -1;
      const int pending = d->pendingActivate;
      // Cleared before Activate, which may load another folder or run a message box.
      d->pendingActivate = -1;
      if (pending >= 0 && row == pending) Activate(d);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Shared by the two text lines and the three buttons; the window's id tells them apart.
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* d = g_dialog;
  if (!d) return DefWindowProcW(hwnd, message, wParam, lParam);
  const int id = static_cast<int>(GetWindowLongPtrW(hwnd, GWL_ID));
  switch (message) {
    case WM_PAINT:
      return Painted(hwnd, [&](HDC dc) {
        if (id == kIdPath || id == kIdType)
          PaintLine(d, hwnd, dc, id == kIdPath);
        else
          PaintButton(d, hwnd, dc);
      });
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The folder line only shows text, so it does not take a press.
      if (id != kIdPath) d->pressed.Press(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      d->pressed.Move(hwnd, lParam);
      return 0;
    case WM_LBUTTONUP:
      // The command runs on release, and only when the stylus is still over the control, so a
      // press can be taken back by sliding off.
      if (d->pressed.Release(hwnd)) Command(d, id);
      return 0;
    case WM_CAPTURECHANGED:
      d->pressed.Lost(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* d = g_dialog;
  if (!d || hwnd != d->window) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      return platform_modal::PaintFace(hwnd);
    case WM_CLOSE:
      // Only records the outcome. The default procedure would destroy the window here, but that is
      // left to ModalScope::Finish, which enables the owner first.
      End(d, Outcome::Cancelled);
      return 0;
    case WM_ACTIVATE:
      // Keys belong to the list, so it gets the focus whenever the dialog becomes active.
      if (LOWORD(wParam) != WA_INACTIVE && d->list) SetFocus(d->list);
      return 0;
    case WM_SETFOCUS:
      if (d->list) SetFocus(d->list);
      return 0;
    case WM_KEYDOWN:
      ListKey(d, wParam);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

bool RegisterClasses() {
  struct Cls {
    const char16_t* name;
    WNDPROC proc;
    UINT style;
  };
  // The list alone asks for double clicks; its procedure treats one as a further press, so two
  // quick taps on an unselected row select it and then open it.
  const Cls classes[] = {{kDialogClass, DialogProc, 0},
                         {kLineClass, ButtonProc, 0},
                         {kListClass, ListProc, CS_DBLCLKS},
                         {kButtonClass, ButtonProc, 0}};
  for (const Cls& c : classes) {
    WNDCLASSW wc = {};
    wc.style = c.style;
    wc.lpfnWndProc = c.proc;
    wc.lpszClassName = c.name;
    // The classes stay registered after the first dialog, so finding them there is no failure.
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  return true;
}

// For a child window the menu parameter carries the control id, which ButtonProc reads back as
// GWL_ID.
HWND Control(const char16_t* cls, const char16_t* text, DWORD style, const RECT& r, HWND parent,
             int id) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                         r.right - r.left, r.bottom - r.top, parent,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                         nullptr);
}

// Creates the window over the whole work area and lays out its controls. On failure the windows
// already made stay, and GetOpenFileNameW destroys them through Finish.
bool Build(Dialog* d, HWND owner) {
  RECT wa;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  d->window = CreateWindowExW(0, kDialogClass, d->title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                              wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top, owner,
                              nullptr, nullptr, nullptr);
  if (!d->window) return false;
  RECT c;
  GetClientRect(d->window, &c);
  const int w = c.right, h = c.bottom;
  int y = kMargin;
  d->path = Control(kLineClass, u"", 0, RECT{kMargin, y, w - kMargin, y + kLineHeight}, d->window,
                    kIdPath);
  y += kLineHeight + 2;
  // Without filters there is no type line and the list starts higher.
  if (!d->filters.empty()) {
    d->type = Control(kLineClass, u"", 0, RECT{kMargin, y, w - kMargin, y + kLineHeight},
                      d->window, kIdType);
    y += kLineHeight + 2;
  }
  const int buttonsTop = h - kMargin - kButtonHeight;
  d->list = Control(kListClass, u"", WS_BORDER, RECT{kMargin, y, w - kMargin, buttonsTop - kMargin},
                    d->window, 0);
  // Three buttons with four margins. For a width of 240 each is 74 pixels; the last one runs to
  // the right margin, takes the 2 left over and is 76 wide.
  const int bw = (w - 4 * kMargin) / 3;
  RECT b = {kMargin, buttonsTop, kMargin + bw, buttonsTop + kButtonHeight};
  d->up = Control(kButtonClass, u"Up", 0, b, d->window, kIdUp);
  b.left += bw + kMargin;
  b.right += bw + kMargin;
  d->open = Control(kButtonClass, u"Open", 0, b, d->window, kIdOpen);
  b.left += bw + kMargin;
  b.right = w - kMargin;
  d->cancel = Control(kButtonClass, u"Cancel", 0, b, d->window, kIdCancel);
  return d->path && d->list && d->up && d->open && d->cancel &&
         (d->filters.empty() || d->type);
}

// Where the dialog starts: the folder or file given in lpstrFile, else the
// initial folder, else the working directory.
void StartFolder(const OPENFILENAMEW* ofn, std::string* folder, std::string* select) {
  // A null, empty or unconvertible path becomes an empty text, which Absolute also turns into an
  // empty one, so the next choice is tried.
  auto native = [](LPCWSTR p) {
    std::string out;
    if (!p || !p[0]) return out;
    if (char* n = WinPathToNative(p)) {
      out = n;
      std::free(n);
    }
    return out;
  };
  if (ofn->lpstrFile && ofn->nMaxFile > 0 && ofn->lpstrFile[0]) {
    // Bounded by the buffer: a preset without its terminator is not read past.
    std::u16string preset;
    for (DWORD i = 0; i < ofn->nMaxFile && ofn->lpstrFile[i]; ++i)
      preset.push_back(ofn->lpstrFile[i]);
    std::string p = Absolute(native(preset.c_str()));
    if (!p.empty() && IsDirectory(p)) {
      *folder = p;
      return;
    }
    // An existing file opens its folder with the file selected. A preset that does not exist is
    // passed over.
    if (!p.empty() && IsFile(p)) {
      *folder = Parent(p);
      *select = NameOf(p);
      return;
    }
  }
  std::string initial = Absolute(native(ofn->lpstrInitialDir));
  if (!initial.empty() && IsDirectory(initial)) {
    *folder = initial;
    return;
  }
  // With a null buffer getcwd allocates the text itself, so it is freed here.
  if (char* cwd = ::getcwd(nullptr, 0)) {
    *folder = cwd;
    std::free(cwd);
    return;
  }
  folder->assign(1, '/');  // the root (assigning a literal trips a false GCC 12 warning)
}

// Records the error and gives FALSE, so that a caller can return both in one statement.
BOOL Fail(DWORD error) {
  g_extendedError = error;
  return FALSE;
}

// Hands the chosen path to the caller's record.
BOOL Deliver(OPENFILENAMEW* ofn, const std::string& path, std::size_t filter) {
  const std::u16string full = FromNative(path);
  // In UTF-16 units, with the terminator, as nMaxFile is compared with it.
  const std::size_t need = full.size() + 1;
  if (need > ofn->nMaxFile) {
    // As the handheld system does: the first unit tells the size needed.
    if (ofn->nMaxFile >= 1) ofn->lpstrFile[0] = static_cast<char16_t>(std::min<std::size_t>(need, 0xFFFF));
    return Fail(FNERR_BUFFERTOOSMALL);
  }
  std::copy(full.begin(), full.end(), ofn->lpstrFile);
  ofn->lpstrFile[full.size()] = 0;
  const std::size_t nameStart = path_rule::NameStart(std::u16string_view(full));
  const std::size_t dot = full.rfind(u'.');
  ofn->nFileOffset = static_cast<WORD>(std::min<std::size_t>(nameStart, 0xFFFF));
  // For "/music/a.txt" the name starts at 7 and the extension at 9. A dot in a folder's name does
  // not count: "/a.b/c" gives 6, the place of the terminator.
  ofn->nFileExtension = static_cast<WORD>(std::min<std::size_t>(
      dot != std::u16string::npos && dot >= nameStart ? dot + 1 : full.size(), 0xFFFF));
  ofn->nFilterIndex = static_cast<DWORD>(filter + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    const std::u16string name = full.substr(nameStart);
    // A title that does not fit is cut without an error, leaving room for the terminator.
    const std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1);
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = 0;
  }
  g_extendedError = 0;
  return TRUE;
}

}  // namespace

DWORD CommDlgExtendedError() { return g_extendedError; }

namespace platform_commdlg {
// Lets the layer's other common dialogs report through the same CommDlgExtendedError.
void SetExtendedError(DWORD error) { g_extendedError = error; }
}  // namespace platform_commdlg

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEW)) return Fail(CDERR_STRUCTSIZE);
  if (!winsys::g || !ofn->lpstrFile || ofn->nMaxFile == 0) return Fail(CDERR_INITIALIZATION);
  // The state is reached through one global, so a second dialog cannot run inside the first.
  if (g_dialog || !RegisterClasses()) return Fail(CDERR_DIALOGFAILURE);

  Dialog d;
  d.flags = ofn->Flags;
  d.title = ofn->lpstrTitle && ofn->lpstrTitle[0] ? std::u16string(ofn->lpstrTitle) : u"Open";
  d.filters = ParseFilters(ofn->lpstrFilter);
  // An index of 0 or beyond the list leaves the first filter chosen.
  if (!d.filters.empty() && ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= d.filters.size())
    d.filter = ofn->nFilterIndex - 1;
  std::string folder, select;
  StartFolder(ofn, &folder, &select);
  // Declared before `scope`, so the faces are deleted after it and outlive the window that draws
  // with them.
  platform_modal::DialogFonts fonts;
  d.font = fonts.normal;
  d.bold = fonts.bold;

  // The owner's top-level window, or every top-level window without an
  // owner, takes no input while the dialog runs.
  const HWND ownerTop = platform_modal::OwnerTopLevel(ofn->hwndOwner);
  // Made before Build, so the dialog's own window is not among those it disables.
  platform_modal::ModalScope scope(platform_modal::BlockedByDialog(ownerTop));

  // Set before Build, as the new windows' procedures may already be called during creation.
  g_dialog = &d;
  platform_modal::ModalEnd end;
  const bool built = Build(&d, ownerTop);
  if (built) {
    Load(&d, folder, select);
    ShowWindow(d.window, SW_SHOW);
    SetFocus(d.list);
    end = platform_modal::RunModal(d.window, [&] { return d.outcome != Outcome::Open; });
  }
  // A quit, the window gone or no window at all: a cancel.
  End(&d, Outcome::Cancelled);
  // Cleared before the window is destroyed, so messages sent during that go to the default
  // procedure and not to a dialog that is over.
  g_dialog = nullptr;
  scope.Finish(d.window);
  // After Finish, so the owner is enabled again before the caller's loop sees the quit.
  platform_modal::PostQuitAgain(end);
  if (!built) return Fail(CDERR_DIALOGFAILURE);
  // Error 0 with a FALSE result tells the caller that the user cancelled.
  if (d.outcome != Outcome::Chosen) return Fail(0);
  return Deliver(ofn, d.chosen, d.filter);
}
