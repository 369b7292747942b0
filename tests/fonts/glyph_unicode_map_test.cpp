/*
 * Checks the global map from glyph names to character codes in three ways: which key objects it
 * holds, what it answers for names given as text, and whether a second map can be built and
 * destroyed without harming the name constants. The keys are pointers to shared constants, so
 * identity and text equality are tested separately.
 */
#include "fonts/glyph_unicode_map.h"

#include <gtest/gtest.h>

#include <new>
#include <set>

#include "fonts/glyph_names.h"
#include "tests/fonts/font_oracle.h"

namespace {

using fontoracle::Text;

// Both sets hold addresses, so they are equal just when the map's keys are the constants
// themselves; a copied key with the same text would fail.
TEST(GlyphUnicodeMap, HoldsOnePairPerConstantKeyedByTheConstantItself) {
  EXPECT_EQ(GlobalGlyphUnicodeMap.Count(), 327);
  EXPECT_EQ(GlobalGlyphUnicodeMap.MinimumBuckets(), 64);
  EXPECT_EQ(GlobalGlyphUnicodeMap.Step(), 64);
  EXPECT_DOUBLE_EQ(GlobalGlyphUnicodeMap.LoadFactor(), 0.75);
  EXPECT_EQ(GlobalGlyphUnicodeMap.DefaultValue(), 0);
  std::set<const String*> keys;
  HashMapCursor cursor(GlobalGlyphUnicodeMap);
  for (int more = cursor.First(); more != 0; more = cursor.Next()) keys.insert(cursor.Key());
  std::set<const String*> constants;
  for (int i = 0; i < kGlyphNameCount; ++i) constants.insert(GlyphNameConstant(i));
  EXPECT_EQ(keys, constants);
  EXPECT_EQ(GlobalGlyphUnicodeMap.Find(&kGlyph_K)->key, &kGlyph_K);
}

// The name is a new String, so a hit has to come from comparing text, not addresses. Code 0 is the
// default value and marks a miss, on which Contains must agree. The leading slash is part of the
// key: "/A" is found, "A" is not.
TEST(GlyphUnicodeMap, LookupsByText) {
  struct Case {
    const char16_t* name;
    std::uint16_t unicode;
  };
  const Case cases[] = {
      {u"/A", 0x41},       {u"/K", 0x4B},       {u"/space", 0x20},
      {u"/Euro", 8364},    {u"/fi", 64257},     {u"/fl", 64258},
      {u"/dotlessi", 305}, {u"/degree", 176},   {u"/ring", 176},
      {u"/Eth", 208},      {u"/eth", 240},      {u"/bullet", 183},
      {u"/fraction", 47},  {u"/minus", 45},     {u"/hyphen", 45},
      {u"/IJ", 0x132},     {u"/ij", 0x133},     {u"/lcedilla", 0x13C},
      {u"/Nacute", 0x143}, {u"/nacute", 0x144}, {u"/rcaron", 345},
      {u"/Rcaron", 344},   {u"/Dstroke", 272},  {u"/Lstroke", 321},
      {u"/Lslash", 321},   {u"/tstroke", 359},  {u"/zacute", 378},
      {u"/Amacron", 256},  {u"A", 0},           {u"/a ", 0},
      {u"/Dcroat", 0},     {u"/uni0041", 0},    {u"", 0},
      {u"/", 0},
  };
  for (const Case& c : cases) {
    String name(c.name, -1, 0);
    EXPECT_EQ(GlobalGlyphUnicodeMap.Lookup(name), c.unicode) << Text(name);
    EXPECT_EQ(GlobalGlyphUnicodeMap.Contains(&name), c.unicode != 0) << Text(name);
  }
}

TEST(GlyphUnicodeMap, BuildInStorageAndDestroyLeavesTheConstants) {
  alignas(GlyphUnicodeMap) unsigned char storage[sizeof(GlyphUnicodeMap)];
  BuildGlyphUnicodeMap(storage);
  // The object was created inside a byte array, so launder is needed to get a valid pointer to it.
  auto* map = std::launder(reinterpret_cast<GlyphUnicodeMap*>(storage));
  EXPECT_EQ(map->Count(), 327);
  EXPECT_EQ(map->Lookup(kGlyph_Euro), 8364);
  // Nothing destroys an object in raw storage automatically. The checks after this show that the
  // map does not take its keys with it.
  map->~GlyphUnicodeMap();
  EXPECT_EQ(Text(kGlyph_Euro), "/Euro");
  EXPECT_TRUE(kGlyph_Euro.IsConstant());
  EXPECT_EQ(GlobalGlyphUnicodeMap.Lookup(kGlyph_Euro), 8364);
}

}  // namespace
