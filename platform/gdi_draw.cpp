// Drawing: raster operations, rectangle fills, blits, lines, pixels and the
// focus frame. Every output goes through the DC's effective clip, whose
// rectangles always lie inside the surface, so nothing here writes outside a
// surface whatever coordinates it is given.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi_internal.h"

using gdi::BitmapObject;
using gdi::BrushObject;
using gdi::DcObject;
using gdi::PenObject;
using gdi::Region;
using gdi::Surface;

namespace {

// ---------------------------------------------------------------------------
// Raster operations on pixel values. A ternary operation's code is the truth
// table of the result over (pattern, source, destination): bit
// (P << 2 | S << 1 | D) of the code gives the result bit.

// The ternary codes this file works with: the third byte of the DWORD raster
// operations of win_gdi.h, and the one that leaves the destination alone.
constexpr std::uint8_t RopCode(DWORD rop) { return static_cast<std::uint8_t>(rop >> 16); }
constexpr std::uint8_t kRopBlackness = RopCode(BLACKNESS);
constexpr std::uint8_t kRopWhiteness = RopCode(WHITENESS);
constexpr std::uint8_t kRopSrcCopy = RopCode(SRCCOPY);
constexpr std::uint8_t kRopPatCopy = RopCode(PATCOPY);
constexpr std::uint8_t kRopDest = 0xAA;
constexpr std::uint8_t kRopDstInvert = RopCode(DSTINVERT);
constexpr std::uint8_t kRopNotSrcCopy = RopCode(NOTSRCCOPY);
constexpr std::uint8_t kRopSrcPaint = RopCode(SRCPAINT);
constexpr std::uint8_t kRopSrcAnd = RopCode(SRCAND);
constexpr std::uint8_t kRopSrcInvert = RopCode(SRCINVERT);
constexpr std::uint8_t kRopSrcErase = RopCode(SRCERASE);
constexpr std::uint8_t kRopNotSrcErase = RopCode(NOTSRCERASE);
constexpr std::uint8_t kRopMergeCopy = RopCode(MERGECOPY);
constexpr std::uint8_t kRopMergePaint = RopCode(MERGEPAINT);
constexpr std::uint8_t kRopPatPaint = RopCode(PATPAINT);
constexpr std::uint8_t kRopPatInvert = RopCode(PATINVERT);

// The truth-table bits where the source (pattern) is 1, against those where
// it is 0: an operation whose two halves differ uses the source (pattern).
constexpr std::uint8_t kSourceBits = 0x33;
constexpr std::uint8_t kPatternBits = 0x0F;

std::uint32_t Rop3(std::uint8_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  switch (rop) {
    case kRopBlackness:
      return 0;
    case kRopWhiteness:
      return ~0u;
    case kRopSrcCopy:
      return s;
    case kRopPatCopy:
      return p;
    case kRopDest:
      return d;
    case kRopDstInvert:
      return ~d;
    case kRopNotSrcCopy:
      return ~s;
    case kRopSrcPaint:
      return s | d;
    case kRopSrcAnd:
      return s & d;
    case kRopSrcInvert:
      return s ^ d;
    case kRopSrcErase:
      return s & ~d;
    case kRopNotSrcErase:
      return ~(s | d);
    case kRopMergeCopy:
      return p & s;
    case kRopMergePaint:
      return ~s | d;
    case kRopPatPaint:
      return p | ~s | d;
    case kRopPatInvert:
      return p ^ d;
  }
  std::uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((rop >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

bool UsesSource(std::uint8_t rop) { return (((rop >> 2) ^ rop) & kSourceBits) != 0; }
bool UsesPattern(std::uint8_t rop) { return (((rop >> 4) ^ rop) & kPatternBits) != 0; }

// A pen's binary operation as a ternary one that ignores the source: bit
// (P << 1 | D) of (code - 1) gives the result.
std::uint8_t Rop2ToRop3(int rop2) {
  int table = (rop2 - 1) & 0xF;
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) {
    int p = (i >> 2) & 1, d = i & 1;
    if ((table >> ((p << 1) | d)) & 1) r |= static_cast<std::uint8_t>(1 << i);
  }
  return r;
}

// ---------------------------------------------------------------------------
// Rows of pixels

void FillConstant(const Surface& s, int y, int x0, int x1, std::uint32_t v) {
  std::uint8_t* row = s.Row(y);
  switch (s.bpp) {
    case 8:
      std::memset(row + x0, static_cast<int>(v & 0xFF), static_cast<size_t>(x1 - x0));
      return;
    case 24: {
      std::uint8_t b0 = static_cast<std::uint8_t>(v), b1 = static_cast<std::uint8_t>(v >> 8),
                   b2 = static_cast<std::uint8_t>(v >> 16);
      std::uint8_t* p = row + 3 * x0;
      for (int x = x0; x < x1; ++x, p += 3) {
        p[0] = b0;
        p[1] = b1;
        p[2] = b2;
      }
      return;
    }
    case 32: {
      std::uint32_t word = v & 0x00FFFFFF;
      std::uint8_t* p = row + 4 * x0;
      // Unrolled: a page clear is megabytes of words.
#pragma GCC unroll 8
      for (int x = x0; x < x1; ++x, p += 4) std::memcpy(p, &word, 4);
      return;
    }
    default:
      for (int x = x0; x < x1; ++x) gdi::WritePixel(s, x, y, v);
  }
}

// Applies a raster operation without source to surface pixels [x0, x1) of row y.
void RopSpan(const Surface& s, int y, int x0, int x1, std::uint8_t rop, std::uint32_t pattern) {
  if (x0 >= x1) return;
  const std::uint32_t mask = gdi::PixelMask(s.bpp);
  switch (rop) {
    case kRopDest:
      return;
    case kRopPatCopy:
      FillConstant(s, y, x0, x1, pattern & mask);
      return;
    case kRopBlackness:
      FillConstant(s, y, x0, x1, 0);
      return;
    case kRopWhiteness:
      FillConstant(s, y, x0, x1, mask);
      return;
  }
  for (int x = x0; x < x1; ++x)
    gdi::WritePixel(s, x, y, Rop3(rop, pattern, 0, gdi::ReadPixel(s, x, y)) & mask);
}

// Calls fn(left, top, right, bottom) for each part of the rectangle inside
// the clip (DC coordinates).
template <typename F>
void ForEachClipped(const Region& clip, std::int64_t l, std::int64_t t, std::int64_t r,
                    std::int64_t b, F fn) {
  if (l >= r || t >= b || clip.IsEmpty()) return;
  const RECT& box = clip.Box();
  if (r <= box.left || l >= box.right || b <= box.top || t >= box.bottom) return;
  const RECT* rs = clip.Rects();
  for (int i = 0, n = clip.Count(); i < n; ++i) {
    const RECT& c = rs[i];
    if (c.top >= b) break;
    if (c.bottom <= t) continue;
    std::int64_t il = std::max<std::int64_t>(l, c.left), ir = std::min<std::int64_t>(r, c.right);
    if (il >= ir) continue;
    std::int64_t it = std::max<std::int64_t>(t, c.top), ib = std::min<std::int64_t>(b, c.bottom);
    fn(static_cast<int>(il), static_cast<int>(it), static_cast<int>(ir), static_cast<int>(ib));
  }
}

// Applies a raster operation without source over a rectangle (DC coordinates).
bool RopRect(DcObject* dc, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b,
             std::uint8_t rop, std::uint32_t pattern) {
  const Region* clip = gdi::EffectiveClip(dc);
  if (!clip) return false;
  if (!dc->surface) return true;  // nothing to draw on: the clip is empty
  const Surface& s = *dc->surface;
  const int ox = dc->origin.x, oy = dc->origin.y;
  ForEachClipped(*clip, l, t, r, b, [&](int cl, int ct, int cr, int cb) {
    for (int y = ct; y < cb; ++y) RopSpan(s, y + oy, cl + ox, cr + ox, rop, pattern);
  });
  return true;
}

// The DC's brush as a pattern pixel; false for a hollow brush.
bool BrushPattern(DcObject* dc, HBRUSH handle, std::uint32_t* pattern) {
  BrushObject* b = gdi::LookupAs<BrushObject>(handle);
  if (!b || b->style != BS_SOLID || !dc->surface) return false;
  *pattern = gdi::ColorToPixel(*dc->surface, b->color);
  return true;
}

DcObject* DrawableDc(HDC hdc) {
  DcObject* dc = gdi::LookupAs<DcObject>(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc;
}

// ---------------------------------------------------------------------------
// Converting pixel values between two surfaces' formats

class Converter {
 public:
  Converter(const Surface& from, const Surface& to) : from_(from), to_(to) {
    if (from.bpp == to.bpp &&
        (from.bpp > 8 ||
         (from.paletteSize == to.paletteSize &&
          std::memcmp(from.palette, to.palette,
                      sizeof(RGBQUAD) * static_cast<size_t>(from.paletteSize)) == 0))) {
      mode_ = kSame;
    } else if ((from.bpp == 24 || from.bpp == 32) && (to.bpp == 24 || to.bpp == 32)) {
      mode_ = kSameValues;  // same pixel values, other byte layout
    } else if (from.bpp <= 8) {
      mode_ = kTable;
      for (int i = 0, n = 1 << from.bpp; i < n; ++i)
        table_[i] = gdi::ColorToPixel(to, gdi::PixelToColor(from, static_cast<std::uint32_t>(i)));
    } else if (to.bpp > 8) {
      mode_ = kDirect;
    } else {
      mode_ = kNearest;
      cache_ = static_cast<CacheEntry*>(std::calloc(kCacheSize, sizeof(CacheEntry)));
    }
  }
  ~Converter() { std::free(cache_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // False when memory for the conversion ran out.
  bool Ready() const { return mode_ != kNearest || cache_ != nullptr; }

  // Same format: the bytes can be moved as they are.
  bool Identity() const { return mode_ == kSame; }
  // Same pixel values, whatever the byte layout.
  bool KeepsValues() const { return mode_ == kSame || mode_ == kSameValues; }

  std::uint32_t operator()(std::uint32_t v) {
    switch (mode_) {
      case kSame:
      case kSameValues:
        return v;
      case kTable:
        return table_[v & 0xFF];
      case kDirect:
        return gdi::ColorToPixel(to_, gdi::PixelToColor(from_, v));
      case kNearest: {
        // The nearest palette entry is costly: keep recent answers.
        CacheEntry& e = cache_[(v * 2654435761u) >> 20];
        if (e.valid && e.key == v) return e.value;
        std::uint32_t r = gdi::ColorToPixel(to_, gdi::PixelToColor(from_, v));
        e = CacheEntry{v, r, true};
        return r;
      }
    }
    return v;
  }

 private:
  enum Mode { kSame, kSameValues, kTable, kDirect, kNearest };
  const Surface& from_;
  const Surface& to_;
  Mode mode_ = kSame;
  struct CacheEntry {
    std::uint32_t key;
    std::uint32_t value;
    bool valid;
  };
  static constexpr size_t kCacheSize = 4096;  // the hash keeps 12 bits
  std::uint32_t table_[256] = {};
  CacheEntry* cache_ = nullptr;
};

void ReadRow(const Surface& s, int y, int x0, int n, std::uint32_t* out) {
  const std::uint8_t* row = s.Row(y);
  switch (s.bpp) {
    case 8:
      for (int i = 0; i < n; ++i) out[i] = row[x0 + i];
      return;
    case 24: {
      const std::uint8_t* p = row + 3 * x0;
      for (int i = 0; i < n; ++i, p += 3) out[i] = p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16);
      return;
    }
    case 32: {
      const std::uint8_t* p = row + 4 * x0;
      for (int i = 0; i < n; ++i, p += 4) out[i] = p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16);
      return;
    }
    default:
      for (int i = 0; i < n; ++i) out[i] = gdi::ReadPixel(s, x0 + i, y);
  }
}

void WriteRowRop(const Surface& s, int y, int x0, int n, const std::uint32_t* src, std::uint8_t rop,
                 std::uint32_t pattern) {
  const std::uint32_t mask = gdi::PixelMask(s.bpp);
  if (rop == kRopSrcCopy) {
    std::uint8_t* row = s.Row(y);
    switch (s.bpp) {
      case 8:
        for (int i = 0; i < n; ++i) row[x0 + i] = static_cast<std::uint8_t>(src[i]);
        return;
      case 24: {
        std::uint8_t* p = row + 3 * x0;
        for (int i = 0; i < n; ++i, p += 3) {
          p[0] = static_cast<std::uint8_t>(src[i]);
          p[1] = static_cast<std::uint8_t>(src[i] >> 8);
          p[2] = static_cast<std::uint8_t>(src[i] >> 16);
        }
        return;
      }
      case 32: {
        std::uint8_t* p = row + 4 * x0;
        for (int i = 0; i < n; ++i, p += 4) {
          std::uint32_t w = src[i] & 0x00FFFFFF;
          std::memcpy(p, &w, 4);
        }
        return;
      }
      default:
        for (int i = 0; i < n; ++i) gdi::WritePixel(s, x0 + i, y, src[i] & mask);
        return;
    }
  }
  for (int i = 0; i < n; ++i) {
    std::uint32_t d = gdi::ReadPixel(s, x0 + i, y);
    gdi::WritePixel(s, x0 + i, y, Rop3(rop, pattern, src[i], d) & mask);
  }
}

// A copy of part of a surface, for blits whose source and destination are
// the same surface.
bool CopySurfacePart(const Surface& from, int x, int y, int w, int h, Surface* to) {
  if (!gdi::AllocateSurface(to, w, h, from.bpp, 4, false)) return false;
  to->paletteSize = from.paletteSize;
  std::memcpy(to->palette, from.palette, sizeof from.palette);
  for (int row = 0; row < h; ++row) {
    if (from.bpp >= 8) {
      int bytes = from.bpp / 8;
      std::memcpy(to->Row(row), from.Row(y + row) + static_cast<std::ptrdiff_t>(x) * bytes,
                  static_cast<size_t>(w) * bytes);
    } else {
      for (int i = 0; i < w; ++i)
        gdi::WritePixel(*to, i, row, gdi::ReadPixel(from, x + i, y + row));
    }
  }
  return true;
}

// The part of a DC that can be read as a source (DC coordinates).
void ReadableArea(DcObject* dc, std::int64_t* l, std::int64_t* t, std::int64_t* r,
                  std::int64_t* b) {
  *l = std::max<std::int64_t>(dc->extent.left, -std::int64_t(dc->origin.x));
  *t = std::max<std::int64_t>(dc->extent.top, -std::int64_t(dc->origin.y));
  *r = std::min<std::int64_t>(dc->extent.right, std::int64_t(dc->surface->width) - dc->origin.x);
  *b = std::min<std::int64_t>(dc->extent.bottom, std::int64_t(dc->surface->height) - dc->origin.y);
}

}  // namespace

// ---------------------------------------------------------------------------
// Rectangles

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DcObject* dc = DrawableDc(hdc);
  if (!dc) return 0;
  BrushObject* b = gdi::LookupAs<BrushObject>(brush);
  if (!b || !rect) {
    SetLastError(b ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  std::uint32_t pattern;
  if (!BrushPattern(dc, brush, &pattern)) return 1;  // a hollow brush paints nothing
  const bool done =
      RopRect(dc, rect->left, rect->top, rect->right, rect->bottom, kRopPatCopy, pattern);
  return done ? 1 : 0;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  DcObject* dc = DrawableDc(hdc);
  if (!dc || !rect) return FALSE;
  const bool done = RopRect(dc, rect->left, rect->top, rect->right, rect->bottom, kRopDstInvert, 0);
  return done ? TRUE : FALSE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  DcObject* dc = DrawableDc(hdc);
  if (!dc) return FALSE;
  std::uint8_t code = RopCode(rop);
  if (UsesSource(code)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::int64_t l = x, t = y, r = std::int64_t(x) + width, b = std::int64_t(y) + height;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  std::uint32_t pattern = 0;
  if (UsesPattern(code) && !BrushPattern(dc, dc->brush, &pattern)) return TRUE;
  return RopRect(dc, l, t, r, b, code, pattern) ? TRUE : FALSE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  DcObject* dc = DrawableDc(hdc);
  if (!dc || !rect) return FALSE;
  if (rect->left >= rect->right || rect->top >= rect->bottom || !dc->surface) return TRUE;
  const Region* clip = gdi::EffectiveClip(dc);
  // The frame as a region, so that no pixel is inverted twice in one call.
  Region outer, inner, frame;
  const std::int64_t il = std::int64_t(rect->left) + 1, it = std::int64_t(rect->top) + 1;
  const std::int64_t ir = std::int64_t(rect->right) - 1, ib = std::int64_t(rect->bottom) - 1;
  if (!clip || !outer.SetRect(rect->left, rect->top, rect->right, rect->bottom) ||
      (il < ir && it < ib && !inner.SetRect(il, it, ir, ib)) ||
      !frame.Combine(outer, inner, RGN_DIFF) || !frame.Combine(frame, *clip, RGN_AND))
    return FALSE;
  const Surface& s = *dc->surface;
  const std::uint32_t mask = gdi::PixelMask(s.bpp);
  for (int i = 0; i < frame.Count(); ++i) {
    const RECT& c = frame.Rects()[i];
    for (int y = c.top; y < c.bottom; ++y) {
      int x = c.left + ((c.left + y) & 1);  // every other pixel, in a fixed checkerboard
      for (; x < c.right; x += 2) {
        int sx = x + dc->origin.x, sy = y + dc->origin.y;
        gdi::WritePixel(s, sx, sy, gdi::ReadPixel(s, sx, sy) ^ mask);
      }
    }
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Blits

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
  DcObject* dc = DrawableDc(dest);
  if (!dc) return FALSE;
  std::uint8_t code = RopCode(rop);
  if (!UsesSource(code)) return PatBlt(dest, x, y, width, height, rop);
  DcObject* sdc = DrawableDc(source);
  if (!sdc) return FALSE;
  if (!dc->surface || !sdc->surface) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (width <= 0 || height <= 0) return TRUE;
  std::uint32_t pattern = 0;
  if (UsesPattern(code) && !BrushPattern(dc, dc->brush, &pattern)) return TRUE;

  // Only the part of the source that exists is copied; the destination
  // shrinks with it.
  std::int64_t rl, rt, rr, rb;
  ReadableArea(sdc, &rl, &rt, &rr, &rb);
  std::int64_t sl = std::max<std::int64_t>(sourceX, rl);
  std::int64_t st = std::max<std::int64_t>(sourceY, rt);
  std::int64_t sr = std::min<std::int64_t>(std::int64_t(sourceX) + width, rr);
  std::int64_t sb = std::min<std::int64_t>(std::int64_t(sourceY) + height, rb);
  if (sl >= sr || st >= sb) return TRUE;
  const std::int64_t dl = x + (sl - sourceX), dt = y + (st - sourceY);
  const std::int64_t dr = dl + (sr - sl), db = dt + (sb - st);

  const Region* clip = gdi::EffectiveClip(dc);
  if (!clip) return FALSE;
  // Source pixel (u, v) of the DC lies at (u + sx0, v + sy0) of `from`.
  const Surface* from = sdc->surface;
  std::int64_t sx0 = sdc->origin.x, sy0 = sdc->origin.y;
  Surface copy;
  if (from == dc->surface) {
    if (!CopySurfacePart(*from, static_cast<int>(sl + sx0), static_cast<int>(st + sy0),
                         static_cast<int>(sr - sl), static_cast<int>(sb - st), &copy)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    from = &copy;
    sx0 = -sl;
    sy0 = -st;
  }
  Converter convert(*from, *dc->surface);
  // Rows of up to 256 pixels need no allocation.
  std::uint32_t small[256];
  const std::int64_t rowPixels = sr - sl;
  auto* row = rowPixels <= 256
                  ? small
                  : static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * rowPixels));
  if (!row || !convert.Ready()) {
    if (row != small) std::free(row);
    gdi::FreeSurface(&copy);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const Surface& to = *dc->surface;
  // Plain copies between surfaces of one whole-byte format move bytes.
  const bool moveBytes = code == kRopSrcCopy && convert.Identity() && to.bpp >= 8;
  const int bytesPerPixel = to.bpp / 8;
  ForEachClipped(*clip, dl, dt, dr, db, [&](int cl, int ct, int cr, int cb) {
    const int n = cr - cl;
    const int fromX = static_cast<int>(cl - dl + sl + sx0);
    for (int yy = ct; yy < cb; ++yy) {
      const int fromY = static_cast<int>(yy - dt + st + sy0);
      if (moveBytes) {
        std::memcpy(to.Row(yy + dc->origin.y) +
                        static_cast<std::ptrdiff_t>(cl + dc->origin.x) * bytesPerPixel,
                    from->Row(fromY) + static_cast<std::ptrdiff_t>(fromX) * bytesPerPixel,
                    static_cast<size_t>(n) * bytesPerPixel);
        continue;
      }
      ReadRow(*from, fromY, fromX, n, row);
      if (!convert.KeepsValues())
        for (int i = 0; i < n; ++i) row[i] = convert(row[i]);
      WriteRowRop(to, yy + dc->origin.y, cl + dc->origin.x, n, row, code, pattern);
    }
  });
  if (row != small) std::free(row);
  gdi::FreeSurface(&copy);
  return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
  if (width == sourceWidth && height == sourceHeight && width > 0 && height > 0)
    return BitBlt(dest, x, y, width, height, source, sourceX, sourceY, rop);
  DcObject* dc = DrawableDc(dest);
  if (!dc) return FALSE;
  std::uint8_t code = RopCode(rop);
  if (!UsesSource(code)) return PatBlt(dest, x, y, width, height, rop);
  DcObject* sdc = DrawableDc(source);
  if (!sdc) return FALSE;
  if (!dc->surface || !sdc->surface) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
  std::uint32_t pattern = 0;
  if (UsesPattern(code) && !BrushPattern(dc, dc->brush, &pattern)) return TRUE;

  // A negative extent runs the other way from its edge: x + w + 1 .. x.
  auto span = [](std::int64_t at, std::int64_t extent, std::int64_t* lo, std::int64_t* hi) {
    if (extent > 0) {
      *lo = at;
      *hi = at + extent;
      return false;
    }
    *lo = at + extent + 1;
    *hi = at + 1;
    return true;
  };
  std::int64_t dl, dr, dt, db, sl, sr, st, sb;
  bool flipX = span(x, width, &dl, &dr) != span(sourceX, sourceWidth, &sl, &sr);
  bool flipY = span(y, height, &dt, &db) != span(sourceY, sourceHeight, &st, &sb);
  const std::int64_t dw = dr - dl, dh = db - dt, sw = sr - sl, sh = sb - st;

  const Region* clip = gdi::EffectiveClip(dc);
  if (!clip) return FALSE;
  std::int64_t rl, rt, rr, rb;
  ReadableArea(sdc, &rl, &rt, &rr, &rb);
  const Surface* from = sdc->surface;
  std::int64_t sx0 = sdc->origin.x, sy0 = sdc->origin.y;
  Surface copy;
  if (from == dc->surface) {
    std::int64_t cl = std::max(sl, rl), ct = std::max(st, rt);
    std::int64_t cr = std::min(sr, rr), cb = std::min(sb, rb);
    if (cl >= cr || ct >= cb) return TRUE;
    if (!CopySurfacePart(*from, static_cast<int>(cl + sx0), static_cast<int>(ct + sy0),
                         static_cast<int>(cr - cl), static_cast<int>(cb - ct), &copy)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    from = &copy;
    sx0 = -cl;
    sy0 = -ct;
  }
  Converter convert(*from, *dc->surface);
  if (!convert.Ready()) {
    gdi::FreeSurface(&copy);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const Surface& to = *dc->surface;
  const std::uint32_t mask = gdi::PixelMask(to.bpp);
  // Nearest neighbour: destination pixel i takes the source pixel under its centre.
  auto sourceOf = [](std::int64_t i, std::int64_t dn, std::int64_t lo, std::int64_t sn, bool flip) {
    // Extents reach 2^32, so the product needs more than 64 bits.
    auto k = static_cast<std::int64_t>((__int128(2) * i + 1) * sn / (__int128(2) * dn));
    return flip ? lo + sn - 1 - k : lo + k;
  };
  ForEachClipped(*clip, dl, dt, dr, db, [&](int cl, int ct, int cr, int cb) {
    for (int yy = ct; yy < cb; ++yy) {
      std::int64_t v = sourceOf(yy - dt, dh, st, sh, flipY);
      if (v < rt || v >= rb) continue;
      for (int xx = cl; xx < cr; ++xx) {
        std::int64_t u = sourceOf(xx - dl, dw, sl, sw, flipX);
        if (u < rl || u >= rr) continue;
        std::uint32_t s =
            convert(gdi::ReadPixel(*from, static_cast<int>(u + sx0), static_cast<int>(v + sy0)));
        int tx = xx + dc->origin.x, ty = yy + dc->origin.y;
        gdi::WritePixel(to, tx, ty, Rop3(code, pattern, s, gdi::ReadPixel(to, tx, ty)) & mask);
      }
    }
  });
  gdi::FreeSurface(&copy);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Coverage blending

namespace {

// The first index from i on whose coverage is not 0 (n when none): glyph
// masks are mostly empty, so runs of zeros are passed eight at a time.
int SkipUncovered(const std::uint8_t* coverage, int i, int n) {
  while (i + 8 <= n) {
    std::uint64_t eight;
    std::memcpy(&eight, coverage + i, 8);
    if (eight != 0) break;
    i += 8;
  }
  while (i < n && coverage[i] == 0) ++i;
  return i;
}

// The first index from i on whose coverage is not 255 (n when none).
int FullRunEnd(const std::uint8_t* coverage, int i, int n) {
  while (i + 8 <= n) {
    std::uint64_t eight;
    std::memcpy(&eight, coverage + i, 8);
    if (eight != ~std::uint64_t{0}) break;
    i += 8;
  }
  while (i < n && coverage[i] == 255) ++i;
  return i;
}

inline std::uint8_t BlendChannel(int d, int colour, int c) {
  return static_cast<std::uint8_t>(d + (c * (colour - d)) / 255);
}

// Calls blend(i, c) for every covered pixel of a row of n coverage bytes,
// passing runs of zeros quickly.
template <typename F>
inline void ForEachCovered(const std::uint8_t* coverage, int n, F blend) {
  int i = 0;
  for (;;) {
    i = SkipUncovered(coverage, i, n);
    if (i >= n) return;
    do {
      blend(i, coverage[i]);
      ++i;
    } while (i < n && coverage[i] != 0);
  }
}

#if defined(__SSE2__)
// A pixel's blue, green and red bytes (the low three of a little-endian
// word) blended towards the colour's by coverage c, channel by channel as
// BlendChannel does: c * (f - d) is c * f - c * d, each within 16 bits, its
// truncated quotient by 255 the rounded-down quotient of whichever side is
// larger (x / 255 = (x * 0x8081) >> 23 for every 16-bit x). The fourth
// byte of the result is the fourth byte's blend towards the colour's 0.
class PixelBlender {
 public:
  explicit PixelBlender(int r, int g, int b) : colour_(_mm_setr_epi16(b, g, r, 0, 0, 0, 0, 0)) {}
  std::uint32_t Blend(std::uint32_t pixel, int c) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), zero);
    const __m128i cc = _mm_set1_epi16(static_cast<short>(c));
    const __m128i cf = _mm_mullo_epi16(colour_, cc), cd = _mm_mullo_epi16(d, cc);
    const __m128i by255 = _mm_set1_epi16(static_cast<short>(0x8081));
    const __m128i up = _mm_srli_epi16(_mm_mulhi_epu16(_mm_subs_epu16(cf, cd), by255), 7);
    const __m128i down = _mm_srli_epi16(_mm_mulhi_epu16(_mm_subs_epu16(cd, cf), by255), 7);
    const __m128i mixed = _mm_sub_epi16(_mm_add_epi16(d, up), down);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
  }

 private:
  __m128i colour_;
};
#endif

// One row of n pixels from column x of surface row y.
void BlendCoverageRow(const Surface& s, int y, int x, int n, const std::uint8_t* coverage,
                      COLORREF color, int solid) {
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  std::uint8_t* row = s.Row(y);
  switch (s.bpp) {
#if defined(__SSE2__)
    case 32: {
      // The fourth byte of a covered pixel is 0, as a copy through 24 bits leaves it.
      std::uint8_t* first = row + 4 * static_cast<std::ptrdiff_t>(x);
      const std::uint32_t full = static_cast<std::uint32_t>(b | g << 8 | r << 16);
      const PixelBlender blender(r, g, b);
      ForEachCovered(coverage, n, [&](int i, int c) {
        std::uint8_t* p = first + 4 * static_cast<std::ptrdiff_t>(i);
        std::uint32_t v = full;
        if (c < solid) {
          std::memcpy(&v, p, 4);
          v = blender.Blend(v, c) & 0x00FFFFFF;
        }
        std::memcpy(p, &v, 4);
      });
      return;
    }
    case 24: {
      // Three bytes read and written per pixel: a row may end at the end of
      // the surface.
      std::uint8_t* first = row + 3 * static_cast<std::ptrdiff_t>(x);
      const PixelBlender blender(r, g, b);
      ForEachCovered(coverage, n, [&](int i, int c) {
        std::uint8_t* p = first + 3 * static_cast<std::ptrdiff_t>(i);
        if (c >= solid) {
          p[0] = static_cast<std::uint8_t>(b);
          p[1] = static_cast<std::uint8_t>(g);
          p[2] = static_cast<std::uint8_t>(r);
          return;
        }
        std::uint32_t v = 0;
        std::memcpy(&v, p, 3);
        v = blender.Blend(v, c);
        std::memcpy(p, &v, 3);
      });
      return;
    }
#else
    case 32: {
      std::uint8_t* first = row + 4 * static_cast<std::ptrdiff_t>(x);
      ForEachCovered(coverage, n, [&](int i, int c) {
        std::uint8_t* p = first + 4 * static_cast<std::ptrdiff_t>(i);
        if (c >= solid) {
          p[0] = static_cast<std::uint8_t>(b);
          p[1] = static_cast<std::uint8_t>(g);
          p[2] = static_cast<std::uint8_t>(r);
        } else {
          p[0] = BlendChannel(p[0], b, c);
          p[1] = BlendChannel(p[1], g, c);
          p[2] = BlendChannel(p[2], r, c);
        }
        p[3] = 0;  // as a copy through 24 bits leaves it
      });
      return;
    }
    case 24: {
      std::uint8_t* first = row + 3 * static_cast<std::ptrdiff_t>(x);
      ForEachCovered(coverage, n, [&](int i, int c) {
        std::uint8_t* p = first + 3 * static_cast<std::ptrdiff_t>(i);
        if (c >= solid) {
          p[0] = static_cast<std::uint8_t>(b);
          p[1] = static_cast<std::uint8_t>(g);
          p[2] = static_cast<std::uint8_t>(r);
        } else {
          p[0] = BlendChannel(p[0], b, c);
          p[1] = BlendChannel(p[1], g, c);
          p[2] = BlendChannel(p[2], r, c);
        }
      });
      return;
    }
#endif
    default: {
      // Formats of fewer bits: each covered pixel goes through its colour,
      // as the copy out to 24 bits and back would take it.
      const std::uint32_t full = gdi::ColorToPixel(s, color & 0x00FFFFFF);
      ForEachCovered(coverage, n, [&](int i, int c) {
        if (c >= solid) {
          gdi::WritePixel(s, x + i, y, full);
          return;
        }
        const COLORREF d = gdi::PixelToColor(s, gdi::ReadPixel(s, x + i, y));
        const COLORREF mixed =
            RGB(BlendChannel(GetRValue(d), r, c), BlendChannel(GetGValue(d), g, c),
                BlendChannel(GetBValue(d), b, c));
        gdi::WritePixel(s, x + i, y, gdi::ColorToPixel(s, mixed));
      });
      return;
    }
  }
}

}  // namespace

BOOL BlendCoverage(HDC hdc, int x, int y, int width, int height, const BYTE* coverage, int stride,
                   COLORREF color, BYTE solid) {
  DcObject* dc = DrawableDc(hdc);
  if (!dc) return FALSE;
  if (!dc->surface || (coverage == nullptr && width > 0 && height > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (width <= 0 || height <= 0) return TRUE;
  const Region* clip = gdi::EffectiveClip(dc);
  if (!clip) return FALSE;
  const Surface& s = *dc->surface;
  ForEachClipped(*clip, x, y, std::int64_t(x) + width, std::int64_t(y) + height,
                 [&](int cl, int ct, int cr, int cb) {
                   for (int yy = ct; yy < cb; ++yy) {
                     const BYTE* c = coverage + static_cast<std::ptrdiff_t>(stride) * (yy - y) +
                                     (static_cast<std::ptrdiff_t>(cl) - x);
                     BlendCoverageRow(s, yy + dc->origin.y, cl + dc->origin.x, cr - cl, c, color,
                                      solid);
                   }
                 });
  return TRUE;
}

// ---------------------------------------------------------------------------
// Lines

namespace {

struct PenDraw {
  DcObject* dc;
  const Region* clip;
  std::uint8_t rop;
  std::uint32_t ink;
  // Styled one-pixel pens: on/off per pixel over one period; gaps are painted
  // in the background colour when the background mode is opaque.
  bool styled = false;
  bool onOff[32] = {};
  int period = 1;
  int phase = 0;
  bool paintGaps = false;
  std::uint32_t gapInk = 0;
  int width = 1;

  void Plot(int x, int y, std::uint32_t v) const {
    const Surface& s = *dc->surface;
    int sx = x + dc->origin.x, sy = y + dc->origin.y;
    if (rop == kRopPatCopy) {
      gdi::WritePixel(s, sx, sy, v);
    } else {
      gdi::WritePixel(s, sx, sy,
                      Rop3(rop, v, 0, gdi::ReadPixel(s, sx, sy)) & gdi::PixelMask(s.bpp));
    }
  }
};

bool SetUpPen(DcObject* dc, PenDraw* pd) {
  PenObject* pen = gdi::LookupAs<PenObject>(dc->pen);
  if (!pen || !dc->surface) return false;
  if (pen->style == PS_NULL) return false;
  const Region* clip = gdi::EffectiveClip(dc);
  if (!clip) return false;
  pd->dc = dc;
  pd->clip = clip;
  pd->rop = Rop2ToRop3(dc->rop2);
  pd->ink = gdi::ColorToPixel(*dc->surface, pen->color);
  pd->width = pen->width < 1 ? 1 : pen->width;
  static const int kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                   kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  const int* pattern = nullptr;
  int count = 0;
  switch (pen->style) {
    case PS_DASH:
      pattern = kDash, count = 2;
      break;
    case PS_DOT:
      pattern = kDot, count = 2;
      break;
    case PS_DASHDOT:
      pattern = kDashDot, count = 4;
      break;
    case PS_DASHDOTDOT:
      pattern = kDashDotDot, count = 6;
      break;
  }
  // Wide pens draw solid.
  if (pattern && pd->width == 1) {
    pd->styled = true;
    int at = 0;
    for (int i = 0; i < count; ++i)
      for (int k = 0; k < pattern[i]; ++k) pd->onOff[at++] = (i % 2) == 0;
    pd->period = at;
    pd->paintGaps = dc->bkMode == OPAQUE;
    pd->gapInk = gdi::ColorToPixel(*dc->surface, dc->bkColor);
  }
  return true;
}

// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out.
// Pixel i lies at major + i and minor + round(i * dminor / dmajor), halves
// rounded up; only the pixels inside the clip box are visited, so a line of any
// length costs at most the size of the surface.
void ThinSegment(PenDraw& pd, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  const std::int64_t dx = x1 - x0, dy = y1 - y0;
  const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const std::int64_t n = std::max(adx, ady);
  if (n == 0) return;
  const Region& clip = *pd.clip;
  const RECT& box = clip.Box();
  const int startPhase = pd.phase;
  pd.phase = static_cast<int>((pd.phase + n) % pd.period);
  if (clip.IsEmpty()) return;

  // Solid horizontal and vertical lines are rectangles.
  if (!pd.styled && (dx == 0 || dy == 0)) {
    std::int64_t l, t, r, b;
    if (dy == 0) {
      l = dx > 0 ? x0 : x1 + 1;
      r = dx > 0 ? x1 : x0 + 1;
      t = y0;
      b = y0 + 1;
    } else {
      t = dy > 0 ? y0 : y1 + 1;
      b = dy > 0 ? y1 : y0 + 1;
      l = x0;
      r = x0 + 1;
    }
    const Surface& s = *pd.dc->surface;
    const int ox = pd.dc->origin.x, oy = pd.dc->origin.y;
    ForEachClipped(clip, l, t, r, b, [&](int cl, int ct, int cr, int cb) {
      for (int yy = ct; yy < cb; ++yy) RopSpan(s, yy + oy, cl + ox, cr + ox, pd.rop, pd.ink);
    });
    return;
  }

  const bool xMajor = adx >= ady;
  const std::int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const std::int64_t sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const std::int64_t sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t dMinor = xMajor ? ady : adx;
  const std::int64_t lo = xMajor ? box.left : box.top, hi = xMajor ? box.right : box.bottom;
  const std::int64_t minorLo = xMajor ? box.top : box.left;
  const std::int64_t minorHi = xMajor ? box.bottom : box.right;
  // Steps whose major coordinate lies in [lo, hi).
  std::int64_t iFirst, iLast;
  if (sMajor > 0) {
    iFirst = lo - major0;
    iLast = hi - 1 - major0;
  } else {
    iFirst = major0 - (hi - 1);
    iLast = major0 - lo;
  }
  iFirst = std::max<std::int64_t>(iFirst, 0);
  iLast = std::min<std::int64_t>(iLast, n - 1);
  const bool simple = clip.Count() == 1;
  for (std::int64_t i = iFirst; i <= iLast; ++i) {
    std::int64_t major = major0 + sMajor * i;
    // Deltas reach 2^32, so the product needs more than 64 bits.
    auto step = static_cast<std::int64_t>((__int128(2) * dMinor * i + n) / (__int128(2) * n));
    std::int64_t minor = minor0 + sMinor * step;
    if (minor < minorLo || minor >= minorHi) continue;
    std::int64_t px = xMajor ? major : minor, py = xMajor ? minor : major;
    if (!simple && !clip.Contains(px, py)) continue;
    std::uint32_t ink = pd.ink;
    if (pd.styled && !pd.onOff[(startPhase + i) % pd.period]) {
      if (!pd.paintGaps) continue;
      ink = pd.gapInk;
    }
    pd.Plot(static_cast<int>(px), static_cast<int>(py), ink);
  }
}

// A wide line: every pixel whose centre lies within width / 2 of the segment
// (round ends). Even widths put the centre line on the pixel edge below and
// to the right, so that a line of width w covers exactly w rows or columns.
// Worked in doubled coordinates, where pixel centres are even numbers.
void WideSegment(PenDraw& pd, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  if (x0 == x1 && y0 == y1) return;
  const Region& clip = *pd.clip;
  if (clip.IsEmpty()) return;
  const double shift = (pd.width % 2 == 0) ? 1.0 : 0.0;
  const double ax = 2.0 * x0 + shift, ay = 2.0 * y0 + shift;
  const double bx = 2.0 * x1 + shift, by = 2.0 * y1 + shift;
  const double R = pd.width;
  const double eps = 1e-9;
  const double len = std::hypot(bx - ax, by - ay);
  const double ux = (bx - ax) / len, uy = (by - ay) / len;
  const RECT& box = clip.Box();
  std::int64_t rowFirst = static_cast<std::int64_t>(std::floor((std::min(ay, by) - R) / 2.0));
  std::int64_t rowLast = static_cast<std::int64_t>(std::ceil((std::max(ay, by) + R) / 2.0));
  rowFirst = std::max<std::int64_t>(rowFirst, box.top);
  rowLast = std::min<std::int64_t>(rowLast, std::int64_t(box.bottom) - 1);
  const Surface& s = *pd.dc->surface;
  const int ox = pd.dc->origin.x, oy = pd.dc->origin.y;
  for (std::int64_t row = rowFirst; row <= rowLast; ++row) {
    const double Y = 2.0 * row;
    double lo = INFINITY, hi = -INFINITY;
    // The discs at both ends.
    for (int end = 0; end < 2; ++end) {
      double cx = end ? bx : ax, cy = end ? by : ay;
      double dyc = Y - cy;
      double h2 = R * R - dyc * dyc;
      if (h2 < -eps) continue;
      double h = std::sqrt(std::max(0.0, h2));
      lo = std::min(lo, cx - h);
      hi = std::max(hi, cx + h);
    }
    // The band along the segment: 0 <= along <= len and |across| <= R, each
    // linear in X on this row.
    double bandLo = -INFINITY, bandHi = INFINITY;
    auto limit = [&](double coef, double base, double min, double max) {
      // min <= coef * X + base <= max
      if (std::fabs(coef) < 1e-12) {
        if (base < min - eps || base > max + eps) {
          bandLo = INFINITY;
          bandHi = -INFINITY;
        }
        return;
      }
      double a = (min - base) / coef, b = (max - base) / coef;
      if (a > b) std::swap(a, b);
      bandLo = std::max(bandLo, a);
      bandHi = std::min(bandHi, b);
    };
    limit(ux, -ax * ux + (Y - ay) * uy, -eps, len + eps);
    limit(-uy, ax * uy + (Y - ay) * ux, -R - eps, R + eps);
    if (bandLo <= bandHi) {
      lo = std::min(lo, bandLo);
      hi = std::max(hi, bandHi);
    }
    if (lo > hi) continue;
    std::int64_t first = static_cast<std::int64_t>(std::ceil((lo - eps) / 2.0));
    std::int64_t last = static_cast<std::int64_t>(std::floor((hi + eps) / 2.0));
    first = std::max<std::int64_t>(first, box.left);
    last = std::min<std::int64_t>(last, std::int64_t(box.right) - 1);
    if (first > last) continue;
    ForEachClipped(clip, first, row, last + 1, row + 1, [&](int cl, int ct, int cr, int) {
      RopSpan(s, ct + oy, cl + ox, cr + ox, pd.rop, pd.ink);
    });
  }
}

void Segment(PenDraw& pd, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  if (pd.width > 1)
    WideSegment(pd, x0, y0, x1, y1);
  else
    ThinSegment(pd, x0, y0, x1, y1);
}

}  // namespace

BOOL LineTo(HDC hdc, int x, int y) {
  DcObject* dc = DrawableDc(hdc);
  if (!dc) return FALSE;
  POINT from = dc->position;
  dc->position = POINT{x, y};
  PenDraw pd;
  if (SetUpPen(dc, &pd)) Segment(pd, from.x, from.y, x, y);
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  DcObject* dc = DrawableDc(hdc);
  if (!dc) return FALSE;
  if (!points || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PenDraw pd;
  if (!SetUpPen(dc, &pd)) return TRUE;
  for (int i = 0; i + 1 < count; ++i)
    Segment(pd, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Pixels

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DcObject* dc = DrawableDc(hdc);
  if (!dc) return CLR_INVALID;
  const Region* clip = gdi::EffectiveClip(dc);
  if (!clip || !clip->Contains(x, y)) return CLR_INVALID;
  const Surface& s = *dc->surface;
  std::uint32_t v = gdi::ColorToPixel(s, color & 0x00FFFFFF);
  gdi::WritePixel(s, x + dc->origin.x, y + dc->origin.y, v);
  return gdi::PixelToColor(s, v);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DcObject* dc = DrawableDc(hdc);
  if (!dc) return CLR_INVALID;
  const Region* clip = gdi::EffectiveClip(dc);
  if (!clip || !clip->Contains(x, y)) return CLR_INVALID;
  const Surface& s = *dc->surface;
  return gdi::PixelToColor(s, gdi::ReadPixel(s, x + dc->origin.x, y + dc->origin.y));
}

// ---------------------------------------------------------------------------
// Primitives for the font layer

namespace gdi {

std::int64_t& GlyphPixelsRendered() {
  static std::int64_t pixels = 0;
  return pixels;
}

bool FillSolid(DcObject* dc, const RECT& rect, COLORREF color) {
  if (!dc->surface) return false;
  return RopRect(dc, rect.left, rect.top, rect.right, rect.bottom, kRopPatCopy,
                 ColorToPixel(*dc->surface, color & 0x00FFFFFF));
}

bool BlendMask(DcObject* dc, int x, int y, const std::uint8_t* coverage, int width, int height,
               std::ptrdiff_t stride, COLORREF color) {
  if (!dc->surface || !coverage || width <= 0 || height <= 0) return false;
  const Region* clip = EffectiveClip(dc);
  if (!clip) return false;
  const Surface& s = *dc->surface;
  const std::uint32_t full = ColorToPixel(s, color);
  const int fr = GetRValue(color), fg = GetGValue(color), fb = GetBValue(color);
  // Glyphs drawn bi-level onto a grey cache bitmap are whole runs of 0 and
  // 255: those are passed and stored directly.
  const bool bytePixels = s.bpp == 8;
  ForEachClipped(*clip, x, y, std::int64_t(x) + width, std::int64_t(y) + height,
                 [&](int cl, int ct, int cr, int cb) {
                   for (int yy = ct; yy < cb; ++yy) {
                     const std::uint8_t* c = coverage + stride * (yy - y) - x;
                     std::uint8_t* row = s.Row(yy + dc->origin.y) + dc->origin.x;
                     for (int xx = SkipUncovered(c, cl, cr); xx < cr;
                          xx = SkipUncovered(c, xx + 1, cr)) {
                       int a = c[xx];
                       if (a == 255 && bytePixels) {
                         const int end = FullRunEnd(c, xx + 1, cr);
                         std::memset(row + xx, static_cast<int>(full & 0xFF),
                                     static_cast<std::size_t>(end - xx));
                         xx = end - 1;
                         continue;
                       }
                       int sx = xx + dc->origin.x, sy = yy + dc->origin.y;
                       if (a == 255) {
                         WritePixel(s, sx, sy, full);
                         continue;
                       }
                       COLORREF d = PixelToColor(s, ReadPixel(s, sx, sy));
                       auto mix = [a](int under, int over) {
                         return static_cast<BYTE>((under * (255 - a) + over * a + 127) / 255);
                       };
                       WritePixel(s, sx, sy,
                                  ColorToPixel(s, RGB(mix(GetRValue(d), fr), mix(GetGValue(d), fg),
                                                      mix(GetBValue(d), fb))));
                     }
                   }
                 });
  return true;
}

}  // namespace gdi
