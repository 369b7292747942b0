// Drawing elements: the small painted pieces controls build their faces
// from. An element is no window: it has a rectangle relative to its owner,
// measures itself against a device and draws at an origin the owner passes.
// The owner's order: construct; set colours, alignment, fixed size and size;
// Measure on a device that can draw; SetPosition; then Draw on every paint.
// Draw refuses (answers 0) until Measure has run since the last change.
#pragma once

#include <cstdint>

#include "device/device_color.h"
#include "device/gdc.h"
#include "device/image_renderer.h"
#include "fonts/font_manager.h"
#include "foundation/geometry.h"
#include "foundation/heap_handle.h"
#include "foundation/string.h"

class FontRenderer;

// Fills, in the device's current fill colour, the part of the outer
// rectangle outside the inner one: 0 when the device is not attached; 1 and
// nothing for an outer rectangle of width and height 0; the whole outer one
// for an inner one of width and height 0.
int FillAroundRect(GDC* device, const Rect& outer, const Rect& inner);

class GElement {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Horizontal alignments.
  static constexpr std::int32_t kAlignLeft = 2;
  static constexpr std::int32_t kAlignRight = 4;
  static constexpr std::int32_t kAlignCenter = 16;
  // Vertical alignments (images only).
  static constexpr std::int32_t kAlignTop = 1;
  static constexpr std::int32_t kAlignBottom = 8;

  GElement() = default;
  GElement(const GElement&) = delete;
  GElement& operator=(const GElement&) = delete;
  virtual ~GElement() = default;

  // 0 nothing drawn, -1 drawn.
  virtual int Draw(const Point& origin, GDC* device) = 0;
  // The bounds into out; 1.
  virtual int Measure(GDC* device, Rect* out);
  // Takes the rectangle's width and height.
  virtual int SetSize(const Rect& r);
  virtual int GetPosition(Point* out);
  virtual int SetPosition(const Point& p);
  virtual int SetFixedSize(std::int16_t flag);
  virtual std::int16_t IsFixedSize() { return fixedSize_; }
  virtual int SetAlignment(std::int32_t alignment);
  virtual int SetVAlignment(std::int32_t alignment);
  virtual std::int32_t GetAlignment() { return alignment_; }
  virtual std::int32_t GetVAlignment() { return vAlignment_; }
  virtual int SetBackgroundColor(COLORREF color);
  virtual COLORREF GetBackgroundColor() { return background_; }
  virtual int SetForegroundColor(COLORREF color);
  virtual COLORREF GetForegroundColor() { return foreground_; }

  const Rect& Bounds() const { return bounds_; }

 protected:
  COLORREF background_ = 0x000000;
  COLORREF foreground_ = 0xFFFFFF;
  Rect bounds_;
  std::int16_t fixedSize_ = 0;
  std::int32_t alignment_ = kAlignLeft;
  std::int32_t vAlignment_ = kAlignTop;
};

class GTextElementBase : public GElement {
 public:
  GTextElementBase() : text_(16) {}
  virtual int SetText(const String& text);
  virtual const String* GetText() { return &text_; }

 protected:
  String text_;
};

// One line of text in a font, drawn opaque on its background (render mode 9).
class GTextElement : public GTextElementBase {
 public:
  // With fontAsIs the owner binds and sizes the font: the element neither
  // binds, sizes nor releases it. The font is not owned.
  GTextElement(const String& text, FontHandle* font, std::int16_t fontAsIs);
  ~GTextElement() override;

  int Draw(const Point& origin, GDC* device) override;
  int Measure(GDC* device, Rect* out) override;
  int SetSize(const Rect& r) override;
  int SetFixedSize(std::int16_t flag) override;
  int SetText(const String& text) override;
  virtual int SetFontAsIs(std::int16_t flag);
  virtual std::int16_t IsFontAsIs() { return fontAsIs_; }
  virtual int SetEnabled(std::int16_t flag);
  virtual std::int16_t IsEnabled() { return enabled_; }

  void SetDisabledColors(COLORREF face, COLORREF shadow) {
    disabledFace_ = face;
    disabledShadow_ = shadow;
  }
  // What the last Draw showed (cut and ended with ".." when too wide).
  const String& DisplayText() const { return display_; }
  const Rect& TextExtent() const { return extent_; }
  bool IsMeasured() const { return measured_ != 0; }

 private:
  // The font's renderer, reloaded when it was released; null without one.
  FontRenderer* Renderer();
  // Binds and sizes the renderer unless the owner does; false when it cannot.
  bool Bind(FontRenderer* r, GDC* device);
  void Unbind(FontRenderer* r);
  void FitDisplayText(FontRenderer* r);
  void Invalidate() { measured_ = fitted_ = 0; }

  DeviceColor* color_ = nullptr;
  std::int16_t measured_ = 0;
  std::int16_t fitted_ = 0;
  String display_;
  FontHandle* font_;
  std::int16_t enabled_ = -1;
  std::int16_t fontAsIs_;
  COLORREF disabledFace_ = 0xFF0000;
  COLORREF disabledShadow_ = 0x0000FF;
  Rect extent_;
};

// One picture, centred both ways by default.
class GImageElement : public GElement {
 public:
  // Takes the image (may be null); deleted with the element.
  explicit GImageElement(ImageRenderer* image);
  ~GImageElement() override;

  int Draw(const Point& origin, GDC* device) override;
  int Measure(GDC* device, Rect* out) override;
  int SetSize(const Rect& r) override;
  virtual std::int32_t GetImageWidth();
  virtual std::int32_t GetImageHeight();

  // Lends out the image: the element no longer owns it.
  ImageRenderer* TakeImage() {
    ImageRenderer* image = image_;
    image_ = nullptr;
    measured_ = 0;
    return image;
  }
  ImageRenderer* Image() const { return image_; }

 private:
  ImageRenderer* image_;
  DeviceColor* color_ = nullptr;
  std::int16_t measured_ = 0;
};
