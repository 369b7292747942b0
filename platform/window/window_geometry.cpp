// Geometry, z-order, showing and hiding, and the non-client frame the window
// system draws itself.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/win_font.h"
#include "platform/window/window_internal.h"

namespace winsys {

namespace {

bool IsTopmost(Window* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; }

// Follows the whole owner chain, so an owner's owner counts too; a window is not taken as its own
// owner.
bool OwnedBy(Window* w, Window* owner) {
  for (Window* o = w->owner; o; o = o->owner)
    if (o == owner) return true;
  return false;
}

// Shifts the rectangle without resizing it. Left and top are corrected last, so one too large for
// the area keeps its top left corner in view. In an area from 0 to 240, 200..300 moves to
// 140..240, while 100..400 first gets dx -160, then -100, and ends at 0..300.
void ClampIntoWorkArea(RECT* r) {
  const RECT& wa = g->config.workArea;
  int dx = 0, dy = 0;
  if (r->right > wa.right) dx = wa.right - r->right;
  if (r->left + dx < wa.left) dx = wa.left - r->left;
  if (r->bottom > wa.bottom) dy = wa.bottom - r->bottom;
  if (r->top + dy < wa.top) dy = wa.top - r->top;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

// Sibling lists run from front to back, index 0 being the topmost window. w is taken out first, so
// that each branch puts back exactly one entry.
void Reorder(Window* w, HWND insertAfter) {
  auto& sib = SiblingsOf(w);
  sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  if (insertAfter == HWND_TOPMOST) {
    if (!w->parent) w->exStyle |= WS_EX_TOPMOST;
    sib.insert(sib.begin(), w);
  } else if (insertAfter == HWND_NOTOPMOST) {
    w->exStyle &= ~WS_EX_TOPMOST;
    // The front of the whole list is only provisional: NormalizeTopLevelOrder below moves w behind
    // the windows that are still topmost.
    sib.insert(sib.begin(), w);
  } else if (insertAfter == HWND_TOP) {
    sib.insert(sib.begin(), w);
  } else if (insertAfter == HWND_BOTTOM) {
    sib.push_back(w);
  } else {
    Window* after = Find(insertAfter);
    auto it = std::find(sib.begin(), sib.end(), after);
    if (it == sib.end()) {
      // A window that is not a sibling gives no position to follow, so w goes to the front.
      sib.insert(sib.begin(), w);
    } else {
      sib.insert(it + 1, w);
    }
  }
  // Children have neither a topmost band nor owners to respect; only the top-level list is put in
  // order again.
  if (!w->parent) NormalizeTopLevelOrder();
}

// A tiny picture font for the caption's OK button: 5 x 7 cells.
constexpr std::uint8_t kGlyphO[7] = {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
constexpr std::uint8_t kGlyphK[7] = {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11};

// The bounds check lets the frame and button code compute positions outside a very small window
// without writing past its surface.
void Put(Window* w, int x, int y, std::uint32_t pixel) {
  if (x >= 0 && y >= 0 && x < w->surface.width && y < w->surface.height)
    gdi::WritePixel(w->surface, x, y, pixel);
}

// Right and bottom are exclusive, and an empty or reversed box draws nothing.
void FillBox(Window* w, int left, int top, int right, int bottom, std::uint32_t pixel) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) Put(w, x, y, pixel);
}

// The caption's title: the window text in the caption font.
void DrawCaptionText(Window* w, const RECT& bar, COLORREF ink) {
  DrawTextLine(&w->surface, RECT{0, 0, w->Width(), w->Height()}, bar, CaptionFont(), w->text, ink);
}

}  // namespace

// Draws one line centred vertically in bar, through a device context made for this call alone. A
// bar no wider than its two margins gets nothing, not even the dots.
void DrawTextLine(gdi::Surface* surface, const RECT& area, const RECT& bar, HFONT font,
                  const std::u16string& line, COLORREF ink) {
  if (!font || line.empty() || bar.right - bar.left <= 2 * kCaptionTextMargin) return;
  HDC dc = gdi::CreateDeviceDC(gdi::DcType::Display, surface, gdi::DisplayCaps());
  if (!dc) return;
  gdi::SetDcGeometry(dc, POINT{area.left, area.top}, RECT{0, 0, area.right - area.left, area.bottom - area.top});
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, ink);
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  const int room = bar.right - bar.left - 2 * kCaptionTextMargin;
  std::u16string text = line;
  int fit = 0;
  SIZE size = {};
  const int n = static_cast<int>(text.size());
  // First measure against the full room: fit receives how many UTF-16 units go in, and only a
  // shortfall brings in the dots.
  GetTextExtentExPointW(dc, text.c_str(), n, room, &fit, nullptr, &size);
  if (fit < n) {
    // Cut so that the text and the dots fit together.
    SIZE dots = {};
    GetTextExtentPoint32W(dc, u"...", 3, &dots);
    // Measured again with the dots' width taken off. If the dots alone exceed the room, the limit
    // is 0, no text is kept and the clipping to bar cuts the dots.
    GetTextExtentExPointW(dc, text.c_str(), n, std::max(0, room - dots.cx), &fit, nullptr, &size);
    text.resize(static_cast<std::size_t>(fit));
    // Half of a surrogate pair is not shown.
    if (!text.empty() && (text.back() & 0xFC00) == 0xD800) text.pop_back();
    text += u"...";
  }
  // Half of the spare height goes above the text: a bar 20 high and a font 14 high give an offset
  // of 3.
  const int y = bar.top + (bar.bottom - bar.top - tm.tmHeight) / 2;
  ExtTextOutW(dc, bar.left + kCaptionTextMargin, y, ETO_CLIPPED, &bar, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
  // The font is the caller's and outlives this context, so it is selected out before the context
  // goes.
  SelectObject(dc, old);
  gdi::DestroyDeviceDC(dc);
}

// Created on first use and kept in g; callers share the handle and must not delete it. CaptionFont
// works the same way.
HFONT TaskBarFont() {
  if (!g) return nullptr;
  if (!g->taskBarFont) {
    LOGFONTW lf = {};
    // A negative height asks for the character height in pixels, without the internal leading.
    lf.lfHeight = -kTaskBarFontPixels;
    lf.lfWeight = FW_NORMAL;
    const char16_t face[] = u"Tahoma";
    // The array's end includes the terminating zero, so the face name is copied complete.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    g->taskBarFont = CreateFontIndirectW(&lf);
  }
  return g->taskBarFont;
}

HFONT CaptionFont() {
  if (!g) return nullptr;
  if (!g->captionFont) {
    LOGFONTW lf = {};
    lf.lfHeight = -kCaptionFontPixels;
    lf.lfWeight = FW_BOLD;
    const char16_t face[] = u"Tahoma";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    g->captionFont = CreateFontIndirectW(&lf);
  }
  return g->captionFont;
}

// True when raising w would not change the order of the top-level windows.
bool IsAtTop(Window* w) {
  for (Window* t : g->topLevels) {
    if (t == w) return true;
    // These may stand above w however often it is raised: windows it owns, and topmost ones when w
    // is not topmost. Any other window found before w means that raising would change something.
    if (OwnedBy(t, w) || (IsTopmost(t) && !IsTopmost(w))) continue;
    return false;
  }
  return true;
}

RECT NonClientInsets(DWORD style, DWORD exStyle) {
  RECT r = {0, 0, 0, 0};
  int border = (style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
  r.left = r.right = r.bottom = r.top = border;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, hence the comparison with the whole mask:
  // either bit alone gives just the one-pixel border. A child gets no caption whatever its style.
  if (!(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION) r.top += kCaptionHeight;
  return r;
}

RECT ClientRectInWindow(Window* w) {
  RECT in = NonClientInsets(w->style, w->exStyle);
  RECT c = {in.left, in.top, w->Width() - in.right, w->Height() - in.bottom};
  // A window smaller than its frame has an empty client area, not one of negative size.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

int ClientWidth(Window* w) {
  RECT c = ClientRectInWindow(w);
  return c.right - c.left;
}

int ClientHeight(Window* w) {
  RECT c = ClientRectInWindow(w);
  return c.bottom - c.top;
}

// This and ClientScreenOrigin call each other up the parent chain until a top-level window, whose
// rect is already in screen coordinates. A child's rect counts from its parent's client area: with
// the parent at (10, 20), a border of 1 and no caption, a child at (5, 5) lands at (16, 26).
POINT WindowScreenOrigin(Window* w) {
  if (!w->parent) return POINT{w->rect.left, w->rect.top};
  POINT p = ClientScreenOrigin(w->parent);
  return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

POINT ClientScreenOrigin(Window* w) {
  POINT p = WindowScreenOrigin(w);
  RECT c = ClientRectInWindow(w);
  return POINT{p.x + c.left, p.y + c.top};
}

// Returns the live list itself, so changes made through the reference change the z-order.
std::vector<Window*>& SiblingsOf(Window* w) {
  return w->parent ? w->parent->children : g->topLevels;
}

// Restores two rules: topmost windows come before the rest, and within each of these bands an
// owned window comes before its owner.
void NormalizeTopLevelOrder() {
  auto& v = g->topLevels;
  // Stable, so that windows keep their relative order within each band.
  std::stable_partition(v.begin(), v.end(), [](Window* w) { return IsTopmost(w); });
  // Owned windows stay above their owners.
  for (std::size_t guard = 0; guard < v.size() * v.size() + 1; ++guard) {
    // One window is moved per pass and the scan starts again, since the indices have shifted. [A,
    // B] with A owning B finds i = 1, j = 0 and becomes [B, A]. The guard bounds the passes should
    // the owners form a loop.
    bool changed = false;
    for (std::size_t i = 0; i < v.size() && !changed; ++i) {
      Window* t = v[i];
      if (!t->owner) continue;
      auto j = static_cast<std::size_t>(std::find(v.begin(), v.end(), t->owner) - v.begin());
      // An owner in the other band is left alone, as moving past it would undo the partition. An
      // owner missing from the list gives j equal to the size, so nothing moves.
      if (j < i && IsTopmost(t) == IsTopmost(t->owner)) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(j), t);
        changed = true;
      }
    }
    if (!changed) break;
  }
}

// On failure the window's surface is left as it was.
bool ResizeSurface(Window* w, int width, int height) {
  // The new surface is complete before the old one is freed. A zero width or height skips the
  // allocation and succeeds with a surface that has no pixels.
  gdi::Surface fresh;
  if (width > 0 && height > 0) {
    if (!gdi::AllocateSurface(&fresh, width, height, 32, 4, false)) return false;
    std::uint32_t white = gdi::ColorToPixel(fresh, GetSysColor(COLOR_WINDOW));
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(fresh.Row(y));
      std::fill(row, row + width, white);
    }
    if (w->surface.bits) {
      // Only the part common to both sizes is carried over, at 4 bytes a pixel; the rest keeps the
      // fill colour.
      int cw = std::min(width, w->surface.width), ch = std::min(height, w->surface.height);
      for (int y = 0; y < ch; ++y)
        std::memcpy(fresh.Row(y), w->surface.Row(y), static_cast<std::size_t>(cw) * 4);
    }
  }
  gdi::FreeSurface(&w->surface);
  w->surface = fresh;
  // The surface now owns the pixels; the temporary must not free them.
  fresh.bits = nullptr;
  fresh.ownsBits = false;
  // Must follow the swap, as the old pixels are already freed.
  RefreshDcs(w);
  return true;
}

// Returns 1 for the close box, 2 for the OK box and 0 for neither. The boxes are placed from the
// right edge just as PaintNonClient draws them, so the two must change together.
int CaptionButtonAt(Window* w, POINT screen) {
  if (w->parent || (w->style & WS_CAPTION) != WS_CAPTION) return 0;
  POINT o = WindowScreenOrigin(w);
  int x = screen.x - o.x, y = screen.y - o.y;
  RECT in = NonClientInsets(w->style, w->exStyle);
  // The border is equally thick on all sides, so in.left also serves as the height of the top
  // border.
  if (y < in.left || y >= in.top) return 0;
  int right = w->Width() - in.right;
  if (w->style & WS_SYSMENU) {
    if (x >= right - kCaptionHeight && x < right) return 1;
    // The OK box sits left of the close box if there is one, else at the right edge.
    right -= kCaptionHeight;
  }
  if ((w->exStyle & WS_EX_CAPTIONOKBTN) && x >= right - kCaptionHeight && x < right) return 2;
  return 0;
}

void PaintNonClient(Window* w) {
  if (!w->surface.bits) return;
  RECT in = NonClientInsets(w->style, w->exStyle);
  if (in.left == 0 && in.top == 0) return;
  const gdi::Surface& s = w->surface;
  std::uint32_t frame = gdi::ColorToPixel(s, GetSysColor(COLOR_WINDOWFRAME));
  int W = w->Width(), H = w->Height();
  int b = in.left;
  FillBox(w, 0, 0, W, b, frame);
  FillBox(w, 0, H - in.bottom, W, H, frame);
  FillBox(w, 0, 0, in.left, H, frame);
  FillBox(w, W - in.right, 0, W, H, frame);
  // A top inset no larger than the border means there is no caption to draw.
  if (in.top <= b) return;
  bool active = g && g->active == w->handle;
  std::uint32_t bar =
      gdi::ColorToPixel(s, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  std::uint32_t ink =
      gdi::ColorToPixel(s, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  FillBox(w, b, b, W - b, in.top, bar);
  int right = W - in.right;
  // The same colour as ink, but as a COLORREF: the text goes through GDI calls, while Put takes a
  // surface pixel.
  const COLORREF inkColor = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
  int box = kCaptionHeight;
  if (w->style & WS_SYSMENU) {
    // The close box: a cross.
    int m = 7;
    // Draws both diagonals at once, two pixels wide, m pixels in from the box's edges. With a box
    // of 20 this makes 6 rows, the first at right - 13 and - 12 and at right - 8 and - 7.
    for (int i = 0; i < box - 2 * m; ++i) {
      Put(w, right - box + m + i, b + m + i, ink);
      Put(w, right - box + m + i + 1, b + m + i, ink);
      Put(w, right - m - 1 - i, b + m + i, ink);
      Put(w, right - m - i, b + m + i, ink);
    }
    right -= box;
  }
  if (w->exStyle & WS_EX_CAPTIONOKBTN) {
    // The two glyphs take 5 + 1 + 5 = 11 columns and 7 rows, centred in the box.
    int x0 = right - box + (box - 11) / 2, y0 = b + (box - 7) / 2;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        // Bit 0x10 is the leftmost column, and each further column tests the next lower bit.
        if (kGlyphO[row] & (0x10 >> col)) Put(w, x0 + col, y0 + row, ink);
        if (kGlyphK[row] & (0x10 >> col)) Put(w, x0 + 6 + col, y0 + row, ink);
      }
    right -= box;
  }
  // By now right has moved past each button drawn, so the title stops short of them.
  DrawCaptionText(w, RECT{b, b, right, in.top}, inkColor);
}

// Takes a screen point already known to lie within w and descends to the deepest visible child
// there. nonClient is set when the point falls on the found window's own frame.
Window* HitTestChildren(Window* w, POINT pt, bool* nonClient) {
  POINT co = ClientScreenOrigin(w);
  RECT c = ClientRectInWindow(w);
  int cw = c.right - c.left, ch = c.bottom - c.top;
  if (pt.x < co.x || pt.y < co.y || pt.x >= co.x + cw || pt.y >= co.y + ch) {
    *nonClient = true;
    return w;
  }
  // Children are listed front first, so the first hit hides those behind it.
  for (Window* k : w->children) {
    if (!(k->style & WS_VISIBLE)) continue;
    POINT o = WindowScreenOrigin(k);
    if (pt.x >= o.x && pt.y >= o.y && pt.x < o.x + k->Width() && pt.y < o.y + k->Height())
      return HitTestChildren(k, pt, nonClient);
  }
  *nonClient = false;
  return w;
}

Window* HitTest(POINT pt, bool* nonClient) {
  *nonClient = false;
  for (Window* t : g->topLevels) {
    // A window being destroyed lets the point through to whatever is behind it.
    if (!(t->style & WS_VISIBLE) || t->destroying) continue;
    if (pt.x >= t->rect.left && pt.y >= t->rect.top && pt.x < t->rect.right &&
        pt.y < t->rect.bottom)
      return HitTestChildren(t, pt, nonClient);
  }
  return nullptr;
}

// The common path for moving, sizing, reordering, showing and hiding. False means that no surface
// could be made or that a handler destroyed w on the way; WM_WINDOWPOSCHANGED is then not sent.
bool PlaceWindow(Window* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  HWND h = w->handle;
  WINDOWPOS wp = {h, insertAfter, x, y, cx, cy, flags};
  Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  // Handlers run inside Send and may destroy the window, so the flag is checked before w is used
  // further.
  if (w->destroyed) return false;
  // The handler may have edited the request, so flags, position, size and order are taken from wp
  // from here on.
  flags = wp.flags;
  RECT old = w->rect;
  RECT nr = old;
  if (!(flags & SWP_NOMOVE)) {
    nr.left = wp.x;
    nr.top = wp.y;
    // A move keeps the old size; the size step below then works from whichever corner is in force.
    nr.right = wp.x + (old.right - old.left);
    nr.bottom = wp.y + (old.bottom - old.top);
  }
  if (!(flags & SWP_NOSIZE)) {
    nr.right = nr.left + std::max(0, wp.cx);
    nr.bottom = nr.top + std::max(0, wp.cy);
  }
  // Only popups that are being moved are pulled into the work area; a change of size alone leaves
  // them where they are.
  if (!w->parent && (w->style & WS_POPUP) && !(flags & SWP_NOMOVE)) ClampIntoWorkArea(&nr);
  bool moved = nr.left != old.left || nr.top != old.top;
  bool sized = (nr.right - nr.left) != (old.right - old.left) ||
               (nr.bottom - nr.top) != (old.bottom - old.top);
  // Measured before w->rect changes, because both functions compute from it.
  int oldCw = ClientWidth(w), oldCh = ClientHeight(w);
  w->rect = nr;
  if (sized && !ResizeSurface(w, nr.right - nr.left, nr.bottom - nr.top)) {
    // No surface of that size can be made: the window keeps its surface and
    // the size that goes with it, and the call fails.
    w->rect = old;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  if (sized) {
    UINT cs = w->cls->wc.style;
    int cw = ClientWidth(w), ch = ClientHeight(w);
    // These classes lay out their content by the window's size, so the pixels kept by
    // ResizeSurface are no longer good.
    if ((cs & (CS_HREDRAW | CS_VREDRAW)) || (flags & SWP_FRAMECHANGED)) {
      InvalidateWindow(w, nullptr, true);
    } else {
      // Only the newly exposed parts.
      if (cw > oldCw) {
        // Growing from 100 x 50 to 120 x 60 invalidates (100, 0)-(120, 60) here and (0, 50)-(120,
        // 60) below; shrinking invalidates nothing.
        RECT r = {oldCw, 0, cw, ch};
        InvalidateWindow(w, &r, true);
      }
      if (ch > oldCh) {
        RECT r = {0, oldCh, cw, ch};
        InvalidateWindow(w, &r, true);
      }
    }
    // The copied pixels still hold the frame at its old size, so it is drawn again at the new
    // edges.
    PaintNonClient(w);
  } else if (flags & SWP_FRAMECHANGED) {
    RefreshDcs(w);
    PaintNonClient(w);
  }
  if (!(flags & SWP_NOZORDER)) Reorder(w, wp.hwndInsertAfter);
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  bool shown = false;
  if ((flags & SWP_SHOWWINDOW) && !wasVisible) {
    w->style |= WS_VISIBLE;
    shown = true;
    PaintNonClient(w);
    InvalidateWindow(w, nullptr, true);
  } else if ((flags & SWP_HIDEWINDOW) && wasVisible) {
    w->style &= ~WS_VISIBLE;
    // A hidden window must not stay active. Handing activation on can run handlers, hence the
    // check after it.
    if (g->active == h) ActivateAnother(w);
    if (w->destroyed) return false;
  }
  // Activation comes only with the change from hidden to visible; moving or raising a visible
  // window does not activate it.
  if (shown && !w->parent && !(flags & SWP_NOACTIVATE) && !(w->style & WS_DISABLED)) {
    Activate(w, WA_ACTIVE);
    if (w->destroyed) return false;
  }
  // Reports the final rectangle, after the handler's edits and the clamping, not the one asked
  // for.
  WINDOWPOS done = {
      h, wp.hwndInsertAfter, nr.left, nr.top, nr.right - nr.left, nr.bottom - nr.top, flags};
  // Set by the result, so a move to the same place also counts as no move.
  if (!moved) done.flags |= kNoClientMove;
  if (!sized) done.flags |= kNoClientSize;
  Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  return true;
}

}  // namespace winsys

using namespace winsys;

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  Window* w = Get(hwnd);
  if (!w || w->destroying) return FALSE;
  // The four special values are not window handles and must not be looked up.
  if (!(flags & SWP_NOZORDER) && insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM &&
      insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    Window* after = Find(insertAfter);
    if (!after || after == w || after->destroyed) {
      if (!after || after->destroyed) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      // Placing a window after itself leaves the order alone; the move and size still go ahead.
      flags |= SWP_NOZORDER;
    }
  }
  FreeGraveyard();
  return PlaceWindow(w, insertAfter, x, y, width, height, flags) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The result tells whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = Get(hwnd);
  if (!w || w->destroying) return FALSE;
  bool was = (w->style & WS_VISIBLE) != 0;
  bool show = command != SW_HIDE;
  bool activate = show && (command == SW_SHOW || command == SW_SHOWNORMAL) && !w->parent;
  if (show == was) {
    // Already visible: no messages about showing are sent, but the window may still need
    // activating.
    if (activate && g->active != hwnd && !(w->style & WS_DISABLED)) Activate(w, WA_ACTIVE);
    return was ? TRUE : FALSE;
  }
  Send(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (w->destroyed) return was ? TRUE : FALSE;
  // The order, position and size are all held, so the zeros and the null handle are ignored.
  PlaceWindow(w, nullptr, 0, 0, 0, 0,
              SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) |
                  (activate ? 0 : SWP_NOACTIVATE));
  return was ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = Get(hwnd);
  if (!w || !rect) return FALSE;
  POINT o = WindowScreenOrigin(w);
  *rect = RECT{o.x, o.y, o.x + w->Width(), o.y + w->Height()};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = Get(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, ClientWidth(w), ClientHeight(w)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* w = Get(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ClientScreenOrigin(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* w = Get(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ClientScreenOrigin(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// A null window stands for the screen, with origin (0, 0). From a client origin of (10, 20) to one
// of (4, 5), each point moves by (6, 15) and the result is 0x000F0006.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a = {0, 0}, b = {0, 0};
  if (from) {
    Window* w = Get(from);
    if (!w) return 0;
    a = ClientScreenOrigin(w);
  }
  if (to) {
    Window* w = Get(to);
    if (!w) return 0;
    b = ClientScreenOrigin(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Equal origins also return 0; the cleared error code lets a caller tell that from a failure.
  SetLastError(ERROR_SUCCESS);
  // The cast to WORD keeps a negative dx, such as -1 as 0xFFFF, from spilling into the half that
  // holds dy.
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<WORD>(dx)) |
                          (static_cast<std::uint32_t>(static_cast<WORD>(dy)) << 16));
}

// The reverse of ClientRectInWindow: grows a client rectangle by the same insets, so the two agree
// on the frame.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT in = NonClientInsets(style, exStyle);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

HWND WindowFromPoint(POINT point) {
  if (!g) return nullptr;
  bool nc = false;
  Window* w = HitTest(point, &nc);
  return w ? w->handle : nullptr;
}
