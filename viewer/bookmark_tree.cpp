/*
 * Keeps the tree of bookmarks in step with the view's list of records. The root alone takes
 * children, and each child points at a record it does not own, so nodes can be built and deleted
 * while the records stay with the view. Changes that add or take away rows work on the root's
 * child array and on the last-child flags kept with it. The tree's own methods act on the
 * selection and repaint through Refresh, except RemoveAll. Following and in-place renaming go
 * through the view, so that the list and the tree change together.
 */
#include "viewer/bookmark_tree.h"

#include "controls/element.h"
#include "viewer/bookmarks.h"
#include "viewer/lumeno_view.h"

namespace {

constinit const String kRootLabel(String::kBorrow, u"Bookmarks");

}  // namespace

// ---- BookmarkNode ----

BookmarkNode::BookmarkNode(BookmarkRecord* record, BookmarkNode* parent, int parentLevel,
                           FontHandle* font)
    : GTreeNode(parent, parentLevel), record_(record), leaf_(parent == nullptr ? 0 : -1) {
  // Only a node without a record takes the fixed root label; the others start with a copy of the
  // record's name.
  label_ = new GTextElement(record != nullptr ? record->name : kRootLabel, font, -1);
}

BookmarkNode::~BookmarkNode() { delete label_; }

GElement* BookmarkNode::GetElement() { return label_; }

int BookmarkNode::Append(BookmarkRecord* record, FontHandle* font) {
  if (leaf_ != 0 || record == nullptr) return kStatusInvalid;
  auto* child = new BookmarkNode(record, this, level_, font);
  if (child == nullptr) return kStatusInvalid;
  // The new child is the last; the one before it no longer is.
  if (AppendChild(child) != 1) {
    // Not taken by the array, so nothing else would delete it.
    delete child;
    return kStatusInvalid;
  }
  return 1;
}

int BookmarkNode::InsertAt(BookmarkRecord* record, FontHandle* font, int index) {
  if (leaf_ != 0 || record == nullptr || index < 0 || index > children_.Count())
    return kStatusInvalid;
  // The end position goes to Append, which looks after the last-child flags. Past this line at
  // least one child follows the new one.
  if (index == children_.Count()) return Append(record, font);
  auto* child = new BookmarkNode(record, this, level_, font);
  if (child == nullptr) return kStatusInvalid;
  const int n = children_.Count();
  if (children_.Resize(n + 1) == 0) {
    delete child;
    return kStatusInvalid;
  }
  // Moves from the end down so that no pointer is overwritten before it is copied. With three
  // children and index 1, slot 3 takes slot 2, slot 2 takes slot 1, and slot 1 is free for the new
  // node.
  for (int i = n; i > index; --i) children_[i] = children_[i - 1];
  children_[index] = child;
  // Others follow it: the flags of the rest stay.
  child->SetLastChild(0);
  return 1;
}

int BookmarkNode::DeleteChildAt(int index) {
  const int n = children_.Count();
  if (index < 0 || index >= n) return kStatusInvalid;
  GTreeNode* child = children_[index];
  // The flag passes to the neighbour before the gap closes. Of three children, deleting index 2
  // marks index 1 as last; an only child has no neighbour to mark.
  if (child->IsLastChild() != 0 && index > 0) children_[index - 1]->SetLastChild(-1);
  for (int i = index; i + 1 < n; ++i) children_[i] = children_[i + 1];
  children_.Resize(n - 1);
  delete child;
  return 1;
}

int BookmarkNode::IndexOf(const GTreeNode* child) const {
  for (int i = 0; i < children_.Count(); ++i)
    if (children_[i] == child) return i;
  return -1;
}

int BookmarkNode::SetLabel(const String& text) {
  if (label_ == nullptr) return kStatusInvalid;
  label_->SetText(text);
  return 1;
}

int BookmarkNode::GetLabel(String* out) const {
  if (label_ == nullptr) return kStatusInvalid;
  if (out != nullptr) out->Assign(*label_->GetText());
  return 1;
}

// MakeLabel writes the record's name, so a name the user typed is replaced in the record as well,
// not just on the screen.
void BookmarkNode::RelabelChildren(int withQuality) {
  for (int i = 0; i < children_.Count(); ++i) {
    auto* child = static_cast<BookmarkNode*>(children_[i]);
    if (child->record_ == nullptr) continue;
    child->record_->MakeLabel(withQuality);
    child->SetLabel(child->record_->name);
  }
}

// ---- BookmarkTree ----

BookmarkTree::BookmarkTree(int x, int y, int width, int height, GWindow* parent,
                           FontHandle* font, LumenoView* view)
    : GCTreeView(x, y, width, height, parent), view_(view) {
  SetFont(font);
}

BookmarkTree::~BookmarkTree() = default;

int BookmarkTree::Refresh() {
  Relayout();
  Invalidate(1);
  return Update();
}

// The parent and the index are taken first, because the node no longer exists after DeleteChildAt.
// The node forgets its record before the record can be deleted, so it is never left pointing at a
// freed one.
int BookmarkTree::DeleteSelected() {
  auto* node = static_cast<BookmarkNode*>(Selection());
  if (node == nullptr) return kStatusInvalid;
  auto* parent = static_cast<BookmarkNode*>(node->Parent());
  if (parent == nullptr) return 1;
  const int index = parent->IndexOf(node);
  if (index < 0) return kStatusInvalid;
  if (view_ != nullptr) {
    BookmarkRecord* record = node->Record();
    node->ForgetRecord();
    // Only a record the list held is the view's to delete.
    if (view_->RemoveBookmark(record) == 1) delete record;
  }
  parent->DeleteChildAt(index);
  // The parent is selected without its row being repainted: everything is.
  selection_ = parent;
  Refresh();
  return 1;
}

// The label and the record's name change together. The root has no record, so there only the label
// would change.
int BookmarkTree::RenameSelected(const String& text) {
  auto* node = static_cast<BookmarkNode*>(Selection());
  if (node == nullptr) return 1;
  node->SetLabel(text);
  if (BookmarkRecord* record = node->Record()) record->name.Assign(text);
  Refresh();
  return 1;
}

int BookmarkTree::GetSelectedLabel(String* out) {
  auto* node = static_cast<BookmarkNode*>(Selection());
  if (node == nullptr) return 1;
  return node->GetLabel(out);
}

int BookmarkTree::RelabelAll(int withQuality) {
  BookmarkNode* root = RootNode();
  if (root == nullptr) return 0;
  root->RelabelChildren(withQuality);
  return Refresh();
}

// The selection moves to the root before the nodes go, or it would point at a deleted one. Nothing
// is laid out or repainted here: that is left to the caller.
int BookmarkTree::RemoveAll() {
  BookmarkNode* root = RootNode();
  if (root == nullptr || view_ == nullptr) return 1;
  // A selected bookmark goes with its node.
  if (Selection() != nullptr && Selection() != root) selection_ = root;
  while (root->ChildCount() > 0) root->DeleteChildAt(0);
  return 1;
}

// The layout and the current bookmark change only when the view answers 1 to the jump; the answer
// here is 1 either way.
int BookmarkTree::OnActivate() {
  auto* node = static_cast<BookmarkNode*>(Selection());
  if (view_ == nullptr || node == nullptr || node == Root() || node->Record() == nullptr) return 1;
  BookmarkRecord* record = node->Record();
  if (view_->GoToBookmark(record, -1) == 1) {
    view_->UpdateLayout();
    view_->SetCurrentBookmark(*record);
  }
  return 1;
}

int BookmarkTree::BeginEditLabel() {
  auto* node = static_cast<BookmarkNode*>(Selection());
  if (node == nullptr || node == Root() || node->Record() == nullptr) return kStatusInvalid;
  return GCTreeView::BeginEditLabel();
}

// With a view, its check decides, and an answer other than 1 becomes 0. Without one the name is
// taken unchecked.
int BookmarkTree::CommitLabel(const String& text) {
  // The label alone would show a name the save never writes.
  if (view_ != nullptr) return view_->RenameSelectedBookmark(text) == 1 ? 1 : 0;
  RenameSelected(text);
  return 1;
}
