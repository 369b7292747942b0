/*
 * Breaks drawing down in stages: curves are halved into lines, lines become horizontal and
 * vertical runs, and runs become PlotPoint calls that the concrete device supplies. The stages
 * share the current point: each one starts there and leaves it at its own end, so the order of
 * calls matters and clipped parts must still move it. Writes to the current point pass through
 * MakePoint and stay within the safe range, which the 64-bit line arithmetic relies on. Changes of
 * width, cap, join or dash mark the pen dirty.
 */
#include "device/gdc.h"

#include <algorithm>

#include "device/device_math.h"
#include "device/drawable.h"
#include "device/path.h"
#include "device/pixel_map.h"

namespace {
// Curves are halved at most this deep (at most 2^16 lines): with coordinates in
// the safe range the second differences are below 2 long before.
constexpr int kMaxHalvingDepth = 16;

Point MakePoint(std::int64_t x, std::int64_t y) {
  return Point(ClampDeviceCoord(x), ClampDeviceCoord(y));
}
}  // namespace

GDC::GDC() : size_(0, 0), current_(0, 0) {}

GDC::~GDC() = default;

Path* GDC::NewPath() { return new Path(); }

PixelMap* GDC::NewPixelMap(int width, int height) { return new PixelMap(width, height); }

// --- Line style ---

void GDC::SetLineStyle(const LineStyle& style) {
  style_.CopyFrom(style);
  penDirty_ = -1;
}

void GDC::SetDash(const IntVector& pattern, int phase) {
  style_.SetDash(pattern, phase);
  penDirty_ = -1;
}

void GDC::SetLineCap(int cap) {
  style_.cap = cap;
  penDirty_ = -1;
}

void GDC::SetLineJoin(int join) {
  style_.join = join;
  penDirty_ = -1;
}

void GDC::SetMiterLimit(double limit) { style_.miterLimit = limit; }

void GDC::SetLineWidth(double width) {
  style_.width = width;
  penDirty_ = -1;
}

// Hands out the live style; a change made through the reference does not mark the pen dirty as the
// setters do.
LineStyle& GDC::GetLineStyle() { return style_; }
int GDC::GetLineCap() { return style_.cap; }
int GDC::GetLineJoin() { return style_.join; }
double GDC::GetMiterLimit() { return style_.miterLimit; }
double GDC::GetLineWidth() { return style_.width; }
LineStyle* GDC::CloneLineStyle() { return style_.Clone(); }

// --- Current point ---

void GDC::MoveTo(const Point& p) { SetCurrentPoint(p); }
void GDC::MoveBy(const Point& delta) { MoveCurrentPointBy(delta); }
const Point& GDC::GetCurrentPoint() { return current_; }
const Point& GDC::GetSize() { return size_; }

void GDC::SetCurrentPoint(const Point& p) { current_ = MakePoint(p.x, p.y); }

void GDC::MoveCurrentPointBy(const Point& d) {
  // Added in 64 bits, since the sum of two ints could overflow before the clamp sees it.
  current_ = MakePoint(static_cast<std::int64_t>(current_.x) + d.x,
                       static_cast<std::int64_t>(current_.y) + d.y);
}

int GDC::BeginFill() {
  penDirty_ = -1;
  return -1;
}

int GDC::EndFill() {
  penDirty_ = -1;
  return -1;
}

// No dash position is kept here, so there is nothing to advance; LineBy still reports the pixels
// it passes over.
void GDC::SkipDashPixels(std::int64_t) {}

void GDC::VisibleBox(std::int64_t* x0, std::int64_t* y0, std::int64_t* x1, std::int64_t* y1) {
  // A thick pen reaches about half its width beyond the run; the margin is
  // generous so that clipping here never changes a visible pixel.
  double w = style_.width;
  std::int64_t m = 2;
  // A width of 5 gives a margin of 2 + 5 + 1 = 8, so a surface 100 wide is visible over [-8, 108).
  // The width is compared before the cast because a huge double does not fit the integer.
  if (w > 1) m += w < kDeviceCoordLimit ? static_cast<std::int64_t>(w) + 1 : kDeviceCoordLimit + 1;
  *x0 = -m;
  *y0 = -m;
  *x1 = static_cast<std::int64_t>(std::max(size_.x, 0)) + m;
  *y1 = static_cast<std::int64_t>(std::max(size_.y, 0)) + m;
}

void GDC::RunSpan(std::int64_t p, std::int64_t n, std::int64_t* lo, std::int64_t* hi) {
  // The start pixel belongs to the run and the end pixel does not, in both directions: from 10, n
  // = 3 covers [10, 13) and n = -3 covers [8, 11), that is pixels 10, 9 and 8.
  if (n >= 0) {
    *lo = p;
    *hi = p + n;
  } else {
    *lo = p + n + 1;
    *hi = p + 1;
  }
}

// --- Runs and lines ---

int GDC::HorizontalRun(int n) {
  if (n == 0) return -1;
  const Point start = current_;
  std::int64_t bx0, by0, bx1, by1;
  VisibleBox(&bx0, &by0, &bx1, &by1);
  if (start.y >= by0 && start.y < by1) {
    std::int64_t lo, hi;
    RunSpan(start.x, n, &lo, &hi);
    lo = std::max(lo, bx0);
    hi = std::min(hi, bx1);
    for (std::int64_t x = lo; x < hi; ++x) PlotPoint(Point(static_cast<int>(x), start.y));
  }
  // The move takes the full n however much was clipped, so that the next run starts in the right
  // place.
  MoveCurrentPointBy(Point(n, 0));
  return -1;
}

int GDC::VerticalRun(int n) {
  if (n == 0) return -1;
  const Point start = current_;
  std::int64_t bx0, by0, bx1, by1;
  VisibleBox(&bx0, &by0, &bx1, &by1);
  if (start.x >= bx0 && start.x < bx1) {
    std::int64_t lo, hi;
    RunSpan(start.y, n, &lo, &hi);
    lo = std::max(lo, by0);
    hi = std::min(hi, by1);
    for (std::int64_t y = lo; y < hi; ++y) PlotPoint(Point(start.x, static_cast<int>(y)));
  }
  MoveCurrentPointBy(Point(0, n));
  return -1;
}

int GDC::Line(const Point& from, const Point& to) {
  MoveTo(from);
  if (from.x == to.x && from.y == to.y) {
    // Runs leave out their end pixel, so a line without length would otherwise draw nothing.
    PlotPoint(from);
  } else {
    LineBy(Point(static_cast<int>(static_cast<std::int64_t>(to.x) - from.x),
                 static_cast<int>(static_cast<std::int64_t>(to.y) - from.y)));
  }
  return -1;
}

int GDC::LineTo(const Point& p) {
  return LineBy(
      Point(ClampDeviceCoord(static_cast<std::int64_t>(ClampDeviceCoord(p.x)) - current_.x),
            ClampDeviceCoord(static_cast<std::int64_t>(ClampDeviceCoord(p.y)) - current_.y)));
}

int GDC::LineBy(const Point& delta) {
  SelectStrokePen();
  // The end point is kept within the safe range, so the deltas stay small
  // enough for the error terms.
  const Point start = current_;
  const Point end = MakePoint(static_cast<std::int64_t>(start.x) + delta.x,
                              static_cast<std::int64_t>(start.y) + delta.y);
  const std::int64_t dx = static_cast<std::int64_t>(end.x) - start.x;
  const std::int64_t dy = static_cast<std::int64_t>(end.y) - start.y;
  // Straight lines leave here, a delta of (0, 0) included, so below both a and b are at least 1
  // and the divisions by 2a and 2b are valid.
  if (dx == 0) return VerticalRun(static_cast<int>(dy));
  if (dy == 0) return HorizontalRun(static_cast<int>(dx));

  // A run-length Bresenham line along the major axis. Pixel i (0 <= i < a)
  // lies at major offset i and minor offset m(i) = floor((2bi + a) / 2a); a
  // minor step follows pixel i when the error term is not negative.
  const bool steep = Abs64(dy) > Abs64(dx);
  const std::int64_t a = steep ? Abs64(dy) : Abs64(dx);
  const std::int64_t b = steep ? Abs64(dx) : Abs64(dy);
  const int smaj = steep ? Sign(dy) : Sign(dx);
  const int smin = steep ? Sign(dx) : Sign(dy);
  const std::int64_t major0 = steep ? start.y : start.x;
  const std::int64_t minor0 = steep ? start.x : start.y;
  // With a = 5 and b = 2, pixels 0 to 4 get minor offsets 0, 0, 1, 1, 2, drawn as runs of 2, 2 and
  // 1. At i = a the result is b, the exact end of the line.
  auto minorAt = [&](std::int64_t i) { return FloorDiv(2 * b * i + a, 2 * a); };
  auto run = [&](std::int64_t n) {
    return steep ? VerticalRun(static_cast<int>(n)) : HorizontalRun(static_cast<int>(n));
  };
  auto moveMinor = [&](std::int64_t n) {
    MoveCurrentPointBy(steep ? Point(static_cast<int>(n), 0) : Point(0, static_cast<int>(n)));
  };
  auto moveMajor = [&](std::int64_t n) {
    MoveCurrentPointBy(steep ? Point(0, static_cast<int>(n)) : Point(static_cast<int>(n), 0));
  };

  // Only the pixels that can show are stepped; the others are passed over in
  // one move (with their dash pixels counted), so a line far longer than the
  // surface costs no more than the surface.
  std::int64_t bx0, by0, bx1, by1;
  VisibleBox(&bx0, &by0, &bx1, &by1);
  const std::int64_t majLo = steep ? by0 : bx0, majHi = steep ? by1 : bx1;
  const std::int64_t minLo = steep ? bx0 : by0, minHi = steep ? bx1 : by1;
  std::int64_t i0, i1;
  if (smaj > 0) {
    i0 = majLo - major0;
    i1 = majHi - major0;
  } else {
    // Going left or up, pixel i lies at major0 - i, which swaps the bounds and shifts them by one
    // because the box is half-open: from 100 with box [-2, 52), i runs over [49, 103), or pixels
    // 51 down to -2.
    i0 = major0 - majHi + 1;
    i1 = major0 - majLo + 1;
  }
  // Minor offsets that show: [mlo, mhi).
  std::int64_t mlo, mhi;
  if (smin > 0) {
    mlo = minLo - minor0;
    mhi = minHi - minor0;
  } else {
    mlo = minor0 - minHi + 1;
    mhi = minor0 - minLo + 1;
  }
  // The first pixel whose minor offset reaches m: ceil((2am - a) / 2b).
  auto firstWithMinor = [&](std::int64_t m) {
    if (m <= 0) return std::int64_t{0};
    // The inverse of minorAt: with a = 5 and b = 2, m = 1 gives ceil(5 / 4) = 2, the first pixel
    // with minor offset 1.
    return CeilDiv(2 * a * m - a, 2 * b);
  };
  if (mhi <= 0) {
    i0 = i1 = a;  // the whole line lies beyond the near side
  } else {
    i0 = std::max(i0, firstWithMinor(mlo));
    i1 = std::min(i1, firstWithMinor(mhi));
  }
  i0 = std::clamp<std::int64_t>(i0, 0, a);
  i1 = std::clamp<std::int64_t>(i1, 0, a);
  // An empty interval draws nothing, but the skips before and after it still add up to a, so the
  // current point and the dash count advance by the whole line.
  if (i1 < i0) i1 = i0;

  if (i0 > 0) {
    SkipDashPixels(i0);
    moveMajor(smaj * i0);
    moveMinor(smin * minorAt(i0));
  }
  // The error term as it would stand had the loop begun at pixel 0. For a = 5, b = 2 and i0 = 0 it
  // starts at -1, is 3 at pixel 1 and so ends the first run there.
  std::int64_t e = 2 * b * (i0 + 1) - a - 2 * a * minorAt(i0);
  std::int64_t pending = 0;
  for (std::int64_t i = i0; i < i1; ++i) {
    pending += smaj;
    if (e >= 0) {
      // The run is drawn before the minor step because its pixels lie on the old row or column. A
      // refused run ends the line at once.
      if (run(pending) == 0) return 0;
      moveMinor(smin);
      e -= 2 * a;
      pending = 0;
    }
    e += 2 * b;
  }
  if (pending != 0 && run(pending) == 0 && i1 < a) return 0;
  if (i1 < a) {
    const std::int64_t rest = a - i1;
    SkipDashPixels(rest);
    moveMajor(smaj * rest);
    // The loop has already made minorAt(i1) minor steps in total with the skipped start, so the
    // remainder brings the current point exactly to the end.
    moveMinor(smin * (b - minorAt(i1)));
  }
  return -1;
}

// --- Curves ---

int GDC::Bezier(const Point& p0, const Point& p1, const Point& p2, const Point& p3) {
  // Clamping the points before subtracting keeps each difference within 2^25, which fits an int.
  const Point c0 = MakePoint(p0.x, p0.y), c1 = MakePoint(p1.x, p1.y);
  const Point c2 = MakePoint(p2.x, p2.y), c3 = MakePoint(p3.x, p3.y);
  SetCurrentPoint(c0);
  return BezierBy(Point(c1.x - c0.x, c1.y - c0.y), Point(c2.x - c1.x, c2.y - c1.y),
                  Point(c3.x - c2.x, c3.y - c2.y));
}

int GDC::CurveTo(const Point& p1, const Point& p2, const Point& p3) {
  const Point c1 = MakePoint(p1.x, p1.y), c2 = MakePoint(p2.x, p2.y), c3 = MakePoint(p3.x, p3.y);
  return BezierBy(Point(c1.x - current_.x, c1.y - current_.y), Point(c2.x - c1.x, c2.y - c1.y),
                  Point(c3.x - c2.x, c3.y - c2.y));
}

int GDC::BezierBy(const Point& d1, const Point& d2, const Point& d3) {
  return BezierHalving(d1.x, d1.y, d2.x, d2.y, d3.x, d3.y, 0);
}

int GDC::BezierHalving(std::int64_t d1x, std::int64_t d1y, std::int64_t d2x, std::int64_t d2y,
                       std::int64_t d3x, std::int64_t d3y, int depth) {
  // Second differences measure the bend: when the three deltas are nearly equal in both axes, the
  // curve is replaced by a single line along their sum.
  const std::int64_t dd =
      std::max({Abs64(d1x - d2x), Abs64(d1y - d2y), Abs64(d3x - d2x), Abs64(d3y - d2y)});
  if (dd < 2 || depth >= kMaxHalvingDepth) {
    const std::int64_t sx = d1x + d2x + d3x, sy = d1y + d2y + d3y;
    LineBy(Point(ClampDeviceCoord(sx), ClampDeviceCoord(sy)));
    return -1;
  }
  // The q and r values are the control points of the two halves, measured from the start of the
  // curve. Passing on differences of these rounded positions makes rounding cancel: x deltas 5, 0,
  // 0 become 2, 1, 1 and 1, 0, 0, which still add up to 5.
  const std::int64_t q1x = d1x / 2, q1y = d1y / 2;
  const std::int64_t q2x = (3 * d1x + d2x) / 4, q2y = (3 * d1y + d2y) / 4;
  const std::int64_t q3x = (7 * d1x + 4 * d2x + d3x) / 8, q3y = (7 * d1y + 4 * d2y + d3y) / 8;
  const std::int64_t r1x = (4 * d1x + 3 * d2x + d3x) / 4, r1y = (4 * d1y + 3 * d2y + d3y) / 4;
  const std::int64_t r2x = (2 * d1x + 2 * d2x + d3x) / 2, r2y = (2 * d1y + 2 * d2y + d3y) / 2;
  const std::int64_t r3x = d1x + d2x + d3x, r3y = d1y + d2y + d3y;
  // The first half has to come first, as the second starts from the current point it leaves
  // behind.
  BezierHalving(q1x, q1y, q2x - q1x, q2y - q1y, q3x - q2x, q3y - q2y, depth + 1);
  BezierHalving(r1x - q3x, r1y - q3y, r2x - r1x, r2y - r1y, r3x - r2x, r3y - r2y, depth + 1);
  return -1;
}

// --- Wide lines ---

bool GDC::StrokesAsOutlines() { return style_.width >= kWindowOutlineStrokeWidth; }

int GDC::FillInStrokeColor(Path& outline) {
  DeviceColor* saved = NewColor();
  DeviceColor* ink = NewColor();
  int result = 0;
  // Both colours must be read before the fill colour is changed, or it could not be put back. If
  // either is unavailable, nothing is drawn and the answer is 0.
  if (saved != nullptr && ink != nullptr && GetFillColor(*saved) != 0 &&
      GetStrokeColor(*ink) != 0) {
    SetFillColor(*ink);
    // These two fields are overwritten in the caller's path and stay that way afterwards.
    outline.paintMode = Path::kFill;
    outline.fillRule = Path::kNonZero;
    result = outline.Draw(Point(0, 0), *this);
    SetFillColor(*saved);
  }
  delete saved;
  delete ink;
  return result;
}

// --- Clip queries of a device without a clip of its own ---

int GDC::ClassifyRect(int, int, int, int, int) { return 1; }
// This agrees with the queries on either side, which report everything as visible; a device with
// its own clip has to override them consistently.
int GDC::ClipState() { return -1; }
int GDC::IsPointVisible(int, int) { return -1; }

// Turns the call round: the drawable decides what to paint and calls back into this device.
int GDC::Draw(const Point& offset, Drawable& d) { return d.Draw(offset, *this); }
