// Pictures of one colour keep that colour wherever they land: shrunk or
// enlarged by any ratio, mirrored, flipped and turned, at every depth and in
// every colour model the renderer converts. A scanned white page must not
// come out grey because it is drawn small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/image_renderer.h"
#include "device/page_gdc.h"
#include "tests/device/canvas.h"
#include "tests/device/raster_support.h"

namespace {

// A tone in 8-bit terms: its grey level, its RGB and its CMYK inks.
struct Tone {
  const char* name;
  int grey;
  int rgb[3];
  int cmyk[4];
};

const Tone kTones[] = {
    {"white", 255, {255, 255, 255}, {0, 0, 0, 0}},
    {"black", 0, {0, 0, 0}, {0, 0, 0, 255}},
    {"grey 128", 128, {128, 128, 128}, {0, 0, 0, 127}},
    {"colour A", 200, {200, 30, 90}, {10, 200, 90, 30}},
    {"colour B", 17, {17, 240, 128}, {230, 10, 120, 5}},
};

// One picture to resample: its samples at a depth, and the colour that every
// pixel of it must show.
struct Picture {
  std::string name;
  int components, bits;
  std::vector<int> codes;  // one pixel's samples
  COLORREF expected;
};

std::vector<Picture> Pictures() {
  std::vector<Picture> out;
  for (int bits : {1, 2, 4, 8}) {
    const int max = (1 << bits) - 1;
    const auto code = [&](int v) { return (v * max + 127) / 255; };
    const auto level = [&](int c) { return c * 255 / max; };
    for (const Tone& t : kTones) {
      const std::string depth = " at " + std::to_string(bits) + " bits";
      const int g = code(t.grey);
      out.push_back(
          {std::string("grey ") + t.name + depth, 1, bits, {g}, RGB(level(g), level(g), level(g))});
      const int r = code(t.rgb[0]), gr = code(t.rgb[1]), b = code(t.rgb[2]);
      out.push_back({std::string("RGB ") + t.name + depth,
                     3,
                     bits,
                     {r, gr, b},
                     RGB(level(r), level(gr), level(b))});
      std::vector<int> inks;
      std::int32_t v[4];
      for (int k = 0; k < 4; ++k) {
        inks.push_back(code(t.cmyk[k]));
        v[k] = level(inks.back());
      }
      CmykToRgbByMethod(v, 0);
      out.push_back({std::string("CMYK ") + t.name + depth, 4, bits, inks, RGB(v[0], v[1], v[2])});
    }
  }
  return out;
}

// h rows of w pixels, each pixel the given samples, packed from the high bit;
// rows start on whole bytes.
std::vector<std::uint8_t> Pack(int w, int h, const std::vector<int>& codes, int bits) {
  const std::int64_t rowBytes = RasterImage::RowBytes(w, static_cast<int>(codes.size()), bits);
  std::vector<std::uint8_t> row(static_cast<size_t>(rowBytes), 0);
  std::int64_t at = 0;
  for (int x = 0; x < w; ++x)
    for (int c : codes)
      for (int b = bits - 1; b >= 0; --b, ++at)
        if ((c >> b) & 1)
          row[static_cast<size_t>(at / 8)] |= static_cast<std::uint8_t>(0x80 >> (at % 8));
  std::vector<std::uint8_t> data;
  for (int y = 0; y < h; ++y) data.insert(data.end(), row.begin(), row.end());
  return data;
}

struct Geometry {
  const char* name;
  int w, h;       // source pixels
  double tw, th;  // device pixels across and down
  // A surface smaller than the picture, so that only the part drawn on it
  // is kept (0: none), and where the picture's top-left corner lands.
  int visible = 0;
  double left = 0.3, top = 0.2;
};

const Geometry kGeometries[] = {
    {"same size", 7, 5, 7, 5},
    {"a third", 12, 9, 4, 3},
    {"300 to 20 dpi", 300, 210, 20, 14},
    {"just under", 101, 37, 100, 36},
    {"to a few pixels", 64, 48, 5, 2},
    {"rows finer than 1/1024 of a line", 5, 2100, 2, 1},
    {"columns into one pixel", 2100, 3, 1, 2},
    {"doubled", 3, 2, 6, 4},
    {"enlarged 2.43 times", 7, 5, 17, 12},
    {"enlarged unevenly", 2, 3, 5, 11},
    {"one pixel to a block", 1, 1, 13, 7},
    {"shrunk across, enlarged down", 40, 3, 13, 29},
    {"enlarged across, shrunk down", 3, 40, 29, 13},
    {"fractional size", 23, 17, 10.4, 7.6},
    {"huge, only what shows is kept", 3, 2, 1500, 900, 300, -600.4, -300.7},
};

// Placements of a tw x th picture (device pixels, y down) whose bounding box
// has its top-left corner at (left, top).
struct Orientation {
  const char* name;
  double a, b, c, d;  // of the unit matrix, scaled by tw (a, b) and th (c, d)
  bool turned;        // a quarter turn: the picture's width runs down
};

const Orientation kOrientations[] = {
    {"upright", 1, 0, 0, -1, false},
    {"mirrored left to right", -1, 0, 0, -1, false},
    {"stored bottom-up", 1, 0, 0, 1, false},
    {"half turn", -1, 0, 0, 1, false},
    {"quarter turn", 0, -1, 1, 0, true},
    {"quarter turn the other way", 0, 1, -1, 0, true},
    {"quarter turn and mirror", 0, 1, 1, 0, true},
    {"quarter turn and mirror the other way", 0, -1, -1, 0, true},
};

Matrix Place(const Geometry& g, const Orientation& o) {
  // A turned picture's width runs down the device: it spans th across.
  const double sx = o.turned ? g.th : g.tw, sy = o.turned ? g.tw : g.th;
  const double a = o.a * sx, b = o.b * sy, c = o.c * sx, d = o.d * sy;
  const double e = g.left - std::min({0.0, a, c, a + c});
  const double f = g.top - std::min({0.0, b, d, b + d});
  return Matrix(a, b, c, d, e, f);
}

// Pixels that differ from the expected colour, and the first of them.
struct Misses {
  int count = 0;
  std::string first;
  void Check(COLORREF got, COLORREF want, int x, int y) {
    if (got == want) return;
    if (count++ == 0)
      first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " +
              std::to_string(GetRValue(got)) + "," + std::to_string(GetGValue(got)) + "," +
              std::to_string(GetBValue(got));
  }
};

std::string Describe(COLORREF c) {
  return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
         std::to_string(GetBValue(c));
}

TEST(ImageTones, UniformPicturesKeepTheirColourAtEveryScaleAndPlacement) {
  ScopedSetting plainCmyk(SectionQuality, KeyFullColorImageConversion);
  ScopedSetting quarterTurns(SectionQuality, KeyImageRotationMode);
  int checked = 0;
  for (const Picture& p : Pictures()) {
    for (const Geometry& g : kGeometries) {
      const auto data = Pack(g.w, g.h, p.codes, p.bits);
      const int rowBytes = static_cast<int>(RasterImage::RowBytes(g.w, p.components, p.bits));
      for (const Orientation& o : kOrientations) {
        SCOPED_TRACE(p.name + ", " + g.name + ", " + o.name);
        const Matrix m = Place(g, o);
        ImageRenderer image;
        if (g.visible > 0) image.SetVisibleArea(Point(g.visible, g.visible * 2 / 3));
        ASSERT_EQ(image.Init(g.w, g.h, p.components, p.bits, 0, &m), -1);
        ASSERT_EQ(image.rotationState,
                  o.turned ? ImageRenderer::kStateQuarterTurn : ImageRenderer::kStateUpright);
        for (int y = 0; y < g.h; ++y)
          image.PutRow(y, &data[static_cast<size_t>(y) * rowBytes], rowBytes);
        ASSERT_GT(image.DibWidth(), 0);
        ASSERT_GT(image.DibHeight(), 0);
        Misses misses;
        for (int y = 0; y < image.DibHeight(); ++y)
          for (int x = 0; x < image.DibWidth(); ++x)
            misses.Check(image.DibPixel(x, y), p.expected, x, y);
        ASSERT_EQ(misses.count, 0)
            << "of " << image.DibWidth() << " x " << image.DibHeight() << " pixels, expected "
            << Describe(p.expected) << "; " << misses.first;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 60 * 15 * 8);
}

// Any other rotation is resampled upright and mapped onto the device when
// drawn, copying pixels (mode 3) or blending neighbouring rows (mode 4):
// inside the picture's parallelogram the device shows the picture's colour.
TEST(ImageTones, RotatedPicturesKeepTheirColourInside) {
  ScopedSetting plainCmyk(SectionQuality, KeyFullColorImageConversion);
  const COLORREF page = RGB(1, 2, 3);
  int inside = 0;
  for (int mode : {ImageRenderer::kModeArbitrary, ImageRenderer::kModeBlended}) {
    ScopedSetting rotation(SectionQuality, KeyImageRotationMode, SettingValue::OfInteger(mode));
    for (const Picture& p : Pictures()) {
      if (p.bits != 8 && p.bits != 2) continue;
      for (const Geometry& g : kGeometries) {
        if (g.visible > 0 || g.tw < 5 || g.th < 5) continue;
        for (double degrees : {30.0, -115.0}) {
          SCOPED_TRACE(p.name + ", " + g.name + ", " + std::to_string(degrees) + " degrees, mode " +
                       std::to_string(mode));
          const double t = degrees * M_PI / 180;
          const Matrix m(g.tw * std::cos(t), g.tw * std::sin(t), g.th * std::sin(t),
                         -g.th * std::cos(t), 100.3, 100.6);
          Canvas c(200, 200, page);
          PageGDC dc(c.dc(), Point(200, 200));
          ImageRenderer image;
          ASSERT_EQ(image.Init(g.w, g.h, p.components, p.bits, 0, &m), -1);
          ASSERT_EQ(image.rotationState, ImageRenderer::kStateRotated);
          const auto data = Pack(g.w, g.h, p.codes, p.bits);
          const int rowBytes = static_cast<int>(RasterImage::RowBytes(g.w, p.components, p.bits));
          for (int y = 0; y < g.h; ++y)
            image.PutRow(y, &data[static_cast<size_t>(y) * rowBytes], rowBytes);
          ASSERT_NE(image.Draw(Point(0, 0), dc), 0);
          // Device pixels whose centres lie at least two pixels inside every
          // edge of the parallelogram.
          const double det = m.a * m.d - m.b * m.c;
          const double mu = 2.0 / g.tw, mv = 2.0 / g.th;
          Misses misses;
          for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
              const double dx = x + 0.5 - m.e, dy = y + 0.5 - m.f;
              const double u = (dx * m.d - dy * m.c) / det, v = (dy * m.a - dx * m.b) / det;
              if (u < mu || u > 1 - mu || v < mv || v > 1 - mv) continue;
              ++inside;
              misses.Check(c.At(x, y), p.expected, x, y);
            }
          ASSERT_EQ(misses.count, 0) << "expected " << Describe(p.expected) << "; " << misses.first;
        }
      }
    }
  }
  EXPECT_GT(inside, 0);
}

// A picture whose rows stop before its last one still shows the tone of the
// rows it got on the line they began, drawn or cloned.
TEST(ImageTones, RowsThatStopEarlyKeepTheirTone) {
  const Matrix m(2, 0, 0, -1, 0, 1);  // 8 rows onto one line
  for (int comps : {1, 3}) {
    SCOPED_TRACE(comps);
    ImageRenderer image;
    ASSERT_EQ(image.Init(4, 8, comps, 8, 0, &m), -1);
    const std::vector<std::uint8_t> row(static_cast<size_t>(4 * comps), 200);
    for (int y = 0; y < 3; ++y) image.PutRow(y, row.data(), static_cast<int>(row.size()));
    std::unique_ptr<Drawable> copy(image.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<ImageRenderer&>(*copy).DibPixel(1, 0), RGB(200, 200, 200));
    Canvas c(4, 4, RGB(9, 9, 9));
    PageGDC dc(c.dc(), Point(4, 4));
    EXPECT_NE(image.Draw(Point(0, 0), dc), 0);
    EXPECT_EQ(c.At(0, 0), RGB(200, 200, 200));
    EXPECT_EQ(c.At(1, 0), RGB(200, 200, 200));
    EXPECT_EQ(c.At(2, 0), RGB(9, 9, 9));
  }
}

}  // namespace
