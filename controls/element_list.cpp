/*
 * Stacks elements from a source in one column, paints them with their margins and finds the one
 * under a point. Measure first gathers the widest width and the summed height, then lets the
 * layout give the elements a common width and a position; Draw and HitTest rely on those stored
 * positions. Each pass restarts the source's single cursor, so one pass must not be started inside
 * another.
 */
#include "controls/element_list.h"

#include "toolkit/messages.h"

int GColumnLayout::Layout(std::int32_t alignment, Rect* area, const GLayoutRequest& request) {
  GElementSource* source = request.source;
  if (source == nullptr || area == nullptr) return kStatusInvalid;
  // The caller's area is widened in place, so the ten extra pixels also reach the list's bounds: a
  // widest element of 80 gives rows of 90.
  area->width += 10;
  int total = 0;
  for (source->First(); source->HasCurrent() != 0; source->Next()) {
    GElement* e = source->Current();
    if (e == nullptr) continue;
    Rect r;
    if (e->Measure(request.device, &r) != 1) continue;
    // Fixing the width discards a text element's measurement if anything changed, hence the second
    // Measure; without it the element would refuse to draw.
    r.width = area->width;
    e->SetSize(r);
    e->SetFixedSize(-1);
    e->Measure(request.device, &r);
    int x = area->x;
    if (alignment == GElement::kAlignRight) x = area->x + area->width - r.width;
    if (alignment == GElement::kAlignCenter) x = area->x + (area->width - r.width) / 2;
    if (e->SetPosition(Point(x, area->y + total)) != 1) continue;
    // Strips are recorded just where an element ends up narrower than the area, so that Draw can
    // paint the gaps beside it.
    if (request.backgrounds != nullptr) {
      if (x > area->x) request.backgrounds->Append(Rect{area->x, total, x - area->x, r.height});
      if (x + r.width < area->x + area->width)
        request.backgrounds->Append(
            Rect{x + r.width, total, area->x + area->width - x - r.width, r.height});
    }
    total += r.height;
  }
  return 1;
}

GElementList::~GElementList() { delete color_; }

int GElementList::SetSize(const Rect& r) {
  bounds_ = r;
  laidOut_ = 0;
  return 1;
}

// Adds to the height and widens the width already in out, so the caller must pass an empty
// rectangle.
int GElementList::ComputeExtent(GDC* device, Rect* out) {
  if (device == nullptr || source_ == nullptr || out == nullptr) return kStatusInvalid;
  for (source_->First(); source_->HasCurrent() != 0; source_->Next()) {
    GElement* e = source_->Current();
    if (e == nullptr) continue;
    // An earlier layout left the elements fixed at the column width; for text, clearing the flag
    // forces a fresh measure at its natural width.
    e->SetFixedSize(0);
    Rect r;
    if (e->Measure(device, &r) != 1) continue;
    out->height += r.height;
    if (r.width > out->width) out->width = r.width;
  }
  laidOut_ = -1;
  return 1;
}

int GElementList::Measure(GDC* device, Rect* out) {
  if (layout_ == nullptr || device == nullptr || device->IsAttached() == 0) return kStatusInvalid;
  if (source_ == nullptr) return 1;
  if (laidOut_ == 0) {
    Rect area;
    int r = ComputeExtent(device, &area);
    if (r != 1) return r;
    backgrounds_.Clear();
    r = layout_->Layout(kAlignLeft, &area, GLayoutRequest{source_, device, &backgrounds_});
    if (r != 1) return r;
    bounds_ = area;
    bounds_.width += left_ + right_;
    bounds_.height += top_ + bottom_;
  }
  if (out != nullptr) *out = bounds_;
  return 1;
}

int GElementList::Draw(const Point& origin, GDC* device) {
  if (device == nullptr || device->IsAttached() == 0 || source_ == nullptr) return 0;
  if (color_ == nullptr) color_ = device->NewColor();
  if (color_ == nullptr || laidOut_ == 0) return 0;
  if (source_->Count() <= 0) return -1;
  const int ox = origin.x + left_;
  const int oy = origin.y + top_;
  for (source_->First(); source_->HasCurrent() != 0; source_->Next()) {
    GElement* e = source_->Current();
    Point p;
    if (e != nullptr && e->GetPosition(&p) == 1) e->Draw(Point(ox + p.x, oy + p.y), device);
  }
  // Set after the elements have drawn, because text and image elements change the device's fill
  // colour. The strips are stored relative to the content, hence the added ox and oy.
  color_->SetColorRef(background_);
  device->SetFillColor(*color_);
  for (auto* node = backgrounds_.FirstNode(); node != backgrounds_.Sentinel(); node = node->next) {
    const Rect& r = node->item;
    device->FillRect(Rect{r.x + ox, r.y + oy, r.width, r.height});
  }
  FillAroundRect(device, Rect{origin.x, origin.y, bounds_.width, bounds_.height},
                 Rect{ox, oy, bounds_.width - right_ - left_, bounds_.height - bottom_ - top_});
  return -1;
}

// Takes a point relative to the list's origin. The null device suffices for elements already
// measured; a text element that is not is skipped, yet still counts in the index, so the answer
// matches the source's order.
int GElementList::HitTest(int x, int y) {
  if (source_ == nullptr || laidOut_ == 0) return -1;
  int index = 0;
  for (source_->First(); source_->HasCurrent() != 0; source_->Next(), ++index) {
    GElement* e = source_->Current();
    Rect r;
    Point p;
    if (e == nullptr || e->Measure(nullptr, &r) != 1 || e->GetPosition(&p) != 1) continue;
    const int lx = x - left_, ly = y - top_;
    if (p.x < lx && lx < p.x + r.width && p.y < ly && ly < p.y + r.height) return index;
  }
  return -1;
}
