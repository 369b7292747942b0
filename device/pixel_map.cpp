#include "device/pixel_map.h"

#include <algorithm>
#include <cstring>

#include "device/device_settings.h"
#include "device/gdc.h"
#include "foundation/settings_store.h"

constinit HeapHandle PixelMap::Pool{kHeapPool, sizeof(PixelMap)};
constinit HeapHandle PixelMap::BufferHeap{kHeapGeneral, 0};

static_assert(sizeof(DibPixelMap) == sizeof(PixelMap), "both kinds of map share one pool");

namespace {

// The header of the shared DIB followed by a grey table, which a 24-bit
// section does not use but the platform's structure has room for.
struct SharedDibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// Process-wide state of all DIB maps; drawing happens on the main thread only.
struct SharedDib {
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ previous = nullptr;  // selected in the DC before the DIB
  std::uint8_t* bits = nullptr;
  int stride = 0;
  SharedDibInfo info = {};
  int users = 0;
};
constinit SharedDib shared;

int DibWidth() { return shared.info.header.biWidth; }
int DibHeight() {
  const LONG h = shared.info.header.biHeight;
  return h < 0 ? -h : h;
}

void ReleaseDib() {
  if (shared.dib == nullptr) return;
  SelectObject(shared.dc, shared.previous);
  DeleteObject(shared.dib);
  shared.dib = nullptr;
  shared.bits = nullptr;
  shared.previous = nullptr;
  shared.stride = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// PixelMap

PixelMap::PixelMap(int w, int h) {
  width = w;
  height = h;
  if (w > 0 && h > 0) Allocate(static_cast<std::int64_t>(w) * h);
}

PixelMap::~PixelMap() { BufferHeap.Free(buffer); }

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
  return static_cast<int>(std::min<std::int64_t>(height, capacity_ / width));
}

int PixelMap::Resize(int w, int h) {
  const std::int64_t wanted = static_cast<std::int64_t>(std::max(w, 0)) * std::max(h, 0);
  const std::int64_t current = static_cast<std::int64_t>(std::max(width, 0)) * std::max(height, 0);
  if (wanted > current || buffer == nullptr) Allocate(wanted);
  width = w;
  height = h;
  return buffer != nullptr ? 1 : 0;
}

Drawable* PixelMap::Clone() {
  PixelMap* copy = new PixelMap(width, height);
  if (copy == nullptr) return nullptr;
  const int rows = DrawableRows();
  if (copy->buffer != nullptr && rows > 0)
    std::memcpy(copy->buffer, buffer, static_cast<std::size_t>(rows) * width);
  return copy;
}

int PixelMap::Draw(const Point& position, GDC& device) {
  const int rows = DrawableRows();
  const int fr = GetRValue(foreground), fg = GetGValue(foreground), fb = GetBValue(foreground);
  for (int j = 0; j < rows; ++j) {
    const std::uint8_t* row = buffer + static_cast<std::int64_t>(j) * width;
    const std::int64_t y = static_cast<std::int64_t>(position.y) + j;
    if (y < INT32_MIN || y > INT32_MAX) continue;
    for (int i = 0; i < width; ++i) {
      const int c = row[i];
      if (c == 0) continue;
      const std::int64_t x = static_cast<std::int64_t>(position.x) + i;
      if (x < INT32_MIN || x > INT32_MAX) continue;
      if (c >= kFullCoverage) {
        device.SetPixel(static_cast<int>(x), static_cast<int>(y), foreground);
        continue;
      }
      const COLORREF bg =
          readBackground ? device.GetPixel(static_cast<int>(x), static_cast<int>(y)) : background;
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

DibPixelMap::DibPixelMap(int w, int h) : PixelMap(w, h) {
  ++shared.users;
  EnsureDib();
}

DibPixelMap::DibPixelMap(const DibPixelMap& other) : PixelMap(other.width, other.height) {
  ++shared.users;
  EnsureDib();
  const int rows = other.DrawableRows();
  if (buffer != nullptr && rows > 0)
    std::memcpy(buffer, other.buffer, static_cast<std::size_t>(rows) * other.width);
}

DibPixelMap::~DibPixelMap() {
  if (--shared.users <= 0) {
    shared.users = 0;
    if (shared.dc != nullptr) {
      if (shared.dib != nullptr) {
        ReleaseDib();
        shared.info.header.biWidth = -1;
        shared.info.header.biHeight = -1;
      }
      DeleteDC(shared.dc);
      shared.dc = nullptr;
    }
  }
}

int DibPixelMap::IsValid() { return buffer != nullptr && shared.bits != nullptr ? 1 : 0; }

Drawable* DibPixelMap::Clone() {
  DibPixelMap* copy = new DibPixelMap(width, height);
  if (copy == nullptr) return nullptr;
  const int rows = DrawableRows();
  if (copy->buffer != nullptr && rows > 0)
    std::memcpy(copy->buffer, buffer, static_cast<std::size_t>(rows) * width);
  return copy;
}

int DibPixelMap::Resize(int w, int h) {
  PixelMap::Resize(w, h);
  EnsureDib();
  return -1;
}

void DibPixelMap::EnsureDib() {
  if (shared.dc == nullptr) {
    shared.dc = CreateCompatibleDC(nullptr);
    if (shared.dc == nullptr) return;
  }
  const int w = std::max(width, 1), h = std::max(height, 1);
  BITMAPINFOHEADER& hd = shared.info.header;
  if (shared.dib != nullptr) {
    if (DibWidth() >= w && DibHeight() >= h) return;
    ReleaseDib();
    hd.biWidth = std::max<LONG>(hd.biWidth, w);
    hd.biHeight = -std::max<LONG>(DibHeight(), h);
  } else {
    hd.biSize = sizeof(BITMAPINFOHEADER);
    hd.biWidth = w;
    hd.biHeight = -h;
    hd.biPlanes = 1;
    hd.biBitCount = 24;
    hd.biCompression = BI_RGB;
    hd.biSizeImage = 0;
    hd.biXPelsPerMeter = 100;
    hd.biYPelsPerMeter = 100;
    hd.biClrUsed = 0;
    hd.biClrImportant = 0;
    for (int i = 0; i < 256; ++i) {
      shared.info.colors[i] =
          RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
  }
  void* bits = nullptr;
  shared.dib = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&shared.info),
                                DIB_RGB_COLORS, &bits, nullptr, 0);
  shared.bits = static_cast<std::uint8_t*>(bits);
  if (shared.dib == nullptr) {
    shared.bits = nullptr;
    return;
  }
  shared.stride = (hd.biWidth * 3 + 3) & ~3;
  shared.previous = SelectObject(shared.dc, shared.dib);
}

int DibPixelMap::Draw(const Point& position, GDC& device) {
  const int state = device.ClipState();
  if (state == 0) return -1;
  const SettingValue* aa = AntiAliasMethodSetting();
  if (aa != nullptr && aa->Number() == 0) return PixelMap::Draw(position, device);
  const int rows = DrawableRows();
  if (rows == 0) return -1;
  // A rasteriser may have grown the size fields past the DIB by hand.
  if (shared.dib == nullptr || width > DibWidth() || rows > DibHeight()) EnsureDib();
  HDC dc = device.GetDC();
  // Without a DIB to blend in, or a device context to blit through, the map is
  // drawn pixel by pixel instead.
  if (shared.bits == nullptr || dc == nullptr || width > DibWidth() || rows > DibHeight())
    return PixelMap::Draw(position, device);

  BitBlt(shared.dc, 0, 0, width, rows, dc, position.x, position.y, SRCCOPY);
  const int fr = GetRValue(foreground), fg = GetGValue(foreground), fb = GetBValue(foreground);
  for (int j = 0; j < rows; ++j) {
    const std::uint8_t* row = buffer + static_cast<std::int64_t>(j) * width;
    std::uint8_t* out = shared.bits + static_cast<std::int64_t>(j) * shared.stride;
    const std::int64_t y = static_cast<std::int64_t>(position.y) + j;
    for (int i = 0; i < width; ++i, out += 3) {
      const int c = row[i];
      if (c == 0) continue;
      if (state > 0) {
        const std::int64_t x = static_cast<std::int64_t>(position.x) + i;
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
        if (device.IsPointVisible(static_cast<int>(x), static_cast<int>(y)) == 0) continue;
      }
      if (c >= kFullCoverage) {
        out[0] = static_cast<std::uint8_t>(fb);
        out[1] = static_cast<std::uint8_t>(fg);
        out[2] = static_cast<std::uint8_t>(fr);
      } else {
        out[0] = static_cast<std::uint8_t>(Blend(out[0], fb, c));
        out[1] = static_cast<std::uint8_t>(Blend(out[1], fg, c));
        out[2] = static_cast<std::uint8_t>(Blend(out[2], fr, c));
      }
    }
  }
  BitBlt(dc, position.x, position.y, width, rows, shared.dc, 0, 0, SRCCOPY);
  return -1;
}

int DibPixelMap::SharedWidth() { return shared.dib != nullptr ? DibWidth() : 0; }
int DibPixelMap::SharedHeight() { return shared.dib != nullptr ? DibHeight() : 0; }
bool DibPixelMap::SharedDcExists() { return shared.dc != nullptr; }
const std::uint8_t* DibPixelMap::SharedBits() { return shared.bits; }
int DibPixelMap::Users() { return shared.users; }
