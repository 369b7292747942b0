// Glyph outlines as FreeType reads them, to check our own font programs'
// outlines against: no hinting, one font unit = 64 units of the result.
// The only place the font tests reach FreeType.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ftoracle {

// One segment of a closed subpath, ending at the last point.
struct Segment {
  bool curve = false;
  long x[3] = {}, y[3] = {};  // a line uses [0] only
};

struct Subpath {
  long startX = 0, startY = 0;
  std::vector<Segment> segments;
};

using Outline = std::vector<Subpath>;

struct Font {
  bool ok = false;
  std::string error;
  std::map<std::string, Outline> glyphs;  // by glyph name
};

// Every glyph of a font program in memory (a bare CFF table, a Type 1 or an
// OpenType file), in 1/64 font units.
Font LoadOutlines(const std::string& program);

// Closes every subpath explicitly (a final line back to the start when the
// last segment does not end there), drops zero-length lines and empty
// subpaths, and puts the subpaths in one order: two outlines drawing the same
// shape then compare equal.
Outline Normalise(const Outline& outline);

}  // namespace ftoracle
