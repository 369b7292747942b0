// TrueTypeFontRenderer: text drawn by the platform's font service. A system
// face is chosen for the request (or the PDF's own /FontFile2 program is
// installed for as long as it is used), the metrics the text machinery needs
// are read from it, and the service rasterises: straight onto the device's DC,
// or with "UseTTCache" into a supersampled grey bitmap from which coverage
// masks are counted and kept per character.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fonts/font_renderer.h"
#include "foundation/hash_map.h"
#include "foundation/matrix.h"
#include "foundation/string.h"
#include "platform/win_font.h"
#include "platform/win_gdi.h"

class FontRequest;
class PixelMap;
class TrueTypeFontRequest;

namespace truetype {

// Orientation classes of a text matrix in a device whose y axis points down.
// Only rotations that keep glyphs unmirrored are turned: the half turn is
// [-1 0 0 1], the quarter turns [0 -1 -1 0] (baseline up the page) and
// [0 1 1 0] (baseline down it), each up to a positive scale. The upright
// class takes every a > 0, b = c = 0 (the toolkit draws with the identity).
enum class Turn : std::uint8_t { kUpright, kQuarter, kHalf, kThreeQuarter, kGeneral };
Turn ClassifyTextMatrix(const Matrix& m);
// Escapement in tenths of a degree, counter-clockwise: 0, 900, 1800, 2700; 0
// for the general class (drawn unrotated).
LONG EscapementOf(Turn turn);

// The face name a request name gives: its leading run of ASCII letters,
// digits and "+".
void FaceNameOfRequest(const String& requestName, String& out);
// Drops a subset prefix ("ABCDEF+") and maps the PDF base names to the names
// the font service knows. Answers true when the name was replaced.
bool AliasFaceName(String& face);

// The scoring record of face selection; ScoreFontFace is the enumeration
// callback (its LPARAM is a pointer to this record).
struct FaceScore {
  const TrueTypeFontRequest* request = nullptr;
  bool found = false;
  bool strict = true;
  LOGFONTW best = {};
  double widthDifference = 88.0;
  int weightDifference = 2000;
  int italicDifference = 2;
  int serifDifference = 2;
  int monospaceDifference = 2;
  int facesSeen = 0;
};
int ScoreFontFace(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);

// Where a glyph lands in the supersampled cache bitmap. All figures in bitmap
// pixels: the bitmap's size (width a multiple of 4 and of 2^shift, height of
// 2^shift), the point ExtTextOutW is given (top left of the character cell,
// turned with the text), and the baseline origin it produces. A margin of a
// quarter em on every side keeps overhanging and wide glyphs whole.
struct CacheLayout {
  int width = 0;
  int height = 0;
  int referenceX = 0;
  int referenceY = 0;
  int originX = 0;
  int originY = 0;
};
// ascent, descent and maxAdvance of the realised (supersampled) font; em its
// em height. False when the figures are not usable or the bitmap would be
// beyond kMaxCacheSide.
bool LayoutCacheBitmap(Turn turn, int ascent, int descent, int maxAdvance, int em, int shift,
                       CacheLayout& out);
constexpr int kMaxCacheSide = 8192;
// Text taller than this many device pixels (its em) is rasterised at the
// device's resolution, anti-aliased by the font service, instead of
// oversampled.
constexpr int kLargeGlyphPixels = 192;

// Mask byte of an n x n block (n = 2^shift) of which `covered` pixels are
// white: min(255, 300 x covered / n^2), integer division.
std::uint8_t CoverageByte(int covered, int shift);

// Index of the first (last) non-zero byte, -1 when every byte is 0; scanned a
// word at a time, since most of a glyph's cell is empty.
std::int64_t FirstNonZero(const std::uint8_t* bytes, std::size_t count);
std::int64_t LastNonZero(const std::uint8_t* bytes, std::size_t count);
// How many of the bytes are 255 (white pixels of a bi-level glyph).
int CountFull(const std::uint8_t* bytes, int count);

}  // namespace truetype

class TrueTypeFontRenderer : public FontRenderer {
 public:
  // Metric and width measuring size, in font units of one em.
  static constexpr int kMetricUnits = 250;
  static constexpr int kWidthUnits = 1000;

  TrueTypeFontRenderer(const TrueTypeFontRequest& request, GDC* device);
  ~TrueTypeFontRenderer() override;

  int IsValid() override { return hfont_ != nullptr || stale_ ? -1 : 0; }
  Drawable* Clone() override;
  int AttachDevice(GDC* device, ContentInterpreter* interpreter) override;
  int DetachDevice() override;
  int FreeMemory(int level) override;
  int ShowGlyph(char16_t code) override;
  int DrawStringAt(const String& codes, const Point& at) override;
  int DrawGlyphAt(char16_t code, const Point& at) override;
  void SetSizeFromPixels(double pixels) override;
  int GlyphPixelWidth(char16_t code) override;
  int GlyphPixelHeight(char16_t code) override;
  int StringPixelWidth(const String& codes) override;
  int StringPixelHeight(const String& codes) override;
  void Refresh() override;
  void SetFillColor(const DeviceColor& color) override;
  void SetHorizontalScaling(double percent) override;
  void SetFontSize(double size) override;
  void SetTextMatrix(const Matrix& text, const Matrix* line) override;
  void SetRenderMode(int mode) override;
  void GetDescription(String& out) override;
  void FillColorChanged(const DeviceColor& color) override;
  int CanRelease(int flag) override { return embedded_ ? 0 : -1; }
  void ReloadSettings() override;
  const String& DefaultEncodingName() override;
  double WidthOfUnlistedGlyph(char16_t code) override;
  double GetAscent() override { return ascent_; }
  double GetDescent() override { return descent_; }

  // Makes the platform font for the current text state.
  void Realize();
  void ClearGlyphCache();
  // Draws one unit with its baseline origin at device (x, y). -1, or 0 when
  // nothing could be drawn.
  int DrawGlyphCached(double x, double y, char16_t unit);

  // The unit a code is drawn and measured as.
  char16_t MapCode(char16_t code) const { return code < 256 ? unicode_[code] : code; }

  // For tests and the font information.
  const LOGFONTW& LogFont() const { return logfont_; }
  const String& FaceName() const { return faceName_; }
  bool Embedded() const { return embedded_; }
  bool UsesCache() const { return useCache_; }
  bool Stale() const { return stale_; }
  double AverageWidth() const { return avgWidth_; }
  double MaximumWidth() const { return maxWidth_; }
  int Shift() const { return shift_; }
  const truetype::CacheLayout& Layout() const { return layout_; }
  int CachedGlyphs() const { return glyphs_.Count(); }
  // Glyphs rasterised into the cache bitmap so far.
  std::int64_t Rasterised() const { return rasterised_; }
  // Cache bitmap pixels cleared and read for them: their work.
  std::int64_t PixelsRasterised() const { return pixelsRasterised_; }
  // The oversampling of the realised font (log2): the configured one, or 0
  // for text above kLargeGlyphPixels.
  int RasterShift() const { return rasterShift_; }
  // Realised ascent in device pixels.
  int AscentPixels() const { return ascentPixels_; }

 private:
  TrueTypeFontRenderer(const TrueTypeFontRenderer& source, int);
  // strict: only the named face (its family); otherwise the best by style.
  bool SelectFace(const TrueTypeFontRequest& request, bool strict);
  bool InstallEmbeddedFont(const TrueTypeFontRequest& request);
  void MeasureMetrics(const TrueTypeFontRequest& request);
  void BuildUnicodeTable(bool throughEncoding, bool embeddedFace);
  void MakeCacheObjects();
  void ReleaseFont();
  // The colour text is drawn in now.
  COLORREF TextColor() const;
  // The unit's extent with the realised font; cx and cy in device pixels.
  bool MeasureUnits(const char16_t* units, int count, SIZE& size);
  // The device point of the top-left of the turned cell for a baseline
  // origin (direct drawing).
  void ReferenceFor(double x, double y, int& rx, int& ry) const;
  // The coverage mask of columns [x0, x1) and rows [y0, y1) of the glyph's
  // mask (mask pixels).
  PixelMap* RasteriseGlyph(char16_t unit, int x0, int y0, int x1, int y1);

  LOGFONTW logfont_ = {};
  HFONT hfont_ = nullptr;
  HGDIOBJ cacheOldFont_ = nullptr;
  bool stale_ = false;
  truetype::Turn turn_ = truetype::Turn::kUpright;
  char16_t unicode_[256] = {};
  bool embedded_ = false;
  String faceName_;
  String embeddedName_;  // the name the installed program is registered under
  double avgWidth_ = 0.0;
  double maxWidth_ = 0.0;
  bool requestedItalic_ = false;
  std::int32_t requestedWeight_ = FW_NORMAL;
  bool useCache_ = false;
  int shift_ = 2;
  COLORREF textColor_ = 0;
  IntHashMap<PixelMap*> glyphs_{nullptr, 64, 64, 0.75};
  HDC cacheDC_ = nullptr;
  HBITMAP cacheBitmap_ = nullptr;
  HGDIOBJ cacheOldBitmap_ = nullptr;
  std::uint8_t* cacheBits_ = nullptr;
  HBRUSH blackBrush_ = nullptr;
  // The box of the cache bitmap (pixels, rows top-down) that may hold ink;
  // the rest is black.
  RECT inked_ = {};
  truetype::CacheLayout layout_;
  bool cacheGlyphs_ = true;
  int ascentPixels_ = 0;  // device pixels
  std::int64_t rasterised_ = 0;
  std::int64_t pixelsRasterised_ = 0;
  int rasterShift_ = 2;
};

// The factory of engine "TrueType": null for other request kinds and when no
// face serves the request.
FontRenderer* CreateTrueTypeFontRenderer(FontRequest* request, GDC* device);
