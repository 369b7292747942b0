// Coverage masks: 8-bit maps (0 transparent, 255 fully covered) drawn onto a
// device in one foreground colour, partly covered pixels blended with what lies
// beneath. Anti-aliased glyphs reach the page and the screen this way: the glyph
// rasteriser fills the buffer, sets the colours and draws the map.
//
// PixelMap blends pixel by pixel through the device. DibPixelMap, which every
// device hands out, has the platform blend the map straight into the device's
// pixels in their own format: one call per glyph instead of two device calls
// per covered pixel, and no copy of the area out and back.
//
// A map may be cropped to its ink box (the rows and columns that hold
// coverage): the buffer then holds only that box, which lies at (left, top)
// of the map's full area of fullWidth x fullHeight. Drawing at a position
// puts the full area's top-left pixel there.
#pragma once

#include <cstdint>

#include "device/drawable.h"
#include "foundation/heap_handle.h"
#include "platform/win_gdi.h"

class PixelMap : public Drawable {
 public:
  PixelMap(int width, int height);
  ~PixelMap() override;
  PixelMap(const PixelMap&) = delete;
  PixelMap& operator=(const PixelMap&) = delete;

  // 1 when the buffer exists, else 0.
  int IsValid() override;
  // Per-pixel drawing through GDC::SetPixel (and GDC::GetPixel when the
  // read-background flag is set). Answers -1.
  int Draw(const Point& position, GDC& device) override;
  // A new map of the same size and crop with a copy of the buffer; colours and
  // flag as at construction. Null when memory runs out.
  Drawable* Clone() override;
  // A new buffer only when w x h exceeds what the buffer holds (the contents
  // are then lost); the map is no longer cropped. 1 when a buffer exists,
  // else 0.
  virtual int Resize(int width, int height);
  // Crops the buffer to the rows and columns that hold coverage, keeping the
  // full area's size; a buffer much larger than the box is given back. A map
  // without coverage keeps a buffer of no rows and columns (it stays valid and
  // draws nothing).
  void CropToInk();

  // Bytes the buffer holds (0 without one).
  std::int64_t Capacity() const { return capacity_; }

  // The blend of one channel: bg + c x (fg - bg) / 255, truncated toward the
  // background.
  static int Blend(int background, int foreground, int coverage) {
    return background + (coverage * (foreground - background)) / 255;
  }
  // Coverage from this value on counts as fully covered.
  static constexpr int kFullCoverage = 251;

  // Fields the glyph rasteriser reads and writes.
  std::uint8_t* buffer = nullptr;         // width x height bytes, rows top down
  std::uint8_t* writePosition = nullptr;  // kept by the rasteriser
  std::int32_t width = 0;                 // the buffer's row length in bytes
  std::int32_t height = 0;
  std::int32_t counter = 0;  // kept by the rasteriser
  COLORREF foreground = 0;   // black
  COLORREF background = RGB(255, 255, 255);
  std::int16_t readBackground = 0;  // blend with the device pixel instead
  // Where the buffer lies in the map's full area, and that area's size (the
  // buffer's own size unless the map was cropped).
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t fullWidth = 0;
  std::int32_t fullHeight = 0;

  // Plain and DIB maps share a pool of blocks; buffers come from a general
  // heap.
  static HeapHandle Pool;
  static HeapHandle BufferHeap;
  LUMENO_HEAP_OPERATORS(Pool)

 protected:
  // The rows that the buffer really holds (a rasteriser may have changed the
  // size fields by hand).
  int DrawableRows() const;
  // Replaces the buffer by one of at least the given size; false when memory
  // runs out (the map then has none).
  bool Allocate(std::int64_t bytes);
  // Takes the other map's crop box and full size.
  void CopyGeometry(const PixelMap& other);

  std::int64_t capacity_ = 0;
};

class DibPixelMap : public PixelMap {
 public:
  DibPixelMap(int width, int height) : PixelMap(width, height) {}

  // Blends into the device's pixels through the platform; per pixel when
  // "FontSystem"/"AAMethod" is 0 or when the device has no device context.
  // Answers -1.
  int Draw(const Point& position, GDC& device) override;
  Drawable* Clone() override;
  // As PixelMap::Resize; answers -1.
  int Resize(int width, int height) override {
    PixelMap::Resize(width, height);
    return -1;
  }

  // Rows and columns of coverage handed to the platform at a time under the
  // page device's own clip (the visible part is copied out first).
  static constexpr int kClipBandBytes = 16384;
};
