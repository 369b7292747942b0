/*
 * Thin wrappers over the standard maths functions, plus angle conversion, saturating
 * double-to-integer rounding and a byte-order helper.
 */
#include "foundation/maths.h"

#include <bit>
#include <cmath>

double Sqrt(double x) { return std::sqrt(x); }
double Pow(double x, double y) { return std::pow(x, y); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Cos(double x) { return std::cos(x); }
double Sin(double x) { return std::sin(x); }
double Log(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }

double DegToRad(double x) { return (Pi * x) * (1.0 / 180.0); }
double RadToDeg(double x) { return (x * 180.0) / Pi; }

double GammaBase() { return 1.43; }

std::int32_t TruncToInt(double x) {
  // Casting NaN or an out-of-range double is undefined behaviour, so these cases are settled
  // before the cast.
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(x);
}

std::int32_t CeilToInt(double x) {
  const std::int32_t t = TruncToInt(x);
  // Truncation already rounds negatives up; 2.1 truncates to 2, then becomes 3. INT32_MAX stays,
  // since adding 1 would overflow.
  return (x > 0 && double(t) < x && t != INT32_MAX) ? t + 1 : t;
}

std::int32_t FloorToInt(double x) {
  const std::int32_t t = TruncToInt(x);
  // Mirror case: -2.1 truncates to -2, then becomes -3.
  return (x < 0 && double(t) > x && t != INT32_MIN) ? t - 1 : t;
}

void LittleEndian32(std::uint32_t* value) {
  // The swap is its own inverse, so one call converts either way.
  if constexpr (std::endian::native == std::endian::big) {
    const std::uint32_t v = *value;
    *value = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  }
}
