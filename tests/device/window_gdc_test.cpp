// The window device and the GDI device beneath it, drawing into a memory bitmap.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device/device_math.h"
#include "device/path.h"
#include "device/window_gdc.h"
#include "tests/device/canvas.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Takes the dash lengths as a plain list, on and off in turn, and the phase last, so that a
// pattern of 3 on and 2 off reads as {3, 2} in the tests.
void SetDash(GDC& dc, std::vector<int> values, int phase = 0) {
  IntVector v;
  for (int x : values) v.Push(x);
  dc.SetDash(v, phase);
}

// Keeps only the inked pixels of row y, so ink on another row does not show up in a comparison
// made through it.
Pixels Row(const Canvas& c, int y) {
  Pixels s;
  for (auto& p : c.Inked())
    if (p.second == y) s.insert(p);
  return s;
}

// Builds the expected pixels of one row. The result is a set, so neither the order of xs nor a
// repeated value matters.
Pixels Xs(int y, std::vector<int> xs) {
  Pixels s;
  for (int x : xs) s.insert({x, y});
  return s;
}

TEST(WindowGdc, LineByFourByTwoOnTheBitmap) {
  Canvas c(10, 5);
  WindowGDC dc(c.dc(), Point(10, 5));
  dc.MoveTo(Point(0, 0));
  EXPECT_EQ(dc.LineBy(Point(4, 2)), -1);
  // The line takes one pixel per x step and rises half a row each time, with halves going up: 0,
  // 0.5, 1, 1.5 become rows 0, 1, 1, 2. The end point (4, 2) is not drawn, though it becomes the
  // current point, so a line that follows does not ink the shared pixel twice.
  EXPECT_EQ(c.Inked(), (Pixels{{0, 0}, {1, 1}, {2, 1}, {3, 2}}));
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));  // a new device strokes black
  EXPECT_EQ(dc.GetCurrentPoint(), Point(4, 2));
}

TEST(WindowGdc, DashPatternContinuesAcrossLines) {
  Canvas c(30, 3);
  WindowGDC dc(c.dc(), Point(30, 3));
  SetDash(dc, {3, 2});
  dc.MoveTo(Point(0, 1));
  dc.LineTo(Point(9, 1));
  // The line covers x 0 to 8: three on, two off, three on, and the ninth pixel is the first of the
  // next gap.
  EXPECT_EQ(Row(c, 1), Xs(1, {0, 1, 2, 5, 6, 7}));
  dc.LineTo(Point(19, 1));
  // The second line starts nine pixels into a pattern of five, at the last pixel of a gap. So x 9
  // stays white and the next dash begins at 10.
  EXPECT_EQ(Row(c, 1), Xs(1, {0, 1, 2, 5, 6, 7, 10, 11, 12, 15, 16, 17}));
  // MoveTo starts the pattern again.
  c.Fill(RGB(255, 255, 255));
  dc.MoveTo(Point(9, 1));
  dc.LineTo(Point(14, 1));
  // A restarted pattern inks 9, 10 and 11. Had it gone on from x 19, four pixels into its period,
  // the first pixel would be a gap and 10, 11 and 12 would be inked.
  EXPECT_EQ(Row(c, 1), Xs(1, {9, 10, 11}));
}

TEST(WindowGdc, DashedDiagonalFollowsThePatternAlongItsRuns) {
  Canvas c(12, 12);
  WindowGDC dc(c.dc(), Point(12, 12));
  SetDash(dc, {2, 1});
  dc.MoveTo(Point(0, 0));
  dc.LineTo(Point(9, 9));
  // Each diagonal step uses up one unit of the pattern, whatever its geometric length: of steps 0
  // to 8, those with step % 3 == 2 fall in the gap.
  EXPECT_EQ(c.Inked(), (Pixels{{0, 0}, {1, 1}, {3, 3}, {4, 4}, {6, 6}, {7, 7}}));
}

TEST(WindowGdc, FillRunsAreSolidInTheFillColour) {
  Canvas c(20, 5);
  WindowGDC dc(c.dc(), Point(20, 5));
  // The dash and the width of 5 are set to show that a fill run obeys neither: the run below must
  // come out unbroken and one row high.
  SetDash(dc, {1, 1});
  dc.SetLineWidth(5);
  DeviceColor red(RGB(255, 0, 0)), blue(RGB(0, 0, 255));
  dc.SetFillColor(red);
  dc.SetStrokeColor(blue);
  EXPECT_EQ(dc.BeginFill(), -1);
  dc.MoveTo(Point(2, 2));
  dc.HorizontalRun(10);
  EXPECT_EQ(dc.EndFill(), -1);
  // Ten pixels from x 2 end at x 11, and comparing all ink, not just row 2, proves that no
  // neighbouring row was touched.
  EXPECT_EQ(c.Inked(), Xs(2, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(c.At(5, 2), RGB(255, 0, 0));
  // After the fill the stroke pen is made again.
  dc.MoveTo(Point(0, 0));
  dc.SetLineWidth(1);
  dc.LineTo(Point(3, 0));
  // The 1 on, 1 off dash is still set, so the pixel checked is the first of the line, which is
  // always on.
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
}

TEST(WindowGdc, ZeroRunDrawsNothing) {
  Canvas c(5, 5);
  WindowGDC dc(c.dc(), Point(5, 5));
  dc.MoveTo(Point(2, 2));
  // A run of length 0 counts as success, -1, and leaves the current point where it was.
  EXPECT_EQ(dc.HorizontalRun(0), -1);
  EXPECT_EQ(dc.VerticalRun(0), -1);
  EXPECT_TRUE(c.Inked().empty());
  EXPECT_EQ(dc.GetCurrentPoint(), Point(2, 2));
}

TEST(WindowGdc, NullContextMustBeDetachedFirst) {
  Canvas c(5, 5);
  WindowGDC dc(nullptr, Point(5, 5));
  EXPECT_EQ(dc.IsAttached(), 0);
  // A device built on a null context reports itself unattached but still refuses Attach. One call
  // to Detach, which hands back the null, is needed before it accepts a context.
  EXPECT_EQ(dc.Attach(c.dc(), Point(5, 5)), 0);
  EXPECT_EQ(dc.Detach(), nullptr);
  EXPECT_EQ(dc.Attach(c.dc(), Point(5, 5)), -1);
  EXPECT_EQ(dc.IsAttached(), 1);
  EXPECT_EQ(dc.Attach(c.dc(), Point(5, 5)), 0);  // twice without Detach
  EXPECT_EQ(dc.Detach(), c.dc());
  EXPECT_EQ(dc.Detach(), nullptr);
}

TEST(WindowGdc, DetachedDeviceRefusesAndStaysPut) {
  WindowGDC dc(nullptr, Point(5, 5));
  dc.Detach();
  DeviceColor red(RGB(255, 0, 0));
  // A refused setter must leave the colours at their defaults, black for stroking and white for
  // filling, which the next lines read back.
  EXPECT_EQ(dc.SetStrokeColor(red), 0);
  EXPECT_EQ(dc.SetFillColor(red), 0);
  EXPECT_EQ(dc.StrokeColorRef(), RGB(0, 0, 0));
  EXPECT_EQ(dc.FillColorRef(), RGB(255, 255, 255));
  DeviceColor out;
  EXPECT_EQ(dc.GetFillColor(out), -1);  // reading works detached
  EXPECT_EQ(out.ColorRef(), RGB(255, 255, 255));
  dc.MoveTo(Point(3, 3));
  // MoveTo is ignored while detached, so the point stays at the origin.
  EXPECT_EQ(dc.GetCurrentPoint(), Point(0, 0));
  EXPECT_EQ(dc.FillRect(Rect{0, 0, 2, 2}), 0);
  EXPECT_EQ(dc.Clear(), 0);
  EXPECT_EQ(dc.BeginFill(), 0);
  EXPECT_EQ(dc.EndFill(), 0);
  EXPECT_EQ(dc.SaveClip(), 0);
  EXPECT_EQ(dc.RestoreClip(), 0);
  EXPECT_EQ(dc.ClipRect(Point(0, 0), Point(2, 2), 5), 0);
  EXPECT_EQ(dc.IntersectClip(Rect{0, 0, 2, 2}), 0);
  EXPECT_EQ(dc.GetPixelColor(Point(0, 0), out), 0);
}

TEST(WindowGdc, NewDeviceFillsWhite) {
  Canvas c(6, 4, RGB(10, 20, 30));
  WindowGDC dc(c.dc(), Point(6, 4));
  EXPECT_EQ(dc.FillRect(Rect{1, 1, 3, 2}), -1);
  // Inked is given the background colour and returns the pixels that differ from it. The rectangle
  // is origin and size: {1, 1, 3, 2} covers x 1 to 3 and y 1 to 2.
  EXPECT_EQ(c.Inked(RGB(10, 20, 30)), (Pixels{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
  EXPECT_EQ(c.At(2, 2), RGB(255, 255, 255));
  DeviceColor green(RGB(0, 255, 0));
  dc.SetFillColor(green);
  EXPECT_EQ(dc.Clear(), -1);
  // Clear paints the whole surface in the current fill colour, so no pixel may differ from green.
  EXPECT_TRUE(c.Inked(RGB(0, 255, 0)).empty());
}

TEST(WindowGdc, ClipSaveRestoreAndRectangles) {
  Canvas c(10, 10);
  WindowGDC dc(c.dc(), Point(10, 10));
  DeviceColor black(RGB(0, 0, 0));
  dc.SetFillColor(black);
  EXPECT_EQ(dc.RestoreClip(), 0);  // nothing saved
  // Saving without a clip region and restoring leaves no clip region.
  EXPECT_EQ(dc.SaveClip(), -1);
  EXPECT_EQ(dc.ClipRect(Point(0, 0), Point(2, 2), 5), 1);
  EXPECT_EQ(dc.RestoreClip(), 1);
  // GetClipRgn copies into a region that must already exist, hence the empty one. It returns 0
  // when the context has no clip region and 1 when it has one.
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(c.dc(), probe), 0);
  // A negative size clips to the rectangle that extends left and up.
  EXPECT_EQ(dc.ClipRect(Point(6, 6), Point(-3, -2), 5), 1);
  dc.FillRect(Rect{0, 0, 10, 10});
  EXPECT_EQ(c.Inked(), (Pixels{{3, 4}, {4, 4}, {5, 4}, {3, 5}, {4, 5}, {5, 5}}));
  // Nested saves come back in order.
  EXPECT_EQ(dc.SaveClip(), -1);
  // Mode 5 replaces the clip. The current clip starts at (3, 4), so an intersection with this 1 x
  // 1 square at the origin would be empty, while the box read back below is one pixel wide.
  EXPECT_EQ(dc.ClipRect(Point(0, 0), Point(1, 1), 5), 1);
  EXPECT_EQ(dc.SaveClip(), -1);
  EXPECT_EQ(dc.ResetClip(), 1);
  EXPECT_EQ(dc.RestoreClip(), 1);
  RECT box;
  EXPECT_EQ(GetClipRgn(c.dc(), probe), 1);
  GetRgnBox(probe, &box);
  EXPECT_EQ(box.right - box.left, 1);
  EXPECT_EQ(dc.RestoreClip(), 1);
  EXPECT_EQ(GetClipRgn(c.dc(), probe), 1);
  GetRgnBox(probe, &box);
  // The outer save is back: x 3 to 5 and y 4 to 5, with the right and bottom edges of the box
  // exclusive, so bottom is 6.
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.bottom, 6);
  DeleteObject(probe);
  EXPECT_EQ(dc.ClipRect(Point(0, 0), Point(1, 1), 0), 0);  // unknown mode
  EXPECT_EQ(dc.ClipRect(Point(0, 0), Point(1, 1), 6), 0);
}

// A device that shows the regions it has saved.
class SavedRegions : public WindowGDC {
 public:
  using WindowGDC::WindowGDC;
  // Copies the handles, not the regions, so the list can be kept after the device is gone. A null
  // entry marks a save made while no clip region was set.
  std::vector<HRGN> Saved() {
    return std::vector<HRGN>(clipRegions_.Items(), clipRegions_.Items() + clipRegions_.Count());
  }
};

// Destroying a device deletes every saved region, also those saved below a
// "no clip" entry.
TEST(WindowGdc, DestructionDeletesEverySavedRegion) {
  Canvas c(10, 10);
  // Declared outside the inner block because the handles are examined after the device's
  // destructor has run.
  std::vector<HRGN> saved;
  {
    SavedRegions dc(c.dc(), Point(10, 10));
    dc.ClipRect(Point(0, 0), Point(5, 5), 5);
    dc.SaveClip();  // a region
    dc.ResetClip();
    dc.SaveClip();  // no clip region
    dc.ClipRect(Point(1, 1), Point(2, 2), 5);
    dc.SaveClip();  // a region
    saved = dc.Saved();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_NE(saved[0], nullptr);
    EXPECT_EQ(saved[1], nullptr);
    EXPECT_EQ(GetObjectType(saved[0]), OBJ_REGION);
  }
  // GetObjectType returns 0 for a handle that no longer names a GDI object. The entry above the
  // null one is checked as well, so a cleanup that stops at the null fails in either direction.
  EXPECT_EQ(GetObjectType(saved[0]), 0u);
  EXPECT_EQ(GetObjectType(saved[2]), 0u);
}

TEST(WindowGdc, CombiningClipModesStartFromTheSurface) {
  struct Case {
    int mode;
    int inked;  // pixels filled by a full-surface fill
  };
  // Surface 4 x 4 = 16 pixels, rectangle 2 x 2 = 4 pixels.
  const Case cases[] = {{1, 4}, {2, 16}, {3, 12}, {4, 12}};
  for (const Case& k : cases) {
    Canvas c(4, 4);
    WindowGDC dc(c.dc(), Point(4, 4));
    DeviceColor black(RGB(0, 0, 0));
    dc.SetFillColor(black);
    // With no clip set, the rectangle is combined with the whole surface: mode 1 keeps the 4
    // shared pixels, mode 2 the union of 16, and modes 3 and 4 both leave 16 - 4 = 12 because the
    // rectangle lies inside the surface.
    EXPECT_EQ(dc.ClipRect(Point(1, 1), Point(2, 2), k.mode), 1);
    dc.FillRect(Rect{0, 0, 4, 4});
    EXPECT_EQ(static_cast<int>(c.Inked().size()), k.inked) << "mode " << k.mode;
  }
}

TEST(WindowGdc, ClipPathNarrowsToTheBoundingBox) {
  Canvas c(10, 10);
  WindowGDC dc(c.dc(), Point(10, 10));
  Path path;
  path.MoveTo(Point(2, 2));
  path.LineTo(Point(6, 3));
  path.LineTo(Point(4, 7));
  EXPECT_EQ(dc.ClipPath(path, 1), 1);
  DeviceColor black(RGB(0, 0, 0));
  dc.SetFillColor(black);
  dc.FillRect(Rect{0, 0, 10, 10});
  // The triangle spans x 2 to 6 and y 2 to 7, and the whole 4 x 5 box is filled, not just the
  // triangle.
  EXPECT_EQ(c.Inked().size(), 4u * 5u);
  EXPECT_EQ(dc.ClipState(), -1);
  EXPECT_EQ(dc.ClassifyRect(0, 0, 100, 100, 0), 1);
  // The point lies outside both the surface and the clip box and the answer is still -1, so
  // visibility on this device is not a test against either.
  EXPECT_EQ(dc.IsPointVisible(-5, -5), -1);
}

TEST(WindowGdc, PixelsAndInversion) {
  Canvas c(6, 6);
  WindowGDC dc(c.dc(), Point(6, 6));
  EXPECT_EQ(dc.SetPixel(1, 1, RGB(1, 2, 3)), -1);
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(1, 2, 3));
  EXPECT_EQ(dc.SetPixel(60, 1, RGB(1, 2, 3)), 0);
  EXPECT_EQ(dc.GetPixel(60, 1), CLR_INVALID);
  DeviceColor out;
  EXPECT_EQ(dc.GetPixelColor(Point(1, 1), out), -1);
  EXPECT_EQ(out.ColorRef(), RGB(1, 2, 3));
  EXPECT_EQ(dc.GetPixelColor(Point(-1, 1), out), 0);
  // Inverting twice, and drawing a focus rectangle twice, must restore each pixel; the checksum
  // compares the whole bitmap at once.
  const std::uint64_t before = c.Checksum();
  EXPECT_EQ(dc.InvertRect(Point(0, 0), Point(4, 3)), -1);
  EXPECT_EQ(c.At(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(dc.InvertRect(Point(0, 0), Point(4, 3)), -1);
  EXPECT_EQ(c.Checksum(), before);
  EXPECT_EQ(dc.DrawFocusRect(Point(0, 0), Point(6, 6)), -1);
  EXPECT_NE(c.Checksum(), before);
  dc.DrawFocusRect(Point(0, 0), Point(6, 6));
  EXPECT_EQ(c.Checksum(), before);
}

TEST(WindowGdc, LineStyleOperations) {
  // No context is needed here: the line style belongs to the device object, and its setters work
  // without one.
  WindowGDC dc(nullptr, Point(1, 1));
  dc.SetLineCap(2);
  dc.SetLineJoin(1);
  dc.SetMiterLimit(3.5);
  dc.SetLineWidth(2.5);
  EXPECT_EQ(dc.GetLineCap(), 2);
  EXPECT_EQ(dc.GetLineJoin(), 1);
  EXPECT_EQ(dc.GetMiterLimit(), 3.5);
  EXPECT_EQ(dc.GetLineWidth(), 2.5);
  SetDash(dc, {4, 1}, 1);
  // Two lengths and a phase were given, and the stored vector counts three entries.
  EXPECT_EQ(dc.GetLineStyle().dash.Count(), 3);
  LineStyle* copy = dc.CloneLineStyle();
  ASSERT_NE(copy, nullptr);
  WindowGDC other(nullptr, Point(1, 1));
  other.SetLineStyle(*copy);
  EXPECT_EQ(other.GetLineWidth(), 2.5);
  EXPECT_EQ(other.GetLineStyle().dash.Count(), 3);
  delete copy;
  // Pen widths are whole pixels, at least 1 and at most kDeviceCoordLimit. Negative widths and NaN
  // give 1.
  EXPECT_EQ(GdiGDC::PenWidth(2.5), 3);
  EXPECT_EQ(GdiGDC::PenWidth(0.2), 1);
  EXPECT_EQ(GdiGDC::PenWidth(-7), 1);
  EXPECT_EQ(GdiGDC::PenWidth(1e300), kDeviceCoordLimit);
  EXPECT_EQ(GdiGDC::PenWidth(300), 300);  // no cap: wide lines are outlines
  EXPECT_EQ(GdiGDC::PenWidth(std::numeric_limits<double>::quiet_NaN()), 1);
}

TEST(WindowGdc, ThickLinesAndHostileGeometry) {
  Canvas c(40, 40);
  WindowGDC dc(c.dc(), Point(40, 40));
  dc.SetLineWidth(5);
  dc.MoveTo(Point(5, 20));
  dc.LineTo(Point(35, 20));
  EXPECT_EQ(c.At(20, 20), RGB(0, 0, 0));
  EXPECT_EQ(c.At(20, 22), RGB(0, 0, 0));
  // Row 22 is still within the 5 pixel pen around y 20 and row 24 is beyond it.
  EXPECT_EQ(c.At(20, 24), RGB(255, 255, 255));
  // Huge and dashed lines stay cheap and draw only what shows.
  SetDash(dc, {1, 1});
  dc.SetLineWidth(1e9);
  // The distance between these ends does not fit in an int, and a dash of 1 on, 1 off walked pixel
  // by pixel along it would take about four billion steps.
  dc.MoveTo(Point(INT_MIN, INT_MIN));
  dc.LineTo(Point(INT_MAX, INT_MAX));
  dc.LineTo(Point(INT_MIN, 7));
  dc.HorizontalRun(INT_MAX);
  dc.VerticalRun(INT_MIN);
  dc.FillRect(Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  // Corner plus size is twice INT_MAX here, so the far edge cannot be formed in int arithmetic.
  dc.DrawFocusRect(Point(INT_MAX, INT_MAX), Point(INT_MAX, INT_MAX));
  dc.InvertRect(Point(INT_MIN, 3), Point(INT_MAX, 2));
  dc.ClipRect(Point(INT_MAX, INT_MAX), Point(INT_MIN, INT_MIN), 1);
  dc.IntersectClip(Rect{INT_MAX, 0, INT_MAX, 5});
  // No pixels are compared for the huge shapes; the test passes by getting here without a crash or
  // a hang.
  SUCCEED();
}

}  // namespace
