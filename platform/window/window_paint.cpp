// Invalidation, painting, device contexts of windows, scrolling and the
// composition of the screen from the windows' own pixel surfaces.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/window/window_internal.h"

namespace winsys {

namespace {

// Besides creating the DC on the window's own surface, this records it in w->dcs. RefreshDcs and
// ReleaseDC find it through that list.
HDC NewWindowDc(Window* w) {
  HDC dc = gdi::CreateDeviceDC(gdi::DcType::Display, &w->surface, gdi::DisplayCaps());
  if (!dc) return nullptr;
  w->dcs.push_back(dc);
  RECT c = ClientRectInWindow(w);
  // The origin is where the client area starts inside the window surface, so drawing uses client
  // coordinates. A client rectangle of {3, 22, 203, 122} gives origin (3, 22) and an extent of 200
  // by 100.
  gdi::SetDcGeometry(dc, POINT{c.left, c.top}, RECT{0, 0, c.right - c.left, c.bottom - c.top});
  return dc;
}

// The region is in client coordinates and is cut to the client area first. If nothing remains, the
// erase flag and the handed-out mark stay as they were.
void InvalidateRegion(Window* w, const gdi::Region& r, bool erase) {
  gdi::Region client;
  client.SetRect(0, 0, ClientWidth(w), ClientHeight(w));
  gdi::Region add;
  add.Combine(r, client, RGN_AND);
  if (add.IsEmpty()) return;
  w->update.Combine(w->update, add, RGN_OR);
  // The flag is only ever raised here, so a later call without erase does not cancel an erase
  // already asked for.
  if (erase) w->erase = true;
  // New damage makes the window eligible again in FindWindowToPaint, even if an earlier WM_PAINT
  // was ignored.
  w->paintHandedOut = false;
}

// Destroys the DC only if this list holds it, so a handle that was already released or belongs
// elsewhere just gives false.
bool ReleaseFrom(std::vector<HDC>& list, HDC dc) {
  auto it = std::find(list.begin(), list.end(), dc);
  if (it == list.end()) return false;
  list.erase(it);
  gdi::DestroyDeviceDC(dc);
  return true;
}

// Visits a parent before its children and iterates the live list, so fn must not add or remove
// windows.
void ForEachWindow(Window* w, void (*fn)(Window*)) {
  fn(w);
  for (Window* c : w->children) ForEachWindow(c, fn);
}

// Copies a window and then its subtree onto the screen. A hidden or destroyed window returns at
// once, which also leaves out its children.
void Blit(Window* w, RECT clip) {
  if (!(w->style & WS_VISIBLE) || w->destroyed) return;
  POINT o = WindowScreenOrigin(w);
  // Only what the surface holds is read, whatever the rectangle says.
  const int width = std::min(w->Width(), w->surface.width);
  const int height = std::min(w->Height(), w->surface.height);
  // The overlap of clip and window, in screen coordinates. With a clip of 0 to 240, a window at x
  // 200 that is 100 wide gives 200 to 240, read from surface column 0.
  RECT r = {std::max(clip.left, o.x), std::max(clip.top, o.y),
            std::min(clip.right, o.x + width), std::min(clip.bottom, o.y + height)};
  // A window without pixels or overlap skips only its own copy; its children are still considered
  // below.
  if (w->surface.bits && r.left < r.right && r.top < r.bottom) {
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(g->screen.Row(y) + r.left * 4, w->surface.Row(y - o.y) + (r.left - o.x) * 4,
                  static_cast<std::size_t>(r.right - r.left) * 4);
  }
  // Children are clipped to their parent's client area.
  POINT co = ClientScreenOrigin(w);
  // The narrowed rectangle is passed down, so a grandchild is cut by the client areas of both its
  // ancestors.
  RECT cc = {std::max(clip.left, co.x), std::max(clip.top, co.y),
             std::min(clip.right, co.x + ClientWidth(w)),
             std::min(clip.bottom, co.y + ClientHeight(w))};
  if (cc.left >= cc.right || cc.top >= cc.bottom) return;
  // Painting runs from the end of the list to the front, so the first child ends up on top of its
  // siblings.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) Blit(*it, cc);
}

}  // namespace

// Climbs the owner chain from the active window and stops at one being destroyed. If no caption is
// found, the main window's title is used.
std::u16string TaskBarText() {
  if (!g) return std::u16string();
  // The active window's caption, or its owner's when it has none of its own.
  for (Window* w = Find(g->active); w && !w->destroying; w = w->owner)
    if (!w->text.empty()) return w->text;
  return winhost::MainWindowTitle();
}

// The bar fills the strip above the work area, so a work area starting at row 0 means no bar.
void PaintTaskBar() {
  const RECT& wa = g->config.workArea;
  if (wa.top <= 0) return;
  const int w = g->screen.width, h = std::min<int>(wa.top, g->screen.height);
  const std::uint32_t bar = gdi::ColorToPixel(g->screen, GetSysColor(COLOR_ACTIVECAPTION));
  const std::uint32_t line = gdi::ColorToPixel(g->screen, GetSysColor(COLOR_WINDOWFRAME));
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(g->screen.Row(y));
    // The last row is the dividing line. With a height of 26, rows 0 to 24 get the bar colour and
    // row 25 the line colour.
    std::fill(row, row + w, y == h - 1 ? line : bar);
  }
  DrawTextLine(&g->screen, RECT{0, 0, w, g->screen.height}, RECT{0, 0, w, h - 1}, TaskBarFont(),
               TaskBarText(), GetSysColor(COLOR_CAPTIONTEXT));
}

// The rectangle is in client coordinates; null stands for the whole client area.
void InvalidateWindow(Window* w, const RECT* clientRect, bool erase) {
  gdi::Region r;
  if (clientRect) {
    r.SetRect(clientRect->left, clientRect->top, clientRect->right, clientRect->bottom);
  } else {
    r.SetRect(0, 0, ClientWidth(w), ClientHeight(w));
  }
  InvalidateRegion(w, r, erase);
}

// A DC keeps the geometry it was given, so those already handed out must be updated when the
// client rectangle moves or changes size.
void RefreshDcs(Window* w) {
  RECT c = ClientRectInWindow(w);
  for (HDC dc : w->dcs)
    gdi::SetDcGeometry(dc, POINT{c.left, c.top}, RECT{0, 0, c.right - c.left, c.bottom - c.top});
}

// Searches depth first and tests a parent before its children, so the parent is offered its paint
// first. A hidden window ends the search of its branch.
Window* FindWindowToPaint(Window* w, HWND filter) {
  if (!(w->style & WS_VISIBLE) || w->destroying) return nullptr;
  if (!w->update.IsEmpty() && !w->paintHandedOut) {
    Window* f = Find(filter);
    // A window that fails the filter is not returned, but its children are still searched, since
    // the filter window may lie below it.
    if (!filter || (f && IsDescendant(f, w))) return w;
  }
  for (Window* c : w->children)
    if (Window* found = FindWindowToPaint(c, filter)) return found;
  return nullptr;
}

void SyncHostTitle() {
  if (!g || !g->backend) return;
  std::u16string title = winhost::MainWindowTitle();
  // hostTitleTold tells "nothing sent yet" apart from "an empty title was sent"; comparing the
  // strings alone could not.
  if (g->hostTitleTold && title == g->hostTitle) return;
  g->hostTitle = title;
  g->hostTitleTold = true;
  g->backend->SetHostTitle(title);
}

void RestoreHandedOutPaints() {
  for (Window* t : g->topLevels) ForEachWindow(t, [](Window* w) { w->paintHandedOut = false; });
}

}  // namespace winsys

using namespace winsys;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!g) return FALSE;
  // Without a handle, the whole client area of each window not being destroyed is invalidated,
  // children included, and rect is ignored.
  if (!hwnd) {
    for (auto& w : g->windows)
      if (!w->destroying) InvalidateWindow(w.get(), nullptr, erase != 0);
    return TRUE;
  }
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  InvalidateWindow(w, rect, erase != 0);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    w->update.Clear();
    w->erase = false;
    return TRUE;
  }
  gdi::Region r;
  r.SetRect(rect->left, rect->top, rect->right, rect->bottom);
  w->update.Combine(w->update, r, RGN_DIFF);
  // A pending erase survives while some of the update region is left, because that rest still
  // needs its background.
  if (w->update.IsEmpty()) w->erase = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  // The box is the bounding rectangle in client coordinates. Reading it leaves the region pending.
  if (rect) *rect = w->update.IsEmpty() ? RECT{0, 0, 0, 0} : w->update.Box();
  return w->update.IsEmpty() ? FALSE : TRUE;
}

// Sends WM_PAINT directly, ahead of anything queued, then does the same for the children. Hidden
// windows and empty regions get no message.
BOOL UpdateWindow(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  FreeGraveyard();
  if (IsVisibleOnScreen(w) && !w->update.IsEmpty()) {
    Send(w, WM_PAINT, 0, 0);
    if (w->destroyed) return TRUE;
    // A paint the window swallowed is not offered again until something else
    // happens, so a loop cannot spin on it.
    if (!w->update.IsEmpty()) w->paintHandedOut = true;
  }
  // Paint handlers may create or destroy windows, so handles are copied first and looked up again
  // before use.
  std::vector<HWND> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (HWND k : kids)
    if (Find(k)) UpdateWindow(k);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* w = Get(hwnd);
  if (!w || !paint) return nullptr;
  gdi::Region region;
  // The region is taken over and cleared before WM_ERASEBKGND is sent. Whatever the handler
  // invalidates therefore stays pending for the next paint.
  region.CopyFrom(w->update);
  w->update.Clear();
  w->paintHandedOut = false;
  bool erase = w->erase;
  w->erase = false;
  HDC dc = NewWindowDc(w);
  if (!dc) return nullptr;
  // Drawing is limited to the part that was invalid when painting began.
  gdi::SetDcVisibleRegion(dc, &region);
  std::memset(paint, 0, sizeof(*paint));
  paint->hdc = dc;
  paint->rcPaint = region.IsEmpty() ? RECT{0, 0, 0, 0} : region.Box();
  if (erase) {
    LRESULT erased = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (w->destroyed) return nullptr;
    // A zero answer means the background was not erased, and fErase then tells the caller to do
    // it.
    paint->fErase = erased ? FALSE : TRUE;
  }
  return dc;
}

// Only the DC is given back here; BeginPaint has already emptied the update region.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (!g) {
    SetLastError(ERROR_NOT_READY);
    return nullptr;
  }
  if (!hwnd) {
    // A screen DC draws on the composed surface, which ComposeScreen refills from the desktop
    // colour up on its next run.
    HDC dc = gdi::CreateDeviceDC(gdi::DcType::Display, &g->screen, gdi::DisplayCaps());
    if (dc) g->screenDcs.push_back(dc);
    return dc;
  }
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  return NewWindowDc(w);
}

// Looks in the named window's list, then the screen's, then those of the other windows. A DC
// released with the wrong handle is still found.
int ReleaseDC(HWND hwnd, HDC dc) {
  if (!g || !dc) return 0;
  if (Window* w = Find(hwnd))
    if (ReleaseFrom(w->dcs, dc)) return 1;
  if (ReleaseFrom(g->screenDcs, dc)) return 1;
  for (auto& w : g->windows)
    if (ReleaseFrom(w->dcs, dc)) return 1;
  return 0;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   LPRECT updateRect, UINT flags) {
  Window* w = Get(hwnd);
  if (!w) return ERROR;
  int cw = ClientWidth(w), ch = ClientHeight(w);
  // s is the area that scrolls, a the part of it that may change, d where moved pixels land, and
  // uncovered what remains of a. For a 100 by 100 client area with dy -10 and no rectangles, d is
  // rows 0 to 89 and uncovered is rows 90 to 99.
  gdi::Region client, s, a, d, uncovered, tmp;
  client.SetRect(0, 0, cw, ch);
  if (scroll) {
    tmp.SetRect(scroll->left, scroll->top, scroll->right, scroll->bottom);
    s.Combine(tmp, client, RGN_AND);
  } else {
    s.CopyFrom(client);
  }
  if (clip) {
    tmp.SetRect(clip->left, clip->top, clip->right, clip->bottom);
    a.Combine(tmp, s, RGN_AND);
  } else {
    a.CopyFrom(s);
  }
  // Pixels land where the moved scroll area meets the area that may change.
  d.CopyFrom(s);
  d.Offset(dx, dy);
  d.Combine(d, a, RGN_AND);
  uncovered.Combine(a, d, RGN_DIFF);

  if ((dx || dy) && w->surface.bits && !d.IsEmpty()) {
    RECT c = ClientRectInWindow(w);
    // Source and destination overlap within one surface, so the client pixels are copied out
    // first; otherwise a row could be overwritten before it is read.
    std::vector<std::uint32_t> copy(static_cast<std::size_t>(cw) * ch);
    for (int y = 0; y < ch; ++y)
      std::memcpy(&copy[static_cast<std::size_t>(y) * cw], w->surface.Row(y + c.top) + c.left * 4,
                  static_cast<std::size_t>(cw) * 4);
    for (int i = 0; i < d.Count(); ++i) {
      const RECT& r = d.Rects()[i];
      // Each destination pixel comes from (x - dx, y - dy). With dy -10, row 0 is filled from row
      // 10 of the copy.
      for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(w->surface.Row(y + c.top) + (r.left + c.left) * 4,
                    &copy[static_cast<std::size_t>(y - dy) * cw + (r.left - dx)],
                    static_cast<std::size_t>(r.right - r.left) * 4);
    }
  }
  // The pending update region travels with the pixels it describes.
  if (!w->update.IsEmpty() && (dx || dy)) {
    gdi::Region moved;
    // Damage at rows 40 to 49 scrolled by -10 is pending at rows 30 to 39 afterwards. Damage
    // outside a stays where it was, and what would land outside a is dropped.
    moved.Combine(w->update, s, RGN_AND);
    moved.Offset(dx, dy);
    moved.Combine(moved, a, RGN_AND);
    w->update.Combine(w->update, a, RGN_DIFF);
    w->update.Combine(w->update, moved, RGN_OR);
  }
  if (flags & SW_SCROLLCHILDREN) {
    // Handles are gathered before anything moves, because PlaceWindow can run window code that
    // changes the child list.
    std::vector<HWND> kids;
    for (Window* k : w->children) {
      RECT kr = k->rect;
      // Without a scroll rectangle the children all move, even those outside the client area; with
      // one, only those touching it.
      if (!scroll || s.Intersects(kr)) kids.push_back(k->handle);
    }
    for (HWND k : kids)
      if (Window* kw = Find(k))
        PlaceWindow(kw, nullptr, kw->rect.left + dx, kw->rect.top + dy, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Moving the children may have destroyed this window, so the old pointer cannot be used
    // further.
    w = Find(hwnd);
    if (!w) return ERROR;
  }
  if (flags & SW_INVALIDATE) InvalidateRegion(w, uncovered, (flags & SW_ERASE) != 0);
  if (update) {
    auto* ro = gdi::LookupAs<gdi::RegionObject>(update);
    // The caller's region object receives the uncovered area; a handle that does not resolve to a
    // region is passed over.
    if (ro) ro->region.CopyFrom(uncovered);
  }
  if (updateRect) *updateRect = uncovered.IsEmpty() ? RECT{0, 0, 0, 0} : uncovered.Box();
  return uncovered.Kind();
}

// ---------------------------------------------------------------------------
// The composed screen

namespace winhost {

// Rebuilds the whole picture back to front: desktop colour, top-level windows from last to first,
// then the task bar over them. The returned pointer is the screen surface itself, so the caller
// must not free it, and the next call overwrites it.
const std::uint32_t* ComposeScreen(int* width, int* height) {
  if (!g || !g->screen.bits) return nullptr;
  std::uint32_t desk = gdi::ColorToPixel(g->screen, GetSysColor(COLOR_DESKTOP));
  for (int y = 0; y < g->screen.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(g->screen.Row(y));
    std::fill(row, row + g->screen.width, desk);
  }
  RECT all = {0, 0, g->screen.width, g->screen.height};
  for (auto it = g->topLevels.rbegin(); it != g->topLevels.rend(); ++it) Blit(*it, all);
  PaintTaskBar();
  if (width) *width = g->screen.width;
  if (height) *height = g->screen.height;
  return reinterpret_cast<const std::uint32_t*>(g->screen.bits);
}

std::u16string MainWindowTitle() {
  if (!g) return std::u16string();
  // Windows are kept in the order they were made.
  for (const auto& w : g->windows)
    if (!w->parent && !w->owner && !w->destroying) return w->text;
  return std::u16string();
}

void PresentScreen() {
  if (!g) return;
  SyncHostTitle();
  int w = 0, h = 0;
  // Without screen pixels the title has still been passed on, but no frame is presented.
  const std::uint32_t* px = ComposeScreen(&w, &h);
  if (px && g) g->backend->Present(px, w, h, w);
}

}  // namespace winhost
