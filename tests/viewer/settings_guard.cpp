/*
 * Holds one override for each engine setting in a fixed table, from the guard's construction to
 * its destruction. The guard puts back only what the table names, so a key that the presets or the
 * start-up newly write needs a row here, or its value stays in the store for the next test.
 */
#include "tests/viewer/settings_guard.h"

#include "foundation/setting_names.h"

namespace viewertest {

SettingsGuard::SettingsGuard() {
  const struct {
    const String& section;
    const String& key;
  } keys[] = {
      {SectionFontSystem, KeyCalculateTTExactWidth},
      {SectionFontSystem, KeyUseTTCache},
      {SectionFontSystem, KeyUseOwnT1},
      {SectionFontSystem, KeyUseEmbeddedT1},
      {SectionFontSystem, KeyAASize},
      {SectionFontSystem, KeyAAType},
      {SectionFontSystem, KeySubstTTWithT1},
      {SectionFontSystem, KeyCacheGlyphs},
      {SectionFontSystem, KeyCacheEdges},
      {SectionFontSystem, KeyCurveThreshold},
      {SectionFontSystem, KeyDirToPlaceEmbeddedTT},
      {SectionQuality, KeyImageShowMode},
      {SectionQuality, KeyImageRotationMode},
      {SectionQuality, KeyImageStretchMode},
      {SectionQuality, KeyGDCClipMode},
      {SectionQuality, KeyFullColorImageConversion},
      {SectionQuality, KeyFullColorPathConversion},
      {SectionQuality, KeyImageSizeLimit},
      {SectionQuality, KeyGDCOptimMode},
      {SectionQuality, KeyDeviceBitsPerPixel},
      {SectionSystem, KeyMemDCCopyDivider},
      {SectionSystem, KeyFullApplicationRunName},
      {SectionInterface, KeyProgressIndicator},
      {SectionInterface, KeyFlashLed},
      {SectionFunctionality, KeyEnableSearch},
  };
  // Held by pointer, so an override stays at its address while the vector grows. The table's order
  // is the order of taking, which the destructor reverses.
  for (const auto& k : keys) overrides_.push_back(std::make_unique<SettingOverride>(k.section, k.key));
}

// Put back in the reverse order of taking.
SettingsGuard::~SettingsGuard() {
  while (!overrides_.empty()) overrides_.pop_back();
}

}  // namespace viewertest
