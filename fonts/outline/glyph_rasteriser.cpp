#include "fonts/outline/glyph_rasteriser.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "device/edge_list.h"
#include "device/pixel_map.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/vector.h"

namespace {

bool HasBox(const EdgeList& edges) { return edges.minX <= edges.maxX && edges.minY <= edges.maxY; }

// Rounds half away from zero into the int range.
int RoundToInt(double v) {
  double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  if (r >= INT_MAX) return INT_MAX;
  if (r <= INT_MIN) return INT_MIN;
  return static_cast<int>(r);
}

// One mask row's coverage while its sub-scanlines are scanned, as
// differences between neighbouring columns: a partial pixel adds its amount
// at its column and takes it back at the next, a run of whole pixels adds one
// step where it starts and takes it back where it ends. The row is written
// once, as every addition saturating at 255 would leave it (all amounts are
// positive, so that is the sum cut at 255); only the columns that spans
// touched are visited.
class RowAccumulator {
 public:
  bool Init(int width) {
    width_ = width;
    if (delta_.Resize(width + 1) == 0) return false;
    std::memset(delta_.Items(), 0, sizeof(int) * (static_cast<std::size_t>(width) + 1));
    return true;
  }

  // One span from xa to xb in mask columns (fractional).
  void AddSpan(double xa, double xb, int step) {
    const int ia = static_cast<int>(xa);
    const int ib = static_cast<int>(xb);
    if (ia == ib) {
      AddPartial(ia, static_cast<int>((xb - xa) * step));
      return;
    }
    AddPartial(ia, static_cast<int>((ia - xa + 1.0) * step));
    AddPartial(ib, static_cast<int>((xb - ib) * step));
    const int from = ia + 1 < 0 ? 0 : ia + 1;
    const int to = ib > width_ ? width_ : ib;
    if (from >= to) return;
    Add(from, to, step);
  }

  // Writes the touched columns into the row and clears them for the next.
  void Flush(std::uint8_t* row) {
    if (hi_ <= lo_) return;
    int* delta = delta_.Items();
    int sum = 0;
    for (int c = lo_; c < hi_; ++c) {
      sum += delta[c];
      delta[c] = 0;
      row[c] = static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
    }
    delta[hi_] = 0;
    lo_ = INT_MAX;
    hi_ = INT_MIN;
  }

 private:
  void AddPartial(int column, int amount) {
    if (column < 0 || column >= width_ || amount <= 0) return;
    Add(column, column + 1, amount);
  }
  // Adds the amount to columns [from, to), to <= width.
  void Add(int from, int to, int amount) {
    delta_[from] += amount;
    delta_[to] -= amount;
    if (from < lo_) lo_ = from;
    if (to > hi_) hi_ = to;
  }

  int width_ = 0;
  Vector<int> delta_;
  int lo_ = INT_MAX;
  int hi_ = INT_MIN;
};

// A chain while the glyph is scanned: its walk through the steps, and the
// sub-scanlines it spans, [top, bottom).
struct ActiveChain {
  const EdgeChain* chain;
  int index;  // in the list: crossings at one x keep the list's order
  std::int64_t cursorX, cursorY;
  int step;
  std::int64_t bottom;
};

// Moves the chain to sub-scanline y (in edge units, not below the chain's
// top and above its bottom) and answers its x there. Steps ending on or
// above y are used up, so a bottom edge that falls on a sub-scanline adds no
// sliver of coverage below the glyph.
int WalkTo(ActiveChain& a, int y) {
  const EdgeStep* steps = a.chain->steps.Items();
  while (a.cursorY + steps[a.step].dy <= y) {
    a.cursorX += steps[a.step].dx;
    a.cursorY += steps[a.step].dy;
    ++a.step;
  }
  const EdgeStep& s = steps[a.step];
  // A step that reaches below y has dy > 0.
  const std::int64_t x = a.cursorX + static_cast<std::int64_t>(s.dx) * (y - a.cursorY) / s.dy;
  return static_cast<int>(x < INT_MIN + 1 ? INT_MIN + 1 : (x > INT_MAX ? INT_MAX : x));
}

// A chain crossing the current sub-scanline.
struct Crossing {
  int x;
  int direction;
};

}  // namespace

int GlyphRasteriser::ClampAASize(int aaSize) {
  if (aaSize < 1) return kDefaultAASize;
  return aaSize > kMaxAASize ? kMaxAASize : aaSize;
}

int GlyphRasteriser::AASizeSetting() {
  return ClampAASize(GlobalSettings.GetNumber(SectionFontSystem, KeyAASize, kDefaultAASize));
}

bool GlyphRasteriser::UsableHeight(double height) { return std::isfinite(height) && height > 0.0; }

bool GlyphRasteriser::MaskSize(const EdgeList& edges, double height, int* width, int* rows) {
  if (!HasBox(edges) || !UsableHeight(height)) return false;
  double w = 4.0 + std::floor((static_cast<double>(edges.maxX) - edges.minX) * height * 0.001);
  double r = 4.0 + std::floor((static_cast<double>(edges.maxY) - edges.minY) * height * 0.001);
  if (!(w <= kMaxMaskSide) || !(r <= kMaxMaskSide)) return false;
  if (static_cast<std::int64_t>(w) * static_cast<std::int64_t>(r) > kMaxMaskPixels) return false;
  *width = static_cast<int>(w);
  *rows = static_cast<int>(r);
  return true;
}

int GlyphRasteriser::FirstRow(const EdgeList& edges, double height) {
  return static_cast<int>(std::trunc(edges.minY * height * 0.001 - 1.0));
}

int GlyphRasteriser::FirstColumn(const EdgeList& edges, double height) {
  // One column of margin left of the pixel that holds the box's left edge.
  return static_cast<int>(std::floor(edges.minX * height * 0.001)) - 1;
}

int GlyphRasteriser::Rasterize(EdgeList& edges, double height, int aaSize, PixelMap& mask) {
  if (mask.buffer == nullptr || mask.width <= 0 || mask.height <= 0) return 0;
  std::memset(mask.buffer, 0, static_cast<std::size_t>(mask.width) * mask.height);
  int n = edges.Count();
  if (n == 0 || !HasBox(edges) || !UsableHeight(height)) return 0;
  const int a = ClampAASize(aaSize);
  const int step = 255 / a;
  const double s = a * height;

  const double firstLine = a * std::trunc(edges.minY * height * 0.001 - 1.0);
  const double lastLine = 1.0 - std::trunc(-edges.maxY * s * 0.001);
  // Beyond this the height is absurd; no mask is that tall anyway.
  constexpr double kLineLimit = 1e12;
  if (!(firstLine <= lastLine) || firstLine < -kLineLimit || lastLine > kLineLimit) return 0;
  // Never more lines than the mask has rows for.
  const std::int64_t l0 = static_cast<std::int64_t>(firstLine);
  std::int64_t l1 = static_cast<std::int64_t>(lastLine);
  if (l1 - l0 >= static_cast<std::int64_t>(mask.height) * a) {
    l1 = l0 + static_cast<std::int64_t>(mask.height) * a - 1;
  }

  // The chains that cross any sub-scanline, in the order they start: a chain
  // joins the active ones when the scan reaches its top and leaves them at
  // its bottom, so each sub-scanline looks only at the chains it crosses.
  Vector<ActiveChain> pending(n);
  for (int i = 0; i < n; ++i) {
    const EdgeChain& c = *edges.Chain(i);
    const int count = c.steps.Count();
    if (count == 0) continue;
    std::int64_t bottom = c.startY;
    for (int k = 0; k < count; ++k) bottom += c.steps[k].dy;
    if (bottom <= c.startY) continue;  // no vertical extent: never crossed
    if (pending.Push(ActiveChain{&c, i, c.startX, c.startY, 0, bottom}) == 0) return 0;
  }
  std::stable_sort(
      pending.Items(), pending.Items() + pending.Count(),
      [](const ActiveChain& p, const ActiveChain& q) { return p.cursorY < q.cursorY; });
  Vector<ActiveChain> active(pending.Count() > 0 ? pending.Count() : 1);
  Vector<Crossing> crossings(pending.Count() > 0 ? pending.Count() : 1);
  if (crossings.Resize(pending.Count()) == 0) return 0;
  RowAccumulator accumulator;
  if (!accumulator.Init(mask.width)) return 0;

  const double scale = height * 0.001;
  // Span ends in mask columns: the device x relative to the glyph origin
  // less the mask's first column, so the mask lands where the outline is
  // (the box's left edge falls inside column 1, at its true fraction).
  const double firstColumn = FirstColumn(edges, height);
  int next = 0;                          // the first pending chain not yet active
  std::int64_t firstBottom = INT64_MAX;  // the first sub-scanline an active chain leaves at
  int outer = 0;
  int scanned = 0;
  std::int64_t rowLines = 0;  // sub-scanlines of the current row so far
  std::uint8_t* row = mask.buffer;
  for (std::int64_t line = l0; line <= l1; ++line) {
    const int y = RoundToInt(static_cast<double>(line) * 1000.0 / s);
    // Chains that reach this sub-scanline join, in list order; chains that
    // ended above it leave.
    bool joined = false;
    while (next < pending.Count() && pending[next].cursorY <= y) {
      if (active.Push(pending[next]) == 0) return scanned;
      if (pending[next].bottom < firstBottom) firstBottom = pending[next].bottom;
      ++next;
      joined = true;
    }
    if (joined) {
      std::sort(active.Items(), active.Items() + active.Count(),
                [](const ActiveChain& p, const ActiveChain& q) { return p.index < q.index; });
    }
    if (y >= firstBottom) {
      int kept = 0;
      firstBottom = INT64_MAX;
      for (int i = 0; i < active.Count(); ++i) {
        if (active[i].bottom <= y) continue;
        if (active[i].bottom < firstBottom) firstBottom = active[i].bottom;
        active[kept++] = active[i];
      }
      active.Resize(kept);
    }
    const int kept = active.Count();

    // The crossings of this sub-scanline in x order; equal x keep the list
    // order. The edge list's own order does not place every chain of a glyph
    // with counters left to right, so the pairing below does not rely on it.
    int count = 0;
    for (int i = 0; i < kept; ++i) {
      const int x = WalkTo(active[i], y);
      int k = count++;
      while (k > 0 && crossings[k - 1].x > x) {
        crossings[k] = crossings[k - 1];
        --k;
      }
      crossings[k] = Crossing{x, active[i].chain->direction};
    }
    ++scanned;
    // The outer direction is that of the leftmost crossing, which always
    // enters the glyph; it is taken where the first two crossings part (at a
    // pointed top both start at one x, in no telling order).
    if (outer == 0 && count >= 2 && crossings[0].x != crossings[1].x) {
      outer = crossings[0].direction;
    }
    if (outer != 0) {
      // Each chain of the outer direction spans to the next chain of the
      // other direction at or right of it; overlapping contours of the same
      // direction add their coverage again.
      for (int i = 0; i < count; ++i) {
        if (crossings[i].direction != outer) continue;
        for (int j = i + 1; j < count; ++j) {
          if (crossings[j].direction != -outer) continue;
          accumulator.AddSpan(crossings[i].x * scale - firstColumn,
                              crossings[j].x * scale - firstColumn, step);
          break;
        }
      }
    }
    if (++rowLines == a || line == l1) {
      accumulator.Flush(row);
      row += mask.width;
      rowLines = 0;
    }
  }
  return scanned;
}
