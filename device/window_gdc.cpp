/*
 * Draws horizontal and vertical runs of pixels as platform lines on a device context. Both
 * directions meet in one routine, which swaps the axes, cuts the run to the visible box and then
 * skips it, draws it solid or walks the dash pattern. The current point ends up past the run in
 * every case, so runs can follow one another. The other overrides mostly hand over to inherited
 * shared routines.
 */
#include "device/window_gdc.h"

#include <algorithm>

#include "device/device_math.h"

WindowGDC::WindowGDC(HDC dc, const Point& size) {
  dc_ = dc;
  attached_ = -1;
  size_ = Point(std::clamp(size.x, 0, kDeviceCoordLimit), std::clamp(size.y, 0, kDeviceCoordLimit));
  bitsPerPixel_ = GetDeviceCaps(dc, BITSPIXEL);
  dash_.Restart();
  solidRuns_ = 0;
}

WindowGDC::~WindowGDC() = default;

int WindowGDC::Attach(HDC dc, const Point& size) { return SharedAttach(dc, size); }
int WindowGDC::SelectStrokePen() { return SharedSelectStrokePen(); }
void WindowGDC::MoveTo(const Point& p) { SharedMoveTo(p); }
void WindowGDC::MoveBy(const Point& d) { SharedMoveBy(d); }
int WindowGDC::BeginFill() { return SharedBeginFill(); }
int WindowGDC::EndFill() { return SharedEndFill(); }
int WindowGDC::Clear() { return SharedClear(); }
void WindowGDC::SetCurrentPoint(const Point& p) { SharedSetCurrentPoint(p); }
void WindowGDC::MoveCurrentPointBy(const Point& d) { SharedMoveCurrentPointBy(d); }

int WindowGDC::SetPixel(int x, int y, COLORREF color) {
  // GDI also answers CLR_INVALID for a pixel outside the clip region, so 0 does not have to mean a
  // broken context.
  return ::SetPixel(dc_, x, y, color) == CLR_INVALID ? 0 : -1;
}

int WindowGDC::HorizontalRun(int n) { return Run(true, n); }
int WindowGDC::VerticalRun(int n) { return Run(false, n); }

int WindowGDC::Run(bool horizontal, int n) {
  if (n == 0) return -1;
  const Point start = GetCurrentPoint();
  std::int64_t bx0, by0, bx1, by1;
  VisibleBox(&bx0, &by0, &bx1, &by1);
  // Along the run: position p; across it: the fixed coordinate q.
  const std::int64_t p = horizontal ? start.x : start.y;
  const std::int64_t q = horizontal ? start.y : start.x;
  const std::int64_t lo = horizontal ? bx0 : by0, hi = horizontal ? bx1 : by1;
  const std::int64_t qlo = horizontal ? by0 : bx0, qhi = horizontal ? by1 : bx1;
  auto line = [&](std::int64_t from, std::int64_t to) {
    return horizontal ? PlatformLine(from, q, to, q) : PlatformLine(q, from, q, to);
  };
  int result = -1;
  if (q < qlo || q >= qhi) {
    // The dash phase moves on as if the pixels had been drawn, so a later visible run continues
    // the pattern. Widening before the minus keeps the most negative int from overflowing.
    SkipDashPixels(n > 0 ? n : -static_cast<std::int64_t>(n));  // the run cannot show
  } else if (RunsAreSolid()) {
    std::int64_t a, b;
    RunSpan(p, n, &a, &b);
    a = std::max(a, lo);
    b = std::min(b, hi);
    // A platform line leaves out its end pixel. With a = 5 and b = 8, forwards goes 5 to 8 and
    // backwards 7 to 4; both cover 5, 6 and 7.
    if (a < b) result = n > 0 ? line(a, b) : line(b - 1, a - 1);
  } else {
    result = DashedRun(p, n, lo, hi, -1, line);
  }
  const std::int64_t end = p + n;
  SetCurrentPoint(horizontal ? Point(ClampDeviceCoord(end), start.y)
                             : Point(start.x, ClampDeviceCoord(end)));
  return result;
}
