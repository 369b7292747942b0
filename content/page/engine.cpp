/*
 * Brings up the process-wide engine once and gives defaults to settings that have no value.
 * StartEngine fills GlobalSettings first, then registers the font engines, and ends with the
 * set-up that page rendering shares. ApplyEngineDefaults walks one table and can be run on another
 * store by itself.
 */
#include "content/page/engine.h"

#include "content/page/page_renderer.h"
#include "fonts/manager/font_engines.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/string.h"

namespace {

// Set before the work starts and not cleared again, so a later call with another fonts directory
// changes nothing.
bool started = false;

struct Default {
  const String& section;
  const String& key;
  int kind;  // kSettingBoolean or kSettingInteger
  std::int32_t value;
};

// Display quality Normal on a display of more than 4 bits per pixel, memory
// usage 2, then the application's own.
const Default kDefaults[] = {
    {SectionFontSystem, KeyCalculateTTExactWidth, kSettingBoolean, 1},
    {SectionFontSystem, KeyUseTTCache, kSettingBoolean, 1},
    {SectionFontSystem, KeyUseOwnT1, kSettingBoolean, 0},
    {SectionFontSystem, KeyUseEmbeddedT1, kSettingBoolean, 1},
    {SectionFontSystem, KeyAASize, kSettingInteger, 4},
    {SectionFontSystem, KeyAAType, kSettingInteger, 1},
    {SectionFontSystem, KeySubstTTWithT1, kSettingBoolean, 0},
    {SectionQuality, KeyImageShowMode, kSettingInteger, 2},
    {SectionQuality, KeyImageRotationMode, kSettingInteger, 2},
    {SectionQuality, KeyImageStretchMode, kSettingInteger, 1},
    {SectionQuality, KeyGDCClipMode, kSettingInteger, 1},
    {SectionQuality, KeyFullColorImageConversion, kSettingInteger, 0},
    {SectionQuality, KeyFullColorPathConversion, kSettingInteger, 2},
    {SectionFontSystem, KeyCacheGlyphs, kSettingBoolean, 1},
    {SectionFontSystem, KeyCacheEdges, kSettingBoolean, 1},
    {SectionQuality, KeyImageSizeLimit, kSettingInteger, 2},
    {SectionQuality, KeyGDCOptimMode, kSettingInteger, 0},
    {SectionSystem, KeyMemDCCopyDivider, kSettingInteger, 4},
    {SectionFontSystem, KeyCurveThreshold, kSettingInteger, 44},
    {SectionInterface, KeyProgressIndicator, kSettingBoolean, 1},
    {SectionFunctionality, KeyEnableSearch, kSettingBoolean, 0},
};

}  // namespace

void ApplyEngineDefaults(SettingsStore& store) {
  for (const Default& d : kDefaults) {
    // Presence is tested, not the value: a stored KeyAASize of 0 stays 0, while a missing one
    // becomes 4.
    if (store.Get(d.section, d.key) != nullptr) continue;
    if (d.kind == kSettingBoolean) {
      store.SetBoolean(d.section, d.key, d.value != 0);
    } else {
      store.SetInteger(d.section, d.key, d.value);
    }
  }
}

int StartEngine(const String& fontsDirectory) {
  if (started) return 0;
  started = true;
  ApplyEngineDefaults(GlobalSettings);
  RegisterTrueTypeEngine();
  InitType1Engine(fontsDirectory);
  // Comes after both engines, which it expects to be registered. RenderPdfPage calls it too; its
  // own flag turns the repeat into a no-op.
  InitEngineOnce();
  return -1;
}
