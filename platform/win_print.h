// Printing in the shape of the handheld system's API, on a printer device
// context made by the print dialog (PrintDlgW, platform/win_commdlg.h).
//
// The printer's device context is a white raster page of the chosen paper at
// the printer's resolution. StartDocW opens the job: a temporary file beside
// the chosen PDF file (or in the user's temporary folder for the printer);
// EndPage adds the page to it as one Flate-compressed RGB image covering the
// paper; EndDoc completes the PDF and then renames it onto the chosen file,
// or hands it to the default printer (CUPS's `lp`, found through PATH and
// started without a shell) and removes it. AbortDoc, a failure of any step
// and deleting the device context in the middle of a job remove the
// temporary file, so a job that does not end well leaves nothing behind and
// replaces nothing.
#pragma once

#include "platform/win_gdi.h"

struct DOCINFOW {
  int cbSize;             // sizeof(DOCINFOW)
  LPCWSTR lpszDocName;    // the job's name (null: "Document")
  LPCWSTR lpszOutput;     // not supported: must be null
  LPCWSTR lpszDatatype;   // ignored
  DWORD fwType;           // ignored
};

// The failure answer of the job calls.
constexpr int SP_ERROR = -1;

// Opens a job on a printer device context: a positive job number, or
// SP_ERROR (GetLastError says why) when the device context is no printer's,
// a job is open already, the record is wrong, the chosen file is one the
// program holds open, or the temporary file cannot be made (a folder
// without write permission, a full disk).
int StartDocW(HDC hdc, const DOCINFOW* info);
// Starts a page: the page is white again. Positive, or SP_ERROR outside a
// job or inside a page.
int StartPage(HDC hdc);
// Adds the page drawn since StartPage to the job. Positive, or SP_ERROR
// outside a page or when the page cannot be written.
int EndPage(HDC hdc);
// Completes the job: renames the PDF onto the chosen file, or hands it to
// the printer. Positive, or SP_ERROR when the job has no pages, a page is
// open, the file cannot be completed or renamed, or the printer refused it;
// the temporary file is gone either way.
int EndDoc(HDC hdc);
// Discards the job. Positive, or SP_ERROR when no job is open.
int AbortDoc(HDC hdc);
