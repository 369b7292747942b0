// Printing in the shape of the handheld system's API, on a printer device
// context made by the print dialog (PrintDlgW, platform/win_commdlg.h).
//
// The printer's device context is a white raster page of the chosen paper at
// the printer's resolution. StartDocW opens the job: a file without a name in
// the chosen PDF file's folder (or in the user's temporary folder for the
// printer), so that a program that dies in a job leaves nothing behind; where
// the file system has no such files, a hidden temporary beside the target
// that the next start of the layer removes. EndPage adds the page to it as
// one Flate-compressed RGB image covering the paper; EndDoc completes the PDF
// and then gives it the chosen file's name, or hands it to the default
// printer (CUPS's `lp`, found through PATH and started without a shell,
// reading the file through a descriptor it inherits). AbortDoc, a failure of
// any step and deleting the device context in the middle of a job drop the
// file, so a job that does not end well leaves nothing behind and replaces
// nothing.
//
// The abort procedure (SetAbortProc) is called while a job works on its own:
// during EndPage as the page is compressed and while EndDoc waits for the
// printer's program. It is where the program handles its messages meanwhile;
// answering FALSE cancels the job (the call answers SP_APPABORT, the printer's
// program is stopped and the file dropped).
#pragma once

#include "platform/win_gdi.h"

struct DOCINFOW {
  int cbSize;             // sizeof(DOCINFOW)
  LPCWSTR lpszDocName;    // the job's name (null: "Document")
  LPCWSTR lpszOutput;     // not supported: must be null
  LPCWSTR lpszDatatype;   // ignored
  DWORD fwType;           // ignored
};

// The failure answers of the job calls: a failure, the abort procedure
// cancelled the job.
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
// GetLastError after a job the abort procedure cancelled: ERROR_CANCELLED.

// Called with the device context and 0; FALSE cancels the job.
using ABORTPROC = BOOL (*)(HDC hdc, int error);
// Sets the printer device context's abort procedure (null: none). Positive,
// or SP_ERROR when the device context is no printer's.
int SetAbortProc(HDC hdc, ABORTPROC proc);

// Opens a job on a printer device context: a positive job number, or
// SP_ERROR (GetLastError says why) when the device context is no printer's,
// a job is open already, the record is wrong, the chosen file is one the
// program holds open, or the temporary file cannot be made (a folder
// without write permission, a full disk).
int StartDocW(HDC hdc, const DOCINFOW* info);
// Starts a page: the page is white again. Positive, or SP_ERROR outside a
// job or inside a page.
int StartPage(HDC hdc);
// Adds the page drawn since StartPage to the job. Positive, SP_APPABORT when
// the abort procedure cancelled the job, or SP_ERROR outside a page or when
// the page cannot be written.
int EndPage(HDC hdc);
// Completes the job: gives the PDF the chosen file's name, or hands it to the
// printer. Positive, SP_APPABORT when the abort procedure cancelled the job,
// or SP_ERROR when the job has no pages, a page is open, the file cannot be
// completed or named, or the printer refused it; the temporary file is gone
// either way.
int EndDoc(HDC hdc);
// Discards the job. Positive, or SP_ERROR when no job is open.
int AbortDoc(HDC hdc);
