/*
 * Brings two kinds of glyph outline into one form, closed subpaths of lines and cubic curves, so
 * that they can be compared number by number. One reader walks the items of a Contour, the other
 * walks the points and tags that FreeType reports in unscaled font units. Both put an explicit
 * last segment back to the start, which removes differences in how a source ends its contours. The
 * results can then be measured against each other or printed as text.
 */
#include "tests/fonts/outline_oracle.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "device/contour.h"

namespace outlineoracle {

namespace {

// Adds a closing line just when the last segment ends elsewhere: a path from 0,0 ending at 10,0
// gains a line to 0,0, while one already back at 0,0 gains none. Clearing the segments lets the
// caller reuse the object, but the start point stays until the caller overwrites it.
void Finish(Subpath& s, std::vector<Subpath>& out) {
  if (s.segments.empty()) return;
  const Segment& last = s.segments.back();
  if (last.x != s.startX || last.y != s.startY) {
    Segment close;
    close.x = s.startX;
    close.y = s.startY;
    s.segments.push_back(close);
  }
  out.push_back(s);
  s.segments.clear();
}

}  // namespace

std::vector<Subpath> FromContour(const Contour& contour) {
  std::vector<Subpath> out;
  Subpath open;
  const ContourItem* items = contour.Items();
  const int n = contour.ItemCount();
  int x = 0, y = 0;
  bool started = false;
  for (int i = 0; i < n; ++i) {
    const ContourItem& it = items[i];
    switch (it.kind) {
      case kItemMove:
        Finish(open, out);
        open.startX = x = it.x;
        open.startY = y = it.y;
        started = true;
        break;
      case kItemLine:
      case kItemClose: {
        // A line with no move before it starts from the current point, which is 0,0 at the
        // beginning of the contour.
        if (!started) {
          open.startX = x;
          open.startY = y;
          started = true;
        }
        // The close item adds no segment from its own coordinates, as Finish draws back to the
        // recorded start. Its point becomes the start of whatever follows without a move.
        if (it.kind == kItemClose) {
          Finish(open, out);
          x = it.x;
          y = it.y;
          open.startX = x;
          open.startY = y;
          break;
        }
        Segment s;
        s.x = x = it.x;
        s.y = y = it.y;
        open.segments.push_back(s);
        break;
      }
      case kItemCurve: {
        // A curve takes three items: two control points and the end. If fewer remain, setting i to
        // n ends the loop, and the segments gathered so far still reach the final Finish.
        if (i + 2 >= n) {
          i = n;
          break;
        }
        Segment s;
        s.curve = true;
        s.x1 = it.x;
        s.y1 = it.y;
        s.x2 = items[i + 1].x;
        s.y2 = items[i + 1].y;
        s.x = x = items[i + 2].x;
        s.y = y = items[i + 2].y;
        open.segments.push_back(s);
        i += 2;
        break;
      }
      default:
        break;
    }
  }
  Finish(open, out);
  return out;
}

// Glyphs are appended as they load, so after a failure the vector keeps those that came before it.
// The face and the library are released on that path too.
bool FreeTypeGlyphs(const std::string& path, std::vector<Glyph>& glyphs, std::string& error) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) {
    error = "FreeType does not start";
    return false;
  }
  FT_Face face;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(lib);
    error = "FreeType cannot open " + path;
    return false;
  }
  bool ok = true;
  for (FT_Long g = 0; g < face->num_glyphs && ok; ++g) {
    char name[256] = {};
    FT_Get_Glyph_Name(face, static_cast<FT_UInt>(g), name, sizeof(name));
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
      error = std::string("FreeType cannot load ") + name;
      ok = false;
      break;
    }
    Glyph glyph;
    glyph.name = name;
    glyph.advance = static_cast<int>(face->glyph->metrics.horiAdvance);
    const FT_Outline& o = face->glyph->outline;
    // FreeType stores just the index of each contour's last point, so the first is carried along
    // as one past the previous contour's last.
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
      const int last = o.contours[c];
      Subpath s;
      s.startX = static_cast<int>(o.points[first].x);
      s.startY = static_cast<int>(o.points[first].y);
      std::vector<FT_Vector> offs;
      // Runs one step past the last point to revisit the first as the closing end point. With
      // first 0 and last 3, i takes 1, 2, 3 and 4, and 4 stands for point 0.
      for (int i = first + 1; i <= last + 1; ++i) {
        const bool wrap = i == last + 1;
        const FT_Vector p = wrap ? o.points[first] : o.points[i];
        // Testing wrap first keeps the tag array from being read beyond this contour.
        const bool on = wrap || FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON;
        if (!on) {
          offs.push_back(p);
          continue;
        }
        Segment seg;
        // Type 1 curves are cubic, so two off-curve points wait before the on-curve point that
        // ends the segment; with none waiting, the segment is a line.
        if (offs.size() == 2) {
          seg.curve = true;
          seg.x1 = static_cast<int>(offs[0].x);
          seg.y1 = static_cast<int>(offs[0].y);
          seg.x2 = static_cast<int>(offs[1].x);
          seg.y2 = static_cast<int>(offs[1].y);
        }
        offs.clear();
        seg.x = static_cast<int>(p.x);
        seg.y = static_cast<int>(p.y);
        // The wrap adds no zero-length line when the contour already ended
        // on its start.
        if (wrap && !seg.curve && !s.segments.empty() && s.segments.back().x == seg.x &&
            s.segments.back().y == seg.y) {
          break;
        }
        s.segments.push_back(seg);
      }
      if (!s.segments.empty()) glyph.subpaths.push_back(s);
      first = last + 1;
    }
    glyphs.push_back(glyph);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return ok;
}

// Writes one line per subpath, such as "M0,0 L10,0 L0,0 Z".
std::string Describe(const std::vector<Subpath>& subpaths) {
  std::ostringstream out;
  for (const Subpath& s : subpaths) {
    out << "M" << s.startX << "," << s.startY;
    for (const Segment& g : s.segments) {
      if (g.curve)
        out << " C" << g.x1 << "," << g.y1 << " " << g.x2 << "," << g.y2 << " " << g.x << ","
            << g.y;
      else
        out << " L" << g.x << "," << g.y;
    }
    out << " Z\n";
  }
  return out.str();
}

// Subpaths and segments are paired by position, so both outlines need the same order and starting
// points. The result is the largest difference on a single axis, not a straight-line distance:
// ends 10,0 and 12,-1 give 2.
int Distance(const std::vector<Subpath>& a, const std::vector<Subpath>& b) {
  if (a.size() != b.size()) return -1;
  int worst = 0;
  auto d = [&worst](int p, int q) { worst = std::max(worst, std::abs(p - q)); };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].segments.size() != b[i].segments.size()) return -1;
    d(a[i].startX, b[i].startX);
    d(a[i].startY, b[i].startY);
    for (std::size_t j = 0; j < a[i].segments.size(); ++j) {
      const Segment& s = a[i].segments[j];
      const Segment& t = b[i].segments[j];
      if (s.curve != t.curve) return -1;
      d(s.x, t.x);
      d(s.y, t.y);
      if (s.curve) {
        d(s.x1, t.x1);
        d(s.y1, t.y1);
        d(s.x2, t.x2);
        d(s.y2, t.y2);
      }
    }
  }
  return worst;
}

}  // namespace outlineoracle
