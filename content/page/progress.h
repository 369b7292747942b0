// What the page renderer tells about its progress, and the clock it reads.
// The window toolkit implements the callback; the tick source can be replaced
// so that the reports can be checked without waiting.
#pragma once

#include <cstdint>

class ProgressCallback {
 public:
  virtual ~ProgressCallback() = default;
  virtual void Begin() = 0;
  virtual void End() = 0;
  // percentage: 0 to 100.
  virtual void Step(int percentage) = 0;
};

namespace tick_clock {

using Source = std::uint32_t (*)();

// Milliseconds, 32-bit, wrapping.
std::uint32_t Now();
// Replaces the source (null: the platform's tick count); answers the previous one.
Source SetSource(Source source);

}  // namespace tick_clock
