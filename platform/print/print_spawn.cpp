// Starting the printer's program: found through PATH, started with its
// arguments as they are (no shell reads them), waited for with a bound.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/print/print_internal.h"
#include "platform/system/child_spawn.h"

extern char** environ;

namespace platform_print {

namespace {

constexpr long kPollNanoseconds = 10 * 1000 * 1000;

void Nap() {
  timespec t = {0, kPollNanoseconds};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool ProgramOnPath(const char* name) {
  if (name == nullptr || name[0] == 0 || std::strchr(name, '/') != nullptr) return false;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string all = path;
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    // An empty entry is the working directory.
    const std::string folder = end > start ? all.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + name;
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

int RunProgram(const std::vector<std::string>& argv, int timeoutMs) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const platform_system::ChildSpawnAttributes attributes;
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, args[0], &actions, attributes.get(), args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;

  int status = 0;
  for (long waited = 0;; waited += kPollNanoseconds / 1000000) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return -1;
    if (waited >= timeoutMs) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
    Nap();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform_print
