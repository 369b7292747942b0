// The working directory behind GetCurrentDirectoryW.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/win_file.h"
#include "platform/win_path.h"

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
  char* native = ::getcwd(nullptr, 0);
  if (native == nullptr) {
    SetLastError(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_PATH_NOT_FOUND);
    return 0;
  }
  char16_t* wide = WinPathFromNative(native);
  std::free(native);
  if (wide == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  DWORD length = 0;
  while (wide[length] != 0) ++length;
  // The length leaves out the terminator, so a buffer of exactly that many units is still too
  // small. For "/home" (5 units) a buffer of 5 gets the answer 6 and stays untouched; a buffer of
  // 6 is filled and the answer is 5.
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
