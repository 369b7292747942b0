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

// ---------------------------------------------------------------------------
// Edges

RegionEdge::~RegionEdge() = default;

LineEdge::LineEdge(int x, int y, int windowTop, int windowBottom, std::int64_t* budget)
    : x0(x),
      y0(y),
      y1(y),
      x1(x),
      entries(8),
      windowTop_(windowTop),
      windowBottom_(windowBottom),
      startY_(y),
      budget_(budget) {}

LineEdge::~LineEdge() = default;

void LineEdge::Reset() {
  dx = dy = 0;
  entries.Clear();
  segmentCount = 0;
  stepSign_ = 0;
  rowSteps_ = 0;
  base_ = -1;
  finished_ = false;
}

void LineEdge::Restart(int x, int y) {
  Reset();
  x0 = x1 = x;
  y0 = y1 = y;
  startY_ = y;
}

void LineEdge::Store(std::int64_t j, int value) {
  if (budget_ != nullptr && *budget_ <= 0) return;
  bool stored = false;
  if (base_ < 0) {
    stored = entries.Push(value) != 0;
    if (stored) base_ = j;
  } else if (j == base_ + entries.Count()) {
    stored = entries.Push(value) != 0;
  } else if (j == base_ - 1) {
    stored = InsertItem(entries, 0, value) != 0;
    if (stored) base_ = j;
  }
  // Anything else cannot be part of the window's contiguous rows.
  if (stored && budget_ != nullptr && --*budget_ == 0) {
    warnings::Report(WarningCode::kRegionCap,
                     "a region reached its entry cap; the rest is not filled");
  }
}

void LineEdge::AddLine(int ldx, int ldy) {
  ++segmentCount;
  dx = ldx;
  dy = ldy;
  if (ldy == 0) {
    x1 += ldx;
    return;
  }
  const int sx = ldx >= 0 ? 1 : -1;
  const int sy = ldy > 0 ? 1 : -1;
  if (stepSign_ == 0) stepSign_ = sy;
  const std::int64_t a = Abs64(ldx);
  const std::int64_t b = Abs64(ldy);
  const std::int64_t xs = x1;
  const std::int64_t ys = y1;
  // Row step k (1..b) enters row ys + sy * k; its entry is kept when the row it
  // leaves or the row it enters lies in the window.
  std::int64_t klo, khi;
  if (sy > 0) {
    klo = windowTop_ - ys;
    khi = windowBottom_ - ys + 1;
  } else {
    klo = ys - windowBottom_;
    khi = ys - windowTop_ + 1;
  }
  klo = std::max<std::int64_t>(klo, 1);
  khi = std::min<std::int64_t>(khi, b);
  if (budget_ != nullptr) khi = std::min(khi, klo + *budget_ - 1);
  // The entries are those of the stepwise rasterisation; each is computed
  // directly, so rows outside the window cost nothing.
  for (std::int64_t k = klo; k <= khi; ++k) {
    std::int64_t value;
    if (a > b) {
      // x-major: the k-th row change happens at step ceil(a(2k-1) / 2b) and
      // records the last x before it.
      std::int64_t i = CeilDiv(a * (2 * k - 1), 2 * b);
      value = 4 * (xs + sx * (i - 1)) + 1 + sx;
    } else {
      // y-major: one entry per row; x moves by at most one per row.
      std::int64_t before = FloorDiv(2 * a * (k - 1) + b, 2 * b);
      std::int64_t after = FloorDiv(2 * a * k + b, 2 * b);
      value = 4 * (xs + sx * before) + 1 + (after > before ? sx : 0);
    }
    Store(rowSteps_ + k, static_cast<int>(value));
  }
  x1 = static_cast<int>(xs + ldx);
  y1 = static_cast<int>(ys + ldy);
  rowSteps_ += b;
}

void LineEdge::Finish(int dir) {
  direction = dir;
  finished_ = true;
  if (segmentCount > 0) {
    if (RowInWindow(startY_)) Store(0, 4 * x0 + 1);
    if (RowInWindow(y1)) Store(rowSteps_ + 1, 4 * x1 + 1);
  }
  if (y0 > y1 || (dir < 0 && y0 != y1)) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
}

int LineEdge::XRangeAt(int y, int* first, int* last) {
  if (!finished_ || base_ < 0 || y < y0 || y > y1) return 0;
  // Entries stay in drawing order: count from the row where drawing began.
  std::int64_t k = stepSign_ >= 0 ? static_cast<std::int64_t>(y) - startY_
                                  : static_cast<std::int64_t>(startY_) - y;
  std::int64_t li = k - base_;
  if (li < 0 || li + 1 >= entries.Count()) return 0;
  int e0 = entries[static_cast<int>(li)];
  int e1 = entries[static_cast<int>(li) + 1];
  *first = (e0 & 3) + (e0 >> 2) - 1;
  *last = e1 >> 2;
  return 1;
}

// ---------------------------------------------------------------------------
// Building

Region::Region(int /*unused*/, int windingFlag)
    : winding(windingFlag), edges_(8), spans(8), scratchA_(8), scratchB_(8), scratchC_(8) {
  current_ = new LineEdge(0, 0, windowTop_, windowBottom_, &entryBudget_);
}

Region::~Region() {
  delete current_;
  for (int i = 0; i < edges_.Count(); ++i) delete edges_[i];
  if (runs_ != nullptr) {
    delete runs_;
  }
}

void Region::SetRowWindow(int rowTop, int rowBottom) {
  windowTop_ = ClampDeviceCoord(rowTop);
  windowBottom_ = ClampDeviceCoord(rowBottom);
  if (current_ != nullptr && current_->segmentCount == 0)
    current_->SetWindow(windowTop_, windowBottom_);
}

void Region::Extend(int x, int y) {
  minX = std::min(minX, x);
  minY = std::min(minY, y);
  maxX = std::max(maxX, x);
  maxY = std::max(maxY, y);
}

bool Region::NewEdge(int x, int y) {
  current_ = new LineEdge(x, y, windowTop_, windowBottom_, &entryBudget_);
  return current_ != nullptr;
}

void Region::MoveTo(int x, int y) {
  x = ClampDeviceCoord(x);
  y = ClampDeviceCoord(y);
  Extend(x, y);
  if (current_ != nullptr && current_->segmentCount == 0) {
    current_->Restart(x, y);
    current_->SetWindow(windowTop_, windowBottom_);
  } else {
    if (current_ != nullptr) CloseEdge();
    NewEdge(x, y);
  }
  penX_ = x;
  penY_ = y;
  pendingX_ = pendingY_ = 0;
  direction_ = 0;
}

void Region::LineTo(int x, int y) {
  x = ClampDeviceCoord(x);
  y = ClampDeviceCoord(y);
  Extend(x, y);
  const int stepX = x - penX_;
  const int stepY = y - penY_;
  const int d = Sign(stepY);
  if (direction_ == 0) {
    direction_ = d;
    bool joins = (stepX < 0) == (pendingX_ < 0);
    if (!joins || current_ == nullptr) {
      if (current_ != nullptr) CloseEdge();
      NewEdge(penX_, penY_);
    }
  } else if (d == -direction_) {
    if (current_ != nullptr) CloseEdge();
    direction_ = d;
    NewEdge(penX_, penY_);
  } else if (current_ == nullptr) {
    // A contour that goes on without a move: its edge starts at the pen.
    NewEdge(penX_, penY_);
  }
  AddStep(stepX, stepY);
  penX_ = x;
  penY_ = y;
}

void Region::AddStep(int sx, int sy) {
  if (sx == 0 && sy == 0) return;
  if (static_cast<std::int64_t>(pendingY_) * sx == static_cast<std::int64_t>(pendingX_) * sy) {
    pendingX_ += sx;
    pendingY_ += sy;
    return;
  }
  if (current_ != nullptr) current_->AddLine(pendingX_, pendingY_);
  pendingX_ = sx;
  pendingY_ = sy;
}

void Region::CloseEdge() {
  if (current_ == nullptr) return;
  if (pendingX_ != 0 || pendingY_ != 0) {
    current_->AddLine(pendingX_, pendingY_);
    pendingX_ = pendingY_ = 0;
  }
  current_->Finish(direction_);
  if (current_->segmentCount > 0 && edges_.Push(current_)) {
    current_ = nullptr;
    return;
  }
  delete current_;
  current_ = nullptr;
}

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

void Region::AddContour(const Contour& contour) {
  const ContourItem* items = contour.Items();
  const int count = contour.ItemCount();
  for (int i = 0; i < count; ++i) {
    const ContourItem& it = items[i];
    switch (it.kind) {
      case kItemMove:
        MoveTo(it.x, it.y);
        break;
      case kItemLine:
        LineTo(it.x, it.y);
        break;
      case kItemCurve:
        if (i + 2 < count) {
          CurveTo(it.x, it.y, items[i + 1].x, items[i + 1].y, items[i + 2].x, items[i + 2].y);
          i += 2;
        } else {
          LineTo(it.x, it.y);
          i = count;
        }
        break;
      case kItemClose:
        LineTo(it.x, it.y);
        CloseEdge();
        break;
      default:
        break;
    }
  }
}

void Region::Finish() {
  delete current_;
  current_ = nullptr;
  cachedRow_ = INT_MIN;
  runsBuilt_ = false;
  left = minX;
  right = maxX;
  // Rows outside the window have no edge tables.
  top = std::max(minY, windowTop_);
  bottom = std::min(maxY, windowBottom_);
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
  right = static_cast<int>(std::min<std::int64_t>(right, xb));
  top = static_cast<int>(std::max<std::int64_t>(top, ya));
  bottom = static_cast<int>(std::min<std::int64_t>(bottom, yb));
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

int Region::SpansAt(int y) {
  if (empty || y < top || y > bottom) return 0;
  if (y == cachedRow_) return spans.Count();
  cachedRow_ = y;
  spans.Clear();
  for (int e = 0; e < edges_.Count(); ++e) {
    LineEdge* edge = edges_[e];
    int x1, x2;
    if (!edge->XRangeAt(y, &x1, &x2)) continue;
    if (x1 > x2) std::swap(x1, x2);
    spans.Push(RegionSpan{x1, x2, y == edge->y1 ? 0 : edge->direction});
  }
  MergeSpans(spans);
  return spans.Count();
}

int Region::ClassifyPoint(int x, int y) {
  if (!SpansAt(y)) return kOutside;
  std::int64_t sum = 0;
  for (int i = 0; i < spans.Count(); ++i) {
    const RegionSpan& s = spans[i];
    if (x < s.x1) break;
    if (x <= s.x2) return kOutline;
    sum += s.winding;
  }
  return Accepts(sum) ? kInside : kOutside;
}

void Region::CollectRuns(Vector<int>* list) {
  list->Clear();
  const bool outlineIn = (mask & kOutline) != 0;
  const int n = spans.Count();
  std::int64_t sum = 0;
  int i = 0;
  while (i < n && spans[i].x2 < left) sum += spans[i++].winding;
  bool state;
  if (i == n || spans[i].x1 > left) {
    state = In(sum);
    if (state) list->Push(left);
  } else {
    sum += spans[i].winding;
    bool after = In(sum);
    if (outlineIn) {
      list->Push(left);
      if (!after) list->Push(spans[i].x2 + 1);
    } else if (after) {
      list->Push(spans[i].x2 + 1);
    }
    state = after;
    ++i;
  }
  for (; i < n && spans[i].x1 <= right; ++i) {
    const RegionSpan& s = spans[i];
    if (state != outlineIn) {
      list->Push(s.x1);
      state = !state;
    }
    if (s.x2 > right) break;
    sum += s.winding;
    bool after = In(sum);
    if (state != after) {
      list->Push(s.x2 + 1);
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
