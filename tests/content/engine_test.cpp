// The engine's start-up defaults: given to keys without a value, never over
// a value the program or the user set first.
#include <gtest/gtest.h>

#include "content/page/engine.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

namespace {

TEST(EngineStart, DefaultsFillOnlyMissingKeys) {
  SettingsStore store;
  store.SetBoolean(SectionFontSystem, KeyUseOwnT1, true);
  store.SetText(SectionQuality, KeyImageShowMode, String(u"0", -1, 0));
  ApplyEngineDefaults(store);
  // Given before: kept, kind and all.
  EXPECT_TRUE(store.GetFlag(SectionFontSystem, KeyUseOwnT1, false));
  const SettingValue* shown = store.Get(SectionQuality, KeyImageShowMode);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->kind, kSettingText);
  // Missing: the viewer's Normal preset and the application's defaults.
  struct Case {
    const String& section;
    const String& key;
    std::int32_t value;
  };
  const Case cases[] = {
      {SectionFontSystem, KeyAASize, 4},           {SectionFontSystem, KeyAAType, 1},
      {SectionFontSystem, KeyUseEmbeddedT1, 1},    {SectionFontSystem, KeyCurveThreshold, 44},
      {SectionQuality, KeyGDCClipMode, 1},         {SectionQuality, KeyFullColorPathConversion, 2},
      {SectionInterface, KeyProgressIndicator, 1}, {SectionFunctionality, KeyEnableSearch, 0},
      {SectionSystem, KeyMemDCCopyDivider, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.GetNumber(c.section, c.key, -1), c.value);
  }
  // A second pass changes nothing.
  store.SetInteger(SectionFontSystem, KeyAASize, 2);
  ApplyEngineDefaults(store);
  EXPECT_EQ(store.GetNumber(SectionFontSystem, KeyAASize, -1), 2);
}

}  // namespace
