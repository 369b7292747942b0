// Folders in the shape of the handheld system's API: making one, telling a
// private one, renaming a file without replacing another, and listing a
// folder's names.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/system/private_folder.h"
#include "platform/win_file.h"
#include "platform/win_path.h"

namespace {

// Turns an errno value into a last-error code, folding several causes into one: ENOENT and ENOTDIR
// both become ERROR_PATH_NOT_FOUND. A value with no case of its own is reported as
// ERROR_ACCESS_DENIED.
DWORD FolderError(int e) {
  switch (e) {
    case EEXIST:
    case ENOTEMPTY:
      return ERROR_ALREADY_EXISTS;
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

// The names of one folder that match a pattern, read at FindFirstFileW.
class FindObject : public WinKernelObject {
 public:
  // The kind given here is what FindNextFileW and FindClose ask for, so the cast back to
  // FindObject is made only on a handle of this kind.
  FindObject() : WinKernelObject(WinObjectKind::FindFiles) {}
  // Copes with a half-built object, since the members start as null; FindFirstFileW relies on this
  // when it deletes one after a failure.
  ~FindObject() override {
    if (folder != nullptr) ::closedir(folder);
    std::free(folderPath);
    std::free(pattern);
  }

  // The stream's read position is the only record of how far the search has come, so each
  // NextMatch goes on where the last one stopped.
  DIR* folder = nullptr;
  char* folderPath = nullptr;  // with a trailing '/'
  char* pattern = nullptr;     // the last part of the path asked for
};

// "*" matches any run, "?" one byte; both never cross a '/'.
bool Matches(const char* pattern, const char* name) {
  // starAt is the pattern just after the latest '*', and resume is where in the name that star's
  // run currently ends.
  const char* starAt = nullptr;
  const char* resume = nullptr;
  while (*name != 0) {
    if (*pattern == '*') {
      starAt = ++pattern;
      resume = name;
    } else if (*pattern == '?' || *pattern == *name) {
      ++pattern;
      ++name;
    } else if (starAt != nullptr) {
      // On a mismatch the latest star takes one more byte and matching restarts after it. With
      // "*ab" and "aab", 'b' fails against the second 'a', the star then takes the first 'a', and
      // "ab" matches the rest.
      pattern = starAt;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  // The name is used up, so what is left of the pattern may only be stars, which match an empty
  // run.
  return *pattern == 0;
}

// The next matching entry into *data; false at the end.
bool NextMatch(FindObject* find, LPWIN32_FIND_DATAW data) {
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(find->folder);
    if (entry == nullptr) return false;
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (!Matches(find->pattern, name)) continue;
    std::size_t pathLength = std::strlen(find->folderPath) + std::strlen(name) + 1;
    char* path = static_cast<char*>(std::malloc(pathLength));
    if (path == nullptr) continue;
    std::snprintf(path, pathLength, "%s%s", find->folderPath, name);
    struct stat st;
    // lstat describes a symbolic link itself, so a link to a folder is listed as a normal file.
    const bool known = ::lstat(path, &st) == 0;
    std::free(path);
    if (!known) continue;  // gone meanwhile
    char16_t* wide = WinPathFromNative(name);
    if (wide == nullptr) continue;
    std::size_t length = 0;
    while (wide[length] != 0) ++length;
    // The name and its terminating zero must fit in cFileName, so a name of MAX_PATH units or more
    // is passed over, not cut.
    if (length >= MAX_PATH) {
      std::free(wide);
      continue;
    }
    std::memcpy(data->cFileName, wide, (length + 1) * sizeof(char16_t));
    std::free(wide);
    data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The 64-bit size is split in two: 5368709120 bytes gives high 1 and low 1073741824.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    return true;
  }
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
  char* path = WinPathToNative(pathName);
  if (path == nullptr) return FALSE;
  const int r = ::mkdir(path, 0700);
  // errno is saved before free, which may change it.
  const int e = errno;
  std::free(path);
  if (r != 0) {
    SetLastError(FolderError(e));
    return FALSE;
  }
  return TRUE;
}

BOOL IsPrivateFolderW(LPCWSTR pathName) {
  char* path = WinPathToNative(pathName);
  if (path == nullptr) return FALSE;
  const bool isPrivate = platform_system::IsPrivateFolder(path);
  DWORD error = ERROR_SUCCESS;
  if (!isPrivate) {
    struct stat st;
    // A dangling link still counts as present here, because lstat does not follow it; the answer
    // is then ERROR_ACCESS_DENIED.
    const bool missing = ::lstat(path, &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
    error = missing ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
  }
  std::free(path);
  // Set on success too, so the caller can tell a missing path from one that exists but is not
  // private.
  SetLastError(error);
  return isPrivate ? TRUE : FALSE;
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName) {
  char* from = WinPathToNative(existingFileName);
  if (from == nullptr) return FALSE;
  char* to = WinPathToNative(newFileName);
  if (to == nullptr) {
    std::free(from);
    return FALSE;
  }
  // The kernel checks for the new name and renames in one step, so a file created there meanwhile
  // is not replaced. A taken name gives EEXIST, which skips the fallback and is reported as
  // ERROR_ALREADY_EXISTS.
  int r = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
  if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system that cannot rename without replacing: a second name,
    // which is refused when taken, then the first goes.
    r = ::link(from, to);
    if (r == 0) ::unlink(from);
  }
  const int e = errno;
  std::free(from);
  std::free(to);
  if (r != 0) {
    SetLastError(FolderError(e));
    return FALSE;
  }
  return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findFileData) {
  if (findFileData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  char* path = WinPathToNative(fileName);
  if (path == nullptr) return INVALID_HANDLE_VALUE;
  FindObject* find = new (std::nothrow) FindObject();
  if (find == nullptr) {
    std::free(path);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  char* slash = std::strrchr(path, '/');
  const std::size_t folderLength =
      slash != nullptr ? static_cast<std::size_t>(slash - path) + 1 : 0;
  find->pattern = strdup(path + folderLength);
  // Three spare bytes leave room for "./" and its zero when the length is 0.
  find->folderPath = static_cast<char*>(std::malloc(folderLength + 3));
  if (find->pattern == nullptr || find->folderPath == nullptr) {
    std::free(path);
    delete find;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  if (folderLength == 0) {
    std::strcpy(find->folderPath, "./");
  } else {
    std::memcpy(find->folderPath, path, folderLength);
    find->folderPath[folderLength] = 0;
  }
  std::free(path);
  find->folder = ::opendir(find->folderPath);
  if (find->folder == nullptr) {
    // errno is read before the delete, whose clean-up could overwrite it.
    SetLastError(FolderError(errno));
    delete find;
    return INVALID_HANDLE_VALUE;
  }
  // The first match is read before a handle exists, so a search that finds nothing leaves the
  // caller nothing to close.
  if (!NextMatch(find, findFileData)) {
    delete find;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return WinKernelObject::Add(find);
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findFileData) {
  auto* find = static_cast<FindObject*>(WinKernelObject::Find(findFile, WinObjectKind::FindFiles));
  if (find == nullptr) return FALSE;
  if (findFileData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!NextMatch(find, findFileData)) {
    // The search stays open at the end; the handle still has to go to FindClose.
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE findFile) {
  // Checks the kind first, because CloseHandle also takes handles of other kinds.
  if (WinKernelObject::Find(findFile, WinObjectKind::FindFiles) == nullptr) return FALSE;
  return CloseHandle(findFile);
}
