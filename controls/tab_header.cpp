/*
 * Turns a caption's size into a header's bounds and back, and paints the header around that
 * caption. SetStyle comes first, because the margins, the slants and the look depend on the flags
 * it unpacks. Measure then adds the margins and keeps the result until something invalidates it,
 * while SetSize takes the margins off again to size the caption. Draw picks one of the looks by
 * side and bevel, using the selection for the colours and the size of the face. The looks repeat
 * the margins as plain pixel offsets, so those offsets and the defaults in TabMetrics have to
 * change together.
 */
#include "controls/tab_header.h"

#include <algorithm>
#include <memory>

#include "controls/panel.h"
#include "toolkit/messages.h"

// Sizes of zero or less are skipped because the looks pass differences such as h - 4, which
// becomes 0 or negative for a header squeezed to a height of 4 or less.
void GTabHeaderElement::Painter::Fill(COLORREF c, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  color_->SetColorRef(c);
  device_->SetFillColor(*color_);
  device_->FillRect(Rect{x, y, w, h});
}

// Since the end point stays unpainted, a line that must cover x to x + w needs x + w + 1 as its
// end, unless another line starts at that corner.
void GTabHeaderElement::Painter::Line(COLORREF c, int x0, int y0, int x1, int y1) {
  color_->SetColorRef(c);
  device_->SetStrokeColor(*color_);
  device_->Line(Point(x0, y0), Point(x1, y1));
}

void GTabHeaderElement::Painter::Dot(COLORREF c, int x, int y) {
  color_->SetColorRef(c);
  device_->SetStrokeColor(*color_);
  device_->PlotPoint(Point(x, y));
}

GTabHeaderElement::GTabHeaderElement(GTextElement* captionElement, GTabPanel* page,
                                     const String& caption)
    : caption_(caption), page_(page), captionElement_(captionElement) {
  // The default is a flat header on the top side with a slanted end. SetStyle passes fixed-size
  // mode on to the caption element, so that member must already be initialised here.
  SetStyle(tab_style::kSlantEnd);
}

GTabHeaderElement::~GTabHeaderElement() { delete captionElement_; }

// Flags are stored as 0 or -1. For example 0x48 gives side_ 0, slantEnd_ -1, multiRow_ -1 and row_
// -1. The caption's background is not chosen again here, so a selected header whose bevel flag
// changes needs another SetSelected.
int GTabHeaderElement::SetStyle(std::int32_t style) {
  style_ = style;
  side_ = static_cast<std::int16_t>(style & tab_style::kSideMask);
  slantStart_ = (style & tab_style::kSlantStart) != 0 ? -1 : 0;
  slantEnd_ = (style & tab_style::kSlantEnd) != 0 ? -1 : 0;
  bevel_ = (style & tab_style::kBevelHeaders) != 0 ? -1 : 0;
  scroll_ = (style & tab_style::kScrollHeaders) != 0 ? -1 : 0;
  multiRow_ = (style & tab_style::kMultiRow) != 0 ? -1 : 0;
  row_ = multiRow_ != 0 ? -1 : 0;
  // Measure fills natural_ only while it is empty, so without this the natural size would keep the
  // margins of the old style.
  natural_.Clear();
  sizeValid_ = 0;
  SetFixedSize(0);
  return 1;
}

// Answers from bounds_ while the size is valid; otherwise asks the caption element and adds the
// margins of the current look. If the caption fails, its status is passed on, and neither bounds_
// nor the output is touched.
int GTabHeaderElement::Measure(GDC* device, Rect* out) {
  if (sizeValid_ != 0) {
    if (out != nullptr) *out = bounds_;
    return 1;
  }
  if (captionElement_ == nullptr) return 0;
  Rect c;
  const int measured = captionElement_->Measure(device, &c);
  if (measured != 1) return measured;
  const TabMetrics& m = metrics_;
  int cw = c.width, ch = c.height;
  // On the left and right sides the caption's width runs along the header's height, so the two are
  // swapped. The minimum is applied before the swap and therefore limits the header's length.
  if (Vertical()) {
    cw = std::max(cw, m.textHeight);
    std::swap(cw, ch);
  } else {
    ch = std::max(ch, m.textHeight);
  }
  int w, h;
  if (bevel_ != 0) {
    w = cw + m.bevelLeft + m.bevelRight;
    h = ch + m.bevelTop + m.bevelBottom;
  } else {
    // A flat header with a slanted end and a 40 by 10 caption gets 40 + 2 + 2 + 4 = 48 as width
    // and 12 + 2 + 2 = 16 as height, the caption's height having been raised to 12.
    w = cw + m.flatLeft + m.flatRight;
    h = ch + m.flatTop + m.flatBottom;
    // A slant takes its room along the strip: from the width on the top and bottom sides, from the
    // height on the left and right.
    int& along = Vertical() ? h : w;
    if (slantEnd_ != 0) along += m.slantWidth;
    if (slantStart_ != 0) along += m.slantWidth;
  }
  bounds_.width = w;
  bounds_.height = h;
  // Later measures may follow a SetSize that stretched or squeezed the caption, so only the first
  // one counts as natural.
  if (natural_ == Rect{}) natural_ = bounds_;
  sizeValid_ = -1;
  if (out != nullptr) *out = bounds_;
  return 1;
}

// The reverse of Measure: a flat header of 48 by 16 with a slanted end leaves 48 - 4 - 4 = 40 by
// 16 - 4 = 12 for the caption. The whole rectangle, position included, becomes the bounds.
int GTabHeaderElement::SetSize(const Rect& r) {
  const TabMetrics& m = metrics_;
  int cw, ch;
  if (bevel_ != 0) {
    cw = r.width - m.bevelLeft - m.bevelRight;
    ch = r.height - m.bevelTop - m.bevelBottom;
  } else {
    cw = r.width - m.flatLeft - m.flatRight;
    ch = r.height - m.flatTop - m.flatBottom;
    int& along = Vertical() ? ch : cw;
    if (slantStart_ != 0) along -= m.slantWidth;
    if (slantEnd_ != 0) along -= m.slantWidth;
  }
  // Here the swap comes before the minimum, the opposite of the order in Measure, because the
  // values start out in header axes and have to end up in caption axes.
  if (Vertical()) {
    std::swap(cw, ch);
    cw = std::max(cw, m.textHeight);
  } else {
    ch = std::max(ch, m.textHeight);
  }
  if (captionElement_ != nullptr) captionElement_->SetSize(Rect{0, 0, cw, ch});
  bounds_ = r;
  // The next Measure asks the caption again and overwrites the width and height set here with what
  // it answers.
  sizeValid_ = 0;
  return 1;
}

// The caption has to switch mode together with the header, and the cached size is dropped because
// the caption may now measure differently.
int GTabHeaderElement::SetFixedSize(std::int16_t flag) {
  if (captionElement_ != nullptr) captionElement_->SetFixedSize(flag);
  fixedSize_ = flag;
  sizeValid_ = 0;
  return 1;
}

// The caption is not told about the new face colour; it takes it over at the next SetSelected. The
// same holds for the highlight colour of a selected flat header.
int GTabHeaderElement::SetBackgroundColor(COLORREF color) {
  face_ = color;
  return 1;
}

int GTabHeaderElement::SetOutlineColor(COLORREF c) {
  outline_ = c;
  return 1;
}

int GTabHeaderElement::SetHighlightColor(COLORREF c) {
  highlight_ = c;
  return 1;
}

int GTabHeaderElement::SetShadowColor(COLORREF c) {
  shadow_ = c;
  return 1;
}

int GTabHeaderElement::SetDarkShadowColor(COLORREF c) {
  darkShadow_ = c;
  return 1;
}

// An unchanged flag returns early and so keeps the measured size. Hiding clears the selection
// directly, without hiding the page or resetting the caption's background. Making the header
// visible again leaves it not shown until SetShown is called.
int GTabHeaderElement::SetVisible(std::int16_t flag) {
  if (flag == visible_) return 1;
  visible_ = flag;
  sizeValid_ = 0;
  if (flag == 0) {
    selected_ = 0;
    shown_ = 0;
  }
  return 1;
}

// The top and bottom looks do not read this flag, so the caller has to leave out headers that have
// no room.
int GTabHeaderElement::SetShown(std::int16_t flag) {
  shown_ = flag;
  return 1;
}

int GTabHeaderElement::SetSelected(std::int16_t flag) {
  selected_ = flag;
  // This must be the same choice as in FaceOrHighlight, or the caption would stand in a box of
  // another colour than the face around it.
  if (captionElement_ != nullptr)
    captionElement_->SetBackgroundColor(flag != 0 && bevel_ == 0 ? highlight_ : face_);
  return 1;
}

int GTabHeaderElement::SetRow(std::int32_t row) {
  row_ = row;
  return 1;
}

int GTabHeaderElement::ShowPage() {
  if (page_ == nullptr || visible_ == 0) return kStatusInvalid;
  page_->Show(-1);
  SetSelected(-1);
  return 1;
}

// Unlike ShowPage this also works for an invisible header, so the page of a tab that was hidden
// first can still be taken off the screen.
int GTabHeaderElement::HidePage() {
  if (page_ == nullptr) return kStatusInvalid;
  page_->Show(0);
  SetSelected(0);
  return 1;
}

COLORREF GTabHeaderElement::FaceOrHighlight() const {
  return selected_ != 0 && bevel_ == 0 ? highlight_ : face_;
}

// ---------------------------------------------------------------------------
// Drawing

int GTabHeaderElement::Draw(const Point& origin, GDC* device) {
  // Visibility is tested before the device, so an invisible header answers -7 even with a null
  // device.
  if (visible_ == 0) return kStatusInvalid;
  if (Vertical()) return DrawVertical(origin, device);
  if (device == nullptr) return 0;
  // The colour object belongs to this call and is released on return; the Painter only borrows it
  // and must not outlive it.
  std::unique_ptr<DeviceColor> color(device->NewColor());
  if (color == nullptr) return 0;
  Painter p(device, color.get());
  // The position comes from the caller and only the size from bounds_, so the place in bounds_ has
  // no influence here.
  const int x = origin.x, y = origin.y, w = bounds_.width, h = bounds_.height;
  bool drawn;
  if (side_ == tab_style::kTabsTop)
    drawn = bevel_ != 0 ? DrawTopBevel(p, x, y, w, h) : DrawTopFlat(p, x, y, w, h);
  else
    drawn = bevel_ != 0 ? DrawBottomBevel(p, x, y, w, h) : DrawBottomFlat(p, x, y, w, h);
  return drawn ? 1 : 0;
}

// A missing caption element or a 0 from its Draw stops the look before its outline, leaving the
// fills already painted, and makes Draw answer 0.
bool GTabHeaderElement::DrawCaption(Painter& p, int x, int y) {
  return captionElement_ != nullptr && captionElement_->Draw(Point(x, y), p.Device()) != 0;
}

// The fills form a ring around the caption's rectangle, and the outline follows on columns x and x
// + w and rows y and y + h. A header thus covers w + 1 by h + 1 pixels, one more each way than its
// bounds. The outline comes last because the slant columns also touch its pixels.
bool GTabHeaderElement::DrawTopFlat(Painter& p, int x, int y, int w, int h) {
  const COLORREF F = FaceOrHighlight();
  const COLORREF O = outline_;
  const COLORREF L = highlight_;
  const bool sel = selected_ != 0;
  if (slantStart_ == 0 && slantEnd_ == 0) {
    p.Fill(F, x + 1, y + 1, w - 1, 1);
    p.Fill(F, x + 1, y + h - 2, w - 1, 2);
    p.Fill(F, x + 1, y + 2, 1, h - 4);
    p.Fill(F, x + w - 2, y + 2, 2, h - 4);
    if (!DrawCaption(p, x + 2, y + 2)) return false;
    // Each line starts at the corner the previous one left out, so the four together close the
    // outline; the last runs to x + w + 1 to include its own corner.
    p.Line(O, x + w, y + h, x + w, y);
    p.Line(O, x + w, y, x, y);
    p.Line(O, x, y, x, y + h);
    p.Line(O, x, y + h, x + w + 1, y + h);
    // For the selected header the outline on the page side is painted over in the highlight
    // colour, which opens it towards the page. This has to follow the outline.
    if (sel) p.Line(L, x + 1, y + h, x + w, y + h);
  } else if (slantEnd_ == 0) {  // slanted start
    p.Fill(F, x + 5, y + 1, w - 5, 1);
    p.Fill(F, x + 5, y + h - 2, w - 5, 2);
    p.Fill(F, x + 5, y + 2, 1, h - 4);
    p.Fill(F, x + w - 2, y + 2, 2, h - 4);
    if (!DrawCaption(p, x + 6, y + 2)) return false;
    // The slant is filled by four columns, each starting 4 pixels lower than the one nearer the
    // caption. At a height of 16 this gives runs of 16, 12, 8 and 4 pixels, matching an edge that
    // moves 4 pixels sideways over the full height.
    p.Line(F, x + 4, y, x + 4, y + h);
    p.Line(F, x + 3, y + 4, x + 3, y + h);
    p.Line(F, x + 2, y + 8, x + 2, y + h);
    p.Line(F, x + 1, y + 12, x + 1, y + h);
    p.Line(O, x, y + h, x + 4, y);
    p.Line(O, x + 4, y, x + w, y);
    p.Line(O, x + w, y, x + w, y + h);
    p.Line(O, x + w, y + h, x, y + h);
    if (sel) p.Line(L, x + w, y + h, x + 1, y + h);
  } else if (slantStart_ == 0) {  // slanted end
    p.Fill(F, x + 1, y + 1, w - 5, 1);
    p.Fill(F, x + 1, y + h - 2, w - 5, 2);
    p.Fill(F, x + 1, y + 2, 1, h - 4);
    p.Fill(F, x + w - 6, y + 2, 2, h - 4);
    if (!DrawCaption(p, x + 2, y + 2)) return false;
    p.Line(F, x + w - 4, y, x + w - 4, y + h);
    p.Line(F, x + w - 3, y + 4, x + w - 3, y + h);
    p.Line(F, x + w - 2, y + 8, x + w - 2, y + h);
    p.Line(F, x + w - 1, y + 12, x + w - 1, y + h);
    p.Line(O, x + w, y + h, x + w - 4, y);
    p.Line(O, x + w - 4, y, x, y);
    p.Line(O, x, y, x, y + h);
    p.Line(O, x, y + h, x + w + 1, y + h);
    if (sel) p.Line(L, x + 1, y + h, x + w, y + h);
  } else {  // both slanted
    // With both slants the face between them runs from x + 5 to x + w - 5, which is w - 9 columns:
    // 43 for a width of 52, of which the caption takes 40.
    p.Fill(F, x + 5, y + 1, w - 9, 1);
    p.Fill(F, x + 5, y + h - 2, w - 9, 2);
    p.Fill(F, x + 5, y + 2, 1, h - 4);
    p.Fill(F, x + w - 6, y + 2, 2, h - 4);
    if (!DrawCaption(p, x + 6, y + 2)) return false;
    p.Line(F, x + 4, y, x + 4, y + h);
    p.Line(F, x + 3, y + 4, x + 3, y + h);
    p.Line(F, x + 2, y + 8, x + 2, y + h);
    p.Line(F, x + 1, y + 12, x + 1, y + h);
    p.Line(F, x + w - 4, y, x + w - 4, y + h);
    p.Line(F, x + w - 3, y + 4, x + w - 3, y + h);
    p.Line(F, x + w - 2, y + 8, x + w - 2, y + h);
    p.Line(F, x + w - 1, y + 12, x + w - 1, y + h);
    p.Line(O, x, y + h, x + 4, y);
    p.Line(O, x + 4, y, x + w - 4, y);
    p.Line(O, x + w - 4, y, x + w, y + h);
    p.Line(O, x + w + 1, y + h, x, y + h);
    if (sel) p.Line(L, x + w, y + h, x + 1, y + h);
  }
  return true;
}

// The unselected look starts its highlight at y + 2, while the selected one uses row y and reaches
// 3 pixels before x and 2 past x + w. The selected header should therefore be painted after its
// neighbours, or they would cover its edges.
bool GTabHeaderElement::DrawTopBevel(Painter& p, int x, int y, int w, int h) {
  const COLORREF F = face_, L = highlight_, S = shadow_, D = darkShadow_;
  if (selected_ == 0) {
    p.Fill(F, x + 1, y + 3, w - 1, 1);
    p.Fill(F, x + 1, y + h - 4, w - 1, 5);
    p.Fill(F, x + 1, y + 4, 3, h - 8);
    p.Fill(F, x + w - 4, y + 4, 4, h - 8);
    if (!DrawCaption(p, x + 4, y + 4)) return false;
    // The rows above the lowered edge and the column past the right edge are painted in the face
    // colour, which also wipes what a selected look left there.
    p.Line(F, x + w + 1, y, x + w + 1, y + h + 1);
    p.Line(F, x + w, y, x + w, y + h + 1);
    p.Line(F, x, y, x + w, y);
    p.Line(F, x, y + 1, x + w, y + 1);
    p.Dot(F, x + 1, y + 2);
    p.Dot(F, x, y + 2);
    p.Dot(F, x, y + 3);
    p.Dot(F, x + w, y + 3);
    p.Dot(F, x + w, y + 2);
    p.Dot(F, x + w - 1, y + 2);
    p.Dot(F, x, y + h);
    p.Dot(F, x + w - 1, y + h);
    p.Dot(F, x + w, y + h);
    p.Line(L, x, y + 4, x, y + h);
    p.Dot(L, x + 1, y + 3);
    p.Line(L, x + 2, y + 2, x + w - 1, y + 2);
    p.Line(S, x + w - 1, y + 4, x + w - 1, y + h);
    p.Line(D, x + w, y + 4, x + w, y + h);
    p.Dot(D, x + w - 1, y + 3);
    // Row 0 borders the page, so its headers also draw the page's highlight edge just below them;
    // other rows have no page edge there.
    if (row_ == 0) p.Line(L, x - 1, y + h + 1, x + w + 3, y + h + 1);
  } else {
    p.Fill(F, x - 2, y + 1, w + 4, 3);
    p.Fill(F, x - 2, y + h - 4, w + 4, 5);
    p.Fill(F, x - 2, y + 4, 5, h - 8);
    p.Fill(F, x + w - 5, y + 4, 7, h - 8);
    // The caption moves one pixel to the left when selected. The side fills are 5 and 7 wide to
    // match: at a width of 48 the caption covers x + 3 to x + 42 and the right fill x + 43 to x +
    // 49.
    if (!DrawCaption(p, x + 3, y + 4)) return false;
    p.Dot(F, x - 2, y);
    p.Dot(F, x - 3, y);
    p.Dot(F, x - 3, y + 1);
    p.Dot(F, x + w + 1, y);
    p.Dot(F, x + w + 2, y);
    p.Dot(F, x + w + 2, y + 1);
    p.Line(L, x - 3, y + 2, x - 3, y + h + 2);
    p.Dot(L, x - 2, y + 1);
    p.Line(L, x - 1, y, x + w + 1, y);
    p.Line(S, x + w + 1, y + 2, x + w + 1, y + h + 2);
    p.Line(D, x + w + 2, y + 2, x + w + 2, y + h + 2);
    p.Dot(D, x + w + 1, y + 1);
    // Painting the face colour over the page's edge removes the line between the selected header
    // and its page.
    if (row_ == 0) {
      p.Line(F, x - 2, y + h + 1, x + w + 1, y + h + 1);
      p.Dot(F, x - 4, y + 2);
    }
  }
  return true;
}

// The top look turned upside down: the page lies at row y, so the slants are widest there and the
// selected header's highlight line replaces the outline at y instead of y + h.
bool GTabHeaderElement::DrawBottomFlat(Painter& p, int x, int y, int w, int h) {
  const COLORREF F = FaceOrHighlight();
  const COLORREF O = outline_;
  const COLORREF L = highlight_;
  const bool sel = selected_ != 0;
  if (slantStart_ == 0 && slantEnd_ == 0) {
    p.Fill(F, x + 1, y + 1, w - 1, 1);
    p.Fill(F, x + 1, y + h - 2, w - 1, 2);
    p.Fill(F, x + 1, y + 2, 1, h - 4);
    p.Fill(F, x + w - 2, y + 2, 2, h - 4);
    if (!DrawCaption(p, x + 2, y + 2)) return false;
    p.Line(O, x, y, x, y + h);
    p.Line(O, x, y + h, x + w + 1, y + h);
    p.Line(O, x + w, y + h, x + w, y);
    p.Line(O, x + w, y, x, y);
    if (sel) p.Line(L, x + w, y, x + 1, y);
  } else if (slantEnd_ == 0) {  // slanted start
    p.Fill(F, x + 5, y + 1, w - 5, 1);
    p.Fill(F, x + 5, y + h - 2, w - 5, 2);
    p.Fill(F, x + 5, y + 2, 1, h - 4);
    p.Fill(F, x + w - 2, y + 2, 2, h - 4);
    if (!DrawCaption(p, x + 6, y + 2)) return false;
    // These columns run upwards and stop before row y, which is left to the outline; the starts
    // rise by 4 pixels for each column further out.
    p.Line(F, x + 4, y + h, x + 4, y);
    p.Line(F, x + 3, y + h - 4, x + 3, y);
    p.Line(F, x + 2, y + h - 8, x + 2, y);
    p.Line(F, x + 1, y + h - 12, x + 1, y);
    p.Line(O, x, y, x + 4, y + h);
    p.Line(O, x + 4, y + h, x + w + 1, y + h);
    p.Line(O, x + w, y + h, x + w, y);
    p.Line(O, x + w, y, x, y);
    if (sel) p.Line(L, x + w, y, x + 1, y);
  } else if (slantStart_ == 0) {  // slanted end
    p.Fill(F, x + 1, y + 1, w - 5, 1);
    p.Fill(F, x + 1, y + h - 2, w - 5, 2);
    p.Fill(F, x + 1, y + 2, 1, h - 4);
    p.Fill(F, x + w - 6, y + 2, 2, h - 4);
    if (!DrawCaption(p, x + 2, y + 2)) return false;
    p.Line(F, x + w - 4, y + h, x + w - 4, y);
    p.Line(F, x + w - 3, y + h - 4, x + w - 3, y);
    p.Line(F, x + w - 2, y + h - 8, x + w - 2, y);
    p.Line(F, x + w - 1, y + h - 12, x + w - 1, y);
    p.Line(O, x, y, x, y + h);
    p.Line(O, x, y + h, x + w - 4, y + h);
    p.Line(O, x + w - 4, y + h, x + w, y);
    p.Line(O, x + w, y, x, y);
    if (sel) p.Line(L, x + w, y, x + 1, y);
  } else {  // both slanted
    p.Fill(F, x + 5, y + 1, w - 9, 1);
    p.Fill(F, x + 5, y + h - 2, w - 9, 2);
    p.Fill(F, x + 5, y + 2, 1, h - 4);
    p.Fill(F, x + w - 6, y + 2, 2, h - 4);
    if (!DrawCaption(p, x + 6, y + 2)) return false;
    p.Line(F, x + 4, y + h, x + 4, y);
    p.Line(F, x + 3, y + h - 4, x + 3, y);
    p.Line(F, x + 2, y + h - 8, x + 2, y);
    p.Line(F, x + 1, y + h - 12, x + 1, y);
    p.Line(F, x + w - 4, y + h, x + w - 4, y);
    p.Line(F, x + w - 3, y + h - 4, x + w - 3, y);
    p.Line(F, x + w - 2, y + h - 8, x + w - 2, y);
    p.Line(F, x + w - 1, y + h - 12, x + w - 1, y);
    p.Line(O, x, y, x + 4, y + h);
    p.Line(O, x + 4, y + h, x + w - 4, y + h);
    p.Line(O, x + w - 4, y + h, x + w, y);
    p.Line(O, x + w, y, x, y);
    if (sel) p.Line(L, x + w, y, x + 1, y);
  }
  return true;
}

// Not a plain mirror of the top look: the light still comes from the upper left, so the lower edge
// gets the shadow and dark shadow colours where the top look has a highlight.
bool GTabHeaderElement::DrawBottomBevel(Painter& p, int x, int y, int w, int h) {
  const COLORREF F = face_, L = highlight_, S = shadow_, D = darkShadow_;
  if (selected_ == 0) {
    p.Fill(F, x + 1, y, w - 1, 4);
    p.Fill(F, x + 1, y + h - 4, w - 1, 1);
    p.Fill(F, x + 1, y + 4, 3, h - 8);
    p.Fill(F, x + w - 4, y + 4, 4, h - 8);
    if (!DrawCaption(p, x + 4, y + 4)) return false;
    p.Line(F, x + w, y + h + 1, x + w, y - 1);
    p.Line(F, x + w + 1, y + h + 1, x + w + 1, y - 1);
    p.Dot(F, x + 1, y + h - 2);
    p.Dot(F, x, y + h - 2);
    p.Dot(F, x, y + h - 3);
    p.Dot(F, x + w - 1, y + h - 2);
    p.Dot(F, x + w, y + h - 2);
    p.Dot(F, x + w, y + h - 3);
    // An unselected header ends 2 pixels higher than a selected one, so rows y + h - 1 and y + h
    // go back to the face colour.
    p.Line(F, x, y + h, x + w, y + h);
    p.Line(F, x, y + h - 1, x + w, y + h - 1);
    p.Line(L, x, y + h - 3, x, y - 1);
    p.Dot(L, x + 1, y + h - 3);
    p.Line(S, x + 1, y + h - 3, x + w - 1, y + h - 3);
    p.Line(S, x + w - 1, y + h - 2, x + w - 1, y - 1);
    p.Line(D, x + 2, y + h - 2, x + w - 1, y + h - 2);
    p.Line(D, x + w, y + h - 3, x + w, y - 1);
    p.Dot(D, x + w - 1, y + h - 3);
    // The page's lower edge is two lines thick, dark shadow at y - 1 and shadow at y - 2, and the
    // selected branch has to paint over both to join the header to the page.
    if (row_ == 0) {
      p.Line(D, x - 3, y - 1, x + w + 2, y - 1);
      p.Line(S, x - 3, y - 2, x + w + 2, y - 2);
    }
  } else {
    // This fill starts 2 pixels above the header, whatever the row, so the selected face reaches
    // up to the page or into the row above.
    p.Fill(F, x - 2, y - 2, w + 4, 6);
    p.Fill(F, x - 2, y + h - 4, w + 4, 3);
    p.Fill(F, x - 2, y + 4, 5, h - 8);
    p.Fill(F, x + w - 5, y + 4, 7, h - 8);
    if (!DrawCaption(p, x + 3, y + 4)) return false;
    p.Dot(F, x - 2, y + h);
    p.Dot(F, x - 3, y + h);
    p.Dot(F, x - 3, y + h - 1);
    p.Dot(F, x + w + 1, y + h);
    p.Dot(F, x + w + 2, y + h);
    p.Dot(F, x + w + 2, y + h - 1);
    p.Line(L, x - 3, y + h - 1, x - 3, y - 2);
    p.Dot(L, x - 2, y + h - 1);
    p.Line(S, x - 2, y + h - 1, x + w + 1, y + h - 1);
    p.Line(S, x + w + 1, y + h, x + w + 1, y - 2);
    p.Line(D, x - 1, y + h, x + w + 1, y + h);
    p.Line(D, x + w + 2, y + h - 1, x + w + 2, y - 2);
    p.Dot(D, x + w + 1, y + h - 1);
    if (row_ == 0) {
      p.Line(F, x - 2, y - 1, x + w + 1, y - 1);
      p.Line(F, x - 2, y - 2, x + w + 1, y - 2);
    }
  }
  return true;
}
