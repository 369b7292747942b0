// Regions: combination results and kinds, point tests, moving, comparison,
// and the banded form checked against a pixel model on random shapes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/win_gdi.h"

namespace {

// Fetches the banded rectangles in two calls: a null buffer asks for the byte count, then a buffer
// of that size is filled. The region must be live, since a dead handle gives size 0 and leaves no
// header to read nCount from. An empty region still has a header and gives an empty vector.
std::vector<RECT> RectsOf(HRGN r) {
  DWORD size = GetRegionData(r, 0, nullptr);
  std::vector<char> buf(size);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  EXPECT_EQ(GetRegionData(r, size, data), size);
  std::vector<RECT> out(data->rdh.nCount);
  // Skipped when empty because an empty vector's data() may be null, which memcpy must not be
  // given even for zero bytes.
  if (!out.empty()) std::memcpy(out.data(), data->Buffer, sizeof(RECT) * out.size());
  return out;
}

// Compares position by position, so the same rectangles in another order count as different. That
// makes the banded order part of what the tests check.
bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right ||
        a[i].bottom != b[i].bottom)
      return false;
  return true;
}

std::string Describe(const std::vector<RECT>& rs) {
  std::string s;
  for (const RECT& r : rs)
    s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
  return s;
}

struct CombineCase {
  const char* name;
  RECT a, b;
  int mode;
  // Expected both from CombineRgn itself and from a later GetRgnBox on the result.
  int kind;
  std::vector<RECT> rects;  // banded: top to bottom, left to right
};

TEST(Region, CombineGivesBandedRectanglesAndKind) {
  // Each expected list follows from cutting the plane at every top and bottom edge. For "or
  // overlapping", rows 0 to 2 hold only a (0 to 4), rows 2 to 4 hold both, whose spans join into 0
  // to 6, and rows 4 to 6 hold only b (2 to 6).
  const std::vector<CombineCase> cases = {
      {"and overlapping", {0, 0, 5, 5}, {2, 2, 8, 8}, RGN_AND, SIMPLEREGION, {{2, 2, 5, 5}}},
      {"and disjoint", {0, 0, 2, 2}, {5, 5, 8, 8}, RGN_AND, NULLREGION, {}},
      {"and touching edges only", {0, 0, 2, 2}, {2, 0, 4, 2}, RGN_AND, NULLREGION, {}},
      {"or side by side merges",
       {0, 0, 5, 3},
       {5, 0, 10, 3},
       RGN_OR,
       SIMPLEREGION,
       {{0, 0, 10, 3}}},
      {"or stacked merges", {0, 0, 4, 2}, {0, 2, 4, 6}, RGN_OR, SIMPLEREGION, {{0, 0, 4, 6}}},
      {"or L shape",
       {0, 0, 2, 4},
       {0, 2, 6, 4},
       RGN_OR,
       COMPLEXREGION,
       {{0, 0, 2, 2}, {0, 2, 6, 4}}},
      {"or overlapping",
       {0, 0, 4, 4},
       {2, 2, 6, 6},
       RGN_OR,
       COMPLEXREGION,
       {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}}},
      {"xor identical", {1, 1, 4, 4}, {1, 1, 4, 4}, RGN_XOR, NULLREGION, {}},
      {"xor overlapping",
       {0, 0, 4, 4},
       {2, 2, 6, 6},
       RGN_XOR,
       COMPLEXREGION,
       {{0, 0, 4, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {2, 4, 6, 6}}},
      {"diff hole",
       {0, 0, 6, 6},
       {2, 2, 4, 4},
       RGN_DIFF,
       COMPLEXREGION,
       {{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}}},
      {"diff covering", {2, 2, 4, 4}, {0, 0, 6, 6}, RGN_DIFF, NULLREGION, {}},
      {"diff disjoint keeps", {0, 0, 3, 3}, {5, 5, 6, 6}, RGN_DIFF, SIMPLEREGION, {{0, 0, 3, 3}}},
      {"diff bite", {0, 0, 6, 4}, {4, 0, 9, 4}, RGN_DIFF, SIMPLEREGION, {{0, 0, 4, 4}}},
      {"copy", {1, 2, 3, 4}, {9, 9, 10, 10}, RGN_COPY, SIMPLEREGION, {{1, 2, 3, 4}}},
  };
  for (const CombineCase& c : cases) {
    SCOPED_TRACE(c.name);
    HRGN a = CreateRectRgnIndirect(&c.a);
    HRGN b = CreateRectRgnIndirect(&c.b);
    // CombineRgn writes into an existing region, so the destination has to be created first; its
    // empty contents are replaced.
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind);
    std::vector<RECT> got = RectsOf(d);
    EXPECT_TRUE(SameRects(got, c.rects)) << Describe(got);
    RECT box;
    EXPECT_EQ(GetRgnBox(d, &box), c.kind);
    if (c.kind == NULLREGION) {
      EXPECT_EQ(box.left, 0);
      EXPECT_EQ(box.right, 0);
    }
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
  }
}

// Swapped corners are put in order on each axis separately: 10,8,2,3 becomes 2,3,10,8.
TEST(Region, CreateNormalisesAndEmptyRectanglesAreNull) {
  HRGN r = CreateRectRgn(10, 8, 2, 3);
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 8);
  // Zero width is enough to make the region empty, whatever its height. The call still succeeds
  // and replaces the old rectangle.
  EXPECT_TRUE(SetRectRgn(r, 5, 5, 5, 9));
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  DeleteObject(r);
}

TEST(Region, PointsOnTheRightAndBottomEdgesAreOutside) {
  HRGN a = CreateRectRgn(0, 0, 2, 4);
  HRGN b = CreateRectRgn(0, 2, 6, 4);
  CombineRgn(a, a, b, RGN_OR);  // L shape; destination may be a source
  struct {
    int x, y;
    bool in;
  } points[] = {{0, 0, true},  {1, 1, true},  {2, 1, false}, {5, 3, true},
                {6, 3, false}, {5, 4, false}, {1, 3, true},  {-1, 2, false}};
  for (auto& p : points) EXPECT_EQ(PtInRegion(a, p.x, p.y) != 0, p.in) << p.x << "," << p.y;
  // The second rectangle fills the notch of the L. It lies inside the bounding box 0,0,6,4 but
  // only meets the shape along x = 2 and y = 2, so a test against the box alone would wrongly
  // report a hit. The third is the first with its corners swapped.
  RECT inside = {1, 0, 3, 1}, outside = {2, 0, 6, 2}, reversed = {3, 1, 1, 0};
  EXPECT_TRUE(RectInRegion(a, &inside));
  EXPECT_FALSE(RectInRegion(a, &outside));
  EXPECT_TRUE(RectInRegion(a, &reversed));
  DeleteObject(a);
  DeleteObject(b);
}

TEST(Region, OffsetMovesAndRefusesToLeaveTheCoordinateRange) {
  HRGN r = CreateRectRgn(0, 0, 4, 4);
  EXPECT_EQ(OffsetRgn(r, 3, -2), SIMPLEREGION);
  RECT box;
  GetRgnBox(r, &box);
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.top, -2);
  // The left edge is already 3, so adding INT_MAX would overflow. The move has to be refused as a
  // whole, leaving the region where it was.
  EXPECT_EQ(OffsetRgn(r, INT_MAX, 0), ERROR);
  GetRgnBox(r, &box);
  EXPECT_EQ(box.left, 3);  // unchanged
  HRGN empty = CreateRectRgn(0, 0, 0, 0);
  // An empty region has no edges to push out of range, so even the largest offset is accepted.
  EXPECT_EQ(OffsetRgn(empty, INT_MAX, INT_MAX), NULLREGION);
  DeleteObject(r);
  DeleteObject(empty);
}

// Both unions reduce to the bands 0,0,6,2 and 0,2,3,5, although a starts from the wide piece and b
// from the tall one.
TEST(Region, EqualShapesCompareEqualWhateverTheirHistory) {
  HRGN a = CreateRectRgn(0, 0, 6, 2);
  HRGN part = CreateRectRgn(0, 2, 3, 5);
  CombineRgn(a, a, part, RGN_OR);
  // The same shape built from other pieces.
  HRGN b = CreateRectRgn(0, 0, 3, 5);
  HRGN part2 = CreateRectRgn(3, 0, 6, 2);
  CombineRgn(b, b, part2, RGN_OR);
  EXPECT_TRUE(EqualRgn(a, b));
  // Position counts as well as shape: one pixel sideways makes them unequal.
  OffsetRgn(b, 1, 0);
  EXPECT_FALSE(EqualRgn(a, b));
  for (HRGN h : {a, b, part, part2}) DeleteObject(h);
}

TEST(Region, BadHandlesAndArgumentsAnswerError) {
  HRGN r = CreateRectRgn(0, 0, 1, 1);
  // A live GDI object of the wrong type, to show that handles are checked for kind and not just
  // for existence.
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HRGN stale = CreateRectRgn(0, 0, 2, 2);
  // No other object is created while stale is being tested, because a new one could be given the
  // same handle value.
  DeleteObject(stale);
  RECT box;
  EXPECT_EQ(CombineRgn(r, r, reinterpret_cast<HRGN>(pen), RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(r, stale, r, RGN_AND), ERROR);
  EXPECT_EQ(CombineRgn(stale, r, r, RGN_AND), ERROR);
  // 0 and 6 sit just outside the valid modes, which run from RGN_AND (1) to RGN_COPY (5).
  EXPECT_EQ(CombineRgn(r, r, r, 0), ERROR);
  EXPECT_EQ(CombineRgn(r, r, r, 6), ERROR);
  EXPECT_EQ(CombineRgn(r, r, nullptr, RGN_COPY), SIMPLEREGION);  // no second source needed
  EXPECT_EQ(GetRgnBox(nullptr, &box), ERROR);
  EXPECT_EQ(GetRgnBox(r, nullptr), ERROR);
  EXPECT_EQ(OffsetRgn(stale, 1, 1), ERROR);
  EXPECT_FALSE(PtInRegion(stale, 0, 0));
  EXPECT_EQ(GetRegionData(stale, 0, nullptr), 0u);
  EXPECT_FALSE(SetRectRgn(stale, 0, 0, 1, 1));
  int local = 0;
  // The address of an ordinary local was never a handle, so it must be turned down like a deleted
  // one.
  EXPECT_EQ(GetRgnBox(reinterpret_cast<HRGN>(&local), &box), ERROR);
  EXPECT_EQ(CreateRectRgnIndirect(nullptr), nullptr);
  DeleteObject(r);
  DeleteObject(pen);
}

TEST(Region, DataNeedsRoomForEveryRectangle) {
  HRGN a = CreateRectRgn(0, 0, 4, 4);
  HRGN b = CreateRectRgn(1, 1, 3, 3);
  CombineRgn(a, a, b, RGN_DIFF);
  DWORD size = GetRegionData(a, 0, nullptr);
  // Cutting the 2 by 2 hole leaves four rectangles: a full row above, one piece on each side, and
  // a full row below.
  EXPECT_EQ(size, sizeof(RGNDATAHEADER) + 4 * sizeof(RECT));
  std::vector<char> small(size - 1);
  // One byte short must give 0, not a partial list.
  EXPECT_EQ(GetRegionData(a, size - 1, reinterpret_cast<RGNDATA*>(small.data())), 0u);
  DeleteObject(a);
  DeleteObject(b);
}

// Random shapes combined every way, compared pixel by pixel with a model, and
// checked for the banded form: sorted, bands disjoint, spans in a band apart,
// no two touching bands alike.
TEST(Region, RandomCombinationsMatchAPixelModel) {
  constexpr int N = 16;
  // The fixed seed repeats the same shapes on every run, so a traced trial number can be
  // reproduced.
  std::mt19937 rng(12345);
  auto randomRect = [&] {
    int l = rng() % N, t = rng() % N;
    // Width and height are at least 1 and the far edges never pass N: with l = 15 the width can
    // only be 1, giving right = 16.
    return RECT{l, t, l + 1 + static_cast<int>(rng() % (N - l)),
                t + 1 + static_cast<int>(rng() % (N - t))};
  };
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<std::vector<char>> model(N, std::vector<char>(N, 0));
    RECT first = randomRect();
    HRGN r = CreateRectRgnIndirect(&first);
    for (int y = first.top; y < first.bottom; ++y)
      for (int x = first.left; x < first.right; ++x) model[y][x] = true;
    int steps = 1 + rng() % 5;
    for (int s = 0; s < steps; ++s) {
      RECT q = randomRect();
      // The four modes from RGN_AND to RGN_DIFF have consecutive values, so adding 0 to 3 picks
      // one of them.
      int mode = RGN_AND + static_cast<int>(rng() % 4);
      HRGN other = CreateRectRgnIndirect(&q);
      // The result feeds the next step, so a mistake in an early combination can carry through to
      // the final checks.
      CombineRgn(r, r, other, mode);
      DeleteObject(other);
      for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
          bool inQ = x >= q.left && x < q.right && y >= q.top && y < q.bottom;
          char& m = model[y][x];
          switch (mode) {
            case RGN_AND:
              m = m && inQ;
              break;
            case RGN_OR:
              m = m || inQ;
              break;
            case RGN_XOR:
              // Works as exclusive or because m only ever holds 0 or 1.
              m = m != inQ;
              break;
            case RGN_DIFF:
              m = m && !inQ;
              break;
          }
        }
    }
    // Runs one pixel beyond the grid on each side, where nothing may be inside; the bounds tests
    // come first so that model is never indexed there.
    for (int y = -1; y <= N; ++y)
      for (int x = -1; x <= N; ++x) {
        bool expected = x >= 0 && y >= 0 && x < N && y < N && model[y][x];
        ASSERT_EQ(PtInRegion(r, x, y) != 0, expected) << x << "," << y;
      }
    std::vector<RECT> rs = RectsOf(r);
    for (size_t i = 0; i < rs.size(); ++i) {
      ASSERT_LT(rs[i].left, rs[i].right);
      ASSERT_LT(rs[i].top, rs[i].bottom);
      if (i == 0) continue;
      const RECT &p = rs[i - 1], &c = rs[i];
      if (c.top == p.top) {
        ASSERT_EQ(c.bottom, p.bottom);
        ASSERT_GT(c.left, p.right);  // apart, not touching
      } else {
        ASSERT_GE(c.top, p.bottom);
      }
    }
    // Adjacent bands with the same spans must have been merged.
    size_t i = 0;
    // Each pair is a half-open range of indexes into rs covering the rectangles that share a top.
    std::vector<std::pair<size_t, size_t>> bands;
    while (i < rs.size()) {
      size_t j = i;
      while (j < rs.size() && rs[j].top == rs[i].top) ++j;
      bands.push_back({i, j});
      i = j;
    }
    for (size_t k = 1; k < bands.size(); ++k) {
      auto [a0, a1] = bands[k - 1];
      auto [b0, b1] = bands[k];
      // Bands with a gap between them, or with different span counts, could not be merged, so they
      // are passed over. What remains must differ in some span: 0,0,4,2 followed by 0,2,4,6 would
      // fail, as it should be 0,0,4,6.
      if (rs[a0].bottom != rs[b0].top || a1 - a0 != b1 - b0) continue;
      bool same = true;
      for (size_t m = 0; m < a1 - a0; ++m)
        same = same && rs[a0 + m].left == rs[b0 + m].left && rs[a0 + m].right == rs[b0 + m].right;
      ASSERT_FALSE(same) << "unmerged bands " << Describe(rs);
    }
    RECT box;
    int kind = GetRgnBox(r, &box);
    // The kind can be read from the rectangle count because the checks above have ruled out
    // needless splits.
    ASSERT_EQ(kind, rs.empty() ? NULLREGION : rs.size() == 1 ? SIMPLEREGION : COMPLEXREGION);
    DeleteObject(r);
  }
}

}  // namespace
