// Paths and contours: building from the path operators, bounds, filling by
// scan conversion with both winding rules, stroking.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "device/contour.h"
#include "device/device_math.h"
#include "device/path.h"
#include "device/window_gdc.h"
#include "foundation/memory_meter.h"
#include "foundation/warnings.h"
#include "tests/device/canvas.h"
#include "tests/device/recording_gdc.h"

namespace {

std::vector<ContourItem> ItemsOf(const Contour& c) {
  return std::vector<ContourItem>(c.Items(), c.Items() + c.ItemCount());
}

bool SameItems(const std::vector<ContourItem>& a, const std::vector<ContourItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].kind != b[i].kind) return false;
  return true;
}

std::string Join(const std::vector<std::string>& rows) {
  std::string s;
  for (auto& r : rows) s += r + "\n";
  return s;
}

// Fills a path on a window device over a fresh canvas and answers the mask.
std::vector<std::string> FillMask(Path& path, int w, int h) {
  Canvas c(w, h);
  WindowGDC dc(c.dc(), Point(w, h));
  DeviceColor black(RGB(0, 0, 0));
  dc.SetFillColor(black);
  path.Fill(Point(0, 0), dc);
  return c.Mask();
}

void AddSquare(Path& p, int x0, int y0, int x1, int y1) {
  p.MoveTo(Point(x0, y0));
  p.LineTo(Point(x1, y0));
  p.LineTo(Point(x1, y1));
  p.LineTo(Point(x0, y1));
  p.ClosePath();
}

TEST(Contour, RelativeOperationsAndMatrix) {
  Contour c;
  c.RMoveTo(0, 0);
  c.RLineTo(0, 0);
  EXPECT_EQ(c.ItemCount(), 0);
  EXPECT_EQ(c.closed, 1);

  const double m[4] = {2, 0, 0, 2};
  Contour t;
  t.SetMatrix(m);
  t.RMoveTo(3, -5);
  EXPECT_TRUE(SameItems(ItemsOf(t), {{6, -10, kItemMove}}));
  EXPECT_EQ(t.currentX, 3);
  EXPECT_EQ(t.currentY, -5);
  t.RLineTo(1, 0);
  t.ClosePath();
  EXPECT_TRUE(
      SameItems(ItemsOf(t), {{6, -10, kItemMove}, {8, -10, kItemLine}, {6, -10, kItemClose}}));
  t.ClosePath();  // already closed: nothing
  EXPECT_EQ(t.ItemCount(), 3);
  EXPECT_EQ(t.minX, 6);
  EXPECT_EQ(t.maxX, 8);
  // A curve opens a subpath and stores its three points.
  t.RRCurveTo(1, 1, 1, 1, 1, 1);
  EXPECT_EQ(t.closed, 0);
  EXPECT_EQ(t.startX, 4);
  EXPECT_EQ(t.ItemCount(), 6);
  EXPECT_EQ(t.Items()[5].x, 14);
  EXPECT_EQ(t.Items()[5].kind, kItemCurve);
}

TEST(Contour, SideBearingAdvanceAndCopy) {
  const double m[4] = {0.5, 0, 0, 0.5};
  Contour c;
  c.SetMatrix(m);
  c.SetSideBearingWidth(3, 0, 500, 0);
  EXPECT_EQ(c.sideBearingX, 2);  // 1.5 rounds away from zero
  EXPECT_EQ(c.advanceX, 250);
  c.SetSideBearingWidth(9, 0, 900, 0);  // the first advance stays
  EXPECT_EQ(c.advanceX, 250);
  EXPECT_EQ(c.AdvanceX(), 250);
  Contour plain;
  plain.SetCurrentPoint(-4, 0);
  plain.RLineTo(10, 3);
  EXPECT_EQ(plain.AdvanceX(), 10);
  Contour copy(plain);
  EXPECT_TRUE(SameItems(ItemsOf(copy), ItemsOf(plain)));
  EXPECT_EQ(copy.maxX, plain.maxX);
  EXPECT_EQ(copy.IsRectangle(), 0);
  EXPECT_EQ(copy.IsValid(), 1);
}

TEST(Contour, DrawWalksItemsWithTheOffset) {
  Contour c;
  c.RMoveTo(1, 1);
  c.RLineTo(4, 0);
  c.ClosePath();
  RecordingGDC dc(50, 50);
  EXPECT_EQ(c.Draw(Point(10, 20), dc), -1);
  std::vector<RecordingGDC::Run> want = {{true, 11, 21, 4}, {true, 15, 21, -4}};
  EXPECT_EQ(dc.runs, want);
  dc.Reset();
  Matrix m(1, 0, 0, 1, 2, 3);  // scaled by 0.001 first: items 1000 units apart
  Contour big;
  big.RMoveTo(1000, 1000);
  big.RLineTo(3000, 0);
  big.DrawTransformed(Point(0, 0), dc, m);
  std::vector<RecordingGDC::Run> want2 = {{true, 3, 4, 3}};
  EXPECT_EQ(dc.runs, want2);
}

std::vector<ContourItem> ItemsOf(const Path& p) {
  return std::vector<ContourItem>(p.Items(), p.Items() + p.ItemCount());
}

TEST(Path, BuildingFromOperators) {
  Path p;
  EXPECT_EQ(p.paintMode, Path::kNothing);
  EXPECT_EQ(p.fillRule, Path::kEvenOdd);
  p.MoveTo(Point(9, 9));
  p.MoveTo(Point(0, 0));  // only the last of several moves stays
  p.LineTo(Point(5, 0));
  p.CurveTo(Point(6, 0), Point(7, 1), Point(7, 2));
  EXPECT_EQ(p.current, Point(7, 2));
  p.ClosePath();
  p.ClosePath();  // already closed: nothing
  // After a close a new segment begins where the closed subpath began.
  p.LineTo(Point(3, 3));
  EXPECT_TRUE(SameItems(ItemsOf(p), {{0, 0, kItemMove},
                                     {5, 0, kItemLine},
                                     {6, 0, kItemCurve},
                                     {7, 1, kItemCurve},
                                     {7, 2, kItemCurve},
                                     {0, 0, kItemClose},
                                     {0, 0, kItemMove},
                                     {3, 3, kItemLine}}));
  Path q;
  q.ClosePath();  // nothing without a subpath
  EXPECT_EQ(q.ItemCount(), 0);
  q.LineTo(Point(2, 2));  // a first segment starts from the origin
  EXPECT_TRUE(SameItems(ItemsOf(q), {{0, 0, kItemMove}, {2, 2, kItemLine}}));
}

TEST(Path, RectangleThroughAMatrix) {
  Path p;
  p.MoveTo(Point(50, 50));
  p.Rectangle(Rect{1, 2, 3, 4}, Matrix(0.5, 0, 0, -1, 10, 100));
  // Corners (1,6), (4,6), (4,2), (1,2) mapped and rounded half away from zero.
  EXPECT_TRUE(SameItems(ItemsOf(p), {{50, 50, kItemMove},
                                     {11, 94, kItemMove},
                                     {12, 94, kItemLine},
                                     {12, 98, kItemLine},
                                     {11, 98, kItemLine},
                                     {11, 94, kItemClose}}));
  EXPECT_EQ(p.current, Point(50, 50));
  EXPECT_EQ(p.IsRectangle(), 0);  // no path built here counts as a rectangle
  p.LineTo(Point(20, 20));        // from the rectangle's first corner
  const std::vector<ContourItem> items = ItemsOf(p);
  EXPECT_TRUE(SameItems(std::vector<ContourItem>(items.end() - 2, items.end()),
                        {{11, 94, kItemMove}, {20, 20, kItemLine}}));
}

// A path keeps its points in one list of twelve bytes each: a page of very
// many small shapes costs what its points take, not an object per subpath.
TEST(Path, PointsAreKeptCompactly) {
  MemoryMeter meter;
  Path p;
  const int kRects = 20000;
  for (int i = 0; i < kRects; ++i) {
    const int x = (i * 7) % 500, y = (i * 13) % 700;
    AddSquare(p, x, y, x + 2, y + 2);
  }
  ASSERT_EQ(p.ItemCount(), 5 * kRects);
  const double perPoint = double(meter.Peak()) / p.ItemCount();
  EXPECT_LE(perPoint, 2.5 * sizeof(ContourItem));  // with the slack of a growing list
  EXPECT_EQ(sizeof(ContourItem), 12u);
}

// A path stops at its cap with one warning and keeps what it has; drawing it
// still works.
TEST(Path, PointCapIsReportedOnce) {
  WarningCollector collected;
  Path p;
  for (int i = 0; i <= Path::kMaxPoints / 5; ++i) AddSquare(p, i % 50, 2, i % 50 + 2, 4);
  EXPECT_TRUE(p.Capped());
  EXPECT_LE(p.ItemCount(), Path::kMaxPoints);
  EXPECT_GT(p.ItemCount(), Path::kMaxPoints - 5);
  p.LineTo(Point(1, 1));
  EXPECT_EQ(collected.Count(), 1u);
  EXPECT_TRUE(collected.Has(WarningCode::kRegionCap));
  Path small;
  AddSquare(small, 0, 0, 4, 4);
  EXPECT_FALSE(small.Capped());
  EXPECT_EQ(collected.Count(), 1u);
}

TEST(Path, BoundsSkipEmptyContoursAndLoneMoves) {
  Path p;
  Point min(9, 9), max(9, 9);
  p.GetBounds(min, max);
  EXPECT_EQ(min, Point(0, 0));
  EXPECT_EQ(max, Point(0, 0));
  p.MoveTo(Point(100, 100));
  p.MoveTo(Point(-3, 4));
  p.GetBounds(min, max);
  EXPECT_EQ(max, Point(0, 0));
  p.LineTo(Point(7, -2));
  p.GetBounds(min, max);
  EXPECT_EQ(min, Point(-3, -2));
  EXPECT_EQ(max, Point(7, 4));
}

class FillCounter : public RecordingGDC {
 public:
  FillCounter() : RecordingGDC(100, 100) {}
  int BeginFill() override {
    ++begins;
    return -1;
  }
  int EndFill() override {
    ++ends;
    return -1;
  }
  int begins = 0, ends = 0;
};

TEST(Path, FillingNothing) {
  Path empty;
  FillCounter dc;
  EXPECT_EQ(empty.Fill(Point(0, 0), dc), -1);
  EXPECT_EQ(dc.begins, 1);
  EXPECT_EQ(dc.ends, 1);
  EXPECT_TRUE(dc.runs.empty());
  Path moves;
  moves.MoveTo(Point(3, 3));
  moves.MoveTo(Point(8, 1));
  moves.Fill(Point(0, 0), dc);
  EXPECT_TRUE(dc.runs.empty());
}

TEST(Path, ClosedHorizontalSegmentIsOneRun) {
  Path p;
  p.MoveTo(Point(2, 5));
  p.LineTo(Point(9, 5));
  p.ClosePath();
  FillCounter dc;
  p.Fill(Point(0, 0), dc);
  std::vector<RecordingGDC::Run> want = {{true, 2, 5, 7}};
  EXPECT_EQ(dc.runs, want);
}

// Each row runs from the leftmost pixel of the edge that enters the shape to
// the rightmost pixel of the edge that leaves it.
TEST(Path, TriangleFill) {
  Path p;
  p.MoveTo(Point(1, 1));
  p.LineTo(Point(9, 3));
  p.LineTo(Point(3, 8));
  p.ClosePath();
  p.fillRule = Path::kNonZero;
  EXPECT_EQ(Join(FillMask(p, 11, 10)),
            "...........\n"
            "...........\n"
            ".########..\n"
            ".########..\n"
            ".#######...\n"
            "..#####....\n"
            "..####.....\n"
            "..###......\n"
            "...........\n"
            "...........\n");
}

TEST(Path, OverlapUnderBothRules) {
  for (int rule : {Path::kNonZero, Path::kEvenOdd}) {
    Path p;
    AddSquare(p, 1, 1, 7, 7);
    AddSquare(p, 4, 4, 10, 10);
    p.fillRule = rule;
    auto mask = FillMask(p, 12, 12);
    EXPECT_EQ(mask[2][2], '#');
    EXPECT_EQ(mask[8][8], '#');
    EXPECT_EQ(mask[5][5], rule == Path::kNonZero ? '#' : '.') << "rule " << rule;
    EXPECT_EQ(mask[2][8], '.');
  }
}

TEST(Path, HoleDrawnTheOtherWay) {
  for (int rule : {Path::kNonZero, Path::kEvenOdd}) {
    Path p;
    AddSquare(p, 1, 1, 11, 11);
    // Inner square counter-clockwise.
    p.MoveTo(Point(4, 4));
    p.LineTo(Point(4, 8));
    p.LineTo(Point(8, 8));
    p.LineTo(Point(8, 4));
    p.ClosePath();
    p.fillRule = rule;
    auto mask = FillMask(p, 13, 13);
    EXPECT_EQ(mask[6][6], '.') << "rule " << rule;
    EXPECT_EQ(mask[2][6], '#');
  }
}

TEST(Path, PaintModes) {
  Canvas c(12, 12);
  WindowGDC dc(c.dc(), Point(12, 12));
  Path p;
  p.MoveTo(Point(2, 2));
  p.LineTo(Point(9, 2));
  p.LineTo(Point(9, 9));
  p.paintMode = Path::kNothing;
  EXPECT_EQ(p.Draw(Point(0, 0), dc), -1);
  EXPECT_TRUE(c.Inked().empty());
  p.paintMode = 17;
  EXPECT_EQ(p.Draw(Point(0, 0), dc), -1);
  EXPECT_TRUE(c.Inked().empty());
  // Fill then stroke: the fill closes the subpath for itself only; the
  // stroke draws the two segments, not the closing diagonal.
  DeviceColor red(RGB(255, 0, 0));
  dc.SetFillColor(red);
  p.paintMode = Path::kFillStroke;
  EXPECT_EQ(p.Draw(Point(0, 0), dc), 1);
  EXPECT_EQ(c.At(9, 5), RGB(0, 0, 0));
  EXPECT_NE(c.At(5, 5), RGB(0, 0, 0));  // on the diagonal the fill closes along
  EXPECT_EQ(c.At(7, 4), RGB(255, 0, 0));
  EXPECT_EQ(p.ItemCount(), 3);
  EXPECT_EQ(p.Clone(), nullptr);
  EXPECT_EQ(p.IsValid(), -1);
}

TEST(Path, HostileGeometryDoesNotHang) {
  Path p;
  p.MoveTo(Point(INT_MIN, INT_MIN));
  p.LineTo(Point(INT_MAX, INT_MIN));
  p.CurveTo(Point(INT_MAX, INT_MAX), Point(INT_MIN, INT_MAX), Point(0, 5));
  p.Rectangle(Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, Matrix(1e300, 0, 0, -1e300, 0, 0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  p.Rectangle(Rect{0, 0, 5, 5}, Matrix(nan, nan, nan, nan, nan, nan));
  p.fillRule = Path::kNonZero;
  Canvas c(30, 30);
  WindowGDC dc(c.dc(), Point(30, 30));
  DeviceColor black(RGB(0, 0, 0));
  dc.SetFillColor(black);
  p.paintMode = Path::kFillStroke;
  p.Draw(Point(INT_MAX, INT_MIN), dc);
  p.Draw(Point(0, 0), dc);
  Point min, max;
  p.GetBounds(min, max);
  EXPECT_LE(max.x, kDeviceCoordLimit);
  EXPECT_GE(min.y, -kDeviceCoordLimit);
}

}  // namespace
