// GMenuItemElement: one row of a popup menu, a drawing element made of a
// check-mark column (14 pixels wide) and a caption in the UI font. The
// caption "-" makes a separator: a 4-pixel line in two shades across the
// row. An element kept in an element list, so it takes the origin it is
// given as its own top-left corner.
#pragma once

#include <cstdint>

#include "controls/element.h"
#include "foundation/string.h"

class GMenuItemElement : public GElement {
 public:
  static constexpr int kCheckWidth = 14;
  static constexpr int kSeparatorHeight = 4;
  // SetCheck modes.
  static constexpr int kUnchecked = 0;
  static constexpr int kChecked = 2;

  // The caption a separator answers.
  static const String& SeparatorCaption();

  // The check image is the popup's: shown while the item is marked, never
  // deleted here. The font is not owned either.
  GMenuItemElement(const String& caption, FontHandle* font, ImageRenderer* checkImage);
  ~GMenuItemElement() override;

  // A captioned item: 0 until measured, else the check and the caption at
  // the origin, -1. A separator: its lines, -1 (0 without a device).
  int Draw(const Point& origin, GDC* device) override;
  // A separator: 1 by 4 unless fixed-size. Otherwise the check beside the
  // caption, measured once until the size changes. 1.
  int Measure(GDC* device, Rect* out) override;
  // The whole rectangle; the check gets it 14 wide, the caption the rest.
  int SetSize(const Rect& r) override;
  // Passed on to the check and the caption; a change is measured again.
  int SetFixedSize(std::int16_t flag) override;
  int SetBackgroundColor(COLORREF color) override;
  int SetForegroundColor(COLORREF color) override;
  // "-" makes the item a separator; any other text goes to the caption (-7
  // for a separator). 1.
  virtual int SetCaption(const String& caption);

  // The caption's text, or "-" for a separator.
  const String& GetCaption() const;
  bool IsSeparator() const { return caption_ == nullptr; }
  // kChecked shows the check image, kUnchecked none, other modes change
  // nothing; 1, -7 without a check column.
  int SetCheck(int mode);
  bool IsChecked() const { return checked_; }
  int SetEnabled(std::int16_t flag);
  std::int16_t IsEnabled() const { return enabled_; }
  // Separator lines and the disabled caption's shadow (light) and face (dark).
  int SetShadeColors(COLORREF light, COLORREF dark);

  GTextElement* Caption() const { return caption_; }
  GImageElement* Check() const { return check_; }
  bool IsMeasured() const { return measured_ != 0; }

 private:
  // A check column showing the image (or none), in the old one's place.
  bool ReplaceCheck(ImageRenderer* image);

  std::int16_t enabled_ = -1;
  GTextElement* caption_ = nullptr;  // owned
  GImageElement* check_ = nullptr;   // owned; its image is lent
  std::int16_t measured_ = 0;
  ImageRenderer* checkImage_;  // the popup's
  bool checked_ = false;
  COLORREF light_ = 0xFF0000;
  COLORREF dark_ = 0x000000;
};
