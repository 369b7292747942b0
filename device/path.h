// A vector shape in device pixels, built from the PDF path operators and
// handed to a device to fill, stroke or clip: a list of contours with a paint
// mode and a fill rule.
#pragma once

#include "device/contour.h"
#include "device/drawable.h"
#include "device/vector_ops.h"
#include "foundation/geometry.h"
#include "foundation/heap_handle.h"
#include "foundation/matrix.h"

class Region;

class Path : public Drawable {
 public:
  // Paint modes.
  static constexpr int kFill = 0;
  static constexpr int kStroke = 1;
  static constexpr int kFillStroke = 2;
  static constexpr int kNothing = 3;
  // Fill rules.
  static constexpr int kEvenOdd = 0;
  static constexpr int kNonZero = 1;

  Path();
  ~Path() override;
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  int IsValid() override;
  // Paints by the paint mode.
  int Draw(const Point& offset, GDC& device) override;
  // Paths are not copied: null.
  Drawable* Clone() override;
  // The path's region for the given point-class mask; null for a plain path.
  virtual Region* BuildRegion(int mask);
  // A new empty contour; null when the contour pool is exhausted.
  virtual Contour* NewContour();
  // -1 when the first contour is a rectangle and every other is empty or a
  // lone move.
  virtual int IsRectangle();

  void MoveTo(const Point& p);
  void LineTo(const Point& p);
  void CurveTo(const Point& p1, const Point& p2, const Point& p3);
  void ClosePath();
  void Rectangle(const Rect& r, const Matrix& m);
  // Union of the boxes of the contours that draw something; both (0, 0) when
  // there is none.
  void GetBounds(Point& min, Point& max);
  // Scan conversion through an edge list with the fill rule. Answers -1.
  int Fill(const Point& offset, GDC& device);
  // Draws every contour with the device's line style. Answers -1.
  int Stroke(const Point& offset, GDC& device);

  int ContourCount() const { return contours.Count(); }
  Contour* GetContour(int i) { return contours[i]; }

  Point current;
  Vector<Contour*> contours;
  int paintMode = kNothing;
  int fillRule = kEvenOdd;

  LUMENO_DEFAULT_HEAP_OPERATORS

 protected:
  // Closes every contour that has items and does not end with a close (the
  // path is changed in place, so a later stroke draws the closing segments).
  void CloseOpenContours();

 private:
  Contour* AppendContour();
  Contour* LastContour();
  // Where a line or curve added to contour c begins.
  Point SegmentStart(Contour* c);

  bool afterClose_ = false;  // the last contour is the fresh one a close appended
};
