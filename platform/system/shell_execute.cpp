// ShellExecuteExW: documents go to the desktop's opener, xdg-open, started
// directly (never through a shell, so no file name is ever parsed as a
// command), or to the headless back end's log.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/child_spawn.h"
#include "platform/win_host.h"
#include "platform/win_path.h"
#include "platform/win_shell.h"

extern char** environ;

namespace {

// The two help names of the handheld.
constexpr const char16_t* kHelpNames[] = {u"\\windows\\lumeno.htm", u"\\windows\\lumeno.htc"};

// Maps only A to Z, so the result does not depend on a locale; every other unit is copied as it
// is. The text must not be null, which both callers check first.
std::u16string Lower(LPCWSTR text) {
  std::u16string out;
  for (; *text != 0; ++text) {
    char16_t c = *text;
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    out.push_back(c);
  }
  return out;
}

bool IsHelpName(LPCWSTR file) {
  const std::u16string lower = Lower(file);
  for (const char16_t* name : kHelpNames)
    if (lower == name) return true;
  return false;
}

std::string ProgramDirectory() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no terminator and cuts a long target silently, so a result that fills the whole
  // buffer is treated as a failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return std::string();
  path.resize(static_cast<std::size_t>(n));
  return std::string(path_rule::Folder(path));
}

std::string CurrentDirectory() {
  std::string dir(4096, '\0');
  if (::getcwd(dir.data(), dir.size()) == nullptr) return std::string();
  // Cuts the string at getcwd's terminator; the zero bytes left over would otherwise end up in the
  // middle of a joined path.
  dir.resize(std::char_traits<char>::length(dir.c_str()));
  return dir;
}

std::string Native(LPCWSTR path) {
  char* native = WinPathToNative(path);
  if (native == nullptr) return std::string();
  std::string out(native);
  std::free(native);
  return out;
}

// stat follows symbolic links, so a link to a regular file passes, while a folder, a device or a
// missing file does not.
bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Openers started and not yet reaped.
std::vector<pid_t>& Openers() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapOpeners() {
  std::vector<pid_t>& pids = Openers();
  for (std::size_t i = 0; i < pids.size();) {
    // With WNOHANG, 0 means the child is still running. Its pid (ended) or -1 (nothing to wait
    // for) drops the entry; the last entry fills the gap, so i stays put to test that one next.
    if (::waitpid(pids[i], nullptr, WNOHANG) != 0) {
      pids[i] = pids.back();
      pids.pop_back();
    } else {
      ++i;
    }
  }
}

BOOL Fail(SHELLEXECUTEINFOW* info, DWORD error, std::uintptr_t code) {
  if (info != nullptr) info->hInstApp = reinterpret_cast<HINSTANCE>(code);
  SetLastError(error);
  return FALSE;
}

}  // namespace

namespace winhost {

std::string ShellFilePath(LPCWSTR file, LPCWSTR directory) {
  if (file == nullptr || file[0] == 0) return std::string();
  // Compared before any conversion and as a whole path, ignoring case; the help page is then
  // looked for beside the executable and the directory argument plays no part.
  if (IsHelpName(file)) {
    const std::string dir = ProgramDirectory();
    return dir.empty() ? std::string() : dir + "/" + kHelpPageName;
  }
  std::string path = Native(file);
  if (path.empty()) return path;
  if (path[0] != '/') {
    std::string base =
        directory != nullptr && directory[0] != 0 ? Native(directory) : CurrentDirectory();
    if (base.empty()) return std::string();
    if (base.back() != '/') base.push_back('/');
    path = base + path;
  }
  // A base that was itself relative still gives a path from the current
  // directory.
  if (path[0] != '/') {
    // For example, file "a.htm" with base "docs" is "docs/a.htm" here and, run from "/srv",
    // becomes "/srv/docs/a.htm".
    const std::string cwd = CurrentDirectory();
    if (cwd.empty()) return std::string();
    path = cwd + "/" + path;
  }
  return path;
}

bool SpawnHostOpener(const std::string& path) {
  // An absolute path never reads as one of the opener's options.
  if (path.empty() || path[0] != '/') return false;
  // Collects openers that have ended since the last call, so finished children do not pile up as
  // zombies.
  ReapOpeners();
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The opener reads end of file at once instead of taking input from this program's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  char program[] = "xdg-open";
  // argv needs writable characters, hence this copy of the const path.
  std::string argument = path;
  char* argv[] = {program, argument.data(), nullptr};
  const platform_system::ChildSpawnAttributes attributes;
  pid_t pid = 0;
  // posix_spawnp looks the program up on PATH and returns an error number. Zero means only that
  // the child was started, not that it opened the document.
  const int started = posix_spawnp(&pid, program, &actions, attributes.get(), argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  Openers().push_back(pid);
  return true;
}

void ReapHostOpeners() { ReapOpeners(); }

bool Backend::ShellOpen(const ShellOpenRecord& record) { return SpawnHostOpener(record.path); }

}  // namespace winhost

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW))
    return Fail(info, ERROR_INVALID_PARAMETER, SE_ERR_NOASSOC);
  // A null or empty verb counts as "open"; any other verb is refused before the file is looked at.
  if (info->lpVerb != nullptr && info->lpVerb[0] != 0 && Lower(info->lpVerb) != u"open")
    return Fail(info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
  const std::string path = winhost::ShellFilePath(info->lpFile, info->lpDirectory);
  // Checked before the opener starts, because its exit status is never read; a folder also ends
  // here as not found.
  if (path.empty() || !IsRegularFile(path)) return Fail(info, ERROR_FILE_NOT_FOUND, SE_ERR_FNF);

  winhost::ShellOpenRecord record;
  // lpFile cannot be null here, since ShellFilePath answers an empty path for null and the check
  // above has returned.
  record.file = info->lpFile;
  record.path = path;
  record.show = info->nShow;
  winhost::Backend* backend = winhost::CurrentBackend();
  const bool opened =
      backend != nullptr ? backend->ShellOpen(record) : winhost::SpawnHostOpener(path);
  if (!opened) return Fail(info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
  info->hInstApp = reinterpret_cast<HINSTANCE>(kShellExecuteSucceeded);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
