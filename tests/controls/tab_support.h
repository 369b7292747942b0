// Shared pieces of the tab header and tab control tests: captions of a fixed
// natural size (so that header sizes do not depend on font metrics), drawn as
// a plain box in their background colour, and a memory surface to draw
// headers on.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "controls/element.h"
#include "device/window_gdc.h"
#include "platform/win_gdi.h"

namespace tabtest {

inline String Text(const char16_t* s) { return String(s, -1, 0); }

// A caption that measures as the given size while not in fixed-size mode
// (and as the size it was given while in it), and draws its box in its
// background colour: no font is involved.
class FixedCaption : public GTextElement {
 public:
  FixedCaption(const String& text, int width, int height)
      : GTextElement(text, nullptr, -1), width_(width), height_(height) {}

  int Measure(GDC*, Rect* out) override {
    if (IsFixedSize() == 0) {
      bounds_.width = width_;
      bounds_.height = height_;
    }
    ++measures;
    if (out != nullptr) *out = bounds_;
    return failMeasure ? 0 : 1;
  }
  int Draw(const Point& origin, GDC* device) override {
    ++draws;
    if (failDraw || device == nullptr) return 0;
    std::unique_ptr<DeviceColor> color(device->NewColor());
    if (color == nullptr) return 0;
    color->SetColorRef(GetBackgroundColor());
    device->SetFillColor(*color);
    if (bounds_.width > 0 && bounds_.height > 0)
      device->FillRect(
          Rect{origin.x + bounds_.x, origin.y + bounds_.y, bounds_.width, bounds_.height});
    lastOrigin = origin;
    return -1;
  }
  void SetNaturalSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  bool failMeasure = false;
  bool failDraw = false;
  int measures = 0;
  int draws = 0;
  Point lastOrigin;

 private:
  int width_;
  int height_;
};

// A memory bitmap with a drawing device on it, filled with one colour.
class Surface {
 public:
  Surface(int w, int h, COLORREF background) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    device_ = std::make_unique<WindowGDC>(dc_, Point(w, h));
    DeviceColor color(background);
    device_->SetFillColor(color);
    device_->FillRect(Rect{0, 0, w, h});
  }
  ~Surface() {
    device_->Detach();
    device_.reset();
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  GDC* Device() { return device_.get(); }
  COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }
  // Rows joined by '\n' after a leading '\n'; '?' for colours not in the legend.
  std::string Map(const Rect& r, const std::map<COLORREF, char>& legend) const {
    std::string out;
    for (int y = r.y; y < r.y + r.height; ++y) {
      out += '\n';
      for (int x = r.x; x < r.x + r.width; ++x) {
        auto it = legend.find(Pixel(x, y));
        out += it != legend.end() ? it->second : '?';
      }
    }
    return out;
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  std::unique_ptr<WindowGDC> device_;
};

}  // namespace tabtest
