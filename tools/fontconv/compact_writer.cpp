/*
 * Turns FreeType glyph outlines into lists of absolute points on a 1000-unit em, and packs such
 * lists into byte records with the high byte first. ReadGlyphOutline lends a Builder to
 * FT_Outline_Decompose, whose callbacks append move, line and curve points to the caller's vector.
 * WriteGlyphRecord then walks that vector and hands WritePoint the difference from the previous
 * point. The two halves meet only in GlyphOutline, so a record can also be written from points
 * that FreeType did not supply.
 */
#include "tools/fontconv/compact_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include FT_OUTLINE_H

namespace {

// The pen state that the FreeType callbacks share through their user pointer. It borrows the point
// vector, and its positions are already scaled and rounded, so Close can compare them exactly with
// stored points.
struct Builder {
  std::vector<OutlinePoint>* points;
  double scale;
  int startX = 0, startY = 0;
  int curX = 0, curY = 0;
  bool open = false;

  int S(FT_Pos v) const { return static_cast<int>(std::lround(static_cast<double>(v) * scale)); }

  // FreeType gives no callback at the end of a contour, so this runs at the next MoveTo and once
  // more after the decomposition. With a start of (100, 0), a last line to (100, 0) becomes the
  // close; a curve ending there keeps its kind and a close point follows it.
  void Close() {
    if (!open) return;
    OutlinePoint& last = points->back();
    if (last.kind == 1 && last.x == startX && last.y == startY) {
      last.kind = 3;  // the closing line is the close itself
    } else {
      points->push_back({startX, startY, 3});
    }
    open = false;
  }
  void Add(int x, int y, int kind) {
    points->push_back({x, y, kind});
    curX = x;
    curY = y;
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* b = static_cast<Builder*>(user);
  b->Close();
  b->startX = b->S(to->x);
  b->startY = b->S(to->y);
  b->Add(b->startX, b->startY, 0);
  b->open = true;
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* b = static_cast<Builder*>(user);
  b->Add(b->S(to->x), b->S(to->y), 1);
  return 0;
}

int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* b = static_cast<Builder*>(user);
  // The quadratic as a cubic: control points two thirds of the way to c.
  double x0 = b->curX, y0 = b->curY;
  // The control point and the end stay unrounded until the sums are done. From (0, 0) with c at
  // (30, 60), the end at (60, 0) and scale 1, the controls come out as (20, 40) and (40, 40).
  double cx = c->x * b->scale, cy = c->y * b->scale;
  double x3 = to->x * b->scale, y3 = to->y * b->scale;
  b->Add(static_cast<int>(std::lround(x0 + 2.0 / 3.0 * (cx - x0))),
         static_cast<int>(std::lround(y0 + 2.0 / 3.0 * (cy - y0))), 2);
  b->Add(static_cast<int>(std::lround(x3 + 2.0 / 3.0 * (cx - x3))),
         static_cast<int>(std::lround(y3 + 2.0 / 3.0 * (cy - y3))), 2);
  b->Add(static_cast<int>(std::lround(x3)), static_cast<int>(std::lround(y3)), 2);
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* b = static_cast<Builder*>(user);
  b->Add(b->S(c1->x), b->S(c1->y), 2);
  b->Add(b->S(c2->x), b->S(c2->y), 2);
  b->Add(b->S(to->x), b->S(to->y), 2);
  return 0;
}

// High byte first: 300 gives 0x01 0x2C. A negative value leaves its low 16 bits, so -2 gives 0xFF
// 0xFE.
void Short(int v, std::vector<std::uint8_t>* out) {
  out->push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  out->push_back(static_cast<std::uint8_t>(v & 0xFF));
}

}  // namespace

bool ReadGlyphOutline(FT_Face face, FT_UInt index, GlyphOutline* out) {
  out->points.clear();
  char name[128] = {0};
  // Without glyph names the buffer stays empty, and ConvertFace passes over such a glyph.
  if (FT_HAS_GLYPH_NAMES(face)) FT_Get_Glyph_Name(face, index, name, sizeof(name));
  out->name = name;
  // FT_LOAD_NO_SCALE keeps coordinates in font units, which the division by units_per_EM below
  // depends on.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return false;
  const double scale = 1000.0 / face->units_per_EM;
  out->advance = static_cast<int>(std::lround(face->glyph->metrics.horiAdvance * scale));
  // A glyph without an outline still succeeds, with its advance and no points.
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  FT_Outline_Funcs funcs = {};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  Builder b{&out->points, scale};
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &b) != 0) return false;
  b.Close();
  return true;
}

// The first byte holds the size form in its top three bits, the signs of dx and dy in 0x10 and
// 0x08, and the kind in the low three; magnitudes follow unsigned. For (-3, 5) of kind 1 the bytes
// are 0x11 0x35. The first fitting test wins, so the shorter forms come first.
void WritePoint(int dx, int dy, int kind, std::vector<std::uint8_t>* out) {
  int flag = kind & 7;
  if (dx < 0) flag |= 0x10;
  if (dy < 0) flag |= 0x08;
  unsigned ax = static_cast<unsigned>(std::abs(dx));
  unsigned ay = static_cast<unsigned>(std::abs(dy));
  if (ax == 0 && ay == 0) {
    out->push_back(static_cast<std::uint8_t>(flag | (7 << 5)));
  } else if (ax < 16 && ay < 16) {
    out->push_back(static_cast<std::uint8_t>(flag | (0 << 5)));
    out->push_back(static_cast<std::uint8_t>((ax << 4) | ay));
  } else if (ay == 0 && ax < 256) {
    out->push_back(static_cast<std::uint8_t>(flag | (5 << 5)));
    out->push_back(static_cast<std::uint8_t>(ax));
  } else if (ax == 0 && ay < 256) {
    out->push_back(static_cast<std::uint8_t>(flag | (6 << 5)));
    out->push_back(static_cast<std::uint8_t>(ay));
  } else if (ax < 256 && ay < 256) {
    out->push_back(static_cast<std::uint8_t>(flag | (1 << 5)));
    out->push_back(static_cast<std::uint8_t>(ax));
    out->push_back(static_cast<std::uint8_t>(ay));
  } else if (ax < 256) {
    out->push_back(static_cast<std::uint8_t>(flag | (2 << 5)));
    out->push_back(static_cast<std::uint8_t>(ax));
    Short(static_cast<int>(ay), out);
  } else if (ay < 256) {
    out->push_back(static_cast<std::uint8_t>(flag | (3 << 5)));
    Short(static_cast<int>(ax), out);
    out->push_back(static_cast<std::uint8_t>(ay));
  } else {
    out->push_back(static_cast<std::uint8_t>(flag | (4 << 5)));
    Short(static_cast<int>(ax), out);
    Short(static_cast<int>(ay), out);
  }
}

// The name length takes one byte and the point count two, so callers keep names to 255 bytes and
// points to 65535, as ConvertFace does.
void WriteGlyphRecord(const GlyphOutline& glyph, std::vector<std::uint8_t>* out) {
  out->push_back(static_cast<std::uint8_t>(glyph.name.size()));
  out->insert(out->end(), glyph.name.begin(), glyph.name.end());
  Short(static_cast<int>(glyph.points.size()), out);
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  if (!glyph.points.empty()) {
    // Seeded from the first point, since starting at zero would stretch the box to the origin.
    minX = maxX = glyph.points[0].x;
    minY = maxY = glyph.points[0].y;
    for (const OutlinePoint& p : glyph.points) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  // The box as 16-bit two's complement.
  Short(minX & 0xFFFF, out);
  Short(maxX & 0xFFFF, out);
  Short(minY & 0xFFFF, out);
  Short(maxY & 0xFFFF, out);
  Short(std::clamp(glyph.advance, 0, 65535), out);
  Short(0, out);
  // The first point is relative to (0, 0), later ones to the point before, control and close
  // points included: (100, 0), (100, 700) is written as (100, 0), (0, 700).
  int x = 0, y = 0;
  for (const OutlinePoint& p : glyph.points) {
    WritePoint(p.x - x, p.y - y, p.kind, out);
    x = p.x;
    y = p.y;
  }
}
