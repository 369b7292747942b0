/*
 * Checks the codec that turns each 16-bit unit of a String into four symbols of a 32-symbol
 * alphabet, and back. Units and Make carry test text between std::u16string and String by length,
 * so zero units inside the text survive. Encoding and decoding replace the content of the String
 * they are given and return -1 on success. The digit routines are also tested alone, and damaged
 * input must still decode with the success result.
 */
#include "foundation/registry_codec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::u16string Units(const String& s) { return std::u16string(s.Text(), s.CharCount()); }

// SetLength counts the terminator, hence the extra unit and the zero stored last.
String Make(const std::u16string& units) {
  String s;
  EXPECT_TRUE(s.SetLength(static_cast<std::int32_t>(units.size()) + 1));
  for (size_t i = 0; i < units.size(); ++i) s.Data()[i] = units[i];
  s.Data()[units.size()] = 0;
  return s;
}

// Looser than the real alphabet: this accepts 36 characters while the codec uses 32. The exact
// count is checked in the test that encodes every unit.
bool IsSymbol(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

TEST(RegistryCodec, RoundTrips) {
  // Starts at 14 units and grows by 22 a pass to exactly 300; the file name then makes 308, which
  // encode to 1232 symbols.
  std::u16string longPath = u"\\My Documents\\";
  while (longPath.size() < 300) longPath += u"very long folder name\\";
  longPath += u"file.pdf";
  struct Case {
    const char* name;
    std::u16string text;
  } cases[] = {
      {"empty", u""},
      {"plain", u"Default zoom"},
      {"number", u"125"},
      {"long path", longPath},
      {"accented", u"R\u00e9sum\u00e9 \u00fcber \u00e6\u00f8\u00e5.pdf"},
      {"cyrillic", u"\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442"},
      {"cjk", u"\u6587\u66f8\u30d5\u30a1\u30a4\u30eb"},
      {"surrogate pair", u"\U0001F4C4 notes"},
      {"extremes", std::u16string(u"\xffff\x0001\x5a3c\xa5c3", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    String s = Make(c.text);
    EXPECT_EQ(EncodeRegistryText(s), -1);
    EXPECT_EQ(s.CharCount(), static_cast<std::int32_t>(c.text.size() * 4));
    for (std::int32_t i = 0; i < s.CharCount(); ++i) ASSERT_TRUE(IsSymbol(s[i])) << i;
    EXPECT_EQ(s.Text()[s.CharCount()], 0);
    EXPECT_EQ(DecodeRegistryText(s), -1);
    EXPECT_EQ(Units(s), c.text);
  }
}

TEST(RegistryCodec, EveryUnitRoundTripsAndLeadsWithDigitZeroOrOne) {
  std::u16string all;
  // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the loop
  // would never end.
  for (std::uint32_t u = 1; u <= 0xFFFF; ++u) all += static_cast<char16_t>(u);
  all += u'\0';  // a zero unit inside the text too
  all += u'x';
  String s = Make(all);
  ASSERT_EQ(EncodeRegistryText(s), -1);
  ASSERT_EQ(s.CharCount(), static_cast<std::int32_t>(all.size() * 4));
  std::set<char16_t> leads, symbols;
  for (std::int32_t i = 0; i < s.CharCount(); ++i) {
    symbols.insert(s[i]);
    // 65535 is 1, 31, 31, 31 in base 32, so the first of the four digits cannot exceed 1.
    if (i % 4 == 0) leads.insert(s[i]);
  }
  EXPECT_EQ(symbols.size(), 32u);  // the whole alphabet is used
  EXPECT_EQ(leads.size(), 2u);     // the symbols of digits 0 and 1 only
  char16_t zero, one;
  NumberToSymbols(&zero, 0, 1);
  NumberToSymbols(&one, 1, 1);
  EXPECT_EQ(leads, (std::set<char16_t>{zero, one}));
  ASSERT_EQ(DecodeRegistryText(s), -1);
  EXPECT_EQ(Units(s), all);
}

TEST(RegistryCodec, NumbersAndSymbols) {
  char16_t out[5] = {};
  std::uint32_t v;
  for (std::uint32_t value : {0u, 1u, 31u, 32u, 1000u, 32767u, 65535u, 1048575u}) {
    NumberToSymbols(out, value, 4);
    SymbolsToNumber(out, &v, 4);
    EXPECT_EQ(v, value);
  }
  // Too large for the digits: the leading digit becomes the last symbol.
  char16_t last;
  // 31 is the largest digit. 40 would need the digits 1 and 8, so in a single place it saturates
  // to the symbol of 31.
  NumberToSymbols(&last, 31, 1);
  NumberToSymbols(out, 40, 1);
  EXPECT_EQ(out[0], last);
  NumberToSymbols(out, 32u * 32 * 32 * 32, 4);
  EXPECT_EQ(out[0], last);
}

TEST(RegistryCodec, DamagedInputDecodesWithoutError) {
  String plain(u"Ab", -1, 0);
  String enc(plain);
  ASSERT_EQ(EncodeRegistryText(enc), -1);
  std::u16string symbols = Units(enc);
  // Symbols outside the alphabet (a lower-case letter, punctuation) read as digit 0.
  char16_t zero;
  NumberToSymbols(&zero, 0, 1);
  struct Case {
    const char* name;
    char16_t replacement;
  } cases[] = {{"lower case", u'k'}, {"punctuation", u'-'}, {"non-Latin", u'\u0416'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string bad = symbols, same = symbols;
    // Index 5 lies in the second group of four, so the first unit must still decode to A.
    bad[5] = c.replacement;
    same[5] = zero;
    String a = Make(bad), b = Make(same);
    EXPECT_EQ(DecodeRegistryText(a), -1);
    EXPECT_EQ(DecodeRegistryText(b), -1);
    EXPECT_EQ(Units(a), Units(b));
    EXPECT_EQ(a[0], u'A');
  }
  // A trailing incomplete group is dropped, never read past.
  for (size_t cut = 1; cut <= 3; ++cut) {
    // Eight symbols less one to three leave one whole group, hence just the A.
    String t = Make(symbols.substr(0, symbols.size() - cut));
    EXPECT_EQ(DecodeRegistryText(t), -1);
    EXPECT_EQ(Units(t), u"A");
  }
  String shortText(u"K7", -1, 0);
  EXPECT_EQ(DecodeRegistryText(shortText), -1);
  EXPECT_TRUE(shortText.IsEmpty());
}

TEST(RegistryCodec, ConstantStringsAreReplacedNotWritten) {
  static const char16_t literal[] = u"Show Splash";
  // Encoding needs four times the room, so the String has to move to storage of its own; writing
  // through the borrowed pointer would hit a constant array.
  String borrowed(String::kBorrow, literal);
  ASSERT_EQ(EncodeRegistryText(borrowed), -1);
  EXPECT_EQ(std::u16string(literal), u"Show Splash");
  ASSERT_EQ(DecodeRegistryText(borrowed), -1);
  EXPECT_EQ(Units(borrowed), u"Show Splash");
}

}  // namespace
