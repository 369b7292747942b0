// Polygon regions in device pixels, built from the contours of a path: for any
// row they answer the spans where the outline lies (with winding numbers), the
// class of a point (inside, on the outline, outside) and the runs of pixels that
// are in this region and in every region chained behind it. The page device
// fills its paths from them and clips against a chain of them.
#pragma once

#include <climits>
#include <cstdint>

#include "device/vector_ops.h"
#include "foundation/heap_handle.h"
#include "foundation/vector.h"

class Contour;

// An edge of a region, monotone in y.
class RegionEdge {
 public:
  virtual ~RegionEdge();
  // Non-zero when the edge covers row y; the row's x range (first, last) then.
  virtual int XRangeAt(int y, int* x1, int* x2) = 0;
  virtual void Finish(int direction) = 0;
  virtual void AddLine(int dx, int dy) = 0;
  virtual void Reset() = 0;

  LUMENO_DEFAULT_HEAP_OPERATORS
};

// An edge rasterised into one integer per row: 4 * x + a, where the row's first
// x is (e[k] & 3) + (e[k] >> 2) - 1 and its last x is e[k + 1] >> 2.
//
// Only the rows inside the edge's row window are stored, so a path far taller
// than the device does not make tables of its height; rows outside the window
// answer no range.
class LineEdge : public RegionEdge {
 public:
  // budget, when given, counts down the entries all edges of a region may
  // still keep; an edge keeps no more once it reaches 0.
  LineEdge(int x, int y, int windowTop, int windowBottom, std::int64_t* budget = nullptr);
  ~LineEdge() override;

  int XRangeAt(int y, int* x1, int* x2) override;
  void Finish(int direction) override;
  void AddLine(int dx, int dy) override;
  void Reset() override;
  // Reset, with both ends at (x, y).
  void Restart(int x, int y);
  void SetWindow(int top, int bottom) {
    windowTop_ = top;
    windowBottom_ = bottom;
  }

  int x0, y0;  // start point; the top end after Finish
  int y1, x1;  // end point; the bottom end after Finish
  int direction = 0;
  int segmentCount = 0;
  int dx = 0, dy = 0;  // the segment being rasterised
  Vector<int> entries;

 private:
  bool RowInWindow(std::int64_t row) const { return row >= windowTop_ && row <= windowBottom_; }
  // Stores the entry of drawing-order index j when the window needs it.
  void Store(std::int64_t j, int value);

  int windowTop_, windowBottom_;
  int startY_;                 // the row where drawing began
  int stepSign_ = 0;           // vertical direction of the row steps
  std::int64_t rowSteps_ = 0;  // row steps taken so far
  std::int64_t base_ = -1;     // drawing-order index of entries[0]; -1 none yet
  bool finished_ = false;
  std::int64_t* budget_;
};

struct RegionSpan {
  int x1;
  int x2;
  int winding;
};

class Region {
 public:
  // Point classes.
  static constexpr int kInside = 1;
  static constexpr int kOutline = 2;
  static constexpr int kOutside = 4;
  // Rows of a region built without a window of its own.
  static constexpr int kDefaultWindow = 1 << 15;
  // Row entries all edges of one region may keep together (64 MB): a path of
  // very many edges that each cross the whole window cannot exhaust memory.
  static constexpr std::int64_t kMaxEntries = std::int64_t{1} << 24;

  Region(int unused, int winding);
  virtual ~Region();
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  // Limits the rows whose edge tables are kept (set before building): the
  // page device passes the rows of its surface.
  void SetRowWindow(int top, int bottom);
  // The number of row entries the region's edges may still keep (set before
  // building; rows beyond it answer no range).
  void SetEntryBudget(std::int64_t entries) { entryBudget_ = entries; }
  // What is left of that budget: the entries kept so far are its work.
  std::int64_t EntryBudget() const { return entryBudget_; }

  virtual void AddContour(const Contour& contour);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void CurveTo(int x1, int y1, int x2, int y2, int x3, int y3);
  void CloseEdge();
  void Finish();

  // 1 when something is left, else 0.
  int IntersectBox(int posX, int posY, int sizeX, int sizeY);
  // The span count of row y (non-zero when there are spans); the span cache
  // then holds them.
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

  Region* next = nullptr;
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  int left = 0, top = 0, right = -1, bottom = -1;  // clip box, inclusive
  std::int16_t empty = 1;
  int winding;
  int mask = 1;

  LUMENO_DEFAULT_HEAP_OPERATORS

 private:
  void AddStep(int dx, int dy);
  void Extend(int x, int y);
  bool NewEdge(int x, int y);
  bool Accepts(std::int64_t sum) const { return winding != 0 ? sum != 0 : (sum & 1) != 0; }
  bool In(std::int64_t sum) const { return ((Accepts(sum) ? kInside : kOutside) & mask) != 0; }
  // This region's own runs of the cached row, clipped to the clip box.
  void CollectRuns(Vector<int>* list);
  void BuildRuns(int y);

  Vector<LineEdge*> edges_;
  IntVector* runs_ = nullptr;
  LineEdge* current_ = nullptr;
  Vector<RegionSpan> spans;
  int cachedRow_ = INT_MIN;
  int runRow_ = INT_MIN;
  bool runsBuilt_ = false;
  int penX_ = 0, penY_ = 0;
  int pendingX_ = 0, pendingY_ = 0;
  int direction_ = 0;
  int windowTop_ = -kDefaultWindow, windowBottom_ = kDefaultWindow;
  std::int64_t entryBudget_ = kMaxEntries;
  Vector<int> scratchA_, scratchB_, scratchC_;
};
