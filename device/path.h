// A vector shape in device pixels, built from the PDF path operators and
// handed to a device to fill, stroke or clip: its subpaths with a paint mode
// and a fill rule.
//
// The points of every subpath are kept in one list, twelve bytes a point,
// each subpath beginning with a move; a path keeps at most kMaxPoints of
// them, so that a file cannot make one path take all memory.
#pragma once

#include "device/contour_item.h"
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
  // Points one path keeps (24 MB of them): a path that reaches the cap keeps
  // what it has, leaves the rest out and says so once.
  static constexpr int kMaxPoints = 1 << 21;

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
  // -1 for a path marked as a rectangle; none is, so 0.
  virtual int IsRectangle();

  void MoveTo(const Point& p);
  void LineTo(const Point& p);
  void CurveTo(const Point& p1, const Point& p2, const Point& p3);
  void ClosePath();
  void Rectangle(const Rect& r, const Matrix& m);
  // Union of the points of the subpaths that draw something; both (0, 0)
  // when there is none.
  void GetBounds(Point& min, Point& max);
  // Scan conversion through an edge list with the fill rule; open subpaths
  // are closed for it (not in the path). Answers -1.
  int Fill(const Point& offset, GDC& device);
  // Draws every subpath with the device's line style: thin lines as runs of
  // pixels, wide ones as the filled outline of what they cover. Answers -1.
  int Stroke(const Point& offset, GDC& device);

  // The points of every subpath in order.
  const ContourItem* Items() const { return items_.Items(); }
  int ItemCount() const { return items_.Count(); }
  // Whether points were left out at the cap.
  bool Capped() const { return capped_; }

  Point current;
  int paintMode = kNothing;
  int fillRule = kEvenOdd;

  LUMENO_DEFAULT_HEAP_OPERATORS

 private:
  // Room for n more points; false (with the warning, once) at the cap.
  bool Room(int n);
  void Add(const Point& p, int kind);
  // Starts a subpath for a segment when none is open: after a close where the
  // closed one began, else at the current point. False at the cap.
  bool OpenSubpath();

  Vector<ContourItem> items_;
  int openStart_ = -1;       // index of the open subpath's move; -1 none
  bool openDrawn_ = false;   // the open subpath has a segment
  bool afterClose_ = false;  // the last subpath was closed; the next begins at its start
  Point closedStart_;
  bool capped_ = false;
};
