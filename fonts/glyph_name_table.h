// Glyph-name tables: 256 slots, one per character code, each an owned copy of
// a glyph name (with its leading solidus) or none. Four global tables are the
// built-in encodings; the font encodings of the renderers own copies.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/string.h"

class GlyphNameTable {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  static constexpr int kSlots = 256;

  // Which built-in encoding a table is; kNotBuiltIn for every other table.
  enum Kind : std::int16_t {
    kNotBuiltIn = 0,
    kStandardEncoding = 1,
    kMacRomanEncoding = 2,
    kWinAnsiEncoding = 3,
    kPdfDocEncoding = 4,
  };

  // 256 empty slots.
  GlyphNameTable();
  // A copy of every name of the source (not built-in, whatever the source is).
  GlyphNameTable(const GlyphNameTable& source);
  GlyphNameTable& operator=(const GlyphNameTable&) = delete;
  // The built-in encoding of that kind, filled in code order.
  explicit GlyphNameTable(Kind builtIn);
  // Deletes every name copy and the slot array.
  virtual ~GlyphNameTable();

  // Empties the table (the slot array stays).
  void Clear();
  // Appends one slot holding a copy of the name, or none for null. -1; 0 when
  // all 256 slots are in use (nothing added) or when memory for the copy is
  // short (the slot is added empty, so that later codes keep their places).
  int Add(const String* name);
  // Puts a copy of the name (or none) at the code and hands back the name that
  // was there, which the caller deletes. Codes outside 0..255 change nothing
  // and answer null.
  String* Set(const String* name, int code);

  // The name at the code, or null (also for a code outside the slots in use).
  const String* NameAt(int code) const {
    return code >= 0 && code < count_ ? slots_[code] : nullptr;
  }
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  Kind BuiltInKind() const { return kind_; }

 private:
  void Fill(Kind builtIn);

  String** slots_;
  std::int32_t count_;
  std::int32_t capacity_;
  Kind kind_;
};

// Build each built-in table in the given storage (sized and aligned for a
// GlyphNameTable) and answer it. They report no failure.
GlyphNameTable* BuildStandardEncodingTable(void* storage);
GlyphNameTable* BuildMacRomanEncodingTable(void* storage);
GlyphNameTable* BuildWinAnsiEncodingTable(void* storage);
GlyphNameTable* BuildPdfDocEncodingTable(void* storage);

// The four built-in encodings (built at start, never changed).
extern GlyphNameTable StandardEncodingTable;
extern GlyphNameTable MacRomanEncodingTable;
extern GlyphNameTable WinAnsiEncodingTable;
extern GlyphNameTable PdfDocEncodingTable;

// The built-in table of that name, compared by length and units and tried in
// the order "WinAnsiEncoding", "StandartEncoding" (this system's name of the
// standard encoding), "MacRomanEncoding", "PDFDocEncoding"; null for any other
// name, the empty one included.
const GlyphNameTable* FindBuiltInEncoding(const String& name);

// The glyph-name index (GlyphNameIndex) at a code of a built-in encoding, or
// -1 where the encoding has no glyph. The data the builders fill from.
int BuiltInEncodingGlyph(GlyphNameTable::Kind kind, int code);
