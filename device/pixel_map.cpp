/*
 * Stores glyph coverage as rows of bytes and paints it in the foreground colour. A map owns one
 * heap buffer: width is its row length, capacity_ its real size, and the cropping, copying and
 * drawing code takes its row count from DrawableRows, which reconciles the two. Cropping packs the
 * inked box to the front of the buffer and records its offset in left and top, which both Draw
 * methods add to the position. DibPixelMap passes coverage to BlendCoverage, filtering it first
 * when the device has a clip of its own, and otherwise falls back to PixelMap::Draw.
 */
#include "device/pixel_map.h"

#include <algorithm>
#include <cstring>

#include "device/device_settings.h"
#include "device/gdc.h"
#include "foundation/settings_store.h"

// constinit makes both heaps ready before any dynamic initialiser runs, so a map built during
// program start can use them.
constinit HeapHandle PixelMap::Pool{kHeapPool, sizeof(PixelMap)};
constinit HeapHandle PixelMap::BufferHeap{kHeapGeneral, 0};

// DibPixelMap inherits the heap operators, so its objects take blocks sized for PixelMap. A new
// member that made it larger would not fit, and stops the build here.
static_assert(sizeof(DibPixelMap) == sizeof(PixelMap), "both kinds of map share one pool");

// ---------------------------------------------------------------------------
// PixelMap

PixelMap::PixelMap(int w, int h) {
  width = fullWidth = w;
  height = fullHeight = h;
  if (w > 0 && h > 0) Allocate(static_cast<std::int64_t>(w) * h);
}

PixelMap::~PixelMap() { BufferHeap.Free(buffer); }

// The old buffer goes first and the fields are reset with it, so a failure leaves a consistent map
// without a buffer: capacity 0, no rows to draw.
bool PixelMap::Allocate(std::int64_t bytes) {
  BufferHeap.Free(buffer);
  buffer = nullptr;
  capacity_ = 0;
  writePosition = nullptr;
  // A coverage mask is glyph-sized; anything near 2 GB is a broken request.
  if (bytes <= 0 || bytes > 0x7FFFFFFF) return false;
  buffer = static_cast<std::uint8_t*>(BufferHeap.Alloc(static_cast<std::size_t>(bytes)));
  if (buffer == nullptr) return false;
  capacity_ = bytes;
  writePosition = buffer;
  return true;
}

int PixelMap::IsValid() { return buffer != nullptr ? 1 : 0; }

int PixelMap::DrawableRows() const {
  if (buffer == nullptr || width <= 0 || height <= 0) return 0;
  // Guards against a width or height changed by hand. With 95 bytes, width 10 and height 12, 9
  // full rows fit, so 9 is the answer.
  return static_cast<int>(std::min<std::int64_t>(height, capacity_ / width));
}

int PixelMap::Resize(int w, int h) {
  // The product is formed in 64 bits so that large sizes cannot wrap, and negative sizes count as
  // 0. With a buffer present a request for 0 bytes keeps it; without one it fails and the answer
  // is 0.
  const std::int64_t wanted = static_cast<std::int64_t>(std::max(w, 0)) * std::max(h, 0);
  if (wanted > capacity_ || buffer == nullptr) Allocate(wanted);
  width = fullWidth = w;
  height = fullHeight = h;
  left = top = 0;
  return buffer != nullptr ? 1 : 0;
}

void PixelMap::CropToInk() {
  const int rows = DrawableRows();
  if (rows == 0) return;
  int x0 = width, x1 = 0, y0 = rows, y1 = 0;
  for (int j = 0; j < rows; ++j) {
    const std::uint8_t* row = buffer + static_cast<std::int64_t>(j) * width;
    int first = 0;
    // Skips blank margin eight bytes at a time; memcpy avoids an unaligned read. The byte loop
    // after it finds the exact column and handles the last few bytes of the row.
    while (first + 8 <= width) {
      std::uint64_t eight;
      std::memcpy(&eight, row + first, 8);
      if (eight != 0) break;
      first += 8;
    }
    while (first < width && row[first] == 0) ++first;
    // Blank rows leave the box alone. Past this point the row has a non-zero byte, which is what
    // stops the backward scan for last.
    if (first == width) continue;
    int last = width;
    while (row[last - 1] == 0) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    if (y0 == rows) y0 = j;
    y1 = j + 1;
  }
  if (y0 == rows) {  // no coverage at all
    x0 = x1 = y0 = y1 = 0;
  }
  const int w = x1 - x0, h = y1 - y0;
  if (w == width && h == height) return;
  // Packs the box in place. Row j moves from (y0 + j) * width + x0 to j * w, which is never
  // further on, so going top down overwrites no row still to be moved; memmove copes with overlap
  // inside a row.
  for (int j = 0; j < h; ++j) {
    std::memmove(buffer + static_cast<std::int64_t>(j) * w,
                 buffer + static_cast<std::int64_t>(y0 + j) * width + x0,
                 static_cast<std::size_t>(w));
  }
  const std::int64_t bytes = static_cast<std::int64_t>(w) * h;
  // Cached glyphs live long: a buffer of much more than the box is given back.
  constexpr std::int64_t kSlack = 64;
  // A 10 x 10 box needs 100 bytes, so a buffer of up to 264 is kept. If the smaller block cannot
  // be had, the old buffer simply stays. At least one byte is requested so that an empty map still
  // has a buffer and counts as valid.
  if (capacity_ > 2 * bytes + kSlack) {
    auto* smaller = static_cast<std::uint8_t*>(
        BufferHeap.Alloc(static_cast<std::size_t>(std::max<std::int64_t>(bytes, 1))));
    if (smaller != nullptr) {
      if (bytes > 0) std::memcpy(smaller, buffer, static_cast<std::size_t>(bytes));
      BufferHeap.Free(buffer);
      buffer = smaller;
      capacity_ = std::max<std::int64_t>(bytes, 1);
    }
  }
  writePosition = buffer;
  // Added rather than assigned, so cropping a map that is already cropped still gives offsets
  // within the full area.
  left += x0;
  top += y0;
  width = w;
  height = h;
}

Drawable* PixelMap::Clone() {
  PixelMap* copy = new PixelMap(width, height);
  if (copy == nullptr) return nullptr;
  const int rows = DrawableRows();
  if (copy->buffer != nullptr && rows > 0)
    std::memcpy(copy->buffer, buffer, static_cast<std::size_t>(rows) * width);
  // Must follow construction: the constructor took the cropped size for the full size and set no
  // offset.
  copy->CopyGeometry(*this);
  return copy;
}

void PixelMap::CopyGeometry(const PixelMap& other) {
  left = other.left;
  top = other.top;
  fullWidth = other.fullWidth;
  fullHeight = other.fullHeight;
}

int PixelMap::Draw(const Point& position, GDC& device) {
  const int rows = DrawableRows();
  const int fr = GetRValue(foreground), fg = GetGValue(foreground), fb = GetBValue(foreground);
  for (int j = 0; j < rows; ++j) {
    const std::uint8_t* row = buffer + static_cast<std::int64_t>(j) * width;
    // Position, offset and row are summed in 64 bits; pixels whose coordinates do not fit an int
    // are skipped instead of wrapping to the other side.
    const std::int64_t y = static_cast<std::int64_t>(position.y) + top + j;
    if (y < INT32_MIN || y > INT32_MAX) continue;
    for (int i = 0; i < width; ++i) {
      const int c = row[i];
      if (c == 0) continue;
      const std::int64_t x = static_cast<std::int64_t>(position.x) + left + i;
      if (x < INT32_MIN || x > INT32_MAX) continue;
      if (c >= kFullCoverage) {
        device.SetPixel(static_cast<int>(x), static_cast<int>(y), foreground);
        continue;
      }
      const COLORREF bg =
          readBackground ? device.GetPixel(static_cast<int>(x), static_cast<int>(y)) : background;
      // Black on white at coverage 128 gives 255 + 128 * (0 - 255) / 255 = 127.
      const int r = Blend(GetRValue(bg), fr, c);
      const int g = Blend(GetGValue(bg), fg, c);
      const int b = Blend(GetBValue(bg), fb, c);
      device.SetPixel(static_cast<int>(x), static_cast<int>(y),
                      RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)));
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------
// DibPixelMap

Drawable* DibPixelMap::Clone() {
  DibPixelMap* copy = new DibPixelMap(width, height);
  if (copy == nullptr) return nullptr;
  const int rows = DrawableRows();
  if (copy->buffer != nullptr && rows > 0)
    std::memcpy(copy->buffer, buffer, static_cast<std::size_t>(rows) * width);
  copy->CopyGeometry(*this);
  return copy;
}

int DibPixelMap::Draw(const Point& position, GDC& device) {
  // The state picks the path: 0 draws nothing, a negative value lets the whole map go out in one
  // call, and a positive one needs a visibility test per pixel.
  const int state = device.ClipState();
  if (state == 0) return -1;
  const SettingValue* aa = AntiAliasMethodSetting();
  if (aa != nullptr && aa->Number() == 0) return PixelMap::Draw(position, device);
  HDC dc = device.GetDC();
  // Without a device context to draw through the map is drawn pixel by pixel.
  if (dc == nullptr) return PixelMap::Draw(position, device);
  const int rows = DrawableRows();
  if (rows == 0) return -1;
  const std::int64_t x0 = static_cast<std::int64_t>(position.x) + left;
  const std::int64_t y0 = static_cast<std::int64_t>(position.y) + top;
  if (x0 > INT32_MAX || y0 > INT32_MAX) return -1;  // wholly beyond any surface
  // The same threshold as in the per-pixel path, so both treat the same pixels as fully covered.
  const auto solid = static_cast<BYTE>(kFullCoverage);
  if (state < 0) {
    BlendCoverage(dc, static_cast<int>(x0), static_cast<int>(y0), width, rows, buffer, width,
                  foreground, solid);
    return -1;
  }
  // The page device's own clip is no platform clip region: the visible
  // coverage is copied out a band at a time, the rest left at 0.
  std::uint8_t band[kClipBandBytes];
  // A map 100 wide goes out 163 rows at a time. One 20000 wide goes out a row at a time, in pieces
  // of 16384 and 3616 columns. The width is positive here because DrawableRows was not 0, so the
  // division is defined.
  const int bandWidth = std::min(width, kClipBandBytes);
  const int bandRows = std::max(1, kClipBandBytes / bandWidth);
  for (int r0 = 0; r0 < rows; r0 += bandRows) {
    const int r1 = std::min(rows, r0 + bandRows);
    for (int c0 = 0; c0 < width; c0 += bandWidth) {
      const int c1 = std::min(width, c0 + bandWidth);
      const int n = c1 - c0;
      bool any = false;
      for (int j = r0; j < r1; ++j) {
        const std::uint8_t* in = buffer + static_cast<std::int64_t>(j) * width + c0;
        // Rows in the band are packed n bytes apart, which is also the row length passed to
        // BlendCoverage.
        std::uint8_t* out = band + static_cast<std::ptrdiff_t>(j - r0) * n;
        const std::int64_t y = y0 + j;
        for (int i = 0; i < n; ++i) {
          // The band is reused, so every byte is written; otherwise coverage from the previous
          // piece would show through at hidden pixels.
          out[i] = 0;
          if (in[i] == 0) continue;
          const std::int64_t x = x0 + c0 + i;
          if (x > INT32_MAX || y > INT32_MAX) continue;
          if (device.IsPointVisible(static_cast<int>(x), static_cast<int>(y)) == 0) continue;
          out[i] = in[i];
          any = true;
        }
      }
      if (!any || x0 + c0 > INT32_MAX || y0 + r0 > INT32_MAX) continue;
      BlendCoverage(dc, static_cast<int>(x0 + c0), static_cast<int>(y0 + r0), n, r1 - r0, band, n,
                    foreground, solid);
    }
  }
  return -1;
}
