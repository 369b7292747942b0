#include "viewer/file_dialogs.h"

#include <cstdlib>
#include <cstring>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "platform/win_commdlg.h"

namespace {

constexpr DWORD kOpenFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
// Any path the system can open fits; a longer one is said to be too long.
constexpr DWORD kFileBufferUnits = MAX_PATH;
constexpr char16_t kCannotOpenCaption[] = u"Cannot open the file";
constexpr char16_t kPathTooLongText[] = u"The path of this file is too long to be opened.";
constexpr int kButtonTextUnits = 256;

// The Open dialog's filter list: what the user reads, then the pattern;
// ended by an empty text.
constexpr char16_t kFilter[] = u"PDF Files (*.pdf)\0*.pdf\0All files (*.*)\0*.*\0";

}  // namespace

FileOpenChooser::FileOpenChooser() : lastDirectory_(16) { lastDirectory_.AssignWStr(u""); }

int FileOpenChooser::Show(HWND owner, String& path) {
  char16_t file[kFileBufferUnits] = {0};
  OPENFILENAMEW ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 0;
  ofn.lpstrFile = file;
  ofn.nMaxFile = kFileBufferUnits;
  ofn.Flags = kOpenFlags;
  // A copy the dialog may keep while it runs; none (no initial folder)
  // when memory is short.
  char16_t* initial = nullptr;
  if (!lastDirectory_.IsEmpty()) initial = WStrDup(lastDirectory_.Text());
  ofn.lpstrInitialDir = initial;
  const BOOL chosen = GetOpenFileNameW(&ofn);
  std::free(initial);
  if (!chosen) {
    // Not a cancel: the user chose a file whose name does not fit.
    if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
      MessageBoxW(owner, kPathTooLongText, kCannotOpenCaption, MB_OK);
    return 0;
  }

  path.AssignWStr(file);
  lastDirectory_.Assign(FolderOf(path));
  return -1;
}

String FileOpenChooser::FolderOf(const String& path) {
  String folder = PathFolder(path);
  // The root has no name without its separator: no folder to start in.
  if (folder.CharCount() == 1 && folder[0] == u'/') return String();
  return folder;
}

PrintChooser::PrintChooser() {
  std::memset(&record_, 0, sizeof record_);
  record_.cbStruct = sizeof record_;
  record_.dwFlags = kSetUpFlags;
  record_.lpfnPrintHook = &PrintRangeHook;
}

int PrintChooser::Show() { return static_cast<std::int16_t>(PrintDlgW(&record_)); }

UINT_PTR PrintRangeHook(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char16_t text[kButtonTextUnits] = {0};
    GetWindowTextW(child, text, kButtonTextUnits);
    if (WStrCompare(text, u"A&ll", -1) == 0)
      SetWindowTextW(child, u"A&ll Pages");
    else if (WStrCompare(text, u"&Selection", -1) == 0)
      SetWindowTextW(child, u"C&urrent Page");
  }
  return 0;
}
