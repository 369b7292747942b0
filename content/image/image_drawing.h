// Drawing images of page content: the rows of a PdfImage resampled by the
// device's image renderer into the device matrix's parallelogram, an image
// mask painted as a stencil in the fill colour, and the crossed placeholder
// box shown instead of images by default.
#pragma once

#include <cstdint>

#include "foundation/matrix.h"

class ContentInterpreter;
class GDC;
class PdfImage;
class ProgressCallback;

// "Quality"/"ImageShowMode".
constexpr int kImageShowSkip = 0;
constexpr int kImageShowPlaceholder = 1;
// The mode in force; a missing key shows placeholders.
int ImageShowMode();

// The rows an image puts into the renderer, counted for tests.
struct ImageDrawStats {
  std::int64_t rowsRead = 0;
  std::int64_t rowsPut = 0;
};

// Draws the image through the matrix (the unit square to device pixels). With
// a progress callback, large images report their progress. Answers the rows
// read and put.
ImageDrawStats DrawPdfImage(PdfImage& image, GDC& device, const Matrix& matrix,
                            ProgressCallback* progress);

// The placeholder: the matrix's parallelogram with both diagonals, or for an
// inline image the upright box spanned by the images of (0, 0) and (1, 1), in
// black solid lines; the device's stroke colour and dashes are kept.
void DrawImagePlaceholder(GDC& device, const Matrix& matrix, bool inlineImage);

// Whether width x (height - 1) calls for progress reports.
bool ImageWantsProgress(std::int32_t width, std::int32_t height);
