// Pictures through the page device in every kind of placement: upright,
// mirrored, turned and rotated by inverse mapping. Each result is written as a
// PNG under the build tree for a person to look at, and checked against the
// checksum of the version that was looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "device/image_renderer.h"
#include "device/page_gdc.h"
#include "tests/device/canvas.h"
#include "tests/device/raster_support.h"

namespace {

constexpr int kW = 48, kH = 32;

// A gradient with a white frame and a black "F", so that orientation shows.
std::vector<std::uint8_t> TestPicture() {
  std::vector<std::uint8_t> rgb(kW * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* p = &rgb[(y * kW + x) * 3];
      p[0] = static_cast<std::uint8_t>(60 + x * 4);
      p[1] = static_cast<std::uint8_t>(40 + y * 6);
      p[2] = 170;
      const bool frame = x == 0 || y == 0 || x == kW - 1 || y == kH - 1;
      const bool f = (x >= 8 && x < 13 && y >= 6 && y < 27) ||
                     (y >= 6 && y < 10 && x >= 8 && x < 34) ||
                     (y >= 15 && y < 19 && x >= 8 && x < 27);
      if (frame) p[0] = p[1] = p[2] = 255;
      if (f) p[0] = p[1] = p[2] = 0;
    }
  return rgb;
}

// The picture scaled by (sx, sy), turned by `degrees` (clockwise on the
// screen), its centre at (cx, cy).
Matrix Placement(double sx, double sy, double degrees, double cx, double cy) {
  const double t = degrees * M_PI / 180;
  const double a = sx * std::cos(t), b = sx * std::sin(t);
  const double c = sy * std::sin(t), d = -sy * std::cos(t);
  return Matrix(a, b, c, d, cx - (a + c) / 2, cy - (b + d) / 2);
}

void DrawPicture(PageGDC& dc, const Matrix& m, int components) {
  static const std::vector<std::uint8_t> rgb = TestPicture();
  std::vector<std::uint8_t> grey;
  for (int i = 0; i < kW * kH; ++i)
    grey.push_back(static_cast<std::uint8_t>((rgb[i * 3] + rgb[i * 3 + 1] + rgb[i * 3 + 2]) / 3));
  std::unique_ptr<ImageRenderer> image(dc.NewImage());
  ASSERT_EQ(image->Init(kW, kH, components, 8, 0, &m), -1);
  const auto& data = components == 1 ? grey : rgb;
  for (int y = 0; y < kH; ++y) image->PutRow(y, &data[y * kW * components], kW * components);
  image->Draw(Point(0, 0), dc);
}

struct GalleryCell {
  const char* name;
  double sx, sy, degrees;
  int mode;  // "Quality"/"ImageRotationMode"
  int components;
};

TEST(ImageGallery, PlacementsAndRotations) {
  const GalleryCell cells[] = {
      {"upright, enlarged", 96, 64, 0, 2, 3},
      {"mirrored left to right", -96, 64, 0, 2, 3},
      {"quarter turn", 96, 64, 90, 2, 3},
      {"quarter turn, mirrored", -96, 64, 90, 2, 1},
      {"half turn, reduced", 40, 27, 180, 3, 3},
      {"30 degrees", 96, 64, 30, 3, 3},
      {"45 degrees, blended", 96, 64, 45, 4, 3},
      {"135 degrees, mirrored, grey", -80, 53, 135, 3, 1},
      {"45 degrees drawn upright (mode 2)", 96, 64, 45, 2, 3},
  };
  const int cell = 150, columns = 3;
  Canvas c(cell * columns, cell * 3, RGB(250, 250, 235));
  PageGDC dc(c.dc(), Point(c.width(), c.height()));
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(cells[i].name);
    ScopedSetting mode(SectionQuality, KeyImageRotationMode,
                       SettingValue::OfInteger(cells[i].mode));
    const double cx = (i % columns) * cell + cell / 2.0, cy = (i / columns) * cell + cell / 2.0;
    DrawPicture(dc, Placement(cells[i].sx, cells[i].sy, cells[i].degrees, cx, cy),
                cells[i].components);
  }
  ASSERT_TRUE(c.SavePng("image_gallery"));
  // The corners of each cell (outside every rotated picture's parallelogram)
  // keep the background.
  for (int i = 0; i < 9; ++i) {
    const int x0 = (i % columns) * cell, y0 = (i / columns) * cell;
    EXPECT_EQ(c.At(x0 + 2, y0 + 2), RGB(250, 250, 235)) << cells[i].name;
  }
  // Inside the bounding box of a rotated picture but outside the picture the
  // page shows through in its own colour, around a grey picture too.
  for (int i : {6, 7}) {
    const int cx = (i % columns) * cell + cell / 2, cy = (i / columns) * cell + cell / 2;
    EXPECT_EQ(c.At(cx - 44, cy - 44), RGB(250, 250, 235)) << cells[i].name;
    EXPECT_EQ(c.At(cx + 44, cy + 44), RGB(250, 250, 235)) << cells[i].name;
  }
  // Spot checks of orientation: the black "F" stem is on the left of the
  // upright picture and on the right of the mirrored one.
  EXPECT_EQ(c.At(75 - 48 + 20, 75), RGB(0, 0, 0));
  EXPECT_NE(c.At(150 + 75 - 48 + 20, 75), RGB(0, 0, 0));
  EXPECT_EQ(c.At(150 + 75 + 48 - 21, 75), RGB(0, 0, 0));
  const std::uint64_t sum = c.Checksum();
  std::printf("image gallery checksum 0x%016llx\n", static_cast<unsigned long long>(sum));
  EXPECT_EQ(sum, 0xfbab85ac0b7a447full);
}

}  // namespace
