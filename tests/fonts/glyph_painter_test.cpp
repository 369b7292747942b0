// Coverage masks onto the page: the background that partly covered pixels
// blend toward, by "AAType" or given.
#include <gtest/gtest.h>

#include "device/page_gdc.h"
#include "device/pixel_map.h"
#include "fonts/outline/glyph_painter.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "tests/device/canvas.h"

namespace {

// Each case starts on a fresh one-colour canvas and paints a three-pixel mask, of which just the
// middle pixel depends on the background choice. Since the page is uniform, the centre sample and
// the pixel beneath have the same colour, so settings 1 and 2 share an expectation.
TEST(GlyphPainter, BackgroundByAATypeOrGiven) {
  const COLORREF page = RGB(0, 0, 200);
  const COLORREF red = RGB(255, 0, 0);
  // Coverage 0 | 102 | 255 in one row; 102/255 = 0.4.
  auto blend = [](COLORREF bg, COLORREF fg, int c) {
    // Channels blend independently from background to foreground. Page (0, 0, 200) under red at
    // 102 comes to about (102, 0, 120); PixelMap::Blend decides the rounding.
    return RGB(PixelMap::Blend(GetRValue(bg), GetRValue(fg), c),
               PixelMap::Blend(GetGValue(bg), GetGValue(fg), c),
               PixelMap::Blend(GetBValue(bg), GetBValue(fg), c));
  };
  struct Case {
    const char* what;
    bool set;
    SettingValue value;
    bool given;
    COLORREF expectedMiddle;
  } cases[] = {
      {"missing: the pixel under the centre", false, {}, false, blend(page, red, 102)},
      {"1: the same", true, SettingValue::OfInteger(1), false, blend(page, red, 102)},
      {"true: the same", true, SettingValue::OfBoolean(true), false, blend(page, red, 102)},
      {"2: each pixel beneath", true, SettingValue::OfInteger(2), false, blend(page, red, 102)},
      {"0: white", true, SettingValue::OfInteger(0), false, blend(RGB(255, 255, 255), red, 102)},
      {"3: white", true, SettingValue::OfInteger(3), false, blend(RGB(255, 255, 255), red, 102)},
      {"given: green", true, SettingValue::OfInteger(2), true, blend(RGB(0, 255, 0), red, 102)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(8, 4, page);
    PageGDC dc(canvas.dc(), Point(8, 4));
    // The settings store is global, so the "missing" case has to clear the key rather than rely on
    // it being absent.
    if (c.set)
      GlobalSettings.Set(SectionFontSystem, KeyAAType, c.value);
    else
      GlobalSettings.Clear(SectionFontSystem, KeyAAType);
    PixelMap mask(3, 1);
    mask.buffer[0] = 0;
    mask.buffer[1] = 102;
    mask.buffer[2] = 255;
    const COLORREF green = RGB(0, 255, 0);
    // Mask column 0 lands on canvas x = 2, so the coverages fall on x = 2, 3 and 4. A non-null
    // background wins over the setting: the last case sets 2 and still expects green.
    GlyphPainter::Paint(dc, mask, 2, 1, red, c.given ? &green : nullptr);
    EXPECT_EQ(canvas.At(2, 1), page);  // no coverage: untouched
    EXPECT_EQ(canvas.At(3, 1), c.expectedMiddle);
    EXPECT_EQ(canvas.At(4, 1), red);
  }
  GlobalSettings.Clear(SectionFontSystem, KeyAAType);
}

TEST(GlyphPainter, CentreSampleIsReadOnceForTheWholeMask) {
  // Left half of the page black, right half white; the centre is white, so
  // the partly covered pixel over black still blends toward white.
  Canvas canvas(8, 2, RGB(255, 255, 255));
  // Columns 0 to 2 turn black, and the middle of the six-pixel mask falls at column 3, the first
  // white one.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) canvas.Set(x, y, RGB(0, 0, 0));
  PageGDC dc(canvas.dc(), Point(8, 2));
  GlobalSettings.Clear(SectionFontSystem, KeyAAType);
  PixelMap mask(6, 1);
  for (int i = 0; i < 6; ++i) mask.buffer[i] = 0;
  mask.buffer[1] = 128;
  // Sampling beneath the pixel would blend from black and leave green and blue at 0; blending from
  // white leaves both near 127.
  GlyphPainter::Paint(dc, mask, 0, 0, RGB(255, 0, 0), nullptr);
  EXPECT_EQ(canvas.At(1, 0), RGB(255, PixelMap::Blend(255, 0, 128), PixelMap::Blend(255, 0, 128)));
}

}  // namespace
