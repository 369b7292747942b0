// The colour and metric scheme: index edges, the refused value, the table
// before it is filled, the system colours and metrics the application
// stores, and the override scheme.
#include <gtest/gtest.h>

#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/scheme.h"

namespace {

// Each test here starts with a table that the fixture has emptied and the application's Init has
// filled again, so values stored by one test do not reach the next.
class SchemeTest : public tktest::ToolkitTest {};

struct IndexCase {
  int index;
  int answer;
};

TEST_F(SchemeTest, IndexEdges) {
  GScheme scheme;
  // Indices 1 to 199 are accepted; 0, 200, -1 and 1000 lie outside. The odd start value 12345
  // shows that a refused Get does not write to the caller's variable.
  const IndexCase cases[] = {{0, 0}, {1, 1}, {199, 1}, {200, 0}, {-1, 0}, {1000, 0}};
  for (const IndexCase& c : cases) {
    std::int32_t value = 12345;
    EXPECT_EQ(scheme.Get(c.index, &value), c.answer) << c.index;
    if (c.answer == 0) {
      EXPECT_EQ(value, 12345) << "untouched at " << c.index;
    }
    if (c.index == 199) {
      EXPECT_EQ(value, 0);
    }
  }
  for (const IndexCase& c : cases) EXPECT_EQ(scheme.Set(c.index, 77), c.answer) << c.index;
  std::int32_t value = 0;
  // A stored 3 is still read back after the refused -1, so a failed Set leaves the old value in
  // place.
  ASSERT_EQ(scheme.Set(50, 3), 1);
  EXPECT_EQ(scheme.Set(50, -1), 0);  // -1 can never be stored
  EXPECT_EQ(scheme.Get(50, &value), 1);
  EXPECT_EQ(value, 3);
}

TEST_F(SchemeTest, NothingReadsOrWritesBeforeTheFill) {
  // Init has already filled the table in SetUp, so it is emptied again here; index 4 is then
  // refused although it is within range.
  GScheme::ResetTable();
  GScheme scheme;
  std::int32_t value = 9;
  EXPECT_EQ(scheme.Get(4, &value), 0);
  EXPECT_EQ(scheme.Set(4, 5), 0);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(FillSystemColors(), 1);
  EXPECT_EQ(scheme.Get(4, &value), 1);
  EXPECT_EQ(value, static_cast<std::int32_t>(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(StoreDefaultMetrics(scheme), 1);
}

TEST_F(SchemeTest, SystemColoursByIndex) {
  struct ColorCase {
    int index;
    int color;  // -1: not filled
  };
  // Indices 19, 20 and 24 can be read but hold 0. The start value -5 tells that stored 0 from a
  // variable left untouched.
  const ColorCase cases[] = {
      {2, COLOR_3DDKSHADOW}, {4, COLOR_BTNFACE},     {7, COLOR_BTNHIGHLIGHT},
      {11, COLOR_BTNSHADOW}, {17, COLOR_BTNTEXT},     {19, -1},
      {20, -1},              {21, COLOR_GRAYTEXT},    {22, COLOR_HIGHLIGHT},
      {24, -1},              {32, COLOR_SCROLLBAR},   {33, COLOR_WINDOW},
      {35, COLOR_WINDOWTEXT},
  };
  for (const ColorCase& c : cases) {
    std::int32_t value = -5;
    ASSERT_EQ(DefaultScheme.Get(c.index, &value), 1);
    EXPECT_EQ(value, c.color < 0 ? 0 : static_cast<std::int32_t>(GetSysColor(c.color)))
        << c.index;
  }
}

TEST_F(SchemeTest, MetricsStoredByTheApplication) {
  const IndexCase cases[] = {{40, 1},  {45, 5},   {52, 0},  {53, 0},  {76, 15}, {80, 10},
                             {81, 20}, {100, 16}, {101, 16}, {110, 1}, {122, 2}, {124, 2},
                             {130, 1}, {36, 0},   {77, 0},  {199, 0}};
  for (const IndexCase& c : cases) {
    std::int32_t value = -5;
    ASSERT_EQ(DefaultScheme.Get(c.index, &value), 1);
    EXPECT_EQ(value, c.answer) << c.index;
  }
}

TEST_F(SchemeTest, OverrideSchemeKeepsItsOwnValues) {
  // With no override stored, Get falls through to the table's 5. After two Sets the later one, 11,
  // answers.
  GOverrideScheme scheme;
  std::int32_t value = 0;
  ASSERT_EQ(scheme.Get(45, &value), 1);
  EXPECT_EQ(value, 5);  // the table's
  EXPECT_EQ(scheme.Set(45, 9), 1);
  EXPECT_EQ(scheme.Set(45, 11), 1);
  EXPECT_EQ(scheme.Set(46, -1), 0);
  ASSERT_EQ(scheme.Get(45, &value), 1);
  EXPECT_EQ(value, 11);
  ASSERT_EQ(DefaultScheme.Get(45, &value), 1);
  EXPECT_EQ(value, 5);  // the table did not change
  // Overrides answer even for indices the table refuses.
  EXPECT_EQ(scheme.Set(500, 4), 1);
  ASSERT_EQ(scheme.Get(500, &value), 1);
  EXPECT_EQ(value, 4);
}

}  // namespace
