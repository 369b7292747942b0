// Character classes, case mapping and number text of the C run-time layer,
// and their independence from the process locale.
// The header comes first on purpose: the standard library's string
// conversions must still build after it.
#include "platform/win_crt.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// The longest result, such as "U+FFFF", takes six characters and a terminator, so eight bytes are
// enough. Tests use it to name the failing unit in traces and messages.
std::string Hex(char16_t c) {
  char text[8];
  std::snprintf(text, sizeof(text), "U+%04X", unsigned(c));
  return text;
}

// With the Windows values of the C1_ bits this is 0x100 alpha, 0x40 blank, 0x10 punct, 0x4 digit,
// 0x2 lower and 0x1 upper. C1_SPACE and C1_CNTRL are left out on purpose: a line feed carries just
// those two and so fails, while a tab passes through its blank bit.
constexpr WORD kEditMask = 0x157;  // what the edit control lets in

TEST(CrtClassTest, ClassesOfRepresentativeUnits) {
  constexpr WORD U = C1_UPPER, L = C1_LOWER, D = C1_DIGIT, S = C1_SPACE, P = C1_PUNCT, C = C1_CNTRL,
                 B = C1_BLANK, X = C1_XDIGIT, A = C1_ALPHA;
  struct Case {
    char16_t c;
    WORD bits;
  };
  // Each row gives the complete set of bits, so an extra bit fails as surely as a missing one.
  // Some rows mark borders: 0x5D0 is a letter without case, 0x663 is a digit but no hex digit
  // while the full-width 0xFF11 is both, and surrogates, private use, the combining accent 0x0301
  // and 0xFFFF have no class.
  const Case cases[] = {
      {u'A', A | U | X}, {u'G', A | U},   {u'f', A | L | X},  {u'z', A | L},   {u'0', D | X},
      {u'9', D | X},     {u' ', S | B},   {u'\t', C | S | B}, {u'\n', C | S},  {u'\r', C | S},
      {0x00, C},         {0x1F, C},       {0x7F, C},          {0x85, C | S},   {0x9F, C},
      {u'!', P},         {u'@', P},       {u'~', P},          {0xA0, S | B},   {0xA9, P},
      {0xB2, D | P},     {0xB5, A | L},   {0xC4, A | U},      {0xD7, P},       {0xDF, A | L},
      {0xF7, P},         {0xFF, A | L},   {0x130, A | U},     {0x131, A | L},  {0x138, A | L},
      {0x141, A | U},    {0x17E, A | L},  {0x178, A | U},     {0x391, A | U},  {0x3A9, A | U},
      {0x3C2, A | L},    {0x3C9, A | L},  {0x386, A | U},     {0x3CE, A | L},  {0x37E, P},
      {0x401, A | U},    {0x416, A | U},  {0x436, A | L},     {0x45F, A | L},  {0x531, A | U},
      {0x561, A | L},    {0x5D0, A},      {0x663, D},         {0x4E2D, A},     {0x3042, A},
      {0xAC00, A},       {0x3000, S | B}, {0x3001, P},        {0x2003, S | B}, {0x2014, P},
      {0x2028, S},       {0x20AC, P},     {0x2192, P},        {0xFF11, D | X}, {0xFF21, A | U | X},
      {0xFF5A, A | L},   {0xD800, 0},     {0xDFFF, 0},        {0xE000, 0},     {0x0301, 0},
      {0xFFFF, 0},       {0x1E9E, A | U}, {0xFB01, A | L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.c));
    EXPECT_EQ(CharTypeBits(c.c), c.bits);
    // The isw functions promise only zero or non-zero, so both sides are reduced to bool before
    // they are compared.
    EXPECT_EQ(iswalpha(c.c) != 0, (c.bits & A) != 0);
    EXPECT_EQ(iswupper(c.c) != 0, (c.bits & U) != 0);
    EXPECT_EQ(iswlower(c.c) != 0, (c.bits & L) != 0);
    EXPECT_EQ(iswdigit(c.c) != 0, (c.bits & D) != 0);
    EXPECT_EQ(iswxdigit(c.c) != 0, (c.bits & X) != 0);
    EXPECT_EQ(iswspace(c.c) != 0, (c.bits & S) != 0);
    EXPECT_EQ(iswpunct(c.c) != 0, (c.bits & P) != 0);
    EXPECT_EQ(iswcntrl(c.c) != 0, (c.bits & C) != 0);
    EXPECT_EQ(iswblank(c.c) != 0, (c.bits & B) != 0);
    // There is no bit of its own for alphanumeric; it is alpha or digit. The superscript two,
    // 0xB2, therefore counts through its digit bit.
    EXPECT_EQ(iswalnum(c.c) != 0, (c.bits & (A | D)) != 0);
    // One shared bit is enough for iswctype; the unit need not have the whole mask. For 0x2028,
    // which has only C1_SPACE, the result is zero.
    EXPECT_EQ(iswctype(c.c, kEditMask) != 0, (c.bits & kEditMask) != 0);
  }
}

// The edit control's filter: letters, digits, punctuation and blanks of any
// script pass; line breaks, controls and surrogates do not.
TEST(CrtClassTest, EditControlMask) {
  // The ideographic space 0x3000 passes because it is blank as well as space.
  for (char16_t c : {u'a', u'Z', u'5', u' ', u'.', u'ß', u'\u00E9', u'\u0416', u'\u03C9', u'\u4E2D',
                     u'\u20AC', u'\u3000'})
    EXPECT_TRUE(iswctype(c, kEditMask)) << Hex(c);
  for (char16_t c :
       {u'\n', u'\r', char16_t(0x7F), char16_t(0x85), char16_t(0xD83D), char16_t(0xE000)})
    EXPECT_FALSE(iswctype(c, kEditMask)) << Hex(c);
}

// Over every unit: the classes agree with each other and with the case mapping.
TEST(CrtClassTest, ClassesAreConsistentForEveryUnit) {
  int letters = 0;
  // The counter must be wider than char16_t: a 16-bit one would wrap from 0xFFFF to 0 and the loop
  // would never end.
  for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
    const auto c = static_cast<char16_t>(u);
    const WORD bits = CharTypeBits(c);
    SCOPED_TRACE(Hex(c));
    // The implication runs one way only, since letters such as 0x5D0 have neither case bit.
    if ((bits & (C1_UPPER | C1_LOWER)) != 0) {
      EXPECT_TRUE(bits & C1_ALPHA);
    }
    if ((bits & C1_ALPHA) != 0) {
      ++letters;
      EXPECT_FALSE(bits & (C1_SPACE | C1_CNTRL));
    }
    // Again one way only: a line feed is a space but not a blank.
    if ((bits & C1_BLANK) != 0) {
      EXPECT_TRUE(bits & C1_SPACE);
    }
    if ((bits & C1_XDIGIT) != 0) {
      EXPECT_TRUE(bits & (C1_DIGIT | C1_ALPHA));
    }
    const char16_t lower = towlower(c);
    const char16_t upper = towupper(c);
    // A unit that changes when lowered must be classed as upper, and its result as lower. The
    // block for towupper mirrors this, so a unit that changes in both directions needs both case
    // bits.
    if (lower != c) {
      EXPECT_TRUE(bits & C1_UPPER);
      EXPECT_TRUE(iswlower(lower)) << "lower " << Hex(lower);
    }
    if (upper != c) {
      EXPECT_TRUE(bits & C1_LOWER);
      EXPECT_TRUE(iswupper(upper)) << "upper " << Hex(upper);
    }
    // Mapping there and back returns, but for the few letters without a
    // one-to-one partner (dotted I, long s, final sigma, micro, title case).
    if (lower != c && c != 0x130 && c != 0x1E9E && c != 0x1C5 && c != 0x1C8 && c != 0x1CB &&
        c != 0x1F2) {
      // The exceptions above fail this by design: 0x130 lowers to 'i', whose upper case is 'I',
      // and 0x1E9E lowers to 0xDF, which has no single-unit upper case and stays as it is.
      EXPECT_EQ(towupper(lower), c);
    }
    if (upper != c && c != 0x131 && c != 0x17F && c != 0x3C2 && c != 0xB5 && c != 0x1C5 &&
        c != 0x1C8 && c != 0x1CB && c != 0x1F2) {
      // Here too the exceptions share a partner with another letter: 0x3C2 goes up to 0x3A3, which
      // comes down to 0x3C3, and 0x17F goes up to 'S', which comes down to 's'.
      EXPECT_EQ(towlower(upper), c);
    }
  }
  // The checks in the loop are implications and would all hold if every unit had no bits and no
  // mapping. The count makes sure that the large letter ranges are really classified.
  EXPECT_GT(letters, 40000);
}

TEST(CrtCaseTest, CaseMapping) {
  struct Case {
    char16_t upper;
    char16_t lower;
  };
  // The pairs sit mostly at the ends of ranges, where an off-by-one shows. Neighbouring alphabets
  // differ in which parity is upper case: 0x132 is even, 0x139 is odd. 0x178 and 0xFF lie in
  // different blocks.
  const Case pairs[] = {
      {u'A', u'a'},     {u'Z', u'z'},     {0xC0, 0xE0},   {0xDE, 0xFE},     {0x178, 0xFF},
      {0x100, 0x101},   {0x12E, 0x12F},   {0x132, 0x133}, {0x139, 0x13A},   {0x147, 0x148},
      {0x14A, 0x14B},   {0x152, 0x153},   {0x160, 0x161}, {0x17D, 0x17E},   {0x1CD, 0x1CE},
      {0x1F8, 0x1F9},   {0x386, 0x3AC},   {0x388, 0x3AD}, {0x38C, 0x3CC},   {0x38F, 0x3CE},
      {0x391, 0x3B1},   {0x3A3, 0x3C3},   {0x3AB, 0x3CB}, {0x400, 0x450},   {0x40F, 0x45F},
      {0x410, 0x430},   {0x42F, 0x44F},   {0x460, 0x461}, {0x490, 0x491},   {0x4C1, 0x4C2},
      {0x4D0, 0x4D1},   {0x531, 0x561},   {0x556, 0x586}, {0x1E00, 0x1E01}, {0x1EF8, 0x1EF9},
      {0xFF21, 0xFF41}, {0xFF3A, 0xFF5A},
  };
  for (const Case& c : pairs) {
    SCOPED_TRACE(Hex(c.upper));
    EXPECT_EQ(towlower(c.upper), c.lower);
    EXPECT_EQ(towupper(c.lower), c.upper);
    // Mapping a unit that already has the wanted case must leave it alone.
    EXPECT_EQ(towlower(c.lower), c.lower);
    EXPECT_EQ(towupper(c.upper), c.upper);
  }
  // One-way mappings and units without case.
  EXPECT_EQ(towlower(char16_t(0x130)), u'i');
  EXPECT_EQ(towupper(char16_t(0x131)), u'I');
  EXPECT_EQ(towupper(char16_t(0x3C2)), 0x3A3);
  EXPECT_EQ(towupper(char16_t(0xB5)), 0x39C);
  EXPECT_EQ(towupper(char16_t(0x17F)), u'S');
  // Mapping is unit for unit, so a letter whose upper case would need two units stays itself. This
  // is also why the in-place string functions below can keep the length.
  EXPECT_EQ(towupper(char16_t(0xDF)), 0xDF);
  EXPECT_EQ(towlower(char16_t(0x1E9E)), 0xDF);
  // 0xD7 and 0xF7 lie 0x20 apart in the middle of the Latin-1 letters, so a plain range rule would
  // wrongly pair these two signs.
  for (char16_t c : {u'1', u'!', char16_t(0xD7), char16_t(0xF7), char16_t(0x4E2D), char16_t(0xD800),
                     char16_t(0x3000)}) {
    EXPECT_EQ(towlower(c), c) << Hex(c);
    EXPECT_EQ(towupper(c), c) << Hex(c);
  }
  // A writable array, because both functions change the text in place. The second call works on
  // the result of the first.
  char16_t text[] = u"Grüße ΑΒΓ Жж Ÿ";
  EXPECT_EQ(std::u16string(_wcsupr(text)), u"GRÜßE ΑΒΓ ЖЖ Ÿ");
  EXPECT_EQ(std::u16string(_wcslwr(text)), u"grüße αβγ жж ÿ");
  EXPECT_EQ(_wcslwr(nullptr), nullptr);
}

TEST(CrtNumberTest, Parsing) {
  struct Case {
    const char16_t* text;
    int base;
    LONG value;
    // Counted from the start of the text, with leading blanks, sign and prefix: "  -42abc" gives 2
    // + 1 + 2 = 5. When no digit is found it is 0, even if blanks or a sign were passed over.
    int consumed;
  };
  // Base 0 takes the base from the prefix: "019" is octal, stops at the 9 and gives 1 with two
  // units used. "0x" without a hex digit after it counts as the zero alone. On overflow the value
  // sticks at the limit but the remaining digits are still consumed, hence 26. Bases outside 2 to
  // 36 read nothing.
  const Case cases[] = {
      {u"42", 10, 42, 2},
      {u"  -42abc", 10, -42, 5},
      {u"\t\n+7", 10, 7, 4},
      {u"0x1F", 16, 31, 4},
      {u"0x1F", 0, 31, 4},
      {u"0X1fg", 0, 31, 4},
      {u"017", 0, 15, 3},
      {u"019", 0, 1, 2},
      {u"17", 8, 15, 2},
      {u"z", 36, 35, 1},
      {u"101", 2, 5, 3},
      {u"0x", 16, 0, 1},
      {u"", 10, 0, 0},
      {u"   ", 10, 0, 0},
      {u"-", 10, 0, 0},
      {u"+x", 10, 0, 0},
      {u"150%", 10, 150, 3},
      {u"2147483647", 10, INT32_MAX, 10},
      {u"2147483648", 10, INT32_MAX, 10},
      {u"-2147483648", 10, INT32_MIN, 11},
      {u"-2147483649", 10, INT32_MIN, 11},
      {u"99999999999999999999999999", 10, INT32_MAX, 26},
      {u"\u0661\u0662", 10, 0, 0},  // only ASCII digits are read
      {u"12", 1, 0, 0},
      {u"12", 37, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Utf8(c.text) + " base " + std::to_string(c.base));
    char16_t* end = nullptr;
    EXPECT_EQ(wcstol(c.text, &end, c.base), c.value);
    EXPECT_EQ(end - c.text, c.consumed);
    // These two take no base and read decimal, so only the base 10 rows apply. They stop at the
    // same limits on overflow.
    if (c.base == 10) {
      EXPECT_EQ(_wtoi(c.text), c.value);
      EXPECT_EQ(_wtol(c.text), c.value);
    }
  }
  EXPECT_EQ(wcstol(static_cast<const char16_t*>(nullptr), nullptr, 10), 0);
  char16_t* end = nullptr;
  EXPECT_EQ(wcstoul(u"4294967295", &end, 10), 0xFFFFFFFFu);
  EXPECT_EQ(wcstoul(u"4294967296", &end, 10), 0xFFFFFFFFu);
  // A minus sign negates in unsigned arithmetic, so this is 2^32 - 1 by wrapping, whereas the line
  // before reaches the same value by stopping at the limit.
  EXPECT_EQ(wcstoul(u"-1", &end, 10), 0xFFFFFFFFu);
  EXPECT_EQ(wcstoul(u"ffffffff", &end, 16), 0xFFFFFFFFu);
}

TEST(CrtNumberTest, Writing) {
  char16_t buffer[80];
  struct Case {
    std::function<char16_t*(char16_t*)> write;
    const char16_t* expected;
  };
  // Only base 10 writes a minus sign for the 32-bit signed functions; in base 16, -1 appears as
  // its bit pattern. INT32_MIN and INT64_MIN are here because their magnitude does not fit the
  // signed type. The invalid base comes after a row that fills the buffer with sixteen digits, so
  // its empty result shows that a terminator was written.
  const Case cases[] = {
      {[](char16_t* b) { return _itow(0, b, 10); }, u"0"},
      {[](char16_t* b) { return _itow(-123, b, 10); }, u"-123"},
      {[](char16_t* b) { return _itow(INT32_MIN, b, 10); }, u"-2147483648"},
      {[](char16_t* b) { return _itow(255, b, 16); }, u"ff"},
      {[](char16_t* b) { return _itow(-1, b, 16); }, u"ffffffff"},
      {[](char16_t* b) { return _itow(5, b, 2); }, u"101"},
      {[](char16_t* b) { return _itow(35, b, 36); }, u"z"},
      {[](char16_t* b) { return _ltow(-7, b, 10); }, u"-7"},
      {[](char16_t* b) { return _ultow(4294967295u, b, 10); }, u"4294967295"},
      {[](char16_t* b) { return _i64tow(INT64_MIN, b, 10); }, u"-9223372036854775808"},
      {[](char16_t* b) { return _ui64tow(UINT64_MAX, b, 16); }, u"ffffffffffffffff"},
      {[](char16_t* b) { return _itow(5, b, 1); }, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Utf8(c.expected));
    EXPECT_EQ(c.write(buffer), buffer);
    EXPECT_EQ(std::u16string(buffer), c.expected);
  }
}

// Runs one formatting call on a buffer of 128 units and returns the text up to the first zero. The
// fill with '#' makes sure that this zero was written by the call and was not there before.
std::u16string Format(const std::function<int(char16_t*, std::size_t)>& f, int* result = nullptr) {
  char16_t buffer[128];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  const int r = f(buffer, 128);
  if (result != nullptr) *result = r;
  return buffer;
}

TEST(CrtFormatTest, Conversions) {
  using F = std::function<int(char16_t*, std::size_t)>;
  struct Case {
    F f;
    const char16_t* expected;
  };
  // Each row wraps its own call because the variable arguments differ in number and type. In the
  // %hd and %hu row the value is cut to 16 bits: 70000 - 65536 = 4464.
  const Case cases[] = {
      {[](char16_t* b, std::size_t n) { return swprintf(b, n, u"%d", 42); }, u"42"},
      {[](char16_t* b, std::size_t n) { return swprintf(b, n, u"%i|%5d|%-5d|", -1, 42, 42); },
       u"-1|   42|42   |"},
      {[](char16_t* b, std::size_t n) {
         // The sign counts towards the width and the zeros go behind it, so -42 in five places is
         // "-0042". A precision on %d sets the least number of digits.
         return swprintf(b, n, u"%05d %+d % d %.3d", -42, 7, 7, 7);
       },
       u"-0042 +7  7 007"},
      {[](char16_t* b, std::size_t n) {
         return swprintf(b, n, u"%u %x %X %#x %#o %o", 4294967295u, 255, 255, 255, 8, 8);
       },
       u"4294967295 ff FF 0xff 010 10"},
      {[](char16_t* b, std::size_t n) {
         return swprintf(b, n, u"%ld %lld %I64d", 5L, -9000000000LL, 9000000000LL);
       },
       u"5 -9000000000 9000000000"},
      {[](char16_t* b, std::size_t n) { return swprintf(b, n, u"%hd %hu", 70000, 70000); },
       u"4464 4464"},
      {[](char16_t* b, std::size_t n) {
         // %c and %lc take a wide unit here, while %hc takes a byte and widens it: 0xE9 becomes
         // U+00E9. The %hs and %S row does the same for strings, with byte 0x80 becoming the euro
         // sign as in Windows-1252.
         return swprintf(b, n, u"%c%lc%hc", u'\u03A9', u'x', '\xE9');
       },
       u"\u03A9x\u00E9"},
      {[](char16_t* b, std::size_t n) {
         // In this wide function plain %s means a wide string. A precision cuts the text and a
         // width pads it, to the right when there is a minus flag.
         return swprintf(b, n, u"%s|%ls|%.2s|%6s|%-6s|", u"Grüße", u"ok", u"Grüße", u"ab", u"ab");
       },
       u"Grüße|ok|Gr|    ab|ab    |"},
      {[](char16_t* b, std::size_t n) { return swprintf(b, n, u"%hs %S", "caf\xE9", "\x80"); },
       u"café €"},
      {[](char16_t* b, std::size_t n) {
         return swprintf(b, n, u"%s", static_cast<const char16_t*>(nullptr));
       },
       u"(null)"},
      {[](char16_t* b, std::size_t n) {
         // 2.5 is an exact tie, and with no decimals it rounds to the even 2, not to 3.
         return swprintf(b, n, u"%f %.2f %.0f %5.1f", 2.5, 3.14159, 2.5, 2.5);
       },
       u"2.500000 3.14 2   2.5"},
      {[](char16_t* b, std::size_t n) {
         // The products overflow a double and give infinities; the case of the conversion letter
         // decides the case of the word.
         return swprintf(b, n, u"%f %f %F", -0.0, 1e300 * 1e300, -1e300 * 1e300);
       },
       u"-0.000000 inf -INF"},
      {[](char16_t* b, std::size_t n) {
         // %g changes to exponent form when the exponent is below -4 or reaches the precision, 6
         // by default. 0.0001 has exponent -4 and stays plain, 1e-5 does not, and 123456789 has
         // exponent 8.
         return swprintf(b, n, u"%g %g %g %G", 0.0001, 1e-5, 123456789.0, 1e-10);
       },
       u"0.0001 1e-05 1.23457e+08 1E-10"},
      {[](char16_t* b, std::size_t n) { return swprintf(b, n, u"%e %.2E", 12345.678, 0.000123); },
       u"1.234568e+04 1.23E-04"},
      {[](char16_t* b, std::size_t n) {
         // Each star takes an int from the arguments ahead of the value: width 5 for 42, width 4
         // for 1, precision 1 for 2.25. The last is a tie again and goes to the even 2.2.
         return swprintf(b, n, u"%*d|%-*d|%.*f", 5, 42, 4, 1, 1, 2.25);
       },
       u"   42|1   |2.2"},
      {[](char16_t* b, std::size_t n) { return swprintf(b, n, u"100%% %q %"); }, u"100% %q %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Utf8(c.expected));
    int result = 0;
    const std::u16string text = Format(c.f, &result);
    EXPECT_EQ(text, c.expected);
    // The return value counts the units written without the terminator.
    EXPECT_EQ(result, static_cast<int>(text.size()));
  }
}

// Reals agree with the C library's printf in the "C" locale.
TEST(CrtFormatTest, RealsMatchTheCLibrary) {
  // 9.999999e-5 tests the order of steps in %g: rounding to six digits lifts it to 1e-04, so the
  // plain form is chosen and not the exponent form.
  const double values[] = {0.0,  1.0,  -1.5,        0.1, 2.675,     1e-7,    123456.789,
                           1e15, 1e21, 9.999999e-5, 0.5, 1.0 / 3.0, 65536.0, -2.5e-300};
  const char* formats[] = {"%f", "%.3f", "%e", "%.0e", "%g", "%.3g", "%.10g", "%12.4f", "%-12.2e|"};
  // snprintf supplies the expected text and follows the process locale, so the locale must be
  // fixed before the comparison.
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  for (const char* format : formats) {
    // The formats are plain ASCII, so widening them char by char is exact.
    const std::u16string wide(format, format + std::strlen(format));
    for (double v : values) {
      char expected[128];
      std::snprintf(expected, sizeof(expected), format, v);
      char16_t buffer[128];
      swprintf(buffer, 128, wide.c_str(), v);
      EXPECT_EQ(testsupport::Utf8(buffer), expected) << format << " " << v;
    }
  }
}

TEST(CrtFormatTest, WidestRealsAreWrittenWhole) {
  std::vector<char16_t> buffer(1000);
  // The text has a sign, 309 digits, a point and 300 decimals, 611 characters in all, so both
  // buffers hold it whole.
  char expected[1000];
  std::snprintf(expected, sizeof(expected), "%.300f", -1.7976931348623157e308);
  EXPECT_EQ(swprintf(buffer.data(), buffer.size(), u"%.300f", -1.7976931348623157e308),
            static_cast<int>(std::strlen(expected)));
  EXPECT_EQ(testsupport::Utf8(buffer.data()), expected);
}

TEST(CrtFormatTest, OutputIsBoundedAndTerminated) {
  char16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // The count includes the terminator: 5 leaves room for four digits. A cut text is still
  // terminated, and the result is -1, not the length that would have been needed.
  EXPECT_EQ(swprintf(buffer, 5, u"%d", 123456), -1);
  EXPECT_EQ(std::u16string(buffer), u"1234");
  EXPECT_EQ(buffer[5], u'#') << "nothing past the count";
  // Four digits and the terminator fill the count exactly, which is still a success.
  EXPECT_EQ(swprintf(buffer, 5, u"%d", 1234), 4);
  EXPECT_EQ(std::u16string(buffer), u"1234");
  EXPECT_EQ(swprintf(buffer, 1, u"x"), -1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(swprintf(buffer, 1, u""), 0);
  // With a count of 0 there is no room even for a terminator, so the call fails, and a null buffer
  // is accepted in that case.
  EXPECT_EQ(swprintf(buffer, 0, u"x"), -1);
  EXPECT_EQ(swprintf(nullptr, 0, u"x"), -1);
  // A width far beyond the buffer is cut, never written past it.
  EXPECT_EQ(swprintf(buffer, 8, u"%99999d", 1), -1);
  // Seven blanks and the terminator fill the count of 8; the padding comes first, so the digit is
  // never reached.
  EXPECT_EQ(std::u16string(buffer), u"       ");
}

TEST(CrtCodePageTest, Windows1252BothWays) {
  EXPECT_EQ(CharFromCodePage1252(0x80), 0x20AC);
  EXPECT_EQ(CharFromCodePage1252(0x9F), 0x178);
  // Windows-1252 assigns no character to 0x81. It maps to the unit of the same value, which lets
  // the loop below bring all 256 bytes back unchanged.
  EXPECT_EQ(CharFromCodePage1252(0x81), 0x81);
  EXPECT_EQ(CharFromCodePage1252(0xE9), 0xE9);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(CharToCodePage1252(CharFromCodePage1252(static_cast<unsigned char>(b))), b);
  // Byte 0x80 belongs to the euro sign, so the unit U+0080 has no byte of its own. The -1 lies
  // outside the byte range and cannot be mistaken for a result.
  EXPECT_EQ(CharToCodePage1252(0x80), -1);
  EXPECT_EQ(CharToCodePage1252(0x3A9), -1);
}

// Under a locale that writes a decimal comma and classifies differently,
// every answer stays the same.
TEST(CrtLocaleTest, AnswersIgnoreTheProcessLocale) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  // Three entries for each unit, its class bits, upper case and lower case, in the same order as
  // in classesDe below, so that one comparison covers them all.
  std::u16string classesC;
  for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
    const auto c = static_cast<char16_t>(u);
    classesC.push_back(static_cast<char16_t>(CharTypeBits(c)));
    classesC.push_back(towupper(c));
    classesC.push_back(towlower(c));
  }
  const std::u16string numbersC = Format([](char16_t* b, std::size_t n) {
    return swprintf(b, n, u"%f %g %e %.2f %d", 2.5, 1234.5, 0.25, 1e6, -1234567);
  });
  // The name is spelled differently between systems, so both forms are tried. A failed setlocale
  // leaves the locale as it was, so a skipped test ends in "C".
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr &&
      std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
    GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup builds it)";
  char probe[16];
  std::snprintf(probe, sizeof(probe), "%.1f", 2.5);
  // Without this probe the test could pass under a locale that changes nothing. It is kept in a
  // variable because the check waits until the locale is restored.
  const bool commaLocale = std::string(probe) == "2,5";
  std::u16string classesDe;
  for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
    const auto c = static_cast<char16_t>(u);
    classesDe.push_back(static_cast<char16_t>(CharTypeBits(c)));
    classesDe.push_back(towupper(c));
    classesDe.push_back(towlower(c));
  }
  const std::u16string numbersDe = Format([](char16_t* b, std::size_t n) {
    return swprintf(b, n, u"%f %g %e %.2f %d", 2.5, 1234.5, 0.25, 1e6, -1234567);
  });
  char16_t* end = nullptr;
  // The point groups thousands in German, so a parser that followed the locale might read 1234;
  // this one must stop after the 1.
  const LONG parsed = wcstol(u"1.234", &end, 10);
  // The locale belongs to the whole process, so it is put back before any check reports and before
  // later tests run. Everything the checks need has been stored by now.
  std::setlocale(LC_ALL, "C");
  EXPECT_TRUE(commaLocale) << "the locale under test writes a decimal comma";
  EXPECT_EQ(numbersDe, numbersC);
  // The fixed text also catches a fault that would be the same under both locales.
  EXPECT_EQ(numbersDe, u"2.500000 1234.5 2.500000e-01 1000000.00 -1234567");
  EXPECT_EQ(parsed, 1);
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of 196608 units each.
  EXPECT_TRUE(classesDe == classesC);
}

}  // namespace
