// BookmarkTree: the tree of the side pane's "Bookmarks" tab, showing the
// open document's bookmarks under one root. Its labels use the
// application's font of the user interface; it knows the view that owns
// the bookmark list.
#pragma once

#include "controls/tree_view.h"

class LumenoView;

class BookmarkTree : public GCTreeView {
 public:
  // font: the application's UI font (a reference is held by the tree).
  BookmarkTree(int x, int y, int width, int height, GWindow* parent, FontHandle* font,
               LumenoView* view);
  ~BookmarkTree() override;

  LumenoView* View() const { return view_; }

 private:
  LumenoView* view_;  // not owned
};
