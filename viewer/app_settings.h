// The viewer's own choices: text values under the application's registry key,
// which survive between runs, and the option fields the document view keeps,
// from which the engine is driven through the settings store. Two choices are
// presets: display quality 0 (Draft) to 4 (Ultra) and memory usage 0 to 4,
// each of which writes a group of engine settings at once.
//
// Registry numbers are decimal text. A value that is empty, that is not a
// number (no digits, or other characters beside them) or whose number does
// not fit 32 bits counts as absent and its default applies; so does a
// "Quality" or "Memory Usage" outside 0 to 4, which no dialog chooses. The
// values written back are only ever those the program uses.
#pragma once

#include <cstdint>

#include "foundation/string.h"

class GApplication;

// Registry value names of the application.
extern const String kRegQuality;
extern const String kRegMemoryUsage;
extern const String kRegProgressIndicator;
extern const String kRegShowSplash;
extern const String kRegEnableSearch;
extern const String kRegIsGoto;
extern const String kRegDefaultPage;
extern const String kRegDefaultZoom;
extern const String kRegRecentFile;  // followed by the index 0 to 3
extern const String kRegFileNameFromCmdLine;

// The display-quality levels and memory positions.
constexpr int kQualityDraft = 0;
constexpr int kQualityLow = 1;
constexpr int kQualityNormal = 2;
constexpr int kQualityHigh = 3;
constexpr int kQualityUltra = 4;
constexpr int kDefaultMemoryPosition = 2;
// The last quality level and memory position; both start at 0.
constexpr int kPresetMost = 4;

// Reads a registry value as a decimal number: true and the number when the
// value is present, is a number (white space around it and a sign accepted,
// at least one digit, nothing else) and fits 32 bits; false otherwise (out
// untouched).
bool ReadRegistryNumber(GApplication& app, const String& name, std::int32_t* out);
// Writes the number as decimal text; 1 written, 0 not.
int WriteRegistryNumber(GApplication& app, const String& name, std::int64_t value);

// The curve threshold of a quality level and memory position: (740 - 40 x
// (m + 1) x (q - 1)) / 14 rounded half away from zero, computed without
// overflow for any inputs and held within the 32-bit range.
std::int32_t CurveThresholdFor(std::int32_t quality, std::int32_t memory);

// The engine settings of a display-quality level (nothing outside 0 to 4)
// on a display that shows `aaDepth` anti-aliasing levels, and of a memory
// position (outside 0 to 3: those of 4) with its curve threshold. The
// application's fields stay as they are.
constexpr int kFullAADepth = 8;
void WriteQualitySettings(std::int32_t level, int aaDepth);
void WriteMemorySettings(std::int32_t position, std::int32_t curveThreshold);

// The general-options record the General Options dialog fills: values and a
// changed flag (-1) per value.
struct GeneralOptionsRecord {
  std::int16_t progressChanged = 0;
  std::int16_t splashChanged = 0;
  std::int16_t gotoChanged = 0;
  std::int16_t findChanged = 0;
  std::int16_t showProgressIndicator = 0;
  std::int16_t showSplash = 0;
  std::int16_t popupGoto = 0;
  std::int16_t enableFind = 0;
  std::int16_t pageChanged = 0;
  std::int16_t zoomChanged = 0;
  std::int32_t defaultPage = 0;
  std::int32_t defaultZoom = 0;
};

// The record of the two preset dialogs.
struct PresetRecord {
  std::int16_t changed = 0;
  std::uint8_t position = 0;
};

// The option fields of the document view and what acts on them.
class ApplicationSettings {
 public:
  std::int32_t qualityLevel = 0;
  std::int32_t memoryLevel = 0;
  std::int16_t progressIndicatorOn = 0;
  std::int16_t showSplashOn = 0;
  std::int16_t enableSearchOn = 0;
  std::int16_t isGotoOn = 0;

  // Stores the level, held within 0 to 4, and writes its settings. The curve
  // threshold waits for the next memory preset.
  void ApplyQualityPreset(std::int32_t level);
  // Stores the position, held within 0 to 4, writes its settings and the
  // curve threshold, and has every loaded font read its settings again.
  void ApplyMemoryPreset(std::int32_t position);

  // "IsGoto" into isGotoOn (absent: 0).
  void ReadIsGoto(GApplication& app);
  // At the view's construction: "Quality", "Memory Usage", "Progress
  // Indicator", "Show Splash" and "Enable Search", applied in that order.
  void ReadAtStart(GApplication& app);
  // At the view's destruction: the five values read at the start.
  void WriteAtExit(GApplication& app) const;

  // General Options: the record as the dialog is to show it.
  void FillGeneralOptions(GApplication& app, GeneralOptionsRecord* record) const;
  // After OK: the changed values apply, "Default page", "Default zoom" and
  // "IsGoto" are written whatever changed. True when the page must be
  // rendered again (finding was switched on).
  bool ApplyGeneralOptions(GApplication& app, const GeneralOptionsRecord& record);
};

// The default page and zoom of a newly opened document with `pageCount`
// pages: "Default page" held within 1..pageCount (1 when absent); "Default
// zoom" x 0.01 held within 0.25..4.0, or -1.0 (keep the zoom) when absent,
// not above 0 or not a finite number.
void ReadOpenDefaults(GApplication& app, int pageCount, int* page, double* zoom);
