/*
 * Implements a dialog window: its frame, its fit to the work area, its modal run and keyboard
 * movement among its children. Showing it modally clears the result, runs the application's modal
 * loop and reads the result that the key, command and close handlers stored meanwhile. The child
 * list supplies the tab order: controls go by tab index, and equal indices by their place in the
 * list. The current control is shared by the focus, Tab and activation handlers, so it is cleared
 * whenever its child leaves the list.
 */
#include "toolkit/dialog.h"

#include <algorithm>

#include "toolkit/application.h"
#include "toolkit/dispatcher.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GDialog, GWindow)
LUMENO_ON_MESSAGE(WM_CLOSE, &GDialog::OnClose)
LUMENO_ON_MESSAGE(WM_COMMAND, &GDialog::OnCommand)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GDialog::OnKeyDown)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &GDialog::OnSetFocus)
LUMENO_ON_MESSAGE(GM_CHILDACTIVATED, &GDialog::OnControlActivated)
LUMENO_END_MESSAGE_MAP()

constinit const String kClassNameGDialog(String::kBorrow, u"_classGDialog");
LUMENO_DEFINE_WINDOW_CLASS_NAME(GDialog, kClassNameGDialog)

namespace {

// The toolkit's report of a child added twice.
constexpr char16_t kAddedTwiceText[] = u"sdasfdsadf";
constexpr char16_t kAddedTwiceCaption[] = u"asaaasaa";

constexpr DWORD kStyleWithCloseBox = WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;

// GetKeyState sets the high bit while the key is down, making the unsigned value at least 32768;
// the toggle bit alone gives 1 and stays under the limit.
bool ShiftDown() { return static_cast<std::uint16_t>(GetKeyState(VK_SHIFT)) >= 16; }

}  // namespace

GDialog::GDialog(int x, int y, int clientWidth, int clientHeight, int, const String& title,
                 std::int32_t flags, int framed)
    : framed_(static_cast<std::int16_t>(framed)), flags_(flags), clientHeight_(clientHeight) {
  // Reads flags_ to choose the window style, so the initialiser list must have set it already.
  SetCreateParams(title, x, y, clientWidth, clientHeight);
  AdjustForFrame();
  SetTitle(title);
}

// The children, made in the dialog, are its own: the window base deletes
// them with it.
GDialog::~GDialog() {
  // The children are deleted by the base destructor after this body, so the pointers to them are
  // dropped first.
  currentControl_ = nullptr;
  defaultControl_ = nullptr;
}

int GDialog::SetCreateParams(const String& title, int x, int y, int width, int height) {
  clientHeight_ = height;
  // The designed size is kept apart from the actual one, so a dialog once shrunk to a small work
  // area can grow back on a later Show.
  designedClient_ = Point(width, height);
  const DWORD style = (flags_ & (kFlagCloseBox | kFlagCloseBoxAlt)) != 0 ? kStyleWithCloseBox
                                                                         : WS_CAPTION;
  const DWORD exStyle = kExStyle | ((flags_ & kFlagOkButton) != 0 ? WS_EX_CAPTIONOKBTN : 0);
  return GWindow::SetCreateParams(style, exStyle, CS_VREDRAW | CS_HREDRAW, x, y, width, height,
                                  nullptr, nullptr, nullptr) == 1
             ? 1
             : 0;
}

int GDialog::Create(GScheme* scheme) {
  // A null scheme means the current one; with neither there are no colours to read and creation is
  // refused.
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GWindow::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kBtnHighlight, &highlightColor_},
      {scheme_index::kBtnShadow, &shadowColor_},
      {scheme_index::kBtnFace, &faceColor_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  // Comes last, so that creation code run from here finds the window made and the colours loaded.
  InvokeOnCreate();
  return 1;
}

// ---------------------------------------------------------------------------
// Painting: the dialog's whole look is its background.

int GDialog::EraseBackground() {
  if (device_ == nullptr || !EnsureDrawingColor()) return 0;
  const int width = size_.x;
  const int height = size_.y;
  drawingColor_->SetColorRef(faceColor_);
  device_->SetFillColor(*drawingColor_);
  device_->FillRect(Rect{0, 0, width, height});
  // The shadow frame is drawn over the highlight one, shifted a pixel up and left, which gives an
  // etched line. At width 200 and client height 100 the highlight runs from (3,3) to (198,97) and
  // the shadow from (2,2) to (197,96).
  if (framed_ != 0) {
    DrawBevel(highlightColor_, highlightColor_, Point(3, 3), Point(width - 2, clientHeight_ - 3));
    DrawBevel(shadowColor_, shadowColor_, Point(2, 2), Point(width - 3, clientHeight_ - 4));
  }
  return 1;
}

int GDialog::Paint() { return EraseBackground(); }

// ---------------------------------------------------------------------------
// Showing and ending

int GDialog::FitInWorkArea() {
  // Sizes the dialog to its designed client area, or to less where the work area is smaller. Other
  // answers of GetWorkArea than 1 are passed on unchanged.
  Rect area;
  const int found = GetWorkArea(&area);
  if (found != 1) return found;
  // Adjusting an empty rectangle leaves just the thickness of the borders and caption.
  RECT frame = {0, 0, 0, 0};
  if (!AdjustWindowRectEx(&frame, style_, FALSE, exStyle_)) return kStatusInvalid;
  const int frameWidth = frame.right - frame.left;
  const int frameHeight = frame.bottom - frame.top;
  // With a design of 300 by 200, a work area of 240 by 294 and a frame of 6 by 25, the client
  // becomes 234 by 200. The lower bound of 1 keeps the size positive when the frame alone fills
  // the area.
  const int width = std::max(1, std::min(designedClient_.x, area.width - frameWidth));
  const int height = std::max(1, std::min(designedClient_.y, area.height - frameHeight));
  Rect client;
  if (GetClientRect(&client) != 1) return kStatusInvalid;
  if (client.width == width && client.height == height) return 1;
  // Resize takes the outer size, so the frame is added back.
  if (Resize(width + frameWidth, height + frameHeight) != 1) return kStatusInvalid;
  // EraseBackground places the bevel by this height, so it has to follow the new size.
  clientHeight_ = height;
  return FitChildren(width, height);
}

// Leaves the children where they are; the answer becomes that of FitInWorkArea.
int GDialog::FitChildren(int, int) { return 1; }

int GDialog::Show(int flag) {
  if (flag != 0) {
    // Fitting comes before centring because the centred position depends on the final size. If
    // either fails, the dialog is not shown.
    const int fitted = FitInWorkArea();
    if (fitted != 1) return fitted;
    const int centred = CenterInWorkArea();
    if (centred != 1) return centred;
  } else {
    // Once hidden, the dialog forgets its place, so the next focus starts at the first control.
    currentControl_ = nullptr;
  }
  return GWindow::Show(flag);
}

int GDialog::OnCommand(WPARAM wparam, LPARAM) {
  // The low word carries the command's identifier; commands other than OK are answered without
  // effect.
  if (LOWORD(wparam) == IDOK) return EndOk();
  return 1;
}

int GDialog::OnClose(WPARAM, LPARAM) { return EndCancel(); }

int GDialog::EndOk() {
  // Only records the answer; the window is neither hidden nor destroyed here.
  result_ = kResultOk;
  return 1;
}

int GDialog::EndCancel() {
  result_ = kResultCancel;
  return 1;
}

int GDialog::ShowModalRestoringFocus() {
  // A dialog that ends itself (DeleteLater) stays until its result is read.
  Dispatcher::Hold hold(GetDispatcher());
  // Clears the answer of an earlier run; without an application this is also what the caller gets.
  result_ = kResultNone;
  modal_ = -1;
  // The handle, not the object: the window may be destroyed meanwhile.
  HWND focus = GetFocus();
  GApplication* app = GetApplication();
  if (app != nullptr) app->RunModal(this);
  if (focus != nullptr && IsWindow(focus)) {
    Dispatcher* dispatcher = GetDispatcher();
    // The handle is looked up again, and focus returns only to a live window the dispatcher knows.
    GMessageTarget* target = dispatcher != nullptr ? dispatcher->FindTarget(focus) : nullptr;
    if (target != nullptr && target->IsAlive()) static_cast<GWindow*>(target)->SetFocus();
  }
  modal_ = 0;
  return result_;
}

int GDialog::ShowModal() {
  // Held until the return value has been read from result_, as in ShowModalRestoringFocus; this
  // variant leaves the focus alone and modal_ at 0.
  Dispatcher::Hold hold(GetDispatcher());
  result_ = kResultNone;
  modal_ = 0;
  if (GApplication* app = GetApplication()) app->RunModal(this);
  modal_ = 0;
  return result_;
}

// ---------------------------------------------------------------------------
// Keys and focus

int GDialog::OnKeyDown(WPARAM key, LPARAM) {
  switch (static_cast<int>(key)) {
    case VK_ESCAPE:
      return EndCancel();
    case VK_RETURN:
      // With no default control, Enter ends the dialog as OK.
      if (defaultControl_ == nullptr) return EndOk();
      // A push button told of the focus by its own dialog acts as clicked.
      if (GMessageContext* context = CurrentContext())
        context->Redirect(defaultControl_, WM_SETFOCUS, 0, reinterpret_cast<LPARAM>(this));
      return 1;
    // A null answer means the end of the order or no current control, and the search then wraps to
    // the other end. If nothing is in the tab order, the current control becomes null and the
    // focus stays put.
    case VK_TAB: {
      GWindow* next = nullptr;
      if (ShiftDown()) {
        next = PreviousControl(currentControl_);
        if (next == nullptr) next = LastControl();
      } else {
        next = NextControl(currentControl_);
        if (next == nullptr) next = FirstControl();
      }
      currentControl_ = next;
      if (next != nullptr) next->SetFocus();
      return 1;
    }
    default:
      return 1;
  }
}

int GDialog::OnSetFocus(WPARAM, LPARAM) {
  // The remembered control may have left the tab order since it was last used; the first control
  // then takes over.
  if (currentControl_ == nullptr || !InTabOrder(currentControl_))
    currentControl_ = FirstControl();
  if (currentControl_ == nullptr) return 1;
  return currentControl_->SetFocus();
}

int GDialog::OnControlActivated(WPARAM, LPARAM control) {
  auto* window = reinterpret_cast<GWindow*>(control);
  // The pointer is only compared with the listed children, so a window that is not a child clears
  // the current control.
  currentControl_ = IndexOfChild(window) >= 0 ? window : nullptr;
  return 1;
}

// ---------------------------------------------------------------------------
// Children and the tab order

int GDialog::AddChild(GWindow* window) {
  // Listed again, the child stays the dialog's when it was.
  const bool owned = Owns(window);
  // Ownership had to be read before this call, because RemoveChild disowns the window. A repeated
  // child loses its old place and goes to the end of the list, which changes its turn among equal
  // tab indices.
  if (RemoveChild(window) != kStatusInvalid)
    MessageBoxW(nullptr, kAddedTwiceText, kAddedTwiceCaption, MB_OK);
  if (owned) Adopt(window);
  if (children_.Append(window) == 0) return kStatusInvalid;
  return 1;
}

int GDialog::RemoveChild(GWindow* window) {
  for (int i = 0; i < children_.Count(); ++i) {
    children_.Seek(i);
    if (children_.CursorItem() != window) continue;
    children_.RemoveAtCursor();
    // Neither pointer may outlast the listing, since Tab and Enter would otherwise reach a window
    // the dialog no longer has.
    if (currentControl_ == window) currentControl_ = nullptr;
    if (defaultControl_ == window) defaultControl_ = nullptr;
    // A child taken out is its maker's again.
    Disown(window);
    return 1;
  }
  return kStatusInvalid;
}

GWindow* GDialog::ChildAt(int index) {
  if (index < 0 || index >= children_.Count()) return nullptr;
  // Moves the list's cursor; the searches below walk the nodes instead and leave it alone.
  children_.Seek(index);
  return children_.CursorItem();
}

int GDialog::IndexOfChild(GWindow* window) {
  if (window == nullptr) return -1;
  int i = 0;
  // The list is circular, so a walk ends at its sentinel rather than at null.
  for (auto* node = children_.FirstNode(); node != children_.Sentinel(); node = node->next, ++i)
    if (node->item == window) return i;
  return -1;
}

int GDialog::MinTabIndex() {
  // Stays the answer when no child is in the tab order.
  int least = kNoMinTabIndex;
  for (auto* node = children_.FirstNode(); node != children_.Sentinel(); node = node->next)
    if (InTabOrder(node->item) && node->item->TabIndex() < least) least = node->item->TabIndex();
  return least;
}

int GDialog::MaxTabIndex() {
  int most = kNoMaxTabIndex;
  for (auto* node = children_.FirstNode(); node != children_.Sentinel(); node = node->next)
    if (InTabOrder(node->item) && node->item->TabIndex() > most) most = node->item->TabIndex();
  return most;
}

int GDialog::NextTabIndex(int index) {
  bool found = false;
  int next = 0;
  for (auto* node = children_.FirstNode(); node != children_.Sentinel(); node = node->next) {
    const int t = node->item->TabIndex();
    if (InTabOrder(node->item) && t > index && (!found || t < next)) {
      next = t;
      found = true;
    }
  }
  // With indices 0, 2 and 5, the one after 2 is 5; after 5 the answer is 6, which no control in
  // the order bears, so NextControl finds nothing and Tab wraps.
  return found ? next : MaxTabIndex() + 1;
}

int GDialog::PreviousTabIndex(int index) {
  bool found = false;
  int previous = 0;
  for (auto* node = children_.FirstNode(); node != children_.Sentinel(); node = node->next) {
    const int t = node->item->TabIndex();
    if (InTabOrder(node->item) && t < index && (!found || t > previous)) {
      previous = t;
      found = true;
    }
  }
  // The mirror case: with 0, 2 and 5, the one before 2 is 0, and before 0 the answer is -1, which
  // PreviousControl takes as the end.
  return found ? previous : MinTabIndex() - 1;
}

GWindow* GDialog::FirstControl() {
  const int least = MinTabIndex();
  // Among controls sharing the least index, the earliest in the list wins.
  for (auto* node = children_.FirstNode(); node != children_.Sentinel(); node = node->next)
    if (InTabOrder(node->item) && node->item->TabIndex() == least) return node->item;
  return nullptr;
}

GWindow* GDialog::LastControl() {
  const int most = MaxTabIndex();
  // Walks backwards, so among controls sharing the greatest index the latest in the list wins.
  for (auto* node = children_.LastNode(); node != children_.Sentinel(); node = node->prev)
    if (InTabOrder(node->item) && node->item->TabIndex() == most) return node->item;
  return nullptr;
}

// A control outside the tab order (index -1) is never the answer: the
// searches below look only at indices of 0 or more.
GWindow* GDialog::NextControl(GWindow* control) {
  // Also guarantees that the walk below meets the control before it reaches the sentinel.
  if (IndexOfChild(control) < 0) return nullptr;
  ListNode<GWindow*>* at = children_.FirstNode();
  while (at->item != control) at = at->next;
  const int index = control->TabIndex();
  // Later controls with the same index come first, then the next index from the top of the list.
  // For A(0), B(1), C(0) in list order the path is A, C, B, then null.
  if (index >= 0)
    for (auto* node = at->next; node != children_.Sentinel(); node = node->next)
      if (InTabOrder(node->item) && node->item->TabIndex() == index) return node->item;
  // A current control of index -1 leads to the lowest index in the order.
  const int t = NextTabIndex(index);
  if (t < 0) return nullptr;
  for (auto* node = children_.FirstNode(); node != children_.Sentinel(); node = node->next)
    if (InTabOrder(node->item) && node->item->TabIndex() == t) return node->item;
  return nullptr;
}

GWindow* GDialog::PreviousControl(GWindow* control) {
  if (IndexOfChild(control) < 0) return nullptr;
  ListNode<GWindow*>* at = children_.FirstNode();
  while (at->item != control) at = at->next;
  const int index = control->TabIndex();
  // Exactly reverses NextControl: for A(0), B(1), C(0) the path back from B is C, A, then null.
  if (index >= 0)
    for (auto* node = at->prev; node != children_.Sentinel(); node = node->prev)
      if (InTabOrder(node->item) && node->item->TabIndex() == index) return node->item;
  const int t = PreviousTabIndex(index);
  if (t < 0) return nullptr;
  // Searching from the end picks the last control of the lower index, the one NextControl would
  // have left last.
  for (auto* node = children_.LastNode(); node != children_.Sentinel(); node = node->prev)
    if (InTabOrder(node->item) && node->item->TabIndex() == t) return node->item;
  return nullptr;
}
