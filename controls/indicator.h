// GCIndicator: a horizontal bar in a frame that fills from the left in
// proportion to a value meant to be 0 to 100 (the fill is value x width /
// 100). Setting a new value repaints at once, without waiting for WM_PAINT,
// so a bar moves also while a long task keeps the message loop waiting.
#pragma once

#include <cstdint>

#include "controls/control.h"

class GCIndicator : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // The bar's colour (blue) replaces the foreground given.
  static constexpr COLORREF kBarColor = 0xFF0000;

  GCIndicator(int x, int y, int width, int height, GWindow* parent, COLORREF foreground,
              COLORREF background, std::int32_t styleFlags);

  // Background from scheme colour 4; frame 35, highlight 7, shadow 11.
  int Create(GScheme* scheme) override;
  int EraseBackground() override { return Paint(); }
  // The bar from x = 1, the background after it, then the frame: flat look in
  // the frame colour, bevelled look sunken. 0 without a device or colour.
  int Paint() override;

  // Stores the value (not clamped) and repaints; nothing when unchanged. A
  // value outside 0 to 100 draws an empty or a full bar.
  void SetValue(std::int32_t value);
  std::int32_t GetValue() const { return value_; }

  COLORREF FrameColor() const { return frameColor_; }
  COLORREF HighlightColor() const { return highlightColor_; }
  COLORREF ShadowColor() const { return shadowColor_; }

 protected:
  std::int32_t value_ = 0;
  COLORREF frameColor_ = 0;
  COLORREF highlightColor_ = 0;
  COLORREF shadowColor_ = 0;
};
