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
