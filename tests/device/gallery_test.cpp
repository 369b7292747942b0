// A small gallery of shapes drawn through the page device into a memory bitmap.
// The pictures are written under the build tree (test-pictures/) for a person to
// look at; the test compares them with stored checksums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "device/page_gdc.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "tests/device/canvas.h"
#include "tests/device/raster_support.h"

namespace {

// A circle of four cubic curves.
void AddCircle(Path* p, int cx, int cy, int r) {
  const int k = static_cast<int>(std::lround(r * 0.5523));
  p->MoveTo(Point(cx + r, cy));
  p->CurveTo(Point(cx + r, cy + k), Point(cx + k, cy + r), Point(cx, cy + r));
  p->CurveTo(Point(cx - k, cy + r), Point(cx - r, cy + k), Point(cx - r, cy));
  p->CurveTo(Point(cx - r, cy - k), Point(cx - k, cy - r), Point(cx, cy - r));
  p->CurveTo(Point(cx + k, cy - r), Point(cx + r, cy - k), Point(cx + r, cy));
  p->ClosePath();
}

// A five-pointed star drawn in one stroke, so that its centre winds twice.
void AddStar(Path* p, int cx, int cy, int r) {
  for (int i = 0; i < 5; ++i) {
    double a = -M_PI / 2 + i * 4 * M_PI / 5;
    Point q(cx + static_cast<int>(std::lround(r * std::cos(a))),
            cy + static_cast<int>(std::lround(r * std::sin(a))));
    if (i == 0)
      p->MoveTo(q);
    else
      p->LineTo(q);
  }
  p->ClosePath();
}

void SetFill(GDC& dc, COLORREF c) {
  DeviceColor color(c);
  dc.SetFillColor(color);
}

void SetStroke(GDC& dc, COLORREF c) {
  DeviceColor color(c);
  dc.SetStrokeColor(color);
}

void Paint(GDC& dc, Path* p, int mode, int rule) {
  p->paintMode = mode;
  p->fillRule = rule;
  p->Draw(Point(0, 0), dc);
  delete p;
}

TEST(Gallery, FillsStrokesAndDashes) {
  Canvas c(240, 120);
  PageGDC dc(c.dc(), Point(240, 120));
  // Stars under both rules.
  Path* p = dc.NewPath();
  AddStar(p, 40, 45, 36);
  SetFill(dc, RGB(200, 40, 40));
  Paint(dc, p, Path::kFill, Path::kNonZero);
  p = dc.NewPath();
  AddStar(p, 120, 45, 36);
  SetFill(dc, RGB(40, 40, 200));
  Paint(dc, p, Path::kFill, Path::kEvenOdd);
  // A ring: a circle with a hole, filled then stroked.
  p = dc.NewPath();
  AddCircle(p, 200, 45, 34);
  AddCircle(p, 200, 45, 18);
  SetFill(dc, RGB(60, 170, 60));
  SetStroke(dc, RGB(0, 0, 0));
  Paint(dc, p, Path::kFillStroke, Path::kEvenOdd);
  // Dashed strokes, thin and thick.
  IntVector dash;
  dash.Push(6);
  dash.Push(3);
  dc.SetDash(dash, 0);
  SetStroke(dc, RGB(0, 0, 0));
  dc.MoveTo(Point(10, 95));
  dc.LineTo(Point(230, 95));
  // A thick pen has round ends: longer gaps keep the dashes apart.
  dash.Clear();
  dash.Push(10);
  dash.Push(7);
  dc.SetDash(dash, 4);
  dc.SetLineWidth(3);
  SetStroke(dc, RGB(120, 0, 160));
  dc.MoveTo(Point(10, 110));
  dc.LineTo(Point(120, 102));
  dc.LineTo(Point(230, 112));
  ASSERT_TRUE(c.SavePng("device_gallery_fills"));
  EXPECT_EQ(c.Checksum(), 1988110076647951018ull);
}

TEST(Gallery, ClippedDrawing) {
  // Restored when the test ends, however it ends.
  RegionClipping on;
  {
    Canvas c(160, 120);
    PageGDC dc(c.dc(), Point(160, 120));
    // Stripes seen through a circle, then through a circle and a star.
    dc.SaveClip();
    Path* clip = dc.NewPath();
    AddCircle(clip, 50, 60, 45);
    dc.ClipPath(*clip, 1);
    delete clip;
    for (int y = 0; y < 120; y += 8) {
      SetFill(dc, y % 16 == 0 ? RGB(230, 120, 0) : RGB(0, 120, 200));
      dc.FillRect(Rect{0, y, 160, 8});
    }
    dc.RestoreClip();
    dc.SaveClip();
    clip = dc.NewPath();
    AddCircle(clip, 115, 60, 42);
    dc.ClipPath(*clip, 1);
    delete clip;
    clip = dc.NewPath();
    AddStar(clip, 115, 62, 50);
    dc.ClipPath(*clip, 0);
    delete clip;
    SetFill(dc, RGB(20, 140, 20));
    dc.FillRect(Rect{60, 0, 100, 120});
    SetStroke(dc, RGB(0, 0, 0));
    for (int x = 60; x < 160; x += 6) {
      dc.MoveTo(Point(x, 0));
      dc.LineTo(Point(x + 40, 120));
    }
    dc.RestoreClip();
    EXPECT_EQ(dc.ClipState(), -1);
    ASSERT_TRUE(c.SavePng("device_gallery_clips"));
    EXPECT_EQ(c.Checksum(), 3805146427582459991ull);
  }
}

}  // namespace
