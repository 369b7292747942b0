#include "viewer/bookmark_tree.h"

BookmarkTree::BookmarkTree(int x, int y, int width, int height, GWindow* parent,
                           FontHandle* font, LumenoView* view)
    : GCTreeView(x, y, width, height, parent), view_(view) {
  SetFont(font);
}

BookmarkTree::~BookmarkTree() = default;
