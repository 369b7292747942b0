#include "viewer/outline_tree.h"

OutlineTree::OutlineTree(int x, int y, int width, int height, GWindow* parent)
    : GCTreeView(x, y, width, height, parent) {}

OutlineTree::~OutlineTree() = default;
