// Device contexts: memory, window and printer DCs over surfaces, their state,
// their capabilities and their clip regions.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdi_internal.h"

namespace gdi {

namespace {

// Keeps the display's capabilities, creates and destroys device contexts, and carries out the
// calls that read or change their state and clipping. A new DC takes its own copy of a set of
// capabilities, is registered to get a handle, and then has its default objects selected; later
// calls look the DcObject up again from that handle. The area open to drawing is cached in the DC:
// a change to its origin, extent, visible region or clip marks the cache dirty, and EffectiveClip
// rebuilds it when next asked. Code that changes one of these fields must therefore call
// InvalidateClip, or drawing goes on with the old area.
DeviceCaps g_display = [] {
  DeviceCaps c;
  c.technology = DT_RASDISPLAY;
  c.width = 800;
  c.height = 600;
  c.bitsPixel = 32;
  c.dpiX = c.dpiY = 96;
  return c;
}();

}  // namespace

// A surface is freed here only if the DC owns it, as a printer DC owns its page. A surface passed
// to CreateDeviceDC stays the caller's and must outlive the DC's use of it.
DcObject::~DcObject() {
  if (ownsSurface && surface) {
    FreeSurface(surface);
    delete surface;
  }
}

DeviceCaps& DisplayCaps() { return g_display; }

// A dpi of zero or less keeps the present resolution. DCs that already exist hold copies of the
// capabilities, so they go on reporting the old values.
void ConfigureDisplay(int width, int height, int dpi) {
  g_display.width = width;
  g_display.height = height;
  if (dpi > 0) g_display.dpiX = g_display.dpiY = dpi;
}

void InvalidateClip(DcObject* dc) { dc->effectiveDirty = true; }

// The result is in DC coordinates and points into the DC itself, so a later rebuild changes what
// it refers to. Null means a region operation failed; having nothing to draw on gives an empty
// region instead.
const Region* EffectiveClip(DcObject* dc) {
  if (!dc->effectiveDirty) return &dc->effective;
  Region& e = dc->effective;
  if (!dc->surface || !dc->surface->bits) {
    e.Clear();
    dc->effectiveDirty = false;
    return &e;
  }
  // The extent, cut to the surface as seen from the DC's origin.
  std::int64_t left = std::max<std::int64_t>(dc->extent.left, -std::int64_t(dc->origin.x));
  std::int64_t top = std::max<std::int64_t>(dc->extent.top, -std::int64_t(dc->origin.y));
  // A surface pixel is the DC coordinate plus the origin: with a width of 800 and origin.x of 100,
  // DC columns -100 to 699 lie on the surface, so right is at most 700. The 64-bit type keeps
  // extreme origins from overflowing.
  std::int64_t right =
      std::min<std::int64_t>(dc->extent.right, std::int64_t(dc->surface->width) - dc->origin.x);
  std::int64_t bottom =
      std::min<std::int64_t>(dc->extent.bottom, std::int64_t(dc->surface->height) - dc->origin.y);
  if (left >= right || top >= bottom) {
    e.Clear();
  } else if (!e.SetRect(left, top, right, bottom)) {
    return nullptr;
  }
  if (dc->hasVisible && !e.Combine(e, dc->visible, RGN_AND)) return nullptr;
  if (dc->hasClip && !e.Combine(e, dc->clip, RGN_AND)) return nullptr;
  // Reached only when every step succeeded. The failing returns above leave the flag set, so a
  // half-built region is not taken for a finished one and the next call starts again.
  dc->effectiveDirty = false;
  return &e;
}

namespace {

DcObject* NewDc(DcType type, const DeviceCaps& caps) {
  DcObject* dc = new (std::nothrow) DcObject;
  if (!dc) return nullptr;
  dc->type = type;
  dc->caps = caps;
  return dc;
}

// Registration comes first because selecting the defaults needs the handle. On failure the result
// is null and the DC is not touched again.
HDC RegisterDc(DcObject* dc) {
  HDC h = static_cast<HDC>(RegisterObject(dc));
  if (h) SelectDefaults(dc, h);
  return h;
}

}  // namespace

HDC CreateDeviceDC(DcType type, Surface* surface, const DeviceCaps& caps) {
  DcObject* dc = NewDc(type, caps);
  if (!dc) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  dc->surface = surface;
  if (surface) dc->extent = RECT{0, 0, surface->width, surface->height};
  return RegisterDc(dc);
}

// The origin is where DC point (0, 0) falls on the surface, while the extent is given in DC
// coordinates. An unknown handle is ignored without setting an error.
void SetDcGeometry(HDC hdc, POINT origin, RECT extent) {
  DcObject* dc = LookupAs<DcObject>(hdc);
  if (!dc) return;
  dc->origin = origin;
  dc->extent = extent;
  InvalidateClip(dc);
}

// Null lifts the restriction altogether, whereas an empty region hides everything.
bool SetDcVisibleRegion(HDC hdc, const Region* visible) {
  DcObject* dc = LookupAs<DcObject>(hdc);
  if (!dc) return false;
  InvalidateClip(dc);
  if (!visible) {
    dc->hasVisible = false;
    dc->visible.Clear();
    return true;
  }
  if (!dc->visible.CopyFrom(*visible)) return false;
  dc->hasVisible = true;
  return true;
}

// Unlike DeleteDC, this also removes display DCs. Selections are released first, while the DC is
// still registered.
void DestroyDeviceDC(HDC hdc) {
  DcObject* dc = LookupAs<DcObject>(hdc);
  if (!dc) return;
  ReleaseSelections(dc);
  Unregister(hdc);
}

HDC CreatePrinterDC(int width, int height, int dpi) {
  Surface* page = new (std::nothrow) Surface;
  if (!page || !AllocateSurface(page, width, height, 24, 4, false)) {
    delete page;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Setting every byte to 0xFF makes each 24-bit pixel white, so the page starts as blank paper.
  // The cast comes before the product so that a large page does not overflow int.
  std::memset(page->bits, 0xFF, static_cast<size_t>(page->stride) * page->height);
  DeviceCaps caps;
  caps.technology = DT_RASPRINTER;
  caps.width = caps.physicalWidth = width;
  caps.height = caps.physicalHeight = height;
  caps.bitsPixel = 24;
  caps.dpiX = caps.dpiY = dpi > 0 ? dpi : 300;
  DcObject* dc = NewDc(DcType::Printer, caps);
  if (!dc) {
    FreeSurface(page);
    delete page;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The page is attached only after registration succeeds. Until then this function alone owns it,
  // so the failure path can free it without the DC's destructor freeing it too.
  HDC h = RegisterDc(dc);
  if (!h) {
    FreeSurface(page);
    delete page;
    return nullptr;
  }
  dc->surface = page;
  dc->ownsSurface = true;
  dc->extent = RECT{0, 0, width, height};
  InvalidateClip(dc);
  return h;
}

// Gives null for an unknown handle or a DC of another type. The DC keeps ownership, so the caller
// must not free the page.
Surface* PrinterPage(HDC hdc) {
  DcObject* dc = LookupAs<DcObject>(hdc);
  return dc && dc->type == DcType::Printer ? dc->surface : nullptr;
}

}  // namespace gdi

using gdi::DcObject;
using gdi::DcType;
using gdi::Region;
using gdi::RegionObject;

namespace {

DcObject* DcOf(HDC hdc) {
  DcObject* dc = gdi::LookupAs<DcObject>(hdc);
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

}  // namespace

// Only the capabilities come from the given DC, or from the display when the handle is null;
// colours, modes and clip are not copied.
HDC CreateCompatibleDC(HDC hdc) {
  const gdi::DeviceCaps* caps = &gdi::DisplayCaps();
  if (hdc) {
    DcObject* like = DcOf(hdc);
    if (!like) return nullptr;
    caps = &like->caps;
  }
  DcObject* dc = new (std::nothrow) DcObject;
  if (!dc) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  dc->type = DcType::Memory;
  dc->caps = *caps;
  HDC h = static_cast<HDC>(gdi::RegisterObject(dc));
  if (h) gdi::SelectDefaults(dc, h);
  return h;
}

BOOL DeleteDC(HDC hdc) {
  DcObject* dc = DcOf(hdc);
  if (!dc) return FALSE;
  // Display DCs are refused here and go through DestroyDeviceDC.
  if (dc->type == DcType::Display) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  gdi::ReleaseSelections(dc);
  gdi::Unregister(hdc);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  DcObject* dc = DcOf(hdc);
  if (!dc) return 0;
  const gdi::DeviceCaps& c = dc->caps;
  switch (index) {
    case DRIVERVERSION:
      return 0x0100;
    case TECHNOLOGY:
      return c.technology;
    case HORZSIZE:
      // Millimetres are pixels * 25.4 / dpi, scaled by ten to stay in integers and rounded down:
      // 800 pixels at 96 dpi give 203200 / 960 = 211.
      return c.dpiX > 0 ? static_cast<int>(std::int64_t(c.width) * 254 / (10 * c.dpiX)) : 0;
    case VERTSIZE:
      return c.dpiY > 0 ? static_cast<int>(std::int64_t(c.height) * 254 / (10 * c.dpiY)) : 0;
    case HORZRES:
      return c.width;
    case VERTRES:
      return c.height;
    case BITSPIXEL:
      return c.bitsPixel;
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
      // At 8 bits this is 256; deeper formats report -1.
      return c.bitsPixel <= 8 ? 1 << c.bitsPixel : -1;
    case NUMFONTS:
    case CURVECAPS:
    case LINECAPS:
    case POLYGONALCAPS:
    case TEXTCAPS:
    case SIZEPALETTE:
    case NUMRESERVED:
      return 0;
    case CLIPCAPS:
      return CP_RECTANGLE | CP_REGION;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
      return c.dpiX;
    case LOGPIXELSY:
      return c.dpiY;
    case COLORRES:
      return 24;
    case PHYSICALWIDTH:
      return c.technology == DT_RASPRINTER ? c.physicalWidth : 0;
    case PHYSICALHEIGHT:
      return c.technology == DT_RASPRINTER ? c.physicalHeight : 0;
    case PHYSICALOFFSETX:
      return c.technology == DT_RASPRINTER ? c.offsetX : 0;
    case PHYSICALOFFSETY:
      return c.technology == DT_RASPRINTER ? c.offsetY : 0;
  }
  return 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DcObject* dc = DcOf(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->textColor;
  // Dropping the top byte keeps a stored colour from equalling CLR_INVALID, which callers read as
  // failure.
  dc->textColor = color & 0x00FFFFFF;
  return old;
}

COLORREF GetTextColor(HDC hdc) {
  DcObject* dc = DcOf(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DcObject* dc = DcOf(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->bkColor;
  dc->bkColor = color & 0x00FFFFFF;
  return old;
}

COLORREF GetBkColor(HDC hdc) {
  DcObject* dc = DcOf(hdc);
  return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
  DcObject* dc = DcOf(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

int GetBkMode(HDC hdc) {
  DcObject* dc = DcOf(hdc);
  return dc ? dc->bkMode : 0;
}

int SetROP2(HDC hdc, int mode) {
  DcObject* dc = DcOf(hdc);
  // Valid modes start at 1, so 0 can only mean failure and the old mode stays in force.
  if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
  int old = dc->rop2;
  dc->rop2 = mode;
  return old;
}

int GetROP2(HDC hdc) {
  DcObject* dc = DcOf(hdc);
  return dc ? dc->rop2 : 0;
}

int SetStretchBltMode(HDC hdc, int mode) {
  DcObject* dc = DcOf(hdc);
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

int GetStretchBltMode(HDC hdc) {
  DcObject* dc = DcOf(hdc);
  return dc ? dc->stretchMode : 0;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  DcObject* dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->position;
  dc->position = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT position) {
  DcObject* dc = DcOf(hdc);
  if (!dc || !position) return FALSE;
  *position = dc->position;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Clipping

namespace {

// The kind of what can now be drawn on, or ERROR when memory ran out.
int EffectiveKind(DcObject* dc) {
  const Region* e = gdi::EffectiveClip(dc);
  return e ? e->Kind() : ERROR;
}

// The DC's whole drawing area, the starting point of a clip made by
// subtraction when there is no clip yet.
bool WholeArea(DcObject* dc, Region* out) {
  // The extent is not cut to the surface here; EffectiveClip does that on each rebuild.
  return out->SetRect(dc->extent.left, dc->extent.top, dc->extent.right, dc->extent.bottom);
}

}  // namespace

// The returned kind describes the effective area, not the clip just set: a plain rectangle lying
// outside the surface still reports an empty region.
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
  DcObject* dc = DcOf(hdc);
  if (!dc) return ERROR;
  if (!region) {
    // A null region means removing the clip, which makes sense only for a copy; the other modes
    // need an operand.
    if (mode != RGN_COPY) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
    }
    dc->hasClip = false;
    dc->clip.Clear();
    gdi::InvalidateClip(dc);
    return EffectiveKind(dc);
  }
  RegionObject* r = gdi::LookupAs<RegionObject>(region);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  if (mode < RGN_AND || mode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  Region next;
  bool ok;
  if (mode == RGN_COPY) {
    ok = next.CopyFrom(r->region);
  } else {
    Region base;
    // Without a clip nothing is excluded yet, so the combination starts from the whole extent.
    // Subtracting a region then leaves the rest of the DC drawable.
    ok = dc->hasClip ? base.CopyFrom(dc->clip) : WholeArea(dc, &base);
    ok = ok && next.Combine(base, r->region, mode);
  }
  if (!ok) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return ERROR;
  }
  // The new clip is built aside and swapped in only once complete, so running out of memory leaves
  // the old clip in place.
  dc->clip.Swap(next);
  dc->hasClip = true;
  gdi::InvalidateClip(dc);
  return EffectiveKind(dc);
}

int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

// Returns 1 with the clip copied into the region, 0 with the region untouched when no clip is set,
// and -1 on failure. The visible region and surface bounds play no part in the result.
int GetClipRgn(HDC hdc, HRGN region) {
  DcObject* dc = DcOf(hdc);
  RegionObject* r = gdi::LookupAs<RegionObject>(region);
  if (!dc || !r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  if (!dc->hasClip) return 0;
  if (!r->region.CopyFrom(dc->clip)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  return 1;
}

namespace {

int CombineClipWithRect(HDC hdc, int left, int top, int right, int bottom, int mode) {
  DcObject* dc = DcOf(hdc);
  if (!dc) return ERROR;
  Region rect;
  Region next;
  bool ok = rect.SetRect(left, top, right, bottom);
  if (ok) {
    if (dc->hasClip) {
      ok = next.Combine(dc->clip, rect, mode);
    } else if (mode == RGN_AND) {
      // Intersecting with no clip is just the rectangle, kept uncut even where it passes the
      // extent.
      ok = next.CopyFrom(rect);
    } else {
      Region base;
      ok = WholeArea(dc, &base) && next.Combine(base, rect, mode);
    }
  }
  if (!ok) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return ERROR;
  }
  dc->clip.Swap(next);
  dc->hasClip = true;
  gdi::InvalidateClip(dc);
  return EffectiveKind(dc);
}

}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return CombineClipWithRect(hdc, left, top, right, bottom, RGN_AND);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return CombineClipWithRect(hdc, left, top, right, bottom, RGN_DIFF);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DcObject* dc = DcOf(hdc);
  if (!dc) return ERROR;
  // With no clip there is nothing to move, and the call only reports the current kind.
  if (dc->hasClip) {
    if (!dc->clip.Offset(dx, dy)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
    }
    gdi::InvalidateClip(dc);
  }
  return EffectiveKind(dc);
}

int GetClipBox(HDC hdc, LPRECT box) {
  DcObject* dc = DcOf(hdc);
  if (!dc || !box) return ERROR;
  const Region* e = gdi::EffectiveClip(dc);
  if (!e) return ERROR;
  *box = e->Box();
  return e->Kind();
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DcObject* dc = DcOf(hdc);
  if (!dc) return FALSE;
  const Region* e = gdi::EffectiveClip(dc);
  return e && e->Contains(x, y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
  DcObject* dc = DcOf(hdc);
  if (!dc || !rect) return FALSE;
  const Region* e = gdi::EffectiveClip(dc);
  RECT n = *rect;
  // Edges given in reverse are put in order on a copy, so (50, 50, 10, 10) is tested as (10, 10,
  // 50, 50) and the caller's rectangle is unchanged.
  if (n.left > n.right) std::swap(n.left, n.right);
  if (n.top > n.bottom) std::swap(n.top, n.bottom);
  return e && e->Intersects(n) ? TRUE : FALSE;
}
