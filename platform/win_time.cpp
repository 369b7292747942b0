/*
 * Reads the monotonic clock as milliseconds, so setting the system date doesn't shift ticks.
 */
#include "platform/win_time.h"

#include <time.h>

DWORD GetTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const unsigned long long ms =
      static_cast<unsigned long long>(now.tv_sec) * 1000ull + now.tv_nsec / 1000000;
  // Wraps to 0 every 2^32 ms, about 49.7 days.
  return static_cast<DWORD>(ms);
}
