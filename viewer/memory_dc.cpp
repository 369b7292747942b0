/*
 * Prepare wipes the bitmap it holds or swaps in a new one through DropBitmap, so success means a
 * blank page either way.
 */
#include "viewer/memory_dc.h"

#include "platform/win_user.h"

MemoryDC::MemoryDC() : dc_(CreateCompatibleDC(nullptr)) {}

MemoryDC::~MemoryDC() {
  if (dc_ == nullptr) return;
  DropBitmap();
  DeleteDC(dc_);
}

void MemoryDC::DropBitmap() {
  if (bitmap_ == nullptr) return;
  if (displaced_ != nullptr) {
    // SelectObject returns the page bitmap it replaces; GDI cannot delete a bitmap while it is
    // selected.
    DeleteObject(SelectObject(dc_, displaced_));
  } else {
    DeleteObject(bitmap_);
  }
  displaced_ = nullptr;
  bitmap_ = nullptr;
}

int MemoryDC::Prepare(int w, int h) {
  if (dc_ == nullptr) return 0;
  if (bitmap_ != nullptr && width_ == w && height_ == h) {
    Clear();
    return -1;
  }
  DropBitmap();
  HDC screen = GetDC(nullptr);
  bitmap_ = CreateCompatibleBitmap(screen, w, h);
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // Stored even if creation failed: the null bitmap_ keeps the next call from reusing it.
  width_ = w;
  height_ = h;
  if (bitmap_ == nullptr) return 0;
  displaced_ = SelectObject(dc_, bitmap_);
  if (displaced_ == nullptr) {
    DeleteObject(bitmap_);
    bitmap_ = nullptr;
    return 0;
  }
  Clear();
  return -1;
}

void MemoryDC::Clear() {
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  // A clip region left on the context would confine the fill.
  SelectClipRgn(dc_, nullptr);
  const RECT all = {0, 0, width_, height_};
  if (white != nullptr) {
    FillRect(dc_, &all, white);
    DeleteObject(white);
  }
}
