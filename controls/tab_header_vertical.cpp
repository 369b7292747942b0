// The headers of the left and right sides. They show no caption text: the
// caption is measured for the header's size, and the inner area is filled.
#include <memory>

#include "controls/tab_header.h"
#include "toolkit/messages.h"

// Draws a header on the left or right side at the origin in device coordinates; only the size is
// taken from bounds_, not a position. It returns kStatusInvalid for a hidden header, 0 when there
// is no device or no colour object, and 1 after drawing.
int GTabHeaderElement::DrawVertical(const Point& origin, GDC* device) {
  if (visible_ == 0) return kStatusInvalid;
  if (captionElement_ != nullptr) captionElement_->Measure(device, nullptr);
  if (device == nullptr) return 0;
  // Declared before the Painter, which holds the raw pointer, so the colour is destroyed after it
  // on leaving the function.
  std::unique_ptr<DeviceColor> color(device->NewColor());
  if (color == nullptr) return 0;
  Painter p(device, color.get());
  const int x = origin.x, y = origin.y, w = bounds_.width, h = bounds_.height;
  if (side_ == tab_style::kTabsLeft)
    DrawLeft(p, x, y, w, h);
  else
    DrawRight(p, x, y, w, h);
  return 1;
}

// The header's right edge, x + w, is the side that joins the page area, so slants and raised edges
// face left. In each shape the fills come first and the lines after them, because later lines
// overwrite the border pixels of the fills.
void GTabHeaderElement::DrawLeft(Painter& p, int x, int y, int w, int h) {
  const COLORREF F = FaceOrHighlight();
  const COLORREF O = outline_, L = highlight_, D = darkShadow_;
  const bool sel = selected_ != 0;
  if (bevel_ != 0) {
    const COLORREF B = face_;
    // The unselected body begins at x + 2, while the selected one reaches x and also grows 3
    // pixels upwards, which makes it stand out from its neighbours. Five fills tile an area w + 1
    // wide and h high: the right band is 5 wide, so with w = 30 it covers x + 26 to x + 30.
    if (!sel) {
      p.Fill(B, x, y, w + 1, 4);
      p.Fill(B, x, y + h - 4, w + 1, 4);
      p.Fill(B, x, y + 4, 4, h - 8);
      p.Fill(B, x + w - 4, y + 4, 5, h - 8);
      p.Fill(B, x + 4, y + 4, w - 8, h - 8);
      // The two rows below the body are cleared to the face colour before the outline is drawn at
      // y + h. In the other order the outline would be wiped out.
      p.Line(B, x, y + h + 1, x + w, y + h + 1);
      p.Line(B, x, y + h, x + w, y + h);
      p.Line(L, x + 4, y, x + w - 1, y);
      p.Dot(L, x + 3, y + 1);
      p.Line(L, x + 2, y + 2, x + 2, y + h - 1);
      p.Line(D, x + 2, y + h - 1, x + w - 1, y + h - 1);
      p.Line(O, x + 4, y + h, x + w - 1, y + h);
      // In row 0 the header also draws its part of the highlighted edge along x + w; headers in
      // other rows leave that edge alone.
      if (row_ == 0) p.Line(L, x + w, y - 1, x + w, y + h + 1);
    } else {
      // The fills run from y - 3 through y + h + 1, which is 6 + (h - 8) + 7 = h + 5 rows, so the
      // selected header covers parts of the headers before and after it. It must therefore be
      // painted after them.
      p.Fill(B, x, y - 3, w + 1, 6);
      p.Fill(B, x, y + h - 5, w + 1, 7);
      p.Fill(B, x, y + 3, 4, h - 8);
      p.Fill(B, x + w - 4, y + 3, 5, h - 8);
      p.Fill(B, x + 4, y + 3, w - 8, h - 8);
      p.Line(L, x + 2, y - 3, x + w + 1, y - 3);
      p.Dot(L, x + 1, y - 2);
      p.Line(L, x, y - 1, x, y + h + 1);
      p.Line(D, x, y + h + 1, x + w, y + h + 1);
      p.Line(O, x + 2, y + h + 2, x + w, y + h + 2);
      // The face colour replaces the highlighted edge here, so the selected header looks open
      // towards its page.
      if (row_ == 0) {
        p.Line(B, x + w, y - 2, x + w, y + h + 1);
        p.Dot(B, x + 2, y - 4);
      }
    }
    return;
  }
  // Without a bevel the colour comes from FaceOrHighlight, and the five fills tile exactly w by h
  // before the outline goes around them.
  if (slantStart_ == 0 && slantEnd_ == 0) {
    p.Fill(F, x, y, w, 2);
    p.Fill(F, x, y + h - 2, w, 2);
    p.Fill(F, x, y + 2, 2, h - 4);
    p.Fill(F, x + w - 2, y + 2, 2, h - 4);
    p.Fill(F, x + 2, y + 2, w - 4, h - 4);
    p.Line(O, x + w, y, x, y);
    p.Line(O, x, y, x, y + h);
    p.Line(O, x, y + h, x + w, y + h);
    p.Line(O, x + w, y + h, x + w, y);
  } else if (slantEnd_ == 0) {  // slanted start
    // The rectangular body starts 4 pixels lower to leave room for the slant: 2 + (h - 8) + 2 rows
    // fill y + 4 up to y + h.
    p.Fill(F, x, y + 4, w, 2);
    p.Fill(F, x, y + h - 2, w, 2);
    p.Fill(F, x, y + 6, 2, h - 8);
    p.Fill(F, x + w - 2, y + 6, 2, h - 8);
    p.Fill(F, x + 2, y + 6, w - 4, h - 8);
    // A staircase fills the wedge under the slant, each row starting 4 pixels further right than
    // the one below. With w = 16 the slant from (x + 16, y) to (x, y + 4) crosses row y + 1 at x +
    // 12, where the last of these lines starts.
    p.Line(F, x, y + 4, x + w, y + 4);
    p.Line(F, x + 4, y + 3, x + w, y + 3);
    p.Line(F, x + 8, y + 2, x + w, y + 2);
    p.Line(F, x + 12, y + 1, x + w, y + 1);
    p.Line(O, x + w, y, x, y + 4);
    p.Line(O, x, y + 4, x, y + h);
    p.Line(O, x, y + h, x + w, y + h);
    p.Line(O, x + w, y + h, x + w, y);
  } else if (slantStart_ == 0) {  // slanted end
    p.Fill(F, x, y, w, 2);
    // The same wedge turned upside down: the body ends at y + h - 4 and the staircase continues
    // below it.
    p.Fill(F, x, y + h - 6, w, 2);
    p.Fill(F, x, y + 2, 2, h - 8);
    p.Fill(F, x + w - 2, y + 2, 2, h - 8);
    p.Fill(F, x + 2, y + 2, w - 4, h - 8);
    p.Line(F, x, y + h - 4, x + w, y + h - 4);
    p.Line(F, x + 4, y + h - 3, x + w, y + h - 3);
    p.Line(F, x + 8, y + h - 2, x + w, y + h - 2);
    p.Line(F, x + 12, y + h - 1, x + w, y + h - 1);
    p.Line(O, x + w, y, x, y);
    p.Line(O, x, y, x, y + h - 4);
    p.Line(O, x, y + h - 4, x + w, y + h);
    p.Line(O, x + w, y + h, x + w, y);
  } else {  // both slanted
    // Both ends give up 4 pixels, so the body is h - 8 high, made of bands of 2, h - 12 and 2
    // rows.
    p.Fill(F, x, y + 4, w, 2);
    p.Fill(F, x, y + h - 6, w, 2);
    p.Fill(F, x, y + 6, 2, h - 12);
    p.Fill(F, x + w - 2, y + 6, 2, h - 12);
    p.Fill(F, x + 2, y + 6, w - 4, h - 12);
    p.Line(F, x, y + 4, x + w, y + 4);
    p.Line(F, x + 4, y + 3, x + w, y + 3);
    p.Line(F, x + 8, y + 2, x + w, y + 2);
    p.Line(F, x + 12, y + 1, x + w, y + 1);
    p.Line(F, x, y + h - 4, x + w, y + h - 4);
    p.Line(F, x + 4, y + h - 3, x + w, y + h - 3);
    p.Line(F, x + 8, y + h - 2, x + w, y + h - 2);
    p.Line(F, x + 12, y + h - 1, x + w, y + h - 1);
    p.Line(O, x + w, y, x, y + 4);
    p.Line(O, x, y + 4, x, y + h - 4);
    p.Line(O, x, y + h - 4, x + w, y + h);
    p.Line(O, x + w, y + h, x + w, y);
  }
  // Shared by the four flat shapes and drawn last, because it replaces their outline along x + w.
  // It stops at y + 1, short of the top corner.
  if (sel) p.Line(L, x + w, y + h, x + w, y + 1);
}

// Mirrors DrawLeft: the page edge is x, and the slants and the raised edge face right. A change of
// geometry in one function usually needs its mirror image in the other.
void GTabHeaderElement::DrawRight(Painter& p, int x, int y, int w, int h) {
  const COLORREF F = FaceOrHighlight();
  const COLORREF O = outline_, L = highlight_, D = darkShadow_;
  const bool sel = selected_ != 0;
  if (bevel_ != 0) {
    const COLORREF B = face_;
    if (!sel) {
      p.Fill(B, x, y, w + 1, 4);
      p.Fill(B, x, y + h - 4, w + 1, 4);
      p.Fill(B, x, y + 4, 4, h - 8);
      p.Fill(B, x + w - 4, y + 4, 5, h - 8);
      p.Fill(B, x + 4, y + 4, w - 8, h - 8);
      p.Line(B, x + w + 1, y + h + 1, x + 1, y + h + 1);
      p.Line(B, x + w + 1, y + h, x + 1, y + h);
      p.Line(L, x + w - 3, y, x + 2, y);
      p.Dot(L, x + w - 3, y + 1);
      // The raised edge lies 2 pixels inside x + w; the selected header draws its own at x + w and
      // so sticks out further.
      p.Line(L, x + w - 2, y + 2, x + w - 2, y + h - 1);
      p.Line(D, x + w - 1, y + h - 1, x + 2, y + h - 1);
      p.Line(O, x + w - 3, y + h, x + 2, y + h);
      if (row_ == 0) p.Line(L, x, y - 1, x, y + h + 1);
    } else {
      p.Fill(B, x, y - 3, w + 1, 6);
      p.Fill(B, x, y + h - 5, w + 1, 7);
      p.Fill(B, x, y + 3, 4, h - 8);
      p.Fill(B, x + w - 4, y + 3, 5, h - 8);
      p.Fill(B, x + 4, y + 3, w - 8, h - 8);
      p.Line(L, x + w - 1, y - 3, x, y - 3);
      p.Dot(L, x + w - 1, y - 2);
      p.Line(L, x + w, y - 1, x + w, y + h + 1);
      p.Line(D, x + w + 1, y + h + 1, x, y + h + 1);
      p.Line(O, x + w - 1, y + h + 2, x, y + h + 2);
      // As on the left, the selected header in row 0 paints over the page edge, here at x, to look
      // joined to its page.
      if (row_ == 0) {
        p.Line(B, x, y - 2, x, y + h + 1);
        p.Dot(B, x + w - 2, y - 4);
      }
    }
    return;
  }
  if (slantStart_ == 0 && slantEnd_ == 0) {
    p.Fill(F, x, y, w, 2);
    p.Fill(F, x, y + h - 2, w, 2);
    p.Fill(F, x, y + 2, 2, h - 4);
    p.Fill(F, x + w - 2, y + 2, 2, h - 4);
    p.Fill(F, x + 2, y + 2, w - 4, h - 4);
    p.Line(O, x, y + h, x + w, y + h);
    p.Line(O, x + w, y + h, x + w, y);
    p.Line(O, x + w, y, x, y);
    p.Line(O, x, y, x, y + h);
    // Each flat shape on this side draws its own highlight, after its outline, since both use the
    // column at x.
    if (sel) p.Line(L, x, y + 1, x, y + h);
  } else if (slantEnd_ == 0) {  // slanted start
    p.Fill(F, x, y + 4, w, 2);
    p.Fill(F, x, y + h - 2, w, 2);
    p.Fill(F, x, y + 6, 2, h - 8);
    p.Fill(F, x + w - 2, y + 6, 2, h - 8);
    p.Fill(F, x + 2, y + 6, w - 4, h - 8);
    // The staircase steps inwards from the right: each higher row ends 4 pixels sooner, following
    // the slant from (x, y) to (x + w, y + 4).
    p.Line(F, x + w, y + 4, x, y + 4);
    p.Line(F, x + w - 4, y + 3, x, y + 3);
    p.Line(F, x + w - 8, y + 2, x, y + 2);
    p.Line(F, x + w - 12, y + 1, x, y + 1);
    p.Line(O, x, y, x + w, y + 4);
    p.Line(O, x + w, y + 4, x + w, y + h);
    p.Line(O, x + w, y + h, x, y + h);
    p.Line(O, x, y + h, x, y);
    if (sel) p.Line(L, x, y + h, x, y + 1);
  } else if (slantStart_ == 0) {  // slanted end
    p.Fill(F, x, y, w, 2);
    p.Fill(F, x, y + h - 6, w, 2);
    p.Fill(F, x, y + 2, 2, h - 8);
    p.Fill(F, x + w - 2, y + 2, 2, h - 8);
    p.Fill(F, x + 2, y + 2, w - 4, h - 8);
    p.Line(F, x + w, y + h - 4, x, y + h - 4);
    p.Line(F, x + w - 4, y + h - 3, x, y + h - 3);
    p.Line(F, x + w - 8, y + h - 2, x, y + h - 2);
    p.Line(F, x + w - 12, y + h - 1, x, y + h - 1);
    p.Line(O, x, y + h, x + w, y + h - 4);
    p.Line(O, x + w, y + h - 4, x + w, y);
    p.Line(O, x + w, y, x, y);
    p.Line(O, x, y, x, y + h);
    if (sel) p.Line(L, x, y, x, y + h - 1);
  } else {  // both slanted
    p.Fill(F, x, y + 4, w, 2);
    p.Fill(F, x, y + h - 6, w, 2);
    p.Fill(F, x, y + 6, 2, h - 12);
    p.Fill(F, x + w - 2, y + 6, 2, h - 12);
    p.Fill(F, x + 2, y + 6, w - 4, h - 12);
    p.Line(F, x + w, y + 4, x, y + 4);
    p.Line(F, x + w - 4, y + 3, x, y + 3);
    p.Line(F, x + w - 8, y + 2, x, y + 2);
    p.Line(F, x + w - 12, y + 1, x, y + 1);
    p.Line(F, x + w, y + h - 4, x, y + h - 4);
    p.Line(F, x + w - 4, y + h - 3, x, y + h - 3);
    p.Line(F, x + w - 8, y + h - 2, x, y + h - 2);
    p.Line(F, x + w - 12, y + h - 1, x, y + h - 1);
    p.Line(O, x, y, x + w, y + 4);
    p.Line(O, x + w, y + 4, x + w, y + h - 4);
    p.Line(O, x + w, y + h - 4, x, y + h);
    p.Line(O, x, y + h, x, y);
    if (sel) p.Line(L, x, y + h, x, y + 1);
  }
}
