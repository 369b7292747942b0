/*
 * Draws through a platform device context that is held from Attach to Detach and handed back with
 * its own pen and brush selected. Setting a colour only stores it and marks the pen or brush
 * dirty; the platform object is made when drawing next asks for it, and the old one is then
 * selected out and deleted. Clip changes go straight to the context, while SaveClip and
 * RestoreClip keep copies on a stack. The Shared methods add the dash walks and a fill mode in
 * which runs are solid.
 */
#include "device/gdi_gdc.h"

#include <algorithm>

#include "device/device_math.h"
#include "device/image_renderer.h"
#include "device/path.h"
#include "device/pixel_map.h"

namespace {

// Takes 64-bit edges so that a caller can add position and extent before clamping: 2000000000 +
// 2000000000 would overflow 32 bits.
RECT MakeRect(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
  return RECT{ClampDeviceCoord(l), ClampDeviceCoord(t), ClampDeviceCoord(r), ClampDeviceCoord(b)};
}

// A negative extent becomes 0, so the surface size used by Clear and by clipping is never
// negative.
Point ClampSize(const Point& size) {
  return Point(std::clamp(size.x, 0, kDeviceCoordLimit), std::clamp(size.y, 0, kDeviceCoordLimit));
}
}  // namespace

GdiGDC::GdiGDC() = default;

GdiGDC::~GdiGDC() {
  // Every saved region is deleted, also those below a "no clip" entry.
  while (clipRegions_.Count() > 0) {
    HRGN r = clipRegions_.Pop();
    if (r != nullptr) DeleteObject(r);
  }
  // The context itself is not deleted here; only objects this device made are.
  ReleasePen();
  ReleaseBrush();
}

// The earlier pen goes back into the context first, because the platform does not delete a pen
// that is still selected. A second call finds a null handle and does nothing.
void GdiGDC::ReleasePen() {
  if (penSelected_ && createdPen_ != nullptr && dc_ != nullptr) SelectObject(dc_, previousPen_);
  if (createdPen_ != nullptr) DeleteObject(createdPen_);
  createdPen_ = nullptr;
  penSelected_ = 0;
}

void GdiGDC::ReleaseBrush() {
  if (brushSelected_ && createdBrush_ != nullptr && dc_ != nullptr)
    SelectObject(dc_, previousBrush_);
  if (createdBrush_ != nullptr) DeleteObject(createdBrush_);
  createdBrush_ = nullptr;
  brushSelected_ = 0;
}

// --- Binding ---

int GdiGDC::Attach(HDC dc, const Point& size) {
  if (attached_) return 0;
  dc_ = dc;
  attached_ = -1;
  size_ = ClampSize(size);
  // Colours survive from before the attachment, but no pen or brush exists in the new context yet,
  // so both must be made on first use.
  penDirty_ = -1;
  brushDirty_ = -1;
  createdPen_ = nullptr;
  createdBrush_ = nullptr;
  penSelected_ = 0;
  brushSelected_ = 0;
  return -1;
}

HDC GdiGDC::Detach() {
  if (!attached_) return nullptr;
  attached_ = 0;
  // Must run while dc_ is still set: without it the pen and brush could not be selected out before
  // being deleted.
  ReleasePen();
  ReleaseBrush();
  HDC old = dc_;
  dc_ = nullptr;
  return old;
}

int GdiGDC::IsAttached() { return dc_ != nullptr ? 1 : 0; }

// --- Factories ---

DeviceColor* GdiGDC::NewColor() { return new DeviceColor(); }

// The image gets the surface size so that its Init can keep just the on-surface part of a very
// large picture. The caller owns the result.
ImageRenderer* GdiGDC::NewImage() {
  ImageRenderer* image = new ImageRenderer();
  if (image != nullptr) image->SetVisibleArea(size_);
  return image;
}

PixelMap* GdiGDC::NewPixelMap(int width, int height) { return new DibPixelMap(width, height); }

// --- Colours, pens and brushes ---

int GdiGDC::PenWidth(double lineWidth) { return RoundClamped(lineWidth, 1, kDeviceCoordLimit); }

// Takes ownership of the pen. The old one is released even when the new one is null, so after a
// failure no created pen is left selected.
int GdiGDC::UsePen(HPEN pen) {
  ReleasePen();
  if (pen == nullptr) return 0;
  createdPen_ = pen;
  HGDIOBJ old = SelectObject(dc_, pen);
  if (previousPen_ == nullptr) previousPen_ = static_cast<HPEN>(old);
  penSelected_ = -1;
  return -1;
}

int GdiGDC::MakeFillBrush() {
  if (!brushDirty_) return -1;
  ReleaseBrush();
  HBRUSH brush = CreateSolidBrush(fillColor_);
  // The dirty flag stays set on failure, so the next fill tries again.
  if (brush == nullptr) return 0;
  createdBrush_ = brush;
  HGDIOBJ old = SelectObject(dc_, brush);
  if (previousBrush_ == nullptr) previousBrush_ = static_cast<HBRUSH>(old);
  brushSelected_ = -1;
  brushDirty_ = 0;
  return -1;
}

int GdiGDC::SelectFillBrush() {
  // Forces a new brush even if the colour has not changed.
  brushDirty_ = -1;
  return MakeFillBrush();
}

int GdiGDC::SetStrokeColor(const DeviceColor& color) {
  if (!attached_) return 0;
  // The pen is not touched here; SharedSelectStrokePen rebuilds it later, so several colour
  // changes between strokes cost one pen.
  penDirty_ = -1;
  return color.GetColorRef(strokeColor_);
}

int GdiGDC::SetFillColor(const DeviceColor& color) {
  if (!attached_) return 0;
  brushDirty_ = -1;
  return color.GetColorRef(fillColor_);
}

int GdiGDC::GetStrokeColor(DeviceColor& out) { return out.SetColorRef(strokeColor_); }
int GdiGDC::GetFillColor(DeviceColor& out) { return out.SetColorRef(fillColor_); }
COLORREF GdiGDC::StrokeColorRef() { return strokeColor_; }
COLORREF GdiGDC::FillColorRef() { return fillColor_; }

// --- Rectangles and pixels ---

int GdiGDC::FillRect(const Rect& r) {
  if (!attached_ || MakeFillBrush() == 0) return 0;
  RECT rc = MakeRect(r.x, r.y, static_cast<std::int64_t>(r.x) + r.width,
                     static_cast<std::int64_t>(r.y) + r.height);
  // The right and bottom edges are excluded: x 2 and width 4 fill columns 2 to 5.
  return ::FillRect(dc_, &rc, createdBrush_) ? -1 : 0;
}

int GdiGDC::Clear() {
  if (!attached_) return 0;
  // The clip is dropped so that the fill reaches the whole surface, and it is not put back
  // afterwards.
  if (ResetClip() == 0 || MakeFillBrush() == 0) return 0;
  RECT rc = {0, 0, size_.x, size_.y};
  return ::FillRect(dc_, &rc, createdBrush_) ? -1 : 0;
}

int GdiGDC::PlotPoint(const Point& p) { return SetPixel(p.x, p.y, strokeColor_); }

COLORREF GdiGDC::GetPixel(int x, int y) { return ::GetPixel(dc_, x, y); }

int GdiGDC::GetPixelColor(const Point& p, DeviceColor& out) {
  if (!attached_) return 0;
  COLORREF c = ::GetPixel(dc_, p.x, p.y);
  // The platform answers this for a point outside the clip or the surface; out is then left
  // unchanged.
  if (c == CLR_INVALID) return 0;
  return out.SetColorRef(c);
}

int GdiGDC::InvertRect(const Point& position, const Point& size) {
  // Inverting the same area twice restores it.
  return PatBlt(dc_, position.x, position.y, size.x, size.y, DSTINVERT) ? -1 : 0;
}

int GdiGDC::DrawFocusRect(const Point& position, const Point& size) {
  RECT rc = MakeRect(position.x, position.y, static_cast<std::int64_t>(position.x) + size.x,
                     static_cast<std::int64_t>(position.y) + size.y);
  // The frame is drawn by XOR, so a second identical call removes it.
  return ::DrawFocusRect(dc_, &rc) ? -1 : 0;
}

// --- Clipping on the platform clip region ---

int GdiGDC::ClipRect(const Point& position, const Point& size, int mode) {
  if (!attached_) return 0;
  if (mode < RGN_AND || mode > RGN_COPY) return 0;
  std::int64_t l = position.x, t = position.y;
  std::int64_t r = l + size.x, b = t + size.y;
  // A negative size extends left or up: x 10 with width -4 becomes 6 to 10.
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  RECT rc = MakeRect(l, t, r, b);
  HRGN rect = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
  if (rect == nullptr) return 0;
  int result = 0;
  if (mode == RGN_COPY) {
    result = SelectClipRgn(dc_, rect) != ERROR ? 1 : 0;
  } else {
    // GetClipRgn needs an existing region to copy into; this first shape is overwritten.
    HRGN scratch = CreateRectRgn(0, 0, 1, 1);
    if (scratch != nullptr) {
      int copied = GetClipRgn(dc_, scratch);
      // Without a clip region the whole surface is the starting clip.
      if (copied == 0) SetRectRgn(scratch, 0, 0, size_.x, size_.y);
      // Operand order matters for RGN_DIFF, which takes the rectangle out of the current clip.
      int combined = CombineRgn(scratch, scratch, rect, mode);
      int selected = SelectClipRgn(dc_, scratch);
      result = (copied < 0 && combined == ERROR && selected == ERROR) ? 0 : 1;
      DeleteObject(scratch);
    }
  }
  // Selecting a clip region copies it, so the handles made here remain ours to delete.
  DeleteObject(rect);
  return result;
}

int GdiGDC::IntersectClip(const Rect& r) {
  if (!attached_) return 0;
  RECT rc = MakeRect(r.x, r.y, static_cast<std::int64_t>(r.x) + r.width,
                     static_cast<std::int64_t>(r.y) + r.height);
  return IntersectClipRect(dc_, rc.left, rc.top, rc.right, rc.bottom) != ERROR ? 1 : 0;
}

int GdiGDC::ClipPath(Path& path, int) {
  if (!attached_) return 0;
  Point min(0, 0), max(0, 0);
  path.GetBounds(min, max);
  // The clip is narrowed to the path's bounding box.
  return IntersectClip(Rect(min.x, min.y, max.x - min.x, max.y - min.y));
}

int GdiGDC::ResetClip() { return SelectClipRgn(dc_, nullptr) != ERROR ? 1 : 0; }

int GdiGDC::SaveClip() {
  if (!attached_) return 0;
  HRGN scratch = CreateRectRgn(0, 0, 0, 0);
  if (scratch == nullptr) return 0;
  int r = GetClipRgn(dc_, scratch);
  if (r < 0) {
    DeleteObject(scratch);
    return 0;
  }
  // No clip is stored as null, not as the empty region, which would hide everything when restored.
  if (r == 0) {
    DeleteObject(scratch);
    scratch = nullptr;
  }
  clipRegions_.Push(scratch);
  return -1;
}

int GdiGDC::RestoreClip() {
  if (!attached_ || clipRegions_.Count() == 0) return 0;
  ResetClip();
  // The entry is used up even if selecting it fails.
  HRGN r = clipRegions_.Pop();
  int ok = SelectClipRgn(dc_, r) != ERROR ? 1 : 0;
  if (r != nullptr) DeleteObject(r);
  return ok;
}

// --- The layer shared by the window and page devices ---

int GdiGDC::SharedAttach(HDC dc, const Point& size) {
  // Named by class so that a derived Attach built on this helper is not entered again.
  if (GdiGDC::Attach(dc, size) == 0) return 0;
  bitsPerPixel_ = GetDeviceCaps(dc, BITSPIXEL);
  dash_.Restart();
  solidRuns_ = 0;
  return -1;
}

int GdiGDC::SharedSelectStrokePen() {
  if (!penDirty_) return -1;
  // The pen is solid even for a dashed style, since the dash walk splits the runs into pieces.
  HPEN pen = CreatePen(PS_SOLID, PenWidth(GetLineWidth()), strokeColor_);
  if (UsePen(pen) == 0) return 0;
  penDirty_ = 0;
  return -1;
}

void GdiGDC::SharedSetCurrentPoint(const Point& p) {
  if (attached_) GDC::SetCurrentPoint(p);
}

void GdiGDC::SharedMoveCurrentPointBy(const Point& d) {
  if (attached_) GDC::MoveCurrentPointBy(d);
}

void GdiGDC::SharedMoveTo(const Point& p) {
  // A move starts the pattern afresh in both walks, the one for runs and the one for outlined
  // lines.
  dash_.Restart();
  outlineDash_ = DashCursor();
  SetCurrentPoint(p);
}

void GdiGDC::SharedMoveBy(const Point& d) {
  dash_.Restart();
  outlineDash_ = DashCursor();
  MoveCurrentPointBy(d);
}

int GdiGDC::LineBy(const Point& delta) {
  // Fills, thin lines and detached devices take the base class's way.
  if (solidRuns_ || !StrokesAsOutlines() || !attached_) return GDC::LineBy(delta);
  const Point start = GetCurrentPoint();
  const Point end(ClampDeviceCoord(static_cast<std::int64_t>(start.x) + delta.x),
                  ClampDeviceCoord(static_cast<std::int64_t>(start.y) + delta.y));
  Path* outline = NewPath();
  if (outline == nullptr) return 0;
  DashCursor dash = outlineDash_;
  StrokeOutline(*outline, GetLineStyle(), GetLineWidth(), 0, 0, size_.x, size_.y)
      .AddPenSegment(start, end, dash);
  const int result = FillInStrokeColor(*outline);
  delete outline;
  // Filling moved the current point and restarted the walks.
  outlineDash_ = dash;
  // Sets the point without MoveTo, which would restart the pattern; a following line therefore
  // dashes on.
  SetCurrentPoint(end);
  return result != 0 ? -1 : 0;
}

int GdiGDC::SharedBeginFill() {
  if (!attached_) return 0;
  if (UsePen(CreatePen(PS_SOLID, 1, fillColor_)) == 0) return 0;
  dash_.Restart();
  solidRuns_ = -1;
  // The selected pen now has the fill colour, so the next stroke must make its own.
  penDirty_ = -1;
  return -1;
}

int GdiGDC::SharedEndFill() {
  if (!attached_) return 0;
  solidRuns_ = 0;
  penDirty_ = -1;
  return -1;
}

int GdiGDC::SharedClear() {
  dash_.Restart();
  solidRuns_ = 0;
  return GdiGDC::Clear();
}

bool GdiGDC::RunsAreSolid() {
  if (solidRuns_) return true;
  const LineStyle& st = GetLineStyle();
  return st.DashCount() == 0 || st.DashPeriod() == 0;
}

void GdiGDC::SkipDashPixels(std::int64_t pixels) {
  // Skipped pixels still use up the pattern, so later pieces fall where they would had these been
  // drawn.
  if (RunsAreSolid()) return;
  const LineStyle& st = GetLineStyle();
  dash_.Skip(st.DashValues(), st.DashCount(), st.DashPeriod(), pixels);
}

int GdiGDC::PlatformLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  POINT pts[2] = {{ClampDeviceCoord(x0), ClampDeviceCoord(y0)},
                  {ClampDeviceCoord(x1), ClampDeviceCoord(y1)}};
  // Polyline neither reads nor moves the context's own current position.
  return Polyline(dc_, pts, 2) ? -1 : 0;
}
