#include "pdf/document/pdf_outline.h"

#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"

// ---- PdfOutlineNode ----

PdfOutlineNode::PdfOutlineNode(PdfDict* outlines)
    : root_(outlines), current_(outlines), childCount_(0) {
  if (root_ == nullptr) return;
  root_->AddRef();
  current_->AddRef();
  PdfNumber* count = PdfObject::ResolveAsNumber(root_->Get(&kNameCount));
  if (count == nullptr || count->IntValue() <= 0) return;
  // A /Next chain that comes back is counted once round.
  PdfVisited visited;
  PdfObject* entry = root_->Get(&kNameFirst);
  while (entry != nullptr && visited.EnterObject(entry)) {
    PdfDict* item = PdfObject::ResolveAsDict(entry);
    if (item == nullptr) break;
    ++childCount_;
    entry = item->Get(&kNameNext);
  }
}

PdfOutlineNode::~PdfOutlineNode() {
  if (current_ != nullptr) current_->Release();
  if (root_ != nullptr) root_->Release();
}

// ---- PdfOutlineWalk ----

PdfOutlineWalk::PdfOutlineWalk(PdfDict* root)
    : root_(root), last_(nullptr), path_(), depth_(0), started_(false) {
  if (root_ == nullptr) return;
  root_->AddRef();
  visited_.Enter(root_->ObjectNumber());
}

PdfOutlineWalk::~PdfOutlineWalk() {
  if (last_ != nullptr) last_->Release();
  while (depth_ > 0) path_[--depth_]->Release();
  if (root_ != nullptr) root_->Release();
}

PdfDict* PdfOutlineWalk::Enter(PdfObject* entry) {
  if (entry == nullptr) return nullptr;
  PdfDict* item = PdfObject::ResolveAsDict(entry);
  if (item == nullptr || !visited_.EnterObject(entry)) return nullptr;
  item->AddRef();
  return item;
}

bool PdfOutlineWalk::Next(PdfDict** item, int* depth) {
  PdfDict* next = nullptr;
  if (!started_) {
    started_ = true;
    depth_ = 0;
    next = root_ != nullptr ? Enter(root_->Get(&kNameFirst)) : nullptr;
  } else if (last_ != nullptr) {
    // Down to the first child, else on to the next sibling, climbing until
    // an ancestor has one.
    if (depth_ + 1 < PdfVisited::kMaxDepth) next = Enter(last_->Get(&kNameFirst));
    if (next != nullptr) {
      path_[depth_++] = last_;
      last_ = nullptr;
    } else {
      PdfDict* from = last_;
      for (;;) {
        next = Enter(from->Get(&kNameNext));
        if (next != nullptr || depth_ == 0) break;
        from = path_[--depth_];
        // Its reference goes when the walk leaves it (below, or at the end).
        if (from != last_) {
          if (last_ != nullptr) last_->Release();
          last_ = from;
        }
      }
    }
  }
  if (last_ != nullptr) last_->Release();
  last_ = next;
  if (next == nullptr) return false;
  if (item != nullptr) *item = next;
  if (depth != nullptr) *depth = depth_;
  return true;
}
