// Thin wrappers over the platform's common dialogs, owned by the document
// view: FileOpenChooser shows the Open dialog for PDF files and remembers
// the folder of the last file chosen, so that the next Open dialog of the
// run starts there; PrintChooser is the print-dialog record, prepared once
// with a hook that renames the dialog's two range buttons "A&ll Pages" and
// "C&urrent Page".
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/string.h"
#include "platform/win_commdlg.h"
#include "platform/win_user.h"

class FileOpenChooser {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  FileOpenChooser();
  FileOpenChooser(const FileOpenChooser&) = delete;
  FileOpenChooser& operator=(const FileOpenChooser&) = delete;
  virtual ~FileOpenChooser() = default;

  // -1 and the chosen file's full name in path; 0 (path untouched) when the
  // user cancelled or the dialog failed. The buffer holds the platform's
  // longest path; a chosen name longer still gets a box that says so.
  int Show(HWND owner, String& path);

  // The folder of the last file chosen, without its trailing separator.
  const String& LastDirectory() const { return lastDirectory_; }
  // The folder part of a full name, without the '/' before the name (a '\'
  // is part of a name): empty for a file in the root and for a name
  // without a folder, so that the next dialog starts where the system
  // chooses.
  static String FolderOf(const String& path);

 private:
  String lastDirectory_;
};

// The print dialog's record, prepared once: the hook enabled in the flags
// and named; after a dialog the printer's device context it made (which the
// printing code deletes) and bit 1 of the flags set when the user chose
// every page. Nothing resets it between dialogs, so each starts with the
// previous one's choice.
class PrintChooser {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  using Hook = LPPRINTHOOKPROC;
  // The flags set up: the hook is enabled.
  static constexpr std::uint32_t kSetUpFlags = PD_ENABLEPRINTHOOK;
  // Set by the dialog when the user chose to print every page.
  static constexpr std::uint32_t kAllPagesFlag = PD_ALLPAGES;

  PrintChooser();
  PrintChooser(const PrintChooser&) = delete;
  PrintChooser& operator=(const PrintChooser&) = delete;

  // Shows the print dialog; its answer as a signed 16-bit value, 0 when the
  // user cancelled or the dialog failed.
  int Show();

  HDC GetPrinterDC() const { return record_.hdc; }
  std::uint32_t GetFlags() const { return record_.dwFlags; }
  // Non-zero: print every page; zero: the current page.
  std::uint32_t AllPagesChosen() const { return record_.dwFlags & kAllPagesFlag; }
  Hook GetHook() const { return record_.lpfnPrintHook; }
  const PRINTDLGW& Record() const { return record_; }

  // What a dialog leaves in the record.
  void SetPrinterDC(HDC dc) { record_.hdc = dc; }
  void SetFlags(std::uint32_t flags) { record_.dwFlags = flags; }

 private:
  PRINTDLGW record_;
};

// The print dialog's hook: on WM_INITDIALOG the children whose text is
// exactly "A&ll" or "&Selection" become "A&ll Pages" and "C&urrent Page".
// Always 0, so that the dialog's own handling goes on.
UINT_PTR PrintRangeHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
