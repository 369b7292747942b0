// Region scan conversion: edge tables, spans with windings, point classes,
// runs through a chain of regions, and the row window.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "device/contour.h"
#include "device/region.h"
#include "foundation/warnings.h"

namespace {

using Pts = std::vector<std::pair<int, int>>;

Contour Polygon(const Pts& pts) {
  Contour c;
  c.RMoveTo(pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i)
    c.RLineTo(pts[i].first - pts[i - 1].first, pts[i].second - pts[i - 1].second);
  c.ClosePath();
  return c;
}

// The winding number of the closed polygons around the centre of pixel
// (x, y), exactly: an edge counts when it crosses the centre's row and lies
// at or left of the centre there.
int CentreWinding(const std::vector<Pts>& polygons, int x, int y) {
  int sum = 0;
  for (const Pts& p : polygons) {
    for (size_t i = 0; i < p.size(); ++i) {
      const auto [x0, y0] = p[i];
      const auto [x1, y1] = p[(i + 1) % p.size()];
      if (y0 == y1) continue;
      const bool down = y1 > y0;
      const long long lo = down ? y0 : y1, hi = down ? y1 : y0;
      // The centre row 2y + 1 against the edge's rows in doubled units.
      if (!(2 * lo < 2LL * y + 1 && 2LL * y + 1 < 2 * hi)) continue;
      // Edge x at the centre row: x0 + (x1 - x0)(2y + 1 - 2y0) / 2(y1 - y0);
      // it is at or left of the centre 2x + 1 (doubled) when ...
      const long long num = 2LL * x0 * (y1 - y0) + (long long)(x1 - x0) * (2LL * y + 1 - 2LL * y0);
      const long long den = (long long)(y1 - y0);  // edge x * 2 = num / den
      const long long centre = 2LL * x + 1;
      const bool atOrLeft = den > 0 ? num <= centre * den : num >= centre * den;
      if (atOrLeft) sum += down ? 1 : -1;
    }
  }
  return sum;
}

bool Accepts(int sum, int rule) { return rule != 0 ? sum != 0 : (sum & 1) != 0; }

// Classes of a region over a box, one character per pixel: 'i' inside, '.'
// outside.
std::vector<std::string> Classes(Region& r, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string s;
    for (int x = 0; x < w; ++x) s += r.ClassifyPoint(x, y) == Region::kInside ? 'i' : '.';
    rows.push_back(s);
  }
  return rows;
}

std::vector<int> Runs(Region& r, int y) {
  IntVector* v = r.IntersectSpans(y, nullptr);
  if (v == nullptr) return {};
  return std::vector<int>(v->Items(), v->Items() + v->Count());
}

// Pixels are in a region when their centres are inside its polygons, under
// both rules, whatever the shapes: random polygons of several subpaths against
// the exact winding at every centre, through points and through runs.
TEST(Region, PixelCentresInsideThePolygons) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(-4, 36), corners(3, 7), count(1, 3);
  for (int trial = 0; trial < 400; ++trial) {
    const int rule = trial % 2;
    std::vector<Pts> polygons(count(rng));
    Region r(0, rule);
    r.mask = Region::kInside | Region::kOutline;
    for (Pts& p : polygons) {
      const int n = corners(rng);
      for (int i = 0; i < n; ++i) p.push_back({coord(rng), coord(rng)});
      r.AddContour(Polygon(p));
    }
    r.Finish();
    for (int y = -6; y < 38; ++y) {
      std::vector<int> runs = Runs(r, y);
      for (int x = -6; x < 38; ++x) {
        const bool want = Accepts(CentreWinding(polygons, x, y), rule);
        ASSERT_EQ(r.ClassifyPoint(x, y) == Region::kInside, want)
            << "trial " << trial << " pixel " << x << "," << y;
        bool inRun = false;
        for (size_t k = 0; k + 1 < runs.size(); k += 2) inRun |= x >= runs[k] && x < runs[k + 1];
        ASSERT_EQ(inRun, want) << "trial " << trial << " pixel " << x << "," << y;
      }
    }
  }
}

// A rectangle covers the pixels from its left and top sides up to, not
// including, its right and bottom sides, as other renderers fill it; so do the
// regions asked for rows in any order.
TEST(Region, RectangleCoversItsPixelsExactly) {
  Region r(0, 1);
  r.AddContour(Polygon({{100, 400}, {300, 400}, {300, 500}, {100, 500}}));
  r.Finish();
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 299);
  EXPECT_EQ(r.top, 400);
  EXPECT_EQ(r.bottom, 499);
  for (int y : {450, 400, 499, 399, 500, 420}) {
    const bool in = y >= 400 && y < 500;
    EXPECT_EQ(Runs(r, y), in ? (std::vector<int>{100, 300}) : std::vector<int>{}) << y;
  }
  EXPECT_EQ(r.ClassifyPoint(99, 450), Region::kOutside);
  EXPECT_EQ(r.ClassifyPoint(100, 450), Region::kInside);
  EXPECT_EQ(r.ClassifyPoint(299, 450), Region::kInside);
  EXPECT_EQ(r.ClassifyPoint(300, 450), Region::kOutside);
}

TEST(Region, TriangleClasses) {
  Region r(0, 1);
  r.AddContour(Polygon({{5, 0}, {9, 8}, {1, 8}}));
  r.Finish();
  std::vector<std::string> want = {
      "..........", "....ii....", "....ii....", "...iiii...", "...iiii...",
      "..iiiiii..", "..iiiiii..", ".iiiiiiii.", "..........", "..........",
  };
  EXPECT_EQ(Classes(r, 10, 10), want);
}

// Fills keep a subpath thinner than a pixel as its row or column, so that a
// hairline rule still shows; clips do not.
TEST(Region, ThinSubpathsKeepTheirRowOrColumnForFills) {
  struct Case {
    Pts points;
    std::vector<std::string> fill;
  };
  const Case cases[] = {
      {{{1, 2}, {6, 2}, {6, 2}, {1, 2}}, {"......", "......", ".iiiii", "......"}},
      {{{3, 0}, {3, 3}}, {"...i..", "...i..", "...i..", "......"}},
      {{{2, 1}, {2, 1}}, {"......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    for (bool keep : {true, false}) {
      Region r(0, 1);
      r.SetKeepThinShapes(keep);
      r.AddContour(Polygon(c.points));
      r.Finish();
      const std::vector<std::string> none(4, "......");
      EXPECT_EQ(Classes(r, 6, 4), keep ? c.fill : none) << keep;
    }
  }
}

// Open subpaths are closed, as filling closes them: each one apart.
TEST(Region, OpenSubpathsAreClosedOneByOne) {
  const ContourItem items[] = {{0, 0, kItemMove},  {4, 0, kItemLine}, {4, 4, kItemLine},
                               {10, 0, kItemMove}, {14, 0, kItemLine}, {14, 4, kItemLine},
                               {10, 4, kItemLine}};
  Region r(0, 1);
  r.AddItems(items, 7);
  r.Finish();
  EXPECT_EQ(Classes(r, 15, 4), (std::vector<std::string>{"iiii......iiii.", ".iii......iiii.",
                                                         "..ii......iiii.", "...i......iiii."}));
}

// With a row window only the rows inside it are kept, and they are exact.
TEST(Region, RowWindowKeepsExactRowsOnly) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> d(-300, 300);
  for (int trial = 0; trial < 100; ++trial) {
    const int top = d(rng) / 3, bottom = top + 40;
    Pts p;
    for (int i = 0; i < 5; ++i) p.push_back({d(rng), d(rng)});
    Region r(0, 1);
    r.SetRowWindow(top, bottom);
    r.AddContour(Polygon(p));
    r.Finish();
    EXPECT_LE(Region::kMaxEntries - r.EntryBudget(), 5 * 41) << trial;
    for (int y = top - 5; y <= bottom + 5; ++y) {
      for (int x = -300; x <= 300; x += 7) {
        const bool want = y >= top && y <= bottom && Accepts(CentreWinding({p}, x, y), 1);
        ASSERT_EQ(r.ClassifyPoint(x, y) == Region::kInside, want) << trial << " " << x << "," << y;
      }
    }
  }
}

// Edges that meet at one boundary merge into one span with their summed
// winding; level edges add nothing.
TEST(Region, BoundariesAtOneColumnMerge) {
  Region r(0, 1);
  r.AddContour(Polygon({{0, 0}, {3, 0}, {3, 6}, {0, 6}}));
  r.AddContour(Polygon({{3, 0}, {6, 0}, {6, 6}, {3, 6}}));
  r.Finish();
  ASSERT_EQ(r.SpansAt(3), 3);
  EXPECT_EQ(r.Span(0).x1, 0);
  EXPECT_EQ(r.Span(1).x1, 3);
  EXPECT_EQ(r.Span(1).winding, 0);
  EXPECT_EQ(r.Span(2).x1, 6);
  EXPECT_EQ(Runs(r, 3), (std::vector<int>{0, 6}));
  Region flat(0, 1);
  flat.AddContour(Polygon({{2, 5}, {8, 5}}));
  flat.Finish();
  EXPECT_EQ(flat.SpansAt(5), 0);
  EXPECT_EQ(flat.ClassifyPoint(5, 5), Region::kOutside);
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
    EXPECT_EQ(r.ClassifyPoint(2, 6), Region::kInside);
    EXPECT_EQ(r.ClassifyPoint(3, 6), c.centre);
    EXPECT_EQ(r.ClassifyPoint(13, 6), Region::kOutside);
  }
}

TEST(Region, RunsAndTheClipBox) {
  Region r(0, 1);
  r.AddContour(Polygon({{2, 2}, {10, 2}, {10, 8}, {2, 8}}));
  r.Finish();
  EXPECT_EQ(Runs(r, 5), (std::vector<int>{2, 10}));
  r.mask = Region::kInside | Region::kOutline;
  r.IntersectBox(-100, -100, 1000, 1000);
  EXPECT_EQ(Runs(r, 5), (std::vector<int>{2, 10}));
  EXPECT_EQ(Runs(r, 2), (std::vector<int>{2, 10}));
  EXPECT_EQ(Runs(r, 8), std::vector<int>{});
  // The clip box cuts the runs.
  r.IntersectBox(4, 0, 3, 20);
  EXPECT_EQ(Runs(r, 5), (std::vector<int>{4, 7}));
  IntVector out;
  out.Push(99);
  EXPECT_NE(r.IntersectSpans(5, &out), nullptr);
  EXPECT_EQ(std::vector<int>(out.Items(), out.Items() + out.Count()), (std::vector<int>{4, 7}));
}

TEST(Region, ChainIntersectsRuns) {
  Region a(0, 1), b(0, 1);
  a.mask = b.mask = Region::kInside | Region::kOutline;
  a.AddContour(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  b.AddContour(Polygon({{5, 3}, {15, 3}, {15, 20}, {5, 20}}));
  a.Finish();
  b.Finish();
  b.next = &a;
  EXPECT_EQ(Runs(b, 5), (std::vector<int>{5, 10}));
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
  EXPECT_EQ(Runs(*head, 5), (std::vector<int>{0, 10}));
  for (Region* r : chain) delete r;
}

TEST(Region, IntersectBoxWithNegativeSize) {
  Region r(0, 1);
  r.AddContour(Polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}));
  r.Finish();
  EXPECT_EQ(r.IntersectBox(10, 12, -4, -5), 1);
  EXPECT_EQ(r.left, 6);
  EXPECT_EQ(r.right, 9);
  EXPECT_EQ(r.top, 7);
  EXPECT_EQ(r.bottom, 11);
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
  for (int y = 0; y < 40; ++y) ASSERT_NE(r.IntersectSpans(y, nullptr), nullptr);
  // Two upright edges per box, one boundary per row each, not a table per
  // edge over all edges.
  EXPECT_LE(Region::kMaxEntries - r.EntryBudget(), 2 * 6000 * 40);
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
