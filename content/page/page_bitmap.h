// A page rendered into a picture in memory: the visible box (crop box, else
// media box) at a resolution, with the page's /Rotate applied, on white. For
// the command-line tools and the tests; the viewer renders into its own
// bitmap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/matrix.h"
#include "platform/win_gdi.h"

class PdfPage;
class ProgressCallback;
class RenderControl;

// The rendered picture: a 24-bit top-down bitmap, kept as the device drew it.
class PageBitmap {
 public:
  PageBitmap() = default;
  ~PageBitmap();
  PageBitmap(const PageBitmap&) = delete;
  PageBitmap& operator=(const PageBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Row y as red, green, blue bytes (width x 3 of them) into out.
  void CopyRowRgb(int y, std::uint8_t* out) const;
  COLORREF At(int x, int y) const;

 private:
  friend bool RenderPageBitmap(PdfPage&, double, PageBitmap*, ProgressCallback*, RenderControl*);
  void Release();

  int width_ = 0;
  int height_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  const std::uint8_t* bits_ = nullptr;  // blue, green, red per pixel
  std::size_t stride_ = 0;
};

// Pixels as blue, green, red bytes to red, green, blue bytes; the two rows
// must not overlap. Reads and writes exactly 3 x pixels bytes each.
void BgrToRgb(const std::uint8_t* bgr, std::uint8_t* rgb, int pixels);

// The largest picture made: pixels in all and along one side.
constexpr std::int64_t kMaxPageBitmapPixels = std::int64_t{1} << 27;
constexpr int kMaxPageBitmapSide = 1 << 15;

// The page-to-device matrix and the device size of the page's visible box at
// dpi, whatever its size; false when the size is empty or not finite.
bool PageDeviceGeometry(PdfPage& page, double dpi, Matrix* matrix, double* width, double* height);

// The page-to-device matrix and the picture size for the page at dpi.
// False when the size is empty or too large.
bool PageDeviceMatrix(PdfPage& page, double dpi, Matrix* matrix, int* width, int* height);

// False when the picture cannot be made (size or memory); the page is drawn
// otherwise, with whatever its content allows (the control, when given, tells
// how the render ended).
bool RenderPageBitmap(PdfPage& page, double dpi, PageBitmap* out,
                      ProgressCallback* progress = nullptr, RenderControl* control = nullptr);
