#include "content/page/page_bitmap.h"

#include <cmath>
#include <cstring>

#include "content/page/page_renderer.h"
#include "device/page_gdc.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_typed.h"
#include "platform/win_gdi.h"

bool PageDeviceMatrix(PdfPage& page, double dpi, Matrix* matrix, int* width, int* height) {
  double x1 = 0, y1 = 0, x2 = 612, y2 = 792;  // Letter when the page has no box
  if (PdfRect* box = page.VisibleBox()) {
    x1 = std::fmin(box->X1(), box->X2());
    x2 = std::fmax(box->X1(), box->X2());
    y1 = std::fmin(box->Y1(), box->Y2());
    y2 = std::fmax(box->Y1(), box->Y2());
  }
  if (!(dpi > 0) || !std::isfinite(dpi)) return false;
  const double s = dpi / 72.0;
  const int rotation = ((page.Rotation() + 45) / 90 * 90) % 360;
  const double w = (x2 - x1) * s, h = (y2 - y1) * s;
  const double dw = rotation % 180 == 0 ? w : h;
  const double dh = rotation % 180 == 0 ? h : w;
  if (!(dw >= 1) || !(dh >= 1) || dw * dh > double(kMaxPageBitmapPixels)) return false;
  *width = static_cast<int>(dw + 0.5);
  *height = static_cast<int>(dh + 0.5);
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

bool RenderPageBitmap(PdfPage& page, double dpi, PageBitmap* out, ProgressCallback* progress) {
  Matrix matrix;
  int width = 0, height = 0;
  if (!PageDeviceMatrix(page, dpi, &matrix, &width, &height)) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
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
  HGDIOBJ old = SelectObject(dc, bitmap);
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::memset(bits, 0xFF, stride * static_cast<std::size_t>(height));
  {
    PageGDC device(dc, Point(width, height));
    RenderPdfPage(page, &device, &matrix, progress);
  }
  out->width = width;
  out->height = height;
  out->rgb.resize(static_cast<std::size_t>(width) * height * 3);
  const auto* src = static_cast<const std::uint8_t*>(bits);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = src + stride * y;
    std::uint8_t* dst = out->rgb.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      dst[3 * x] = row[3 * x + 2];
      dst[3 * x + 1] = row[3 * x + 1];
      dst[3 * x + 2] = row[3 * x];
    }
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return true;
}
