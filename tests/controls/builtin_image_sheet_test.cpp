// A contact sheet of the built-in pictures, for people to look at: every
// picture enlarged four times on a grey ground, its index above it. Written
// to <build>/test-pictures/builtin_images.png.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/builtin_image.h"
#include "device/image_renderer.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kScale = 4;
constexpr int kCell = 90;     // the largest small picture (15) x 4 plus room
constexpr int kColumns = 13;  // three rows of 13; the splash and the logo below
constexpr int kLabelHeight = 14;
constexpr std::uint8_t kGround = 96;

class Sheet {
 public:
  Sheet(int width, int height)
      : width_(width), height_(height), rgb_(static_cast<size_t>(width) * height * 3, kGround) {}

  void Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    p[0] = r, p[1] = g, p[2] = b;
  }
  std::uint32_t At(int x, int y) const {
    const std::uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }

  // The picture enlarged, with a one-pixel dark frame around it.
  void Put(const ImageRenderer& image, int x0, int y0) {
    const int w = image.DibWidth() * kScale, h = image.DibHeight() * kScale;
    for (int x = -1; x <= w; ++x) Set(x0 + x, y0 - 1, 40, 40, 40), Set(x0 + x, y0 + h, 40, 40, 40);
    for (int y = -1; y <= h; ++y) Set(x0 - 1, y0 + y, 40, 40, 40), Set(x0 + w, y0 + y, 40, 40, 40);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const COLORREF c = image.DibPixel(x / kScale, y / kScale);
        Set(x0 + x, y0 + y, GetRValue(c), GetGValue(c), GetBValue(c));
      }
  }

  // A number in a 3 x 5 digit font, each dot 2 x 2 pixels.
  void Label(int number, int x0, int y0) {
    static const char* const kDigits[10] = {"111101101101111", "010110010010111", "111001111100111",
                                            "111001111001111", "101101111001001", "111100111001111",
                                            "111100111101111", "111001001001001", "111101111101111",
                                            "111101111001111"};
    const std::string text = std::to_string(number);
    for (size_t i = 0; i < text.size(); ++i) {
      const char* dots = kDigits[text[i] - '0'];
      for (int d = 0; d < 15; ++d) {
        if (dots[d] != '1') continue;
        const int x = x0 + static_cast<int>(i) * 8 + (d % 3) * 2, y = y0 + (d / 3) * 2;
        for (int k = 0; k < 4; ++k) Set(x + k % 2, y + k / 2, 255, 255, 255);
      }
    }
  }

  // A toolbar button at its real size: a 16 x 15 face with a raised bevel and
  // the picture in the middle, as the document view shows it.
  void Button(const ImageRenderer& image, int x0, int y0) {
    constexpr int kW = 16, kH = 15;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        std::uint8_t v = 192;
        if (x == kW - 1 || y == kH - 1)
          v = 0;
        else if (x == kW - 2 || y == kH - 2)
          v = 128;
        else if (x == 0 || y == 0)
          v = 255;
        Set(x0 + x, y0 + y, v, v, v);
      }
    const int ox = x0 + (kW - image.DibWidth()) / 2, oy = y0 + (kH - image.DibHeight()) / 2;
    for (int y = 0; y < image.DibHeight(); ++y)
      for (int x = 0; x < image.DibWidth(); ++x) {
        const COLORREF c = image.DibPixel(x, y);
        Set(ox + x, oy + y, GetRValue(c), GetGValue(c), GetBValue(c));
      }
  }

  bool Write(const std::string& path) const {
    return testsupport::WritePng(path, width_, height_, rgb_.data());
  }

 private:
  int width_, height_;
  std::vector<std::uint8_t> rgb_;
};

TEST(BuiltinImageSheet, AllPicturesEnlargedOnOneSheet) {
  const int smallCount = BuiltinImage::kSplash;  // 0 .. 38
  const int rows = (smallCount + kColumns - 1) / kColumns;
  const int bigTop = rows * kCell + 8;
  const int width = kColumns * kCell + 8;
  const int height = bigTop + kLabelHeight + 200 * kScale + 16;
  Sheet sheet(width, height);
  std::vector<std::pair<int, int>> origins;
  for (int i = 0; i < BuiltinImage::kCount; ++i) {
    SCOPED_TRACE(i);
    ImageRenderer image;
    ASSERT_EQ(image.LoadFrom(GetBuiltinImage(i)), -1);
    int x, y;
    if (i < smallCount) {
      x = 8 + (i % kColumns) * kCell;
      y = 8 + (i / kColumns) * kCell + kLabelHeight;
    } else if (i == BuiltinImage::kSplash) {
      x = 8;
      y = bigTop + kLabelHeight;
    } else {
      x = width - 84 * kScale - 8;
      y = bigTop + kLabelHeight;
    }
    sheet.Label(i, x, y - kLabelHeight);
    sheet.Put(image, x, y);
    origins.emplace_back(x, y);
  }
  // The view's toolbar at real size, in its order: File, Info, Options,
  // Tools, Help, Pane, First, Previous, Next, Last, Zoom and the close button;
  // below it the same buttons with their second pictures.
  const int toolbar[][2] = {{15, -1}, {13, 14}, {18, 32}, {29, 30}, {12, -1}, {16, 17},
                            {19, 20}, {25, 26}, {23, 24}, {21, 22}, {27, 28}, {7, -1}};
  for (int row = 0; row < 2; ++row) {
    for (int b = 0; b < 12; ++b) {
      const int index = toolbar[b][row] >= 0 ? toolbar[b][row] : toolbar[b][0];
      ImageRenderer image;
      ASSERT_EQ(image.LoadFrom(GetBuiltinImage(index)), -1);
      sheet.Button(image, width - 8 - 12 * 16 + b * 16, bigTop + kLabelHeight + 200 + row * 20);
    }
  }
  const std::string path = testsupport::PicturePath("builtin_images");
  ASSERT_TRUE(sheet.Write(path));
  // Read back: each picture's top-left pixel where it was put.
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(testsupport::ReadRgbPng(path, &w, &h, &pixels));
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  for (int i = 0; i < BuiltinImage::kCount; ++i) {
    const auto [x, y] = origins[static_cast<size_t>(i)];
    EXPECT_EQ(pixels[static_cast<size_t>(y) * w + x], sheet.At(x, y)) << i;
  }
}

}  // namespace
