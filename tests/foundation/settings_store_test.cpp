/*
 * Checks setting values that carry a kind, the store that holds them by section and key, and
 * overrides that change one key for the length of a scope. A value can be read as number, flag or
 * text whatever its kind, and the tables fix the result of each conversion. Typed store reads
 * return the caller's default when the entry is missing, while Get returns null. An override saves
 * the key's state when built and puts it back when destroyed, so it must end before its store
 * does. The store tests use a local store except the last, which works on GlobalSettings.
 */
#include "foundation/settings_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/setting_names.h"
#include "tests/foundation/text_helpers.h"

namespace {

String S(const char16_t* s) { return String(s, -1, 0); }

std::string TextReading(const SettingValue& v) {
  String out;
  v.Text(out);
  return U8(out);
}

// Text is read as a leading decimal number: a blank and a sign are accepted, and reading stops at
// the first character that does not fit, so 0x10 gives 0. Reals round to the nearest integer with
// halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Values too large for 32 bits clamp
// instead of wrapping.
TEST(SettingValue, NumericReading) {
  struct Case {
    const char* name;
    SettingValue value;
    std::int32_t number;
  } cases[] = {
      {"text 12abc", SettingValue::OfText(u"12abc"), 12},
      {"empty text", SettingValue::OfText(u""), 0},
      {"text true", SettingValue::OfText(u"true"), 0},
      {"text with blank and sign", SettingValue::OfText(u" -7"), -7},
      {"text +3", SettingValue::OfText(u"+3x"), 3},
      {"text 0x10 in base 10", SettingValue::OfText(u"0x10"), 0},
      {"text beyond 32 bits clamps", SettingValue::OfText(u"99999999999"), 2147483647},
      {"real 2.5", SettingValue::OfReal(2.5), 3},
      {"real -2.5", SettingValue::OfReal(-2.5), -3},
      {"real 0.4", SettingValue::OfReal(0.4), 0},
      {"real -0.4", SettingValue::OfReal(-0.4), 0},
      {"real 1.49", SettingValue::OfReal(1.49), 1},
      {"real huge", SettingValue::OfReal(1e12), 2147483647},
      {"real -huge", SettingValue::OfReal(-1e12), -2147483647 - 1},
      {"integer", SettingValue::OfInteger(-42), -42},
      {"boolean true", SettingValue::OfBoolean(true), 1},
      {"boolean false", SettingValue::OfBoolean(false), 0},
      {"no kind", SettingValue(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.Number(), c.number);
    // NumericFlag follows the rounded number, so a real 0.4 is false here although Flag treats a
    // real 0.1 as true.
    EXPECT_EQ(c.value.NumericFlag(), c.number != 0);
  }
}

// Text must be exactly the lower-case word true and is not parsed as a number, so the text 1 is
// false. Numeric kinds are true when non-zero, with no rounding first.
TEST(SettingValue, FlagReading) {
  struct Case {
    const char* name;
    SettingValue value;
    bool flag;
  } cases[] = {
      {"text true", SettingValue::OfText(u"true"), true},
      {"text True", SettingValue::OfText(u"True"), false},
      {"text 1", SettingValue::OfText(u"1"), false},
      {"text yes", SettingValue::OfText(u"yes"), false},
      {"text true with more", SettingValue::OfText(u"trueish"), false},
      {"empty text", SettingValue::OfText(u""), false},
      {"real 0.1", SettingValue::OfReal(0.1), true},
      {"real 0", SettingValue::OfReal(0.0), false},
      {"integer -5", SettingValue::OfInteger(-5), true},
      {"integer 0", SettingValue::OfInteger(0), false},
      {"boolean true", SettingValue::OfBoolean(true), true},
      {"boolean false", SettingValue::OfBoolean(false), false},
      {"no kind", SettingValue(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.Flag(), c.flag) << c.name;
}

// Reals print with six decimals and booleans as words, so the text of a boolean reads back through
// Flag to the same value. A value without a kind gives empty text.
TEST(SettingValue, TextReading) {
  struct Case {
    SettingValue value;
    const char* text;
  } cases[] = {
      {SettingValue::OfInteger(5), "5"},
      {SettingValue::OfInteger(-2147483647 - 1), "-2147483648"},
      {SettingValue::OfReal(1.5), "1.500000"},
      {SettingValue::OfReal(-0.25), "-0.250000"},
      {SettingValue::OfBoolean(false), "false"},
      {SettingValue::OfBoolean(true), "true"},
      {SettingValue::OfText(u"\\Storage\\fonts"), "\\Storage\\fonts"},
      {SettingValue(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextReading(c.value), c.text);
}

TEST(SettingValue, WriterLeavesOtherFieldsAndCopyTakesAll) {
  SettingValue v = SettingValue::OfInteger(7);
  v.SetText(S(u"abc"));
  // The integer 7 remains after SetText but is stale, so code must look at kind before using a
  // field directly.
  EXPECT_EQ(v.kind, kSettingText);
  EXPECT_EQ(v.integer, 7);  // left as it was
  SettingValue copy(v);
  EXPECT_EQ(copy.integer, 7);
  EXPECT_EQ(U8(copy.text), "abc");
  EXPECT_EQ(copy.kind, kSettingText);
}

TEST(SettingsStore, MissingReadsAsNoneAndDefaults) {
  SettingsStore store;
  // Three kinds of miss are covered in turn: an empty store, a section without the key, and a key
  // present only under another section.
  EXPECT_EQ(store.Get(SectionQuality, KeyGDCClipMode), nullptr);
  store.SetInteger(SectionQuality, KeyGDCOptimMode, 3);
  EXPECT_EQ(store.Get(SectionQuality, KeyGDCClipMode), nullptr);
  EXPECT_EQ(store.Get(SectionMode, KeyGDCOptimMode), nullptr);
  EXPECT_EQ(store.GetNumber(SectionQuality, KeyGDCClipMode, 0), 0);
  EXPECT_EQ(store.GetNumber(SectionQuality, KeyImageRotationMode, 2), 2);
  EXPECT_TRUE(store.GetNumericFlag(SectionFontSystem, KeyAAMethod, true));
  EXPECT_FALSE(store.GetFlag(SectionMode, KeyDrawAnnotBorders, false));
  String text;
  store.GetText(SectionFontSystem, KeyDirToPlaceEmbeddedTT, text, S(u"\\"));
  EXPECT_EQ(U8(text), "\\");
  EXPECT_EQ(store.GetNumber(SectionQuality, KeyGDCOptimMode, 0), 3);
}

TEST(SettingsStore, KeysAreFoundByTextNotByObject) {
  SettingsStore store;
  // Written with name constants, read with freshly made Strings, and back.
  store.SetBoolean(SectionInterface, KeyFlashLed, true);
  store.SetText(S(u"System"), S(u"FullApplicationRunName"), S(u"/opt/lumeno/lumeno"));
  EXPECT_TRUE(store.GetFlag(S(u"Interface"), S(u"FlashLed"), false));
  String path;
  store.GetText(SectionSystem, KeyFullApplicationRunName, path, EmptyString);
  EXPECT_EQ(U8(path), "/opt/lumeno/lumeno");
  // Case matters.
  EXPECT_EQ(store.Get(S(u"interface"), KeyFlashLed), nullptr);
}

TEST(SettingsStore, SetTwiceOverwritesInPlace) {
  SettingsStore store;
  store.SetInteger(SectionQuality, KeyGDCClipMode, 1);
  store.SetText(SectionQuality, KeyGDCClipMode, S(u"2"));
  const SettingValue* v = store.Get(SectionQuality, KeyGDCClipMode);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->kind, kSettingText);
  EXPECT_EQ(v->Number(), 2);
}

// Overrides nest: each holder puts back what the key held when it began, a
// value or none, whatever happened inside.
TEST(SettingOverride, NestedOverridesUnwindInOrder) {
  constexpr int kNone = -999;
  SettingsStore store;
  auto now = [&]() {
    // Looks the key up afresh on each call, since an override can replace or remove the value
    // between checks.
    const SettingValue* v = store.Get(SectionFontSystem, KeyAASize);
    return v != nullptr ? v->Number() : kNone;
  };
  {
    SettingOverride outer(SectionFontSystem, KeyAASize, SettingValue::OfInteger(1), store);
    EXPECT_EQ(now(), 1);
    {
      SettingOverride inner(SectionFontSystem, KeyAASize, SettingValue::OfInteger(2), store);
      EXPECT_EQ(now(), 2);
      {
        // Without a value the override makes the key missing for its scope. It saved 2, so its end
        // discards the 7 written inside and brings 2 back.
        SettingOverride none(SectionFontSystem, KeyAASize, store);
        EXPECT_EQ(now(), kNone);
        store.SetInteger(SectionFontSystem, KeyAASize, 7);  // a write inside goes too
      }
      EXPECT_EQ(now(), 2);
    }
    EXPECT_EQ(now(), 1);
  }
  EXPECT_EQ(now(), kNone) << "a missing key is missing again";

  // A saved false stays false: the value comes back, not a default.
  store.SetBoolean(SectionMode, KeyDrawAnnotBorders, false);
  {
    SettingOverride a(SectionMode, KeyDrawAnnotBorders, SettingValue::OfBoolean(true), store);
    // Here b saves the true set by a. Locals are destroyed in reverse order, so b restores true
    // and then a restores false; the other order would leave true behind.
    SettingOverride b(SectionMode, KeyDrawAnnotBorders, SettingValue::OfText(u"x"), store);
  }
  const SettingValue* back = store.Get(SectionMode, KeyDrawAnnotBorders);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->kind, kSettingBoolean);
  EXPECT_FALSE(back->Flag());
  // The text kind comes back as text.
  store.SetText(SectionMode, KeyEnableSearch, String(u"abc", -1, 0));
  { SettingOverride c(SectionMode, KeyEnableSearch, SettingValue::OfInteger(3), store); }
  String text;
  store.GetText(SectionMode, KeyEnableSearch, text, String());
  EXPECT_EQ(StringEquals(text, String(u"abc", -1, 0)), 1);
}

TEST(SettingsStore, ClearDropsTheValueAndIgnoresMissingKeys) {
  SettingsStore store;
  store.Clear(SectionMode, KeyDrawAnnotBorders);
  EXPECT_EQ(store.Get(SectionMode, KeyDrawAnnotBorders), nullptr);
  store.SetBoolean(SectionMode, KeyDrawAnnotBorders, true);
  // The section exists by now but this key does not; clearing it must leave its neighbour alone.
  store.Clear(SectionMode, KeyEnableSearch);
  EXPECT_TRUE(store.GetFlag(SectionMode, KeyDrawAnnotBorders, false));
  store.Clear(SectionMode, KeyDrawAnnotBorders);
  EXPECT_EQ(store.Get(SectionMode, KeyDrawAnnotBorders), nullptr);
  store.SetInteger(SectionMode, KeyDrawAnnotBorders, 5);
  EXPECT_EQ(store.GetNumber(SectionMode, KeyDrawAnnotBorders, 0), 5);
}

TEST(SettingsStore, ManySectionsAndKeysGrowTheMaps) {
  SettingsStore store;
  for (int s = 0; s < 70; ++s) {
    String section;
    section.SetInt(s);
    for (int k = 0; k < 120; ++k) {
      String key;
      // Keys are unique over all sections because s stays below 1000: section 7 with k 11 gives
      // key 11007 and value 4.
      key.SetInt(k * 1000 + s);
      store.SetInteger(section, key, k - s);
    }
  }
  // Samples 110 of the 8400 entries. The default -12345 lies outside the stored range of -69 to
  // 119, so a failed lookup cannot pass as a match.
  for (int s = 0; s < 70; s += 7) {
    String section;
    section.SetInt(s);
    for (int k = 0; k < 120; k += 11) {
      String key;
      key.SetInt(k * 1000 + s);
      EXPECT_EQ(store.GetNumber(section, key, -12345), k - s);
    }
  }
}

TEST(SettingsStore, GlobalStoreAndNameConstants) {
  // The name constants carry their text and a hash equal to a fresh String's.
  struct {
    const String& constant;
    const char16_t* text;
  } names[] = {{SectionFontSystem, u"FontSystem"},
               {SectionQuality, u"Quality"},
               {KeyFullColorPathConversion, u"FullColorPathConversion"},
               {KeyImageRotationMode, u"ImageRotationMode"},
               {KeyFlashLed, u"FlashLed"},
               {StatePageDesc, u"PageDesc"}};
  for (const auto& n : names) {
    String fresh(n.text, -1, 0);
    EXPECT_TRUE(n.constant.IsConstant());
    EXPECT_EQ(StringEquals(n.constant, fresh), 1);
    // A constant must find what a fresh String stored, and a hashed lookup needs equal text to
    // give equal hashes.
    EXPECT_EQ(n.constant.Hash(), fresh.Hash());
  }
  // Without a store argument the override acts on GlobalSettings. It lives to the end of the test,
  // and the shared store then gets its earlier state back.
  SettingOverride two(SectionQuality, KeyFullColorImageConversion, SettingValue::OfInteger(2));
  EXPECT_EQ(GlobalSettings.GetNumber(SectionQuality, KeyFullColorImageConversion, 0), 2);
  {
    SettingOverride none(SectionQuality, KeyFullColorImageConversion);
    EXPECT_EQ(GlobalSettings.GetNumber(SectionQuality, KeyFullColorImageConversion, 0), 0);
  }
  EXPECT_EQ(GlobalSettings.GetNumber(SectionQuality, KeyFullColorImageConversion, 0), 2);
}

}  // namespace
