// The device on which pages are rendered into a memory bitmap or printed. Besides
// the platform's clip region it keeps a clip of its own, a chain of polygon
// regions built from clipping paths, against which it cuts every run, pixel and
// rectangle it draws. It fills its paths (PagePath) row by row from their
// regions and flattens curves by forward differencing.
#pragma once

#include "device/gdi_gdc.h"
#include "device/path.h"
#include "foundation/stack.h"

class Region;

// The chain heads saved by SaveClip; the stack does not own the regions.
using ClipChainStack = Stack<Region*>;

// A path of the page device: it caches the region it is filled from.
class PagePath : public Path {
 public:
  // Regions are built for the rows [windowTop, windowBottom] only: the rows
  // of the device that made the path, and a little more.
  PagePath(int windowTop, int windowBottom);
  ~PagePath() override;

  int Draw(const Point& offset, GDC& device) override;
  // The cached region, or a new one built from the subpaths (open ones closed
  // for it) with the path's fill rule; null when memory runs out.
  Region* BuildRegion(int mask) override;
  // Fills the path from its region's runs, row by row. Answers -1.
  int FillSpans(const Point& offset, GDC& device);
  // Hands the cached region over to the caller (the path forgets it).
  Region* TakeRegion();

 private:
  // BuildRegion with the row window moved by shift rows (for a fill drawn with
  // an offset); keepThin for fills (Region::SetKeepThinShapes).
  Region* BuildRegionShifted(int mask, int shift, bool keepThin);

  Region* region_ = nullptr;
  int windowTop_, windowBottom_;
};

class PageGDC : public GdiGDC {
 public:
  PageGDC(HDC dc, const Point& size);
  ~PageGDC() override;

  int Attach(HDC dc, const Point& size) override;
  Path* NewPath() override;
  int SelectStrokePen() override;
  void MoveTo(const Point& p) override;
  void MoveBy(const Point& delta) override;
  int BeginFill() override;
  int EndFill() override;
  int Clear() override;
  int FillRect(const Rect& r) override;
  int VerticalRun(int n) override;
  int HorizontalRun(int n) override;
  int SetPixel(int x, int y, COLORREF color) override;
  bool StrokesAsOutlines() override;
  int BezierBy(const Point& d1, const Point& d2, const Point& d3) override;
  int ClassifyRect(int x1, int y1, int x2, int y2, int flag) override;
  int ClipPath(Path& path, int rule) override;
  int SaveClip() override;
  int RestoreClip() override;
  int ClipState() override;
  int IsPointVisible(int x, int y) override;
  void SetCurrentPoint(const Point& p) override;
  void MoveCurrentPointBy(const Point& delta) override;

  // The newest region of the clip chain, or null.
  Region* ClipChain() const { return chain_; }
  int ClipMode() const { return clipMode_; }
  // Rows ClassifyRect has looked at so far: its work.
  std::int64_t RowsClassified() const { return rowsClassified_; }

  // Lines a curve is cut into.
  static int CurveSegments(const Point& d1, const Point& d2, const Point& d3);

  LUMENO_DEFAULT_HEAP_OPERATORS

 private:
  bool ChainVisible(int x, int y);
  int ClippedHorizontal(std::int64_t x, std::int64_t y, std::int64_t n);
  int ClippedVertical(std::int64_t x, std::int64_t y, std::int64_t n);
  // The class (1 in a run, -1 not) of row y at x1 of the newest region's runs;
  // *crosses when a run edge lies in (x1, x2].
  int RowClass(int y, int x1, int x2, bool* crosses);
  void RecomputeClipState();

  int clipState_ = -1;
  int clipMode_ = 0;
  ClipChainStack clipChains_;
  Region* chain_ = nullptr;
  std::int64_t rowsClassified_ = 0;
};
