// Coverage masks: the blend of one pixel, drawing pixel by pixel and into the
// device's pixels, cropping to the ink box, the anti-aliasing setting and the
// page device's clip.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "device/page_gdc.h"
#include "device/pixel_map.h"
#include "device/window_gdc.h"
#include "tests/device/canvas.h"
#include "tests/device/raster_support.h"

namespace {

// A map of w x h filled with one coverage value.
std::unique_ptr<PixelMap> Filled(GDC& dc, int w, int h, std::uint8_t coverage) {
  std::unique_ptr<PixelMap> map(dc.NewPixelMap(w, h));
  if (map && map->buffer) std::memset(map->buffer, coverage, static_cast<size_t>(w) * h);
  return map;
}

struct BlendCase {
  const char* name;
  int coverage;
  COLORREF foreground;
  COLORREF below;  // the device pixel
  COLORREF expected;
};

// One pixel through both drawings: the DIB map blends with the device pixel,
// the plain map with its background colour (set to the device pixel here).
TEST(PixelMap, BlendOfOnePixel) {
  const BlendCase cases[] = {
      {"uncovered leaves the pixel", 0, RGB(0, 0, 0), RGB(40, 50, 60), RGB(40, 50, 60)},
      {"half of black on white", 128, RGB(0, 0, 0), RGB(255, 255, 255), RGB(127, 127, 127)},
      {"250 still blends", 250, RGB(0, 0, 0), RGB(255, 255, 255), RGB(5, 5, 5)},
      {"251 counts as covered", 251, RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)},
      {"255 covered", 255, RGB(9, 8, 7), RGB(255, 255, 255), RGB(9, 8, 7)},
      {"1 of white on black", 1, RGB(255, 255, 255), RGB(0, 0, 0), RGB(1, 1, 1)},
      {"colour over colour", 128, RGB(200, 100, 50), RGB(10, 20, 30), RGB(105, 60, 40)},
      {"truncates toward the background", 100, RGB(0, 0, 255), RGB(255, 0, 0), RGB(155, 0, 100)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    for (bool dib : {false, true}) {
      Canvas c(4, 3, k.below);
      PageGDC dc(c.dc(), Point(4, 3));
      std::unique_ptr<PixelMap> map(dib ? dc.NewPixelMap(1, 1) : new PixelMap(1, 1));
      ASSERT_TRUE(map && map->IsValid());
      map->buffer[0] = static_cast<std::uint8_t>(k.coverage);
      map->foreground = k.foreground;
      map->background = k.below;
      EXPECT_EQ(map->Draw(Point(2, 1), dc), -1);
      EXPECT_EQ(c.At(2, 1), k.expected) << (dib ? "DIB" : "per pixel");
      EXPECT_EQ(c.At(1, 1), k.below);
    }
  }
}

TEST(PixelMap, PlainMapBlendsWithItsBackgroundUnlessToldToReadTheDevice) {
  Canvas c(3, 1, RGB(255, 0, 0));
  PageGDC dc(c.dc(), Point(3, 1));
  PixelMap map(2, 1);
  map.buffer[0] = map.buffer[1] = 128;
  EXPECT_EQ(map.foreground, RGB(0, 0, 0));
  EXPECT_EQ(map.background, RGB(255, 255, 255));
  map.Draw(Point(0, 0), dc);
  EXPECT_EQ(c.At(0, 0), RGB(127, 127, 127));  // against white, not red
  c.Fill(RGB(255, 0, 0));
  map.readBackground = -1;
  map.Draw(Point(0, 0), dc);
  EXPECT_EQ(c.At(1, 0), RGB(127, 0, 0));
  EXPECT_EQ(c.At(2, 0), RGB(255, 0, 0));
}

TEST(PixelMap, DibMapPaintsAGlyphShapeOnlyWhereCovered) {
  Canvas c(8, 6, RGB(255, 255, 255));
  WindowGDC dc(c.dc(), Point(8, 6));
  std::unique_ptr<PixelMap> map(dc.NewPixelMap(4, 3));
  ASSERT_NE(dynamic_cast<DibPixelMap*>(map.get()), nullptr);
  const std::uint8_t shape[12] = {0, 255, 255, 0, 255, 128, 128, 255, 0, 255, 255, 0};
  std::memcpy(map->buffer, shape, 12);
  map->foreground = RGB(0, 0, 200);
  map->Draw(Point(3, 2), dc);
  EXPECT_EQ(c.Mask(), (std::vector<std::string>{"........", "........", "....##..", "...####.",
                                                "....##..", "........"}));
  EXPECT_EQ(c.At(4, 3), RGB(127, 127, 228));  // 255 - 128 x 55 / 255
  // Off the edge: only the part on the surface changes, nothing breaks.
  map->Draw(Point(-2, -1), dc);
  map->Draw(Point(6, 5), dc);
  EXPECT_EQ(c.At(1, 0), RGB(0, 0, 200));
  EXPECT_EQ(c.At(7, 5), RGB(0, 0, 200));
}

TEST(PixelMap, ResizeKeepsTheBufferUnlessItMustGrow) {
  PixelMap map(10, 10);
  std::uint8_t* first = map.buffer;
  EXPECT_EQ(map.Resize(20, 5), 1);
  EXPECT_EQ(map.buffer, first);
  EXPECT_EQ(map.width, 20);
  EXPECT_EQ(map.height, 5);
  EXPECT_EQ(map.Resize(11, 10), 1);
  EXPECT_GE(map.Capacity(), 110);
  EXPECT_EQ(map.Resize(0, 0), 1);  // still holds its buffer
  EXPECT_EQ(map.IsValid(), 1);
  std::unique_ptr<Drawable> copy(map.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->IsValid(), 0);  // a clone of an empty map has no buffer
}

TEST(PixelMap, CloneCopiesTheBufferAndResetsColours) {
  PixelMap map(3, 2);
  for (int i = 0; i < 6; ++i) map.buffer[i] = static_cast<std::uint8_t>(i * 40);
  map.foreground = RGB(1, 2, 3);
  map.readBackground = -1;
  std::unique_ptr<PixelMap> copy(static_cast<PixelMap*>(map.Clone()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy->buffer, map.buffer, 6), 0);
  EXPECT_EQ(copy->foreground, RGB(0, 0, 0));
  EXPECT_EQ(copy->readBackground, 0);
}

// A cropped map keeps only its ink box and draws exactly what the whole map
// drew, by both drawings; Resize makes it whole again.
TEST(PixelMap, CropToInkKeepsTheBoxAndDrawsTheSame) {
  const int w = 9, h = 7;
  std::vector<std::uint8_t> shape(w * h, 0);
  shape[2 * w + 3] = 40;
  shape[2 * w + 6] = 255;
  shape[4 * w + 4] = 130;
  shape[5 * w + 3] = 251;
  for (bool dib : {false, true}) {
    SCOPED_TRACE(dib ? "DIB" : "per pixel");
    Canvas whole(12, 10, RGB(30, 200, 90)), cropped(12, 10, RGB(30, 200, 90));
    PageGDC a(whole.dc(), Point(12, 10)), b(cropped.dc(), Point(12, 10));
    std::unique_ptr<PixelMap> full(dib ? a.NewPixelMap(w, h) : new PixelMap(w, h));
    std::unique_ptr<PixelMap> ink(dib ? b.NewPixelMap(w, h) : new PixelMap(w, h));
    std::memcpy(full->buffer, shape.data(), shape.size());
    std::memcpy(ink->buffer, shape.data(), shape.size());
    ink->CropToInk();
    EXPECT_EQ(ink->left, 3);
    EXPECT_EQ(ink->top, 2);
    EXPECT_EQ(ink->width, 4);
    EXPECT_EQ(ink->height, 4);
    EXPECT_EQ(ink->fullWidth, w);
    EXPECT_EQ(ink->fullHeight, h);
    EXPECT_EQ(ink->buffer[0], 40);
    EXPECT_EQ(ink->buffer[3], 255);
    for (PixelMap* m : {full.get(), ink.get()}) {
      m->foreground = RGB(200, 0, 20);
      m->background = RGB(30, 200, 90);
    }
    full->Draw(Point(2, 1), a);
    ink->Draw(Point(2, 1), b);
    EXPECT_EQ(cropped.Checksum(), whole.Checksum());
    EXPECT_EQ(cropped.At(5, 3), whole.At(5, 3));
    EXPECT_NE(whole.At(5, 3), RGB(30, 200, 90));
    // A clone keeps the crop.
    std::unique_ptr<PixelMap> clone(static_cast<PixelMap*>(ink->Clone()));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->left, 3);
    EXPECT_EQ(clone->fullWidth, w);
    EXPECT_EQ(std::memcmp(clone->buffer, ink->buffer, 16), 0);
    ink->Resize(5, 5);
    EXPECT_EQ(ink->left, 0);
    EXPECT_EQ(ink->top, 0);
    EXPECT_EQ(ink->fullWidth, 5);
  }
  // No coverage: nothing left to draw, and still a valid map.
  PixelMap empty(6, 6);
  std::memset(empty.buffer, 0, 36);
  empty.CropToInk();
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, 0);
  EXPECT_EQ(empty.IsValid(), 1);
  EXPECT_EQ(empty.fullWidth, 6);
  // A large mostly empty map gives its memory back.
  PixelMap big(400, 300);
  std::memset(big.buffer, 0, 400 * 300);
  big.buffer[150 * 400 + 200] = 9;
  big.CropToInk();
  EXPECT_EQ(big.width, 1);
  EXPECT_LT(big.Capacity(), 400);
  EXPECT_EQ(big.buffer[0], 9);
}

// The DIB map blends into the device's own pixels through the platform: the
// picture is what a copy of the area to 24 bits, blended and copied back,
// would leave (see the platform's tests for every format), and a map far
// larger than any glyph, drawn under the page device's clip, is blended in
// bands without a bitmap of its own.
TEST(PixelMap, LargeMapUnderAClipIsBlendedInBands) {
  RegionClipping clipping;
  const int w = 300, h = 140;  // over one band of rows
  Canvas c(w, h);
  PageGDC dc(c.dc(), Point(w, h));
  ClipToPolygon(dc, {{0, 0}, {w, 0}, {0, h}});
  ASSERT_EQ(dc.ClipState(), 1);
  ASSERT_GT(w * h, DibPixelMap::kClipBandBytes);
  auto map = Filled(dc, w, h, 255);
  map->foreground = RGB(0, 0, 0);
  map->Draw(Point(0, 0), dc);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      wrong += (c.At(x, y) == RGB(0, 0, 0)) != (dc.IsPointVisible(x, y) != 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(c.At(w - 1, h - 1), RGB(255, 255, 255));
}

// "FontSystem"/"AAMethod" 0 (by any reading) draws pixel by pixel with the
// background colour; missing or non-zero blends with the device.
TEST(PixelMap, AntiAliasMethodSelectsTheDrawing) {
  struct Case {
    const char* name;
    bool present;
    SettingValue value;
    bool perPixel;
  };
  const Case cases[] = {
      {"missing", false, {}, false},
      {"integer 0", true, SettingValue::OfInteger(0), true},
      {"integer 1", true, SettingValue::OfInteger(1), false},
      {"text 0", true, SettingValue::OfText(u"0"), true},
      {"text 2", true, SettingValue::OfText(u"2"), false},
      {"boolean false", true, SettingValue::OfBoolean(false), true},
      {"boolean true", true, SettingValue::OfBoolean(true), false},
      {"real 0.4", true, SettingValue::OfReal(0.4), true},
      {"real 0.6", true, SettingValue::OfReal(0.6), false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<ScopedSetting> s(
        k.present ? new ScopedSetting(SectionFontSystem, KeyAAMethod, k.value)
                  : new ScopedSetting(SectionFontSystem, KeyAAMethod));
    Canvas c(2, 1, RGB(255, 0, 0));
    PageGDC dc(c.dc(), Point(2, 1));
    auto map = Filled(dc, 1, 1, 128);
    map->Draw(Point(0, 0), dc);
    EXPECT_EQ(c.At(0, 0), k.perPixel ? RGB(127, 127, 127) : RGB(127, 0, 0));
  }
}

TEST(PixelMap, PageDeviceClipDecidesWhichPixelsChange) {
  RegionClipping clipping;
  // Everything clipped away: nothing drawn, by either drawing.
  {
    Canvas c(10, 10);
    PageGDC dc(c.dc(), Point(10, 10));
    ClipToPolygon(dc, {{50, 50}, {60, 50}, {60, 60}, {50, 60}});
    ASSERT_EQ(dc.ClipState(), 0);
    auto map = Filled(dc, 10, 10, 255);
    EXPECT_EQ(map->Draw(Point(0, 0), dc), -1);
    EXPECT_TRUE(c.Inked().empty());
  }
  // A triangle clip: the DIB drawing changes exactly the pixels that the
  // device reports visible.
  {
    Canvas c(12, 12);
    PageGDC dc(c.dc(), Point(12, 12));
    ClipToPolygon(dc, {{0, 0}, {12, 0}, {0, 12}});
    ASSERT_EQ(dc.ClipState(), 1);
    auto map = Filled(dc, 12, 12, 200);
    map->foreground = RGB(0, 0, 0);
    map->Draw(Point(0, 0), dc);
    int changed = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const bool visible = dc.IsPointVisible(x, y) != 0;
        EXPECT_EQ(c.At(x, y) != RGB(255, 255, 255), visible) << x << "," << y;
        changed += visible;
      }
    EXPECT_GT(changed, 50);
    EXPECT_LT(changed, 100);
  }
}

// Size fields grown by hand past the buffer draw only the rows it holds.
TEST(PixelMap, HandGrownSizeFieldsStayWithinTheBuffer) {
  Canvas c(40, 40);
  PageGDC dc(c.dc(), Point(40, 40));
  auto map = Filled(dc, 4, 4, 255);
  map->width = 8;  // 8 x 2 rows fit in 16 bytes
  map->height = 30;
  EXPECT_EQ(map->Draw(Point(0, 0), dc), -1);
  EXPECT_EQ(c.Inked().size(), 16u);
}

TEST(PixelMap, EmptyAndDegenerateMaps) {
  Canvas c(5, 5);
  PageGDC dc(c.dc(), Point(5, 5));
  for (auto size : {std::pair{0, 0}, std::pair{-3, 4}, std::pair{4, -3}, std::pair{0, 9}}) {
    std::unique_ptr<PixelMap> map(dc.NewPixelMap(size.first, size.second));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->IsValid(), 0);
    EXPECT_EQ(map->Draw(Point(1, 1), dc), -1);
    PixelMap plain(size.first, size.second);
    EXPECT_EQ(plain.Draw(Point(1, 1), dc), -1);
  }
  EXPECT_TRUE(c.Inked().empty());
  // A map far off the device draws nothing and does not overflow positions.
  auto map = Filled(dc, 3, 3, 255);
  EXPECT_EQ(map->Draw(Point(INT32_MAX - 1, INT32_MAX - 1), dc), -1);
  EXPECT_EQ(map->Draw(Point(INT32_MIN, INT32_MIN), dc), -1);
  EXPECT_TRUE(c.Inked().empty());
}

}  // namespace
