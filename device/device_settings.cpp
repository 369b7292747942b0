/*
 * Reads device settings from the global store on each call and keeps no copy here. The numeric
 * readers pass 0 as the default; the others hand back the pointer the store answers, so a caller
 * can tell a missing key from a stored 0.
 */
#include "device/device_settings.h"

#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

int CmykConversionSetting() {
  return GlobalSettings.GetNumber(SectionQuality, KeyFullColorPathConversion, 0);
}

int ClipModeSetting() { return GlobalSettings.GetNumber(SectionQuality, KeyGDCClipMode, 0); }

int OptimModeSetting() { return GlobalSettings.GetNumber(SectionQuality, KeyGDCOptimMode, 0); }

const SettingValue* AntiAliasMethodSetting() {
  return GlobalSettings.Get(SectionFontSystem, KeyAAMethod);
}

const SettingValue* ImageRotationModeSetting() {
  return GlobalSettings.Get(SectionQuality, KeyImageRotationMode);
}

const SettingValue* ImageSizeLimitSetting() {
  return GlobalSettings.Get(SectionQuality, KeyImageSizeLimit);
}

int ImageCmykConversionSetting() {
  return GlobalSettings.GetNumber(SectionQuality, KeyFullColorImageConversion, 0);
}
