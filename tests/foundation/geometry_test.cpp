// Points, rectangles, matrices and the maths helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/geometry.h"
#include "foundation/maths.h"
#include "foundation/matrix.h"

namespace {

TEST(GeometryTest, RectSet) {
  struct Case {
    int x, y, w, h, normalise;
    Rect expected;
  };
  // Normalising moves the origin by the negative extent and flips its sign: x 10 with width -4
  // becomes x 6 with width 4. The smallest integer has no positive counterpart, so negating it
  // gives the same value again.
  const Case cases[] = {
      {10, 10, -4, 6, 1, {6, 10, 4, 6}},
      {10, 10, -4, 6, 0, {10, 10, -4, 6}},
      {10, 10, 4, -6, 1, {10, 4, 4, 6}},
      {0, 0, -1, -1, -1, {-1, -1, 1, 1}},
      {5, 5, 3, 3, 1, {5, 5, 3, 3}},
      {0, 0, -3, 0, 0x10000, {0, 0, -3, 0}},  // only the low 16 bits of the flag count
      {0, 0, INT32_MIN, 0, 1, {INT32_MIN, 0, INT32_MIN, 0}},  // wraps, never traps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "," + std::to_string(c.h) + " flag " +
                 std::to_string(c.normalise));
    Rect r;
    r.Set(c.x, c.y, c.w, c.h, c.normalise);
    EXPECT_EQ(r, c.expected);
  }
}

TEST(GeometryTest, RectHelpers) {
  Rect a, b;
  a.Set(1, 2, 3, 4, 0);
  a.Clear();
  // The second rectangle has not been set yet, so this also shows that a new one equals a cleared
  // one. Equality is -1, not 1.
  EXPECT_EQ(Rect::Equals(a, b), -1);
  b.FromPoints(Point(7, 8), Point(9, 10));
  // The second point is stored as given, not turned into a difference: the last two values stay 9
  // and 10 instead of becoming 2 and 2.
  EXPECT_EQ(b, (Rect{7, 8, 9, 10}));
  EXPECT_EQ(Rect::Equals(a, b), 0);
  Rect::Copy(a, b);
  EXPECT_EQ(Rect::Equals(a, b), -1);
  Point sum;
  Point(1, 2).Add(sum, Point(10, 20));
  EXPECT_EQ(sum, Point(11, 22));
  // Addition wraps around at the 32-bit limit.
  Point(INT32_MAX, 0).Add(sum, Point(1, 0));
  EXPECT_EQ(sum.x, INT32_MIN);
}

TEST(GeometryTest, MatrixConcatAndTranslate) {
  const Matrix identity;
  const Matrix m(1.5, 0.25, -2, 3, 7, -9);
  const Matrix translate(1, 0, 0, 1, 5, 7);
  const Matrix scale(2, 0, 0, 2, 0, 0);
  struct Case {
    const char* what;
    Matrix left, right, expected;
  };
  // Concat puts the left matrix first, so order counts: translating by (5, 7) and then scaling by
  // 2 gives (10, 14), while scaling first leaves (5, 7).
  const Case cases[] = {
      {"identity x m", identity, m, m},
      {"m x identity", m, identity, m},
      {"translate x scale", translate, scale, Matrix(2, 0, 0, 2, 10, 14)},
      {"scale x translate", scale, translate, Matrix(2, 0, 0, 2, 5, 7)},
      {"rotate x rotate", Matrix(0, 1, -1, 0, 0, 0), Matrix(0, 1, -1, 0, 0, 0),
       Matrix(-1, 0, 0, -1, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix r = c.left;
    r.Concat(c.right);
    EXPECT_EQ(r, c.expected);
  }

  Matrix t = scale;
  // Translate acts before the matrix it is called on, so the offsets are scaled too: 5 and 7
  // become 10 and 14.
  t.Translate(5, 7);
  EXPECT_EQ(t, Matrix(2, 0, 0, 2, 10, 14));
  Matrix i;
  i.Translate(5, 7);
  EXPECT_EQ(i, Matrix(1, 0, 0, 1, 5, 7));

  // A point goes first through the left matrix, then through the right one.
  Matrix composed = m;
  composed.Concat(translate);
  double x1, y1, x2, y2;
  m.Apply(3, 4, &x1, &y1);
  // The results overwrite the inputs of the same call. The point (3, 4) becomes (3.5, 3.75)
  // through m and (8.5, 10.75) after the move.
  translate.Apply(x1, y1, &x1, &y1);
  composed.Apply(3, 4, &x2, &y2);
  EXPECT_DOUBLE_EQ(x1, x2);
  EXPECT_DOUBLE_EQ(y1, y2);
  m.Apply(1, 0, &x1, &y1);
  EXPECT_EQ(x1, 1.5 + 7);
  EXPECT_EQ(y1, 0.25 - 9);
}

TEST(GeometryTest, Maths) {
  EXPECT_DOUBLE_EQ(DegToRad(180), Pi);
  EXPECT_DOUBLE_EQ(RadToDeg(Pi), 180);
  EXPECT_DOUBLE_EQ(DegToRad(90), Pi / 2);
  EXPECT_EQ(GammaBase(), 1.43);
  EXPECT_EQ(Sqrt(16), 4);
  EXPECT_EQ(Pow(2, 10), 1024);
  EXPECT_DOUBLE_EQ(Acos(-1), Pi);
  EXPECT_DOUBLE_EQ(Atan(1), Pi / 4);
  EXPECT_DOUBLE_EQ(Cos(0), 1);
  EXPECT_DOUBLE_EQ(Sin(Pi / 2), 1);
  EXPECT_DOUBLE_EQ(Log(std::exp(2.0)), 2);
  EXPECT_DOUBLE_EQ(Log10(1000), 3);

  std::uint32_t value;
  const unsigned char bytes[4] = {0x78, 0x56, 0x34, 0x12};
  std::memcpy(&value, bytes, 4);
  // On a little-endian host the value is already right and its bytes must stay as they were, which
  // the two checks show together.
  LittleEndian32(&value);
  EXPECT_EQ(value, 0x12345678u);
  EXPECT_EQ(std::memcmp(&value, bytes, 4), 0);

  struct Case {
    double x;
    std::int32_t ceil, floor;
  };
  // A plain conversion of an out-of-range double to an integer is undefined in C++, so the helpers
  // pin 1e20 and -1e20 to the integer limits and turn NaN into 0. The negative fractions tell
  // rounding down from cutting off: -1.2 has the floor -2.
  const Case cases[] = {
      {1.2, 2, 1},
      {-1.2, -1, -2},
      {3.0, 3, 3},
      {-3.0, -3, -3},
      {0.0, 0, 0},
      {-0.5, 0, -1},
      {0.5, 1, 0},
      {1e20, INT32_MAX, INT32_MAX},
      {-1e20, INT32_MIN, INT32_MIN},
      {NAN, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(CeilToInt(c.x), c.ceil);
    EXPECT_EQ(FloorToInt(c.x), c.floor);
  }
}

}  // namespace
