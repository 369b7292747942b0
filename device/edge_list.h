// Edge lists: outlines (contour items) turned into chains of integer steps that
// are monotone in y, each tagged with the direction in which the outline
// crosses rows. Path filling walks them row by row with a winding rule; the glyph
// rasteriser pairs them.
#pragma once

#include <climits>
#include <cstdint>

#include "device/contour_item.h"
#include "device/vector_ops.h"
#include "foundation/heap_handle.h"

struct EdgeStep {
  int dx;
  int dy;
  bool operator==(const EdgeStep&) const = default;
};

// One monotone chain. start is always the top end and end the bottom end; the
// walk fields are scratch state of whoever scans the list.
struct EdgeChain {
  EdgeChain(int x, int y);

  int direction = 0;  // 0 no vertical step yet, +1 down, -1 up
  int startX, startY;
  int endX, endY;
  int minX = INT_MAX;  // x range of the moving end after each step
  int maxX = INT_MIN;
  int cursorX, cursorY;
  Vector<EdgeStep> steps;
  int currentX = INT_MIN;
  std::int16_t started = 0;
  std::int16_t done = 0;
  int stepIndex = 0;

  // Puts the walk back at the top: cursor := start, step 0, not started, not done.
  void ResetWalk();
  // Walks to row y (rows are visited in increasing order). True when the chain
  // crosses row y; *step is then the step that spans it, from the cursor.
  bool WalkTo(int y, const EdgeStep** step);
  // The chain's x on row y after WalkTo answered true: cursor x plus the
  // step's slope times the rows from the cursor, truncated toward zero.
  int XAt(int y, const EdgeStep& step) const;

  LUMENO_HEAP_OPERATORS(ChainHeap)
  static HeapHandle ChainHeap;
};

class EdgeList {
 public:
  // Build flags.
  static constexpr int kSort = 1;
  static constexpr int kNormalise = 2;
  static constexpr int kAddPreviousPen = 4;
  static constexpr int kSkipItems = 8;
  // Curves are halved at most this many times (at most 2^16 lines per curve).
  static constexpr int kMaxCurveDepth = 16;

  EdgeList();
  virtual ~EdgeList();
  EdgeList(const EdgeList&) = delete;
  EdgeList& operator=(const EdgeList&) = delete;

  // Deletes every chain. The pen and the bounding box keep their values.
  void Reset();
  // Appends the chains of one outline. The matrix, when given, is a 2x2 matrix
  // [a b c d]; a flatness below 1 counts as 1.
  void Build(const ContourItem* items, int count, int flatness, const double* matrix, int flags);

  void MoveTo(int dx, int dy);
  void LineTo(int dx, int dy);
  void CurveTo(int dx1, int dy1, int dx2, int dy2, int dx3, int dy3);
  void ClosePath(int dx, int dy);
  void NewChain();
  void AddStep(int dx, int dy);
  void GrowBounds();
  static void TransformPoint(int* x, int* y, const double* matrix);
  void SortChains();

  int Count() const { return chains.Count(); }
  EdgeChain* Chain(int i) { return chains[i]; }

  Vector<EdgeChain*> chains;
  int penX = 0, penY = 0;
  std::int64_t squaredFlatness = 25;
  int maxX = INT_MIN, maxY = INT_MIN;
  int minX = INT_MAX, minY = INT_MAX;

  // Lists made with new (the glyph cache's) come from a pool of blocks.
  static HeapHandle ListPool;
  LUMENO_HEAP_OPERATORS(ListPool)

 private:
  void FlattenCurve(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d, std::int64_t e,
                    std::int64_t f, int depth);
  void Normalise();
  int buildPenX_ = 0, buildPenY_ = 0;  // pen at the end of the previous build
};
