// Edge lists: monotone chains from outlines, curve flattening and sorting.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "device/edge_list.h"

namespace {

// Feeds small outlines to `EdgeList` and checks the chains that come out. `Build` takes absolute
// points and splits them into chains that run steadily down or up, each holding relative steps,
// while `LineTo`, `CurveTo` and `AddStep` take offsets from the pen. A chain is read from its top
// end, and `ResetWalk` comes before `WalkTo` when looking up the x at a given y. `Square` supplies
// the outline shared by several tests.
std::vector<ContourItem> Square(bool clockwise) {
  // y grows downwards: (0,0) -> (10,0) -> (10,10) -> (0,10) turns clockwise.
  if (clockwise)
    return {{0, 0, kItemMove},
            {10, 0, kItemLine},
            {10, 10, kItemLine},
            {0, 10, kItemLine},
            {0, 0, kItemClose}};
  return {{0, 0, kItemMove},
          {0, 10, kItemLine},
          {10, 10, kItemLine},
          {10, 0, kItemLine},
          {0, 0, kItemClose}};
}

std::vector<EdgeStep> Steps(EdgeChain* c) {
  return std::vector<EdgeStep>(c->steps.Items(), c->steps.Items() + c->steps.Count());
}

// Horizontal steps do not start a chain of their own: the top and bottom sides join the downward
// right side, giving three steps. The left side goes up and forms the second chain. The last chain
// has direction 0 and no steps, so code that loops over `Count()` must accept an empty one.
TEST(EdgeList, ClockwiseSquareMakesTwoChainsAndAnEmptyOne) {
  auto items = Square(true);
  EdgeList list;
  list.Build(items.data(), static_cast<int>(items.size()), 5, nullptr, 0);
  ASSERT_EQ(list.Count(), 3);
  EdgeChain* down = list.Chain(0);
  EdgeChain* up = list.Chain(1);
  EXPECT_EQ(down->direction, 1);
  EXPECT_EQ(Steps(down), (std::vector<EdgeStep>{{10, 0}, {0, 10}, {-10, 0}}));
  EXPECT_EQ(down->startX, 0);
  EXPECT_EQ(down->startY, 0);
  EXPECT_EQ(down->endX, 0);
  EXPECT_EQ(down->endY, 10);
  EXPECT_EQ(down->minX, 0);
  EXPECT_EQ(down->maxX, 10);
  EXPECT_EQ(up->direction, -1);
  EXPECT_EQ(up->startY, 0);  // the start is the top end
  EXPECT_EQ(up->endY, 10);
  EXPECT_EQ(list.Chain(2)->direction, 0);
  EXPECT_EQ(list.Chain(2)->steps.Count(), 0);
  EXPECT_EQ(list.minX, 0);
  EXPECT_EQ(list.maxX, 10);
  EXPECT_EQ(list.minY, 0);
  EXPECT_EQ(list.maxY, 10);
}

// The outline climbs from (0,20) to (5,0). Normalising reverses the order and signs of its steps,
// so they lead down from (5,0), while `direction` still records that it was drawn upwards.
TEST(EdgeList, NormalisedUpwardChainListsStepsTopDown) {
  std::vector<ContourItem> items = {{0, 20, kItemMove}, {5, 10, kItemLine}, {5, 0, kItemLine}};
  EdgeList list;
  list.Build(items.data(), 3, 5, nullptr, EdgeList::kNormalise);
  ASSERT_GE(list.Count(), 1);
  EdgeChain* c = list.Chain(0);
  EXPECT_EQ(c->direction, -1);
  EXPECT_EQ(c->startX, 5);
  EXPECT_EQ(c->startY, 0);
  EXPECT_EQ(Steps(c), (std::vector<EdgeStep>{{0, 10}, {-5, 10}}));
  // Walking it from the top reaches the bottom.
  c->ResetWalk();
  const EdgeStep* step;
  // Height 15 lies 5 units into the second step, which covers 10 to 20 and moves x by -5. The
  // offset -25 / 10 truncates to -2, giving 3.
  ASSERT_TRUE(c->WalkTo(15, &step));
  EXPECT_EQ(c->XAt(15, *step), 3);  // 5 - 25 / 10, truncated
}

TEST(EdgeList, ZeroStepsAndBounds) {
  EdgeList list;
  list.LineTo(0, 0);  // extends the box by the pen only
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.minX, 0);
  EXPECT_EQ(list.maxY, 0);
  list.AddStep(0, 0);
  EXPECT_EQ(list.Count(), 0);
}

// Three steps of (1,2) have the same slope and become one step of (3,6), so the chain describes
// the same line with fewer entries.
TEST(EdgeList, CollinearStepsMerge) {
  std::vector<ContourItem> items = {
      {0, 0, kItemMove}, {1, 2, kItemLine}, {2, 4, kItemLine}, {3, 6, kItemLine}};
  EdgeList list;
  list.Build(items.data(), 4, 5, nullptr, 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(Steps(list.Chain(0)), (std::vector<EdgeStep>{{3, 6}}));
}

TEST(EdgeList, CurvesFlattenAndCloseExactly) {
  // A flat curve is one line to its end.
  {
    EdgeList list;
    // The arguments are offsets, each from the previous point: 3 + 3 + 3 and 0 + 1 + 0 give the
    // single step (9,1).
    list.CurveTo(3, 0, 3, 1, 3, 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(Steps(list.Chain(0)), (std::vector<EdgeStep>{{9, 1}}));
  }
  // A curve back to its start adds no step.
  {
    EdgeList list;
    // The offsets sum to zero on both axes, so the pen ends where it began.
    list.CurveTo(0, 50, 50, 0, -50, -50);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.penX, 0);
    EXPECT_EQ(list.penY, 0);
  }
  // A real curve is cut into several steps that end at its end point.
  {
    EdgeList list;
    list.CurveTo(0, 100, 100, 0, 0, -100);
    EXPECT_GT(list.Count(), 0);
    EXPECT_EQ(list.penX, 100);
    EXPECT_EQ(list.penY, 0);
    int steps = 0;
    for (int i = 0; i < list.Count(); ++i) steps += list.Chain(i)->steps.Count();
    // The exact number of pieces depends on the flattening, so only a lower bound is checked; the
    // end point, however, must be exact.
    EXPECT_GT(steps, 3);
  }
}

// With a flatness of 0 the subdivision cannot rely on the curve becoming flat enough, and the
// depth limit has to end it. The second curve spans `INT_MIN` to `INT_MAX`, a difference that does
// not fit in an int.
TEST(EdgeList, ZeroFlatnessAndHugeCurvesTerminate) {
  std::vector<ContourItem> items = {{0, 0, kItemMove},
                                    {16000000, 0, kItemCurve},
                                    {-16000000, 16000000, kItemCurve},
                                    {16000000, -16000000, kItemCurve},
                                    {INT_MIN, INT_MAX, kItemCurve},
                                    {INT_MAX, INT_MIN, kItemCurve},
                                    {0, 0, kItemCurve},
                                    {0, 0, kItemClose}};
  EdgeList list;
  list.Build(items.data(), static_cast<int>(items.size()), 0, nullptr, EdgeList::kNormalise);
  int steps = 0;
  for (int i = 0; i < list.Count(); ++i) steps += list.Chain(i)->steps.Count();
  // Each of the two curves can be halved `kMaxCurveDepth` times, giving at most 2 to that power
  // pieces. The extra 2 leaves room for steps outside the curves.
  EXPECT_LE(steps, 2 * (1 << EdgeList::kMaxCurveDepth) + 2);
}

// `Reset` drops the chains but not the box. The second outline lies between 2 and 3, so limits of
// 0 and 10 can only come from the first. Callers that reuse a list get the union of its outlines.
TEST(EdgeList, ResetKeepsTheBoundingBox) {
  auto big = Square(true);
  std::vector<ContourItem> small = {
      {2, 2, kItemMove}, {3, 2, kItemLine}, {3, 3, kItemLine}, {2, 2, kItemClose}};
  EdgeList list;
  list.Build(big.data(), 5, 5, nullptr, 0);
  list.Reset();
  EXPECT_EQ(list.Count(), 0);
  list.Build(small.data(), 4, 5, nullptr, 0);
  EXPECT_EQ(list.minX, 0);
  EXPECT_EQ(list.maxX, 10);
  EXPECT_EQ(list.maxY, 10);
}

TEST(EdgeList, MatrixTransformsPoints) {
  // The first entry scales x and the last scales y, so (1,3) becomes (2,1.5) and (4,9) becomes
  // (8,4.5) before rounding.
  const double m[4] = {2, 0, 0, 0.5};
  std::vector<ContourItem> items = {{1, 3, kItemMove}, {4, 9, kItemLine}};
  EdgeList list;
  list.Build(items.data(), 2, 5, m, 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Chain(0)->startX, 2);
  EXPECT_EQ(list.Chain(0)->startY, 2);  // 1.5 rounds away from zero
  EXPECT_EQ(list.Chain(0)->endX, 8);
  EXPECT_EQ(list.Chain(0)->endY, 5);  // 4.5 rounds to 5
}

TEST(EdgeList, SortPutsLeftChainsFirst) {
  // A clockwise square lists its right side (drawn down) before its left side
  // (drawn up); sorting brings the left one to the front.
  auto items = Square(true);
  EdgeList unsorted;
  unsorted.Build(items.data(), 5, 5, nullptr, EdgeList::kNormalise);
  ASSERT_GE(unsorted.Count(), 2);
  EXPECT_EQ(unsorted.Chain(0)->direction, 1);  // the right side comes first
  EdgeList list;
  list.Build(items.data(), 5, 5, nullptr, EdgeList::kNormalise | EdgeList::kSort);
  EXPECT_EQ(list.Chain(0)->direction, -1);
  ASSERT_GE(list.Count(), 2);
  EdgeChain* first = list.Chain(0);
  EdgeChain* second = list.Chain(1);
  first->ResetWalk();
  second->ResetWalk();
  const EdgeStep *a, *b;
  // The chains are compared halfway down, where the square's left side is at x = 0 and its right
  // side at x = 10. Start points would not do: the unnormalised right-hand chain begins at the
  // left corner, with the top side as its first step.
  ASSERT_TRUE(first->WalkTo(5, &a));
  ASSERT_TRUE(second->WalkTo(5, &b));
  EXPECT_LT(first->XAt(5, *a), second->XAt(5, *b));
}

}  // namespace
