// The viewer's own settings: registry values with their defaults and range
// test, the display-quality and memory presets with every key they write,
// the curve threshold, and the General Options record applied.
#include "viewer/app_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "tests/viewer/settings_guard.h"

namespace {

String W(const char16_t* text) { return String(text, -1, 0); }

class AppSettingsTest : public tktest::ToolkitTest {
 protected:
  void Put(const char16_t* name, const char16_t* value) {
    ASSERT_EQ(App().WriteRegistryString(W(name), W(value)), 1);
  }
  std::u16string Read(const char16_t* name) {
    String out;
    App().ReadRegistryString(W(name), out);
    return std::u16string(out.Text(), out.CharCount());
  }
  static int Number(const String& section, const String& key) {
    const SettingValue* v = GlobalSettings.Get(section, key);
    return v == nullptr ? -999 : v->Number();
  }
  static bool Has(const String& section, const String& key) {
    return GlobalSettings.Get(section, key) != nullptr;
  }
  static int Flag(const String& section, const String& key) {
    const SettingValue* v = GlobalSettings.Get(section, key);
    return v == nullptr ? -999 : (v->Flag() ? 1 : 0);
  }

  viewertest::SettingsGuard guard_;
  ApplicationSettings settings_;
};

TEST_F(AppSettingsTest, NoRegistryGivesTheDefaults) {
  settings_.ReadIsGoto(App());
  settings_.ReadAtStart(App());
  EXPECT_EQ(settings_.qualityLevel, 2);
  EXPECT_EQ(settings_.memoryLevel, 2);
  EXPECT_NE(settings_.progressIndicatorOn, 0);
  EXPECT_NE(settings_.showSplashOn, 0);
  EXPECT_EQ(settings_.enableSearchOn, 0);
  EXPECT_EQ(settings_.isGotoOn, 0);
  EXPECT_EQ(Number(SectionFontSystem, KeyCurveThreshold), 44);
  EXPECT_EQ(Flag(SectionInterface, KeyProgressIndicator), 1);
  EXPECT_EQ(Flag(SectionFunctionality, KeyEnableSearch), 0);
}

// A quality level or memory position from 0 to 4 is taken; anything else
// (out of range, negative, no number, more than a number, beyond 32 bits)
// is a value no dialog chose: the default applies, and what is written back
// at the end is the value used.
TEST_F(AppSettingsTest, UsableValuesAreTakenAndOthersGiveTheDefault) {
  const struct {
    const char16_t* quality;
    const char16_t* memory;
    int qualityLevel;
    int memoryLevel;
    int threshold;
  } cases[] = {
      {u"4", u"0", 4, 0, 44},
      {u" +3", u"3", 3, 3, 30},
      {u"1", u"4", 1, 4, 53},
      {u"0 ", u"1", 0, 1, 59},
      // Out of 0..4.
      {u"7", u"9", 2, 2, 44},
      {u"5", u"-1000", 2, 2, 44},
      {u"99", u"256", 2, 2, 44},
      {u"-1", u"-1", 2, 2, 44},
      // Not a number, or more than one.
      {u"abc", u"x", 2, 2, 44},
      {u"3abc", u"1.5", 2, 2, 44},
      {u"+", u"- 1", 2, 2, 44},
      // Beyond 32 bits.
      {u"99999999999", u"-99999999999", 2, 2, 44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testsupport::Utf8(c.quality) + " / " + testsupport::Utf8(c.memory));
    Put(u"Quality", c.quality);
    Put(u"Memory Usage", c.memory);
    ApplicationSettings s;
    s.ReadAtStart(App());
    EXPECT_EQ(s.qualityLevel, c.qualityLevel);
    EXPECT_EQ(s.memoryLevel, c.memoryLevel);
    EXPECT_EQ(Number(SectionFontSystem, KeyCurveThreshold), c.threshold);
    // The presets of the levels used, and the dialogs' positions the same.
    EXPECT_EQ(Number(SectionQuality, KeyImageRotationMode), c.qualityLevel);
    EXPECT_EQ(Number(SectionQuality, KeyImageSizeLimit), c.memoryLevel);
    s.WriteAtExit(App());
    EXPECT_EQ(Read(u"Quality"), std::u16string(1, static_cast<char16_t>(u'0' + c.qualityLevel)));
    EXPECT_EQ(Read(u"Memory Usage"),
              std::u16string(1, static_cast<char16_t>(u'0' + c.memoryLevel)));
  }
}

TEST_F(AppSettingsTest, FlagsTakeAnyNonZeroNumber) {
  const struct {
    const char16_t* value;
    int on;
  } cases[] = {{u"1", 1}, {u"0", 0}, {u"-5", 1}, {u" 0 ", 0}, {u"x", -1}, {u"1x", -1}, {u"", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testsupport::Utf8(c.value));
    Put(u"Progress Indicator", c.value);
    Put(u"Show Splash", c.value);
    Put(u"Enable Search", c.value);
    Put(u"IsGoto", c.value);
    ApplicationSettings s;
    s.ReadIsGoto(App());
    s.ReadAtStart(App());
    // Absent, or no number: indicator and splash on, search and IsGoto off.
    EXPECT_EQ(s.progressIndicatorOn != 0, c.on != 0);
    EXPECT_EQ(s.showSplashOn != 0, c.on != 0);
    EXPECT_EQ(s.enableSearchOn != 0, c.on == 1);
    EXPECT_EQ(s.isGotoOn != 0, c.on == 1);
    EXPECT_EQ(Flag(SectionInterface, KeyProgressIndicator), c.on != 0 ? 1 : 0);
    EXPECT_EQ(Flag(SectionFunctionality, KeyEnableSearch), c.on == 1 ? 1 : 0);
  }
}

TEST_F(AppSettingsTest, CurveThresholdTable) {
  const int expected[5][5] = {{56, 59, 61, 64, 67},
                              {53, 53, 53, 53, 53},
                              {50, 47, 44, 41, 39},
                              {47, 41, 36, 30, 24},
                              {44, 36, 27, 19, 10}};
  for (int q = 0; q < 5; ++q)
    for (int m = 0; m < 5; ++m) EXPECT_EQ(CurveThresholdFor(q, m), expected[q][m]) << q << m;
  // Memory 9: (740 - 400 x (q - 1)) / 14.
  EXPECT_EQ(CurveThresholdFor(2, 9), 24);
  EXPECT_EQ(CurveThresholdFor(4, 9), -33);
  // Huge positions neither overflow nor wrap: the threshold is held at the
  // 32-bit limits with the sign the formula gives.
  EXPECT_EQ(CurveThresholdFor(4, 2147483647), -2147483647 - 1);
  EXPECT_EQ(CurveThresholdFor(0, 2147483647), 2147483647);
  EXPECT_EQ(CurveThresholdFor(-2147483647 - 1, 2147483647), 2147483647);
  EXPECT_EQ(CurveThresholdFor(1, -2147483647 - 1), 53);
}

TEST_F(AppSettingsTest, HugeMemoryUsageFromTheRegistry) {
  // The largest 32-bit number is no position: the default's threshold and
  // settings, not a threshold at the 32-bit limit.
  Put(u"Quality", u"4");
  Put(u"Memory Usage", u"2147483647");
  ApplicationSettings s;
  s.ReadAtStart(App());
  EXPECT_EQ(s.memoryLevel, 2);
  EXPECT_EQ(Number(SectionFontSystem, KeyCurveThreshold), 27);
  EXPECT_EQ(Number(SectionSystem, KeyMemDCCopyDivider), 4);
}

TEST_F(AppSettingsTest, QualityPresetTable) {
  // Keys in the order of the columns below.
  const String* keys[] = {&KeyCalculateTTExactWidth, &KeyUseTTCache,  &KeyUseOwnT1,
                          &KeyUseEmbeddedT1,         &KeySubstTTWithT1};
  const int flags[5][5] = {{0, 0, 0, 0, 0},
                           {0, 1, 0, 0, 0},
                           {1, 1, 0, 1, 0},
                           {1, 1, 1, 1, 0},
                           {1, 1, 1, 1, 1}};
  const String* qualityKeys[] = {&KeyImageShowMode, &KeyImageRotationMode,
                                 &KeyImageStretchMode, &KeyGDCClipMode,
                                 &KeyFullColorImageConversion, &KeyFullColorPathConversion};
  const int numbers[5][6] = {{1, 0, 0, 0, 0, 0},
                             {2, 1, 0, 0, 0, 1},
                             {2, 2, 1, 1, 0, 2},
                             {2, 3, 1, 1, 1, 2},
                             {2, 4, 1, 1, 2, 2}};
  const int aaType[5] = {-999, 1, 1, 1, 2};
  // AASize by the display depth: missing (8), 16 bits (8), 4 bits (2).
  struct Depth {
    int bits;  // 0: no value
    int aaSize[5];
  } depths[] = {{0, {-999, 2, 4, 4, 8}}, {16, {-999, 2, 4, 4, 8}}, {4, {-999, 2, 2, 2, 2}}};
  for (const Depth& d : depths) {
    if (d.bits != 0)
      GlobalSettings.SetInteger(SectionQuality, KeyDeviceBitsPerPixel, d.bits);
    else
      GlobalSettings.Clear(SectionQuality, KeyDeviceBitsPerPixel);
    for (int level = 0; level < 5; ++level) {
      SCOPED_TRACE("depth " + std::to_string(d.bits) + " level " + std::to_string(level));
      GlobalSettings.Clear(SectionFontSystem, KeyAASize);
      GlobalSettings.Clear(SectionFontSystem, KeyAAType);
      ApplicationSettings s;
      s.ApplyQualityPreset(level);
      EXPECT_EQ(s.qualityLevel, level);
      for (int k = 0; k < 5; ++k) EXPECT_EQ(Flag(SectionFontSystem, *keys[k]), flags[level][k]);
      for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Number(SectionQuality, *qualityKeys[k]), numbers[level][k]);
      EXPECT_EQ(Number(SectionFontSystem, KeyAASize), d.aaSize[level]);
      EXPECT_EQ(Number(SectionFontSystem, KeyAAType), aaType[level]);
    }
  }
}

TEST_F(AppSettingsTest, DraftKeepsAntiAliasingAndLevelsAreHeldInRange) {
  GlobalSettings.SetInteger(SectionFontSystem, KeyAASize, 7);
  GlobalSettings.SetInteger(SectionFontSystem, KeyAAType, 3);
  settings_.ApplyQualityPreset(0);
  EXPECT_EQ(Number(SectionFontSystem, KeyAASize), 7);
  EXPECT_EQ(Number(SectionFontSystem, KeyAAType), 3);

  // A level below 0 is Draft, one above 4 Ultra, each with its settings.
  const struct {
    int level;
    int held;
  } cases[] = {{-1, 0}, {-2147483647 - 1, 0}, {5, 4}, {7, 4}, {2147483647, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    GlobalSettings.Clear(SectionQuality, KeyImageRotationMode);
    settings_.qualityLevel = 3;
    settings_.ApplyQualityPreset(c.level);
    EXPECT_EQ(settings_.qualityLevel, c.held);
    EXPECT_EQ(Number(SectionQuality, KeyImageRotationMode), c.held);
  }
}

TEST_F(AppSettingsTest, MemoryPresetTable) {
  // Positions outside 0..4 are held at the nearer end: the dialog, the
  // engine and the curve threshold then agree on one position.
  const struct {
    int position;
    int held;
    int glyphs, edges, sizeLimit, optim, divider;
  } cases[] = {{0, 0, 0, 0, 0, 0, 16}, {1, 1, 0, 1, 1, 0, 8}, {2, 2, 1, 1, 2, 0, 4},
               {3, 3, 1, 1, 3, 1, 3},  {4, 4, 1, 1, 4, 1, 2}, {9, 4, 1, 1, 4, 1, 2},
               {256, 4, 1, 1, 4, 1, 2}, {-1, 0, 0, 0, 0, 0, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    settings_.qualityLevel = 2;
    settings_.ApplyMemoryPreset(c.position);
    EXPECT_EQ(settings_.memoryLevel, c.held);
    EXPECT_EQ(Number(SectionFontSystem, KeyCurveThreshold), CurveThresholdFor(2, c.held));
    EXPECT_EQ(Flag(SectionFontSystem, KeyCacheGlyphs), c.glyphs);
    EXPECT_EQ(Flag(SectionFontSystem, KeyCacheEdges), c.edges);
    EXPECT_EQ(Number(SectionQuality, KeyImageSizeLimit), c.sizeLimit);
    EXPECT_EQ(Number(SectionQuality, KeyGDCOptimMode), c.optim);
    EXPECT_EQ(Number(SectionSystem, KeyMemDCCopyDivider), c.divider);
  }
}

TEST_F(AppSettingsTest, ThresholdFollowsQualityOnlyThroughTheMemoryPreset) {
  settings_.ApplyQualityPreset(2);
  settings_.ApplyMemoryPreset(2);
  EXPECT_EQ(Number(SectionFontSystem, KeyCurveThreshold), 44);
  settings_.ApplyQualityPreset(4);
  EXPECT_EQ(Number(SectionFontSystem, KeyCurveThreshold), 44);
  settings_.ApplyMemoryPreset(2);
  EXPECT_EQ(Number(SectionFontSystem, KeyCurveThreshold), 27);
}

TEST_F(AppSettingsTest, WrittenAtExitAndReadBack) {
  settings_.qualityLevel = 3;
  settings_.memoryLevel = 1;
  settings_.progressIndicatorOn = 0;
  settings_.showSplashOn = -1;
  settings_.enableSearchOn = 1;
  settings_.WriteAtExit(App());
  EXPECT_EQ(Read(u"Quality"), u"3");
  EXPECT_EQ(Read(u"Memory Usage"), u"1");
  EXPECT_EQ(Read(u"Progress Indicator"), u"0");
  EXPECT_EQ(Read(u"Show Splash"), u"1");
  EXPECT_EQ(Read(u"Enable Search"), u"1");
  ApplicationSettings back;
  back.ReadAtStart(App());
  EXPECT_EQ(back.qualityLevel, 3);
  EXPECT_EQ(back.memoryLevel, 1);
  EXPECT_EQ(back.progressIndicatorOn, 0);
  EXPECT_NE(back.showSplashOn, 0);
  EXPECT_NE(back.enableSearchOn, 0);
}

TEST_F(AppSettingsTest, GeneralOptionsRecordAndItsApplication) {
  // Shown values: below 1 gives 1 and 100, IsGoto of 0 or less is off.
  Put(u"Default page", u"0");
  Put(u"Default zoom", u"-4");
  Put(u"IsGoto", u"-1");
  settings_.progressIndicatorOn = -1;
  settings_.showSplashOn = 0;
  settings_.enableSearchOn = 0;
  GeneralOptionsRecord r;
  settings_.FillGeneralOptions(App(), &r);
  EXPECT_EQ(r.defaultPage, 1);
  EXPECT_EQ(r.defaultZoom, 100);
  EXPECT_EQ(r.popupGoto, 0);
  EXPECT_NE(r.showProgressIndicator, 0);
  EXPECT_EQ(r.showSplash, 0);

  // Accepted unchanged: the three values are written all the same.
  EXPECT_FALSE(settings_.ApplyGeneralOptions(App(), r));
  EXPECT_EQ(Read(u"Default page"), u"1");
  EXPECT_EQ(Read(u"Default zoom"), u"100");
  EXPECT_EQ(Read(u"IsGoto"), u"0");

  // Find switched on asks for a new render; the box's checked state (-1)
  // is stored so that the next General Options shows it checked.
  r.enableFind = -1;
  r.findChanged = -1;
  r.popupGoto = -1;
  r.gotoChanged = -1;
  r.showProgressIndicator = 0;
  r.progressChanged = -1;
  EXPECT_TRUE(settings_.ApplyGeneralOptions(App(), r));
  EXPECT_NE(settings_.enableSearchOn, 0);
  EXPECT_EQ(settings_.progressIndicatorOn, 0);
  EXPECT_NE(settings_.isGotoOn, 0);
  EXPECT_EQ(Flag(SectionFunctionality, KeyEnableSearch), 1);
  EXPECT_EQ(Flag(SectionInterface, KeyProgressIndicator), 0);
  EXPECT_EQ(Read(u"IsGoto"), u"1");
  GeneralOptionsRecord again;
  settings_.FillGeneralOptions(App(), &again);
  EXPECT_NE(again.popupGoto, 0);
  // "Show Splash" and "Progress Indicator" wait for the view's end.
  EXPECT_EQ(Read(u"Progress Indicator"), u"");
}

TEST_F(AppSettingsTest, OpenDefaults) {
  const struct {
    const char16_t* page;  // null: absent
    const char16_t* zoom;
    int count;
    int expectedPage;
    double expectedZoom;
  } cases[] = {
      {nullptr, nullptr, 12, 1, -1.0}, {u"0", u"0", 12, 1, -1.0},
      {u"9999", u"10", 12, 12, 0.25}, {u"5", u"1000", 12, 5, 4.0},
      {u"3", u"150", 12, 3, 1.5},     {u"-3", u"-20", 12, 1, -1.0},
      {u"99999999999", u"nan", 12, 1, -1.0}, {u"2", u"1e999", 12, 2, -1.0},
      {u"4", u"150abc", 12, 4, -1.0},  {u"4x", u"150.5", 12, 1, -1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(&c - cases));
    if (c.page != nullptr) Put(u"Default page", c.page);
    if (c.zoom != nullptr) Put(u"Default zoom", c.zoom);
    int page = 0;
    double zoom = 0;
    ReadOpenDefaults(App(), c.count, &page, &zoom);
    EXPECT_EQ(page, c.expectedPage);
    EXPECT_DOUBLE_EQ(zoom, c.expectedZoom);
  }
}

}  // namespace
