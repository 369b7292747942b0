// How the controller reads a page's box and rotation and turns them into a
// page-to-bitmap matrix and a bitmap size. Shared by the current page's
// geometry, printing and the link and annotation positions.
#pragma once

#include <cstdint>

#include "foundation/matrix.h"

class PdfPage;

// The visible box in points: the inherited /CropBox when it is a usable
// rectangle, else the inherited /MediaBox, else US Letter (with a warning);
// corners in either order.
struct PageBox {
  double xMin = 0;
  double yMin = 0;
  double xMax = 0;
  double yMax = 0;
  double width = 0;
  double height = 0;
};

// Always true: a page without a usable box is shown as US Letter.
bool ReadPageBox(const PdfPage& page, PageBox* box);

// The inherited /Rotate plus the extra rotation, reduced into 0 to 359.
int EffectiveRotation(const PdfPage& page, int extra);

// A rotation in degrees as the nearest quarter turn (0, 90, 180 or 270): the
// bitmap is always the box turned by whole quarter turns, as the
// command-line renderer draws it.
int QuarterTurn(int rotation);

// Rounds half away from zero to an integer, saturating at the 32-bit range
// (0 for a value that is not a number).
std::int32_t RoundToPixel(double v);

// The page-to-bitmap matrix for the box turned by a quarter turn at a zoom
// (pixels per point): the box lands exactly on a bitmap of the box's size
// times the zoom, turned, y down.
Matrix BoxMatrix(const PageBox& box, int quarterTurn, double zoom);

// Whole pixels that cover `points` at `zoom` (as the command-line renderer
// sizes its pictures). False when the result is not a number or does not fit
// 32 bits; 0 for an empty extent.
bool CoveringPixels(double points, double zoom, std::int64_t* pixels);

// The bitmap's width and height for the box turned and zoomed. False when
// either does not fit 32 bits.
bool BitmapSize(const PageBox& box, int quarterTurn, double zoom, std::int64_t* width,
                std::int64_t* height);
