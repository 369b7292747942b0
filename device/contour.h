// A contour: a list of points, each tagged with what it does (move, line, curve
// control point, close). It is one subpath of a path, and also the outline of a
// glyph, which the font renderers build with relative moves through an optional
// 2x2 matrix. Items are stored transformed; the current point and the subpath
// start stay untransformed so relative moves accumulate without drift.
#pragma once

#include <climits>
#include <cstdint>

#include "device/contour_item.h"
#include "device/drawable.h"
#include "device/vector_ops.h"
#include "foundation/geometry.h"
#include "foundation/heap_handle.h"
#include "foundation/matrix.h"

class Contour : public Drawable {
 public:
  Contour();
  Contour(const Contour& other);
  Contour& operator=(const Contour&) = delete;
  ~Contour() override;

  int IsValid() override;
  // Draws the items as moves, lines and curves on the device. Answers -1.
  int Draw(const Point& offset, GDC& device) override;
  // -1 when the rectangle flag is positive, else 0.
  virtual int IsRectangle();
  // The same walk with every item scaled by 0.001 and mapped through the
  // matrix first.
  virtual int DrawTransformed(const Point& offset, GDC& device, const Matrix& m);

  void SetCurrentPoint(int x, int y);
  void RMoveTo(int dx, int dy);
  void RLineTo(int dx, int dy);
  void RRCurveTo(int dx1, int dy1, int dx2, int dy2, int dx3, int dy3);
  void ClosePath();
  void SetSideBearingWidth(int sbx, int sby, int wx, int wy);
  // Maps a point through the 2x2 matrix (when there is one), rounding half away
  // from zero.
  void TransformPoint(int* x, int* y) const;
  void UpdateBounds();
  int AdvanceX() const;

  // The matrix is borrowed: four doubles [a b c d], or null.
  void SetMatrix(const double* m) { matrix = m; }

  const ContourItem* Items() const { return items.Items(); }
  int ItemCount() const { return items.Count(); }
  bool EndsWithClose() const { return items.Count() > 0 && LastItem(items).kind == kItemClose; }

  int startX = 0, startY = 0;  // subpath start, untransformed
  int closed = 1;
  int sideBearingX = 0, sideBearingY = 0;
  std::int16_t valid = 1;
  int currentX = 0, currentY = 0;  // untransformed
  Vector<ContourItem> items;
  const double* matrix = nullptr;
  int maxX = INT_MIN, maxY = INT_MIN, minX = INT_MAX, minY = INT_MAX;
  int advanceX = 0, advanceY = 0;
  int rectangle = 0;

  // Contours come from a pool of blocks shared by all of them.
  static HeapHandle Pool;
  LUMENO_HEAP_OPERATORS(Pool)

 private:
  void Append(int kind);
  void Advance(int dx, int dy);
  void OpenSubpath();
  int WalkItems(const Point& offset, GDC& device, const Matrix* m);
};
