// Outlines in a form two readers can be compared in: closed subpaths of line
// and curve segments, however each reader ends them (an explicit close, a
// last line back to the start, or nothing). Our contours give them, and
// FreeType gives them for a Type 1 file (no scaling, no hinting): the
// independent reading the Type 1 renderer is checked against.
#pragma once

#include <string>
#include <vector>

class Contour;

namespace outlineoracle {

struct Segment {
  bool curve = false;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // control points of a curve
  int x = 0, y = 0;                    // end point
  bool operator==(const Segment&) const = default;
};

struct Subpath {
  int startX = 0, startY = 0;
  std::vector<Segment> segments;  // the last one ends on the start
  bool operator==(const Subpath&) const = default;
};

struct Glyph {
  std::string name;
  int advance = 0;
  std::vector<Subpath> subpaths;
};

// Moves that draw nothing are dropped; each subpath is closed on its start.
std::vector<Subpath> FromContour(const Contour& contour);

// Every glyph of the font file through FreeType, in glyph-index order. False
// with the reason when the file cannot be read.
bool FreeTypeGlyphs(const std::string& path, std::vector<Glyph>& glyphs, std::string& error);

std::string Describe(const std::vector<Subpath>& subpaths);

// Largest coordinate difference between two outlines of the same shape, or
// -1 when the shapes (subpaths, segment kinds) differ.
int Distance(const std::vector<Subpath>& a, const std::vector<Subpath>& b);

}  // namespace outlineoracle
