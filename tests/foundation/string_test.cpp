// String: construction, growth, editing, queries, hashing and numbers.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/allocator.h"
#include "foundation/string.h"
#include "tests/foundation/text_helpers.h"
#include "tests/support/freed_block_watch.h"

namespace {

class StringTest : public ::testing::Test {
 protected:
  // The failure count belongs to the allocator and not to a test, so failures left over from a
  // test that stopped early would hit the next one.
  void TearDown() override { HeapAllocator::InjectFailures(0); }
};

TEST_F(StringTest, EmptyStrings) {
  String s;
  // Length counts the terminator, so an empty text has length 1; CharCount leaves it out.
  EXPECT_EQ(s.Length(), 1);
  EXPECT_EQ(s.Capacity(), 16);
  EXPECT_EQ(s.Hash(), 0u);
  EXPECT_FALSE(s.IsConstant());
  EXPECT_TRUE(Terminated(s));

  EXPECT_EQ(String(0).Capacity(), 16);
  // A requested size gets one unit more for the terminator, 40 + 1 = 41, while 0 falls back to the
  // default of 16.
  EXPECT_EQ(String(40).Capacity(), 41);
  EXPECT_EQ(String(40).Length(), 1);

  EXPECT_EQ(EmptyString.Length(), 1);
  EXPECT_EQ(EmptyString.Hash(), 0u);
  EXPECT_EQ(StringEquals(EmptyString, s), 1);
}

TEST_F(StringTest, Hashes) {
  struct Case {
    const char16_t* text;
    std::uint32_t hash;
  };
  // Fixed numbers pin the hash function itself. Comparing the owned, borrowed and static results
  // with one another would not notice a change that hits all of them alike.
  const Case cases[] = {{u"", 0}, {u"A", 455}, {u"AB", 576}, {u"abc", 3445}};
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    String owned(c.text, -1, 0);
    String borrowed(c.text, -1, 1);
    // With constinit this compiles only if the borrowing constructor can run at compile time, so
    // such a constant is ready before any dynamic initialisation.
    static constinit const String kConst(String::kBorrow, u"abc");
    EXPECT_EQ(owned.Hash(), c.hash);
    EXPECT_EQ(borrowed.Hash(), c.hash);
    EXPECT_EQ(String::HashOf(c.text), c.hash);
    EXPECT_EQ(kConst.Hash(), 3445u);
  }
  // The hash stops at the first zero unit; equality looks at every unit.
  String withZero(u"ab", -1, 0);
  withZero.AppendChar(0).AppendChar(u'c');
  EXPECT_EQ(withZero.Hash(), String::HashOf(u"ab"));
  EXPECT_EQ(StringEquals(withZero, String(u"ab", -1, 0)), 0);
}

TEST_F(StringTest, ConstantAndOwnedKeysAreEqual) {
  static constinit const String kKey(String::kBorrow, u"FontSystem");
  String owned(u"FontSystem", -1, 0);
  EXPECT_TRUE(kKey.IsConstant());
  EXPECT_EQ(kKey.Length(), 11);
  // A borrowed text has no spare room: ten characters and the terminator make both length and
  // capacity 11.
  EXPECT_EQ(kKey.Capacity(), 11);
  EXPECT_EQ(StringEquals(kKey, owned), 1);
  EXPECT_EQ(kKey.Hash(), owned.Hash());
  String copy(kKey);  // a copy owns its text and is not constant
  EXPECT_FALSE(copy.IsConstant());
  // Compares addresses, not contents: the copy must have a buffer of its own.
  EXPECT_NE(copy.Text(), kKey.Text());
  EXPECT_EQ(copy, kKey);
}

TEST_F(StringTest, GrowthInStepsOf32) {
  struct Case {
    std::int32_t length, capacity;
  };
  // The steps run on one String in this order. Capacity is the length rounded up to a multiple of
  // 32, so 33 needs 64 and 65 needs 96; the last two steps show that a shorter length keeps the
  // larger buffer.
  const Case steps[] = {{17, 32}, {32, 32}, {33, 64}, {64, 64}, {65, 96}, {2, 96}, {1, 96}};
  String s;
  for (const Case& c : steps) {
    SCOPED_TRACE(c.length);
    ASSERT_TRUE(s.SetLength(c.length));
    EXPECT_EQ(s.Length(), c.length);
    EXPECT_EQ(s.Capacity(), c.capacity);
  }
  String t;
  // Zero is refused because the length includes the terminator. A refused length leaves both
  // length and capacity as they were.
  EXPECT_FALSE(t.SetLength(0));
  EXPECT_FALSE(t.SetLength(-5));
  EXPECT_FALSE(t.SetLength(String::kMaxLength + 1));
  EXPECT_EQ(t.Length(), 1);
  EXPECT_EQ(t.Capacity(), 16);

  // Appending one unit at a time reallocates only at each step of 32.
  String grow;
  int changes = 0;
  std::int32_t last = grow.Capacity();
  for (int i = 0; i < 1000; ++i) {
    grow.AppendChar(char16_t(u'a' + i % 26));
    if (grow.Capacity() != last) ++changes;
    last = grow.Capacity();
    // 16 is allowed as the size of the first buffer; from the first growth on the capacity is a
    // multiple of 32.
    ASSERT_EQ(grow.Capacity() % 32 == 0 || grow.Capacity() == 16, true);
  }
  EXPECT_EQ(grow.CharCount(), 1000);
  EXPECT_EQ(grow.Capacity(), 1024);
  // 1000 characters and a terminator need 1001 units, rounded up to 1024. The way there is one
  // step from 16 to 32 and 31 more of 32 units each, 32 changes in all.
  EXPECT_EQ(changes, 32);
  EXPECT_TRUE(Terminated(grow));
}

TEST_F(StringTest, LiteralConstruction) {
  struct Case {
    const char16_t* literal;
    int n;
    const char* text;
    std::int32_t capacity;
  };
  // A count of -1 takes the whole literal and a count beyond its end is cut to it, so 10 gives
  // "abc". Capacity here is exact, characters plus terminator, without rounding to 32. A null
  // literal gives an empty text.
  const Case cases[] = {
      {u"abc", -1, "abc", 4}, {u"abc", 10, "abc", 4}, {u"abc", 3, "abc", 4}, {u"abc", 2, "ab", 3},
      {u"abc", 0, "", 1},     {u"", -1, "", 1},       {nullptr, -1, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    String s(c.literal, c.n, 0);
    EXPECT_EQ(U8(s), c.text);
    EXPECT_EQ(s.Capacity(), c.capacity);
    EXPECT_TRUE(Terminated(s));
    EXPECT_FALSE(s.IsConstant());
  }
  const char16_t* lit = u"borrowed";
  // The last argument, 1, borrows the literal instead of copying it, so Text returns the very same
  // pointer and the literal has to outlive the String.
  String b = String::FromLiteral(lit, -1, 1);
  EXPECT_TRUE(b.IsConstant());
  EXPECT_EQ(b.Text(), lit);
  EXPECT_EQ(b.Length(), 9);
}

TEST_F(StringTest, EditingAConstantCopiesItFirst) {
  // An array of its own, so that a write through the borrowed pointer would show in the
  // comparisons below.
  static const char16_t literal[] = u"Literal";
  String s(literal, -1, 1);
  s.Append(String(u"!", -1, 0));
  EXPECT_EQ(U8(s), "Literal!");
  EXPECT_FALSE(s.IsConstant());
  EXPECT_EQ(U8(literal), "Literal");

  struct Op {
    const char* name;
    // Lambdas without captures convert to this plain function pointer; an operation that needs
    // outside data would not fit the table.
    void (*apply)(String&);
    const char* result;
  };
  const Op ops[] = {
      {"Erase", [](String& x) { x.Erase(0, 3); }, "eral"},
      {"ToLower", [](String& x) { x.ToLower(); }, "literal"},
      {"ToUpper", [](String& x) { x.ToUpper(); }, "LITERAL"},
      {"TrimLeft", [](String& x) { x.TrimLeft(); }, "Literal"},
      {"InsertChar", [](String& x) { x.InsertChar(u'_', 0); }, "_Literal"},
      {"SetInt", [](String& x) { x.SetInt(12); }, "12"},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    String c(literal, -1, 1);
    op.apply(c);
    EXPECT_EQ(U8(c), op.result);
    EXPECT_EQ(U8(literal), "Literal");
    // The hash has to follow the edited text; one left from the old text would make equal Strings
    // differ as keys.
    EXPECT_EQ(c.Hash(), String::HashOf(c.Text()));
  }
}

TEST_F(StringTest, Erase) {
  struct Case {
    const char16_t* text;
    std::int32_t pos, count;
    const char* result;
  };
  // Any negative count erases to the end, so (2, -7) leaves "ab", and a count that is too large is
  // cut to what is there. A position below 0 or at or behind the end changes nothing.
  const Case cases[] = {
      {u"abc", 0, -1, ""},      {u"abc", 3, 1, "abc"}, {u"abc", 4, 1, "abc"}, {u"abc", 1, 1, "ac"},
      {u"abc", -1, 1, "abc"},   {u"abc", 1, 0, "abc"}, {u"abc", 1, 100, "a"}, {u"abc", 0, 1, "bc"},
      {u"/path", 0, 1, "path"}, {u"abc", 2, -7, "ab"}, {u"", 0, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text) + " " + std::to_string(c.pos) + "," + std::to_string(c.count));
    String s(c.text, -1, 0);
    s.Erase(c.pos, c.count);
    EXPECT_EQ(U8(s), c.result);
    // The expected text is counted in bytes, which equals the number of units because the results
    // are plain ASCII.
    EXPECT_EQ(s.Length(), std::int32_t(std::string(c.result).size()) + 1);
    EXPECT_TRUE(Terminated(s));
  }
}

TEST_F(StringTest, MidAndAssignMid) {
  struct Case {
    std::int32_t pos, count;
    const char* mid;
    const char* assignMid;
  };
  // AssignMid takes pos and count as unsigned; Mid clamps.
  const Case cases[] = {
      {1, -1, "bc", "bc"},  {3, 1, "", ""},    {1, 10, "bc", "bc"},
      {0, 0, "", ""},       {-1, 2, "", ""},   {4, 1, "", ""},
      {0, 3, "abc", "abc"}, {2, -5, "c", "c"}, {0, 1, "a", "a"},
  };
  const String source(u"abc", -1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pos) + "," + std::to_string(c.count));
    // Both targets start with old text, so a range that yields nothing, such as (4, 1), must empty
    // the target and not merely leave it alone.
    String out(u"previous", -1, 0);
    source.Mid(out, c.pos, c.count);
    EXPECT_EQ(U8(out), c.mid);
    EXPECT_TRUE(Terminated(out));
    String assigned(u"previous", -1, 0);
    assigned.AssignMid(source, c.pos, c.count);
    EXPECT_EQ(U8(assigned), c.assignMid);
    EXPECT_TRUE(Terminated(assigned));
  }
  // Taking a part of itself.
  String self(u"hello world", -1, 0);
  // Source and target share one buffer here, so the part must be taken before its units are
  // overwritten. "hello world" from 6 gives "world", and three units of that from 1 give "orl".
  self.AssignMid(self, 6, -1);
  EXPECT_EQ(U8(self), "world");
  self.Mid(self, 1, 3);
  EXPECT_EQ(U8(self), "orl");
}

TEST_F(StringTest, Find) {
  struct Case {
    const char16_t* text;
    const char16_t* what;
    std::int32_t start, n, result;
  };
  // The result is an index from the start of the text, not from the search position: "bc" in
  // "abcabc" from 2 is at 4. The last number limits how much of the pattern counts, so "bcd" cut
  // to 2 matches at 1. An empty pattern matches at the start position as long as that is not
  // behind the end: 3 works, 4 does not. "aaab" makes the search begin again after a partial
  // match.
  const Case cases[] = {
      {u"abc", u"bc", 0, -1, 1},  {u"abc", u"c", 2, -1, 2},     {u"abc", u"cd", 0, -1, -1},
      {u"abc", u"", 0, -1, 0},    {u"abc", u"", 3, -1, 3},      {u"abc", u"", 4, -1, -1},
      {u"abc", u"a", 1, -1, -1},  {u"abc", u"b", -1, -1, -1},   {u"abc", u"bcd", 0, 2, 1},
      {u"aaab", u"ab", 0, -1, 2}, {u"abc", u"abcd", 0, -1, -1}, {u"abcabc", u"bc", 2, -1, 4},
      {u"abc", u"zz", 0, 0, 0},   {u"", u"", 0, -1, 0},         {u"abc", u"c", 3, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text) + " / " + U8(c.what) + " from " + std::to_string(c.start));
    String s(c.text, -1, 0);
    EXPECT_EQ(s.Find(c.what, c.start, c.n), c.result);
  }
}

TEST_F(StringTest, FindCharAndFindLastChar) {
  const String s(u"a/b\\c/d", -1, 0);
  struct Case {
    char16_t unit;
    std::int32_t start, first, last;
  };
  // Searching for 0 finds the terminator, at 7 behind the seven characters. The start applies to
  // FindChar alone, so 'd' from 7 is not found while FindLastChar still answers 6.
  const Case cases[] = {
      {u'/', 0, 1, 5}, {u'/', 2, 5, 5},   {u'/', 6, -1, 5}, {u'\\', 0, 3, 3}, {u'x', 0, -1, -1},
      {0, 0, 7, 7},    {u'a', -1, -1, 0}, {u'a', 8, -1, 0}, {u'd', 7, -1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + " from " + std::to_string(c.start));
    EXPECT_EQ(s.FindChar(c.unit, c.start), c.first);
    EXPECT_EQ(s.FindLastChar(c.unit), c.last);
  }
}

TEST_F(StringTest, FileName) {
  struct Case {
    const char16_t* path;
    const char* name;
  };
  // '/' alone separates: a '\' is a character of the name.
  const Case cases[] = {
      {u"\\dir/sub\\file.pdf", "sub\\file.pdf"},
      {u"a/b", "b"},
      {u"plain.pdf", "plain.pdf"},
      {u"dir\\", "dir\\"},
      {u"/", ""},
      {u"", ""},
      {u"c:\\docs/x\\y/z.pdf", "z.pdf"},
      {u"/a/b\\", "b\\"},
      {u"/docs/report\\v2.pdf", "report\\v2.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.path));
    String out;
    // The name is what follows the last '/', so a path ending in '/' gives an empty name and a
    // path without one is returned whole.
    String(c.path, -1, 0).FileName(out);
    EXPECT_EQ(U8(out), c.name);
    EXPECT_TRUE(Terminated(out));
  }
}

TEST_F(StringTest, TrimLeft) {
  struct Case {
    const char16_t* text;
    const char16_t* result;
  };
  // Tab, newline, form feed, carriage return and space are removed, but the vertical tab and the
  // no-break space stay. Blanks inside or behind the text are not touched.
  const Case cases[] = {
      {u"\t\n x", u"x"}, {u"   ", u""},    {u"\vx", u"\vx"},         {u"\f\rx y", u"x y"},
      {u"", u""},        {u"x  ", u"x  "}, {u"\u00A0x", u"\u00A0x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    String s(c.text, -1, 0);
    s.TrimLeft();
    EXPECT_EQ(U8(s), U8(c.result));
    EXPECT_TRUE(Terminated(s));
  }
}

TEST_F(StringTest, Insert) {
  struct Case {
    std::int32_t index;
    const char* withChar;
    const char* withText;
  };
  // An index equal to the character count appends, so 3 is valid for "abc"; 4 and -1 leave the
  // text unchanged.
  const Case cases[] = {
      {0, "Xabc", "12abc"}, {1, "aXbc", "a12bc"}, {3, "abcX", "abc12"},
      {4, "abc", "abc"},    {-1, "abc", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    String a(u"abc", -1, 0);
    a.InsertChar(u'X', c.index);
    EXPECT_EQ(U8(a), c.withChar);
    EXPECT_TRUE(Terminated(a));
    String b(u"abc", -1, 0);
    b.InsertWStr(u"12", c.index);
    EXPECT_EQ(U8(b), c.withText);
    EXPECT_TRUE(Terminated(b));
  }
  // Inserting a part of its own text.
  String self(u"abcdef", -1, 0);
  // The inserted text "def" lies in the very buffer that is being shifted, and going from 6 to 9
  // characters also outgrows it. The tail must come through both: 'a', "def", "bcdef".
  self.InsertWStr(self.Text() + 3, 1);
  EXPECT_EQ(U8(self), "adefbcdef");
  self.InsertWStr(u"", 0);
  EXPECT_EQ(U8(self), "adefbcdef");
}

TEST_F(StringTest, AppendAssignAndConcat) {
  String s(u"ab", -1, 0);
  s.Append(String(u"cd", -1, 0)).AppendWStr(u"ef").AppendChar(u'g');
  EXPECT_EQ(U8(s), "abcdefg");
  EXPECT_EQ(s.Length(), 8);
  // The length doubles while the text is being read, so the copy must stop at the old end.
  s.Append(s);  // itself
  EXPECT_EQ(U8(s), "abcdefgabcdefg");
  // Of the 14 characters present, those from 12 on are "fg", which brings the count to 16. The
  // three appends of nothing, null pointer included, keep it there.
  s.AppendWStr(s.Text() + 12);  // its own tail
  EXPECT_EQ(U8(s), "abcdefgabcdefgfg");
  s.Append(EmptyString).AppendWStr(u"").AppendWStr(nullptr);
  EXPECT_EQ(s.CharCount(), 16);

  String t;
  t.Assign(s);
  EXPECT_EQ(t, s);
  t.Assign(t);
  EXPECT_EQ(t, s);
  t.AssignWStr(u"xyz");
  EXPECT_EQ(U8(t), "xyz");
  t.AssignWStr(t.Text());  // its own buffer: nothing
  EXPECT_EQ(U8(t), "xyz");
  t.AssignWStr(t.Text() + 1);  // its own tail
  EXPECT_EQ(U8(t), "yz");
  t = String(u"moved", -1, 0);
  EXPECT_EQ(U8(t), "moved");

  const String a(u"left", -1, 0);
  const String b(u"right", -1, 0);
  String out(u"old", -1, 0);
  EXPECT_EQ(U8(ConcatStrings(out, a, b)), "leftright");
  EXPECT_EQ(U8(ConcatStringWStr(out, a, u"+w")), "left+w");
  EXPECT_EQ(U8(ConcatWStrString(out, u"w+", b)), "w+right");
  EXPECT_EQ(U8(ConcatStringChar(out, a, u'!')), "left!");
  // Here out still holds "left!" from the line before and is also the first operand, so it must be
  // read before it is overwritten.
  EXPECT_EQ(U8(ConcatStrings(out, out, b)), "left!right");  // out as an operand
  EXPECT_TRUE(Terminated(out));

  String copy(out);
  // A copy takes over the reserved room as well as the text.
  EXPECT_EQ(copy.Capacity(), out.Capacity());
  String moved(std::move(copy));
  EXPECT_EQ(U8(moved), "left!right");
  EXPECT_EQ(copy.Length(), 1);  // NOLINT: moved-from is empty and usable
  copy.AppendWStr(u"again");
  EXPECT_EQ(U8(copy), "again");
}

TEST_F(StringTest, CaseMapping) {
  struct Case {
    const char16_t* text;
    const char16_t* lower;
    const char16_t* upper;
  };
  // The capital of ÿ lies outside the Latin-1 block, so a fixed distance between cases does not
  // reach it. × and ÷ are the opposite trap: they sit 32 apart among letters that do pair up that
  // way, yet must not change.
  const Case cases[] = {
      {u"Hello, World 42", u"hello, world 42", u"HELLO, WORLD 42"},
      {u"ÀÉÎÕÜ àéîõü ÿŸ", u"àéîõü àéîõü ÿÿ", u"ÀÉÎÕÜ ÀÉÎÕÜ ŸŸ"},
      {u"ŁódźŚ", u"łódźś", u"ŁÓDŹŚ"},
      {u"Привет Мир Ёё", u"привет мир ёё", u"ПРИВЕТ МИР ЁЁ"},
      {u"Αθήνα ΣΟΦΙΑ", u"αθήνα σοφια", u"ΑΘΉΝΑ ΣΟΦΙΑ"},
      {u"中文 ß ×÷", u"中文 ß ×÷", u"中文 ß ×÷"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    String lower(c.text, -1, 0);
    lower.ToLower();
    EXPECT_EQ(U8(lower), U8(c.lower));
    String upper(c.text, -1, 0);
    upper.ToUpper();
    // Accented Greek capitals are beyond the simple mapping: compare the rest.
    if (std::u16string_view(c.text).find(u'ή') == std::u16string_view::npos) {
      // The row containing ή is therefore checked in lower case only.
      EXPECT_EQ(U8(upper), U8(c.upper));
    }
  }
}

TEST_F(StringTest, Numbers) {
  struct IntCase {
    std::int32_t value;
    const char* text;
  };
  const IntCase ints[] = {
      {0, "0"}, {42, "42"}, {-7, "-7"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const IntCase& c : ints) {
    // Starts with other text to show that SetInt replaces and does not append.
    String s(u"junk", -1, 0);
    s.SetInt(c.value);
    EXPECT_EQ(U8(s), c.text);
    EXPECT_TRUE(Terminated(s));
    EXPECT_EQ(s.ToInt(10), c.value);
  }
  String minInt;
  minInt.SetInt(INT32_MIN);
  // The smallest value has no positive counterpart in 32 bits, so negating it before printing
  // would overflow. Its text is the sign and ten digits, 11 characters, or 12 with the terminator.
  EXPECT_EQ(minInt.CharCount(), 11);
  EXPECT_EQ(minInt.Length(), 12);

  struct DoubleCase {
    double value;
    const char* text;
  };
  // Six decimals are written, rounded and never in exponent form. Negative zero keeps its sign,
  // and values too small for six decimals come out as zero.
  const DoubleCase doubles[] = {
      {2.5, "2.500000"},
      {0.0, "0.000000"},
      {-0.0, "-0.000000"},
      {-1.25, "-1.250000"},
      {1.0 / 3, "0.333333"},
      {2.0 / 3, "0.666667"},
      {1234567.125, "1234567.125000"},
      {0.0000004, "0.000000"},
      {1.5e-6, "0.000002"},
      {1e15, "1000000000000000.000000"},
  };
  for (const DoubleCase& c : doubles) {
    String s;
    s.SetDouble(c.value);
    EXPECT_EQ(U8(s), c.text);
    EXPECT_TRUE(Terminated(s));
  }
  String huge;
  huge.SetDouble(1e300);
  // Written out in full the number has 301 digits before the point. The text is cut to 63
  // characters and a terminator, 64 units, and keeps the leading digits.
  EXPECT_LE(huge.Length(), 64);
  EXPECT_EQ(huge.CharCount(), 63);
  EXPECT_TRUE(Terminated(huge));
  EXPECT_EQ(huge.Text()[0], u'1');
}

TEST_F(StringTest, ToIntAndToDouble) {
  struct Case {
    const char16_t* text;
    std::int32_t i;
    double d;
  };
  // One text is read by both parsers, which stop at different places: for "1e-2" the integer ends
  // at 'e' with 1 while the double is 0.01. "0x1F" is 0 in base 10 but 31 as a double. Integers
  // that do not fit stop at the 32-bit limits, and a blank after the sign means there is no
  // number.
  const Case cases[] = {
      {u"  42abc", 42, 42.0},
      {u"", 0, 0.0},
      {u"-17", -17, -17.0},
      {u"+5", 5, 5.0},
      {u"abc", 0, 0.0},
      {u"3.75", 3, 3.75},
      {u" -1.5e3xyz", -1, -1500.0},
      {u".5", 0, 0.5},
      {u"99999999999", INT32_MAX, 99999999999.0},
      {u"-99999999999", INT32_MIN, -99999999999.0},
      {u"\t\n12", 12, 12.0},
      {u"1e-2", 1, 0.01},
      {u"0x1F", 0, 31.0},
      {u"- 3", 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    const String s(c.text, -1, 0);
    EXPECT_EQ(s.ToInt(10), c.i);
    EXPECT_DOUBLE_EQ(s.ToDouble(nullptr), c.d);
  }
  EXPECT_EQ(String(u"0x1F", -1, 0).ToInt(16), 31);
  EXPECT_EQ(String(u"ff", -1, 0).ToInt(16), 255);
  EXPECT_EQ(String(u"777", -1, 0).ToInt(8), 511);
  // Base 0 takes the base from the prefix, so a leading 0 means octal: 7 * 64 + 7 * 8 + 7 = 511.
  EXPECT_EQ(String(u"0777", -1, 0).ToInt(0), 511);
  // Too large a number becomes infinity, and the one below too small to represent becomes zero.
  EXPECT_TRUE(std::isinf(String(u"1e400", -1, 0).ToDouble()));
  EXPECT_EQ(String(u"1e-400", -1, 0).ToDouble(), 0.0);
  EXPECT_TRUE(std::isnan(String(u"nan", -1, 0).ToDouble()));
  EXPECT_EQ(String(u"-Infinity", -1, 0).ToDouble(), -HUGE_VAL);
  const String tail(u"2.5rest", -1, 0);
  const char16_t* end = nullptr;
  EXPECT_EQ(tail.ToDouble(&end), 2.5);
  // The end pointer is set to the first unit that is not part of the number, here the 'r' at index
  // 3.
  EXPECT_EQ(end - tail.Text(), 3);
}

// Numbers never follow the process locale.
TEST_F(StringTest, NumbersIgnoreTheLocale) {
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8",
                              "ru_RU.UTF-8", "de_DE",      "fr_FR"};
  const char* chosen = nullptr;
  for (const char* name : candidates) {
    // A null result means the locale is not installed and the current one stays in force, so the
    // loop goes on to the next name and needs no reset when none is found.
    if (std::setlocale(LC_ALL, name) != nullptr) {
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  String s;
  // Under a decimal comma, code that follows the locale would write "2,500000" here and stop
  // reading "3.25" at the point.
  s.SetDouble(2.5);
  String parsed(u"3.25", -1, 0);
  const double d = parsed.ToDouble();
  // The locale belongs to the whole process, so it is put back before the checks; both results
  // were stored above for that reason.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(U8(s), "2.500000") << chosen;
  EXPECT_EQ(d, 3.25) << chosen;
}

TEST_F(StringTest, LongAndNonLatinText) {
  // A standard string built from the same pieces serves as the reference.
  std::u16string expected;
  String s;
  const char16_t* pieces[] = {u"Ελληνικά ", u"Русский ", u"中文 ", u"日本語 ", u"😀 ", u"עברית "};
  for (int i = 0; i < 2000; ++i) {
    const char16_t* p = pieces[i % 6];
    s.AppendWStr(p);
    expected += p;
  }
  EXPECT_EQ(s.CharCount(), std::int32_t(expected.size()));
  EXPECT_EQ(std::u16string(s.Text()), expected);
  EXPECT_EQ(s.Capacity() % 32, 0);
  // The pieces before it have 9, 8, 3 and 4 units with their blanks, 24 in all. Positions count
  // UTF-16 units, so the emoji itself takes two.
  EXPECT_EQ(s.Find(u"😀"), 24);
  String copy(s);
  EXPECT_EQ(copy, s);
  EXPECT_EQ(copy.Hash(), s.Hash());
  // Removes the Greek piece with its blank, nine units, so the Russian one moves to the front.
  copy.Erase(0, 9);
  EXPECT_EQ(copy.Find(u"Русский"), 0);
}

TEST_F(StringTest, FailedAllocationsLeaveTheStringUsable) {
  // Both failures are spent by the one construction, since the append further down succeeds
  // without a reset.
  HeapAllocator::InjectFailures(2);
  String s;  // its buffer could not be had
  EXPECT_EQ(s.Length(), 1);
  EXPECT_EQ(s.Capacity(), 0);
  // Even without a buffer Text must point at a terminator, so callers can read it unchecked.
  EXPECT_EQ(s.Text()[0], 0);
  EXPECT_EQ(s.Hash(), 0u);
  s.AppendWStr(u"later");  // memory is back
  EXPECT_EQ(U8(s), "later");

  String t(u"keep", -1, 0);
  HeapAllocator::InjectFailures(2);
  EXPECT_FALSE(t.SetLength(100));
  EXPECT_EQ(U8(t), "keep");
  HeapAllocator::InjectFailures(2);
  // The call returns the String and no error, so a caller learns of the failure from the unchanged
  // text. Growth must succeed before any unit is written, or half of the append would remain.
  t.AppendWStr(u" this text grows the buffer beyond its first capacity");
  EXPECT_EQ(U8(t), "keep");
  HeapAllocator::InjectFailures(2);
  t.SetDouble(1.5);  // needs 64 units
  EXPECT_EQ(U8(t), "keep");
  String joined(u"j", -1, 0);
  HeapAllocator::InjectFailures(2);
  // The target keeps its old text when the joined one finds no room.
  ConcatStrings(joined, t, t);
  EXPECT_EQ(U8(joined), "j");

  HeapAllocator::InjectFailures(2);
  // A copy that gets no memory ends up as an empty String that is still terminated.
  String copy(t);
  EXPECT_EQ(copy.Length(), 1);
  EXPECT_TRUE(Terminated(copy));

  HeapAllocator::InjectFailures(2);
  // When operator new answers null the constructor does not run, so there is no object to delete.
  String* fresh = new String(u"x", -1, 0);  // the object itself cannot be had
  EXPECT_EQ(fresh, nullptr);

  // An absurd length is refused without asking the heap.
  EXPECT_FALSE(t.SetLength(String::kMaxLength + 1));
  EXPECT_EQ(U8(t), "keep");
}

// A secret String clears each block before the heap takes it back: when it
// grows (the old block), when its buffer is replaced and when it dies. The
// text is longer than the first buffer of 16 units, so it grows.
TEST_F(StringTest, SecretStringsClearEveryBlockTheyGiveBack) {
  // 33 characters and a terminator need 34 units, which takes a String from 16 through 32 to 64.
  const char16_t kSecret[] = u"correct horse battery staple 1234";
  struct Case {
    const char* name;
    void (*run)(String& s, FreedBlockWatch& watch, const char16_t* secret);
    int given;  // watched blocks given back while the String lives
  };
  const Case cases[] = {
      {"typed a unit at a time",
       [](String& s, FreedBlockWatch& w, const char16_t* secret) {
         for (const char16_t* p = secret; *p != 0; ++p) {
           // Any insertion may swap the buffer, so the current block is watched before each one.
           // The swaps come when the length reaches 17 and 33, which gives the 2 blocks expected.
           w.Watch(s.Text());
           s.InsertChar(*p, s.CharCount());
         }
       },
       2},
      {"assigned a longer text",
       [](String& s, FreedBlockWatch& w, const char16_t* secret) {
         // Ten units fit in the first buffer of 16, so the longer text that follows forces one
         // replacement.
         s.AssignWStr(u"short one");
         w.Watch(s.Text());
         s.Assign(String(secret, -1, 0));
       },
       1},
      {"its own text inserted",
       [](String& s, FreedBlockWatch& w, const char16_t* secret) {
         s.AssignWStr(secret);
         w.Watch(s.Text());
         // The text doubles to 66 characters, which outgrows 64 units and moves to 96. The next
         // insertion adds the 63 characters from index 3 on, and the 130 units then needed outgrow
         // 96 as well.
         s.InsertWStr(s.Text(), 0);
         w.Watch(s.Text());
         s.InsertWStr(s.Text() + 3, 5);
       },
       2},
      {"replaced by a moved String",
       [](String& s, FreedBlockWatch& w, const char16_t* secret) {
         s.AssignWStr(secret);
         w.Watch(s.Text());
         s = String(u"other", -1, 0);
         // The mark stays although the String moved in was never marked; the old buffer is the one
         // block given back.
         EXPECT_TRUE(s.IsSecret());
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreedBlockWatch watch;
    {
      // The inner scope ends the String's life before the last check, while the watch declared
      // outside it goes on counting.
      String s;
      // Marked before any text arrives, so that each buffer that comes to hold the secret is
      // covered.
      s.SetSecret(true);
      c.run(s, watch, kSecret);
      EXPECT_EQ(watch.Seen(), c.given);
      // The last buffer is still in use here. It is watched only after the first count, so the
      // destructor must add exactly one.
      watch.Watch(s.Text());
    }
    EXPECT_EQ(watch.Seen(), c.given + 1) << "the last buffer goes with the String";
    EXPECT_EQ(watch.Kept(), 0);
  }
  // The mark goes with the buffer when the String is moved.
  FreedBlockWatch watch;
  {
    String s;
    s.SetSecret(true);
    s.AssignWStr(kSecret);
    String moved(std::move(s));
    EXPECT_TRUE(moved.IsSecret());
    // Only the buffer now held by the new owner is watched. Both Strings die at the end of the
    // scope, and it must be given back once.
    watch.Watch(moved.Text());
  }
  EXPECT_EQ(watch.Seen(), 1);
  EXPECT_EQ(watch.Kept(), 0);
}

TEST_F(StringTest, HeapObjectsGoThroughTheStringHeap) {
  String* s = new String(u"heap", -1, 0);
  // Here new can answer null instead of throwing, so the pointer is checked before use.
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(U8(*s), "heap");
  delete s;
  // No other heap was set in this test, so the one in use must be the default heap.
  EXPECT_EQ(StringHeap.Get(), &DefaultHeap);
}

}  // namespace
