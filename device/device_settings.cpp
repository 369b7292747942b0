#include "device/device_settings.h"

// Until the settings store is part of the build every setting reads as missing.
int CmykConversionSetting() { return 0; }
int ClipModeSetting() { return 0; }
int OptimModeSetting() { return 0; }
