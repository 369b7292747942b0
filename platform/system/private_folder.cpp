/*
 * Finds or makes folders closed to other users. Ownership, type and mode are checked in one
 * predicate, which the functions apply to what stat or lstat reports after any creation step, so a
 * folder that already existed meets the same test as a new one. Failure shows as false or an empty
 * string.
 */
#include "platform/system/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform_system {

namespace {

bool IsPrivate(const struct stat& st) {
  // Any permission bit for group or others fails: 0700 passes, 0750 does not.
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

bool IsPrivateFolder(const std::string& path) {
  // lstat looks at a link itself, which then fails the directory test.
  struct stat st = {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && IsPrivate(st);
}

bool UsePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  // An existing name is no failure yet; the check below decides whether it will do.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(path);
}

std::string PrivateFolderOrFresh(const std::string& path) {
  if (UsePrivateFolder(path)) return path;
  // The name is taken: mkdtemp makes a new folder of a name nobody could
  // have known, for this user alone.
  std::vector<char> name(path.begin(), path.end());
  // mkdtemp overwrites the six X's in place, so it needs a writable, terminated buffer.
  for (char c : std::string("-XXXXXX")) name.push_back(c);
  name.push_back(0);
  if (::mkdtemp(name.data()) == nullptr) return std::string();
  struct stat st = {};
  if (::lstat(name.data(), &st) != 0 || !IsPrivate(st)) return std::string();
  return std::string(name.data());
}

std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::string();
  std::string path = value;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string RuntimeFolder() {
  const std::string dir = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
  struct stat st = {};
  // stat follows links here, so a link to a fitting directory is accepted.
  if (dir.empty() || ::stat(dir.c_str(), &st) != 0 || !IsPrivate(st)) return std::string();
  return dir;
}

}  // namespace platform_system
