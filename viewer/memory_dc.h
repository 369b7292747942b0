// The off-screen bitmap the current page is rendered into and painted from:
// a memory device context with a screen-compatible bitmap selected, kept
// between renders and only made again when the page's size in pixels changes.
#pragma once

#include "foundation/heap_handle.h"
#include "platform/win_gdi.h"

class MemoryDC {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // The device context is made here (CreateCompatibleDC with no device).
  MemoryDC();
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  // Selects the displaced bitmap back, deletes the page bitmap and the
  // device context.
  virtual ~MemoryDC();

  // A white page bitmap of w x h selected: the one there is when its size
  // matches, else a new one. Non-zero when ready, 0 when it cannot be made.
  int Prepare(int w, int h);

  HDC Dc() const { return dc_; }
  HBITMAP Bitmap() const { return bitmap_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void Clear();
  void DropBitmap();

  int width_ = 0;
  int height_ = 0;
  HGDIOBJ displaced_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
};
