// The settings the graphics device reads from the global settings store, each
// at its point of use.
#pragma once

// "Quality"/"FullColorPathConversion": the CMYK formula of device colours
// (numeric reading, 0 when missing).
int CmykConversionSetting();
// "Quality"/"GDCClipMode" and "Quality"/"GDCOptimMode": whether clipping paths
// become regions (numeric readings, 0 when missing).
int ClipModeSetting();
int OptimModeSetting();

class SettingValue;

// "FontSystem"/"AAMethod": 0 draws coverage masks pixel by pixel; null when
// the key is missing (read at every draw).
const SettingValue* AntiAliasMethodSetting();
// "Quality"/"ImageRotationMode" and "Quality"/"ImageSizeLimit": how far image
// rotation is honoured; null when missing.
const SettingValue* ImageRotationModeSetting();
const SettingValue* ImageSizeLimitSetting();
// "Quality"/"FullColorImageConversion": the CMYK method of image pixels
// (numeric reading, 0 when missing).
int ImageCmykConversionSetting();
