// The per-user temporary directory behind GetTempPathW. Unlike the shared
// /tmp, the directory answered is the user's alone, so that files placed there
// can be neither read nor replaced by other users.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/system/private_folder.h"
#include "platform/win_file.h"
#include "platform/win_path.h"

namespace {

// A folder made because the usual name was taken, for this process: the
// same one on every call, and removed at the end when nothing was left in it.
struct FreshFolder {
  std::string usual;  // the name that was taken
  std::string made;
};

FreshFolder& Fresh() {
  static auto* fresh = new FreshFolder;
  return *fresh;
}

void RemoveFreshFolder() {
  if (!Fresh().made.empty()) ::rmdir(Fresh().made.c_str());
}

// The user's folder under the first base that is set: $TMPDIR, the desktop's
// runtime folder, or /tmp.
std::string TemporaryFolder() {
  std::string base = platform_system::AbsoluteFromEnvironment("TMPDIR");
  if (base.empty()) base = platform_system::RuntimeFolder();
  if (base.empty()) base = "/tmp";
  if (base == "/") base.clear();
  const std::string usual = base + "/lumeno-" + std::to_string(::geteuid());
  if (platform_system::UsePrivateFolder(usual)) return usual;
  FreshFolder& fresh = Fresh();
  if (fresh.usual == usual && platform_system::UsePrivateFolder(fresh.made)) return fresh.made;
  const std::string made = platform_system::PrivateFolderOrFresh(usual);
  if (made.empty()) return made;
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(RemoveFreshFolder); });
  if (!fresh.made.empty() && fresh.made != made) ::rmdir(fresh.made.c_str());
  fresh.usual = usual;
  fresh.made = made;
  return made;
}

}  // namespace

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  const std::string folder = TemporaryFolder();
  if (folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  const std::string path = folder + "/";
  char16_t* wide = WinPathFromNative(path.c_str());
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
