// Polygon regions in device pixels, built from the outline of a path. A pixel
// belongs to a region when its centre lies inside the outline by the fill
// rule, the pixel grid's way of sampling a shape: a rectangle from x 100 to
// 300 covers pixels 100 to 299. For any row a region answers the boundaries
// where its edges cross the row's centre line (with their windings), the class
// of a point, and the runs of pixels that are in this region and in every
// region chained behind it. The page device fills its paths from them and
// clips against a chain of them.
#pragma once

#include <climits>
#include <cstdint>

#include "device/contour_item.h"
#include "device/vector_ops.h"
#include "foundation/heap_handle.h"
#include "foundation/vector.h"

class Contour;

// One edge of a region: a chain of segments going one way in y, kept as one
// boundary per pixel row it crosses (the first pixel whose centre lies on or
// right of the edge on that row's centre line). The boundaries of every edge
// live in one pool of the region, so that an edge costs a few words and a
// word per row.
struct RegionEdge {
  int rowTop;     // first row with a boundary
  int rowEnd;     // one past the last
  int base;       // pool index of the boundary of the first row drawn
  int direction;  // +1 drawn downwards, -1 upwards
};

// A boundary of one row: the edge crossing at x1 (x2 = x1 - 1: a boundary
// covers no pixel of its own) with the sum of the windings of the edges that
// cross there.
struct RegionSpan {
  int x1;
  int x2;
  int winding;
};

class Region {
 public:
  // Point classes. Edges cover no pixel of their own, so no point is on the
  // outline; the class stays for the masks that name it.
  static constexpr int kInside = 1;
  static constexpr int kOutline = 2;
  static constexpr int kOutside = 4;
  // Rows of a region built without a window of its own.
  static constexpr int kDefaultWindow = 1 << 15;
  // Row boundaries all edges of one region may keep together (64 MB): a path
  // of very many edges that each cross the whole window cannot exhaust memory.
  static constexpr std::int64_t kMaxEntries = std::int64_t{1} << 24;

  Region(int unused, int winding);
  virtual ~Region();
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  // Limits the rows whose boundaries are kept (set before building): the
  // page device passes the rows of its surface.
  void SetRowWindow(int top, int bottom);
  // The number of row boundaries the region's edges may still keep (set
  // before building; rows beyond it answer no boundary).
  void SetEntryBudget(std::int64_t entries) { entryBudget_ = entries; }
  // What is left of that budget: the boundaries kept so far are its work.
  std::int64_t EntryBudget() const { return entryBudget_; }
  // Fills: a subpath thinner than a pixel (all its points on one row or one
  // column) still covers that row or column, as a hairline rule should show.
  // Off for clips. Set before building.
  void SetKeepThinShapes(bool keep) { keepThin_ = keep; }

  // Adds outlines; every open subpath is closed, as filling closes it.
  virtual void AddContour(const Contour& contour);
  void AddItems(const ContourItem* items, int count);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void CurveTo(int x1, int y1, int x2, int y2, int x3, int y3);
  // Ends the edge being built (the outline goes on from the pen).
  void CloseEdge();
  void Finish();

  // Narrows the clip box to the half-open box [pos, pos + size); 1 when
  // something is left, else 0.
  int IntersectBox(int posX, int posY, int sizeX, int sizeY);
  // The boundary count of row y (non-zero when there are boundaries); the
  // span cache then holds them.
  int SpansAt(int y);
  int ClassifyPoint(int x, int y);
  int IsInside(int x, int y) { return ClassifyPoint(x, y) == kInside ? 1 : 0; }
  // The runs (start, exclusive end, ...) of row y inside this region and every
  // region behind it; null when the row has none. The list is the region's
  // own and stays valid until the next call.
  IntVector* IntersectSpans(int y, IntVector* out);

  int SpanCount() const { return spans.Count(); }
  // Merges the spans of one row that overlap or touch (x2 + 1 >= next x1)
  // into sorted spans with summed windings.
  static void MergeSpans(Vector<RegionSpan>& list);
  const RegionSpan& Span(int i) const { return spans[i]; }
  int EdgeCount() const { return edges_.Count(); }

  Region* next = nullptr;
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  int left = 0, top = 0, right = -1, bottom = -1;  // clip box, inclusive
  std::int16_t empty = 1;
  int winding;
  int mask = 1;

  LUMENO_DEFAULT_HEAP_OPERATORS

 private:
  void Extend(int x, int y);
  void BeginEdge(int direction);
  void AddSegment(int dx, int dy);
  void EndEdge();
  // Ends the subpath being added: closes it and, for a thin one, adds its row
  // or column.
  void EndSubpath(bool open, int startX, int startY);
  void AddRectangle(int x0, int y0, int x1, int y1);
  // The boundary of edge e on row y (which the edge covers).
  int BoundaryAt(const RegionEdge& e, int y) const;
  // Brings the active edges to row y.
  void Activate(int y);
  bool Accepts(std::int64_t sum) const { return winding != 0 ? sum != 0 : (sum & 1) != 0; }
  bool In(std::int64_t sum) const { return ((Accepts(sum) ? kInside : kOutside) & mask) != 0; }
  // This region's own runs of the cached row, clipped to the clip box.
  void CollectRuns(Vector<int>* list);
  void BuildRuns(int y);

  Vector<RegionEdge> edges_;
  Vector<int> pool_;
  // Edge indices sorted by top row, and the edges that cover the row last
  // activated (rows are mostly asked for in order).
  Vector<int> order_;
  Vector<int> active_;
  int nextInOrder_ = 0;
  int activeRow_ = INT_MIN;
  bool sorted_ = false;

  // The edge being built.
  bool building_ = false;
  int edgeDirection_ = 0;
  int edgeStartY_ = 0;
  std::int64_t rowSteps_ = 0;
  std::int64_t firstStep_ = -1;  // row step of the first boundary kept
  int edgeBase_ = 0;
  int edgeCount_ = 0;

  IntVector* runs_ = nullptr;
  Vector<RegionSpan> spans;
  int cachedRow_ = INT_MIN;
  int runRow_ = INT_MIN;
  bool runsBuilt_ = false;
  int penX_ = 0, penY_ = 0;
  int windowTop_ = -kDefaultWindow, windowBottom_ = kDefaultWindow;
  std::int64_t entryBudget_ = kMaxEntries;
  bool keepThin_ = false;
  Vector<int> scratchA_, scratchB_, scratchC_;
};
