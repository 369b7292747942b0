// The font subsystem's vocabulary: engine names, source kinds, encoding names
// and the style and weight words found in font names. Constant Strings with
// their hash computed once. The "FontSystem" setting keys are the settings
// store's own constants (foundation/setting_names.h).
#pragma once

#include <cstdint>

#include "foundation/string.h"

// Engines.
extern const String kFontEngineTrueType;  // "TrueType": TrueType through the platform
extern const String kFontEngineType1;     // "Type1": Type 1, CFF and compact outlines
extern const String kFontEngineType3;     // "Type3": registered by the page content
// "blah": no engine; fonts of the types without one are found by the fallback
extern const String kFontEngineNone;

// Source kinds of font requests.
extern const String kFontSourceStandard;  // "Standard": by name, alternatives split by ';'
extern const String kFontSourcePdf;       // "PDF": from PDF font dictionaries
extern const String kFontSourcePlain;     // "Plain": the description is the request
extern const String kFontSourceGui;       // "GUI": the window toolkit's descriptions

// Built-in encodings. The standard one is "StandartEncoding" everywhere inside
// the system (requests, table lookup, the renderers' default); only the PDF
// name that selects it is /StandardEncoding.
extern const String kEncodingStandard;  // "StandartEncoding"
extern const String kEncodingMacRoman;  // "MacRomanEncoding"
extern const String kEncodingWinAnsi;   // "WinAnsiEncoding"
extern const String kEncodingPdfDoc;    // "PDFDocEncoding"

// Style words.
extern const String kStyleItalic;     // "italic"
extern const String kStyleOblique;    // "oblique"
extern const String kStyleUnderline;  // "underline"
extern const String kStyleStrikeout;  // "strikeout"
extern const String kStyleSerif;      // "serif"
extern const String kStyleMonospace;  // "monospace"

// Weight words.
extern const String kWeightThin;        // "thin"
extern const String kWeightExtraLight;  // "extralight"
extern const String kWeightUltraLight;  // "ultralight"
extern const String kWeightLight;       // "light"
extern const String kWeightMedium;      // "medium"
extern const String kWeightSemiBold;    // "semibold"
extern const String kWeightDemiBold;    // "demibold"
extern const String kWeightBold;        // "bold"
extern const String kWeightExtraBold;   // "extrabold"
extern const String kWeightUltraBold;   // "ultrabold"
extern const String kWeightHeavy;       // "heavy"
extern const String kWeightBlack;       // "black"

// Tests on a font name or description: case-sensitive substring searches (the
// requests hold lower-case names). True answers are -1.
//
// The weight: the first of these that the name contains decides, in this
// order, because one word can hold another ("extralight" holds "light",
// "semibold" holds "bold"): "thin" 100; "extralight" or "ultralight" 200;
// "light" 300; "medium" 500; "semibold" or "demibold" 600; "extrabold" or
// "ultrabold" 800; "heavy" or "black" 900; "bold" 700; none of them 400.
int FontNameWeight(const String& name);
int FontNameIsItalic(const String& name);  // "italic" or "oblique"
int FontNameIsUnderline(const String& name);
int FontNameIsStrikeOut(const String& name);
int FontNameIsSerif(const String& name);  // also true for "sans-serif"
int FontNameIsMonospace(const String& name);
