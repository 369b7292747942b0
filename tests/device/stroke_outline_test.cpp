// Wide lines drawn as the filled outline of what they cover: where they lie
// (pixel centres within half the width of the centre line), their caps,
// joins and dashes, the clip, and a cost that follows the area covered.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device/page_gdc.h"
#include "device/stroke_outline.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "tests/device/canvas.h"

namespace {

struct Box {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;  // inclusive
  bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.x0 << ".." << b.x1 << "] x [" << b.y0 << ".." << b.y1 << "]";
}

Box InkBox(const Canvas& c) {
  Box b;
  for (const auto& [x, y] : c.Inked()) {
    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
  }
  return b;
}

// Strokes a polyline on a page device with the given width, cap and join.
void Stroke(PageGDC& dc, const std::vector<Point>& pts, double width, int cap, int join,
            bool close = false) {
  Path* p = dc.NewPath();
  p->MoveTo(pts[0]);
  for (size_t i = 1; i < pts.size(); ++i) p->LineTo(pts[i]);
  if (close) p->ClosePath();
  DeviceColor black(RGB(0, 0, 0));
  dc.SetStrokeColor(black);
  dc.SetLineWidth(width);
  dc.SetLineCap(cap);
  dc.SetLineJoin(join);
  p->paintMode = Path::kStroke;
  p->Draw(Point(0, 0), dc);
  delete p;
}

constexpr int kButt = 0, kRound = 1, kSquare = 2;
constexpr int kMiter = 0, kRoundJoin = 1, kBevel = 2;

// A horizontal line covers the rows whose centres lie within half its width
// of the centre line: at y 500 a 6 pixel line covers rows 497 to 502, as
// other renderers put it; the caps end it at, round or half a width beyond
// its ends.
TEST(StrokeOutline, WideLinesCoverWhatOtherRenderersCover) {
  struct Case {
    double width;
    int cap;
    Box want;
  };
  const Case cases[] = {
      {6, kButt, {100, 497, 299, 502}},   {2, kButt, {100, 499, 299, 500}},
      {12, kButt, {100, 494, 299, 505}},  {6, kSquare, {97, 497, 302, 502}},
      {40, kRound, {80, 480, 319, 519}},  {300, kButt, {100, 350, 299, 649}},
      {401, kSquare, {0, 300, 500, 700}},
  };
  for (const Case& c : cases) {
    Canvas canvas(800, 1000);
    PageGDC dc(canvas.dc(), Point(800, 1000));
    Stroke(dc, {Point(100, 500), Point(300, 500)}, c.width, c.cap, kMiter);
    Box want = c.want;
    want.x0 = std::max(want.x0, 0);
    EXPECT_EQ(InkBox(canvas), want) << "width " << c.width << " cap " << c.cap;
  }
}

// Joins: a miter fills the corner, a bevel cuts it, a round join lies in
// between; past the miter limit a miter is a bevel.
TEST(StrokeOutline, JoinsShapeTheCorner) {
  struct Case {
    int join;
    double miterLimit;
    bool cornerInked, nearCornerInked;
  };
  const Case cases[] = {{kMiter, 10, true, true},
                        {kBevel, 10, false, false},
                        {kRoundJoin, 10, false, true},
                        {kMiter, 1.2, false, false}};
  for (const Case& c : cases) {
    Canvas canvas(200, 200);
    PageGDC dc(canvas.dc(), Point(200, 200));
    dc.SetMiterLimit(c.miterLimit);
    // Right along y 100, then down along x 150: the outer corner is (170, 80).
    Stroke(dc, {Point(50, 100), Point(150, 100), Point(150, 190)}, 40, kButt, c.join);
    EXPECT_EQ(canvas.At(169, 80) == RGB(0, 0, 0), c.cornerInked) << c.join << " " << c.miterLimit;
    EXPECT_EQ(canvas.At(160, 86) == RGB(0, 0, 0), c.nearCornerInked)
        << c.join << " " << c.miterLimit;
    EXPECT_EQ(canvas.At(150, 100), RGB(0, 0, 0));
  }
}

// A closed rectangle's frame has its corners joined, not capped.
TEST(StrokeOutline, ClosedFrameIsJoinedAllRound) {
  Canvas canvas(300, 300);
  PageGDC dc(canvas.dc(), Point(300, 300));
  Stroke(dc, {Point(50, 50), Point(250, 50), Point(250, 250), Point(50, 250)}, 40, kButt, kMiter,
         true);
  EXPECT_EQ(InkBox(canvas), (Box{30, 30, 269, 269}));
  EXPECT_EQ(canvas.At(31, 31), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(268, 268), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(150, 150), RGB(255, 255, 255));
}

// Dashes of a wide line are pieces of the outline, each with its caps; the
// pattern restarts with every subpath.
TEST(StrokeOutline, DashesAreCappedPieces) {
  Canvas canvas(200, 60);
  PageGDC dc(canvas.dc(), Point(200, 60));
  IntVector dash;
  dash.Push(20);
  dash.Push(10);
  dc.SetDash(dash, 0);
  Stroke(dc, {Point(10, 30), Point(190, 30)}, 8, kButt, kMiter);
  std::string row;
  for (int x = 0; x < 200; ++x) row += canvas.At(x, 30) == RGB(0, 0, 0) ? '#' : '.';
  std::string want(200, '.');
  for (int x = 10; x < 190; ++x) want[x] = (x - 10) % 30 < 20 ? '#' : '.';
  EXPECT_EQ(row, want);
}

// The stroke is cut by the device's clip: a wide line seen through a small
// square shows only inside it.
TEST(StrokeOutline, WideStrokesStayInsideTheClip) {
  SettingOverride clipMode(SectionQuality, KeyGDCClipMode, SettingValue::OfInteger(1));
  SettingOverride optimMode(SectionQuality, KeyGDCOptimMode, SettingValue::OfInteger(1));
  {
    Canvas canvas(200, 200);
    PageGDC dc(canvas.dc(), Point(200, 200));
    Path* clip = dc.NewPath();
    clip->MoveTo(Point(80, 80));
    clip->LineTo(Point(120, 90));
    clip->LineTo(Point(120, 120));
    clip->LineTo(Point(80, 120));
    clip->ClosePath();
    dc.ClipPath(*clip, 1);
    delete clip;
    Stroke(dc, {Point(0, 100), Point(200, 100)}, 100, kButt, kMiter);
    for (const auto& [x, y] : canvas.Inked()) {
      ASSERT_TRUE(x >= 80 && x < 120 && y >= 80 && y < 120) << x << "," << y;
    }
    EXPECT_EQ(canvas.At(100, 110), RGB(0, 0, 0));
  }
}

// A page device that counts the pixels of the runs it is asked to draw.
class CountingPageGDC : public PageGDC {
 public:
  CountingPageGDC(HDC dc, const Point& size) : PageGDC(dc, size) {}
  int HorizontalRun(int n) override {
    pixels += n < 0 ? -static_cast<std::int64_t>(n) : n;
    ++runs;
    return PageGDC::HorizontalRun(n);
  }
  int VerticalRun(int n) override {
    pixels += n < 0 ? -static_cast<std::int64_t>(n) : n;
    ++runs;
    return PageGDC::VerticalRun(n);
  }
  std::int64_t pixels = 0, runs = 0;
};

// A thick diagonal costs what it covers: the pixels drawn are its area (a
// pen drawn along every step of the line would cost its length times the
// square of its width), the runs one per row.
TEST(StrokeOutline, ThickDiagonalCostsItsArea) {
  for (double width : {50.0, 100.0, 200.0, 400.0}) {
    Canvas canvas(1200, 1200);
    CountingPageGDC dc(canvas.dc(), Point(1200, 1200));
    Path* p = dc.NewPath();
    p->MoveTo(Point(300, 300));
    p->LineTo(Point(900, 900));
    DeviceColor black(RGB(0, 0, 0));
    dc.SetStrokeColor(black);
    dc.SetLineWidth(width);
    p->paintMode = Path::kStroke;
    p->Draw(Point(0, 0), dc);
    delete p;
    const double area = width * 600 * std::sqrt(2.0);
    EXPECT_NEAR(double(dc.pixels), area, 0.02 * area) << width;
    EXPECT_EQ(dc.pixels, static_cast<std::int64_t>(canvas.Inked().size())) << width;
    EXPECT_LE(dc.runs, 600 + std::int64_t(width)) << width;
  }
}

// Lines drawn straight on the device with a wide pen are outlines too, with
// round ends; widths far beyond the surface and hostile coordinates cost what
// the surface shows.
TEST(StrokeOutline, DeviceLinesWithWidePens) {
  Canvas canvas(100, 100);
  CountingPageGDC dc(canvas.dc(), Point(100, 100));
  DeviceColor black(RGB(0, 0, 0));
  dc.SetStrokeColor(black);
  dc.SetLineWidth(10);
  dc.MoveTo(Point(20, 50));
  dc.LineTo(Point(80, 50));
  EXPECT_EQ(InkBox(canvas), (Box{15, 45, 84, 54}));
  EXPECT_EQ(dc.GetCurrentPoint(), Point(80, 50));
  dc.SetLineWidth(1e9);
  dc.MoveTo(Point(INT_MIN, INT_MIN));
  dc.LineTo(Point(INT_MAX, INT_MAX));
  IntVector dash;
  dash.Push(1);
  dash.Push(1);
  dc.SetDash(dash, 0);
  dc.SetLineWidth(300);
  dc.MoveTo(Point(-16000000, 50));
  dc.LineTo(Point(16000000, 60));
  EXPECT_LE(dc.pixels, 4 * 100 * 100);
}

}  // namespace
