// The glyph-name constants and the CFF standard strings: their form, their
// order, and their texts against fontTools' lists; the Unicode values of the
// glyph-name map against the Adobe Glyph List.
#include "fonts/glyph_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fonts/cff_standard_strings.h"
#include "fonts/glyph_unicode_map.h"
#include "tests/fonts/font_oracle.h"

namespace {

using fontoracle::Text;

std::vector<std::string> GlyphTexts(int from, int to) {
  std::vector<std::string> texts;
  for (int i = from; i < to; ++i) texts.push_back(Text(GlyphNameConstant(i)));
  return texts;
}

// Runs of the list: the standard Latin set, then Latin Extended-A, then K.
constexpr int kLatinCount = 229;
constexpr int kExtendedCount = 97;

TEST(GlyphNames, EveryConstantHasTheConstantForm) {
  ASSERT_EQ(kGlyphNameCount, 327);
  ASSERT_EQ(kLatinCount + kExtendedCount + 1, kGlyphNameCount);
  for (int i = 0; i < kGlyphNameCount; ++i) {
    const String* name = GlyphNameConstant(i);
    ASSERT_NE(name, nullptr) << i;
    SCOPED_TRACE(Text(name));
    EXPECT_EQ((*name)[0], u'/');
    EXPECT_GE(name->CharCount(), 2);
    EXPECT_EQ(name->Length(), name->CharCount() + 1);
    EXPECT_EQ(name->Capacity(), name->Length());
    EXPECT_TRUE(name->IsConstant());
    EXPECT_EQ(name->Hash(), String::HashOf(name->Text()));
  }
  EXPECT_EQ(GlyphNameConstant(-1), nullptr);
  EXPECT_EQ(GlyphNameConstant(kGlyphNameCount), nullptr);
}

TEST(GlyphNames, SpellingsAndLengths) {
  struct Case {
    const String* constant;
    const char* text;
  };
  const Case cases[] = {
      {&kGlyph_A, "/A"},
      {&kGlyph_K, "/K"},
      {&kGlyph_space, "/space"},
      {&kGlyph_Lslash, "/Lslash"},
      {&kGlyph_Lstroke, "/Lstroke"},
      {&kGlyph_Dstroke, "/Dstroke"},
      {&kGlyph_Tstroke, "/Tstroke"},
      {&kGlyph_IJ, "/IJ"},
      {&kGlyph_lcedilla, "/lcedilla"},
      {&kGlyph_Euro, "/Euro"},
      {&kGlyph_rcaron, "/rcaron"},
      {&kGlyph_zacute, "/zacute"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.constant), c.text);
    EXPECT_EQ(c.constant->Length(), int(std::string(c.text).size()) + 1) << c.text;
  }
  EXPECT_EQ(kGlyph_A.Length(), 3);
  EXPECT_EQ(GlyphNameConstant(kGlyphIndex_K), &kGlyph_K);
  EXPECT_EQ(GlyphNameConstant(kGlyphIndex_A), &kGlyph_A);
}

TEST(GlyphNames, NoTwoConstantsShareATextOrAnObject) {
  std::set<std::string> texts;
  std::set<const String*> objects;
  for (int i = 0; i < kGlyphNameCount; ++i) {
    EXPECT_TRUE(texts.insert(Text(GlyphNameConstant(i))).second) << Text(GlyphNameConstant(i));
    EXPECT_TRUE(objects.insert(GlyphNameConstant(i)).second);
  }
  EXPECT_EQ(StringEquals(kGlyph_Lslash, kGlyph_Lstroke), 0);
}

TEST(GlyphNames, FirstRunIsInUnitOrderAndSecondInCodePointOrder) {
  const std::vector<std::string> latin = GlyphTexts(0, kLatinCount);
  EXPECT_TRUE(std::is_sorted(latin.begin(), latin.end()));  // capitals before small letters
  for (int i = kLatinCount + 1; i < kLatinCount + kExtendedCount; ++i) {
    EXPECT_LT(GlyphNameUnicode(i - 1), GlyphNameUnicode(i)) << Text(GlyphNameConstant(i));
  }
  EXPECT_EQ(GlyphNameConstant(kLatinCount), &kGlyph_Amacron);
  EXPECT_EQ(GlyphNameUnicode(kLatinCount), 0x100);
}

// The first run is the standard Latin set: the CFF standard strings of SIDs 1
// to 228, without K (the shared constant), with Euro and rcaron.
TEST(GlyphNames, FirstRunMatchesTheCffLatinSet) {
  REQUIRE_FONT_ORACLE(o);
  std::set<std::string> expected;
  for (int sid = 1; sid <= 228; ++sid) expected.insert("/" + o.cffStrings[sid]);
  expected.erase("/K");
  expected.insert("/Euro");
  expected.insert("/rcaron");
  const std::vector<std::string> latin = GlyphTexts(0, kLatinCount);
  EXPECT_EQ(std::set<std::string>(latin.begin(), latin.end()), expected);
}

// Every value the map gives agrees with the Adobe Glyph List, except the four
// names that map to a near Latin character and the names spelled this
// system's own way, which the glyph list does not have.
TEST(GlyphNames, UnicodeValuesAgreeWithTheAdobeGlyphList) {
  REQUIRE_FONT_ORACLE(o);
  struct Exception {
    const char* name;
    unsigned ours;
    unsigned agl;  // 0: not in the glyph list
  };
  const Exception exceptions[] = {
      {"bullet", 0x00B7, 0x2022}, {"fraction", 0x002F, 0x2044}, {"minus", 0x002D, 0x2212},
      {"ring", 0x00B0, 0x02DA},   {"Dstroke", 0x0110, 0},       {"dstroke", 0x0111, 0},
      {"Lstroke", 0x0141, 0},     {"lstroke", 0x0142, 0},       {"Tstroke", 0x0166, 0},
      {"tstroke", 0x0167, 0},
  };
  std::set<std::string> seen;
  for (int i = 0; i < kGlyphNameCount; ++i) {
    const std::string name = Text(GlyphNameConstant(i)).substr(1);
    const unsigned ours = GlyphNameUnicode(i);
    EXPECT_EQ(GlobalGlyphUnicodeMap.Lookup(*GlyphNameConstant(i)), ours) << name;
    auto agl = o.aglToUnicode.find(name);
    const Exception* exception = nullptr;
    for (const Exception& e : exceptions) {
      if (name == e.name) exception = &e;
    }
    if (exception != nullptr) {
      seen.insert(name);
      EXPECT_EQ(ours, exception->ours) << name;
      if (exception->agl == 0) {
        EXPECT_EQ(agl, o.aglToUnicode.end()) << name << " is in the glyph list after all";
      } else {
        ASSERT_NE(agl, o.aglToUnicode.end()) << name;
        EXPECT_EQ(agl->second, exception->agl) << name;
      }
      continue;
    }
    ASSERT_NE(agl, o.aglToUnicode.end()) << name << " is not in the glyph list";
    EXPECT_EQ(ours, agl->second) << name;
  }
  EXPECT_EQ(seen.size(), std::size(exceptions));
  // The names spelled this system's way share their letters with the list's.
  EXPECT_EQ(o.aglToUnicode.at("Dcroat"), 0x0110u);
  EXPECT_EQ(o.aglToUnicode.at("Lslash"), 0x0141u);
  EXPECT_EQ(o.aglToUnicode.at("Tbar"), 0x0166u);
}

// ---- CFF standard strings ----

TEST(CffStandardStrings, MatchFontToolsListInSidOrder) {
  REQUIRE_FONT_ORACLE(o);
  ASSERT_EQ(kCffStandardStringCount, 391);
  for (int sid = 0; sid < kCffStandardStringCount; ++sid) {
    EXPECT_EQ(Text(CffStandardStringConstant(sid)), "/" + o.cffStrings[sid]) << "SID " << sid;
  }
}

TEST(CffStandardStrings, ConstantFormAndLookupBySid) {
  struct Case {
    int sid;
    const char* text;  // nullptr: no constant
  };
  const Case cases[] = {{0, "/.notdef"},  {1, "/space"},     {34, "/A"},         {101, "/florin"},
                        {228, "/zcaron"}, {379, "/001.000"}, {390, "/Semibold"}, {-1, nullptr},
                        {391, nullptr},   {65535, nullptr}};
  for (const Case& c : cases) {
    const String* s = CffStandardStringConstant(c.sid);
    if (c.text == nullptr) {
      EXPECT_EQ(s, nullptr) << c.sid;
      continue;
    }
    ASSERT_NE(s, nullptr) << c.sid;
    EXPECT_EQ(Text(s), c.text);
  }
  std::set<std::string> texts;
  for (int sid = 0; sid < kCffStandardStringCount; ++sid) {
    const String* s = CffStandardStringConstant(sid);
    EXPECT_TRUE(s->IsConstant());
    EXPECT_EQ(s->Length(), s->CharCount() + 1);
    EXPECT_EQ(s->Hash(), String::HashOf(s->Text()));
    EXPECT_TRUE(texts.insert(Text(s)).second) << Text(s);
  }
}

TEST(CffStandardStrings, AreSeparateObjectsFromTheGlyphNames) {
  const String* a = CffStandardStringConstant(34);
  EXPECT_NE(a, &kGlyph_A);
  EXPECT_EQ(StringEquals(*a, kGlyph_A), 1);
  // A font whose charset names SID 34 shows the glyph "/A".
  EXPECT_EQ(GlobalGlyphUnicodeMap.Lookup(*a), u'A');
}

}  // namespace
