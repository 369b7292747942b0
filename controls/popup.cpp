/*
 * Runs a pop-up menu: it holds the items, sizes the window to fit them, shows it and turns mouse
 * and key input into a choice. Items live in items_, which elementList_ measures, draws and
 * hit-tests through the column layout. Changing the items clears sizeValid_, and Relayout then
 * measures again and resizes the window. While open, the menu holds the capture and the focus;
 * input moves highlighted_, and Choose hides the menu before it calls the item's callback. Hiding
 * goes through SetVisible, which gives the focus back to the window remembered at opening.
 */
#include "controls/popup.h"

#include <algorithm>

#include "controls/builtin_image.h"
#include "controls/window_class_names.h"
#include "toolkit/application.h"
#include "toolkit/dispatcher.h"
#include "toolkit/scheme.h"

// Losing the focus, losing the capture and a key pressed with Alt share one handler, so each of
// them closes the menu.
LUMENO_BEGIN_MESSAGE_MAP(GPopup, GWindow)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &GPopup::OnButtonUp)
LUMENO_ON_MESSAGE(WM_RBUTTONUP, &GPopup::OnButtonUp)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GPopup::OnButtonDown)
LUMENO_ON_MESSAGE(WM_RBUTTONDOWN, &GPopup::OnButtonDown)
LUMENO_ON_MESSAGE(WM_MOUSEMOVE, &GPopup::OnMouseMove)
LUMENO_ON_MESSAGE(WM_KILLFOCUS, &GPopup::OnFocusLost)
LUMENO_ON_MESSAGE(WM_SYSKEYDOWN, &GPopup::OnFocusLost)
LUMENO_ON_MESSAGE(WM_CAPTURECHANGED, &GPopup::OnFocusLost)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GPopup::OnKeyDown)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GPopup, kClassNameGPopup)

// ---------------------------------------------------------------------------
// GPopupItemList

int GPopupItemList::First() {
  items_.Seek(0);
  return HasCurrent();
}

int GPopupItemList::Last() {
  items_.Seek(items_.Count() - 1);
  return HasCurrent();
}

int GPopupItemList::Next() {
  items_.StepNext();
  return HasCurrent();
}

int GPopupItemList::Previous() {
  items_.StepBack();
  return HasCurrent();
}

int GPopupItemList::Seek(int n) {
  items_.Seek(n);
  return HasCurrent();
}

GElement* GPopupItemList::Current() {
  GPopupItem* item = items_.CursorItem();
  return item != nullptr ? item->element : nullptr;
}

// Leaves the list's cursor on the item it returns, which RemoveItemAt depends on. An index out of
// range, such as the -1 of a failed search, gives null and moves nothing.
GPopupItem* GPopupItemList::At(int index) {
  if (index < 0 || index >= items_.Count()) return nullptr;
  items_.Seek(index);
  return items_.CursorItem();
}

// Counts nodes from 0 and leaves the cursor alone.
int GPopupItemList::IndexOf(const GPopupItem* item) const {
  if (item == nullptr) return -1;
  int i = 0;
  for (auto* n = items_.FirstNode(); n != items_.Sentinel(); n = n->next, ++i)
    if (n->item == item) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// GPopup

GPopup::GPopup(int x, int y, int width, int height, GWindow* parent) {
  SetCreateParams(kStyle, 0, kClassStyle, x, y, width, height, parent,
                  reinterpret_cast<HBRUSH>(kBackgroundBrush), nullptr);
  // The element list works with the layout and the items but the popup owns them, and its
  // destructor has to detach both.
  layout_ = new GColumnLayout;
  elementList_.SetLayout(layout_);
  elementList_.SetSource(&items_);
}

// Each item leaves the list before it is deleted, so the list does not hold a dead pointer. The
// elements go before the check image they borrow, and the element list lets go of the layout
// before that is deleted.
GPopup::~GPopup() {
  highlighted_ = nullptr;
  List<GPopupItem*>& items = items_.Items();
  while (items.Count() > 0) {
    items.Seek(0);
    GPopupItem* item = items.CursorItem();
    items.RemoveAtCursor();
    if (item == nullptr) continue;
    delete item->element;
    delete item;
  }
  elementList_.SetSource(nullptr);
  elementList_.SetLayout(nullptr);
  delete checkImage_;
  delete layout_;
}

int GPopup::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GWindow::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kBtnFace, &itemBackground_},
      {scheme_index::kMenu, &outerLight_},
      {scheme_index::k3DDkShadow, &outerDark_},
      {scheme_index::kBtnHighlight, &innerLight_},
      {scheme_index::kBtnShadow, &innerDark_},
      {scheme_index::kMenuText, &itemText_},
      {scheme_index::kGrayText, &shade_},
      {scheme_index::kHighlight, &highlightBackground_},
      {scheme_index::kHighlightText, &highlightText_},
      {scheme_index::kPopupOuterFrame, &outerWidth_},
      {scheme_index::kPopupInnerFrame, &innerWidth_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  // Comes after the colours are read, because OnCreate passes the item background on to the
  // element list.
  InvokeOnCreate();
  return 1;
}

int GPopup::OnCreate() {
  elementList_.SetBackgroundColor(itemBackground_);
  return 1;
}

// A frame that is switched off adds nothing: with widths 1 and 2 the answer is 3, or 1 when the
// inner frame is off. HitTest needs this to match the offset at which Paint draws the list.
int GPopup::FrameWidth() const {
  return (outerOn_ != 0 ? outerWidth_ : 0) + (innerOn_ != 0 ? innerWidth_ : 0);
}

// ---------------------------------------------------------------------------
// Items

GMenuItemElement* GPopup::MakeElement(const String& caption, GPopupItem** item,
                                      const GCallback& callback) {
  if (font_ == nullptr) {
    if (GApplication* app = GetApplication()) font_ = app->GetUiFont();
  }
  // One check image serves all the items. It needs a device, so it is made with the first item
  // that finds one.
  if (checkImage_ == nullptr && device_ != nullptr) {
    checkImage_ = device_->NewImage();
    // LoadFrom answers -1 on success. After a failure the pointer goes back to null, and the next
    // item made tries again.
    if (checkImage_ != nullptr &&
        checkImage_->LoadFrom(GetBuiltinImage(BuiltinImage::kCheckMark)) != -1) {
      delete checkImage_;
      checkImage_ = nullptr;
    }
  }
  auto* element = new GMenuItemElement(caption, font_, checkImage_);
  auto* record = new GPopupItem;
  if (element == nullptr || record == nullptr) {
    delete element;
    delete record;
    return nullptr;
  }
  record->callback = callback;
  record->element = element;
  // The width is left to measuring. The height reaches the row through its check column, so a row
  // is at least kItemHeight high even when the caption is lower.
  element->SetSize(Rect{0, 0, 0, kItemHeight});
  element->SetBackgroundColor(itemBackground_);
  element->SetForegroundColor(itemText_);
  element->SetShadeColors(innerLight_, shade_);
  *item = record;
  return element;
}

int GPopup::AppendItem(const String& caption, const GCallback& callback, std::int32_t tag) {
  GPopupItem* item = nullptr;
  if (MakeElement(caption, &item, callback) == nullptr) return kStatusInvalid;
  item->tag = tag;
  // Until the list has taken the item, this method must free both the record and its element.
  // Afterwards they belong to the popup.
  if (items_.Items().Append(item) == 0) {
    delete item->element;
    delete item;
    return kStatusInvalid;
  }
  sizeValid_ = 0;
  // A failure here does not undo the item: sizeValid_ stays 0 and Popup lays the menu out again.
  Relayout();
  return 1;
}

int GPopup::InsertItem(const String& caption, const GCallback& callback, int index,
                       std::int32_t tag) {
  List<GPopupItem*>& items = items_.Items();
  // The index names the existing item that the new one follows. In a list of three, index 0 puts
  // it at position 1 and index 2 puts it at the end. An empty list has no such item, so it refuses
  // any index.
  if (index < 0 || index >= items.Count()) return kStatusInvalid;
  GPopupItem* item = nullptr;
  if (MakeElement(caption, &item, callback) == nullptr) return kStatusInvalid;
  item->tag = tag;
  int added;
  if (index + 1 >= items.Count()) {
    added = items.Append(item);
  } else {
    // The list inserts before its cursor, so the cursor goes one past the named item.
    items.Seek(index + 1);
    added = items.InsertBeforeCursor(item);
  }
  if (added == 0) {
    delete item->element;
    delete item;
    return kStatusInvalid;
  }
  sizeValid_ = 0;
  Relayout();
  return 1;
}

int GPopup::RemoveItemAt(int index) {
  GPopupItem* item = items_.At(index);
  if (item == nullptr) return kStatusInvalid;
  // Works because At has just left the cursor on this item.
  items_.Items().RemoveAtCursor();
  // Must come before the deletes: Highlight and OnKeyDown would otherwise reach into a freed item.
  if (highlighted_ == item) highlighted_ = nullptr;
  delete item->element;
  delete item;
  sizeValid_ = 0;
  Relayout();
  return 1;
}

int GPopup::RemoveItem(const String& caption) {
  const int index = FindItem(caption);
  return index < 0 ? kStatusInvalid : RemoveItemAt(index);
}

// Answers the first match when captions repeat. A search for "-" finds the first separator, as
// that is the caption it reports.
int GPopup::FindItem(const String& caption) const {
  int i = 0;
  const List<GPopupItem*>& items = const_cast<GPopupItemList&>(items_).Items();
  for (auto* n = items.FirstNode(); n != items.Sentinel(); n = n->next, ++i)
    if (n->item != nullptr && n->item->element != nullptr &&
        StringEquals(n->item->element->GetCaption(), caption) != 0)
      return i;
  return -1;
}

int GPopup::FindItemByTag(std::int32_t tag) const {
  // kNoTag is also what ItemTagAt answers for a missing item, so it cannot be used to find one.
  if (tag == GPopupItem::kNoTag) return -1;
  int i = 0;
  const List<GPopupItem*>& items = const_cast<GPopupItemList&>(items_).Items();
  for (auto* n = items.FirstNode(); n != items.Sentinel(); n = n->next, ++i)
    if (n->item != nullptr && n->item->tag == tag) return i;
  return -1;
}

std::int32_t GPopup::ItemTagAt(int index) {
  GPopupItem* item = items_.At(index);
  return item != nullptr ? item->tag : GPopupItem::kNoTag;
}

GMenuItemElement* GPopup::ItemAt(int index) {
  GPopupItem* item = items_.At(index);
  return item != nullptr ? item->element : nullptr;
}

// A caption that is not found becomes index -1, which ItemAt answers with null.
GMenuItemElement* GPopup::ItemByCaption(const String& caption) { return ItemAt(FindItem(caption)); }

int GPopup::CheckItemAt(int index, int on) {
  GMenuItemElement* element = ItemAt(index);
  if (element == nullptr) return kStatusInvalid;
  const int answer =
      element->SetCheck(on != 0 ? GMenuItemElement::kChecked : GMenuItemElement::kUnchecked);
  // The element only records its new state; a menu that is not showing is left to draw it when it
  // opens.
  if (visible_) Repaint();
  return answer;
}

int GPopup::CheckItem(const String& caption, int on) { return CheckItemAt(FindItem(caption), on); }

int GPopup::EnableItemAt(int index, int on) {
  GMenuItemElement* element = ItemAt(index);
  if (element == nullptr) return kStatusInvalid;
  element->SetEnabled(on != 0 ? -1 : 0);
  if (visible_) Repaint();
  return 1;
}

int GPopup::IsItemEnabledAt(int index, std::int16_t* out) {
  GMenuItemElement* element = ItemAt(index);
  if (element == nullptr || out == nullptr) return kStatusInvalid;
  *out = element->IsEnabled();
  return 1;
}

int GPopup::Relayout() {
  if (sizeValid_ != 0) return 1;
  // Measuring needs a device context. Without one the size stays invalid, so a later call tries
  // again.
  if (AcquireDC() != 1) return 0;
  elementList_.SetSource(&items_);
  elementList_.SetSize(Rect{0, 0, 0, 0});
  Rect r;
  const int measured = elementList_.Measure(device_, &r);
  ReleaseDC();
  if (measured != 1) return measured;
  // Both frames count on both sides. With widths 1 and 1, a list of 120 by 80 makes a window of
  // 124 by 84.
  const int frames = 2 * (outerWidth_ + innerWidth_);
  Resize(r.width + frames, r.height + frames);
  sizeValid_ = -1;
  return 1;
}

// ---------------------------------------------------------------------------
// Painting

int GPopup::Paint() {
  if (device_ == nullptr || device_->IsAttached() == 0 || !EnsureDrawingColor()) return 0;
  drawingColor_->SetColorRef(itemBackground_);
  device_->SetFillColor(*drawingColor_);
  const int w = size_.x, h = size_.y;
  int i = 0;
  // Draws one bevel per pixel of width, and i runs on from the outer frame into the inner one.
  // With both widths 1 and a window of 100 by 60, the rings run from 0,0 to 99,59 and from 1,1 to
  // 98,58. That leaves i at 2, the corner where the list begins.
  auto frame = [&](int on, int width, COLORREF light, COLORREF dark) {
    if (on == 0) return;
    for (int k = 0; k < width; ++k, ++i)
      DrawBevel(light, dark, Point(i, i), Point(w - i - 1, h - i - 1));
  };
  frame(outerOn_, outerWidth_, outerLight_, outerDark_);
  frame(innerOn_, innerWidth_, innerLight_, innerDark_);
  // An empty list draws nothing, not even its margins.
  if (items_.Count() == 0) {
    drawingColor_->SetColorRef(itemBackground_);
    device_->SetFillColor(*drawingColor_);
    device_->FillRect(Rect{i, i, w - 2 * i, h - 2 * i});
  }
  elementList_.Draw(Point(i, i), device_);
  return 1;
}

void GPopup::Repaint() {
  if (AcquireDC() != 1) return;
  Paint();
  ReleaseDC();
}

// ---------------------------------------------------------------------------
// Showing and hiding

GWindow* GPopup::RememberedFocus() const {
  // The stored pointer is only compared until the dispatcher confirms that the handle still leads
  // to it, since the window behind it may have been deleted.
  if (rememberedFocus_ == nullptr || rememberedHandle_ == nullptr) return nullptr;
  // The window may have gone since the menu opened.
  Dispatcher* dispatcher = GetDispatcher();
  if (dispatcher == nullptr ||
      dispatcher->FindTarget(rememberedHandle_) != static_cast<GMessageTarget*>(rememberedFocus_))
    return nullptr;
  return rememberedFocus_;
}

int GPopup::Popup(int x, int y, int anchor) {
  // Items added before the window existed could not size it then.
  Relayout();
  Highlight(nullptr);
  Rect bounds;
  if (GetBounds(&bounds) != 1) return 0;
  const int w = bounds.width, h = bounds.height;
  // The anchor is applied in the parent's coordinates and the result turned into screen ones
  // afterwards. A menu 200 high, anchored above y 240, starts at y 40.
  Point p(x, y);
  if (anchor == kAnchorAbove)
    p = Point(x, y - h);
  else if (anchor == kAnchorLeft || anchor == kAnchorLeftToo)
    p = Point(x - w, y);
  if (parent_ != nullptr) parent_->ClientToScreen(&p);
  Rect work;
  if (GetWorkArea(&work) != 1) return 1;
  // Pushes the menu back inside the work area: 100 wide at x 1900 in an area ending at 1920, it
  // moves to 1820.
  if (p.x + w > work.x + work.width) p.x = work.x + work.width - w;
  if (p.y + h > work.y + work.height) p.y = work.y + work.height - h;
  // The left and top limits come last, so a menu larger than the work area still shows its first
  // items.
  p.x = std::max(p.x, work.x);
  p.y = std::max(p.y, work.y);
  // Must be read before the SetFocus below moves the focus to the menu. The handle is kept too,
  // for the check in RememberedFocus.
  rememberedFocus_ = GetFocusWindow();
  rememberedHandle_ = rememberedFocus_ != nullptr ? rememberedFocus_->Handle() : nullptr;
  MoveTo(p);
  if (Show(-1) != 1) return 0;
  visible_ = true;
  if (SetCapture(1) != 1) return 0;
  return SetFocus();
}

int GPopup::SetVisible(int flag) {
  // Forces the next Relayout to measure again.
  sizeValid_ = 0;
  if (flag != 0) {
    if (Show(-1) != 1) return 0;
    visible_ = true;
    if (SetCapture(1) != 1) return 0;
    rememberedFocus_ = GetFocusWindow();
    rememberedHandle_ = rememberedFocus_ != nullptr ? rememberedFocus_->Handle() : nullptr;
    return SetFocus();
  }
  // The focus goes back where it was, unless it went elsewhere already.
  const bool hadFocus = handle_ != nullptr && GetFocus() == handle_;
  // Has to be asked before the two fields are cleared below.
  GWindow* back = RememberedFocus();
  rememberedFocus_ = nullptr;
  rememberedHandle_ = nullptr;
  // The state is cleared before the capture is released and the window hidden, because both can
  // send messages that lead back here through OnFocusLost. The inner call then finds no remembered
  // window and leaves the focus to this one.
  visible_ = false;
  // Only our own capture: another window's is not ours to end.
  if (handle_ != nullptr && GetCapture() == handle_) ReleaseCapture();
  Show(0);
  // hadFocus was taken before hiding, which can itself move the focus. If another window already
  // had it, nothing is given back.
  if (hadFocus && back != nullptr && GetFocus() != back->Handle()) back->SetFocus();
  return 1;
}

// ---------------------------------------------------------------------------
// Highlight and input

int GPopup::Highlight(GPopupItem* item) {
  // Answers 1 only when the highlight changed, which tells the mouse handler whether to repaint.
  // Nothing is drawn here.
  if (item == highlighted_) return 0;
  // A separator is refused and the previous highlight stays, while null clears it.
  if (item != nullptr && (item->element == nullptr || item->element->IsSeparator())) return 0;
  if (highlighted_ != nullptr && highlighted_->element != nullptr) {
    highlighted_->element->SetBackgroundColor(itemBackground_);
    highlighted_->element->SetForegroundColor(itemText_);
  }
  highlighted_ = item;
  if (item != nullptr) {
    item->element->SetBackgroundColor(highlightBackground_);
    item->element->SetForegroundColor(highlightText_);
  }
  return 1;
}

int GPopup::MoveHighlight(int direction) {
  if (direction == 0) return 1;
  const int count = items_.Count();
  if (count <= 0) return 1;
  // Without a highlight the search starts at the last item, so Down wraps to the first: with four
  // items, (3 + 1 + 4) % 4 is 0.
  int index = highlighted_ != nullptr ? items_.IndexOf(highlighted_) : count - 1;
  if (index < 0) index = count - 1;
  const int step = direction > 0 ? 1 : -1;
  GPopupItem* item = nullptr;
  // The limit ends the search in a menu made only of separators. The item left over is then a
  // separator, which Highlight refuses.
  for (int steps = 0; steps <= count + 2; ++steps) {
    // Adding count keeps the sum from going negative: Up from the first of four gives (0 - 1 + 4)
    // % 4, which is 3.
    index = (index + step + count) % count;
    item = items_.At(index);
    if (item != nullptr && item->element != nullptr && !item->element->IsSeparator()) break;
  }
  Highlight(item);
  return 1;
}

int GPopup::HitTest(LPARAM lparam) {
  const int inset = FrameWidth();
  // Takes the frames off to get list coordinates: with two one-pixel frames, 10,5 becomes 8,3. The
  // macros keep the sign, which matters because the capture also delivers positions left of or
  // above the window.
  return elementList_.HitTest(GET_X_LPARAM(lparam) - inset, GET_Y_LPARAM(lparam) - inset);
}

int GPopup::Choose(GPopupItem* item) {
  // The callback may change the menu: take what it needs first.
  const GCallback callback = item->callback;
  const bool enabled = item->element->IsEnabled() != 0;
  const int index = items_.IndexOf(item);
  // The menu closes before the callback runs, so the callback finds the capture released. A
  // disabled item closes the menu too but calls nothing.
  const int hidden = SetVisible(0);
  if (hidden != 1) return hidden;
  if (enabled) callback.Call(0, static_cast<std::uintptr_t>(index), 0);
  return 1;
}

int GPopup::OnButtonUp(WPARAM, LPARAM lparam) {
  const int index = HitTest(lparam);
  GPopupItem* item = items_.At(index);
  // A release that hits no item leaves the menu open.
  if (item == nullptr || item->element == nullptr) return 1;
  // A separator chooses nothing: the menu stays.
  if (item->element->IsSeparator()) return 1;
  Choose(item);
  return 1;
}

int GPopup::OnMouseMove(WPARAM, LPARAM lparam) {
  const int index = HitTest(lparam);
  // Off the items the last highlight stays, so Return can still choose it.
  if (index < 0) return 1;
  if (Highlight(items_.At(index)) == 1) Repaint();
  return 1;
}

int GPopup::OnButtonDown(WPARAM, LPARAM lparam) {
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  Rect client;
  // With no client rectangle to compare against, a press anywhere but at 0,0 counts as outside and
  // closes the menu.
  if (GetClientRect(&client) != 1) client = Rect{};
  // The capture brings in presses outside the window as well. One inside is left for the button
  // release to act on.
  if (x >= 0 && x <= client.width && y >= 0 && y <= client.height) return 1;
  SetVisible(0);
  return kStatusReturnMinus;
}

int GPopup::OnFocusLost() { return SetVisible(0); }

int GPopup::OnKeyDown(WPARAM key) {
  switch (key) {
    case VK_ESCAPE:
      // The remembered window's taking the focus closes the menu; without
      // one (or should it not) the menu closes all the same.
      if (GWindow* back = RememberedFocus()) back->SetFocus();
      // visible_ is already false if the focus change above closed the menu through OnFocusLost.
      if (visible_) SetVisible(0);
      return 1;
    case VK_RETURN:
      // With nothing highlighted, Return just repaints and the menu stays open.
      if (highlighted_ != nullptr && highlighted_->element != nullptr &&
          !highlighted_->element->IsSeparator())
        return Choose(highlighted_);
      break;
    case VK_UP:
      MoveHighlight(-1);
      break;
    case VK_DOWN:
      MoveHighlight(1);
      break;
    default:
      break;
  }
  // MoveHighlight only changes the elements' colours, so this is what brings the new highlight to
  // the screen.
  Repaint();
  return 1;
}
