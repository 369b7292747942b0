/*
 * Shows columns of elements as lines, with one highlighted line and a scroll bar that comes and
 * goes as needed. Each column owns its title and cells; lineCount_ follows the longest column and
 * firstLine_ is the line at the top. Mouse and scroll handlers change selection_ or firstLine_,
 * set the pair selectionOnly_ and fullRepaint_, and invalidate; Paint reads that pair to redraw
 * either two lines or everything, then resets it. linesWidth_ excludes the bar exactly while
 * barShown_ is set, so the two must change together.
 */
#include "controls/list_box.h"

#include <algorithm>
#include <climits>

#include "controls/window_class_names.h"
#include "fonts/font_renderer.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GCListBox, GControl)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GCListBox::OnLButtonDown)
LUMENO_ON_MESSAGE(WM_MOUSEMOVE, &GCListBox::OnMouseMove)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GCListBox::OnKeyDown)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &GCListBox::OnSetFocus)
LUMENO_ON_MESSAGE(GM_PIXELSCROLL, &GCListBox::OnPixelScroll)
LUMENO_ON_MESSAGE(GM_PAGESCROLL, &GCListBox::OnPageScroll)
LUMENO_ON_MESSAGE(WM_SIZE, &GCListBox::OnSize)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCListBox, kClassNameGCListBox)

// ---------------------------------------------------------------------------
// ListColumn

ListColumn::~ListColumn() {
  ClearCells();
  delete title;
  title = nullptr;
}

void ListColumn::ClearCells() {
  // A cell may be null, since AddCell stores what it is given; deleting null does nothing.
  for (int i = 0; i < cells.Count(); ++i) delete cells[i];
  cells.Clear();
}

// ---------------------------------------------------------------------------
// GCListBox

GCListBox::GCListBox(int x, int y, int width, int height, GWindow* parent, std::int32_t styleFlags)
    : GControl(x, y, width, height, parent, 0, 0, 0, styleFlags),
      linesHeight_(height - kLinesTop),
      linesWidth_(width) {}

GCListBox::~GCListBox() {
  ReleaseFont();
  delete paintColor_;
  paintColor_ = nullptr;
  // The bar is the list's own window and goes with it.
  for (int i = 0; i < columns_.Count(); ++i) delete columns_[i];
  columns_.Clear();
}

int GCListBox::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kMenuText, &textColor_},
      {scheme_index::kHighlight, &selectionBackground_},
      {scheme_index::kHighlightText, &selectionText_},
      {scheme_index::kWindow, &background_},
      {scheme_index::kBarThickness, &barThickness_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

// ---------------------------------------------------------------------------
// Content

int GCListBox::AddColumn(GElement* title, int width) {
  if (title != nullptr) title->SetAlignment(GElement::kAlignCenter);
  auto* column = new ListColumn(title, width);
  if (column == nullptr) {
    delete title;
    return kStatusInvalid;
  }
  // The column owns the title by now, so deleting the column on failure frees both. The caller
  // gives the title up whatever the result.
  if (columns_.Push(column) == 0) {
    delete column;
    return kStatusInvalid;
  }
  if (handle_ != nullptr) Invalidate(FALSE);
  return 1;
}

int GCListBox::AddCell(int column, GElement* cell) {
  // The cell is taken over in every case: on failure it is deleted here, so the caller must not
  // touch it again. Cells are appended, so a cell's line is its place in its own column. Columns
  // of 3 and 5 cells give 5 lines, the last two blank in the shorter one.
  ListColumn* c = Column(column);
  if (c == nullptr || c->cells.Push(cell) == 0) {
    delete cell;
    return kStatusInvalid;
  }
  lineCount_ = std::max(lineCount_, static_cast<std::uint32_t>(c->cells.Count()));
  UpdateScrollBar();
  if (handle_ != nullptr) Invalidate(FALSE);
  return 1;
}

int GCListBox::ClearCells() {
  for (int i = 0; i < columns_.Count(); ++i) columns_[i]->ClearCells();
  // A refilled list must not keep the old one's empty lines, place or bar.
  lineCount_ = 0;
  firstLine_ = 0;
  selection_ = 0;
  paintedSelection_ = 0;
  // Comes after the resets because NeedsScrollBar reads both lineCount_ and firstLine_.
  UpdateScrollBar();
  selectionOnly_ = 0;
  fullRepaint_ = -1;
  if (handle_ != nullptr) Invalidate(FALSE);
  return 1;
}

// ---------------------------------------------------------------------------
// The scroll bar

int GCListBox::NeedsScrollBar() const {
  // The conditional applies to the whole "or". A list scrolled down keeps its bar even when all
  // its lines would fit, or there would be no way back to the lines above.
  return firstLine_ != 0 || static_cast<std::uint32_t>(PageLines()) < lineCount_ ? 1 : 0;
}

int GCListBox::CreateScrollBar() {
  GApplication* app = GetApplication();
  if (app == nullptr) return kStatusInvalid;
  // The size is only a placeholder; UpdateScrollBar places the bar through SetRange.
  auto* bar = new GCScrollBar(10, 10, 10, 10, this, 0);
  if (bar == nullptr) return kStatusInvalid;
  if (app->CreateWindow(bar) != 1 || bar->CreateParts() != 1) {
    DeleteWindow(bar);
    return kStatusInvalid;
  }
  bar->SetScrollTarget(this);
  // Set only once the bar is complete, so after a failure bar_ stays null and the next
  // UpdateScrollBar that needs a bar tries again.
  bar_ = bar;
  return 1;
}

int GCListBox::UpdateScrollBar() {
  if (NeedsScrollBar() == 0) {
    if (barShown_ != 0) {
      // bar_ cannot be null here, as barShown_ is set only after a bar exists.
      bar_->Show(0);
      linesWidth_ += barThickness_;
      barShown_ = 0;
    }
    return 1;
  }
  if (barShown_ == 0) {
    // Without a bar the list goes on without one.
    if (bar_ == nullptr && CreateScrollBar() != 1) return 1;
    barShown_ = -1;
    bar_->Show(1);
    linesWidth_ -= barThickness_;
  }
  // Before the window exists, the size asked for at construction stands in for the client area.
  Rect client{0, 0, creation_.width, creation_.height};
  if (handle_ != nullptr) GetClientRect(&client);
  // Below a header the bar starts one bar thickness down, not one line height; PaintHeader fills
  // the difference.
  const int y = headerShown_ != 0 ? barThickness_ : 0;
  const int range = static_cast<int>(std::min<std::uint32_t>(lineCount_, INT_MAX));
  const int laid = bar_->SetRange(0, client.width - barThickness_, y, barThickness_,
                                  client.height - y, range, firstLine_, PageLines());
  if (laid != 1) {
    // Too short a list to show a bar in: the lines take the room back.
    bar_->Show(0);
    linesWidth_ += barThickness_;
    barShown_ = 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Size

int GCListBox::OnSize(WPARAM, LPARAM size) {
  const int width = LOWORD(size), height = HIWORD(size);
  linesHeight_ = height - linesTop_;
  // Must agree with barShown_ before UpdateScrollBar runs, which only adds or subtracts the
  // thickness. With width 200 and a shown bar of 16 this gives 184; if the lines now fit, hiding
  // the bar brings it back to 200.
  linesWidth_ = width - (barShown_ != 0 ? barThickness_ : 0);
  // Lines that fit now may have needed the bar before, and the other way.
  UpdateScrollBar();
  selectionOnly_ = 0;
  fullRepaint_ = -1;
  Invalidate(FALSE);
  return 1;
}

// ---------------------------------------------------------------------------
// Input

int GCListBox::OnLButtonDown(WPARAM flags, LPARAM position) {
  SetFocus();
  // The button flag is added so that a press passes the check in OnMouseMove; a press and a drag
  // thus select in the same way.
  return OnMouseMove(flags | MK_LBUTTON, position);
}

int GCListBox::OnMouseMove(WPARAM flags, LPARAM position) {
  if ((flags & MK_LBUTTON) == 0) return 0;
  const int x = GET_X_LPARAM(position);
  const int y = GET_Y_LPARAM(position);
  // The header, the bar and anything outside the lines area select nothing.
  if (x < linesLeft_ || y < linesTop_ || x >= linesLeft_ + linesWidth_ ||
      y >= linesTop_ + linesHeight_ || Pitch() <= 0)
    return 0;
  selection_ = firstLine_ + (y - linesTop_) / Pitch();
  selectionOnly_ = -1;
  fullRepaint_ = 0;
  Invalidate(FALSE);
  return Update();
}

int GCListBox::OnKeyDown(WPARAM key, LPARAM data) {
  if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE) return 0;
  // A tapped list has the focus: the dialog's keys must still reach it.
  if (GMessageContext* context = CurrentContext(); context != nullptr && parent_ != nullptr)
    context->Redirect(parent_, WM_KEYDOWN, key, data);
  return 1;
}

int GCListBox::OnSetFocus(WPARAM, LPARAM) {
  if (GMessageContext* context = CurrentContext(); context != nullptr && parent_ != nullptr)
    context->Redirect(parent_, GM_CHILDACTIVATED, 0, reinterpret_cast<LPARAM>(this));
  return 1;
}

// The common end of both scroll handlers, called after firstLine_ has changed. Every line has
// moved, so the two-line repaint will not do.
int GCListBox::Scrolled() {
  if (bar_ != nullptr) bar_->SetPosition(firstLine_);
  selectionOnly_ = 0;
  fullRepaint_ = -1;
  Invalidate(FALSE);
  return Update();
}

int GCListBox::OnPixelScroll(WPARAM direction, LPARAM) {
  // One line per message, whatever the distance.
  if (direction == kScrollUp) {
    if (firstLine_ == 0) return 1;
    --firstLine_;
    return Scrolled();
  }
  if (direction == kScrollDown) {
    // The last line is whole on the screen: no further. Without a lines
    // area nothing is on the screen to move.
    if (linesHeight_ <= 0 || static_cast<std::int64_t>(firstLine_) + PageLines() >= lineCount_)
      return 1;
    ++firstLine_;
    return Scrolled();
  }
  return 1;
}

int GCListBox::OnPageScroll(WPARAM direction, LPARAM) {
  const int page = PageLines();
  int first = firstLine_;
  if (direction == kScrollUp) {
    // With 20 lines and a page of 8, paging down goes 0, 8, 12, because the last step is cut to 20
    // - 8; paging up from 12 goes 4, 0.
    first = firstLine_ < page ? 0 : firstLine_ - page;
  } else if (direction == kScrollDown) {
    // Signed: a list shorter than a page has no lines to scroll to.
    const std::int64_t last = std::max<std::int64_t>(std::int64_t{lineCount_} - page, 0);
    first = static_cast<int>(std::min<std::int64_t>(std::int64_t{firstLine_} + page, last));
  } else {
    return 1;
  }
  if (first == firstLine_) return 1;
  firstLine_ = first;
  return Scrolled();
}

// ---------------------------------------------------------------------------
// Painting

int GCListBox::CreatePaintColor() {
  delete paintColor_;
  paintColor_ = device_ != nullptr ? device_->NewColor() : nullptr;
  return paintColor_ != nullptr ? 1 : kStatusInvalid;
}

// Returns -1 when ready and 0 on failure. font_ is set only after the device is attached, so
// ReleaseFont never detaches a renderer that this list did not attach.
int GCListBox::PrepareFont() {
  GApplication* app = GetApplication();
  FontHandle* font = app != nullptr ? app->GetUiFont() : nullptr;
  if (font == nullptr || device_ == nullptr || !EnsureDrawingColor()) return 0;
  if (font->renderer == nullptr) GlobalFontManager.ReloadFont(font);
  FontRenderer* r = font->renderer;
  if (r == nullptr || r->AttachDevice(device_, nullptr) == 0) return 0;
  font_ = font;
  drawingColor_->SetColorRef(backgroundColor_);
  r->SetBackgroundColor(*drawingColor_);
  r->SetRenderMode(FontRenderer::kRenderToolkitOpaque);
  drawingColor_->SetColorRef(textColor_);
  r->SetFillColor(*drawingColor_);
  r->SetFontSize(fontSize_);
  return -1;
}

void GCListBox::ReleaseFont() {
  if (font_ != nullptr && font_->renderer != nullptr) font_->renderer->DetachDevice();
  font_ = nullptr;
}

void GCListBox::SetFill(COLORREF c) {
  paintColor_->SetColorRef(c);
  device_->SetFillColor(*paintColor_);
}

int GCListBox::Paint() {
  if (device_ == nullptr || device_->IsAttached() == 0) return 0;
  if (paintColor_ == nullptr && CreatePaintColor() != 1) return kStatusInvalid;
  if (PrepareFont() == 0) return 0;
  SetFill(background_);
  paintColor_->SetColorRef(background_);
  font_->renderer->SetBackgroundColor(*paintColor_);
  if (selectionOnly_ == 0) {
    PaintHeader();
    PaintGrid();
  }
  // A moved selection needs just the old line in plain colours and the new one highlighted;
  // header, grid and other lines stay as they are on the screen.
  if (selectionOnly_ != 0 && fullRepaint_ == 0) {
    if (paintedSelection_ != selection_) {
      if (paintedSelection_ != -1) PaintLine(paintedSelection_, false);
      PaintLine(selection_, true);
    }
  } else {
    const int pitch = Pitch();
    // Rounded up so that a partly visible last line is drawn too: height 100 and pitch 30 give 129
    // / 30 = 4 lines.
    const int visible = pitch > 0 ? (linesHeight_ + pitch - 1) / pitch : 0;
    for (int line = firstLine_; line < firstLine_ + visible; ++line)
      PaintLine(line, line == selection_);
  }
  paintedSelection_ = selection_;
  // Back to a full repaint by default, so a paint that no handler prepared, such as after the
  // window is uncovered, draws everything.
  selectionOnly_ = 0;
  fullRepaint_ = -1;
  FontRenderer* r = font_->renderer;
  // Cleared before detaching, so a later ReleaseFont does not detach a second time.
  font_ = nullptr;
  return r->DetachDevice() != 0 ? 1 : 0;
}

int GCListBox::PaintHeader() {
  if (headerShown_ == 0) return 1;
  SetFill(selectionBackground_);
  int x = linesLeft_;
  for (int i = 0; i < columns_.Count(); ++i) {
    ListColumn* c = columns_[i];
    if (c->title != nullptr) {
      c->title->SetBackgroundColor(selectionBackground_);
      c->title->SetForegroundColor(selectionText_);
    }
    DrawCell(x, 0, c->width, lineHeight_, c->title);
    x += c->width;
    if (verticalGrid_ != 0) {
      SetFill(selectionBackground_);
      device_->FillRect(Rect{x, 0, kGridBand, lineHeight_});
      x += kGridBand;
    }
  }
  // linesWidth_ leaves out a shown bar, but the header runs across above it.
  const int right = linesWidth_ + (barShown_ != 0 ? barThickness_ : 0);
  SetFill(selectionBackground_);
  if (x < right) DrawCell(x, 0, right - x, lineHeight_, nullptr);
  // Above a shown bar the header reaches down to the bar.
  if (barShown_ != 0 && barThickness_ > lineHeight_)
    device_->FillRect(Rect{linesWidth_, lineHeight_, barThickness_, barThickness_ - lineHeight_});
  SetFill(background_);
  return 1;
}

int GCListBox::PaintGrid() {
  IntVector dots(2);
  dots.Push(1);
  dots.Push(1);
  device_->SetDash(dots, 0);
  paintColor_->SetColorRef(textColor_);
  device_->SetStrokeColor(*paintColor_);
  SetFill(background_);
  if (verticalGrid_ != 0) {
    int x = linesLeft_;
    for (int i = 0; i < columns_.Count(); ++i) {
      x += columns_[i]->width;
      device_->FillRect(Rect{x, linesTop_, kGridBand, linesHeight_});
      device_->Line(Point(x + 1, linesTop_), Point(x + 1, linesTop_ + linesHeight_));
      x += kGridBand;
    }
  }
  if (horizontalGrid_ != 0) {
    // One band above every line that shows, the partly shown one included.
    for (int y = linesTop_ - kGridBand; y < linesTop_ + linesHeight_; y += Pitch()) {
      device_->FillRect(Rect{linesLeft_, y, linesWidth_, kGridBand});
      device_->Line(Point(linesLeft_, y + 1), Point(linesLeft_ + linesWidth_, y + 1));
    }
  }
  // The empty pattern ends the dotting, so later strokes on this device are unbroken again.
  IntVector solid(1);
  device_->SetDash(solid, 0);
  return 1;
}

int GCListBox::PaintLine(int line, bool highlighted) {
  // The selected line may have been scrolled off the top; there is nothing to draw for it then.
  if (line < firstLine_) return 1;
  const int y = linesTop_ + (line - firstLine_) * Pitch();
  int x = linesLeft_;
  const COLORREF back = highlighted ? selectionBackground_ : background_;
  const COLORREF text = highlighted ? selectionText_ : textColor_;
  for (int i = 0; i < columns_.Count(); ++i) {
    ListColumn* c = columns_[i];
    // Set again for every cell: DrawCell fills with the device's current colour, which drawing the
    // previous element may have changed.
    SetFill(back);
    GElement* cell = line < c->cells.Count() ? c->cells[line] : nullptr;
    if (cell != nullptr) {
      cell->SetBackgroundColor(back);
      cell->SetForegroundColor(text);
    }
    DrawCell(x, y, c->width, lineHeight_, cell);
    x += c->width;
    // The band is skipped, so the grid that PaintGrid drew survives, even across a highlighted
    // line.
    if (verticalGrid_ != 0) x += kGridBand;
  }
  SetFill(back);
  // Carries the line's colour on from the last column to the right end of the lines area.
  if (x < linesWidth_) DrawCell(x, y, linesWidth_ - x, lineHeight_, nullptr);
  SetFill(background_);
  return 1;
}

int GCListBox::DrawCell(int x, int y, int w, int h, GElement* element) {
  if (element == nullptr) {
    device_->FillRect(Rect{x, y, w, h});
    return 1;
  }
  Rect r;
  // Unfixed first, to learn the element's own height; the second Measure, after fixing, lays it
  // out in the width given.
  element->SetFixedSize(0);
  element->Measure(device_, &r);
  const int n = r.height;
  // The same margin is used on all four sides. For w 100, h 20 and n 15, m is 2: the element gets
  // 96 x 15, and the odd pixel goes below, where the strip is 3 high.
  const int m = (h - n) / 2;
  element->SetSize(Rect{0, 0, w - 2 * m, n});
  element->SetPosition(Point(x + m, y + m));
  element->SetFixedSize(-1);
  element->Measure(device_, &r);
  // Four strips around the element in the fill colour the caller has set. The middle is left to
  // the element, whose background colour the callers set beforehand.
  device_->FillRect(Rect{x, y, w, m});
  device_->FillRect(Rect{x, y + m + n, w, h - m - n});
  device_->FillRect(Rect{x, y + m, m, n});
  device_->FillRect(Rect{x + w - m, y + m, m, n});
  // The origin is zero because SetPosition already holds the place in the window.
  element->Draw(Point(0, 0), device_);
  return 1;
}
