// PdfOutlineNode: the document's handle on its outline root (/Outlines).
// PdfOutlineWalk visits the outline items depth first (/First, then /Next),
// each once, however the file links them.
#pragma once

#include <cstdint>

#include "foundation/ref.h"
#include "pdf/syntax/pdf_visited.h"

class PdfDict;
class PdfObject;

class PdfOutlineNode {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Root and current item are the outline dictionary (one reference each).
  // When its /Count is a number above 0 the child count is the number of
  // items along /First and then /Next; otherwise 0.
  explicit PdfOutlineNode(PdfDict* outlines);
  PdfOutlineNode(const PdfOutlineNode&) = delete;
  PdfOutlineNode& operator=(const PdfOutlineNode&) = delete;
  ~PdfOutlineNode();

  PdfDict* Root() const { return root_.get(); }
  PdfDict* Current() const { return current_.get(); }
  std::int32_t ChildCount() const { return childCount_; }

 private:
  Ref<PdfDict> root_;
  Ref<PdfDict> current_;
  std::int32_t childCount_;
};

// Visits the items below an outline dictionary in reading order. An item
// reached a second time (a /Next or /First that leads back) is not visited
// again and ends its chain; so does an entry that is not a dictionary.
class PdfOutlineWalk {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Walks below the root (the /Outlines dictionary, or any item). The walk
  // holds a reference on the root and on the items it stands in, so that a
  // memory release in the middle of it cannot take them.
  explicit PdfOutlineWalk(PdfDict* root);
  PdfOutlineWalk(const PdfOutlineWalk&) = delete;
  PdfOutlineWalk& operator=(const PdfOutlineWalk&) = delete;
  ~PdfOutlineWalk();

  // The next item (held by the walk until the following call) and its depth
  // (0 for the root's children), or false when every item has been visited.
  bool Next(PdfDict** item, int* depth);

 private:
  // The first entry (/First) of the item as a dictionary that may be
  // visited, or null; the same for /Next.
  Ref<PdfDict> Enter(PdfObject* entry);

  Ref<PdfDict> root_;
  Ref<PdfDict> last_;  // the item Next answered last
  PdfVisited visited_;
  // The items whose children are being walked, outermost first.
  Ref<PdfDict> path_[PdfVisited::kMaxDepth];
  int depth_;  // of the last item
  bool started_;
};
