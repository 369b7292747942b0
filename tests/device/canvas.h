// A memory bitmap to draw on in tests: a 24-bit top-down DIB section selected
// into a memory device context, read back through its bits.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/win_gdi.h"
#include "tests/support/test_support.h"

// Gives tests a pixel buffer that GDI calls and plain code both reach: drawing goes through
// `dc()`, while `Set` and `At` touch the same memory directly. The constructor creates the bitmap,
// selects it and paints the background. `Inked`, `Mask` and `SavePng` all read through `At`,
// whereas `Checksum` hashes the stored bytes. The object owns its GDI handles, so it cannot be
// copied.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF background = RGB(255, 255, 255))
      : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top row, which lets `y * stride_` address rows downwards.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // This memory belongs to the DIB section and goes away with the bitmap, so it is not freed
    // separately.
    bits_ = static_cast<std::uint8_t*>(bits);
    old_ = SelectObject(dc_, bitmap_);
    // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    stride_ = (width * 3 + 3) & ~3;
    Fill(background);
  }
  ~Canvas() {
    // The bitmap has to leave the context before it is deleted.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void Fill(COLORREF c) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) Set(x, y, c);
  }
  void Set(int x, int y, COLORREF c) {
    // Coordinates are not checked, so callers must stay inside the bitmap. Bytes are stored blue,
    // green, red.
    std::uint8_t* p = bits_ + y * stride_ + x * 3;
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
  }
  COLORREF At(int x, int y) const {
    const std::uint8_t* p = bits_ + y * stride_ + x * 3;
    return RGB(p[2], p[1], p[0]);
  }
  // The pixels that are not the background colour.
  std::set<std::pair<int, int>> Inked(COLORREF background = RGB(255, 255, 255)) const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y) != background) s.insert({x, y});
    return s;
  }
  // Rows of '#' (not background) and '.', one string per row.
  std::vector<std::string> Mask(COLORREF background = RGB(255, 255, 255)) const {
    std::vector<std::string> rows;
    for (int y = 0; y < height_; ++y) {
      std::string r;
      for (int x = 0; x < width_; ++x) r += At(x, y) == background ? '.' : '#';
      rows.push_back(r);
    }
    return rows;
  }
  // FNV-1a over the RGB bytes, row by row.
  std::uint64_t Checksum() const {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_ * 3; ++x) {
        // Bytes enter in stored order, blue first. The loop stops at `width_ * 3`, which keeps row
        // padding out of the hash.
        h ^= bits_[y * stride_ + x];
        h *= 1099511628211ull;
      }
    return h;
  }
  bool SavePng(const std::string& name) const {
    std::vector<std::uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        COLORREF c = At(x, y);
        std::uint8_t* q = &rgb[(static_cast<size_t>(y) * width_ + x) * 3];
        q[0] = GetRValue(c);
        q[1] = GetGValue(c);
        q[2] = GetBValue(c);
      }
    return testsupport::WritePng(testsupport::PicturePath(name), width_, height_, rgb.data());
  }

 private:
  int width_, height_, stride_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  std::uint8_t* bits_;
};
