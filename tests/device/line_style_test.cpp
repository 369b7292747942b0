// Line styles: dash patterns with their phase, and the dash walk.
#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "device/line_style.h"

namespace {

std::vector<int> Values(const LineStyle& s) {
  return std::vector<int>(s.dash.Items(), s.dash.Items() + s.dash.Count());
}

void SetPattern(IntVector* v, const std::vector<int>& values) {
  v->Clear();
  for (int x : values) v->Push(x);
}

TEST(LineStyle, Defaults) {
  LineStyle s;
  EXPECT_EQ(s.dash.Count(), 0);
  EXPECT_EQ(s.cap, 0);
  EXPECT_EQ(s.join, 0);
  EXPECT_EQ(s.width, 1.0);
  EXPECT_EQ(s.miterLimit, 10.0);
}

TEST(LineStyle, SetDashConsumesThePhase) {
  struct Case {
    std::vector<int> pattern;
    int phase;
    std::vector<int> want;
  };
  const Case cases[] = {
      {{3, 2}, 0, {3, 2}},
      {{3, 2}, 1, {2, 2, 1}},
      {{3, 2}, 3, {0, 2, 3}},
      {{3, 2}, 5, {3, 2}},
      {{3, 2}, 6, {2, 2, 1}},
      {{3, 2}, -4, {3, 2}},
      {{0, 0}, 2, {}},
      {{}, 0, {}},
      {{4}, 0, {4}},
      {{4}, 1, {3, 1}},
      {{4}, 4, {0, 4}},
      {{1, 2, 3}, 4, {2, 1, 2, 1}},
      // Negative lengths count as 0; a pattern of only those is solid.
      {{-3, -2}, 1, {}},
      {{5, -1, 2}, 6, {1, 5, 0, 1}},
  };
  for (const Case& c : cases) {
    IntVector pattern;
    SetPattern(&pattern, c.pattern);
    LineStyle s;
    s.SetDash(pattern, c.phase);
    EXPECT_EQ(Values(s), c.want) << "phase " << c.phase;
  }
}

// A huge phase is reduced by whole turns of the pattern: same result as the
// small equivalent phase, and no long loop.
TEST(LineStyle, HugePhaseIsQuickAndExact) {
  IntVector pattern;
  SetPattern(&pattern, {3, 2, 4});  // odd count: a whole turn is 18
  LineStyle big, small;
  // A phase walked value by value would run for seconds: ctest's timeout
  // catches that.
  big.SetDash(pattern, INT_MAX);
  small.SetDash(pattern, (INT_MAX - 1) % 18 + 1);
  EXPECT_EQ(Values(big), Values(small));
}

TEST(LineStyle, SetDashWithOwnVector) {
  LineStyle s;
  SetPattern(&s.dash, {3, 2});
  s.SetDash(s.dash, 1);
  EXPECT_EQ(Values(s), (std::vector<int>{2, 2, 1}));
}

TEST(LineStyle, CloneAndCopy) {
  LineStyle s;
  IntVector pattern;
  SetPattern(&pattern, {5, 1});
  s.SetDash(pattern, 0);
  s.cap = 2;
  s.join = 1;
  s.width = 3.5;
  s.miterLimit = 4;
  LineStyle* c = s.Clone();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Values(*c), (std::vector<int>{5, 1}));
  EXPECT_EQ(c->cap, 2);
  EXPECT_EQ(c->join, 1);
  EXPECT_EQ(c->width, 3.5);
  EXPECT_EQ(c->miterLimit, 4);
  delete c;
}

TEST(DashWalk, RunsContinueThePattern) {
  const int pattern[] = {3, 2};
  DashWalk w;
  std::vector<std::pair<long long, long long>> pieces;
  auto draw = [&](long long a, long long b) {
    pieces.push_back({a, b});
    return -1;
  };
  // 9 pixels from 0, then 10 more from 9.
  w.Walk(pattern, 2, 5, 0, 1, 9, -1000, 1000, -1, draw);
  EXPECT_EQ(pieces, (std::vector<std::pair<long long, long long>>{{0, 3}, {5, 8}}));
  EXPECT_EQ(w.remaining, 1);  // one pixel of the gap is left
  pieces.clear();
  w.Walk(pattern, 2, 5, 9, 1, 10, -1000, 1000, -1, draw);
  EXPECT_EQ(pieces, (std::vector<std::pair<long long, long long>>{{10, 13}, {15, 18}}));
}

TEST(DashWalk, OddPatternJoinsAcrossTheWrap) {
  const int pattern[] = {2, 1, 1};
  DashWalk w;
  std::vector<std::pair<long long, long long>> pieces;
  w.Walk(pattern, 3, 4, 0, 1, 8, -100, 100, -1, [&](long long a, long long b) {
    pieces.push_back({a, b});
    return -1;
  });
  // down 2, up 1, (pen flips) down 1, wrap: down 2 ...
  EXPECT_EQ(pieces, (std::vector<std::pair<long long, long long>>{{0, 2}, {3, 4}, {4, 6}, {7, 8}}));
}

TEST(DashWalk, LeftwardRun) {
  const int pattern[] = {2, 2};
  DashWalk w;
  std::vector<std::pair<long long, long long>> pieces;
  w.Walk(pattern, 2, 4, 10, -1, 7, -100, 100, -1, [&](long long a, long long b) {
    pieces.push_back({a, b});
    return -1;
  });
  EXPECT_EQ(pieces, (std::vector<std::pair<long long, long long>>{{10, 8}, {6, 4}}));
}

// Pixels outside the visible range are counted, not drawn: the pattern lines
// up as if the whole run had been walked, and a huge run costs nothing.
TEST(DashWalk, HiddenPixelsKeepThePhase) {
  const int pattern[] = {3, 2};
  std::vector<std::pair<long long, long long>> full, clipped;
  DashWalk a, b;
  a.Walk(pattern, 2, 5, -1000, 1, 1100, -100000, 100000, -1, [&](long long x, long long y) {
    if (y > 0 && x < 20) full.push_back({std::max(x, 0LL), std::min(y, 20LL)});
    return -1;
  });
  b.Walk(pattern, 2, 5, -1000, 1, 1100, 0, 20, -1, [&](long long x, long long y) {
    clipped.push_back({x, y});
    return -1;
  });
  EXPECT_EQ(clipped, full);
  EXPECT_EQ(a.index, b.index);
  EXPECT_EQ(a.remaining, b.remaining);

  DashWalk h;
  int drawn = 0;
  h.Walk(pattern, 2, 5, INT_MIN, 1, 4000000000LL, 0, 20, -1, [&](long long, long long) {
    ++drawn;
    return -1;
  });
  EXPECT_GT(drawn, 0);
  // Four billion pixels of a period-5 pattern: whole periods are skipped, so
  // the walk enters a few values per visible pixel, not one per pixel.
  EXPECT_LE(h.steps, 100);
}

TEST(DashWalk, ZeroLengthValuesStillProgress) {
  const int pattern[] = {0, 0, 2};
  DashWalk w;
  int pieces = 0;
  w.Walk(pattern, 3, 2, 0, 1, 100, -1000, 1000, -1, [&](long long, long long) {
    ++pieces;
    return -1;
  });
  EXPECT_GT(pieces, 0);
}

TEST(DashWalk, IndexPastAShorterPatternRestarts) {
  DashWalk w;
  w.index = 5;
  w.remaining = 3;
  const int pattern[] = {1, 1};
  std::vector<std::pair<long long, long long>> pieces;
  w.Walk(pattern, 2, 2, 0, 1, 3, -10, 10, -1, [&](long long a, long long b) {
    pieces.push_back({a, b});
    return -1;
  });
  EXPECT_EQ(pieces, (std::vector<std::pair<long long, long long>>{{0, 1}, {2, 3}}));
}

}  // namespace
