/*
 * Works out the page's size at the resolution, turns away empty or oversized pages, then runs the
 * ordinary page render on a one-pixel device. The size checks come first, so a refused page
 * creates no GDI objects here. The pixel holder is declared before the device that draws on it and
 * is therefore destroyed after it.
 */
#include "content/text/text_capture.h"

#include "content/page/page_bitmap.h"
#include "content/page/page_renderer.h"
#include "device/page_gdc.h"
#include "foundation/matrix.h"
#include "platform/win_gdi.h"

namespace {

// A memory DC holding a one-pixel picture, released with the holder.
class OnePixelDC {
 public:
  OnePixelDC() {
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_ == nullptr) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 1;
    // A negative height asks GDI for rows stored from the top down.
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ != nullptr) old_ = SelectObject(dc_, bitmap_);
  }
  // The old bitmap is selected back first, because GDI does not delete a bitmap still selected
  // into a DC.
  ~OnePixelDC() {
    if (dc_ != nullptr && old_ != nullptr) SelectObject(dc_, old_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  OnePixelDC(const OnePixelDC&) = delete;
  OnePixelDC& operator=(const OnePixelDC&) = delete;

  HDC dc() const { return bitmap_ != nullptr ? dc_ : nullptr; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

TextCaptureResult CapturePageText(PdfPage& page, double dpi, double* width, double* height,
                                  ProgressCallback* progress) {
  Matrix matrix;
  double w = 0, h = 0;
  if (!PageDeviceGeometry(page, dpi, &matrix, &w, &h)) return TextCaptureResult::kEmptyPage;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  // The limit is 16,777,216 units: a 14,400-pt side at 90,000 dpi gives 18,000,000 and is refused.
  if (w > kMaxTextCaptureSide || h > kMaxTextCaptureSide) return TextCaptureResult::kPageTooLarge;
  OnePixelDC pixel;
  if (pixel.dc() == nullptr) return TextCaptureResult::kNoDevice;
  PageGDC device(pixel.dc(), Point(1, 1));
  RenderPdfPage(page, &device, &matrix, progress);
  return TextCaptureResult::kCaptured;
}
