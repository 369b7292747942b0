#include "viewer/page_geometry.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_typed.h"

bool ReadPageBox(const PdfPage& page, PageBox* box) {
  double x1, y1, x2, y2;
  page.UsableBox(&x1, &y1, &x2, &y2);
  box->xMin = std::fmin(x1, x2);
  box->yMin = std::fmin(y1, y2);
  box->xMax = std::fmax(x1, x2);
  box->yMax = std::fmax(y1, y2);
  box->width = std::fabs(x1 - x2);
  box->height = std::fabs(y1 - y2);
  return true;
}

int EffectiveRotation(const PdfPage& page, int extra) {
  // Both parts already lie in -359..359 after their own remainder, so the
  // sum cannot overflow.
  const int r = (page.Rotation() % 360 + extra % 360) % 360;
  return r < 0 ? r + 360 : r;
}

int QuarterTurn(int rotation) {
  int r = rotation % 360;
  if (r < 0) r += 360;
  return (r + 45) / 90 * 90 % 360;
}

std::int32_t RoundToPixel(double v) {
  if (!(v == v)) return 0;
  const double r = v > 0 ? v + 0.5 : v - 0.5;
  if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

Matrix BoxMatrix(const PageBox& box, int quarterTurn, double zoom) {
  // Each case is [z 0 0 z 0 0] times the turn, after the move of the box's
  // lower left corner to the origin, written out in the terms the
  // command-line renderer uses so that both land on the same pixels.
  const double z = zoom;
  switch (quarterTurn) {
    case 90:
      return Matrix(0, z, z, 0, -box.yMin * z, -box.xMin * z);
    case 180:
      return Matrix(-z, 0, 0, z, box.xMax * z, -box.yMin * z);
    case 270:
      return Matrix(0, -z, -z, 0, box.yMax * z, box.xMax * z);
    default:
      return Matrix(z, 0, 0, -z, -box.xMin * z, box.yMax * z);
  }
}

bool CoveringPixels(double points, double zoom, std::int64_t* pixels) {
  const double v = points * zoom;
  if (!std::isfinite(v)) return false;
  if (v <= 0) {
    *pixels = 0;
    return true;
  }
  // The epsilon absorbs float noise, so that a product meant to be whole is.
  const double covered = std::ceil(v - 1e-9);
  if (covered > double(std::numeric_limits<std::int32_t>::max())) return false;
  *pixels = static_cast<std::int64_t>(covered);
  return true;
}

bool BitmapSize(const PageBox& box, int quarterTurn, double zoom, std::int64_t* width,
                std::int64_t* height) {
  const bool upright = quarterTurn == 0 || quarterTurn == 180;
  return CoveringPixels(upright ? box.width : box.height, zoom, width) &&
         CoveringPixels(upright ? box.height : box.width, zoom, height);
}
