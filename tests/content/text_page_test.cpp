// Text page: characters filed into lines and words by geometry, codes turned
// into Unicode through the encoding and the decomposition table, search in
// the four modes with the cursor rules, and the words inside a rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/text/glyph_decomposition.h"
#include "content/text/text_capture.h"
#include "content/text/text_page.h"
#include "content/text/text_page_stream.h"
#include "fonts/encoding/differences_list.h"
#include "fonts/encoding/font_encoding.h"
#include "fonts/font_manager.h"
#include "fonts/font_names.h"
#include "fonts/font_renderer.h"
#include "fonts/glyph_names.h"
#include "fonts/glyph_unicode_map.h"
#include "fonts/manager/font_engines.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"
#include "tests/content/content_test_util.h"
#include "tests/support/test_support.h"

namespace {

std::string Narrow(const String& s) {
  std::string out;
  for (std::int32_t i = 0; i < s.CharCount(); ++i) {
    const char16_t c = s[i];
    out += c < 128 ? static_cast<char>(c) : '?';
  }
  return out;
}

String Wide(const std::string& s) {
  std::u16string w(s.begin(), s.end());
  return String(w.c_str(), -1, 0);
}

// A renderer that only measures: every code is `advance` wide at size 1, and
// the text matrix is what the test sets.
class MeasuringRenderer : public FontRenderer {
 public:
  explicit MeasuringRenderer(double advance, bool extract = true) : extract_(extract) {
    DoubleVector widths(256);
    for (int i = 0; i < 256; ++i) widths.Push(advance);
    widths_.Assign(widths);
  }
  int SupportsTextExtraction() override { return extract_ ? -1 : 0; }

 private:
  bool extract_;
};

// A font handle over a renderer the test owns; the handle is released when
// the test's last holder lets it go.
struct TestFont {
  explicit TestFont(double advance = 0.5, bool extract = true)
      : renderer(new MeasuringRenderer(advance, extract)) {
    FontHandle* h = new FontHandle(nullptr, renderer.get());
    h->Release();  // the manager's reference: there is no manager
    handle = Ref<FontHandle>(h);
  }
  void UseEncoding(const String& name, const DifferencesList* differences = nullptr) {
    renderer->SetEncoding(new FontEncoding(name, differences));
  }
  std::unique_ptr<MeasuringRenderer> renderer;
  Ref<FontHandle> handle;
};

// Each character cw wide from x on one baseline; spaces leave a gap.
void AddText(TextPage& page, FontHandle* font, const std::string& text, double x, double y,
             double h = 10, double cw = 6) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    page.AddChar(static_cast<unsigned char>(text[i]), x + i * cw, y, h, cw, font);
  }
}

std::vector<std::string> LineTexts(const TextPage& page) {
  std::vector<std::string> out;
  for (int i = 0; i < page.LineCount(); ++i) out.push_back(Narrow(page.Line(i).Text()));
  return out;
}

// ---- lines and words by geometry ----

struct Char {
  char code;
  double x, y, h, w;
};
struct GeometryCase {
  const char* name;
  std::vector<Char> chars;
  std::vector<std::string> lines;  // texts after Finish, by baseline
};

TEST(TextPageGeometry, LinesAndWordsFollowTheGaps) {
  const GeometryCase cases[] = {
      // 0.13 x height: 1.2 right of the word's end joins, 1.3 starts a word.
      {"join below 0.13 H", {{'a', 0, 50, 10, 10}, {'b', 11.2, 50, 10, 10}}, {"ab"}},
      {"new word at 0.13 H", {{'a', 0, 50, 10, 10}, {'b', 11.3, 50, 10, 10}}, {"a b"}},
      // 2 x height right of the line's last word: another line, same baseline.
      {"new line at 2 H", {{'a', 0, 50, 10, 10}, {'b', 30, 50, 10, 10}}, {"a", "b"}},
      {"same line below 2 H", {{'a', 0, 50, 10, 10}, {'b', 29.9, 50, 10, 10}}, {"a b"}},
      // Half the line height around the baseline.
      {"baseline within H/2", {{'a', 0, 50, 10, 10}, {'b', 10, 55, 10, 10}}, {"ab"}},
      {"baseline past H/2", {{'a', 0, 50, 10, 10}, {'b', 10, 55.1, 10, 10}}, {"a", "b"}},
      {"baseline above", {{'a', 0, 50, 10, 10}, {'b', 10, 44.9, 10, 10}}, {"b", "a"}},
      // Right to left: 20 back from the last word's right end is past 0.65 H.
      {"right to left", {{'a', 30, 50, 10, 10}, {'b', 20, 50, 10, 10}}, {"a", "b"}},
      // Starting left of a word's end joins the first such word, at its end
      // in the text; the line accepts it within 0.65 H of its last word.
      {"overstrike joins",
       {{'a', 0, 50, 10, 10}, {'b', 11.3, 50, 10, 2}, {'c', 9, 50, 10, 1}},
       {"ac b"}},
      {"too far back for the line",
       {{'a', 0, 50, 10, 10}, {'b', 20, 50, 10, 10}, {'c', 5, 50, 10, 10}},
       {"a b", "c"}},
      // A tall line takes characters far from its baseline, before the
      // short lines that follow it.
      {"tall line reaches",
       {{'a', 0, 500, 100, 10}, {'b', 500, 530, 10, 10}, {'c', 11, 545, 10, 5}},
       {"ac", "b"}},
      // Spaces are never filed, whatever their geometry.
      {"space dropped",
       {{'a', 0, 50, 10, 10}, {' ', 10, 50, 10, 10}, {'b', 20, 50, 10, 10}},
       {"a b"}},
      {"space alone", {{' ', 0, 50, 10, 10}}, {}},
  };
  TestFont font;
  for (const GeometryCase& c : cases) {
    TextPage page;
    for (const Char& ch : c.chars) {
      page.AddChar(static_cast<unsigned char>(ch.code), ch.x, ch.y, ch.h, ch.w, font.handle.get());
    }
    page.Finish();
    EXPECT_EQ(LineTexts(page), c.lines) << c.name;
  }
}

TEST(TextPageGeometry, WordsKeepTheirBoxesAndRanges) {
  TestFont font;
  TextPage page;
  AddText(page, font.handle.get(), "to", 0, 50, 10, 5);
  AddText(page, font.handle.get(), "be", 20, 50, 10, 5);
  page.AddChar('x', 30, 52, 12, 5, font.handle.get());  // joins "be", lower
  page.Finish();
  page.Finish();  // a second finish changes nothing
  ASSERT_EQ(page.LineCount(), 1);
  const TextLine& line = page.Line(0);
  EXPECT_EQ(Narrow(line.Text()), "to bex");
  ASSERT_EQ(line.WordCount(), 2);
  EXPECT_EQ(line.Word(0).first, 0);
  EXPECT_EQ(line.Word(0).end, 2);
  EXPECT_EQ(line.Word(1).first, 3);
  EXPECT_EQ(line.Word(1).end, 6);
  EXPECT_DOUBLE_EQ(line.Word(1).left, 20);
  EXPECT_DOUBLE_EQ(line.Word(1).right, 35);
  EXPECT_DOUBLE_EQ(line.Word(1).y, 52);       // the largest y
  EXPECT_DOUBLE_EQ(line.Word(1).height, 10);  // the opening character's
  EXPECT_DOUBLE_EQ(line.Height(), 14);        // 52 + 12 - 50
  EXPECT_DOUBLE_EQ(page.LeftmostX(), 0);
}

TEST(TextPageGeometry, LineSpacingAndClearKeepsTheCursor) {
  TestFont font;
  TextPage page;
  double mean = -1, minimum = -1;
  AddText(page, font.handle.get(), "one", 0, 20);
  page.LineSpacing(mean, minimum);
  EXPECT_EQ(mean, 0);
  EXPECT_EQ(minimum, 0);
  AddText(page, font.handle.get(), "two", 0, 34);
  AddText(page, font.handle.get(), "three", 0, 60);
  page.Finish();
  page.LineSpacing(mean, minimum);
  EXPECT_DOUBLE_EQ(mean, 20);
  EXPECT_DOUBLE_EQ(minimum, 14);

  TextHit hit;
  ASSERT_TRUE(page.FindFirst(Wide("two"), hit, TextPage::kAnywhereIgnoreCase));
  EXPECT_EQ(page.SearchLine(), 1);
  page.Clear();
  EXPECT_EQ(page.LineCount(), 0);
  EXPECT_EQ(page.SearchLine(), 1);
  EXPECT_DOUBLE_EQ(page.LeftmostX(), 0);
}

TEST(TextPageGeometry, StreamSeparatesParagraphsAndFileHoldsTheLines) {
  TestFont font;
  TextPage page;
  AddText(page, font.handle.get(), "ab", 0, 20);
  AddText(page, font.handle.get(), "cd", 0, 34);
  AddText(page, font.handle.get(), "ef", 0, 60);   // further apart than the mean
  AddText(page, font.handle.get(), "gh", 10, 70);  // indented
  page.Finish();
  TextPageStream stream(&page);
  std::string read;
  EXPECT_EQ(stream.AtEnd(), 0);
  for (int c; (c = stream.GetChar()) >= 0;) read += static_cast<char>(c);
  EXPECT_EQ(read, " ab cd\n\nef\n\ngh");
  EXPECT_EQ(stream.Tell(), 8u);
  EXPECT_NE(stream.AtEnd(), 0);
  EXPECT_EQ(stream.GetChar(), -1);

  const std::string path = testsupport::ScratchDir("text_page_file") + "/page.txt";
  ASSERT_TRUE(WriteTextPageToFile(page, Wide(path)));
  ASSERT_TRUE(WriteTextPageToFile(page, Wide(path)));  // replaced, not appended
  std::string bytes;
  ASSERT_TRUE(testsupport::ReadFileBytes(path, &bytes));
  EXPECT_EQ(bytes, "ab\r\ncd\r\nef\r\ngh\r\n");
  EXPECT_FALSE(WriteTextPageToFile(page, Wide(path + "/no/such/dir")));
  TextPageStream empty(nullptr);
  EXPECT_EQ(empty.GetChar(), -1);
}

// ---- strings shown through a renderer ----

TEST(TextPageCapture, StringsAdvanceAsTheRendererDoes) {
  TestFont font(0.5);
  FontRenderer& r = *font.renderer;
  r.SetFontSize(10);
  r.SetWordSpacing(7);
  TextPage page;
  Matrix tm(1, 0, 0, 1, 100, 200);
  page.AddString(Wide("ab cd"), tm, font.handle.get());
  // Five advances of 5 and the word spacing after the space.
  EXPECT_DOUBLE_EQ(tm.e, 100 + 25 + 7);
  page.Finish();
  ASSERT_EQ(page.LineCount(), 1);
  const TextLine& line = page.Line(0);
  EXPECT_EQ(Narrow(line.Text()), "ab cd");
  ASSERT_EQ(line.WordCount(), 2);
  EXPECT_DOUBLE_EQ(line.Word(0).left, 100);
  EXPECT_DOUBLE_EQ(line.Word(0).right, 110);
  EXPECT_DOUBLE_EQ(line.Word(1).left, 122);
  EXPECT_DOUBLE_EQ(line.Word(1).right, 132);
  EXPECT_DOUBLE_EQ(line.Word(0).y, 200);
  EXPECT_DOUBLE_EQ(line.Word(0).height, r.GetTextHeight());
}

TEST(TextPageCapture, ScalingRiseAndVerticalAdvances) {
  TestFont font(0.5);
  FontRenderer& r = *font.renderer;
  r.SetFontSize(10);
  r.SetHorizontalScaling(50);
  r.SetCharSpacing(2);
  r.SetRise(3);
  TextPage page;
  // y grows downwards on the device: the text matrix flips y.
  Matrix tm(1, 0, 0, -1, 0, 100);
  page.AddString(Wide("ab"), tm, font.handle.get());
  page.Finish();
  ASSERT_EQ(page.LineCount(), 1);
  const TextLine& line = page.Line(0);
  // Width 0.5 x 10 x 0.5 plus the spacing 2 x 0.5; the rise lifts the text.
  EXPECT_DOUBLE_EQ(line.Word(0).left, 0);
  EXPECT_DOUBLE_EQ(line.Word(0).right, 7);
  EXPECT_DOUBLE_EQ(line.Word(0).y, 97);

  // A vertical string: no advance in x; each glyph is text height wide and
  // as high as its advance.
  TestFont vertical(0.5);
  vertical.renderer->SetFontSize(10);
  TextPage down;
  Matrix turned(0, 1, -1, 0, 50, 0);
  down.AddString(Wide("xy"), turned, vertical.handle.get());
  down.Finish();
  ASSERT_GE(down.LineCount(), 1);
  EXPECT_DOUBLE_EQ(down.Line(0).Word(0).left, 50 - vertical.renderer->GetTextHeight());
}

TEST(TextPageCapture, FontsWithoutExtractionAddNothing) {
  TestFont type3(0.5, false);
  type3.renderer->SetFontSize(10);
  TextPage page;
  Matrix tm(1, 0, 0, 1, 0, 0);
  page.AddString(Wide("abc"), tm, type3.handle.get());
  EXPECT_EQ(page.LineCount(), 0);
  page.AddString(Wide("abc"), tm, nullptr);
  EXPECT_EQ(page.LineCount(), 0);
}

TEST(TextPageCapture, HostileNumbersAreLeftOut) {
  TestFont font(0.5);
  font.renderer->SetFontSize(10);
  TextPage page;
  Matrix tm(1e308, 0, 0, 1, 0, 0);
  page.AddString(Wide("abcdef"), tm, font.handle.get());
  Matrix nan(std::nan(""), 0, 0, 1, 0, 0);
  page.AddString(Wide("abc"), nan, font.handle.get());
  page.Finish();
  for (int i = 0; i < page.LineCount(); ++i) {
    EXPECT_LE(page.Line(i).Text().CharCount(), 6);
  }
}

TEST(TextPageCapture, LimitsBoundAHostilePage) {
  TestFont font;
  TextPage page;
  WarningCollector warnings;
  for (int i = 0; i < TextPage::kMaxLines + 10; ++i) {
    page.AddChar('a', 0, i * 100.0, 10, 5, font.handle.get());
  }
  EXPECT_EQ(page.LineCount(), TextPage::kMaxLines);
  EXPECT_TRUE(warnings.Has(WarningCode::kBudgetCap));
  // Characters beyond the limit still find their lines, tall or short.
  page.AddChar('b', 5, 100.0 * 17 + 4, 10, 5, font.handle.get());
  page.AddChar('c', 0, 100.0 * 9000, 10, 5, font.handle.get());
  page.AddChar('d', 0, std::nan(""), 10, 5, font.handle.get());
  page.Finish();
  EXPECT_EQ(page.LineCount(), TextPage::kMaxLines);
  EXPECT_EQ(Narrow(page.Line(17).Text()), "ab");
  // Baselines stay sorted.
  for (int i = 1; i < page.LineCount(); ++i) {
    EXPECT_LT(page.Line(i - 1).Baseline(), page.Line(i).Baseline());
  }
}

// ---- codes to Unicode ----

struct CodeCase {
  const char* glyph;  // the name given to code 200 (null: no name)
  std::string text;   // what is filed, in line order
};

TEST(TextPageUnicode, NamesMapThroughTheMapNumbersAndDecompositions) {
  const CodeCase cases[] = {
      {"/A", "A"},          {"/eacute", "e"},     {"/oe", "oe"},     {"/OE", "OE"},
      {"/fi", "fi"},        {"/emdash", "-"},     {"/endash", "-"},  {"/hyphen", "-"},
      {"/Oslash", "O"},     {"/dotlessi", "i"},   {"/C65", "A"},     {"/g65", "A"},
      {"/65", "A"},         {"/B66", "B"},        {"/g233", "O"},  // Oslash in Standard
      {"/ellipsis", "..."}, {"/trademark", "TM"}, {"/space", ""},    {"/C0", "\xc8"},
      {"/xyz", "\xc8"},     {"/G300", "\xc8"},    {nullptr, "\xc8"},
  };
  for (const CodeCase& c : cases) {
    TestFont font;
    DifferencesList differences;
    String name;
    if (c.glyph != nullptr) {
      name = Wide(c.glyph);
      differences.Append(200, &name);
      font.UseEncoding(kEncodingStandard, &differences);
    }
    TextPage page;
    page.AddChar(200, 10, 50, 10, 12, font.handle.get());
    page.Finish();
    std::string filed;
    for (int i = 0; i < page.LineCount(); ++i) {
      const String& t = page.Line(i).Text();
      for (std::int32_t k = 0; k < t.CharCount(); ++k) filed += static_cast<char>(t[k] & 0xFF);
    }
    EXPECT_EQ(filed, c.text) << (c.glyph != nullptr ? c.glyph : "no name");
  }
}

TEST(TextPageUnicode, QuotesAndDashesShareACharacter) {
  TestFont font;
  font.UseEncoding(kEncodingWinAnsi);
  TextPage page;
  page.AddChar(0x93, 0, 50, 10, 5, font.handle.get());   // quotedblleft
  page.AddChar(0x94, 5, 50, 10, 5, font.handle.get());   // quotedblright
  page.AddChar(0x97, 10, 50, 10, 5, font.handle.get());  // emdash
  page.Finish();
  ASSERT_EQ(page.LineCount(), 1);
  const String& t = page.Line(0).Text();
  ASSERT_EQ(t.CharCount(), 3);
  EXPECT_EQ(t[0], 0x201C);
  EXPECT_EQ(t[1], 0x201C);
  EXPECT_EQ(t[2], u'-');
}

TEST(TextPageUnicode, LigaturesShareTheirWidth) {
  TestFont font;
  font.UseEncoding(kEncodingStandard);
  TextPage page;
  page.AddChar(0xAE, 100, 50, 10, 10, font.handle.get());  // fi
  page.AddChar('x', 120, 50, 10, 10, font.handle.get());
  page.Finish();
  ASSERT_EQ(page.LineCount(), 1);
  const TextLine& line = page.Line(0);
  EXPECT_EQ(Narrow(line.Text()), "fi x");
  ASSERT_EQ(line.WordCount(), 2);
  EXPECT_DOUBLE_EQ(line.Word(0).left, 100);
  EXPECT_DOUBLE_EQ(line.Word(0).right, 110);
  EXPECT_EQ(line.Word(0).end, 2);
}

// ---- decomposition table ----

TEST(GlyphDecomposition, TableContents) {
  BuildGlyphDecompositions();
  BuildGlyphDecompositions();  // once only
  const GlyphDecompositionMap& map = GlobalGlyphDecompositions;
  // The 170 letters, ligatures, dashes and quotes, and three spelled-out signs.
  EXPECT_EQ(map.Count(), 173);
  struct Entry {
    const String& name;
    std::vector<const String*> parts;
  };
  const Entry entries[] = {
      {kGlyph_oe, {&kGlyph_o, &kGlyph_e}},
      {kGlyph_OE, {&kGlyph_O, &kGlyph_E}},
      {kGlyph_Oslash, {&kGlyph_O}},
      {kGlyph_dotlessi, {&kGlyph_i}},
      {kGlyph_Lslash, {&kGlyph_L}},
      {kGlyph_Lstroke, {&kGlyph_L}},
      {kGlyph_emdash, {&kGlyph_minus}},
      {kGlyph_quotedblright, {&kGlyph_quotedblleft}},
      {kGlyph_ij, {&kGlyph_i, &kGlyph_j}},
      {kGlyph_Kcedilla, {&kGlyph_K}},
      {kGlyph_ellipsis, {&kGlyph_period, &kGlyph_period, &kGlyph_period}},
  };
  for (const Entry& e : entries) {
    const GlyphComponents* parts = map.Find(e.name);
    ASSERT_NE(parts, nullptr) << Narrow(e.name);
    ASSERT_EQ(parts->Count(), static_cast<int>(e.parts.size())) << Narrow(e.name);
    for (int i = 0; i < parts->Count(); ++i) EXPECT_EQ((*parts)[i], e.parts[i]);
  }
  EXPECT_EQ(map.Find(kGlyph_A), nullptr);
  EXPECT_EQ(map.Find(kGlyph_fraction), nullptr);
  // Every key and every component has a Unicode value.
  HashMapCursor<StringHashMap<GlyphComponents*>> cursor(map);
  for (int more = cursor.First(); more; more = cursor.Next()) {
    EXPECT_NE(GlobalGlyphUnicodeMap.Lookup(*cursor.Key()), 0) << Narrow(*cursor.Key());
    const GlyphComponents& parts = *cursor.Value();
    for (int i = 0; i < parts.Count(); ++i) {
      EXPECT_NE(GlobalGlyphUnicodeMap.Lookup(*parts[i]), 0) << Narrow(*parts[i]);
    }
  }
}

// ---- search ----

// A finished page with one line per text, 20 apart; words split at spaces.
struct SearchPage {
  explicit SearchPage(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      AddText(page, font.handle.get(), lines[i], 0, 20.0 * (i + 1));
    }
    page.Finish();
  }
  TestFont font;
  TextPage page;
};

struct Found {
  int line;  // by baseline / 20 - 1
  std::string text;
};

std::vector<Found> FindAll(TextPage& page, const std::string& pattern, int mode, int limit = 10) {
  std::vector<Found> out;
  TextHit hit;
  int found = page.FindFirst(Wide(pattern), hit, mode);
  while (found && static_cast<int>(out.size()) < limit) {
    out.push_back({static_cast<int>(hit.y / 20) - 1, Narrow(hit.text)});
    found = page.FindNext(hit);
  }
  return out;
}

struct SearchCase {
  const char* name;
  std::vector<std::string> lines;
  std::string pattern;
  int mode;
  std::vector<std::pair<int, std::string>> hits;
};

TEST(TextPageSearch, FourModesAndTheCursor) {
  const SearchCase cases[] = {
      // Mode 0: a second match inside the same word is not reported.
      {"anywhere, case ignored", {"banana"}, "AN", 0, {{0, "banana"}}},
      {"anywhere, case kept", {"Banana ban"}, "Ban", 1, {{0, "Banana"}}},
      {"case kept misses", {"banana"}, "AN", 1, {}},
      {"whole word", {"banana an"}, "an", 2, {{0, "an"}}},
      {"comma is no boundary", {"an, x"}, "an", 2, {}},
      {"whole word, case kept", {"An an"}, "an", 3, {{0, "an"}}},
      {"leading spaces dropped", {"one two"}, "   two", 0, {{0, "two"}}},
      {"spaces only", {"one two"}, "   ", 0, {}},
      {"empty pattern", {"one"}, "", 0, {}},
      // Spanning words: x of the first, text of both; the last word ends
      // the line, so the search goes on with the next.
      {"two words", {"to be", "to be"}, "o b", 0, {{0, "to be"}, {1, "to be"}}},
      {"span then third word", {"to be or to be"}, "to be", 0, {{0, "to be"}, {0, "to be"}}},
      // One match per line in the last word, then the next line.
      {"last word per line", {"xx yay", "yay"}, "y", 0, {{0, "yay"}, {1, "yay"}}},
      {"every line", {"a cat", "no", "cat"}, "cat", 2, {{0, "cat"}, {2, "cat"}}},
  };
  for (const SearchCase& c : cases) {
    SearchPage p(c.lines);
    const std::vector<Found> found = FindAll(p.page, c.pattern, c.mode);
    ASSERT_EQ(found.size(), c.hits.size()) << c.name;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].line, c.hits[i].first) << c.name << " hit " << i;
      EXPECT_EQ(found[i].text, c.hits[i].second) << c.name << " hit " << i;
    }
  }
}

TEST(TextPageSearch, HitBoxesAndCursorPositions) {
  SearchPage p({"to be or", "next"});
  TextHit hit;
  ASSERT_TRUE(p.page.FindFirst(Wide("to be"), hit, 0));
  EXPECT_DOUBLE_EQ(hit.x, 0);
  EXPECT_DOUBLE_EQ(hit.width, 5 * 6);  // to the right of "be"
  EXPECT_DOUBLE_EQ(hit.y, 20);
  EXPECT_DOUBLE_EQ(hit.height, 10);
  EXPECT_EQ(hit.font.get(), p.font.handle.get());
  // The search goes on at the end of the second word.
  EXPECT_EQ(p.page.SearchLine(), 0);
  EXPECT_EQ(p.page.SearchPosition(), 5);

  // A match in the last word alone keeps the line, behind the word.
  ASSERT_TRUE(p.page.FindFirst(Wide("r"), hit, 0));
  EXPECT_EQ(Narrow(hit.text), "or");
  EXPECT_EQ(p.page.SearchLine(), 0);
  EXPECT_EQ(p.page.SearchPosition(), 9);
  // Nothing more: the line index stays where the search began, at 0.
  EXPECT_FALSE(p.page.FindNext(hit));
  EXPECT_EQ(p.page.SearchLine(), 0);
  EXPECT_EQ(p.page.SearchPosition(), 0);
  // ... so the next search reports the first match again.
  ASSERT_TRUE(p.page.FindNext(hit));
  EXPECT_EQ(Narrow(hit.text), "or");

  // A match that starts on the space after a word belongs to that word.
  ASSERT_TRUE(p.page.FindFirst(Wide(" b"), hit, 1));  // leading space dropped
  EXPECT_EQ(Narrow(hit.text), "be");
  ASSERT_TRUE(p.page.FindFirst(Wide("o b"), hit, 1));
  EXPECT_EQ(Narrow(hit.text), "to be");
}

TEST(TextPageSearch, NoSearchStartedFindsNothing) {
  SearchPage p({"word"});
  TextHit hit;
  EXPECT_FALSE(p.page.FindNext(hit));
  EXPECT_DOUBLE_EQ(hit.x, -1);
  EXPECT_EQ(hit.font.get(), nullptr);
  // A new render empties the lines but keeps the cursor: past the line count
  // nothing is found.
  ASSERT_TRUE(p.page.FindFirst(Wide("w"), hit, 0));
  p.page.Clear();
  EXPECT_FALSE(p.page.FindNext(hit));
}

// ---- selection ----

TEST(TextPageSelection, HitsInRect) {
  // Words of height 10 at baselines 20 and 40: boxes y 12..22 and 32..42.
  SearchPage p({"ab cd", "ef"});
  struct RectCase {
    const char* name;
    double x, y, w, h;
    std::vector<std::string> words;
  };
  const RectCase cases[] = {
      {"everything", 0, 0, 100, 100, {"ab", "cd", "ef"}},
      {"touching the edges of ab and cd", 12, 12, 6, 2, {"ab", "cd"}},
      {"zero size inside a word", 20, 15, 0, 0, {"cd"}},
      {"touching the bottom edge", 0, 22, 5, 3, {"ab"}},
      {"between the lines", 0, 23, 50, 8, {}},
      {"second line only", 0, 35, 5, 1, {"ef"}},
      {"right of every word", 40, 0, 10, 100, {}},
  };
  for (const RectCase& c : cases) {
    TextHitVector hits;
    const int result = p.page.HitsInRect(hits, c.x, c.y, c.w, c.h);
    std::vector<std::string> words;
    for (int i = 0; i < hits.Count(); ++i) {
      words.push_back(Narrow(hits[i]->text));
      delete hits[i];
    }
    EXPECT_EQ(words, c.words) << c.name;
    EXPECT_EQ(result != 0, !c.words.empty()) << c.name;
  }
  EXPECT_TRUE(IntervalsOverlap(0, 10, 10, 5));
  EXPECT_TRUE(IntervalsOverlap(10, 5, 0, 10));
  EXPECT_FALSE(IntervalsOverlap(0, 10, 10.01, 5));
  EXPECT_FALSE(IntervalsOverlap(10.01, 5, 0, 10));
}

// Words and hits hold their fonts: a font the run and the font manager let
// go stays valid for as long as a word or a hit can report it.
TEST(TextPageFonts, WordsAndHitsHoldReferences) {
  TestFont font;
  FontHandle* handle = font.handle.get();
  const std::uint32_t base = handle->RefCount();
  auto page = std::make_unique<TextPage>();
  AddText(*page, handle, "ab cd", 0, 20);
  page->Finish();
  EXPECT_EQ(handle->RefCount(), base + 2);  // two words
  TextHitVector hits;
  page->HitsInRect(hits, 0, 0, 100, 100);
  ASSERT_EQ(hits.Count(), 2);
  EXPECT_EQ(handle->RefCount(), base + 4);
  page.reset();
  EXPECT_EQ(handle->RefCount(), base + 2);
  EXPECT_EQ(hits[0]->font.get(), handle);
  TextHit copy(*hits[0]);
  EXPECT_EQ(handle->RefCount(), base + 3);
  for (int i = 0; i < hits.Count(); ++i) delete hits[i];
  EXPECT_EQ(handle->RefCount(), base + 1);
}

// ---- the page renderer keeps one text page per page ----

TEST(TextPageRender, MadeOnTheFirstRenderAndReused) {
  contenttest::PdfSpec spec;
  spec.contents = {"0 0 1 rg 0 0 10 10 re f"};
  contenttest::MemoryDocument doc(contenttest::BuildPdf(spec));
  ASSERT_TRUE(doc.Ok());
  PdfPage* page = doc.Page(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetTextPage(), nullptr);
  Canvas canvas(40, 40);
  ASSERT_TRUE(contenttest::RenderFirstPage(doc, canvas));
  PdfPage* again = doc.Page(1);
  ASSERT_NE(again, nullptr);
  TextPage* text = again->GetTextPage();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->LineCount(), 0);
  ASSERT_TRUE(contenttest::RenderFirstPage(doc, canvas));
  EXPECT_EQ(again->GetTextPage(), text);
  again->Release();
  page->Release();
}

}  // namespace

#ifdef LUMENO_FONTS_DIR
namespace {

// Pages rendered with search on: the text operators hand their strings to
// the page's text page, drawn through the substitute fonts.
class TextPageEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterTrueTypeEngine();
    std::string dir = std::string(LUMENO_FONTS_DIR) + "/";
    InitType1Engine(Wide(dir));
    InitEngineOnce();
  }
  void TearDown() override { GlobalFontManager.FreeMemory(-1); }
  SettingOverride useOwnT1_{SectionFontSystem, KeyUseOwnT1, SettingValue::OfBoolean(true)};
  SettingOverride search_{SectionFunctionality, KeyEnableSearch, SettingValue::OfBoolean(true)};
  static std::string Pdf(const std::string& content,
                         const std::string& mediaBox = "[0 0 200 100]") {
    contenttest::PdfSpec spec;
    spec.mediaBox = mediaBox;
    spec.resources = "<< /Font << /F1 5 0 R >> >>";
    spec.extra = {
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
        "/Encoding /WinAnsiEncoding >>"};
    spec.contents = {content};
    return contenttest::BuildPdf(spec);
  }
};

TEST_F(TextPageEndToEnd, RenderedTextIsCapturedAndFound) {
  contenttest::MemoryDocument doc(
      Pdf("BT /F1 20 Tf 10 60 Td (Hello brave) Tj 0 -30 Td [(Caf) 0 (\\351 ) -2000 (far)] TJ ET"));
  ASSERT_TRUE(doc.Ok());
  PdfPage* page = doc.Page(1);
  ASSERT_NE(page, nullptr);
  Canvas canvas(200, 100);
  ASSERT_TRUE(contenttest::RenderFirstPage(doc, canvas));
  TextPage* text = page->GetTextPage();
  ASSERT_NE(text, nullptr);
  // The TJ gap of 2000 thousandths at size 20 is 40 units: beyond 2 line
  // heights, "far" starts a line of its own on the same baseline.
  EXPECT_EQ(LineTexts(*text), (std::vector<std::string>{"Hello brave", "Cafe", "far"}));
  EXPECT_DOUBLE_EQ(text->Line(0).Baseline(), 40);
  EXPECT_DOUBLE_EQ(text->Line(0).Word(0).left, 10);
  // Helvetica's widths: H e l l o.
  EXPECT_NEAR(text->Line(0).Word(0).right, 10 + 20 * (0.722 + 0.556 + 0.222 * 2 + 0.556), 1e-6);

  TextHit hit;
  ASSERT_TRUE(text->FindFirst(Wide("CAFE"), hit, TextPage::kWholeWordIgnoreCase));
  EXPECT_EQ(Narrow(hit.text), "Cafe");
  EXPECT_DOUBLE_EQ(hit.y, 70);
  // The font manager lets go of what only it holds; the hit keeps its font.
  GlobalFontManager.FreeMemory(-1);
  ASSERT_NE(hit.font.get(), nullptr);
  EXPECT_NE(hit.font->renderer, nullptr);

  // With search off a new render leaves the page empty but keeps the cursor.
  GlobalSettings.SetBoolean(SectionFunctionality, KeyEnableSearch, false);
  ASSERT_TRUE(contenttest::RenderFirstPage(doc, canvas));
  EXPECT_EQ(page->GetTextPage(), text);
  EXPECT_EQ(text->LineCount(), 0);
  EXPECT_EQ(text->SearchLine(), 1);
  page->Release();
}

// Capture without a picture: a page of 14,400 points a side (a 72-dpi
// picture of it is over the bitmap cap) gives its text, and so does a page
// without a usable box (US Letter); a page beyond the capture limit and one
// smaller than a pixel at the resolution are refused with their reason and
// size.
TEST_F(TextPageEndToEnd, CaptureNeedsNoPictureOfThePage) {
  struct Case {
    const char* mediaBox;
    double dpi;
    TextCaptureResult result;
    double width;
    double height;
  } cases[] = {
      {"[0 0 14400 14400]", 72, TextCaptureResult::kCaptured, 14400, 14400},
      {"[0 0 100000000 100]", 72, TextCaptureResult::kPageTooLarge, 100000000, 100},
      {"[0 0 0 100]", 72, TextCaptureResult::kCaptured, 612, 792},
      {"[0 0 50 50]", 1, TextCaptureResult::kEmptyPage, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mediaBox);
    contenttest::MemoryDocument doc(Pdf(
        "0 0 1 rg 0 0 14400 14400 re f BT /F1 100 Tf 7000 7200 Td (Far out) Tj ET", c.mediaBox));
    ASSERT_TRUE(doc.Ok());
    Ref<PdfPage> page(doc.Page(1));
    ASSERT_TRUE(page);
    double width = -1, height = -1;
    EXPECT_EQ(CapturePageText(*page, c.dpi, &width, &height), c.result);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    TextPage* text = page->GetTextPage();
    if (c.result != TextCaptureResult::kCaptured) {
      EXPECT_EQ(text, nullptr) << "nothing ran";
      continue;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(LineTexts(*text), std::vector<std::string>{"Far out"});
    EXPECT_DOUBLE_EQ(text->Line(0).Baseline(), c.height - 7200);
  }
}

}  // namespace
#endif
