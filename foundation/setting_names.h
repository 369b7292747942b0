// Names of the settings store's sections and keys, and of the interpreter
// states. Constant Strings over literals with their hash computed once; readers
// and writers pass these so that a lookup hashes nothing.
#pragma once

#include "foundation/string.h"

// Sections.
extern const String SectionFontSystem;
extern const String SectionQuality;
extern const String SectionInterface;
extern const String SectionFunctionality;
extern const String SectionMode;
extern const String SectionSystem;

// "FontSystem" keys.
extern const String KeyAAMethod;
extern const String KeyUseOwnT1;
extern const String KeyUseEmbeddedT1;
extern const String KeySubstTTWithT1;
extern const String KeyStrictTTSubst;
extern const String KeyCalculateTTExactWidth;
extern const String KeyUseTTCache;
extern const String KeyCacheGlyphs;
extern const String KeyCacheEdges;
extern const String KeyCurveThreshold;
extern const String KeyAASize;
extern const String KeyAAType;
extern const String KeyDirToPlaceEmbeddedTT;

// "Quality" keys.
extern const String KeyFullColorImageConversion;
extern const String KeyFullColorPathConversion;
extern const String KeyDeviceBitsPerPixel;
extern const String KeyImageShowMode;
extern const String KeyImageStretchMode;
extern const String KeyImageRotationMode;
extern const String KeyImageSizeLimit;
extern const String KeyGDCClipMode;
extern const String KeyGDCOptimMode;
extern const String KeyPerformTextReflowOnly;

// "Interface" keys.
extern const String KeyProgressIndicator;
extern const String KeyFlashLed;

// "Functionality" and "Mode" keys.
extern const String KeyEnableSearch;
extern const String KeyDrawAnnotBorders;

// "System" keys.
extern const String KeyFullApplicationRunName;
extern const String KeySwapFileName;
extern const String KeyMemDCCopyDivider;

// Key names that nothing reads.
extern const String KeyLogFont;
extern const String KeyCachePageFonts;

// Interpreter state names: the page content runs in "PageDesc".
extern const String StatePageDesc;
extern const String StateText;
extern const String StatePath;
extern const String StateInline;
extern const String StateEmpty;
extern const String StateTextExtraction;
