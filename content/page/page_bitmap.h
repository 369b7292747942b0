// A page rendered into a picture in memory: the visible box (crop box, else
// media box) at a resolution, with the page's /Rotate applied, on white. For
// the command-line tools and the tests; the viewer renders into its own
// bitmap.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/matrix.h"

class PdfPage;
class ProgressCallback;

struct PageBitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top down, 3 bytes per pixel
};

// The largest picture made, in pixels.
constexpr std::int64_t kMaxPageBitmapPixels = std::int64_t{1} << 28;

// The page-to-device matrix and the picture size for the page at dpi.
// False when the size is empty or too large.
bool PageDeviceMatrix(PdfPage& page, double dpi, Matrix* matrix, int* width, int* height);

// False when the picture cannot be made (size or memory); the page is drawn
// otherwise, with whatever its content allows.
bool RenderPageBitmap(PdfPage& page, double dpi, PageBitmap* out,
                      ProgressCallback* progress = nullptr);
