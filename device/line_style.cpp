#include "device/line_style.h"

#include "device/vector_ops.h"

LineStyle::LineStyle() : dash(8) {}

LineStyle::~LineStyle() = default;

LineStyle* LineStyle::Clone() const {
  LineStyle* copy = new LineStyle();
  if (copy == nullptr) return nullptr;
  copy->CopyFrom(*this);
  return copy;
}

void LineStyle::CopyFrom(const LineStyle& other) {
  if (&other != this) {
    dash.Clear();
    for (int i = 0; i < other.dash.Count(); ++i) dash.Push(other.dash[i]);
  }
  cap = other.cap;
  join = other.join;
  width = other.width;
  miterLimit = other.miterLimit;
}

const int* LineStyle::DashValues() const { return dash.Items(); }
int LineStyle::DashCount() const { return dash.Count(); }

std::int64_t LineStyle::DashPeriod() const {
  std::int64_t sum = 0;
  for (int i = 0; i < DashCount(); ++i) {
    int v = dash[i];
    if (v > 0) sum += v;
  }
  return sum;
}

void LineStyle::SetDash(const IntVector& pattern, int phase) {
  // Work on a copy: the pattern may be this style's own vector. Negative
  // lengths would make the walk go backwards; they count as 0.
  Vector<int> vals(8);
  std::int64_t sum = 0;
  for (int i = 0; i < pattern.Count(); ++i) {
    int v = pattern[i];
    if (v < 0) v = 0;
    if (!vals.Push(v)) break;
    sum += v;
  }
  dash.Clear();
  if (sum == 0) return;  // solid lines
  const int n = vals.Count();
  // The phase rotates the pattern one value at a time, flipping the pen. After
  // a whole turn (two for an odd count, whose pen state then flips) the
  // pattern is back as it was, so whole turns beyond the first are skipped.
  std::int64_t ph = phase;
  const std::int64_t turn = (n % 2 == 0) ? sum : 2 * sum;
  if (ph > turn) ph = (ph - 1) % turn + 1;
  int off = 0;
  bool penDown = true;
  bool split = false;
  std::int64_t first = 0;
  while (ph > 0) {
    std::int64_t d = vals[off];
    if (ph < d) {
      first = d - ph;
      split = true;
      break;
    }
    off = (off + 1) % n;
    penDown = !penDown;
    ph -= d;
  }
  if (!penDown) dash.Push(0);
  if (split) {
    dash.Push(static_cast<int>(first));
    for (int i = 1; i < n; ++i) dash.Push(vals[(off + i) % n]);
    dash.Push(static_cast<int>(ph));
  } else {
    for (int i = 0; i < n; ++i) dash.Push(vals[(off + i) % n]);
  }
}

// ---------------------------------------------------------------------------
// Dash walk

std::int64_t DashWalk::Step(const int* values, int count, std::int64_t left, bool* down) {
  ++steps;
  *down = penDown != 0;
  std::int64_t len = remaining > 0 ? remaining : (values[index] > 0 ? values[index] : 0);
  if (left < len) {
    remaining = static_cast<int>(len - left);
    return left;
  }
  remaining = 0;
  if (++index >= count) {
    index = 0;
    penDown = -1;
  } else {
    penDown = penDown ? 0 : -1;
  }
  return len;
}

void DashWalk::Skip(const int* values, int count, std::int64_t period, std::int64_t n) {
  if (count <= 0 || period <= 0 || n <= 0) return;
  Validate(count);
  while (n > 0) {
    // At the start of the pattern a whole period brings the walk back here
    // (after any trailing zero-length values, which the next pixel passes).
    if (index == 0 && remaining == 0 && penDown && n > period) n = (n - 1) % period + 1;
    bool down;
    n -= Step(values, count, n, &down);
  }
}
