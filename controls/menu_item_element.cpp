/*
 * Measures and draws one menu row, made of a check image and a caption side by side, or of
 * separator lines when there is no caption. A null caption_ is what marks a separator, so the
 * methods test it before passing anything on. Sizes and colours go down to the two parts, and a
 * change of layout clears measured_. Measure must then run before Draw will show a captioned row.
 */
#include "controls/menu_item_element.h"

#include <algorithm>
#include <memory>

#include "device/device_color.h"
#include "device/gdc.h"

namespace {

const String kSeparatorCaption(String::kBorrow, u"-");

}  // namespace

const String& GMenuItemElement::SeparatorCaption() { return kSeparatorCaption; }

GMenuItemElement::GMenuItemElement(const String& caption, FontHandle* font,
                                   ImageRenderer* checkImage)
    : checkImage_(checkImage) {
  // A separator gets no text element at all. The check starts without an image, which matches
  // checked_ starting as false.
  if (!StringEquals(caption, kSeparatorCaption)) caption_ = new GTextElement(caption, font, 0);
  check_ = new GImageElement(nullptr);
}

GMenuItemElement::~GMenuItemElement() {
  // The image belongs to the popup.
  if (check_ != nullptr) check_->TakeImage();
  delete caption_;
  delete check_;
}

const String& GMenuItemElement::GetCaption() const {
  if (caption_ == nullptr) return kSeparatorCaption;
  return *caption_->GetText();
}

int GMenuItemElement::SetCaption(const String& caption) {
  if (StringEquals(caption, kSeparatorCaption)) {
    // Without its text element the row stays a separator: the test below refuses to make a caption
    // again.
    delete caption_;
    caption_ = nullptr;
    measured_ = 0;
    return 1;
  }
  if (caption_ == nullptr) return -7;
  measured_ = 0;
  return caption_->SetText(caption);
}

int GMenuItemElement::SetFixedSize(std::int16_t flag) {
  // Sized by its content or by its column: the size known is no longer the
  // one to answer (else every layout would widen the column again).
  if (flag != fixedSize_) measured_ = 0;
  if (check_ != nullptr) check_->SetFixedSize(flag);
  if (caption_ != nullptr) caption_->SetFixedSize(flag);
  return GElement::SetFixedSize(flag);
}

int GMenuItemElement::SetBackgroundColor(COLORREF color) {
  if (check_ != nullptr) check_->SetBackgroundColor(color);
  if (caption_ != nullptr) caption_->SetBackgroundColor(color);
  return GElement::SetBackgroundColor(color);
}

int GMenuItemElement::SetForegroundColor(COLORREF color) {
  if (check_ != nullptr) check_->SetForegroundColor(color);
  if (caption_ != nullptr) caption_->SetForegroundColor(color);
  return GElement::SetForegroundColor(color);
}

int GMenuItemElement::SetEnabled(std::int16_t flag) {
  enabled_ = flag;
  if (caption_ != nullptr) caption_->SetEnabled(flag);
  return 1;
}

int GMenuItemElement::SetShadeColors(COLORREF light, COLORREF dark) {
  light_ = light;
  dark_ = dark;
  if (caption_ != nullptr) caption_->SetDisabledColors(dark, light);
  return 1;
}

// Builds a new image element, copies the old one's colours, bounds and fixed-size flag, and swaps
// it in. TakeImage comes before the delete so that the lent image outlives the old element.
bool GMenuItemElement::ReplaceCheck(ImageRenderer* image) {
  auto* fresh = new GImageElement(image);
  if (fresh == nullptr) return false;
  if (check_ != nullptr) {
    fresh->SetBackgroundColor(check_->GetBackgroundColor());
    fresh->SetForegroundColor(check_->GetForegroundColor());
    fresh->SetSize(check_->Bounds());
    fresh->SetPosition(Point(check_->Bounds().x, check_->Bounds().y));
    fresh->SetFixedSize(check_->IsFixedSize());
    check_->TakeImage();
    delete check_;
  }
  check_ = fresh;
  // A column kept at its size is ready at once, so that a measured item
  // goes on drawing.
  if (check_->IsFixedSize() != 0) check_->Measure(nullptr, nullptr);
  return true;
}

int GMenuItemElement::SetCheck(int mode) {
  if (check_ == nullptr) return -7;
  if (mode == kChecked) {
    // checked_ changes only once the swap has worked, and repeating the same mode does nothing.
    if (!checked_ && ReplaceCheck(checkImage_)) checked_ = true;
  } else if (mode == kUnchecked) {
    if (checked_ && ReplaceCheck(nullptr)) checked_ = false;
  }
  return 1;
}

int GMenuItemElement::SetSize(const Rect& r) {
  bounds_ = r;
  const bool hasCheck = check_ != nullptr;
  // Both parts start at the row's left edge here; Measure later moves the caption to the right of
  // the check. A row 100 wide gives the check 14 and the caption 86.
  if (hasCheck) check_->SetSize(Rect{r.x, r.y, kCheckWidth, r.height});
  if (caption_ != nullptr)
    caption_->SetSize(Rect{r.x, r.y, hasCheck ? r.width - kCheckWidth : r.width, r.height});
  measured_ = 0;
  return 1;
}

int GMenuItemElement::Measure(GDC* device, Rect* out) {
  if (caption_ == nullptr) {
    if (fixedSize_ == 0) {
      bounds_.width = 1;
      bounds_.height = kSeparatorHeight;
    }
    measured_ = -1;
  } else if (measured_ == 0) {
    Rect c, t;
    if (check_ != nullptr) {
      // The flag keeps the check at the size SetSize gave it, with or without an image. A check of
      // 14 by 18 beside a caption of 60 by 15 makes a row of 74 by 18.
      check_->SetFixedSize(-1);
      check_->Measure(device, &c);
      check_->SetPosition(Point(0, 0));
    }
    if (caption_->Measure(device, &t) != 1) t = Rect{};
    caption_->SetPosition(Point(c.width, 0));
    bounds_.width = c.width + t.width;
    bounds_.height = std::max(c.height, t.height);
    measured_ = -1;
  }
  if (out != nullptr) *out = bounds_;
  return 1;
}

int GMenuItemElement::Draw(const Point& origin, GDC* device) {
  if (caption_ != nullptr) {
    if (measured_ == 0) return 0;
    if (check_ != nullptr) check_->Draw(origin, device);
    caption_->Draw(origin, device);
    return -1;
  }
  if (device == nullptr || device->IsAttached() == 0) return 0;
  std::unique_ptr<DeviceColor> color(device->NewColor());
  if (color == nullptr) return 0;
  const int x = origin.x, y = origin.y, w = bounds_.width;
  auto line = [&](COLORREF c, int x0, int y0, int x1, int y1) {
    color->SetColorRef(c);
    device->SetStrokeColor(*color);
    device->Line(Point(x0, y0), Point(x1, y1));
  };
  // With x at 0 and w at 100, the dark and light lines run from 2 to 98. The background lines
  // cover the first and last rows and the two-pixel ends, so nothing drawn there earlier shows
  // through.
  line(dark_, x + 2, y + 1, x + w - 2, y + 1);
  line(light_, x + 2, y + 2, x + w - 2, y + 2);
  line(background_, x, y + 3, x + w, y + 3);
  line(background_, x, y, x + w, y);
  line(background_, x, y + 1, x + 2, y + 1);
  line(background_, x + w - 2, y + 1, x + w, y + 1);
  line(background_, x, y + 2, x + 2, y + 2);
  line(background_, x + w - 2, y + 2, x + w, y + 2);
  return -1;
}
