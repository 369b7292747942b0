// The common Open dialog in the shape of the handheld system's API. The layer
// draws its own dialog on the virtual screen, made of real windows of the
// window system: a line with the folder, the file type (tap to change it when
// the filter lists several), a list with the folders first and then the files
// of the chosen type, and the buttons Up, Open and Cancel. Keys: Up, Down,
// Page Up, Page Down, Home and End move in the list, a letter moves to the
// next entry starting with it, Enter opens a folder or chooses a file,
// Backspace goes up a folder, Esc cancels. A tap selects an entry and a
// second tap on it opens it. The call runs its own message loop until the
// dialog ends; the owner's top-level window (every other top-level window
// without an owner) takes no input meanwhile.
#pragma once

#include "platform/win_user.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize;  // sizeof(OPENFILENAMEW)
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of zero-terminated texts (what the user reads, the patterns
  // separated by ';'), the list ended by an empty text.
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;  // not supported: ignored
  DWORD nMaxCustFilter;
  // 1-based index of the filter to start with (0: the first); the filter in
  // use when the dialog ends.
  DWORD nFilterIndex;
  // In: empty, or a folder or file to start in. Out: the full path chosen.
  LPWSTR lpstrFile;
  DWORD nMaxFile;  // in units, the terminator included
  LPWSTR lpstrFileTitle;  // out (optional): the name without its folder, cut to fit
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;  // null or missing: the working directory
  LPCWSTR lpstrTitle;       // null: "Open"
  DWORD Flags;
  WORD nFileOffset;     // out: where the name starts in lpstrFile
  WORD nFileExtension;  // out: where the extension starts (the terminator without one)
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;  // not supported: ignored
  LPCWSTR lpTemplateName;  // not supported: ignored
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
// No read-only box is ever shown; the flag is accepted.
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
// The working directory never changes; the flag is accepted.
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
// Only existing folders and files can be chosen: the list offers nothing
// else, and a file that vanished meanwhile is reported and the list read
// again. Both flags are accepted.
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// CommDlgExtendedError codes.
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Shows the Open dialog. TRUE when a file was chosen: lpstrFile holds its full
// path (and the other out fields are set). FALSE when the user cancelled
// (CommDlgExtendedError 0) or the dialog failed: CDERR_STRUCTSIZE for a wrong
// lStructSize; CDERR_INITIALIZATION without a running window system, without
// lpstrFile or with nMaxFile 0; CDERR_DIALOGFAILURE when a dialog is already
// open or its windows cannot be made; FNERR_BUFFERTOOSMALL when the chosen
// path and its terminator do not fit into nMaxFile units (the first unit of
// lpstrFile then holds the units needed, when nMaxFile allows). A WM_QUIT that
// arrives meanwhile cancels the dialog and is posted again.
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
// Why the last common dialog call failed; 0 after success or a cancel.
DWORD CommDlgExtendedError();

// ---------------------------------------------------------------------------
// The print dialog. The layer draws its own dialog on the virtual screen, of
// real child windows of the dialog window: the range ("A&ll" and
// "&Selection", the current page), the destination (a PDF file, whose name
// the user types, or the default printer when CUPS's `lp` is on PATH), the
// paper (A4 or Letter) and the buttons Print and Cancel. Keys: Tab and
// Shift+Tab move between the groups, the arrow keys choose within a group,
// Space presses the focused button, a control's underlined letter chooses
// it (but in the name field), Enter prints and Esc cancels. The name field
// takes typed text, Backspace, Delete, Left, Right, Home and End. A name of a
// file that exists is taken only after a message box asked whether to
// replace it; a folder, or a file the program holds open, is refused with a
// message and the dialog stays. The choices of destination, name and paper
// are kept for the next dialog of the run.

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGW {
  DWORD cbStruct;  // sizeof(PRINTDLGW)
  // The dialog's owner, whose top-level window takes no input meanwhile;
  // null: every top-level window without an owner.
  HWND hwndOwner;
  // Out: the printer's device context, made for the choices (the caller
  // deletes it with DeleteDC). Ignored in.
  HDC hdc;
  DWORD dwFlags;
  LPARAM lCustData;  // handed to the hook with WM_INITDIALOG (in lParam: the record)
  // With PD_ENABLEPRINTHOOK: every message of the dialog window goes to the
  // hook first (WM_INITDIALOG once its children exist, before it shows);
  // a non-zero answer means the hook handled it.
  LPPRINTHOOKPROC lpfnPrintHook;
};
using LPPRINTDLGW = PRINTDLGW*;

// In: start with every page chosen (else the current page, "&Selection").
// Out: set when the user chose every page, cleared otherwise.
constexpr DWORD PD_ALLPAGES = 0x00000001;
constexpr DWORD PD_ENABLEPRINTHOOK = 0x00004000;

// CommDlgExtendedError codes of the print dialog.
constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;

// Shows the print dialog. TRUE when the user chose Print: hdc holds the
// printer's device context and dwFlags the range. FALSE when the user
// cancelled (CommDlgExtendedError 0) or the dialog failed: CDERR_STRUCTSIZE
// for a wrong cbStruct; CDERR_INITIALIZATION without a running window
// system; CDERR_DIALOGFAILURE when a dialog is already open or its windows
// cannot be made; CDERR_MEMALLOCFAILURE when the printer's page cannot be
// made. A WM_QUIT that arrives meanwhile cancels the dialog and is posted
// again.
BOOL PrintDlgW(LPPRINTDLGW pd);
