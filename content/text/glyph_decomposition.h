// Accented letters, ligatures and a few dashes and quotes are captured as the
// plain letters or signs they are made of, so that a search typed with plain
// letters finds them. The table maps a glyph name to its components, in order.
#pragma once

#include <initializer_list>

#include "foundation/hash_map.h"
#include "foundation/string.h"
#include "foundation/vector.h"

using GlyphComponents = Vector<const String*>;

class GlyphDecompositionMap : public StringHashMap<GlyphComponents*> {
 public:
  static constexpr int kBuckets = 181;
  static constexpr int kStep = 64;

  GlyphDecompositionMap() : StringHashMap<GlyphComponents*>(nullptr, kBuckets, kStep, 0.75) {}
  // Frees every component vector; the names are the glyph-name constants.
  ~GlyphDecompositionMap() override;

  // The key gets a new vector of the components (an existing entry's vector
  // is replaced). False when memory is short (the entry is left as it was).
  bool Set(const String* key, std::initializer_list<const String*> components);
  // The components of the glyph name, or null when it has no entry.
  const GlyphComponents* Find(const String& glyphName) const { return Get(&glyphName); }
};

// The one table of the program; empty until BuildGlyphDecompositions.
extern GlyphDecompositionMap GlobalGlyphDecompositions;

// Fills the table once; later calls do nothing.
void BuildGlyphDecompositions();
