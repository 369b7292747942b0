// Sleep through the back end, so that a headless run only moves its virtual
// clock while a real one waits.
#include <time.h>

#include <cerrno>

#include "platform/window/window_internal.h"

namespace {

void RealSleep(DWORD ms) {
  timespec left = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

void winhost::Backend::Sleep(DWORD ms) { RealSleep(ms); }

void Sleep(DWORD ms) {
  if (winsys::g && winsys::g->backend) {
    winsys::g->backend->Sleep(ms);
    return;
  }
  RealSleep(ms);
}
