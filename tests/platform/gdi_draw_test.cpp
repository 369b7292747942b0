// Drawing: every raster operation, blits between formats, rectangle fills,
// lines and pens, pixels and the focus frame.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/platform/gdi_test_util.h"

namespace {

using gditest::Dib;
using gditest::Picture;

// Draws on small bitmaps and compares every outcome with a value worked out separately: a bitwise
// function, a picture written as text, or a slower per-pixel blend. Tables of cases carry most of
// the tests, with a fresh bitmap per case where one result could disturb the next. Pens and
// brushes are selected, used, replaced by the previous object and then deleted, in that order,
// because a selected object cannot be deleted. The blending tests at the end keep two equal
// bitmaps, or a formula, beside the surface under test and compare raw bytes instead of colours.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Applies a per-channel bitwise function to three colours.
COLORREF Bitwise(COLORREF p, COLORREF s, COLORREF d,
                 const std::function<unsigned(unsigned, unsigned, unsigned)>& f) {
  // Operations with a complement also set the top byte, which is not part of a colour. WHITENESS
  // yields 0xFFFFFFFF and is cut to white, 0x00FFFFFF.
  unsigned r = f(p, s, d) & 0x00FFFFFF;
  return r;
}

// Ties a raster operation to the bitwise function it must compute. The function is applied to
// whole colours in one test and to palette indexes in another, so it has to work bit by bit, and
// its callers cut off the bits they do not use.
struct RopCase {
  const char* name;
  DWORD rop;
  std::function<unsigned(unsigned, unsigned, unsigned)> expected;  // (P, S, D)
};

// Built on first use and handed out by reference to both tests that walk it, so an operation added
// here is checked on 24-bit colours and on palette indexes alike.
const std::vector<RopCase>& RopCases() {
  static const std::vector<RopCase> cases = {
      {"SRCCOPY", SRCCOPY, [](unsigned, unsigned s, unsigned) { return s; }},
      {"SRCPAINT", SRCPAINT, [](unsigned, unsigned s, unsigned d) { return s | d; }},
      {"SRCAND", SRCAND, [](unsigned, unsigned s, unsigned d) { return s & d; }},
      {"SRCINVERT", SRCINVERT, [](unsigned, unsigned s, unsigned d) { return s ^ d; }},
      {"SRCERASE", SRCERASE, [](unsigned, unsigned s, unsigned d) { return s & ~d; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](unsigned, unsigned s, unsigned) { return ~s; }},
      {"NOTSRCERASE", NOTSRCERASE, [](unsigned, unsigned s, unsigned d) { return ~(s | d); }},
      {"MERGECOPY", MERGECOPY, [](unsigned p, unsigned s, unsigned) { return p & s; }},
      {"MERGEPAINT", MERGEPAINT, [](unsigned, unsigned s, unsigned d) { return ~s | d; }},
      {"PATCOPY", PATCOPY, [](unsigned p, unsigned, unsigned) { return p; }},
      {"PATPAINT", PATPAINT, [](unsigned p, unsigned s, unsigned d) { return p | ~s | d; }},
      {"PATINVERT", PATINVERT, [](unsigned p, unsigned, unsigned d) { return p ^ d; }},
      {"DSTINVERT", DSTINVERT, [](unsigned, unsigned, unsigned d) { return ~d; }},
      {"BLACKNESS", BLACKNESS, [](unsigned, unsigned, unsigned) { return 0u; }},
      {"WHITENESS", WHITENESS, [](unsigned, unsigned, unsigned) { return ~0u; }},
      // An operation without a name: D and (P or S).
      {"0xA8 (DPSoa)", 0x00A80000, [](unsigned p, unsigned s, unsigned d) { return d & (p | s); }},
  };
  return cases;
}

// Each raster operation on a 24-bit destination, with pattern, source and
// destination values whose bits differ in every combination.
TEST(RasterOps, EachOperationOnTwentyFourBits) {
  // In the red bytes P, S and D are 11110000, 10101010 and 11001100, so the eight bit positions
  // hold the eight possible combinations of three bits. Two operations that differ in even one
  // combination give different bytes: SRCINVERT leaves 0x66 and SRCERASE 0x22.
  const COLORREF P = RGB(0xF0, 0xCC, 0x0F), S = RGB(0xAA, 0xF0, 0x3C), D = RGB(0xCC, 0x55, 0x99);
  Dib src(3, -2, 24);
  src.Fill(S);
  for (const RopCase& c : RopCases()) {
    SCOPED_TRACE(c.name);
    // A new destination each time, because the operations read what is already there. It is one
    // pixel larger than the blit on every side, which leaves neighbours to check.
    Dib dst(4, -3, 24);
    dst.Fill(D);
    HBRUSH brush = CreateSolidBrush(P);
    HGDIOBJ oldBrush = SelectObject(dst.dc(), brush);
    EXPECT_TRUE(BitBlt(dst.dc(), 1, 1, 2, 1, src.dc(), 0, 0, c.rop));
    SelectObject(dst.dc(), oldBrush);
    DeleteObject(brush);
    // COLORREF keeps red low like the pixel bytes keep blue low; bitwise
    // operations work per bit, so the channel order does not matter.
    COLORREF want = Bitwise(P, S, D, c.expected);
    EXPECT_EQ(dst.Color(1, 1), want);
    EXPECT_EQ(dst.Color(2, 1), want);
    EXPECT_EQ(dst.Color(0, 1), D);  // outside the blit
    EXPECT_EQ(dst.Color(3, 1), D);
    EXPECT_EQ(dst.Color(1, 0), D);
    EXPECT_EQ(dst.Color(1, 2), D);
  }
}

// On an 8-bit destination the operations work on the palette indexes.
TEST(RasterOps, PaletteDestinationsCombineIndexes) {
  std::vector<COLORREF> palette(256);
  // Red equals the index, so no two entries share a colour and the brush colour palette[p] leads
  // back to index p and no other.
  for (int i = 0; i < 256; ++i) palette[i] = RGB(i, 255 - i, (i * 7) & 255);
  const unsigned p = 0x3C, s = 0x5A, d = 0x96;
  for (const RopCase& c : RopCases()) {
    SCOPED_TRACE(c.name);
    // Both bitmaps have the same palette, so source indexes need no translation and the operation
    // sees exactly s. The indexes are written straight into the bits to keep colour matching out
    // of the setup.
    Dib src(1, 1, 8, palette);
    Dib dst(1, 1, 8, palette);
    src.bits()[0] = static_cast<std::uint8_t>(s);
    dst.bits()[0] = static_cast<std::uint8_t>(d);
    HBRUSH brush = CreateSolidBrush(palette[p]);
    HGDIOBJ oldBrush = SelectObject(dst.dc(), brush);
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, c.rop));
    SelectObject(dst.dc(), oldBrush);
    DeleteObject(brush);
    // The result is compared as an index: SRCAND must leave 0x5A & 0x96 = 0x12, whatever colour
    // that entry has.
    EXPECT_EQ(dst.bits()[0], c.expected(p, s, d) & 0xFF);
  }
}

TEST(RasterOps, PatBltTakesOnlyOperationsWithoutSource) {
  Dib d(4, -2, 24);
  d.Fill(RGB(10, 20, 30));
  EXPECT_TRUE(PatBlt(d.dc(), 0, 0, 2, 2, DSTINVERT));
  EXPECT_EQ(d.Color(0, 0), RGB(245, 235, 225));
  EXPECT_EQ(d.Color(2, 0), RGB(10, 20, 30));
  EXPECT_TRUE(PatBlt(d.dc(), 0, 0, 2, 2, DSTINVERT));
  EXPECT_EQ(d.Color(0, 0), RGB(10, 20, 30));  // twice restores
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(d.dc(), brush);
  // From x = 4 a width of -2 covers columns 2 and 3, and from y = 2 a height of -1 covers row 1;
  // the starting column and row themselves are left out.
  EXPECT_TRUE(PatBlt(d.dc(), 4, 2, -2, -1, PATCOPY));  // negative sizes go left and up
  EXPECT_EQ(d.Mask(kRed), Picture({"....", "..##"}));
  // SRCCOPY needs a source and PatBlt has none to offer, so the call is refused instead of drawing
  // something arbitrary.
  EXPECT_FALSE(PatBlt(d.dc(), 0, 0, 1, 1, SRCCOPY));
  // Replacing the red brush by the hollow one must not turn the fill into a failure. It succeeds
  // and the red pixels from before stay.
  SelectObject(d.dc(), GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(PatBlt(d.dc(), 0, 0, 4, 2, PATCOPY));  // a hollow brush paints nothing
  EXPECT_EQ(d.Mask(kRed), Picture({"....", "..##"}));
  SelectObject(d.dc(), old);
  DeleteObject(brush);
}

// `in` fills the source and `out` is the colour expected in the destination; they differ where the
// destination cannot hold the colour. An empty palette goes with the formats above 8 bits, whose
// pixels hold the colour themselves.
struct ConversionCase {
  const char* name;
  int srcBpp, dstBpp;
  std::vector<COLORREF> srcPalette, dstPalette;
  COLORREF in, out;
};

TEST(BitBlt, ConvertsBetweenFormats) {
  std::vector<COLORREF> grey;
  for (int i = 0; i < 256; ++i) grey.push_back(RGB(i, i, i));
  const std::vector<COLORREF> rgbw = {kBlack, kRed, RGB(0, 0, 255), kWhite};
  // In the grey case (100, 100, 104) is at squared distance 11 from grey 101, against 16 from 100
  // and 12 from 102. The 16-bit cases use values that five bits per channel can hold: 8 and 16 are
  // levels 1 and 2, and 206 is level 25 widened to eight bits by repeating its top bits, 200 + 6.
  const std::vector<ConversionCase> cases = {
      {"grey 8 to 24", 8, 24, grey, {}, RGB(77, 77, 77), RGB(77, 77, 77)},
      {"grey 8 to 32", 8, 32, grey, {}, RGB(200, 200, 200), RGB(200, 200, 200)},
      {"24 to 32", 24, 32, {}, {}, RGB(1, 2, 3), RGB(1, 2, 3)},
      {"32 to 24", 32, 24, {}, {}, RGB(250, 128, 7), RGB(250, 128, 7)},
      {"24 to grey 8 takes the nearest", 24, 8, {}, grey, RGB(100, 100, 104), RGB(101, 101, 101)},
      {"24 to 4 colours", 24, 8, {}, rgbw, RGB(230, 30, 40), kRed},
      {"palette to other palette", 8, 8, rgbw, {kWhite, RGB(0, 0, 255), kRed}, kRed, kRed},
      {"1 bit to 24", 1, 24, {kBlack, kWhite}, {}, kWhite, kWhite},
      {"24 to 1 bit", 24, 1, {}, {kBlack, kWhite}, RGB(200, 190, 180), kWhite},
      {"4 bit to 24", 4, 24, rgbw, {}, RGB(0, 0, 255), RGB(0, 0, 255)},
      {"24 to 16", 24, 16, {}, {}, RGB(255, 8, 16), RGB(255, 8, 16)},
      {"16 to 24", 16, 24, {}, {}, RGB(206, 0, 255), RGB(206, 0, 255)},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The heights have opposite signs, so source and destination store their rows in opposite
    // order and the conversion cannot copy the bitmap as one block.
    Dib src(3, 2, c.srcBpp, c.srcPalette);
    Dib dst(3, -2, c.dstBpp, c.dstPalette);
    ASSERT_TRUE(src.Valid());
    ASSERT_TRUE(dst.Valid());
    src.Fill(c.in);
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 3, 2, src.dc(), 0, 0, SRCCOPY));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Color(x, y), c.out) << x << "," << y;
  }
}

TEST(BitBlt, CopiesOnlyTheSourceThatExists) {
  Dib src(2, -2, 24);
  src.Fill(kRed);
  Dib dst(5, -4, 24);
  dst.Fill(kWhite);
  // The source rectangle reaches one pixel left of and one below the source.
  EXPECT_TRUE(BitBlt(dst.dc(), 1, 1, 3, 3, src.dc(), -1, 0, SRCCOPY));
  // Source columns -1 to 1 map to destination columns 1 to 3, and column -1 does not exist, so
  // column 1 keeps its white. Source rows 0 to 2 map to rows 1 to 3, and row 2 does not exist, so
  // the last row stays white too.
  EXPECT_EQ(dst.Mask(kRed), Picture({".....", "..##.", "..##.", "....."}));
  // Destinations off the surface, zero and negative sizes: nothing, no failure.
  EXPECT_TRUE(BitBlt(dst.dc(), -100, 2, 3, 3, src.dc(), 0, 0, SRCCOPY));
  // x + width goes past the largest int here, so the clipping has to work in a wider type or test
  // before it adds.
  EXPECT_TRUE(BitBlt(dst.dc(), INT_MAX, INT_MAX, INT_MAX, INT_MAX, src.dc(), INT_MIN, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 0, 3, src.dc(), 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, -2, 3, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Mask(kRed), Picture({".....", "..##.", "..##.", "....."}));
}

// Both directions are needed: an order of copying that is right for one shift overwrites pixels
// still to be read in the other. Copying left to right in the first case would spread pixel 0 over
// the whole row.
TEST(BitBlt, OverlappingCopyWithinOneBitmapMovesTheOriginalPixels) {
  Dib d(6, -1, 24);
  for (int x = 0; x < 6; ++x) SetPixel(d.dc(), x, 0, RGB(x * 10, 0, 0));
  EXPECT_TRUE(BitBlt(d.dc(), 1, 0, 5, 1, d.dc(), 0, 0, SRCCOPY));  // scroll right
  for (int x = 1; x < 6; ++x) EXPECT_EQ(GetRValue(d.Color(x, 0)), (x - 1) * 10);
  Dib v(1, 5, 8);
  for (int y = 0; y < 5; ++y) SetPixel(v.dc(), 0, y, RGB(y * 50, y * 50, y * 50));
  // The second bitmap has 8 bits and a positive height, so its rows lie in memory from bottom to
  // top and moving up the picture means moving towards higher addresses.
  EXPECT_TRUE(BitBlt(v.dc(), 0, 0, 1, 4, v.dc(), 0, 1, SRCCOPY));  // scroll up
  for (int y = 0; y < 4; ++y) EXPECT_EQ(GetRValue(v.Color(0, y)), (y + 1) * 50);
}

TEST(BitBlt, StretchScalesAndMirrors) {
  Dib src(2, -1, 24);
  SetPixel(src.dc(), 0, 0, kRed);
  SetPixel(src.dc(), 1, 0, RGB(0, 0, 255));
  Dib dst(4, -2, 24);
  EXPECT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY));
  // Twice the width and twice the height: each source pixel becomes a 2 x 2 block.
  EXPECT_EQ(dst.Mask(kRed), Picture({"##..", "##.."}));
  // A negative destination width runs from x + w + 1 to x: a mirror image.
  EXPECT_TRUE(StretchBlt(dst.dc(), 3, 0, -4, 1, src.dc(), 0, 0, 2, 1, SRCCOPY));
  // From x = 3 with width -4 the columns are 0 to 3, the starting column included, unlike PatBlt's
  // negative sizes. The height is 1, so row 1 still shows the unmirrored picture.
  EXPECT_EQ(dst.Mask(kRed), Picture({"..##", "##.."}));
  // Extreme extents finish at once and stay inside the surface.
  EXPECT_TRUE(StretchBlt(dst.dc(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, src.dc(), INT_MIN, 0,
                         INT_MAX, 1, SRCCOPY));
  // Here the destination height and the source width are negative while the destination width is
  // as large as it can be, so mirroring and clipping have to work together without overflowing.
  EXPECT_TRUE(StretchBlt(dst.dc(), -5, 0, INT_MAX, -INT_MAX, src.dc(), 1, 0, -2, 1, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dst.dc(), 0, 0, 0, 1, src.dc(), 0, 0, 2, 1, SRCCOPY));
}

// ---------------------------------------------------------------------------

TEST(FillRect, ExcludesTheRightAndBottomEdges) {
  Dib d(6, 5, 24);
  HBRUSH red = CreateSolidBrush(kRed);
  // Covers columns 1 to 3 and rows 1 to 2; column 4 and row 3 are the excluded edges.
  RECT r = {1, 1, 4, 3};
  EXPECT_NE(FillRect(d.dc(), &r, red), 0);
  EXPECT_EQ(d.Mask(kRed), Picture({"......", ".###..", ".###..", "......", "......"}));
  // Empty and turned-over rectangles fill nothing.
  RECT empty = {2, 2, 2, 5}, over = {5, 4, 0, 0};
  EXPECT_NE(FillRect(d.dc(), &empty, red), 0);
  EXPECT_NE(FillRect(d.dc(), &over, red), 0);
  // A rectangle far outside the surface on every side is cut to it.
  RECT huge = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  EXPECT_NE(FillRect(d.dc(), &huge, white), 0);
  EXPECT_EQ(d.Mask(kWhite), Picture({"######", "######", "######", "######", "######"}));
  // A hollow brush is a valid brush that paints nothing, so the call still reports success. A
  // missing rectangle, further down, is the failure.
  EXPECT_NE(FillRect(d.dc(), &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
  EXPECT_EQ(d.Mask(kWhite), Picture({"######", "######", "######", "######", "######"}));
  EXPECT_EQ(FillRect(d.dc(), nullptr, red), 0);
  DeleteObject(red);
}

// Rows are filled several pixels per step on 32 bits: every start and width
// around the step, on each whole-byte format, against the bytes a pixel at a
// time would leave (a 32-bit pixel's fourth byte 0), neighbours untouched.
TEST(FillRect, EveryStartAndWidthOnWholeBytePixels) {
  const COLORREF ink = RGB(200, 30, 110);
  for (const int bpp : {32, 24, 16}) {
    SCOPED_TRACE(bpp);
    const int size = bpp / 8, w = 48;
    Dib d(w, -3, bpp);
    ASSERT_TRUE(d.Valid());
    HBRUSH brush = CreateSolidBrush(ink);
    // The value a single pixel gets, and a fourth byte that is not 0 around it.
    std::memset(d.bits(), 0xA5, d.Stride() * 3);
    // The expected bytes are taken from SetPixel, so the test needs no knowledge of how a 16-bit
    // pixel packs its channels. They are copied out before the loop overwrites the bitmap.
    SetPixel(d.dc(), 0, 0, ink);
    std::vector<std::uint8_t> pixel(d.Row(0), d.Row(0) + size);
    // A fill must clear the fourth byte, so the expected value is fixed at 0 here and does not
    // depend on what SetPixel leaves there.
    if (bpp == 32) pixel[3] = 0;
    // Nine starting columns with every width that fits, from 0 up to the edge, so that the narrow
    // fills, the whole steps and the leftovers at both ends all occur.
    for (int from = 0; from < 9; ++from)
      for (int width = 0; from + width <= w; ++width) {
        std::memset(d.bits(), 0xA5, d.Stride() * 3);
        RECT r = {from, 1, from + width, 2};
        ASSERT_NE(FillRect(d.dc(), &r, brush), 0);
        // Wrong bytes are counted and checked once per fill. An expectation for each byte would
        // slow the loops and bury the first failure under thousands of messages.
        int wrong = 0;
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < w; ++x) {
            const bool inside = y == 1 && x >= from && x < from + width;
            for (int k = 0; k < size; ++k)
              wrong += d.Row(y)[size * x + k] != (inside ? pixel[k] : 0xA5);
          }
        ASSERT_EQ(wrong, 0) << "from " << from << " width " << width;
      }
    DeleteObject(brush);
  }
}

TEST(FillRect, StockBrushesHaveTheirColours) {
  Dib d(1, 1, 24);
  RECT r = {0, 0, 1, 1};
  struct {
    int stock;
    COLORREF color;
  } brushes[] = {{WHITE_BRUSH, kWhite},
                 {LTGRAY_BRUSH, RGB(192, 192, 192)},
                 {GRAY_BRUSH, RGB(128, 128, 128)},
                 {DKGRAY_BRUSH, RGB(64, 64, 64)},
                 {BLACK_BRUSH, kBlack}};
  // The brushes belong to the system and are shared, so nothing is deleted here; each fill
  // overwrites the single pixel left by the one before.
  for (auto& b : brushes) {
    FillRect(d.dc(), &r, static_cast<HBRUSH>(GetStockObject(b.stock)));
    EXPECT_EQ(d.Color(0, 0), b.color);
  }
}

TEST(InvertRect, TwiceRestores) {
  Dib d(3, 3, 8);
  d.Fill(RGB(40, 40, 40));
  RECT r = {0, 0, 2, 2};
  EXPECT_TRUE(InvertRect(d.dc(), &r));
  // The inversion works on the index, 255 - 40 = 215. It reads as the inverted colour because in a
  // grey palette index and brightness are the same.
  EXPECT_EQ(d.Color(0, 0), RGB(215, 215, 215));
  EXPECT_EQ(d.Color(2, 2), RGB(40, 40, 40));
  EXPECT_TRUE(InvertRect(d.dc(), &r));
  EXPECT_EQ(d.Color(0, 0), RGB(40, 40, 40));
}

// ---------------------------------------------------------------------------

struct LineCase {
  const char* name;
  std::vector<POINT> points;
  std::string picture;
};

// Each segment leaves out its end point and the next one starts there, so a corner is drawn once
// and just the very last point of the line is missing. The closed square shows no gap because its
// last point is also its first.
TEST(Polyline, OnePixelPenLeavesTheEndPointUnset) {
  // Where the line falls between two pixels the nearer one is set. The shallow line passes y = 0,
  // 0.5, 1 and 1.5 at columns 0 to 3 and lands on rows 0, 1, 1 and 2; the steep one passes x = 3,
  // 2.33 and 1.67 and lands on columns 3, 2 and 2.
  const std::vector<LineCase> cases = {
      {"right", {{1, 1}, {5, 1}}, Picture({"......", ".####.", "......", "......"})},
      {"left", {{5, 1}, {1, 1}}, Picture({"......", "..####", "......", "......"})},
      {"down", {{2, 0}, {2, 3}}, Picture({"..#...", "..#...", "..#...", "......"})},
      {"up", {{2, 3}, {2, 0}}, Picture({"......", "..#...", "..#...", "..#..."})},
      {"shallow", {{0, 0}, {4, 2}}, Picture({"#.....", ".##...", "...#..", "......"})},
      {"steep back", {{3, 3}, {1, 0}}, Picture({"......", "..#...", "..#...", "...#.."})},
      {"diagonal", {{0, 0}, {3, 3}}, Picture({"#.....", ".#....", "..#...", "......"})},
      {"corner drawn once",
       {{0, 0}, {3, 0}, {3, 3}},
       Picture({"####..", "...#..", "...#..", "......"})},
      {"closed square",
       {{1, 0}, {4, 0}, {4, 3}, {1, 3}, {1, 0}},
       Picture({".####.", ".#..#.", ".#..#.", ".####."})},
      {"zero length", {{2, 2}, {2, 2}}, Picture({"......", "......", "......", "......"})},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    Dib d(6, -4, 24);
    d.Fill(kWhite);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(d.dc(), pen);
    EXPECT_TRUE(Polyline(d.dc(), c.points.data(), static_cast<int>(c.points.size())));
    EXPECT_EQ(d.Mask(kRed), c.picture);
    SelectObject(d.dc(), old);
    DeleteObject(pen);
  }
}

TEST(Polyline, RefusesFewerThanTwoPoints) {
  Dib d(2, 2, 24);
  POINT p = {0, 0};
  EXPECT_FALSE(Polyline(d.dc(), &p, 1));
  // A count of 2 with no points behind it has to be refused before the first point is read.
  EXPECT_FALSE(Polyline(d.dc(), nullptr, 2));
}

// The line is four thousand million pixels long, so it has to be cut to the surface before it is
// stepped through. The cut must keep its exact position: a start that is off by one step would
// leave the diagonal.
TEST(Polyline, HugeCoordinatesFinishAtOnce) {
  Dib d(8, -8, 24);
  d.Fill(kWhite);
  SelectObject(d.dc(), GetStockObject(BLACK_PEN));
  POINT far[] = {{-2000000000, -2000000000}, {2000000000, 2000000000}};
  EXPECT_TRUE(Polyline(d.dc(), far, 2));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d.Color(i, i), kBlack) << i;
  EXPECT_EQ(d.Color(1, 0), kWhite);
  // The distance from INT_MIN to INT_MAX is 4294967295, more than an int holds, so the differences
  // need 64 bits.
  POINT across[] = {{INT_MIN, 3}, {INT_MAX, 3}};
  EXPECT_TRUE(Polyline(d.dc(), across, 2));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(d.Color(x, 3), kBlack);
}

TEST(LineTo, DrawsFromTheCurrentPositionAndMovesIt) {
  Dib d(5, -3, 24);
  d.Fill(kWhite);
  // Starts at -1 so that a call that does not write the old position is noticed. A new DC's
  // position is (0, 0).
  POINT previous = {-1, -1};
  EXPECT_TRUE(MoveToEx(d.dc(), 1, 1, &previous));
  EXPECT_EQ(previous.x, 0);
  EXPECT_EQ(previous.y, 0);
  EXPECT_TRUE(LineTo(d.dc(), 4, 1));
  // The first line stops short of (4, 1), and this one begins there and paints it. Its own end
  // point (4, 3) stays unpainted and lies below the 3-row bitmap anyway, yet it still becomes the
  // current position.
  EXPECT_TRUE(LineTo(d.dc(), 4, 3));
  POINT now;
  GetCurrentPositionEx(d.dc(), &now);
  EXPECT_EQ(now.x, 4);
  EXPECT_EQ(now.y, 3);
  EXPECT_EQ(d.Mask(kBlack), Picture({".....", ".####", "....#"}));
}

TEST(Pens, WideNullAndStyledPens) {
  struct PenCase {
    const char* name;
    int style, width;
    std::vector<POINT> points;
    // Decides what happens to the gaps of a styled pen: OPAQUE fills them with the background
    // colour, TRANSPARENT leaves the surface as it was.
    int bkMode;
    // The pixels expected in pen colour and in background colour. An empty `grey` skips that
    // comparison, and for the null pen `red` is not looked at either.
    std::string red, grey;
  };
  // The wide pens have round ends that reach past the end points: with width 3, points 2 and 7
  // paint columns 1 to 8. The dots are three pixels on and three off. In the corner case the count
  // goes on through the bend: steps 3 to 5 are the gap at (3, 0), (4, 0) and (4, 1), and steps 6
  // to 8 paint rows 2 to 4 of column 4.
  const std::vector<PenCase> cases = {
      {"width 3 centred, round ends",
       PS_SOLID,
       3,
       {{2, 3}, {7, 3}},
       OPAQUE,
       Picture({"..........", "..........", ".########.", ".########.", ".########.", "..........",
                ".........."}),
       ""},
      {"width 2 covers two rows",
       PS_SOLID,
       2,
       {{2, 3}, {7, 3}},
       OPAQUE,
       Picture({"..........", "..........", "..........", "..#######.", "..#######.", "..........",
                ".........."}),
       ""},
      {"null pen", PS_NULL, 1, {{0, 0}, {9, 6}}, OPAQUE, std::string(7, ' '), ""},
      {"dots with transparent gaps",
       PS_DOT,
       1,
       {{0, 1}, {10, 1}},
       TRANSPARENT,
       Picture({"..........", "###...###.", "..........", "..........", "..........", "..........",
                ".........."}),
       Picture({"..........", "..........", "..........", "..........", "..........", "..........",
                ".........."})},
      {"dots with opaque gaps",
       PS_DOT,
       1,
       {{0, 1}, {10, 1}},
       OPAQUE,
       Picture({"..........", "###...###.", "..........", "..........", "..........", "..........",
                ".........."}),
       Picture({"..........", "...###...#", "..........", "..........", "..........", "..........",
                ".........."})},
      {"style continues round a corner",
       PS_DOT,
       1,
       {{0, 0}, {4, 0}, {4, 6}},
       TRANSPARENT,
       Picture({"###.......", "..........", "....#.....", "....#.....", "....#.....", "..........",
                ".........."}),
       ""},
  };
  const COLORREF grey = RGB(128, 128, 128);
  for (const PenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Dib d(10, -7, 24);
    d.Fill(kWhite);
    HPEN pen = CreatePen(c.style, c.width, kRed);
    HGDIOBJ old = SelectObject(d.dc(), pen);
    SetBkMode(d.dc(), c.bkMode);
    SetBkColor(d.dc(), grey);
    EXPECT_TRUE(Polyline(d.dc(), c.points.data(), static_cast<int>(c.points.size())));
    if (c.style == PS_NULL) {
      // A null pen succeeds without drawing, so every pixel must still be white and the mask has
      // no dot in it.
      EXPECT_EQ(d.Mask(kWhite).find('.'), std::string::npos);
    } else {
      EXPECT_EQ(d.Mask(kRed), c.red);
    }
    if (!c.grey.empty()) {
      EXPECT_EQ(d.Mask(grey), c.grey);
    }
    SelectObject(d.dc(), old);
    DeleteObject(pen);
  }
}

TEST(Pens, BinaryRasterOperations) {
  // The bytes differ in both directions, so swapping pen and destination shows up: R2_MASKPENNOT
  // gives 0xF0 & ~0xAA = 0x50 in red, and the reverse would give 0x0A.
  const COLORREF pen = RGB(0xF0, 0x0F, 0xCC), dest = RGB(0xAA, 0x55, 0x3C);
  struct {
    int rop2;
    unsigned (*expected)(unsigned p, unsigned d);
  } cases[] = {
      {R2_BLACK, [](unsigned, unsigned) { return 0u; }},
      {R2_WHITE, [](unsigned, unsigned) { return ~0u; }},
      {R2_NOP, [](unsigned, unsigned d) { return d; }},
      {R2_NOT, [](unsigned, unsigned d) { return ~d; }},
      {R2_COPYPEN, [](unsigned p, unsigned) { return p; }},
      {R2_NOTCOPYPEN, [](unsigned p, unsigned) { return ~p; }},
      {R2_MASKPEN, [](unsigned p, unsigned d) { return p & d; }},
      {R2_MERGEPEN, [](unsigned p, unsigned d) { return p | d; }},
      {R2_XORPEN, [](unsigned p, unsigned d) { return p ^ d; }},
      {R2_NOTXORPEN, [](unsigned p, unsigned d) { return ~(p ^ d); }},
      {R2_MASKPENNOT, [](unsigned p, unsigned d) { return p & ~d; }},
      {R2_MERGENOTPEN, [](unsigned p, unsigned d) { return ~p | d; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.rop2);
    Dib d(3, -1, 24);
    d.Fill(dest);
    HPEN p = CreatePen(PS_SOLID, 1, pen);
    HGDIOBJ old = SelectObject(d.dc(), p);
    SetROP2(d.dc(), c.rop2);
    // Paints pixels 0 and 1, leaving pixel 2 as the untouched end point to compare with.
    POINT pts[] = {{0, 0}, {2, 0}};
    Polyline(d.dc(), pts, 2);
    EXPECT_EQ(d.Color(1, 0), c.expected(pen, dest) & 0x00FFFFFF);
    EXPECT_EQ(d.Color(2, 0), dest);  // the end point
    SelectObject(d.dc(), old);
    DeleteObject(p);
  }
}

// A white pen inverts every bit, 10 becoming 245, and a second pass over the same points inverts
// it back. That holds because each pixel is touched exactly once per pass; a pixel drawn twice in
// one pass would cancel itself.
TEST(Pens, XorPenTwiceRestores) {
  Dib d(5, -1, 24);
  d.Fill(RGB(10, 20, 30));
  HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
  HGDIOBJ old = SelectObject(d.dc(), pen);
  EXPECT_EQ(SetROP2(d.dc(), R2_XORPEN), R2_COPYPEN);
  POINT pts[] = {{0, 0}, {5, 0}};
  Polyline(d.dc(), pts, 2);
  EXPECT_EQ(d.Color(2, 0), RGB(245, 235, 225));
  Polyline(d.dc(), pts, 2);
  EXPECT_EQ(d.Color(2, 0), RGB(10, 20, 30));
  SelectObject(d.dc(), old);
  DeleteObject(pen);
}

// ---------------------------------------------------------------------------

TEST(Pixels, OutsideTheSurfaceOrClipAnswerInvalid) {
  Dib d(3, 2, 24);
  // One step beyond each edge, then the extremes, where computing an address before checking the
  // range would overflow.
  struct {
    int x, y;
  } outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT_MAX, INT_MAX}, {INT_MIN, 0}};
  for (auto& p : outside) {
    EXPECT_EQ(SetPixel(d.dc(), p.x, p.y, kRed), CLR_INVALID) << p.x << "," << p.y;
    EXPECT_EQ(GetPixel(d.dc(), p.x, p.y), CLR_INVALID) << p.x << "," << p.y;
  }
  EXPECT_EQ(SetPixel(d.dc(), 2, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(d.dc(), 2, 1), RGB(1, 2, 3));
  EXPECT_EQ(SetPixel(d.dc(), 1, 1, 0xFF000000 | kRed), kRed);  // flag byte ignored
  // From here on (2, 1) is still on the surface but outside the clip, so the same answers now come
  // from the clip and not from the bounds.
  IntersectClipRect(d.dc(), 0, 0, 1, 1);
  EXPECT_EQ(GetPixel(d.dc(), 2, 1), CLR_INVALID);
  EXPECT_EQ(SetPixel(d.dc(), 2, 1, kRed), CLR_INVALID);
  EXPECT_EQ(GetPixel(d.dc(), 0, 0), kBlack);
  // A memory DC still holding its 1 x 1 bitmap has exactly one pixel.
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetPixel(mem, 0, 0), kBlack);
  // The initial bitmap has one bit per pixel. The grey is stored as the nearer of its two colours,
  // and SetPixel answers what was stored, not what was asked for.
  EXPECT_EQ(SetPixel(mem, 0, 0, RGB(200, 200, 200)), kWhite);
  EXPECT_EQ(GetPixel(mem, 1, 0), CLR_INVALID);
  SetPixel(mem, 0, 0, kBlack);
  DeleteDC(mem);
}

TEST(DrawFocusRect, InvertsEveryOtherFramePixelAndTwiceRestores) {
  Dib d(7, -5, 24);
  d.Fill(kWhite);
  // Covers columns 1 to 5 and rows 1 to 4, so the frame has 5 + 5 + 2 + 2 = 14 pixels.
  RECT r = {1, 1, 6, 5};
  EXPECT_TRUE(DrawFocusRect(d.dc(), &r));
  // The frame only: every other pixel, none inside, none outside.
  std::string m = d.Mask(kBlack);
  int set = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      bool onFrame = x >= 1 && x <= 5 && y >= 1 && y <= 4 && (x == 1 || x == 5 || y == 1 || y == 4);
      bool isSet = m[y * 8 + x] == '#';
      if (!onFrame) {
        EXPECT_FALSE(isSet) << x << "," << y;
      }
      if (isSet) ++set;
      // Alternation is tested along the two horizontal edges; the sides are held by the total of 7
      // below. Each row of the mask takes 8 characters, 7 pixels and a line break.
      if (onFrame && x + 1 <= 5 && (y == 1 || y == 4)) {
        bool next = m[y * 8 + x + 1] == '#';
        EXPECT_NE(isSet, next) << "alternates at " << x << "," << y;
      }
    }
  EXPECT_EQ(set, 7);  // 14 frame pixels
  EXPECT_TRUE(DrawFocusRect(d.dc(), &r));
  EXPECT_EQ(d.Mask(kWhite), Picture({"#######", "#######", "#######", "#######", "#######"}));
  // A rectangle one pixel high is one row, inverted once.
  RECT line = {0, 2, 7, 3};
  EXPECT_TRUE(DrawFocusRect(d.dc(), &line));
  std::string row = d.Mask(kBlack).substr(2 * 8, 7);
  // Either phase will do: the test fixes that the dots alternate, not which pixel they start on.
  EXPECT_TRUE(row == "#.#.#.#" || row == ".#.#.#.") << row;
  EXPECT_TRUE(DrawFocusRect(d.dc(), &line));
  EXPECT_EQ(d.Mask(kWhite), Picture({"#######", "#######", "#######", "#######", "#######"}));
  RECT empty = {3, 3, 3, 5};
  EXPECT_TRUE(DrawFocusRect(d.dc(), &empty));
  EXPECT_FALSE(DrawFocusRect(d.dc(), nullptr));
}

// ---------------------------------------------------------------------------
// Coverage blending

// What BlendCoverage must leave: the area copied to a 24-bit DIB, blended
// there byte by byte and copied back (the road it replaces).
void BlendThroughCopy(HDC dc, int x, int y, int w, int h, const std::uint8_t* coverage,
                      COLORREF color, int solid) {
  // An ASSERT in this helper leaves the helper alone and the calling test goes on, so a failed
  // copy also shows up in the byte comparison after it. Parts of the area outside the surface are
  // blended here too, and dropped by the clipping when they are copied back.
  Dib scratch(w, -h, 24);
  ASSERT_TRUE(BitBlt(scratch.dc(), 0, 0, w, h, dc, x, y, SRCCOPY));
  // In the order of the bytes in a 24-bit pixel, blue first.
  const int channel[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int c = coverage[j * w + i];
      if (c == 0) continue;
      std::uint8_t* p = scratch.Row(j) + 3 * i;
      // The division drops the fraction towards zero, so a change in either direction stops on the
      // background's side: ink 30 over 100 at coverage 128 is 100 + (-8960 / 255) = 100 - 35 = 65.
      // BlendMask rounds to the nearest value instead, so the two rules are not interchangeable.
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<std::uint8_t>(c >= solid ? channel[k]
                                                    : p[k] + (c * (channel[k] - p[k])) / 255);
    }
  ASSERT_TRUE(BitBlt(dc, x, y, w, h, scratch.dc(), 0, 0, SRCCOPY));
}

// Every surface format, every coverage value, under a clip region and over
// the surface's edge: the pixels equal those of the copy out and back.
TEST(BlendCoverage, LeavesWhatACopyThroughTwentyFourBitsWould) {
  std::vector<COLORREF> grey;
  for (int i = 0; i < 256; ++i) grey.push_back(RGB(i, i, i));
  const std::vector<COLORREF> few = {kBlack, kRed, RGB(0, 0, 255), kWhite, RGB(90, 160, 30)};
  struct Case {
    const char* name;
    int bpp;
    std::vector<COLORREF> palette;
  } cases[] = {
      {"32 bits", 32, {}}, {"24 bits", 24, {}},       {"16 bits", 16, {}},
      {"grey 8", 8, grey}, {"4 bit colours", 4, few}, {"1 bit", 1, {kBlack, kWhite}},
  };
  const int w = 20, h = 16;  // 320 coverage values: 0..255 and some again
  std::vector<std::uint8_t> coverage(w * h);
  // 7 shares no factor with 256, so 256 steps in a row run through every byte value once.
  for (int i = 0; i < w * h; ++i) coverage[i] = static_cast<std::uint8_t>((i * 7) % 256);
  // The values erased here come back at positions 256 to 279, so every coverage value still occurs
  // somewhere in the area.
  for (int i = 0; i < 24; ++i) coverage[i] = 0;  // a run of nothing
  const COLORREF ink = RGB(200, 30, 110);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Dib ours(30, -24, k.bpp, k.palette), theirs(30, -24, k.bpp, k.palette);
    ASSERT_TRUE(ours.Valid() && theirs.Valid());
    // Both bitmaps get the same pixels by the same route, so whatever nearest colours a small
    // palette picks, the two start out equal.
    for (Dib* d : {&ours, &theirs})
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x)
          SetPixel(d->dc(), x, y,
                   RGB((x * 37 + y * 11) % 256, (x * 5 + y * 29) % 256, (x * y) % 256));
    HRGN clip = CreateRectRgn(2, 1, 25, 20);
    HRGN hole = CreateRectRgn(8, 6, 12, 9);
    CombineRgn(clip, clip, hole, RGN_DIFF);
    SelectClipRgn(ours.dc(), clip);
    SelectClipRgn(theirs.dc(), clip);
    // The first area lies inside the outer clip and crosses the hole, the second hangs over the
    // top-left corner and the third over the bottom-right. Each blend builds on the last, on both
    // bitmaps.
    for (const POINT at : {POINT{3, 2}, POINT{-5, -4}, POINT{18, 15}}) {
      SCOPED_TRACE(at.x);
      // From 251 up the coverage counts as solid and the ink is stored as it is. The helper gets
      // the same threshold; with different ones the values near full coverage would differ.
      EXPECT_TRUE(BlendCoverage(ours.dc(), at.x, at.y, w, h, coverage.data(), w, ink, 251));
      BlendThroughCopy(theirs.dc(), at.x, at.y, w, h, coverage.data(), ink, 251);
      EXPECT_EQ(std::memcmp(ours.bits(), theirs.bits(), ours.Stride() * 24), 0);
    }
    DeleteObject(hole);
    DeleteObject(clip);
  }
}

// Every background byte, ink byte and coverage value on 24 and 32-bit
// surfaces: each channel ends as d + c x (f - d) / 255 with C++'s truncating
// division (the ink itself from `solid` on), and a 32-bit pixel's fourth byte
// becomes 0 wherever there is coverage. Row y holds background y (its
// channels permuted) and coverage (x + y) mod 256, so zeros fall at every
// place within a row; the thresholds are asked in turn, back and forth.
TEST(BlendCoverage, EqualsTheTruncatingFormulaForEveryChannelCase) {
  constexpr int kSide = 256;
  std::vector<std::uint8_t> coverage(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) coverage[y * kSide + x] = static_cast<std::uint8_t>(x + y);
  // As y runs over 256 rows, each of the first three channels takes every byte value once, and
  // each row contains every coverage value, so all pairs occur. The fourth byte has its lowest bit
  // set, so it is never 0 beforehand and clearing it can be seen.
  const auto background = [](int x, int y, int k) {
    const int channel[4] = {y, 255 - y, y ^ 0x5A, (x * 7 + y) | 1};
    return static_cast<std::uint8_t>(channel[k]);
  };
  // Each channel also runs through every byte value as f does, but at a different place, so mixing
  // up two channels changes the result.
  const auto ink = [](int f) { return RGB(255 - f, (f + 85) & 255, f); };
  // The old per-pixel rule.
  const auto expected = [](int d, int f, int c, int solid) {
    // Zero coverage is settled before the threshold. With a threshold of 0, c >= solid would hold
    // for it too and paint pixels that must stay as they are.
    if (c == 0) return d;
    return c >= solid ? f : d + (c * (f - d)) / 255;
  };
  // The threshold 251 is tried with all 256 ink bytes, the others with 0, 85, 170 and 255 to keep
  // the time down. It comes back at the end, which would reveal anything carried over from another
  // threshold.
  struct Pass {
    int solid;
    int inkStep;  // every ink byte, or a few
  } passes[] = {{251, 1}, {0, 85}, {1, 85}, {128, 85}, {255, 85}, {200, 85}, {251, 85}};
  for (const int bpp : {32, 24}) {
    SCOPED_TRACE(bpp);
    const int size = bpp / 8;
    Dib d(kSide, -kSide, bpp);
    ASSERT_TRUE(d.Valid());
    for (const Pass& pass : passes) {
      SCOPED_TRACE(pass.solid);
      for (int f = 0; f < 256; f += pass.inkStep) {
        const COLORREF colour = ink(f);
        const int channelInk[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
        // Every blend overwrites its background, so the pattern is written again for each ink.
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x)
            for (int k = 0; k < size; ++k) d.Row(y)[size * x + k] = background(x, y, k);
        ASSERT_TRUE(BlendCoverage(d.dc(), 0, 0, kSide, kSide, coverage.data(), kSide, colour,
                                  static_cast<BYTE>(pass.solid)));
        int wrong = 0;
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x) {
            const int c = coverage[y * kSide + x];
            for (int k = 0; k < size; ++k) {
              const int was = background(x, y, k);
              // The fourth byte follows its own rule, whatever the ink or the threshold: unchanged
              // at zero coverage, 0 otherwise.
              const int want = k == 3 ? (c == 0 ? was : 0) : expected(was, channelInk[k], c,
                                                                      pass.solid);
              const int got = d.Row(y)[size * x + k];
              // Reports the first three wrong bytes in detail and goes on counting the rest, so a
              // systematic error does not flood the output.
              if (got != want && ++wrong <= 3)
                ADD_FAILURE() << "ink byte " << f << " background " << was << " coverage " << c
                              << " byte " << k << ": " << got << " instead of " << want;
            }
          }
        ASSERT_EQ(wrong, 0) << "ink byte " << f;
      }
    }
  }
}

TEST(BlendCoverage, StrideSolidThresholdAndRefusals) {
  Dib d(4, -2, 24);
  d.Fill(kWhite);
  // Two rows of two taken from a wider buffer; 200 counts as solid here.
  const std::uint8_t coverage[6] = {200, 128, 99, 0, 255, 99};
  // A stride of 3 makes the rows {200, 128} and {0, 255}; the two 99s lie outside the area and
  // would tint a pixel if they were read. Below the threshold, 200 would leave white at 55 and not
  // at black.
  EXPECT_TRUE(BlendCoverage(d.dc(), 1, 0, 2, 2, coverage, 3, kBlack, 200));
  EXPECT_EQ(d.Color(1, 0), kBlack);
  EXPECT_EQ(d.Color(2, 0), RGB(127, 127, 127));
  EXPECT_EQ(d.Color(1, 1), kWhite);
  EXPECT_EQ(d.Color(2, 1), kBlack);
  EXPECT_EQ(d.Color(0, 0), kWhite);
  // An empty area succeeds even without a coverage buffer, so the size is looked at before the
  // pointer. With one pixel to blend, the same null pointer is an error.
  EXPECT_TRUE(BlendCoverage(d.dc(), 0, 0, 0, 5, nullptr, 0, kBlack, 251));
  EXPECT_FALSE(BlendCoverage(d.dc(), 0, 0, 1, 1, nullptr, 1, kBlack, 251));
  EXPECT_FALSE(BlendCoverage(nullptr, 0, 0, 1, 1, coverage, 1, kBlack, 251));
  // Wholly off the surface, so it succeeds with nothing to do. The width is far beyond the six
  // bytes given, so the area has to be clipped before any coverage is read, and x + width must not
  // overflow on the way.
  EXPECT_TRUE(BlendCoverage(d.dc(), INT_MAX, INT_MAX, INT_MAX, 2, coverage, 3, kBlack, 251));
}

}  // namespace
