/*
 * Measures and paints single lines of text and pictures inside rectangles, filling whatever part
 * of a fixed box the content leaves bare. Measuring stores a size and sets a flag that drawing
 * requires; changes that could make a text's size stale clear that flag, so the owner must measure
 * again before the next paint. Text borrows a font renderer, which is attached to the device just
 * for the length of one measure or draw unless the owner manages the font. Each element creates
 * its colour object at its first draw, then recolours and reuses it.
 */
#include "controls/element.h"

#include <algorithm>

#include "fonts/font_renderer.h"

namespace {

constexpr char16_t kEllipsis[] = u"..";

}  // namespace

// Four bands cover the ring without overlap: top and bottom at full width, left and right at the
// inner height. With outer {0,0,10,10} and inner {3,2,4,5} they are 10x2, 10x3, 3x5 and 3x5, which
// is 80 pixels, the 100 of the outer less the 20 of the inner. The caller sets the fill colour
// first.
int FillAroundRect(GDC* device, const Rect& outer, const Rect& inner) {
  if (device == nullptr || device->IsAttached() == 0) return 0;
  if (outer.width == 0 && outer.height == 0) return 1;
  if (inner.width == 0 && inner.height == 0) {
    device->FillRect(outer);
    return 1;
  }
  device->FillRect(Rect{outer.x, outer.y, outer.width, inner.y - outer.y});
  device->FillRect(Rect{outer.x, inner.y + inner.height, outer.width,
                        outer.y + outer.height - inner.y - inner.height});
  device->FillRect(Rect{outer.x, inner.y, inner.x - outer.x, inner.height});
  device->FillRect(Rect{inner.x + inner.width, inner.y,
                        outer.x + outer.width - inner.x - inner.width, inner.height});
  return 1;
}

// ---------------------------------------------------------------------------
// GElement

int GElement::Measure(GDC*, Rect* out) {
  if (out != nullptr) *out = bounds_;
  return 1;
}

int GElement::SetSize(const Rect& r) {
  bounds_.width = r.width;
  bounds_.height = r.height;
  return 1;
}

int GElement::GetPosition(Point* out) {
  if (out != nullptr) *out = Point(bounds_.x, bounds_.y);
  return 1;
}

int GElement::SetPosition(const Point& p) {
  bounds_.x = p.x;
  bounds_.y = p.y;
  return 1;
}

int GElement::SetFixedSize(std::int16_t flag) {
  fixedSize_ = flag;
  return 1;
}

int GElement::SetAlignment(std::int32_t alignment) {
  alignment_ = alignment;
  return 1;
}

int GElement::SetVAlignment(std::int32_t alignment) {
  vAlignment_ = alignment;
  return 1;
}

int GElement::SetBackgroundColor(COLORREF color) {
  background_ = color;
  return 1;
}

int GElement::SetForegroundColor(COLORREF color) {
  foreground_ = color;
  return 1;
}

int GTextElementBase::SetText(const String& text) {
  text_.Assign(text);
  return 1;
}

// ---------------------------------------------------------------------------
// GTextElement

GTextElement::GTextElement(const String& text, FontHandle* font, std::int16_t fontAsIs)
    : font_(font), fontAsIs_(fontAsIs) {
  text_.Assign(text);
}

GTextElement::~GTextElement() { delete color_; }

FontRenderer* GTextElement::Renderer() {
  if (font_ == nullptr) return nullptr;
  if (font_->renderer == nullptr) GlobalFontManager.ReloadFont(font_);
  return font_->renderer;
}

// The font is sized from bounds_.height, so SetSize must come before Measure for a wanted height
// to count. Callers return on false without calling Unbind.
bool GTextElement::Bind(FontRenderer* r, GDC* device) {
  if (fontAsIs_ != 0) return true;
  if (r->AttachDevice(device, nullptr) == 0) return false;
  r->SetSizeFromPixels(bounds_.height);
  return true;
}

void GTextElement::Unbind(FontRenderer* r) {
  if (fontAsIs_ == 0) r->DetachDevice();
}

// An unchanged size keeps the measurement and the fitted text, so repeating the same size does not
// force another Measure before Draw.
int GTextElement::SetSize(const Rect& r) {
  if (r.width != bounds_.width || r.height != bounds_.height) Invalidate();
  return GElement::SetSize(r);
}

int GTextElement::SetFixedSize(std::int16_t flag) {
  if (flag != fixedSize_) Invalidate();
  return GElement::SetFixedSize(flag);
}

int GTextElement::SetText(const String& text) {
  Invalidate();
  return GTextElementBase::SetText(text);
}

int GTextElement::SetFontAsIs(std::int16_t flag) {
  Invalidate();
  fontAsIs_ = flag;
  return 1;
}

int GTextElement::SetEnabled(std::int16_t flag) {
  enabled_ = flag;
  return 1;
}

int GTextElement::Measure(GDC* device, Rect* out) {
  // A measured element answers from its stored bounds without touching the device, so a null
  // device is enough here.
  if (measured_ != 0) {
    if (out != nullptr) *out = bounds_;
    return 1;
  }
  FontRenderer* r = Renderer();
  if (r == nullptr || device == nullptr || device->IsAttached() == 0) return 0;
  if (!Bind(r, device)) return 0;
  extent_.width = r->StringPixelWidth(text_);
  extent_.height = r->GetPixelHeight();
  // An unfixed element takes the text's own size, replacing the height it was given; a fixed one
  // keeps its box and records the text's size in extent_ alone.
  if (fixedSize_ == 0) {
    bounds_.width = extent_.width;
    bounds_.height = extent_.height;
  }
  measured_ = -1;
  if (out != nullptr) *out = bounds_;
  Unbind(r);
  return 1;
}

// Cuts characters off the end until the rest and the dots are narrower than the box. With a box of
// 50, dots of 6 and six glyphs of 10, the sum goes 66, 56, 46, so four glyphs and the dots remain.
// If even the dots are too wide, they stand alone. Text that fits leaves fitted_ at 0 and is
// simply checked again at the next Draw.
void GTextElement::FitDisplayText(FontRenderer* r) {
  if (fitted_ != 0) return;
  display_.Assign(text_);
  int width = r->StringPixelWidth(display_);
  if (width <= bounds_.width) return;
  String dots(kEllipsis, -1, 0);
  const int dotsWidth = r->StringPixelWidth(dots);
  while (dotsWidth + width >= bounds_.width && display_.CharCount() > 0) {
    const std::int32_t last = display_.CharCount() - 1;
    width -= r->GlyphPixelWidth(display_[last]);
    display_.Erase(last, 1);
  }
  display_.Append(dots);
  fitted_ = -1;
}

int GTextElement::Draw(const Point& origin, GDC* device) {
  FontRenderer* r = Renderer();
  if (measured_ == 0 || r == nullptr || device == nullptr) return 0;
  if (device->IsAttached() == 0) return 0;
  if (color_ == nullptr) color_ = device->NewColor();
  if (color_ == nullptr) return 0;
  // The checks that can refuse all come before this point; once bound, the code runs straight
  // through to DetachDevice at the end, and a new early return below would have to release the
  // renderer too.
  if (!Bind(r, device)) return 0;
  const int x = origin.x + bounds_.x;
  const int y = origin.y + bounds_.y;
  color_->SetColorRef(background_);
  device->SetFillColor(*color_);
  FitDisplayText(r);
  extent_.width = r->StringPixelWidth(display_);
  extent_.height = r->GetPixelHeight();
  int textX = x;
  if (fixedSize_ != 0) {
    const int w = bounds_.width, h = bounds_.height, tw = extent_.width, th = extent_.height;
    // The text paints its own background, so just the rest of the box needs filling. For a box 100
    // wide and text 60 wide, right alignment starts at x + 40 and fills the 40 before it; centring
    // starts at x + 20 and fills both sides.
    switch (alignment_) {
      case kAlignRight:
        textX = x + w - tw;
        if (tw < w) device->FillRect(Rect{x, y, w - tw, h});
        break;
      case kAlignCenter:
        textX = x + (w - tw) / 2;
        if (tw < w) FillAroundRect(device, Rect{x, y, w, h}, Rect{textX, y, tw, th});
        break;
      default:
        if (tw < w) device->FillRect(Rect{x + tw, y, w - tw, h});
        break;
    }
  }
  color_->SetColorRef(background_);
  r->SetBackgroundColor(*color_);
  r->SetRenderMode(FontRenderer::kRenderToolkitOpaque);
  if (enabled_ != 0) {
    color_->SetColorRef(foreground_);
    r->SetFillColor(*color_);
    r->DrawStringAt(display_, Point(textX, y));
  } else {
    // Engraved: the shadow, then the face one pixel up and left over it.
    color_->SetColorRef(disabledShadow_);
    r->SetFillColor(*color_);
    r->DrawStringAt(display_, Point(textX, y));
    // The face must blend, since an opaque pass would paint its background over the shadow just
    // drawn. Opaque mode is put back afterwards.
    r->SetRenderMode(FontRenderer::kRenderToolkitBlend);
    color_->SetColorRef(disabledFace_);
    r->SetFillColor(*color_);
    r->DrawStringAt(display_, Point(textX - 1, y - 1));
    r->SetRenderMode(FontRenderer::kRenderToolkitOpaque);
  }
  if (fontAsIs_ != 0) return -1;
  return r->DetachDevice();
}

// ---------------------------------------------------------------------------
// GImageElement

GImageElement::GImageElement(ImageRenderer* image) : image_(image) {
  alignment_ = kAlignCenter;
  vAlignment_ = kAlignCenter;
}

GImageElement::~GImageElement() {
  delete image_;
  delete color_;
}

std::int32_t GImageElement::GetImageWidth() { return image_ != nullptr ? image_->width : 0; }
std::int32_t GImageElement::GetImageHeight() { return image_ != nullptr ? image_->height : 0; }

// Unlike the text element, this drops the measurement even when the size is the same. Without a
// fixed size, the next Measure replaces the given size by the picture's own.
int GImageElement::SetSize(const Rect& r) {
  measured_ = 0;
  return GElement::SetSize(r);
}

int GImageElement::Measure(GDC*, Rect* out) {
  if (fixedSize_ == 0 && measured_ == 0) {
    bounds_.width = GetImageWidth();
    bounds_.height = GetImageHeight();
  }
  if (out != nullptr) *out = bounds_;
  measured_ = -1;
  return 1;
}

int GImageElement::Draw(const Point& origin, GDC* device) {
  if (measured_ == 0 || device == nullptr) return 0;
  if (device->IsAttached() == 0) return 0;
  if (color_ == nullptr) color_ = device->NewColor();
  if (color_ == nullptr) return 0;
  color_->SetColorRef(background_);
  device->SetFillColor(*color_);
  const int x = origin.x + bounds_.x;
  const int y = origin.y + bounds_.y;
  const int w = bounds_.width, h = bounds_.height;
  // Without a usable picture a fixed box is still painted in the background colour, so nothing old
  // shows through; an unfixed element has no box to keep and reports nothing drawn.
  if (image_ == nullptr || image_->IsValid() == 0) {
    if (fixedSize_ == 0) return 0;
    device->FillRect(Rect{x, y, w, h});
    return -1;
  }
  const Rect box{x, y, w, h};
  // Limiting the picture to the box keeps the offsets below from going negative. A picture 16 wide
  // in a box of 40 is centred at x + 12; one 60 wide counts as 40 and starts at x.
  Rect picture{x, y, std::min(image_->width, w), std::min(image_->height, h)};
  // The image is drawn from a point alone, with no size passed, so the clip is what keeps a larger
  // picture inside the box. It is reset after the draw, as no return lies between.
  device->IntersectClip(box);
  if (fixedSize_ != 0) {
    if (alignment_ == kAlignCenter) picture.x = x + (w - picture.width) / 2;
    if (alignment_ == kAlignRight) picture.x = x + w - picture.width;
    if (vAlignment_ == kAlignCenter) picture.y = y + (h - picture.height) / 2;
    if (vAlignment_ == kAlignBottom) picture.y = y + h - picture.height;
    FillAroundRect(device, box, picture);
  }
  image_->Draw(Point(picture.x, picture.y), *device);
  device->ResetClip();
  return -1;
}
