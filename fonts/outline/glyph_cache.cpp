/*
 * Keeps up to three linked products per character code, each made from the one before it. A mask
 * request first gets the edges, reusing them if the unit matrix still matches, then sizes, fills
 * and crops the mask and records what it was made for. That record serves both levels, so drawing
 * code asks whether the mask is current before it requests a new one. The cache owns what it
 * returns; replacing an outline or freeing memory deletes it.
 */
#include "fonts/outline/glyph_cache.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "device/contour.h"
#include "device/edge_list.h"
#include "device/gdc.h"
#include "device/pixel_map.h"
#include "fonts/outline/glyph_rasteriser.h"
#include "foundation/heap_handle.h"

namespace {

// Each element is tested on its own: a stored 1.0 matches 1.00005 but not 1.0002.
bool Near(const GlyphCacheEntry& e, const double m[4]) {
  return std::fabs(e.a - m[0]) <= GlyphCache::kMatrixTolerance &&
         std::fabs(e.b - m[1]) <= GlyphCache::kMatrixTolerance &&
         std::fabs(e.c - m[2]) <= GlyphCache::kMatrixTolerance &&
         std::fabs(e.d - m[3]) <= GlyphCache::kMatrixTolerance;
}

}  // namespace

int GlyphCache::BuildFlags() { return EdgeList::kNormalise | EdgeList::kSort; }

GlyphCache::GlyphCache() {
  entries_ = static_cast<GlyphCacheEntry*>(DefaultAlloc(sizeof(GlyphCacheEntry) * kCodes));
  // Zero bytes give null pointers, by which later calls tell that a level has not been made.
  if (entries_ != nullptr) std::memset(entries_, 0, sizeof(GlyphCacheEntry) * kCodes);
}

GlyphCache::~GlyphCache() {
  if (entries_ == nullptr) return;
  for (int i = 0; i < kCodes; ++i) {
    delete entries_[i].outline;
    delete entries_[i].edges;
    delete entries_[i].mask;
  }
  DefaultFree(entries_);
}

GlyphCacheEntry* GlyphCache::Entry(int code) {
  if (entries_ == nullptr || code < 0 || code >= kCodes) return nullptr;
  return &entries_[code];
}

void GlyphCache::SetOutline(int code, Contour* outline) {
  GlyphCacheEntry* e = Entry(code);
  // Ownership passes even when the code is out of range, so the caller must not use the outline
  // afterwards.
  if (e == nullptr) {
    delete outline;
    return;
  }
  delete e->outline;
  e->outline = outline;
  // What was made from the old outline no longer fits.
  delete e->edges;
  e->edges = nullptr;
  delete e->mask;
  e->mask = nullptr;
}

Contour* GlyphCache::Outline(int code) {
  GlyphCacheEntry* e = Entry(code);
  return e != nullptr ? e->outline : nullptr;
}

EdgeList* GlyphCache::Edges(int code, const double unit[4], int curveThreshold) {
  GlyphCacheEntry* e = Entry(code);
  if (e == nullptr) return nullptr;
  if (e->edges != nullptr) {
    if (Near(*e, unit)) return e->edges;
    // The list object is kept and built again, so a pointer handed out earlier now refers to the
    // new edges.
    e->edges->Reset();
  } else {
    if (e->outline == nullptr) return nullptr;
    e->edges = new EdgeList();
    if (e->edges == nullptr) return nullptr;
  }
  if (e->outline == nullptr) return e->edges;
  // The edge list's box is the box of this build alone.
  e->edges->minX = e->edges->minY = INT_MAX;
  // Minimum above maximum marks an empty box; if it stays so, MaskSize refuses the list.
  e->edges->maxX = e->edges->maxY = INT_MIN;
  e->edges->Build(e->outline->Items(), e->outline->ItemCount(), curveThreshold, unit, BuildFlags());
  ++edgeBuilds_;
  return e->edges;
}

PixelMap* GlyphCache::BuildMask(int code, const double unit[4], double height, int curveThreshold,
                                GDC* device, int aaSize) {
  EdgeList* edges = Edges(code, unit, curveThreshold);
  GlyphCacheEntry* e = Entry(code);
  if (edges == nullptr || e == nullptr) return nullptr;
  // Stored only after Edges has compared the old values; written earlier, they would make an
  // outdated edge list look reusable.
  e->a = unit[0];
  e->b = unit[1];
  e->c = unit[2];
  e->d = unit[3];
  int w = 0, h = 0;
  if (!GlyphRasteriser::MaskSize(*edges, height, &w, &h)) {
    // The stored matrix is already the new one, so an old mask left here could pass MaskIsCurrent
    // at an unchanged height.
    DropMask(code);
    return nullptr;
  }
  // An earlier mask was cropped after filling, so it has to regain its full size first.
  if (e->mask != nullptr) {
    if (!e->mask->Resize(w, h)) DropMask(code);
  } else {
    e->mask = device != nullptr ? device->NewPixelMap(w, h) : new PixelMap(w, h);
    if (e->mask != nullptr && e->mask->buffer == nullptr) DropMask(code);
  }
  if (e->mask == nullptr) return nullptr;
  GlyphRasteriser::Rasterize(*edges, height, aaSize, *e->mask);
  // Kept at its ink box: the margins and empty rows cost memory and drawing.
  e->mask->CropToInk();
  e->height = height;
  ++maskBuilds_;
  return e->mask;
}

bool GlyphCache::MaskIsCurrent(int code, const double unit[4], double height) {
  GlyphCacheEntry* e = Entry(code);
  // If matrix and height both go from 12 to 24, the unit matrix stays 1: the edges still serve,
  // but the exact height test calls for a new mask. DrawGlyph also needs the edges to place a
  // mask.
  return e != nullptr && e->mask != nullptr && e->edges != nullptr && Near(*e, unit) &&
         e->height == height;
}

void GlyphCache::FreeMemory(int keepCode) {
  if (entries_ == nullptr) return;
  for (int i = 0; i < kCodes; ++i) {
    if (i == keepCode) continue;
    DropEdges(i);
    DropMask(i);
  }
}

void GlyphCache::DropMask(int code) {
  GlyphCacheEntry* e = Entry(code);
  if (e == nullptr) return;
  delete e->mask;
  e->mask = nullptr;
}

void GlyphCache::DropEdges(int code) {
  GlyphCacheEntry* e = Entry(code);
  if (e == nullptr) return;
  delete e->edges;
  e->edges = nullptr;
}
