/*
 * Translates a quality position and a memory position into engine settings, and carries them and a
 * few on/off choices between registry text, the fields of ApplicationSettings and GlobalSettings.
 * Registry numbers come in through ReadRegistryNumber, which fails on absent or malformed text, so
 * each caller supplies its own fallback. Quality has to be applied before memory, because the
 * curve threshold written with the memory settings is computed from both. Changes from the General
 * Options record reach the registry in two ways: default page, default zoom and IsGoto at once,
 * the splash, progress and search flags when WriteAtExit runs.
 */
#include "viewer/app_settings.h"

#include <cmath>
#include <limits>

#include "fonts/font_manager.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "toolkit/application.h"

// These strings are the keys of saved values: respell one and a value stored under the old
// spelling is no longer found, so the fallback applies. constinit has them ready before any
// dynamic initialisation runs.
constinit const String kRegQuality(String::kBorrow, u"Quality");
constinit const String kRegMemoryUsage(String::kBorrow, u"Memory Usage");
constinit const String kRegProgressIndicator(String::kBorrow, u"Progress Indicator");
constinit const String kRegShowSplash(String::kBorrow, u"Show Splash");
constinit const String kRegEnableSearch(String::kBorrow, u"Enable Search");
constinit const String kRegIsGoto(String::kBorrow, u"IsGoto");
constinit const String kRegDefaultPage(String::kBorrow, u"Default page");
constinit const String kRegDefaultZoom(String::kBorrow, u"Default zoom");
constinit const String kRegRecentFile(String::kBorrow, u"RecentFile");
constinit const String kRegFileNameFromCmdLine(String::kBorrow, u"FileNameFromCMDLine");

namespace {

bool IsBlank(char16_t c) { return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32; }

// The text as a decimal number: blanks around it and a sign allowed, digits
// and nothing else. False for a text without digits, with anything else in
// it, or whose number does not fit 32 bits: the program never wrote it, and
// taking it as 0 or as its first digits would act on a value nobody chose.
bool ParseDecimal(const String& text, std::int32_t* out) {
  const char16_t* p = text.Text();
  const char16_t* end = p + text.CharCount();
  while (p < end && IsBlank(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == u'+' || *p == u'-')) negative = *p++ == u'-';
  const char16_t* digits = p;
  std::int64_t value = 0;
  for (; p < end && *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + (*p - u'0');
    // Tested after every digit, so the 64-bit value cannot overflow however long the text is. The
    // extra 1 lets 2147483648 through, which is needed for "-2147483648" because the sign is
    // applied only after the loop.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
  }
  // A lone sign stops here, and so does "- 5": blanks may stand before the sign but not between it
  // and the digits.
  if (p == digits) return false;
  while (p < end && IsBlank(*p)) ++p;
  if (p != end) return false;
  if (negative) value = -value;
  // Refuses an unsigned or "+" 2147483648, which passed the looser limit in the loop.
  if (value > std::numeric_limits<std::int32_t>::max() ||
      value < std::numeric_limits<std::int32_t>::min())
    return false;
  *out = static_cast<std::int32_t>(value);
  return true;
}

// A preset position from the registry: the default when it is absent or
// outside 0..kPresetMost, which no dialog could have chosen.
std::int32_t ReadPosition(GApplication& app, const String& name, std::int32_t absent) {
  std::int32_t n = 0;
  if (!ReadRegistryNumber(app, name, &n) || n < 0 || n > kPresetMost) return absent;
  return n;
}

std::int32_t ClampPosition(std::int32_t n) {
  return n < 0 ? 0 : (n > kPresetMost ? kPresetMost : n);
}

// A present registry flag is on when its number is not 0.
std::int16_t ReadFlag(GApplication& app, const String& name, std::int16_t absent) {
  // The result is 1, 0 or the caller's own default, which may be -1. Both 1 and -1 mean on, so
  // test a flag against 0, not against 1.
  std::int32_t n = 0;
  if (!ReadRegistryNumber(app, name, &n)) return absent;
  return n != 0 ? 1 : 0;
}

void WriteFlag(GApplication& app, const String& name, std::int16_t on) {
  app.WriteRegistryString(name, String(on != 0 ? u"1" : u"0", -1, 1));
}

}  // namespace

// On failure *out keeps what the caller put there. An empty value counts as absent.
bool ReadRegistryNumber(GApplication& app, const String& name, std::int32_t* out) {
  String text;
  if (app.ReadRegistryString(name, text) == 0 || text.IsEmpty()) return false;
  return ParseDecimal(text, out);
}

// Saturates instead of wrapping: 3000000000 is stored as 2147483647, a number ParseDecimal can
// read back.
int WriteRegistryNumber(GApplication& app, const String& name, std::int64_t value) {
  String text;
  if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) value = std::numeric_limits<std::int32_t>::min();
  text.SetInt(static_cast<std::int32_t>(value));
  return app.WriteRegistryString(name, text);
}

// Computes (740 - 40 * (memory + 1) * (quality - 1)) / 14, rounded to the nearest integer with
// halves away from zero. Quality 2 with memory 2 gives 620 / 14 = 44.29, so 44; quality 4 with
// memory 4 gives 140 / 14 = 10. At quality 1 the memory term vanishes and the result is 53 for
// every position.
std::int32_t CurveThresholdFor(std::int32_t quality, std::int32_t memory) {
  // Wide enough for any two 32-bit inputs: exact (below 2^53) for every
  // quality level with any memory position, and never wrapping.
  const double numerator =
      740.0 - 40.0 * (static_cast<double>(memory) + 1.0) * (static_cast<double>(quality) - 1.0);
  const double t = numerator / 14.0;
  const double rounded = t > 0 ? std::floor(t + 0.5) : std::ceil(t - 0.5);
  if (rounded > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (rounded < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

void WriteQualitySettings(std::int32_t level, int aaDepth) {
  // The level indexes kRows directly, so the rows must stay in level order and a new level needs
  // its own row. A level outside the range writes nothing.
  if (level < kQualityDraft || level > kQualityUltra) return;
  struct Row {
    bool exactWidth, ttCache, ownT1, embeddedT1, substTT;
    int aaSizeCap, aaType;  // aaSizeCap 0: not written
    int imageShow, imageRotation, imageStretch, clip, fullColorImage, fullColorPath;
  };
  static constexpr Row kRows[] = {
      {false, false, false, false, false, 0, 0, 1, 0, 0, 0, 0, 0},
      {false, true, false, false, false, 2, 1, 2, 1, 0, 0, 0, 1},
      {true, true, false, true, false, 4, 1, 2, 2, 1, 1, 0, 2},
      {true, true, true, true, false, 4, 1, 2, 3, 1, 1, 1, 2},
      {true, true, true, true, true, 8, 2, 2, 4, 1, 1, 2, 2},
  };
  const Row& r = kRows[level];
  SettingsStore& s = GlobalSettings;
  s.SetBoolean(SectionFontSystem, KeyCalculateTTExactWidth, r.exactWidth);
  s.SetBoolean(SectionFontSystem, KeyUseTTCache, r.ttCache);
  s.SetBoolean(SectionFontSystem, KeyUseOwnT1, r.ownT1);
  s.SetBoolean(SectionFontSystem, KeyUseEmbeddedT1, r.embeddedT1);
  // The cap limits the display's depth: a depth of 2 under a cap of 4 writes 2. The first row has
  // no cap, so size and type keep whatever the store already holds.
  if (r.aaSizeCap != 0) {
    s.SetInteger(SectionFontSystem, KeyAASize, aaDepth < r.aaSizeCap ? aaDepth : r.aaSizeCap);
    s.SetInteger(SectionFontSystem, KeyAAType, r.aaType);
  }
  s.SetBoolean(SectionFontSystem, KeySubstTTWithT1, r.substTT);
  s.SetInteger(SectionQuality, KeyImageShowMode, r.imageShow);
  s.SetInteger(SectionQuality, KeyImageRotationMode, r.imageRotation);
  s.SetInteger(SectionQuality, KeyImageStretchMode, r.imageStretch);
  s.SetInteger(SectionQuality, KeyGDCClipMode, r.clip);
  s.SetInteger(SectionQuality, KeyFullColorImageConversion, r.fullColorImage);
  s.SetInteger(SectionQuality, KeyFullColorPathConversion, r.fullColorPath);
}

void WriteMemorySettings(std::int32_t position, std::int32_t curveThreshold) {
  struct Column {
    bool cacheGlyphs, cacheEdges;
    int imageSizeLimit, optimMode, copyDivider;
  };
  static constexpr Column kColumns[] = {
      {false, false, 0, 0, 16}, {false, true, 1, 0, 8}, {true, true, 2, 0, 4},
      {true, true, 3, 1, 3},    {true, true, 4, 1, 2},
  };
  // Any position outside 0..3, negative ones included, takes the last column.
  const Column& c = kColumns[position >= 0 && position <= 3 ? position : 4];
  SettingsStore& s = GlobalSettings;
  s.SetBoolean(SectionFontSystem, KeyCacheGlyphs, c.cacheGlyphs);
  s.SetBoolean(SectionFontSystem, KeyCacheEdges, c.cacheEdges);
  s.SetInteger(SectionQuality, KeyImageSizeLimit, c.imageSizeLimit);
  s.SetInteger(SectionQuality, KeyGDCOptimMode, c.optimMode);
  s.SetInteger(SectionSystem, KeyMemDCCopyDivider, c.copyDivider);
  s.SetInteger(SectionFontSystem, KeyCurveThreshold, curveThreshold);
}

void ApplicationSettings::ApplyQualityPreset(std::int32_t level) {
  // Anti-aliasing depth the display can show: 2 levels on displays of 4 bits
  // or fewer.
  int a = kFullAADepth;
  // Without a recorded bit depth the full depth is used; a boolean entry counts as a shallow
  // display. 4 bits give 2, 8 bits give kFullAADepth.
  if (const SettingValue* bits = GlobalSettings.Get(SectionQuality, KeyDeviceBitsPerPixel);
      bits != nullptr)
    a = bits->kind == kSettingBoolean ? 2 : (bits->Number() > 4 ? kFullAADepth : 2);
  // The curve threshold also depends on this level but is not rewritten here; ApplyMemoryPreset
  // must follow to refresh it and to reload the font manager.
  qualityLevel = ClampPosition(level);
  WriteQualitySettings(qualityLevel, a);
}

void ApplicationSettings::ApplyMemoryPreset(std::int32_t position) {
  // The dialog shows the position, the engine works by it and the threshold
  // is computed from it: one value for all three.
  memoryLevel = ClampPosition(position);
  // Must come before the reload, so that the font manager finds the new cache and threshold values
  // in the store.
  WriteMemorySettings(memoryLevel, CurveThresholdFor(qualityLevel, memoryLevel));
  GlobalFontManager.ReloadSettings();
}

void ApplicationSettings::ReadIsGoto(GApplication& app) { isGotoOn = ReadFlag(app, kRegIsGoto, 0); }

// With nothing saved, the progress indicator and the splash are on and search is off.
void ApplicationSettings::ReadAtStart(GApplication& app) {
  ApplyQualityPreset(ReadPosition(app, kRegQuality, kQualityNormal));
  ApplyMemoryPreset(ReadPosition(app, kRegMemoryUsage, kDefaultMemoryPosition));
  progressIndicatorOn = ReadFlag(app, kRegProgressIndicator, -1);
  GlobalSettings.SetBoolean(SectionInterface, KeyProgressIndicator, progressIndicatorOn != 0);
  showSplashOn = ReadFlag(app, kRegShowSplash, -1);
  enableSearchOn = ReadFlag(app, kRegEnableSearch, 0);
  GlobalSettings.SetBoolean(SectionFunctionality, KeyEnableSearch, enableSearchOn != 0);
}

// A flag held as -1 is saved as "1" and so comes back as 1 at the next start.
void ApplicationSettings::WriteAtExit(GApplication& app) const {
  WriteRegistryNumber(app, kRegQuality, qualityLevel);
  WriteRegistryNumber(app, kRegMemoryUsage, memoryLevel);
  WriteFlag(app, kRegProgressIndicator, progressIndicatorOn);
  WriteFlag(app, kRegShowSplash, showSplashOn);
  WriteFlag(app, kRegEnableSearch, enableSearchOn);
}

// Page, zoom and IsGoto are read afresh from the registry, with 1, 100 and off as fallbacks; the
// other three flags come from the fields, which may be newer than their saved values.
void ApplicationSettings::FillGeneralOptions(GApplication& app, GeneralOptionsRecord* record) const {
  *record = GeneralOptionsRecord();
  std::int32_t page = 0;
  if (!ReadRegistryNumber(app, kRegDefaultPage, &page) || page < 1) page = 1;
  std::int32_t zoom = 0;
  if (!ReadRegistryNumber(app, kRegDefaultZoom, &zoom) || zoom < 1) zoom = 100;
  std::int32_t popup = 0;
  if (!ReadRegistryNumber(app, kRegIsGoto, &popup) || popup <= 0) popup = 0;
  record->defaultPage = page;
  record->defaultZoom = zoom;
  record->popupGoto = static_cast<std::int16_t>(popup != 0 ? -1 : 0);
  record->showProgressIndicator = progressIndicatorOn;
  record->showSplash = showSplashOn;
  record->enableFind = enableSearchOn;
}

// Search, splash and progress are taken over only if their changed mark is set. The result is true
// only when search was marked changed and is now on; switching it off asks for no rerender.
bool ApplicationSettings::ApplyGeneralOptions(GApplication& app,
                                              const GeneralOptionsRecord& record) {
  bool rerender = false;
  if (record.findChanged != 0) {
    enableSearchOn = record.enableFind;
    GlobalSettings.SetBoolean(SectionFunctionality, KeyEnableSearch, enableSearchOn != 0);
    rerender = enableSearchOn != 0;
  }
  if (record.splashChanged != 0) showSplashOn = record.showSplash;
  if (record.progressChanged != 0) {
    progressIndicatorOn = record.showProgressIndicator;
    GlobalSettings.SetBoolean(SectionInterface, KeyProgressIndicator, progressIndicatorOn != 0);
  }
  WriteRegistryNumber(app, kRegDefaultPage, record.defaultPage);
  WriteRegistryNumber(app, kRegDefaultZoom, record.defaultZoom);
  // The box's state is -1 when checked; the value is written as 1, which
  // the next General Options shows checked again (values of 0 or less show
  // as off).
  WriteRegistryNumber(app, kRegIsGoto, record.popupGoto != 0 ? 1 : 0);
  isGotoOn = record.popupGoto != 0 ? -1 : 0;
  return rerender;
}

void ReadOpenDefaults(GApplication& app, int pageCount, int* page, double* zoom) {
  std::int32_t p = 1;
  if (!ReadRegistryNumber(app, kRegDefaultPage, &p)) p = 1;
  if (p < 1) p = 1;
  // Applied after the lower limit, so pageCount wins: a saved page 50 opens a 12-page document at
  // 12, and a count of 0 gives page 0.
  if (p > pageCount) p = pageCount;
  *page = p;
  *zoom = -1.0;
  // Written as a whole percentage; any other text ("150abc") was never
  // chosen here and gives no default zoom.
  std::int32_t percent = 0;
  if (!ReadRegistryNumber(app, kRegDefaultZoom, &percent) || percent <= 0) return;
  // Percentage to factor, held within 0.25..4.0: 150 gives 1.5, 10 gives 0.25 and 1000 gives 4.0.
  // The -1.0 set earlier stays as the mark for no default zoom.
  double z = percent * 0.01;
  if (z < 0.25) z = 0.25;
  if (z > 4.0) z = 4.0;
  *zoom = z;
}
