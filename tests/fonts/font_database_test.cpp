// The font database "fonts.dsc": exact keys, scores of style numbers and key
// words, strict mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fonts/database/font_database.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/stream.h"
#include "foundation/string_input_stream.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_parser.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

String S(const std::string& s) {
  String out;
  for (unsigned char c : s) out.AppendChar(c);
  return out;
}

std::string U8(const String& s) {
  std::string out;
  for (int i = 0; i < s.CharCount(); ++i) out.push_back(static_cast<char>(s[i]));
  return out;
}

// A database over the given text, in a scratch directory of its own.
struct Db {
  std::string dir;
  FontDatabase db;
  explicit Db(const std::string& name, const std::string& text) {
    dir = ScratchDir("fontdb_" + name) + "/";
    WriteFileBytes(dir + "fonts.dsc", text);
    db.Load(S(dir));
  }
  std::string Choose(const std::string& name, bool strict = false, int* score = nullptr) {
    FontDatabase::Choice c;
    if (!db.Choose(S(name), strict, &c)) return "";
    if (score != nullptr) *score = c.score;
    return U8(*c.key);
  }
};

const char* kStyles = R"(<<
/Sans << /FileName (sans.lof) /isSerif 0 /isMonoSpace 0 /isBold 0 /isItalic 0 >>
/SansBold << /FileName (sansb.lof) /isSerif 0 /isMonoSpace 0 /isBold 1 /isItalic 0 >>
/Serif << /FileName (serif.lof) /isSerif 1 /isMonoSpace 0 /isBold 0 /isItalic 0 >>
/SerifBoldItalic << /FileName (serifbi.lof) /isSerif 1 /isMonoSpace 0 /isBold 1 /isItalic 1 >>
/Mono << /FileName (mono.lof) /isSerif 0 /isMonoSpace 1 /isBold 0 /isItalic 0 >>
/Helvetica-Bold-Italic << /FileName (hbi.lof) /isSerif 1 /isMonoSpace 1 /isBold 0 /isItalic 0 >>
/Palatino << /FileName (pal.lof) /KeyWords (palatino palladio) /isSerif 1 /isMonoSpace 0 /isBold 0 /isItalic 1 >>
>>)";

TEST(FontDatabase, ScoresOfStyleNumbersAndKeyWords) {
  Db d("styles", kStyles);
  ASSERT_TRUE(d.db.HasDatabase());
  struct Case {
    const char* name;
    const char* key;
    int score;
  } cases[] = {
      // Features: none; equal numbers count both ways: 128 + 8 + 0x20 + 0x10.
      {"arial", "/Sans", 184},
      {"arial-bold", "/SansBold", 184},
      {"times-serif", "/Serif", 184},
      {"times-bold-serif-italic", "/SerifBoldItalic", 184},
      {"courier-monospace", "/Mono", 184},
      // "heavy" counts as bold, "oblique" as italic.
      {"foo-heavy-oblique-serif", "/SerifBoldItalic", 184},
      // Bold italic sans: no entry matches all; the serif bit is the one lost.
      {"verdana-bold-italic", "/SerifBoldItalic", 176},
      // A key word outweighs serif, italic and bold together: 128+0x10+64
      // against 184.
      {"palatino-roman", "/Palatino", 208},
      {"palatino", "/Palatino", 0},  // exact key
      {"palladio-palatino-bold", "/Palatino", 128 + 128},
      // Exact key, case-insensitive, whatever the scores.
      {"helvetica-bold-italic", "/Helvetica-Bold-Italic", 0},
      {"HELVETICA-BOLD-ITALIC", "/Helvetica-Bold-Italic", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int score = -1;
    EXPECT_EQ(d.Choose(c.name, false, &score), c.key);
    EXPECT_EQ(score, c.score);
  }
}

TEST(FontDatabase, KeyOnlyWithoutKeyWordNeverScores) {
  Db d("keyonly", R"(<< /Only << /FileName (a.lof) /KeyWords (zapf) /keyOnly 1 >> >>)");
  EXPECT_EQ(d.Choose("helvetica"), "");
  EXPECT_EQ(d.Choose("zapfdingbats"), "/Only");
}

TEST(FontDatabase, EmptyKeyWordsMatchNothing) {
  // Leading, trailing and doubled spaces and an empty string give empty words.
  Db d("emptywords", R"(<<
/Empty << /FileName (e.lof) /KeyWords () /keyOnly 1 >>
/Spaces << /FileName (s.lof) /KeyWords ( courier  mono ) /keyOnly 1 >>
>>)");
  int score = 0;
  EXPECT_EQ(d.Choose("helvetica"), "");
  EXPECT_EQ(d.Choose("couriernew", false, &score), "/Spaces");
  EXPECT_EQ(score, 64);
  EXPECT_EQ(d.Choose("courier-mono", false, &score), "/Spaces");
  EXPECT_EQ(score, 128);
}

TEST(FontDatabase, KeyWordsAreLowerCasedAndCountBreaksTies) {
  Db d("ties", R"(<<
/One << /FileName (1.lof) /KeyWords (GARAMOND) /keyOnly 1 >>
/Two << /FileName (2.lof) /isSerif 1 /keyOnly 0 >>
>>)");
  // Two: 8 from serif only (other numbers missing); One: 64.
  int score = 0;
  EXPECT_EQ(d.Choose("garamond-serif", false, &score), "/One");
  EXPECT_EQ(score, 64);
}

TEST(FontDatabase, EqualScoresKeepTheFirstInIterationOrder) {
  const std::string text = R"(<<
/Alpha << /FileName (a.lof) /isBold 1 >>
/Beta << /FileName (b.lof) /isBold 1 >>
/Gamma << /FileName (c.lof) /isBold 1 >>
>>)";
  Db d("equal", text);
  // The dictionary's own order, read back through the same parser.
  MemoryStream in(text.data(), static_cast<std::uint32_t>(text.size()));
  PdfTokenizer tok(&in);
  PdfParser parser(&tok);
  PdfObject* o = parser.ParseObject();
  ASSERT_NE(o, nullptr);
  PdfDictCursor cursor(static_cast<PdfDict*>(o)->Entries());
  ASSERT_NE(cursor.First(), 0);
  std::string first = U8(*static_cast<PdfString*>(cursor.Key()));
  o->Release();
  EXPECT_EQ(d.Choose("arial-bold"), first);
}

TEST(FontDatabase, StrictModePassesOverTheFamilyName) {
  Db d("strict", R"(<<
/Arial << /FileName (arial.lof) /FamilyName (arial) /isBold 0 /isSerif 0 >>
/Other << /FileName (other.lof) /isSerif 0 >>
/arial-bold << /FileName (ab.lof) /FamilyName (arial-bold) >>
>>)");
  EXPECT_EQ(d.Choose("arial", false), "/Arial");  // exact key in both modes
  EXPECT_EQ(d.Choose("arial", true), "/Arial");
  // A name that is not a key: the family entry scores 24, the other 8.
  EXPECT_EQ(d.Choose("Arial-x", false), "/Arial");
  // Strict: /FamilyName compared as written with the lower-cased name.
  Db e("strict2", R"(<<
/Fam << /FileName (f.lof) /FamilyName (verdana) /isBold 0 /isSerif 0 >>
/Other << /FileName (o.lof) /isSerif 0 >>
>>)");
  EXPECT_EQ(e.Choose("verdana", false), "/Fam");
  EXPECT_EQ(e.Choose("verdana", true), "/Other");
  EXPECT_EQ(e.Choose("VERDANA", true), "/Other");
}

TEST(FontDatabase, LookupOpensTheFileAndNamesTheEntry) {
  Db d("lookup", R"(<<
/Nimbus-Sans << /FileName (ns.lof) /isSerif 0 >>
/NoFile << /isSerif 1 >>
/Missing << /FileName (missing.lof) /isMonoSpace 1 >>
>>)");
  WriteFileBytes(d.dir + "ns.lof", "\xDE");
  GlobalSettings.SetBoolean(SectionFontSystem, KeyStrictTTSubst, false);
  String desc = S("T1: ");
  std::unique_ptr<InputStream> in(d.db.LookupName(S("arial"), desc));
  ASSERT_NE(in, nullptr);
  EXPECT_TRUE(in->IsOk());
  EXPECT_EQ(in->GetChar(), 0xDE);
  EXPECT_EQ(U8(desc), "T1: Nimbus-Sans");  // the key as written
  // The chosen entry has no /FileName: null, description unchanged.
  desc = S("T1: ");
  EXPECT_EQ(d.db.LookupName(S("times-serif"), desc), nullptr);
  EXPECT_EQ(U8(desc), "T1: ");
  // The file is named but absent: a stream that did not open.
  std::unique_ptr<InputStream> m(d.db.LookupName(S("courier-monospace"), desc));
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->IsOk());
  GlobalSettings.Clear(SectionFontSystem, KeyStrictTTSubst);
}

TEST(FontDatabase, MissingOrDamagedFileGivesNoDatabaseAndIsReadOnce) {
  WarningCollector warnings;
  FontDatabase none;
  none.Load(S(ScratchDir("fontdb_none") + "/"));
  EXPECT_TRUE(none.IsLoaded());
  EXPECT_FALSE(none.HasDatabase());
  String desc;
  EXPECT_EQ(none.LookupName(S("arial"), desc), nullptr);
  EXPECT_TRUE(warnings.Has(WarningCode::kFontFallback));

  Db notDict("notdict", "[ /Arial ]");
  EXPECT_FALSE(notDict.db.HasDatabase());
  // A later Load does not read again, even with a good file there now.
  WriteFileBytes(notDict.dir + "fonts.dsc", kStyles);
  notDict.db.Load(S(notDict.dir));
  EXPECT_FALSE(notDict.db.HasDatabase());

  Db entries("entries", "<< /NotDict 5 (key not a name) << /isBold 0 >> /Good << /isBold 0 >> >>");
  EXPECT_EQ(entries.Choose("arial"), "/Good");
}

}  // namespace
