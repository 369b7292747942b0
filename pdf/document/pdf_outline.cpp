#include "pdf/document/pdf_outline.h"

#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"

// ---- PdfOutlineNode ----

PdfOutlineNode::PdfOutlineNode(PdfDict* outlines)
    : root_(Ref<PdfDict>::Share(outlines)),
      current_(Ref<PdfDict>::Share(outlines)),
      childCount_(0) {
  if (!root_) return;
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

PdfOutlineNode::~PdfOutlineNode() = default;

// ---- PdfOutlineWalk ----

PdfOutlineWalk::PdfOutlineWalk(PdfDict* root)
    : root_(Ref<PdfDict>::Share(root)), last_(), path_(), depth_(0), started_(false) {
  if (root_) visited_.Enter(root_->ObjectNumber());
}

PdfOutlineWalk::~PdfOutlineWalk() = default;

Ref<PdfDict> PdfOutlineWalk::Enter(PdfObject* entry) {
  if (entry == nullptr) return Ref<PdfDict>();
  PdfDict* item = PdfObject::ResolveAsDict(entry);
  if (item == nullptr || !visited_.EnterObject(entry)) return Ref<PdfDict>();
  return Ref<PdfDict>::Share(item);
}

bool PdfOutlineWalk::Next(PdfDict** item, int* depth) {
  Ref<PdfDict> next;
  if (!started_) {
    started_ = true;
    depth_ = 0;
    if (root_) next = Enter(root_->Get(&kNameFirst));
  } else if (last_) {
    // Down to the first child, else on to the next sibling, climbing until
    // an ancestor has one.
    if (depth_ + 1 < PdfVisited::kMaxDepth) next = Enter(last_->Get(&kNameFirst));
    if (next) {
      path_[depth_++] = std::move(last_);
    } else {
      for (;;) {
        next = Enter(last_->Get(&kNameNext));
        if (next || depth_ == 0) break;
        // The ancestor is held until the walk leaves it (below, or at the end).
        last_ = std::move(path_[--depth_]);
      }
    }
  }
  last_ = std::move(next);
  if (!last_) return false;
  if (item != nullptr) *item = last_.get();
  if (depth != nullptr) *depth = depth_;
  return true;
}
