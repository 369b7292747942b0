// Helpers of the pixel-map and image tests: settings overridden for one scope,
// region clipping on the page device, and a tiny xorshift generator for
// reproducible test pictures.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "device/gdc.h"
#include "device/path.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

// Overrides one setting while it lives (the key missing when no value given).
class ScopedSetting {
 public:
  ScopedSetting(const String& section, const String& key) : override_(section, key) {}
  ScopedSetting(const String& section, const String& key, const SettingValue& value)
      : override_(section, key, value) {}
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  SettingOverride override_;
};

// Page devices made while an instance lives turn clipping paths into regions.
class RegionClipping {
 public:
  RegionClipping()
      : mode_(SectionQuality, KeyGDCClipMode, SettingValue::OfInteger(1)),
        optim_(SectionQuality, KeyGDCOptimMode, SettingValue::OfInteger(1)) {}

 private:
  ScopedSetting mode_;
  ScopedSetting optim_;
};

// Clips the device to a polygon.
inline int ClipToPolygon(GDC& dc, const std::vector<std::pair<int, int>>& pts) {
  Path* p = dc.NewPath();
  p->MoveTo(Point(pts[0].first, pts[0].second));
  for (size_t i = 1; i < pts.size(); ++i) p->LineTo(Point(pts[i].first, pts[i].second));
  p->ClosePath();
  int r = dc.ClipPath(*p, 1);
  delete p;
  return r;
}

class XorShift {
 public:
  explicit XorShift(std::uint32_t seed) : state_(seed ? seed : 1) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
  std::vector<std::uint8_t> Bytes(size_t n) {
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(Next() >> 24);
    return v;
  }

 private:
  std::uint32_t state_;
};
