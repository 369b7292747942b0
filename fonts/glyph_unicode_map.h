// Glyph name to Unicode: the TrueType renderer builds its code-to-Unicode
// tables with it and the text extraction turns glyph names into characters.
// The keys are the glyph-name constants themselves (not copies); lookups match
// any String of the same text.
#pragma once

#include <cstdint>

#include "foundation/hash_map.h"
#include "foundation/string.h"

class GlyphUnicodeMap : public StringHashMap<std::uint16_t> {
 public:
  // Empty: 64 buckets (also the minimum), growth step 64, load factor 0.75,
  // default value 0.
  GlyphUnicodeMap() : StringHashMap<std::uint16_t>(0, 64, 64, 0.75) {}
  // The same, filled with the 327 pairs.
  struct FilledTag {};
  static constexpr FilledTag kFilled{};
  explicit GlyphUnicodeMap(FilledTag) : GlyphUnicodeMap() { Fill(); }
  // Frees the nodes and the bucket array; the key constants stay untouched.
  ~GlyphUnicodeMap() override = default;

  // Inserts the 327 pairs, one for every glyph-name constant.
  void Fill();

  // The Unicode value of the glyph name (with its solidus), 0 when unknown.
  std::uint16_t Lookup(const String& glyphName) const { return Get(&glyphName); }
};

// Builds the map in the given storage (sized and aligned for a GlyphUnicodeMap)
// and fills it.
void BuildGlyphUnicodeMap(void* storage);

// The one map of the program, built at start after the glyph-name constants.
extern GlyphUnicodeMap GlobalGlyphUnicodeMap;
