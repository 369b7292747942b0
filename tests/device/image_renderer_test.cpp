// The image renderer: resampling in 1/1024 units, placements (upright,
// mirrored, quarter turns) against an independent inverse mapping, the part
// kept of pictures larger than their device, clipped and rotated draws, and
// hostile geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/image_renderer.h"
#include "device/page_gdc.h"
#include "device/window_gdc.h"
#include "foundation/allocator.h"
#include "foundation/warnings.h"
#include "tests/device/canvas.h"
#include "tests/device/raster_support.h"

namespace {

using Rows = std::vector<std::vector<int>>;

// Init and every row of `data` (rows back to back); null when Init refused.
std::unique_ptr<ImageRenderer> Render(int w, int h, int comps, int bits, const Matrix* m,
                                      const std::vector<std::uint8_t>& data,
                                      Point visible = Point(0, 0)) {
  // Feeds a picture the way a caller must: visible area, then Init, then the rows from the top
  // down. data has to hold h rows of RowBytes each, without padding between rows.
  auto image = std::make_unique<ImageRenderer>();
  // Must come before Init, which settles the size of the bitmap. A visible area of (0, 0) leaves
  // the picture unbounded by a device.
  if (visible.x > 0) image->SetVisibleArea(visible);
  if (image->Init(w, h, comps, bits, 0, m) == 0) return nullptr;
  const std::int64_t rowBytes = RasterImage::RowBytes(w, comps, bits);
  for (int y = 0; y < h; ++y) {
    const std::size_t at = static_cast<std::size_t>(y * rowBytes);
    EXPECT_EQ(image->PutRow(y, data.data() + at, static_cast<int>(rowBytes)), -1);
  }
  return image;
}

// The DIB as grey levels (a colour pixel must be grey to count).
Rows GreyDib(const ImageRenderer& image) {
  Rows rows;
  for (int y = 0; y < image.DibHeight(); ++y) {
    std::vector<int> row;
    for (int x = 0; x < image.DibWidth(); ++x) {
      const COLORREF c = image.DibPixel(x, y);
      // A coloured pixel becomes -1, which equals no grey level, so a colour cast in the RGB path
      // fails the comparison instead of passing by its red value.
      row.push_back(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) ? GetRValue(c)
                                                                                 : -1);
    }
    rows.push_back(row);
  }
  return rows;
}

// Repeats each level as red, green and blue, so the same expected rows serve the grey and the RGB
// conversion.
std::vector<std::uint8_t> AsRgb(const std::vector<std::uint8_t>& grey) {
  std::vector<std::uint8_t> rgb;
  for (auto g : grey) rgb.insert(rgb.end(), {g, g, g});
  return rgb;
}

struct ResampleCase {
  const char* name;
  int w, h;
  // The matrix maps the unit square to the device: {3, 0, 0, -1, 0, 1} is 3 wide and 1 high, with
  // the top of the picture at y = 0.
  Matrix m;
  std::vector<std::uint8_t> grey;  // source rows of grey levels
  Rows expected;
};

// The worked examples of the resampling, each through the grey and the RGB
// conversion (the colour loops are separate code).
TEST(ImageRenderer, ResamplingExamples) {
  // The expected levels follow from area weights. Two pixels enlarged to 5 cover 2.5 each, so the
  // middle one gets half of both: 127.5, rounded to 128. Three enlarged to 4 cover 4/3 each, so
  // the second pixel is a third of 0 and two thirds of 100, which rounds to 67.
  const ResampleCase cases[] = {
      {"0,255 enlarged to 3", 2, 1, {3, 0, 0, -1, 0, 1}, {0, 255}, {{0, 128, 255}}},
      {"0,255 enlarged to 5", 2, 1, {5, 0, 0, -1, 0, 1}, {0, 255}, {{0, 0, 128, 255, 255}}},
      {"0,100,200 enlarged to 4", 3, 1, {4, 0, 0, -1, 0, 1}, {0, 100, 200}, {{0, 67, 133, 200}}},
      {"0,0,255,255 reduced to 2", 4, 1, {2, 0, 0, -1, 0, 1}, {0, 0, 255, 255}, {{0, 255}}},
      {"0,0,255,255 reduced to 1", 4, 1, {1, 0, 0, -1, 0, 1}, {0, 0, 255, 255}, {{128}}},
      {"white x3 reduced to 1 stays white", 3, 1, {1, 0, 0, -1, 0, 1}, {255, 255, 255}, {{255}}},
      // 2.5 source pixels each: (10 + 20 + 15) / 2.5 and (15 + 40 + 50) / 2.5.
      {"10..50 reduced to 2", 5, 1, {2, 0, 0, -1, 0, 1}, {10, 20, 30, 40, 50}, {{18, 42}}},
      {"same size copies", 3, 1, {3, 0, 0, -1, 0, 1}, {9, 99, 199}, {{9, 99, 199}}},
      {"1x1 fills a 3x3 block",
       1,
       1,
       {3, 0, 0, -3, 0, 3},
       {77},
       {{77, 77, 77}, {77, 77, 77}, {77, 77, 77}}},
      {"rows 0,255 enlarged to 3 lines", 1, 2, {1, 0, 0, -3, 0, 3}, {0, 255}, {{0}, {128}, {255}}},
      {"rows 0,0,255,255 reduced to 2 lines",
       1,
       4,
       {1, 0, 0, -2, 0, 2},
       {0, 0, 255, 255},
       {{0}, {255}}},
      {"white rows reduced to 1 line stay white",
       1,
       3,
       {1, 0, 0, -1, 0, 1},
       {255, 255, 255},
       {{255}}},
      // Rows of 1/3, 1/3 and 1/3 of the line: (30 + 60 + 91) / 3.
      {"rows 30,60,91 reduced to 1 line", 1, 3, {1, 0, 0, -1, 0, 1}, {30, 60, 91}, {{60}}},
      {"a sliver of 0.4 pixels is one pixel",
       2,
       2,
       {0.4, 0, 0, -0.4, 0, 0.4},
       {10, 10, 10, 10},
       {{10}}},
  };
  for (const auto& k : cases) {
    for (int comps : {1, 3}) {
      SCOPED_TRACE(testing::Message() << k.name << (comps == 1 ? " (grey)" : " (RGB)"));
      const auto data = comps == 1 ? k.grey : AsRgb(k.grey);
      auto image = Render(k.w, k.h, comps, 8, &k.m, data);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->rotationState, ImageRenderer::kStateUpright);
      EXPECT_EQ(GreyDib(*image), k.expected);
    }
  }
}

struct DepthCase {
  const char* name;
  int w, comps, bits;
  // One row of packed samples, the first sample in the highest bits. Bits left over at the end of
  // a byte are padding.
  std::vector<std::uint8_t> row;
  std::vector<COLORREF> expected;
};

TEST(ImageRenderer, SampleDepthsAndColourModels) {
  // Samples are stretched to 0..255: times 255 for 1 bit, 85 for 2 bits and 17 for 4 bits. 0xB4
  // holds 2, 3, 1, 0 and gives 170, 255, 85, 0. For CMYK the ink and the black are taken from 255
  // and the result stops at 0: cyan 200 with black 100 gives red 0, and green and blue 155.
  const DepthCase cases[] = {
      {"grey 1 bit",
       4,
       1,
       1,
       {0xB0},
       {RGB(255, 255, 255), 0, RGB(255, 255, 255), RGB(255, 255, 255)}},
      {"grey 2 bits",
       4,
       1,
       2,
       {0xB4},
       {RGB(170, 170, 170), RGB(255, 255, 255), RGB(85, 85, 85), 0}},
      {"grey 4 bits", 2, 1, 4, {0x1F}, {RGB(17, 17, 17), RGB(255, 255, 255)}},
      {"grey 8 bits", 2, 1, 8, {3, 250}, {RGB(3, 3, 3), RGB(250, 250, 250)}},
      {"RGB 4 bits", 1, 3, 4, {0xF8, 0x00}, {RGB(255, 136, 0)}},
      {"RGB 8 bits", 2, 3, 8, {1, 2, 3, 200, 100, 50}, {RGB(1, 2, 3), RGB(200, 100, 50)}},
      {"RGB 1 bit", 2, 3, 1, {0xA8}, {RGB(255, 0, 255), RGB(0, 255, 0)}},
      {"CMYK 8 bits", 1, 4, 8, {200, 0, 0, 100}, {RGB(0, 155, 155)}},
      {"CMYK 2 bits", 2, 4, 2, {0xC0, 0x03}, {RGB(0, 255, 255), RGB(0, 0, 0)}},
      {"grey 16 bits is not converted", 2, 1, 16, {0xFF, 0xFF, 0x80, 0x00}, {0, 0}},
      {"RGB 16 bits is not converted", 1, 3, 16, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0}},
      {"grey 12 bits is not converted", 2, 1, 12, {0xFF, 0xFF, 0xFF}, {0, 0}},
  };
  // Given without a value, so the setting is absent for this test. The CMYK results in the table
  // depend on it.
  ScopedSetting plainCmyk(SectionQuality, KeyFullColorImageConversion);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Two rows: the second shows that nothing of the first (or of the heap)
    // leaks into a row that is not converted.
    std::vector<std::uint8_t> data = k.row;
    data.insert(data.end(), k.row.begin(), k.row.end());
    // As many device pixels as source pixels in both directions, so resampling cannot change the
    // converted values.
    const Matrix two(k.w, 0, 0, -2, 0, 2);
    auto image = Render(k.w, 2, k.comps, k.bits, &two, data);
    ASSERT_NE(image, nullptr);
    // Grey stays at one byte per pixel. CMYK is stored as RGB, so four components still mean three
    // bytes and 24 bits.
    EXPECT_EQ(image->bytesPerTargetPixel, k.comps == 1 ? 1 : 3);
    EXPECT_EQ(image->bitmapInfo.header.biBitCount, k.comps == 1 ? 8 : 24);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < k.w; ++x)
        EXPECT_EQ(image->DibPixel(x, y), k.expected[x]) << x << "," << y;
  }
}

TEST(ImageRenderer, ColourModelsOtherThanGreyRgbAndCmykAreRefused) {
  const Matrix m(4, 0, 0, -4, 0, 4);
  for (int comps : {0, 2, 5, -1}) {
    ImageRenderer image;
    EXPECT_EQ(image.Init(4, 4, comps, 8, 0, &m), 0) << comps;
    EXPECT_EQ(image.IsValid(), 0);
    // After a refused Init, PutRow answers success and ignores the row, even a null one. The
    // refusal shows in Init, IsValid and Draw, all of which answer 0.
    EXPECT_EQ(image.PutRow(0, nullptr, 0), -1);
    Canvas c(4, 4);
    PageGDC dc(c.dc(), Point(4, 4));
    EXPECT_EQ(image.Draw(Point(0, 0), dc), 0);
  }
}

// --- Placements against an independent inverse mapping ---

struct PlacementCase {
  const char* name;
  Matrix m;
  // Expected rotationState: 1 where the picture's axes stay parallel to the device's, 2 where a
  // quarter turn swaps them and the bitmap is as wide as the picture is high.
  int state;
  int dibWidth, dibHeight;
  // Top left corner of the bitmap relative to the point passed to Draw. It can be negative, as for
  // a picture mirrored around x = 0.
  Point offset;
};

// For each DIB pixel the source pixel under its centre, by solving the
// placement for (u, v); with whole-number scales the renderer must copy it.
std::vector<COLORREF> Reference(const ImageRenderer& image, int w, int h,
                                const std::vector<std::uint8_t>& rgb, const Matrix& m) {
  std::vector<COLORREF> out;
  // The placement is x = a*u + c*v + e, y = b*u + d*v + f, and this is the determinant that solves
  // it. The caller's matrix must not be singular, or the divisions below have no meaning.
  const double det = m.a * m.d - m.b * m.c;
  for (int y = 0; y < image.DibHeight(); ++y)
    for (int x = 0; x < image.DibWidth(); ++x) {
      // Half a pixel is added to hit the centre, away from the borders between source pixels. For
      // {10, 0, 0, -6, 3, 8} the first pixel gives dx = 0.5 and dy = -5.5, so u = 0.05 and v =
      // 0.917, which is column 0 of row 0.
      const double dx = image.offset.x + x + 0.5 - m.e, dy = image.offset.y + y + 0.5 - m.f;
      const double u = (dx * m.d - dy * m.c) / det, v = (dy * m.a - dx * m.b) / det;
      const int col = static_cast<int>(std::floor(u * w));
      // v grows towards the top of the picture but rows are counted from the top, so the axis is
      // turned round.
      const int row = static_cast<int>(std::floor((1 - v) * h));
      // A pixel outside the source still gets an entry, because the caller walks this list and the
      // bitmap with one running index.
      if (col < 0 || col >= w || row < 0 || row >= h) {
        out.push_back(CLR_INVALID);
        continue;
      }
      const std::uint8_t* p = &rgb[(static_cast<size_t>(row) * w + col) * 3];
      out.push_back(RGB(p[0], p[1], p[2]));
    }
  return out;
}

TEST(ImageRenderer, PlacementsMatchTheInverseMapping) {
  const int w = 5, h = 3;
  XorShift rng(7);
  // Bytes from a fixed seed, so a swapped row, column or channel shows and a failure can be
  // repeated.
  const auto rgb = rng.Bytes(w * h * 3);
  // Every case enlarges 5 x 3 by exactly 2 or 3 in both directions. With a fractional scale the
  // renderer would blend neighbours and could not match a reference that copies.
  const PlacementCase cases[] = {
      {"upright", {10, 0, 0, -6, 3, 8}, 1, 10, 6, {3, 2}},
      {"upright, stored bottom-up", {10, 0, 0, 6, 3, 2}, 1, 10, 6, {3, 2}},
      {"mirrored left to right", {-10, 0, 0, -6, 13, 8}, 1, 10, 6, {3, 2}},
      {"half turn", {-10, 0, 0, 6, 13, 2}, 1, 10, 6, {3, 2}},
      {"quarter turn", {0, -10, 6, 0, 1, 12}, 2, 6, 10, {1, 2}},
      {"quarter turn the other way", {0, 10, -6, 0, 7, 2}, 2, 6, 10, {1, 2}},
      {"quarter turn and mirror", {0, 10, 6, 0, 1, 2}, 2, 6, 10, {1, 2}},
      {"quarter turn and mirror the other way", {0, -10, -6, 0, 7, 12}, 2, 6, 10, {1, 2}},
      {"three times", {15, 0, 0, -9, 0, 9}, 1, 15, 9, {0, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto image = Render(w, h, 3, 8, &k.m, rgb);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->rotationState, k.state);
    EXPECT_EQ(image->DibWidth(), k.dibWidth);
    EXPECT_EQ(image->DibHeight(), k.dibHeight);
    EXPECT_EQ(image->offset, k.offset);
    // Init takes the position out of the matrix and keeps it in offset.
    EXPECT_EQ(image->matrix.e, 0);
    const auto want = Reference(*image, w, h, rgb, k.m);
    int i = 0;
    for (int y = 0; y < image->DibHeight(); ++y)
      for (int x = 0; x < image->DibWidth(); ++x, ++i)
        ASSERT_EQ(image->DibPixel(x, y), want[i]) << x << "," << y;
    // Drawn on a device, the picture lands where the placement says.
    Canvas c(20, 20, RGB(1, 1, 1));
    PageGDC dc(c.dc(), Point(20, 20));
    EXPECT_NE(image->Draw(Point(0, 0), dc), 0);
    i = 0;
    for (int y = 0; y < image->DibHeight(); ++y)
      for (int x = 0; x < image->DibWidth(); ++x, ++i)
        ASSERT_EQ(c.At(k.offset.x + x, k.offset.y + y), want[i]);
    // Counts the pixels that differ from the background: exactly the bitmap's area, 60 for 10 x 6,
    // so nothing was drawn outside it.
    EXPECT_EQ(c.Inked(RGB(1, 1, 1)).size(),
              static_cast<size_t>(k.dibWidth) * static_cast<size_t>(k.dibHeight));
  }
}

TEST(ImageRenderer, MirroredPictureFillsFromTheRightWithItsOffsetToTheLeft) {
  const Matrix m(-3, 0, 0, -1, 0, 1);
  auto image = Render(3, 1, 1, 8, &m, {10, 20, 30});
  ASSERT_NE(image, nullptr);
  // A width of -3 runs from x = 0 to the left, so the bitmap begins at -3. The source's first
  // pixel, 10, ends up in the last column and the fill goes backwards.
  EXPECT_EQ(image->offset, Point(-3, 0));
  EXPECT_EQ(GreyDib(*image), (Rows{{30, 20, 10}}));
  EXPECT_EQ(image->pixelStep, -1);
}

TEST(ImageRenderer, RotationModeDecidesHowQuarterTurnsAndRotationsAreDrawn) {
  // u runs up 4 lines and v runs 6 pixels to the right, so the picture lies on its side in the
  // box.
  const Matrix quarter(0, -4, 6, 0, 0, 4);  // 2 x 3 source into a 6 x 4 box
  const std::vector<std::uint8_t> grey = {1, 2, 3, 4, 5, 6};
  {
    ScopedSetting mode(SectionQuality, KeyImageRotationMode, SettingValue::OfInteger(1));
    auto image = Render(2, 3, 1, 8, &quarter, grey);
    ASSERT_NE(image, nullptr);
    // In mode 1 the quarter turn is not carried out: the state is upright, though the bitmap still
    // takes the size of the turned box.
    EXPECT_EQ(image->rotationState, ImageRenderer::kStateUpright);
    // Upright, stretched into the turned box: rows 1,2 / 3,4 / 5,6.
    EXPECT_EQ(image->DibWidth(), 6);
    EXPECT_EQ(image->DibHeight(), 4);
    EXPECT_EQ(GreyDib(*image)[0][0], 1);
    EXPECT_EQ(GreyDib(*image)[0][5], 2);
    // Rows of 4/3 lines: the last line is the last row's alone.
    EXPECT_EQ(GreyDib(*image)[3][0], 5);
  }
  struct Case {
    const char* name;
    bool modePresent;
    int mode;
    bool limitPresent;
    int limit;
    int state;
  };
  // Modes 3 and 4 rotate, while 0 and an absent mode do not. With mode 3 a size limit of 0 also
  // switches the rotation off, but a limit of 1 or no limit leaves it on.
  const Case cases[] = {
      {"default mode 2", false, 0, false, 0, ImageRenderer::kStateUpright},
      {"mode 3", true, 3, false, 0, ImageRenderer::kStateRotated},
      {"mode 3, size limit 1", true, 3, true, 1, ImageRenderer::kStateRotated},
      {"mode 3, size limit 0", true, 3, true, 0, ImageRenderer::kStateUpright},
      {"mode 4", true, 4, false, 0, ImageRenderer::kStateRotated},
      {"mode 0", true, 0, false, 0, ImageRenderer::kStateUpright},
  };
  const double s = std::sqrt(0.5) * 100;
  const Matrix turned(s, s, s, -s, 0, 0);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The form of the constructor depends on the case, so the setting is held by pointer. It must
    // outlive the Render below, because Init decides the state.
    std::unique_ptr<ScopedSetting> mode(
        k.modePresent ? new ScopedSetting(SectionQuality, KeyImageRotationMode,
                                          SettingValue::OfInteger(k.mode))
                      : new ScopedSetting(SectionQuality, KeyImageRotationMode));
    std::unique_ptr<ScopedSetting> limit(
        k.limitPresent
            ? new ScopedSetting(SectionQuality, KeyImageSizeLimit, SettingValue::OfInteger(k.limit))
            : new ScopedSetting(SectionQuality, KeyImageSizeLimit));
    auto image = Render(100, 100, 1, 8, &turned, std::vector<std::uint8_t>(10000, 50));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->rotationState, k.state);
    // Edge lengths R(sqrt(71^2 + 71^2)) = 100; upright it is centred in the
    // 142 x 142 box.
    EXPECT_EQ(image->DibWidth(), 100);
    EXPECT_EQ(image->DibHeight(), 100);
    // The turned square's box spans x from 0 to 142 and y from -71 to 71. Rotated, the offset is
    // the corner of that box. Upright, the 100 pixels are centred: (142 - 100) / 2 = 21, and -71 +
    // 21 = -50.
    if (k.state == ImageRenderer::kStateUpright)
      EXPECT_EQ(image->offset, Point(21, -50)) << image->offset.x << "," << image->offset.y;
    else
      EXPECT_EQ(image->offset, Point(0, -71));
  }
}

// --- Pictures larger than their device keep only what shows ---

struct WindowCase {
  const char* name;
  int w, h, comps;
  Matrix m;
};

TEST(ImageRenderer, LargePicturesKeepOnlyTheVisiblePartAndDrawTheSame) {
  const Point device(300, 200);
  const WindowCase cases[] = {
      {"enlarged, off to the top left", 37, 23, 3, {1500, 0, 0, -900, -613, 471}},
      {"enlarged grey", 37, 23, 1, {1500, 0, 0, -900, -613, 471}},
      {"enlarged, mirrored", 41, 19, 3, {-1403, 0, 0, 977, 950, -300}},
      {"enlarged grey, mirrored", 41, 19, 1, {-1403, 0, 0, 977, 950, -300}},
      {"quarter turn", 29, 31, 3, {0, -1211, 1301, 0, -417, 1000}},
      {"quarter turn grey, other way", 29, 31, 1, {0, 1211, -1301, 0, 1000, -333}},
      {"reduced", 2501, 7, 3, {1203, 0, 0, -1001, -5, 900}},
      {"reduced grey, rows too", 2501, 1400, 1, {1203, 0, 0, -1001, -500, 900}},
      {"hanging off the right", 37, 23, 3, {1500, 0, 0, -900, 250, 150}},
      {"wholly off the device", 37, 23, 3, {1500, 0, 0, -900, 5000, 900}},
  };
  XorShift rng(11);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const auto data = rng.Bytes(static_cast<size_t>(k.w) * k.h * k.comps);
    // The same picture twice: full holds the whole placement, kept is told the device size before
    // Init and holds the part that shows.
    auto full = Render(k.w, k.h, k.comps, 8, &k.m, data);
    auto kept = Render(k.w, k.h, k.comps, 8, &k.m, data, device);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(kept, nullptr);
    // Makes sure that each placement is large enough to matter: 1500 x 900 is 1350000 pixels. A
    // case at or below this limit would not show that the visible area reduced anything.
    EXPECT_GT(static_cast<std::int64_t>(full->DibWidth()) * full->DibHeight(),
              ImageRenderer::kWindowPixels);
    EXPECT_LE(kept->DibWidth(), device.x);
    EXPECT_LE(kept->DibHeight(), device.y);
    Canvas a(device.x, device.y, RGB(9, 9, 9)), b(device.x, device.y, RGB(9, 9, 9));
    PageGDC da(a.dc(), device), db(b.dc(), device);
    // The answers of Draw are not compared, since one placement lies wholly off the device. What
    // counts is that both canvases end up the same.
    full->Draw(Point(0, 0), da);
    kept->Draw(Point(0, 0), db);
    EXPECT_EQ(a.Checksum(), b.Checksum());
    // The checksum says whether the canvases differ. This count also says by how much, which helps
    // to tell a shifted edge from a wrong picture.
    int differ = 0;
    for (int y = 0; y < device.y; ++y)
      for (int x = 0; x < device.x; ++x) differ += a.At(x, y) != b.At(x, y);
    EXPECT_EQ(differ, 0);
  }
}

// A page at 400% with a picture placed far larger than the page: the bitmap
// is bounded by the device, not by the placement.
TEST(ImageRenderer, HugePlacementOnAPageDeviceIsBoundedByTheDevice) {
  Canvas c(400, 300, RGB(255, 255, 255));
  PageGDC dc(c.dc(), Point(400, 300));
  // No SetVisibleArea is called here: a picture made by the page device is bounded by that device
  // from the start.
  std::unique_ptr<ImageRenderer> image(dc.NewImage());
  // The left edge is at -19800 and the top at 15100 - 30000 = -14900. Device pixel (0, 0)
  // therefore falls in column 19800 / 625 = 31 and row 14900 / 625 = 23, whose colour is 31 * 4 =
  // 124 and 23 * 5 = 115.
  const Matrix m(40000, 0, 0, -30000, -19800, 15100);
  ASSERT_EQ(image->Init(64, 48, 3, 8, 0, &m), -1);
  EXPECT_EQ(image->DibWidth(), 400);
  EXPECT_EQ(image->DibHeight(), 300);
  std::vector<std::uint8_t> row(64 * 3);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      row[x * 3] = static_cast<std::uint8_t>(x * 4);
      row[x * 3 + 1] = static_cast<std::uint8_t>(y * 5);
      row[x * 3 + 2] = 128;
    }
    image->PutRow(y, row.data(), static_cast<int>(row.size()));
  }
  EXPECT_NE(image->Draw(Point(0, 0), dc), 0);
  // The device shows the middle of the picture: columns 31 and 32, rows 23
  // and 24 (each source pixel is 625 device pixels square).
  EXPECT_EQ(c.At(0, 0), RGB(124, 115, 128));
  EXPECT_EQ(c.At(399, 299), RGB(128, 120, 128));
}

// --- Drawing through the page device's clip ---

TEST(ImageRenderer, ClipDecidesWhatIsDrawn) {
  RegionClipping clipping;
  const Matrix m(20, 0, 0, -20, 0, 20);
  std::vector<std::uint8_t> grey(16 * 16);
  // 256 pixels with 256 different levels, so a part drawn at the wrong place cannot match by
  // chance.
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i);
  {
    Canvas c(20, 20, RGB(255, 0, 0));
    PageGDC dc(c.dc(), Point(20, 20));
    ClipToPolygon(dc, {{40, 40}, {50, 40}, {50, 50}});
    // The polygon lies wholly off the 20 x 20 device, which leaves nothing visible: state 0.
    ASSERT_EQ(dc.ClipState(), 0);
    auto image = Render(16, 16, 1, 8, &m, grey);
    // Having nothing to draw is not a failure: the answer is -1, where a failed transfer gives 0.
    EXPECT_EQ(image->Draw(Point(0, 0), dc), -1);
    EXPECT_TRUE(c.Inked(RGB(255, 0, 0)).empty());
  }
  {
    Canvas c(20, 20, RGB(255, 0, 0));
    PageGDC dc(c.dc(), Point(20, 20));
    ClipToPolygon(dc, {{12, 12}, {19, 12}, {19, 19}});  // away from the picture
    // State 1 says that part of the device is visible. The picture covers 0 to 7 in both
    // directions and the clip starts at 12, so they do not meet.
    ASSERT_EQ(dc.ClipState(), 1);
    const Matrix corner(8, 0, 0, -8, 0, 8);
    auto image = Render(16, 16, 1, 8, &corner, grey);
    EXPECT_EQ(image->Draw(Point(0, 0), dc), -1);
    EXPECT_TRUE(c.Inked(RGB(255, 0, 0)).empty());
  }
  Canvas whole(20, 20, RGB(255, 0, 0));
  {
    PageGDC dc(whole.dc(), Point(20, 20));
    // The unclipped drawing serves as the reference for the visible pixels. The renderer is a
    // temporary and is gone after this statement.
    Render(16, 16, 1, 8, &m, grey)->Draw(Point(0, 0), dc);
  }
  Canvas c(20, 20, RGB(255, 0, 0));
  PageGDC dc(c.dc(), Point(20, 20));
  ClipToPolygon(dc, {{2, 2}, {18, 4}, {6, 18}});
  ASSERT_EQ(dc.ClipState(), 1);
  auto image = Render(16, 16, 1, 8, &m, grey);
  EXPECT_NE(image->Draw(Point(0, 0), dc), 0);
  DeviceColor fill;
  dc.GetFillColor(fill);
  EXPECT_EQ(fill.ColorRef(), RGB(255, 255, 255));  // the fill colour is restored
  int inside = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // Each pixel is put to the clip itself: inside it must equal the unclipped drawing, outside
      // it must keep the red background.
      if (dc.IsPointVisible(x, y)) {
        ++inside;
        EXPECT_EQ(c.At(x, y), whole.At(x, y)) << x << "," << y;
      } else {
        EXPECT_EQ(c.At(x, y), RGB(255, 0, 0)) << x << "," << y;
      }
    }
  // Guards against an empty check. The triangle has an area of 124 pixels, so far fewer than that
  // would mean the clip was wrong and the loop compared little.
  EXPECT_GT(inside, 60);
  // The hidden pixels stay cleared in the bitmap.
  EXPECT_EQ(image->DibPixel(0, 0), 0u);
  ASSERT_TRUE(c.SavePng("image_clipped"));
}

TEST(ImageRenderer, WindowDeviceDrawsAtAnyPointAndTheRendererCanBeCloned) {
  Canvas c(30, 20, RGB(0, 0, 255));
  WindowGDC dc(c.dc(), Point(30, 20));
  std::unique_ptr<ImageRenderer> image(dc.NewImage());
  // Without a matrix the picture is drawn one to one at the point given to Draw.
  ASSERT_EQ(image->Init(2, 2, 3, 8, 0, nullptr), -1);
  const std::uint8_t rows[2][6] = {{255, 0, 0, 0, 255, 0}, {0, 0, 0, 255, 255, 255}};
  image->PutRow(0, rows[0], 6);
  image->PutRow(1, rows[1], 6);
  image->PutRow(2, rows[1], 6);  // beyond the height: ignored
  std::unique_ptr<Drawable> copy(image->Clone());
  ASSERT_NE(copy, nullptr);
  // The original goes before the copy is drawn, so the copy must have pixels of its own.
  image.reset();
  // (28, 18) is the last point at which a 2 x 2 picture still fits on the 30 x 20 surface.
  for (Point at : {Point(0, 0), Point(10, 5), Point(28, 18)}) {
    EXPECT_NE(copy->Draw(at, dc), 0);
    EXPECT_EQ(c.At(at.x, at.y), RGB(255, 0, 0));
    EXPECT_EQ(c.At(at.x + 1, at.y + 1), RGB(255, 255, 255));
  }
  // The result here is 1, apart from both the 0 of a failure and the -1 given for a clipped
  // picture.
  EXPECT_EQ(copy->Draw(Point(-5, -5), dc), 1);  // off the surface: nothing, no harm
}

// --- Hostile geometry ---

struct HostileCase {
  const char* name;
  int w, h, comps, bits;
  Matrix m;
  int mode;  // "Quality"/"ImageRotationMode"
  bool accepted;
};

TEST(ImageRenderer, HostileSizesAndMatricesFailCleanly) {
  const double inf = INFINITY;
  // The size of the source alone does not refuse a picture: 10^10 pixels placed on 10 x 10 are
  // accepted, because the bitmap follows the placement. Row bytes must fit an int, though, and
  // 0x7FFFFFFF pixels of 8 bytes do not. A singular matrix is refused in mode 3, where drawing
  // needs its inverse, but accepted in mode 2, where the picture is drawn upright.
  const HostileCase cases[] = {
      {"width 0", 0, 10, 3, 8, {10, 0, 0, 10, 0, 0}, 2, false},
      {"height 0", 10, 0, 3, 8, {10, 0, 0, 10, 0, 0}, 2, false},
      {"negative width", -10, 10, 3, 8, {10, 0, 0, 10, 0, 0}, 2, false},
      {"bits 0", 10, 10, 3, 0, {10, 0, 0, 10, 0, 0}, 2, false},
      {"bits negative", 10, 10, 3, -8, {10, 0, 0, 10, 0, 0}, 2, false},
      {"row bytes beyond 31 bits", 0x7FFFFFFF, 1, 4, 16, {10, 0, 0, 10, 0, 0}, 2, false},
      {"10^10 source pixels placed small", 100000, 100000, 3, 8, {10, 0, 0, 10, 0, 0}, 2, true},
      {"not a number", 10, 10, 3, 8, {NAN, 0, 0, 10, 0, 0}, 2, false},
      {"infinite scale", 10, 10, 3, 8, {inf, 0, 0, 10, 0, 0}, 2, false},
      {"infinite position", 10, 10, 3, 8, {10, 0, 0, 10, -inf, 0}, 2, false},
      {"scale of 1e30", 10, 10, 3, 8, {1e30, 0, 0, 1e30, 0, 0}, 2, false},
      {"position of 1e300", 10, 10, 3, 8, {10, 0, 0, 10, 1e300, 1e300}, 2, false},
      {"bitmap of 60000 x 60000 on a small page",
       10,
       10,
       3,
       8,
       {60000, 0, 0, 60000, 0, 0},
       2,
       true},
      {"collapsed to nothing", 10, 10, 3, 8, {0, 0, 0, 0, 5, 5}, 2, true},
      {"singular rotation", 10, 10, 3, 8, {10, 10, 10, 10, 0, 0}, 3, false},
      {"nearly singular rotation", 10, 10, 3, 8, {1000, 1000, 1000, 1000.001, 0, 0}, 3, false},
      {"singular, drawn upright", 10, 10, 3, 8, {10, 10, 10, 10, 0, 0}, 2, true},
      {"rotation of a huge picture", 10, 10, 3, 8, {30000, 30000, -30000, 30000, 0, 0}, 3, false},
      {"thin sliver rotated", 10, 10, 3, 8, {500, 500, -0.01, 0.01, 0, 0}, 3, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ScopedSetting mode(SectionQuality, KeyImageRotationMode, SettingValue::OfInteger(k.mode));
    Canvas c(50, 50);
    PageGDC dc(c.dc(), Point(50, 50));
    // Made by the 50 x 50 page, so the bitmap is bounded by it. That is why 60000 x 60000 is
    // accepted here and refused by BitmapsBeyondTheCapAreRefused.
    std::unique_ptr<ImageRenderer> image(dc.NewImage());
    ASSERT_NE(image, nullptr);
    const int result = image->Init(k.w, k.h, k.comps, k.bits, 0, &k.m);
    EXPECT_EQ(result, k.accepted ? -1 : 0);
    EXPECT_EQ(image->IsValid(), k.accepted ? 1 : 0);
    if (k.accepted) {
      // One factor is widened first, so that the product of two large sides cannot overflow.
      EXPECT_LE(static_cast<std::int64_t>(image->DibWidth()) * image->DibHeight(),
                ImageRenderer::kMaxPixels);
    }
    // Rows and draws after any answer neither crash nor write anywhere odd.
    std::vector<std::uint8_t> row(64, 0xAB);
    // Most of the sources are 10 rows high, so rows 10 and 11 lie beyond their end. The row length
    // is 64 bytes whatever the picture needs, too long for some cases and far too short for
    // others.
    for (int y = 0; y < 12; ++y) image->PutRow(y, row.data(), static_cast<int>(row.size()));
    // The answer is checked for refused pictures alone, which must give 0.
    const int drawn = image->Draw(Point(0, 0), dc);
    if (!k.accepted) {
      EXPECT_EQ(drawn, 0);
    }
  }
}

// Without a device to bound it, a bitmap beyond the cap is refused, not made.
TEST(ImageRenderer, BitmapsBeyondTheCapAreRefused) {
  // 60000 x 60000 is 3600000000 pixels, 4096 x 4096 is 16777216. The limit on bitmaps lies between
  // the two.
  const Matrix big(60000, 0, 0, 60000, 0, 0), fits(4096, 0, 0, 4096, 0, 0);
  ImageRenderer image;
  EXPECT_EQ(image.Init(10, 10, 3, 8, 0, &big), 0);
  EXPECT_EQ(image.IsValid(), 0);
  // The same object is used again: a refused Init must not stop a later one from succeeding.
  EXPECT_EQ(image.Init(10, 10, 1, 8, 0, &fits), -1);
  EXPECT_EQ(image.DibWidth(), 4096);
}

TEST(ImageRenderer, ShortAndMissingRowsReadAsZeros) {
  const Matrix m(3, 0, 0, -2, 0, 2);
  ImageRenderer image;
  ASSERT_EQ(image.Init(3, 2, 3, 8, 0, &m), -1);
  const std::uint8_t part[4] = {10, 20, 30, 40};
  // Four of the nine bytes of a row: the first pixel is whole, the second has its red alone, and
  // the missing bytes count as 0.
  image.PutRow(0, part, 4);
  // A null row is taken as a row of zeros, whatever length is passed with it.
  image.PutRow(1, nullptr, 9);
  EXPECT_EQ(image.DibPixel(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(image.DibPixel(1, 0), RGB(40, 0, 0));
  EXPECT_EQ(image.DibPixel(2, 1), RGB(0, 0, 0));
}

TEST(ImageRenderer, InitAgainReplacesEverything) {
  const Matrix a(4, 0, 0, -4, 0, 4), b(2, 0, 0, -1, 7, 9);
  ImageRenderer image;
  ASSERT_EQ(image.Init(2, 2, 3, 8, 0, &a), -1);
  // Fewer rows, fewer components and another place than before, so a size, pixel format or offset
  // left over from the first Init would show below.
  ASSERT_EQ(image.Init(1, 1, 1, 8, 0, &b), -1);
  const std::uint8_t v = 200;
  image.PutRow(0, &v, 1);
  EXPECT_EQ(image.DibWidth(), 2);
  EXPECT_EQ(image.DibHeight(), 1);
  // The placement is one line high and its lower edge is at y = 9, so its top is at 8.
  EXPECT_EQ(image.offset, Point(7, 8));
  EXPECT_EQ(GreyDib(image), (Rows{{200, 200}}));
}

}  // namespace

// --- Failures answered as failures ---

TEST(ImageRenderer, ATransferThatFailsIsReportedAsNotDrawn) {
  const Matrix upright(4, 0, 0, -4, 0, 4);
  const Matrix turned(3, 2, -2, 3, 4, 0);  // any angle: drawn through a temporary
  std::vector<std::uint8_t> grey(16, 90);
  for (const Matrix* m : {&upright, &turned}) {
    SCOPED_TRACE(m == &upright ? "upright" : "rotated");
    auto image = Render(4, 4, 1, 8, m, grey);
    ASSERT_NE(image, nullptr);
    {
      // The same picture on a working device: drawn, no warning.
      Canvas c(16, 16);
      PageGDC good(c.dc(), Point(16, 16));
      // Collects warnings from here to the end of the block, which keeps the good device's
      // warnings apart from those of the broken one.
      WarningCollector collected;
      EXPECT_NE(image->Draw(Point(0, 0), good), 0);
      EXPECT_TRUE(collected.Empty());
      EXPECT_FALSE(c.Inked().empty());
    }
    // A device whose context is gone: every transfer fails.
    HDC dc = CreateCompatibleDC(nullptr);
    PageGDC broken(dc, Point(16, 16));
    // The context is deleted after the page device was built on it. The device still holds the
    // handle, so the failure comes when Draw uses it and not earlier.
    DeleteDC(dc);
    WarningCollector collected;
    EXPECT_EQ(image->Draw(Point(0, 0), broken), 0);
    EXPECT_TRUE(collected.Has(WarningCode::kImageNotDrawn));
    // One failed Draw gives one warning, not one for each transfer tried.
    EXPECT_EQ(collected.Count(), 1u);
  }
}

TEST(ImageRenderer, AShortRowWithoutMemoryForItsCopyFails) {
  const Matrix m(4, 0, 0, -4, 0, 4);
  ImageRenderer image;
  ASSERT_NE(image.Init(4, 4, 3, 8, 0, &m), 0);
  const std::uint8_t row[12] = {};
  // Twelve bytes are a full row of 4 RGB pixels, so this row needs no padding.
  EXPECT_EQ(image.PutRow(0, row, 12), -1);
  // A short row needs a padded copy; without memory for it the row is lost.
  HeapAllocator::InjectFailures(2);
  // The failures are switched on just before this call, so Init and the first row have their
  // memory. The answer 0 is the caller's sign that this row was lost.
  EXPECT_EQ(image.PutRow(1, row, 5), 0);
  HeapAllocator::InjectFailures(0);
  // The same short row works once memory is back, so losing one row does not spoil the picture for
  // the rows after it.
  EXPECT_EQ(image.PutRow(2, row, 5), -1);
}
