// The anti-aliasing scan converter of the outline fonts: turns a glyph's edge
// list (built at unit scale, 1/1000 em along the device axes) into an 8-bit
// coverage mask for one text height. Each pixel row is cut into "AASize"
// sub-scanlines; on each, chains of the outer direction pair with the next
// chain of the other direction to their right, and the span between them adds
// its covered fraction of 255 / AASize to every pixel it touches.
#pragma once

#include <cstdint>

class EdgeList;
class PixelMap;

class GlyphRasteriser {
 public:
  // Sub-scanlines per row: "FontSystem"/"AASize" below 1 counts as the
  // default, above this as this.
  static constexpr int kDefaultAASize = 2;
  static constexpr int kMaxAASize = 16;
  // Masks larger than this are not made (the glyph is left undrawn): a text
  // height of thousands of pixels would otherwise ask for hundreds of MB.
  static constexpr int kMaxMaskSide = 4096;
  static constexpr std::int64_t kMaxMaskPixels = std::int64_t{4} << 20;

  // "FontSystem"/"AASize" read as a number (missing: 2), brought into range.
  static int AASizeSetting();
  // Brings any sub-scanline count into 1..kMaxAASize (0 or less: the default).
  static int ClampAASize(int aaSize);
  // A text height that a mask can be made for: finite and positive.
  static bool UsableHeight(double height);

  // The mask size for the edges at this text height: 4 pixels of margin plus
  // the box. False when the list has no box, the height is not usable or the
  // mask would exceed the limits above.
  static bool MaskSize(const EdgeList& edges, double height, int* width, int* rows);
  // The device row of mask row 0 relative to the glyph origin, and the device
  // column of mask column 0 (the mask keeps one column of margin on the left).
  static int FirstRow(const EdgeList& edges, double height);
  static int FirstColumn(const EdgeList& edges, double height);

  // Clears the mask and fills it with the coverage of the edges at this
  // height. Answers the number of sub-scanlines scanned (0 when nothing was
  // drawn). The edge list is only read.
  static int Rasterize(EdgeList& edges, double height, int aaSize, PixelMap& mask);
};
