// Test helper, preloaded (LD_PRELOAD) into a program that saves a file: just
// before the program's first write to that file, another "program" changes
// it, as a program racing the save would.
//   LUMENO_RACE_FILE    the file
//   LUMENO_RACE_ACTION  "append": appends LUMENO_RACE_BYTES (default a comment
//                       line); "truncate": cuts the file to LUMENO_RACE_LENGTH
//                       bytes (default half of it)
// It says on standard error what it did ("race: appended", "race: truncated").
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);

WriteCall RealWrite() {
  static WriteCall real = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
  return real;
}

bool acted = false;

bool IsTheFile(int fd, const char* path) {
  struct stat open, named;
  return fstat(fd, &open) == 0 && stat(path, &named) == 0 && S_ISREG(open.st_mode) &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void Say(const char* text) { RealWrite()(2, text, std::strlen(text)); }

void Act(const char* path) {
  const char* action = std::getenv("LUMENO_RACE_ACTION");
  if (action == nullptr) return;
  if (std::strcmp(action, "append") == 0) {
    const char* bytes = std::getenv("LUMENO_RACE_BYTES");
    if (bytes == nullptr) bytes = "% another program was here\n";
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return;
    if (RealWrite()(fd, bytes, std::strlen(bytes)) == static_cast<ssize_t>(std::strlen(bytes))) {
      Say("race: appended\n");
    }
    ::close(fd);
  } else if (std::strcmp(action, "truncate") == 0) {
    struct stat st;
    if (::stat(path, &st) != 0) return;
    const char* length = std::getenv("LUMENO_RACE_LENGTH");
    off_t to = length != nullptr ? std::atoll(length) : st.st_size / 2;
    if (::truncate(path, to) == 0) Say("race: truncated\n");
  }
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  const char* path = std::getenv("LUMENO_RACE_FILE");
  if (!acted && path != nullptr && fd > 2 && IsTheFile(fd, path)) {
    acted = true;
    Act(path);
  }
  return RealWrite()(fd, buffer, count);
}
