#include "viewer/engine_start.h"

#include "content/page/engine.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/string.h"

void ApplyViewerEngineDefaults() {
  SettingsStore& s = GlobalSettings;
  // Display quality Normal on a display of more than 4 bits per pixel.
  s.SetBoolean(SectionFontSystem, KeyCalculateTTExactWidth, true);
  s.SetBoolean(SectionFontSystem, KeyUseTTCache, true);
  s.SetBoolean(SectionFontSystem, KeyUseOwnT1, false);
  s.SetBoolean(SectionFontSystem, KeyUseEmbeddedT1, true);
  s.SetInteger(SectionFontSystem, KeyAASize, 4);
  s.SetInteger(SectionFontSystem, KeyAAType, 1);
  s.SetBoolean(SectionFontSystem, KeySubstTTWithT1, false);
  s.SetInteger(SectionQuality, KeyImageShowMode, 2);
  s.SetInteger(SectionQuality, KeyImageRotationMode, 2);
  s.SetInteger(SectionQuality, KeyImageStretchMode, 1);
  s.SetInteger(SectionQuality, KeyGDCClipMode, 1);
  s.SetInteger(SectionQuality, KeyFullColorImageConversion, 0);
  s.SetInteger(SectionQuality, KeyFullColorPathConversion, 2);
  // Memory usage 2.
  s.SetBoolean(SectionFontSystem, KeyCacheGlyphs, true);
  s.SetBoolean(SectionFontSystem, KeyCacheEdges, true);
  s.SetInteger(SectionQuality, KeyImageSizeLimit, 2);
  s.SetInteger(SectionQuality, KeyGDCOptimMode, 0);
  s.SetInteger(SectionSystem, KeyMemDCCopyDivider, 4);
  s.SetInteger(SectionFontSystem, KeyCurveThreshold, 44);
  // The application's defaults.
  s.SetBoolean(SectionInterface, KeyProgressIndicator, true);
  s.SetBoolean(SectionFunctionality, KeyEnableSearch, false);
}

int StartDocumentEngine(const String& fontsDirectory) {
  static bool started = false;
  if (started) return 0;
  started = true;
  StartEngine(fontsDirectory);
  ApplyViewerEngineDefaults();
  return -1;
}
