// Inside of the software drawing layer, shared by the platform's own files
// (the windowing layer makes window device contexts over the display surface,
// the font layer draws text, printing makes a printer device context). Nothing
// outside platform/ includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/win_gdi.h"

namespace gdi {

// ---------------------------------------------------------------------------
// Regions: y-x banded rectangles. Rectangles are sorted by top, then left; the
// rectangles of one band share top and bottom, do not touch each other, and
// two adjacent bands never have the same spans. Every region therefore has one
// form, which makes comparison and the region kind trivial.

class Region {
 public:
  Region() = default;
  ~Region();
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  int Count() const { return count_; }
  const RECT* Rects() const { return rects_; }
  const RECT& Box() const { return box_; }
  bool IsEmpty() const { return count_ == 0; }
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;

  void Clear();
  // An empty rectangle gives an empty region. False when memory runs out.
  bool SetRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
  bool CopyFrom(const Region& other);
  // *this := a (mode) b; *this may be a or b. False (and *this unchanged) when
  // memory runs out or the mode is unknown.
  bool Combine(const Region& a, const Region& b, int mode);
  // False when a coordinate would leave the 32-bit range (nothing moved).
  bool Offset(std::int64_t dx, std::int64_t dy);
  bool Contains(std::int64_t x, std::int64_t y) const;
  bool Intersects(const RECT& r) const;
  bool Equals(const Region& other) const;
  void Swap(Region& other);

  // The rectangles of the band that holds row y, as a range [first, last);
  // first == last when no band holds it.
  void BandAt(std::int64_t y, int* first, int* last) const;

 private:
  friend class RegionBuilder;
  bool Reserve(int n);
  void UpdateBox();

  RECT* rects_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
  RECT box_ = {0, 0, 0, 0};
};

// ---------------------------------------------------------------------------
// Objects behind handles

enum class Kind : std::uint8_t { None = 0, Dc, Bitmap, Pen, Brush, Region, Font, Palette };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  // GetObjectW for this kind: with a null buffer the bytes needed, otherwise
  // the bytes written (0 when `size` is too small).
  virtual int Describe(int size, void* buffer) const { return 0; }
  Kind kind;
  bool stock = false;
  // Number of device contexts this object is selected into.
  std::uint32_t selections = 0;
};

// Registers an object (the table takes ownership) and answers its handle; null
// when the table is full or out of memory (the object is then deleted).
HGDIOBJ RegisterObject(Object* object);
// The live object of that kind behind the handle; null for anything else
// (null, stale, foreign or of another kind). Kind::None accepts any kind.
Object* Lookup(HGDIOBJ handle, Kind kind);
// Forgets the handle and deletes the object.
void Unregister(HGDIOBJ handle);

template <typename T>
T* LookupAs(HGDIOBJ handle) {
  return static_cast<T*>(Lookup(handle, T::kKind));
}

// ---------------------------------------------------------------------------
// Pixel surfaces

// Largest bitmap this layer makes: each side, the pixel count and the bytes.
constexpr std::int64_t kMaxBitmapSide = 1 << 16;
constexpr std::int64_t kMaxBitmapPixels = std::int64_t(1) << 27;
constexpr std::int64_t kMaxBitmapBytes = std::int64_t(1) << 29;

struct Surface {
  int width = 0;
  int height = 0;
  int bpp = 0;                   // 1, 4, 8, 16 (5-5-5), 24 or 32
  int stride = 0;                // bytes per row
  std::uint8_t* bits = nullptr;  // start of the pixel memory
  std::uint8_t* row0 = nullptr;  // the top row
  std::ptrdiff_t pitch = 0;      // from a row to the one below it (negative: bottom-up)
  bool ownsBits = false;
  // Bytes mapped for the pixels when they were mapped rather than allocated
  // (large surfaces); 0 otherwise.
  std::size_t mappedBytes = 0;
  int paletteSize = 0;  // entries used by 1, 4 and 8-bit surfaces
  RGBQUAD palette[256] = {};

  std::uint8_t* Row(int y) const { return row0 + pitch * y; }
};

// Row stride of a packed surface with rows padded to `alignBytes`; -1 when the
// size is refused (not positive or over the limits).
std::int64_t SurfaceStride(std::int64_t width, std::int64_t height, int bpp, int alignBytes);
// Allocates cleared pixels; top-down unless bottomUp. False on a refused size
// or when memory runs out (the surface is then left empty).
bool AllocateSurface(Surface* s, int width, int height, int bpp, int alignBytes, bool bottomUp);
void FreeSurface(Surface* s);
void SetGreyPalette(Surface* s);
void SetMonochromePalette(Surface* s);

// Pixel values in a surface's own format: a palette index, or for 16, 24 and
// 32 bits the packed value (24 and 32 bits: blue in the low byte).
std::uint32_t ColorToPixel(const Surface& s, COLORREF color);
COLORREF PixelToColor(const Surface& s, std::uint32_t pixel);
std::uint32_t ReadPixel(const Surface& s, int x, int y);
void WritePixel(const Surface& s, int x, int y, std::uint32_t pixel);
// Mask of the bits one pixel uses.
std::uint32_t PixelMask(int bpp);

// ---------------------------------------------------------------------------
// Object kinds

struct BitmapObject : Object {
  static constexpr Kind kKind = Kind::Bitmap;
  BitmapObject() : Object(kKind) {}
  ~BitmapObject() override { FreeSurface(&surface); }
  int Describe(int size, void* buffer) const override;
  Surface surface;
  bool dib = false;
  BITMAPINFOHEADER dibHeader = {};
  HDC selectedInto = nullptr;
};

struct PenObject : Object {
  static constexpr Kind kKind = Kind::Pen;
  PenObject() : Object(kKind) {}
  int Describe(int size, void* buffer) const override;
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct BrushObject : Object {
  static constexpr Kind kKind = Kind::Brush;
  BrushObject() : Object(kKind) {}
  int Describe(int size, void* buffer) const override;
  UINT style = BS_SOLID;
  COLORREF color = 0;
};

struct RegionObject : Object {
  static constexpr Kind kKind = Kind::Region;
  RegionObject() : Object(kKind) {}
  Region region;
};

// The font layer derives its fonts from this; the stock fonts are plain
// FontObjects with no face of their own (the font layer's default face).
struct FontObject : Object {
  static constexpr Kind kKind = Kind::Font;
  FontObject() : Object(kKind) {}
};

enum class DcType : std::uint8_t { Memory, Display, Printer };

// What another part of the layer keeps with a device context (a printer's
// job); it goes with the device context.
struct DcAttachment {
  virtual ~DcAttachment() = default;
};

struct DeviceCaps {
  int technology = DT_RASDISPLAY;
  int width = 0;  // HORZRES, VERTRES
  int height = 0;
  int bitsPixel = 32;
  int dpiX = 96;
  int dpiY = 96;
  int physicalWidth = 0;  // printers: the paper, with the margins
  int physicalHeight = 0;
  int offsetX = 0;
  int offsetY = 0;
};

struct DcObject : Object {
  static constexpr Kind kKind = Kind::Dc;
  DcObject() : Object(kKind) {}
  ~DcObject() override;

  DcType type = DcType::Memory;
  DeviceCaps caps;
  // Where the pixels go: the selected bitmap's surface for a memory DC, the
  // display's or the printer page's surface otherwise.
  Surface* surface = nullptr;
  bool ownsSurface = false;
  // Surface position of the DC's (0, 0), and the part of the DC's coordinates
  // that may be drawn on at all (a window's area for a window DC).
  POINT origin = {0, 0};
  RECT extent = {0, 0, 0, 0};
  // The windowing layer's visible region (DC coordinates), when it sets one.
  bool hasVisible = false;
  Region visible;
  // The application's clip region (DC coordinates).
  bool hasClip = false;
  Region clip;
  // extent ∩ surface ∩ visible ∩ clip, rebuilt when one of them changes.
  bool effectiveDirty = true;
  Region effective;

  HBITMAP bitmap = nullptr;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = 0x00FFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  POINT position = {0, 0};
  std::unique_ptr<DcAttachment> attachment;
};

// Stock objects and the 1 x 1 bitmap every memory DC starts with.
HGDIOBJ Stock(int index);
HBITMAP DefaultBitmap();
// Selection bookkeeping of device contexts.
void MoveSelection(HGDIOBJ previous, HGDIOBJ next);
HBITMAP SelectBitmap(DcObject* dc, HDC hdc, HBITMAP bitmap);
void SelectDefaults(DcObject* dc, HDC hdc);
void ReleaseSelections(DcObject* dc);

// The drawable part of a DC (rebuilt when needed); null when memory runs out.
const Region* EffectiveClip(DcObject* dc);
void InvalidateClip(DcObject* dc);

// The display: what window device contexts and compatible DCs of the screen
// report. The windowing layer sets it when it makes its display surface.
DeviceCaps& DisplayCaps();
void ConfigureDisplay(int width, int height, int dpi);

// A device context over a surface that someone else owns (a window DC over
// the display surface; type Display or Printer, never Memory). The windowing layer moves it with SetDcGeometry,
// narrows it with SetDcVisibleRegion (null: no visible region of its own),
// and gives it back with DestroyDeviceDC.
HDC CreateDeviceDC(DcType type, Surface* surface, const DeviceCaps& caps);
void SetDcGeometry(HDC hdc, POINT origin, RECT extent);
bool SetDcVisibleRegion(HDC hdc, const Region* visible);
void DestroyDeviceDC(HDC hdc);

// A printer device context over its own white page of width x height pixels;
// DeleteDC releases it. The page is reachable through PrinterPage.
HDC CreatePrinterDC(int width, int height, int dpi);
Surface* PrinterPage(HDC hdc);

// Primitives for the font layer: fills clipped rectangles in a colour, and
// blends an 8-bit coverage mask (255 = the colour, 0 = unchanged) whose top
// left pixel lands at (x, y).
bool FillSolid(DcObject* dc, const RECT& rect, COLORREF color);
bool BlendMask(DcObject* dc, int x, int y, const std::uint8_t* coverage, int width, int height,
               std::ptrdiff_t stride, COLORREF color);

// Pixels the font layer has rendered glyph coverage for since the process
// began: the work of drawing text, which tests bound.
std::int64_t& GlyphPixelsRendered();

// Number of live objects behind handles, stock objects included (tests use it
// to find leaks).
std::size_t LiveObjectCount();

}  // namespace gdi
