// Text capture of a whole page without a picture of it: the page runs with
// the page matrix of the resolution asked for, onto a device of one pixel, so
// that capture costs no memory for pixels however large the page is. The
// text lands in the page's text page (PdfPage::GetTextPage) when "EnableSearch"
// is on, as in any render.
#pragma once

#include <cstdint>

class PdfPage;
class ProgressCallback;

// Device units along a side beyond which a page's text is not captured: the
// device's coordinates are whole numbers that must not overflow. A 14,400-pt
// page at 72 dpi is 14,400 of them.
constexpr double kMaxTextCaptureSide = double(1 << 24);

enum class TextCaptureResult {
  kCaptured,
  kEmptyPage,     // the visible box has no area (or no finite size) at the resolution
  kPageTooLarge,  // a side is beyond kMaxTextCaptureSide
  kNoDevice,      // the one-pixel device could not be made
};

// Runs the page for its text. The page's size in device units goes to
// *width and *height when they are given (also for a refusal, when known).
TextCaptureResult CapturePageText(PdfPage& page, double dpi, double* width = nullptr,
                                  double* height = nullptr, ProgressCallback* progress = nullptr);
