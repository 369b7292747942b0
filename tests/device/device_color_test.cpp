// Device colours: component kinds, the three CMYK formulas and clamping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "device/device_color.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

namespace {

// Checks conversions between component lists, packed colours and CMYK formulas. The ByHand
// functions calculate expected CMYK colours independently, and the tests compare `DeviceColor`
// with them over a grid of inks and again through the setting that selects a formula. Other tests
// cover clamping, refused input, the way back to components, and byte access. `Components` and
// `ToVector` move values between standard vectors and `DoubleVector`.
void Components(DoubleVector* d, const std::vector<double>& v) {
  d->Clear();
  for (double x : v) d->Push(x);
}

// Copies the items out so that a whole result can be compared with a literal list in one
// expectation.
std::vector<double> ToVector(const DoubleVector& d) {
  return std::vector<double>(d.Items(), d.Items() + d.Count());
}

// The three conversions written out again, channel by channel, from their
// definition.
int Byte(double v) { return static_cast<int>(std::round(v)); }

COLORREF PlainByHand(double c, double m, double y, double k) {
  double r = ((1.0 - c) - k) * 255.0, g = ((1.0 - m) - k) * 255.0, b = ((1.0 - y) - k) * 255.0;
  return RGB(r < 0 ? 0 : Byte(r), g < 0 ? 0 : Byte(g), b < 0 ? 0 : Byte(b));
}

// Black is first folded into each ink, then a matrix gives the light each channel loses. For c, m,
// y, k = 0.2, 0.5, 0.7, 0.1 the inks become 0.28, 0.55 and 0.73. Red loses 0.499, which rounds to
// 127 and leaves 128.
COLORREF InkMatrixByHand(double c, double m, double y, double k) {
  double uc = c * (1 - k) + k, um = m * (1 - k) + k, uy = y * (1 - k) + k;
  double red = 1.09 * uc + 0.14 * um + 0.16 * uy;
  double green = 0.49 * uc + 0.87 * um + 0.21 * uy;
  double blue = 0.25 * uc + 0.65 * um + 0.76 * uy;
  // Each row of weights sums to more than 1, so full ink would overshoot without this clamp.
  red = std::fmin(1.0, std::fmax(0.0, red));
  green = std::fmin(1.0, std::fmax(0.0, green));
  blue = std::fmin(1.0, std::fmax(0.0, blue));
  // Rounding happens before the subtraction. The order matters at halves: a loss of 127.5 leaves
  // 127, while rounding the remainder would give 128.
  return RGB(255 - Byte(red * 255), 255 - Byte(green * 255), 255 - Byte(blue * 255));
}

// Each ink dims three exponential terms, which are mixed into linear red, green and blue and then
// gamma-encoded. With no ink every term is 1 and each row of the mix sums to 1, so the result is
// white.
COLORREF ExponentialByHand(double c, double m, double y, double k) {
  double uc = c * (1 - k) + k, um = m * (1 - k) + k, uy = y * (1 - k) + k;
  double e0 = std::pow(2.0, -5.38 * uc - 0.48 * um - 0.98 * uy);
  double e1 = std::pow(2.0, -3.71 * uc - 2.94 * um - 0.58 * uy);
  double e2 = std::pow(2.0, -0.70 * uc - 3.29 * um - 4.50 * uy);
  double lin[3] = {0.90 * e0 + 0.26 * e1 - 0.16 * e2, -0.75 * e0 + 1.71 * e1 + 0.04 * e2,
                   0.04 * e0 - 0.07 * e1 + 1.03 * e2};
  int out[3];
  for (int i = 0; i < 3; ++i) {
    double l = lin[i];
    // The straight segment near zero also takes negative mixes, which `std::pow` with a fractional
    // exponent would turn into NaN. The clamp below then makes them 0.
    double v = l < 0.02 ? 4.5 * l : 1.1 * std::pow(l, 0.45) - 0.1;
    if (v > 1) v = 1;
    if (v < 0) v = 0;
    out[i] = Byte(v * 255);
  }
  return RGB(out[0], out[1], out[2]);
}

TEST(DeviceColor, NewColourIsWhite) {
  DeviceColor c;
  EXPECT_EQ(c.ColorRef(), 0x00FFFFFFu);
}

// A return of -1 means the components were accepted. Fractional kinds round to the nearest byte,
// whereas `kColorRgb255` drops the fraction, so 12.9 gives 12. NaN counts as 0 and infinity as the
// upper limit. `kColorByCount` picks grey, RGB or CMYK from one, three or four components.
TEST(DeviceColor, ComponentKinds) {
  struct Case {
    std::vector<double> components;
    int kind;
    COLORREF want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {{0.5}, kColorGrey, RGB(128, 128, 128)},  // 127.5 rounds up
      {{1, 0, 0}, kColorRgb, RGB(255, 0, 0)},
      {{0.2, 0.4, 0.6}, kColorRgb, RGB(51, 102, 153)},
      {{12.9, 200.2, 7}, kColorRgb255, RGB(12, 200, 7)},
      {{0.25}, kColorByCount, RGB(64, 64, 64)},
      {{0, 1, 0}, kColorByCount, RGB(0, 255, 0)},
      {{0, 0, 0, 0}, kColorByCount, RGB(255, 255, 255)},
      {{0, 0, 0, 1}, kColorCmyk, RGB(0, 0, 0)},
      // Out of range and NaN clamp instead of wrapping.
      {{1.5}, kColorGrey, RGB(255, 255, 255)},
      {{-0.5}, kColorGrey, RGB(0, 0, 0)},
      {{2.0, -1.0, nan}, kColorRgb, RGB(255, 0, 0)},
      {{300, -5, inf}, kColorRgb255, RGB(255, 0, 255)},
      {{-1, 3, 0.5, nan}, kColorCmyk, RGB(255, 0, 128)},
  };
  for (const Case& c : cases) {
    DeviceColor color;
    DoubleVector v;
    Components(&v, c.components);
    EXPECT_EQ(color.SetFromComponents(v, c.kind), -1);
    EXPECT_EQ(color.ColorRef(), c.want) << "kind " << c.kind << " first " << c.components[0];
  }
}

TEST(DeviceColor, RefusalsLeaveTheColour) {
  struct Case {
    std::vector<double> components;
    int kind;
  };
  const Case cases[] = {
      {{0.1, 0.2}, kColorByCount},   {{0.1, 0.2, 0.3, 0.4, 0.5}, kColorByCount},
      {{0.1, 0.2, 0.3}, 3},          {{0.1, 0.2, 0.3}, 6},
      {{0.1, 0.2, 0.3}, -1},         {{0.1, 0.2}, kColorRgb},
      {{0.1, 0.2, 0.3}, kColorCmyk}, {{}, kColorGrey},
  };
  // The starting colour is neither white nor black, so a refusal that reset or partly wrote the
  // colour would show. The cases mix unknown kinds with counts that do not suit the kind.
  for (const Case& c : cases) {
    DeviceColor color(RGB(1, 2, 3));
    DoubleVector v;
    Components(&v, c.components);
    EXPECT_EQ(color.SetFromComponents(v, c.kind), 0) << c.kind;
    EXPECT_EQ(color.ColorRef(), RGB(1, 2, 3));
  }
}

TEST(DeviceColor, CmykFormulasMatchTheirDefinition) {
  const double steps[] = {0, 0.1, 0.25, 0.333, 0.5, 0.6, 0.75, 0.9, 1};
  for (double c : steps)
    for (double m : steps)
      for (double y : steps)
        for (double k : {0.0, 0.2, 0.5, 0.8, 1.0}) {
          // Equality is exact: both sides must round alike, so a change in rounding order can fail
          // here even when the colours look the same.
          ASSERT_EQ(DeviceColor::CmykPlain(c, m, y, k), PlainByHand(c, m, y, k));
          ASSERT_EQ(DeviceColor::CmykInkMatrix(c, m, y, k), InkMatrixByHand(c, m, y, k));
          ASSERT_EQ(DeviceColor::CmykExponential(c, m, y, k), ExponentialByHand(c, m, y, k))
              << c << " " << m << " " << y << " " << k;
        }
}

TEST(DeviceColor, CmykCornerValues) {
  // No ink is white under every formula; the plain formula makes k = 1 black.
  EXPECT_EQ(DeviceColor::CmykPlain(0, 0, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(DeviceColor::CmykInkMatrix(0, 0, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(DeviceColor::CmykExponential(0, 0, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(DeviceColor::CmykPlain(0, 0, 0, 1), RGB(0, 0, 0));
  // Ink and black together exceed 1 here, so each channel must stop at 0 instead of wrapping to a
  // bright byte.
  EXPECT_EQ(DeviceColor::CmykPlain(0.3, 0.3, 0.3, 0.9), RGB(0, 0, 0));
  EXPECT_EQ(DeviceColor::CmykPlain(1, 0, 0, 0), RGB(0, 255, 255));
}

// The formula follows "Quality"/"FullColorPathConversion", read at every call.
TEST(DeviceColor, CmykFormulaFollowsTheSetting) {
  const double c = 0.2, m = 0.5, y = 0.7, k = 0.1;
  DoubleVector v;
  Components(&v, {c, m, y, k});
  // Every call converts the same components into a fresh colour, so a changed result can only come
  // from the setting.
  auto convert = [&]() {
    DeviceColor color;
    EXPECT_EQ(color.SetFromComponents(v, kColorCmyk), -1);
    return color.ColorRef();
  };
  {
    // The first conversion expects the plain formula before the block sets a value. The later
    // writes to the same key stay inside this object's scope.
    SettingOverride missing(SectionQuality, KeyFullColorPathConversion);
    EXPECT_EQ(convert(), PlainByHand(c, m, y, k));
    struct Case {
      SettingValue value;
      COLORREF want;
    };
    // Boolean true acts as 1, and 1.6 rounds to 2 where truncation would give 1. The values 0 and
    // 3 select the plain formula.
    const Case cases[] = {
        {SettingValue::OfInteger(1), InkMatrixByHand(c, m, y, k)},
        {SettingValue::OfBoolean(true), InkMatrixByHand(c, m, y, k)},
        {SettingValue::OfInteger(2), ExponentialByHand(c, m, y, k)},
        {SettingValue::OfReal(1.6), ExponentialByHand(c, m, y, k)},
        {SettingValue::OfInteger(3), PlainByHand(c, m, y, k)},
        {SettingValue::OfInteger(0), PlainByHand(c, m, y, k)},
    };
    for (const Case& k2 : cases) {
      GlobalSettings.Set(SectionQuality, KeyFullColorPathConversion, k2.value);
      EXPECT_EQ(convert(), k2.want);
    }
  }
  // The three formulas really differ for this colour.
  EXPECT_NE(PlainByHand(c, m, y, k), InkMatrixByHand(c, m, y, k));
  EXPECT_NE(PlainByHand(c, m, y, k), ExponentialByHand(c, m, y, k));
}

TEST(DeviceColor, ToComponents) {
  DeviceColor white;
  DoubleVector out;
  // The same output vector serves every call, so the single grey component after four CMYK ones
  // shows that old contents are replaced.
  EXPECT_EQ(white.ToComponents(out, kColorCmyk), -1);
  EXPECT_EQ(ToVector(out), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(white.ToComponents(out, kColorGrey), -1);
  ASSERT_EQ(out.Count(), 1);
  EXPECT_NEAR(out[0], 1.0, 1e-12);
  DeviceColor c(RGB(255, 0, 51));
  EXPECT_EQ(c.ToComponents(out, kColorRgb255), -1);
  EXPECT_EQ(ToVector(out), (std::vector<double>{255, 0, 51}));
  EXPECT_EQ(c.ToComponents(out, kColorRgb), -1);
  // The expected value multiplies by the reciprocal because the comparison is exact, and 51 / 255
  // may differ in the last bit.
  EXPECT_EQ(ToVector(out), (std::vector<double>{1.0, 0.0, 51 * (1.0 / 255)}));
  // An unknown kind returns 0 and also empties the output, so values from the previous call do not
  // linger.
  for (int kind : {3, 5, 9, -2}) {
    EXPECT_EQ(c.ToComponents(out, kind), 0);
    EXPECT_EQ(out.Count(), 0);
  }
}

TEST(DeviceColor, BytesAndReferences) {
  DeviceColor c;
  // Here only the low byte of each argument is kept, unlike the clamping of components: 0x1FF
  // becomes 0xFF and 0x100 becomes 0. A COLORREF holds red in its lowest byte, hence 0x007F00FF.
  EXPECT_EQ(c.SetRGB(0x1FF, 0x100, 0x7F), -1);
  EXPECT_EQ(c.ColorRef(), 0x007F00FFu);
  BYTE r, g, b;
  EXPECT_EQ(c.GetRGB(r, g, b), -1);
  EXPECT_EQ(r, 0xFF);
  EXPECT_EQ(g, 0x00);
  EXPECT_EQ(b, 0x7F);
  EXPECT_EQ(c.SetColorRef(RGB(9, 8, 7)), -1);
  COLORREF ref = 0;
  EXPECT_EQ(c.GetColorRef(ref), -1);
  EXPECT_EQ(ref, RGB(9, 8, 7));
  // The caller owns the clone and must delete it.
  DeviceColor* copy = c.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ColorRef(), RGB(9, 8, 7));
  delete copy;
}

}  // namespace
