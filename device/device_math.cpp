/*
 * Rounds doubles to integers, settling NaN and both range ends before the cast, since converting
 * an out-of-range double to int is undefined.
 */
#include "device/device_math.h"

int RoundClamped(double v, int lo, int hi) {
  if (v != v) return lo <= 0 && 0 <= hi ? 0 : lo;  // NaN
  if (v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  double r = v > 0 ? v + 0.5 : v - 0.5;
  int i = static_cast<int>(r);  // truncates toward zero
  return i < lo ? lo : (i > hi ? hi : i);
}

int RoundToDevice(double v) { return RoundClamped(v, -kDeviceCoordLimit, kDeviceCoordLimit); }
