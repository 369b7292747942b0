// Zero-terminated text functions, Windows-1252 conversion and number
// formatting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "tests/foundation/text_helpers.h"

namespace {

// A null pointer counts as an empty string, both for the length and in the comparison.
TEST(WideStringTest, LengthCompareCopy) {
  EXPECT_EQ(WStrLen(u""), 0);
  EXPECT_EQ(WStrLen(u"abc"), 3);
  EXPECT_EQ(WStrLen(nullptr), 0);

  struct Case {
    const char16_t* a;
    const char16_t* b;
    int n;
    int sign;
  };
  // An n of -1 sets no limit. Otherwise at most n units are compared, so "abc" and "abd" are equal
  // for n = 2, and any two texts are equal for n = 0. The U+FFFF case would fail if units were
  // compared as signed 16-bit values, where it becomes -1.
  const Case cases[] = {
      {u"abc", u"abc", -1, 0}, {u"abc", u"abd", -1, -1}, {u"abd", u"abc", -1, 1},
      {u"ab", u"abc", -1, -1}, {u"abc", u"ab", -1, 1},   {u"abc", u"abd", 2, 0},
      {u"abc", u"xyz", 0, 0},  {u"Abc", u"abc", -1, -1}, {u"\uFFFF", u"a", -1, 1},
      {u"", u"", -1, 0},       {nullptr, u"", -1, 0},    {u"ab", u"ab", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.a ? U8(c.a) : "null") + " / " + U8(c.b));
    const int r = WStrCompare(c.a, c.b, c.n);
    // Only the sign of the result is fixed, so it is reduced to -1, 0 or 1 first.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }

  char16_t buffer[8];
  // The '#' filler shows which units a copy wrote and which it left alone.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  WStrCopy(buffer, u"hi");
  EXPECT_EQ(U8(buffer), "hi");
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  WStrCopy(buffer, u"hi", 5);  // padded with zeros up to 5
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(buffer[4], 0);
  EXPECT_EQ(buffer[5], u'#');
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  WStrCopy(buffer, u"hello", 3);  // no terminator added
  EXPECT_EQ(buffer[2], u'l');
  EXPECT_EQ(buffer[3], u'#');
}

TEST(WideStringTest, DupChrAndBytes) {
  char16_t* dup = WStrDup(u"copy me");
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(U8(dup), "copy me");
  // The copy belongs to the caller and is given back with free, not delete[].
  std::free(dup);
  char16_t* clone = WStrClone(u"");
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone[0], 0);
  std::free(clone);

  const char16_t* text = u"a,b,c";
  EXPECT_EQ(WStrChr(text, u','), text + 1);
  EXPECT_EQ(WStrChr(text, u'x'), nullptr);
  // Searching for 0 finds the terminator, at index 5 behind the five characters.
  EXPECT_EQ(WStrChr(text, 0), text + 5);

  // The low byte of each unit is kept and the rest dropped: U+0142 becomes 0x42.
  char* low = WStrLowBytes(u"A\u0142\u00FFz", 4);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(std::string(low, 4), std::string("A\x42\xFFz", 4));
  std::free(low);

  // The leading zero byte shows that the given length decides, not a terminator. One is still
  // added behind the four units.
  const unsigned char bytes[] = {0, 0x41, 0x80, 0xFF};
  char16_t* wide = WStrFromBytes(bytes, 4);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(wide[1], 0x41);
  EXPECT_EQ(wide[2], 0x80);  // bytes as units, no code page
  EXPECT_EQ(wide[3], 0xFF);
  EXPECT_EQ(wide[4], 0);
  std::free(wide);
}

TEST(WideStringTest, Windows1252Mapping) {
  struct Case {
    unsigned char byte;
    char16_t unit;
  };
  // Windows-1252 assigns no character to 0x81, 0x8D, 0x8F, 0x90 and 0x9D. They map to the control
  // code of the same value, so that no byte is lost.
  const Case cases[] = {
      {0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
      {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x99, 0x2122}, {0x9D, 0x009D},
      {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x00, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.byte));
    EXPECT_EQ(CharFromWindows1252(c.byte), c.unit);
    EXPECT_EQ(CharToWindows1252(c.unit), c.byte);
  }
  EXPECT_EQ(CharToWindows1252(0x0080), -1);  // a C1 control the code page replaces
  EXPECT_EQ(CharToWindows1252(0x4E2D), -1);

  // Every byte survives the round trip.
  std::string all;
  // Zero is left out because it would end the C string.
  for (int b = 1; b < 256; ++b) all += char(b);
  char16_t* wide = WStrFromNarrow(all.c_str());
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(WStrLen(wide), 255);
  char* back = WStrToNarrow(wide);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back), all);
  std::free(wide);
  std::free(back);
}

TEST(WideStringTest, NarrowingReplacesWhatTheCodePageLacks) {
  struct Case {
    const char16_t* wide;
    const char* narrow;
  };
  // The literal "\x80" is kept apart from "5" because the hex escape would otherwise take the 5 as
  // another digit.
  const Case cases[] = {
      {u"plain", "plain"},
      {u"caf\u00E9 \u20AC5",
       "caf\xE9 \x80"
       "5"},
      {u"\u4E2D\u6587", "??"},
      {u"a\U0001F600b", "a?b"},  // one character, one mark
      {u"\u0432\u0430\u0441", "???"},
      {u"\xD800x", "?x"},  // a lone surrogate
      {u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.wide));
    char* narrow = WStrToNarrow(c.wide);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(std::string(narrow), c.narrow);
    std::free(narrow);
  }
  char16_t* empty = WStrFromNarrow(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  std::free(empty);
}

TEST(WideStringTest, Formatting) {
  struct HexCase {
    int byte;
    const char* text;
  };
  // Just the low eight bits count, so 0x1AB gives "ab".
  const HexCase hex[] = {{31, "1f"}, {5, "05"}, {10, "0a"}, {0, "00"}, {255, "ff"}, {0x1AB, "ab"}};
  for (const HexCase& c : hex) {
    char16_t buffer[3] = {u'#', u'#', u'#'};
    FormatHexByte(c.byte, buffer);
    EXPECT_EQ(U8(buffer), c.text);
  }

  char16_t buffer[8];
  EXPECT_EQ(FormatInt(-12345, buffer, 8), 6);
  EXPECT_EQ(U8(buffer), "-12345");
  EXPECT_EQ(FormatInt(1234567890, buffer, 8), 7);  // cut to size - 1 units
  EXPECT_EQ(U8(buffer), "1234567");
  // A size of 1 has room for the terminator alone.
  EXPECT_EQ(FormatInt(5, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);
  // Six decimals would give "3.141593", eight units. The buffer holds seven and the terminator, so
  // the final 3 is cut.
  EXPECT_EQ(FormatDouble(3.14159265, buffer, 8), 7);
  EXPECT_EQ(U8(buffer), "3.14159");
  char16_t wide[64];
  FormatDouble(-1234.5, wide, 64);
  EXPECT_EQ(U8(wide), "-1234.500000");
  FormatDouble(INFINITY, wide, 64);
  EXPECT_EQ(U8(wide), "inf");
}

TEST(WideStringTest, Parsing) {
  struct Case {
    const char16_t* text;
    int base;
    std::int32_t value;
    int consumed;
  };
  // Leading blanks count as consumed. "zz" is 35 * 36 + 35 = 1295. "0x" without a digit behind it
  // is the number 0, ending at the x. A value out of range stops at the int32 limit, yet all its
  // digits are consumed. Base 1 is refused with nothing consumed.
  const Case cases[] = {
      {u"  42abc", 10, 42, 4},
      {u"-0", 10, 0, 2},
      {u"+", 10, 0, 0},
      {u"0x", 16, 0, 1},
      {u"0x1g", 16, 1, 3},
      {u"zz", 36, 1295, 2},
      {u"12", 2, 1, 1},
      {u"2147483648", 10, INT32_MAX, 10},
      {u"-2147483648", 10, INT32_MIN, 11},
      {u"12", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    const char16_t* end = nullptr;
    EXPECT_EQ(WStrToLong(c.text, c.base, &end), c.value);
    EXPECT_EQ(end - c.text, c.consumed);
  }

  struct DoubleCase {
    const char16_t* text;
    double value;
    int consumed;
  };
  // An exponent without digits is not part of the number, so "1e+" ends after the 1. "-.25e1x" is
  // -0.25 * 10 = -2.5, and "0x1p4" is 1 * 2^4 = 16.
  const DoubleCase doubles[] = {
      {u"1.5", 1.5, 3},   {u"-.25e1x", -2.5, 6},  {u"1e", 1.0, 1},     {u"1e+", 1.0, 1},
      {u"abc", 0.0, 0},   {u".", 0.0, 0},         {u"0x1p4", 16.0, 5}, {u"0x", 0.0, 1},
      {u"  +7.", 7.0, 5}, {u"00012.50", 12.5, 8},
  };
  for (const DoubleCase& c : doubles) {
    SCOPED_TRACE(U8(c.text));
    const char16_t* end = nullptr;
    EXPECT_DOUBLE_EQ(WStrToDouble(c.text, &end), c.value);
    EXPECT_EQ(end - c.text, c.consumed);
  }
  // A long run of digits is read exactly.
  std::u16string longNumber(400, u'0');
  longNumber += u"1.5";
  EXPECT_EQ(WStrToDouble(longNumber.c_str()), 1.5);
  // 10^400 is beyond the largest double, about 1.8 * 10^308.
  std::u16string big = u"1" + std::u16string(400, u'0');
  EXPECT_TRUE(std::isinf(WStrToDouble(big.c_str())));
}

TEST(WideStringTest, SortArray) {
  int values[] = {5, -3, 9, 0, 5, 2};
  SortArray(values, 6, sizeof(int), [](const void* a, const void* b) {
    const int x = *static_cast<const int*>(a);
    const int y = *static_cast<const int*>(b);
    // Subtracting y from x instead could overflow for values far apart.
    return (x > y) - (x < y);
  });
  EXPECT_EQ(std::vector<int>(values, values + 6), (std::vector<int>{-3, 0, 2, 5, 5, 9}));
  SortArray(nullptr, 0, 4, nullptr);  // nothing to do
}

}  // namespace
