// FontRenderer: the interface every text is positioned, measured and drawn
// through. The base keeps the PDF text state (Tc, Tw, Tz, TL, Tf size, Ts, the
// render mode, text and line matrices), derives from it the device matrix and
// the text's height in device pixels, advances the text matrix glyph by glyph
// with the font's widths and draws tiny text as grey boxes. Drawing a glyph is
// the business of the renderers built on it.
#pragma once

#include <cstdint>

#include "device/drawable.h"
#include "foundation/heap_handle.h"
#include "foundation/matrix.h"
#include "foundation/string.h"
#include "foundation/vector.h"

class ContentInterpreter;
class DeviceColor;
class FontEncoding;
class GDC;

class FontRenderer : public Drawable {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Below this text height (device pixels) a string is drawn as a box.
  static constexpr double kGreekingHeight = 6.0;
  // The text height is held within this many device pixels, so that the
  // integer sizes derived from it stay far from overflow; a renderer decides
  // itself how large a glyph it is willing to draw.
  static constexpr double kMaxTextHeight = 1 << 20;
  // Render modes beyond the PDF ones: 8 blends glyphs onto the device's fill
  // colour, 9 draws opaque text on the background colour (window toolkit).
  static constexpr int kRenderInvisible = 3;
  static constexpr int kRenderClipOnly = 7;
  static constexpr int kRenderToolkitBlend = 8;
  static constexpr int kRenderToolkitOpaque = 9;
  static constexpr char16_t kSpaceCode = 32;

  // Copies the widths (none when null); with a device the renderer is bound
  // at once and makes its colours as AttachDevice does.
  explicit FontRenderer(const DoubleVector* widths = nullptr, GDC* device = nullptr);
  FontRenderer(const FontRenderer&) = delete;
  FontRenderer& operator=(const FontRenderer&) = delete;
  // Deletes the colours and the encoding; a bound device is not told.
  ~FontRenderer() override;

  // Drawable.
  int IsValid() override { return -1; }
  int Draw(const Point& offset, GDC& device) override { return -1; }
  Drawable* Clone() override { return nullptr; }

  // Binds the device unless one is bound or the device is null (then 0) and
  // makes the fill (black), background (white) and scratch colours. -1.
  virtual int AttachDevice(GDC* device, ContentInterpreter* interpreter);
  // 0 without a device; else forgets it and deletes the colours. -1.
  virtual int DetachDevice();
  // Drops caches (level 0, or -1 for the deeper level); non-zero when
  // something was freed. The base has none.
  virtual int FreeMemory(int level) { return 0; }

  // Td: the line matrix moves by (tx, ty) in its own space; the text matrix
  // becomes a copy of it.
  virtual void MoveTextLine(double tx, double ty);
  // T*: MoveTextLine(0, -leading).
  virtual void NextLine();
  // Moves the text matrix only (glyph advances, TJ adjustments).
  virtual void MoveTextPoint(double tx, double ty);
  // Tj and the other showing operators: each code drawn and advanced over,
  // the word spacing after code 32; a string below the greeking height as one
  // box. 0 when a glyph failed (the rest is left), else -1.
  virtual int ShowString(const String& codes);
  // The base only advances; drawing renderers draw first. -1.
  virtual int ShowGlyph(char16_t code);
  // Toolkit drawing at a device point, glyph by glyph. A glyph that draws
  // nothing (a space has no outline) does not end the string.
  virtual int DrawStringAt(const String& codes, const Point& at);
  // The base draws nothing. -1.
  virtual int DrawGlyphAt(char16_t code, const Point& at) { return -1; }
  // Font size := ascent x pixels.
  virtual void SetSizeFromPixels(double pixels);

  // Advance in text space at font size 1, horizontal scaling included.
  virtual double GlyphWidth(char16_t code);
  virtual int GlyphPixelWidth(char16_t code);
  virtual int GlyphPixelHeight(char16_t code) { return pixelHeight_; }
  virtual int StringPixelWidth(const String& codes);
  virtual int StringPixelHeight(const String& codes);
  virtual double GetTextHeight() { return textHeight_; }
  virtual int GetPixelHeight() { return pixelHeight_; }
  virtual double GetDescent() { return descent_; }
  virtual double GetAscent() { return ascent_; }
  virtual double GetFontSize() { return fontSize_; }
  virtual double GetHorizontalScaling() { return horizontalScaling_; }
  virtual double GetRise() { return rise_; }
  virtual double GetWordSpacing() { return wordSpacing_; }
  virtual double GetCharSpacing() { return charSpacing_; }
  // Brings platform resources up to date; nothing in the base.
  virtual void Refresh() {}
  virtual void SetFillColor(const DeviceColor& color);
  virtual void SetBackgroundColor(const DeviceColor& color);
  virtual int SupportsTextExtraction() { return -1; }
  virtual int AllowsGreeking() { return -1; }
  virtual void SetCharSpacing(double value) { charSpacing_ = value; }
  virtual void SetWordSpacing(double value) { wordSpacing_ = value; }
  virtual void SetHorizontalScaling(double percent);
  virtual void SetLeading(double value) { leading_ = value; }
  virtual void SetFontSize(double size);
  // The line matrix is a copy of `line`, or of `text` when it is null.
  virtual void SetTextMatrix(const Matrix& text, const Matrix* line);
  virtual void SetRenderMode(int mode) { renderMode_ = mode; }
  virtual void SetRise(double rise);
  virtual Matrix* DeviceMatrix() { return &deviceMatrix_; }
  virtual Matrix* TextMatrix() { return &textMatrix_; }
  virtual Matrix* LineMatrix() { return &lineMatrix_; }
  // The description shown by the font information dialog; the base leaves
  // the String unchanged.
  virtual void GetDescription(String& out) {}
  virtual GDC* GetDevice() { return device_; }
  // Colour notifications of the page's colour operators; nothing in the base.
  virtual void StrokeColorChanged(const DeviceColor& color) {}
  virtual void FillColorChanged(const DeviceColor& color) {}
  // -1 when the renderer may be dropped now and made again later; renderers
  // that hold platform resources which must outlive them answer 0.
  virtual int CanRelease(int flag) { return -1; }
  // Re-reads the "FontSystem" settings; nothing in the base.
  virtual void ReloadSettings() {}
  // The encoding used when a font names none.
  virtual const String& DefaultEncodingName();
  // Greeking: advances over the string and fills one lightened box.
  virtual void ShowStringAsBox(const String& codes);
  // Fills (x, y, width, pixel height) in the background colour.
  virtual void DrawGlyphBox(int x, int y, int width);
  virtual void UpdateDeviceMatrix();
  virtual void UpdatePixelSize();
  // Width of a code the widths do not list; 0 in the base.
  virtual double WidthOfUnlistedGlyph(char16_t code) { return 0.0; }

  // A TJ number: moves the text position back by thousandths of the font
  // size, scaled by the horizontal scaling as the glyph advances are.
  void AdjustTextPosition(double thousandths);

  int GetRenderMode() const { return renderMode_; }
  double GetLeading() const { return leading_; }
  const DoubleVector& Widths() const { return widths_; }
  FontEncoding* Encoding() const { return encoding_; }
  // Takes over the encoding (the old one is deleted).
  void SetEncoding(FontEncoding* encoding);

 protected:
  // Advances the text matrix by one glyph (base ShowGlyph).
  void AdvanceGlyph(char16_t code);
  // After code 32: the word spacing, scaled by the horizontal scaling.
  void AddWordSpacing();
  void MakeColors();
  void DeleteColors();
  double ScaleFactor() const { return horizontalScaling_ * 0.01; }

  double charSpacing_ = 0.0;
  double wordSpacing_ = 0.0;
  double horizontalScaling_ = 100.0;
  double leading_ = 0.0;
  double fontSize_ = 1.0;
  double rise_ = 0.0;
  Matrix textMatrix_;
  Matrix lineMatrix_;
  Matrix deviceMatrix_;
  std::int32_t renderMode_ = 0;
  GDC* device_ = nullptr;
  DeviceColor* fillColor_ = nullptr;
  DeviceColor* backgroundColor_ = nullptr;
  DeviceColor* scratchColor_ = nullptr;
  DoubleVector widths_;
  double textHeight_ = 0.0;
  double ascent_ = 0.0;
  double descent_ = 0.0;
  std::int32_t pixelHeight_ = 0;
  FontEncoding* encoding_ = nullptr;
};
