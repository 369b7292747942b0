// The compact outline renderer on hand-made files, drawn through the outline
// renderer onto a page: encodings, glyph placement by name, widths, render
// modes, the caches, sizes that cannot be drawn, and toolkit strings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "device/contour.h"
#include "device/device_color.h"
#include "device/page_gdc.h"
#include "device/pixel_map.h"
#include "fonts/compact/compact_font_renderer.h"
#include "fonts/encoding/differences_list.h"
#include "fonts/encoding/font_encoding.h"
#include "fonts/font_request.h"
#include "fonts/outline/glyph_cache.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/string_input_stream.h"
#include "tests/device/canvas.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

String S(const std::string& s) {
  String out;
  // Going through unsigned char keeps bytes above 127 positive, so such a character is appended as
  // 128 to 255 and not as a negative value.
  for (unsigned char c : s) out.AppendChar(c);
  return out;
}

// High byte first. The masks also take negative values, in two's complement: -200 goes out as
// 0xFF, 0x38.
void Short(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Coordinates and advance are in thousandths of the font size, so 650 becomes a width of 0.65. An
// advance of 0 leaves the width to the box, x1 - x0.
struct Glyph {
  std::string name;
  int x0, y0, x1, y1;  // a filled rectangle; x0 == x1 for an empty glyph
  int advance;
};

// A compact file with the encoding entries and rectangle glyphs.
Bytes File(const std::vector<std::pair<std::string, int>>& encoding,
           const std::vector<Glyph>& glyphs) {
  // The load depends on this first byte; a test below changes it to get a file refused.
  Bytes b{222};
  Short(b, static_cast<int>(encoding.size()));
  for (auto& [n, code] : encoding) {
    b.push_back(static_cast<std::uint8_t>(n.size()));
    b.insert(b.end(), n.begin(), n.end());
    b.push_back(static_cast<std::uint8_t>(code));
  }
  Short(b, static_cast<int>(glyphs.size()));
  for (const Glyph& g : glyphs) {
    b.push_back(static_cast<std::uint8_t>(g.name.size()));
    b.insert(b.end(), g.name.begin(), g.name.end());
    const bool empty = g.x0 == g.x1;
    // The count must match the number of point calls below, or the reader would take the next
    // glyph's bytes for points or run out of data.
    Short(b, empty ? 0 : 5);
    // The record holds both x values before both y values, unlike the order of the struct's
    // fields.
    for (int v : {g.x0, g.x1, g.y0, g.y1}) Short(b, v & 0xFFFF);
    Short(b, g.advance);
    Short(b, 0);
    // An empty glyph still has its full header with box and advance; it only has no points, so it
    // can be looked up and has a width.
    if (empty) continue;
    // Points as 16-bit deltas (form 4) with sign bits: move, 3 lines, close.
    auto point = [&b](int dx, int dy, int kind) {
      // Form in the top three bits, signs in 0x10 and 0x08, kind in the low bits; the deltas
      // follow as magnitudes. The top edge of A, dx -600 and dy 0 as a line, gives flag 0x91, then
      // 02 58 00 00.
      int flag = (4 << 5) | kind | (dx < 0 ? 0x10 : 0) | (dy < 0 ? 0x08 : 0);
      b.push_back(static_cast<std::uint8_t>(flag));
      Short(b, std::abs(dx));
      Short(b, std::abs(dy));
    };
    // Deltas count from (0, 0) at the start of a glyph, so the first one is the corner itself. B
    // runs (100, 0), +400 in x, +700 in y, -400 in x, and the closing point goes back down 700.
    point(g.x0, g.y0, 0);
    point(g.x1 - g.x0, 0, 1);
    point(0, g.y1 - g.y0, 1);
    point(g.x0 - g.x1, 0, 1);
    point(0, g.y0 - g.y1, 3);
  }
  return b;
}

// The caller gets a new request and has to release it; Loaded does so in its destructor.
Type1FontRequest* Request(const std::string& name, const std::string& encoding,
                          DifferencesList* differences = nullptr) {
  auto* r = new Type1FontRequest();
  r->name = S(name);
  r->encodingName = S(encoding);
  r->SetDifferences(differences);
  return r;
}

// Ties a request to a renderer loaded from a file in memory. The load result is stored and not
// asserted here, so tests of refused files can use the same helper.
struct Loaded {
  Type1FontRequest* request;
  CompactFontRenderer renderer;
  int loaded;
  Loaded(Type1FontRequest* r, const Bytes& file, GDC* device = nullptr)
      : request(r), renderer(*r, device) {
    // The stream ends with this constructor, and the file bytes are often a temporary that ends
    // with the declaration. Whatever the tests look at later must have been taken over during the
    // load.
    MemoryStream in(file.data(), static_cast<std::uint32_t>(file.size()));
    loaded = renderer.LoadFontProgram(&in);
  }
  ~Loaded() { request->Release(); }
};

// Shared by all the tests, which rely on these numbers: A starts at x 0 and B at 100, so minX
// tells them apart; space has no points; wide has no advance and lies below the baseline. There is
// no C, which makes code 67 a code without a glyph.
const std::vector<Glyph> kGlyphs = {{"A", 0, 0, 600, 700, 650},
                                    {"B", 100, 0, 500, 700, 600},
                                    {"space", 0, 0, 0, 0, 250},
                                    {"wide", 50, -200, 550, 0, 0}};

TEST(CompactFontRenderer, EncodingFromTheRequestTheFileOrTheStandard) {
  {
    SCOPED_TRACE("no entries, no request encoding: the standard encoding");
    Loaded f(Request("x", ""), File({}, kGlyphs));
    ASSERT_NE(f.loaded, 0);
    ASSERT_NE(f.renderer.Encoding(), nullptr);
    // The name is compared exactly, so the literal has to keep this spelling.
    EXPECT_TRUE(StringEquals(f.renderer.Encoding()->Name(), S("StandartEncoding")));
    EXPECT_NE(f.renderer.GlyphOutline(65), nullptr);
    EXPECT_NE(f.renderer.GlyphOutline(66), nullptr);
    // The space has an outline object although it has no points; null is only for codes whose name
    // the file lacks, such as 67 below.
    EXPECT_NE(f.renderer.GlyphOutline(32), nullptr);
    EXPECT_EQ(f.renderer.GlyphOutline(67), nullptr);
  }
  {
    SCOPED_TRACE("the file's own entries");
    // The entries put B on A's usual code, so the result at 65 shows which encoding was used.
    Loaded f(Request("x", ""), File({{"B", 65}, {"A", 200}}, kGlyphs));
    ASSERT_NE(f.loaded, 0);
    EXPECT_TRUE(f.renderer.Encoding()->Name().IsEmpty());
    ASSERT_NE(f.renderer.GlyphOutline(65), nullptr);
    EXPECT_EQ(f.renderer.GlyphOutline(65)->minX, 100);  // B's box
    EXPECT_NE(f.renderer.GlyphOutline(200), nullptr);
    // The file does have a glyph B, but its own entries don't place it at 66, and the standard
    // encoding doesn't fill the gap.
    EXPECT_EQ(f.renderer.GlyphOutline(66), nullptr);
  }
  {
    SCOPED_TRACE("a request naming WinAnsiEncoding keeps it over the file's");
    Loaded f(Request("x", "WinAnsiEncoding"), File({{"B", 65}}, kGlyphs));
    ASSERT_NE(f.loaded, 0);
    EXPECT_TRUE(StringEquals(f.renderer.Encoding()->Name(), S("WinAnsiEncoding")));
    EXPECT_EQ(f.renderer.GlyphOutline(65)->minX, 0);  // A's box
  }
  {
    SCOPED_TRACE("Differences put /A on more codes, each with its own copy");
    auto* d = new DifferencesList();
    String a = S("/A");
    // In WinAnsiEncoding code 100 is d, which the file lacks, so an outline there can only come
    // from the Differences.
    d->Append(100, &a);
    Loaded f(Request("x", "WinAnsiEncoding", d), File({}, kGlyphs));
    ASSERT_NE(f.renderer.GlyphOutline(65), nullptr);
    ASSERT_NE(f.renderer.GlyphOutline(100), nullptr);
    EXPECT_NE(f.renderer.GlyphOutline(65), f.renderer.GlyphOutline(100));
  }
}

TEST(CompactFontRenderer, WidthsOfUnlistedCodesComeFromTheOutlines) {
  Loaded f(Request("x", ""), File({{"wide", 1}, {"A", 65}}, kGlyphs));
  // Advance 0: the box width, 50..550.
  EXPECT_DOUBLE_EQ(f.renderer.WidthOfUnlistedGlyph(1), 0.5);
  EXPECT_DOUBLE_EQ(f.renderer.WidthOfUnlistedGlyph(65), 0.65);
  // No glyph: code 0's, and none at code 0 either here.
  EXPECT_DOUBLE_EQ(f.renderer.WidthOfUnlistedGlyph(66), 0.0);
  // A code above 255 takes the same fallback as a code without a glyph.
  EXPECT_DOUBLE_EQ(f.renderer.WidthOfUnlistedGlyph(300), 0.0);
  // The box of the glyph below the baseline is read signed.
  EXPECT_EQ(f.renderer.GlyphOutline(1)->minY, -200);
}

TEST(CompactFontRenderer, WrongOrShortFileLeavesItUnloaded) {
  Bytes good = File({}, kGlyphs);
  Bytes bad = good;
  bad[0] = 1;
  Loaded wrong(Request("x", ""), bad);
  EXPECT_EQ(wrong.loaded, 0);
  EXPECT_EQ(wrong.renderer.IsValid(), 0);
  // The cut takes the last three bytes of the closing point of wide. The glyphs before it are
  // complete, yet none of them may remain, as the loop over all codes checks.
  Bytes cut(good.begin(), good.end() - 3);
  Loaded shorter(Request("x", ""), cut);
  EXPECT_EQ(shorter.renderer.IsValid(), 0);
  for (int code = 0; code < 256; ++code) EXPECT_EQ(shorter.renderer.GlyphOutline(code), nullptr);
}

// A page of 200 x 100 with the renderer bound to it.
struct Page {
  // The canvas must stay declared before dc, since members are built in that order and dc is made
  // from the canvas's device context.
  Canvas canvas{200, 100};
  PageGDC dc{canvas.dc(), Point(200, 100)};
  Page() { dc.SetFillColor(DeviceColor(RGB(0, 0, 0))); }
  int Ink() const { return static_cast<int>(canvas.Inked().size()); }
};

TEST(CompactFontRenderer, ShowStringDrawsAndAdvancesInEveryRenderMode) {
  // The setting is global, so it is cleared again at the end to leave other tests unaffected.
  GlobalSettings.SetInteger(SectionFontSystem, KeyAAType, 0);
  struct Case {
    int mode;
    // In PDF, mode 3 is invisible text and mode 7 only adds to the clip, so these two leave no
    // ink; mode 4 fills as well as clipping.
    bool draws;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, true}, {7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Page page;
    Loaded f(Request("x", ""), File({}, kGlyphs), &page.dc);
    f.renderer.SetFontSize(20);
    // The -1 turns the font's upward y into the page's downward y. The baseline starts at (10,
    // 50), so at size 20 A covers x 10 to 22 and y 36 to 50.
    f.renderer.SetTextMatrix(Matrix(1, 0, 0, -1, 10, 50), nullptr);
    f.renderer.SetRenderMode(c.mode);
    // The pen has to advance in the modes that paint nothing too, or text after an invisible
    // string would be misplaced.
    EXPECT_EQ(f.renderer.ShowString(S("AB")), -1);
    // Advances 0.65 and 0.6 of 20.
    EXPECT_NEAR(f.renderer.TextMatrix()->e, 10 + 13 + 12, 1e-9);
    if (c.draws) {
      // A: 12 x 14 pixels, B: 8 x 14, fully covered inside.
      EXPECT_NEAR(page.Ink(), 12 * 14 + 8 * 14, 30);
      EXPECT_EQ(page.canvas.At(15, 45), RGB(0, 0, 0));
    } else {
      EXPECT_EQ(page.Ink(), 0);
    }
  }
  GlobalSettings.Clear(SectionFontSystem, KeyAAType);
}

TEST(CompactFontRenderer, GlyphLandsWhereTheOutlineIs) {
  GlobalSettings.SetInteger(SectionFontSystem, KeyAAType, 0);
  Page page;
  Loaded f(Request("x", ""), File({}, kGlyphs), &page.dc);
  f.renderer.SetFontSize(10);
  f.renderer.SetTextMatrix(Matrix(1, 0, 0, -1, 20, 40), nullptr);
  f.renderer.ShowGlyph(66);  // B: x 1..5 px, y 0..7 px above the baseline
  auto inked = page.canvas.Inked();
  ASSERT_FALSE(inked.empty());
  // The starting values lie outside the 200 x 100 page, so the first inked pixel replaces all
  // four.
  int minX = 999, maxX = -1, minY = 999, maxY = -1;
  for (auto [x, y] : inked) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // Right and bottom edges are exclusive: x 21 to 25 inks columns 21 to 24, and y 33 to 40 inks
  // rows 33 to 39, the last one just above the baseline.
  EXPECT_EQ(minX, 21);
  EXPECT_EQ(maxX, 24);
  EXPECT_EQ(minY, 33);
  EXPECT_EQ(maxY, 39);
  GlobalSettings.Clear(SectionFontSystem, KeyAAType);
}

TEST(CompactFontRenderer, EdgesReusedAcrossSizesAndRebuiltOnRotation) {
  Page page;
  Loaded f(Request("x", ""), File({}, kGlyphs), &page.dc);
  GlyphCache* cache = f.renderer.Cache();
  ASSERT_NE(cache, nullptr);
  f.renderer.SetTextMatrix(Matrix(1, 0, 0, -1, 10, 50), nullptr);
  struct Step {
    double size;
    Matrix m;
    // Running totals since the renderer was made, so each row depends on the rows before it and
    // their order matters.
    std::int64_t edges, masks;
  } steps[] = {
      {20, Matrix(1, 0, 0, -1, 10, 50), 1, 1},
      {20, Matrix(1, 0, 0, -1, 60, 50), 1, 1},    // moved only: mask reused
      {30, Matrix(1, 0, 0, -1, 10, 50), 1, 2},    // another size: edges reused
      {30, Matrix(0, -1, -1, 0, 100, 80), 2, 3},  // rotated: both rebuilt
  };
  for (const Step& s : steps) {
    f.renderer.SetFontSize(s.size);
    f.renderer.SetTextMatrix(s.m, nullptr);
    f.renderer.ShowGlyph(65);
    EXPECT_EQ(cache->EdgeBuilds(), s.edges);
    EXPECT_EQ(cache->MaskBuilds(), s.masks);
  }
  // Memory release keeps outlines; the next draw rebuilds.
  EXPECT_EQ(f.renderer.FreeMemory(0), 1);
  EXPECT_EQ(cache->Entry(65)->mask, nullptr);
  // The edges went with the mask, so this draw takes the edge count from 2 to 3. It works without
  // loading the file again because the outline was kept.
  f.renderer.ShowGlyph(65);
  EXPECT_EQ(cache->EdgeBuilds(), 3);
}

TEST(CompactFontRenderer, SizesThatCannotBeDrawnAreSkipped) {
  struct Case {
    const char* what;
    double size;
    Matrix m;
  } cases[] = {
      {"Tf 0", 0, Matrix(1, 0, 0, -1, 10, 50)},
      {"zeroed matrix", 12, Matrix(0, 0, 0, 0, 10, 50)},
      {"negative size", -12, Matrix(1, 0, 0, -1, 10, 50)},
      {"Tf 5000 at 400%", 5000, Matrix(4, 0, 0, -4, 10, 50)},
      {"infinite", std::numeric_limits<double>::infinity(), Matrix(1, 0, 0, -1, 10, 50)},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), Matrix(1, 0, 0, -1, 10, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page;
    Loaded f(Request("x", ""), File({}, kGlyphs), &page.dc);
    f.renderer.SetFontSize(c.size);
    f.renderer.SetTextMatrix(c.m, nullptr);
    // The call reports success even when nothing can be drawn, so one odd size doesn't stop the
    // rest of a page.
    EXPECT_EQ(f.renderer.ShowString(S("AB")), -1);
    for (int code = 0; code < 256; ++code) {
      const GlyphCacheEntry* e = f.renderer.Cache()->Entry(code);
      if (e->mask != nullptr) {
        // The bound is 4,194,304 pixels. At Tf 5000 and 400%, A alone would be 12000 x 14000, or
        // 168 million. The product is taken in 64 bits so that it can't overflow before the
        // comparison.
        EXPECT_LE(static_cast<std::int64_t>(e->mask->width) * e->mask->height, 4 << 20);
      }
    }
  }
  // A negative size draws mirrored, as PDF has it.
  Page page;
  Loaded f(Request("x", ""), File({}, kGlyphs), &page.dc);
  f.renderer.SetFontSize(-20);
  f.renderer.SetTextMatrix(Matrix(1, 0, 0, -1, 100, 50), nullptr);
  f.renderer.ShowGlyph(65);
  // Mirrored about (100, 50), A covers x 88 to 100 and y 50 to 64, about 168 pixels and all on the
  // page.
  EXPECT_GT(page.Ink(), 100);
}

TEST(CompactFontRenderer, CodesWithoutGlyphUseCodeZerosGlyph) {
  Page page;
  Loaded f(Request("x", ""), File({{"A", 0}, {"B", 66}}, kGlyphs), &page.dc);
  f.renderer.SetFontSize(20);
  f.renderer.SetTextMatrix(Matrix(1, 0, 0, -1, 10, 50), nullptr);
  // Code 300 is outside the encoding's range and falls back to code 0, here A; the ink expected is
  // A's 12 x 14.
  f.renderer.ShowGlyph(300);
  EXPECT_NEAR(page.Ink(), 12 * 14, 30);
  int mw = 0;
  // Starts at a value other than black, which is 0, so the check below shows that the call wrote
  // it.
  COLORREF colour = 1;
  EXPECT_EQ(f.renderer.DrawGlyph(67, 100, 50, &mw, &colour), -1);
  EXPECT_EQ(mw, 16);
  EXPECT_EQ(colour, RGB(0, 0, 0));
}

TEST(CompactFontRenderer, ToolkitStringWithUnderlineGetsALinePerWord) {
  Page page;
  // The underline comes from the font name alone; nothing else in the request asks for it.
  Loaded f(Request("helveticaunderline", ""), File({}, kGlyphs), &page.dc);
  ASSERT_EQ(f.renderer.StyleFlags(), OutlineFontRenderer::kUnderline);
  f.renderer.SetSizeFromPixels(20);
  // The font size is 0.8 of the pixel height: 20 gives 16.
  EXPECT_DOUBLE_EQ(f.renderer.GetFontSize(), 16);
  EXPECT_EQ(f.renderer.GetPixelHeight(), 20);
  EXPECT_EQ(f.renderer.DrawStringAt(S("AB AB"), Point(10, 10)), -1);
  EXPECT_DOUBLE_EQ(f.renderer.GetTextHeight(), 16);
  // Baseline 10 + 0.8 x 16 = 22.8; the underline on row 25.
  const int row = 25;
  std::string line;
  // A and B don't reach below the baseline, so ink on this row is underline and not glyph.
  for (int x = 0; x < 200; ++x) line += page.canvas.At(x, row) == RGB(255, 255, 255) ? '.' : '#';
  // Two runs of ink: the first word, then the second up to the pen's end.
  int runs = 0;
  // Counts the starts of runs. The test for i == 0 comes first so that line[i - 1] is never read
  // before the string.
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == '.')) ++runs;
  // By the advances the first word ends at 35 and the second starts at 40. One line under the
  // whole string would give a single run.
  EXPECT_EQ(runs, 2) << line;
  // Advances at 20 px: A 13, B 12, space 5; the second word's line runs to
  // the pen at 10 + 55, its end point not drawn.
  EXPECT_EQ(line.find_last_of('#'), 64u) << line;
  EXPECT_EQ(line.find('#'), 10u) << line;
}

}  // namespace
