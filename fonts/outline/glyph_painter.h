// Puts a finished coverage mask onto the device: the foreground colour, and
// the background that partly covered pixels blend toward, either given (the
// toolkit's modes) or chosen by "FontSystem"/"AAType".
#pragma once

#include "platform/win_gdi.h"

class GDC;
class PixelMap;

class GlyphPainter {
 public:
  // "AAType" readings.
  static constexpr int kSampleCentre = 1;  // the device pixel under the mask's centre, once
  static constexpr int kBlendEach = 2;     // every pixel blends with the one beneath it
  // Missing (and boolean true) sample the centre; other values are read as
  // numbers; anything but 1 and 2 draws against white.
  static int AATypeSetting();

  // Draws the mask with the top-left pixel of its full area at (x, y). With a background given
  // it is used as it is; without one "AAType" decides.
  static void Paint(GDC& device, PixelMap& mask, int x, int y, COLORREF foreground,
                    const COLORREF* background);
};
