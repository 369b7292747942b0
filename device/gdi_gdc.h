// A drawing device over a platform device context: the platform's pens,
// brushes, rectangle fills, pixels and clip regions. Still abstract; the window
// and page devices build on it and share the layer of protected helpers below
// (dashed runs, the fill pen, the current point only while attached).
#pragma once

#include <cstdint>

#include "device/gdc.h"
#include "device/stroke_outline.h"
#include "foundation/stack.h"

// The saved platform clip regions of a device; a null entry means "no clip
// region". The stack owns its regions.
using ClipRegionStack = Stack<HRGN>;

class GdiGDC : public GDC {
 public:
  GdiGDC();
  ~GdiGDC() override;

  int Attach(HDC dc, const Point& size) override;
  HDC Detach() override;
  int IsAttached() override;
  DeviceColor* NewColor() override;
  ImageRenderer* NewImage() override;
  PixelMap* NewPixelMap(int width, int height) override;
  int SelectFillBrush() override;
  int SetStrokeColor(const DeviceColor& color) override;
  int SetFillColor(const DeviceColor& color) override;
  int GetStrokeColor(DeviceColor& out) override;
  int GetFillColor(DeviceColor& out) override;
  COLORREF StrokeColorRef() override;
  COLORREF FillColorRef() override;
  int Clear() override;
  int FillRect(const Rect& r) override;
  int PlotPoint(const Point& p) override;
  int GetPixelColor(const Point& p, DeviceColor& out) override;
  COLORREF GetPixel(int x, int y) override;
  int InvertRect(const Point& position, const Point& size) override;
  int DrawFocusRect(const Point& position, const Point& size) override;
  int ClipRect(const Point& position, const Point& size, int mode) override;
  int IntersectClip(const Rect& r) override;
  int ClipPath(Path& path, int rule) override;
  int ResetClip() override;
  int SaveClip() override;
  int RestoreClip() override;

  // The pen width a line width gives: rounded, at least 1, at most the
  // coordinate limit.
  static int PenWidth(double lineWidth);

  // A line of a pen at least StrokesAsOutlines wide is the filled outline of
  // the pen's path: round ends, dashed on from where the pattern stands.
  int LineBy(const Point& delta) override;

 protected:
  // Makes the fill brush when it is dirty; -1, or 0 when the platform refuses.
  int MakeFillBrush();
  // Selects `pen` as the device's created pen (the old one selected out and
  // deleted); 0 when pen is null.
  int UsePen(HPEN pen);

  // --- The layer shared by the window and page devices. ---
  int SharedAttach(HDC dc, const Point& size);
  int SharedSelectStrokePen();
  void SharedMoveTo(const Point& p);
  void SharedMoveBy(const Point& delta);
  int SharedBeginFill();
  int SharedEndFill();
  int SharedClear();
  void SharedSetCurrentPoint(const Point& p);
  void SharedMoveCurrentPointBy(const Point& delta);
  void SkipDashPixels(std::int64_t pixels) override;
  // True when runs ignore the dash pattern (fills, or no pattern).
  bool RunsAreSolid();
  // Draws a run of n pixels through the dash walk: every pen-down piece goes
  // to piece(from, to) along the run's axis (to excluded). Pixels outside
  // [lo, hi) are counted but not drawn. Answers the last piece's result, or
  // `none` when nothing was drawn.
  template <typename Piece>
  int DashedRun(std::int64_t p, int n, std::int64_t lo, std::int64_t hi, int none, Piece&& piece) {
    const LineStyle& st = GetLineStyle();
    return dash_.Walk(st.DashValues(), st.DashCount(), st.DashPeriod(), p, n > 0 ? 1 : -1,
                      n > 0 ? static_cast<std::int64_t>(n) : -static_cast<std::int64_t>(n), lo, hi,
                      none, piece);
  }
  // A platform line from (x0, y0) to (x1, y1), the end pixel not set.
  int PlatformLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);

  HPEN createdPen_ = nullptr;
  HPEN previousPen_ = nullptr;
  HBRUSH createdBrush_ = nullptr;
  HBRUSH previousBrush_ = nullptr;
  std::int16_t penSelected_ = 0;
  std::int16_t brushSelected_ = 0;
  ClipRegionStack clipRegions_;
  COLORREF fillColor_ = 0x00FFFFFF;
  COLORREF strokeColor_ = 0;

  // Shared layer state.
  DashWalk dash_;
  DashCursor outlineDash_;  // the dash walk of lines drawn as outlines
  std::int16_t solidRuns_ = 0;
  int bitsPerPixel_ = 0;

 private:
  void ReleasePen();
  void ReleaseBrush();
};
