// The raster image base: packed samples, CMYK conversion, the orientation
// classes and target sizes of placements, and the built-in text header with
// its raw rows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "device/image_renderer.h"
#include "device/page_gdc.h"
#include "device/raster_image.h"
#include "foundation/string_input_stream.h"
#include "foundation/sub_stream.h"
#include "tests/device/canvas.h"
#include "tests/device/raster_support.h"

namespace {

// The base class with the two abstract operations stubbed, to see its own Init.
class PlainImage : public RasterImage {
 public:
  // Both bodies are empty, so whatever a PlainImage test sees in the fields was put there by
  // construction or by Init, not by incoming pixel data.
  void AccumulateRow(std::uint8_t*, std::int64_t) override {}
  void AccumulatePixel(std::uint8_t*, std::int64_t, const std::int32_t*) override {}
};

struct SampleCase {
  const char* name;
  int bits;
  std::vector<std::uint8_t> data;
  std::vector<int> expected;  // every answer until the first -1 with the flag set
};

// The samples are cut from one continuous bit string, high bit first, with no regard to byte
// edges. For 3 bits, 0xAC 0x70 is 101 011 000 111 000 0, which gives 5, 3, 0, 7, 0. The one bit
// left over is too short for a sample and is dropped.
TEST(SampleReader, ReadsPackedSamplesMostSignificantFirst) {
  const SampleCase cases[] = {
      {"1 bit", 1, {0xA5}, {1, 0, 1, 0, 0, 1, 0, 1}},
      {"2 bits", 2, {0xB4}, {2, 3, 1, 0}},
      {"2 bits over two bytes", 2, {0xB4, 0x1B}, {2, 3, 1, 0, 0, 1, 2, 3}},
      {"4 bits", 4, {0x1F, 0xE0}, {1, 15, 14, 0}},
      {"8 bits", 8, {0x00, 0x7F, 0xFF}, {0, 127, 255}},
      {"16 bits", 16, {0x12, 0x34}, {0x1234}},
      {"16 bits come back signed", 16, {0xFF, 0xFF, 0x80, 0x00}, {-1, -32768}},
      {"12 bits", 12, {0xAB, 0xCD, 0xEF}, {2748, 3567}},
      {"3 bits leave a short tail", 3, {0xAC, 0x70}, {5, 3, 0, 7, 0}},
      {"5 bits across bytes", 5, {0xFF, 0x00}, {31, 28, 0}},
      {"9 bits", 9, {0xFF, 0x80, 0x3F, 0xE0}, {511, 0, 511}},
      {"15 bits spanning three bytes", 15, {0x00, 0x01, 0xFF, 0xFF}, {0, 32767}},
      {"no data", 8, {}, {}},
      {"width 0 reads nothing", 0, {0xFF}, {}},
      {"width 17 reads nothing", 17, {0xFF, 0xFF, 0xFF}, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SampleReader r;
    r.Init(k.bits, k.data.data(), static_cast<std::int32_t>(k.data.size()));
    // The flag is still 0 after Init even for empty data or a width outside the usable range. It
    // goes up only on the Next call that finds no full sample.
    EXPECT_EQ(r.exhausted, 0);
    for (int want : k.expected) {
      EXPECT_EQ(r.Next(), want);
      EXPECT_EQ(r.exhausted, 0);  // -1 as a sample is told apart by the flag
    }
    EXPECT_EQ(r.Next(), -1);
    EXPECT_EQ(r.exhausted, 1);
    EXPECT_EQ(r.Next(), -1);  // stays exhausted, reads nothing beyond
  }
}

// The flag has three states: -1 before Init, 0 while samples can be read and 1 once a read has
// failed.
TEST(SampleReader, NewImageHasAnUnsetReader) {
  PlainImage image;
  EXPECT_EQ(image.sampleReader.exhausted, -1);
  EXPECT_EQ(image.sampleReader.bytes, nullptr);
}

// Values beyond the int range saturate and NAN becomes 0, because a plain cast of either to int is
// undefined in C++. The -0.5 row tells the three functions apart: ceil gives 0, while floor and
// rounding half away from zero both give -1.
TEST(Rounding, CeilFloorAndHalfAway) {
  struct Case {
    double x;
    int ceil, floor, round;
  };
  const Case cases[] = {
      {2.0, 2, 2, 2},
      {2.1, 3, 2, 2},
      {-2.1, -2, -3, -2},
      {2.9, 3, 2, 3},
      {-2.9, -2, -3, -3},
      {0.5, 1, 0, 1},
      {-0.5, 0, -1, -1},
      {0.0, 0, 0, 0},
      {1e20, INT32_MAX, INT32_MAX, INT32_MAX},
      {-1e20, INT32_MIN, INT32_MIN, INT32_MIN},
      {NAN, 0, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.x);
    EXPECT_EQ(CeilToInt(k.x), k.ceil);
    EXPECT_EQ(FloorToInt(k.x), k.floor);
    EXPECT_EQ(RoundHalfAway(k.x), k.round);
  }
}

// The plain method takes ink and black from 255 and stops at 0. For {200, 0, 0, 100} red is 255 -
// 200 - 100 = -45, so 0, while green and blue are 255 - 0 - 100 = 155.
TEST(CmykToRgb, ThreeMethods) {
  struct Case {
    std::array<int, 4> cmyk;
    std::array<int, 3> plain, linear, colorimetric;
  };
  // The two corrected methods' values come from an independent evaluation of
  // their formulas in double precision.
  const Case cases[] = {
      {{0, 0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}},
      {{0, 0, 0, 255}, {0, 0, 0}, {0, 0, 0}, {10, 6, 3}},
      {{255, 0, 0, 0}, {0, 255, 255}, {0, 130, 191}, {0, 89, 202}},
      {{0, 255, 0, 0}, {255, 0, 255}, {219, 33, 89}, {208, 0, 84}},
      {{0, 0, 255, 0}, {255, 255, 0}, {214, 201, 61}, {201, 223, 22}},
      {{200, 0, 0, 100}, {0, 155, 155}, {0, 38, 59}, {25, 50, 64}},
      {{30, 60, 90, 20}, {205, 175, 145}, {176, 145, 116}, {152, 122, 86}},
      {{128, 128, 128, 128}, {0, 0, 0}, {0, 0, 0}, {32, 22, 14}},
  };
  struct Method {
    bool present;
    SettingValue value;
    int which;  // 0 plain, 1 linear, 2 colorimetric
  };
  // A missing key and the unknown number 3 both fall back to the plain method, and the text "2"
  // counts as the number 2.
  const Method methods[] = {
      {false, {}, 0},
      {true, SettingValue::OfInteger(0), 0},
      {true, SettingValue::OfInteger(1), 1},
      {true, SettingValue::OfInteger(2), 2},
      {true, SettingValue::OfText(u"2"), 2},
      {true, SettingValue::OfInteger(3), 0},
  };
  for (const auto& m : methods) {
    // The override must live while CmykToRgb runs below, since that call picks its method from the
    // setting. The pointer is made anew on each pass, so one override ends before the next begins.
    // The form without a value makes the key missing instead of leaving whatever the store holds.
    std::unique_ptr<ScopedSetting> s(
        m.present ? new ScopedSetting(SectionQuality, KeyFullColorImageConversion, m.value)
                  : new ScopedSetting(SectionQuality, KeyFullColorImageConversion));
    for (const auto& k : cases) {
      SCOPED_TRACE(testing::Message() << "method " << m.which << " cmyk " << k.cmyk[0] << ","
                                      << k.cmyk[1] << "," << k.cmyk[2] << "," << k.cmyk[3]);
      // The conversion works in place: the first three entries go in as cyan, magenta and yellow
      // and come out as red, green and blue. Each case therefore needs a fresh copy.
      std::int32_t px[4] = {k.cmyk[0], k.cmyk[1], k.cmyk[2], k.cmyk[3]};
      CmykToRgb(px);
      const auto& want = m.which == 0 ? k.plain : (m.which == 1 ? k.linear : k.colorimetric);
      EXPECT_EQ(px[0], want[0]);
      EXPECT_EQ(px[1], want[1]);
      EXPECT_EQ(px[2], want[2]);
      EXPECT_EQ(px[3], k.cmyk[3]);  // black is left alone
    }
  }
}

// The inputs count as 0, 255, 0 and 0, hence 255, 0, 255. The method is passed directly here, so
// no setting has to be overridden.
TEST(CmykToRgb, ValuesOutsideTheRangeAreClampedFirst) {
  std::int32_t px[4] = {-50, 300, 0, -7};
  CmykToRgbByMethod(px, 0);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[2], 255);
}

struct PlacementCase {
  const char* name;
  Matrix m;
  int w, h;
  int orientation;
  int targetWidth, targetHeight;
  // Target pixels per source pixel in units of 1/1024, with the sign of the target size dropped
  // and the fraction cut off. A source width of 40 drawn 30 wide gives 30 * 1024 / 40 = 768, and a
  // height of 30 drawn 40 high gives 1365.33, kept as 1365.
  std::int64_t hstep, vstep;
};

// In these cases 0x40 appears exactly where a * d - b * c is negative, alone or added to the
// quarter turn's 0x08. Upright mirrors keep the sign in the target size, while turned and sheared
// placements are sized by the lengths of their edges, rounded up. For the shear the second edge is
// (5, 10), about 11.18 long, so the height is 12.
TEST(RasterImage, OrientationClassesAndTargetSizes) {
  const PlacementCase cases[] = {
      {"plain", {40, 0, 0, 30, 0, 0}, 40, 30, 0, 40, 30, 1024, 1024},
      {"translation is dropped", {40, 0, 0, 30, 99, -99}, 40, 30, 0, 40, 30, 1024, 1024},
      {"scaled", {25, 0, 0, 5, 0, 0}, 10, 10, 0, 25, 5, 2560, 512},
      {"mirrored", {-40, 0, 0, 30, 0, 0}, 40, 30, 0x40, -40, 30, 1024, 1024},
      {"flipped", {40, 0, 0, -30, 0, 0}, 40, 30, 0x40, 40, -30, 1024, 1024},
      {"half turn sized by its edges", {-40, 0, 0, -30, 0, 0}, 40, 30, 0x10, 40, 30, 1024, 1024},
      {"quarter turn", {0, 30, -40, 0, 0, 0}, 40, 30, 0x08, 30, 40, 768, 1365},
      {"quarter turn and mirror", {0, 30, 40, 0, 0, 0}, 40, 30, 0x48, 30, 40, 768, 1365},
      {"1.2 rounds up", {1.2, 0, 0, 1.2, 0, 0}, 1, 1, 0, 2, 2, 2048, 2048},
      {"-1.2 rounds away", {-1.2, 0, 0, 1.2, 0, 0}, 1, 1, 0x40, -2, 2, 2048, 2048},
      {"45 degrees", {70.71, 70.71, -70.71, 70.71, 0, 0}, 100, 100, 0x80, 101, 101, 1034, 1034},
      {"shear", {10, 0, 5, 10, 0, 0}, 10, 10, 0x80, 10, 12, 1024, 1228},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PlainImage image;
    // Init answers -1 for success and 0 for a refusal, so -1 is not an error code here.
    EXPECT_EQ(image.Init(k.w, k.h, 3, 8, 0, &k.m), -1);
    EXPECT_EQ(image.orientation, k.orientation);
    EXPECT_EQ(image.targetWidth, k.targetWidth);
    EXPECT_EQ(image.targetHeight, k.targetHeight);
    EXPECT_EQ(image.horizontalStep, k.hstep);
    EXPECT_EQ(image.verticalStep, k.vstep);
    EXPECT_EQ(image.matrix.e, 0);
    EXPECT_EQ(image.matrix.f, 0);
  }
}

// Without a matrix the picture is placed at its own size, one unit per source pixel. Init settles
// only the geometry, so IsValid is still 0 afterwards.
TEST(RasterImage, DefaultPlacementAndRowBytes) {
  PlainImage image;
  EXPECT_EQ(image.Init(13, 7, 3, 4, 0, nullptr), -1);
  EXPECT_EQ(image.matrix, Matrix(13, 0, 0, 7, 0, 0));
  EXPECT_EQ(image.targetWidth, 13);
  EXPECT_EQ(image.bytesPerSourceRow, 20);  // 13 x 3 x 4 bits = 156 bits
  EXPECT_EQ(image.IsValid(), 0);
  EXPECT_EQ(RasterImage::RowBytes(9, 1, 1), 2);
  // The row would need more bytes than a 32-bit int can hold, so the answer is -1 instead of a
  // wrapped size. An empty row on the next line gives -1 too, not 0.
  EXPECT_EQ(RasterImage::RowBytes(0x7FFFFFFF, 4, 16), -1);
  EXPECT_EQ(RasterImage::RowBytes(0, 1, 8), -1);
}

TEST(RasterImage, RotationModeZeroRefusesRotatedPlacements) {
  const Matrix turned(0, 30, -40, 0, 0, 0), mirrored(-40, 0, 0, 30, 0, 0);
  {
    // A missing key allows rotation; of the two settings tried here, only the explicit 0 refuses
    // the turned placement.
    ScopedSetting missing(SectionQuality, KeyImageRotationMode);
    PlainImage image;
    EXPECT_EQ(image.Init(40, 30, 1, 8, 0, &turned), -1);
  }
  {
    ScopedSetting off(SectionQuality, KeyImageRotationMode, SettingValue::OfInteger(0));
    PlainImage image;
    EXPECT_EQ(image.Init(40, 30, 1, 8, 0, &turned), 0);
    EXPECT_EQ(image.width, 40);  // the geometry stored before the refusal stays
    EXPECT_EQ(image.Init(40, 30, 1, 8, 0, &mirrored), -1);  // a mirror is no rotation
  }
}

// Apart from the NAN matrix, every call passes the usable matrix m, so the refusal comes from the
// size or depth. With 0x7FFFFFFF pixels of 4 x 16 bits it is the row size that overflows, as in
// the RowBytes test.
TEST(RasterImage, UnusableGeometryIsRefused) {
  const Matrix m(10, 0, 0, 10, 0, 0);
  const Matrix bad(NAN, 0, 0, 10, 0, 0);
  PlainImage image;
  EXPECT_EQ(image.Init(0, 10, 3, 8, 0, &m), 0);
  EXPECT_EQ(image.Init(10, 0, 3, 8, 0, &m), 0);
  EXPECT_EQ(image.Init(-10, 10, 3, 8, 0, &m), 0);
  EXPECT_EQ(image.Init(10, 10, 3, 0, 0, &m), 0);
  EXPECT_EQ(image.Init(0x7FFFFFFF, 1, 4, 16, 0, &m), 0);
  EXPECT_EQ(image.Init(10, 10, 3, 8, 0, &bad), 0);
}

// --- The text header ---

struct HeaderCase {
  const char* text;
  int result;
  int w, h, comps, bits;
};

// Numbers are stored as they are read, and parsing stops at the first bad one. "10, 10,3,8>"
// therefore keeps width 10 and leaves the rest 0, and "5,6,3" lacks only the depth. 99999999999
// does not fit an int and is refused rather than wrapped.
TEST(RasterImage, TextHeader) {
  const HeaderCase cases[] = {
      {"10,10,3,8>", -1, 10, 10, 3, 8},
      {"4,2,1,1>", -1, 4, 2, 1, 1},
      {"10x,7,1,4>", -1, 10, 7, 1, 4},  // characters before a comma are skipped
      {"10, 10,3,8>", 0, 10, 0, 0, 0},  // no blank may precede a number
      {" 10,10,3,8>", 0, 0, 0, 0, 0},
      {"-1,2,3,4>", 0, 0, 0, 0, 0},
      {"5,6,3", 0, 5, 6, 3, 0},
      {"99999999999,1,1,8>", 0, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const std::string text = k.text;
    MemoryStream stream(text.data(), static_cast<std::uint32_t>(text.size()));
    // A new image for each case, so that the expected zeros cannot be mistaken for values left by
    // an earlier header.
    ImageRenderer image;
    EXPECT_EQ(image.Load(&stream), k.result);
    EXPECT_EQ(image.sourceKind, RasterImage::kSourceHeader);
    EXPECT_EQ(image.width, k.w);
    EXPECT_EQ(image.height, k.h);
    EXPECT_EQ(image.components, k.comps);
    EXPECT_EQ(image.bitsPerComponent, k.bits);
  }
}

// A stream that cannot seek back can only hold the text header.
TEST(RasterImage, StreamsThatCannotSeekAreReadAsTextHeaders) {
  const std::string text = "7,5,1,8>";
  MemoryStream memory(text.data(), static_cast<std::uint32_t>(text.size()));
  TokenReader forwardOnly(&memory);
  ImageRenderer image;
  EXPECT_EQ(image.Load(&forwardOnly), -1);
  EXPECT_EQ(image.sourceKind, RasterImage::kSourceHeader);
  EXPECT_EQ(image.width, 7);
  const std::string bmp = "BM,5,1,8>";
  MemoryStream memoryBmp(bmp.data(), static_cast<std::uint32_t>(bmp.size()));
  TokenReader forwardBmp(&memoryBmp);
  EXPECT_EQ(image.Load(&forwardBmp), 0);  // not a number: no BMP guessed
}

TEST(RasterImage, RawRowsMayFollowTheHeaderInOneStream) {
  // The length is given because the rows contain zero bytes, at the first of which a plain C
  // string would end. The 20 bytes are 8 of header and 2 x 2 x 3 = 12 of samples.
  const std::string text("2,2,3,8>\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 20);
  MemoryStream stream(text.data(), static_cast<std::uint32_t>(text.size()));
  ImageRenderer image;
  ASSERT_EQ(image.Load(&stream), -1);
  // Load must stop right behind the '>', because ReadRows goes on from the stream's current
  // position. Reading ahead by even one byte would shift all the colours.
  EXPECT_EQ(stream.Tell(), 8u);
  ASSERT_EQ(image.ReadRows(&stream, nullptr), -1);
  EXPECT_EQ(image.DibPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(image.DibPixel(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(image.DibPixel(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(image.DibPixel(1, 1), RGB(255, 255, 255));
}

// A built-in picture: header and rows in two streams, drawn 1:1 with its
// top-left corner at the point.
TEST(RasterImage, LoadFromAStreamPairDrawsAtItsOwnSize) {
  const std::string header = "3,2,1,4>";
  // A row is 3 x 4 = 12 bits and starts on a byte boundary, so it takes 2 bytes and its last
  // nibble is padding.
  const std::uint8_t rows[] = {0x0F, 0x80, 0xF0, 0x00};  // grey nibbles 0,15,8 / 15,0,0
  MemoryStream h(header.data(), static_cast<std::uint32_t>(header.size()));
  MemoryStream d(rows, sizeof rows);
  StreamPair pair = {&h, &d};
  // The background is a colour that the grey picture cannot produce, so the pixels checked around
  // it show whether drawing spilled over.
  Canvas c(8, 6, RGB(1, 2, 3));
  PageGDC dc(c.dc(), Point(8, 6));
  std::unique_ptr<ImageRenderer> image(dc.NewImage());
  ASSERT_EQ(image->LoadFrom(&pair), -1);
  EXPECT_EQ(h.Ok(), -1);  // closing a memory stream keeps nothing to release
  EXPECT_EQ(image->IsValid(), 1);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->rotationState, ImageRenderer::kStateUpright);
  EXPECT_EQ(image->offset, Point(0, 0));
  EXPECT_NE(image->Draw(Point(4, 3), dc), 0);
  EXPECT_EQ(c.At(4, 3), RGB(0, 0, 0));
  EXPECT_EQ(c.At(5, 3), RGB(255, 255, 255));
  // The nibble 8 is stretched from 0..15 to 0..255: 8 * 255 / 15 = 136.
  EXPECT_EQ(c.At(6, 3), RGB(136, 136, 136));
  EXPECT_EQ(c.At(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(c.At(5, 4), RGB(0, 0, 0));
  EXPECT_EQ(c.At(3, 3), RGB(1, 2, 3));
  EXPECT_EQ(c.At(7, 3), RGB(1, 2, 3));
  EXPECT_EQ(c.At(4, 5), RGB(1, 2, 3));
  // Loaded again from the same pair, the same picture.
  ImageRenderer again;
  // The first load has already read both streams, so this works only because LoadFrom starts them
  // from the beginning again.
  EXPECT_EQ(again.LoadFrom(&pair), -1);
  EXPECT_EQ(again.DibPixel(2, 0), RGB(136, 136, 136));
}

TEST(RasterImage, LoadFromFailures) {
  const std::string header = "3,2,3,8>";
  const std::string shortRows(17, '\x7f');  // one byte short of 2 x 9
  const std::string bad = "x,2,3,8>";
  MemoryStream h(header.data(), static_cast<std::uint32_t>(header.size()));
  MemoryStream d(shortRows.data(), static_cast<std::uint32_t>(shortRows.size()));
  StreamPair pair = {&h, &d};
  ImageRenderer image;
  // The first row of 9 bytes is complete and the second has only 8. The load fails as a whole, yet
  // the first row can still be read from the picture.
  EXPECT_EQ(image.LoadFrom(&pair), 0);
  EXPECT_EQ(image.DibPixel(2, 0), RGB(127, 127, 127));  // the rows put stay
  MemoryStream hb(bad.data(), static_cast<std::uint32_t>(bad.size()));
  StreamPair badPair = {&hb, &d};
  EXPECT_EQ(image.LoadFrom(&badPair), 0);
  MemoryStream empty;  // no data: not ok
  StreamPair emptyPair = {&empty, &d};
  EXPECT_EQ(image.LoadFrom(&emptyPair), 0);
  StreamPair nothing = {nullptr, nullptr};
  EXPECT_EQ(image.LoadFrom(&nothing), 0);
  EXPECT_EQ(image.LoadFrom(nullptr), 0);
  // A header of absurd size fails the picture, it does not allocate it.
  const std::string huge = "2000000000,2000000000,4,8>";
  MemoryStream hh(huge.data(), static_cast<std::uint32_t>(huge.size()));
  StreamPair hugePair = {&hh, &d};
  // Each number fits an int, so the header itself parses. One row of 2000000000 x 4 bytes is what
  // exceeds the 32-bit row size.
  EXPECT_EQ(image.LoadFrom(&hugePair), 0);
  EXPECT_EQ(image.IsValid(), 0);
}

}  // namespace
