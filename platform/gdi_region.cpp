// Regions as y-x banded rectangle lists, and the region functions.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gdi_internal.h"

namespace gdi {

namespace {

// Stores a region as a sorted list of rectangles and does set arithmetic on it; the exported
// functions wrap this behind HRGN handles. Combine cuts both inputs into horizontal strips at
// their band edges, finds each strip's spans with BandAt, merges them in CombineSpans and hands
// them to RegionBuilder, which joins equal neighbouring bands again. This keeps one form for each
// area, on which Equals and Kind rely. Left and top edges belong to a rectangle, right and bottom
// edges do not. The bounding box is cached and must be refreshed whenever the rectangles change.
constexpr std::int64_t kCoordMin = INT32_MIN;
constexpr std::int64_t kCoordMax = INT32_MAX;

// Coordinates arrive as 64-bit values, so callers can add offsets without overflow; what lies
// outside the LONG range is cut to its edge.
LONG ClampCoord(std::int64_t v) { return static_cast<LONG>(std::clamp(v, kCoordMin, kCoordMax)); }

}  // namespace

// Builds a region band by band from the top, merging a band into the one
// above it when both have the same spans and touch.
class RegionBuilder {
 public:
  explicit RegionBuilder(Region* out) : out_(out) { out_->Clear(); }

  // spans: n pairs (left, right), sorted, not touching.
  bool AddBand(LONG top, LONG bottom, const LONG* spans, int n) {
    // An empty strip adds nothing but still separates its neighbours: after a band 0-10 and an
    // empty strip 10-20, a band at 20 does not meet the old bottom of 10 and is not merged.
    if (n == 0 || top >= bottom) return true;
    if (lastBand_ >= 0) {
      // The last band always reaches to the end of the list, so its size follows from its first
      // index.
      int lastCount = out_->count_ - lastBand_;
      const RECT* last = out_->rects_ + lastBand_;
      if (last[0].bottom == top && lastCount == n) {
        bool same = true;
        for (int i = 0; i < n && same; ++i)
          same = last[i].left == spans[2 * i] && last[i].right == spans[2 * i + 1];
        if (same) {
          // Rows 0-5 and 5-10 with the same spans become one band 0-10.
          for (int i = 0; i < n; ++i) out_->rects_[lastBand_ + i].bottom = bottom;
          return true;
        }
      }
    }
    // This may move the rectangles, so `last` is stale from here on; lastBand_ is an index for
    // that reason.
    if (!out_->Reserve(out_->count_ + n)) return false;
    lastBand_ = out_->count_;
    for (int i = 0; i < n; ++i)
      out_->rects_[out_->count_++] = RECT{spans[2 * i], top, spans[2 * i + 1], bottom};
    return true;
  }

  // Must be called after the last band: until then the box is still the zero one set by Clear.
  void Finish() { out_->UpdateBox(); }

 private:
  // Borrowed; it must outlive the builder.
  Region* out_;
  // Index of the first rectangle of the newest band, -1 before there is one.
  int lastBand_ = -1;
};

Region::~Region() { std::free(rects_); }

int Region::Kind() const {
  if (count_ == 0) return NULLREGION;
  return count_ == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Keeps the allocated memory for reuse.
void Region::Clear() {
  count_ = 0;
  box_ = RECT{0, 0, 0, 0};
}

// Grows by doubling, with at least 4 places, so adding bands one at a time stays cheap. On failure
// the old rectangles and capacity are untouched.
bool Region::Reserve(int n) {
  if (n <= capacity_) return true;
  // Keeps the byte size of n rectangles, and the doubled capacity, within int.
  if (n > (INT_MAX / 2) / static_cast<int>(sizeof(RECT))) return false;
  int cap = std::max(n, capacity_ * 2);
  if (cap < 4) cap = 4;
  void* p = std::realloc(rects_, static_cast<size_t>(cap) * sizeof(RECT));
  if (!p) {
    // The doubled size was refused, so try once more with just what is needed.
    cap = n;
    p = std::realloc(rects_, static_cast<size_t>(cap) * sizeof(RECT));
    if (!p) return false;
  }
  rects_ = static_cast<RECT*>(p);
  capacity_ = cap;
  return true;
}

void Region::UpdateBox() {
  if (count_ == 0) {
    box_ = RECT{0, 0, 0, 0};
    return;
  }
  // The order of the bands gives the top from the first rectangle and the bottom from the last;
  // left and right need a scan. {10,0,20,5} and {0,5,8,9} give the box {0,0,20,9}.
  box_ = RECT{rects_[0].left, rects_[0].top, rects_[0].right, rects_[count_ - 1].bottom};
  for (int i = 1; i < count_; ++i) {
    box_.left = std::min(box_.left, rects_[i].left);
    box_.right = std::max(box_.right, rects_[i].right);
  }
}

bool Region::SetRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  // Reversed edges are put in order rather than treated as empty: (10, 0, 2, 5) becomes {2, 0, 10,
  // 5}.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  LONG l = ClampCoord(left), t = ClampCoord(top), r = ClampCoord(right), b = ClampCoord(bottom);
  // Also catches a rectangle wholly outside the range, whose two edges were clamped to the same
  // value.
  if (l >= r || t >= b) {
    Clear();
    return true;
  }
  if (!Reserve(1)) return false;
  rects_[0] = RECT{l, t, r, b};
  count_ = 1;
  box_ = rects_[0];
  return true;
}

bool Region::CopyFrom(const Region& other) {
  if (&other == this) return true;
  if (!Reserve(other.count_)) return false;
  // Skipped for an empty source, whose pointer may be null.
  if (other.count_) std::memcpy(rects_, other.rects_, sizeof(RECT) * other.count_);
  count_ = other.count_;
  box_ = other.box_;
  return true;
}

void Region::Swap(Region& other) {
  std::swap(rects_, other.rects_);
  std::swap(count_, other.count_);
  std::swap(capacity_, other.capacity_);
  std::swap(box_, other.box_);
}

void Region::BandAt(std::int64_t y, int* first, int* last) const {
  *first = *last = 0;
  if (count_ == 0 || y < box_.top || y >= box_.bottom) return;
  // The last rectangle whose top is <= y.
  int lo = 0, hi = count_;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (rects_[mid].top <= y)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) return;
  // All rectangles of a band share their top, so lo is already the end of the band. With bands
  // 0-10 (two rectangles) and 20-30 (one), y = 5 gives lo = 2 and the range [0, 2).
  int i = lo - 1;
  // The row falls in a gap between bands: in that example y = 15 also gives lo = 2, but the band
  // ended at 10.
  if (rects_[i].bottom <= y) return;
  LONG top = rects_[i].top;
  int start = i;
  while (start > 0 && rects_[start - 1].top == top) --start;
  *first = start;
  *last = lo;
}

bool Region::Contains(std::int64_t x, std::int64_t y) const {
  int first, last;
  BandAt(y, &first, &last);
  // The spans of a band are sorted and disjoint, so a binary search by x finds the one candidate.
  while (first < last) {
    int mid = (first + last) / 2;
    if (rects_[mid].right <= x)
      first = mid + 1;
    else if (rects_[mid].left > x)
      last = mid;
    else
      return true;
  }
  return false;
}

bool Region::Intersects(const RECT& r) const {
  if (r.left >= r.right || r.top >= r.bottom || count_ == 0) return false;
  if (r.right <= box_.left || r.left >= box_.right || r.bottom <= box_.top || r.top >= box_.bottom)
    return false;
  for (int i = 0; i < count_; ++i) {
    const RECT& a = rects_[i];
    // Tops never decrease along the list, so no later rectangle can reach r.
    if (a.top >= r.bottom) break;
    if (a.bottom > r.top && a.left < r.right && a.right > r.left) return true;
  }
  return false;
}

bool Region::Equals(const Region& other) const {
  if (count_ != other.count_) return false;
  // Comparing bytes is enough because equal areas have equal lists. Any code that edits rects_
  // must keep the banded form, or equal regions would compare as different.
  return count_ == 0 || std::memcmp(rects_, other.rects_, sizeof(RECT) * count_) == 0;
}

bool Region::Offset(std::int64_t dx, std::int64_t dy) {
  if (count_ == 0) return true;
  // Every rectangle lies inside the box, so testing the box covers them all before anything is
  // moved.
  if (box_.left + dx < kCoordMin || box_.right + dx > kCoordMax || box_.top + dy < kCoordMin ||
      box_.bottom + dy > kCoordMax)
    return false;
  for (int i = 0; i < count_; ++i) {
    rects_[i].left += static_cast<LONG>(dx);
    rects_[i].right += static_cast<LONG>(dx);
    rects_[i].top += static_cast<LONG>(dy);
    rects_[i].bottom += static_cast<LONG>(dy);
  }
  UpdateBox();
  return true;
}

namespace {

// Answers false outside both regions for every mode, which is what makes CombineSpans close its
// last span.
bool Keep(int mode, bool inA, bool inB) {
  switch (mode) {
    case RGN_AND:
      return inA && inB;
    case RGN_OR:
      return inA || inB;
    case RGN_XOR:
      return inA != inB;
    case RGN_DIFF:
      return inA && !inB;
  }
  return false;
}

// Combines the spans of two bands; out must hold na + nb pairs. Answers the
// number of pairs written.
int CombineSpans(const RECT* a, int na, const RECT* b, int nb, int mode, LONG* out) {
  // Sweeps left to right over the edges of both bands. For [0,10) XOR [5,15) a span opens at 0,
  // closes at 5, opens at 10 and closes at 15, giving (0,5) and (10,15). Each pair uses up at
  // least two edges, so na + nb pairs are enough.
  int ia = 0, ib = 0, n = 0;
  bool inA = false, inB = false, in = false;
  LONG start = 0;
  // Even indices are left edges and odd ones right edges of rectangle i / 2.
  auto boundary = [](const RECT* r, int i) { return (i & 1) ? r[i / 2].right : r[i / 2].left; };
  while (ia < 2 * na || ib < 2 * nb) {
    // An exhausted list gives a value above any LONG, so the other list's edge wins. A 32-bit
    // marker could be mistaken for a real coordinate.
    std::int64_t xa = ia < 2 * na ? boundary(a, ia) : INT64_MAX;
    std::int64_t xb = ib < 2 * nb ? boundary(b, ib) : INT64_MAX;
    std::int64_t x = std::min(xa, xb);
    // Edges of both bands at the same x are taken together before Keep is asked. With OR, [0,5)
    // and [5,9) therefore give one span [0,9) instead of two touching ones.
    if (xa == x) {
      inA = !inA;
      ++ia;
    }
    if (xb == x) {
      inB = !inB;
      ++ib;
    }
    bool now = Keep(mode, inA, inB);
    if (now != in) {
      if (now) {
        start = static_cast<LONG>(x);
      } else {
        out[2 * n] = start;
        out[2 * n + 1] = static_cast<LONG>(x);
        ++n;
      }
      in = now;
    }
  }
  return n;
}

}  // namespace

bool Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) return CopyFrom(a);
  if (mode < RGN_AND || mode > RGN_DIFF) return false;

  // Quick answers that need no band walk.
  if (mode == RGN_AND && (a.IsEmpty() || b.IsEmpty())) {
    Clear();
    return true;
  }
  // Nothing to take from or nothing to take away: either way the result is a.
  if (mode == RGN_DIFF && (a.IsEmpty() || b.IsEmpty())) return CopyFrom(a);
  if ((mode == RGN_OR || mode == RGN_XOR) && b.IsEmpty()) return CopyFrom(a);
  if ((mode == RGN_OR || mode == RGN_XOR) && a.IsEmpty()) return CopyFrom(b);

  // Every band edge of both regions splits the result into bands.
  int nys = 2 * (a.count_ + b.count_);
  LONG* ys = static_cast<LONG*>(std::malloc(sizeof(LONG) * nys));
  // Room for the worst strip, in which every rectangle of both regions contributes a span.
  LONG* spans = static_cast<LONG*>(std::malloc(sizeof(LONG) * 2 * (a.count_ + b.count_)));
  if (!ys || !spans) {
    std::free(ys);
    std::free(spans);
    return false;
  }
  int k = 0;
  for (int i = 0; i < a.count_; ++i) {
    ys[k++] = a.rects_[i].top;
    ys[k++] = a.rects_[i].bottom;
  }
  for (int i = 0; i < b.count_; ++i) {
    ys[k++] = b.rects_[i].top;
    ys[k++] = b.rects_[i].bottom;
  }
  std::sort(ys, ys + k);
  // Rows 0-10 and 5-15 leave the edges 0, 5, 10, 15 and so three strips. No band starts or ends
  // inside a strip, so looking at its top row is enough.
  k = static_cast<int>(std::unique(ys, ys + k) - ys);

  // Built apart from *this, which may be a or b and is still being read; a failure also leaves it
  // unchanged.
  Region result;
  RegionBuilder builder(&result);
  bool ok = true;
  for (int i = 0; i + 1 < k && ok; ++i) {
    int fa, la, fb, lb;
    a.BandAt(ys[i], &fa, &la);
    b.BandAt(ys[i], &fb, &lb);
    int n = CombineSpans(a.rects_ + fa, la - fa, b.rects_ + fb, lb - fb, mode, spans);
    ok = builder.AddBand(ys[i], ys[i + 1], spans, n);
  }
  std::free(ys);
  std::free(spans);
  if (!ok) return false;
  builder.Finish();
  // The old rectangles move into `result` and are freed with it.
  Swap(result);
  return true;
}

}  // namespace gdi

// ---------------------------------------------------------------------------
// Region functions

using gdi::RegionObject;

namespace {

RegionObject* RegionOf(HRGN h) { return gdi::LookupAs<RegionObject>(h); }

HRGN NewRegion() {
  RegionObject* r = new (std::nothrow) RegionObject;
  if (!r) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return static_cast<HRGN>(gdi::RegisterObject(r));
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  HRGN h = NewRegion();
  if (h && !RegionOf(h)->region.SetRect(left, top, right, bottom)) {
    DeleteObject(h);
    // Set after the delete, so that this is the error the caller sees.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return h;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  RegionObject* r = RegionOf(region);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return r->region.SetRect(left, top, right, bottom) ? TRUE : FALSE;
}

int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode) {
  RegionObject* d = RegionOf(dest);
  RegionObject* a = RegionOf(source1);
  // A copy ignores the second source, so its handle may be null or stale.
  RegionObject* b = mode == RGN_COPY ? a : RegionOf(source2);
  if (!d || !a || !b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  if (mode < RGN_AND || mode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // The mode was checked above, so a failure here can only be lack of memory.
  if (!d->region.Combine(a->region, b->region, mode)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return ERROR;
  }
  return d->region.Kind();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObject* ra = RegionOf(a);
  RegionObject* rb = RegionOf(b);
  if (!ra || !rb) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  return ra->region.Equals(rb->region) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, LPRECT box) {
  RegionObject* r = RegionOf(region);
  if (!r || !box) {
    SetLastError(r ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return ERROR;
  }
  *box = r->region.Box();
  // An empty region succeeds with a zero box and NULLREGION.
  return r->region.Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  RegionObject* r = RegionOf(region);
  return r && r->region.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  RegionObject* r = RegionOf(region);
  if (!r || !rect) return FALSE;
  // Works on a copy, since Intersects treats reversed edges as empty.
  RECT n = *rect;
  if (n.left > n.right) std::swap(n.left, n.right);
  if (n.top > n.bottom) std::swap(n.top, n.bottom);
  return r->region.Intersects(n) ? TRUE : FALSE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  RegionObject* r = RegionOf(region);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  if (!r->region.Offset(dx, dy)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  return r->region.Kind();
}

DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data) {
  RegionObject* r = RegionOf(region);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const gdi::Region& g = r->region;
  DWORD rectBytes = static_cast<DWORD>(sizeof(RECT)) * static_cast<DWORD>(g.Count());
  DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER)) + rectBytes;
  // Size query: the caller asks first, allocates, then calls again. With 16-byte rectangles and a
  // 32-byte header, two rectangles need 64 bytes.
  if (!data || size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(g.Count());
  // Counts the rectangles alone, without the header.
  data->rdh.nRgnSize = rectBytes;
  data->rdh.rcBound = g.Box();
  if (rectBytes) std::memcpy(data->Buffer, g.Rects(), rectBytes);
  return needed;
}
