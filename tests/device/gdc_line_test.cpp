// Lines and curves of the device-independent layer: run-length Bresenham lines,
// curves by halving, and the clipping that keeps long lines cheap.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tests/device/recording_gdc.h"

namespace {

using LineRun = RecordingGDC::Run;
using Pixels = std::set<std::pair<int, int>>;

// The run-length line written out step by step, as a reference.
std::vector<LineRun> ReferenceRuns(int x, int y, int dx, int dy) {
  // A run is a horizontal or vertical stretch with a signed length, and x and y hold the start of
  // the next one. The last run stops just short of (x + dx, y + dy), so the end pixel is left out.
  std::vector<LineRun> out;
  auto h = [&](int n) {
    out.push_back({true, x, y, n});
    x += n;
  };
  auto v = [&](int n) {
    out.push_back({false, x, y, n});
    y += n;
  };
  // Tested first, so dx = dy = 0 gives one vertical run of length 0 rather than no run at all.
  // MatchesReferenceInEveryDirection expects the same from LineTo.
  if (dx == 0) {
    v(dy);
    return out;
  }
  if (dy == 0) {
    h(dx);
    return out;
  }
  int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  // Widening before the minus sign keeps a delta of INT_MIN from overflowing.
  long long adx = dx < 0 ? -(long long)dx : dx, ady = dy < 0 ? -(long long)dy : dy;
  long long run = 0;
  // The longer axis is stepped along. A tie goes to the other branch, so a 45 degree line is made
  // of horizontal runs of one pixel.
  if (ady > adx) {
    long long e = 2 * adx - ady;
    for (long long i = 0; i < ady; ++i) {
      run += sy;
      if (e >= 0) {
        v(static_cast<int>(run));
        x += sx;
        e -= 2 * ady;
        run = 0;
      }
      e += 2 * adx;
    }
    if (run != 0) v(static_cast<int>(run));
  } else {
    // For (4, 2) e starts at 0, so the first step closes a run of 1. It then goes through -4 to 0
    // and closes a run of 2, and the fourth step is left over in run.
    long long e = 2 * ady - adx;
    for (long long i = 0; i < adx; ++i) {
      run += sx;
      if (e >= 0) {
        h(static_cast<int>(run));
        y += sy;
        e -= 2 * adx;
        run = 0;
      }
      e += 2 * ady;
    }
    // Writes the steps since the last sideways move. On an exact diagonal the final step has
    // already closed its run, so no empty run is added.
    if (run != 0) h(static_cast<int>(run));
  }
  return out;
}

Pixels PixelsOf(const std::vector<LineRun>& runs) {
  Pixels s;
  for (const LineRun& r : runs) {
    // A run of n from x covers x to x + n - 1, or x down to x + n + 1 when n is negative: -5 from
    // 10 gives 10 to 6.
    int n = r.n < 0 ? -r.n : r.n;
    for (int i = 0; i < n; ++i) {
      int d = r.n > 0 ? i : -i;
      s.insert(r.horizontal ? std::make_pair(r.x + d, r.y) : std::make_pair(r.x, r.y + d));
    }
  }
  return s;
}

Pixels Within(const Pixels& all, int w, int h) {
  Pixels s;
  for (auto& p : all)
    if (p.first >= 0 && p.first < w && p.second >= 0 && p.second < h) s.insert(p);
  return s;
}

TEST(GdcLine, WorkedExampleFourByTwo) {
  RecordingGDC dc(100, 100);
  dc.MoveTo(Point(0, 0));
  EXPECT_EQ(dc.LineBy(Point(4, 2)), -1);
  std::vector<LineRun> want = {{true, 0, 0, 1}, {true, 1, 1, 2}, {true, 3, 2, 1}};
  EXPECT_EQ(dc.runs, want);
  EXPECT_EQ(dc.pixels, (Pixels{{0, 0}, {1, 1}, {2, 1}, {3, 2}}));
  EXPECT_EQ(dc.GetCurrentPoint(), Point(4, 2));
}

TEST(GdcLine, AxisLinesAreSingleRuns) {
  struct Case {
    Point d;
    LineRun run;
  };
  const Case cases[] = {
      {{5, 0}, {true, 10, 10, 5}},
      {{0, 5}, {false, 10, 10, 5}},
      {{-5, 0}, {true, 10, 10, -5}},
      {{0, -5}, {false, 10, 10, -5}},
  };
  for (const Case& c : cases) {
    RecordingGDC dc(100, 100);
    dc.MoveTo(Point(10, 10));
    dc.LineBy(c.d);
    ASSERT_EQ(dc.runs.size(), 1u) << c.d.x << "," << c.d.y;
    EXPECT_EQ(dc.runs[0], c.run);
    EXPECT_EQ(dc.GetCurrentPoint(), Point(10 + c.d.x, 10 + c.d.y));
  }
}

// Line with equal ends sets the pixel without recording a run, unlike LineTo with a zero delta,
// which records one of length 0.
TEST(GdcLine, EqualEndPointsSetOnePixel) {
  RecordingGDC dc(20, 20);
  EXPECT_EQ(dc.Line(Point(7, 3), Point(7, 3)), -1);
  EXPECT_EQ(dc.pixels, (Pixels{{7, 3}}));
  EXPECT_TRUE(dc.runs.empty());
}

// Every line, in every direction and slope (twice-as-long majors included),
// is the reference line and ends with the current point at its end.
TEST(GdcLine, MatchesReferenceInEveryDirection) {
  for (int dx = -13; dx <= 13; ++dx) {
    for (int dy = -13; dy <= 13; ++dy) {
      RecordingGDC dc(200, 200);
      dc.MoveTo(Point(100, 100));
      dc.LineTo(Point(100 + dx, 100 + dy));
      ASSERT_EQ(dc.runs, ReferenceRuns(100, 100, dx, dy)) << dx << "," << dy;
      ASSERT_EQ(dc.GetCurrentPoint(), Point(100 + dx, 100 + dy)) << dx << "," << dy;
    }
  }
}

// Lines reaching far beyond the surface draw exactly the pixels of the whole
// line that lie on it.
TEST(GdcLine, LongLinesAreClippedWithoutChangingVisiblePixels) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> far(-30000, 30000), near(-40, 110);
  for (int i = 0; i < 40; ++i) {
    Point a(i % 3 == 0 ? near(rng) : far(rng), i % 2 == 0 ? near(rng) : far(rng));
    Point b(far(rng), i % 5 == 0 ? near(rng) : far(rng));
    RecordingGDC dc(64, 48);
    dc.MoveTo(a);
    dc.LineTo(b);
    // The reference walks the whole line, up to 60000 steps, and is cut to the surface afterwards,
    // so it shares no clipping with the device.
    Pixels want = Within(PixelsOf(ReferenceRuns(a.x, a.y, b.x - a.x, b.y - a.y)), 64, 48);
    ASSERT_EQ(Within(dc.pixels, 64, 48), want) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
    ASSERT_EQ(dc.GetCurrentPoint(), b);
    // Nothing far off the surface is stepped.
    for (auto& p : dc.pixels) {
      ASSERT_GT(p.first, -10);
      ASSERT_LT(p.first, 74);
    }
  }
}

// Runs the hostile lines and curves below may ask for at most.
constexpr std::size_t kMaxHostileRuns = 40000;

TEST(GdcLine, HostileCoordinatesAreBoundedAndFast) {
  const Point ends[][2] = {
      {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
      {{INT_MAX, 0}, {INT_MIN, 1}},
      {{-5, INT_MAX}, {7, INT_MIN}},
      {{0, 0}, {INT_MAX, INT_MAX / 3}},
  };
  for (auto& e : ends) {
    RecordingGDC dc(50, 50);
    dc.MoveTo(e[0]);
    // In the first three pairs the distance does not fit an int: INT_MIN to INT_MAX is 4294967295.
    // The runs of all four calls add up in the same recorder.
    EXPECT_EQ(dc.LineTo(e[1]), -1);
    dc.Line(e[1], e[0]);
    dc.Bezier(e[0], e[1], e[0], e[1]);
    dc.CurveTo(e[1], e[0], e[1]);
    // The work is the runs asked for: bounded by the curve segments, not by
    // the coordinates (a line stepped pixel by pixel would ask for billions).
    EXPECT_LE(dc.runs.size(), kMaxHostileRuns) << e[0].x << "," << e[0].y;
  }
}

// A device that records the lines the curve code asks for.
class LineRecorder : public RecordingGDC {
 public:
  LineRecorder() : RecordingGDC(1000, 1000) {}
  // Keeps the vector as it was asked for, before any clipping, then lets the base class draw it so
  // that the current point still advances.
  int LineBy(const Point& d) override {
    lines.push_back(d);
    return GDC::LineBy(d);
  }
  std::vector<Point> lines;
};

// The halving written out as a reference.
void ReferenceHalving(long long a, long long b, long long c, long long d, long long e, long long f,
                      std::vector<Point>* out) {
  long long dd =
      std::max({std::llabs(a - c), std::llabs(b - d), std::llabs(e - c), std::llabs(f - d)});
  // The measure is how much neighbouring deltas differ, not how long they are: three equal deltas
  // give one line however long the curve is.
  if (dd < 2) {
    out->push_back(Point(static_cast<int>(a + c + e), static_cast<int>(b + d + f)));
    return;
  }
  // With the start at 0 the control points are a, a + c and a + c + e. q1 to q3 belong to the
  // first half, r1 to r3 to the second. For (40, 0), (0, 40), (-40, 0) the halves meet at q3 =
  // (30, 20) and end at r3 = (0, 40).
  long long q1x = a / 2, q1y = b / 2, q2x = (3 * a + c) / 4, q2y = (3 * b + d) / 4;
  long long q3x = (7 * a + 4 * c + e) / 8, q3y = (7 * b + 4 * d + f) / 8;
  long long r1x = (4 * a + 3 * c + e) / 4, r1y = (4 * b + 3 * d + f) / 4;
  long long r2x = (2 * a + 2 * c + e) / 2, r2y = (2 * b + 2 * d + f) / 2;
  long long r3x = a + c + e, r3y = b + d + f;
  // The deltas are differences of rounded points, so the roundings cancel: the halves add up to q3
  // and r3 - q3, and the curve ends exactly at r3.
  ReferenceHalving(q1x, q1y, q2x - q1x, q2y - q1y, q3x - q2x, q3y - q2y, out);
  ReferenceHalving(r1x - q3x, r1y - q3y, r2x - r1x, r2y - r1y, r3x - r2x, r3y - r2y, out);
}

TEST(GdcCurve, FlatCurveIsOneLine) {
  LineRecorder dc;
  dc.MoveTo(Point(10, 10));
  EXPECT_EQ(dc.BezierBy(Point(1, 0), Point(1, 0), Point(1, 0)), -1);
  ASSERT_EQ(dc.lines.size(), 1u);
  EXPECT_EQ(dc.lines[0], Point(3, 0));
  EXPECT_EQ(dc.GetCurrentPoint(), Point(13, 10));
}

TEST(GdcCurve, HalvingMatchesReferenceAndEndsExactly) {
  // Six zeros must still ask for one line, of length 0, and six ones for a single line of (3, 3).
  const int cases[][6] = {{40, 0, 0, 40, -40, 0},   {100, -30, 20, 90, 35, -70},
                          {-7, 3, 15, 15, 2, -19},  {300, 0, 0, 300, -300, 0},
                          {1, 1, 1, 1, 1, 1},       {0, 0, 0, 0, 0, 0},
                          {500, 500, -999, 7, 3, 3}};
  for (auto& c : cases) {
    LineRecorder dc;
    dc.MoveTo(Point(400, 400));
    dc.BezierBy(Point(c[0], c[1]), Point(c[2], c[3]), Point(c[4], c[5]));
    std::vector<Point> want;
    ReferenceHalving(c[0], c[1], c[2], c[3], c[4], c[5], &want);
    EXPECT_EQ(dc.lines, want);
    EXPECT_EQ(dc.GetCurrentPoint(), Point(400 + c[0] + c[2] + c[4], 400 + c[1] + c[3] + c[5]));
  }
}

TEST(GdcCurve, CurveToAndBezierStartWhereTheyShould) {
  LineRecorder dc;
  dc.MoveTo(Point(5, 5));
  dc.CurveTo(Point(6, 5), Point(7, 5), Point(8, 5));
  EXPECT_EQ(dc.lines, std::vector<Point>{Point(3, 0)});
  dc.lines.clear();
  // Bezier brings its own start. A line drawn from the current point (8, 5) to (20, 20) would show
  // up in lines.
  dc.Bezier(Point(20, 20), Point(20, 21), Point(20, 22), Point(20, 23));
  EXPECT_EQ(dc.lines, std::vector<Point>{Point(0, 3)});
  EXPECT_EQ(dc.GetCurrentPoint(), Point(20, 23));
}

}  // namespace
