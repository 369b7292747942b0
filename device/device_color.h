// Device colours: one 32-bit colour reference (red in the low byte) as the
// platform's drawing calls take it, set from grey, RGB or CMYK components. CMYK
// is converted by the formula that "Quality"/"FullColorPathConversion" selects.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/vector.h"
#include "platform/win_types.h"

// Component kinds of SetFromComponents and ToComponents.
constexpr int kColorRgb255 = 0;   // red, green, blue 0..255
constexpr int kColorGrey = 1;     // grey 0..1
constexpr int kColorRgb = 2;      // red, green, blue 0..1
constexpr int kColorCmyk = 4;     // cyan, magenta, yellow, black 0..1
constexpr int kColorByCount = 5;  // 1, 3 or 4 components: grey, RGB or CMYK

// The operations of a device colour.
class DeviceColorBase {
 public:
  virtual ~DeviceColorBase();
  virtual DeviceColorBase* Clone() const = 0;
  virtual int SetFromComponents(const DoubleVector& components, int kind) = 0;
  virtual int SetRGB(int red, int green, int blue) = 0;
  virtual int SetColorRef(COLORREF color) = 0;
  virtual int ToComponents(DoubleVector& out, int kind) const = 0;
  virtual int GetRGB(BYTE& red, BYTE& green, BYTE& blue) const = 0;
  virtual int GetColorRef(COLORREF& out) const = 0;
};

class DeviceColor : public DeviceColorBase {
 public:
  static constexpr COLORREF kWhite = 0x00FFFFFF;

  DeviceColor() = default;
  explicit DeviceColor(COLORREF color) : color_(color & 0x00FFFFFF) {}
  ~DeviceColor() override;

  // Null when memory runs out.
  DeviceColor* Clone() const override;
  // -1 set, 0 refused (the colour then stays as it was). Components outside
  // their range are clamped to it; NaN counts as 0.
  int SetFromComponents(const DoubleVector& components, int kind) override;
  int SetRGB(int red, int green, int blue) override;
  int SetColorRef(COLORREF color) override;
  // -1 filled, 0 refused.
  int ToComponents(DoubleVector& out, int kind) const override;
  int GetRGB(BYTE& red, BYTE& green, BYTE& blue) const override;
  int GetColorRef(COLORREF& out) const override;

  COLORREF ColorRef() const { return color_; }

  // The three CMYK conversions (components already within 0..1); each answers
  // the colour reference.
  static COLORREF CmykPlain(double c, double m, double y, double k);
  static COLORREF CmykInkMatrix(double c, double m, double y, double k);
  static COLORREF CmykExponential(double c, double m, double y, double k);

  LUMENO_DEFAULT_HEAP_OPERATORS

 private:
  COLORREF color_ = kWhite;
};
