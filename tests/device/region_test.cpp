// Region scan conversion: edge tables, spans with windings, point classes,
// runs through a chain of regions, and the row window.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "device/contour.h"
#include "device/region.h"
#include "foundation/warnings.h"

namespace {

// The row entries of an edge, stepped pixel by pixel as a reference.
struct ReferenceEdge {
  int x0, y0, x1, y1;
  int dir = 0;
  int segments = 0;
  std::vector<int> e;

  ReferenceEdge(int x, int y) : x0(x), y0(y), x1(x), y1(y) {}

  void AddLine(int dx, int dy) {
    ++segments;
    if (dy == 0) {
      x1 += dx;
      return;
    }
    int sx = dx >= 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    int a = dx < 0 ? -dx : dx, b = dy < 0 ? -dy : dy;
    if (dx == 0) {
      for (int i = 0; i < b; ++i) {
        y1 += sy;
        e.push_back(4 * x1 + 1);
      }
    } else if (2 * a > 2 * b) {
      int err = -a;
      for (int i = 0; i < a; ++i) {
        x1 += sx;
        err += 2 * b;
        if (err >= 0) {
          err -= 2 * a;
          e.push_back(4 * (x1 - sx) + 1 + sx);
          y1 += sy;
        }
      }
    } else {
      int err = -b;
      for (int i = 0; i < b; ++i) {
        err += 2 * a;
        y1 += sy;
        if (err >= 0) {
          err -= 2 * b;
          e.push_back(4 * x1 + 1 + sx);
          x1 += sx;
        } else {
          e.push_back(4 * x1 + 1);
        }
      }
    }
  }
  void Finish(int d) {
    dir = d;
    if (segments > 0) {
      e.insert(e.begin(), 4 * x0 + 1);
      e.push_back(4 * x1 + 1);
    }
    if (d < 0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
  }
  bool XRangeAt(int y, int* a, int* b) const {
    if (y < y0 || y > y1) return false;
    int k = dir > 0 ? y - y0 : y1 - y;
    *a = (e[k] & 3) + (e[k] >> 2) - 1;
    *b = e[k + 1] >> 2;
    return true;
  }
};

TEST(RegionEdge, EntriesMatchTheSteppedReference) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> d(-40, 40), segs(1, 4);
  for (int trial = 0; trial < 400; ++trial) {
    const int sy = trial % 2 == 0 ? 1 : -1;
    const int x = d(rng), y = d(rng);
    LineEdge edge(x, y, -1000, 1000);
    ReferenceEdge ref(x, y);
    const int n = segs(rng);
    for (int s = 0; s < n; ++s) {
      int dx = d(rng), dy = sy * (d(rng) + 40) / 2;  // one vertical direction
      if (trial % 7 == 0) dy = 0;
      edge.AddLine(dx, dy);
      ref.AddLine(dx, dy);
    }
    edge.Finish(sy);
    ref.Finish(sy);
    for (int row = -100; row <= 100; ++row) {
      int a1, b1, a2, b2;
      bool has = edge.XRangeAt(row, &a1, &b1) != 0;
      ASSERT_EQ(has, ref.XRangeAt(row, &a2, &b2)) << "trial " << trial << " row " << row;
      if (has) {
        ASSERT_EQ(a1, a2) << "trial " << trial << " row " << row;
        ASSERT_EQ(b1, b2) << "trial " << trial << " row " << row;
      }
    }
  }
}

// With a row window only the rows inside it are kept, and they are exact.
TEST(RegionEdge, WindowKeepsExactRowsOnly) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> d(-300, 300);
  for (int trial = 0; trial < 200; ++trial) {
    const int sy = trial % 2 == 0 ? 1 : -1;
    const int x = d(rng), y = d(rng);
    const int top = d(rng) / 3, bottom = top + 40;
    LineEdge edge(x, y, top, bottom);
    ReferenceEdge ref(x, y);
    for (int s = 0; s < 3; ++s) {
      int dx = d(rng), dy = sy * (d(rng) % 150 + 150);
      edge.AddLine(dx, dy);
      ref.AddLine(dx, dy);
    }
    edge.Finish(sy);
    ref.Finish(sy);
    EXPECT_LE(edge.entries.Count(), 43);
    for (int row = top; row <= bottom; ++row) {
      int a1, b1, a2, b2;
      bool has = edge.XRangeAt(row, &a1, &b1) != 0;
      ASSERT_EQ(has, ref.XRangeAt(row, &a2, &b2)) << trial << " " << row;
      if (has) {
        ASSERT_EQ(std::make_pair(a1, b1), std::make_pair(a2, b2)) << trial << " " << row;
      }
    }
    int a, b;
    EXPECT_EQ(edge.XRangeAt(top - 5, &a, &b), 0);
    EXPECT_EQ(edge.XRangeAt(bottom + 5, &a, &b), 0);
  }
}

Contour Polygon(const std::vector<std::pair<int, int>>& pts) {
  Contour c;
  c.RMoveTo(pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i)
    c.RLineTo(pts[i].first - pts[i - 1].first, pts[i].second - pts[i - 1].second);
  c.ClosePath();
  return c;
}

// Classes of a region over a box, one character per pixel: 'i' inside, 'o'
// on the outline, '.' outside.
std::vector<std::string> Classes(Region& r, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string s;
    for (int x = 0; x < w; ++x) {
      int c = r.ClassifyPoint(x, y);
      s += c == Region::kInside ? 'i' : (c == Region::kOutline ? 'o' : '.');
    }
    rows.push_back(s);
  }
  return rows;
}

std::vector<int> Runs(Region& r, int y) {
  IntVector* v = r.IntersectSpans(y, nullptr);
  if (v == nullptr) return {};
  return std::vector<int>(v->Items(), v->Items() + v->Count());
}

TEST(Region, TriangleClasses) {
  Region r(0, 1);
  r.AddContour(Polygon({{5, 0}, {9, 8}, {1, 8}}));
  r.Finish();
  // The apex is on the outline and nothing beside it is inside; the bottom
  // row is all outline.
  std::vector<std::string> want = {
      ".....o....", ".....oo...", "....oio...", "....oiio..", "...oiiio..",
      "...oiiiio.", "..oiiiiio.", "..oiiiiiio", ".ooooooooo", "..........",
  };
  EXPECT_EQ(Classes(r, 10, 10), want);
}

TEST(Region, BottomVertexAndHorizontalEdgesCarryNoWinding) {
  Region v(0, 1);
  v.AddContour(Polygon({{1, 0}, {5, 8}, {9, 0}}));
  v.Finish();
  ASSERT_NE(v.SpansAt(8), 0);
  ASSERT_EQ(v.SpanCount(), 1);
  EXPECT_EQ(v.Span(0).winding, 0);
  ASSERT_NE(v.SpansAt(0), 0);
  EXPECT_EQ(v.Span(0).x1, 1);
  EXPECT_EQ(v.Span(0).x2, 9);
  EXPECT_EQ(v.Span(0).winding, 0);
  Region h(0, 0);
  h.AddContour(Polygon({{2, 5}, {8, 5}}));
  h.Finish();
  ASSERT_NE(h.SpansAt(5), 0);
  ASSERT_EQ(h.SpanCount(), 1);
  EXPECT_EQ(h.Span(0).x1, 2);
  EXPECT_EQ(h.Span(0).x2, 8);
  EXPECT_EQ(h.Span(0).winding, 0);
  EXPECT_EQ(h.ClassifyPoint(5, 5), Region::kOutline);
  EXPECT_EQ(h.ClassifyPoint(5, 6), Region::kOutside);
}

// Spans merged one at a time into a sorted cache, as a reference.
std::vector<RegionSpan> MergeOneByOne(const std::vector<RegionSpan>& in) {
  std::vector<RegionSpan> cache;
  for (RegionSpan s : in) {
    int first = -1;
    size_t i = 0;
    while (i < cache.size()) {
      RegionSpan& c = cache[i];
      if ((long long)c.x1 > (long long)s.x2 + 1) break;
      if ((long long)s.x1 <= (long long)c.x2 + 1) {
        s.x1 = std::min(s.x1, c.x1);
        s.x2 = std::max(s.x2, c.x2);
        s.winding += c.winding;
        if (first < 0) {
          first = static_cast<int>(i);
          c = s;
          ++i;
        } else {
          cache[first] = s;
          cache.erase(cache.begin() + i);
        }
        continue;
      }
      ++i;
    }
    if (first < 0) cache.insert(cache.begin() + i, s);
  }
  return cache;
}

TEST(Region, MergedSpansDoNotDependOnOrder) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> x(-30, 30), len(0, 4), w(-1, 1), count(0, 25);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<RegionSpan> in;
    int n = count(rng);
    for (int i = 0; i < n; ++i) {
      int a = x(rng);
      in.push_back({a, a + len(rng), w(rng)});
    }
    Vector<RegionSpan> v;
    for (auto& s : in) v.Push(s);
    Region::MergeSpans(v);
    std::vector<RegionSpan> want = MergeOneByOne(in);
    ASSERT_EQ(v.Count(), static_cast<int>(want.size())) << trial;
    for (int i = 0; i < v.Count(); ++i) {
      ASSERT_EQ(v[i].x1, want[i].x1) << trial;
      ASSERT_EQ(v[i].x2, want[i].x2) << trial;
      ASSERT_EQ(v[i].winding, want[i].winding) << trial;
    }
  }
}

TEST(Region, TouchingSpansMergeAndGapsStay) {
  struct Case {
    int secondLeft;
    int spans;
  };
  const Case cases[] = {{4, 3}, {5, 4}};  // x2 + 1 == x1 merges; one free pixel does not
  for (const Case& c : cases) {
    Region r(0, 1);
    r.AddContour(Polygon({{0, 0}, {3, 0}, {3, 6}, {0, 6}}));
    r.AddContour(Polygon(
        {{c.secondLeft, 0}, {c.secondLeft + 3, 0}, {c.secondLeft + 3, 6}, {c.secondLeft, 6}}));
    r.Finish();
    ASSERT_NE(r.SpansAt(3), 0);
    EXPECT_EQ(r.SpanCount(), c.spans) << c.secondLeft;
  }
}

TEST(Region, HolesUnderBothRules) {
  struct Case {
    bool innerReversed;
    int rule;
    int centre;
  };
  const Case cases[] = {{true, 1, Region::kOutside},
                        {true, 0, Region::kOutside},
                        {false, 1, Region::kInside},
                        {false, 0, Region::kOutside}};
  for (const Case& c : cases) {
    Region r(0, c.rule);
    r.AddContour(Polygon({{0, 0}, {12, 0}, {12, 12}, {0, 12}}));
    if (c.innerReversed)
      r.AddContour(Polygon({{3, 3}, {3, 9}, {9, 9}, {9, 3}}));
    else
      r.AddContour(Polygon({{3, 3}, {9, 3}, {9, 9}, {3, 9}}));
    r.Finish();
    EXPECT_EQ(r.ClassifyPoint(6, 6), c.centre) << c.innerReversed << " " << c.rule;
    EXPECT_EQ(r.ClassifyPoint(1, 6), Region::kInside);
    EXPECT_EQ(r.ClassifyPoint(3, 6), Region::kOutline);
    EXPECT_EQ(r.ClassifyPoint(13, 6), Region::kOutside);
  }
}

TEST(Region, RunsWithAndWithoutTheOutline) {
  Region r(0, 1);
  r.AddContour(Polygon({{2, 2}, {10, 2}, {10, 8}, {2, 8}}));
  r.Finish();
  EXPECT_EQ(Runs(r, 5), (std::vector<int>{3, 10}));  // the new region's mask: inside only
  r.mask = Region::kInside | Region::kOutline;
  r.IntersectBox(-100, -100, 1000, 1000);
  EXPECT_EQ(Runs(r, 5), (std::vector<int>{2, 11}));
  EXPECT_EQ(Runs(r, 2), (std::vector<int>{2, 11}));
  EXPECT_EQ(Runs(r, 9), std::vector<int>{});
  // The clip box cuts the runs.
  r.IntersectBox(4, 0, 3, 20);
  EXPECT_EQ(Runs(r, 5), (std::vector<int>{4, 8}));
  IntVector out;
  out.Push(99);
  EXPECT_NE(r.IntersectSpans(5, &out), nullptr);
  EXPECT_EQ(std::vector<int>(out.Items(), out.Items() + out.Count()), (std::vector<int>{4, 8}));
}

TEST(Region, ChainIntersectsRuns) {
  Region a(0, 1), b(0, 1);
  a.mask = b.mask = Region::kInside | Region::kOutline;
  a.AddContour(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  b.AddContour(Polygon({{5, 3}, {15, 3}, {15, 20}, {5, 20}}));
  a.Finish();
  b.Finish();
  b.next = &a;
  EXPECT_EQ(Runs(b, 5), (std::vector<int>{5, 11}));
  EXPECT_EQ(Runs(b, 1), std::vector<int>{});   // b has nothing there
  EXPECT_EQ(Runs(b, 15), std::vector<int>{});  // a has nothing there
  b.next = nullptr;
}

TEST(Region, DeepChainsNeedNoDeepRecursion) {
  std::vector<Region*> chain;
  Region* head = nullptr;
  for (int i = 0; i < 20000; ++i) {
    Region* r = new Region(0, 1);
    r->mask = 3;
    r->AddContour(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    r->Finish();
    r->next = head;
    head = r;
    chain.push_back(r);
  }
  EXPECT_EQ(Runs(*head, 5), (std::vector<int>{0, 11}));
  for (Region* r : chain) delete r;
}

TEST(Region, IntersectBoxWithNegativeSize) {
  Region r(0, 1);
  r.AddContour(Polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}));
  r.Finish();
  EXPECT_EQ(r.IntersectBox(10, 12, -4, -5), 1);
  EXPECT_EQ(r.left, 6);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.top, 7);
  EXPECT_EQ(r.bottom, 12);
  EXPECT_EQ(r.IntersectBox(50, 50, 5, 5), 0);
  EXPECT_EQ(r.empty, 1);
  EXPECT_EQ(r.SpansAt(10), 0);
}

TEST(Region, ShortCurveIsThreeLines) {
  // From (0, 0) through (4, 8) and (8, 8) to (12, 0): the points at 1/3 and
  // 2/3 are (4, 5) and (8, 5).
  Contour curve;
  curve.RMoveTo(0, 0);
  curve.RRCurveTo(4, 8, 4, 0, 4, -8);
  curve.ClosePath();
  Region a(0, 1);
  a.AddContour(curve);
  a.Finish();
  Region b(0, 1);
  b.AddContour(Polygon({{0, 0}, {4, 5}, {8, 5}, {12, 0}}));
  b.Finish();
  EXPECT_EQ(Classes(a, 14, 8), Classes(b, 14, 8));
}

TEST(Region, EmptyRegions) {
  Region none(0, 1);
  none.Finish();
  EXPECT_EQ(none.empty, 1);
  EXPECT_EQ(none.ClassifyPoint(0, 0), Region::kOutside);
  EXPECT_EQ(none.IntersectSpans(0, nullptr), nullptr);
  Region moves(0, 1);
  Contour c;
  c.RMoveTo(3, 3);
  c.RMoveTo(5, 5);
  moves.AddContour(c);
  moves.Finish();
  EXPECT_EQ(moves.empty, 0);
  EXPECT_EQ(moves.SpansAt(4), 0);
  EXPECT_EQ(moves.IntersectSpans(4, nullptr), nullptr);
}

// A path as tall as the coordinate range keeps tables for its window only,
// and builds and answers quickly.
constexpr std::int64_t kHugePathEntries = 105 * 64;

TEST(Region, HugePathsAreBoundedByTheWindow) {
  Region r(0, 1);
  r.SetRowWindow(-2, 102);
  r.mask = 3;
  r.AddContour(Polygon({{-16000000, -16000000}, {16000000, -15000000}, {5, 16000000}}));
  Contour curve;
  curve.RMoveTo(-16000000, 0);
  curve.RRCurveTo(32000000, -32000000, 0, 64000000, -32000000, -32000000);
  curve.ClosePath();
  r.AddContour(curve);
  r.Finish();
  r.IntersectBox(0, 0, 100, 100);
  for (int y = 0; y <= 100; ++y) r.IntersectSpans(y, nullptr);
  EXPECT_EQ(r.ClassifyPoint(50, 50), Region::kInside);
  // The entries kept are those of the window's 105 rows, for each of the
  // few edges and curve pieces, not of the 32 million rows the path spans.
  EXPECT_LE(Region::kMaxEntries - r.EntryBudget(), kHugePathEntries);
}

// Rows crossed by very many edges stay cheap.
TEST(Region, ManyEdgesInOneRow) {
  Region r(0, 0);
  r.SetRowWindow(0, 40);
  r.mask = 3;
  for (int i = 0; i < 6000; ++i) {
    const int x = i * 7 - 21000;
    r.AddContour(Polygon({{x, 0}, {x + 2, 0}, {x + 2, 40}, {x, 40}}));
  }
  r.Finish();
  EXPECT_EQ(r.ClassifyPoint(1, 20), Region::kInside);
  EXPECT_EQ(r.ClassifyPoint(4, 20), Region::kOutside);
  for (int y = 0; y <= 40; ++y) ASSERT_NE(r.IntersectSpans(y, nullptr), nullptr);
  // Two upright edges per box, one entry per row each (the rows of the
  // window, both ends included), not a table per edge over all edges.
  EXPECT_LE(Region::kMaxEntries - r.EntryBudget(), 2 * 6000 * 42 + 2);
}

// The entries all edges of a region keep are bounded: past the budget the
// edges keep no more rows (the region is then incomplete), and nothing breaks.
TEST(Region, EntryBudgetBoundsTheTables) {
  Region full(0, 1);
  full.AddContour(Polygon({{0, 0}, {10, 0}, {10, 999}, {0, 999}}));
  full.Finish();
  EXPECT_EQ(full.ClassifyPoint(5, 900), Region::kInside);
  Region r(0, 1);
  r.SetEntryBudget(50);
  r.AddContour(Polygon({{0, 0}, {10, 0}, {10, 999}, {0, 999}}));
  r.Finish();
  EXPECT_EQ(r.SpansAt(900), 0);
  EXPECT_EQ(r.ClassifyPoint(5, 900), Region::kOutside);
  EXPECT_EQ(r.IntersectSpans(900, nullptr), nullptr);
  EXPECT_NE(r.SpansAt(10), 0);
}

}  // namespace

// A region cut at its entry budget says so, once; one within it says nothing.
TEST(Region, ReachingTheEntryBudgetIsReported) {
  for (std::int64_t budget : {std::int64_t{50}, Region::kMaxEntries}) {
    WarningCollector collected;
    Region r(0, 1);
    r.SetEntryBudget(budget);
    r.AddContour(Polygon({{0, 0}, {10, 0}, {10, 999}, {0, 999}}));
    r.AddContour(Polygon({{20, 0}, {30, 0}, {30, 999}, {20, 999}}));
    r.Finish();
    EXPECT_EQ(collected.Count(), budget == 50 ? 1u : 0u) << budget;
    EXPECT_EQ(collected.Has(WarningCode::kRegionCap), budget == 50) << budget;
  }
}
