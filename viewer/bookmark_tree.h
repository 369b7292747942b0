// The side pane's "Bookmarks" tab: one root labelled "Bookmarks" and one
// child per bookmark of the open document, in the order of the view's
// bookmark list (child i shows record i). The pane's Add, Rename and Del
// buttons and the Tools menu change the list and the tree together;
// activating a bookmark takes the view to it. Labels use the application's
// font of the user interface, which the tree does not own.
#pragma once

#include <cstdint>

#include "controls/tree_view.h"
#include "foundation/string.h"

class BookmarkRecord;
class FontHandle;
class GTextElement;
class LumenoView;

class BookmarkNode : public GTreeNode {
 public:
  // A node for the record (not owned; null for the root, labelled
  // "Bookmarks"). A node without a parent is the root, the only one that
  // takes children.
  BookmarkNode(BookmarkRecord* record, BookmarkNode* parent, int parentLevel, FontHandle* font);
  ~BookmarkNode() override;

  int SetLastChild(std::int16_t flag) override {
    lastChild_ = flag;
    return 1;
  }
  GElement* GetElement() override;
  // Bookmark nodes never load children.
  int LoadChildren() override { return 1; }
  std::int16_t IsLeaf() override { return leaf_; }
  std::int16_t IsLastChild() override { return lastChild_; }

  // A child for the record after the last one: 1; -7 on a leaf, for a null
  // record or without memory.
  int Append(BookmarkRecord* record, FontHandle* font);
  // A child at the index (the count appends): 1; -7 on a leaf, for a null
  // record, an index below 0 or above the count, or without memory.
  int InsertAt(BookmarkRecord* record, FontHandle* font, int index);
  // Deletes the child at the index and closes the gap; the record stays.
  // The child before a deleted last one becomes the last. 1, or -7 for a
  // bad index.
  int DeleteChildAt(int index);
  // The child's index, -1 when it is not one.
  int IndexOf(const GTreeNode* child) const;

  // The label's text: 1, or -7 without a label element.
  int SetLabel(const String& text);
  int GetLabel(String* out) const;
  // Every child's record labelled "Page N--Z%" (with the quality when the
  // flag is set), and the labels after them.
  void RelabelChildren(int withQuality);

  BookmarkRecord* Record() const { return record_; }
  // The node stops showing its record (which it never owned).
  void ForgetRecord() { record_ = nullptr; }

 private:
  BookmarkRecord* record_;  // not owned
  std::int16_t leaf_;
  std::int16_t lastChild_ = -1;
  GTextElement* label_ = nullptr;  // owned
};

class BookmarkTree : public GCTreeView {
 public:
  // font: the application's UI font (the tree holds a reference while it
  // uses it); view: the view whose bookmark list the tree shows.
  BookmarkTree(int x, int y, int width, int height, GWindow* parent, FontHandle* font,
               LumenoView* view);
  ~BookmarkTree() override;

  // Deletes the selected bookmark (its record leaves the view's list and is
  // deleted) and selects its parent: 1. The root selected changes nothing
  // (1); no selection, or a node its parent does not list: -7.
  int DeleteSelected();
  // The selected node's label, and its record's name when it has one: 1
  // (also without a selection, which changes nothing).
  int RenameSelected(const String& text);
  // The selected node's label into out: its answer, or 1 without a
  // selection (out untouched).
  int GetSelectedLabel(String* out);
  // Every bookmark labelled by page and zoom (and quality with the flag):
  // Update's answer, 0 without a root.
  int RelabelAll(int withQuality);
  // Every bookmark node goes (the records stay with the view's list): 1.
  int RemoveAll();
  // The selected bookmark followed through the view; the root and a node
  // without a record do nothing.
  int OnActivate() override;
  // F2 edits a bookmark's name in place; the root's label is not edited
  // (-7), as Rename leaves it alone.
  int BeginEditLabel() override;
  // A name typed in place renames the bookmark as Rename does (the view's
  // name check, the record renamed, the change marked): 1 when renamed.
  int CommitLabel(const String& text) override;

  LumenoView* View() const { return view_; }
  BookmarkNode* RootNode() const { return static_cast<BookmarkNode*>(Root()); }

 private:
  // Lays the rows out again and repaints them.
  int Refresh();

  LumenoView* view_;  // not owned
};
