/*
 * Holds one colour as a packed COLORREF, red in the low byte, and converts it from and to
 * component lists. Setting from components settles the kind, checks the count, then clamps,
 * converts and packs; CMYK takes one of three formulas, chosen by the device setting at that
 * moment. Only the packed result is kept, so a later change of the setting does not recolour
 * existing objects, and reading components back starts from 8-bit RGB, not from the values first
 * given.
 */
#include "device/device_color.h"

#include "device/device_settings.h"
#include "foundation/maths.h"

namespace {

// Rounds half away from zero.
int Round(double v) { return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5); }

// Components are clamped to their range: a value outside it (or NaN) must not
// wrap into an unrelated colour.
double Clamp01(double v) {
  if (!(v > 0)) return 0;  // also NaN
  return v < 1 ? v : 1;
}

int Channel01(double v) { return Round(Clamp01(v) * 255.0); }

// Keeps the low 8 bits of each channel, so 256 packs as 0; saturation has to happen before the
// call. Red 255, green 128, blue 0 gives 0x0080FF.
COLORREF Pack(int r, int g, int b) {
  return static_cast<COLORREF>(r & 0xFF) | (static_cast<COLORREF>(g & 0xFF) << 8) |
         (static_cast<COLORREF>(b & 0xFF) << 16);
}

// Components needed by each kind (index = kind); 0 = not supported.
constexpr int kComponentsOfKind[5] = {3, 1, 3, 0, 4};

}  // namespace

DeviceColorBase::~DeviceColorBase() = default;
DeviceColor::~DeviceColor() = default;

DeviceColor* DeviceColor::Clone() const { return new DeviceColor(color_); }

// Ink and black are both subtracted from full light: c = 0.25 and k = 0.25 leave 0.5 * 255 =
// 127.5, rounded to 128. Where they add up to more than 1 the channel stops at 0.
COLORREF DeviceColor::CmykPlain(double c, double m, double y, double k) {
  auto channel = [k](double ink) {
    double v = ((1.0 - ink) - k) * 255.0;
    return v < 0 ? 0 : Round(v);
  };
  return Pack(channel(c), channel(m), channel(y));
}

COLORREF DeviceColor::CmykInkMatrix(double c, double m, double y, double k) {
  // Black is folded into each ink first, so c = 0.5 with k = 0.5 acts as 0.75. The rows below then
  // give the light each channel absorbs: pure cyan yields 1.09, 0.49 and 0.25, hence red 0, green
  // 130, blue 191.
  const double uc = c * (1 - k) + k;
  const double um = m * (1 - k) + k;
  const double uy = y * (1 - k) + k;
  const double ar = 1.09 * uc + 0.14 * um + 0.16 * uy;
  const double ag = 0.49 * uc + 0.87 * um + 0.21 * uy;
  const double ab = 0.25 * uc + 0.65 * um + 0.76 * uy;
  auto channel = [](double absorbed) {
    double a = absorbed < 0 ? 0 : (absorbed > 1 ? 1 : absorbed);
    return 255 - Round(a * 255);
  };
  return Pack(channel(ar), channel(ag), channel(ab));
}

COLORREF DeviceColor::CmykExponential(double c, double m, double y, double k) {
  static const double kTransmission[9] = {-5.38, -0.48, -0.98,   // e0
                                          -3.71, -2.94, -0.58,   // e1
                                          -0.70, -3.29, -4.50};  // e2
  static const double kLinear[9] = {0.90,  0.26,  -0.16,         // red
                                    -0.75, 1.71,  0.04,          // green
                                    0.04,  -0.07, 1.03};         // blue
  // Each e is a power of two that falls as ink grows. Without ink all three are 1, and as every
  // row of kLinear sums to 1, the result is exactly white.
  const double u[3] = {c * (1 - k) + k, m * (1 - k) + k, y * (1 - k) + k};
  double e[3];
  for (int i = 0; i < 3; ++i) {
    e[i] = Pow(2.0, kTransmission[3 * i] * u[0] + kTransmission[3 * i + 1] * u[1] +
                        kTransmission[3 * i + 2] * u[2]);
  }
  int ch[3];
  for (int i = 0; i < 3; ++i) {
    double l = kLinear[3 * i] * e[0] + kLinear[3 * i + 1] * e[1] + kLinear[3 * i + 2] * e[2];
    // The two branches nearly meet at 0.02, both giving about 0.09. Negative values, possible
    // through the negative weights, take the linear branch and are clamped to 0 below.
    double v = l < 0.02 ? 4.5 * l : 1.1 * Pow(l, 0.45) - 0.1;
    if (!(v == v)) v = 0;  // a negative linear value has no power
    v = v > 1 ? 1 : (v < 0 ? 0 : v);
    ch[i] = Round(v * 255);
  }
  return Pack(ch[0], ch[1], ch[2]);
}

int DeviceColor::SetFromComponents(const DoubleVector& components, int kind) {
  const double* c = components.Items();
  const int count = components.Count();
  if (c == nullptr) return 0;
  // Three components without a stated kind are read as 0 to 1; the 0 to 255 form has to be asked
  // for by its kind.
  if (kind == kColorByCount) {
    switch (count) {
      case 1:
        kind = kColorGrey;
        break;
      case 3:
        kind = kColorRgb;
        break;
      case 4:
        kind = kColorCmyk;
        break;
      default:
        return 0;
    }
  }
  // Every refusal comes before color_ is written, so a failed call keeps the old colour. Surplus
  // components are ignored.
  if (kind < 0 || kind > 4 || kComponentsOfKind[kind] == 0) return 0;
  // Reading past the components given would read stale memory.
  if (count < kComponentsOfKind[kind]) return 0;
  switch (kind) {
    case kColorRgb255: {
      int v[3];
      for (int i = 0; i < 3; ++i) {
        double x = c[i];
        // Fractions are cut off, not rounded: 127.9 becomes 127. NaN fails the first test and
        // gives 0, so the cast only sees values between 0 and 255.
        v[i] = !(x > 0) ? 0 : (x >= 255 ? 255 : static_cast<int>(x));
      }
      color_ = Pack(v[0], v[1], v[2]);
      break;
    }
    case kColorGrey: {
      int g = Channel01(c[0]);
      color_ = Pack(g, g, g);
      break;
    }
    case kColorRgb:
      color_ = Pack(Channel01(c[0]), Channel01(c[1]), Channel01(c[2]));
      break;
    case kColorCmyk: {
      // The conversions expect inputs from 0 to 1; CmykPlain, for one, tests only its lower bound.
      const double cy = Clamp01(c[0]), mg = Clamp01(c[1]), ye = Clamp01(c[2]), k = Clamp01(c[3]);
      switch (CmykConversionSetting()) {
        case 1:
          color_ = CmykInkMatrix(cy, mg, ye, k);
          break;
        case 2:
          color_ = CmykExponential(cy, mg, ye, k);
          break;
        default:
          color_ = CmykPlain(cy, mg, ye, k);
          break;
      }
      break;
    }
  }
  return -1;
}

int DeviceColor::SetRGB(int red, int green, int blue) {
  color_ = Pack(red, green, blue);
  return -1;
}

int DeviceColor::SetColorRef(COLORREF color) {
  color_ = color;
  return -1;
}

int DeviceColor::ToComponents(DoubleVector& out, int kind) const {
  if (out.Items() == nullptr) return 0;
  // Clearing comes before the kind is examined, so an unsupported kind answers 0 and leaves the
  // list empty.
  out.Clear();
  const double r = color_ & 0xFF;
  const double g = (color_ >> 8) & 0xFF;
  const double b = (color_ >> 16) & 0xFF;
  const double inv = 1.0 / 255.0;
  switch (kind) {
    case kColorRgb255:
      out.Push(r);
      out.Push(g);
      out.Push(b);
      return -1;
    case kColorGrey:
      // Grey is the plain mean of the channels scaled to 0 to 1, with no weighting for brightness:
      // pure red gives about 0.333.
      out.Push((r + g + b) * 0.3333333333333333 * 0.00392156862745098);
      return -1;
    case kColorRgb:
      out.Push(r * inv);
      out.Push(g * inv);
      out.Push(b * inv);
      return -1;
    case kColorCmyk:
      // Black is always given as 0, the inks carrying all the darkness. Pure red gives 0, 1, 1, 0,
      // which CmykPlain turns back into pure red; the other two conversions generally do not
      // return the same colour.
      out.Push(1.0 - r * inv);
      out.Push(1.0 - g * inv);
      out.Push(1.0 - b * inv);
      out.Push(0.0);
      return -1;
    default:
      return 0;
  }
}

int DeviceColor::GetRGB(BYTE& red, BYTE& green, BYTE& blue) const {
  red = static_cast<BYTE>(color_ & 0xFF);
  green = static_cast<BYTE>((color_ >> 8) & 0xFF);
  blue = static_cast<BYTE>((color_ >> 16) & 0xFF);
  return -1;
}

int DeviceColor::GetColorRef(COLORREF& out) const {
  out = color_;
  return -1;
}
