// The drawing device: the one interface through which everything that paints
// reaches pixels. A device draws in integer device pixels (x to the right, y
// downwards) and keeps a current point, stroke and fill colours, a line style
// and a clip. Results: -1 done or true, 0 refused or false; a few clip
// operations answer 1 for success.
//
// GDC holds the device-independent algorithms (lines as runs, curves by
// halving, the line-style operations); GdiGDC draws on a platform device
// context; WindowGDC and PageGDC are the devices that exist.
#pragma once

#include <cstdint>

#include "device/device_color.h"
#include "device/line_style.h"
#include "foundation/geometry.h"
#include "foundation/vector.h"
#include "platform/win_gdi.h"

class Drawable;
class Path;
class PixelMap;
class ImageRenderer;

class GDC {
 public:
  GDC();
  virtual ~GDC();
  GDC(const GDC&) = delete;
  GDC& operator=(const GDC&) = delete;

  // --- The operations, in the order of the device's table. ---

  // Binds the device to a device context of the given size; 0 when it is
  // already bound.
  virtual int Attach(HDC dc, const Point& size) = 0;
  // Unbinds; answers the old device context, or null when not attached.
  virtual HDC Detach() = 0;
  // 1 while a device context is held, else 0.
  virtual int IsAttached() = 0;

  // Factories; the caller owns and deletes what they make, null when memory
  // runs out.
  virtual DeviceColor* NewColor() = 0;
  virtual ImageRenderer* NewImage() = 0;
  virtual Path* NewPath();
  virtual PixelMap* NewPixelMap(int width, int height);

  virtual int SelectStrokePen() = 0;
  virtual int SelectFillBrush() = 0;
  virtual int SetStrokeColor(const DeviceColor& color) = 0;
  virtual int SetFillColor(const DeviceColor& color) = 0;
  virtual int GetStrokeColor(DeviceColor& out) = 0;
  virtual int GetFillColor(DeviceColor& out) = 0;
  virtual COLORREF StrokeColorRef() = 0;
  virtual COLORREF FillColorRef() = 0;

  virtual void SetLineStyle(const LineStyle& style);
  virtual void SetDash(const IntVector& pattern, int phase);
  virtual void SetLineCap(int cap);
  virtual void SetLineJoin(int join);
  virtual void SetMiterLimit(double limit);
  virtual void SetLineWidth(double width);
  virtual LineStyle& GetLineStyle();
  virtual int GetLineCap();
  virtual int GetLineJoin();
  virtual double GetMiterLimit();
  virtual double GetLineWidth();
  virtual LineStyle* CloneLineStyle();

  virtual void MoveTo(const Point& p);
  virtual void MoveBy(const Point& delta);
  virtual const Point& GetCurrentPoint();
  virtual int BeginFill();
  virtual int EndFill();
  virtual int Clear() = 0;
  virtual int FillRect(const Rect& r) = 0;
  // Runs: |n| pixels from the current point along one axis (n < 0 goes left
  // or up), the pixel at current + n excluded; the current point then moves
  // by n.
  virtual int VerticalRun(int n);
  virtual int HorizontalRun(int n);
  virtual int Line(const Point& from, const Point& to);
  virtual int LineTo(const Point& p);
  virtual int LineBy(const Point& delta);
  virtual int PlotPoint(const Point& p) = 0;
  virtual int SetPixel(int x, int y, COLORREF color) = 0;
  virtual int GetPixelColor(const Point& p, DeviceColor& out) = 0;
  virtual COLORREF GetPixel(int x, int y) = 0;
  virtual int Bezier(const Point& p0, const Point& p1, const Point& p2, const Point& p3);
  virtual int BezierBy(const Point& d1, const Point& d2, const Point& d3);
  virtual int CurveTo(const Point& p1, const Point& p2, const Point& p3);
  virtual int InvertRect(const Point& position, const Point& size) = 0;
  virtual int DrawFocusRect(const Point& position, const Point& size) = 0;
  // Whether the rectangle with inclusive corners is visible: 1 entirely, 0
  // partly, -1 not at all.
  virtual int ClassifyRect(int x1, int y1, int x2, int y2, int flag);
  virtual int ClipRect(const Point& position, const Point& size, int mode) = 0;
  virtual int IntersectClip(const Rect& r) = 0;
  // rule: 1 nonzero winding, 0 even-odd.
  virtual int ClipPath(Path& path, int rule) = 0;
  virtual int ResetClip() = 0;
  virtual int SaveClip() = 0;
  virtual int RestoreClip() = 0;
  // -1 no clip of the device's own, 0 everything clipped away, 1 a clip that
  // leaves something.
  virtual int ClipState();
  virtual int IsPointVisible(int x, int y);
  virtual int Draw(const Point& offset, Drawable& d);
  virtual const Point& GetSize();
  virtual void SetCurrentPoint(const Point& p);
  virtual void MoveCurrentPointBy(const Point& delta);

  // --- Not in the table. ---

  // Lines at least this wide are drawn as the filled outline of what they
  // cover (narrower ones as runs of pixels): the cost of a line is then the
  // area it covers, whatever its width. The page device draws every line of
  // two pixels and more so, where it must match other renderers; other
  // devices keep the platform's pens for the widths a window draws with.
  static constexpr double kOutlineStrokeWidth = 1.5;
  static constexpr double kWindowOutlineStrokeWidth = 8.0;
  // Whether the line width asks for outlines.
  virtual bool StrokesAsOutlines();
  // Fills an outline (made by NewPath) with the nonzero rule in the stroke
  // colour, the fill colour left as it was. -1, or 0 when nothing could be
  // drawn.
  int FillInStrokeColor(Path& outline);

  // The device context the device draws on (null while detached).
  HDC GetDC() const { return dc_; }

 protected:
  // Counts pixels of the dash pattern that a line passes outside the surface
  // without drawing them (the devices that walk dashes override it).
  virtual void SkipDashPixels(std::int64_t pixels);
  // The rectangle within which drawing a run can change a pixel: the surface
  // widened by the pen width and a little more.
  void VisibleBox(std::int64_t* x0, std::int64_t* y0, std::int64_t* x1, std::int64_t* y1);
  // The half-open interval of pixel positions a run of n covers from p.
  static void RunSpan(std::int64_t p, std::int64_t n, std::int64_t* lo, std::int64_t* hi);

  HDC dc_ = nullptr;
  Point size_;
  Point current_;
  LineStyle style_;
  std::int16_t penDirty_ = -1;
  std::int16_t brushDirty_ = -1;
  std::int16_t attached_ = 0;

 private:
  int BezierHalving(std::int64_t d1x, std::int64_t d1y, std::int64_t d2x, std::int64_t d2y,
                    std::int64_t d3x, std::int64_t d3y, int depth);
};
