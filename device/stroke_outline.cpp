/*
 * Turns the centre line of a path into closed polygons that, filled together, show the stroked
 * line. AddItems flattens each subpath into points and hands them to StrokePolyline, or to
 * DashPolyline, which cuts them into dashes and strokes those longer than a point through
 * StrokePolyline as well. Bands, joins and caps are separate overlapping pieces that end in
 * Polygon, which drops what lies outside the box and appends the rest to out_. The result
 * therefore has to be filled with the nonzero rule. AddPenSegment strokes single segments and
 * carries the dash position from one call to the next.
 */
#include "device/stroke_outline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "device/device_math.h"
#include "device/path.h"

namespace {

using Vec = StrokeOutline::Vec;

Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec Scale(Vec a, double s) { return {a.x * s, a.y * s}; }
double DotProduct(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
// Positive when b turns from a towards the side of the left normal; Join picks the outer side of a
// corner by this sign.
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Length(Vec a) { return std::hypot(a.x, a.y); }
// A zero vector yields (1, 0), so coincident points get a level direction instead of a division by
// zero.
Vec Unit(Vec a) {
  const double l = Length(a);
  return l > 0 ? Vec{a.x / l, a.y / l} : Vec{1, 0};
}
// The left normal of a unit direction, of length h.
Vec Normal(Vec u, double h) { return {-u.y * h, u.x * h}; }

// Line caps and joins as the style keeps them.
constexpr int kButtCap = 0;
constexpr int kRoundCap = 1;
constexpr int kSquareCap = 2;
constexpr int kMiterJoin = 0;
constexpr int kRoundJoin = 1;
// Dash pieces of one segment drawn one by one at most; a finer pattern over a
// longer visible stretch is drawn solid.
constexpr double kMaxDashPieces = 1 << 14;

// Lines a curve is cut into: enough that the flattened centre line stays
// within a fraction of a pixel of the curve.
int CurvePieces(Vec p0, Vec p1, Vec p2, Vec p3) {
  const double dd = std::max(Length(Add(Sub(p0, Scale(p1, 2)), p2)),
                             Length(Add(Sub(p1, Scale(p2, 2)), p3)));
  // The flattening error is at most 0.75 dd / n², so n = sqrt(2 dd) keeps it at 0.375 until the
  // clamp at 512 takes hold. With dd = 50 the curve gets 10 pieces.
  const double n = std::ceil(std::sqrt(2.0 * dd));
  return static_cast<int>(std::clamp(n, 1.0, 512.0));
}

// Dropping exact repeats keeps neighbouring points distinct, so the segments between them have a
// direction.
void PushPoint(std::vector<Vec>& pts, Vec p) {
  if (!pts.empty() && pts.back().x == p.x && pts.back().y == p.y) return;
  pts.push_back(p);
}

}  // namespace

StrokeOutline::StrokeOutline(Path& out, const LineStyle& style, double width, double x0, double y0,
                             double x1, double y1)
    : out_(out), style_(style), x0_(x0), y0_(y0), x1_(x1), y1_(y1) {
  // A zero, negative or non-finite width becomes a line one unit wide; half_ stays above zero,
  // which the division by it below needs.
  half_ = std::isfinite(width) && width > 0 ? width / 2 : 0.5;
  half_ = std::min(half_, double(kDeviceCoordLimit));
  // The tip of a miter is never nearer to the corner than half_, so a limit below 1 would have no
  // meaning.
  miterLimit_ = std::isfinite(style.miterLimit) ? std::max(style.miterLimit, 1.0) : 10.0;
  // Arcs keep within a fifth of a pixel of the circle.
  const double cosine = 1.0 - std::min(0.2 / half_, 1.0);
  // A chord spanning this angle leaves the circle by 0.2 at its middle. With half_ = 10 the cosine
  // is 0.98, the step about 0.4 radians, and a full circle takes 16 steps.
  const double step = 2.0 * std::acos(cosine);
  arcSteps_ = static_cast<int>(std::clamp(std::ceil(2.0 * M_PI / step), 8.0, 256.0));
}

// Compares the bounding box of the points, grown by r, with the target box and one unit of slack.
// It may keep a piece that misses the box, which only costs work. At least one point is required.
bool StrokeOutline::Visible(const Vec* pts, int n, double r) const {
  double lx = pts[0].x, hx = pts[0].x, ly = pts[0].y, hy = pts[0].y;
  for (int i = 1; i < n; ++i) {
    lx = std::min(lx, pts[i].x), hx = std::max(hx, pts[i].x);
    ly = std::min(ly, pts[i].y), hy = std::max(hy, pts[i].y);
  }
  return hx + r >= x0_ - 1 && lx - r <= x1_ + 1 && hy + r >= y0_ - 1 && ly - r <= y1_ + 1;
}

void StrokeOutline::Polygon(const Vec* pts, int n) {
  if (n < 3 || !Visible(pts, n, 0)) return;
  double area = 0;
  // The sum is twice the signed area. The negated test below also drops a NaN area along with
  // pieces that have collapsed to a line.
  for (int i = 0; i < n; ++i) area += Cross(pts[i], pts[(i + 1) % n]);
  if (!(std::fabs(area) > 1e-9)) return;
  ++pieces_;
  // Every piece turns the same way, so that the nonzero rule unites them.
  auto at = [&](int i) {
    const Vec& p = pts[area > 0 ? i : n - 1 - i];
    return Point(RoundToDevice(p.x), RoundToDevice(p.y));
  };
  out_.MoveTo(at(0));
  for (int i = 1; i < n; ++i) out_.LineTo(at(i));
  out_.ClosePath();
}

// The rectangle ends flush at a and b, so corners and line ends are left to Join and Cap.
void StrokeOutline::Band(Vec a, Vec b) {
  const Vec d = Sub(b, a);
  if (Length(d) == 0) return;
  const Vec n = Normal(Unit(d), half_);
  const Vec q[4] = {Add(a, n), Add(b, n), Sub(b, n), Sub(a, n)};
  Polygon(q, 4);
}

// Sweeps the shorter way from the direction of a to that of b, at radius half_ whatever their
// lengths. With arcSteps_ = 16 a quarter turn takes 4 steps, thus 5 points, and a wedge adds the
// centre.
void StrokeOutline::Arc(Vec c, Vec a, Vec b, bool wedge) {
  const double sweep = std::atan2(Cross(a, b), DotProduct(a, b));
  const double start = std::atan2(a.y, a.x);
  const int steps =
      std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (2.0 * M_PI) * arcSteps_)));
  std::vector<Vec> pts;
  pts.reserve(steps + 2);
  if (wedge) pts.push_back(c);
  for (int i = 0; i <= steps; ++i) {
    const double t = start + sweep * i / steps;
    pts.push_back({c.x + half_ * std::cos(t), c.y + half_ * std::sin(t)});
  }
  Polygon(pts.data(), static_cast<int>(pts.size()));
}

void StrokeOutline::Join(Vec v, Vec u0, Vec u1, int join) {
  const double cross = Cross(u0, u1), dot = DotProduct(u0, u1);
  if (std::fabs(cross) < 1e-12 && dot > 0) return;  // straight on
  // miterLimit_ is at least 1, so this reach covers round and bevel joins as well as the longest
  // miter allowed.
  if (!Visible(&v, 1, half_ * miterLimit_)) return;
  // The outer side of the turn.
  const double s = cross > 0 ? -1.0 : 1.0;
  const Vec a = Scale(Normal(u0, half_), s), b = Scale(Normal(u1, half_), s);
  if (join == kRoundJoin) {
    Arc(v, a, b, true);
    return;
  }
  if (join == kMiterJoin) {
    const double h2 = half_ * half_;
    // The tip m lies on both outer offset lines. For a right angle with half_ = 1, a · b is 0, so
    // m is v + a + b, at distance 1.414. When the line turns back on itself the denominator nears
    // zero and no tip exists.
    const double denom = h2 + DotProduct(a, b);
    if (denom > 1e-12 * h2) {
      const Vec m = Add(v, Scale(Add(a, b), h2 / denom));
      if (Length(Sub(m, v)) <= miterLimit_ * half_) {
        const Vec q[4] = {v, Add(v, a), m, Add(v, b)};
        Polygon(q, 4);
        return;
      }
    }
  }
  // The bevel closes the gap when the miter is too long or has no tip, and for join values not
  // handled above.
  const Vec t[3] = {v, Add(v, a), Add(v, b)};
  Polygon(t, 3);
}

// u is a unit vector pointing out of the line. A butt cap adds nothing, since the band already
// ends flush.
void StrokeOutline::Cap(Vec end, Vec u, int cap) {
  const Vec n = Normal(u, half_);
  if (cap == kRoundCap) {
    // Two quarter turns: from one side round the end to the other.
    Arc(end, n, Scale(u, half_), true);
    // A single half turn between opposite vectors could sweep to either side; going through u
    // keeps the arc outside the end.
    Arc(end, Scale(u, half_), Scale(n, -1), true);
  } else if (cap == kSquareCap) {
    const Vec e = Scale(u, half_);
    const Vec q[4] = {Add(end, n), Add(Add(end, n), e), Add(Sub(end, n), e), Sub(end, n)};
    Polygon(q, 4);
  }
}

// Draws a line without length: a disc from two round caps, a square aligned with u, or nothing for
// butt caps.
void StrokeOutline::Dot(Vec c, Vec u, int cap) {
  if (cap == kRoundCap) {
    Cap(c, u, cap);
    Cap(c, Scale(u, -1), cap);
  } else if (cap == kSquareCap) {
    const Vec n = Normal(u, half_), e = Scale(u, half_);
    const Vec q[4] = {Add(Add(c, n), e), Add(Sub(c, n), e), Sub(Sub(c, n), e), Sub(Add(c, n), e)};
    Polygon(q, 4);
  }
}

// A closed line needs at least two points and must not repeat its start at the end, because the
// closing band is added here.
void StrokeOutline::StrokePolyline(const Vec* pts, int n, bool closed, int cap, int join) {
  if (n <= 0) return;
  if (n == 1) {
    Dot(pts[0], Vec{1, 0}, cap);
    return;
  }
  for (int i = 0; i + 1 < n; ++i) Band(pts[i], pts[i + 1]);
  for (int i = 1; i + 1 < n; ++i)
    Join(pts[i], Unit(Sub(pts[i], pts[i - 1])), Unit(Sub(pts[i + 1], pts[i])), join);
  if (closed) {
    Band(pts[n - 1], pts[0]);
    Join(pts[n - 1], Unit(Sub(pts[n - 1], pts[n - 2])), Unit(Sub(pts[0], pts[n - 1])), join);
    Join(pts[0], Unit(Sub(pts[0], pts[n - 1])), Unit(Sub(pts[1], pts[0])), join);
  } else {
    // Both directions point away from the line, as Cap expects.
    Cap(pts[0], Unit(Sub(pts[0], pts[1])), cap);
    Cap(pts[n - 1], Unit(Sub(pts[n - 1], pts[n - 2])), cap);
  }
}

// at is the position within the dash pattern, read on entry and updated on return, so a caller can
// continue the pattern. Even indexes are dashes, odd ones gaps.
void StrokeOutline::DashPolyline(const Vec* pts, int n, double& at, int cap, int join) {
  const int* values = style_.DashValues();
  const int count = style_.DashCount();
  const double period = static_cast<double>(style_.DashPeriod());
  if (count <= 0 || period <= 0 || n <= 0) return;
  // Where in the pattern the walk stands.
  if (!(at >= 0 && at < period)) at = 0;
  int index = 0;
  double valueEnd = std::max(values[0], 0);
  // valueEnd is the running sum up to the end of the current value. With values 6 and 3 and at =
  // 7, the walk starts at index 1 with valueEnd 9, two units before the gap ends.
  while (at >= valueEnd && index + 1 < count) {
    ++index;
    valueEnd += std::max(values[index], 0);
  }
  // Holds the points of the dash in progress and is empty during a gap. A dash that bends round a
  // corner collects several points and gets a join there.
  std::vector<Vec> piece;
  Vec lastDirection{1, 0};
  auto finish = [&]() {
    if (piece.size() == 1)
      Dot(piece[0], lastDirection, cap);
    else if (piece.size() > 1)
      StrokePolyline(piece.data(), static_cast<int>(piece.size()), false, cap, join);
    piece.clear();
  };
  // Moves the walk by len without drawing (to wherever it then stands).
  auto skip = [&](double len) {
    // The remainder drops whole periods, so a long skip costs no more than a short one.
    at = std::fmod(at + len, period);
    index = 0;
    valueEnd = std::max(values[0], 0);
    while (at >= valueEnd && index + 1 < count) {
      ++index;
      valueEnd += std::max(values[index], 0);
    }
  };
  if (n == 1) {
    if (index % 2 == 0) Dot(pts[0], lastDirection, cap);
    return;
  }
  // The factor 1.5 covers the corner of a square cap, which reaches 1.414 times half_.
  if (index % 2 == 0) piece.push_back(pts[0]);
  // The reach of a piece beyond the centre line.
  const double margin = half_ * std::max(miterLimit_, 1.5) + 2;
  for (int i = 0; i + 1 < n; ++i) {
    const Vec a = pts[i], b = pts[i + 1];
    const Vec d = Sub(b, a);
    const double len = Length(d);
    if (len == 0) continue;
    const Vec u = {d.x / len, d.y / len};
    lastDirection = u;
    // The part of the segment within reach of the box.
    double t0 = 0, t1 = 1;
    // Narrows t0 to t1 against one side of the grown box: negative p enters and raises t0,
    // positive p leaves and lowers t1, zero p runs parallel. From x 0 to 100 with the left side at
    // 20, p = -100 and q = -20 give t0 = 0.2.
    auto clip = [&](double p, double q) {
      if (p == 0) return q >= 0;
      const double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    const bool seen = clip(-d.x, a.x - (x0_ - margin)) && clip(d.x, (x1_ + margin) - a.x) &&
                      clip(-d.y, a.y - (y0_ - margin)) && clip(d.y, (y1_ + margin) - a.y) &&
                      t0 <= t1;
    // An unseen segment sets both ends to len, so the first leap passes over it and only the
    // pattern position moves on.
    const double s0 = seen ? t0 * len : len, s1 = seen ? t1 * len : len;
    double s = 0;
    auto pointAt = [&](double along) { return Add(a, Scale(u, along)); };
    // Cuts an open dash at s and opens another at the landing point if that falls in a dash. Both
    // cuts lie at or beyond the margin, so their caps stay out of sight.
    auto leap = [&](double to) {
      if (to <= s) return;
      if (!piece.empty()) {
        PushPoint(piece, pointAt(s));
        finish();
      }
      skip(to - s);
      s = to;
      if (index % 2 == 0) piece.push_back(pointAt(s));
    };
    leap(s0);
    // Bounds the loop below: with a period of 2, a visible stretch longer than 32768 becomes one
    // solid piece.
    if (s1 - s0 > kMaxDashPieces * period) {
      // A pattern this fine over this much of a line shows as a solid line.
      if (piece.empty()) piece.push_back(pointAt(s));
      PushPoint(piece, pointAt(s1));
      finish();
      skip(s1 - s);
      s = s1;
      if (index % 2 == 0) piece.push_back(pointAt(s));
    }
    while (s < s1) {
      const double left = valueEnd - at;
      const double step = std::min(left, s1 - s);
      s += step;
      at += step;
      // The segment ended inside a value; the piece stays open so that the next segment continues
      // the same dash.
      if (step < left) break;
      // A value of the pattern ends here.
      const Vec p = pointAt(s);
      // A dash value of zero arrives here with a single point, which finish draws as a dot.
      if (index % 2 == 0) {
        PushPoint(piece, p);
        finish();
      }
      // Restarting at exactly 0 keeps rounding errors from adding up over the periods.
      if (++index >= count) {
        index = 0;
        at = 0;
        valueEnd = 0;
      }
      valueEnd += std::max(values[index], 0);
      if (index % 2 == 0) piece.push_back(p);
    }
    leap(len);
    if (!piece.empty()) PushPoint(piece, b);
  }
  finish();
}

void StrokeOutline::AddItems(const ContourItem* items, int count, const Point& offset) {
  const int cap = style_.cap, join = style_.join;
  const bool dashed = style_.DashCount() > 0 && style_.DashPeriod() > 0;
  std::vector<Vec> pts;
  bool drawn = false, closed = false;
  auto point = [&](const ContourItem& it) {
    return Vec{double(it.x) + offset.x, double(it.y) + offset.y};
  };
  auto flush = [&]() {
    if (drawn && !pts.empty()) {
      if (dashed) {
        // The dash walk handles open lines only, so the start is repeated to cover the closing
        // segment. Each subpath begins its pattern at 0.
        if (closed) pts.push_back(pts.front());
        double at = 0;
        DashPolyline(pts.data(), static_cast<int>(pts.size()), at, cap, join);
      } else {
        StrokePolyline(pts.data(), static_cast<int>(pts.size()), closed && pts.size() > 1, cap,
                       join);
      }
    }
    // Only the flags are reset; the callers that go on clear pts themselves. A move with nothing
    // drawn after it leaves no mark.
    drawn = closed = false;
  };
  for (int i = 0; i < count; ++i) {
    const ContourItem& it = items[i];
    switch (it.kind) {
      case kItemMove:
        flush();
        pts.clear();
        pts.push_back(point(it));
        break;
      case kItemLine:
        if (pts.empty()) pts.push_back(Vec{double(offset.x), double(offset.y)});
        PushPoint(pts, point(it));
        drawn = true;
        break;
      case kItemCurve: {
        if (pts.empty()) pts.push_back(Vec{double(offset.x), double(offset.y)});
        // A curve cut short by the end of the list becomes a line to its first point, and the loop
        // ends.
        if (i + 2 >= count) {
          PushPoint(pts, point(it));
          drawn = true;
          i = count;
          break;
        }
        const Vec p0 = pts.back(), p1 = point(it), p2 = point(items[i + 1]),
                  p3 = point(items[i + 2]);
        const int pieces = CurvePieces(p0, p1, p2, p3);
        // At the last k, t is exactly 1 and the other weights vanish, so the curve ends on p3.
        for (int k = 1; k <= pieces; ++k) {
          const double t = double(k) / pieces, s = 1 - t;
          const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
          PushPoint(pts, Vec{a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                             a * p0.y + b * p1.y + c * p2.y + d * p3.y});
        }
        drawn = true;
        i += 2;
        break;
      }
      case kItemClose: {
        const Vec start = point(it);
        if (pts.empty()) pts.push_back(start);
        drawn = true;
        // The close's segment back to the start, unless already there.
        if (pts.size() > 1 && pts.back().x == start.x && pts.back().y == start.y) pts.pop_back();
        closed = true;
        flush();
        pts.clear();
        // Items after a close without a move continue from the start point.
        pts.push_back(start);
        break;
      }
      default:
        break;
    }
  }
  flush();
}

// Round caps on every segment cover the corners between successive calls, where no join is made. A
// segment without length draws nothing and leaves the dash position alone.
void StrokeOutline::AddPenSegment(const Point& from, const Point& to, DashCursor& dash) {
  const Vec pts[2] = {{double(from.x), double(from.y)}, {double(to.x), double(to.y)}};
  if (from.x == to.x && from.y == to.y) return;
  if (style_.DashCount() > 0 && style_.DashPeriod() > 0) {
    DashPolyline(pts, 2, dash.at, kRoundCap, kRoundJoin);
  } else {
    StrokePolyline(pts, 2, false, kRoundCap, kRoundJoin);
  }
}
