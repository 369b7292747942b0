// Helpers of the drawing-layer tests: a memory DC over a DIB section whose
// bytes the test reads straight from the bits pointer, and pictures of it as
// text (one character per pixel) or PNG.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win_gdi.h"
#include "tests/support/test_support.h"

namespace gditest {

struct BitmapInfo256 {
  BITMAPINFOHEADER h;
  RGBQUAD colors[256];
};

inline BitmapInfo256 MakeInfo(int width, int height, int bpp,
                              const std::vector<COLORREF>& palette = {}) {
  BitmapInfo256 bi = {};
  bi.h.biSize = sizeof(BITMAPINFOHEADER);
  bi.h.biWidth = width;
  bi.h.biHeight = height;
  bi.h.biPlanes = 1;
  bi.h.biBitCount = static_cast<WORD>(bpp);
  bi.h.biCompression = BI_RGB;
  bi.h.biXPelsPerMeter = bi.h.biYPelsPerMeter = 100;
  if (bpp <= 8) {
    int n = 1 << bpp;
    for (int i = 0; i < n; ++i) {
      if (!palette.empty()) {
        COLORREF c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        bi.colors[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
      } else {
        auto v = static_cast<BYTE>(i * 255 / (n - 1));
        bi.colors[i] = RGBQUAD{v, v, v, 0};
      }
    }
  }
  return bi;
}

// A memory DC with a DIB section selected. Height > 0 asks for a bottom-up
// section, as the header says; `Height()` is always the row count.
class Dib {
 public:
  Dib(int width, int height, int bpp = 24, const std::vector<COLORREF>& palette = {})
      : width_(width), height_(height < 0 ? -height : height), bpp_(bpp), bottomUp_(height > 0) {
    info_ = MakeInfo(width, height, bpp, palette);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(&info_), DIB_RGB_COLORS,
                               reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    stride_ = ((width * bpp + 31) / 32) * 4;
  }
  ~Dib() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  std::uint8_t* bits() const { return bits_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  bool Valid() const { return dc_ && bitmap_ && bits_ && old_; }

  // The memory row of picture row y (0 = top), as the header's sign says.
  std::uint8_t* Row(int y) const { return bits_ + stride_ * (bottomUp_ ? height_ - 1 - y : y); }

  // The raw pixel value read from the bytes.
  std::uint32_t Raw(int x, int y) const {
    const std::uint8_t* r = Row(y);
    switch (bpp_) {
      case 1:
        return (r[x / 8] >> (7 - x % 8)) & 1;
      case 4:
        return (x % 2) ? r[x / 2] & 0xF : r[x / 2] >> 4;
      case 8:
        return r[x];
      case 16:
        return r[2 * x] | (r[2 * x + 1] << 8);
      case 24:
        return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
      default:
        return r[4 * x] | (r[4 * x + 1] << 8) | (r[4 * x + 2] << 16) |
               (std::uint32_t(r[4 * x + 3]) << 24);
    }
  }

  // The colour of a pixel from the bytes (through the palette).
  COLORREF Color(int x, int y) const {
    std::uint32_t v = Raw(x, y);
    if (bpp_ <= 8) {
      const RGBQUAD& q = info_.colors[v];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    if (bpp_ == 16) {
      auto expand = [](std::uint32_t c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
      return RGB(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
    }
    return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
  }

  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r = {0, 0, width_, height_};
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }

  // One character per pixel: '#' where the pixel has colour `on`, '.' elsewhere.
  std::string Mask(COLORREF on) const {
    std::string s;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) s += Color(x, y) == on ? '#' : '.';
      s += '\n';
    }
    return s;
  }

  void SavePng(const std::string& name) const {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        COLORREF c = Color(x, y);
        rgb.push_back(GetRValue(c));
        rgb.push_back(GetGValue(c));
        rgb.push_back(GetBValue(c));
      }
    testsupport::WritePng(testsupport::PicturePath(name), width_, height_, rgb.data());
  }

 private:
  int width_, height_, bpp_;
  bool bottomUp_;
  int stride_ = 0;
  BitmapInfo256 info_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint8_t* bits_ = nullptr;
};

// Joins picture rows written one string per line.
inline std::string Picture(std::initializer_list<const char*> rows) {
  std::string s;
  for (const char* r : rows) {
    s += r;
    s += '\n';
  }
  return s;
}

}  // namespace gditest
