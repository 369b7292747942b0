// The running program: its path and its (absent) resources.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win_path.h"
#include "platform/win_user.h"

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Emptied first, so the failures below leave an empty text.
  buffer[0] = 0;
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
    // readlink neither terminates the text nor tells when it was cut, so a completely filled
    // buffer counts as cut and is doubled, from 256 bytes up to 1 MiB.
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      break;
    }
    if (path.size() >= (1u << 20)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    path.resize(path.size() * 2);
  }
  char16_t* wide = WinPathFromNative(path.c_str());
  if (!wide) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  DWORD length = 0;
  while (wide[length]) ++length;
  // One unit is kept for the terminator: a path of 10 units in a buffer of 10 is cut to 9.
  DWORD copied = length < size ? length : size - 1;
  std::memcpy(buffer, wide, copied * sizeof(char16_t));
  buffer[copied] = 0;
  std::free(wide);
  // A cut path answers the buffer size, a whole one its length, which is always smaller than the
  // size.
  if (copied < length) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  SetLastError(ERROR_SUCCESS);
  return length;
}

HICON LoadIconW(HINSTANCE, LPCWSTR) {
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// Tells null from non-null and releases nothing.
BOOL DestroyIcon(HICON icon) { return icon ? TRUE : FALSE; }
