/*
 * Tracks the text position and turns it into device coordinates as a string is shown. Setters
 * store one piece of text state and then rebuild what depends on it: UpdatePixelSize derives the
 * heights, UpdateDeviceMatrix the matrix. ShowString walks the codes through ShowGlyph, each
 * advance moving the text matrix, or hands tiny text to ShowStringAsBox, which makes the same
 * moves and fills one rectangle. The colour objects are made when a device is bound and deleted
 * when it is detached.
 */
#include "fonts/font_renderer.h"

#include <cmath>

#include "device/device_color.h"
#include "device/device_math.h"
#include "device/gdc.h"
#include "fonts/encoding/font_encoding.h"
#include "fonts/font_names.h"

namespace {

constexpr int kIntLimit = 0x7FFFFFFF;

// Half away from zero, held within the int range; NaN gives 0.
int RoundInt(double v) { return RoundClamped(v, -kIntLimit, kIntLimit); }

// Half-way to white, per component.
std::uint8_t Lighten(std::uint8_t c) {
  // The sum is formed in int, so it cannot wrap: 0 gives 127, 100 gives 177 and 255 stays 255.
  const int v = (c + 255) / 2;
  return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

}  // namespace

FontRenderer::FontRenderer(const DoubleVector* widths, GDC* device) {
  if (widths != nullptr) widths_.Assign(*widths);
  // Virtual calls made here reach the base versions, as no derived part exists yet. GetAscent
  // gives 0 at this point, so the pixel height starts out as the plain text height.
  UpdatePixelSize();
  UpdateDeviceMatrix();
  if (device != nullptr) {
    device_ = device;
    MakeColors();
  }
}

FontRenderer::~FontRenderer() {
  DeleteColors();
  delete encoding_;
}

void FontRenderer::MakeColors() {
  // Overwrites the pointers without deleting them, so it may run only while no colours are held.
  // NewColor can yield null, hence the null tests wherever the colours are used.
  fillColor_ = device_->NewColor();
  backgroundColor_ = device_->NewColor();
  scratchColor_ = device_->NewColor();
  if (fillColor_ != nullptr) fillColor_->SetRGB(0, 0, 0);
  if (backgroundColor_ != nullptr) backgroundColor_->SetRGB(255, 255, 255);
}

void FontRenderer::DeleteColors() {
  delete fillColor_;
  delete backgroundColor_;
  delete scratchColor_;
  // Nulling lets the destructor run after DetachDevice without deleting twice.
  fillColor_ = backgroundColor_ = scratchColor_ = nullptr;
}

int FontRenderer::AttachDevice(GDC* device, ContentInterpreter* interpreter) {
  if (device == nullptr || device_ != nullptr) return 0;
  device_ = device;
  MakeColors();
  return -1;
}

int FontRenderer::DetachDevice() {
  if (device_ == nullptr) return 0;
  device_ = nullptr;
  DeleteColors();
  return -1;
}

void FontRenderer::SetEncoding(FontEncoding* encoding) {
  // Passing the current encoding again must change nothing, or the delete would leave a dangling
  // pointer.
  if (encoding == encoding_) return;
  delete encoding_;
  encoding_ = encoding;
}

void FontRenderer::MoveTextLine(double tx, double ty) {
  Matrix& m = lineMatrix_;
  const double de = tx * m.a + ty * m.c;
  const double df = tx * m.b + ty * m.d;
  m.e += de;
  m.f += df;
  // Glyph advances went into the text matrix only; this copy drops them, so the new line starts
  // relative to the start of the previous one.
  textMatrix_ = lineMatrix_;
  UpdateDeviceMatrix();
}

void FontRenderer::NextLine() { MoveTextLine(0.0, -leading_); }

void FontRenderer::MoveTextPoint(double tx, double ty) {
  Matrix& m = textMatrix_;
  const double de = tx * m.a + ty * m.c;
  const double df = tx * m.b + ty * m.d;
  m.e += de;
  m.f += df;
  UpdateDeviceMatrix();
}

void FontRenderer::AdjustTextPosition(double thousandths) {
  // With size 12 and scaling 100, a value of 250 moves by -250 * 0.001 * 12 = -3.
  MoveTextPoint(-thousandths * 0.001 * fontSize_ * ScaleFactor(), 0.0);
}

void FontRenderer::AdvanceGlyph(char16_t code) {
  // Tz scales the whole advance, the character spacing included, as it does
  // in PDF; GlyphWidth carries it for the width already.
  const double advance = GlyphWidth(code) * fontSize_ + charSpacing_ * ScaleFactor();
  // The move runs along the text x axis, so only a and b count. Width 0.5, size 10 and character
  // spacing 1 advance by 6; at 50 percent scaling by 2.5 + 0.5 = 3.
  textMatrix_.e += textMatrix_.a * advance;
  textMatrix_.f += textMatrix_.b * advance;
  UpdateDeviceMatrix();
}

void FontRenderer::AddWordSpacing() {
  const double spacing = wordSpacing_ * ScaleFactor();
  textMatrix_.e += textMatrix_.a * spacing;
  textMatrix_.f += textMatrix_.b * spacing;
  UpdateDeviceMatrix();
}

int FontRenderer::ShowGlyph(char16_t code) {
  AdvanceGlyph(code);
  return -1;
}

int FontRenderer::ShowString(const String& codes) {
  if (textHeight_ < kGreekingHeight && AllowsGreeking() != 0) {
    ShowStringAsBox(codes);
    return -1;
  }
  const std::int32_t n = codes.CharCount();
  for (std::int32_t i = 0; i < n; ++i) {
    const char16_t code = codes[i];
    if (ShowGlyph(code) == 0) return 0;
    if (code == kSpaceCode) AddWordSpacing();
  }
  return -1;
}

void FontRenderer::ShowStringAsBox(const String& codes) {
  // Nothing to stand for: no box (the vertical rule below would draw one).
  if (codes.CharCount() <= 0) return;
  // The start must be taken before the loop, which moves deviceMatrix_ along with the text.
  const int x0 = RoundToDevice(deviceMatrix_.e);
  const int y0 = RoundToDevice(deviceMatrix_.f);
  const std::int32_t n = codes.CharCount();
  for (std::int32_t i = 0; i < n; ++i) {
    const char16_t code = codes[i];
    // The qualified call bypasses overrides, so the text advances without any glyph being drawn.
    FontRenderer::ShowGlyph(code);
    if (code == kSpaceCode) AddWordSpacing();
  }
  // Text that paints nothing must still advance, so this exit comes after the loop.
  if (renderMode_ == kRenderInvisible || renderMode_ == kRenderClipOnly) return;
  int width = RoundToDevice(deviceMatrix_.e - static_cast<double>(x0));
  int height = RoundToDevice(deviceMatrix_.f - static_cast<double>(y0));
  // Horizontal text leaves f unchanged, so the height comes from the ascent; the minus sign
  // extends the box towards smaller y.
  if (height == 0) height = RoundToDevice(-pixelHeight_ * GetAscent());
  if (width == 0) width = pixelHeight_;
  if (device_ == nullptr || scratchColor_ == nullptr) return;
  // The current fill colour is saved for the restore below; if it cannot be read, nothing is
  // drawn.
  if (device_->GetFillColor(*scratchColor_) == 0) return;
  // A clone is lightened because scratchColor_ must keep the saved colour intact.
  DeviceColor* light = scratchColor_->Clone();
  if (light == nullptr) return;
  BYTE r = 0, g = 0, b = 0;
  light->GetRGB(r, g, b);
  light->SetRGB(Lighten(r), Lighten(g), Lighten(b));
  device_->SetFillColor(*light);
  Rect box;
  box.Set(x0, y0, width, height, 1);
  device_->FillRect(box);
  device_->SetFillColor(*scratchColor_);
  delete light;
}

void FontRenderer::DrawGlyphBox(int x, int y, int width) {
  if (device_ == nullptr || scratchColor_ == nullptr || backgroundColor_ == nullptr) return;
  // scratchColor_ holds the device's colour during the fill, so its former content is lost.
  device_->GetFillColor(*scratchColor_);
  device_->SetFillColor(*backgroundColor_);
  Rect box;
  box.Set(x, y, width, pixelHeight_, 0);
  device_->FillRect(box);
  device_->SetFillColor(*scratchColor_);
}

int FontRenderer::DrawStringAt(const String& codes, const Point& at) {
  Point p = at;
  const std::int32_t n = codes.CharCount();
  for (std::int32_t i = 0; i < n; ++i) {
    // A glyph without an outline (a space) draws nothing but still takes its
    // advance, so the rest of the string and its underline stay in place.
    DrawGlyphAt(codes[i], p);
    // The 64-bit sum is clamped before it is stored, so a long string cannot overflow x.
    p.x = ClampDeviceCoord(static_cast<std::int64_t>(p.x) + GlyphPixelWidth(codes[i]));
  }
  return -1;
}

void FontRenderer::SetSizeFromPixels(double pixels) {
  // Inverse of UpdatePixelSize: ascent 0.9 and 20 pixels give size 18, which under a unit matrix
  // leads back to 18 / 0.9 = 20.
  fontSize_ = GetAscent() * pixels;
  UpdatePixelSize();
  UpdateDeviceMatrix();
}

double FontRenderer::GlyphWidth(char16_t code) {
  // Tz scales every width, also one the font's widths do not list (a
  // substitute without /Widths measures all of its glyphs that way).
  if (code < widths_.Count()) return widths_[code] * ScaleFactor();
  return WidthOfUnlistedGlyph(code) * ScaleFactor();
}

int FontRenderer::GlyphPixelWidth(char16_t code) {
  return RoundInt(GlyphWidth(code) * pixelHeight_);
}

int FontRenderer::StringPixelWidth(const String& codes) {
  std::int64_t sum = 0;
  const std::int32_t n = codes.CharCount();
  // Each glyph is rounded before summing, to match the steps of DrawStringAt: three glyphs of 6.5
  // pixels make 21, not 20.
  for (std::int32_t i = 0; i < n; ++i) sum += GlyphPixelWidth(codes[i]);
  return ClampDeviceCoord(sum);
}

int FontRenderer::StringPixelHeight(const String& codes) {
  int height = 0;
  const std::int32_t n = codes.CharCount();
  for (std::int32_t i = 0; i < n; ++i) {
    const int h = GlyphPixelHeight(codes[i]);
    if (h > height) height = h;
  }
  return height;
}

void FontRenderer::SetFillColor(const DeviceColor& color) {
  if (fillColor_ == nullptr) return;
  COLORREF ref = 0;
  // A colour that yields no COLORREF leaves the previous one in place.
  if (color.GetColorRef(ref) != 0) fillColor_->SetColorRef(ref);
}

void FontRenderer::SetBackgroundColor(const DeviceColor& color) {
  if (backgroundColor_ == nullptr) return;
  COLORREF ref = 0;
  if (color.GetColorRef(ref) != 0) backgroundColor_->SetColorRef(ref);
}

void FontRenderer::SetHorizontalScaling(double percent) {
  horizontalScaling_ = percent;
  // The heights do not depend on horizontal scaling, so only the matrix is rebuilt.
  UpdateDeviceMatrix();
}

void FontRenderer::SetFontSize(double size) {
  fontSize_ = size;
  UpdatePixelSize();
  UpdateDeviceMatrix();
}

void FontRenderer::SetTextMatrix(const Matrix& text, const Matrix* line) {
  textMatrix_ = text;
  lineMatrix_ = line != nullptr ? *line : text;
  UpdatePixelSize();
  UpdateDeviceMatrix();
}

void FontRenderer::SetRise(double rise) {
  rise_ = rise;
  UpdateDeviceMatrix();
}

const String& FontRenderer::DefaultEncodingName() { return kEncodingStandard; }

void FontRenderer::UpdateDeviceMatrix() {
  const Matrix& t = textMatrix_;
  // Scaling affects the x axis only, and the rise is not multiplied by the size. Size 12, scaling
  // 50, rise 3 and a unit text matrix moved to (100, 200) give a = 6, d = 12, e = 100, f = 203.
  const double sh = fontSize_ * ScaleFactor();
  deviceMatrix_.a = sh * t.a;
  deviceMatrix_.b = sh * t.b;
  deviceMatrix_.c = fontSize_ * t.c;
  deviceMatrix_.d = fontSize_ * t.d;
  deviceMatrix_.e = rise_ * t.c + t.e;
  deviceMatrix_.f = rise_ * t.d + t.f;
}

void FontRenderer::UpdatePixelSize() {
  // A zero or degenerate matrix, Tf 0 or a size beyond reason: the height is
  // held finite and bounded, so that nothing divides by it or sizes a mask
  // from it unchecked; a height of 0 draws nothing.
  double h = std::fabs(fontSize_) * std::hypot(textMatrix_.c, textMatrix_.d);
  // Infinity becomes the maximum, while NaN, as from 0 times infinity, becomes 0.
  if (!std::isfinite(h)) h = std::isnan(h) ? 0.0 : kMaxTextHeight;
  if (h > kMaxTextHeight) h = kMaxTextHeight;
  textHeight_ = h;
  const double ascent = GetAscent();
  const double pixels = ascent > 0.0 && std::isfinite(ascent) ? h / ascent : h;
  // A small ascent can push the quotient far past kMaxTextHeight: at 0.0001 it may reach about
  // 10^10, so it is clamped again.
  pixelHeight_ = RoundClamped(pixels, 0, kIntLimit);
}
