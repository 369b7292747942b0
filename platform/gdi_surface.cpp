// Pixel surfaces, pixel formats, bitmaps and DIB sections.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gdi_internal.h"

namespace gdi {

// Gives the bytes from one row to the next, or -1 when the size or depth is refused. Three pixels
// at 24 bpp are 72 bits: aligned to 4 bytes that makes (72 + 31) / 32 * 4 = 12, aligned to 2 bytes
// it makes 10. The sums are done in 64 bits, and the whole surface must fit kMaxBitmapBytes too.
std::int64_t SurfaceStride(std::int64_t width, std::int64_t height, int bpp, int alignBytes) {
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      width * height > kMaxBitmapPixels)
    return -1;
  switch (bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return -1;
  }
  std::int64_t alignBits = std::int64_t(alignBytes) * 8;
  std::int64_t stride = (width * bpp + alignBits - 1) / alignBits * alignBytes;
  if (stride * height > kMaxBitmapBytes) return -1;
  return stride;
}

namespace {

// A page at print resolution is tens of megabytes, touched first when it is
// cleared: in 4 KB pages that is thousands of faults, which cost as much as
// drawing the page. Such surfaces are mapped on 2 MB boundaries and offered
// huge pages (the system may decline; the pixels are zero either way). A
// surface of a megabyte or two takes one or two whole huge pages; a larger
// one ends in small pages, so that no memory is held beyond its pixels.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSmallPage = 4096;
constexpr std::size_t kMapFrom = std::size_t{1} << 20;
constexpr std::size_t kWholeHugePagesBelow = 2 * kHugePage;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Returns zeroed pixels on a 2 MB boundary, or null. *mapped is set only on success and is the
// length FreeSurface must later pass to munmap.
std::uint8_t* MapPixels(std::size_t bytes, std::size_t* mapped) {
  // 3 MB becomes 4 MB, two whole huge pages; 5 MB and one byte becomes 5 MB and 4096 bytes.
  const std::size_t length =
      RoundUp(bytes, bytes < kWholeHugePagesBelow ? kHugePage : kSmallPage);
  // mmap promises only page alignment, so 2 MB more than needed is asked for: wherever the mapping
  // starts, it then holds a 2 MB boundary with `length` bytes after it.
  void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  // The slack before and after the aligned run goes back.
  if (aligned > start) munmap(raw, aligned - start);
  // A mapping that starts 1 MB past a boundary has lost 1 MB in front and loses the other 1 MB
  // here; one that starts on a boundary loses the full 2 MB here.
  const std::uintptr_t end = start + length + kHugePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  auto* pixels = reinterpret_cast<std::uint8_t*>(aligned);
#if defined(MADV_HUGEPAGE)
  madvise(pixels, length, MADV_HUGEPAGE);
#endif
  *mapped = length;
  return pixels;
}

}  // namespace

// Gives `s` new zeroed pixels and drops its old ones. `s` must already be initialised, because
// FreeSurface reads its ownership fields. On false, `s` is untouched.
bool AllocateSurface(Surface* s, int width, int height, int bpp, int alignBytes, bool bottomUp) {
  std::int64_t stride = SurfaceStride(width, height, bpp, alignBytes);
  if (stride < 0) return false;
  const std::size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  std::size_t mapped = 0;
  // `mapped` stays 0 on the calloc path, and that is how FreeSurface tells the two kinds of memory
  // apart.
  auto* bits = bytes >= kMapFrom ? MapPixels(bytes, &mapped)
                                 : static_cast<std::uint8_t*>(std::calloc(bytes, 1));
  if (!bits) return false;
  // The old pixels go only once the new ones are in hand, and before the fields are filled in,
  // since FreeSurface resets them.
  FreeSurface(s);
  s->mappedBytes = mapped;
  s->width = width;
  s->height = height;
  s->bpp = bpp;
  s->stride = static_cast<int>(stride);
  s->bits = bits;
  s->ownsBits = true;
  if (bottomUp) {
    // row0 is the top row of the picture, which a bottom-up surface stores last. With 3 rows of 8
    // bytes, row0 is bits + 16 and pitch is -8, so two steps down arrive at bits.
    s->row0 = bits + stride * (height - 1);
    s->pitch = -static_cast<std::ptrdiff_t>(stride);
  } else {
    s->row0 = bits;
    s->pitch = static_cast<std::ptrdiff_t>(stride);
  }
  // Palette depths have no colours until the caller sets them; until then ColorToPixel and
  // PixelToColor both return 0.
  s->paletteSize = 0;
  return true;
}

// Borrowed pixels are only forgotten, not released. A second call does nothing more, because
// ownsBits is then false; the depth and the palette stay as they were.
void FreeSurface(Surface* s) {
  if (s->ownsBits) {
    if (s->mappedBytes > 0) {
      munmap(s->bits, s->mappedBytes);
    } else {
      std::free(s->bits);
    }
  }
  s->bits = s->row0 = nullptr;
  s->ownsBits = false;
  s->mappedBytes = 0;
  s->width = s->height = s->stride = 0;
  s->pitch = 0;
}

void SetGreyPalette(Surface* s) {
  // Depths above 8 bits get an empty palette, so callers need not check the depth first.
  int n = s->bpp <= 8 ? 1 << s->bpp : 0;
  for (int i = 0; i < n; ++i) {
    // The greys run evenly from 0 to 255: at 4 bpp the step is 255 / 15 = 17, at 8 bpp each index
    // is its own grey.
    auto v = static_cast<BYTE>(n == 1 ? 0 : i * 255 / (n - 1));
    s->palette[i] = RGBQUAD{v, v, v, 0};
  }
  s->paletteSize = n;
}

void SetMonochromePalette(Surface* s) {
  s->palette[0] = RGBQUAD{0, 0, 0, 0};
  s->palette[1] = RGBQUAD{255, 255, 255, 0};
  s->paletteSize = 2;
}

// The bits of a pixel value that carry colour: 15 at 16 bpp, which is 5-5-5, and 24 at 32 bpp,
// where the fourth byte is left out. ReadPixel returns values within these masks.
std::uint32_t PixelMask(int bpp) {
  switch (bpp) {
    case 1:
      return 0x1;
    case 4:
      return 0xF;
    case 8:
      return 0xFF;
    case 16:
      return 0x7FFF;
    default:
      return 0xFFFFFF;
  }
}

std::uint32_t ColorToPixel(const Surface& s, COLORREF color) {
  std::uint32_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  switch (s.bpp) {
    case 16:
      // The low three bits of each channel are dropped: RGB(255, 128, 8) gives 31, 16 and 1,
      // packed as 0x7E01.
      return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case 24:
    case 32:
      // A COLORREF keeps red in its low byte while a pixel keeps blue there, so the channels
      // change places.
      return b | (g << 8) | (r << 16);
    default:
      break;
  }
  // Palette formats: the nearest entry, the first one on a tie.
  int n = s.paletteSize;
  if (n <= 0) return 0;
  std::uint32_t best = 0;
  std::int64_t bestDistance = INT64_MAX;
  for (int i = 0; i < n; ++i) {
    const RGBQUAD& q = s.palette[i];
    std::int64_t dr = std::int64_t(q.rgbRed) - r, dg = std::int64_t(q.rgbGreen) - g,
                 db = std::int64_t(q.rgbBlue) - b;
    std::int64_t d = dr * dr + dg * dg + db * db;
    // The strict comparison is what keeps the first entry on a tie. An exact match ends the
    // search, as nothing can be nearer.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<std::uint32_t>(i);
      if (d == 0) break;
    }
  }
  return best;
}

// The way back from ColorToPixel. It is exact at 24 and 32 bpp, but 16 bpp and palette formats
// return the stored approximation.
COLORREF PixelToColor(const Surface& s, std::uint32_t pixel) {
  switch (s.bpp) {
    case 16: {
      std::uint32_t r = (pixel >> 10) & 31, g = (pixel >> 5) & 31, b = pixel & 31;
      // The top bits are repeated at the bottom so that 31 becomes 248 | 7 = 255, full white, and
      // not 248. A channel of 128 stored as 16 comes back as 132.
      return RGB(static_cast<BYTE>((r << 3) | (r >> 2)), static_cast<BYTE>((g << 3) | (g >> 2)),
                 static_cast<BYTE>((b << 3) | (b >> 2)));
    }
    case 24:
    case 32:
      return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8),
                 static_cast<BYTE>(pixel));
    default:
      break;
  }
  // An index at or beyond the palette's size reads as black, which matters for sections created
  // with a short colour table.
  if (static_cast<int>(pixel) >= s.paletteSize) return 0;
  const RGBQUAD& q = s.palette[pixel];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// There is no bounds check: x and y must lie inside the surface, here and in WritePixel.
std::uint32_t ReadPixel(const Surface& s, int x, int y) {
  const std::uint8_t* row = s.Row(y);
  switch (s.bpp) {
    case 1:
      // The leftmost pixel is the highest bit. For x = 10 this is byte 1, shifted right by 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      // The left pixel of each pair is in the high half of the byte.
      return (x & 1) ? row[x >> 1] & 0xF : row[x >> 1] >> 4;
    case 8:
      return row[x];
    case 16:
      return (row[2 * x] | (row[2 * x + 1] << 8)) & 0x7FFF;
    case 24: {
      const std::uint8_t* p = row + 3 * x;
      return p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16);
    }
    case 32: {
      const std::uint8_t* p = row + 4 * x;
      return p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16);
    }
  }
  return 0;
}

// The inverse of ReadPixel; bits of `v` beyond the depth are dropped. The surface is const because
// only the memory it points to changes.
void WritePixel(const Surface& s, int x, int y, std::uint32_t v) {
  std::uint8_t* row = s.Row(y);
  switch (s.bpp) {
    case 1: {
      // Below 8 bpp a byte is shared, so only this pixel's bits may change. For x = 10 the bit is
      // 0x80 >> 2 = 0x20.
      std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
      if (v & 1)
        row[x >> 3] |= bit;
      else
        row[x >> 3] &= static_cast<std::uint8_t>(~bit);
      break;
    }
    case 4: {
      std::uint8_t& b = row[x >> 1];
      if (x & 1)
        b = static_cast<std::uint8_t>((b & 0xF0) | (v & 0xF));
      else
        b = static_cast<std::uint8_t>((b & 0x0F) | ((v & 0xF) << 4));
      break;
    }
    case 8:
      row[x] = static_cast<std::uint8_t>(v);
      break;
    case 16:
      row[2 * x] = static_cast<std::uint8_t>(v);
      row[2 * x + 1] = static_cast<std::uint8_t>((v >> 8) & 0x7F);
      break;
    case 24: {
      std::uint8_t* p = row + 3 * x;
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v >> 16);
      break;
    }
    case 32: {
      std::uint8_t* p = row + 4 * x;
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v >> 16);
      p[3] = 0;
      break;
    }
  }
}

// Returns the bytes written, 0 for a buffer too small for a BITMAP, or, with a null buffer, the
// size needed for the full description.
int BitmapObject::Describe(int size, void* buffer) const {
  const int full = dib ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
  if (!buffer) return full;
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm = {};
  bm.bmType = 0;
  bm.bmWidth = surface.width;
  bm.bmHeight = surface.height;
  bm.bmWidthBytes = surface.stride;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(surface.bpp);
  // Only DIB sections expose their pixels; for other bitmaps the pointer is null.
  bm.bmBits = dib ? surface.bits : nullptr;
  // A DIB section asked with room for just a BITMAP gets that part alone.
  if (!dib || size < static_cast<int>(sizeof(DIBSECTION))) {
    std::memcpy(buffer, &bm, sizeof bm);
    return sizeof bm;
  }
  DIBSECTION ds = {};
  ds.dsBm = bm;
  ds.dsBmih = dibHeader;
  ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
  // Calculated from the surface, whatever the creator's header said. surface.height is positive
  // even for a top-down section, whose biHeight stays negative.
  ds.dsBmih.biSizeImage = static_cast<DWORD>(surface.stride) * static_cast<DWORD>(surface.height);
  std::memcpy(buffer, &ds, sizeof ds);
  return sizeof ds;
}

}  // namespace gdi

using gdi::BitmapObject;
using gdi::DcObject;

namespace {

bool SupportedDepth(int bpp) {
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Registers a new bitmap with a cleared surface; null (last error set) when the
// size is refused or memory runs out.
BitmapObject* NewBitmap(int width, int height, int bpp, int align, bool bottomUp) {
  // Checked apart from SurfaceStride, whose -1 does not tell a bad argument from a size over the
  // limits. After this test, -1 below can only mean too large.
  if (width <= 0 || height <= 0 || !SupportedDepth(bpp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (gdi::SurfaceStride(width, height, bpp, align) < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  BitmapObject* b = new (std::nothrow) BitmapObject;
  if (!b || !gdi::AllocateSurface(&b->surface, width, height, bpp, align, bottomUp)) {
    delete b;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return b;
}

}  // namespace

// Makes a top-down bitmap with its own copy of the caller's pixels, which must hold `height` rows
// at 2-byte padding.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  // Bounding the depth here keeps the conversion to int in range; NewBitmap then refuses
  // unsupported values such as 5.
  if (planes != 1 || bitsPerPixel > 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int bpp = static_cast<int>(bitsPerPixel);
  BitmapObject* b = NewBitmap(width, height, bpp, 4, false);
  if (!b) return nullptr;
  if (bpp == 1)
    gdi::SetMonochromePalette(&b->surface);
  else
    gdi::SetGreyPalette(&b->surface);
  if (bits) {
    // The caller's rows are padded to 2 bytes.
    std::int64_t srcStride = gdi::SurfaceStride(width, height, bpp, 2);
    const auto* src = static_cast<const std::uint8_t*>(bits);
    for (int y = 0; y < height; ++y)
      std::memcpy(b->surface.Row(y), src + srcStride * y, static_cast<size_t>(srcStride));
  }
  return static_cast<HBITMAP>(gdi::RegisterObject(b));
}

// A null DC means the display's depth. A memory DC with a surface passes on that surface's depth
// and palette, other DCs only their depth.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  const gdi::Surface* like = nullptr;
  int bpp = gdi::DisplayCaps().bitsPixel;
  if (hdc) {
    DcObject* dc = gdi::LookupAs<DcObject>(hdc);
    if (!dc) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (dc->type == gdi::DcType::Memory && dc->surface) {
      like = dc->surface;
      bpp = like->bpp;
    } else {
      bpp = dc->caps.bitsPixel;
    }
  }
  BitmapObject* b = NewBitmap(width, height, bpp, 4, false);
  if (!b) return nullptr;
  // With the same palette an index means the same colour in both bitmaps, so pixel values can be
  // copied across unchanged.
  if (like) {
    b->surface.paletteSize = like->paletteSize;
    std::memcpy(b->surface.palette, like->palette, sizeof like->palette);
  } else if (bpp <= 8) {
    gdi::SetGreyPalette(&b->surface);
  }
  return static_cast<HBITMAP>(gdi::RegisterObject(b));
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
  // Cleared first, so every failure below leaves the caller with null.
  if (bits) *bits = nullptr;
  if (hdc && !gdi::LookupAs<DcObject>(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Sections over file mappings and palette-index colour tables are not made here.
  if (!info || usage != DIB_RGB_COLORS || section != nullptr || offset != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // biSize is bounded on both sides because the colour table is located from it further down.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 124 || h.biPlanes != 1 ||
      h.biCompression != BI_RGB || !SupportedDepth(h.biBitCount) || h.biWidth <= 0 ||
      h.biHeight == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Positive heights are bottom-up, negative ones top-down. Widening to 64 bits first lets
  // -2147483648 be negated without overflow, and the side limit is tested before the value returns
  // to int.
  std::int64_t height = h.biHeight;
  bool bottomUp = height > 0;
  if (height < 0) height = -height;
  if (height > gdi::kMaxBitmapSide) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  BitmapObject* b = NewBitmap(h.biWidth, static_cast<int>(height), h.biBitCount, 4, bottomUp);
  if (!b) return nullptr;
  b->dib = true;
  b->dibHeader = h;
  // Only the basic header is kept, so the stored size must say so even when the caller passed a
  // longer one.
  b->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
  if (h.biBitCount <= 8) {
    int n = 1 << h.biBitCount;
    // At 8 bpp a biClrUsed of 16 gives 16 colours; 0, or anything from 256 up, gives 256. The
    // caller's table must hold that many entries.
    if (h.biClrUsed != 0 && h.biClrUsed < static_cast<DWORD>(n)) n = static_cast<int>(h.biClrUsed);
    const auto* colors =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(info) + h.biSize);
    std::memcpy(b->surface.palette, colors, sizeof(RGBQUAD) * n);
    b->surface.paletteSize = n;
  }
  HBITMAP handle = static_cast<HBITMAP>(gdi::RegisterObject(b));
  // This is the lowest address, so for a bottom-up section it points at the bottom row. The memory
  // still belongs to the bitmap.
  if (handle && bits) *bits = b->surface.bits;
  return handle;
}

namespace {

// The DIB section selected into a memory DC, when it has a colour table.
BitmapObject* PaletteSectionOf(HDC hdc) {
  DcObject* dc = gdi::LookupAs<DcObject>(hdc);
  if (!dc || dc->type != gdi::DcType::Memory) return nullptr;
  BitmapObject* b = gdi::LookupAs<BitmapObject>(dc->bitmap);
  if (!b || !b->dib || b->surface.bpp > 8) return nullptr;
  return b;
}

}  // namespace

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
  BitmapObject* b = PaletteSectionOf(hdc);
  if (!b || !colors) return 0;
  UINT size = static_cast<UINT>(b->surface.paletteSize);
  // Tested before the subtraction, which is unsigned and would wrap. With 16 colours, start 10 and
  // count 20, six entries are copied.
  if (start >= size) return 0;
  UINT n = std::min(count, size - start);
  std::memcpy(colors, b->surface.palette + start, sizeof(RGBQUAD) * n);
  return n;
}

// Replaces colours within the existing table and never lengthens it. Pixels keep their indices, so
// what is already drawn changes colour.
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
  BitmapObject* b = PaletteSectionOf(hdc);
  if (!b || !colors) return 0;
  UINT size = static_cast<UINT>(b->surface.paletteSize);
  if (start >= size) return 0;
  UINT n = std::min(count, size - start);
  std::memcpy(b->surface.palette + start, colors, sizeof(RGBQUAD) * n);
  return n;
}
