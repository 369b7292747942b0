// OutlineFontRenderer: the renderer of every font whose glyphs are outlines
// the system draws itself (compact substitutes, embedded Type 1 and CFF
// programs). A subclass reads its program once into one outline per code;
// this class turns outlines into anti-aliased coverage masks through the glyph
// cache and the rasteriser and puts them on the device, for PDF text
// (ShowGlyph) and for the window toolkit (DrawStringAt, DrawGlyphAt).
#pragma once

#include <cstdint>

#include "fonts/font_renderer.h"
#include "foundation/matrix.h"
#include "foundation/string.h"
#include "platform/win_gdi.h"

class Contour;
class EdgeList;
class GlyphCache;
class InputStream;
class OutlineFontRequest;
class PixelMap;

class OutlineFontRenderer : public FontRenderer {
 public:
  static constexpr int kDefaultCurveThreshold = 13;
  static constexpr std::uint8_t kUnderline = 1;
  static constexpr std::uint8_t kStrikeOut = 2;
  // Fractions of the em of every outline font.
  static constexpr double kAscent = 0.8;
  static constexpr double kDescent = 0.2;

  OutlineFontRenderer(const OutlineFontRequest& request, GDC* device);
  ~OutlineFontRenderer() override;

  int IsValid() override { return loaded_ ? -1 : 0; }
  int Draw(const Point& offset, GDC& device) override { return 0; }
  Drawable* Clone() override { return nullptr; }
  // Drops the edges and masks of every glyph but the one being drawn. 1.
  int FreeMemory(int level) override;
  // Draws the glyph at the device matrix's origin (not in render modes 3
  // and 7), then advances. -1 always, so a missing glyph never ends a string.
  int ShowGlyph(char16_t code) override;
  int DrawStringAt(const String& codes, const Point& at) override;
  int DrawGlyphAt(char16_t code, const Point& at) override;
  double GetDescent() override { return kDescent; }
  double GetAscent() override { return kAscent; }
  void GetDescription(String& out) override { out = description_; }
  // "CacheGlyphs", "CacheEdges" (on when missing) and "CurveThreshold" (13).
  void ReloadSettings() override;
  // The outline's advance (or box width) x 0.001; code 0's outline for a
  // code without one; 0 without either.
  double WidthOfUnlistedGlyph(char16_t code) override;

  // Reads the font program into the glyph cache and sets the loaded flag on
  // success.
  virtual int LoadFontProgram(InputStream* in) = 0;

  Contour* GlyphOutline(int code);
  EdgeList* GetGlyphEdges(int code);
  PixelMap* GetGlyphBitmap(int code);
  // Draws one glyph with its origin at device (x, y); reports the mask's
  // width and the colour drawn in. 0 when nothing was drawn, else -1.
  int DrawGlyph(int code, double x, double y, int* maskWidth, COLORREF* colour);

  void SetDescription(const String& text) { description_ = text; }
  const String& Description() const { return description_; }
  GlyphCache* Cache() { return cache_; }
  int CurrentGlyph() const { return currentGlyph_; }
  std::uint8_t StyleFlags() const { return styleFlags_; }

 protected:
  // The device matrix over the text height: the glyph-space direction, shear
  // and aspect at unit scale. False when the height cannot be drawn at.
  bool UnitMatrix(double unit[4]) const;
  void SetLoaded(bool loaded) { loaded_ = loaded; }
  // Draws the underline and strike-out of a word from x0 to x1 on baseline y.
  void DrawStyleLines(int x0, int x1, double baseline, double height);
  // Makes the colour the device's fill and stroke colour; false when the
  // device cannot make it.
  bool UseColor(COLORREF colour);

  bool cacheGlyphs_ = true;
  bool cacheEdges_ = true;
  std::int32_t curveThreshold_ = kDefaultCurveThreshold;
  std::int32_t currentGlyph_ = -1;
  Matrix fontMatrix_;
  GlyphCache* cache_ = nullptr;
  bool loaded_ = false;
  String description_;
  std::uint8_t styleFlags_ = 0;
};
