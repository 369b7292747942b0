#include "device/region.h"

#include <algorithm>

#include "device/contour.h"
#include "device/device_math.h"
#include "foundation/warnings.h"

namespace {

// A curve is cut into at most this many lines: enough for any curve a page
// shows, and small enough that the exact integer evaluation fits 64 bits.
constexpr int kMaxCurveLines = 1024;
}  // namespace

Region::Region(int /*unused*/, int windingFlag)
    : winding(windingFlag),
      edges_(8),
      pool_(8),
      order_(8),
      active_(8),
      spans(8),
      scratchA_(8),
      scratchB_(8),
      scratchC_(8) {}

Region::~Region() { delete runs_; }

void Region::SetRowWindow(int rowTop, int rowBottom) {
  windowTop_ = ClampDeviceCoord(rowTop);
  windowBottom_ = ClampDeviceCoord(rowBottom);
}

void Region::Extend(int x, int y) {
  minX = std::min(minX, x);
  minY = std::min(minY, y);
  maxX = std::max(maxX, x);
  maxY = std::max(maxY, y);
}

// ---------------------------------------------------------------------------
// Edges

void Region::BeginEdge(int direction) {
  building_ = true;
  edgeDirection_ = direction;
  edgeStartY_ = penY_;
  rowSteps_ = 0;
  firstStep_ = -1;
  edgeBase_ = 0;
  edgeCount_ = 0;
}

void Region::AddSegment(int dx, int dy) {
  // Row step k of this segment (0 <= k < |dy|) crosses the centre line of row
  // ys + k going down, of row ys - 1 - k going up; there the edge lies at
  // xs + dx (2k + 1) / 2|dy|, and the first pixel whose centre is not left of
  // it is xs + ceil((dx (2k + 1) - |dy|) / 2|dy|), the same in both directions.
  const std::int64_t a = dx, b = Abs64(dy);
  const std::int64_t xs = penX_, ys = penY_;
  std::int64_t klo, khi;
  if (dy > 0) {
    klo = windowTop_ - ys;
    khi = windowBottom_ - ys;
  } else {
    klo = ys - 1 - windowBottom_;
    khi = ys - 1 - windowTop_;
  }
  klo = std::max<std::int64_t>(klo, 0);
  khi = std::min<std::int64_t>(khi, b - 1);
  if (khi >= klo) khi = std::min<std::int64_t>(khi, klo + entryBudget_ - 1);
  for (std::int64_t k = klo; k <= khi; ++k) {
    const std::int64_t step = rowSteps_ + k;
    // The kept rows of an edge are contiguous; a row that cannot join them
    // (memory ran out before it) is not kept.
    if (firstStep_ >= 0 && firstStep_ + edgeCount_ != step) break;
    const int boundary = ClampDeviceCoord(xs + CeilDiv(a * (2 * k + 1) - b, 2 * b));
    if (!pool_.Push(boundary)) break;
    if (firstStep_ < 0) {
      firstStep_ = step;
      edgeBase_ = pool_.Count() - 1;
    }
    ++edgeCount_;
    if (--entryBudget_ == 0) {
      warnings::Report(WarningCode::kRegionCap,
                       "a region reached its entry cap; the rest is not filled");
    }
  }
  rowSteps_ += b;
}

void Region::EndEdge() {
  if (!building_) return;
  building_ = false;
  if (edgeCount_ == 0) return;
  RegionEdge e;
  e.base = edgeBase_;
  e.direction = edgeDirection_;
  if (edgeDirection_ > 0) {
    e.rowTop = ClampDeviceCoord(edgeStartY_ + firstStep_);
    e.rowEnd = ClampDeviceCoord(static_cast<std::int64_t>(e.rowTop) + edgeCount_);
  } else {
    e.rowEnd = ClampDeviceCoord(edgeStartY_ - firstStep_);
    e.rowTop = ClampDeviceCoord(static_cast<std::int64_t>(e.rowEnd) - edgeCount_);
  }
  edges_.Push(e);
  sorted_ = false;
}

int Region::BoundaryAt(const RegionEdge& e, int y) const {
  const int offset = e.direction > 0 ? y - e.rowTop : e.rowEnd - 1 - y;
  return pool_[e.base + offset];
}

// ---------------------------------------------------------------------------
// Building

void Region::MoveTo(int x, int y) {
  EndEdge();
  x = ClampDeviceCoord(x);
  y = ClampDeviceCoord(y);
  Extend(x, y);
  penX_ = x;
  penY_ = y;
}

void Region::LineTo(int x, int y) {
  x = ClampDeviceCoord(x);
  y = ClampDeviceCoord(y);
  Extend(x, y);
  const int dy = y - penY_;
  if (dy == 0) {
    // Level segments cross no row's centre line.
    penX_ = x;
    return;
  }
  const int d = dy > 0 ? 1 : -1;
  if (!building_ || edgeDirection_ != d) {
    EndEdge();
    BeginEdge(d);
  }
  AddSegment(x - penX_, dy);
  penX_ = x;
  penY_ = y;
}

void Region::CloseEdge() { EndEdge(); }

void Region::CurveTo(int x1, int y1, int x2, int y2, int x3, int y3) {
  x1 = ClampDeviceCoord(x1), y1 = ClampDeviceCoord(y1);
  x2 = ClampDeviceCoord(x2), y2 = ClampDeviceCoord(y2);
  x3 = ClampDeviceCoord(x3), y3 = ClampDeviceCoord(y3);
  const std::int64_t x0 = penX_, y0 = penY_;
  std::int64_t n =
      (Abs64(x1 - x0) + Abs64(y1 - y0) + Abs64(static_cast<std::int64_t>(x2) - x1) +
       Abs64(static_cast<std::int64_t>(y2) - y1) + Abs64(static_cast<std::int64_t>(x3) - x2) +
       Abs64(static_cast<std::int64_t>(y3) - y2)) /
      15;
  n = std::clamp<std::int64_t>(n, 3, kMaxCurveLines);
  const std::int64_t d1x = x1 - x0, d1y = y1 - y0;
  const std::int64_t d2x = x2 - x0, d2y = y2 - y0;
  const std::int64_t d3x = x3 - x0, d3y = y3 - y0;
  const std::int64_t ax = 3 * n * n * d1x, ay = 3 * n * n * d1y;
  const std::int64_t bx = 3 * n * (d2x - 2 * d1x), by = 3 * n * (d2y - 2 * d1y);
  const std::int64_t kx = 3 * (d1x - d2x) + d3x, ky = 3 * (d1y - d2y) + d3y;
  const std::int64_t n3 = n * n * n;
  for (std::int64_t i = 1; i < n; ++i) {
    std::int64_t px = x0 + (ax * i + bx * i * i + kx * i * i * i + n3 / 2) / n3;
    std::int64_t py = y0 + (ay * i + by * i * i + ky * i * i * i + n3 / 2) / n3;
    LineTo(static_cast<int>(px), static_cast<int>(py));
  }
  LineTo(x3, y3);
}

void Region::AddRectangle(int x0, int y0, int x1, int y1) {
  MoveTo(x0, y0);
  LineTo(x1, y0);
  LineTo(x1, y1);
  LineTo(x0, y1);
  LineTo(x0, y0);
  EndEdge();
}

namespace {
// The box of the points of one subpath.
struct SubpathBox {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  bool drawn = false;
  void Reset(int x, int y) {
    x0 = x1 = x;
    y0 = y1 = y;
    drawn = false;
  }
  void Add(int x, int y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};
}  // namespace

void Region::AddItems(const ContourItem* items, int count) {
  SubpathBox box;
  box.Reset(penX_, penY_);
  bool open = false;
  int startX = penX_, startY = penY_;
  // A thin subpath gets its row or column.
  auto keepThin = [&]() {
    if (keepThin_ && box.drawn) {
      const bool flat = box.y0 == box.y1, narrow = box.x0 == box.x1;
      if (flat && !narrow) AddRectangle(box.x0, box.y0, box.x1, box.y0 + 1);
      if (narrow && !flat) AddRectangle(box.x0, box.y0, box.x0 + 1, box.y1);
      if (flat != narrow) MoveTo(startX, startY);
    }
    box.Reset(penX_, penY_);
  };
  auto draw = [&](int x, int y) {
    if (!open) {
      open = true;
      startX = penX_;
      startY = penY_;
      box.Reset(penX_, penY_);
    }
    box.drawn = true;
    box.Add(ClampDeviceCoord(x), ClampDeviceCoord(y));
  };
  // Closes the open subpath, as filling does.
  auto endSubpath = [&]() {
    LineTo(startX, startY);
    open = false;
    EndEdge();
    keepThin();
  };
  for (int i = 0; i < count; ++i) {
    const ContourItem& it = items[i];
    switch (it.kind) {
      case kItemMove:
        if (open) endSubpath();
        MoveTo(it.x, it.y);
        startX = penX_;
        startY = penY_;
        box.Reset(penX_, penY_);
        break;
      case kItemLine:
        draw(it.x, it.y);
        LineTo(it.x, it.y);
        break;
      case kItemCurve:
        if (i + 2 < count) {
          draw(it.x, it.y);
          draw(items[i + 1].x, items[i + 1].y);
          draw(items[i + 2].x, items[i + 2].y);
          CurveTo(it.x, it.y, items[i + 1].x, items[i + 1].y, items[i + 2].x, items[i + 2].y);
          i += 2;
        } else {
          draw(it.x, it.y);
          LineTo(it.x, it.y);
          i = count;
        }
        break;
      case kItemClose:
        draw(it.x, it.y);
        LineTo(it.x, it.y);
        open = false;
        EndEdge();
        keepThin();
        startX = penX_;
        startY = penY_;
        break;
      default:
        break;
    }
  }
  if (open) endSubpath();
}

void Region::AddContour(const Contour& contour) { AddItems(contour.Items(), contour.ItemCount()); }

void Region::Finish() {
  EndEdge();
  cachedRow_ = INT_MIN;
  runsBuilt_ = false;
  activeRow_ = INT_MIN;
  active_.Clear();
  nextInOrder_ = 0;
  order_.Clear();
  for (int i = 0; i < edges_.Count(); ++i) order_.Push(i);
  std::sort(order_.Items(), order_.Items() + order_.Count(),
            [this](int a, int b) { return edges_[a].rowTop < edges_[b].rowTop; });
  sorted_ = true;
  if (minX > maxX || minY > maxY) {
    left = 0, right = -1, top = 0, bottom = -1;
    empty = 1;
    return;
  }
  // Pixels reach up to the last column and row before the outline's far
  // sides; rows outside the window have no boundaries.
  left = minX;
  right = maxX - 1;
  top = std::max(minY, windowTop_);
  bottom = std::min(maxY - 1, windowBottom_);
  empty = (left > right || top > bottom) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Queries

int Region::IntersectBox(int posX, int posY, int sizeX, int sizeY) {
  std::int64_t xa = posX, xb = static_cast<std::int64_t>(posX) + sizeX;
  std::int64_t ya = posY, yb = static_cast<std::int64_t>(posY) + sizeY;
  if (sizeX < 0) std::swap(xa, xb);
  if (sizeY < 0) std::swap(ya, yb);
  left = static_cast<int>(std::max<std::int64_t>(left, xa));
  right = static_cast<int>(std::min<std::int64_t>(right, xb - 1));
  top = static_cast<int>(std::max<std::int64_t>(top, ya));
  bottom = static_cast<int>(std::min<std::int64_t>(bottom, yb - 1));
  empty = (left > right || top > bottom) ? 1 : 0;
  runsBuilt_ = false;
  return empty ? 0 : 1;
}

void Region::MergeSpans(Vector<RegionSpan>& list) {
  // Spans that overlap or touch become one, with the smallest start, the
  // largest end and the sum of their windings. The result does not depend on
  // the order the spans came in, so sorting first keeps a row with very many
  // edges at n log n.
  RegionSpan* s = list.Items();
  const int n = list.Count();
  if (n < 2) return;
  std::sort(s, s + n, [](const RegionSpan& a, const RegionSpan& b) { return a.x1 < b.x1; });
  int out = 0;
  for (int i = 1; i < n; ++i) {
    RegionSpan& c = s[out];
    if (static_cast<std::int64_t>(s[i].x1) <= static_cast<std::int64_t>(c.x2) + 1) {
      c.x2 = std::max(c.x2, s[i].x2);
      c.winding += s[i].winding;
    } else {
      s[++out] = s[i];
    }
  }
  list.Resize(out + 1);
}

void Region::Activate(int y) {
  if (!sorted_) Finish();
  if (y < activeRow_) {
    active_.Clear();
    nextInOrder_ = 0;
  }
  while (nextInOrder_ < order_.Count() && edges_[order_[nextInOrder_]].rowTop <= y) {
    active_.Push(order_[nextInOrder_]);
    ++nextInOrder_;
  }
  int out = 0;
  for (int i = 0; i < active_.Count(); ++i) {
    if (edges_[active_[i]].rowEnd > y) active_[out++] = active_[i];
  }
  active_.Resize(out);
  activeRow_ = y;
}

int Region::SpansAt(int y) {
  if (empty || y < top || y > bottom) return 0;
  if (y == cachedRow_) return spans.Count();
  cachedRow_ = y;
  spans.Clear();
  Activate(y);
  for (int i = 0; i < active_.Count(); ++i) {
    const RegionEdge& e = edges_[active_[i]];
    if (y < e.rowTop || y >= e.rowEnd) continue;
    const int b = BoundaryAt(e, y);
    spans.Push(RegionSpan{b, b - 1, e.direction});
  }
  MergeSpans(spans);
  return spans.Count();
}

int Region::ClassifyPoint(int x, int y) {
  if (x < left || x > right) return kOutside;
  if (!SpansAt(y)) return kOutside;
  std::int64_t sum = 0;
  for (int i = 0; i < spans.Count(); ++i) {
    const RegionSpan& s = spans[i];
    if (x < s.x1) break;
    sum += s.winding;
  }
  return Accepts(sum) ? kInside : kOutside;
}

void Region::CollectRuns(Vector<int>* list) {
  list->Clear();
  const int n = spans.Count();
  std::int64_t sum = 0;
  int i = 0;
  // The boundaries at or left of the box's left side decide its first pixel.
  while (i < n && spans[i].x1 <= left) sum += spans[i++].winding;
  bool state = In(sum);
  if (state) list->Push(left);
  for (; i < n && spans[i].x1 <= right; ++i) {
    sum += spans[i].winding;
    const bool after = In(sum);
    if (after != state) {
      list->Push(spans[i].x1);
      state = after;
    }
  }
  if (state) list->Push(right + 1);
}

namespace {
// out := the runs of both boundary lists (each run start, exclusive end, ...).
void IntersectRuns(const Vector<int>& a, const Vector<int>& b, Vector<int>* out) {
  out->Clear();
  int ia = 0, ib = 0;
  bool inA = false, inB = false, both = false;
  while (ia < a.Count() || ib < b.Count()) {
    int x;
    if (ia >= a.Count()) {
      x = b[ib];
    } else if (ib >= b.Count()) {
      x = a[ia];
    } else {
      x = std::min(a[ia], b[ib]);
    }
    if (ia < a.Count() && a[ia] == x) {
      inA = !inA;
      ++ia;
    }
    if (ib < b.Count() && b[ib] == x) {
      inB = !inB;
      ++ib;
    }
    bool now = inA && inB;
    if (now != both) {
      out->Push(x);
      both = now;
    }
  }
}
}  // namespace

IntVector* Region::IntersectSpans(int y, IntVector* out) {
  if (runs_ == nullptr) {
    runs_ = new IntVector(8);
    if (runs_ == nullptr) return nullptr;
  }
  if (!(runsBuilt_ && runRow_ == y)) {
    runs_->Clear();
    runRow_ = y;
    runsBuilt_ = true;
    BuildRuns(y);
  }
  if (runs_->Count() == 0) return nullptr;
  if (out != nullptr && out != runs_) out->Assign(*runs_);
  return runs_;
}

void Region::BuildRuns(int y) {
  if (!SpansAt(y)) return;
  // The chain is walked in a loop, not by recursion: clips can nest deeply.
  Vector<int>* acc = &scratchA_;
  Vector<int>* other = &scratchB_;
  Vector<int>* merged = &scratchC_;
  CollectRuns(acc);
  for (Region* r = next; r != nullptr && acc->Count() > 0; r = r->next) {
    if (!r->SpansAt(y)) {
      acc->Clear();
      break;
    }
    r->CollectRuns(other);
    IntersectRuns(*acc, *other, merged);
    std::swap(acc, merged);
  }
  for (int i = 0; i < acc->Count(); ++i) runs_->Push((*acc)[i]);
}
