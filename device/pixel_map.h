// Coverage masks: 8-bit maps (0 transparent, 255 fully covered) drawn onto a
// device in one foreground colour, partly covered pixels blended with what lies
// beneath. Anti-aliased glyphs reach the page and the screen this way: the glyph
// rasteriser fills the buffer, sets the colours and draws the map.
//
// PixelMap blends pixel by pixel through the device. DibPixelMap, which every
// device hands out, copies the device area under the map into one 24-bit DIB
// section shared by all maps, blends there and copies it back: two blits per
// glyph instead of two device calls per covered pixel.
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
  // A new map of the same size with a copy of the buffer; colours and flag as
  // at construction. Null when memory runs out.
  Drawable* Clone() override;
  // A new buffer only when w x h exceeds the current size (the contents are
  // then lost); 1 when a buffer exists, else 0.
  virtual int Resize(int width, int height);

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
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t counter = 0;  // kept by the rasteriser
  COLORREF foreground = 0;   // black
  COLORREF background = RGB(255, 255, 255);
  std::int16_t readBackground = 0;  // blend with the device pixel instead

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

  std::int64_t capacity_ = 0;
};

class DibPixelMap : public PixelMap {
 public:
  DibPixelMap(int width, int height);
  // Counts as one more user of the shared DIB; nothing in the program copies a
  // map this way, Clone is the road.
  DibPixelMap(const DibPixelMap& other);
  ~DibPixelMap() override;

  // 1 when the buffer and the shared DIB's pixels both exist, else 0.
  int IsValid() override;
  // Blends in the shared DIB; per pixel when "FontSystem"/"AAMethod" is 0 or
  // when there is no DIB or device context to blit through. Answers -1.
  int Draw(const Point& position, GDC& device) override;
  Drawable* Clone() override;
  // As PixelMap::Resize, then grows the shared DIB; answers -1.
  int Resize(int width, int height) override;
  // Makes the shared DIB at least as wide and as tall as this map.
  void EnsureDib();

  // The shared state, for tests: the DIB's size (-1 when there is none), its
  // pixels, and the number of live DIB maps.
  static int SharedWidth();
  static int SharedHeight();
  static bool SharedDcExists();
  static const std::uint8_t* SharedBits();
  static int Users();
};
