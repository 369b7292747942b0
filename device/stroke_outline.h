// The outline of a wide stroke. A line wider than a pixel or two is drawn as
// the filled shape it covers: a band along every segment, the joins between
// segments, the caps at open ends and the dashes, each added to a path as a
// closed subpath turning the same way, so that filling the path with the
// nonzero rule unites them. Filling costs what the shape covers, whatever its
// width; pieces that cannot reach the visible box are left out, so a long
// line or a fine dash pattern far off the surface costs nothing.
#pragma once

#include <cstdint>

#include "device/contour_item.h"
#include "device/line_style.h"
#include "foundation/geometry.h"

class Path;

// Where a dash walk stands: a length into the pattern (0 at the start of its
// first dash).
struct DashCursor {
  double at = 0.0;
};

class StrokeOutline {
 public:
  struct Vec {
    double x, y;
  };

  // The outline goes into `out`. Lengths in device pixels; the visible box
  // is [x0, x1) x [y0, y1).
  StrokeOutline(Path& out, const LineStyle& style, double width, double x0, double y0, double x1,
                double y1);

  // The stroke of path items moved by offset: caps at the ends of open
  // subpaths, joins inside them, the style's dash pattern restarting with
  // every subpath.
  void AddItems(const ContourItem* items, int count, const Point& offset);
  // One segment of a wide pen: round ends, dashed from the cursor on (which
  // moves along).
  void AddPenSegment(const Point& from, const Point& to, DashCursor& dash);

  // Pieces added (bands, joins, caps): the outline's work.
  std::int64_t Pieces() const { return pieces_; }

 private:
  // A piece of polyline with its ends: capped, or joined round to itself.
  void StrokePolyline(const Vec* pts, int n, bool closed, int cap, int join);
  void Band(Vec a, Vec b);
  void Join(Vec v, Vec u0, Vec u1, int join);
  void Cap(Vec end, Vec u, int cap);
  void Dot(Vec c, Vec u, int cap);
  // The arc around c from vector a to vector b (radius half_), the shorter
  // way; with c itself first when `wedge`.
  void Arc(Vec c, Vec a, Vec b, bool wedge);
  void Polygon(const Vec* pts, int n);
  // Whether a piece around these points (within r of them) can reach the box.
  bool Visible(const Vec* pts, int n, double r) const;
  // Walks the dash pattern along a polyline, stroking each dash.
  void DashPolyline(const Vec* pts, int n, double& at, int cap, int join);

  Path& out_;
  const LineStyle& style_;
  double half_;
  double miterLimit_;
  double x0_, y0_, x1_, y1_;
  int arcSteps_;  // segments of a whole circle
  std::int64_t pieces_ = 0;
};
