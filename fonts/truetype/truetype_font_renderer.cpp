/*
 * Turns a font request into a GDI font and draws, measures and describes text with it. The
 * constructor picks an embedded program or a substitute face, then builds a table from codes to
 * characters and fills in missing metrics. Setters only mark the font stale; the next drawing or
 * measuring call runs Realize, which makes the font for the current size and matrix. Text then
 * goes straight to the device's DC, or, with the cache on, each glyph is rasterised in a memory
 * bitmap, reduced to a coverage mask and painted from there. The helpers in the truetype namespace
 * do the matrix, name, layout and byte-scanning work.
 */
#include "fonts/truetype/truetype_font_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "device/device_color.h"
#include "device/device_math.h"
#include "device/gdc.h"
#include "device/pixel_map.h"
#include "fonts/encoding/font_encoding.h"
#include "fonts/font_names.h"
#include "fonts/font_request.h"
#include "fonts/glyph_name_table.h"
#include "fonts/glyph_unicode_map.h"
#include "fonts/outline/glyph_painter.h"
#include "fonts/truetype/embedded_truetype_fonts.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"

namespace truetype {
namespace {

// A style part after a comma, hyphen or space ends the face name. The plus sign is let through so
// that a subset tag survives until AliasFaceName cuts it off.
bool IsFaceNameUnit(char16_t u) {
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
         u == u'+';
}

// Case counts here, and the alias keys are lower case, so a name finds its alias only when it
// arrives in lower case.
bool Equals(const String& s, const char16_t* text) {
  std::int32_t n = 0;
  while (text[n] != 0) ++n;
  if (s.CharCount() != n) return false;
  for (std::int32_t i = 0; i < n; ++i)
    if (s[i] != text[i]) return false;
  return true;
}

// A string equal to the suffix does not count as ending with it, so cutting the suffix off always
// leaves a stem of at least one unit.
bool EndsWith(const String& s, const char16_t* text) {
  std::int32_t n = 0;
  while (text[n] != 0) ++n;
  if (s.CharCount() <= n) return false;
  for (std::int32_t i = 0; i < n; ++i)
    if (s[s.CharCount() - n + i] != text[i]) return false;
  return true;
}

struct Alias {
  const char16_t* from;
  const char16_t* to;
};
// Names the PDF base fonts and the common producers use, to the names the
// font service knows. The PostScript standard names stay themselves: the
// service gives them the URW cuts every other reader uses, while the Windows
// names take their own metric twins. Symbol and ZapfDingbats keep their own
// layout: the service maps them to faces with the same character positions.
constexpr Alias kAliases[] = {
    {u"timesnewroman", u"Times New Roman"},
    {u"times", u"Times"},
    {u"courier", u"Courier"},
    {u"couriernew", u"Courier New"},
    {u"zapfdingbats", u"ZapfDingbats"},
    {u"symbol", u"Symbol"},
    {u"helvetica", u"Helvetica"},
};

// For positive steps and values not below zero: 74 with step 4 gives 76, and 76 stays 76.
int RoundUpTo(int v, int step) { return (v + step - 1) / step * step; }

}  // namespace

// The zero tests are exact, so a matrix turned by even a tiny angle is kGeneral. For example a=0,
// b=-1, c=-1, d=0 is kQuarter, while the same matrix with a=0.001 is not. The finite test comes
// first because an infinite a with b and c at zero would otherwise pass as upright.
Turn ClassifyTextMatrix(const Matrix& m) {
  if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d))
    return Turn::kGeneral;
  if (m.b == 0 && m.c == 0) {
    if (m.a > 0) return Turn::kUpright;
    if (m.a < 0 && m.d > 0) return Turn::kHalf;
    return Turn::kGeneral;
  }
  if (m.a == 0 && m.d == 0) {
    if (m.b < 0 && m.c < 0) return Turn::kQuarter;
    if (m.b > 0 && m.c > 0) return Turn::kThreeQuarter;
  }
  return Turn::kGeneral;
}

// GDI takes escapements in tenths of a degree, counted counterclockwise. kUpright and kGeneral
// both give 0, so a skewed matrix does not turn the font.
LONG EscapementOf(Turn turn) {
  switch (turn) {
    case Turn::kQuarter:
      return 900;
    case Turn::kHalf:
      return 1800;
    case Turn::kThreeQuarter:
      return 2700;
    default:
      return 0;
  }
}

// Keeps the leading run of letters, digits and plus signs: "abcdef+arial,bold" gives
// "abcdef+arial". A name that starts with another character gives an empty string, which
// SelectFace refuses in strict mode.
void FaceNameOfRequest(const String& requestName, String& out) {
  std::int32_t n = 0;
  while (n < requestName.CharCount() && IsFaceNameUnit(requestName[n])) ++n;
  requestName.Mid(out, 0, n);
}

// Cuts the subset tag, then tries the whole name, then the name without its suffix.
// "abcdef+timesnewromanpsmt" becomes "timesnewromanpsmt", finds no alias, loses "psmt" and ends as
// "Times New Roman". The result tells whether an alias or a suffix applied; a tag is removed even
// when it is false.
bool AliasFaceName(String& face) {
  const std::int32_t plus = face.FindChar(u'+');
  if (plus >= 0) {
    String rest;
    face.Mid(rest, plus + 1, face.CharCount() - plus - 1);
    face.Assign(rest);
  }
  // The whole name is tried before any suffix is cut, so an alias for the full name wins over one
  // for its stem.
  for (const Alias& alias : kAliases) {
    if (Equals(face, alias.from)) {
      face.AssignWStr(alias.to);
      return true;
    }
  }
  // "TimesNewRomanPSMT", "ArialMT": the producer's suffix says nothing about
  // the family.
  for (const char16_t* suffix : {u"psmt", u"mt", u"ps"}) {
    // The longest suffix stands first in the list: with "mt" tried before "psmt",
    // "timesnewromanpsmt" would shrink to "timesnewromanps" and miss its alias. Only the first
    // suffix that fits is cut.
    if (!EndsWith(face, suffix)) continue;
    String stem;
    std::int32_t n = 0;
    while (suffix[n] != 0) ++n;
    face.Mid(stem, 0, face.CharCount() - n);
    for (const Alias& alias : kAliases) {
      if (Equals(stem, alias.from)) {
        face.AssignWStr(alias.to);
        return true;
      }
    }
    // A stem without an alias is still used: "arialmt" goes on as "arial".
    face.Assign(stem);
    return true;
  }
  return false;
}

// Enumeration callback that keeps the best face so far in the FaceScore passed through data. It
// returns 1 on every path, because 0 would end the enumeration before the remaining faces were
// compared.
int ScoreFontFace(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data) {
  auto* score = reinterpret_cast<FaceScore*>(data);
  if (font == nullptr || metrics == nullptr || score == nullptr || score->request == nullptr)
    return 1;
  ++score->facesSeen;
  const TrueTypeFontRequest& request = *score->request;
  // In strict mode the name has already been matched by the enumeration, so only style is
  // compared: italic first, then the distance in weight. A request for 700 prefers a 600 face to a
  // 400 one, but a face with the right slant beats both. On a tie the earlier face stays.
  if (score->strict) {
    const int weight = std::abs(static_cast<int>(font->lfWeight) - request.Weight());
    const int italic = std::abs(int(font->lfItalic != 0) - int(request.IsItalic() != 0));
    if (italic < score->italicDifference ||
        (italic == score->italicDifference && weight < score->weightDifference)) {
      score->best = *font;
      score->italicDifference = italic;
      score->weightDifference = weight;
      score->found = true;
    }
    return 1;
  }
  // Without a name to go by, only faces with the ANSI character set compete, and names holding a
  // plus sign are passed over, since that is how subset fonts are named.
  if (font->lfCharSet != ANSI_CHARSET) return 1;
  for (int i = 0; i < LF_FACESIZE && font->lfFaceName[i] != 0; ++i)
    if (font->lfFaceName[i] == u'+') return 1;
  int serif = 0, monospace = 0;
  // The high four bits hold the family, the low ones the pitch. Families outside these cases, such
  // as script or "don't care", say nothing usable about serifs or pitch, so such a face is not
  // scored.
  switch (font->lfPitchAndFamily & 0xF0) {
    case FF_ROMAN:
    case FF_DECORATIVE:
      serif = 1;
      break;
    case FF_SWISS:
      break;
    case FF_MODERN:
      monospace = 1;
      break;
    default:
      return 1;
  }
  const int serifDiff = std::abs(int(request.IsSerif() != 0) - serif);
  const int monoDiff = std::abs(int(request.IsMonospace() != 0) - monospace);
  // When the request has no average width, this constant is the same for each face, so width
  // cannot tell them apart and the first one among equals in style stays.
  double widthDiff = 88.0;
  if (request.averageWidth != 0.0) {
    double width = 0.0;
    // The metrics are a NEWTEXTMETRICW only for TrueType faces; the ntm fields must not be read
    // for other types. Both branches give a fraction of the height: an average of 904 on an em of
    // 2048 is about 0.44, comparable with the request's averageWidth.
    if (fontType == TRUETYPE_FONTTYPE) {
      const auto* ntm = static_cast<const NEWTEXTMETRICW*>(metrics);
      width = ntm->ntmSizeEM != 0 ? double(ntm->ntmAvgWidth) / ntm->ntmSizeEM : 0.0;
    } else {
      width = metrics->tmHeight != 0 ? double(metrics->tmAveCharWidth) / metrics->tmHeight : 0.0;
    }
    // A face lighter than the request would be emboldened by the service, which widens it, so a
    // share of the overhang is added. The test for a positive weight also guards the division.
    if (font->lfWeight < request.Weight() && font->lfWeight > 0)
      width += double(metrics->tmOverhang) / font->lfWeight;
    widthDiff = std::fabs(request.averageWidth - width);
  }
  bool better = false;
  // The criteria are ranked, not summed: a difference in serifs decides alone, then pitch, and
  // width only between faces equal in both. The comparisons are strict, so an equal later face
  // does not replace the earlier one.
  if (serifDiff != score->serifDifference) {
    better = serifDiff < score->serifDifference;
  } else if (monoDiff != score->monospaceDifference) {
    better = monoDiff < score->monospaceDifference;
  } else {
    better = widthDiff < score->widthDifference;
  }
  if (better) {
    score->best = *font;
    score->serifDifference = serifDiff;
    score->monospaceDifference = monoDiff;
    score->widthDifference = widthDiff;
    score->found = true;
  }
  return 1;
}

// Sizes the bitmap that holds one glyph cell and places the glyph in it, all in oversampled
// pixels. With ascent 40, descent 10, advance 50, em 48 and shift 2, the margin is 12 and each
// side is 74, rounded up to 76. Upright, the baseline origin is then (12, 52) and the reference
// point (12, 12). The result is false, with out untouched, when a value is out of range or the
// bitmap would be too large.
bool LayoutCacheBitmap(Turn turn, int ascent, int descent, int maxAdvance, int em, int shift,
                       CacheLayout& out) {
  if (em <= 0 || ascent < 0 || descent < 0 || maxAdvance < 0 || shift < 0 || shift > 4)
    return false;
  // Each input is bounded by itself before the sums below, so that they cannot overflow.
  if (ascent > kMaxCacheSide || descent > kMaxCacheSide || maxAdvance > kMaxCacheSide ||
      em > kMaxCacheSide)
    return false;
  const int n = 1 << shift;
  // A quarter of the em, rounded up, on each side leaves room for ink that reaches outside the
  // advance or the ascent and descent.
  const int margin = std::max(1, (em + 3) / 4);
  const int along = std::max(maxAdvance, em) + 2 * margin;
  const int across = ascent + descent + 2 * margin;
  const bool sideways = turn == Turn::kQuarter || turn == Turn::kThreeQuarter;
  int width = sideways ? across : along;
  int height = sideways ? along : across;
  // Rows of a DIB are padded to four bytes; a width that is a multiple of four has no padding,
  // which the row stride in RasteriseGlyph relies on. Being multiples of n as well, both sides
  // divide exactly into device pixels.
  width = RoundUpTo(width, std::max(4, n));
  height = RoundUpTo(height, n);
  if (width > kMaxCacheSide || height > kMaxCacheSide) return false;
  out.width = width;
  out.height = height;
  // The origin is the glyph's point on the baseline; the reference is the top left corner of its
  // cell, turned with the text, which is where ExtTextOutW places it under the default alignment.
  // They lie one ascent apart: sideways for the quarter turns, vertically otherwise.
  switch (turn) {
    case Turn::kHalf:
      out.originX = width - margin;
      out.originY = margin + descent;
      out.referenceX = out.originX;
      out.referenceY = out.originY + ascent;
      break;
    case Turn::kQuarter:
      out.originX = margin + ascent;
      out.originY = height - margin;
      out.referenceX = margin;
      out.referenceY = out.originY;
      break;
    case Turn::kThreeQuarter:
      out.originX = margin + descent;
      out.originY = margin;
      out.referenceX = out.originX + ascent;
      out.referenceY = margin;
      break;
    default:
      out.originX = margin;
      out.originY = margin + ascent;
      out.referenceX = margin;
      out.referenceY = margin;
      break;
  }
  return true;
}

// Turns a count of covered samples into coverage. The factor of 300 makes a pixel opaque before
// all of its samples are covered: with shift 2 there are 16 samples, 8 give 150, 13 give 243, and
// 14 would give 262 and are held at 255.
std::uint8_t CoverageByte(int covered, int shift) {
  const int blocks = 1 << (2 * shift);
  const int v = 300 * covered / blocks;
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

namespace {

// Most of a glyph cell is empty: it is passed over 64 bytes at a time, and the
// eight-byte steps below find the byte.
constexpr std::size_t kBlock = 64;

bool BlockIsZero(const std::uint8_t* p) {
#if defined(__SSE2__)
  // Unaligned loads, because a scanned span can begin at any byte of a row.
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
  const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
  // After the four parts are joined by OR, a byte is zero only if it was zero in all of them. The
  // mask has one bit for each of the 16 bytes, so 0xFFFF means that the whole block is empty.
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
#else
  std::uint64_t any = 0;
  for (std::size_t k = 0; k < kBlock; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + k, 8);
    any |= word;
  }
  return any == 0;
#endif
}

}  // namespace

// Returns the index of the first byte that is not zero, or -1 when there is none or count is 0.
// With count 100 and that byte at 70, one block is skipped, the word at 64 stops the second loop,
// and the last loop walks from 64 to 70. No read goes past count.
std::int64_t FirstNonZero(const std::uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
  while (i + kBlock <= count && BlockIsZero(bytes + i)) i += kBlock;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (word != 0) break;
  }
  for (; i < count; ++i)
    if (bytes[i] != 0) return std::int64_t(i);
  return -1;
}

// The mirror of FirstNonZero, in which i is the end of the part still to be searched, not an
// index. With count 100 and the last ink at 70, the block 36 to 99 is not empty, the words step i
// down to 76, and the bytes are then tried from 75 down.
std::int64_t LastNonZero(const std::uint8_t* bytes, std::size_t count) {
  std::size_t i = count;
  while (i >= kBlock && BlockIsZero(bytes + i - kBlock)) i -= kBlock;
  for (; i >= 8; i -= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i - 8, 8);
    if (word != 0) break;
  }
  while (i > 0) {
    --i;
    if (bytes[i] != 0) return std::int64_t(i);
  }
  return -1;
}

namespace {

// The number of bytes equal to 0xFF in a word: their complements are the
// zero bytes, found without carries between bytes.
int FullBytes(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t z = ~word;
  // Adding 0x7F to the low seven bits sets the top bit if one of them was set, and can reach at
  // most 0xFE, so nothing carries into the next byte. OR with z covers the top bit itself. A byte
  // of 0xFF thus leaves its top bit clear and is counted, while 0xFE does not.
  const std::uint64_t nonzero = ((z & kLow7) + kLow7) | z;
  return __builtin_popcountll(~nonzero & ~kLow7);
}


// Inlined where the cell is read: a call per pixel and row would cost more
// than the count. Most words are empty or full.
inline int CountFullInline(const std::uint8_t* bytes, int count) {
  if (count == 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    if (word == 0) return 0;
    if (word == ~std::uint64_t{0}) return 8;
    return FullBytes(word);
  }
  if (count == 4) {
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    if (word == 0) return 0;
    if (word == 0xFFFFFFFFu) return 4;
    // The upper half of 0xFF bytes counts nothing.
    return FullBytes(word);
  }
  // Other lengths, such as the two bytes of a cell row at shift 1, end up here; for those only the
  // byte loop runs.
  int full = 0;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    full += FullBytes(word);
  }
  for (; i < count; ++i) full += bytes[i] == 255 ? 1 : 0;
  return full;
}

}  // namespace

int CountFull(const std::uint8_t* bytes, int count) { return CountFullInline(bytes, count); }

}  // namespace truetype

using truetype::Turn;

namespace {

// The service clamps realised heights at this many pixels; supersampled
// heights stay within it so that the cache layout holds.
constexpr int kMaxFontPixels = 4096;
// Glyphs are drawn white on black so that the stored values are coverage; the real text colour
// comes in only when the mask is painted.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kGreyPaletteSize = 256;
constexpr double kDefaultAscent = 0.8;
constexpr double kDefaultDescent = 0.2;
// In ems, used when the largest width is unknown or smaller than the average, which no real
// maximum can be.
constexpr double kMissingMaxWidth = 2.0;
// From this weight on, glyphs are sampled 2 by 2 per pixel instead of 4 by 4.
constexpr int kBoldFrom = 600;

// BITMAPINFO declares room for one colour only. This has the same layout with the full palette
// that an 8-bit bitmap needs, and is cast to it in Realize.
struct GreyBitmapInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[kGreyPaletteSize];
};

// Glyphs the name map gives a near Latin character for (text extraction
// wants those); drawn, they are their own characters. A face without one
// falls back to the near character.
struct OwnCharacter {
  const char16_t* name;
  char16_t unicode;
};
constexpr OwnCharacter kOwnCharacters[] = {
    {u"/bullet", 0x2022}, {u"/fraction", 0x2044}, {u"/minus", 0x2212}, {u"/ring", 0x02DA}};

// Names are compared whole, with their leading slash. 0 means that the name is not in the table,
// and BuildUnicodeTable relies on that.
char16_t OwnCharacterOf(const String& name) {
  for (const OwnCharacter& own : kOwnCharacters) {
    std::int32_t n = 0;
    while (own.name[n] != 0) ++n;
    if (name.CharCount() != n) continue;
    bool same = true;
    for (std::int32_t i = 0; i < n && same; ++i) same = name[i] == own.name[i];
    if (same) return own.unicode;
  }
  return 0;
}

// Glyph names the table does not list: "uniXXXX" and "uXXXX[XX]".
std::uint16_t UnicodeOfGlyphName(const String& name) {
  // The map has the first say; the name is parsed only when it does not know it. "/uni0041" and
  // "/u0041" both give 0x41.
  std::uint16_t u = GlobalGlyphUnicodeMap.Lookup(name);
  if (u != 0) return u;
  std::int32_t start = 0;
  const std::int32_t n = name.CharCount();
  if (n >= 8 && name[0] == u'/' && name[1] == u'u' && name[2] == u'n' && name[3] == u'i')
    start = 4;
  else if (n >= 6 && n <= 8 && name[0] == u'/' && name[1] == u'u')
    start = 2;
  else
    return 0;
  std::uint32_t v = 0;
  for (std::int32_t i = start; i < start + 4 && i < n; ++i) {
    const char16_t c = name[i];
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    // Only upper-case hex digits are taken. An ordinary name that starts with u, such as "/union",
    // drops out here at its first letter that is no digit.
    if (digit < 0) return 0;
    v = v * 16 + static_cast<std::uint32_t>(digit);
  }
  if (start == 4 && n != 8) return 0;
  // Surrogate values are no characters of their own, so they count as not found.
  return v >= 0xD800 && v < 0xE000 ? 0 : static_cast<std::uint16_t>(v);
}

// A memory DC with a font of the description at an em of `units` pixels.
class ScratchFont {
 public:
  ScratchFont(const LOGFONTW& description, int units) {
    LOGFONTW lf = description;
    // A negative height asks for the em to be this many pixels, a positive one would mean the
    // whole cell. Extents measured with the font therefore divide by units to give fractions of
    // the em.
    lf.lfHeight = -units;
    lf.lfWidth = 0;
    lf.lfEscapement = lf.lfOrientation = 0;
    dc_ = CreateCompatibleDC(nullptr);
    font_ = CreateFontIndirectW(&lf);
    if (dc_ != nullptr && font_ != nullptr) old_ = SelectObject(dc_, font_);
  }
  ~ScratchFont() {
    // GDI does not delete a font that is still selected in a DC, so the old font goes back in
    // first.
    if (dc_ != nullptr && old_ != nullptr) SelectObject(dc_, old_);
    if (font_ != nullptr) DeleteObject(font_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  ScratchFont(const ScratchFont&) = delete;
  ScratchFont& operator=(const ScratchFont&) = delete;
  // Null unless the DC, the font and its selection all succeeded, so callers need to test only
  // this.
  HDC dc() const { return old_ != nullptr ? dc_ : nullptr; }

 private:
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

// Settles the face first, then the encoding, the character table and the metrics, in that order,
// because each step reads what the one before it set. Without a usable face it returns early, with
// neither encoding nor metrics.
TrueTypeFontRenderer::TrueTypeFontRenderer(const TrueTypeFontRequest& request, GDC* device)
    : FontRenderer(request.widths.Count() > 0 ? &request.widths : nullptr, device) {
  truetype::FaceNameOfRequest(request.name, faceName_);
  bool usable = false;
  // The embedded program is tried before any substitute. If it cannot be installed, the renderer
  // falls back to the face name. Aliasing is left to that branch, so an embedded font keeps the
  // document's own name for GetDescription.
  if (request.embeddedStream != nullptr && InstallEmbeddedFont(request)) {
    embedded_ = true;
    usable = true;
  } else {
    truetype::AliasFaceName(faceName_);
    // Without strict substitution the named face is still tried first.
    if (!GlobalSettings.GetFlag(SectionFontSystem, KeyStrictTTSubst, true)) {
      usable = SelectFace(request, true) || SelectFace(request, false);
    } else if (GlobalSettings.GetFlag(SectionFontSystem, KeySubstTTWithT1, false)) {
      // Leaves the font without a face on purpose: the setting asks for a Type 1 substitute
      // instead.
      usable = false;
    } else {
      usable = SelectFace(request, true);
    }
  }
  if (!usable) return;

  // The encoding first: widths are measured through it.
  const String& encodingName = FindBuiltInEncoding(request.encodingName) != nullptr
                                   ? request.encodingName
                                   : kEncodingWinAnsi;
  SetEncoding(new FontEncoding(encodingName, request.differences));
  // A substitute with the symbol character set has its own layout, so its codes pass through
  // unchanged; the other faces go through the glyph names of the encoding.
  BuildUnicodeTable(logfont_.lfCharSet != SYMBOL_CHARSET || embedded_, embedded_);
  MeasureMetrics(request);

  // Nothing is realised here; the first call that draws or measures does it, once size and matrix
  // are known.
  stale_ = true;
  if (device_ != nullptr) {
    DeviceColor* color = device_->NewColor();
    if (color != nullptr) {
      if (device_->GetFillColor(*color) != 0) FillColorChanged(*color);
      delete color;
    }
  }
  // Read before MakeCacheObjects, which creates the brush only when the cache is on. The choice
  // then stays for the renderer's life, unlike glyph caching, which ReloadSettings can change.
  useCache_ = GlobalSettings.GetFlag(SectionFontSystem, KeyUseTTCache, false);
  MakeCacheObjects();
  ReloadSettings();
}

// Used by Clone; the int only sets it apart from a copy constructor. Metrics, table and encoding
// are copied, but GDI objects and glyph masks are not: the copy makes its own, and the two can be
// destroyed in either order.
TrueTypeFontRenderer::TrueTypeFontRenderer(const TrueTypeFontRenderer& source, int)
    : FontRenderer(&source.widths_, nullptr) {
  logfont_ = source.logfont_;
  std::memcpy(unicode_, source.unicode_, sizeof unicode_);
  faceName_.Assign(source.faceName_);
  ascent_ = source.ascent_;
  descent_ = source.descent_;
  avgWidth_ = source.avgWidth_;
  maxWidth_ = source.maxWidth_;
  requestedItalic_ = source.requestedItalic_;
  requestedWeight_ = source.requestedWeight_;
  shift_ = source.shift_;
  if (source.encoding_ != nullptr) SetEncoding(new FontEncoding(*source.encoding_));
  // A copy keeps a use of the installed program of its own, so that the face
  // stays while either of them draws with it.
  if (source.embedded_ && EmbeddedTrueTypePrograms.AddUse(source.embeddedName_)) {
    embeddedName_.Assign(source.embeddedName_);
    embedded_ = true;
  }
  useCache_ = GlobalSettings.GetFlag(SectionFontSystem, KeyUseTTCache, false);
  MakeCacheObjects();
  stale_ = true;
  // The device is attached last, when the fields that drawing depends on are in place.
  if (source.device_ != nullptr) AttachDevice(source.device_, nullptr);
  ReloadSettings();
}

Drawable* TrueTypeFontRenderer::Clone() { return new TrueTypeFontRenderer(*this, 0); }

// The order matters: the font and the bitmap are deselected and deleted before the DC they were
// selected in, and the embedded program is released last, once no font made from it is left here.
TrueTypeFontRenderer::~TrueTypeFontRenderer() {
  ReleaseFont();
  if (cacheBitmap_ != nullptr) {
    SelectObject(cacheDC_, cacheOldBitmap_);
    DeleteObject(cacheBitmap_);
  }
  if (blackBrush_ != nullptr) DeleteObject(blackBrush_);
  if (cacheDC_ != nullptr) DeleteDC(cacheDC_);
  ClearGlyphCache();
  if (embedded_) EmbeddedTrueTypePrograms.Release(embeddedName_);
}

// The font leaves the memory DC before it is deleted, as GDI requires. Safe to repeat, since
// hfont_ is null afterwards.
void TrueTypeFontRenderer::ReleaseFont() {
  if (hfont_ == nullptr) return;
  if (cacheDC_ != nullptr && cacheOldFont_ != nullptr) SelectObject(cacheDC_, cacheOldFont_);
  cacheOldFont_ = nullptr;
  DeleteObject(hfont_);
  hfont_ = nullptr;
}

void TrueTypeFontRenderer::MakeCacheObjects() {
  // One memory DC always: the cache DC with "UseTTCache", else the DC the
  // realised font is measured in.
  cacheDC_ = CreateCompatibleDC(nullptr);
  if (useCache_) blackBrush_ = CreateSolidBrush(kBlack);
}

// Looks for a face by its name (strict) or by serifs, pitch and width (not strict). On failure
// logfont_ is untouched, so the constructor can try one way after the other.
bool TrueTypeFontRenderer::SelectFace(const TrueTypeFontRequest& request, bool strict) {
  if (strict) {
    if (faceName_.IsEmpty()) return false;
    // A description holds 31 units of a name: a longer one would select
    // whatever its cut-off start names.
    if (faceName_.CharCount() >= LF_FACESIZE) {
      warnings::Report(WarningCode::kFontFallback,
                       "font name too long for the font service; chosen by its style instead");
      return false;
    }
  }
  truetype::FaceScore score;
  score.request = &request;
  score.strict = strict;
  HDC dc = CreateCompatibleDC(nullptr);
  // With a null family name the service lists a face from each family instead of the styles of one
  // family, which is what the loose scoring needs.
  EnumFontFamiliesW(dc, strict ? faceName_.Text() : nullptr, &truetype::ScoreFontFace,
                    reinterpret_cast<LPARAM>(&score));
  if (dc != nullptr) DeleteDC(dc);
  if (!score.found) return false;
  // The winner supplies the face and character set; weight and slant are then overwritten with the
  // requested ones, so that the service can imitate a style that the face lacks.
  logfont_ = score.best;
  logfont_.lfUnderline = request.IsUnderline() != 0 ? 1 : 0;
  logfont_.lfStrikeOut = request.IsStrikeOut() != 0 ? 1 : 0;
  requestedWeight_ = request.Weight();
  logfont_.lfWeight = requestedWeight_;
  // Thin strokes get 16 samples per pixel (shift 2), and weights from kBoldFrom on get 4 (shift
  // 1).
  shift_ = requestedWeight_ < kBoldFrom ? 2 : 1;
  requestedItalic_ = request.IsItalic() != 0;
  logfont_.lfItalic = requestedItalic_ ? 1 : 0;
  return true;
}

bool TrueTypeFontRenderer::InstallEmbeddedFont(const TrueTypeFontRequest& request) {
  // A digest already in the request saves computing one from the stream. Acquire needs it as the
  // key, so that equal programs share one installation.
  FontProgramDigest digest =
      request.program.present ? request.program : FontProgramDigest::Of(request.embeddedStream);
  if (!EmbeddedTrueTypePrograms.Acquire(request.embeddedStream, digest, embeddedName_))
    return false;
  logfont_ = LOGFONTW{};
  logfont_.lfCharSet = DEFAULT_CHARSET;
  // Leaves at least the last unit zero as the terminator. Names made by FaceNameOf have 29 units
  // and fit whole.
  const std::int32_t n = std::min<std::int32_t>(embeddedName_.CharCount(), LF_FACESIZE - 1);
  for (std::int32_t i = 0; i < n; ++i) logfont_.lfFaceName[i] = embeddedName_[i];
  requestedItalic_ = request.IsItalic() != 0;
  requestedWeight_ = request.Weight();
  shift_ = requestedWeight_ < kBoldFrom ? 2 : 1;
  logfont_.lfItalic = requestedItalic_ ? 1 : 0;
  logfont_.lfUnderline = request.IsUnderline() != 0 ? 1 : 0;
  logfont_.lfWeight = requestedWeight_;
  logfont_.lfPitchAndFamily = BYTE((request.IsMonospace() != 0 ? FIXED_PITCH : VARIABLE_PITCH) |
                                   (request.IsSerif() != 0 ? FF_ROMAN : FF_SWISS));
  return true;
}

// Fills unicode_, the character to draw for each of the 256 codes. Codes without a glyph name, or
// all of them when the encoding is not to be used, stand for themselves.
void TrueTypeFontRenderer::BuildUnicodeTable(bool throughEncoding, bool embeddedFace) {
  for (int i = 0; i < 256; ++i) unicode_[i] = static_cast<char16_t>(i);
  if (!throughEncoding || encoding_ == nullptr) return;
  char16_t nearest[256];
  char16_t own[256];
  for (int code = 0; code < 256; ++code) {
    nearest[code] = static_cast<char16_t>(code);
    own[code] = 0;
    const String* name = encoding_->GlyphNameAt(code);
    if (name == nullptr) continue;
    const std::uint16_t u = UnicodeOfGlyphName(*name);
    if (u != 0) nearest[code] = static_cast<char16_t>(u);
    own[code] = OwnCharacterOf(*name);
  }
  // The face decides between a glyph's own character, the near one the name
  // map gives, and (embedded programs) the code itself: a symbol table at
  // U+F000 + code, or a Mac table.
  char16_t rawUnits[256];
  for (int i = 0; i < 256; ++i) rawUnits[i] = static_cast<char16_t>(i);
  WORD hasOwn[256], hasNearest[256], hasRaw[256];
  ScratchFont scratch(logfont_, kMetricUnits);
  // One query each for the three candidates, where 0xFFFF marks a character that the face lacks.
  // If one of them fails nothing is known about the face, and the nearest characters are used as
  // they are.
  const bool known =
      scratch.dc() != nullptr &&
      GetGlyphIndicesW(scratch.dc(), own, 256, hasOwn, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR &&
      GetGlyphIndicesW(scratch.dc(), nearest, 256, hasNearest, GGI_MARK_NONEXISTING_GLYPHS) !=
          GDI_ERROR &&
      GetGlyphIndicesW(scratch.dc(), rawUnits, 256, hasRaw, GGI_MARK_NONEXISTING_GLYPHS) !=
          GDI_ERROR;
  for (int code = 0; code < 256; ++code) {
    unicode_[code] = nearest[code];
    if (!known) continue;
    // A code named "/bullet" draws U+2022 when the face has it, otherwise the near character from
    // the name map. For embedded programs the bare code is the last resort, taken only if the near
    // character is missing and the code itself has a glyph.
    if (own[code] != 0 && hasOwn[code] != 0xFFFF) {
      unicode_[code] = own[code];
    } else if (embeddedFace && hasNearest[code] == 0xFFFF && hasRaw[code] != 0xFFFF) {
      unicode_[code] = static_cast<char16_t>(code);
    }
  }
}

// Values from the request win; the face is measured only to fill gaps, and the fallbacks at the
// end fill what is still missing. Widths and heights are fractions of the em.
void TrueTypeFontRenderer::MeasureMetrics(const TrueTypeFontRequest& request) {
  avgWidth_ = request.averageWidth;
  maxWidth_ = request.maximumWidth;
  ascent_ = request.ascent;
  descent_ = request.descent;
  const bool noWidths = request.widths.Count() == 0;
  const bool exact = GlobalSettings.GetFlag(SectionFontSystem, KeyCalculateTTExactWidth, true);
  if (exact &&
      (noWidths || avgWidth_ == 0.0 || maxWidth_ == 0.0 || !(descent_ > 0.0) || !(ascent_ > 0.0))) {
    // Metrics on the em, as the PDF gives them.
    ScratchFont metricFont(logfont_, kMetricUnits);
    TEXTMETRICW tm = {};
    if (metricFont.dc() != nullptr && GetTextMetricsW(metricFont.dc(), &tm)) {
      if (avgWidth_ == 0.0) avgWidth_ = double(tm.tmAveCharWidth) / kMetricUnits;
      if (maxWidth_ == 0.0) maxWidth_ = double(tm.tmMaxCharWidth) / kMetricUnits;
      if (ascent_ < 0.0) ascent_ = double(tm.tmAscent) / kMetricUnits;
      if (descent_ < 0.0) descent_ = double(tm.tmDescent) / kMetricUnits;
    }
    if (noWidths) {
      // Each code's own glyph, through the code table, on an em fine enough
      // that the advances carry no rounding drift.
      ScratchFont widthFont(logfont_, kWidthUnits);
      widths_.Clear();
      for (int code = 0; code < 256; ++code) {
        SIZE size = {};
        const char16_t unit = unicode_[code];
        double w = 0.0;
        if (widthFont.dc() != nullptr &&
            GetTextExtentExPointW(widthFont.dc(), &unit, 1, 0, nullptr, nullptr, &size))
          w = double(size.cx) / kWidthUnits;
        // Pushed even when the measurement failed, as 0, so that the index in widths_ stays equal
        // to the code.
        widths_.Push(w);
      }
    }
  }
  // Zero widths are left out, as they would pull the average down: 0.5, 0 and 0.7 give 0.6, not
  // 0.4.
  if (avgWidth_ == 0.0) {
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < widths_.Count(); ++i) {
      if (widths_[i] > 0.0) {
        sum += widths_[i];
        ++count;
      }
    }
    if (count > 0) avgWidth_ = sum / count;
  }
  if (maxWidth_ == 0.0 || maxWidth_ < avgWidth_) maxWidth_ = kMissingMaxWidth;
  // With neither value known the defaults are used; with one known the other completes the em, so
  // a descent of 0.25 gives an ascent of 0.75.
  if (ascent_ <= 0.0 && descent_ <= 0.0) {
    ascent_ = kDefaultAscent;
    descent_ = kDefaultDescent;
  } else if (ascent_ <= 0.0) {
    ascent_ = 1.0 - descent_;
  } else if (descent_ <= 0.0) {
    descent_ = 1.0 - ascent_;
  }
  UpdatePixelSize();
}

int TrueTypeFontRenderer::AttachDevice(GDC* device, ContentInterpreter* interpreter) {
  return FontRenderer::AttachDevice(device, interpreter);
}

int TrueTypeFontRenderer::DetachDevice() {
  if (device_ == nullptr) return 0;
  return FontRenderer::DetachDevice();
}

// Gives back the glyph masks, whatever the level, and returns 1 if there were any. They are
// rasterised again when next drawn.
int TrueTypeFontRenderer::FreeMemory(int level) {
  const int had = glyphs_.Count();
  ClearGlyphCache();
  return had > 0 ? 1 : 0;
}

// The map holds plain pointers that belong to this renderer, so the masks are deleted before the
// entries go.
void TrueTypeFontRenderer::ClearGlyphCache() {
  HashMapCursor<IntHashMap<PixelMap*>> cursor(glyphs_);
  for (int more = cursor.First(); more != 0; more = cursor.Next()) delete cursor.Value();
  glyphs_.Clear();
}

// Turning glyph caching off also drops the masks already kept.
void TrueTypeFontRenderer::ReloadSettings() {
  cacheGlyphs_ = GlobalSettings.GetFlag(SectionFontSystem, KeyCacheGlyphs, true);
  if (!cacheGlyphs_) ClearGlyphCache();
}

const String& TrueTypeFontRenderer::DefaultEncodingName() { return kEncodingWinAnsi; }

// Brings the GDI font, and with the cache on its bitmap, in line with size and matrix. Without a
// device it returns with stale_ still set, so the work is done once there is one.
void TrueTypeFontRenderer::Realize() {
  if (device_ == nullptr) return;
  const Matrix& t = textMatrix_;
  LOGFONTW candidate = logfont_;
  // Large text is rasterised at the device's resolution, not oversampled:
  // its edges are a small part of it, and an oversampled bitmap of it would
  // take many megapixels.
  const int full = RoundClamped(std::fabs(fontSize_) * std::hypot(t.c, t.d), 0, kMaxFontPixels);
  // At size 12 with c=0 and d=2 the text is 24 pixels high; with shift 2 the font is then made 96
  // high. Very large text gets shift 0.
  const int shift = useCache_ && full <= truetype::kLargeGlyphPixels ? shift_ : 0;
  // The limit is divided by the oversampling before the height is multiplied by it: at shift 2 the
  // height stops at 1024, and the font itself at 4096.
  const int h = std::min(full, kMaxFontPixels >> shift);
  candidate.lfHeight = -(useCache_ ? h << shift : h);
  candidate.lfWidth = 0;
  turn_ = truetype::ClassifyTextMatrix(t);
  candidate.lfEscapement = candidate.lfOrientation = truetype::EscapementOf(turn_);
  // Text under a skewed or freely turned matrix is not turned by the escapement; it is shown with
  // a slanted face instead.
  candidate.lfItalic = turn_ == Turn::kGeneral ? 1 : (requestedItalic_ ? 1 : 0);
  // Many setters mark the font stale although nothing in its description changes, such as a mere
  // move of the text. Then font, bitmap and glyph masks are all kept, which is what makes the mask
  // cache pay off.
  if (hfont_ != nullptr && std::memcmp(&candidate, &logfont_, sizeof candidate) == 0) {
    stale_ = false;
    return;
  }
  ReleaseFont();
  logfont_ = candidate;
  rasterShift_ = shift;
  ascentPixels_ = 0;
  if (h == 0) {
    // Nothing to draw at a zero height; the font is made once there is one.
    stale_ = false;
    return;
  }
  hfont_ = CreateFontIndirectW(&logfont_);
  // The flag is cleared on failure too, so that creation is not tried again for each glyph, only
  // after the next change.
  if (hfont_ == nullptr || cacheDC_ == nullptr) {
    stale_ = false;
    return;
  }
  // The font stays selected in the memory DC until ReleaseFont, for measuring as well as for
  // rasterising.
  cacheOldFont_ = SelectObject(cacheDC_, hfont_);
  TEXTMETRICW tm = {};
  if (!GetTextMetricsW(cacheDC_, &tm)) tm = TEXTMETRICW{};
  if (useCache_) {
    // The old bitmap was sized for the previous font. It has to be deselected before it can be
    // deleted.
    if (cacheBitmap_ != nullptr) {
      SelectObject(cacheDC_, cacheOldBitmap_);
      DeleteObject(cacheBitmap_);
      cacheBitmap_ = nullptr;
      cacheBits_ = nullptr;
    }
    // Masks are keyed by character alone, so those of the previous font, size or turn must go
    // before the new one is used.
    ClearGlyphCache();
    ascentPixels_ = tm.tmAscent >> rasterShift_;
    // If the layout does not fit, cacheBits_ stays null, and RasteriseGlyph then refuses to draw.
    if (truetype::LayoutCacheBitmap(turn_, tm.tmAscent, tm.tmDescent, tm.tmMaxCharWidth,
                                    std::abs(static_cast<int>(logfont_.lfHeight)), rasterShift_,
                                    layout_)) {
      SetBkMode(cacheDC_, TRANSPARENT);
      SetTextColor(cacheDC_, kWhite);
      GreyBitmapInfo info = {};
      info.header.biSize = sizeof(BITMAPINFOHEADER);
      info.header.biWidth = layout_.width;
      info.header.biHeight = layout_.height;
      info.header.biPlanes = 1;
      // Oversampled glyphs are bi-level on a grey bitmap and counted; at the
      // device's resolution they are smooth on an RGB one and read.
      info.header.biBitCount = rasterShift_ > 0 ? 8 : 32;
      info.header.biCompression = BI_RGB;
      info.header.biXPelsPerMeter = info.header.biYPelsPerMeter = 100;
      // A palette in which each index is its own grey, so white text is stored as 255, the value
      // that CountFullInline counts.
      for (int i = 0; i < kGreyPaletteSize; ++i) {
        const BYTE v = static_cast<BYTE>(i);
        info.colors[i] = RGBQUAD{v, v, v, 0};
      }
      void* bits = nullptr;
      cacheBitmap_ = CreateDIBSection(cacheDC_, reinterpret_cast<const BITMAPINFO*>(&info),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
      if (cacheBitmap_ != nullptr && bits != nullptr) {
        cacheOldBitmap_ = SelectObject(cacheDC_, cacheBitmap_);
        cacheBits_ = static_cast<std::uint8_t*>(bits);
        // Cleared whole before the first glyph.
        inked_ = RECT{0, 0, layout_.width, layout_.height};
      } else if (cacheBitmap_ != nullptr) {
        DeleteObject(cacheBitmap_);
        cacheBitmap_ = nullptr;
      }
    }
  } else {
    ascentPixels_ = tm.tmAscent;
  }
  stale_ = false;
}

// In the toolkit modes the renderer's own fill colour is used if it has an RGB value; otherwise it
// is the device's fill colour, or the last colour noted when no device is attached.
COLORREF TrueTypeFontRenderer::TextColor() const {
  if ((renderMode_ == kRenderToolkitBlend || renderMode_ == kRenderToolkitOpaque) &&
      fillColor_ != nullptr) {
    COLORREF ref = 0;
    if (fillColor_->GetColorRef(ref) != 0) return ref;
  }
  return device_ != nullptr ? device_->FillColorRef() : textColor_;
}

// Gives an extent in device pixels, realising the font first if needed. Needs a device; on failure
// it returns false, and callers report 0.
bool TrueTypeFontRenderer::MeasureUnits(const char16_t* units, int count, SIZE& size) {
  size = SIZE{};
  if (device_ == nullptr) return false;
  if (stale_) Realize();
  if (hfont_ == nullptr || cacheDC_ == nullptr) return false;
  if (!GetTextExtentExPointW(cacheDC_, units, count, 0, nullptr, nullptr, &size)) return false;
  if (useCache_) {
    // Rounded, not cut: cut advances would make a line drift short.
    const int half = (1 << rasterShift_) >> 1;
    // At shift 2, 87 samples become 22 pixels; a plain shift would give 21.
    size.cx = (size.cx + half) >> rasterShift_;
    size.cy = (size.cy + half) >> rasterShift_;
  }
  return true;
}

// Goes from the baseline point to the top left corner of the text cell, one ascent away in the
// direction that is up for the turned text. With an ascent of 20, (100, 200) becomes (100, 180)
// upright and (80, 200) for kQuarter. The sums are made in 64 bits and clamped afterwards, so they
// cannot overflow.
void TrueTypeFontRenderer::ReferenceFor(double x, double y, int& rx, int& ry) const {
  int ux = 0, uy = -1;
  switch (turn_) {
    case Turn::kQuarter:
      ux = -1, uy = 0;
      break;
    case Turn::kHalf:
      ux = 0, uy = 1;
      break;
    case Turn::kThreeQuarter:
      ux = 1, uy = 0;
      break;
    default:
      break;
  }
  rx = ClampDeviceCoord(std::int64_t(RoundToDevice(x)) + std::int64_t(ux) * ascentPixels_);
  ry = ClampDeviceCoord(std::int64_t(RoundToDevice(y)) + std::int64_t(uy) * ascentPixels_);
}

namespace {
// Oversampling is at most 1 << 3 per side (the renderer uses 1 or 2).
constexpr int kMaxRasterShift = 3;
constexpr int kMaxSamplesPerSide = 1 << kMaxRasterShift;
constexpr int kMaxSamplesPerPixel = kMaxSamplesPerSide * kMaxSamplesPerSide;
}  // namespace

// Draws one glyph into the cache bitmap and reduces the part from (x0, y0) to (x1, y1), in device
// pixels of the cell, to a new mask of one coverage byte per pixel. The caller owns the mask; null
// means failure.
PixelMap* TrueTypeFontRenderer::RasteriseGlyph(char16_t unit, int x0, int y0, int x1, int y1) {
  if (rasterShift_ < 0 || rasterShift_ > kMaxRasterShift) return nullptr;
  if (cacheBits_ == nullptr || device_ == nullptr) return nullptr;
  const int w = layout_.width, h = layout_.height;
  const int n = 1 << rasterShift_;
  // The bitmap is black but for the ink of the last glyph; only that box is
  // cleared. The DC is clipped to the mask's part, so the font service
  // renders no more.
  RECT part = {x0 * n, y0 * n, x1 * n, y1 * n};
  if (inked_.right > inked_.left && inked_.bottom > inked_.top)
    FillRect(cacheDC_, &inked_, blackBrush_);
  inked_ = RECT{};
  const bool clipped = x0 > 0 || y0 > 0 || x1 < (w >> rasterShift_) || y1 < (h >> rasterShift_);
  if (clipped) IntersectClipRect(cacheDC_, part.left, part.top, part.right, part.bottom);
  ExtTextOutW(cacheDC_, layout_.referenceX, layout_.referenceY, 0, nullptr, &unit, 1, nullptr);
  if (clipped) SelectClipRgn(cacheDC_, nullptr);
  ++rasterised_;
  const int mw = x1 - x0, mh = y1 - y0;
  pixelsRasterised_ += 2 * std::int64_t(mw) * mh * n * n;  // cleared, then read
  PixelMap* mask = device_->NewPixelMap(mw, mh);
  if (mask == nullptr) return nullptr;
  if (mask->IsValid() == 0) {
    delete mask;
    return nullptr;
  }
  std::memset(mask->buffer, 0, std::size_t(mw) * std::size_t(mh));
  const bool smooth = rasterShift_ == 0;
  const int bpp = smooth ? 4 : 1;
  const std::size_t stride = std::size_t(w) * std::size_t(bpp);
  // Bottom-up rows: image row r is memory row h - 1 - r.
  const auto rowAt = [&](int r) { return cacheBits_ + std::size_t(h - 1 - r) * stride; };
  // Starts inside out, so that the first inked row sets each edge. If no row has ink, left stays
  // beyond right, which is the test after the loop.
  RECT ink = {part.right, part.bottom, part.left, part.top};
  for (int r = part.top; r < part.bottom; ++r) {
    const std::uint8_t* row = rowAt(r);
    const std::int64_t first = truetype::FirstNonZero(row + part.left * bpp,
                                                      std::size_t(part.right - part.left) * bpp);
    if (first < 0) continue;
    const std::int64_t last = truetype::LastNonZero(row + part.left * bpp,
                                                    std::size_t(part.right - part.left) * bpp);
    // The scans count bytes, so the position is divided by the bytes per pixel: byte 10 of a
    // 32-bit row belongs to pixel 2.
    ink.left = std::min<LONG>(ink.left, part.left + LONG(first / bpp));
    ink.right = std::max<LONG>(ink.right, part.left + LONG(last / bpp) + 1);
    ink.top = std::min<LONG>(ink.top, r);
    ink.bottom = r + 1;
  }
  if (ink.left >= ink.right) return mask;  // no ink: the mask stays clear
  inked_ = ink;
  // Mask pixels outside the ink hold no coverage.
  const int mx0 = ink.left / n - x0, mx1 = (ink.right - 1) / n + 1 - x0;
  const int my0 = ink.top / n - y0, my1 = (ink.bottom - 1) / n + 1 - y0;
  // The coverage byte of every count of full samples, looked up per pixel.
  std::uint8_t byteOf[kMaxSamplesPerPixel + 1];
  const int samples = n * n;
  if (!smooth) {
    for (int c = 0; c <= samples; ++c) byteOf[c] = truetype::CoverageByte(c, rasterShift_);
  }
  const std::uint8_t* rows[kMaxSamplesPerSide];
  for (int my = my0; my < my1; ++my) {
    std::uint8_t* out = mask->buffer + std::size_t(my) * mw;
    if (smooth) {
      // White text on black: any channel is the coverage.
      const std::uint8_t* row = rowAt(y0 + my);
      for (int mx = mx0; mx < mx1; ++mx) out[mx] = row[std::size_t(x0 + mx) * 4];
      continue;
    }
    // One pointer for each sample row of this mask row, moved to the left edge of the part, so
    // that mask column 0 is at offset 0.
    for (int sy = 0; sy < n; ++sy) rows[sy] = rowAt((y0 + my) * n + sy) + std::size_t(x0) * n;
    for (int mx = mx0; mx < mx1; ++mx) {
      int covered = 0;
      const std::size_t at = std::size_t(mx) * n;
      // With n=4, mask pixel 3 takes bytes 12 to 15 of four rows. The sum lies between 0 and n*n
      // and indexes byteOf directly.
      for (int sy = 0; sy < n; ++sy) covered += truetype::CountFullInline(rows[sy] + at, n);
      out[mx] = byteOf[covered];
    }
  }
  return mask;
}

// Draws one character with its baseline origin at (x, y) on the device. Returns -1 when done,
// which includes a glyph wholly off the device, and 0 when it could not be drawn.
int TrueTypeFontRenderer::DrawGlyphCached(double x, double y, char16_t unit) {
  if (device_ == nullptr) return 0;
  if (stale_) Realize();
  if (hfont_ == nullptr) return 0;
  if (!useCache_) {
    HDC dc = device_->GetDC();
    if (dc == nullptr) return 0;
    int rx = 0, ry = 0;
    ReferenceFor(x, y, rx, ry);
    // Selected for this call only: the device's DC is shared with every other
    // font, and a font left selected would outlive its renderer there.
    HGDIOBJ old = SelectObject(dc, hfont_);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, TextColor());
    ExtTextOutW(dc, rx, ry, 0, nullptr, &unit, 1, nullptr);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, old);
    return -1;
  }
  const double n = double(1 << rasterShift_);
  // The layout is in samples, so the origin is divided by n first, and rounding happens once, on
  // the final position. With x=100, originX=12 and n=4 the cell starts at pixel 97.
  const int px = RoundToDevice(x - layout_.originX / n);
  const int py = RoundToDevice(y - layout_.originY / n);
  // The part of the mask that lands on the device; a glyph partly off it is
  // rasterised for that part only (and not kept).
  const int mw = layout_.width >> rasterShift_, mh = layout_.height >> rasterShift_;
  const Point size = device_->GetSize();
  // Clips the cell to the device in the cell's own coordinates. A cell 19 wide at px=-3 on a
  // device 10 wide keeps columns 3 to 12, which land on 0 to 9. The 64-bit arithmetic keeps
  // extreme positions from overflowing.
  const int x0 = static_cast<int>(std::clamp<std::int64_t>(-std::int64_t(px), 0, mw));
  const int y0 = static_cast<int>(std::clamp<std::int64_t>(-std::int64_t(py), 0, mh));
  const int x1 = static_cast<int>(std::clamp<std::int64_t>(std::int64_t(size.x) - px, 0, mw));
  const int y1 = static_cast<int>(std::clamp<std::int64_t>(std::int64_t(size.y) - py, 0, mh));
  if (x0 >= x1 || y0 >= y1) return -1;
  // Only whole cells are looked up or stored: a mask cut at the device's edge would be wrong for
  // the same glyph elsewhere.
  const bool whole = x0 == 0 && y0 == 0 && x1 == mw && y1 == mh;
  PixelMap* mask = whole ? glyphs_.Get(unit) : nullptr;
  bool cached = mask != nullptr;
  if (mask == nullptr) {
    mask = RasteriseGlyph(unit, x0, y0, x1, y1);
    if (mask == nullptr) return 0;
    if (whole && cacheGlyphs_) {
      // Kept at its ink box: most of a glyph's cell holds no coverage.
      mask->CropToInk();
      // Once stored, the mask belongs to the map. If storing fails, cached stays false and the
      // mask is deleted after painting.
      if (glyphs_.Put(unit, mask) != 0) cached = true;
    }
  }
  const COLORREF foreground = TextColor();
  // Only the toolkit modes hand the painter a background colour: the set one in opaque mode if
  // there is one, otherwise the device's fill colour.
  if (renderMode_ == kRenderToolkitBlend || renderMode_ == kRenderToolkitOpaque) {
    const COLORREF background = renderMode_ == kRenderToolkitOpaque && backgroundColor_ != nullptr
                                    ? backgroundColor_->ColorRef()
                                    : device_->FillColorRef();
    GlyphPainter::Paint(*device_, *mask, px + x0, py + y0, foreground, &background);
  } else {
    GlyphPainter::Paint(*device_, *mask, px + x0, py + y0, foreground, nullptr);
  }
  if (!cached) delete mask;
  return -1;
}

int TrueTypeFontRenderer::ShowGlyph(char16_t code) {
  if (renderMode_ != kRenderInvisible && renderMode_ != kRenderClipOnly && device_ != nullptr) {
    if (stale_) Realize();
    const char16_t unit = MapCode(code);
    const double x = deviceMatrix_.e, y = deviceMatrix_.f;
    // The box is filled first so that the glyph lies on top of it. It is placed by the cell's
    // corner, while DrawGlyphCached wants the baseline.
    if (renderMode_ == kRenderToolkitOpaque) {
      int rx = 0, ry = 0;
      ReferenceFor(x, y, rx, ry);
      DrawGlyphBox(rx, ry, GlyphPixelWidth(code));
    }
    DrawGlyphCached(x, y, unit);
  }
  // Called for invisible and clip-only text too, which skips nothing but the painting above.
  return FontRenderer::ShowGlyph(code);
}

int TrueTypeFontRenderer::DrawGlyphAt(char16_t code, const Point& at) {
  if (device_ == nullptr) return 0;
  if (stale_) Realize();
  const char16_t unit = MapCode(code);
  if (renderMode_ == kRenderToolkitOpaque) DrawGlyphBox(at.x, at.y, GlyphPixelWidth(code));
  if (renderMode_ == kRenderInvisible) return -1;
  // The point given is the top of the cell, while DrawGlyphCached takes the baseline, hence the
  // added ascent.
  DrawGlyphCached(at.x, double(at.y) + ascentPixels_, unit);
  return -1;
}

// Without the cache the whole string goes out in one call, with its top left corner at the given
// point, so the service spaces the glyphs itself. With the cache on, the base class does the
// drawing.
int TrueTypeFontRenderer::DrawStringAt(const String& codes, const Point& at) {
  if (device_ == nullptr) return 0;
  if (useCache_) return FontRenderer::DrawStringAt(codes, at);
  if (stale_) Realize();
  std::vector<char16_t> units;
  try {
    units.resize(static_cast<std::size_t>(std::max(0, codes.CharCount())));
  } catch (...) {
    return 0;
  }
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = MapCode(codes[std::int32_t(i)]);
  if (renderMode_ == kRenderToolkitOpaque) DrawGlyphBox(at.x, at.y, StringPixelWidth(codes));
  if (renderMode_ == kRenderInvisible || units.empty() || hfont_ == nullptr) return -1;
  HDC dc = device_->GetDC();
  if (dc == nullptr) return 0;
  // Font, mode and colour are put back afterwards, since the DC is the device's and serves other
  // fonts as well.
  HGDIOBJ old = SelectObject(dc, hfont_);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, TextColor());
  ExtTextOutW(dc, at.x, at.y, 0, nullptr, units.data(), static_cast<UINT>(units.size()), nullptr);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
  return -1;
}

// Like the other setters, it only marks the font, so several changes in a row cost one realisation
// at the next use.
void TrueTypeFontRenderer::SetSizeFromPixels(double pixels) {
  stale_ = true;
  FontRenderer::SetSizeFromPixels(pixels);
}

int TrueTypeFontRenderer::GlyphPixelWidth(char16_t code) {
  const char16_t unit = MapCode(code);
  SIZE size;
  return MeasureUnits(&unit, 1, size) ? size.cx : 0;
}

int TrueTypeFontRenderer::GlyphPixelHeight(char16_t code) {
  const char16_t unit = MapCode(code);
  SIZE size;
  return MeasureUnits(&unit, 1, size) ? size.cy : 0;
}

int TrueTypeFontRenderer::StringPixelWidth(const String& codes) {
  if (device_ == nullptr) return 0;
  const std::int32_t n = codes.CharCount();
  // The sum of widths that are each rounded to whole pixels, which can differ from the rounded
  // total: three glyphs of 42 samples at shift 2 are 11 pixels each, so 33, while 126 samples
  // together would give 32.
  if (useCache_) {
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < n; ++i) sum += GlyphPixelWidth(codes[i]);
    return ClampDeviceCoord(sum);
  }
  std::vector<char16_t> units(static_cast<std::size_t>(std::max(0, n)));
  for (std::int32_t i = 0; i < n; ++i) units[std::size_t(i)] = MapCode(codes[i]);
  SIZE size;
  return MeasureUnits(units.data(), n, size) ? size.cx : 0;
}

int TrueTypeFontRenderer::StringPixelHeight(const String& codes) {
  const std::int32_t n = codes.CharCount();
  std::vector<char16_t> units(static_cast<std::size_t>(std::max(0, n)));
  for (std::int32_t i = 0; i < n; ++i) units[std::size_t(i)] = MapCode(codes[i]);
  SIZE size;
  return MeasureUnits(units.data(), n, size) ? size.cy : 0;
}

double TrueTypeFontRenderer::WidthOfUnlistedGlyph(char16_t code) {
  // On the realised em, before any supersampled figure is brought down to
  // device pixels, so that the value is a fraction of the em as the listed
  // widths are, and alike with and without the cache.
  if (device_ == nullptr) return 0.0;
  if (stale_) Realize();
  const char16_t unit = MapCode(code);
  SIZE size = {};
  // The realised height includes the oversampling, and so does the extent, so the factor cancels
  // out: 48 over 96 at shift 2 and 12 over 24 without the cache are both 0.5.
  const int em = std::abs(static_cast<int>(logfont_.lfHeight));
  if (hfont_ == nullptr || em == 0 ||
      !GetTextExtentExPointW(cacheDC_, &unit, 1, 0, nullptr, nullptr, &size))
    return 0.0;
  return double(size.cx) / em;
}

// Realises at once instead of at the next use. If the font's description has not changed, the
// existing font and masks stay.
void TrueTypeFontRenderer::Refresh() {
  stale_ = true;
  Realize();
}

// The base call comes first because fillColor_ is read after it. A colour without an RGB value
// leaves textColor_ as it was.
void TrueTypeFontRenderer::SetFillColor(const DeviceColor& color) {
  FontRenderer::SetFillColor(color);
  if (useCache_ && (renderMode_ == kRenderToolkitBlend || renderMode_ == kRenderToolkitOpaque)) {
    COLORREF ref = 0;
    if (fillColor_ != nullptr && fillColor_->GetColorRef(ref) != 0) textColor_ = ref;
  }
}

void TrueTypeFontRenderer::SetHorizontalScaling(double percent) {
  // An unchanged value returns early and spares the next use a realisation.
  if (percent == horizontalScaling_) return;
  stale_ = true;
  FontRenderer::SetHorizontalScaling(percent);
}

void TrueTypeFontRenderer::SetFontSize(double size) {
  if (size == fontSize_) return;
  stale_ = true;
  FontRenderer::SetFontSize(size);
}

void TrueTypeFontRenderer::SetTextMatrix(const Matrix& text, const Matrix* line) {
  stale_ = true;
  FontRenderer::SetTextMatrix(text, line);
}

void TrueTypeFontRenderer::SetRenderMode(int mode) {
  stale_ = true;
  FontRenderer::SetRenderMode(mode);
  if (device_ == nullptr) return;
  // Entering a toolkit mode carries the last text colour into the renderer's own fill colour; the
  // other modes take the colour from the device again.
  if (mode == kRenderToolkitBlend || mode == kRenderToolkitOpaque) {
    if (fillColor_ != nullptr) fillColor_->SetColorRef(textColor_);
  } else {
    DeviceColor* color = device_->NewColor();
    if (color != nullptr) {
      if (device_->GetFillColor(*color) != 0) FillColorChanged(*color);
      delete color;
    }
  }
}

// Keeps the previous colour when the new one has no RGB value.
void TrueTypeFontRenderer::FillColorChanged(const DeviceColor& color) {
  COLORREF ref = 0;
  if (color.GetColorRef(ref) != 0) textColor_ = ref;
}

void TrueTypeFontRenderer::GetDescription(String& out) {
  out.AssignWStr(u"TrueType: ");
  // An embedded program is installed under a private name; it is the
  // document's own font, so it goes by the document's name (a subset keeps
  // its tag).
  if (embedded_ && faceName_.CharCount() > 0) {
    out.Append(faceName_);
  } else {
    for (int i = 0; i < LF_FACESIZE && logfont_.lfFaceName[i] != 0; ++i)
      out.AppendChar(logfont_.lfFaceName[i]);
  }
  out.AppendChar(u' ');
  if (requestedItalic_) out.AppendWStr(u"Italic ");
  // Here weights above 400 count as bold, a lower bound than kBoldFrom, which only governs the
  // sampling.
  if (requestedWeight_ > FW_NORMAL) out.AppendWStr(u"Bold ");
  if (logfont_.lfUnderline != 0) out.AppendWStr(u"Underline");
  if (logfont_.lfStrikeOut != 0) out.AppendWStr(u"StrikeOut");
}

// The caller owns the renderer. Null is returned for a missing request, one of another kind, or a
// renderer that did not become valid; the kind has to be checked before the cast to
// TrueTypeFontRequest.
FontRenderer* CreateTrueTypeFontRenderer(FontRequest* request, GDC* device) {
  if (request == nullptr || request->Kind() != FontRequest::kTrueType) return nullptr;
  auto* renderer = new TrueTypeFontRenderer(*static_cast<TrueTypeFontRequest*>(request), device);
  if (renderer == nullptr) return nullptr;
  if (renderer->IsValid() == 0) {
    delete renderer;
    return nullptr;
  }
  return renderer;
}
