/*
 * Decodes a compact font stream into a name table and a list of heap-allocated glyph records. Read
 * empties the object, checks the tag and runs the encoding and glyph sections in stream order,
 * each starting at the byte where the one before stopped. A failed read or allocation comes back
 * as false through the callers to Read, which then drops whatever was built.
 */
#include "fonts/compact/compact_font_file.h"

#include "fonts/glyph_name_table.h"
#include "foundation/stream.h"

namespace {

bool ReadByte(InputStream& in, int* value) {
  int c = in.GetChar();
  if (c < 0) return false;
  *value = c & 0xFF;
  return true;
}

// A name of n bytes, one character each, after a leading slash.
bool ReadName(InputStream& in, String& out) {
  int n;
  if (!ReadByte(in, &n)) return false;
  out.AssignWStr(u"/");
  for (int i = 0; i < n; ++i) {
    int c;
    if (!ReadByte(in, &c)) return false;
    out.AppendChar(static_cast<char16_t>(c));
  }
  // A character that could not be appended shows up only as a short string, so the length is
  // compared: n characters plus the slash. A name of zero bytes is accepted as "/".
  return out.CharCount() == n + 1;
}

// The box values are written as 16-bit two's complement: boxes reach below
// the baseline and left of the origin.
int Signed16(int v) { return v >= 0x8000 ? v - 0x10000 : v; }

// Positions of a hostile file can run far out; keep them where the edge
// builder's arithmetic is safe.
int Clamp(std::int64_t v) {
  constexpr std::int64_t kLimit = 1 << 24;
  return static_cast<int>(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v));
}

}  // namespace

CompactFontFile::~CompactFontFile() { Clear(); }

void CompactFontFile::Clear() {
  delete encoding_;
  encoding_ = nullptr;
  for (int i = 0; i < glyphs_.Count(); ++i) delete glyphs_[i];
  glyphs_.Clear();
}

GlyphNameTable* CompactFontFile::TakeEncoding() {
  GlyphNameTable* e = encoding_;
  // Giving up the pointer keeps Clear and the destructor from deleting a table the caller now
  // owns.
  encoding_ = nullptr;
  return e;
}

bool CompactFontFile::ReadBigEndianShort(InputStream& in, int* value) {
  int hi, lo;
  if (!ReadByte(in, &hi) || !ReadByte(in, &lo)) return false;
  *value = hi * 256 + lo;
  return true;
}

bool CompactFontFile::Read(InputStream& in) {
  Clear();
  int tag;
  if (!ReadByte(in, &tag) || tag != kTag) return false;
  if (!ReadEncoding(in) || !ReadGlyphs(in)) {
    Clear();
    return false;
  }
  return true;
}

bool CompactFontFile::ReadEncoding(InputStream& in) {
  int count;
  if (!ReadBigEndianShort(in, &count)) return false;
  if (count == 0) return true;
  encoding_ = new GlyphNameTable();
  if (encoding_ == nullptr) return false;
  if (encoding_->Count() != GlyphNameTable::kSlots) return false;
  String name;
  for (int i = 0; i < count; ++i) {
    int code;
    if (!ReadName(in, name) || !ReadByte(in, &code)) return false;
    // Whatever Set returns belongs to this code and is deleted at once; deleting null does
    // nothing.
    delete encoding_->Set(&name, code);
  }
  return true;
}

bool CompactFontFile::ReadGlyphs(InputStream& in) {
  int count;
  if (!ReadBigEndianShort(in, &count)) return false;
  for (int i = 0; i < count; ++i) {
    CompactGlyph* g = new CompactGlyph();
    if (g == nullptr) return false;
    // Until Push succeeds the record belongs to this loop and must be deleted here; afterwards
    // Clear deletes it.
    if (!ReadGlyph(in, *g) || !glyphs_.Push(g)) {
      delete g;
      return false;
    }
  }
  return true;
}

bool CompactFontFile::ReadGlyph(InputStream& in, CompactGlyph& glyph) {
  int points, minX, maxX, minY, maxY, advX, advY;
  if (!ReadName(in, glyph.name) || !ReadBigEndianShort(in, &points) ||
      !ReadBigEndianShort(in, &minX) || !ReadBigEndianShort(in, &maxX) ||
      !ReadBigEndianShort(in, &minY) || !ReadBigEndianShort(in, &maxY) ||
      !ReadBigEndianShort(in, &advX) || !ReadBigEndianShort(in, &advY)) {
    return false;
  }
  Contour& c = glyph.outline;
  // A stored 0xFFF6 reads as 65526 and becomes -10. Only the box is treated this way; the advances
  // below stay 0 to 65535.
  c.minX = Signed16(minX);
  c.maxX = Signed16(maxX);
  c.minY = Signed16(minY);
  c.maxY = Signed16(maxY);
  c.advanceX = advX;
  c.advanceY = advY;
  // Up to 65535 points may each move by 65535, which adds up to more than an int holds, so the
  // sums are 64 bits wide.
  std::int64_t x = 0, y = 0;
  for (int i = 0; i < points; ++i) {
    int flag;
    if (!ReadByte(in, &flag)) return false;
    int dx = 0, dy = 0, b = 0;
    bool ok = true;
    // Flag 0x31 is form 1 with the x sign bit set and kind 1: delta bytes 5 and 7 then move the
    // point by -5 and +7.
    switch (flag >> kFormShift) {
      case 0:
        // One byte holds both deltas: 0x3A gives dx 3 and dy 10.
        ok = ReadByte(in, &b);
        dx = b >> 4;
        dy = b & 0x0F;
        break;
      case 1:
        ok = ReadByte(in, &dx) && ReadByte(in, &dy);
        break;
      case 2:
        ok = ReadByte(in, &dx) && ReadBigEndianShort(in, &dy);
        break;
      case 3:
        ok = ReadBigEndianShort(in, &dx) && ReadByte(in, &dy);
        break;
      case 4:
        ok = ReadBigEndianShort(in, &dx) && ReadBigEndianShort(in, &dy);
        break;
      case 5:
        ok = ReadByte(in, &dx);
        break;
      case 6:
        ok = ReadByte(in, &dy);
        break;
      // Form 7 reads no delta bytes, so the point stays at the position before it.
      default:
        break;
    }
    if (!ok) return false;
    x += (flag & kNegateX) ? -dx : dx;
    y += (flag & kNegateY) ? -dy : dy;
    int kind = flag & kKindMask;
    // This test must follow the sums: a point that adds no item still shifts the start of the next
    // delta.
    if (kind > kLastOutlineKind) continue;
    // Only the stored copy is limited. The running sums keep their true value, so later deltas can
    // lead back into range.
    if (!c.items.Push(ContourItem{Clamp(x), Clamp(y), kind})) return false;
  }
  return true;
}
