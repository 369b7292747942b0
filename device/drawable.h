// The root of everything a drawing device can draw: paths, contours, pixel maps
// and raster images.
#pragma once

#include "foundation/geometry.h"

class GDC;

class Drawable {
 public:
  virtual ~Drawable();
  // -1 when the object is usable.
  virtual int IsValid();
  // Paints the object on the device, shifted by the offset. The root draws
  // nothing and answers -1.
  virtual int Draw(const Point& offset, GDC& device);
  // A new copy, or null; the root answers null.
  virtual Drawable* Clone();
};
