// Differences lists, font encodings with their effective tables and the code
// cursor, the "Standard" requests with their style words, and the start-up
// registrations.
#include "fonts/encoding/font_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/encoding/differences_list.h"
#include "fonts/font_manager.h"
#include "fonts/font_names.h"
#include "fonts/font_renderer.h"
#include "fonts/font_request.h"
#include "fonts/glyph_unicode_map.h"
#include "fonts/manager/font_engines.h"
#include "fonts/manager/font_source_handlers.h"
#include "foundation/ref.h"
#include "tests/fonts/font_oracle.h"

namespace {

using fontoracle::Text;

String Str(const char16_t* s) { return String(s, -1, 0); }

// Append answers -1 for an entry it kept and 0 for one it refused. A null name is still an entry:
// code 66 counts towards the two, and NameAt(1) gives null back.
TEST(DifferencesList, AppendAssignAndEquality) {
  DifferencesList a;
  const String bullet = Str(u"/bullet");
  EXPECT_EQ(a.Append(65, &bullet), -1);
  EXPECT_EQ(a.Append(66, nullptr), -1);
  // Codes without a slot are not kept.
  EXPECT_EQ(a.Append(-1, &bullet), 0);
  // 256 is the first value past the last code, 255, as -1 is the last before the first, so both
  // edges of the range are tried.
  EXPECT_EQ(a.Append(256, &bullet), 0);
  EXPECT_EQ(a.Count(), 2);
  EXPECT_NE(a.NameAt(0), &bullet);  // a copy
  EXPECT_EQ(a.NameAt(1), nullptr);

  DifferencesList b(a);
  EXPECT_TRUE(DifferencesList::Equal(&a, &b));
  // Two missing lists count as equal, but a missing list never equals one with entries.
  EXPECT_TRUE(DifferencesList::Equal(nullptr, nullptr));
  EXPECT_FALSE(DifferencesList::Equal(&a, nullptr));
  b.Append(67, &bullet);
  EXPECT_FALSE(DifferencesList::Equal(&a, &b));
  // c has the same count, codes and first name as a, so only the name at code 66 can make the two
  // differ.
  DifferencesList c;
  c.Append(65, &bullet);
  const String other = Str(u"/bullet.alt");
  c.Append(66, &other);
  EXPECT_FALSE(DifferencesList::Equal(&a, &c));  // null against a name
  // b held three entries by now. Assign has to replace them, since adding to them or leaving code
  // 67 in place would keep the lists unequal.
  b.Assign(a);
  EXPECT_TRUE(DifferencesList::Equal(&a, &b));

  // At most 256 entries.
  DifferencesList full;
  // The last 44 calls repeat codes 0 to 43, which are in range, so it is not the range check that
  // turns them away.
  for (int i = 0; i < 300; ++i) full.Append(i % 256, &bullet);
  EXPECT_EQ(full.Count(), 256);
  full.Clear();
  EXPECT_EQ(full.Count(), 0);
}

TEST(FontEncoding, EffectiveTableAndSharing) {
  // With no differences to apply, no merged table is made: Effective() and Base() both give the
  // address of the shared built-in table.
  DifferencesList empty;
  FontEncoding plain(kEncodingWinAnsi, &empty);
  EXPECT_EQ(plain.Effective(), &WinAnsiEncodingTable);  // the built-in table itself
  EXPECT_EQ(plain.Base(), &WinAnsiEncodingTable);
  EXPECT_EQ(Text(plain.GlyphNameAt(128)), "/Euro");

  // One entry replaces a name the base has (32, /space) and the other gives a name no known glyph
  // bears. Both come back as written, so names are not checked against a glyph list here.
  DifferencesList d;
  const String a = Str(u"/a"), none = Str(u"/nonexistent");
  d.Append(32, &a);
  d.Append(128, &none);
  FontEncoding changed(kEncodingStandard, &d);
  EXPECT_NE(changed.Effective(), &StandardEncodingTable);
  EXPECT_EQ(Text(changed.GlyphNameAt(32)), "/a");
  EXPECT_EQ(Text(changed.GlyphNameAt(128)), "/nonexistent");
  EXPECT_EQ(Text(changed.GlyphNameAt(39)), "/quoteright");
  // The built-in table serves every encoding on that base. Writing the differences into it instead
  // of a separate table would change /space for all of them.
  EXPECT_EQ(Text(StandardEncodingTable.NameAt(32)), "/space");  // untouched
  // Codes outside 0 to 255 answer null instead of reading past the table.
  EXPECT_EQ(changed.GlyphNameAt(-1), nullptr);
  EXPECT_EQ(changed.GlyphNameAt(256), nullptr);

  // A copy of a named encoding still points at the shared built-in base, yet carries the
  // differences along.
  FontEncoding copy(changed);
  EXPECT_EQ(copy.Base(), &StandardEncodingTable);
  EXPECT_EQ(Text(copy.GlyphNameAt(32)), "/a");

  // On a renderer's own table: an owned copy, the name empty.
  GlyphNameTable own;
  own.Set(&a, 5);
  FontEncoding fromTable(own, nullptr);
  EXPECT_TRUE(fromTable.Name().IsEmpty());
  EXPECT_NE(fromTable.Base(), &own);
  EXPECT_EQ(Text(fromTable.GlyphNameAt(5)), "/a");
  // Here the base is owned, so the copy needs a table of its own. Sharing the pointer would tie
  // the table's lifetime to two encodings.
  FontEncoding tableCopy(fromTable);
  EXPECT_NE(tableCopy.Base(), fromTable.Base());
  EXPECT_EQ(Text(tableCopy.GlyphNameAt(5)), "/a");

  // An unknown name has no base; Differences stand on an empty table.
  FontEncoding unknown(Str(u"Nonsense"), &d);
  EXPECT_EQ(Text(unknown.GlyphNameAt(32)), "/a");
  // The Standard base would give /A at 65. With no base, a code the differences don't mention has
  // no name.
  EXPECT_EQ(unknown.GlyphNameAt(65), nullptr);
}

// CodeOfGlyphName finds a name and sets a cursor inside the encoding. Each NextCodeOfGlyphName
// then writes one code and answers 1 while more follow. The last code comes together with answer
// 0, so a caller that stops on 0 before using the code loses it.
TEST(FontEncoding, CodeCursorVisitsEveryCodeOfAName) {
  const String bullet = Str(u"/bullet");
  DifferencesList d;
  d.Append(65, &bullet);
  d.Append(66, &bullet);
  FontEncoding e(kEncodingStandard, &d);
  struct Step {
    int answer;
    int code;
  };
  EXPECT_EQ(e.CodeOfGlyphName(bullet), 1);
  std::vector<Step> steps;
  // -7 is no valid code, so a call that writes nothing can be told from one that does.
  std::int32_t code = -7;
  // The bound of five ends the loop even if the cursor never answers 0. Three steps are expected:
  // 65 and 66 from the differences, then 183 from the base.
  for (int i = 0; i < 5; ++i) {
    const int answer = e.NextCodeOfGlyphName(code, bullet);
    steps.push_back({answer, code});
    if (answer == 0) break;
  }
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].code, 65);
  EXPECT_EQ(steps[0].answer, 1);
  EXPECT_EQ(steps[1].code, 66);
  EXPECT_EQ(steps[1].answer, 1);
  EXPECT_EQ(steps[2].code, 183);  // the built-in bullet
  EXPECT_EQ(steps[2].answer, 0);
  // At rest the cursor writes nothing.
  code = -7;
  // The answer is 0 both with the last code and after it, so 0 alone doesn't say whether code was
  // written.
  EXPECT_EQ(e.NextCodeOfGlyphName(code, bullet), 0);
  EXPECT_EQ(code, -7);
  // A search that finds nothing leaves the cursor at rest, so the Next call after it has nothing
  // to hand out either.
  EXPECT_EQ(e.CodeOfGlyphName(Str(u"/notthere")), 0);
  EXPECT_EQ(e.NextCodeOfGlyphName(code, bullet), 0);
  // One code only: found, and the one Next call writes it and answers 0.
  EXPECT_EQ(e.CodeOfGlyphName(Str(u"/quoteright")), 1);
  EXPECT_EQ(e.NextCodeOfGlyphName(code, Str(u"/quoteright")), 0);
  EXPECT_EQ(code, 39);
  // The Differences moved /A away from 65.
  EXPECT_EQ(e.CodeOfGlyphName(Str(u"/A")), 0);
}

TEST(FontEncoding, FourNamesMapToANearLatinCharacter) {
  struct Case {
    const char16_t* name;
    std::uint16_t unicode;
  };
  // /bullet gives the middle dot (183) and not U+2022, /fraction the slash, /minus the hyphen and
  // /ring the degree sign. As /degree and /hyphen give 176 and 45 too, the map can't be turned
  // round to a single name.
  for (const Case& c : {Case{u"/bullet", 183}, Case{u"/fraction", 47}, Case{u"/minus", 45},
                        Case{u"/ring", 176}, Case{u"/degree", 176}, Case{u"/hyphen", 45}}) {
    EXPECT_EQ(GlobalGlyphUnicodeMap.Lookup(Str(c.name)), c.unicode) << Text(Str(c.name));
  }
}

// ---- "Standard" requests ----

TEST(StandardRequests, NamesWithStyleWordsAndKeys) {
  struct Case {
    const char16_t* name;
    bool italic, underline, strikeout;
    int weight;
    const char* type1Name;
    const char* trueTypeName;
  };
  // Style words are joined to the name without a separator, in the order italic, underline,
  // strikeout, weight. Only exact weights have a word: 700 adds "bold", while 400, 450 and 0 add
  // nothing, so 450 is not rounded to a neighbour.
  const Case cases[] = {
      {u"Arial", false, false, false, 400, "Arial", "Arial"},
      {u"Arial", true, false, false, 700, "Arialitalicbold", "Arialitalicbold"},
      {u"Tahoma", true, true, true, 100, "Tahomaitalicunderlinestrikeoutthin",
       "Tahomaitalicunderlinestrikeoutthin"},
      {u"X", false, false, false, 200, "Xextralight", "Xextralight"},
      {u"X", false, false, false, 300, "Xlight", "Xlight"},
      {u"X", false, false, false, 500, "Xmedium", "Xmedium"},
      {u"X", false, false, false, 600, "Xsemibold", "Xsemibold"},
      {u"X", false, false, false, 800, "Xextrabold", "Xextrabold"},
      {u"X", false, false, false, 900, "Xheavy", "Xheavy"},
      {u"X", false, false, false, 450, "X", "X"},
      {u"X", false, false, false, 0, "X", "X"},
  };
  for (const Case& c : cases) {
    Ref<StandardFontDescription> d(new StandardFontDescription);
    d->name.AssignWStr(c.name);
    d->encodingName.Assign(kEncodingWinAnsi);
    d->italic = c.italic;
    d->underline = c.underline;
    d->strikeout = c.strikeout;
    d->weight = c.weight;
    // Not deleted here: SetDifferences hands the list over to the description.
    auto* differences = new DifferencesList;
    const String a = Str(u"/a");
    differences->Append(1, &a);
    d->SetDifferences(differences);
    const FontDescription tag(FontDescriptionKind::kStandard, d.get());
    String key;
    Ref<FontRequest> t1(MakeType1RequestFromStandard(tag, key));
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1->Kind(), FontRequest::kType1);
    EXPECT_EQ(Text(t1->name), c.type1Name);
    // The key takes the plain name without style words. Arial in italic 700 has the request name
    // "Arialitalicbold" but the key "Standard: Arial", so the key alone doesn't tell styles apart.
    EXPECT_EQ(Text(key), "Standard: " + Text(d->name));
    auto* type1 = static_cast<Type1FontRequest*>(t1.get());
    EXPECT_EQ(Text(type1->encodingName), "WinAnsiEncoding");
    ASSERT_NE(type1->differences, nullptr);
    EXPECT_NE(type1->differences, d->differences);  // a copy
    EXPECT_EQ(type1->widths.Count(), 0);
    EXPECT_EQ(type1->embeddedStream, nullptr);
    Ref<FontRequest> tt(MakeTrueTypeRequestFromStandard(tag, key));
    ASSERT_TRUE(tt);
    EXPECT_EQ(Text(tt->name), c.trueTypeName);
    auto* trueType = static_cast<TrueTypeFontRequest*>(tt.get());
    EXPECT_EQ(trueType->ascent, -1.0);
    EXPECT_EQ(trueType->descent, -1.0);
    EXPECT_EQ(trueType->averageWidth, 0.0);
  }
}

TEST(StandardRequests, KeywordTestsOnRequestNames) {
  struct Case {
    const char16_t* name;
    int weight;
    bool italic, serif, monospace;
  };
  // Words are looked for anywhere in the name, so "sans-serif" counts as serif and "pathinking"
  // has weight 100. Longer words win over those inside them: "semibold" gives 600, not the 700 of
  // "bold", and "extralight" gives 200, not the 300 of "light".
  const Case cases[] = {
      {u"helvetica-bold-serif-italic", 700, true, true, false},
      {u"helvetica-serif", 400, false, true, false},
      {u"dejavu sans-serif", 400, false, true, false},
      {u"times,semibold", 600, false, false, false},
      {u"x-extralight", 200, false, false, false},
      {u"courier-monospace", 400, false, false, true},
      {u"pathinking", 100, false, false, false},  // "thin" inside a word
      {u"courier-oblique", 400, true, false, false},
  };
  for (const Case& c : cases) {
    Type1FontRequest r;
    r.name.AssignWStr(c.name);
    EXPECT_EQ(r.Weight(), c.weight) << Text(r.name);
    EXPECT_EQ(r.IsItalic() != 0, c.italic) << Text(r.name);
    EXPECT_EQ(r.IsSerif() != 0, c.serif) << Text(r.name);
    EXPECT_EQ(r.IsMonospace() != 0, c.monospace) << Text(r.name);
  }
}

TEST(StandardRequests, CopiesOfADescriptionOwnTheirDifferences) {
  Ref<StandardFontDescription> d(new StandardFontDescription);
  d->name.AssignWStr(u"A;B");
  d->weight = 700;
  d->italic = true;
  auto* differences = new DifferencesList;
  const String a = Str(u"/a");
  differences->Append(3, &a);
  d->SetDifferences(differences);
  Ref<StandardFontDescription> copy(new StandardFontDescription(*d));
  EXPECT_EQ(Text(copy->name), "A;B");
  EXPECT_EQ(copy->weight, 700);
  EXPECT_TRUE(copy->italic);
  ASSERT_NE(copy->differences, nullptr);
  // Different lists with equal contents: a shared pointer would leave two descriptions owning one
  // list.
  EXPECT_NE(copy->differences, d->differences);
  EXPECT_TRUE(DifferencesList::Equal(copy->differences, d->differences));
  EXPECT_EQ(copy->RefCount(), 1u);
}

// The registrations made at start-up, on the global manager (undone after).
TEST(FontEngineRegistration, StartUpOrderAndPriorities) {
  FontManager& m = GlobalFontManager;
  // The counts and lookups below rely on an empty global manager, so the test stops before
  // registering if another test left an engine behind.
  ASSERT_EQ(m.Engines().Count(), 0);
  EXPECT_EQ(RegisterTrueTypeEngine(), -1);
  // Registration succeeds, answering -1, although the font directory doesn't exist.
  EXPECT_EQ(InitType1Engine(Str(u"/nonexistent/fonts/")), -1);
  RegisterPdfFontHandlers();
  EXPECT_EQ(m.GetEngine(kFontEngineTrueType).priority, 1000);
  EXPECT_EQ(m.GetEngine(kFontEngineType1).priority, -100);
  // Handlers are kept per pair of engine and source, so each of the four pairs is checked for its
  // own function.
  EXPECT_EQ(m.GetSourceHandler(kFontEngineTrueType, kFontSourceStandard),
            &MakeTrueTypeRequestFromStandard);
  EXPECT_EQ(m.GetSourceHandler(kFontEngineType1, kFontSourceStandard),
            &MakeType1RequestFromStandard);
  EXPECT_EQ(m.GetSourceHandler(kFontEngineTrueType, kFontSourcePdf), &MakeTrueTypeRequestFromPdf);
  EXPECT_EQ(m.GetSourceHandler(kFontEngineType1, kFontSourcePdf), &MakeType1RequestFromPdf);

  // Without "UseOwnT1" the Type 1 engine makes nothing for a font without a
  // program: the fallback pass reaches the TrueType engine, which serves it
  // with a metric-compatible system face. Nothing is left behind.
  Ref<StandardFontDescription> d(new StandardFontDescription);
  d->name.AssignWStr(u"Helvetica");
  Ref<FontHandle> h(m.FindFont(kFontEngineType1, kFontSourceStandard,
                               FontDescription(FontDescriptionKind::kStandard, d.get()), nullptr,
                               true));
  ASSERT_TRUE(h);
  ASSERT_NE(h->renderer, nullptr);
  String description;
  h->renderer->GetDescription(description);
  // 19 is the length of "TrueType: Helvetica", and 0 means the description starts with it.
  // Whatever follows is left open, as the face depends on the system.
  EXPECT_EQ(description.Find(u"TrueType: Helvetica", 0, 19), 0);
  EXPECT_EQ(m.FontCount(), 1);
  // The handle goes first, because FreeMemory is expected to bring the count to 0 and the font
  // must no longer be in use.
  h.reset();
  m.FreeMemory(-1);
  EXPECT_EQ(m.FontCount(), 0);

  // Factories refuse requests of another kind.
  Ref<TrueTypeFontRequest> tt(new TrueTypeFontRequest);
  // A factory checks the request's kind and returns null, where a blind cast would read the fields
  // of the wrong type.
  EXPECT_EQ(CreateType1Renderer(tt.get(), nullptr), nullptr);
  Ref<Type1FontRequest> t1(new Type1FontRequest);
  EXPECT_EQ(CreateTrueTypeRenderer(t1.get(), nullptr), nullptr);

  // The manager outlives this test, so all four handlers and both engines are taken out again.
  // Otherwise the check for no engines at the top would fail on a repeated run in the same
  // process.
  for (const String* kind : {&kFontSourceStandard, &kFontSourcePdf}) {
    m.UnregisterSourceHandler(kFontEngineTrueType, *kind);
    m.UnregisterSourceHandler(kFontEngineType1, *kind);
  }
  m.UnregisterEngine(kFontEngineTrueType);
  m.UnregisterEngine(kFontEngineType1);
  EXPECT_EQ(m.Engines().Count(), 0);
  EXPECT_EQ(m.Sources().Count(), 0);
}

}  // namespace
