/*
 * Fills paths from cached polygon regions, and draws pixels, rectangles, runs and curves cut to a
 * chain of clip regions. ClipPath takes a region out of a path and makes it the head of chain_,
 * and RestoreClip frees regions back to the saved head. clipState_ sums up the chain for the
 * drawing methods: -1 when there is none, 0 when the clip is empty, 1 when shapes must be cut.
 * Path fills and clipped rectangles are drawn as rows through HorizontalRun, which passes its
 * pieces to ClippedHorizontal; VerticalRun works the same way on columns. Both move the current
 * point by the full length, however much was cut away.
 */
#include "device/page_gdc.h"

#include <algorithm>

#include "device/device_math.h"
#include "device/device_settings.h"
#include "device/region.h"

namespace {
// Rows beyond the surface that a page path's region keeps: the clip box of a
// region reaches one row past the surface.
constexpr int kWindowMargin = 2;

// Callers add offsets in 64 bits and the result is clamped only here, so a sum beyond the int
// range ends at the coordinate limit instead of wrapping round.
Point MakePoint(std::int64_t x, std::int64_t y) {
  return Point(ClampDeviceCoord(x), ClampDeviceCoord(y));
}
}  // namespace

// ---------------------------------------------------------------------------
// PagePath

PagePath::PagePath(int windowTop, int windowBottom)
    : windowTop_(windowTop), windowBottom_(windowBottom) {}

PagePath::~PagePath() { delete region_; }

// Ownership moves to the caller. With region_ cleared, the destructor no longer deletes the region
// and the next build makes a new one.
Region* PagePath::TakeRegion() {
  Region* r = region_;
  region_ = nullptr;
  return r;
}

Region* PagePath::BuildRegion(int mask) { return BuildRegionShifted(mask, 0, false); }

// A cached region is returned as it is, so mask, shift, keepThin and the fill rule count only for
// the call that builds it. The path owns the result until TakeRegion is called.
Region* PagePath::BuildRegionShifted(int mask, int shift, bool keepThin) {
  if (region_ != nullptr) return region_;
  Region* r = new Region(0, fillRule);
  if (r == nullptr) return nullptr;
  r->SetKeepThinShapes(keepThin);
  // The window is moved into path coordinates. For a device 800 rows high the path has the window
  // [-2, 802]; drawn with offset.y = 100 the shift is -100, which gives [-102, 702], the path rows
  // that land on or next to the surface.
  r->SetRowWindow(ClampDeviceCoord(static_cast<std::int64_t>(windowTop_) + shift),
                  ClampDeviceCoord(static_cast<std::int64_t>(windowBottom_) + shift));
  r->mask = mask;
  r->AddItems(Items(), ItemCount());
  r->Finish();
  region_ = r;
  return r;
}

int PagePath::Draw(const Point& offset, GDC& device) {
  switch (paintMode) {
    case kFill:
      return FillSpans(offset, device);
    case kStroke:
      return Stroke(offset, device);
    case kFillStroke:
      // The fill comes first so that the stroke lies on top of it.
      if (FillSpans(offset, device) == 0) return 0;
      return Stroke(offset, device) != 0 ? 1 : 0;
    default:
      return -1;
  }
}

int PagePath::FillSpans(const Point& offset, GDC& device) {
  if (IsRectangle()) {
    // The pixels of a rectangle are its box; a rectangle thinner than a pixel
    // keeps one row or column, as the region would.
    Point min(0, 0), max(0, 0);
    GetBounds(min, max);
    const int w = max.x - min.x, h = max.y - min.y;
    if (w > 0 || h > 0) {
      device.FillRect(Rect(ClampDeviceCoord(static_cast<std::int64_t>(min.x) + offset.x),
                           ClampDeviceCoord(static_cast<std::int64_t>(min.y) + offset.y),
                           std::max(w, 1), std::max(h, 1)));
    }
    return -1;
  }
  Region* region = BuildRegionShifted(Region::kInside | Region::kOutline,
                                      ClampDeviceCoord(-static_cast<std::int64_t>(offset.y)), true);
  if (region == nullptr) return -1;  // no memory: the path draws nothing
  const Point size = device.GetSize();
  // The box is taken in path coordinates, so that with an offset it is still
  // the device that bounds the rows.
  region->IntersectBox(ClampDeviceCoord(-static_cast<std::int64_t>(offset.x)),
                       ClampDeviceCoord(-static_cast<std::int64_t>(offset.y)), size.x, size.y);
  // From here on there is no early return, so the EndFill below always matches this BeginFill,
  // even for an empty region.
  device.BeginFill();
  if (!region->empty) {
    for (int y = region->top; y <= region->bottom; ++y) {
      IntVector* runs = region->IntersectSpans(y, nullptr);
      if (runs == nullptr) continue;
      const int n = runs->Count();
      // Runs are pairs of a start and an excluded end: the pair 3, 7 becomes a run of 4 pixels
      // from x = 3.
      for (int k = 0; k + 1 < n; k += 2) {
        const int s = (*runs)[k], e = (*runs)[k + 1];
        device.MoveTo(MakePoint(static_cast<std::int64_t>(s) + offset.x,
                                static_cast<std::int64_t>(y) + offset.y));
        device.HorizontalRun(e - s);
      }
    }
  }
  device.EndFill();
  return -1;
}

// ---------------------------------------------------------------------------
// PageGDC

PageGDC::PageGDC(HDC dc, const Point& size) {
  dc_ = dc;
  attached_ = -1;
  // A negative size becomes 0, so the surface box used for clipping and row limits never has its
  // edges swapped.
  size_ = Point(std::clamp(size.x, 0, kDeviceCoordLimit), std::clamp(size.y, 0, kDeviceCoordLimit));
  bitsPerPixel_ = GetDeviceCaps(dc, BITSPIXEL);
  dash_.Restart();
  solidRuns_ = 0;
  // The clip mode is read once and stays with the device, whereas ClipPath reads the optimisation
  // mode anew on each call.
  clipMode_ = ClipModeSetting();
}

// The heads saved in clipChains_ point into this same chain, so walking it by next frees each
// region once and the stack needs no cleanup of its own.
PageGDC::~PageGDC() {
  while (chain_ != nullptr) {
    Region* next = chain_->next;
    delete chain_;
    chain_ = next;
  }
}

int PageGDC::Attach(HDC dc, const Point& size) { return SharedAttach(dc, size); }
int PageGDC::SelectStrokePen() { return SharedSelectStrokePen(); }
void PageGDC::MoveTo(const Point& p) { SharedMoveTo(p); }
void PageGDC::MoveBy(const Point& d) { SharedMoveBy(d); }
int PageGDC::BeginFill() { return SharedBeginFill(); }
int PageGDC::EndFill() { return SharedEndFill(); }
int PageGDC::Clear() { return SharedClear(); }
void PageGDC::SetCurrentPoint(const Point& p) { SharedSetCurrentPoint(p); }
void PageGDC::MoveCurrentPointBy(const Point& d) { SharedMoveCurrentPointBy(d); }

Path* PageGDC::NewPath() { return new PagePath(-kWindowMargin, size_.y + kWindowMargin); }

int PageGDC::ClipState() { return clipState_; }

// Path::Stroke asks this to choose between filling the outline of a wide line and drawing along
// the path with the pen.
bool PageGDC::StrokesAsOutlines() { return GetLineWidth() >= kOutlineStrokeWidth; }

bool PageGDC::ChainVisible(int x, int y) {
  // Each region's own mask says which classes of point count as visible, and one region that
  // rejects the point is enough to hide it.
  for (Region* r = chain_; r != nullptr; r = r->next) {
    if ((r->ClassifyPoint(x, y) & r->mask) == 0) return false;
  }
  return true;
}

int PageGDC::IsPointVisible(int x, int y) {
  if (clipState_ == -1) return 1;
  if (clipState_ != 1) return 0;
  return ChainVisible(x, y) ? 1 : 0;
}

int PageGDC::SetPixel(int x, int y, COLORREF color) {
  if (clipState_ == 0) return 0;
  if (clipState_ == 1) {
    // Strictly inside the newest clip, and within the older ones too.
    if (chain_->IsInside(x, y) != 1) return 0;
    for (Region* r = chain_->next; r != nullptr; r = r->next) {
      if ((r->ClassifyPoint(x, y) & r->mask) == 0) return 0;
    }
  }
  return ::SetPixel(dc_, x, y, color) == CLR_INVALID ? 0 : -1;
}

// Without a clip chain the base class draws the rectangle in one go. With one, it is drawn row by
// row so that HorizontalRun can cut each row to the clip.
int PageGDC::FillRect(const Rect& r) {
  if (!attached_ || MakeFillBrush() == 0) return 0;
  if (clipState_ == -1) return GdiGDC::FillRect(r);
  if (clipState_ != 1) return 0;
  BeginFill();
  // Rows off the surface cannot show; only the others are drawn.
  const std::int64_t y0 = std::max<std::int64_t>(r.y, 0);
  // The lower edge is computed in 64 bits because r.y + r.height may exceed an int. A zero or
  // negative height leaves no rows for the loop.
  const std::int64_t y1 =
      std::min<std::int64_t>(static_cast<std::int64_t>(r.y) + r.height, size_.y);
  for (std::int64_t y = y0; y < y1; ++y) {
    MoveTo(Point(r.x, static_cast<int>(y)));
    HorizontalRun(r.width);
  }
  // The current point ends below the rectangle even when its last rows were off the surface and
  // skipped.
  if (r.height > 0) MoveTo(MakePoint(r.x, static_cast<std::int64_t>(r.y) + r.height));
  EndFill();
  return -1;
}

// --- Clipped runs ---

int PageGDC::ClippedHorizontal(std::int64_t x, std::int64_t y, std::int64_t n) {
  if (n == 0 || clipState_ == 0) return -1;
  std::int64_t bx0, by0, bx1, by1;
  VisibleBox(&bx0, &by0, &bx1, &by1);
  if (y < by0 || y >= by1) return -1;
  std::int64_t lo, hi;
  RunSpan(x, n, &lo, &hi);
  // The far end is noted before lo and hi are cut to the visible box, so that the loop below can
  // tell whether a piece really reaches the end of the run.
  const std::int64_t end = n > 0 ? hi : lo;  // the far end of the run
  lo = std::max(lo, bx0);
  hi = std::min(hi, bx1);
  if (lo >= hi) return -1;
  // Leftward runs cover the same pixels as rightward ones: (x + n, x].
  auto line = [&](std::int64_t a, std::int64_t b) {
    // The second end point is excluded, so the leftward form starts at b - 1 and stops at a - 1. A
    // run from x = 100 with n = -50 covers pixels 51 to 100: a = 51, b = 101, and the line goes
    // from 100 to 50.
    return n > 0 ? PlatformLine(a, y, b, y) : PlatformLine(b - 1, y, a - 1, y);
  };
  if (clipState_ == -1) return line(lo, hi);
  IntVector* runs = chain_->IntersectSpans(static_cast<int>(y), nullptr);
  if (runs == nullptr) return -1;
  int result = -1;
  const int count = runs->Count();
  for (int k = 0; k + 1 < count; k += 2) {
    const std::int64_t a = std::max<std::int64_t>(lo, (*runs)[k]);
    const std::int64_t b = std::min<std::int64_t>(hi, (*runs)[k + 1]);
    if (a >= b) continue;
    int r = line(a, b);
    // Only the piece that reaches the far end gives the run its result; otherwise it stays -1.
    // With x = 100, n = 50 and clip runs 110 to 120 and 140 to 160, the second piece ends at 150,
    // the run's end, so its result is the one returned.
    if ((n > 0 && b == end) || (n < 0 && a == end)) result = r;
  }
  return result;
}

int PageGDC::ClippedVertical(std::int64_t x, std::int64_t y, std::int64_t n) {
  if (n == 0 || clipState_ == 0) return -1;
  std::int64_t bx0, by0, bx1, by1;
  VisibleBox(&bx0, &by0, &bx1, &by1);
  if (x < bx0 || x >= bx1) return -1;
  std::int64_t lo, hi;
  RunSpan(y, n, &lo, &hi);
  lo = std::max(lo, by0);
  hi = std::min(hi, by1);
  if (lo >= hi) return -1;
  const int s = n > 0 ? 1 : -1;
  if (clipState_ == -1)
    return s > 0 ? PlatformLine(x, lo, x, hi) : PlatformLine(x, hi - 1, x, lo - 1);
  // Pixel by pixel in walking order; each visible stretch is one line with
  // every one of its pixels set.
  const std::int64_t first = s > 0 ? lo : hi - 1;
  // stop is one pixel past the last in walking direction: y = 10 with n = -5 gives lo = 6 and hi =
  // 11, so the walk goes from 10 down to 6 and stops at 5.
  const std::int64_t stop = s > 0 ? hi : lo - 1;
  std::int64_t stretch = 0;
  bool in = false;
  for (std::int64_t py = first; py != stop; py += s) {
    bool visible = ChainVisible(static_cast<int>(x), static_cast<int>(py));
    if (visible && !in) {
      stretch = py;
      in = true;
    } else if (!visible && in) {
      // py is the first hidden pixel, which serves as the excluded end of the stretch.
      PlatformLine(x, stretch, x, py);
      in = false;
    }
  }
  if (in) PlatformLine(x, stretch, x, stop);
  return -1;
}

// Draws n pixels to the right, or to the left when n is negative. Solid runs are clipped as a
// whole; dashed ones are split by the dash walk first and each pen-down piece is then clipped.
int PageGDC::HorizontalRun(int n) {
  const Point start = GetCurrentPoint();
  int result = -1;
  if (RunsAreSolid()) {
    result = ClippedHorizontal(start.x, start.y, n);
  } else if (n != 0) {
    std::int64_t bx0, by0, bx1, by1;
    VisibleBox(&bx0, &by0, &bx1, &by1);
    if (start.y < by0 || start.y >= by1) {
      // A hidden row still uses up its share of the dash pattern, so the next visible run
      // continues at the right place. The negation is done in 64 bits because -INT_MIN does not
      // fit an int.
      SkipDashPixels(n > 0 ? n : -static_cast<std::int64_t>(n));
    } else {
      DashedRun(start.x, n, bx0, bx1, -1, [&](std::int64_t p, std::int64_t e) {
        SetCurrentPoint(Point(static_cast<int>(p), start.y));
        return ClippedHorizontal(p, start.y, e - p);
      });
    }
  }
  // The end point is set from the saved start, since the dashed pieces above have moved the
  // current point.
  SetCurrentPoint(MakePoint(static_cast<std::int64_t>(start.x) + n, start.y));
  return result;
}

// The column counterpart of HorizontalRun: the pattern advances for hidden columns too, and the
// current point ends n rows away whatever was drawn.
int PageGDC::VerticalRun(int n) {
  const Point start = GetCurrentPoint();
  int result = -1;
  if (RunsAreSolid()) {
    result = ClippedVertical(start.x, start.y, n);
  } else if (n != 0) {
    std::int64_t bx0, by0, bx1, by1;
    VisibleBox(&bx0, &by0, &bx1, &by1);
    if (start.x < bx0 || start.x >= bx1) {
      SkipDashPixels(n > 0 ? n : -static_cast<std::int64_t>(n));
    } else {
      result = DashedRun(start.y, n, by0, by1, -1, [&](std::int64_t p, std::int64_t e) {
        SetCurrentPoint(Point(start.x, static_cast<int>(p)));
        return ClippedVertical(start.x, p, e - p);
      });
    }
  }
  SetCurrentPoint(MakePoint(start.x, static_cast<std::int64_t>(start.y) + n));
  return result;
}

// --- Curves ---

int PageGDC::CurveSegments(const Point& d1, const Point& d2, const Point& d3) {
  // The sum of the absolute deltas stands in for the curve's length. Deltas (30,0), (30,30),
  // (0,60) add up to 150 and give 10 lines; very short curves still get 3, and sums of 480 or more
  // get 32.
  std::int64_t n =
      (Abs64(d1.x) + Abs64(d1.y) + Abs64(d2.x) + Abs64(d2.y) + Abs64(d3.x) + Abs64(d3.y)) / 15;
  return static_cast<int>(std::clamp<std::int64_t>(n, 3, 32));
}

int PageGDC::BezierBy(const Point& d1, const Point& d2, const Point& d3) {
  const std::int64_t n = CurveSegments(d1, d2, d3);
  const Point p0 = GetCurrentPoint();
  // Each delta is relative to the previous control point. With t = i / n the curve is 3t d1 + 3t²
  // (d2 - d1) + t³ (d1 - 2 d2 + d3) from p0; the coefficients are multiplied by n³ so that
  // integers suffice.
  const std::int64_t a3x =
      static_cast<std::int64_t>(d1.x) - 2 * static_cast<std::int64_t>(d2.x) + d3.x;
  const std::int64_t a3y =
      static_cast<std::int64_t>(d1.y) - 2 * static_cast<std::int64_t>(d2.y) + d3.y;
  const std::int64_t a2x = 3 * n * (static_cast<std::int64_t>(d2.x) - d1.x);
  const std::int64_t a2y = 3 * n * (static_cast<std::int64_t>(d2.y) - d1.y);
  const std::int64_t a1x = 3 * n * n * d1.x, a1y = 3 * n * n * d1.y;
  const std::int64_t big = n * n * n;
  // Each point is computed from p0 and i alone, so rounding does not build up. For the deltas
  // (30,0), (30,30), (0,60) and n = 10, i = 5 gives qx = 41750 / 1000 = 41 and qy = 23000 / 1000 =
  // 23.
  for (std::int64_t i = 1; i < n; ++i) {
    const std::int64_t qx = (a3x * i * i * i + a2x * i * i + a1x * i + big / 2) / big;
    const std::int64_t qy = (a3y * i * i * i + a2y * i * i + a1y * i + big / 2) / big;
    LineTo(MakePoint(p0.x + qx, p0.y + qy));
  }
  // The last line goes to the exact sum of the deltas, so that whatever follows joins the curve
  // without a gap.
  LineTo(MakePoint(static_cast<std::int64_t>(p0.x) + d1.x + d2.x + d3.x,
                   static_cast<std::int64_t>(p0.y) + d1.y + d2.y + d3.y));
  return -1;
}

// --- The clip chain ---

void PageGDC::RecomputeClipState() {
  if (chain_ == nullptr) {
    clipState_ = -1;
  } else {
    clipState_ = chain_->empty ? 0 : 1;
  }
}

int PageGDC::ClipPath(Path& path, int rule) {
  if (!attached_) return 0;
  const int optim = OptimModeSetting();
  if (clipMode_ != 0 && optim != 0 && path.IsRectangle() == 0) {
    PagePath* pagePath = dynamic_cast<PagePath*>(&path);
    Region* region = nullptr;
    if (pagePath != nullptr) {
      // The region is built with the clip's rule, not the path's own, which is put back straight
      // after so that a later fill of the path is unaffected.
      const int saved = path.fillRule;
      path.fillRule = rule;
      region = pagePath->BuildRegion(Region::kInside | Region::kOutline);
      path.fillRule = saved;
      pagePath->TakeRegion();  // the region now belongs to the device
    }
    if (region != nullptr) {
      clipState_ = 1;
      // Even an empty region is linked into the chain, so that RestoreClip finds it and can return
      // to the state before it.
      if (region->IntersectBox(0, 0, size_.x, size_.y) == 0) clipState_ = 0;
      region->next = chain_;
      chain_ = region;
      return -1;
    }
    // A path of another kind, or no memory for its region: its box clips.
  }
  return GdiGDC::ClipPath(path, rule);
}

int PageGDC::SaveClip() {
  if (GdiGDC::SaveClip() == 0) return 0;
  // Nothing is pushed while there is no chain. RestoreClip reads the missing entry as a null head
  // and then frees the whole chain.
  if (clipState_ >= 0) clipChains_.Push(chain_);
  return -1;
}

int PageGDC::RestoreClip() {
  if (!attached_ || clipRegions_.Count() == 0) return 0;
  const int result = GdiGDC::RestoreClip();
  if (clipState_ >= 0) {
    Region* target = clipChains_.Count() > 0 ? clipChains_.Pop() : nullptr;
    // Regions are newest first, so those added since the save come before target. With chain C, B,
    // A and B saved, only C is freed.
    while (chain_ != nullptr && chain_ != target) {
      Region* next = chain_->next;
      delete chain_;
      chain_ = next;
    }
    RecomputeClipState();
  }
  return result;
}

// --- Rectangle classification ---

int PageGDC::RowClass(int y, int x1, int x2, bool* crosses) {
  *crosses = false;
  IntVector* runs = chain_->IntersectSpans(y, nullptr);
  if (runs == nullptr) return -1;
  const int n = runs->Count();
  // k counts the run edges at or before x1, so an odd k means x1 lies inside a run. With runs 10
  // to 20 and 30 to 40, x1 = 15 gives k = 1 (inside) and x1 = 20 gives k = 2 (outside, as ends are
  // excluded). From x1 = 15, x2 = 19 crosses nothing but x2 = 20 does.
  int k = 0;
  while (k < n && (*runs)[k] <= x1) ++k;
  *crosses = k < n && (*runs)[k] <= x2;
  return (k & 1) ? 1 : -1;
}

// Answers 1 when the rectangle is wholly visible, -1 when it is wholly hidden and 0 when it is
// mixed. A nonzero flag settles for 0 as soon as the boxes overlap, which saves the row walk.
int PageGDC::ClassifyRect(int x1, int y1, int x2, int y2, int flag) {
  if (clipState_ == -1) return 1;
  if (clipState_ != 1) return -1;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const Region* r = chain_;
  if (x2 < r->left || x1 > r->right || y2 < r->top || y1 > r->bottom) return -1;
  if (flag) return 0;
  // Every row is examined: a row that changes class between two others must
  // not be missed. Rows outside the clip box have no runs (class -1).
  bool crosses;
  ++rowsClassified_;
  const int c = (y1 < r->top) ? -1 : RowClass(y1, x1, x2, &crosses);
  if (y1 >= r->top && crosses) return 0;
  const bool rowsOutside = y1 < r->top || y2 > r->bottom;
  if (rowsOutside && c != -1) return 0;
  // The first row has been classified already, and rows outside the clip box count as -1 without a
  // look. For a clip box of rows 10 to 20 and a rectangle of rows 5 to 12, c is -1 and only rows
  // 10 to 12 are examined.
  const int from = std::max(y1 + 1, r->top);
  const int to = std::min(y2, r->bottom);
  for (int y = from; y <= to; ++y) {
    ++rowsClassified_;
    if (RowClass(y, x1, x2, &crosses) != c || crosses) return 0;
  }
  return c;
}
