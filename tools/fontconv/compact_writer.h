// Writing the compact outline format, and reading a face's outlines through
// FreeType in the same form (also used by the tests to compare).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

struct OutlinePoint {
  int x, y, kind;  // kinds: 0 move, 1 line, 2 curve (three in a row), 3 close
};

struct GlyphOutline {
  std::string name;
  int advance = 0;
  std::vector<OutlinePoint> points;
};

// The glyph's outline in font units scaled to 1000 per em, closing every
// contour with a close point on its start. False when FreeType fails.
bool ReadGlyphOutline(FT_Face face, FT_UInt index, GlyphOutline* out);

// Appends one glyph record (box from the points, advance, packed points).
void WriteGlyphRecord(const GlyphOutline& glyph, std::vector<std::uint8_t>* out);

// Appends the packed form of one point moved by (dx, dy).
void WritePoint(int dx, int dy, int kind, std::vector<std::uint8_t>* out);
