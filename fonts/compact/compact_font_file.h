// The system's own compact outline font files: tag byte 222, an optional
// encoding (name, code pairs), then one record per glyph name with its box,
// advances and points, each point a flag byte (delta form, two sign bits,
// point kind) and zero to four delta bytes. This reader takes a whole file or
// nothing: data that ends inside a section refuses the font.
#pragma once

#include <cstdint>

#include "device/contour.h"
#include "foundation/heap_handle.h"
#include "foundation/string.h"
#include "foundation/vector.h"

class GlyphNameTable;
class InputStream;

// One glyph record: the name with its leading slash, the outline (items at the
// accumulated positions, box and advances in the contour's fields).
struct CompactGlyph {
  LUMENO_DEFAULT_HEAP_OPERATORS
  String name;
  Contour outline;
};

class CompactFontFile {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  static constexpr int kTag = 222;
  // Point flag fields.
  static constexpr int kFormShift = 5;
  static constexpr int kNegateX = 0x10;
  static constexpr int kNegateY = 0x08;
  static constexpr int kKindMask = 0x07;
  // Point kinds 0..3 are the contour item kinds; the others only move.
  static constexpr int kLastOutlineKind = 3;

  CompactFontFile() = default;
  CompactFontFile(const CompactFontFile&) = delete;
  CompactFontFile& operator=(const CompactFontFile&) = delete;
  ~CompactFontFile();

  // Reads the whole file. False (and nothing kept) on a wrong tag, on data
  // that ends before the counts are met, or when memory runs out.
  bool Read(InputStream& in);

  // The file's own encoding, or null when it has none (E = 0).
  const GlyphNameTable* Encoding() const { return encoding_; }
  // Hands the encoding over to the caller (null when none).
  GlyphNameTable* TakeEncoding();
  int GlyphCount() const { return glyphs_.Count(); }
  CompactGlyph* Glyph(int i) { return glyphs_[i]; }

  // First byte x 256 + second byte; false when the data ends first.
  static bool ReadBigEndianShort(InputStream& in, int* value);

 private:
  bool ReadEncoding(InputStream& in);
  bool ReadGlyphs(InputStream& in);
  static bool ReadGlyph(InputStream& in, CompactGlyph& glyph);
  void Clear();

  GlyphNameTable* encoding_ = nullptr;
  Vector<CompactGlyph*> glyphs_;
};
