/*
 * Builds an outline as a flat list of tagged points and replays it on a device. The relative
 * operators move an untransformed current point, widen the bounds and append the point already
 * mapped through the borrowed matrix; drawing later reads only the stored items. The matrix
 * therefore has to be set before the points it should affect, and changing it leaves earlier items
 * as they are.
 */
#include "device/contour.h"

#include <algorithm>

#include "device/device_math.h"
#include "device/gdc.h"

constinit HeapHandle Contour::Pool{kHeapPool, sizeof(Contour)};

namespace {

Point Offset(const Point& offset, std::int64_t x, std::int64_t y) {
  return Point(ClampDeviceCoord(x + offset.x), ClampDeviceCoord(y + offset.y));
}
}  // namespace

Contour::Contour() : items(8) {}

// The copy borrows the same matrix pointer, so those four doubles must outlive both contours.
Contour::Contour(const Contour& o)
    : Drawable(),
      startX(o.startX),
      startY(o.startY),
      closed(o.closed),
      sideBearingX(o.sideBearingX),
      sideBearingY(o.sideBearingY),
      valid(o.valid),
      currentX(o.currentX),
      currentY(o.currentY),
      items(8),
      matrix(o.matrix),
      maxX(o.maxX),
      maxY(o.maxY),
      minX(o.minX),
      minY(o.minY),
      advanceX(o.advanceX),
      advanceY(o.advanceY),
      rectangle(o.rectangle) {
  for (int i = 0; i < o.items.Count(); ++i) items.Push(o.items[i]);
}

Contour::~Contour() = default;

int Contour::IsValid() { return valid; }

int Contour::IsRectangle() { return rectangle > 0 ? -1 : 0; }

void Contour::TransformPoint(int* x, int* y) const {
  if (matrix == nullptr) return;
  // Both inputs are read before *x is overwritten, because the new y also depends on the old x.
  const double fx = *x, fy = *y;
  *x = RoundToDevice(matrix[0] * fx + matrix[2] * fy);
  *y = RoundToDevice(matrix[1] * fx + matrix[3] * fy);
}

// Curve control points are counted too, so the box encloses the curve but can be larger than it.
void Contour::UpdateBounds() {
  int x = currentX, y = currentY;
  TransformPoint(&x, &y);
  maxX = std::max(maxX, x);
  maxY = std::max(maxY, y);
  minX = std::min(minX, x);
  minY = std::min(minY, y);
}

void Contour::Append(int kind) {
  int x = currentX, y = currentY;
  TransformPoint(&x, &y);
  items.Push(ContourItem{x, y, kind});
}

void Contour::Advance(int dx, int dy) {
  currentX = ClampDeviceCoord(static_cast<std::int64_t>(currentX) + dx);
  currentY = ClampDeviceCoord(static_cast<std::int64_t>(currentY) + dy);
}

// Runs before Advance, so the start is the point the first segment leaves from; after a close,
// several moves in a row leave only the last as the start.
void Contour::OpenSubpath() {
  if (closed) {
    startX = currentX;
    startY = currentY;
    closed = 0;
  }
}

void Contour::SetCurrentPoint(int x, int y) {
  currentX = ClampDeviceCoord(x);
  currentY = ClampDeviceCoord(y);
  UpdateBounds();
  Append(kItemMove);
}

void Contour::RMoveTo(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  Advance(dx, dy);
  UpdateBounds();
  Append(kItemMove);
}

void Contour::RLineTo(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  OpenSubpath();
  Advance(dx, dy);
  UpdateBounds();
  Append(kItemLine);
}

void Contour::RRCurveTo(int dx1, int dy1, int dx2, int dy2, int dx3, int dy3) {
  // Unlike a line, a curve with all deltas zero is still stored: WalkItems relies on curve items
  // coming in threes.
  OpenSubpath();
  const int d[6] = {dx1, dy1, dx2, dy2, dx3, dy3};
  for (int i = 0; i < 3; ++i) {
    Advance(d[2 * i], d[2 * i + 1]);
    UpdateBounds();
    Append(kItemCurve);
  }
}

void Contour::ClosePath() {
  // A new contour counts as closed, so closing before any segment adds nothing. Closing leaves the
  // current point alone, and the next relative move continues from there.
  if (closed) return;
  int x = startX, y = startY;
  TransformPoint(&x, &y);
  items.Push(ContourItem{x, y, kItemClose});
  closed = 1;
}

void Contour::SetSideBearingWidth(int sbx, int sby, int wx, int wy) {
  SetCurrentPoint(sbx, sby);
  int tsx = ClampDeviceCoord(sbx), tsy = ClampDeviceCoord(sby);
  int twx = ClampDeviceCoord(wx), twy = ClampDeviceCoord(wy);
  TransformPoint(&tsx, &tsy);
  TransformPoint(&twx, &twy);
  // Once a non-zero horizontal advance is stored, later calls keep it and only move the current
  // point.
  if (advanceX == 0) {
    sideBearingX = tsx;
    sideBearingY = tsy;
    advanceX = twx;
    advanceY = twy;
  }
}

int Contour::AdvanceX() const {
  if (advanceX != 0) return advanceX;
  return static_cast<int>(static_cast<std::int64_t>(maxX) - minX);
}

int Contour::WalkItems(const Point& offset, GDC& device, const Matrix* m) {
  auto map = [&](const ContourItem& it) {
    if (m == nullptr) return Offset(offset, it.x, it.y);
    // With a = 12, c = 0 and e = 100, a stored x of 500 becomes 0.5 * 12 + 100 = 106 before the
    // offset is added.
    const double x = it.x * 0.001, y = it.y * 0.001;
    return Offset(offset, RoundToDevice(m->a * x + m->c * y + m->e),
                  RoundToDevice(m->b * x + m->d * y + m->f));
  };
  device.MoveTo(offset);
  const int count = items.Count();
  for (int i = 0; i < count; ++i) {
    const ContourItem& it = items[i];
    switch (it.kind) {
      case kItemMove:
        device.MoveTo(map(it));
        break;
      case kItemLine:
      case kItemClose:
        device.LineTo(map(it));
        break;
      case kItemCurve:
        // A curve consumes this item and the next two; a truncated one becomes a line to its first
        // point and ends the walk.
        if (i + 2 < count) {
          device.CurveTo(map(it), map(items[i + 1]), map(items[i + 2]));
          i += 2;
        } else {
          device.LineTo(map(it));
          i = count;
        }
        break;
      default:
        break;
    }
  }
  return -1;
}

int Contour::Draw(const Point& offset, GDC& device) { return WalkItems(offset, device, nullptr); }

int Contour::DrawTransformed(const Point& offset, GDC& device, const Matrix& m) {
  return WalkItems(offset, device, &m);
}
