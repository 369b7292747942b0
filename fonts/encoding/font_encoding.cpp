/*
 * Builds a lookup from code to glyph name and searches it in reverse. The constructors choose a
 * base table, then Build either uses it directly or lays the Differences over a copy.
 * CodeOfGlyphName must come before NextCodeOfGlyphName, as they share one cursor.
 */
#include "fonts/encoding/font_encoding.h"

void ApplyDifferences(GlyphNameTable& table, const DifferencesList& differences) {
  for (std::int32_t i = 0; i < differences.Count(); ++i) {
    // Set hands back the name it displaces, which is deleted here. When a code occurs twice, the
    // later entry wins.
    delete table.Set(differences.NameAt(i), differences.CodeAt(i));
  }
}

FontEncoding::FontEncoding(const String& name, const DifferencesList* differences)
    : name_(name), base_(FindBuiltInEncoding(name)) {
  Build(differences);
}

FontEncoding::FontEncoding(const GlyphNameTable& table, const DifferencesList* differences)
    : base_(new GlyphNameTable(table)) {
  Build(differences);
}

FontEncoding::FontEncoding(const FontEncoding& other) : name_(other.name_) {
  // A named base is a shared built-in table and is looked up again; an unnamed one is owned, so
  // each encoding needs its own copy.
  if (!name_.IsEmpty()) {
    base_ = FindBuiltInEncoding(name_);
  } else if (other.base_ != nullptr) {
    base_ = new GlyphNameTable(*other.base_);
  }
  Build(&other.differences_);
}

FontEncoding::~FontEncoding() {
  // Without Differences both pointers name the same table, which must not be deleted twice.
  if (effective_ != base_) delete effective_;
  if (OwnsBase()) delete base_;
  differences_.Clear();
}

void FontEncoding::Build(const DifferencesList* differences) {
  effective_ = base_;
  if (differences == nullptr || differences->IsEmpty()) return;
  differences_.Assign(*differences);
  // Without a base the Differences stand on an empty table.
  auto* table = base_ != nullptr ? new GlyphNameTable(*base_) : new GlyphNameTable();
  if (table == nullptr) return;
  ApplyDifferences(*table, differences_);
  effective_ = table;
}

const String* FontEncoding::GlyphNameAt(std::int32_t code) const {
  return effective_ != nullptr ? effective_->NameAt(code) : nullptr;
}

std::int32_t FontEncoding::FindFrom(std::int32_t start, const String& name) const {
  for (std::int32_t code = start; code < kNoCode; ++code) {
    const String* at = GlyphNameAt(code);
    if (at != nullptr && StringEquals(*at, name) != 0) return code;
  }
  return kNoCode;
}

int FontEncoding::CodeOfGlyphName(const String& name) {
  cursor_ = FindFrom(0, name);
  return cursor_ != kNoCode ? 1 : 0;
}

int FontEncoding::NextCodeOfGlyphName(std::int32_t& code, const String& name) {
  // The answer tells whether another code follows, not whether one was written. With the name at
  // 32 and 160, the calls write 32 and answer 1, write 160 and answer 0, then write nothing.
  if (cursor_ == kNoCode) return 0;
  code = cursor_;
  cursor_ = FindFrom(cursor_ + 1, name);
  return cursor_ != kNoCode ? 1 : 0;
}
