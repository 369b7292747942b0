#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/win_path.h"

namespace winhost {

namespace {

// Devices, pipes and the like are written where they are: they cannot be
// replaced by a rename.
bool WriteInPlace(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = write(f);
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace

bool WriteFileReplacing(const std::string& target, const std::function<bool(std::FILE*)>& write) {
  if (target.empty() || !write) return false;
  std::string path = target;
  struct stat link;
  if (lstat(path.c_str(), &link) == 0) {
    if (S_ISLNK(link.st_mode)) {
      // A link stays a link: the file it names is replaced.
      char* resolved = realpath(path.c_str(), nullptr);
      if (resolved == nullptr) return false;
      path = resolved;
      std::free(resolved);
      if (lstat(path.c_str(), &link) != 0) return false;
    }
    if (!S_ISREG(link.st_mode)) return WriteInPlace(path, write);
  }
  const std::size_t nameStart = path_rule::NameStart(std::string_view(path));
  const std::string folder = path.substr(0, nameStart);
  const std::string name = path.substr(nameStart);
  if (name.empty()) return false;
  std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // mkstemp makes the file private; it gets the mode a new file would get,
  // or the old file's.
  struct stat old;
  mode_t mode;
  if (stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fchmod(fd, mode) == 0;
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    close(fd);
    unlink(temp.data());
    return false;
  }
  ok = ok && write(f);
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  ok = ok && std::rename(temp.data(), path.c_str()) == 0;
  if (!ok) unlink(temp.data());
  return ok;
}

}  // namespace winhost
