#include "fonts/outline/glyph_rasteriser.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "device/edge_list.h"
#include "device/pixel_map.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/vector.h"

namespace {

constexpr int kNoX = INT_MIN;

bool HasBox(const EdgeList& edges) { return edges.minX <= edges.maxX && edges.minY <= edges.maxY; }

// Rounds half away from zero into the int range.
int RoundToInt(double v) {
  double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  if (r >= INT_MAX) return INT_MAX;
  if (r <= INT_MIN) return INT_MIN;
  return static_cast<int>(r);
}

void AddCoverage(std::uint8_t* row, int width, int column, int amount) {
  if (column < 0 || column >= width || amount <= 0) return;
  int v = row[column] + amount;
  row[column] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

// One span from xa to xb in mask columns (fractional).
void AddSpan(std::uint8_t* row, int width, double xa, double xb, int step) {
  int ia = static_cast<int>(xa);
  int ib = static_cast<int>(xb);
  if (ia == ib) {
    AddCoverage(row, width, ia, static_cast<int>((xb - xa) * step));
    return;
  }
  AddCoverage(row, width, ia, static_cast<int>((ia - xa + 1.0) * step));
  AddCoverage(row, width, ib, static_cast<int>((xb - ib) * step));
  int from = ia + 1 < 0 ? 0 : ia + 1;
  int to = ib > width ? width : ib;
  for (int c = from; c < to; ++c) {
    int v = row[c] + step;
    row[c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
  }
}

// Moves the chain to sub-scanline y (in edge units) and sets its x there, or
// none. A chain covers the sub-scanlines from its top up to, not including,
// its bottom, so a bottom edge that falls on a sub-scanline does not add a
// sliver of coverage below the glyph; steps ending on or above y are used up.
void WalkChain(EdgeChain& chain, int y) {
  chain.currentX = kNoX;
  if (chain.done) return;
  int count = chain.steps.Count();
  if (chain.stepIndex >= count) {
    chain.done = 1;
    return;
  }
  if (!chain.started) {
    if (chain.startY > y) return;
    chain.started = 1;
  }
  while (chain.stepIndex < count &&
         static_cast<std::int64_t>(chain.cursorY) + chain.steps[chain.stepIndex].dy <= y) {
    chain.cursorX += chain.steps[chain.stepIndex].dx;
    chain.cursorY += chain.steps[chain.stepIndex].dy;
    ++chain.stepIndex;
  }
  if (chain.stepIndex >= count) return;
  const EdgeStep& s = chain.steps[chain.stepIndex];
  // Steps left here all reach below y, so dy > 0.
  std::int64_t x = chain.cursorX + static_cast<std::int64_t>(s.dx) *
                                       (static_cast<std::int64_t>(y) - chain.cursorY) / s.dy;
  chain.currentX = static_cast<int>(x < INT_MIN + 1 ? INT_MIN + 1 : (x > INT_MAX ? INT_MAX : x));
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

  for (int i = 0; i < n; ++i) {
    EdgeChain* c = edges.Chain(i);
    c->ResetWalk();
    c->currentX = kNoX;
  }

  const double scale = height * 0.001;
  // Span ends in mask columns: the device x relative to the glyph origin
  // less the mask's first column, so the mask lands where the outline is
  // (the box's left edge falls inside column 1, at its true fraction).
  const double firstColumn = FirstColumn(edges, height);
  // The crossings of one sub-scanline in x order. The edge list's own order
  // does not place every chain of a glyph with counters left to right, so
  // the pairing below does not rely on it.
  Vector<Crossing> crossings(n);
  if (crossings.Resize(n) == 0) return 0;
  int outer = 0;
  int scanned = 0;
  for (std::int64_t line = l0; line <= l1; ++line) {
    const int rowIndex = static_cast<int>((line - l0) / a);
    std::uint8_t* row = mask.buffer + static_cast<std::size_t>(rowIndex) * mask.width;
    const int y = RoundToInt(static_cast<double>(line) * 1000.0 / s);
    int count = 0;
    for (int i = 0; i < n; ++i) {
      EdgeChain& chain = *edges.Chain(i);
      WalkChain(chain, y);
      if (chain.currentX == kNoX) continue;
      // Insertion in x order; equal x keep the list order.
      int k = count++;
      while (k > 0 && crossings[k - 1].x > chain.currentX) {
        crossings[k] = crossings[k - 1];
        --k;
      }
      crossings[k] = Crossing{chain.currentX, chain.direction};
    }
    ++scanned;
    // The outer direction is that of the leftmost crossing, which always
    // enters the glyph; it is taken where the first two crossings part (at a
    // pointed top both start at one x, in no telling order).
    if (outer == 0) {
      if (count < 2 || crossings[0].x == crossings[1].x) continue;
      outer = crossings[0].direction;
    }
    // Each chain of the outer direction spans to the next chain of the other
    // direction at or right of it; overlapping contours of the same direction
    // add their coverage again.
    for (int i = 0; i < count; ++i) {
      if (crossings[i].direction != outer) continue;
      for (int j = i + 1; j < count; ++j) {
        if (crossings[j].direction != -outer) continue;
        AddSpan(row, mask.width, crossings[i].x * scale - firstColumn,
                crossings[j].x * scale - firstColumn, step);
        break;
      }
    }
  }
  return scanned;
}
