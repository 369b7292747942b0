/*
 * Keeps a container's child windows in two lists, one in the order added and one sorted by tab
 * index, and paints the container's face and edges. AddChild and RemoveChild change both lists
 * together, along with ownership. Tab and a focus arriving at the panel both end in FocusNext,
 * which starts from focusedChild_ and walks the sorted list. The tab page builds on this with its
 * own scheme colours and a plain fill.
 */
#include "controls/panel.h"

#include "controls/window_class_names.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GCPanel, GControl)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GCPanel::OnKeyDown)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &GCPanel::OnSetFocus)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCPanel, kClassNameGCPanel)

LUMENO_EMPTY_MESSAGE_MAP(GTabPanel, GCPanel)
LUMENO_DEFINE_WINDOW_CLASS_NAME(GTabPanel, kClassNameGTabPanel)

namespace {

constexpr COLORREF kPlaceholderForeground = 0x090909;
constexpr COLORREF kPlaceholderBackground = 0x80AA90;
constexpr COLORREF kUnreadBackground = 0x0000FF;

// Moves the list's cursor onto the item; false when it is not listed.
bool SeekItem(List<GWindow*>& list, GWindow* item) {
  // Callers rely on where the cursor ends: after true it stands on the item, ready for
  // RemoveAtCursor.
  list.Seek(0);
  while (!list.AtSentinel()) {
    if (list.CursorItem() == item) return true;
    list.StepNext();
  }
  return false;
}

bool FillClient(GWindow& w, COLORREF color, const Rect& r) {
  // The caller must have checked the device and made the drawing colour, since neither is tested
  // here. Both Paint methods do so first.
  WindowGDC* device = w.Device();
  DeviceColor* tool = w.DrawingColor();
  tool->SetColorRef(color);
  device->SetFillColor(*tool);
  return device->FillRect(r) != 0;
}

}  // namespace

GCPanel::GCPanel(int x, int y, int width, int height, GWindow* parent, int tabIndex,
                 std::int32_t styleFlags)
    : GControl(x, y, width, height, parent, kPlaceholderForeground, kPlaceholderBackground,
               tabIndex, styleFlags) {
  // Stands in until Create has read the scheme's face colour.
  backgroundColor_ = kUnreadBackground;
}

// The children, made in the panel, are its own: the window base deletes
// them with it.
GCPanel::~GCPanel() {
  // Clearing the lists only forgets the pointers; no child is deleted at this point.
  focusList_.Clear();
  children_.Clear();
  focusedChild_ = nullptr;
}

int GCPanel::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  std::int32_t face = 0;
  if (scheme->Get(scheme_index::kBtnFace, &face) != 1) return 0;
  backgroundColor_ = static_cast<COLORREF>(face);
  InvokeOnCreate();
  return 1;
}

int GCPanel::Paint() {
  if (device_ == nullptr || device_->IsAttached() == 0) return 0;
  if (!EnsureDrawingColor()) return 0;
  const int w = size_.x, h = size_.y;
  if (styleFlags_ != kLookFlat)
    return FillClient(*this, backgroundColor_, Rect{0, 0, w, h}) ? 1 : 0;
  if (!FillClient(*this, backgroundColor_, Rect{1, 1, w - 2, h - 2})) return 0;
  // With all four edges on, a bevel of one colour on both sides draws the whole outline in one
  // call.
  if ((borderFlags_ & kBorderAll) == kBorderAll) {
    DrawBevel(kEdgeColor, kEdgeColor, Point(0, 0), Point(w - 1, h - 1));
    return 1;
  }
  struct Edge {
    std::int32_t flag;
    Point from, to;
  };
  const Edge edges[] = {
      {kBorderTop, Point(0, 0), Point(w, 0)},
      {kBorderLeft, Point(0, 1), Point(0, h - 1)},
      {kBorderRight, Point(w - 1, 1), Point(w - 1, h - 1)},
      {kBorderBottom, Point(0, h - 1), Point(w, h - 1)},
  };
  // Edges that are off are drawn in the background colour, because the fill above left the outer
  // pixel alone and an old edge would stay. In a panel of 100 by 50 with flags 3, the top and left
  // get the edge colour, while the right at x 99 and the bottom at y 49 get the background.
  for (const Edge& e : edges) {
    drawingColor_->SetColorRef((borderFlags_ & e.flag) != 0 ? kEdgeColor : backgroundColor_);
    device_->SetStrokeColor(*drawingColor_);
    device_->Line(e.from, e.to);
  }
  return 1;
}

int GCPanel::AddChild(GWindow* child) {
  if (child == nullptr) return kStatusInvalid;
  // Listed again, the child stays the panel's when it was.
  const bool owned = Owns(child);
  // Ownership is read before this call because RemoveChild disowns the child. For a window not yet
  // listed the call changes nothing.
  RemoveChild(child);
  if (owned) Adopt(child);
  if (child->TabIndex() >= 0) {
    // Before the first entry with a greater index: equal indexes keep the
    // order they came in.
    focusList_.Seek(0);
    // With indexes 0, 2, 2, 5 in the list, a new child with index 2 stops at the 5 and goes in
    // before it.
    while (!focusList_.AtSentinel() && focusList_.CursorItem()->TabIndex() <= child->TabIndex())
      focusList_.StepNext();
    if (focusList_.InsertBeforeCursor(child) == 0) return kStatusInvalid;
  }
  if (children_.Append(child) == 0) {
    // Undoes the focus entry, so that a child missing from one list is not left in the other.
    if (SeekItem(focusList_, child)) focusList_.RemoveAtCursor();
    return kStatusInvalid;
  }
  return 1;
}

int GCPanel::RemoveChild(GWindow* child) {
  if (child == nullptr || !SeekItem(children_, child)) return kStatusInvalid;
  children_.RemoveAtCursor();
  if (SeekItem(focusList_, child)) focusList_.RemoveAtCursor();
  // A child that left cannot be where Tab goes on from.
  if (focusedChild_ == child) focusedChild_ = nullptr;
  // A child taken out is its maker's again.
  Disown(child);
  return 1;
}

GWindow* GCPanel::NextInTabOrder(GWindow* from) const {
  if (focusList_.Count() == 0) return nullptr;
  if (from == nullptr) return focusList_.FirstNode()->item;
  // Walks the nodes instead of moving the list's cursor, which lets the method be const. For A, B,
  // C, the answer after B is C and after C is A; a lone entry is followed by itself.
  for (auto* n = focusList_.FirstNode(); n != focusList_.Sentinel(); n = n->next) {
    if (n->item != from) continue;
    return n->next != focusList_.Sentinel() ? n->next->item : focusList_.FirstNode()->item;
  }
  return nullptr;
}

GWindow* GCPanel::FocusAt(int index) const {
  int i = 0;
  for (auto* n = focusList_.FirstNode(); n != focusList_.Sentinel(); n = n->next, ++i)
    if (i == index) return n->item;
  return nullptr;
}

int GCPanel::FocusNext() {
  GWindow* next = NextInTabOrder(focusedChild_);
  // A lone child already focused last, or a start that is not in the list, leaves the focus where
  // it is.
  if (next != nullptr && next != focusedChild_) {
    next->SetFocus();
    focusedChild_ = next;
  }
  return 1;
}

int GCPanel::OnKeyDown(WPARAM key, LPARAM lparam) {
  if (key == VK_TAB) return FocusNext();
  if (parent_ != nullptr && CurrentContext() != nullptr)
    CurrentContext()->Redirect(parent_, WM_KEYDOWN, key, lparam);
  return 1;
}

int GCPanel::OnSetFocus() { return FocusNext(); }

int GCPanel::SetBorderFlags(std::int32_t flags) {
  borderFlags_ = flags;
  return 1;
}

int GCPanel::AdoptChild(GWindow* child) {
  const int added = AddChild(child);
  if (added != 1) return added;
  // The child is listed before it is owned, so a refusal here only has to take it out of the lists
  // again.
  const int adopted = Adopt(child);
  if (adopted != 1) {
    RemoveChild(child);
    return adopted;
  }
  return child->SetParent(this);
}

int GCPanel::ReleaseChild(GWindow* child) {
  const int removed = RemoveChild(child);
  if (removed != 1) return removed;
  return child->SetParent(nullptr);
}

GWindow* GCPanel::ChildAt(int index) {
  // The range is tested first, so a bad index leaves the cursor unmoved.
  if (index < 0 || index >= children_.Count()) return nullptr;
  children_.Seek(index);
  return children_.CursorItem();
}

// ---------------------------------------------------------------------------

GTabPanel::GTabPanel(int x, int y, int width, int height, GWindow* parent, const String& title)
    : GCPanel(x, y, width, height, parent, 0, 0), pageTitle_(title) {}

int GTabPanel::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GCPanel::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kWindowText, &textColor_},  {scheme_index::kBtnFace, &faceColor_},
      {scheme_index::kWindow, &windowColor_},    {scheme_index::k3DDkShadow, &darkShadowColor_},
      {scheme_index::kBtnShadow, &shadowColor_},
  };
  // The base has already created the window and read its own background; these five colours come
  // on top.
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

int GTabPanel::Paint() {
  if (device_ == nullptr || device_->IsAttached() == 0) return 0;
  if (!EnsureDrawingColor()) return 0;
  // The page fills its whole area whatever the look or border flags say.
  return FillClient(*this, faceColor_, Rect{0, 0, size_.x, size_.y}) ? 1 : 0;
}
