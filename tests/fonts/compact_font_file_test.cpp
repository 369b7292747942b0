// Reading compact outline font files: point flag forms, sign bits, point
// kinds, signed boxes, the file's encoding, and short or wrong files refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/compact/compact_font_file.h"
#include "fonts/glyph_name_table.h"
#include "foundation/string_input_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Short(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void Name(Bytes& b, const std::string& n) {
  b.push_back(static_cast<std::uint8_t>(n.size()));
  b.insert(b.end(), n.begin(), n.end());
}

// A file with the given encoding entries and one glyph whose points are the
// raw bytes given (point count P separately).
Bytes File(const std::vector<std::pair<std::string, int>>& encoding, const std::string& glyph,
           int points, const Bytes& pointBytes, int minX = 0, int maxX = 0, int minY = 0,
           int maxY = 0, int advance = 0) {
  Bytes b{222};
  Short(b, static_cast<int>(encoding.size()));
  for (auto& [n, code] : encoding) {
    Name(b, n);
    b.push_back(static_cast<std::uint8_t>(code));
  }
  Short(b, 1);
  Name(b, glyph);
  Short(b, points);
  Short(b, minX & 0xFFFF);
  Short(b, maxX & 0xFFFF);
  Short(b, minY & 0xFFFF);
  Short(b, maxY & 0xFFFF);
  Short(b, advance);
  Short(b, 0);
  b.insert(b.end(), pointBytes.begin(), pointBytes.end());
  return b;
}

bool Read(CompactFontFile& f, const Bytes& b) {
  MemoryStream in(b.data(), static_cast<std::uint32_t>(b.size()));
  return f.Read(in);
}

std::string Utf8(const String& s) {
  std::string out;
  for (int i = 0; i < s.CharCount(); ++i) out.push_back(static_cast<char>(s[i]));
  return out;
}

TEST(CompactFontFile, PointFlagForms) {
  // Each row: the point's bytes, the move it makes from (100, 100).
  struct Case {
    const char* what;
    Bytes bytes;
    int dx, dy;
  } cases[] = {
      {"form 0 nibbles", {0x00, 0x3C}, 3, 12},
      {"form 1 two bytes", {0x20, 10, 20}, 10, 20},
      {"form 1 dx negated", {0x30, 10, 20}, -10, 20},
      {"form 1 dy negated", {0x28, 10, 20}, 10, -20},
      {"form 2 byte and short", {0x40, 7, 0x01, 0x02}, 7, 258},
      {"form 3 short and byte", {0x60, 0x01, 0x00, 9}, 256, 9},
      {"form 4 two shorts, both negated", {0x98, 0x12, 0x34, 0xFF, 0xFF}, -0x1234, -0xFFFF},
      {"form 5 dx only", {0xA0, 200}, 200, 0},
      {"form 6 dy only", {0xC8, 200}, 0, -200},
      {"form 7 nothing", {0xE0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Move to (100, 100) with form 1, then the point as a line.
    Bytes pts{0x20, 100, 100};
    Bytes p = c.bytes;
    p[0] = static_cast<std::uint8_t>(p[0] | 1);  // kind: line
    pts.insert(pts.end(), p.begin(), p.end());
    CompactFontFile f;
    ASSERT_TRUE(Read(f, File({}, "A", 2, pts)));
    ASSERT_EQ(f.GlyphCount(), 1);
    const Contour& o = f.Glyph(0)->outline;
    ASSERT_EQ(o.ItemCount(), 2);
    EXPECT_EQ(o.Items()[0].kind, kItemMove);
    EXPECT_EQ(o.Items()[1].kind, kItemLine);
    EXPECT_EQ(o.Items()[1].x, 100 + c.dx);
    EXPECT_EQ(o.Items()[1].y, 100 + c.dy);
  }
}

TEST(CompactFontFile, PointKindsAndUndefinedKindsOnlyMove) {
  // move (10,0); kind 5 shifts by (5,5) and is left out; line; 3 curves; close.
  Bytes pts{0xA0, 10,      // move +10
            0x25, 5,  5,   // kind 5: moves, not an item
            0x21, 0,  10,  // line
            0x22, 10, 0,   // curve
            0x22, 10, 0,   // curve
            0x22, 0,  10,  // curve
            0xF3};         // close, no delta
  CompactFontFile f;
  ASSERT_TRUE(Read(f, File({}, "O", 7, pts)));
  const Contour& o = f.Glyph(0)->outline;
  std::vector<std::tuple<int, int, int>> got;
  for (int i = 0; i < o.ItemCount(); ++i)
    got.emplace_back(o.Items()[i].x, o.Items()[i].y, o.Items()[i].kind);
  std::vector<std::tuple<int, int, int>> want{{10, 0, kItemMove},   {15, 15, kItemLine},
                                              {25, 15, kItemCurve}, {35, 15, kItemCurve},
                                              {35, 25, kItemCurve}, {35, 25, kItemClose}};
  EXPECT_EQ(got, want);
}

TEST(CompactFontFile, BoxIsSignedAndAdvanceKept) {
  CompactFontFile f;
  ASSERT_TRUE(Read(f, File({}, "g", 0, {}, -25, 550, -218, 700, 0)));
  const Contour& o = f.Glyph(0)->outline;
  EXPECT_EQ(o.minX, -25);
  EXPECT_EQ(o.maxX, 550);
  EXPECT_EQ(o.minY, -218);
  EXPECT_EQ(o.maxY, 700);
  EXPECT_EQ(o.advanceX, 0);
  // No advance: the box width serves.
  EXPECT_EQ(o.AdvanceX(), 575);
  CompactFontFile g;
  ASSERT_TRUE(Read(g, File({}, "space", 0, {}, 50, 550, 0, 0, 0)));
  EXPECT_EQ(g.Glyph(0)->outline.AdvanceX(), 500);
  EXPECT_EQ(Utf8(g.Glyph(0)->name), "/space");
}

TEST(CompactFontFile, EncodingEntries) {
  CompactFontFile f;
  ASSERT_TRUE(Read(f, File({{"A", 65}, {"B", 65}, {"bullet", 200}}, "A", 0, {})));
  ASSERT_NE(f.Encoding(), nullptr);
  ASSERT_NE(f.Encoding()->NameAt(65), nullptr);
  EXPECT_EQ(Utf8(*f.Encoding()->NameAt(65)), "/B");  // the later name at a code wins
  EXPECT_EQ(Utf8(*f.Encoding()->NameAt(200)), "/bullet");
  EXPECT_EQ(f.Encoding()->NameAt(66), nullptr);
  CompactFontFile none;
  ASSERT_TRUE(Read(none, File({}, "A", 0, {})));
  EXPECT_EQ(none.Encoding(), nullptr);
}

TEST(CompactFontFile, WrongOrShortFilesAreRefusedWhole) {
  Bytes good = File({{"A", 65}}, "A", 2, {0x20, 1, 2, 0x21, 3, 4});
  CompactFontFile f;
  ASSERT_TRUE(Read(f, good));
  // Every cut of the file is refused, and nothing is kept.
  for (std::size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
    CompactFontFile c;
    EXPECT_FALSE(Read(c, cut));
    EXPECT_EQ(c.GlyphCount(), 0);
    EXPECT_EQ(c.Encoding(), nullptr);
  }
  Bytes wrong = good;
  wrong[0] = 0xDF;
  EXPECT_FALSE(Read(f, wrong));
  EXPECT_EQ(f.GlyphCount(), 0);
  // A glyph count larger than the records there are.
  Bytes more = good;
  more[1 + 2 + 3 + 1] = 5;  // low byte of G
  EXPECT_FALSE(Read(f, more));
}

TEST(CompactFontFile, ReadBigEndianShort) {
  Bytes b{0x12, 0x34, 0xFF};
  MemoryStream in(b.data(), 3);
  int v = 0;
  EXPECT_TRUE(CompactFontFile::ReadBigEndianShort(in, &v));
  EXPECT_EQ(v, 0x1234);
  EXPECT_FALSE(CompactFontFile::ReadBigEndianShort(in, &v));
}

}  // namespace
