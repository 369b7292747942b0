// Starting the printer's program: found through PATH, started with its
// arguments as they are (no shell reads them), waited for with a bound while
// the caller goes on with its own work between looks.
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

long long MonotonicMs() {
  timespec t = {};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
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

int RunProgram(const std::vector<std::string>& argv, int timeoutMs,
               const std::function<bool()>& keepWaiting, int passFd, int asFd) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The descriptor to pass is first moved clear of the one it becomes, so
  // that the duplicate made in the child loses its close-on-exec flag.
  int passed = -1;
  if (passFd >= 0 && asFd >= 0) {
    passed = ::fcntl(passFd, F_DUPFD_CLOEXEC, asFd + 1);
    if (passed < 0) return -1;
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    if (passed >= 0) ::close(passed);
    return -1;
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (passed >= 0) posix_spawn_file_actions_adddup2(&actions, passed, asFd);
  const platform_system::ChildSpawnAttributes attributes;
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, args[0], &actions, attributes.get(), args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (passed >= 0) ::close(passed);
  if (started != 0) return -1;

  const long long deadline = MonotonicMs() + timeoutMs;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return -1;
    const bool stopped = keepWaiting && !keepWaiting();
    if (stopped || MonotonicMs() >= deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return stopped ? kProgramStopped : -1;
    }
    Nap();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform_print
