/*
 * Lays out a strip of tab headers along one side of the control, paints it, and shows the page of
 * the selected header. Style and size changes run through Relayout and UpdateGeometry to
 * EnsureLayout, which measures the headers and then places them; painting and hit testing work
 * from the places this leaves. Taps and keys end in Select, which swaps rows if needed, repaints
 * the strip and changes the page. The tab list has one shared cursor: HeaderAt moves it, and the
 * methods park it when they are done. The shown flag of a header belongs to layout and scrolling,
 * the visible flag to the owner.
 */
#include "controls/tab.h"

#include <algorithm>

#include "controls/builtin_image.h"
#include "controls/speed_button.h"
#include "controls/window_class_names.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GCTab, GCPanel)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GCTab::OnLButtonDown)
LUMENO_ON_MESSAGE(WM_RBUTTONDOWN, &GCTab::OnRButtonDown)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GCTab::OnKeyDown)
LUMENO_ON_MESSAGE(WM_SIZE, &GCTab::OnSize)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &GCTab::OnSetFocus)
LUMENO_ON_MESSAGE(WM_KILLFOCUS, &GCTab::OnKillFocus)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCTab, kClassNameGCTab)

namespace {

constexpr int kArrowSize = 16;
constexpr int kPlacedArrowSize = 15;

// The position and length of a rectangle along the strip, and across it.
int Along(const Rect& r, bool vertical) { return vertical ? r.y : r.x; }
int AlongLength(const Rect& r, bool vertical) { return vertical ? r.height : r.width; }
int AcrossLength(const Rect& r, bool vertical) { return vertical ? r.width : r.height; }

}  // namespace

// Binds the window's device for drawing outside WM_PAINT and releases it
// again; inside a paint (the device already bound) it uses the device as it
// is. A window that was never painted gets its device here.
class GCTab::DeviceScope {
 public:
  explicit DeviceScope(GCTab& tab) : tab_(tab) {
    // An attached device belongs to whoever attached it: acquired_ stays false and the destructor
    // leaves the device bound. Scopes can therefore nest, and an inner one does not release the
    // device under an outer one.
    if (tab.device_ != nullptr && tab.device_->IsAttached() != 0) {
      result_ = 1;
      return;
    }
    if (tab.device_ == nullptr) {
      tab.device_ = new WindowGDC(nullptr, tab.size_);
      if (tab.device_ != nullptr) tab.device_->Detach();
    }
    result_ = tab.AcquireDC();
    acquired_ = result_ == 1;
  }
  ~DeviceScope() {
    if (acquired_) tab_.ReleaseDC();
  }
  DeviceScope(const DeviceScope&) = delete;
  DeviceScope& operator=(const DeviceScope&) = delete;
  int Result() const { return result_; }

 private:
  GCTab& tab_;
  int result_ = 0;
  bool acquired_ = false;
};

GCTab::GCTab(int x, int y, int width, int height, GWindow* parent, std::int32_t style)
    : GCPanel(x, y, width, height, parent, 0, 0), style_(style) {
  TakeStyleWords(style);
}

GCTab::~GCTab() {
  selectedHeader_ = nullptr;
  while (tabs_.Count() > 0) {
    // The entry leaves the list before its header is deleted, so the list does not hold a pointer
    // to a deleted header.
    tabs_.Seek(0);
    GTabHeaderElement* header = tabs_.CursorItem();
    tabs_.RemoveAtCursor();
    delete header;
  }
}

int GCTab::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GCPanel::Create(scheme) != 1) return 0;
  // AddTab copies these colours into each new header, so they have to be read before the first tab
  // is added.
  const SchemeSlot slots[] = {
      {scheme_index::kWindowText, &outlineColor_},
      {scheme_index::kBtnHighlight, &highlightColor_},
      {scheme_index::kBtnFace, &faceColor_},
      {scheme_index::kBtnShadow, &shadowColor_},
      {scheme_index::k3DDkShadow, &darkShadowColor_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

GTextElement* GCTab::NewCaptionElement(const String& caption, FontHandle* font) {
  return new GTextElement(caption, font, 0);
}

// ---------------------------------------------------------------------------
// Lookups

GTabHeaderElement* GCTab::HeaderAt(int index) {
  // Leaves the list's cursor on the item found, which RemoveTab relies on for its removal. An
  // index out of range gives null and does not move the cursor.
  if (index < 0 || index >= tabs_.Count()) return nullptr;
  tabs_.Seek(index);
  return tabs_.CursorItem();
}

// Walks the nodes themselves, not the cursor. Of several tabs with the same caption the first is
// found; -1 means none.
int GCTab::FindTab(const String& caption) {
  int found = -1;
  int i = 0;
  for (auto* n = tabs_.FirstNode(); n != tabs_.Sentinel(); n = n->next, ++i) {
    if (n->item->Caption() == caption) {
      found = i;
      break;
    }
  }
  ParkCursor();
  return found;
}

GTabPanel* GCTab::PageOf(int index) {
  GTabHeaderElement* h = HeaderAt(index);
  ParkCursor();
  return h != nullptr ? h->Page() : nullptr;
}

std::int16_t GCTab::IsTabVisible(int index) {
  GTabHeaderElement* h = HeaderAt(index);
  ParkCursor();
  return h != nullptr ? h->IsVisible() : 0;
}

// A negative start means from the end that the step leads away from: the first tab for step 1, the
// last for step -1. Otherwise the search begins beside the start. With tab 1 of four hidden, going
// forward from 0 gives 2 and going back from 0 gives -1. An empty list also gives -1.
int GCTab::NextVisible(int from, int step) {
  const int count = tabs_.Count();
  int i = from < 0 ? (step > 0 ? 0 : count - 1) : from + step;
  for (; i >= 0 && i < count; i += step) {
    if (HeaderAt(i)->IsVisible() != 0) break;
  }
  const int found = i >= 0 && i < count ? i : -1;
  ParkCursor();
  return found;
}

// Stricter than NextVisible: the tab must also be shown, that is, neither scrolled out nor dropped
// for lack of room. When the first or last answers of the two searches differ, there are tabs
// beyond that end of the strip, which is how the arrows learn their state.
int GCTab::NextSelectable(int from, int step) {
  const int count = tabs_.Count();
  int i = from < 0 ? (step > 0 ? 0 : count - 1) : from + step;
  for (; i >= 0 && i < count; i += step) {
    GTabHeaderElement* h = HeaderAt(i);
    if (h->IsVisible() != 0 && h->IsShown() != 0) break;
  }
  const int found = i >= 0 && i < count ? i : -1;
  ParkCursor();
  return found;
}

int GCTab::FirstVisible() { return NextVisible(-1, 1); }
int GCTab::LastVisible() { return NextVisible(-1, -1); }
int GCTab::FirstSelectable() { return NextSelectable(-1, 1); }
int GCTab::LastSelectable() { return NextSelectable(-1, -1); }

// ---------------------------------------------------------------------------
// Style and geometry

void GCTab::TakeStyleWords(std::int32_t style) {
  // These words repeat the style bit by bit, -1 for set and 0 for clear. They must agree with
  // style_, so ApplyStyle takes them again from the old style when it refuses the new one.
  side_ = static_cast<std::int16_t>(style & tab_style::kSideMask);
  slantStart_ = (style & kSlantStart) != 0 ? -1 : 0;
  slantEnd_ = (style & kSlantEnd) != 0 ? -1 : 0;
  bevel_ = (style & kBevelHeaders) != 0 ? -1 : 0;
  scroll_ = (style & kScrollHeaders) != 0 ? -1 : 0;
  multiRow_ = (style & kMultiRow) != 0 ? -1 : 0;
}

// The force flag is needed because the constructor has already stored this style: without it
// ApplyStyle would see no change and return before laying anything out.
int GCTab::CreateChildren() { return ApplyStyle(style_, true); }

int GCTab::SetStyle(std::int32_t style) { return ApplyStyle(style, false); }

int GCTab::ApplyStyle(std::int32_t style, bool force) {
  const std::int32_t old = style_;
  // Taken before the test below, which reads the new words and not the style value.
  TakeStyleWords(style);
  if (!force && style == old) return 1;
  // A refused style leaves the control as it was.
  if ((scroll_ != 0 && multiRow_ != 0) || Vertical()) {
    TakeStyleWords(old);
    return kStatusInvalid;
  }
  style_ = style;
  for (auto* n = tabs_.FirstNode(); n != tabs_.Sentinel(); n = n->next) n->item->SetStyle(style);
  // Counting starts again from one row; Relayout adds rows as the headers turn out to need them.
  if (multiRow_ != 0) rows_ = 1;
  const bool selected = selectedHeader_ != nullptr;
  const int first = FirstVisible();
  // Set before the layout, because MeasureHeaders leaves headers before this index unshown in a
  // scrolling strip. A style change also moves the selection back to this first visible tab.
  if (selected && first >= 0) firstShown_ = first;
  int r = Relayout(1);
  if (r == 1 && selected && first >= 0) r = Select(first);
  return r;
}

void GCTab::ComputeRects(const Rect& client, Rect* strip, Rect* page) const {
  // For tabs on top, a client area of 200 x 100 and a thickness of 20 give the strip (0, 0, 200,
  // 20) and the page (1, 22, 197, 76). The margins around the page leave room for the lines of
  // PaintPageFrame.
  const int W = client.width, H = client.height, t = Thickness();
  switch (side_) {
    case kTabsTop:
      *strip = Rect{0, 0, W, t};
      *page = Rect{1, t + 2, W - 3, H - t - 4};
      break;
    case kTabsBottom:
      *strip = Rect{0, H - t - 1, W, t};
      *page = Rect{1, 1, W - 3, H - t - 4};
      break;
    case kTabsLeft:
      *strip = Rect{0, 0, t, H};
      *page = Rect{t + 3, 1, W - t - 5, H - 2};
      break;
    default:
      *strip = Rect{W - t - 2, 0, t, H};
      *page = Rect{1, 1, W - t - 4, H - 2};
      break;
  }
  // The arrows take their room from the start of the strip only; the page rectangle does not
  // change.
  if (scroll_ == 0) return;
  if (Vertical()) {
    strip->y += kArrowArea;
    strip->height -= kArrowArea;
  } else {
    strip->x += kArrowArea;
    strip->width -= kArrowArea;
  }
}

int GCTab::Thickness() const {
  const TabMetrics& m = metrics_;
  int t = bevel_ != 0 ? m.textHeight + m.bevelTop + m.bevelBottom
                      : m.textHeight + m.flatTop + m.flatBottom;
  // The thickness follows the row count, so each change of rows_ moves both the strip and the page
  // rectangle.
  if (multiRow_ != 0) t *= rows_;
  return t;
}

// Finds the row count by trial. Each pass lays the strip out with rows_ rows, and the answer says
// whether one more or one fewer is needed: three rows' worth of tabs starting from one row takes
// the passes 1, 2 and 3. Without multiple rows a single pass is enough.
int GCTab::Relayout(int force) {
  if (multiRow_ == 0) return UpdateGeometry(force);
  // Unchanged strip: the rows stay as they are (a layout that does not run
  // cannot assign them again).
  Rect client, strip, page;
  if (force == 0 && GetClientRect(&client) == 1) {
    ComputeRects(client, &strip, &page);
    if (strip == laidOutStrip_) return UpdateGeometry(0);
  }
  // A row of -1 means not assigned yet. LayoutHeaders fills in only such headers, so without this
  // the old rows would be kept.
  for (auto* n = tabs_.FirstNode(); n != tabs_.Sentinel(); n = n->next) n->item->SetRow(-1);
  int r = UpdateGeometry(force);
  // The number of attempts is limited, so answers that alternate between more and fewer rows
  // cannot keep the loop running forever.
  for (int retry = 0; retry < kMaxRows; ++retry) {
    if (r == kLayoutNeedsMoreRows) {
      if (++rows_ > kMaxRows) {
        // The count is put back in range before giving up, since Thickness and the row arrays use
        // it later.
        --rows_;
        return kStatusInvalid;
      }
    } else if (r == kLayoutNeedsFewerRows) {
      if (--rows_ < 1) {
        rows_ = 1;
        return kStatusInvalid;
      }
    } else {
      return r;
    }
    r = UpdateGeometry(force);
  }
  return 1;
}

int GCTab::UpdateGeometry(int force) {
  if (scroll_ != 0 && multiRow_ != 0) return 0;
  Rect client;
  if (GetClientRect(&client) != 1) return 0;
  const int t = Thickness();
  // Too small for the headers: everything keeps its old geometry, and the
  // next size with room lays the strip out again, even the size it had
  // (tabs may have come meanwhile).
  bool tooSmall;
  if (!Vertical()) {
    // A plain strip can squeeze and overlap its headers, so two minimum strides are enough. A
    // strip with rows or scrolling does not shorten a header when placing it, so the widest one
    // must fit, together with the lead, the gap and the 2 pixels LayoutHeaders asks for beyond its
    // length.
    int need = 2 * minimumStride_;
    if (multiRow_ != 0 || scroll_ != 0) {
      int widest = 0;
      for (auto* n = tabs_.FirstNode(); n != tabs_.Sentinel(); n = n->next)
        widest = std::max(widest, n->item->NaturalBounds().width);
      need = widest + metrics_.bevelLead + metrics_.gap + 2;
    }
    tooSmall = client.width < need || client.height < t + 10;
  } else {
    tooSmall = client.height < 20 || client.width < t + 10;
  }
  if (tooSmall) {
    laidOutStrip_ = Rect{};
    return kStatusInvalid;
  }
  // The arrows have to exist before they are moved below. Making them ahead of the first change to
  // the rectangles also means that a failure here leaves the old geometry in force.
  if (scroll_ != 0 && MakeArrows() != 1) return kStatusInvalid;

  clientRect_ = client;
  const Rect oldPage = pageRect_;
  ComputeRects(client, &stripRect_, &pageRect_);
  if (scroll_ != 0) {
    const Rect& s = stripRect_;
    if (Vertical()) {
      // The arrows stand side by side without a gap: 15 pixels from position 1, then 15 pixels
      // from position 16.
      backArrow_->Move(s.x + 1, 1, kPlacedArrowSize, kPlacedArrowSize);
      forwardArrow_->Move(s.x + 1, 16, kPlacedArrowSize, kPlacedArrowSize);
    } else {
      backArrow_->Move(1, s.y + 1, kPlacedArrowSize, kPlacedArrowSize);
      forwardArrow_->Move(16, s.y + 1, kPlacedArrowSize, kPlacedArrowSize);
    }
    backArrow_->Show(-1);
    forwardArrow_->Show(-1);
  } else {
    // Arrows left from a scrolling style are hidden, not deleted, and MakeArrows finds them again
    // if scrolling comes back.
    if (backArrow_ != nullptr) backArrow_->Show(0);
    if (forwardArrow_ != nullptr) forwardArrow_->Show(0);
  }
  InvalidateStrip();
  // The page frame moves with the page rectangle.
  if (!(pageRect_ == oldPage)) Invalidate(1);
  for (auto* n = tabs_.FirstNode(); n != tabs_.Sentinel(); n = n->next) {
    // Hidden pages are moved too, so that Select only has to show one.
    if (GTabPanel* page = n->item->Page())
      page->Move(pageRect_.x, pageRect_.y, pageRect_.width, pageRect_.height);
  }
  ParkCursor();
  layoutValid_ = 0;
  // The strip can stay the same while the page changes: a top strip does not depend on the client
  // height. In that case the headers keep their places unless the caller forces a layout.
  if (force == 0 && stripRect_ == laidOutStrip_) return 1;
  laidOutStrip_ = stripRect_;
  return EnsureLayout();
}

void GCTab::InvalidateStrip() {
  // PaintStrip fills one pixel beyond the strip's thickness, on the side towards larger
  // coordinates, so the invalid area includes it.
  Rect dirty = stripRect_;
  if (Vertical())
    dirty.width += 1;
  else
    dirty.height += 1;
  InvalidateRect(dirty, 1);
}

int GCTab::MakeArrows() {
  if (backArrow_ != nullptr && forwardArrow_ != nullptr) return 1;
  GApplication* app = GetApplication();
  if (app == nullptr) return kStatusInvalid;
  // Gives a working button or null: one whose window cannot be created is deleted here. The place
  // and size are provisional, because UpdateGeometry moves both arrows right after they are made.
  auto make = [&](int x, int image, int disabledImage, const GCallback& click) -> GCSpeedButton* {
    auto* b = new GCSpeedButton(x, 1, kArrowSize, kArrowSize, this, GetBuiltinImage(image),
                                GetBuiltinImage(disabledImage), 0);
    if (b == nullptr) return nullptr;
    b->SetOnClick(click);
    if (app->CreateWindow(b) != 1) {
      DeleteWindow(b);
      return nullptr;
    }
    return b;
  };
  if (backArrow_ == nullptr) {
    backArrow_ = make(1, BuiltinImage::kTabBack, BuiltinImage::kTabBackDisabled,
                      GCallback::Of<&GCTab::ScrollBack>(this));
    if (backArrow_ == nullptr) return kStatusInvalid;
  }
  forwardArrow_ = make(17, BuiltinImage::kTabForward, BuiltinImage::kTabForwardDisabled,
                       GCallback::Of<&GCTab::ScrollForward>(this));
  if (forwardArrow_ == nullptr) {
    DeleteWindow(backArrow_);
    return kStatusInvalid;
  }
  return 1;
}

int GCTab::EnsureLayout() {
  if (layoutValid_ != 0) return 1;
  DeviceScope scope(*this);
  if (scope.Result() != 1) return 0;
  if (device_ == nullptr || device_->IsAttached() == 0) return kStatusInvalid;
  // An empty strip is a success, whereas LayoutHeaders would answer it with an error. The layout
  // stays marked as not valid, so the first tab added is measured and placed.
  if (tabs_.Count() == 0) return 1;
  measuredRect_ = stripRect_;
  int r = MeasureHeaders();
  if (r == 1) r = LayoutHeaders(measuredRect_);
  // MeasureHeaders sets the flag as well, but the layout counts as valid only when the placing has
  // succeeded too.
  layoutValid_ = r == 1 ? -1 : 0;
  ParkCursor();
  return r;
}

// Chooses one common length for the headers and the stride, the distance between the starts of
// neighbours. Flat headers overlap, so the stride may be shorter than the length. Bevelled headers
// keep their natural length.
int GCTab::MeasureHeaders() {
  const bool vertical = Vertical();
  const int W = AlongLength(measuredRect_, vertical);
  const int n = tabs_.Count();
  int widest = 0;
  int i = 0;
  for (auto* node = tabs_.FirstNode(); node != tabs_.Sentinel(); node = node->next, ++i) {
    GTabHeaderElement* h = node->item;
    if (!vertical) {
      // A header dropped earlier for lack of room gets a new chance here; only those scrolled out
      // in front stay unshown.
      if (!(scroll_ != 0 && i < firstShown_)) h->SetShown(-1);
    } else if (scroll_ == 0) {
      h->SetShown(-1);
    }
    if (h->IsVisible() == 0) continue;
    // The fixed size from the last layout is lifted first, so that Measure gives the header's own
    // length and not the stretched or squeezed one.
    h->SetFixedSize(0);
    Rect r;
    if (h->Measure(device_, &r) == 1) widest = std::max(widest, AlongLength(r, vertical));
  }
  const int D = minimumStride_;
  if (n < 2) widest = std::min(widest, W);
  int w = widest;
  if (n >= 2) {
    // Room for the margins and slants, which comes on top of the headers' length in the sum below.
    const int E = vertical ? metrics_.flatTop + metrics_.flatBottom + 2 * metrics_.slantWidth
                           : metrics_.flatLeft + metrics_.flatRight + 2 * metrics_.slantWidth;
    // Starts with the widest header and takes off one pixel at a time until the strides reach the
    // minimum. With W = 200, D = 20, E = 10 and a widest header of 60, five headers give q = 130 /
    // 4 = 32 at once. Eight give 130 / 7 = 18, too close, and w falls to 50, where 140 / 7 = 20.
    // Ten never fit: w stops at 40 with a stride of 20, and the last ones overflow.
    for (;;) {
      if (w < W - D - E) {
        const int q = (W - w - E) / (n - 1);
        if (q > widest - D) {
          // Never closer than the minimum stride, also for narrow headers.
          stride_ = std::max(widest - D, D);
          break;
        }
        if (q >= D) {
          stride_ = q;
          break;
        }
      }
      if (--w < 2 * D) {
        w = 2 * D;
        stride_ = D;
        break;
      }
    }
  }
  // A scrolling strip is not fitted to its length: the headers keep the widest length, and what
  // does not fit waits beyond the end.
  if (scroll_ != 0 && !vertical) {
    stride_ = std::max(widest - D, D);
    w = widest;
  }
  if (bevel_ == 0) {
    for (auto* node = tabs_.FirstNode(); node != tabs_.Sentinel(); node = node->next) {
      GTabHeaderElement* h = node->item;
      if (h->IsVisible() == 0 || (vertical && h->IsShown() == 0)) continue;
      Rect r;
      if (h->Measure(device_, &r) != 1) continue;
      if (vertical)
        h->SetSize(Rect{r.x, r.y, r.width, w});
      else
        h->SetSize(Rect{r.x, r.y, w, r.height});
      h->SetFixedSize(-1);
    }
  }
  layoutValid_ = -1;
  return 1;
}

// Places the headers in tab order, keeping for each row its free length and next position. Besides
// success and failure it can ask for more or fewer rows; Relayout answers that by changing rows_
// and calling again. It needs the stride that MeasureHeaders left.
int GCTab::LayoutHeaders(const Rect& R) {
  noRowLeft_ = false;
  if (tabs_.Count() == 0) return kStatusInvalid;
  const int s = stride_;
  const bool vertical = Vertical();
  // The clamp keeps the row arrays below within their size.
  const int rows = std::clamp(rows_, 1, kMaxRows);
  int free[kMaxRows], next[kMaxRows], thickness[kMaxRows];
  for (int i = 0; i < rows; ++i) {
    free[i] = AlongLength(R, vertical);
    next[i] = Along(R, vertical) + (bevel_ != 0 ? metrics_.bevelLead : 0);
    thickness[i] = multiRow_ != 0 ? AcrossLength(R, vertical) / rows : AcrossLength(R, vertical);
  }
  int c = 0;
  for (auto* node = tabs_.FirstNode(); node != tabs_.Sentinel(); node = node->next) {
    GTabHeaderElement* h = node->item;
    if (h->IsVisible() == 0) continue;
    Rect m;
    if (h->Measure(device_, &m) != 1) continue;
    if (h->IsShown() == 0) continue;
    // Bevelled headers are placed by their natural size, because the measured one may still be
    // what JustifyRows stretched them to.
    if (bevel_ != 0) {
      m.width = h->NaturalBounds().width;
      m.height = h->NaturalBounds().height;
    }
    int len = vertical ? m.height : m.width;
    int across = vertical ? m.width : m.height;
    if (len < 1 || across < 1) return kStatusInvalid;
    // What happens to a header that does not fit depends on the style. With multiple rows it opens
    // the next row, and later headers do not go back to fill the one before. A plain strip
    // shortens it to what is left. A scrolling strip keeps its length and leaves it to PaintStrip
    // to drop it.
    if (len + 2 > free[c]) {
      if (multiRow_ != 0) {
        ++c;
        if (c >= kMaxRows) {
          h->SetShown(0);  // no row is left for it
          noRowLeft_ = true;
          return kStatusInvalid;
        }
        if (c >= rows) return kLayoutNeedsMoreRows;
      } else if (scroll_ == 0) {
        len = free[c] - 2;
      }
    }
    int row = 0;
    if (multiRow_ != 0) {
      // A row assigned earlier is kept, so the swap made by Select survives the layout that
      // follows it.
      row = h->Row();
      if (row < 0) {
        row = c;
        h->SetRow(c);
      }
      if (row >= rows) return kLayoutNeedsMoreRows;
    }
    across = std::min(across, thickness[row]);
    int x, y, w, hh;
    if (vertical) {
      w = across;
      hh = len;
      x = side_ == kTabsLeft ? R.x + R.width - w * (row + 1) : R.x + w * row;
      y = next[row];
    } else {
      w = len;
      hh = across;
      // Row 0 lies next to the pages. In a top strip 60 high with three rows of 20, row 0 is at y
      // = 40 and row 2 at y = 0; in a bottom strip the order is reversed.
      y = side_ == kTabsTop ? R.y + R.height - hh * (row + 1) : R.y + hh * row;
      x = next[row];
    }
    h->SetSize(Rect{x, y, w, hh});
    h->SetFixedSize(-1);
    h->Measure(device_, nullptr);
    if (h->SetPosition(Point(x, y)) != 1) return kStatusInvalid;
    // Bevelled or wrapped headers stand beside each other, 2 pixels apart. Flat ones in a single
    // row overlap: with a length of 60 and a stride of 32 they start at 0, 32 and 64, each
    // covering 28 pixels of its neighbour's span.
    const int advance = multiRow_ != 0 || bevel_ != 0 ? len + 2 : s;
    next[row] += advance;
    free[row] -= advance;
  }
  if (multiRow_ == 0) return 1;
  // Rows are counted from the highest one in use. If three were laid out and the highest row is 1,
  // two are used, and the strip has to become thinner.
  int used = 0;
  for (auto* node = tabs_.FirstNode(); node != tabs_.Sentinel(); node = node->next) {
    GTabHeaderElement* h = node->item;
    if (h->IsVisible() != 0 && h->IsShown() != 0) used = std::max(used, h->Row() + 1);
  }
  if (used < rows) return kLayoutNeedsFewerRows;
  JustifyRows(R);
  return 1;
}

// Stretches each row so that its last header ends gap + 2 pixels before the strip's end. The spare
// length is shared out in proportion to the natural lengths, and the last header takes what
// rounding leaves over.
void GCTab::JustifyRows(const Rect& R) {
  const bool vertical = Vertical();
  const int start = Along(R, vertical);
  const int end = start + AlongLength(R, vertical);
  const int gap = metrics_.gap;
  for (int row = 0; row < rows_; ++row) {
    int count = 0, e = start;
    for (auto* node = tabs_.FirstNode(); node != tabs_.Sentinel(); node = node->next) {
      GTabHeaderElement* h = node->item;
      if (h->IsVisible() == 0 || h->IsShown() == 0 || h->Row() != row) continue;
      ++count;
      // The row's end if its headers had their natural lengths. With a strip from 0 to 200, a gap
      // of 2 and headers of 50 and 100 at 0 and 52, it is 154, so 46 pixels are spare.
      e = std::max(e,
                   Along(h->Bounds(), vertical) + AlongLength(h->NaturalBounds(), vertical) + gap);
    }
    if (count == 0) continue;
    int moved = 0, seen = 0;
    for (auto* node = tabs_.FirstNode(); node != tabs_.Sentinel(); node = node->next) {
      GTabHeaderElement* h = node->item;
      if (h->IsVisible() == 0 || h->IsShown() == 0 || h->Row() != row) continue;
      ++seen;
      Rect b = h->Bounds();
      // The two references point into the copy b, so one calculation serves both directions; the
      // result counts only once it is handed back through SetSize and SetPosition.
      int& pos = vertical ? b.y : b.x;
      int& len = vertical ? b.height : b.width;
      const int natural = AlongLength(h->NaturalBounds(), vertical);
      if (count == 1) {
        len = end - gap - pos - 2;
      } else {
        // Continuing that example, the first header gains 50 * 46 / 154 = 14 and becomes 64 long.
        // The second moves by 14 to 66 and gets 200 - 2 - 2 - 66 = 130, so it ends at 196, still 2
        // pixels after the first.
        const int extra = e > start ? natural * (end - e) / (e - start) : 0;
        pos += moved;
        len = seen == count ? end - gap - 2 - pos : natural + extra;
        moved += extra;
      }
      h->SetSize(b);
      h->SetFixedSize(-1);
      h->Measure(device_, nullptr);
      h->SetPosition(Point(b.x, b.y));
    }
  }
}

// ---------------------------------------------------------------------------
// Tabs

int GCTab::AddTab(const String& caption) {
  GApplication* app = GetApplication();
  if (app == nullptr) return kStatusInvalid;
  // A control whose style is never applied (the only way to a left or right
  // strip) has not been laid out: the size it was created with never reached
  // it as a WM_SIZE.
  if (clientRect_ == Rect{}) UpdateGeometry(0);
  auto* page =
      new GTabPanel(pageRect_.x, pageRect_.y, pageRect_.width, pageRect_.height, this, caption);
  if (page == nullptr) return kStatusInvalid;
  // Every failure after the page object exists goes through here. Headers and text are dealt with
  // first, the page last.
  auto dropPage = [&]() {
    DeleteWindow(page);
    return kStatusInvalid;
  };
  if (app->CreateWindow(page) != 1) return dropPage();
  GTextElement* text = NewCaptionElement(caption, app->GetUiFont());
  if (text == nullptr) return dropPage();
  text->SetSize(Rect{0, 0, 0, metrics_.textHeight});
  text->SetAlignment(GElement::kAlignCenter);
  text->SetForegroundColor(outlineColor_);
  text->SetBackgroundColor(faceColor_);
  // Until the header exists the text has to be deleted separately; later failures delete just the
  // header and the page.
  auto* header = new GTabHeaderElement(text, page, caption);
  if (header == nullptr) {
    delete text;
    return dropPage();
  }
  header->SetOutlineColor(outlineColor_);
  header->SetBackgroundColor(faceColor_);
  header->SetHighlightColor(highlightColor_);
  header->SetShadowColor(shadowColor_);
  header->SetDarkShadowColor(darkShadowColor_);
  header->SetStyle(style_);
  if (tabs_.Append(header) == 0) {
    delete header;
    ParkCursor();
    return dropPage();
  }
  // The new tab starts hidden and unselected; only Select brings a page forward.
  page->Show(0);
  header->SetSelected(0);
  int r = LayOutAgain();
  // The status alone does not tell a full strip from one that is too small for now. In the second
  // case the tab stays and gets its place when the control grows, so noRowLeft_ has to decide.
  if (r == kStatusInvalid && noRowLeft_) {
    // All ten rows are full: the tab is not added, and the others go back to
    // the places they had.
    tabs_.Seek(tabs_.Count() - 1);
    tabs_.RemoveAtCursor();
    DeleteTab(header);
    LayOutAgain(true);
    ParkCursor();
    return kStatusInvalid;
  }
  // A layout that failed or did not run (a multi-row strip too small) gave
  // the new header no place: it must not be drawn and hit at a made-up one.
  if (r != 1 && multiRow_ != 0 && header->Row() < 0) header->SetShown(0);
  // The headers moved for the new one.
  InvalidateStrip();
  // The first tab of a control selects itself, provided its layout succeeded; later tabs leave the
  // selection alone.
  if (r == 1 && tabs_.Count() == 1) r = Select(0);
  ParkCursor();
  return r;
}

int GCTab::LayOutAgain(bool force) {
  layoutValid_ = 0;
  noRowLeft_ = false;
  // Forcing borrows the answer for more rows merely to enter the branch below. It does not add a
  // row itself: Relayout works out the count.
  int r = force ? kLayoutNeedsMoreRows : EnsureLayout();
  if (r == kLayoutNeedsMoreRows || r == kLayoutNeedsFewerRows) {
    r = Relayout(1);
    // Rows are assigned afresh in tab order: the selected row goes back to
    // the pages.
    if (r == 1 && multiRow_ != 0 && selectedHeader_ != nullptr) Select(selectedIndex_);
  }
  return r;
}

void GCTab::DeleteTab(GTabHeaderElement* header) {
  // The header must already be off the list. Its page is hidden and its pointer fetched while the
  // header still exists, and the window goes last.
  header->HidePage();
  GTabPanel* page = header->Page();
  delete header;
  DeleteWindow(page);
}

int GCTab::RemoveTab(int index) {
  GTabHeaderElement* removed = HeaderAt(index);
  if (removed == nullptr) return kStatusInvalid;
  // Removes the item HeaderAt left the cursor on, so nothing that moves the cursor may come
  // between the two calls.
  tabs_.RemoveAtCursor();
  // Nothing may keep pointing at the header that goes.
  if (removed == selectedHeader_) {
    selectedHeader_ = nullptr;
    selectedIndex_ = kNoSelection;
  } else if (selectedIndex_ > index) {
    // Tabs behind the removed one move down by one: with tab 3 selected, removing tab 1 makes the
    // same header number 2.
    --selectedIndex_;
  }
  if (firstShown_ > index) --firstShown_;
  // Keeps the index within the list, and at 0 when the list has become empty.
  firstShown_ = std::clamp(firstShown_, 0, std::max(tabs_.Count() - 1, 0));
  // The selection goes to the first tab, or to the first visible one when
  // the first is hidden: a hidden tab selected would show no page at all.
  const int first = FirstVisible();
  if (first >= 0) {
    Select(first);
  } else if (selectedHeader_ != nullptr) {
    selectedHeader_->HidePage();
    selectedHeader_ = nullptr;
    selectedIndex_ = kNoSelection;
  }
  // The header is deleted only after Select has run, so the new page is already up when the old
  // one is hidden.
  DeleteTab(removed);
  // The strip loses a header even when nothing is selected to repaint it.
  InvalidateStrip();
  // A row left empty goes.
  const int r = LayOutAgain();
  ParkCursor();
  return r;
}

int GCTab::Select(int index) {
  GTabHeaderElement* h = HeaderAt(index);
  if (h == nullptr) {
    ParkCursor();
    return kStatusInvalid;
  }
  GTabHeaderElement* previous = selectedHeader_;
  selectedIndex_ = index;
  selectedHeader_ = h;
  // The order matters when the same header is selected again, as LayOutAgain and OnSize do:
  // clearing first and setting second leaves it selected.
  if (previous != nullptr) previous->SetSelected(0);
  h->SetSelected(-1);
  if (multiRow_ != 0 && h->Row() > 0) {
    // Rows swap so that the selected row touches the pages.
    const int row = h->Row();
    // With the selected header in row 2, rows 2 and 0 trade places and row 1 stays. Each header is
    // changed once at most; two independent tests would move the row straight back.
    for (auto* n = tabs_.FirstNode(); n != tabs_.Sentinel(); n = n->next) {
      if (n->item->Row() == row)
        n->item->SetRow(0);
      else if (n->item->Row() == 0)
        n->item->SetRow(row);
    }
    DeviceScope scope(*this);
    if (scope.Result() != 1) return scope.Result();
    // From the measured sizes, not the widths the last justification gave:
    // rows that did not swap keep their places.
    measuredRect_ = stripRect_;
    MeasureHeaders();
    LayoutHeaders(stripRect_);
  }
  {
    DeviceScope scope(*this);
    if (scope.Result() != 1) return scope.Result();
    // Bevel headers open the frame's line under the selected one; the line
    // left behind is drawn again too.
    if (bevel_ != 0 && EnsureDrawingColor()) PaintPageFrame();
    PaintStrip();
  }
  // The new page is shown before the old one is hidden, so the page area is not left uncovered in
  // between. Selecting the same tab again only repaints.
  if (previous != h) {
    h->ShowPage();
    if (previous != nullptr) previous->HidePage();
  }
  ParkCursor();
  return 1;
}

int GCTab::SetTabVisible(int index, std::int16_t visible) {
  GTabHeaderElement* h = HeaderAt(index);
  if (h == nullptr) {
    ParkCursor();
    return kStatusInvalid;
  }
  // Reduced to -1 or 0, so that any non-zero argument compares equal to the stored flag.
  const std::int16_t flag = visible != 0 ? -1 : 0;
  if (h->IsVisible() == flag) {
    ParkCursor();
    return 1;
  }
  h->SetVisible(flag);
  // Rows come and go with the tab.
  const int r = LayOutAgain();
  if (flag != 0) {
    // Making a tab visible also selects it.
    Select(index);
  } else if (h == selectedHeader_) {
    const int first = FirstVisible();
    if (first >= 0) {
      Select(first);
    } else {
      // No tab is left to select: none is, and no page shows.
      h->HidePage();
      selectedHeader_ = nullptr;
      selectedIndex_ = kNoSelection;
      DeviceScope scope(*this);
      if (scope.Result() == 1) PaintStrip();
    }
  } else if (selectedIndex_ >= 0) {
    // Selected again although it did not change, because this repaints the strip and brings its
    // row back to the pages.
    Select(selectedIndex_);
  }
  ParkCursor();
  return r;
}

// Flat headers overlap, so several can contain the point. The search goes from the selected one
// outwards, first to later tabs and then to earlier ones, which matches the painting: the header
// nearer the selected one lies on top.
int GCTab::HitTest(int x, int y) {
  const int count = tabs_.Count();
  auto hit = [&](int i) {
    GTabHeaderElement* h = HeaderAt(i);
    if (h == nullptr || h->IsVisible() == 0 || h->IsShown() == 0) return false;
    Rect r;
    Point p;
    if (h->Measure(device_, &r) != 1 || h->GetPosition(&p) != 1) return false;
    // The edges do not count: a header at 10 with a width of 50 answers for 11 to 59.
    return x > p.x && x < p.x + r.width && y > p.y && y < p.y + r.height;
  };
  int found = -1;
  const int sel = selectedIndex_ >= 0 && selectedIndex_ < count ? selectedIndex_ : -1;
  if (sel >= 0 && hit(sel)) found = sel;
  for (int i = sel + 1; found < 0 && i < count; ++i)
    if (hit(i)) found = i;
  for (int i = sel - 1; found < 0 && i >= 0; --i)
    if (hit(i)) found = i;
  ParkCursor();
  return found;
}

// ---------------------------------------------------------------------------
// Input

int GCTab::OnLButtonDown(WPARAM, LPARAM position) {
  const int x = GET_X_LPARAM(position);
  const int y = GET_Y_LPARAM(position);
  const int index = HitTest(x, y);
  if (index < 0) return kStatusInvalid;
  // A tap on the selected header still takes the keyboard; a tap beside the headers has already
  // returned without doing so.
  SetFocus();
  if (index == selectedIndex_) return 1;
  return Select(index);
}

void GCTab::ShowFrom(int index) {
  // Marks everything from here on as shown, even what does not fit. PaintStrip drops the excess
  // when it finds headers running over the end.
  firstShown_ = index;
  int i = 0;
  for (auto* n = tabs_.FirstNode(); n != tabs_.Sentinel(); n = n->next, ++i)
    n->item->SetShown(i >= index ? -1 : 0);
}

void GCTab::PlaceHeaders() {
  DeviceScope scope(*this);
  // Uses the stride of the last measurement, since scrolling changes which headers are shown but
  // not their lengths.
  if (scope.Result() == 1) LayoutHeaders(stripRect_);
  ParkCursor();
}

int GCTab::OnKeyDown(WPARAM key, LPARAM) {
  if (Vertical()) return 1;
  switch (key) {
    case VK_RIGHT:
    case VK_LEFT: {
      const int step = key == VK_RIGHT ? 1 : -1;
      if (scroll_ != 0) {
        const int end = step > 0 ? LastSelectable() : FirstSelectable();
        // When the selected tab is the last one shown in this direction and another visible one
        // follows, the strip scrolls first. Otherwise the search for a target below would not find
        // that tab.
        if (end >= 0 && end == selectedIndex_ && NextVisible(selectedIndex_, step) >= 0) {
          if (step > 0)
            ScrollForward();
          else
            ScrollBack();
        }
        const int neighbour = NextVisible(selectedIndex_, step);
        GTabHeaderElement* h = HeaderAt(neighbour);
        // The neighbour can still be out of sight, for instance when the arrows scrolled the
        // selected tab away; the strip then starts at the neighbour.
        if (h != nullptr && h->IsShown() == 0) {
          ShowFrom(neighbour);
          PlaceHeaders();
        }
        ParkCursor();
      }
      const int target = NextSelectable(selectedIndex_, step);
      // The selection stops at either end and does not wrap around.
      if (target < 0) return 0;
      return Select(target);
    }
    case VK_UP:
    case VK_DOWN: {
      const std::int32_t side = key == VK_UP ? kTabsTop : kTabsBottom;
      // Up works only for a top strip and Down only for a bottom one, because further rows lie on
      // the side away from the pages and the selected row touches them.
      if (side_ != side || multiRow_ == 0 || selectedHeader_ == nullptr) return 1;
      const Rect& b = selectedHeader_->Bounds();
      // Aims one row further, level with the middle of the selected header. With the header at y =
      // 40 and 20 high, a top strip is tested at y = 30. If no header is there, nothing changes.
      const int x = b.x + b.width / 2;
      const int y =
          side == kTabsTop ? b.y + b.height / 2 - b.height : b.y + b.height + b.height / 2;
      const int index = HitTest(x, y);
      return index >= 0 ? Select(index) : 1;
    }
    default:
      return 1;
  }
}

int GCTab::ScrollForward() {
  if (scroll_ == 0) return 0;
  const int first = FirstSelectable();
  const int last = LastSelectable();
  // The next tab is the first visible one behind those shown. If tabs 1 to 3 of six are shown, it
  // is 4, and the strip then starts at 2.
  const int next = NextVisible(last >= 0 ? last : firstShown_ - 1, 1);
  if (next < 0) return 0;
  if (first >= 0) HeaderAt(first)->SetShown(0);
  HeaderAt(next)->SetShown(-1);
  // These states are provisional: the PaintStrip at the end drops what does not fit and then sets
  // both arrows from the result.
  if (forwardArrow_ != nullptr && next == LastVisible()) forwardArrow_->EnableInput(0);
  if (backArrow_ != nullptr && FirstSelectable() != FirstVisible()) backArrow_->EnableInput(-1);
  ShowFrom((first >= 0 ? first : firstShown_) + 1);
  PlaceHeaders();
  DeviceScope scope(*this);
  if (scope.Result() == 1) PaintStrip();
  return 1;
}

int GCTab::ScrollBack() {
  if (scroll_ == 0) return 0;
  const int first = FirstSelectable();
  const int last = LastSelectable();
  // Hidden tabs are passed over, so the strip always moves back to a tab that can be seen, and
  // that tab becomes its start.
  const int previous = NextVisible(first >= 0 ? first : firstShown_, -1);
  if (previous < 0) return 0;
  if (last >= 0) HeaderAt(last)->SetShown(0);
  HeaderAt(previous)->SetShown(-1);
  if (backArrow_ != nullptr && previous == FirstVisible()) backArrow_->EnableInput(0);
  if (forwardArrow_ != nullptr && LastSelectable() != LastVisible()) forwardArrow_->EnableInput(-1);
  ShowFrom(previous);
  PlaceHeaders();
  DeviceScope scope(*this);
  if (scope.Result() == 1) PaintStrip();
  return 1;
}

int GCTab::OnSize() {
  // While this is set, PaintStrip stops after filling the free areas if the one behind the headers
  // still begins where it did.
  resizing_ = -1;
  int r = Relayout(0);
  resizing_ = 0;
  // The layout may have assigned the rows afresh, so selecting again brings the selected row back
  // to the pages.
  if (r == 1 && multiRow_ != 0 && selectedHeader_ != nullptr) r = Select(selectedIndex_);
  return r;
}

int GCTab::OnSetFocus() {
  // Recorded before the device is asked for: if there is none now, the next PaintStrip still draws
  // the frame from this flag.
  focus_ = -1;
  DeviceScope scope(*this);
  if (scope.Result() != 1) return kStatusInvalid;
  DrawFocus();
  return 1;
}

int GCTab::OnKillFocus() {
  focus_ = 0;
  DeviceScope scope(*this);
  if (scope.Result() != 1) return kStatusInvalid;
  DrawFocus();
  return 1;
}

// ---------------------------------------------------------------------------
// Painting

void GCTab::FillFace(const Rect& r) {
  // Callers pass computed rectangles without checking them, and the free area behind the headers
  // can come out empty or negative.
  if (r.width <= 0 || r.height <= 0) return;
  drawingColor_->SetColorRef(faceColor_);
  device_->SetFillColor(*drawingColor_);
  device_->FillRect(r);
}

void GCTab::StrokeLine(COLORREF c, int x0, int y0, int x1, int y1) {
  drawingColor_->SetColorRef(c);
  device_->SetStrokeColor(*drawingColor_);
  device_->Line(Point(x0, y0), Point(x1, y1));
}

void GCTab::StrokePoint(COLORREF c, int x, int y) {
  drawingColor_->SetColorRef(c);
  device_->SetStrokeColor(*drawingColor_);
  device_->PlotPoint(Point(x, y));
}

int GCTab::Paint() {
  if (device_ == nullptr || device_->IsAttached() == 0) return 0;
  if (!EnsureDrawingColor()) return 0;
  if (clientRect_ == Rect{}) {
    // Not laid out yet: nothing but the face.
    FillFace(Rect{0, 0, size_.x, size_.y});
    return selectedHeader_ != nullptr ? 1 : 0;
  }
  // ComputeRects cut this area off the strip, so PaintStrip does not fill it.
  if (scroll_ != 0) {
    const Rect& s = stripRect_;
    if (Vertical())
      FillFace(Rect{s.x, 0, s.width + 1, kArrowArea});
    else
      FillFace(Rect{0, s.y, kArrowArea, s.height + 2});
  }
  // Without a selected tab no page covers the page area.
  if (selectedHeader_ == nullptr) FillFace(pageRect_);
  // A left or right strip leaves one column beside its headers to nobody.
  if (Vertical()) FillFace(Rect{stripRect_.x + stripRect_.width + 1, 0, 1, clientRect_.height});
  PaintPageFrame();
  PaintStrip();
  // The answer tells whether a tab is selected; without one it is 0 even though everything was
  // painted.
  return selectedHeader_ != nullptr ? 1 : 0;
}

void GCTab::PaintPageFrame() {
  const Rect& P = pageRect_;
  // The outer lines run one pixel outside the page: the page (1, 22, 197, 76) gives 0, 21, 199 and
  // 99, the edges of a client area of 200 x 100.
  const int x0 = P.x - 1, y0 = P.y - 1, x1 = P.x + P.width + 1, y1 = P.y + P.height + 1;
  const GTabHeaderElement* sel = selectedHeader_;
  // Only a bevelled header that is shown opens the line, between hx and hend, so that it appears
  // joined to its page.
  const bool gap = bevel_ != 0 && sel != nullptr && selectedHeader_->IsShown() != 0;
  const int hx = gap ? sel->Bounds().x : 0;
  const int hend = gap ? sel->Bounds().x + sel->Bounds().width + 1 : 0;
  const COLORREF L = highlightColor_, D = darkShadowColor_, S = shadowColor_;
  StrokeLine(L, x0, y0, x0, y1 + 1);
  if (gap && side_ != kTabsBottom) {
    StrokeLine(L, x0, y0, hx, y0);
    StrokeLine(L, hend, y0, x1 + 1, y0);
  } else {
    StrokeLine(L, x0, y0, x1 + 1, y0);
  }
  const bool bottomGap = gap && side_ != kTabsTop;
  if (bottomGap) {
    StrokeLine(D, x0, y1, hx, y1);
    StrokeLine(D, hend, y1, x1, y1);
  } else {
    StrokeLine(D, x0, y1, x1, y1);
  }
  StrokeLine(D, x1, y0, x1, y1);
  StrokePoint(D, x1, y1);
  if (bottomGap) {
    StrokeLine(S, x0 + 1, y1 - 1, hx, y1 - 1);
    StrokeLine(S, hend, y1 - 1, x1 - 1, y1 - 1);
  } else {
    StrokeLine(S, x0 + 1, y1 - 1, x1 - 1, y1 - 1);
  }
  StrokeLine(S, x1 - 1, y0 + 1, x1 - 1, y1 - 1);
  StrokePoint(S, x1 - 1, y1 - 1);
}

int GCTab::StripEnd() const {
  const bool vertical = Vertical();
  return Along(stripRect_, vertical) + AlongLength(stripRect_, vertical);
}

bool GCTab::Overflows(GTabHeaderElement* h, int index, int selected) {
  const bool vertical = Vertical();
  const Rect& b = h->Bounds();
  // With the strip ending at 200 the usual limit is 198. A header at 150 may be 47 long, which
  // gives exactly 198; at 48 it overflows.
  const int end = Along(b, vertical) + AlongLength(b, vertical) + 1;
  int limit = StripEnd() - 2;
  if (vertical && index <= selected) limit = StripEnd();
  // A selected bevel header may reach the gap further: the last header of a
  // justified row ends 4 pixels before the strip's end, and must not vanish
  // when it is selected.
  if (!vertical && index == selected && bevel_ != 0) limit = StripEnd() - 2 + metrics_.gap;
  return end > limit;
}

void GCTab::DropOverflow(GTabHeaderElement* h) {
  // With the flag cleared, hit testing and the arrow keys pass this header over too, until
  // MeasureHeaders or ShowFrom sets it again.
  h->SetShown(0);
  const Rect& b = h->Bounds();
  const Rect& s = stripRect_;
  if (Vertical())
    FillFace(Rect{s.x, b.y, s.width + 1, StripEnd() - b.y});
  else
    FillFace(Rect{b.x, s.y, StripEnd() - b.x, s.height + 1});
}

void GCTab::DrawHeader(GTabHeaderElement* h, const Rect* clip) {
  if (clip != nullptr) device_->IntersectClip(*clip);
  h->Draw(Point(h->Bounds().x, h->Bounds().y), device_);
  if (clip != nullptr) device_->ResetClip();
}

int GCTab::PaintStrip() {
  if (device_ == nullptr || device_->IsAttached() == 0 || !EnsureDrawingColor()) return 0;
  const bool vertical = Vertical();
  const Rect& s = stripRect_;
  // The free area after the last header.
  int e = Along(s, vertical);
  bool any = false;
  for (auto* n = tabs_.FirstNode(); n != tabs_.Sentinel(); n = n->next) {
    GTabHeaderElement* h = n->item;
    if (h->IsVisible() == 0 || h->IsShown() == 0) continue;
    e = std::max(e, Along(h->Bounds(), vertical) + AlongLength(h->Bounds(), vertical) + 1);
    any = true;
  }
  // A slanted end leaves a corner of the header's rectangle bare, so the filling begins that much
  // earlier and the header is drawn over it afterwards.
  if (any && slantEnd_ != 0) e -= metrics_.slantWidth;
  const Rect free = vertical ? Rect{s.x, e, s.width + 1, StripEnd() - e}
                             : Rect{e, s.y, StripEnd() - e, s.height + 1};
  FillFace(free);
  const int lead = bevel_ != 0 ? metrics_.bevelLead : slantStart_ != 0 ? metrics_.slantWidth : 0;
  if (lead > 0)
    FillFace(vertical ? Rect{s.x, s.y, s.width + 1, lead} : Rect{s.x, s.y, lead, s.height + 1});
  if (resizing_ != 0 && Along(free, vertical) == Along(paintedFree_, vertical)) return 1;
  paintedFree_ = free;
  if (bevel_ != 0 && scroll_ != 0) PaintPageFrame();

  // Headers before the selected one in increasing order, those after it in
  // decreasing order, the selected one last: each lies under its neighbour
  // nearer the selected one.
  const int count = tabs_.Count();
  const int sel = selectedIndex_ >= 0 && selectedIndex_ < count ? selectedIndex_ : -1;
  const int R = slantStart_ != 0 ? metrics_.slantWidth : 0;
  const int S = slantEnd_ != 0 ? metrics_.slantWidth : 0;
  auto drawable = [&](int i, GTabHeaderElement* h) {
    return h != nullptr && i >= firstShown_ && h->IsVisible() != 0 && h->IsShown() != 0;
  };
  auto drawBeside = [&](int i, int neighbourIndex, bool before) {
    GTabHeaderElement* h = HeaderAt(i);
    if (!drawable(i, h)) return;
    if (Overflows(h, i, sel)) {
      DropOverflow(h);
      return;
    }
    GTabHeaderElement* n = neighbourIndex >= 0 ? HeaderAt(neighbourIndex) : nullptr;
    // Bevelled headers do not overlap, and a header without a neighbour has nothing to give way
    // to, so neither needs clipping.
    if (bevel_ != 0 || n == nullptr) {
      DrawHeader(h, nullptr);
      return;
    }
    // A neighbour that does not fit is dropped before this header is drawn, because the filling
    // could otherwise wipe out part of it.
    if (Overflows(n, neighbourIndex, sel)) {
      DropOverflow(n);
      DrawHeader(h, nullptr);
      return;
    }
    const Rect& b = h->Bounds();
    const Rect& nb = n->Bounds();
    Rect clip;
    // Only the part that the neighbour leaves free is drawn, plus the slant. With this header at
    // 0, the neighbour at 32 and a slant of 8, the clip is 41 wide from 0.
    if (before) {
      clip = vertical ? Rect{b.x, b.y, b.width + 1, nb.y + R - b.y + 1}
                      : Rect{b.x, b.y, nb.x + R - b.x + 1, b.height + 1};
    } else if (vertical) {
      const int from = nb.y + nb.height - S;
      clip = Rect{nb.x, from, b.width + 1, b.y + b.height - from + 1};
    } else {
      // The mirrored case: a neighbour from 64 to 124 with a slant of 8 makes the clip start at
      // 116.
      const int from = nb.x + nb.width - S;
      clip = Rect{from, nb.y, b.x + b.width - from + 1, b.height + 1};
    }
    DrawHeader(h, &clip);
  };
  for (int i = std::max(firstShown_, 0); i < sel; ++i) drawBeside(i, NextSelectable(i, 1), true);
  for (int i = count - 1; i > sel && i >= firstShown_; --i)
    drawBeside(i, NextSelectable(i, -1), false);
  if (sel >= 0) {
    GTabHeaderElement* h = HeaderAt(sel);
    if (drawable(sel, h)) {
      if (Overflows(h, sel, sel))
        DropOverflow(h);
      else
        DrawHeader(h, nullptr);
    }
  }
  // Comes after the headers because dropping one changes which tab is the last shown, and the
  // forward arrow depends on that.
  if (scroll_ != 0) UpdateArrows();
  if (focus_ != 0) DrawFocus();
  ParkCursor();
  return 1;
}

void GCTab::UpdateArrows() {
  auto enable = [](GCSpeedButton* b, bool on) {
    // EnableInput is called only on a real change, since it makes the button repaint, and this
    // runs with every painting of a scrolling strip.
    if (b != nullptr && (b->IsInputEnabled() != 0) != on) b->EnableInput(on ? -1 : 0);
  };
  enable(backArrow_, FirstSelectable() != FirstVisible());
  enable(forwardArrow_, LastSelectable() != LastVisible());
}

void GCTab::DrawFocus() {
  GTabHeaderElement* h = selectedHeader_;
  // Only bevelled headers show the keyboard focus in this way.
  if (bevel_ == 0 || h == nullptr || h->IsVisible() == 0 || h->IsShown() == 0) return;
  const Rect& b = h->Bounds();
  DrawFocusFrame(Rect{b.x + 1, b.y + 3, b.width - 4, metrics_.textHeight + 2});
}
