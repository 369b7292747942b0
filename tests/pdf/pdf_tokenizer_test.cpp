#include "pdf/syntax/pdf_tokenizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/pdf/pdf_test_util.h"

using pdftest::MemoryStream;
using namespace std::string_literals;

namespace {

// One token in a readable form: "int:7", "real:-0.5", "name:/AB", "kw:true",
// "str:ABC", "wstr:A" (a string read as UTF-16), "[", "]", "<<", ">>", "{",
// "}", "none".
std::string Describe(const PdfTokenizer& t) {
  switch (t.Kind()) {
    case kPdfTokenNone:
      return "none";
    case kPdfTokenEnd:
      return "end";
    case kPdfTokenNumber: {
      if (t.IsReal() == 0) return "int:" + std::to_string(t.IntValue());
      char buf[64];
      std::snprintf(buf, sizeof buf, "real:%g", t.RealValue());
      return buf;
    }
    case kPdfTokenName:
      return "name:" + pdftest::Show(t.Text());
    case kPdfTokenKeyword:
      return "kw:" + pdftest::Show(t.Text());
    case kPdfTokenString:
      return (t.IsUtf16() ? "wstr:" : "str:") + pdftest::Show(t.Text());
    case kPdfTokenOpenBrace:
      return "{";
    case kPdfTokenCloseBrace:
      return "}";
    case kPdfTokenOpenArray:
      return "[";
    case kPdfTokenCloseArray:
      return "]";
    case kPdfTokenOpenDict:
      return "<<";
    case kPdfTokenCloseDict:
      return ">>";
  }
  return "?";
}

// Every token up to the end, which must then repeat.
std::vector<std::string> Tokens(const std::string& input) {
  MemoryStream stream(input);
  PdfTokenizer t(&stream);
  std::vector<std::string> out;
  for (int guard = 0; guard < 1000; ++guard) {
    if (t.NextToken() == kPdfTokenEnd) break;
    out.push_back(Describe(t));
  }
  EXPECT_EQ(t.NextToken(), kPdfTokenEnd) << "the end repeats";
  return out;
}

struct TokenCase {
  std::string input;
  std::vector<std::string> tokens;
};

class TokenizerTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTable, GivesTheTokens) {
  const TokenCase& c = GetParam();
  EXPECT_EQ(Tokens(c.input), c.tokens) << "input: " << c.input;
}

const TokenCase kNames[] = {
    {"/A#42", {"name:/AB"}},
    {"/A#4Z", {"name:/A\\u{4}Z"}},
    {"/A#Z", {"name:/A#Z"}},
    {"/A#2f", {"name:/A/"}},
    {"/A#2F", {"name:/A/"}},
    {"/A#", {"name:/A#"}},
    {"/Type/Page", {"name:/Type", "name:/Page"}},
    {"/", {"name:/"}},
    {"/a%b", {"name:/a"}},                       // % is a delimiter; the comment is skipped
    {"/TiRo~12 7", {"name:/TiRo~12", "int:7"}},  // ~ is regular inside a name
    {"ab~c~", {"kw:ab~c~"}},
    {"/A ~", {"name:/A", "none"}},
    {"ab#41c", {"kw:abAc"}},                            // escapes work in keywords too
    {"\x80\xff\x00z"s, {"kw:\\u{80}\\u{FF}", "kw:z"}},  // high bytes are regular, NUL is white
};

const TokenCase kBrackets[] = {
    {"<<>>", {"<<", ">>"}},
    {"<<~", {"<<", "none"}},
    {"[ ] { }", {"[", "]", "{", "}"}},
    {"> (a)", {"str:a"}},
    {">(a)", {"str:a"}},
    {">", {}},
    {"a>b", {"kw:a", "kw:b"}},
    {"~", {"none"}},
    {") % x\ny", {"kw:x", "kw:y"}},  // % after a stray ) is skipped as one character
    {")))", {}},
};

const TokenCase kStrings[] = {
    {"<41 42 43>", {"str:ABC"}},
    {"<4>", {"str:@"}},
    {"<0>", {"str:"}},
    {"<FEFF00410042>", {"wstr:AB"}},
    {"<FEFF>", {"wstr:"}},
    {"<FEFF004>", {"wstr:@"}},
    {"<4x1>", {"str:A"}},  // non-digits take no digit's place
    {"<41", {"str:A"}},    // the end of the data ends the string
    {"(a\\x)", {"str:ax"}},
    {"(\\101)", {"str:A"}},
    {"(\\777)", {"str:\\u{1FF}"}},
    {"(\\0053)", {"str:\\u{5}3"}},
    {"(\\5x)", {"str:\\u{5}x"}},
    {"(a\\\r\nb)", {"str:ab"}},
    {"(a\\\n\n\rb)", {"str:ab"}},
    {"(a(b)c)", {"str:a(b)c"}},
    {"(a", {"str:a"}},
    {"(a\\", {"str:a"}},
    {"(\\n\\r\\t\\b\\f\\\\\\)\\()", {"str:\\u{A}\\u{D}\\u{9}\\u{8}\\u{C}\\u{5C})("}},
    {"(\xFE\xFF\x00\x41)"s, {"wstr:A"}},
    {"(\xFE\xFF\x00\x41\x00)"s, {"wstr:A"}},  // half a unit at the end is dropped
    {"(\\376\\377\\000B)", {"wstr:B"}},
    {"<~abc~>x", {"str:", "kw:x"}},
    {"<~ab", {"str:"}},
    {"()", {"str:"}},
};

const TokenCase kNumbers[] = {
    {"-0.5", {"real:-0.5"}},
    {"+7", {"int:7"}},
    {"3.", {"real:3"}},
    {".5.5", {"real:0.5", "real:0.5"}},
    {"1e5", {"int:1", "kw:e5"}},
    {"12abc", {"name:12abc"}},
    {"5\fa", {"name:5\\u{C}a"}},        // form feed is no number terminator
    {"5\va", {"int:5", "kw:\\u{B}a"}},  // vertical tab is one
    {"5\x00"
     "6"s,
     {"int:5", "int:6"}},  // and so is NUL
    {"-", {"int:0"}},
    {"+ 1", {"int:0", "int:1"}},
    {"--5", {"name:--5"}},
    {"-3.25", {"real:-3.25"}},
    {"1.5.2", {"real:1.5", "real:0.2"}},
    {"7/N", {"int:7", "name:/N"}},
    {"7(s)", {"int:7", "str:s"}},
    {"2147483647", {"int:2147483647"}},
    {"-2147483648", {"int:-2147483648"}},
    {"0 0 612 792", {"int:0", "int:0", "int:612", "int:792"}},
};

const TokenCase kSpaceAndComments[] = {
    {"% comment\ntrue", {"kw:true"}},    {"%c\r\n%d\rfalse", {"kw:false"}}, {"", {}},
    {"  \t\r\n\f % only a comment", {}}, {"a\x00z"s, {"kw:a", "kw:z"}},  // NUL is white space
    {"obj<<", {"kw:obj", "<<"}},
};

INSTANTIATE_TEST_SUITE_P(Names, TokenizerTable, ::testing::ValuesIn(kNames));
INSTANTIATE_TEST_SUITE_P(Brackets, TokenizerTable, ::testing::ValuesIn(kBrackets));
INSTANTIATE_TEST_SUITE_P(Strings, TokenizerTable, ::testing::ValuesIn(kStrings));
INSTANTIATE_TEST_SUITE_P(Numbers, TokenizerTable, ::testing::ValuesIn(kNumbers));
INSTANTIATE_TEST_SUITE_P(SpaceAndComments, TokenizerTable, ::testing::ValuesIn(kSpaceAndComments));

// Numbers whose integer part does not fit 32 bits are never wrapped: they
// come as reals of their value, the integer clamped, their text kept.
TEST(Tokenizer, OutOfRangeNumbersAreNeverWrapped) {
  struct Case {
    std::string input;
    double value;
    std::int32_t clamped;
  } cases[] = {
      {"2147483648", 2147483648.0, 2147483647},
      {"-2147483649", -2147483649.0, -2147483647 - 1},
      {"+3000000000", 3000000000.0, 2147483647},
      {"4294967296", 4294967296.0, 2147483647},
      {"4294967297", 4294967297.0, 2147483647},
      {"9999999999", 9999999999.0, 2147483647},
      {"3000000000.5", 3000000000.5, 2147483647},
      {"-3000000000.25", -3000000000.25, -2147483647 - 1},
      {"340282346638528859811704183484516925440.0", 3.4028234663852886e38, 2147483647},
      {"99999999999999999999", 1e20, 2147483647},
      {"1" + std::string(400, '0'), 1.7976931348623157e308, 2147483647},  // beyond every double
  };
  for (const Case& c : cases) {
    MemoryStream stream(c.input + " 7");
    PdfTokenizer t(&stream);
    ASSERT_EQ(t.NextToken(), kPdfTokenNumber) << c.input;
    EXPECT_TRUE(t.IsOutOfRange()) << c.input;
    EXPECT_EQ(t.IsReal(), 1) << c.input;
    EXPECT_EQ(t.RealValue(), c.value) << c.input;
    EXPECT_EQ(t.IntValue(), c.clamped) << c.input;
    EXPECT_EQ(pdftest::Show(t.Text()), c.input);
    // The mark belongs to that token only.
    ASSERT_EQ(t.NextToken(), kPdfTokenNumber);
    EXPECT_FALSE(t.IsOutOfRange());
    EXPECT_EQ(t.IntValue(), 7);
  }
}

TEST(Tokenizer, WithoutStreamEveryTokenIsTheEnd) {
  PdfTokenizer t(nullptr);
  EXPECT_EQ(t.NextToken(), kPdfTokenEnd);
  EXPECT_EQ(t.NextToken(), kPdfTokenEnd);
}

TEST(Tokenizer, LeavesTheStreamOnTheByteThatEndedTheToken) {
  MemoryStream stream("/Name(x) 12 stream\r\nDATA");
  PdfTokenizer t(&stream);
  ASSERT_EQ(t.NextToken(), kPdfTokenName);
  EXPECT_EQ(stream.GetChar(), '(');
  stream.UngetChar('(');
  ASSERT_EQ(t.NextToken(), kPdfTokenString);
  ASSERT_EQ(t.NextToken(), kPdfTokenNumber);
  ASSERT_EQ(t.NextToken(), kPdfTokenKeyword);
  EXPECT_EQ(pdftest::Show(t.Text()), "stream");
  EXPECT_EQ(stream.GetChar(), '\r');  // the byte after the keyword is pushed back
}

TEST(Tokenizer, SetStreamMovesToTheNextStream) {
  MemoryStream a("1 2");
  MemoryStream b("/x");
  PdfTokenizer t(&a);
  EXPECT_EQ(t.NextToken(), kPdfTokenNumber);
  t.SetStream(&b);
  EXPECT_EQ(t.NextToken(), kPdfTokenName);
  EXPECT_EQ(t.NextToken(), kPdfTokenEnd);
}

TEST(Tokenizer, LongTokensGrowAndKeepEveryUnit) {
  std::string name = "/" + std::string(20000, 'n');
  std::string hex = "<" + std::string(30000, 'A') + ">";
  MemoryStream stream(name + " " + hex);
  PdfTokenizer t(&stream);
  ASSERT_EQ(t.NextToken(), kPdfTokenName);
  EXPECT_EQ(t.Text().CharCount(), 20001);
  ASSERT_EQ(t.NextToken(), kPdfTokenString);
  EXPECT_EQ(t.Text().CharCount(), 15000);
  EXPECT_EQ(t.Text()[14999], 0xAA);
  EXPECT_EQ(t.Text()[15000], 0);
}

TEST(Tokenizer, TokenTextIsBoundedByWhatTheStreamCanHold) {
  // A stream that reports a size of 10 bytes (as a decoder reports its encoded
  // size) but delivers far more: the token is read to its end and cut.
  std::string big = "(" + std::string(200000, 'x') + ") /after";
  MemoryStream stream(big);
  stream.ReportSize(10);
  PdfTokenizer t(&stream);
  ASSERT_EQ(t.NextToken(), kPdfTokenString);
  EXPECT_EQ(t.Text().CharCount(), PdfTokenizer::kMinTextLimit);
  ASSERT_EQ(t.NextToken(), kPdfTokenName);
  EXPECT_EQ(pdftest::Show(t.Text()), "/after");
}

}  // namespace
