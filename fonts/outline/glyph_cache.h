// The three-level glyph cache of the outline fonts, one entry per code 0..255:
// the outline (kept for the font's life), the edge list built from it at unit
// scale (reused across sizes while the direction, shear and aspect stay), and
// the coverage mask for one text height.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"

class Contour;
class EdgeList;
class GDC;
class PixelMap;

struct GlyphCacheEntry {
  Contour* outline;
  EdgeList* edges;
  PixelMap* mask;
  // The unit-scale matrix (device matrix / text height) the edges and the
  // mask were made for, and the text height of the mask.
  double a, b, c, d;
  double height;
};

class GlyphCache {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  static constexpr int kCodes = 256;
  // Largest difference of a unit-matrix element at which edges are reused.
  static constexpr double kMatrixTolerance = 0.0001;
  // Edge-list build flags of glyphs.
  static int BuildFlags();

  // 256 zeroed entries; without memory for them the cache is invalid and
  // every look-up answers none.
  GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;
  ~GlyphCache();

  bool IsValid() const { return entries_ != nullptr; }
  // The entry of a code, or null (codes outside 0..255, no cache).
  GlyphCacheEntry* Entry(int code);
  // Takes the outline over, replacing (and deleting) what the code had.
  void SetOutline(int code, Contour* outline);
  Contour* Outline(int code);

  // The edges of the code for the unit matrix [a b c d]: reused when every
  // element lies within the tolerance of the stored one, else rebuilt (the
  // stored matrix itself is written with the mask). None without an outline.
  EdgeList* Edges(int code, const double unit[4], int curveThreshold);
  // Builds (or resizes and refills) the mask of the code for the unit matrix
  // and the text height; the device makes new maps (a plain map without one).
  // None when there are no edges, the height is unusable or the mask would be
  // too large.
  PixelMap* BuildMask(int code, const double unit[4], double height, int curveThreshold,
                      GDC* device, int aaSize);
  // Whether the code's mask was made for this matrix (within the tolerance)
  // and exactly this height, and its edges are still there.
  bool MaskIsCurrent(int code, const double unit[4], double height);

  // Deletes edges and masks of every code but keepCode (-1: all); outlines stay.
  void FreeMemory(int keepCode);
  void DropMask(int code);
  void DropEdges(int code);

  // Work done so far, for tests and benchmarks.
  std::int64_t EdgeBuilds() const { return edgeBuilds_; }
  std::int64_t MaskBuilds() const { return maskBuilds_; }

 private:
  GlyphCacheEntry* entries_ = nullptr;
  std::int64_t edgeBuilds_ = 0;
  std::int64_t maskBuilds_ = 0;
};
