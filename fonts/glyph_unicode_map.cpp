/*
 * Fills the map by glyph-name index, K last, and constructs it in caller-provided storage.
 */
#include "fonts/glyph_unicode_map.h"

#include <new>

#include "fonts/glyph_names.h"

void GlyphUnicodeMap::Fill() {
  for (int i = 0; i < kGlyphNameCount; ++i) Put(GlyphNameConstant(i), GlyphNameUnicode(i));
}

void BuildGlyphUnicodeMap(void* storage) {
  ::new (storage) GlyphUnicodeMap(GlyphUnicodeMap::kFilled);
}
