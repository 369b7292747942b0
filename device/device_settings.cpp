#include "device/device_settings.h"

#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

int CmykConversionSetting() {
  return GlobalSettings.GetNumber(SectionQuality, KeyFullColorPathConversion, 0);
}

int ClipModeSetting() { return GlobalSettings.GetNumber(SectionQuality, KeyGDCClipMode, 0); }

int OptimModeSetting() { return GlobalSettings.GetNumber(SectionQuality, KeyGDCOptimMode, 0); }
