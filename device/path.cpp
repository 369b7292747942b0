/*
 * Records outlines as a flat list of moves, lines, curve points and closes in clamped device
 * coordinates, and draws them by stroking or by scanning rows. While a path is built, openStart_
 * holds the index of the open subpath's move or -1, openDrawn_ tells whether anything follows that
 * move, and afterClose_ makes the next segment begin at closedStart_. Fill closes open subpaths in
 * a copy of the list, turns the copy into edge chains and joins their crossings on each row into
 * horizontal runs. Stroke either fills the outline of a wide line or replays the items on the
 * device.
 */
#include "device/path.h"

#include <algorithm>
#include <climits>

#include "device/device_math.h"
#include "device/edge_list.h"
#include "device/gdc.h"
#include "device/stroke_outline.h"
#include "foundation/warnings.h"

namespace {

// Where an edge chain meets the top of a row. The chain's index leads back to its edge data after
// sorting and settles ties between equal x.
struct Crossing {
  int x;
  int index;
};

Point Clamped(const Point& p) { return Point(ClampDeviceCoord(p.x), ClampDeviceCoord(p.y)); }

Point Offset(const Point& offset, int x, int y) {
  return Point(ClampDeviceCoord(static_cast<std::int64_t>(x) + offset.x),
               ClampDeviceCoord(static_cast<std::int64_t>(y) + offset.y));
}

// The items with a close added to every open subpath that draws something,
// as filling closes them.
bool WithCloses(const ContourItem* items, int count, Vector<ContourItem>& out) {
  int start = -1;
  bool drawn = false;
  // The close repeats the point of the subpath's move. For move (0,0), line (10,0), line (10,5),
  // move (20,0), a close to (0,0) is put in before the second move, while the second move gets
  // none because nothing was drawn from it.
  auto close = [&]() {
    if (start >= 0 && drawn && !out.Push(ContourItem{items[start].x, items[start].y, kItemClose}))
      return false;
    start = -1;
    drawn = false;
    return true;
  };
  for (int i = 0; i < count; ++i) {
    const ContourItem& it = items[i];
    if (it.kind == kItemMove) {
      if (!close()) return false;
      start = i;
    } else if (it.kind == kItemClose) {
      start = -1;
      drawn = false;
    } else {
      drawn = true;
    }
    if (!out.Push(it)) return false;
  }
  return close();
}
}  // namespace

Path::Path() : current(0, 0), items_(8), closedStart_(0, 0) {}

Path::~Path() = default;

int Path::IsValid() { return -1; }
Drawable* Path::Clone() { return nullptr; }
Region* Path::BuildRegion(int) { return nullptr; }

// Tells whether n more items fit. After the first refusal each later request is refused too, even
// a smaller one that would fit, so the path ends at one place instead of having gaps, and the
// warning is given once.
bool Path::Room(int n) {
  if (!capped_ && items_.Count() <= kMaxPoints - n) return true;
  if (!capped_) {
    capped_ = true;
    warnings::Reportf(WarningCode::kRegionCap,
                      "a path reached its cap of %d points; the rest of it is left out",
                      kMaxPoints);
  }
  return false;
}

void Path::Add(const Point& p, int kind) { items_.Push(ContourItem{p.x, p.y, kind}); }

void Path::MoveTo(const Point& p) {
  // The current point moves even when the cap keeps the move itself from being stored.
  current = Clamped(p);
  afterClose_ = false;
  // Only the last of several moves in a row starts anything.
  if (openStart_ >= 0 && !openDrawn_ && openStart_ == items_.Count() - 1) {
    // Overwriting works only while the move is still the last item. Moves to (1,1) and (5,5)
    // followed by a line leave a single move, to (5,5).
    items_[openStart_] = ContourItem{current.x, current.y, kItemMove};
    return;
  }
  if (!Room(1)) return;
  openStart_ = items_.Count();
  openDrawn_ = false;
  Add(current, kItemMove);
}

bool Path::OpenSubpath() {
  if (openStart_ >= 0) return true;
  if (!Room(1)) return false;
  // ClosePath leaves current where it was, so the start of the closed subpath has to come from
  // closedStart_.
  const Point start = afterClose_ ? closedStart_ : current;
  afterClose_ = false;
  openStart_ = items_.Count();
  openDrawn_ = false;
  Add(start, kItemMove);
  return true;
}

void Path::LineTo(const Point& p) {
  // A refused line leaves current unchanged. OpenSubpath may have used the last free place for its
  // move; such a lone move draws nothing and GetBounds passes over it.
  if (!OpenSubpath() || !Room(1)) return;
  current = Clamped(p);
  Add(current, kItemLine);
  openDrawn_ = true;
}

void Path::CurveTo(const Point& p1, const Point& p2, const Point& p3) {
  // Room for all three points is asked for at once, so a curve is never stored in part; Stroke
  // reads the points in threes.
  if (!OpenSubpath() || !Room(3)) return;
  Add(Clamped(p1), kItemCurve);
  Add(Clamped(p2), kItemCurve);
  current = Clamped(p3);
  Add(current, kItemCurve);
  openDrawn_ = true;
}

void Path::ClosePath() {
  if (openStart_ < 0) return;
  const ContourItem& start = items_[openStart_];
  // The point is copied before Add, because start refers into items_ and a push may move the
  // items.
  closedStart_ = Point(start.x, start.y);
  if (openDrawn_) {
    // At the cap the subpath stays open in the list; Fill still closes it in its own copy.
    if (!Room(1)) return;
    Add(closedStart_, kItemClose);
  }
  // A new segment begins where the closed subpath began.
  afterClose_ = true;
  openStart_ = -1;
  openDrawn_ = false;
}

void Path::Rectangle(const Rect& r, const Matrix& m) {
  const double x0 = r.x, y0 = r.y;
  // The far edges are summed as doubles so that a large position plus a large size cannot overflow
  // an int.
  const double x1 = static_cast<double>(r.x) + r.width, y1 = static_cast<double>(r.y) + r.height;
  const double cx[4] = {x0, x1, x1, x0};
  const double cy[4] = {y1, y1, y0, y0};
  // Asks for the move, three lines and close together: the rectangle is added whole or not at all.
  if (!Room(5)) return;
  Point corners[4];
  for (int i = 0; i < 4; ++i) {
    // Each corner is transformed by itself, so a rotated or skewed matrix gives a proper
    // four-sided outline and not just a box. With the identity matrix, x = 10, y = 20, width 30
    // and height 40 give (10,60), (40,60), (40,20), (10,20).
    corners[i] = Point(RoundToDevice(m.a * cx[i] + m.c * cy[i] + m.e),
                       RoundToDevice(m.b * cx[i] + m.d * cy[i] + m.f));
  }
  Add(corners[0], kItemMove);
  for (int i = 1; i < 4; ++i) Add(corners[i], kItemLine);
  Add(corners[0], kItemClose);
  openStart_ = -1;
  openDrawn_ = false;
  afterClose_ = true;
  closedStart_ = corners[0];
}

int Path::IsRectangle() {
  // Rectangles are built as four lines and a close like any other outline,
  // so that they are filled and clipped alike; no path here is marked as one.
  return 0;
}

void Path::GetBounds(Point& min, Point& max) {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  const int n = items_.Count();
  for (int i = 0; i < n;) {
    // One subpath: from its move up to the next move.
    int end = i + 1;
    while (end < n && items_[end].kind != kItemMove) ++end;
    // A move with nothing after it leaves no mark and must not widen the box. Curve control points
    // do count, so the box may be larger than the curve itself.
    if (end - i > 1 || items_[i].kind != kItemMove) {
      for (int k = i; k < end; ++k) {
        x0 = std::min(x0, items_[k].x);
        y0 = std::min(y0, items_[k].y);
        x1 = std::max(x1, items_[k].x);
        y1 = std::max(y1, items_[k].y);
      }
    }
    i = end;
  }
  // The limits are still crossed only when no point was counted; the box is then (0,0) to (0,0).
  if (x1 < x0) {
    min = Point(0, 0);
    max = Point(0, 0);
    return;
  }
  min = Point(x0, y0);
  max = Point(x1, y1);
}

int Path::Draw(const Point& offset, GDC& device) {
  switch (paintMode) {
    case kFill:
      return Fill(offset, device);
    case kStroke:
      return Stroke(offset, device);
    case kFillStroke:
      if (Fill(offset, device) == 0) return 0;
      return Stroke(offset, device) != 0 ? 1 : 0;
    default:
      return -1;
  }
}

int Path::Stroke(const Point& offset, GDC& device) {
  if (device.StrokesAsOutlines()) {
    // A wide line is the shape it covers, with the style's caps, joins and
    // dashes, filled once.
    if (Path* outline = device.NewPath()) {
      const Point size = device.GetSize();
      // The offset goes in with the items, so the outline is already in device coordinates when it
      // is filled. If NewPath gives null, control falls through to the pen strokes below.
      StrokeOutline(*outline, device.GetLineStyle(), device.GetLineWidth(), 0, 0, size.x, size.y)
          .AddItems(items_.Items(), items_.Count(), offset);
      device.FillInStrokeColor(*outline);
      delete outline;
      return -1;
    }
  }
  // A list that does not begin with a move is drawn from the path's own origin.
  device.MoveTo(offset);
  const int count = items_.Count();
  for (int i = 0; i < count; ++i) {
    const ContourItem& it = items_[i];
    switch (it.kind) {
      case kItemMove:
        device.MoveTo(Offset(offset, it.x, it.y));
        break;
      case kItemLine:
      case kItemClose:
        // A close item carries the start point of its subpath, so a plain line to it closes the
        // shape.
        device.LineTo(Offset(offset, it.x, it.y));
        break;
      case kItemCurve:
        if (i + 2 < count) {
          device.CurveTo(Offset(offset, it.x, it.y), Offset(offset, items_[i + 1].x, items_[i + 1].y),
                         Offset(offset, items_[i + 2].x, items_[i + 2].y));
          // With the loop's own increment this passes all three points of the curve. A curve cut
          // short at the end of the list becomes a line to its first point and ends the loop.
          i += 2;
        } else {
          device.LineTo(Offset(offset, it.x, it.y));
          i = count;
        }
        break;
      default:
        break;
    }
  }
  return -1;
}

int Path::Fill(const Point& offset, GDC& device) {
  device.BeginFill();
  EdgeList list;
  {
    Vector<ContourItem> closed(items_.Count() + 8);
    if (!WithCloses(items_.Items(), items_.Count(), closed)) {
      device.EndFill();
      return -1;
    }
    list.Build(closed.Items(), closed.Count(), 5, nullptr, EdgeList::kNormalise);
  }
  const int chains = list.Count();
  if (chains == 0) {
    device.EndFill();
    return -1;
  }
  auto at = [](std::int64_t v) { return ClampDeviceCoord(v); };
  if (chains == 1) {
    EdgeChain* ch = list.Chain(0);
    if (ch->steps.Count() > 0 && ch->startX == ch->endX && ch->startY == ch->endY &&
        ch->minX != ch->maxX) {
      // A closed horizontal sliver: one run along its row.
      device.MoveTo(Point(at(static_cast<std::int64_t>(ch->minX) + offset.x),
                          at(static_cast<std::int64_t>(ch->startY) + offset.y)));
      device.HorizontalRun(ch->maxX - ch->minX);
      device.EndFill();
      return -1;
    }
  }

  Vector<int> top(chains), bottom(chains);
  Vector<Crossing> order(chains);
  if (!top.Resize(chains) || !bottom.Resize(chains)) {
    device.EndFill();
    return -1;
  }
  for (int i = 0; i < chains; ++i) {
    list.Chain(i)->ResetWalk();
    top[i] = bottom[i] = INT_MIN;
  }
  // Only rows that can land on the surface are scanned; the walk consumes the
  // steps of the rows above in its first row.
  std::int64_t firstRow = list.minY, lastRow = list.maxY;
  const Point size = device.GetSize();
  // Keeps row + offset.y within 0 and size.y - 1: offset.y = -30 on a surface 100 rows high leaves
  // rows 30 to 129 at most.
  firstRow = std::max<std::int64_t>(firstRow, -static_cast<std::int64_t>(offset.y));
  lastRow = std::min<std::int64_t>(lastRow, static_cast<std::int64_t>(size.y) - offset.y - 1);
  const bool nonZero = fillRule == kNonZero;
  for (std::int64_t row = firstRow; row <= lastRow; ++row) {
    const int y = static_cast<int>(row);
    order.Clear();
    for (int i = 0; i < chains; ++i) {
      EdgeChain* ch = list.Chain(i);
      const EdgeStep* step;
      if (!ch->WalkTo(y, &step)) continue;
      // The edge's x at the upper and lower border of the row. A slanting edge sweeps the pixels
      // between the two, so both are needed to cover the row fully.
      top[i] = ch->XAt(y, *step);
      bottom[i] = ch->XAt(y + 1, *step);
      order.Push(Crossing{top[i], i});
    }
    std::sort(order.Items(), order.Items() + order.Count(),
              [](const Crossing& a, const Crossing& b) {
                return a.x != b.x ? a.x < b.x : a.index < b.index;
              });
    std::int64_t winding = 0;
    std::int64_t p = INT64_MIN;
    for (int k = 0; k < order.Count(); ++k) {
      const int i = order[k].index;
      // Tested before this edge's direction is added, so it describes the area to the left of the
      // edge.
      const bool inside = nonZero ? winding != 0 : (winding & 1) != 0;
      const int lo = std::min(top[i], bottom[i]);
      const int hi = std::max(top[i], bottom[i]);
      // Runs take the outer side of both edges: a left edge going from 10 to 8 and a right edge
      // from 20 to 23 give a run from 8 to 23. For upright edges at 10, 20, 30, 40 with directions
      // 1, 1, -1, -1, the nonzero rule draws 10 to 20, 20 to 30 and 30 to 40, while the other rule
      // leaves out the middle one.
      if (inside && p != INT64_MIN) {
        device.MoveTo(Point(at(p + offset.x), at(row + offset.y)));
        device.HorizontalRun(static_cast<int>(hi - p));
        p = hi;
      } else {
        p = lo;
      }
      winding += list.Chain(i)->direction;
      top[i] = INT_MIN;
    }
  }
  device.EndFill();
  return -1;
}
