// The built-in encodings: every code of the four tables against independent
// sources (fontTools' standard encoding; the cp1252 and mac_roman codecs and
// the PDFDoc code points turned into glyph names through the Adobe Glyph
// List), with the codes where this system's tables differ listed one by one.
#include "fonts/glyph_name_table.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "fonts/font_names.h"
#include "fonts/glyph_names.h"
#include "fonts/glyph_unicode_map.h"
#include "foundation/allocator.h"
#include "tests/fonts/font_oracle.h"

namespace {

using fontoracle::Text;

struct Override {
  int code;
  const char* name;  // "" for no glyph
};

// Expected names from code points through the glyph list for new fonts;
// controls, undefined codes and code points the list does not name give "".
std::string NameOfCodePoint(const fontoracle::Oracle& o, int cp) {
  // The first condition catches a negative code point too, before the cast to unsigned below would
  // turn it into a huge key.
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return "";
  auto it = o.unicodeToAgl.find(unsigned(cp));
  // The names in the tables start with '/', those of the glyph list do not: 0x41 gives "/A".
  return it != o.unicodeToAgl.end() ? "/" + it->second : "";
}

// Compares slot by slot. An empty slot is a null String pointer, which Text shows as "", the value
// that expected has for a code without a glyph.
void ExpectTable(const GlyphNameTable& table, const std::string (&expected)[256],
                 const char* label) {
  ASSERT_EQ(table.Count(), 256);
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(Text(table.NameAt(code)), expected[code]) << label << " code " << code;
  }
}

void Apply(std::string (&expected)[256], std::initializer_list<Override> overrides) {
  for (const Override& o : overrides) expected[o.code] = o.name;
}

TEST(BuiltInEncodings, StandardMatchesFontTools) {
  REQUIRE_FONT_ORACLE(o);
  std::string expected[256];
  for (int code = 0; code < 256; ++code) {
    const std::string& name = o.standardEncoding[code];
    expected[code] = name == ".notdef" ? "" : "/" + name;
  }
  ExpectTable(StandardEncodingTable, expected, "StandartEncoding");
}

TEST(BuiltInEncodings, WinAnsiMatchesCp1252) {
  REQUIRE_FONT_ORACLE(o);
  std::string expected[256];
  for (int code = 0; code < 256; ++code) expected[code] = NameOfCodePoint(o, o.cp1252[code]);
  // cp1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined. Only 0x9D gets a glyph here; the
  // other four keep the "" they already have.
  Apply(expected, {
                      {0x7F, ""},         // DEL
                      {0x9D, "/bullet"},  // undefined in cp1252; shown as a bullet here
                      {0xA0, "/space"},   // no-break space
                      {0xAD, "/hyphen"},  // soft hyphen
                  });
  ExpectTable(WinAnsiEncodingTable, expected, "WinAnsiEncoding");
}

TEST(BuiltInEncodings, MacRomanMatchesMacRomanCodecWithoutTheSymbols) {
  REQUIRE_FONT_ORACLE(o);
  std::string expected[256];
  for (int code = 0; code < 256; ++code) expected[code] = NameOfCodePoint(o, o.macRoman[code]);
  // The codec has a character at each of the emptied codes. Where the glyph list names it, as it
  // does infinity at 0xB0, the name has to be taken out by hand.
  Apply(expected, {
                      {0xCA, "/space"},     // no-break space
                      {0xDB, "/currency"},  // the codec has the later Euro
                      // The mathematical and Apple symbols the font encoding leaves out.
                      {0xAD, ""},
                      {0xB0, ""},
                      {0xB2, ""},
                      {0xB3, ""},
                      {0xB6, ""},
                      {0xB7, ""},
                      {0xB8, ""},
                      {0xB9, ""},
                      {0xBA, ""},
                      {0xBD, ""},
                      {0xC3, ""},
                      {0xC5, ""},
                      {0xC6, ""},
                      {0xD7, ""},
                      {0xF0, ""},
                  });
  ExpectTable(MacRomanEncodingTable, expected, "MacRomanEncoding");
}

TEST(BuiltInEncodings, PdfDocMatchesItsCodePoints) {
  REQUIRE_FONT_ORACLE(o);
  int cp[256];
  // Starts with each code as its own code point. The lines below then replace those where
  // PDFDocEncoding differs from Latin-1, with -1 for a code that has no character.
  for (int code = 0; code < 256; ++code) cp[code] = code;  // ASCII and Latin-1
  const int special[] = {                                  // 0x18 to 0x1F
                         0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC,
                         // 0x80 to 0x9E
                         0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039,
                         0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A,
                         0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160, 0x0178, 0x017D, 0x0131,
                         0x0142, 0x0153, 0x0161, 0x017E};
  // The first 8 entries of special go to 0x18 to 0x1F and the next 31 to 0x80 to 0x9E: special[8],
  // 0x2022, lands at 0x80 and special[38], 0x017E, at 0x9E.
  for (int i = 0; i < 8; ++i) cp[0x18 + i] = special[i];
  for (int i = 0; i < 31; ++i) cp[0x80 + i] = special[8 + i];
  cp[0x9F] = -1;
  cp[0xA0] = 0x20AC;
  cp[0xAD] = -1;
  std::string expected[256];
  for (int code = 0; code < 256; ++code) {
    const bool special = (code >= 0x18 && code < 0x20) || (code >= 0x80 && code < 0xA0);
    // This check has to come before the special branch: 0x9F lies in the special range but holds
    // -1, and at() would throw for it.
    if (cp[code] < 0) {
      expected[code] = "";
    } else if (special) {
      // at() throws when the list has no name for the code point, so a gap in the oracle fails the
      // test instead of quietly expecting an empty slot.
      expected[code] = "/" + o.unicodeToAgl.at(unsigned(cp[code]));
    } else {
      expected[code] = NameOfCodePoint(o, cp[code]);
    }
  }
  ExpectTable(PdfDocEncodingTable, expected, "PDFDocEncoding");
}

// The names are written down here, so this test does not lean on the oracle. The codes are
// decimal: 219 is 0xDB. At 39 and 96 the standard table has the curly quotes, while the other
// three have the straight quote and the grave accent.
TEST(BuiltInEncodings, CodesWorthCheckingByHand) {
  struct Case {
    const GlyphNameTable* table;
    int code;
    const char* name;  // "" for none
  };
  const Case cases[] = {
      {&StandardEncodingTable, 39, "/quoteright"},
      {&StandardEncodingTable, 96, "/quoteleft"},
      {&MacRomanEncodingTable, 39, "/quotesingle"},
      {&MacRomanEncodingTable, 96, "/grave"},
      {&WinAnsiEncodingTable, 39, "/quotesingle"},
      {&WinAnsiEncodingTable, 96, "/grave"},
      {&PdfDocEncodingTable, 39, "/quotesingle"},
      {&PdfDocEncodingTable, 96, "/grave"},
      {&MacRomanEncodingTable, 193, "/exclamdown"},
      {&MacRomanEncodingTable, 202, "/space"},
      {&WinAnsiEncodingTable, 128, "/Euro"},
      {&WinAnsiEncodingTable, 157, "/bullet"},
      {&WinAnsiEncodingTable, 127, ""},
      {&WinAnsiEncodingTable, 129, ""},
      {&WinAnsiEncodingTable, 141, ""},
      {&WinAnsiEncodingTable, 143, ""},
      {&WinAnsiEncodingTable, 144, ""},
      {&WinAnsiEncodingTable, 160, "/space"},
      {&WinAnsiEncodingTable, 173, "/hyphen"},
      {&PdfDocEncodingTable, 160, "/Euro"},
      {&PdfDocEncodingTable, 24, "/breve"},
      {&PdfDocEncodingTable, 31, "/tilde"},
      {&PdfDocEncodingTable, 23, ""},
      {&StandardEncodingTable, 24, ""},
      {&StandardEncodingTable, 75, "/K"},
      {&PdfDocEncodingTable, 173, ""},
      {&MacRomanEncodingTable, 240, ""},
      {&MacRomanEncodingTable, 219, "/currency"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.table->NameAt(c.code)), c.name) << "code " << c.code;
  }
}

// Slots hold copies of the glyph-name constants, never the constants; every
// name of the four tables is one the glyph-name map knows.
TEST(BuiltInEncodings, SlotsAreCopiesOfKnownGlyphNames) {
  const GlyphNameTable* tables[] = {&StandardEncodingTable, &MacRomanEncodingTable,
                                    &WinAnsiEncodingTable, &PdfDocEncodingTable};
  const GlyphNameTable::Kind kinds[] = {
      GlyphNameTable::kStandardEncoding, GlyphNameTable::kMacRomanEncoding,
      GlyphNameTable::kWinAnsiEncoding, GlyphNameTable::kPdfDocEncoding};
  // Counts the filled slots, because the loop skips empty ones and would otherwise pass on four
  // empty tables. By the end more than 596 names must have been seen.
  int named = 0;
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(tables[t]->BuiltInKind(), kinds[t]);
    for (int code = 0; code < 256; ++code) {
      const String* name = tables[t]->NameAt(code);
      if (name == nullptr) continue;
      ++named;
      EXPECT_FALSE(name->IsConstant());
      const int glyph = BuiltInEncodingGlyph(kinds[t], code);
      ASSERT_GE(glyph, 0);
      EXPECT_NE(name, GlyphNameConstant(glyph));
      EXPECT_EQ(StringEquals(*name, *GlyphNameConstant(glyph)), 1);
      EXPECT_NE(GlobalGlyphUnicodeMap.Lookup(*name), 0) << Text(name);
    }
  }
  EXPECT_GT(named, 4 * 149);
}

// The whole text has to match: another case, a leading '/', an ending space or a mere beginning of
// the name gives nullptr, and so does the empty name.
TEST(FindBuiltInEncoding, ByExactName) {
  struct Case {
    const char16_t* name;
    const GlyphNameTable* table;
  };
  const Case cases[] = {
      {u"WinAnsiEncoding", &WinAnsiEncodingTable},
      {u"StandartEncoding", &StandardEncodingTable},
      {u"MacRomanEncoding", &MacRomanEncodingTable},
      {u"PDFDocEncoding", &PdfDocEncodingTable},
      {u"StandardEncoding", nullptr},  // the PDF name, not the system's
      {u"/WinAnsiEncoding", nullptr},
      {u"winansiencoding", nullptr},
      {u"WinAnsiEncoding ", nullptr},
      {u"WinAnsi", nullptr},
      {u"PdfDocEncoding", nullptr},
      {u"", nullptr},
  };
  for (const Case& c : cases) {
    String owned(c.name, -1, 0);  // an ordinary String, not the constant
    EXPECT_EQ(FindBuiltInEncoding(owned), c.table) << Text(owned);
  }
  EXPECT_EQ(FindBuiltInEncoding(kEncodingStandard), &StandardEncodingTable);
  EXPECT_EQ(Text(kEncodingStandard), "StandartEncoding");
}

TEST(GlyphNameTable, EmptyCopyAddAndSet) {
  GlyphNameTable table;
  // Count tells the slots in use, not the names: a new table has all 256 in use, each of them
  // empty.
  EXPECT_EQ(table.Count(), 256);
  EXPECT_EQ(table.Capacity(), 256);
  EXPECT_EQ(table.BuiltInKind(), GlyphNameTable::kNotBuiltIn);
  for (int code = 0; code < 256; ++code) EXPECT_EQ(table.NameAt(code), nullptr);

  // Set stores a copy and hands back what the slot held, which is then the caller's to delete. A
  // slot that was empty gives nullptr.
  String* old = table.Set(&kGlyph_bullet, 65);
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(Text(table.NameAt(65)), "/bullet");
  old = table.Set(&kGlyph_A, 65);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(Text(old), "/bullet");
  delete old;
  // Setting nullptr empties the slot and still hands back the old name.
  old = table.Set(nullptr, 65);
  EXPECT_EQ(Text(old), "/A");
  delete old;
  EXPECT_EQ(table.NameAt(65), nullptr);

  // Codes outside the slots change nothing.
  for (int code : {-1, 256, 1000}) {
    EXPECT_EQ(table.Set(&kGlyph_A, code), nullptr);
    EXPECT_EQ(table.NameAt(code), nullptr);
  }
  // All 256 slots are in use: nothing more can be added until the table is emptied.
  EXPECT_EQ(table.Add(&kGlyph_A), 0);
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.Add(&kGlyph_A), -1);
  // A null name takes a slot as well, so the count goes to 2 with only one name. That way a code
  // without a glyph still keeps its place.
  EXPECT_EQ(table.Add(nullptr), -1);
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(Text(table.NameAt(0)), "/A");
  EXPECT_EQ(table.NameAt(1), nullptr);
  EXPECT_EQ(table.NameAt(2), nullptr);

  // A copy takes over the names but not the kind. Its Strings are its own, so changing or deleting
  // a name in one table does not touch the other.
  GlyphNameTable copy(WinAnsiEncodingTable);
  EXPECT_EQ(copy.BuiltInKind(), GlyphNameTable::kNotBuiltIn);
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(Text(copy.NameAt(code)), Text(WinAnsiEncodingTable.NameAt(code)));
    if (copy.NameAt(code) != nullptr) {
      EXPECT_NE(copy.NameAt(code), WinAnsiEncodingTable.NameAt(code));
    }
  }
}

// A copy that cannot be made leaves its slot empty; later codes keep their places.
TEST(GlyphNameTable, ShortMemoryLeavesASlotEmptyNotShifted) {
  GlyphNameTable table;
  // A new table has no free slot, and Add would answer 0 for that reason alone. Once it is
  // emptied, the 0 below comes from the failed allocation.
  table.Clear();
  EXPECT_EQ(table.Add(&kGlyph_A), -1);
  HeapAllocator::InjectFailures(2);  // the allocation and its retry
  // Add answers 0 but still uses up slot 1, which stays null, so "/C" lands in slot 2. If the slot
  // were not used up, "/C" would move to slot 1 and later names would belong to the wrong codes.
  EXPECT_EQ(table.Add(&kGlyph_B), 0);
  HeapAllocator::InjectFailures(0);
  EXPECT_EQ(table.Add(&kGlyph_C), -1);
  EXPECT_EQ(table.Count(), 3);
  EXPECT_EQ(Text(table.NameAt(0)), "/A");
  EXPECT_EQ(table.NameAt(1), nullptr);
  EXPECT_EQ(Text(table.NameAt(2)), "/C");

  HeapAllocator::InjectFailures(2);
  // The old name leaves the slot even when the new one cannot be copied: the caller gets "/C" to
  // delete, and the slot ends up empty rather than keeping it.
  String* old = table.Set(&kGlyph_D, 2);
  HeapAllocator::InjectFailures(0);
  EXPECT_EQ(Text(old), "/C");
  delete old;
  EXPECT_EQ(table.NameAt(2), nullptr);
}

TEST(GlyphNameTable, BuildersFillTheGivenStorage) {
  using Builder = GlyphNameTable* (*)(void*);
  struct Case {
    Builder build;
    const GlyphNameTable* global;
  };
  const Case cases[] = {{BuildStandardEncodingTable, &StandardEncodingTable},
                        {BuildMacRomanEncodingTable, &MacRomanEncodingTable},
                        {BuildWinAnsiEncodingTable, &WinAnsiEncodingTable},
                        {BuildPdfDocEncodingTable, &PdfDocEncodingTable}};
  for (const Case& c : cases) {
    // The builder makes the table in memory that the caller provides, so the buffer needs both the
    // size and the alignment of GlyphNameTable.
    alignas(GlyphNameTable) unsigned char storage[sizeof(GlyphNameTable)];
    GlyphNameTable* table = c.build(storage);
    ASSERT_EQ(static_cast<void*>(table), static_cast<void*>(storage));
    EXPECT_EQ(table->BuiltInKind(), c.global->BuiltInKind());
    for (int code = 0; code < 256; ++code) {
      EXPECT_EQ(Text(table->NameAt(code)), Text(c.global->NameAt(code)));
    }
    // The destructor is called by hand, since nothing else would run it for a table built in a
    // local buffer; delete would try to free stack memory.
    table->~GlyphNameTable();
  }
}

}  // namespace
