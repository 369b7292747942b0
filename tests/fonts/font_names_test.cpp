/*
 * Pins the text of the shared name constants and checks what the name functions read out of a font
 * description. Both tests run over tables. The first compares each constant with its expected
 * spelling and checks its stored hash; the second passes each description to the weight function
 * and to the five style functions. The style functions look at the same text independently, so one
 * name can have a weight and several styles at once.
 */
#include "fonts/font_names.h"

#include <gtest/gtest.h>

#include "foundation/setting_names.h"
#include "tests/fonts/font_oracle.h"

namespace {

using fontoracle::Text;

TEST(FontNames, Spellings) {
  struct Case {
    const String* name;
    const char* text;
  };
  const Case cases[] = {
      {&kFontEngineTrueType, "TrueType"},
      {&kFontEngineType1, "Type1"},
      {&kFontEngineType3, "Type3"},
      {&kFontSourceStandard, "Standard"},
      {&kFontSourcePdf, "PDF"},
      {&kFontSourcePlain, "Plain"},
      {&kEncodingStandard, "StandartEncoding"},
      {&kEncodingMacRoman, "MacRomanEncoding"},
      {&kEncodingWinAnsi, "WinAnsiEncoding"},
      {&kEncodingPdfDoc, "PDFDocEncoding"},
      {&kStyleItalic, "italic"},
      {&kStyleOblique, "oblique"},
      {&kStyleUnderline, "underline"},
      {&kStyleStrikeout, "strikeout"},
      {&kStyleSerif, "serif"},
      {&kStyleMonospace, "monospace"},
      {&kWeightThin, "thin"},
      {&kWeightExtraLight, "extralight"},
      {&kWeightUltraLight, "ultralight"},
      {&kWeightLight, "light"},
      {&kWeightMedium, "medium"},
      {&kWeightSemiBold, "semibold"},
      {&kWeightDemiBold, "demibold"},
      {&kWeightBold, "bold"},
      {&kWeightExtraBold, "extrabold"},
      {&kWeightUltraBold, "ultrabold"},
      {&kWeightHeavy, "heavy"},
      {&kWeightBlack, "black"},
      // The "FontSystem" keys the font subsystem uses.
      {&KeySubstTTWithT1, "SubstTTWithT1"},
      {&KeyCacheGlyphs, "CacheGlyphs"},
      {&KeyUseTTCache, "UseTTCache"},
      {&KeyAASize, "AASize"},
      {&KeyAAType, "AAType"},
      {&KeyDirToPlaceEmbeddedTT, "DirToPlaceEmbeddedTT"},
      {&KeyStrictTTSubst, "StrictTTSubst"},
      {&KeyCalculateTTExactWidth, "CalculateTTExactWidth"},
      {&KeyLogFont, "LogFont"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.name), c.text);
    EXPECT_TRUE(c.name->IsConstant()) << c.text;
    // The stored hash must equal the one computed from the text. Otherwise a map searched with a
    // constant could miss an entry stored under an equal string built at run time.
    EXPECT_EQ(c.name->Hash(), String::HashOf(c.name->Text())) << c.text;
  }
}

// The weight is the first word found, in a fixed order, so words that hold
// other words ("extralight", "semibold", "blackoblique") weigh what they say.
TEST(FontNames, WeightAndStyleOfADescription) {
  struct Case {
    const char16_t* name;
    // 400 is the answer when no weight word is found, which includes the empty name.
    int weight;
    bool italic, underline, strikeout, serif, monospace;
  };
  // Words are found anywhere in the text, with no separator needed: "arialstrikeoutbold" gives
  // strikeout and 700. In "helvetica-blackoblique" the word "black" gives 900 and "oblique" counts
  // as italic. Capitals do not match, so a mixed-case name has to be lowered before these
  // functions can see its styles.
  const Case cases[] = {
      {u"arial,bold,italic", 700, true, false, false, false, false},
      {u"helvetica-blackoblique", 900, true, false, false, false, false},
      {u"times new roman", 400, false, false, false, false, false},
      {u"", 400, false, false, false, false, false},
      {u"foo-thin", 100, false, false, false, false, false},
      {u"foo-extralight", 200, false, false, false, false, false},
      {u"foo-ultralight", 200, false, false, false, false, false},
      {u"foo-light", 300, false, false, false, false, false},
      {u"foo-medium", 500, false, false, false, false, false},
      {u"foo-semibold", 600, false, false, false, false, false},
      {u"foo-demibold", 600, false, false, false, false, false},
      {u"foo-extrabold", 800, false, false, false, false, false},
      {u"foo-ultrabold", 800, false, false, false, false, false},
      {u"foo-heavy", 900, false, false, false, false, false},
      {u"foo-black", 900, false, false, false, false, false},
      {u"foo-bold", 700, false, false, false, false, false},
      {u"thin-bold", 100, false, false, false, false, false},   // the first test wins
      {u"bold-light", 300, false, false, false, false, false},  // "light" is tried before "bold"
      {u"Arial-Bold", 400, false, false, false, false, false},  // case matters
      {u"Arial-Italic", 400, false, false, false, false, false},
      {u"courier,monospace,underline", 400, false, true, false, false, true},
      {u"helvetica-serif", 400, false, false, false, true, false},
      {u"dejavu sans-serif", 400, false, false, false, true, false},
      {u"arialstrikeoutbold", 700, false, false, true, false, false},
      {u"helvetica-bold-serif-italic", 700, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    String name(c.name, -1, 0);
    SCOPED_TRACE(Text(name));
    EXPECT_EQ(FontNameWeight(name), c.weight);
    // The style functions answer exactly -1 for yes and 0 for no, so the table's bool is converted
    // before comparing; a plain true would be 1 and fail.
    EXPECT_EQ(FontNameIsItalic(name), c.italic ? -1 : 0);
    EXPECT_EQ(FontNameIsUnderline(name), c.underline ? -1 : 0);
    EXPECT_EQ(FontNameIsStrikeOut(name), c.strikeout ? -1 : 0);
    EXPECT_EQ(FontNameIsSerif(name), c.serif ? -1 : 0);
    EXPECT_EQ(FontNameIsMonospace(name), c.monospace ? -1 : 0);
  }
}

}  // namespace
