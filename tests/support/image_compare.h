// Tolerant comparison of a rendered page with a reference rendering.
//
// Both pictures are turned to grey and blurred a little (3x3 box) so that
// anti-aliasing and sub-pixel placement matter little; the comparison then
// asks for a PSNR floor, caps the share of pixels that are far apart (far
// from every pixel of the other picture within two pixels of shift), and
// looks tile by tile for ink that one side has and the other lacks entirely,
// and for amounts of ink too far apart (a line twice as thick); colour is
// compared inside filled areas, pixel by pixel (a grey comparison alone cannot
// tell red from a green of the same lightness).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// An 8-bit RGB picture, rows top to bottom without padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  const std::uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * width + x) * 3];
  }
};

// Makes a picture filled with one colour.
RgbImage MakeImage(int width, int height, std::uint8_t r = 255, std::uint8_t g = 255,
                   std::uint8_t b = 255);

// Decodes a PNG (8-bit grey, grey+alpha, RGB, RGBA or palette; not interlaced)
// or a binary PNM (P5 grey, P6 RGB, maxval 255). Alpha is composed onto white.
// False with a reason when the data are not such a picture.
bool DecodePng(const std::string& data, RgbImage* out, std::string* error);
bool DecodePnm(const std::string& data, RgbImage* out, std::string* error);

// Loads a picture file by its contents (PNG signature, else PNM).
bool LoadImage(const std::string& path, RgbImage* out, std::string* error);

// Writes the picture as PNG; false when the file cannot be written.
bool SaveImage(const std::string& path, const RgbImage& image);

struct CompareLimits {
  // Lowest acceptable PSNR of the blurred grey pictures, in dB. A coarse
  // floor: a one-pixel shift of a busy page already costs about 18-21 dB.
  double minPsnr = 15.0;
  // A blurred grey pixel is "far" when it differs by more than this from every
  // pixel of the other picture within `shiftTolerance` pixels (both ways).
  // Two pixels: our device maps points to round(v + 0.5) and its fills take
  // in their last pixel, so edges sit up to about 1.7 pixels right of and
  // below an anti-aliasing renderer's.
  int farThreshold = 64;
  int shiftTolerance = 2;
  // Highest acceptable share of far pixels (0..1).
  double maxFarShare = 0.001;
  // Side of the square tiles for the ink and colour checks, in pixels.
  int tile = 16;
  // Margin around a tile in which the other picture's ink still counts, so
  // that an edge shifted by a pixel or two across a tile border is no fault.
  int tileMargin = 2;
  // A tile "has ink" when its mean darkness (0 white .. 1 black) reaches this.
  double minTileInk = 0.04;
  // The other side is "almost blank" there when its ink (tile plus margin,
  // over the tile's area) stays below this fraction of the tile's ink. Not
  // higher: mutool draws a zero-width line in light grey (27% ink) where
  // pdftoppm draws it black.
  double blankFraction = 0.2;
  // The amount of ink in a window (a tile with its margin) may differ by this
  // many pixel-widths along the window's side plus this share of the larger
  // amount;
  // more is a line drawn too thick or too thin, which the far-pixel count
  // forgives when each side moves by a pixel or two.
  double inkSlackPixels = 1.5;
  double inkShare = 0.15;
  // Inside a filled area of either picture (a pixel whose neighbours within
  // two pixels have its colour), the colour is "far" when no pixel of the other picture
  // within `shiftTolerance` pixels has it within this many levels in every
  // channel; at most `maxColourShare` of the pixels may be so.
  int maxColourLevels = 40;
  double maxColourShare = 0.001;
  // Sizes may differ by this many pixels per side; the comparison then uses
  // the common top-left area.
  int sizeSlack = 1;
};

struct ImageComparison {
  bool same = false;
  std::string reason;  // empty when same
  int oursWidth = 0, oursHeight = 0;
  int refWidth = 0, refHeight = 0;
  int width = 0, height = 0;  // the compared area
  double psnr = 0;            // capped at 99 for identical pictures
  double farShare = 0;
  double meanAbsDiff = 0;       // of the blurred grey pictures, 0..255
  int missingInkTiles = 0;      // the reference has ink, ours is almost blank
  int extraInkTiles = 0;        // ours has ink, the reference is almost blank
  int inkAmountTiles = 0;       // windows (a tile and its margin, every half
                                // tile) whose amounts of ink are too far apart
  double colourShare = 0;       // share of pixels whose colour is far
  int firstBadTileX = -1, firstBadTileY = -1;  // pixel position of the first bad tile

  // The figures on one line, for failure messages.
  std::string Figures() const;
};

// Compares `ours` with `reference`. When `diff` is given it receives a picture
// of the differences: the reference faintly in grey, pixels where ours lacks
// ink in red, pixels where ours has extra ink in blue, and the bad tiles
// outlined (missing ink red, extra ink blue; the first window whose amount of
// ink differs orange), and pixels whose colour is far in magenta.
ImageComparison CompareImages(const RgbImage& ours, const RgbImage& reference,
                              const CompareLimits& limits = CompareLimits(),
                              RgbImage* diff = nullptr);

// A PDF checked by `qpdf --check` and its pages drawn back by pdftoppm at
// `dpi` (files `prefix-N.ppm`); failed expectations when either complains.
std::vector<RgbImage> PdfPagesDrawnBack(const std::string& pdf, int dpi, const std::string& prefix);

// Grey value of a pixel (Rec. 601 weights, rounded).
std::uint8_t GreyOf(const std::uint8_t* rgb);

// The blurred grey plane the comparison uses (exposed for the tests).
std::vector<std::uint8_t> BlurredGrey(const RgbImage& image);

}  // namespace testsupport
