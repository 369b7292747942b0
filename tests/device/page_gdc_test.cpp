// The page device: its clip chain of regions, region-filled paths, clipped
// runs, forward-differenced curves and rectangle classification.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device/page_gdc.h"
#include "device/region.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "tests/device/canvas.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Region clipping is on while an instance lives (both settings 1).
class RegionClipping {
 public:
  // The effect lasts as long as these members do, so a test must keep the object as a named local.
  // An unnamed temporary would be gone at the end of its statement, and the clips after it would
  // fall back to bounding boxes.
  SettingOverride clip_{SectionQuality, KeyGDCClipMode, SettingValue::OfInteger(1)};
  SettingOverride optim_{SectionQuality, KeyGDCOptimMode, SettingValue::OfInteger(1)};
};

// The caller owns the returned path and must delete it. The list must hold at least one point,
// since pts[0] is read unchecked. The path comes from the device's own NewPath because a plain
// Path clips only by its box.
Path* Polygon(GDC& dc, const std::vector<std::pair<int, int>>& pts) {
  Path* p = dc.NewPath();
  p->MoveTo(Point(pts[0].first, pts[0].second));
  for (size_t i = 1; i < pts.size(); ++i) p->LineTo(Point(pts[i].first, pts[i].second));
  p->ClosePath();
  return p;
}

// Pixels count by their centres, so x1 and y1 are exclusive: a box from 0,0 to 2,2 fills columns
// 0..1 and rows 0..1, four pixels in all.
Path* Box(GDC& dc, int x0, int y0, int x1, int y1) {
  return Polygon(dc, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Clips the device to a polygon (the device takes the region over).
int Clip(GDC& dc, const std::vector<std::pair<int, int>>& pts, int rule = 1) {
  Path* p = Polygon(dc, pts);
  // In these tests -1 means the path became a region clip, 1 that only the bounding box was
  // narrowed, and 0 that the device has no HDC. The path can be deleted straight after because the
  // region no longer belongs to it.
  int r = dc.ClipPath(*p, rule);
  delete p;
  return r;
}

int ChainLength(PageGDC& dc) {
  int n = 0;
  for (Region* r = dc.ClipChain(); r != nullptr; r = r->next) ++n;
  return n;
}

// The Rect is x, y, width and height, not two corners.
void Fill(PageGDC& dc, COLORREF c, const Rect& r) {
  DeviceColor color(c);
  dc.SetFillColor(color);
  dc.FillRect(r);
}

// An override without a value stands for a missing setting. The clip then adds no region, so the
// state stays -1, and ClassifyRect answers 1 even for a rectangle reaching far past the narrowed
// box.
TEST(PageGdc, WithoutTheSettingsClipPathsOnlyNarrowTheBox) {
  SettingOverride clip(SectionQuality, KeyGDCClipMode);
  SettingOverride optim(SectionQuality, KeyGDCOptimMode);
  Canvas c(20, 20);
  PageGDC dc(c.dc(), Point(20, 20));
  EXPECT_EQ(dc.ClipMode(), 0);
  EXPECT_EQ(Clip(dc, {{2, 2}, {12, 2}, {2, 10}}), 1);
  EXPECT_EQ(dc.ClipState(), -1);
  EXPECT_EQ(dc.ClassifyRect(-100, -100, 100, 100, 0), 1);
  Fill(dc, RGB(0, 0, 0), Rect{0, 0, 20, 20});
  EXPECT_EQ(c.Inked().size(), 10u * 8u);  // the triangle's bounding box
}

// ClipMode reports its own setting as 1 here, yet the clip still goes by the box. A caller
// therefore can't tell from ClipMode alone whether regions are in use.
TEST(PageGdc, OneSettingAloneIsNotEnough) {
  SettingOverride optim(SectionQuality, KeyGDCOptimMode);
  SettingOverride clip(SectionQuality, KeyGDCClipMode, SettingValue::OfInteger(1));
  Canvas c(20, 20);
  PageGDC dc(c.dc(), Point(20, 20));
  EXPECT_EQ(dc.ClipMode(), 1);
  EXPECT_EQ(Clip(dc, {{2, 2}, {12, 2}, {2, 10}}), 1);
  EXPECT_EQ(dc.ClipState(), -1);
}

// State 0 means that everything is clipped away, as opposed to -1 for no region clip and 1 for a
// region in force. Reaching it still counts as a successful ClipPath, hence the -1.
TEST(PageGdc, ClipOutsideTheDeviceLeavesNothing) {
  RegionClipping on;
  Canvas c(20, 20);
  PageGDC dc(c.dc(), Point(20, 20));
  EXPECT_EQ(dc.SaveClip(), -1);
  EXPECT_EQ(Clip(dc, {{100, 100}, {120, 100}, {110, 130}}), -1);
  EXPECT_EQ(dc.ClipState(), 0);
  DeviceColor black(RGB(0, 0, 0));
  dc.SetFillColor(black);
  // A fully clipped FillRect answers 0 while a fully clipped LineTo answers -1, so the two results
  // can't be read the same way.
  EXPECT_EQ(dc.FillRect(Rect{0, 0, 20, 20}), 0);
  EXPECT_EQ(dc.SetPixel(5, 5, RGB(0, 0, 0)), 0);
  EXPECT_EQ(dc.IsPointVisible(5, 5), 0);
  EXPECT_EQ(dc.ClassifyRect(0, 0, 5, 5, 0), -1);
  dc.MoveTo(Point(0, 3));
  EXPECT_EQ(dc.LineTo(Point(19, 3)), -1);  // clipped away counts as done
  EXPECT_TRUE(c.Inked().empty());
  EXPECT_EQ(dc.RestoreClip(), 1);
  EXPECT_EQ(dc.ClipState(), -1);
  EXPECT_EQ(dc.FillRect(Rect{0, 0, 2, 2}), -1);
  EXPECT_EQ(c.Inked().size(), 4u);
  EXPECT_EQ(dc.RestoreClip(), 0);  // nothing saved any more
}

TEST(PageGdc, SaveClipRestoreEmptiesTheChain) {
  RegionClipping on;
  Canvas c(20, 20);
  PageGDC dc(c.dc(), Point(20, 20));
  // The save is made before any clip exists, so the matching restore must go back to no region at
  // all, not to an empty region, which would block all drawing.
  EXPECT_EQ(dc.SaveClip(), -1);
  EXPECT_EQ(Clip(dc, {{2, 2}, {12, 2}, {2, 10}}), -1);
  EXPECT_EQ(dc.ClipState(), 1);
  EXPECT_EQ(ChainLength(dc), 1);
  EXPECT_EQ(dc.RestoreClip(), 1);
  EXPECT_EQ(dc.ClipState(), -1);
  EXPECT_EQ(ChainLength(dc), 0);
}

TEST(PageGdc, NestedClipsRestoreInOrder) {
  RegionClipping on;
  Canvas c(30, 30);
  PageGDC dc(c.dc(), Point(30, 30));
  dc.SaveClip();
  Clip(dc, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});
  // Keeping the pointer lets the test check below that the restore brings back the very same
  // region object and not an equal copy.
  Region* first = dc.ClipChain();
  dc.SaveClip();
  Clip(dc, {{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  EXPECT_EQ(ChainLength(dc), 2);
  // The squares overlap only in 10..19 both ways. (15,15) lies in both, (5,5) only in the older
  // one and (25,25) only in the newer one, so a check against a single region would get one of
  // these points wrong.
  EXPECT_EQ(dc.IsPointVisible(15, 15), 1);
  EXPECT_EQ(dc.IsPointVisible(5, 5), 0);
  EXPECT_EQ(dc.IsPointVisible(25, 25), 0);
  EXPECT_EQ(dc.RestoreClip(), 1);
  EXPECT_EQ(ChainLength(dc), 1);
  EXPECT_EQ(dc.ClipChain(), first);
  EXPECT_EQ(dc.IsPointVisible(5, 5), 1);
  EXPECT_EQ(dc.ClipState(), 1);
  EXPECT_EQ(dc.RestoreClip(), 1);
  EXPECT_EQ(ChainLength(dc), 0);
  EXPECT_EQ(dc.ClipState(), -1);
}

TEST(PageGdc, FillsAreCutByTheClip) {
  RegionClipping on;
  Canvas c(12, 12);
  PageGDC dc(c.dc(), Point(12, 12));
  Clip(dc, {{2, 2}, {9, 2}, {9, 9}, {2, 9}});
  Fill(dc, RGB(0, 0, 0), Rect{0, 0, 6, 12});
  // The clip takes the pixels whose centres it holds: columns 2..5, rows 2..8.
  Pixels want;
  for (int y = 2; y <= 8; ++y)
    for (int x = 2; x <= 5; ++x) want.insert({x, y});
  EXPECT_EQ(c.Inked(), want);
  // Clear fills everything but keeps the clip chain.
  DeviceColor white(RGB(255, 255, 255));
  dc.SetFillColor(white);
  EXPECT_EQ(dc.Clear(), -1);
  EXPECT_EQ(dc.ClipState(), 1);
}

// No clipping settings are made here, as filling from a region doesn't depend on them. At row y
// the triangle spans 5 - (y + 0.5) / 2 to 5 + (y + 0.5) / 2. Row 0 gives 4.75..5.25, which holds
// no pixel centre, so it stays blank; row 7 gives 1.25..8.75, which holds the centres of columns
// 1..8.
TEST(PageGdc, PathFillFromTheRegion) {
  Canvas c(12, 10);
  PageGDC dc(c.dc(), Point(12, 10));
  Path* p = Polygon(dc, {{5, 0}, {9, 8}, {1, 8}});
  p->paintMode = Path::kFill;
  p->fillRule = Path::kNonZero;
  DeviceColor black(RGB(0, 0, 0));
  dc.SetFillColor(black);
  EXPECT_EQ(p->Draw(Point(0, 0), dc), -1);
  std::vector<std::string> want = {
      "............", "....##......", "....##......", "...####.....", "...####.....",
      "..######....", "..######....", ".########...", "............", "............",
  };
  EXPECT_EQ(c.Mask(), want);
  delete p;
}

// IsPointVisible and SetPixel must agree on each point, though they report success differently: 1
// for visible, -1 for a pixel that was set.
TEST(PageGdc, VisiblePixelsAreThoseSetPixelSets) {
  RegionClipping on;
  Canvas c(12, 10);
  PageGDC dc(c.dc(), Point(12, 10));
  Clip(dc, {{5, 0}, {9, 8}, {1, 8}});
  EXPECT_EQ(dc.IsPointVisible(5, 0), 0);  // the apex: its centre lies outside
  EXPECT_EQ(dc.IsPointVisible(5, 4), 1);
  EXPECT_EQ(dc.SetPixel(5, 0, RGB(0, 0, 0)), 0);
  EXPECT_EQ(dc.SetPixel(5, 4, RGB(0, 0, 0)), -1);
  EXPECT_EQ(dc.SetPixel(0, 0, RGB(0, 0, 0)), 0);
  EXPECT_EQ(c.Inked(), (Pixels{{5, 4}}));
}

TEST(PageGdc, SetPixelRespectsOlderClips) {
  RegionClipping on;
  Canvas c(20, 20);
  PageGDC dc(c.dc(), Point(20, 20));
  Clip(dc, {{0, 0}, {8, 0}, {8, 20}, {0, 20}});
  // The newer clip is the wider one and holds (12,5). Only the older clip, which ends at column 7,
  // rejects that point, so SetPixel has to ask more than the latest region.
  Clip(dc, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});
  EXPECT_EQ(dc.SetPixel(12, 5, RGB(0, 0, 0)), 0);
  EXPECT_EQ(dc.SetPixel(4, 5, RGB(0, 0, 0)), -1);
}

TEST(PageGdc, ClassifyRect) {
  RegionClipping on;
  Canvas c(40, 40);
  PageGDC dc(c.dc(), Point(40, 40));
  EXPECT_EQ(dc.ClassifyRect(0, 0, 5, 5, 0), 1);  // no clip of its own
  // Two bands with a one-row gap at row 10.
  Path* p = dc.NewPath();
  // Both bands go into one path, so the clip is a single region whose rows are not contiguous. A
  // rectangle inside its bounding box may therefore still be partly or wholly outside the region.
  p->MoveTo(Point(0, 0));
  p->LineTo(Point(30, 0));
  p->LineTo(Point(30, 9));
  p->LineTo(Point(0, 9));
  p->ClosePath();
  p->MoveTo(Point(0, 11));
  p->LineTo(Point(30, 11));
  p->LineTo(Point(30, 30));
  p->LineTo(Point(0, 30));
  p->ClosePath();
  dc.ClipPath(*p, 1);
  delete p;
  // With flag 0 the answer is 1 for wholly inside, 0 for partly inside and -1 for wholly outside.
  // With flag 1 a rectangle that is wholly inside may also answer 0, since that only says it can't
  // be skipped.
  struct Case {
    int x1, y1, x2, y2, flag, want;
  };
  const Case cases[] = {
      {2, 2, 8, 8, 1, 0},       // inside the clip box, caller only asks whether to skip
      {2, 2, 8, 8, 0, 1},       // inside one run on every row
      {8, 8, 2, 2, 0, 1},       // corners in any order
      {25, 2, 35, 5, 0, 0},     // crosses the right edge
      {32, 2, 38, 5, 0, -1},    // right of the clip box
      {2, 8, 8, 12, 0, 0},      // row 10 (two rows below the first) is outside
      {2, 10, 8, 10, 0, -1},    // the gap row alone
      {2, 25, 8, 35, 0, 0},     // reaches below the clip
      {-5, -5, -1, -1, 0, -1},  // above and left
  };
  for (const Case& k : cases) {
    EXPECT_EQ(dc.ClassifyRect(k.x1, k.y1, k.x2, k.y2, k.flag), k.want)
        << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2 << " flag " << k.flag;
  }
  // A huge rectangle costs only the rows of the clip.
  const std::int64_t before = dc.RowsClassified();
  // The height of this rectangle doesn't fit in an int, so its rows have to be cut to the clip
  // before they are counted or walked. The second call is narrow but just as tall, so being cheap
  // in width alone is not enough.
  EXPECT_EQ(dc.ClassifyRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0), 0);
  EXPECT_EQ(dc.ClassifyRect(1, INT_MIN, 2, INT_MAX, 0), 0);
  EXPECT_LE(dc.RowsClassified() - before, 2 * 40);  // the device has 40 rows
}

// The count is the sum of the absolute x and y parts of the three steps, divided by 15, truncated
// and held to 3..32. The sums 44, 60, 479 and 480 give 2 (raised to 3), 4, 31 and 32. In the last
// case the sum is beyond int range and must still end at 32.
TEST(PageGdc, CurveSegmentCounts) {
  struct Case {
    Point d1, d2, d3;
    int want;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}, {0, 0}, 3},
      {{10, 10}, {10, 0}, {0, 14}, 3},
      {{15, 15}, {15, 0}, {0, 15}, 4},
      {{100, 100}, {100, 100}, {79, 0}, 31},
      {{100, -100}, {-100, 100}, {0, -80}, 32},
      {{INT_MAX, INT_MIN}, {INT_MAX, 0}, {0, 0}, 32},
  };
  for (const Case& k : cases) EXPECT_EQ(PageGDC::CurveSegments(k.d1, k.d2, k.d3), k.want);
}

// Records the lines the page device's curves are cut into.
class CurveRecorder : public PageGDC {
 public:
  explicit CurveRecorder(HDC dc) : PageGDC(dc, Point(400, 400)) {}
  // The curve code reaches LineTo through the virtual call, so each piece is seen here. Passing it
  // on to the base class keeps the current point moving, which the tests check afterwards.
  int LineTo(const Point& p) override {
    points.push_back(p);
    return PageGDC::LineTo(p);
  }
  std::vector<Point> points;
};

TEST(PageGdc, ForwardDifferencedCurves) {
  Canvas c(400, 400);
  {
    CurveRecorder dc(c.dc());
    dc.MoveTo(Point(7, 9));
    // A curve of no length still gets the minimum of three lines, all ending where it starts.
    EXPECT_EQ(dc.BezierBy(Point(0, 0), Point(0, 0), Point(0, 0)), -1);
    EXPECT_EQ(dc.points, (std::vector<Point>{{7, 9}, {7, 9}, {7, 9}}));
    EXPECT_EQ(dc.GetCurrentPoint(), Point(7, 9));
  }
  {
    // n = (30 + 60 + 90 + 0 + 0 + 60) / 15 = 16 lines.
    CurveRecorder dc(c.dc());
    // Each step is relative to the point before it, so the control points are (40,240), (130,240)
    // and (130,300).
    const Point p0(10, 300), d1(30, -60), d2(90, 0), d3(0, 60);
    dc.MoveTo(p0);
    dc.BezierBy(d1, d2, d3);
    const long long n = 16, big = n * n * n;
    std::vector<Point> want;
    for (long long i = 1; i < n; ++i) {
      // This is the cubic at t = i / n, with its coefficients scaled by n cubed to stay in
      // integers. For x at i = 8 the sum is 291840; adding 2048 and dividing by 4096 gives 71, so
      // x is 81. Division truncates toward zero, so for y the exact offset -45 becomes -44.5 and
      // then -44, giving 256. The device must match this rounding exactly.
      auto at = [&](long long a, long long b, long long c3) {
        long long a3 = a - 2 * b + c3, a2 = 3 * n * (b - a), a1 = 3 * n * n * a;
        return (a3 * i * i * i + a2 * i * i + a1 * i + big / 2) / big;
      };
      want.push_back(Point(static_cast<int>(p0.x + at(d1.x, d2.x, d3.x)),
                           static_cast<int>(p0.y + at(d1.y, d2.y, d3.y))));
    }
    // The end point is the plain sum of the steps and not a result of the formula, so no rounding
    // can leave a gap before the next segment.
    want.push_back(Point(130, 300));
    EXPECT_EQ(dc.points, want);
    EXPECT_EQ(dc.GetCurrentPoint(), Point(130, 300));
  }
}

TEST(PageGdc, ClippedRunsSetEveryVisiblePixelInBothDirections) {
  RegionClipping on;
  for (int dir : {1, -1}) {
    Canvas c(20, 20);
    // A clip of two column ranges.
    PageGDC two(c.dc(), Point(20, 20));
    // Two subpaths side by side give each row two separate runs, so one horizontal run has to be
    // drawn in two pieces with columns 8..10 left blank.
    Path* p = two.NewPath();
    p->MoveTo(Point(4, 0));
    p->LineTo(Point(8, 0));
    p->LineTo(Point(8, 19));
    p->LineTo(Point(4, 19));
    p->ClosePath();
    p->MoveTo(Point(11, 0));
    p->LineTo(Point(14, 0));
    p->LineTo(Point(14, 19));
    p->LineTo(Point(11, 19));
    p->ClosePath();
    two.ClipPath(*p, 1);
    delete p;
    two.MoveTo(Point(dir > 0 ? 0 : 19, 5));
    two.HorizontalRun(dir * 19);
    // Column 6 lies inside the first column range, so the vertical run is limited by the clip's
    // rows alone.
    two.MoveTo(Point(6, dir > 0 ? 0 : 19));
    two.VerticalRun(dir * 19);
    Pixels want;
    for (int x = 4; x <= 7; ++x) want.insert({x, 5});
    for (int x = 11; x <= 13; ++x) want.insert({x, 5});
    // The clip holds rows 0..18; the run excludes its far end, y = 0 upward.
    for (int y = dir < 0 ? 1 : 0; y <= 18; ++y) want.insert({6, y});
    EXPECT_EQ(c.Inked(), want) << "direction " << dir;
  }
}

TEST(PageGdc, DashedRunsUnderAClip) {
  RegionClipping on;
  Canvas c(30, 5);
  PageGDC dc(c.dc(), Point(30, 5));
  IntVector pattern;
  pattern.Push(3);
  pattern.Push(2);
  dc.SetDash(pattern, 0);
  Clip(dc, {{6, 0}, {29, 0}, {29, 4}, {6, 4}});
  // The dash pattern counts from the line's start at x = 0, not from the clip's edge. Three on and
  // two off inks 0..2, 5..7, 10..12 and 15..17, and the clip at 6 cuts that to the columns below.
  // Restarting the pattern at the edge would ink 8 as well.
  dc.MoveTo(Point(0, 2));
  dc.LineTo(Point(20, 2));
  Pixels want;
  for (int x : {6, 7, 10, 11, 12, 15, 16, 17}) want.insert({x, 2});
  EXPECT_EQ(c.Inked(), want);
}

TEST(PageGdc, FillRectUnderAClipAndOffsets) {
  RegionClipping on;
  Canvas c(10, 10);
  PageGDC dc(c.dc(), Point(10, 10));
  Clip(dc, {{0, 0}, {4, 0}, {4, 9}, {0, 9}});
  Fill(dc, RGB(0, 0, 0), Rect{-100, 3, 200, 2});
  Pixels want;
  for (int y = 3; y <= 4; ++y)
    for (int x = 0; x <= 3; ++x) want.insert({x, y});
  EXPECT_EQ(c.Inked(), want);
  // The current point moves to x and y + height of the rectangle as given, 3 + 2 = 5, whatever the
  // clip cut away.
  EXPECT_EQ(dc.GetCurrentPoint(), Point(-100, 5));
}

TEST(PageGdc, PathOffsetMovesTheFill) {
  Canvas c(10, 10);
  PageGDC dc(c.dc(), Point(10, 10));
  Path* p = Box(dc, 0, 0, 2, 2);
  p->paintMode = Path::kFill;
  DeviceColor black(RGB(0, 0, 0));
  dc.SetFillColor(black);
  p->Draw(Point(5, 6), dc);
  Pixels want;
  for (int y = 6; y <= 7; ++y)
    for (int x = 5; x <= 6; ++x) want.insert({x, y});
  EXPECT_EQ(c.Inked(), want);
  delete p;
}

TEST(PageGdc, LargeOffsetsStillReachTheDevice) {
  Canvas c(10, 10);
  PageGDC dc(c.dc(), Point(10, 10));
  // The box lies wholly above the device until the offset moves it to rows 5..6. Cutting the path
  // to the device before applying the offset would leave nothing to fill.
  Path* p = Box(dc, 0, -500, 2, -498);
  p->paintMode = Path::kFill;
  DeviceColor black(RGB(0, 0, 0));
  dc.SetFillColor(black);
  p->Draw(Point(5, 505), dc);
  EXPECT_EQ(c.Inked().size(), 4u);
  EXPECT_EQ(c.At(6, 6), RGB(0, 0, 0));
  delete p;
}

TEST(PageGdc, ClipTakesTheRegionOfAnEarlierFill) {
  RegionClipping on;
  Canvas c(10, 10);
  PageGDC dc(c.dc(), Point(10, 10));
  Path* p = Box(dc, 1, 1, 5, 5);
  p->paintMode = Path::kFill;
  p->fillRule = Path::kEvenOdd;
  DeviceColor black(RGB(0, 0, 0));
  dc.SetFillColor(black);
  p->Draw(Point(0, 0), dc);
  // The fill has already built the region, so this returns that one. ClipPath then hands it over
  // as it is, and the rule 1 passed there has no effect on it.
  Region* cached = p->BuildRegion(3);
  EXPECT_EQ(dc.ClipPath(*p, 1), -1);
  EXPECT_EQ(dc.ClipChain(), cached);
  EXPECT_EQ(cached->winding, 0);         // built with the fill's rule
  // The old region is still alive in the device, so the new one can't have the same address and
  // comparing pointers is a sound test.
  EXPECT_NE(p->BuildRegion(3), cached);  // the path builds a new one
  delete p;                              // the device keeps its region
  EXPECT_EQ(dc.IsPointVisible(3, 3), 1);
}

TEST(PageGdc, DetachedAndPlainPaths) {
  RegionClipping on;
  Canvas c(10, 10);
  PageGDC dc(c.dc(), Point(10, 10));
  Path plain;  // not made by the page device: its box clips
  plain.MoveTo(Point(1, 1));
  plain.LineTo(Point(5, 1));
  plain.LineTo(Point(1, 5));
  EXPECT_EQ(dc.ClipPath(plain, 1), 1);
  EXPECT_EQ(dc.ClipState(), -1);
  EXPECT_EQ(dc.Detach(), c.dc());
  // Paths can still be made after Detach, but clipping, saving, restoring and filling answer 0.
  Path* p = Box(dc, 0, 0, 3, 3);
  EXPECT_EQ(dc.ClipPath(*p, 1), 0);
  EXPECT_EQ(dc.SaveClip(), 0);
  EXPECT_EQ(dc.RestoreClip(), 0);
  EXPECT_EQ(dc.FillRect(Rect{0, 0, 3, 3}), 0);
  delete p;
}

TEST(PageGdc, HostileGeometryStaysBoundedAndQuiet) {
  // Nothing here may walk the coordinates: a run that did would take
  // minutes, and ctest's timeout stops it.
  RegionClipping on;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The sizes include an empty device, a negative one and one far taller than the canvas behind
  // it. There are no expectations in the loop: the test passes by finishing.
  for (Point size : {Point(64, 48), Point(0, 0), Point(1, 1000), Point(-5, -5)}) {
    Canvas c(64, 48);
    PageGDC dc(c.dc(), size);
    DeviceColor black(RGB(0, 0, 0));
    dc.SetFillColor(black);
    dc.SetLineWidth(nan);
    // A clip and a fill far taller and wider than the device, with curves.
    Path* clip = dc.NewPath();
    clip->MoveTo(Point(INT_MIN, INT_MIN));
    clip->LineTo(Point(INT_MAX, INT_MIN + 7));
    clip->CurveTo(Point(INT_MAX, INT_MAX), Point(INT_MIN, INT_MAX), Point(3, INT_MAX));
    clip->ClosePath();
    dc.SaveClip();
    dc.ClipPath(*clip, 0);
    delete clip;
    Path* p = dc.NewPath();
    p->Rectangle(Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, Matrix(inf, nan, -inf, 1e308, nan, 0));
    p->MoveTo(Point(-20000000, 5));
    p->CurveTo(Point(20000000, -20000000), Point(20000000, 20000000), Point(-20000000, 40));
    p->ClosePath();
    p->paintMode = Path::kFillStroke;
    p->fillRule = Path::kNonZero;
    // This offset is added to coordinates already at the int limits, where a plain int sum would
    // overflow. The second draw repeats the path without an offset.
    p->Draw(Point(INT_MAX, INT_MIN), dc);
    p->Draw(Point(0, 0), dc);
    dc.FillRect(Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    dc.MoveTo(Point(INT_MAX, 3));
    // INT_MIN has no positive counterpart in int, so a leftward run can't find its length by
    // simply negating the argument.
    dc.HorizontalRun(INT_MIN);
    dc.VerticalRun(INT_MAX);
    dc.BezierBy(Point(INT_MAX, INT_MAX), Point(INT_MIN, INT_MIN), Point(INT_MAX, 0));
    dc.ClassifyRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0);
    dc.IsPointVisible(INT_MIN, INT_MAX);
    dc.SetPixel(INT_MAX, INT_MIN, 0);
    dc.RestoreClip();
    delete p;
  }
}

}  // namespace
