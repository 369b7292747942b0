/*
 * Cuts outlines into chains of steps that run one way in y, ready to be scanned row by row. Build
 * turns items into pen moves, lines and flattened curves; their steps go through AddStep, which
 * extends the last chain or opens another when the vertical direction flips. Up chains collect
 * their steps from bottom to top, so Normalise must reverse them before WalkTo or SortChains can
 * follow them from the top.
 */
#include "device/edge_list.h"

#include <algorithm>

#include "device/device_math.h"

constinit HeapHandle EdgeChain::ChainHeap{kHeapPool, sizeof(EdgeChain)};
constinit HeapHandle EdgeList::ListPool{kHeapPool, sizeof(EdgeList)};

EdgeChain::EdgeChain(int x, int y)
    : startX(x), startY(y), endX(x), endY(y), cursorX(x), cursorY(y), steps(8) {}

// Needed before each scan: AddStep moves the start of an up chain without touching the cursor, and
// SortChains leaves cursors part-way down.
void EdgeChain::ResetWalk() {
  cursorX = startX;
  cursorY = startY;
  stepIndex = 0;
  started = 0;
  done = 0;
}

bool EdgeChain::WalkTo(int y, const EdgeStep** step) {
  if (done) return false;
  if (stepIndex >= steps.Count()) {
    done = 1;
    return false;
  }
  if (!started) {
    if (y < startY) return false;
    started = 1;
  }
  // A step covers its top row but not its bottom one: from row 5 with dy 3 it spans rows 5, 6 and
  // 7 and is passed at y = 8. Horizontal steps are passed at once, so the step handed out has dy >
  // 0 and XAt can divide by it.
  while (stepIndex < steps.Count() &&
         static_cast<std::int64_t>(cursorY) + steps[stepIndex].dy <= y) {
    cursorX += steps[stepIndex].dx;
    cursorY += steps[stepIndex].dy;
    ++stepIndex;
  }
  if (stepIndex >= steps.Count()) return false;
  *step = &steps[stepIndex];
  return true;
}

int EdgeChain::XAt(int y, const EdgeStep& step) const {
  // From cursor (10, 5) with step {3, 4}, row 7 gives 10 + 6 / 4 = 11; with dx = -3 it gives 10 -
  // 1 = 9.
  std::int64_t num = static_cast<std::int64_t>(step.dx) * (static_cast<std::int64_t>(y) - cursorY);
  return static_cast<int>(cursorX + num / step.dy);
}

EdgeList::EdgeList() : chains(8) {}

EdgeList::~EdgeList() { Reset(); }

void EdgeList::Reset() {
  // The list owns its chains, so they are deleted before the pointers are dropped.
  for (int i = 0; i < chains.Count(); ++i) delete chains[i];
  chains.Clear();
}

void EdgeList::TransformPoint(int* x, int* y, const double* m) {
  if (m == nullptr) return;
  // Both inputs are copied first because the results overwrite them, and the second row still
  // needs the old x.
  double fx = *x, fy = *y;
  *x = RoundToDevice(m[0] * fx + m[2] * fy);
  *y = RoundToDevice(m[1] * fx + m[3] * fy);
}

// LineTo calls this before and after moving the pen, so both ends of a line count, while a bare
// move leaves the box alone.
void EdgeList::GrowBounds() {
  maxX = std::max(maxX, penX);
  maxY = std::max(maxY, penY);
  minX = std::min(minX, penX);
  minY = std::min(minY, penY);
}

void EdgeList::NewChain() {
  if (chains.Count() > 0) {
    EdgeChain* last = LastItem(chains);
    if (last->direction == 0) {
      // A chain without vertical steps is reused; its steps and x range stay.
      last->startX = last->endX = last->cursorX = penX;
      last->startY = last->endY = last->cursorY = penY;
      return;
    }
  }
  EdgeChain* chain = new EdgeChain(penX, penY);
  if (chain == nullptr) return;
  // A chain that could not be stored has no other owner and is deleted here.
  if (!chains.Push(chain)) delete chain;
}

// The pen must still be at the start of the step, because a new chain opened here begins at the
// pen. A horizontal step takes the direction of the current chain and so never splits it.
void EdgeList::AddStep(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  if (chains.Count() == 0) {
    NewChain();
    if (chains.Count() == 0) return;
  }
  EdgeChain* chain = LastItem(chains);
  int c = dy != 0 ? Sign(dy) : chain->direction;
  if (c != 0 && c == -chain->direction) {
    NewChain();
    chain = LastItem(chains);
    // When no new chain could be made the step joins the old one: the outline
    // is then wrong, but the walk stays within its steps.
  }
  if (chain->direction == 0 && c != 0) {
    // A chain with only horizontal steps turns upwards: start has to become the top, so its ends
    // are swapped and its steps negated. Example: {5, 0} from (0, 0) followed by (1, -4) gives
    // start (6, -4), end (0, 0) and steps {-5, 0}, {-1, 4}, which Normalise reverses into top-down
    // order.
    if (c < 0) {
      std::swap(chain->startX, chain->endX);
      std::swap(chain->startY, chain->endY);
      for (int i = 0; i < chain->steps.Count(); ++i) {
        chain->steps[i].dx = -chain->steps[i].dx;
        chain->steps[i].dy = -chain->steps[i].dy;
      }
    }
    chain->direction = c;
  }
  EdgeStep s;
  int movingX;
  if (chain->direction < 0) {
    chain->startX += dx;
    chain->startY += dy;
    s = {-dx, -dy};
    movingX = chain->startX;
  } else {
    chain->endX += dx;
    chain->endY += dy;
    s = {dx, dy};
    movingX = chain->endX;
  }
  chain->minX = std::min(chain->minX, movingX);
  chain->maxX = std::max(chain->maxX, movingX);
  if (chain->steps.Count() > 0) {
    EdgeStep& last = LastItem(chain->steps);
    if (s.dy == 0 && last.dy == 0) {
      last.dx += s.dx;
      return;
    }
    // Steps of equal slope are joined, compared by cross product to avoid division: {1, 2} and {2,
    // 4} give 2 * 2 == 1 * 4 and become {3, 6}.
    if (s.dy != 0 && last.dy != 0 &&
        static_cast<std::int64_t>(last.dy) * s.dx == static_cast<std::int64_t>(last.dx) * s.dy) {
      last.dx += s.dx;
      last.dy += s.dy;
      return;
    }
  }
  chain->steps.Push(s);
}

void EdgeList::MoveTo(int dx, int dy) {
  penX += dx;
  penY += dy;
  NewChain();
}

void EdgeList::LineTo(int dx, int dy) {
  GrowBounds();
  if (dx == 0 && dy == 0) return;
  // The step goes in before the pen moves, as AddStep may open a chain at the old pen position.
  AddStep(dx, dy);
  penX += dx;
  penY += dy;
  GrowBounds();
}

void EdgeList::ClosePath(int dx, int dy) {
  // The pen does not follow the closing step; Build measures the next item from where the last
  // line or curve ended.
  AddStep(dx, dy);
  NewChain();
}

void EdgeList::CurveTo(int dx1, int dy1, int dx2, int dy2, int dx3, int dy3) {
  FlattenCurve(dx1, dy1, dx2, dy2, dx3, dy3, 0);
}

void EdgeList::FlattenCurve(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d,
                            std::int64_t e, std::int64_t f, int depth) {
  for (;;) {
    // The six values are three successive control point deltas, and (h, g) is the chord. Its cross
    // products with the first and last delta measure the bend: (10, 0), (0, 10), (-10, 0) has
    // chord (0, 10) and gives 100 for both, so a flatness of 5 (limit 25) splits it.
    std::int64_t h = a + c + e;
    std::int64_t g = b + d + f;
    std::int64_t s1 = Abs64(h * b - g * a);
    std::int64_t s2 = Abs64(h * f - g * e);
    if (std::max(s1, s2) < squaredFlatness || depth >= kMaxCurveDepth) {
      LineTo(static_cast<int>(h), static_cast<int>(g));
      return;
    }
    std::int64_t tx = (a + 2 * c + e) / 8;
    std::int64_t ty = (b + 2 * d + f) / 8;
    // What the integer divisions lost is shared between the two segments that meet at the split,
    // so the halves add up to the exact chord and the curve ends on its end point.
    std::int64_t hr = h - (e / 2 + (c + e) / 4 + 2 * tx + (a + c) / 4 + a / 2);
    std::int64_t gr = g - (f / 2 + (d + f) / 4 + 2 * ty + (b + d) / 4 + b / 2);
    ++depth;
    // The first half must be drawn first because LineTo moves the pen. The second half continues
    // in the loop, without another call.
    FlattenCurve(a / 2, b / 2, (a + c) / 4, (b + d) / 4, tx + hr / 2, ty + gr / 2, depth);
    std::int64_t na = tx + hr - hr / 2;
    std::int64_t nb = ty + gr - gr / 2;
    std::int64_t nc = (c + e) / 4;
    std::int64_t nd = (d + f) / 4;
    std::int64_t ne = e / 2;
    std::int64_t nf = f / 2;
    a = na, b = nb, c = nc, d = nd, e = ne, f = nf;
  }
}

void EdgeList::Build(const ContourItem* items, int count, int flatness, const double* matrix,
                     int flags) {
  if (flatness < 1) flatness = 1;  // a flatness of 0 would never be met
  if (flatness > (1 << 20)) flatness = 1 << 20;
  squaredFlatness = static_cast<std::int64_t>(flatness) * flatness;
  int offX = 0, offY = 0;
  if (flags & kAddPreviousPen) {
    offX = buildPenX_;
    offY = buildPenY_;
  }
  penX = 0;
  penY = 0;
  auto point = [&](const ContourItem& it, int* x, int* y) {
    *x = ClampDeviceCoord(it.x);
    *y = ClampDeviceCoord(it.y);
    // The offset is added after the matrix, so it is not transformed; the sum can leave the range
    // and is clamped once more.
    TransformPoint(x, y, matrix);
    *x = ClampDeviceCoord(static_cast<std::int64_t>(*x) + offX);
    *y = ClampDeviceCoord(static_cast<std::int64_t>(*y) + offY);
  };
  if (!(flags & kSkipItems) && items != nullptr) {
    for (int i = 0; i < count; ++i) {
      int x, y;
      point(items[i], &x, &y);
      switch (items[i].kind) {
        case kItemMove:
          MoveTo(x - penX, y - penY);
          break;
        case kItemLine:
          LineTo(x - penX, y - penY);
          break;
        case kItemCurve: {
          if (i + 2 >= count) {  // a curve cut short ends as a line
            LineTo(x - penX, y - penY);
            i = count;
            break;
          }
          int x2, y2, x3, y3;
          point(items[i + 1], &x2, &y2);
          point(items[i + 2], &x3, &y3);
          CurveTo(x - penX, y - penY, x2 - x, y2 - y, x3 - x2, y3 - y2);
          // With the loop's own increment this passes all three items of the curve.
          i += 2;
          break;
        }
        case kItemClose:
          ClosePath(x - penX, y - penY);
          break;
        default:
          break;
      }
    }
  }
  buildPenX_ = penX;
  buildPenY_ = penY;
  // Sorting walks the chains and so comes after normalising. Normalise reverses up chains every
  // time it runs, so several outlines are appended without the flag and normalised once;
  // kSkipItems allows a last call that does only this.
  if (flags & kNormalise) Normalise();
  if (flags & kSort) SortChains();
}

void EdgeList::Normalise() {
  int out = 0;
  for (int i = 0; i < chains.Count(); ++i) {
    EdgeChain* ch = chains[i];
    if (ch->startX == ch->endX && ch->startY == ch->endY && ch->minX == ch->maxX) {
      delete ch;
      continue;
    }
    if (ch->direction < 0) std::reverse(ch->steps.Items(), ch->steps.Items() + ch->steps.Count());
    chains[out++] = ch;
  }
  // out never passes i, so kept chains slide down in order; the cut removes the stale pointers
  // behind them.
  chains.Resize(out);
}

void EdgeList::SortChains() {
  int n = chains.Count();
  bool exchanged = true;
  // The pass limit guarantees an end even if exchanges keep undoing each other.
  for (int pass = 0; pass < 2 * n && exchanged; ++pass) {
    exchanged = false;
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        EdgeChain* p = chains[i];
        EdgeChain* q = chains[j];
        if (p->direction == q->direction) continue;
        int lo = std::max(p->startY, q->startY);
        int hi = std::min(p->endY, q->endY);
        if (lo >= hi) continue;
        p->ResetWalk();
        q->ResetWalk();
        // Chains often meet at their top, where x says nothing about their order, so a longer
        // overlap starts one row lower: shared rows 10 to 13 start at 11, rows 10 and 11 start at
        // 10.
        int row = hi - lo > 2 ? lo + 1 : lo;
        bool decided = false;
        for (; row < hi; ++row) {
          const EdgeStep* ps = nullptr;
          const EdgeStep* qs = nullptr;
          bool pHas = p->WalkTo(row, &ps);
          bool qHas = q->WalkTo(row, &qs);
          if (p->stepIndex >= p->steps.Count() || q->stepIndex >= q->steps.Count()) break;
          if (!pHas || !qHas) continue;
          int px = p->XAt(row, *ps);
          int qx = q->XAt(row, *qs);
          if (px == qx) continue;
          if (px > qx) {
            chains[i] = q;
            chains[j] = p;
            exchanged = true;
          }
          decided = true;
          break;
        }
        if (decided) break;  // this P is placed; go on with the next one
      }
    }
  }
}
