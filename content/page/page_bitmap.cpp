/*
 * Turns a page into a 24-bit picture in memory and hands out its pixels. The geometry step derives
 * the matrix and the exact size, the matrix step applies the limits and rounds to whole pixels,
 * and RenderPageBitmap makes a bitmap of that size, whitens it and draws through a device on its
 * DC. The DC and the bitmap then stay with the PageBitmap, which reads pixels straight from the
 * bitmap's memory until it is released.
 */
#include "content/page/page_bitmap.h"

#include <cmath>
#include <cstring>
#if defined(__GNUC__) && defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include "content/page/page_renderer.h"
#include "device/page_gdc.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_typed.h"
#include "platform/win_gdi.h"

bool PageDeviceGeometry(PdfPage& page, double dpi, Matrix* matrix, double* width, double* height) {
  // US Letter when the page has no usable box.
  double bx1, by1, bx2, by2;
  page.UsableBox(&bx1, &by1, &bx2, &by2);
  const double x1 = std::fmin(bx1, bx2), x2 = std::fmax(bx1, bx2);
  const double y1 = std::fmin(by1, by2), y2 = std::fmax(by1, by2);
  // Written as a negated comparison so that a NaN, which fails every comparison, is refused too.
  if (!(dpi > 0) || !std::isfinite(dpi)) return false;
  const double s = dpi / 72.0;
  // Rounds to the nearest quarter turn: 100 gives 145 / 90 = 1, so 90; 330 gives 375 / 90 = 4, so
  // 360 and then 0.
  const int rotation = ((page.Rotation() + 45) / 90 * 90) % 360;
  const double w = (x2 - x1) * s, h = (y2 - y1) * s;
  const double dw = rotation % 180 == 0 ? w : h;
  const double dh = rotation % 180 == 0 ? h : w;
  if (!(dw >= 1) || !(dh >= 1) || !std::isfinite(dw) || !std::isfinite(dh)) return false;
  *width = dw;
  *height = dh;
  // Each matrix takes the corner shown at the top left to 0,0: (x1, y2) unturned, (x1, y1) at 90,
  // (x2, y1) at 180, (x2, y2) at 270. Unturned, y is negated because device rows grow downwards:
  // for y from 0 to 792 at 72 dpi, 792 lands on row 0 and 0 on row 792.
  switch (rotation) {
    case 90:
      *matrix = Matrix(0, s, s, 0, -y1 * s, -x1 * s);
      break;
    case 180:
      *matrix = Matrix(-s, 0, 0, s, x2 * s, -y1 * s);
      break;
    case 270:
      *matrix = Matrix(0, -s, -s, 0, y2 * s, x2 * s);
      break;
    default:
      *matrix = Matrix(s, 0, 0, -s, -x1 * s, y2 * s);
      break;
  }
  return true;
}

bool PageDeviceMatrix(PdfPage& page, double dpi, Matrix* matrix, int* width, int* height) {
  double dw = 0, dh = 0;
  if (!PageDeviceGeometry(page, dpi, matrix, &dw, &dh)) return false;
  // Compared as doubles, before the casts to int could overflow. Both limits matter: 20000 x 10000
  // passes the side limit but exceeds the pixel limit.
  if (dw > kMaxPageBitmapSide || dh > kMaxPageBitmapSide ||
      dw * dh > double(kMaxPageBitmapPixels)) {
    return false;
  }
  // Whole pixels that cover the box, as other renderers size it; the epsilon
  // absorbs float noise.
  *width = static_cast<int>(std::ceil(dw - 1e-9));
  *height = static_cast<int>(std::ceil(dh - 1e-9));
  return true;
}

PageBitmap::~PageBitmap() { Release(); }

void PageBitmap::Release() {
  if (dc_ != nullptr) {
    // GDI does not delete a bitmap that is still selected into a DC, so the old object goes back
    // first.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  old_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

namespace {

#if defined(__GNUC__) && defined(__x86_64__)
// Five pixels per shuffle: sixteen bytes are read and written, the sixteenth
// (the next pixel's first byte) to be written again by the next step, so the
// loop stops while a whole sixth pixel is left. Returns the pixels done.
__attribute__((target("ssse3"))) int BgrToRgbSsse3(const std::uint8_t* bgr, std::uint8_t* rgb,
                                                     int pixels) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  int x = 0;
  // For 12 pixels it runs at x = 0 and 5 and returns 10; the caller's byte loop does the last two.
  for (; x + 6 <= pixels; x += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * x), _mm_shuffle_epi8(v, order));
  }
  return x;
}
#endif

}  // namespace

void BgrToRgb(const std::uint8_t* __restrict bgr, std::uint8_t* __restrict rgb, int pixels) {
  int x = 0;
#if defined(__GNUC__) && defined(__x86_64__)
  // Page rows are megabytes at print resolutions: the byte loop below costs
  // as much as drawing a text page.
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) x = BgrToRgbSsse3(bgr, rgb, pixels);
#endif
  for (; x < pixels; ++x) {
    rgb[3 * x] = bgr[3 * x + 2];
    rgb[3 * x + 1] = bgr[3 * x + 1];
    rgb[3 * x + 2] = bgr[3 * x];
  }
}

void PageBitmap::CopyRowRgb(int y, std::uint8_t* out) const {
  BgrToRgb(bits_ + stride_ * static_cast<std::size_t>(y), out, width_);
}

COLORREF PageBitmap::At(int x, int y) const {
  const std::uint8_t* p = bits_ + stride_ * static_cast<std::size_t>(y) + 3 * x;
  return RGB(p[2], p[1], p[0]);
}

bool RenderPageBitmap(PdfPage& page, double dpi, PageBitmap* out, ProgressCallback* progress,
                      RenderControl* control) {
  // Done before anything can fail, so a false return leaves an empty picture, not the previous
  // one.
  out->Release();
  Matrix matrix;
  int width = 0, height = 0;
  if (!PageDeviceMatrix(page, dpi, &matrix, &width, &height)) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows top-down, so row 0 in memory is the top row, as CopyRowRgb
  // and At assume.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(dc);
    return false;
  }
  out->dc_ = dc;
  out->bitmap_ = bitmap;
  out->old_ = SelectObject(dc, bitmap);
  out->bits_ = static_cast<const std::uint8_t*>(bits);
  // DIB rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16.
  out->stride_ = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  out->width_ = width;
  out->height_ = height;
  std::memset(bits, 0xFF, out->stride_ * static_cast<std::size_t>(height));
  PageGDC device(dc, Point(width, height));
  RenderPdfPage(page, &device, &matrix, progress, control);
  return true;
}
