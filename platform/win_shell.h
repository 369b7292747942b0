// Opening a document with the program the desktop associates with it, in the
// shape of the handheld system's shell call. Only documents are opened,
// never programs: the file goes to the host's opener (xdg-open, started
// directly without a shell), or, under the headless back end, into its log.
//
// The handheld's two help files, "\windows\lumeno.htm" (portrait) and
// "\windows\lumeno.htc" (landscape), stand for the program's own help page,
// lumeno-help.html beside the program.
//
//   SHELLEXECUTEINFOW info = {};
//   info.cbSize = sizeof info;
//   info.lpFile = u"\\windows\\lumeno.htm";
//   info.nShow = SW_SHOWNORMAL;
//   ShellExecuteExW(&info);   // TRUE, hInstApp above 32, when handed over
#pragma once

#include <string>

#include "platform/win_registry.h"
#include "platform/win_types.h"
#include "platform/win_user.h"

struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;        // null or "open"
  LPCWSTR lpFile;        // the document
  LPCWSTR lpParameters;  // not used for documents
  LPCWSTR lpDirectory;   // where a relative lpFile lies (null: the current directory)
  int nShow;
  HINSTANCE hInstApp;    // out: above 32 on success, else an SE_ERR_ code
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
};
using SHELLEXECUTEINFO = SHELLEXECUTEINFOW;
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;

// hInstApp codes of a failure.
constexpr std::uintptr_t SE_ERR_FNF = 2;
constexpr std::uintptr_t SE_ERR_NOASSOC = 31;
// hInstApp of a success: any value above 32.
constexpr std::uintptr_t kShellExecuteSucceeded = 33;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

// TRUE when the document was handed to the host's opener. FALSE with the
// last error: ERROR_INVALID_PARAMETER (no record, a wrong cbSize),
// ERROR_NO_ASSOCIATION (a verb other than "open", or no opener could be
// started), ERROR_FILE_NOT_FOUND (no such regular file).
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

namespace winhost {

// The help page the handheld's help names stand for.
constexpr const char* kHelpPageName = "lumeno-help.html";

// The host path a shell file names: the help page beside the program for the
// two help names (any case), else the file made absolute against
// `directory` (null or empty: the current directory). Empty for a null or
// empty file.
std::string ShellFilePath(LPCWSTR file, LPCWSTR directory);

// Starts the host's opener on an absolute path (xdg-open through
// posix_spawnp, no shell) without waiting for it; false when it could not be
// started.
bool SpawnHostOpener(const std::string& path);

// Reaps the openers that have ended, without waiting for the others; the
// message loops call it whenever they look at the queue, so that an opener
// does not stay behind as a zombie while the program runs.
void ReapHostOpeners();

}  // namespace winhost
