// Integer helpers of the drawing devices: the safe coordinate range, rounding of
// doubles to device pixels and the exact integer divisions the scan converters
// need.
#pragma once

#include <cstdint>

// Every device coordinate is kept within +-kDeviceCoordLimit. No real surface
// comes near it, and it leaves enough headroom that the sums, differences and
// products of the line, curve and region arithmetic fit their integer types.
constexpr int kDeviceCoordLimit = 1 << 24;

// Clamps a wide value into the safe coordinate range.
constexpr int ClampDeviceCoord(std::int64_t v) {
  return v < -kDeviceCoordLimit  ? -kDeviceCoordLimit
         : v > kDeviceCoordLimit ? kDeviceCoordLimit
                                 : static_cast<int>(v);
}

// A double to a device integer: rounded half away from zero (0.5 added to a
// positive value, subtracted otherwise, then truncated), clamped to the safe
// range. NaN gives 0, the infinities the range ends.
int RoundToDevice(double v);

// The same rounding within [lo, hi] instead of the coordinate range.
int RoundClamped(double v, int lo, int hi);

// Floor and ceiling of a / b for b > 0.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
constexpr std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

constexpr int Sign(std::int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
constexpr std::int64_t Abs64(std::int64_t v) { return v < 0 ? -v : v; }
