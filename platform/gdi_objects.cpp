// The handle table, stock objects, pens and brushes, and selecting and
// deleting objects.
//
// A handle is not a pointer: it carries a tag, the object's kind, its slot in
// the table and the slot's generation. A handle of a deleted object (the slot's
// generation moved on), of another kind, or any other value is refused before
// anything is dereferenced.
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gdi_internal.h"

namespace gdi {

namespace {

// Keeps drawing objects in a slot table and builds the calls that create, select, describe and
// delete them on top of it. A new object goes through RegisterObject, which stores it in a slot
// and packs a handle; later calls reach it through Lookup, which lets Decode check the handle
// first. Selecting moves a count on the object through MoveSelection, and DeleteObject refuses
// while that count is above zero. Stock objects are made on first demand, and DeleteObject leaves
// them alone. The table and the stock array are globals that these functions share without taking
// a lock.
static_assert(sizeof(std::uintptr_t) == 8, "handles pack slot and generation in 64 bits");

constexpr std::uintptr_t kTag = 0x47;
// Equals the range of the 24 index bits in a handle; a larger table would spill the index into the
// kind bits.
constexpr std::uint32_t kMaxSlots = 1u << 24;

// A null object marks a free slot. The generation outlives the object, so that the next user of
// the slot gets a different handle.
struct Slot {
  Object* object;
  std::uint32_t generation;  // 24 bits used
  std::int32_t nextFree;
};

Slot* g_slots = nullptr;
std::uint32_t g_capacity = 0;
// Slots below this mark have been used at least once. Those from here up to g_capacity are raw
// realloc memory and must not be read.
std::uint32_t g_highWater = 0;
// Index of the first free slot, chained through nextFree; -1 ends the chain.
std::int32_t g_freeHead = -1;
std::size_t g_live = 0;

// Tag in bits 56-63, generation in 32-55, kind in 24-31, index in 0-23. A pen (kind 3) in slot 0
// with generation 1 becomes 0x4700000103000000.
std::uintptr_t Encode(std::uint32_t index, std::uint32_t generation, Kind kind) {
  return (kTag << 56) | (std::uintptr_t(generation & 0xFFFFFF) << 32) |
         (std::uintptr_t(kind) << 24) | index;
}

// The slot behind a handle, or null.
Slot* Decode(HGDIOBJ handle) {
  auto v = reinterpret_cast<std::uintptr_t>(handle);
  if ((v >> 56) != kTag) return nullptr;
  std::uint32_t index = static_cast<std::uint32_t>(v & 0xFFFFFF);
  std::uint32_t generation = static_cast<std::uint32_t>((v >> 32) & 0xFFFFFF);
  auto kind = static_cast<Kind>((v >> 24) & 0xFF);
  // Checked against the high-water mark, not the capacity, because the slots above it are
  // uninitialised.
  if (index >= g_highWater) return nullptr;
  Slot& s = g_slots[index];
  // The null test comes first: a freed slot still holds its old generation, and its object must
  // not be read for the kind.
  if (!s.object || s.generation != generation || s.object->kind != kind) return nullptr;
  return &s;
}

}  // namespace

// Reuses the most recently freed slot, and otherwise takes a new one at the high-water mark. The
// caller gives up the object even on failure, so it must not touch or delete it after a null
// answer.
HGDIOBJ RegisterObject(Object* object) {
  if (!object) return nullptr;
  std::uint32_t index;
  if (g_freeHead >= 0) {
    index = static_cast<std::uint32_t>(g_freeHead);
    g_freeHead = g_slots[index].nextFree;
  } else {
    if (g_highWater == g_capacity) {
      // Capacity goes 256, 512 and so on up to 2^24; once there, the clamp leaves cap unchanged,
      // which is how a full table is recognised.
      std::uint32_t cap = g_capacity ? g_capacity * 2 : 256;
      if (cap > kMaxSlots) cap = kMaxSlots;
      if (cap == g_capacity) {
        delete object;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      // This may move the slots, so a Slot pointer must not be kept across a registration. The
      // objects themselves stay where they are. On failure the old block and g_slots remain valid.
      void* p = std::realloc(g_slots, sizeof(Slot) * cap);
      if (!p) {
        delete object;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      g_slots = static_cast<Slot*>(p);
      g_capacity = cap;
    }
    index = g_highWater++;
    g_slots[index] = Slot{nullptr, 0, -1};
  }
  Slot& s = g_slots[index];
  s.object = object;
  // Bumped on each use of the slot, so a new slot starts at 1. After 0xFFFFFF the value wraps to 0
  // and is moved on to 1; a live slot never has generation 0.
  s.generation = (s.generation + 1) & 0xFFFFFF;
  if (s.generation == 0) s.generation = 1;
  s.nextFree = -1;
  ++g_live;
  return reinterpret_cast<HGDIOBJ>(Encode(index, s.generation, object->kind));
}

Object* Lookup(HGDIOBJ handle, Kind kind) {
  Slot* s = Decode(handle);
  if (!s) return nullptr;
  // Decode matched the handle's own kind bits to the object; this matches the object to the kind
  // the caller asked for.
  if (kind != Kind::None && s->object->kind != kind) return nullptr;
  return s->object;
}

void Unregister(HGDIOBJ handle) {
  Slot* s = Decode(handle);
  if (!s) return;
  Object* o = s->object;
  // The slot is put back on the free list before the object is deleted, so a destructor that uses
  // the table finds it consistent and can no longer reach this handle.
  s->object = nullptr;
  s->nextFree = g_freeHead;
  g_freeHead = static_cast<std::int32_t>(s - g_slots);
  --g_live;
  delete o;
}

std::size_t LiveObjectCount() { return g_live; }

int PenObject::Describe(int size, void* buffer) const {
  if (!buffer) return sizeof(LOGPEN);
  if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
  // The width travels in the x of a POINT, whose y is unused and set to 0; CreatePenIndirect reads
  // it back from there.
  LOGPEN p = {static_cast<UINT>(style), POINT{width, 0}, color};
  std::memcpy(buffer, &p, sizeof p);
  return sizeof p;
}

int BrushObject::Describe(int size, void* buffer) const {
  if (!buffer) return sizeof(LOGBRUSH);
  if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
  LOGBRUSH b = {style, color, 0};
  std::memcpy(buffer, &b, sizeof b);
  return sizeof b;
}

namespace {

constexpr int kStockCount = 20;
// Entries that MakeStockObjects does not fill stay null, and Stock answers null for them.
HGDIOBJ g_stock[kStockCount] = {};
HBITMAP g_defaultBitmap = nullptr;
bool g_stockMade = false;

HGDIOBJ MakeStock(Object* o) {
  if (!o) return nullptr;
  // Set before registration, so the object is already marked when its handle first exists.
  o->stock = true;
  return RegisterObject(o);
}

HGDIOBJ StockBrush(UINT style, COLORREF color) {
  BrushObject* b = new (std::nothrow) BrushObject;
  if (!b) return nullptr;
  b->style = style;
  b->color = color;
  return MakeStock(b);
}

HGDIOBJ StockPen(int style, COLORREF color) {
  PenObject* p = new (std::nothrow) PenObject;
  if (!p) return nullptr;
  p->style = style;
  p->color = color;
  return MakeStock(p);
}

// Runs its body once, at the first call of Stock or DefaultBitmap, so nothing depends on the
// start-up order of globals.
void MakeStockObjects() {
  if (g_stockMade) return;
  g_stockMade = true;
  g_stock[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
  g_stock[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
  g_stock[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
  g_stock[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
  g_stock[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
  g_stock[NULL_BRUSH] = StockBrush(BS_NULL, 0);
  g_stock[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
  g_stock[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
  g_stock[NULL_PEN] = StockPen(PS_NULL, 0);
  g_stock[SYSTEM_FONT] = MakeStock(new (std::nothrow) FontObject);
  g_stock[DEFAULT_GUI_FONT] = MakeStock(new (std::nothrow) FontObject);
  // Every memory DC starts with this 1 x 1 monochrome bitmap.
  BitmapObject* b = new (std::nothrow) BitmapObject;
  // One bit per pixel, rows padded to 4 bytes, top-down.
  if (b && AllocateSurface(&b->surface, 1, 1, 1, 4, false)) {
    SetMonochromePalette(&b->surface);
    g_defaultBitmap = static_cast<HBITMAP>(MakeStock(b));
  } else {
    delete b;
  }
}

}  // namespace

HGDIOBJ Stock(int index) {
  MakeStockObjects();
  return index >= 0 && index < kStockCount ? g_stock[index] : nullptr;
}

HBITMAP DefaultBitmap() {
  MakeStockObjects();
  return g_defaultBitmap;
}

}  // namespace gdi

using gdi::BitmapObject;
using gdi::BrushObject;
using gdi::DcObject;
using gdi::Kind;
using gdi::Object;
using gdi::PenObject;

HGDIOBJ GetStockObject(int index) { return gdi::Stock(index); }

HPEN CreatePen(int style, int width, COLORREF color) {
  int s = style & PS_STYLE_MASK;
  // A colour whose top byte is 0xFF is refused, while other top bytes are stripped below:
  // 0x02112233 is stored as 0x00112233. A width of 0 is accepted.
  if (s > PS_INSIDEFRAME || width < 0 || (color & 0xFF000000) == 0xFF000000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PenObject* p = new (std::nothrow) PenObject;
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  p->style = s;
  p->width = width;
  p->color = color & 0x00FFFFFF;
  return static_cast<HPEN>(gdi::RegisterObject(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  BrushObject* b = new (std::nothrow) BrushObject;
  if (!b) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  b->style = BS_SOLID;
  b->color = color & 0x00FFFFFF;
  return static_cast<HBRUSH>(gdi::RegisterObject(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Hands out the shared stock brush instead of a new one. The caller may still pass it to
  // DeleteObject, which answers TRUE and leaves it in place.
  if (brush->lbStyle == BS_NULL) return static_cast<HBRUSH>(gdi::Stock(NULL_BRUSH));
  return CreateSolidBrush(brush->lbColor);
}

namespace gdi {

// Moves one selection count from `previous` to `next` (either may be null).
void MoveSelection(HGDIOBJ previous, HGDIOBJ next) {
  // A null handle fails Lookup and is skipped. Selecting the same object again raises and lowers
  // its count, which ends unchanged.
  if (Object* o = Lookup(next, Kind::None)) ++o->selections;
  if (Object* o = Lookup(previous, Kind::None))
    if (o->selections) --o->selections;
}

// Selects a bitmap into a memory DC; answers the bitmap it replaces or null.
HBITMAP SelectBitmap(DcObject* dc, HDC hdc, HBITMAP handle) {
  BitmapObject* b = LookupAs<BitmapObject>(handle);
  if (!b || dc->type != DcType::Memory) return nullptr;
  // Already selected: the non-null answer means success, and neither the count nor the owner
  // changes.
  if (handle == dc->bitmap) return handle;
  // A bitmap lives in one memory DC at a time (the stock one is shared).
  if (!b->stock && b->selectedInto && b->selectedInto != hdc) return nullptr;
  // All refusals are behind this point, so a failed selection leaves the DC and both bitmaps as
  // they were.
  HBITMAP previous = dc->bitmap;
  if (BitmapObject* old = LookupAs<BitmapObject>(previous)) {
    if (!old->stock) old->selectedInto = nullptr;
  }
  MoveSelection(previous, handle);
  if (!b->stock) b->selectedInto = hdc;
  dc->bitmap = handle;
  dc->surface = &b->surface;
  // The drawable area follows the new bitmap's size, so the cached effective clip must be rebuilt
  // as well.
  dc->extent = RECT{0, 0, b->surface.width, b->surface.height};
  InvalidateClip(dc);
  return previous;
}

// Gives up everything a DC holds selected, before it goes away.
void ReleaseSelections(DcObject* dc) {
  MoveSelection(dc->pen, nullptr);
  MoveSelection(dc->brush, nullptr);
  MoveSelection(dc->font, nullptr);
  if (BitmapObject* b = LookupAs<BitmapObject>(dc->bitmap)) {
    if (b->selections) --b->selections;
    if (!b->stock) b->selectedInto = nullptr;
  }
  dc->pen = nullptr;
  dc->brush = nullptr;
  dc->font = nullptr;
  // Only a DC with a bitmap borrows its surface from it. A device DC has none, and its surface
  // pointer is kept here.
  if (dc->bitmap) {
    dc->bitmap = nullptr;
    dc->surface = nullptr;
  }
  InvalidateClip(dc);
}

// The objects every new DC starts with.
void SelectDefaults(DcObject* dc, HDC hdc) {
  dc->pen = static_cast<HPEN>(Stock(BLACK_PEN));
  dc->brush = static_cast<HBRUSH>(Stock(WHITE_BRUSH));
  dc->font = static_cast<HFONT>(Stock(SYSTEM_FONT));
  MoveSelection(nullptr, dc->pen);
  MoveSelection(nullptr, dc->brush);
  MoveSelection(nullptr, dc->font);
  // The answer is ignored: a new DC has no previous bitmap, so null is expected here even on
  // success.
  if (dc->type == DcType::Memory) SelectBitmap(dc, hdc, DefaultBitmap());
}

}  // namespace gdi

// Answers the replaced object so that the caller can select it back later. Regions are the
// exception, as they become the clip region instead.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DcObject* dc = gdi::LookupAs<DcObject>(hdc);
  Object* o = gdi::Lookup(object, Kind::None);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ previous = nullptr;
  switch (o->kind) {
    case Kind::Pen:
      previous = dc->pen;
      gdi::MoveSelection(previous, object);
      dc->pen = static_cast<HPEN>(object);
      return previous;
    case Kind::Brush:
      previous = dc->brush;
      gdi::MoveSelection(previous, object);
      dc->brush = static_cast<HBRUSH>(object);
      return previous;
    case Kind::Font:
      previous = dc->font;
      gdi::MoveSelection(previous, object);
      dc->font = static_cast<HFONT>(object);
      return previous;
    case Kind::Bitmap:
      previous = gdi::SelectBitmap(dc, hdc, static_cast<HBITMAP>(object));
      if (!previous) SetLastError(ERROR_INVALID_PARAMETER);
      return previous;
    case Kind::Region: {
      // No selection count moves here, and the result is the region kind cast to a handle, not an
      // object that could be selected back.
      int kind = SelectClipRgn(hdc, static_cast<HRGN>(object));
      if (kind == ERROR) return HGDI_ERROR;
      return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(kind));
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DcObject* dc = gdi::LookupAs<DcObject>(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return dc->pen;
    case OBJ_BRUSH:
      return dc->brush;
    case OBJ_FONT:
      return dc->font;
    case OBJ_BITMAP:
      return dc->bitmap;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  Object* o = gdi::Lookup(object, Kind::None);
  // Device contexts are turned away here, since they also hold selections that must be released.
  if (!o || o->kind == Kind::Dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;
  // Deleting what a DC still uses would leave it drawing with a dead object.
  if (o->selections != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  gdi::Unregister(object);
  return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  Object* o = gdi::Lookup(object, Kind::None);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (buffer && size <= 0) return 0;
  // Kinds that do not override Describe, such as regions, answer 0 from the base class.
  return o->Describe(size, buffer);
}

DWORD GetObjectType(HGDIOBJ object) {
  Object* o = gdi::Lookup(object, Kind::None);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->kind) {
    case Kind::Dc:
      // Display and printer contexts both report OBJ_DC.
      return static_cast<DcObject*>(o)->type == gdi::DcType::Memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Bitmap:
      return OBJ_BITMAP;
    case Kind::Pen:
      return OBJ_PEN;
    case Kind::Brush:
      return OBJ_BRUSH;
    case Kind::Region:
      return OBJ_REGION;
    case Kind::Font:
      return OBJ_FONT;
    case Kind::Palette:
      return OBJ_PAL;
    default:
      return 0;
  }
}
