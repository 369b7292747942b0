#include "viewer/engine_start.h"

#include "content/page/engine.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/string.h"
#include "viewer/app_settings.h"

void ApplyViewerEngineDefaults() {
  // Display quality Normal on a display of more than 4 bits per pixel, and
  // memory usage 2.
  WriteQualitySettings(kQualityNormal, kFullAADepth);
  WriteMemorySettings(kDefaultMemoryPosition,
                      CurveThresholdFor(kQualityNormal, kDefaultMemoryPosition));
  // The application's defaults.
  SettingsStore& s = GlobalSettings;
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
