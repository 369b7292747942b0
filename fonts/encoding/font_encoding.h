// A font's encoding: a base table (one of the built-in encodings, or a table
// a renderer read from its font program) with Differences applied over it.
// The effective table is fixed at construction; two cursor operations find
// every code that carries a glyph name.
#pragma once

#include <cstdint>

#include "fonts/encoding/differences_list.h"
#include "fonts/glyph_name_table.h"
#include "foundation/heap_handle.h"
#include "foundation/string.h"

// Applies the list over the table, entry by entry in list order. Codes
// outside the table's slots change nothing.
void ApplyDifferences(GlyphNameTable& table, const DifferencesList& differences);

class FontEncoding {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // No code found: the cursor's resting value.
  static constexpr std::int32_t kNoCode = 256;

  // On the built-in encoding of that name (none for an unknown name), with
  // the Differences (none or empty: the base serves as it is).
  FontEncoding(const String& name, const DifferencesList* differences);
  // On an own copy of the table; the name is empty.
  FontEncoding(const GlyphNameTable& table, const DifferencesList* differences);
  FontEncoding(const FontEncoding& other);
  FontEncoding& operator=(const FontEncoding&) = delete;
  virtual ~FontEncoding();

  // The effective name at the code, or null.
  const String* GlyphNameAt(std::int32_t code) const;
  // Moves the cursor to the lowest code of that name (kNoCode when none);
  // 1 when found, else 0.
  int CodeOfGlyphName(const String& name);
  // 0 at rest (nothing written); else writes the cursor, moves it to the next
  // code of that name (kNoCode when none) and answers 1 when there is one.
  int NextCodeOfGlyphName(std::int32_t& code, const String& name);

  const String& Name() const { return name_; }
  const GlyphNameTable* Base() const { return base_; }
  const GlyphNameTable* Effective() const { return effective_; }
  const DifferencesList& Differences() const { return differences_; }

 private:
  void Build(const DifferencesList* differences);
  std::int32_t FindFrom(std::int32_t start, const String& name) const;
  bool OwnsBase() const { return name_.IsEmpty() && base_ != nullptr; }

  String name_;
  const GlyphNameTable* base_ = nullptr;
  DifferencesList differences_;
  const GlyphNameTable* effective_ = nullptr;
  std::int32_t cursor_ = kNoCode;
};
