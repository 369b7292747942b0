// The close request: what the host's close button does, and what the
// termination signals become. A signal handler may do almost nothing, so it
// only notes when the first signal came and writes a byte into a pipe that
// wakes waits; the next look at the queue, in whatever loop runs (the main
// loop, a dialog's, a message box's, a pump inside long work), turns it into
// the close request, and the program ends the ordinary way.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/window/window_internal.h"

namespace winsys {

namespace {

constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};

constexpr std::int64_t kNanosecondsPerMs = 1000000;
constexpr std::int64_t kNanosecondsPerSecond = 1000 * kNanosecondsPerMs;
constexpr std::int64_t kSameRequestNs = winhost::kSameCloseRequestMs * kNanosecondsPerMs;

// When the first signal came, on the monotonic clock in nanoseconds; 0 until
// then. Written by the handler only, which may run in any thread that has
// the signals open, so it is an atomic the handler may use.
std::atomic<std::int64_t> g_first{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
// The pipe the handler writes into: [0] read by waits, [1] written.
int g_wake[2] = {-1, -1};
// The first signal has become a close request.
bool g_taken = false;

// The monotonic clock in nanoseconds, never 0 (that means "none yet").
std::int64_t MonotonicNs() {
  timespec now = {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const std::int64_t ns =
      static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
  return ns > 0 ? ns : 1;
}

void OnCloseSignal(int signal) {
  const int saved = errno;
  const std::int64_t now = MonotonicNs();
  std::int64_t first = 0;
  if (g_first.compare_exchange_strong(first, now)) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
  } else if (now - first >= kSameRequestNs) {
    // Asked again well after the first, while the close is still under
    // way: end now, as the signal would have without us. Sooner it is the
    // same request come twice (a process and its group, a hangup from the
    // kernel and from the shell), which the close already takes.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  errno = saved;
}

void Drain() {
  char bytes[16];
  while (g_wake[0] >= 0 && ::read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

Window* MainWindow() {
  // Windows are kept in the order they were made: the oldest without an
  // owner is the program's main window.
  for (const auto& w : g->windows)
    if (!w->parent && !w->owner && !w->destroying) return w.get();
  return nullptr;
}

}  // namespace

bool CloseSignalPending() { return g_first.load() != 0 && !g_taken; }

int CloseSignalDescriptor() { return g_wake[0]; }

void TakeCloseSignal() {
  if (g_first.load() == 0 || g_taken || !g) return;
  g_taken = true;
  Drain();
  winhost::RequestClose();
}

}  // namespace winsys

namespace winhost {

void RequestClose() {
  using namespace winsys;
  if (!g) return;
  Window* main = MainWindow();
  if (main == nullptr) {
    PostQuitMessage(0);
    return;
  }
  // What the main window's close box leads to, posted so that the loop that
  // runs now (a modal one included) hands it over in its turn.
  PostMessageW(main->handle, WM_CLOSE, 0, 0);
}

bool CloseOnSignals() {
  using namespace winsys;
  if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wake[0] = g_wake[1] = -1;
    return false;
  }
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  // One handler at a time in a thread: a second signal finds the first one
  // noted.
  sigemptyset(&action.sa_mask);
  for (int s : kCloseSignals) sigaddset(&action.sa_mask, s);
  // Interrupted system calls go on; the waits that matter watch the pipe.
  action.sa_flags = SA_RESTART;
  bool ok = true;
  for (int s : kCloseSignals) ok = ::sigaction(s, &action, nullptr) == 0 && ok;
  return ok;
}

bool CloseSignalsCaught() { return winsys::g_wake[0] >= 0; }

}  // namespace winhost
