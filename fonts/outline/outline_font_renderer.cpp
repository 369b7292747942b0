/*
 * Draws text by turning a code into a cached mask and painting it at a rounded device position.
 * Single glyphs and strings all go through DrawGlyph, which picks the outline, reuses or builds
 * the mask, places it by the box of its edges and chooses the colours. The text height and device
 * matrix must be set before a glyph is drawn, since the unit matrix that keys the cache is their
 * quotient. Strings add their own pen position and the underline and strike-out lines, drawn word
 * by word.
 */
#include "fonts/outline/outline_font_renderer.h"

#include <cmath>

#include "device/contour.h"
#include "device/device_color.h"
#include "device/device_math.h"
#include "device/edge_list.h"
#include "device/gdc.h"
#include "device/pixel_map.h"
#include "fonts/font_request.h"
#include "fonts/outline/glyph_cache.h"
#include "fonts/outline/glyph_painter.h"
#include "fonts/outline/glyph_rasteriser.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

OutlineFontRenderer::OutlineFontRenderer(const OutlineFontRequest& request, GDC* device)
    : FontRenderer(&request.widths, device) {
  cache_ = new GlyphCache();
  // Dropping a cache without entries leaves the other methods a single test, whether cache_ is
  // null.
  if (cache_ != nullptr && !cache_->IsValid()) {
    delete cache_;
    cache_ = nullptr;
  }
  // Called from a constructor, this runs the version of this class even if a subclass overrides
  // it.
  ReloadSettings();
  if (request.IsUnderline() != 0) styleFlags_ |= kUnderline;
  if (request.IsStrikeOut() != 0) styleFlags_ |= kStrikeOut;
  // The base measured the pixel height before this class's ascent was there.
  UpdatePixelSize();
}

OutlineFontRenderer::~OutlineFontRenderer() { delete cache_; }

void OutlineFontRenderer::ReloadSettings() {
  cacheGlyphs_ = GlobalSettings.GetFlag(SectionFontSystem, KeyCacheGlyphs, true);
  cacheEdges_ = GlobalSettings.GetFlag(SectionFontSystem, KeyCacheEdges, true);
  curveThreshold_ =
      GlobalSettings.GetNumber(SectionFontSystem, KeyCurveThreshold, kDefaultCurveThreshold);
}

int OutlineFontRenderer::FreeMemory(int level) {
  // Between glyphs of a string currentGlyph_ is a code or -1; -1 matches no entry, so the edges
  // and masks of all codes go. The level makes no difference.
  if (cache_ != nullptr) cache_->FreeMemory(currentGlyph_);
  return 1;
}

Contour* OutlineFontRenderer::GlyphOutline(int code) {
  return cache_ != nullptr ? cache_->Outline(code) : nullptr;
}

// A matrix element of 12 at height 12 and one of 24 at height 24 both give 1.0, which lets one
// edge list serve both sizes. The finite test refuses a quotient that overflowed at a tiny height,
// or a matrix that was not finite to begin with.
bool OutlineFontRenderer::UnitMatrix(double unit[4]) const {
  const double h = textHeight_;
  if (!GlyphRasteriser::UsableHeight(h)) return false;
  unit[0] = deviceMatrix_.a / h;
  unit[1] = deviceMatrix_.b / h;
  unit[2] = deviceMatrix_.c / h;
  unit[3] = deviceMatrix_.d / h;
  return std::isfinite(unit[0]) && std::isfinite(unit[1]) && std::isfinite(unit[2]) &&
         std::isfinite(unit[3]);
}

EdgeList* OutlineFontRenderer::GetGlyphEdges(int code) {
  double unit[4];
  if (cache_ == nullptr || !UnitMatrix(unit)) return nullptr;
  return cache_->Edges(code, unit, curveThreshold_);
}

PixelMap* OutlineFontRenderer::GetGlyphBitmap(int code) {
  double unit[4];
  if (cache_ == nullptr || !UnitMatrix(unit)) return nullptr;
  // This fills the mask anew on each call, without asking MaskIsCurrent as DrawGlyph does.
  return cache_->BuildMask(code, unit, textHeight_, curveThreshold_, device_,
                           GlyphRasteriser::AASizeSetting());
}

int OutlineFontRenderer::DrawGlyph(int code, double x, double y, int* maskWidth, COLORREF* colour) {
  if (cache_ == nullptr || device_ == nullptr) return 0;
  double unit[4];
  if (!UnitMatrix(unit)) return 0;  // Tf 0, a zeroed matrix: nothing to draw
  const int ix = RoundToDevice(x);
  const int iy = RoundToDevice(y);
  int used = code;
  Contour* outline = cache_->Outline(code);
  if (outline == nullptr) {
    // Codes above 255 also end up here, as the cache has no entry for them. From now on the mask,
    // the edges and the drops below must go by the code whose outline is used, not the one asked
    // for.
    used = 0;
    outline = cache_->Outline(0);
    if (outline == nullptr) return 0;
  }
  if (outline->ItemCount() < 2) return 0;
  PixelMap* mask = nullptr;
  if (cache_->MaskIsCurrent(used, unit, textHeight_)) {
    mask = cache_->Entry(used)->mask;
  } else {
    mask = cache_->BuildMask(used, unit, textHeight_, curveThreshold_, device_,
                             GlyphRasteriser::AASizeSetting());
  }
  if (mask == nullptr) return 0;  // also a glyph too large for a mask
  // The edges exist on both paths: MaskIsCurrent demands them, and BuildMask returns no mask
  // without them.
  const EdgeList& edges = *cache_->Entry(used)->edges;
  // The origin is moved to the mask's top-left corner. With the origin at (100, 100), height 20,
  // minX 80 and minY -710, the first column is 0 and the first row -15, so the mask goes to (100,
  // 85). The sum is taken in 64 bits so that it cannot overflow before it is clamped.
  const int px = ClampDeviceCoord(static_cast<std::int64_t>(ix) +
                                  GlyphRasteriser::FirstColumn(edges, textHeight_));
  const int py = ClampDeviceCoord(static_cast<std::int64_t>(iy) +
                                  GlyphRasteriser::FirstRow(edges, textHeight_));
  COLORREF foreground;
  if (renderMode_ == kRenderToolkitBlend || renderMode_ == kRenderToolkitOpaque) {
    foreground = fillColor_ != nullptr ? fillColor_->ColorRef() : RGB(0, 0, 0);
    const COLORREF background = renderMode_ == kRenderToolkitOpaque && backgroundColor_ != nullptr
                                    ? backgroundColor_->ColorRef()
                                    : device_->FillColorRef();
    GlyphPainter::Paint(*device_, *mask, px, py, foreground, &background);
  } else {
    foreground = device_->FillColorRef();
    GlyphPainter::Paint(*device_, *mask, px, py, foreground, nullptr);
  }
  if (maskWidth != nullptr) *maskWidth = mask->fullWidth;
  if (colour != nullptr) *colour = foreground;
  // With only the mask dropped, the next drawing can still reuse the edges. With only the edges
  // dropped, the kept mask no longer counts as current and is filled again.
  if (!cacheGlyphs_) cache_->DropMask(used);
  if (!cacheEdges_) cache_->DropEdges(used);
  return -1;
}

int OutlineFontRenderer::ShowGlyph(char16_t code) {
  // Set for the whole drawing and advance, so that a FreeMemory call in between spares this code's
  // entry.
  currentGlyph_ = code;
  if (renderMode_ != kRenderInvisible && renderMode_ != kRenderClipOnly) {
    DrawGlyph(code, deviceMatrix_.e, deviceMatrix_.f, nullptr, nullptr);
  }
  AdvanceGlyph(code);
  currentGlyph_ = -1;
  return -1;
}

bool OutlineFontRenderer::UseColor(COLORREF colour) {
  if (device_ == nullptr) return false;
  DeviceColor* c = device_->NewColor();
  if (c == nullptr) return false;
  c->SetColorRef(colour);
  device_->SetFillColor(*c);
  // The lines are drawn with the pen.
  device_->SetStrokeColor(*c);
  delete c;
  return true;
}

// The device must not be null here. For baseline 100 and height 20 the underline lies at row 102
// and the strike-out at row 94.
void OutlineFontRenderer::DrawStyleLines(int x0, int x1, double baseline, double height) {
  if ((styleFlags_ & kUnderline) != 0) {
    const int y = RoundToDevice(baseline + 2.0);
    device_->Line(Point(x0, y), Point(x1, y));
  }
  if ((styleFlags_ & kStrikeOut) != 0) {
    const int y = RoundToDevice(baseline - 0.3 * height);
    device_->Line(Point(x0, y), Point(x1, y));
  }
}

// The point lies on the baseline here, whereas DrawStringAt takes the top of the text and adds the
// ascent.
int OutlineFontRenderer::DrawGlyphAt(char16_t code, const Point& at) {
  if (renderMode_ == kRenderToolkitOpaque) DrawGlyphBox(at.x, at.y, GlyphPixelWidth(code));
  if (renderMode_ == kRenderInvisible) return -1;
  int maskWidth = 0;
  COLORREF colour = 0;
  const int drawn = DrawGlyph(code, at.x, at.y, &maskWidth, &colour);
  // A non-zero result also proves that there is a device, which DrawStyleLines needs.
  if (drawn != 0 && styleFlags_ != 0) {
    if (!UseColor(colour)) return 0;
    DrawStyleLines(at.x, at.x + maskWidth, at.y, textHeight_);
  }
  return drawn;
}

int OutlineFontRenderer::DrawStringAt(const String& codes, const Point& at) {
  const double h0 = textHeight_;
  if (renderMode_ == kRenderInvisible) return -1;
  // Outlines (y up) land upright on the device (y down); the text height is
  // the font size.
  const Matrix upright(1, 0, 0, -1, 0, 0);
  SetTextMatrix(upright, nullptr);
  // With at.y 10, a text height of 20 and an ascent of 0.8 the baseline is 26.
  const double baseline = at.y + textHeight_ * GetAscent();
  if (renderMode_ == kRenderToolkitOpaque) DrawGlyphBox(at.x, at.y, StringPixelWidth(codes));
  // Kept in 64 bits because the widths of a long string could overflow an int; the line ends are
  // clamped when drawn.
  std::int64_t pen = at.x;
  std::int64_t wordStart = at.x;
  const std::int32_t n = codes.CharCount();
  for (std::int32_t i = 0; i < n; ++i) {
    const char16_t code = codes[i];
    currentGlyph_ = code;
    int maskWidth = 0;
    // Preset because DrawGlyph leaves the colour alone when it draws nothing, as with a space, and
    // the style lines still need one.
    COLORREF colour = device_ != nullptr ? device_->FillColorRef() : 0;
    // A glyph that draws nothing (a space has no outline) does not end the
    // string; it stands for its advance where a mask width is asked.
    if (DrawGlyph(code, static_cast<double>(pen), baseline, &maskWidth, &colour) == 0) {
      maskWidth = GlyphPixelWidth(code);
    }
    if (code == kSpaceCode && styleFlags_ != 0 && device_ != nullptr) {
      if (!UseColor(colour)) {
        currentGlyph_ = -1;
        return 0;
      }
      // A space in first place has no word before it, so wordStart stays at the start of the
      // string.
      if (i > 0) {
        const std::int64_t end = pen - GlyphPixelWidth(codes[i - 1]) + maskWidth;
        DrawStyleLines(ClampDeviceCoord(wordStart), ClampDeviceCoord(end), baseline, h0);
        // The next word begins after the space. If the string ends here, pen reaches the same
        // value below and the test after the loop draws no empty line: a letter of 10 and a space
        // of 5 from x 0 leave both at 15.
        wordStart = pen + GlyphPixelWidth(kSpaceCode);
      }
    }
    pen += GlyphPixelWidth(code);
  }
  if (styleFlags_ != 0 && device_ != nullptr && pen > wordStart) {
    DrawStyleLines(ClampDeviceCoord(wordStart), ClampDeviceCoord(pen), baseline, h0);
  }
  currentGlyph_ = -1;
  return -1;
}

double OutlineFontRenderer::WidthOfUnlistedGlyph(char16_t code) {
  if (cache_ == nullptr) return 0.0;
  Contour* outline = cache_->Outline(code);
  // Same fallback as in DrawGlyph, so the advance belongs to the glyph that is drawn; an AdvanceX
  // of 500 gives 0.5.
  if (outline == nullptr) outline = cache_->Outline(0);
  if (outline == nullptr) return 0.0;
  return outline->AdvanceX() * 0.001;
}
