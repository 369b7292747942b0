/*
 * Sets a mask's colours and background mode, then has it draw itself; all three fields are written
 * on each call, because a cached mask still carries those of its last drawing.
 */
#include "fonts/outline/glyph_painter.h"

#include "device/gdc.h"
#include "device/pixel_map.h"
#include "foundation/geometry.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

int GlyphPainter::AATypeSetting() {
  return GlobalSettings.GetNumber(SectionFontSystem, KeyAAType, kSampleCentre);
}

void GlyphPainter::Paint(GDC& device, PixelMap& mask, int x, int y, COLORREF foreground,
                         const COLORREF* background) {
  mask.foreground = foreground;
  mask.readBackground = 0;
  if (background != nullptr) {
    mask.background = *background;
  } else {
    switch (AATypeSetting()) {
      case kSampleCentre:
        // The full size counts here, not the cropped one: x 10 and fullWidth 9 sample column 14.
        mask.background = device.GetPixel(x + mask.fullWidth / 2, y + mask.fullHeight / 2);
        break;
      case kBlendEach:
        mask.background = RGB(255, 255, 255);
        mask.readBackground = -1;
        break;
      default:
        mask.background = RGB(255, 255, 255);
        break;
    }
  }
  mask.Draw(Point(x, y), device);
}
