/*
 * Sends every tick reading through one replaceable function pointer, which is never null because a
 * null source selects the platform's.
 */
#include "content/page/progress.h"

#include "platform/win_time.h"

namespace tick_clock {
namespace {
std::uint32_t PlatformTicks() { return GetTickCount(); }
Source current = &PlatformTicks;
}  // namespace

std::uint32_t Now() { return current(); }

Source SetSource(Source source) {
  Source previous = current;
  current = source != nullptr ? source : &PlatformTicks;
  return previous;
}

}  // namespace tick_clock
