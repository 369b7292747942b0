// The tolerant picture comparison of the render tests, on synthetic pictures:
// what it must forgive (anti-aliasing, a pixel of shift, a softer edge, a size
// one pixel off) and what it must catch (a missing shape or line, a wrong
// colour, extra ink, a missing clip, a wrong dash); and its picture readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "tests/support/image_compare.h"
#include "tests/support/page_render.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::CompareImages;
using testsupport::CompareLimits;
using testsupport::ImageComparison;
using testsupport::RgbImage;

struct Colour {
  std::uint8_t r, g, b;
};

// A scene of axis-aligned rectangles and discs in pixel units, drawn either
// with exact area coverage (like an anti-aliasing renderer) or by sampling
// pixel centres (hard edges).
struct Shape {
  // The initialisers below are positional: disc, four numbers, colour, then an optional clip. For
  // a disc y1 has no use and is given as 0.
  bool disc = false;
  double x0, y0, x1, y1;  // a disc: centre x0, y0 and radius x1
  Colour colour;
  double clipX0 = -1e9;  // only the part right of this is drawn
};

struct SceneOptions {
  double dx = 0, dy = 0;
  bool antiAlias = true;
  int width = 240, height = 180;
  // Called by Scene on the finished shape list before drawing, so a case can alter, drop or add
  // shapes.
  std::function<void(std::vector<Shape>*)> edit;
};

// The cases edit these shapes by position, 0 for the black box up to 5 for the clipped green one,
// so the order must stay and new shapes belong after them. The fractional edges make the two
// drawing modes differ: pixel column 20 of the black box is drawn at 0.75 coverage with
// anti-aliasing and as full black without.
std::vector<Shape> BaseScene(double dashOn) {
  std::vector<Shape> s;
  s.push_back({false, 20.3, 20.6, 70.3, 60.6, {0, 0, 0}});           // black box
  s.push_back({false, 100.5, 20.2, 150.5, 50.2, {0, 0, 255}});       // blue box
  s.push_back({false, 20, 90, 200, 91, {0, 0, 0}});                  // hairline
  s.push_back({false, 20, 110, 200, 114, {0, 0, 0}});                // wide line
  s.push_back({true, 190, 60, 15, 0, {255, 0, 0}});                  // red disc
  s.push_back({false, 110, 60, 150, 100, {0, 160, 0}, 130});         // clipped green box
  // A dash and its gap are equally long, and dashOn must be above 0 or x never advances. With 10
  // there are 9 dashes, with 5 there are 18: both add up to 90 pixels of line, so only the pattern
  // tells them apart.
  for (double x = 20; x < 200; x += 2 * dashOn)                      // dashed line
    s.push_back({false, x, 140, std::min(200.0, x + dashOn), 144, {0, 0, 0}});
  return s;
}

// Returns the share of sample points inside the shape: an 8 x 8 grid per pixel with anti-aliasing,
// or the centre alone, which yields exactly 0 or 1.
double Coverage(const Shape& s, double px, double py, bool antiAlias) {
  const int n = antiAlias ? 8 : 1;
  int inside = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      double x = px + (i + 0.5) / n, y = py + (j + 0.5) / n;
      // A clipped sample still counts in the divisor, so the clip edge gets partial coverage like
      // any other edge.
      if (x < s.clipX0) continue;
      // Rectangles include their left and top edges but not the right and bottom ones, so a line
      // from y 90 to 91 fills row 90 only.
      bool in = s.disc ? (x - s.x0) * (x - s.x0) + (y - s.y0) * (y - s.y0) <= s.x1 * s.x1
                       : x >= s.x0 && x < s.x1 && y >= s.y0 && y < s.y1;
      if (in) ++inside;
    }
  }
  return static_cast<double>(inside) / (n * n);
}

// Shapes are painted in list order, later ones over earlier ones; thus the green box hides the
// hairline where they cross.
RgbImage Draw(const std::vector<Shape>& shapes, const SceneOptions& o) {
  RgbImage image = testsupport::MakeImage(o.width, o.height);
  for (const Shape& shape : shapes) {
    Shape s = shape;
    s.x0 += o.dx;
    s.y0 += o.dy;
    // For a disc x1 is the radius, so shifting it would change the size.
    if (!s.disc) {
      s.x1 += o.dx;
      s.y1 += o.dy;
    }
    // The clip travels with its shape; otherwise a shifted scene would also show a different part
    // of the green box.
    s.clipX0 += o.dx;
    for (int y = 0; y < o.height; ++y) {
      for (int x = 0; x < o.width; ++x) {
        double c = Coverage(s, x, y, o.antiAlias);
        if (c <= 0) continue;
        std::uint8_t* p = image.At(x, y);
        const std::uint8_t col[3] = {s.colour.r, s.colour.g, s.colour.b};
        // Blends the colour over what is already there. Black at coverage 0.75 on white gives 255
        // * 0.25 = 63.75, rounded to 64.
        for (int k = 0; k < 3; ++k)
          p[k] = static_cast<std::uint8_t>(std::lround(p[k] * (1 - c) + col[k] * c));
      }
    }
  }
  return image;
}

// The edit comes before the shift in Draw, so edited and added shapes move with the rest of the
// scene.
RgbImage Scene(const SceneOptions& o, double dashOn = 10) {
  std::vector<Shape> shapes = BaseScene(dashOn);
  if (o.edit) o.edit(&shapes);
  return Draw(shapes, o);
}

// Averages each 3 x 3 neighbourhood, reading from the input so that blurred values don't feed into
// later ones. The outermost pixels keep their values because they lack neighbours.
RgbImage Blur3(const RgbImage& in) {
  RgbImage out = in;
  for (int y = 1; y + 1 < in.height; ++y)
    for (int x = 1; x + 1 < in.width; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) sum += in.At(x + dx, y + dy)[c];
        // Adding 4 before dividing by 9 rounds to nearest: three black and six white pixels sum to
        // 1530 and give 170.
        out.At(x, y)[c] = static_cast<std::uint8_t>((sum + 4) / 9);
      }
  return out;
}

// Enlarges at the right and bottom only, so the old pixels keep their coordinates. Neither extra
// may be negative, as every source pixel is copied.
RgbImage Pad(const RgbImage& in, int extraW, int extraH) {
  RgbImage out = testsupport::MakeImage(in.width + extraW, in.height + extraH);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x)
      for (int c = 0; c < 3; ++c) out.At(x, y)[c] = in.At(x, y)[c];
  return out;
}

// The index must exist, and shapes after it move down by one, which matters if an edit goes on to
// use another index.
void Remove(std::vector<Shape>* s, size_t index) { s->erase(s->begin() + index); }

struct Case {
  const char* name;
  bool same;
  // A function rather than a picture, so that each scene is drawn only when its own test runs.
  std::function<RgbImage()> ours;
  const char* expectedReason;  // a part of the reason when it fails
};

std::vector<Case> Cases() {
  // The reference: anti-aliased. Ours: hard edges unless the case says otherwise.
  SceneOptions hard;
  // The lambdas below capture this by value because they are called after Cases() has returned; a
  // reference would dangle.
  hard.antiAlias = false;
  return {
      {"identical", true, [] { return Scene(SceneOptions()); }, ""},
      {"hard_edges", true, [=] { return Scene(hard); }, ""},
      {"shifted_half_pixel", true,
       [=] {
         SceneOptions o = hard;
         // The black box's left edge goes from 20.3 to 20.8, past the centre of column 20, so with
         // hard edges its first column is now 21.
         o.dx = 0.5;
         o.dy = -0.5;
         return Scene(o);
       },
       ""},
      {"shifted_one_pixel", true,
       [=] {
         SceneOptions o = hard;
         // The hairline moves from row 90 to row 91 and no longer overlaps the reference at all;
         // it can pass only if neighbouring pixels are taken into account.
         o.dx = 1;
         o.dy = 1;
         return Scene(o);
       },
       ""},
      {"blurred_edges", true, [] { return Blur3(Scene(SceneOptions())); }, ""},
      {"one_pixel_wider", true, [=] { return Pad(Scene(hard), 1, 0); }, ""},
      {"size_far_off", false, [=] { return Pad(Scene(hard), 4, 0); }, "sizes differ"},
      {"shifted_three_pixels", false,
       [=] {
         SceneOptions o = hard;
         // Now the hairline is three rows from its place, beyond the shift that is forgiven.
         o.dx = 3;
         o.dy = 3;
         return Scene(o);
       },
       "far apart"},
      {"missing_box", false,
       [=] {
         SceneOptions o = hard;
         o.edit = [](std::vector<Shape>* s) { Remove(s, 0); };
         return Scene(o);
       },
       "ink missing"},
      {"missing_hairline", false,
       [=] {
         SceneOptions o = hard;
         // The hairline is 180 of 43200 pixels, about 0.4 percent, so a limit on the whole page's
         // difference alone could miss it.
         o.edit = [](std::vector<Shape>* s) { Remove(s, 2); };
         return Scene(o);
       },
       "ink missing"},
      {"wrong_colour_lighter", false,
       [=] {
         SceneOptions o = hard;
         o.edit = [](std::vector<Shape>* s) { (*s)[1].colour = {255, 255, 0}; };
         return Scene(o);
       },
       ""},
      {"wrong_colour_same_grey", false,
       [=] {
         // Blue (grey 29) drawn as a dark red of about the same grey.
         SceneOptions o = hard;
         // By the usual luma weights, 0.299 * 97 and 0.114 * 255 both come to about 29, so a
         // comparison in grey alone would see no change.
         o.edit = [](std::vector<Shape>* s) { (*s)[1].colour = {97, 0, 0}; };
         return Scene(o);
       },
       "colour differs"},
      {"red_and_blue_swapped", false,
       [=] {
         SceneOptions o = hard;
         // Shapes and positions stay as they are; only the colours trade places, as when the red
         // and blue channels are read in the wrong order.
         o.edit = [](std::vector<Shape>* s) {
           (*s)[1].colour = {255, 0, 0};
           (*s)[4].colour = {0, 0, 255};
         };
         return Scene(o);
       },
       "colour differs"},
      {"extra_ink", false,
       [=] {
         SceneOptions o = hard;
         o.edit = [](std::vector<Shape>* s) {
           // This area lies below the dashed line, which ends at y 144, so the 40 x 25 box touches
           // no other shape.
           s->push_back({false, 20, 150, 60, 175, {0, 0, 0}});
         };
         return Scene(o);
       },
       "extra ink"},
      {"missing_clip", false,
       [=] {
         SceneOptions o = hard;
         // The box spans x 110 to 150 with its clip at 130, so dropping the clip also shows the
         // left 20 columns.
         o.edit = [](std::vector<Shape>* s) { (*s)[5].clipX0 = -1e9; };
         return Scene(o);
       },
       "extra ink"},
      {"line_twice_as_wide", false,
       [=] {
         SceneOptions o = hard;
         // The four new rows all lie on one side, 114 to 117, and the last is four pixels from the
         // nearest reference row, 113.
         o.edit = [](std::vector<Shape>* s) { (*s)[3].y1 += 4; };
         return Scene(o);
       },
       "far apart"},
      {"line_a_pixel_wider", true,
       [=] {
         SceneOptions o = hard;
         // The added row 114 touches the reference line, so it counts as a softer edge rather than
         // as a fault.
         o.edit = [](std::vector<Shape>* s) { (*s)[3].y1 += 1; };
         return Scene(o);
       },
       ""},
      {"line_two_pixels_wider_each_side", false,
       [=] {
         SceneOptions o = hard;
         // The line grows from 4 to 8 rows as in line_twice_as_wide, but two on each side. No new
         // row is more than two pixels from the reference ink, so here the total amount of ink has
         // to give the case away.
         o.edit = [](std::vector<Shape>* s) {
           (*s)[3].y0 -= 2;
           (*s)[3].y1 += 2;
         };
         return Scene(o);
       },
       "amount of ink"},
      {"wrong_dash", false, [=] { return Scene(hard, 5); }, ""},
      {"blank_page", false, [=] { return testsupport::MakeImage(240, 180); }, "ink missing"},
  };
}

class CompareTable : public ::testing::TestWithParam<Case> {};

TEST_P(CompareTable, Verdict) {
  const Case& c = GetParam();
  const RgbImage reference = Scene(SceneOptions());
  const RgbImage ours = c.ours();
  RgbImage diff;
  ImageComparison r = CompareImages(ours, reference, CompareLimits(), &diff);
  std::string base = std::string("compare_") + c.name;
  // Both pictures are saved before the verdict is checked, so they are there to look at when a
  // case fails.
  testsupport::SaveImage(testsupport::PicturePath(base + "_ours"), ours);
  testsupport::SaveImage(testsupport::PicturePath(base + "_diff"), diff);
  EXPECT_EQ(r.same, c.same) << r.reason << " | " << r.Figures();
  if (!c.same) {
    EXPECT_NE(r.reason.find(c.expectedReason), std::string::npos) << r.reason;
  } else {
    EXPECT_TRUE(r.reason.empty());
  }
  // Passing cases print their figures too, which shows how close each one is to the limits.
  std::printf("%-24s %s%s%s\n", c.name, r.Figures().c_str(), r.same ? "" : " -> ", r.reason.c_str());
}

INSTANTIATE_TEST_SUITE_P(Synthetic, CompareTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // gtest accepts only letters, digits and underscores here and needs the
                           // names to be unique, so both hold for the names in Cases().
                           return std::string(info.param.name);
                         });

TEST(CompareImages, FiguresOfIdenticalAndInvertedPictures) {
  RgbImage white = testsupport::MakeImage(32, 32);
  RgbImage black = testsupport::MakeImage(32, 32, 0, 0, 0);
  ImageComparison same = CompareImages(white, white);
  EXPECT_TRUE(same.same);
  // Identical pictures have a mean squared error of 0, for which the PSNR is infinite; the
  // comparison reports 99 in its place.
  EXPECT_EQ(same.psnr, 99.0);
  EXPECT_EQ(same.farShare, 0.0);
  ImageComparison inverted = CompareImages(white, black);
  EXPECT_FALSE(inverted.same);
  // Each channel is off by the full 255, so the ratio inside the logarithm is 1 and the result 0
  // dB.
  EXPECT_NEAR(inverted.psnr, 0.0, 1e-9);
  EXPECT_EQ(inverted.farShare, 1.0);
  EXPECT_EQ(inverted.missingInkTiles, 4);  // 2 x 2 tiles of 16
  EXPECT_EQ(inverted.firstBadTileX, 0);
  ImageComparison empty = CompareImages(RgbImage(), white);
  EXPECT_FALSE(empty.same);
}

// ---- picture readers ----

std::string Chunk(const char* type, const std::string& body) {
  // Builds one PNG chunk: length, type, body, checksum. The length counts the body alone, whereas
  // the CRC covers the type and the body.
  std::string out;
  auto put32 = [&](std::uint32_t v) {
    // PNG integers are big-endian, so the highest byte goes first.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(v >> s));
  };
  put32(static_cast<std::uint32_t>(body.size()));
  std::string typed = std::string(type, 4) + body;
  out += typed;
  put32(static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
  return out;
}

// PNG's Paeth predictor: whichever of left, above and upper left is nearest to a + b - c. Ties go
// to a, then b, and a decoder must break them alike: for 14, 8, 10 the estimate is 12, a and c are
// both 2 away, and a wins.
int PaethOf(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG of `channels`-byte pixels whose row y uses filter filters[y % size].
std::string MakePng(int w, int h, int colourType, int channels,
                    const std::vector<std::uint8_t>& pixels, const std::vector<int>& filters,
                    const std::string& extraChunks = "") {
  const size_t rowBytes = static_cast<size_t>(w) * channels;
  std::string raw;
  // The row above the first one counts as all zeros.
  std::vector<std::uint8_t> prior(rowBytes, 0);
  for (int y = 0; y < h; ++y) {
    // The filter list is reused in a cycle and must not be empty, or the modulo divides by zero.
    int f = filters[y % filters.size()];
    raw.push_back(static_cast<char>(f));
    const std::uint8_t* row = pixels.data() + y * rowBytes;
    for (size_t i = 0; i < rowBytes; ++i) {
      // The left neighbour is the same channel of the previous pixel, hence `channels` bytes back;
      // the first pixel of a row has none and uses 0.
      int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
      int b = prior[i];
      int c = i >= static_cast<size_t>(channels) ? prior[i - channels] : 0;
      int pred = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? PaethOf(a, b, c) : 0;
      // The difference is stored modulo 256: a byte 5 predicted as 10 is written as 251, and the
      // decoder's addition wraps back to 5.
      raw.push_back(static_cast<char>(static_cast<std::uint8_t>(row[i] - pred)));
    }
    // Filters predict from the unfiltered bytes of the row above, so the original row is kept, not
    // the differences.
    prior.assign(row, row + rowBytes);
  }
  // compress() takes the buffer's capacity in size and replaces it with the length used, which the
  // resize then applies.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &size,
           reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  packed.resize(size);
  std::string header;
  for (std::uint32_t v : {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)})
    for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<char>(v >> s));
  // Bit depth 8, the colour type, then three zero bytes for compression, filter method and no
  // interlacing.
  header += std::string("\x08", 1) + static_cast<char>(colourType) + std::string(3, '\0');
  // Extra chunks go between IHDR and IDAT, where a palette has to stand.
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + extraChunks +
         Chunk("IDAT", packed) + Chunk("IEND", "");
}

std::vector<std::uint8_t> Pattern(int w, int h, int channels) {
  std::vector<std::uint8_t> p(static_cast<size_t>(w) * h * channels);
  // The i / 7 term breaks the even steps of 37, so that neighbouring bytes vary in their
  // differences. For i = 7 it is 259 + 11 = 270, which wraps to 14.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 37 + i / 7 * 11) & 0xff);
  return p;
}

TEST(ImageReaders, PngRgbEveryFilter) {
  // Ten rows with five filters use each filter twice, and those that look upward always have a
  // real row above them.
  const int w = 9, h = 10;
  std::vector<std::uint8_t> pixels = Pattern(w, h, 3);
  RgbImage image;
  std::string error;
  ASSERT_TRUE(testsupport::DecodePng(MakePng(w, h, 2, 3, pixels, {0, 1, 2, 3, 4}), &image, &error))
      << error;
  ASSERT_EQ(image.width, w);
  ASSERT_EQ(image.height, h);
  EXPECT_EQ(image.rgb, pixels);
}

TEST(ImageReaders, PngGreyAlphaPaletteOnWhite) {
  RgbImage image;
  std::string error;
  // Grey 0 and 200.
  ASSERT_TRUE(testsupport::DecodePng(MakePng(2, 1, 0, 1, {0, 200}, {4}), &image, &error)) << error;
  // One grey byte must come back as three equal channels.
  EXPECT_EQ(std::vector<std::uint8_t>(image.rgb.begin(), image.rgb.end()),
            (std::vector<std::uint8_t>{0, 0, 0, 200, 200, 200}));
  // Grey+alpha: black half transparent over white gives 128; fully transparent white.
  ASSERT_TRUE(testsupport::DecodePng(MakePng(2, 1, 4, 2, {0, 128, 0, 0}, {1}), &image, &error));
  // Alpha 128 leaves 127/255 of the white background, and the black adds nothing, so the result is
  // 127.
  EXPECT_EQ(image.At(0, 0)[0], 127);
  EXPECT_EQ(image.At(1, 0)[1], 255);
  // RGBA: opaque red.
  ASSERT_TRUE(testsupport::DecodePng(MakePng(1, 2, 6, 4, {255, 0, 0, 255, 0, 0, 255, 0}, {0, 2}),
                                     &image, &error));
  EXPECT_EQ(image.At(0, 0)[0], 255);
  EXPECT_EQ(image.At(0, 0)[1], 0);
  EXPECT_EQ(image.At(0, 1)[2], 255);  // transparent blue is white
  EXPECT_EQ(image.At(0, 1)[0], 255);
  // Palette of two entries.
  std::string plte = Chunk("PLTE", std::string("\x00\x00\xff\x10\x20\x30", 6));
  // The pixels name entry 1 and then entry 0, so the colours come back in the reverse of palette
  // order.
  ASSERT_TRUE(testsupport::DecodePng(MakePng(2, 1, 3, 1, {1, 0}, {0}, plte), &image, &error))
      << error;
  EXPECT_EQ(image.At(0, 0)[0], 0x10);
  EXPECT_EQ(image.At(1, 0)[2], 0xff);
  // An index past the palette is refused.
  EXPECT_FALSE(testsupport::DecodePng(MakePng(1, 1, 3, 1, {5}, {0}, plte), &image, &error));
}

TEST(ImageReaders, BadPngsAreRefused) {
  RgbImage image;
  std::string error;
  std::string good = MakePng(4, 4, 2, 3, Pattern(4, 4, 3), {0});
  EXPECT_FALSE(testsupport::DecodePng("not a png", &image, &error));
  // Half of the file ends inside a chunk whose length field promises more bytes.
  EXPECT_FALSE(testsupport::DecodePng(good.substr(0, good.size() / 2), &image, &error));
  std::string badFilter = MakePng(4, 4, 2, 3, Pattern(4, 4, 3), {0});
  // Row filters live in the compressed data; a bad one comes from a raw stream we build.
  std::string raw(4 * (1 + 12), '\0');
  // Each row is 13 bytes, a filter byte and 4 * 3 of pixels, so index 13 is the filter byte of the
  // second row. PNG defines only filters 0 to 4.
  raw[13] = 9;
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &size,
           reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  packed.resize(size);
  // The explicit length is needed because the text holds zero bytes: width 4, height 4, depth 8,
  // colour type 2 and three zeros.
  std::string header("\0\0\0\4\0\0\0\4\x08\x02\0\0\0", 13);
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
                    Chunk("IDAT", packed) + Chunk("IEND", "");
  EXPECT_FALSE(testsupport::DecodePng(png, &image, &error));
  // Looking for the word makes sure the picture was refused for its filter and not for some slip
  // in the hand-built chunks.
  EXPECT_NE(error.find("filter"), std::string::npos) << error;
  // 16-bit and interlaced pictures are refused with a reason.
  std::string deep = header;
  // Byte 8 follows the two four-byte sizes and is the bit depth. Chunk() computes a new CRC, so
  // the checksum still matches.
  deep[8] = 16;
  EXPECT_FALSE(testsupport::DecodePng(std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", deep) +
                                          Chunk("IDAT", packed) + Chunk("IEND", ""),
                                      &image, &error));
  EXPECT_NE(error.find("depth"), std::string::npos);
}

TEST(ImageReaders, PnmGreyAndRgbWithComments) {
  RgbImage image;
  std::string error;
  std::string p6 = std::string("P6\n# made by hand\n2 1\n255\n") + std::string("\x01\x02\x03\xff\x00\x80", 6);
  ASSERT_TRUE(testsupport::DecodePnm(p6, &image, &error)) << error;
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.At(1, 0)[2], 0x80);
  // A single blank after 255 ends the header, and the pixel bytes begin right behind it.
  std::string p5 = std::string("P5 1 2 255 ") + std::string("\x10\x20", 2);
  ASSERT_TRUE(testsupport::DecodePnm(p5, &image, &error)) << error;
  EXPECT_EQ(image.At(0, 1)[1], 0x20);
  // A 2 x 2 picture needs 12 bytes, and only one is there.
  EXPECT_FALSE(testsupport::DecodePnm("P6\n2 2\n255\n\x01", &image, &error));  // cut short
  // A maximum above 255 means two bytes per sample, which the reader refuses.
  EXPECT_FALSE(testsupport::DecodePnm("P6\n2 2\n65535\n", &image, &error));
  // P3 holds its samples as decimal text instead of bytes.
  EXPECT_FALSE(testsupport::DecodePnm("P3\n1 1\n255\n0 0 0\n", &image, &error));
}

TEST(ImageReaders, WrittenPngReadsBack) {
  RgbImage image = Scene(SceneOptions());
  std::string path = testsupport::ScratchDir("image_readers") + "/scene.png";
  ASSERT_TRUE(testsupport::SaveImage(path, image));
  RgbImage back;
  std::string error;
  ASSERT_TRUE(testsupport::LoadImage(path, &back, &error)) << error;
  EXPECT_EQ(back.width, image.width);
  EXPECT_EQ(back.rgb, image.rgb);
}

// pdftoppm writes the same page as PNG (through libpng's filters) and as PPM:
// both must read to the same pixels.
TEST(ImageReaders, PdftoppmPngAndPpmAgree) {
  if (!testsupport::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
  std::string scratch = testsupport::ScratchDir("image_readers_pdftoppm");
  std::string pdf = scratch + "/page.pdf";
  // The slanted red line over the blue box gives many blended edge pixels, a harder test of the
  // filters than flat areas.
  std::string content = "1 J 1 j 0 0 1 rg 10 10 50 30 re f 1 0 0 RG 4 w 5 5 m 70 55 l S";
  // The file has no cross-reference table, so pdftoppm must find the objects by scanning. The
  // stream length is taken from the content, so the drawing can be edited freely.
  std::string file = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                     "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                     "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 75 60] /Contents 4 0 R >> "
                     "endobj\n4 0 obj << /Length " +
                     std::to_string(content.size()) + " >> stream\n" + content +
                     "\nendstream endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(pdf, file));
  testsupport::Ran png = testsupport::RenderWithPdftoppm(pdf, 1, 150, scratch + "/p.png", scratch);
  ASSERT_EQ(png.status, 0) << png.err;
  // Without a format option pdftoppm writes PPM, and -singlefile keeps the page number out of the
  // name, giving p.ppm. The resolution must equal that of the PNG run.
  testsupport::Ran ppm = testsupport::RunCaptured(
      "pdftoppm -r 150 -singlefile " + testsupport::ShellQuote(pdf) + " " +
          testsupport::ShellQuote(scratch + "/p"),
      scratch);
  ASSERT_EQ(ppm.status, 0) << ppm.err;
  RgbImage a, b;
  std::string error;
  ASSERT_TRUE(testsupport::LoadImage(scratch + "/p.png", &a, &error)) << error;
  ASSERT_TRUE(testsupport::LoadImage(scratch + "/p.ppm", &b, &error)) << error;
  // 75 points at 150 dpi are 156.25 pixels, so the width also checks the rounding in PixelsFor; 60
  // points are exactly 125.
  EXPECT_EQ(a.width, testsupport::PixelsFor(75, 150));
  EXPECT_EQ(a.height, testsupport::PixelsFor(60, 150));
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.rgb, b.rgb);
}

}  // namespace
