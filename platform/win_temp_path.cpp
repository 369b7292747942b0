// The per-user temporary directory behind GetTempPathW. Unlike the shared
// /tmp, the directory answered is the user's alone, so that files placed there
// can be neither read nor replaced by other users.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win_file.h"
#include "platform/win_path.h"

namespace {

// A usable directory: really one (not a link to one), the user's, and closed
// to group and others.
bool IsPrivateDirectory(const char* path) {
  struct stat st;
  if (::lstat(path, &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  const char* base = std::getenv("TMPDIR");
  if (base == nullptr || base[0] != '/') base = "/tmp";
  std::size_t baseLength = std::strlen(base);
  while (baseLength > 1 && base[baseLength - 1] == '/') --baseLength;

  char path[4096];
  const int n = std::snprintf(path, sizeof path, "%.*s/lumeno-%lu/", static_cast<int>(baseLength),
                              base, static_cast<unsigned long>(::geteuid()));
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  path[n - 1] = 0;  // without the separator for the checks
  if (::mkdir(path, 0700) != 0 && errno != EEXIST) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return 0;
  }
  if (!IsPrivateDirectory(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  path[n - 1] = '/';

  char16_t* wide = WinPathFromNative(path);
  if (wide == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  DWORD length = 0;
  while (wide[length] != 0) ++length;
  if (buffer == nullptr || bufferLength <= length) {
    std::free(wide);
    SetLastError(ERROR_SUCCESS);
    return length + 1;
  }
  std::memcpy(buffer, wide, sizeof(char16_t) * (length + 1));
  std::free(wide);
  SetLastError(ERROR_SUCCESS);
  return length;
}
