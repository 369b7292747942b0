// OutlineTree: the tree of the side pane's "TOC" tab, showing the open
// document's outline. It knows its owning view once a document was opened;
// until then (and for a document without an outline) it has no root.
#pragma once

#include "controls/tree_view.h"

class LumenoView;

class OutlineTree : public GCTreeView {
 public:
  OutlineTree(int x, int y, int width, int height, GWindow* parent);
  ~OutlineTree() override;

  void SetView(LumenoView* view) { view_ = view; }
  LumenoView* View() const { return view_; }

 private:
  LumenoView* view_ = nullptr;  // not owned
};
