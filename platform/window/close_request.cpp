// The close request: what the host's close button does, and what the
// termination signals become. A signal handler may do almost nothing, so it
// only counts the signal and writes a byte into a pipe that wakes waits; the
// next look at the queue, in whatever loop runs (the main loop, a dialog's,
// a message box's, a pump inside long work), turns it into the close
// request, and the program ends the ordinary way.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/window/window_internal.h"

namespace winsys {

namespace {

constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Signals caught so far; written by the handler only.
volatile sig_atomic_t g_signals = 0;
// The pipe the handler writes into: [0] read by waits, [1] written.
int g_wake[2] = {-1, -1};
// The first signal has become a close request.
bool g_taken = false;

void OnCloseSignal(int signal) {
  if (g_signals > 0) {
    // The close is under way and the user asks again: end now, as the
    // signal would have without us.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  g_signals = 1;
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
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

bool CloseSignalPending() { return g_signals > 0 && !g_taken; }

int CloseSignalDescriptor() { return g_wake[0]; }

void TakeCloseSignal() {
  if (g_signals == 0 || g_taken || !g) return;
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
  // One handler at a time: a second signal finds the first one counted.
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
