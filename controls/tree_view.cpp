/*
 * Shows a tree of nodes as rows of equal height, with expander boxes, connecting lines, scroll
 * bars and an editor for labels. Rows are not stored: WalkVisible visits the root and the children
 * of expanded nodes in order, and a row number is a position in that walk. A layout runs Relayout,
 * DecideScrollBars, ComputeVisibleSize and UpdateScrollBars in that order, each using the results
 * of the one before. Mouse, keys, scrolling and painting share view_, the scroll offset with the
 * visible size, and rowHeight_, which PrepareFont takes from the font. Code that measures or draws
 * text needs PrepareFont first, and ReleaseFont before the device is given back.
 */
#include "controls/tree_view.h"

#include <algorithm>
#include <climits>

#include "controls/window_class_names.h"
#include "fonts/font_renderer.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GCTreeView, GControl)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GCTreeView::OnLButtonDown)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &GCTreeView::OnLButtonUp)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &GCTreeView::OnSetFocus)
LUMENO_ON_MESSAGE(WM_KILLFOCUS, &GCTreeView::OnKillFocus)
// Keys reach the tree, so that the outline and the bookmarks work without a
// stylus and F2 edits a label.
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GCTreeView::OnKeyDown)
LUMENO_ON_MESSAGE(GM_PIXELSCROLL, &GCTreeView::OnPixelScroll)
LUMENO_ON_MESSAGE(GM_PAGESCROLL, &GCTreeView::OnPageScroll)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCTreeView, kClassNameGCTreeView)

namespace {

constexpr COLORREF kForeground = 0x090909;
constexpr COLORREF kPlaceholderBackground = 0x80AA90;
constexpr COLORREF kBoxCorner = 0x000000;
constexpr int kEditorExtra = 4;  // the editor reaches 2 pixels above and below its row

// The high bit of GetKeyState tells that the key is down; the low bit holds the toggle state and
// is masked out.
bool KeyHeld(int vk) { return (static_cast<std::uint16_t>(GetKeyState(vk)) & 0x8000) != 0; }

// Gives null for a null node, for a node without an element and for an element that is not text,
// so callers need a single check.
GTextElementBase* TextOf(GTreeNode* node) {
  return node != nullptr ? dynamic_cast<GTextElementBase*>(node->GetElement()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// GTreeNode

GTreeNode::GTreeNode(GTreeNode* parent, int parentLevel)
    : parent_(parent), level_(parentLevel + 1) {}

// A node owns its children. They are handed from node to node into one list, and a node is deleted
// after its own list has been emptied, so its destructor finds nothing left to do.
GTreeNode::~GTreeNode() {
  // Descendants go one by one from a list, so that a deep tree does not
  // recurse once per level.
  Vector<GTreeNode*> pending(8);
  // Push returns 0 when it fails. children_ is still complete at that point, so the fallback can
  // delete from it and ignore the partly filled list.
  bool listed = true;
  for (int i = 0; i < children_.Count() && listed; ++i) listed = pending.Push(children_[i]) != 0;
  if (!listed) {
    // No memory for the list: each child deletes its own.
    for (int i = 0; i < children_.Count(); ++i) delete children_[i];
    children_.Clear();
    return;
  }
  // From here the list alone holds the children; leaving them in children_ as well would give them
  // two owners.
  children_.Clear();
  while (pending.Count() > 0) {
    GTreeNode* node = pending[pending.Count() - 1];
    pending.Resize(pending.Count() - 1);
    if (node == nullptr) continue;
    // The size to return to if a push fails halfway. With 3 entries pending and a node whose third
    // child does not fit, the list is cut back from 5 to 3 and the node keeps its children, which
    // its own destructor then deletes. Without the cut two of them would be deleted twice.
    const int before = pending.Count();
    bool moved = true;
    for (int i = 0; i < node->children_.Count() && moved; ++i)
      moved = pending.Push(node->children_[i]) != 0;
    if (moved)
      node->children_.Clear();
    else
      pending.Resize(before);
    delete node;
  }
}

// On success this node owns the child; on kStatusInvalid the caller still does. Parent and level
// are not set here, since the child got them in its constructor, so it must have been built for
// this parent.
int GTreeNode::AppendChild(GTreeNode* child) {
  if (child == nullptr) return kStatusInvalid;
  // Looked up before the push, after which the last child would be the new one.
  GTreeNode* last = ChildAt(children_.Count() - 1);
  if (children_.Push(child) == 0) return kStatusInvalid;
  // Exactly one sibling may carry the last-child mark: PaintNode ends the vertical connecting line
  // there.
  if (last != nullptr) last->SetLastChild(0);
  child->SetLastChild(-1);
  return 1;
}

// ---------------------------------------------------------------------------
// GCTreeView: construction

GCTreeView::GCTreeView(int x, int y, int width, int height, GWindow* parent)
    : GControl(x, y, width, height, parent, kForeground, kPlaceholderBackground, 0, 0) {}

GCTreeView::~GCTreeView() {
  if (editor_ != nullptr) {
    // The editor reports nothing more to a tree that is going.
    editor_->SetOnKey(GCallback());
    editor_->SetOnChange(GCallback());
    editor_->SetOnFocusLost(GCallback());
    DeleteWindow(editor_);
  }
  Clear();
  // The bars are the tree's own windows and go with it.
  ReleaseFont();
  delete paintColor_;
  paintColor_ = nullptr;
  // Gives back the reference taken by SetFont, which is separate from ReleaseFont's detaching of
  // the renderer from the device.
  if (font_ != nullptr) font_->Release();
  font_ = nullptr;
}

// Without a scheme argument the control's own scheme is used, and with neither the result is
// kStatusInvalid.
int GCTreeView::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  // Pairs each scheme entry with the member that receives its value, so a new colour or size needs
  // just one more line here.
  const SchemeSlot slots[] = {
      {scheme_index::kWindow, &windowColor_},
      {scheme_index::kBtnShadow, &shadowColor_},
      {scheme_index::kBtnHighlight, &highlightColor_},
      {scheme_index::k3DDkShadow, &darkShadowColor_},
      {scheme_index::kBtnFace, &faceColor_},
      {scheme_index::kMenuText, &labelColor_},
      {scheme_index::kHighlight, &selectionBack_},
      {scheme_index::kHighlightText, &selectionText_},
      {scheme_index::kTextOuterFrame, &outerFrame_},
      {scheme_index::kTextInnerFrame, &innerFrame_},
      {scheme_index::kBarThickness, &barThickness_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  // Called last, so that a create handler finds the colours and frame sizes loaded.
  InvokeOnCreate();
  return 1;
}

// The new font is referenced before the old one is released; setting the same font again could
// otherwise drop its last reference. Null is allowed and makes PrepareFont use the application's
// font. Nothing is measured here, so the row height follows at the next PrepareFont.
int GCTreeView::SetFont(FontHandle* font) {
  if (font != nullptr) font->AddRef();
  if (font_ != nullptr) font_->Release();
  font_ = font;
  if (editor_ != nullptr) editor_->SetFont(font);
  return 1;
}

// ---------------------------------------------------------------------------
// The tree

int GCTreeView::Clear() {
  DropLabelEdit();
  // Deleting the root takes the whole tree with it, so the selection, which points into that tree,
  // is cleared as well.
  delete root_;
  root_ = nullptr;
  selection_ = nullptr;
  return 1;
}

int GCTreeView::DestroyChildren() {
  Clear();
  selection_ = nullptr;
  return 1;
}

// Creates the bar on first use and returns 1 at once if it exists. The size given here is
// provisional: UpdateScrollBars sets the real place through SetRange.
int GCTreeView::MakeBar(GCScrollBar** bar) {
  if (*bar != nullptr) return 1;
  GApplication* app = GetApplication();
  if (app == nullptr) return kStatusInvalid;
  auto* made = new GCScrollBar(10, 10, 10, 10, this, 0);
  if (made == nullptr) return kStatusInvalid;
  const int created = app->CreateWindow(made);
  // *bar is still null after a failed creation, so a later SetRoot tries again.
  if (created != 1) {
    delete made;
    return created;
  }
  // Shown only once a layout asks for it.
  made->Show(0);
  *bar = made;
  made->SetScrollTarget(this);
  return made->CreateParts();
}

// The tree takes over the node and deletes it in Clear. The previous root is replaced, not
// deleted, so a caller that is done with it calls Clear first. No layout happens here;
// SetPlacement does that.
int GCTreeView::SetRoot(GTreeNode* node) {
  DropLabelEdit();
  view_.x = view_.y = 0;
  root_ = node;
  // root_ has already changed, so RowOf does not find a selected node of the former tree and no
  // row is invalidated for it.
  SelectNode(node);
  for (GCScrollBar** bar : {&verticalBar_, &horizontalBar_}) {
    const int made = MakeBar(bar);
    if (made != 1) return made;
  }
  horizontalBar_->SetStep(kHorizontalStep);
  // The vertical step is one row, and the row height is known only with a font on a device. If
  // either is not available, UpdateScrollBars sets the step later.
  if (AcquireDC() == 1) {
    if (PrepareFont() != 0) {
      verticalBar_->SetStep(rowHeight_);
      ReleaseFont();
    }
    ReleaseDC();
  }
  return 1;
}

// Children are loaded on the first expansion, when the node has none yet. The tree is painted
// again but not measured: the row count and the bars change at the next layout.
int GCTreeView::ExpandSelected() {
  if (selection_ == nullptr) return kStatusInvalid;
  if (!selection_->IsExpanded() && selection_->IsLeaf() == 0) {
    if (selection_->ChildCount() == 0) selection_->LoadChildren();
    selection_->SetExpanded(true);
  }
  Invalidate(FALSE);
  return Update();
}

int GCTreeView::CollapseSelected() {
  if (selection_ == nullptr) return kStatusInvalid;
  if (selection_->IsExpanded() && selection_->IsLeaf() == 0) selection_->SetExpanded(false);
  Invalidate(FALSE);
  return Update();
}

// Visits the root as row 0 and then, parents before children, the nodes below expanded ones, until
// visit returns false. With an expanded root holding A, which is expanded and holds A1, and B, the
// order is root, A, A1, B, so B is row 3. The path is kept in a vector, so depth costs no call
// stack.
template <typename Visit>
void GCTreeView::WalkVisible(Visit visit) {
  if (root_ == nullptr || !visit(root_)) return;
  // The path from the root: each node with the index of its next child.
  struct Step {
    GTreeNode* node;
    int next;
  };
  Vector<Step> path(16);
  if (root_->IsExpanded()) path.Push(Step{root_, 0});
  while (path.Count() > 0) {
    Step& top = path[path.Count() - 1];
    // This node's children are done; the walk goes on with the next child of its parent.
    if (top.next >= top.node->ChildCount()) {
      path.Resize(path.Count() - 1);
      continue;
    }
    // The index moves on before the child's own step is pushed, so the walk resumes at the next
    // sibling when that step is popped.
    GTreeNode* child = top.node->ChildAt(top.next++);
    if (child == nullptr) continue;
    if (!visit(child)) return;
    // If the path cannot grow, the walk ends. Going on would skip the child's subtree and give the
    // later rows wrong numbers.
    if (child->IsExpanded() && child->ChildCount() > 0 && path.Push(Step{child, 0}) == 0) return;
  }
}

// Counts the rows before the node, so the cost grows with its row number. The result is -1 for
// null and for a node that is not in the tree or lies below a collapsed one.
int GCTreeView::RowOf(GTreeNode* node) {
  if (node == nullptr) return -1;
  int row = 0, found = -1;
  WalkVisible([&](GTreeNode* n) {
    if (n == node) {
      found = row;
      return false;
    }
    ++row;
    return true;
  });
  return found;
}

// The reverse of RowOf: counts down to zero along the same walk, and gives null for a negative row
// or one past the end.
GTreeNode* GCTreeView::NodeAtRow(int row) {
  if (row < 0) return nullptr;
  GTreeNode* found = nullptr;
  int left = row;
  WalkVisible([&](GTreeNode* n) {
    if (left-- == 0) {
      found = n;
      return false;
    }
    return true;
  });
  return found;
}

// ---------------------------------------------------------------------------
// Font and layout

int GCTreeView::PrepareFont() {
  // Returns -1 when the font is ready and 0 when it is not. The caller must have a device, and it
  // pairs a success with ReleaseFont.
  if (device_ == nullptr || !EnsureDrawingColor()) return 0;
  drawingColor_->SetColorRef(labelColor_);
  // A second call finds the font attached and changes nothing. The calls are not counted, so the
  // first ReleaseFont ends the use for everyone.
  if (fontInUse_ != nullptr) return -1;
  FontHandle* font = font_;
  if (font == nullptr) {
    GApplication* app = GetApplication();
    font = app != nullptr ? app->GetUiFont() : nullptr;
  }
  if (font == nullptr) return 0;
  if (font->renderer == nullptr) GlobalFontManager.ReloadFont(font);
  FontRenderer* r = font->renderer;
  if (r == nullptr || r->AttachDevice(device_, nullptr) == 0) return 0;
  // Set only after the renderer has accepted the device, so that ReleaseFont does not detach a
  // renderer that was not attached.
  fontInUse_ = font;
  // One colour object serves for both colours in turn: the background for the opaque text mode,
  // then the label colour for the glyphs.
  drawingColor_->SetColorRef(backgroundColor_);
  r->SetBackgroundColor(*drawingColor_);
  r->SetRenderMode(FontRenderer::kRenderToolkitOpaque);
  drawingColor_->SetColorRef(labelColor_);
  r->SetFillColor(*drawingColor_);
  r->SetFontSize(fontSize_);
  rowHeight_ = std::max(r->GetPixelHeight(), 0);
  return -1;
}

// Does nothing if no font is in use, so failure paths and the destructor can call it freely.
void GCTreeView::ReleaseFont() {
  if (fontInUse_ != nullptr && fontInUse_->renderer != nullptr)
    fontInUse_->renderer->DetachDevice();
  fontInUse_ = nullptr;
}

// Measures the rows of the expanded tree: the width of the widest and their number times the row
// height. If the device or the font is not available it returns 0 and leaves the former sizes in
// place.
int GCTreeView::Relayout() {
  if (AcquireDC() != 1) return 0;
  if (PrepareFont() == 0) {
    ReleaseDC();
    return 0;
  }
  content_.width = 0;
  rowCount_ = 0;
  const int inset = Inset();
  WalkVisible([&](GTreeNode* n) {
    Rect r;
    if (GElement* e = n->GetElement()) e->Measure(device_, &r);
    // At level 2 with rows of 20, an inset of 3 and a label 50 wide, this is 3 * 20 + 6 + 50 =
    // 116. The sum is made in 64 bits and capped at INT_MAX / 2, so that two such values can still
    // be added in an int.
    const std::int64_t extent = std::int64_t{n->Level() + 1} * rowHeight_ + 2 * inset + r.width;
    content_.width = static_cast<int>(
        std::clamp<std::int64_t>(std::max<std::int64_t>(content_.width, extent), 0, INT_MAX / 2));
    ++rowCount_;
    return true;
  });
  content_.height =
      static_cast<int>(std::min<std::int64_t>(std::int64_t{rowCount_} * rowHeight_, INT_MAX / 2));
  ReleaseFont();
  ReleaseDC();
  return 1;
}

void GCTreeView::DecideScrollBars() {
  const int t = barThickness_;
  // Rates one direction: 2 means the content does not fit, 1 that it fits only while the other bar
  // is absent or just at that limit, 0 that it fits beside the other bar.
  auto need = [t](int content, int client) {
    if (content > client) return 2;
    return content >= client - t ? 1 : 0;
  };
  const int h = need(content_.width, client_.width);
  const int v = need(content_.height, client_.height);
  bool showH = false, showV = false;
  // Equal ratings give both bars for 2 and 2, and none for 1 and 1, as neither direction needs the
  // first bar. For a client of 200 by 100 and bars of 16, content 190 by 120 rates 1 and 2 and
  // gets both; content 100 by 120 rates 0 and 2 and gets the vertical one.
  if (h == v) {
    showH = showV = h == 2;
  } else if (h + v > 2) {
    showH = showV = true;  // one does not fit, and the other no longer once its bar is there
  } else if (h + v == 2) {
    showH = h == 2;
    showV = v == 2;
  }
  // A bar that could not be made is never shown.
  horizontalShown_ = showH && horizontalBar_ != nullptr ? -1 : 0;
  verticalShown_ = showV && verticalBar_ != nullptr ? -1 : 0;
}

// The bars cross over: a vertical bar takes width from the rows, a horizontal one takes height.
void GCTreeView::ComputeVisibleSize() {
  view_.width = client_.width - (verticalShown_ != 0 ? barThickness_ : 0);
  view_.height = client_.height - (horizontalShown_ != 0 ? barThickness_ : 0);
}

// Places the bars decided on, gives them their ranges and sets their visibility. It needs the
// sizes from ComputeVisibleSize.
int GCTreeView::UpdateScrollBars() {
  const int inset = Inset(), t = barThickness_;
  if (verticalBar_ != nullptr && verticalShown_ != 0) {
    if (verticalBar_->SetRange(0, view_.width + inset, inset, t, view_.height, content_.height,
                               view_.y, view_.height) != 1) {
      // A bar that refuses its range is treated as hidden, and the rows get its space. The
      // horizontal bar is handled afterwards and so uses the new width.
      verticalShown_ = 0;
      ComputeVisibleSize();
    } else if (rowHeight_ > 0) {
      // An arrow moves one row.
      verticalBar_->SetStep(rowHeight_);
    }
  }
  if (horizontalBar_ != nullptr && horizontalShown_ != 0) {
    if (horizontalBar_->SetRange(1, inset, view_.height + inset, view_.width, t, content_.width,
                                 view_.x, view_.width) != 1) {
      horizontalShown_ = 0;
      ComputeVisibleSize();
    } else {
      horizontalBar_->SetStep(kHorizontalStep);
    }
  }
  // Without a bar the user could not scroll back, so the content returns to its start.
  if (horizontalShown_ == 0) view_.x = 0;
  if (verticalShown_ == 0) view_.y = 0;
  if (verticalBar_ != nullptr) verticalBar_->Show(verticalShown_ != 0 ? 1 : 0);
  if (horizontalBar_ != nullptr) horizontalBar_->Show(horizontalShown_ != 0 ? 1 : 0);
  return 1;
}

// Lays out the tree for a new outer size, then moves the window. The client area excludes the
// frame on both sides.
int GCTreeView::SetPlacement(int x, int y, int width, int height) {
  const int inset = Inset();
  client_ = Rect{0, 0, width - 2 * inset, height - 2 * inset};
  Relayout();
  DecideScrollBars();
  ComputeVisibleSize();
  // Pulls the offset back where the view would reach past the content. With content 300 wide, a
  // view of 200 and an offset of 150, only 150 pixels remain, so the offset becomes 100; content
  // smaller than the view gives 0.
  if (content_.width - view_.x <= view_.width) view_.x = std::max(content_.width - view_.width, 0);
  if (content_.height - view_.y <= view_.height)
    view_.y = std::max(content_.height - view_.height, 0);
  UpdateScrollBars();
  Move(x, y, width, height);
  Invalidate(TRUE);
  return 1;
}

// ---------------------------------------------------------------------------
// Selecting and toggling

void GCTreeView::InvalidateRow(GTreeNode* node) {
  if (!HasRows() || handle_ == nullptr) return;
  const int row = RowOf(node);
  // A node below a collapsed one has no row and nothing to paint.
  if (row < 0) return;
  const int h = rowHeight_;
  // Starts at the label, because selecting changes neither the lines nor the box to its left, and
  // reaches to the right end of the visible area. A label scrolled out on the right leaves no
  // width.
  const int x = (node->Level() + 1) * h - view_.x;
  const Rect r{x, row * h - view_.y + Inset(), view_.width - x + Inset(), h};
  if (r.width > 0) InvalidateRect(r, FALSE);
}

// Moves the selection in two painted steps, the old row and then the new one. Null just clears the
// selection.
int GCTreeView::SelectNode(GTreeNode* node) {
  // The selected node again: its row is painted anew all the same.
  if (node == selection_) selection_ = nullptr;
  if (selection_ != nullptr) {
    GTreeNode* old = selection_;
    // Cleared before the update, since PaintNode compares the node with selection_ and would
    // otherwise paint the old row as selected again.
    selection_ = nullptr;
    InvalidateRow(old);
    Update();
  }
  if (node != nullptr) {
    selection_ = node;
    InvalidateRow(node);
    Update();
  }
  return 1;
}

void GCTreeView::Activate() {
  OnActivate();
  onActivate_.Call(0, 0, 0);
}

// Expands or collapses a node that is not a leaf, lays out again and repaints from that row down.
// The row must be the node's current row, because the area to repaint is worked out from it.
int GCTreeView::ToggleNode(GTreeNode* node, int row) {
  if (node == nullptr || node->IsLeaf() != 0) return 1;
  const bool verticalWasShown = verticalShown_ != 0;
  if (node->IsExpanded()) {
    node->SetExpanded(false);
  } else {
    if (node->ChildCount() == 0) node->LoadChildren();
    node->SetExpanded(true);
  }
  Relayout();
  DecideScrollBars();
  ComputeVisibleSize();
  // Collapsing can leave the offset past the end of the shorter content. If pulling it back moves
  // the view, the rows shift everywhere and the whole window is repainted, not just the part below
  // the node.
  if (content_.width - view_.x < view_.width) {
    const int x = std::max(content_.width - view_.width, 0);
    if (x != view_.x) Invalidate(TRUE);
    view_.x = x;
  }
  if (content_.height - view_.y < view_.height) {
    const int y = std::max(content_.height - view_.height, 0);
    if (y != view_.y) Invalidate(TRUE);
    view_.y = y;
  }
  UpdateScrollBars();
  // If the bar has just gone while it stood at a nonzero position, view_.y has returned to 0 and
  // the rows above the node have moved too.
  if (verticalWasShown && verticalShown_ == 0 && verticalBar_ != nullptr &&
      verticalBar_->GetPosition() != 0)
    Invalidate(TRUE);
  const int inset = Inset(), h = rowHeight_;
  // The lower edge of the toggled row in the window. For row 3 with a height of 20, an offset of
  // 30 and an inset of 3 this is 80 - 30 + 3 = 53, so the row itself covers 33 to 53.
  const int below = (row + 1) * h - view_.y + inset;
  const Rect rest{inset, below, view_.width, view_.height - below + inset};
  if (rest.width > 0 && rest.height > 0) InvalidateRect(rest, FALSE);
  const Rect self{inset, below - h, view_.width, h};
  if (self.width > 0 && self.height > 0) InvalidateRect(self, FALSE);
  // The square between the two bars belongs to neither of them.
  if (verticalShown_ != 0 && horizontalShown_ != 0)
    InvalidateRect(Rect{view_.width + inset, view_.height + inset, barThickness_, barThickness_},
                   FALSE);
  return Update();
}

// ---------------------------------------------------------------------------
// Input

int GCTreeView::OnLButtonDown(WPARAM, LPARAM position) {
  // Taking the focus also ends an edit in an editor that held it, through OnLabelFocusLost, before
  // the row is looked up.
  SetFocus();
  if (!HasRows() || root_ == nullptr) return 1;
  const int x = GET_X_LPARAM(position), y = GET_Y_LPARAM(position);
  const int inset = Inset(), h = rowHeight_;
  const std::int64_t offset = std::int64_t{y} - inset + view_.y;
  // Tested before the division, which rounds towards zero: an offset of -5 with rows of 20 would
  // count as row 0, though the click was on the frame.
  if (offset < 0) return 1;
  const std::int64_t row = offset / h;
  if (row >= rowCount_) return 1;
  GTreeNode* node = NodeAtRow(static_cast<int>(row));
  if (node == nullptr) return 1;
  // Remembered before the selection changes, so that the first tap on a label selects and does not
  // also activate.
  const bool wasSelected = node == selection_;
  if (!wasSelected) SelectNode(node);
  // The expander cell is one row height wide. At level 1 with rows of 20, an inset of 3 and no
  // scrolling, it covers x from 23 to 42, and the label zone starts at 43.
  const std::int64_t cellLeft = std::int64_t{node->Level()} * h - view_.x + inset;
  if (x < cellLeft) return 1;  // the indentation
  if (x < cellLeft + h) return ToggleNode(node, static_cast<int>(row));
  // The label: a second tap activates.
  if (wasSelected) Activate();
  return 1;
}

int GCTreeView::OnSetFocus(WPARAM, LPARAM) {
  focus_ = -1;
  // The parent is told which child now has the focus by the pointer in the last argument.
  if (GMessageContext* context = CurrentContext(); context != nullptr && parent_ != nullptr)
    context->Redirect(parent_, GM_CHILDACTIVATED, 0, reinterpret_cast<LPARAM>(this));
  return 1;
}

int GCTreeView::OnKillFocus(WPARAM, LPARAM) {
  focus_ = 0;
  return 1;
}

// Movement keys set target and meet in the common end, which clamps it and selects the row. The
// other keys do their work and return from the switch.
int GCTreeView::OnKeyDown(WPARAM key, LPARAM lparam) {
  const int vk = static_cast<int>(key);
  if (vk == VK_TAB || vk == VK_ESCAPE) {
    // The dialog or pane around the tree moves the focus or closes.
    if (GMessageContext* context = CurrentContext(); context != nullptr && parent_ != nullptr)
      context->Redirect(parent_, WM_KEYDOWN, key, lparam);
    return 1;
  }
  // An empty tree, or one without rows yet, has nothing to move through.
  if (root_ == nullptr || selection_ == nullptr || !HasRows()) return 1;
  const int h = rowHeight_;
  const int count = content_.height / h;
  if (count <= 0) return 1;
  // This is -1 if the selected node is hidden below a collapsed one. Down then leads to row 0, as
  // does Up after clamping.
  const int current = RowOf(selection_);
  // The first and last rows that are completely visible: adding 0.99 rounds up, subtracting it
  // rounds down to a full row. With an offset of 30, a height of 100 and rows of 20, the rows are
  // 2 (1.5 + 0.99) and 5 (6.5 - 0.99).
  const int firstVisible = static_cast<int>(view_.y / static_cast<double>(h) + 0.99);
  const int lastVisible =
      static_cast<int>((view_.y + view_.height) / static_cast<double>(h) - 0.99);
  int target = current;
  switch (vk) {
    case VK_RETURN:
      Activate();
      TranslateAccelerator(VK_RETURN);
      return 1;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = count - 1;
      break;
    case VK_UP:
      target = current - 1;
      break;
    case VK_DOWN:
      target = current + 1;
      break;
    case VK_PRIOR:
      // A page is one row less than the full rows in view, so with rows 2 to 5 visible the step is
      // 3 and one row stays as a reference.
      target = current - (lastVisible - firstVisible);
      break;
    case VK_NEXT:
      target = current + (lastVisible - firstVisible);
      break;
    case VK_RIGHT:
    case VK_LEFT:
      // The comparison lets Right act on a collapsed node and Left on an expanded one; otherwise
      // the key has no effect.
      if (current >= 0 && selection_->IsLeaf() == 0 &&
          selection_->IsExpanded() == (vk == VK_LEFT)) {
        EnsureRowVisible(current);
        ToggleNode(selection_, current);
      }
      return 1;
    case VK_F2:
      // F2 edits only without modifiers; combined with one it is left to the accelerators.
      if (!KeyHeld(VK_SHIFT) && !KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU)) return BeginEditLabel();
      TranslateAccelerator(vk);
      return 1;
    default:
      TranslateAccelerator(vk);
      return 1;
  }
  // Keeps paging and stepping inside the tree, so moving past an end stops at that end.
  if (target < 0)
    target = 0;
  else if (target > count - 1)
    target = count - 1;
  if (target != current) {
    // Scrolls first, so that SelectNode invalidates the rows where they finally stand.
    EnsureRowVisible(target);
    SelectNode(NodeAtRow(target));
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Scrolling

int GCTreeView::EnsureRowVisible(int row) {
  if (!HasRows()) return 1;
  const int h = rowHeight_;
  // Turns the part row at the top into a negative distance to the first full row, and b is the
  // part row at the bottom. With an offset of 30, a height of 100 and rows of 20, a is -10 and b
  // is 10. Row 1 then scrolls by -20 + 10 = -10 to the top, and row 7 by 40 - 10 = 30, which puts
  // its lower edge at the bottom.
  int a = view_.y % h;
  if (a != 0) a -= h;
  const int b = (view_.y + view_.height) % h;
  const int firstVisible = static_cast<int>(view_.y / static_cast<double>(h) + 0.99);
  const int lastVisible =
      static_cast<int>((view_.y + view_.height) / static_cast<double>(h) - 0.99);
  if (row < firstVisible) return ScrollVertical((row - firstVisible) * h - a);
  if (row > lastVisible) return ScrollVertical((row - lastVisible) * h - b);
  return 1;
}

// Scrolls down by d pixels, or up if d is negative. With content of 300, a view of 100 and an
// offset of 150, a d of 80 is cut to 50. The upper limit is applied last, so content shorter than
// the view ends at offset 0.
int GCTreeView::ScrollVertical(int d) {
  if (view_.y + view_.height + d >= content_.height) d = content_.height - view_.y - view_.height;
  if (view_.y + d <= 0) d = -view_.y;
  // Changed before the scroll, because the update inside ScrollContents paints with the new
  // offset.
  view_.y += d;
  const int inset = Inset();
  ScrollContents(Rect{inset, inset, view_.width, view_.height}, 0, d, true);
  if (verticalBar_ != nullptr) verticalBar_->SetPosition(view_.y);
  return 1;
}

// Works like ScrollVertical along x; positive values reveal what lies to the right.
int GCTreeView::ScrollHorizontal(int d) {
  if (view_.x + view_.width + d >= content_.width) d = content_.width - view_.x - view_.width;
  if (view_.x + d <= 0) d = -view_.x;
  view_.x += d;
  const int inset = Inset();
  ScrollContents(Rect{inset, inset, view_.width, view_.height}, d, 0, true);
  if (horizontalBar_ != nullptr) horizontalBar_->SetPosition(view_.x);
  return 1;
}

int GCTreeView::ScrollContents(const Rect& area, int dx, int dy, bool update) {
  if (dx == 0 && dy == 0) return 1;
  // A move longer than the area leaves no old pixels to reuse, so everything is painted again.
  if (std::abs(dx) > area.width || std::abs(dy) > area.height) {
    Invalidate(TRUE);
  } else {
    // The pixels move against the scroll direction: scrolling down moves them up. The strip left
    // behind is then invalidated, for dy = 20 the lowest 20 pixels of the area, for dy = -20 the
    // highest 20.
    ScrollWindow(-dx, -dy, area, SW_INVALIDATE);
    if (dx != 0)
      InvalidateRect(
          Rect{dx > 0 ? area.x + area.width - dx : area.x, area.y, std::abs(dx), area.height},
          TRUE);
    if (dy != 0)
      InvalidateRect(
          Rect{area.x, dy > 0 ? area.y + area.height - dy : area.y, area.width, std::abs(dy)},
          TRUE);
  }
  if (update) Update();
  return 1;
}

int GCTreeView::OnPageScroll(WPARAM direction, LPARAM) {
  // A page is the visible height or width, passed on as a distance in pixels.
  if (direction == kScrollUp || direction == kScrollDown)
    return OnPixelScroll(direction, view_.height);
  if (direction == kScrollLeft || direction == kScrollRight)
    return OnPixelScroll(direction, view_.width);
  return 1;
}

int GCTreeView::OnPixelScroll(WPARAM direction, LPARAM pixels) {
  // Scrolling while editing drops the edit.
  DropLabelEdit();
  if (verticalBar_ == nullptr && horizontalBar_ == nullptr) return kStatusInvalid;
  const bool vertical = verticalBar_ != nullptr && verticalShown_ != 0;
  const bool horizontal = horizontalBar_ != nullptr && horizontalShown_ != 0;
  const int top = vertical ? verticalBar_->GetPosition() : 0;
  const int left = horizontal ? horizontalBar_->GetPosition() : 0;
  // A negative distance counts as none, and the cap keeps the value in an int and safe to negate.
  const int p = static_cast<int>(std::clamp<LPARAM>(pixels, 0, INT_MAX / 2));
  switch (direction) {
    case kScrollUp:
      // Stops at the start of the content: from position 30, a move of 50 up becomes -30.
      if (vertical) ScrollVertical(std::max(-p, -top));
      break;
    case kScrollDown:
      if (vertical)
        ScrollVertical(std::int64_t{top} + p > content_.height ? content_.height - top : p);
      break;
    case kScrollLeft:
      if (horizontal) ScrollHorizontal(std::max(-p, -left));
      break;
    case kScrollRight:
      if (horizontal)
        ScrollHorizontal(std::int64_t{left} + p > content_.width ? content_.width - left : p);
      break;
    default:
      break;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Painting

int GCTreeView::CreatePaintColor() {
  // The colour object comes from the current device, so a call replaces any earlier one.
  delete paintColor_;
  paintColor_ = device_ != nullptr ? device_->NewColor() : nullptr;
  return paintColor_ != nullptr ? 1 : kStatusInvalid;
}

void GCTreeView::SetStroke(COLORREF c) {
  paintColor_->SetColorRef(c);
  device_->SetStrokeColor(*paintColor_);
}

void GCTreeView::SetFill(COLORREF c) {
  paintColor_->SetColorRef(c);
  device_->SetFillColor(*paintColor_);
}

int GCTreeView::FillBackground() {
  if (device_ == nullptr) return kStatusInvalid;
  if (paintColor_ == nullptr && CreatePaintColor() != 1) return kStatusInvalid;
  device_->SetLineWidth(1.0);
  const int inset = Inset(), t = barThickness_;
  int w = size_.x, h = size_.y;
  // With both bars shown, the corner between them gets the face colour. For a width of 200, bars
  // of 16 and an inset of 3, w becomes 184, the window colour fills 3 to 181 and the corner 181 to
  // 197.
  if (verticalShown_ != 0 && horizontalShown_ != 0) {
    w -= t;
    h -= t;
    SetFill(faceColor_);
    device_->FillRect(Rect{w - inset, h - inset, t, t});
  }
  SetFill(windowColor_);
  device_->FillRect(Rect{inset, inset, w - 2 * inset, h - 2 * inset});
  return 1;
}

// Paints the rows that touch the area to be redrawn, then the frame. Each exit after PrepareFont
// has succeeded must release the font.
int GCTreeView::Paint() {
  if (root_ == nullptr) return 1;
  if (device_ == nullptr || device_->IsAttached() == 0) return 0;
  if (PrepareFont() == 0) return 0;
  if (paintColor_ == nullptr && CreatePaintColor() != 1) {
    ReleaseFont();
    return kStatusInvalid;
  }
  if (!HasRows()) {
    ReleaseFont();
    return 0;
  }
  device_->SetLineWidth(1.0);
  SetFill(windowColor_);
  const int h = rowHeight_, inset = Inset();
  const Rect& area = paintRect_;
  // Limits painting to the dirty rows with one spare row at both ends. With an offset of 30, an
  // area starting at 40 and 60 high, and rows of 20, these are rows 2 to 7. Earlier rows are still
  // walked, since they have to be counted.
  firstPaintRow_ = (view_.y + area.y) / h - 1;
  lastPaintRow_ = (view_.y + area.y + std::min(area.height, view_.height)) / h + 1;
  paintRow_ = 0;
  device_->IntersectClip(Rect{inset, inset, view_.width, view_.height});
  WalkVisible([&](GTreeNode* n) {
    if (paintRow_ > lastPaintRow_) return false;
    if (paintRow_ >= firstPaintRow_) PaintNode(n);
    ++paintRow_;
    return true;
  });
  // Without a vertical bar there can be empty space below the last row. The rectangle is as high
  // as the view and the clip cuts off the excess.
  if (verticalShown_ == 0) {
    SetFill(windowColor_);
    device_->FillRect(Rect{inset, content_.height + inset, view_.width, view_.height});
  }
  // The frame and the corner between the bars lie outside the clip, so it has to go before
  // PaintFrame.
  device_->ResetClip();
  ReleaseFont();
  PaintFrame();
  return 1;
}

// Paints the row numbered paintRow_, relying on the clip, font and colour object set up by Paint.
// It fills its whole background itself.
void GCTreeView::PaintNode(GTreeNode* node) {
  const int h = rowHeight_, half = h / 2, inset = Inset();
  const int level = node->Level();
  const int labelX = (level + 1) * h - view_.x;
  const int rowY = inset + paintRow_ * h - view_.y;
  const int midY = rowY + half;
  SetFill(windowColor_);
  SetStroke(labelColor_);
  GElement* element = node->GetElement();
  Rect m;
  if (element != nullptr) element->Measure(device_, &m);
  // The indentation and the expander cell, the ring below a short label,
  // and the rest of the row.
  device_->FillRect(Rect{inset, rowY, labelX - inset, h});
  FillFrame(windowColor_, Rect{labelX, rowY, m.width, h}, Rect{labelX, rowY, m.width, m.height});
  SetFill(windowColor_);
  // Wider than what is left of the row; the clip ends it at the visible edge.
  device_->FillRect(Rect{labelX + m.width, rowY, view_.width, h});
  const bool selected = node == selection_;
  if (element != nullptr) {
    element->SetBackgroundColor(selected ? selectionBack_ : windowColor_);
    element->SetForegroundColor(selected ? selectionText_ : labelColor_);
    element->Draw(Point(labelX, rowY), device_);
  }
  // Drawing the label may have changed the device's colours, so both are set again for the lines
  // and the box.
  SetFill(windowColor_);
  SetStroke(labelColor_);
  if (level < 0) return;
  if (node->IsLeaf() != 0) {
    device_->Line(Point(labelX - h, midY), Point(labelX - 2, midY));
  } else {
    // An even side gives the box a middle line. For rows of 21, s goes from 15 to 14 and the
    // margin is 3, so the centre lies 7 pixels from either side.
    int s = h - 6;
    if (s % 2 != 0) s -= 1;
    const int margin = (h - s) / 2;
    const int l = labelX - h + margin, t = rowY + margin, r = l + s, b = t + s;
    device_->MoveTo(Point(l, t));
    device_->LineTo(Point(r, t));
    device_->LineTo(Point(r, b));
    device_->LineTo(Point(l, b));
    device_->LineTo(Point(l, t));
    device_->SetPixel(r, b, kBoxCorner);
    device_->Line(Point(l + 2, t + s / 2), Point(r - 1, t + s / 2));
    // The horizontal stroke alone is a minus for an expanded node; the vertical one turns it into
    // a plus.
    if (!node->IsExpanded()) device_->Line(Point(l + s / 2, t + 2), Point(l + s / 2, b - 1));
  }
  if (level >= 1) {
    // To the parent's box centre, and on along the siblings.
    const int p = labelX - 2 * h + half;
    // p is the middle of the parent's cell. At level 2 with rows of 20 and no scrolling, labelX is
    // 60 and p is 60 - 40 + 10 = 30, halfway through the cell from 20 to 40.
    device_->Line(Point(p, midY), Point(labelX - h, midY));
    // The last child's line ends at its middle; the others run through the full row to meet the
    // line of the row below.
    if (node->IsLastChild() != 0)
      device_->Line(Point(p, midY), Point(p, rowY - 1));
    else
      device_->Line(Point(p, rowY), Point(p, rowY + h));
  }
  // The lines of ancestors that have siblings still to come.
  GTreeNode* ancestor = node->Parent();
  // The column one level left of p, 10 in that example, where the parent itself hangs from its own
  // parent. Each step of the loop goes one ancestor up and one row height to the left.
  int x = labelX + half - 3 * h;
  for (int i = 0; i < level - 1 && ancestor != nullptr; ++i, x -= h) {
    if (ancestor->IsLastChild() == 0) device_->Line(Point(x, rowY), Point(x, rowY + h));
    ancestor = ancestor->Parent();
  }
}

// Draws a sunken border: outerFrame_ rings with shadow above and left and highlight below and
// right, then innerFrame_ rings within them. Each ring is one pixel smaller than the one around
// it.
void GCTreeView::PaintFrame() {
  const int w = size_.x, h = size_.y, f = outerFrame_, m = innerFrame_;
  const int inset = Inset(), t = barThickness_;
  SetStroke(shadowColor_);
  for (int i = 0; i < f; ++i) {
    device_->Line(Point(0, i), Point(w - 1 - i, i));
    device_->Line(Point(i, 0), Point(i, h - 1 - i));
  }
  if (verticalShown_ != 0 && horizontalShown_ != 0) {
    SetFill(faceColor_);
    device_->FillRect(Rect{view_.width + inset, view_.height + inset, t, t});
  }
  SetStroke(highlightColor_);
  for (int i = 0; i < f; ++i) {
    device_->Line(Point(w, h - 1 - i), Point(i, h - 1 - i));
    device_->Line(Point(w - 1 - i, h), Point(w - 1 - i, i));
  }
  SetStroke(darkShadowColor_);
  for (int i = 0; i < m; ++i) {
    device_->Line(Point(f, f + i), Point(w - f - 1 - i, f + i));
    device_->Line(Point(f + i, f), Point(f + i, h - f - 1 - i));
  }
  SetStroke(faceColor_);
  for (int i = 0; i < m; ++i) {
    device_->Line(Point(w - f, h - f - 1 - i), Point(f + i, h - f - 1 - i));
    device_->Line(Point(w - f - 1 - i, h - f), Point(w - f - 1 - i, f + i));
  }
}

// ---------------------------------------------------------------------------
// Label editing

int GCTreeView::BeginEditLabel() {
  // The editor is made at the first edit, then kept hidden and used again, so its callbacks are
  // connected once.
  if (editor_ == nullptr) {
    GApplication* app = GetApplication();
    if (app == nullptr) return kStatusInvalid;
    auto* editor = new GCEdit(10, 10, 10, 10, this, 0, GCEdit::kFrameFlat);
    if (editor == nullptr) return kStatusInvalid;
    if (app->CreateWindow(editor) != 1) {
      delete editor;
      return kStatusInvalid;
    }
    editor_ = editor;
    editor_->Show(0);
    editor_->SetFont(font_);
    editor_->SetOnKey(GCallback::Of<&GCTreeView::EndEditLabel>(this));
    editor_->SetOnChange(GCallback::Of<&GCTreeView::OnLabelTextChanged>(this));
    editor_->SetOnFocusLost(GCallback::Of<&GCTreeView::OnLabelFocusLost>(this));
  }
  // Editing needs a selected node that has a row and a text element.
  if (selection_ == nullptr || !HasRows()) return kStatusInvalid;
  const int row = RowOf(selection_);
  GTextElementBase* label = TextOf(selection_);
  if (row < 0 || label == nullptr) return kStatusInvalid;
  // Comes before the position is worked out, because it can change view_.y.
  EnsureRowVisible(row);
  editor_->SetText(*label->GetText());
  const int h = rowHeight_, inset = Inset();
  int x = (selection_->Level() + 1) * h - view_.x;
  // Brings a label that begins left of the visible area back into view. At level 0 with rows of
  // 20, an offset of 57 and an inset of 3, x is -37; scrolling by -40 leaves an offset of 17, and
  // x becomes 2.
  if (x < inset) {
    ScrollHorizontal(x - inset);
    x = (selection_->Level() + 1) * h - view_.x - 1;
  }
  Rect m;
  if (AcquireDC() == 1) {
    if (PrepareFont() != 0) {
      selection_->GetElement()->Measure(device_, &m);
      ReleaseFont();
    }
    ReleaseDC();
  }
  // Leaves one row height of room after the text for typing, but does not pass the visible width.
  const int right = std::min(x + m.width + h, view_.width);
  editorX_ = x;
  editorWidth_ = right - x + inset;
  editor_->Move(editorX_, row * h - view_.y, editorWidth_, h + kEditorExtra);
  editor_->Show(1);
  editor_->SetFocus();
  return 1;
}

// Lets the editor grow and shrink with its text, with the same spare room as at the start. The
// left edge stays at editorX_, so the width is limited to what remains to its right.
int GCTreeView::OnLabelTextChanged() {
  if (!IsEditingLabel()) return 1;
  const int width =
      std::min(rowHeight_ + editor_->TextWidth(editor_->GetText()), view_.width - editorX_);
  editor_->Resize(width, rowHeight_ + kEditorExtra);
  return 1;
}

// Escape cancels and Return commits; both give 1, while other keys give 0 and leave the edit open.
int GCTreeView::EndEditLabel(WPARAM, int key) {
  if (key != VK_ESCAPE && key != VK_RETURN) return 0;
  if (editor_ == nullptr || ending_ != 0) return 1;
  // Hiding the editor can report a lost focus while this is still running. The mark stops that
  // report from starting a second, cancelling end.
  ending_ = -1;
  const bool commit = key == VK_RETURN && selection_ != nullptr;
  String text;
  if (commit) {
    // Copied before the editor is emptied below. An empty text is replaced, so the label does not
    // become empty.
    text.Assign(editor_->GetText());
    if (text.IsEmpty()) text.AssignWStr(kEmptyLabel);
  }
  // Asked before hiding, which can itself take the focus from the editor.
  const bool hadFocus = GetFocus() == editor_->Handle();
  editor_->Show(0);
  editor_->SetText(String());
  // Lost to another window: the focus stays where it went.
  if (hadFocus) SetFocus();
  // The editor is closed first: a message the commit shows comes back to
  // the tree.
  if (commit && CommitLabel(text) == 1) {
    Relayout();
    DecideScrollBars();
    ComputeVisibleSize();
    UpdateScrollBars();
  }
  // Selecting the same node again repaints its row, now without the editor over it.
  SelectNode(selection_);
  ending_ = 0;
  return 1;
}

int GCTreeView::CommitLabel(const String& text) {
  // Returns 0 when nothing is selected or the element is not text, and EndEditLabel then skips the
  // layout.
  GTextElementBase* label = selection_ != nullptr ? TextOf(selection_) : nullptr;
  if (label == nullptr) return 0;
  label->SetText(text);
  return 1;
}

int GCTreeView::OnLabelFocusLost() {
  // Leaving the editor for another window counts as Escape: the typed text is dropped.
  if (!IsEditingLabel() || ending_ != 0) return 1;
  return EndEditLabel(0, VK_ESCAPE);
}

// Closes the editor without committing, for when the tree is replaced or scrolled and the editor
// would no longer stand over its label. The focus returns to the tree only if the editor had it.
void GCTreeView::DropLabelEdit() {
  if (!IsEditingLabel()) return;
  const bool hadFocus = GetFocus() == editor_->Handle();
  editor_->Show(0);
  editor_->SetText(String());
  if (hadFocus) SetFocus();
}
