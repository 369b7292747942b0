#include "device/path.h"

#include <algorithm>
#include <climits>

#include "device/device_math.h"
#include "device/edge_list.h"
#include "device/gdc.h"

namespace {

struct Crossing {
  int x;
  int index;
};
}  // namespace

Path::Path() : current(0, 0), contours(8) {}

Path::~Path() {
  for (int i = 0; i < contours.Count(); ++i) delete contours[i];
}

int Path::IsValid() { return -1; }
Drawable* Path::Clone() { return nullptr; }
Region* Path::BuildRegion(int) { return nullptr; }
Contour* Path::NewContour() { return new Contour(); }

int Path::IsRectangle() {
  if (contours.Count() == 0 || contours[0]->IsRectangle() == 0) return 0;
  for (int i = 1; i < contours.Count(); ++i) {
    const Contour* c = contours[i];
    if (c->ItemCount() == 0) continue;
    if (c->ItemCount() == 1 && c->Items()[0].kind == kItemMove) continue;
    return 0;
  }
  return -1;
}

Contour* Path::AppendContour() {
  Contour* c = NewContour();
  if (c == nullptr) return nullptr;
  if (!contours.Push(c)) {
    delete c;
    return nullptr;
  }
  return c;
}

Contour* Path::LastContour() { return contours.Count() > 0 ? LastItem(contours) : AppendContour(); }

void Path::MoveTo(const Point& p) {
  current = Point(ClampDeviceCoord(p.x), ClampDeviceCoord(p.y));
  afterClose_ = false;
  Contour* c = AppendContour();
  if (c != nullptr) c->RMoveTo(current.x, current.y);
}

Point Path::SegmentStart(Contour* c) {
  // After a close or a rectangle the fresh contour begins where the closed
  // subpath began, as a new subpath does in PDF.
  if (afterClose_ && c->ItemCount() == 0 && contours.Count() >= 2) {
    const Contour* closedOne = contours[contours.Count() - 2];
    c->RMoveTo(closedOne->startX, closedOne->startY);
    afterClose_ = false;
    return Point(closedOne->startX, closedOne->startY);
  }
  afterClose_ = false;
  return current;
}

void Path::LineTo(const Point& p) {
  Contour* c = LastContour();
  if (c == nullptr) return;
  const Point from = SegmentStart(c);
  const Point to(ClampDeviceCoord(p.x), ClampDeviceCoord(p.y));
  c->RLineTo(to.x - from.x, to.y - from.y);
  current = to;
}

void Path::CurveTo(const Point& p1, const Point& p2, const Point& p3) {
  Contour* c = LastContour();
  if (c == nullptr) return;
  const Point from = SegmentStart(c);
  const Point a(ClampDeviceCoord(p1.x), ClampDeviceCoord(p1.y));
  const Point b(ClampDeviceCoord(p2.x), ClampDeviceCoord(p2.y));
  const Point e(ClampDeviceCoord(p3.x), ClampDeviceCoord(p3.y));
  c->RRCurveTo(a.x - from.x, a.y - from.y, b.x - a.x, b.y - a.y, e.x - b.x, e.y - b.y);
  current = e;
}

void Path::ClosePath() {
  if (contours.Count() == 0) return;
  LastItem(contours)->ClosePath();
  AppendContour();
  afterClose_ = true;
}

void Path::Rectangle(const Rect& r, const Matrix& m) {
  const double x0 = r.x, y0 = r.y;
  const double x1 = static_cast<double>(r.x) + r.width, y1 = static_cast<double>(r.y) + r.height;
  const double cx[4] = {x0, x1, x1, x0};
  const double cy[4] = {y1, y1, y0, y0};
  int px[4], py[4];
  for (int i = 0; i < 4; ++i) {
    px[i] = RoundToDevice(m.a * cx[i] + m.c * cy[i] + m.e);
    py[i] = RoundToDevice(m.b * cx[i] + m.d * cy[i] + m.f);
  }
  Contour* c = AppendContour();
  if (c == nullptr) return;
  c->RMoveTo(px[0], py[0]);
  for (int i = 1; i < 4; ++i) c->RLineTo(px[i] - px[i - 1], py[i] - py[i - 1]);
  c->ClosePath();
  AppendContour();
  afterClose_ = true;
}

void Path::GetBounds(Point& min, Point& max) {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  for (int i = 0; i < contours.Count(); ++i) {
    const Contour* c = contours[i];
    if (c->ItemCount() == 0) continue;
    if (c->ItemCount() == 1 && c->Items()[0].kind == kItemMove) continue;
    x0 = std::min(x0, c->minX);
    y0 = std::min(y0, c->minY);
    x1 = std::max(x1, c->maxX);
    y1 = std::max(y1, c->maxY);
  }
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
  for (int i = 0; i < contours.Count(); ++i) contours[i]->Draw(offset, device);
  return -1;
}

void Path::CloseOpenContours() {
  for (int i = 0; i < contours.Count(); ++i) {
    Contour* c = contours[i];
    if (c->ItemCount() > 0 && !c->EndsWithClose()) c->ClosePath();
  }
}

int Path::Fill(const Point& offset, GDC& device) {
  device.BeginFill();
  EdgeList list;
  const int n = contours.Count();
  CloseOpenContours();
  for (int i = 0; i < n; ++i) {
    Contour* c = contours[i];
    list.Build(c->Items(), c->ItemCount(), 5, nullptr, i == n - 1 ? EdgeList::kNormalise : 0);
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
      const bool inside = nonZero ? winding != 0 : (winding & 1) != 0;
      const int lo = std::min(top[i], bottom[i]);
      const int hi = std::max(top[i], bottom[i]);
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
