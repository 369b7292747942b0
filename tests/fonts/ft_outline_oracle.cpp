/*
 * Loads a font program from memory through FreeType, turns each named glyph's contours into lines
 * and cubic curves, and brings such outlines to a form that can be compared. LoadOutlines passes
 * every loaded outline to Convert and stores the result under the glyph's name. Normalise is a
 * separate step for the caller, since Convert's closing segments may have zero length and its
 * subpaths keep FreeType's order.
 */
#include "tests/fonts/ft_outline_oracle.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace ftoracle {

namespace {

constexpr long kUnitsPerEm = 1000;

Outline Convert(const FT_Outline& o) {
  Outline out;
  int first = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    // FreeType stores the index of each contour's last point, so the next contour starts at last +
    // 1.
    const int last = o.contours[c];
    Subpath sp;
    if (last < first) continue;
    sp.startX = o.points[first].x;
    sp.startY = o.points[first].y;
    std::vector<FT_Vector> pending;
    // Two waiting control points make p the end of a cubic: tags on, off, off, on give one curve
    // from point 0 to point 3.
    auto emit = [&](const FT_Vector& p) {
      Segment s;
      if (pending.size() == 2) {
        s.curve = true;
        s.x[0] = pending[0].x, s.y[0] = pending[0].y;
        s.x[1] = pending[1].x, s.y[1] = pending[1].y;
        s.x[2] = p.x, s.y[2] = p.y;
      } else {
        s.x[0] = p.x, s.y[0] = p.y;
      }
      pending.clear();
      sp.segments.push_back(s);
    };
    for (int i = first + 1; i <= last; ++i) {
      if (FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON) {
        emit(o.points[i]);
      } else {
        pending.push_back(o.points[i]);
      }
    }
    // Control points left at the contour's end make this a curve back to the start, otherwise it
    // is a line.
    emit(o.points[first]);  // the implied closing segment
    out.push_back(sp);
    first = last + 1;
  }
  return out;
}

}  // namespace

Font LoadOutlines(const std::string& program) {
  Font font;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    font.error = "FT_Init_FreeType failed";
    return font;
  }
  FT_Face face = nullptr;
  // FreeType reads the bytes in place, so program must stay alive until FT_Done_Face.
  if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(program.data()),
                         static_cast<FT_Long>(program.size()), 0, &face) != 0) {
    font.error = "FreeType cannot open the program";
    FT_Done_FreeType(lib);
    return font;
  }
  // One font unit to one pixel, so that 26.6 keeps 1/64 of a unit.
  FT_Set_Char_Size(face, 0, kUnitsPerEm * 64, 72, 72);
  for (FT_Long g = 0; g < face->num_glyphs; ++g) {
    char name[128] = {};
    if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(g), name, sizeof name) != 0) continue;
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
      continue;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    // Converted at once because the next FT_Load_Glyph reuses the face's glyph slot.
    font.glyphs[name] = Convert(face->glyph->outline);
  }
  font.ok = true;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return font;
}

Outline Normalise(const Outline& outline) {
  Outline out;
  for (const Subpath& sp : outline) {
    Subpath n;
    n.startX = sp.startX;
    n.startY = sp.startY;
    long cx = sp.startX, cy = sp.startY;
    for (const Segment& s : sp.segments) {
      const long ex = s.curve ? s.x[2] : s.x[0], ey = s.curve ? s.y[2] : s.y[0];
      // Only lines are dropped here; a curve that ends where it began can still enclose an area.
      if (!s.curve && ex == cx && ey == cy) continue;
      n.segments.push_back(s);
      cx = ex, cy = ey;
    }
    if (cx != n.startX || cy != n.startY) {
      Segment close;
      close.x[0] = n.startX, close.y[0] = n.startY;
      n.segments.push_back(close);
    }
    if (!n.segments.empty()) out.push_back(n);
  }
  // The order of subpaths does not change the shape (FreeType draws an
  // accented glyph's accent first).
  auto key = [](const Subpath& sp) {
    std::vector<long> k = {sp.startX, sp.startY};
    for (const Segment& s : sp.segments) {
      k.push_back(s.curve ? 1 : 0);
      for (int i = 0; i < 3; ++i) k.insert(k.end(), {s.x[i], s.y[i]});
    }
    return k;
  };
  std::stable_sort(out.begin(), out.end(),
                   [&](const Subpath& a, const Subpath& b) { return key(a) < key(b); });
  return out;
}

}  // namespace ftoracle
