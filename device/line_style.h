// Stroke parameters of a device (dash pattern, cap, join, width, miter limit)
// and the dash walk with which the devices draw dashed runs.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/vector.h"

class LineStyle {
 public:
  LineStyle();
  ~LineStyle();
  LineStyle(const LineStyle&) = delete;
  LineStyle& operator=(const LineStyle&) = delete;

  // A new copy owned by the caller; null when memory runs out.
  LineStyle* Clone() const;
  // Copies the pattern values, cap, join, width and miter limit of another style.
  void CopyFrom(const LineStyle& other);
  // Takes a dash pattern (lengths in pixels, pen down first) and consumes the
  // phase by rotating it. A pattern whose values add up to 0 means solid
  // lines. Negative values count as 0. The pattern may be this style's own.
  void SetDash(const IntVector& pattern, int phase);

  const int* DashValues() const;
  int DashCount() const;
  // The sum of the pattern's values (0 for solid lines).
  std::int64_t DashPeriod() const;

  IntVector dash;  // first member: callers read the pattern from here
  int cap = 0;
  int join = 0;
  double width = 1.0;
  double miterLimit = 10.0;

  LUMENO_DEFAULT_HEAP_OPERATORS
};

// Where a device stands in its dash pattern. A walk restarts at index 0 with
// nothing consumed and the pen down; it puts the pen down again whenever it
// wraps to the first value.
struct DashWalk {
  std::int16_t penDown = -1;
  int index = 0;
  int remaining = 0;  // pixels left of the current value; 0 = the whole value
  std::int64_t steps = 0;  // pattern values entered so far: the walk's work

  void Restart() {
    penDown = -1;
    index = 0;
    remaining = 0;
  }

  // Walks n pixels (n > 0) of the pattern from position p in direction s (+1
  // or -1). For every pen-down piece draw(from, to) is called, to excluded;
  // it answers the piece's result. Pixels outside [visibleLo, visibleHi) are
  // only counted, not drawn, so a run far longer than the surface costs no
  // more than the surface. Answers the result of the last piece drawn, or
  // `none` when no piece was drawn.
  template <typename Draw>
  int Walk(const int* values, int count, std::int64_t period, std::int64_t p, int s, std::int64_t n,
           std::int64_t visibleLo, std::int64_t visibleHi, int none, Draw&& draw);

  // Counts n pixels of the pattern without drawing anything.
  void Skip(const int* values, int count, std::int64_t period, std::int64_t n);

 private:
  // One step: consumes up to `left` pixels; answers the pixels consumed and
  // whether the pen was down for them.
  std::int64_t Step(const int* values, int count, std::int64_t left, bool* down);
  void Validate(int count) {
    if (index < 0 || index >= count) Restart();
  }
};

template <typename Draw>
int DashWalk::Walk(const int* values, int count, std::int64_t period, std::int64_t p, int s,
                   std::int64_t n, std::int64_t visibleLo, std::int64_t visibleHi, int none,
                   Draw&& draw) {
  int result = none;
  Validate(count);
  // Pixels before the visible range in walking direction are only counted.
  std::int64_t hidden;
  if (s > 0) {
    hidden = visibleLo - p;
  } else {
    hidden = p - (visibleHi - 1);
  }
  if (hidden > 0) {
    if (hidden > n) hidden = n;
    Skip(values, count, period, hidden);
    p += s * hidden;
    n -= hidden;
  }
  while (n > 0) {
    // Past the visible range everything left is only counted.
    if ((s > 0 && p >= visibleHi) || (s < 0 && p < visibleLo)) {
      Skip(values, count, period, n);
      break;
    }
    bool down;
    std::int64_t used = Step(values, count, n, &down);
    std::int64_t e = p + s * used;
    if (down && used > 0) {
      // A piece that leaves the visible range is drawn only up to its edge.
      std::int64_t end =
          s > 0 ? (e < visibleHi ? e : visibleHi) : (e > visibleLo - 1 ? e : visibleLo - 1);
      result = draw(p, end);
    }
    p = e;
    n -= used;
  }
  return result;
}
