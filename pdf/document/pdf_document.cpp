#include "pdf/document/pdf_document.h"

#include "foundation/warnings.h"

#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/document/pdf_outline.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_visited.h"

HeapHandle PdfPageTreeNode::heap_(kHeapPool, sizeof(PdfPageTreeNode));
HeapHandle PdfNameDict::heap_(kHeapPool, sizeof(PdfNameDict));

// ---- PdfPageTreeNode ----

PdfPageTreeNode::PdfPageTreeNode(const PdfDict& source) : PdfDict(source) {}

std::int16_t PdfPageTreeNode::Kind() const { return kPdfKindPageTreeNode; }

bool PdfPageTreeNode::IsNode(PdfObject* object) {
  PdfDict* dict = ResolveAsDict(object);
  if (dict == nullptr) return false;
  if (dict->Kind() == kPdfKindPageTreeNode) return true;
  return dict->Kind() != kPdfKindPage && dict->Get(&kNameKids) != nullptr &&
         dict->Get(&kNameCount) != nullptr;
}

PdfPageTreeNode* PdfPageTreeNode::FromObject(PdfObject* object, std::int16_t* created) {
  if (created != nullptr) *created = 0;
  PdfDict* dict = ResolveAsDict(object);
  if (dict == nullptr) return nullptr;
  if (dict->Kind() == kPdfKindPageTreeNode) return static_cast<PdfPageTreeNode*>(dict);
  if (dict->Get(&kNameKids) == nullptr || dict->Get(&kNameCount) == nullptr) return nullptr;
  PdfPageTreeNode* node = new PdfPageTreeNode(*dict);
  if (node == nullptr) return nullptr;
  if (created != nullptr) *created = -1;
  return node;
}

std::int32_t PdfPageTreeNode::PageCount() const {
  PdfNumber* count = ResolveAsNumber(Get(&kNameCount));
  return count != nullptr ? count->IntValue() : -1;
}

PdfPage* PdfPageTreeNode::FindPage(std::int32_t n) { return FindPage(n, nullptr); }

namespace {

// The node a resolved kid is, held for the caller; empty when it is none.
Ref<PdfPageTreeNode> NodeOf(PdfObject* resolved) {
  std::int16_t created = 0;
  PdfPageTreeNode* node = PdfPageTreeNode::FromObject(resolved, &created);
  return created != 0 ? Ref<PdfPageTreeNode>(node) : Ref<PdfPageTreeNode>::Share(node);
}

// Page n after the cursor's page, found among the same parent's kids; null
// when the search from the root is needed (a node among the kids, or n past
// what the counts on the path allow).
PdfPage* FindAfterCursor(std::int32_t n, PdfPageCursor* cursor) {
  if (!cursor->parent || n <= cursor->number || n - cursor->number > cursor->slack) return nullptr;
  // Held here too: a memory release on the way may empty the cursor.
  Ref<PdfPageTreeNode> parent = cursor->parent.Copy();
  PdfArray* kids = PdfObject::ResolveAsArray(parent->Get(&kNameKids));
  std::int64_t want = std::int64_t(n) - cursor->number;
  for (std::int32_t i = cursor->index + 1; kids != nullptr && i < kids->Count(); ++i) {
    ++cursor->visits;
    PdfObject* resolved = kids->Item(i)->Resolve();
    if (resolved == nullptr) continue;
    if (resolved->Kind() != kPdfKindPage) {
      // Unresolvable entries are passed over as the root search passes them.
      if (PdfPageTreeNode::IsNode(resolved)) return nullptr;
      continue;
    }
    if (--want > 0) continue;
    cursor->slack -= std::int64_t(n) - cursor->number;
    cursor->index = i;
    cursor->number = n;
    resolved->AddRef();
    return static_cast<PdfPage*>(resolved);
  }
  return nullptr;
}

}  // namespace

PdfPage* PdfPageTreeNode::FindPage(std::int32_t n, PdfPageCursor* cursor) {
  if (cursor != nullptr) {
    if (PdfPage* page = FindAfterCursor(n, cursor)) return page;
  }
  // Going down is a loop, not a recursion: at each level one kid is chosen by
  // the counts and the search never comes back up. A node reached a second
  // time (a /Kids entry that names an ancestor) ends the search. Each node on
  // the way is held, so that a memory release in the middle cannot take it.
  std::int64_t want = n;  // counts from the file cannot make it wrap
  std::int64_t slack = INT64_MAX;
  std::int64_t visits = 0;
  PdfVisited visited;
  visited.Enter(ObjectNumber());
  Ref<PdfPageTreeNode> node = Ref<PdfPageTreeNode>::Share(this);
  PdfPage* result = nullptr;
  for (int depth = 0; node && result == nullptr && depth < PdfVisited::kMaxDepth; ++depth) {
    ++visits;
    Ref<PdfPageTreeNode> next;
    const std::int32_t nodeCount = node->PageCount();
    if (nodeCount - want < slack) slack = nodeCount - want;
    PdfArray* kids = nodeCount >= want ? ResolveAsArray(node->Get(&kNameKids)) : nullptr;
    for (std::int32_t i = 0; kids != nullptr && i < kids->Count(); ++i) {
      ++visits;
      PdfObject* kid = kids->Item(i);
      PdfObject* resolved = kid->Resolve();
      if (resolved == nullptr) continue;
      if (resolved->Kind() == kPdfKindPage) {
        if (want == 1) {
          result = static_cast<PdfPage*>(resolved);
          result->AddRef();
          if (cursor != nullptr) {
            cursor->parent = node.Copy();
            cursor->index = i;
            cursor->number = n;
            cursor->slack = slack;
          }
          break;
        }
        --want;
        continue;
      }
      Ref<PdfPageTreeNode> sub = NodeOf(resolved);
      if (!sub) continue;
      std::int32_t count = sub->PageCount();
      if (count >= want) {
        if (visited.EnterObject(kid)) next = std::move(sub);
        break;
      }
      // A node without /Count counts -1, which moves n up by one.
      want -= count;
    }
    node = std::move(next);
  }
  if (cursor != nullptr) {
    cursor->visits += visits;
    if (result == nullptr) cursor->parent.reset();
  }
  return result;
}

// ---- PdfNameDict ----

PdfNameDict::PdfNameDict(const PdfDict& source) : PdfDict(source) {}

std::int16_t PdfNameDict::Kind() const { return kPdfKindNameDict; }

// ---- PdfDocument ----

PdfDocument::PdfDocument(PdfFile* file)
    : file_(file),
      pageTreeRoot_(nullptr),
      catalog_(nullptr),
      information_(nullptr),
      names_(nullptr),
      lastPage_(nullptr),
      lastPageNumber_(0),
      outline_(nullptr),
      destinations_(nullptr),
      valid_(0) {
  RegisterMemoryConsumer(this);
  if (file_ == nullptr || !file_->IsValid()) return;
  valid_ = Load() ? -1 : 0;
  if (valid_ != 0) pageCount_ = ReadPageCount();
  file_->SetDocument(this);
}

PdfDocument::~PdfDocument() {
  FreeMemory(-1);
  delete outline_;
  outline_ = nullptr;
  if (destinations_ != nullptr) destinations_->Release();
  if (names_ != nullptr) names_->Release();
  if (pageTreeRoot_ != nullptr) pageTreeRoot_->Release();
  if (information_ != nullptr) information_->Release();
  if (catalog_ != nullptr) catalog_->Release();
  destinations_ = nullptr;
  names_ = nullptr;
  pageTreeRoot_ = nullptr;
  information_ = nullptr;
  catalog_ = nullptr;
  if (file_ != nullptr) file_->SetDocument(nullptr);
  UnregisterMemoryConsumer(this);
}

std::int16_t PdfDocument::IsValid() const { return valid_; }

PdfObject* PdfDocument::GetRoot() const {
  if (file_ == nullptr || file_->Trailer() == nullptr) return nullptr;
  PdfObject* root = file_->Trailer()->Get(&kNameRoot);
  return root != nullptr && root->Kind() == kPdfKindReference ? root : nullptr;
}

PdfObject* PdfDocument::GetInfo() const {
  if (file_ == nullptr || file_->Trailer() == nullptr) return nullptr;
  PdfObject* info = file_->Trailer()->Get(&kNameInfo);
  return info != nullptr && info->Kind() == kPdfKindReference ? info : nullptr;
}

bool PdfDocument::Load() {
  if (file_ == nullptr || file_->Trailer() == nullptr) return false;
  PdfDict* catalog = PdfObject::ResolveAsDict(GetRoot());
  if (catalog == nullptr) return false;
  catalog->AddRef();
  catalog_ = catalog;

  PdfObject* pages = catalog_->Get(&kNamePages);
  PdfObject* root = pages != nullptr ? pages->Resolve() : nullptr;
  if (root == nullptr || root->Kind() != kPdfKindPageTreeNode) return false;
  root->AddRef();
  pageTreeRoot_ = static_cast<PdfPageTreeNode*>(root);

  if (PdfDict* info = PdfObject::ResolveAsDict(GetInfo())) {
    info->AddRef();
    information_ = info;
  }
  if (PdfDict* outlines = PdfObject::ResolveAsDict(catalog_->Get(&kNameOutlines))) {
    outline_ = new PdfOutlineNode(outlines);
  }
  if (PdfDict* dests = PdfObject::ResolveAsDict(catalog_->Get(&kNameDests))) {
    destinations_ = new PdfNameDict(*dests);
  }
  if (PdfDict* names = PdfObject::ResolveAsDict(catalog_->Get(&kNameNames))) {
    // The document keeps a copy: the wrappers replace entries of the copy
    // only, so that the catalog (which a save may write back) keeps /Names
    // exactly as the file has it.
    names_ = new PdfDict(*names);
    if (names_ != nullptr) {
      PdfDictCursor cursor(names_->Entries());
      for (int more = cursor.First(); more != 0; more = cursor.Next()) {
        PdfDict* tree = PdfObject::ResolveAsDict(cursor.Value());
        if (tree == nullptr) continue;
        Ref<PdfNameDict> wrapped(new PdfNameDict(*tree));
        // Replacing the value of a present key leaves the map's nodes alone.
        if (wrapped) PutEntry(names_, cursor.Key(), wrapped.get());
      }
    }
  }
  return true;
}

bool PdfDocument::PutEntry(PdfDict* dict, PdfObject* key, PdfObject* value) {
  if (dict == nullptr) return false;
  return dict->Put(key, value);
}

std::int32_t PdfDocument::PageCount() const { return valid_ != 0 ? pageCount_ : 0; }

std::int32_t PdfDocument::ReadPageCount() {
  if (pageTreeRoot_ == nullptr) return 0;
  PdfNumber* count = PdfObject::ResolveAsNumber(pageTreeRoot_->Get(&kNameCount));
  if (count == nullptr || count->IntValue() < 0) return 0;
  // Every page is an object of its own: a file cannot hold more pages than
  // its table has entries.
  const std::int32_t objects =
      file_ != nullptr && file_->Table() != nullptr ? file_->Table()->Count() : 0;
  if (count->IntValue() <= objects) return count->IntValue();
  warnings::Reportf(WarningCode::kCountNotTrusted,
                    "page count %d is more than the file's %d objects; pages counted",
                    count->IntValue(), objects);
  // Depth first over the tree with an explicit path; each node once.
  struct Level {
    Ref<PdfPageTreeNode> node;
    PdfArray* kids;
    std::int32_t next;
  };
  Level path[PdfVisited::kMaxDepth];
  int depth = 0;
  PdfVisited visited;
  visited.Enter(pageTreeRoot_->ObjectNumber());
  path[0] = {Ref<PdfPageTreeNode>::Share(pageTreeRoot_),
             PdfObject::ResolveAsArray(pageTreeRoot_->Get(&kNameKids)), 0};
  std::int64_t pages = 0;
  while (depth >= 0 && pages < INT32_MAX) {
    Level& level = path[depth];
    if (level.kids == nullptr || level.next >= level.kids->Count()) {
      level.node.reset();
      --depth;
      continue;
    }
    PdfObject* kid = level.kids->Item(level.next++);
    ++pageCursor_.visits;
    if (!visited.Enter(-1)) break;  // the step limit
    PdfObject* resolved = kid->Resolve();
    if (resolved == nullptr) continue;
    if (resolved->Kind() == kPdfKindPage) {
      ++pages;
      continue;
    }
    Ref<PdfPageTreeNode> sub = NodeOf(resolved);
    if (!sub || depth + 1 >= PdfVisited::kMaxDepth || !visited.EnterObject(kid)) continue;
    PdfArray* kids = PdfObject::ResolveAsArray(sub->Get(&kNameKids));
    path[++depth] = {std::move(sub), kids, 0};
  }
  while (depth >= 0) path[depth--].node.reset();
  return static_cast<std::int32_t>(pages);
}

PdfPage* PdfDocument::PageAt(std::int32_t n) {
  if (valid_ == 0 || pageTreeRoot_ == nullptr || n < 1) return nullptr;
  return pageTreeRoot_->FindPage(n, &pageCursor_);
}

PdfPage* PdfDocument::CachedPageAt(std::int32_t n) {
  PdfPage* page = PageAt(n);
  if (page != nullptr) {
    lastPage_ = page;
    lastPageNumber_ = n;
  }
  return page;
}

PdfPage* PdfDocument::PageNumberOf(PdfObject* object) {
  // A number left from an earlier call must not pass for this page's.
  lastPageNumber_ = 0;
  if (object == nullptr) return nullptr;
  std::int32_t current = object->GetId().number;
  PdfObject* resolved = object->Resolve();
  if (resolved == nullptr || resolved->Kind() != kPdfKindPage) return nullptr;
  Ref<PdfPage> page = Ref<PdfPage>::Share(static_cast<PdfPage*>(resolved));

  // Up the /Parent chain, counting the pages before the node in each
  // parent's kids. Each node is held while its parent's kids are loaded (a
  // memory release then could take it); the chain is entered node by node,
  // so that one that comes back gives no number.
  PdfVisited visited;
  visited.Enter(current);
  std::int64_t number = 1;
  Ref<PdfDict> node = Ref<PdfDict>::Share(page.get());
  bool reachedRoot = false;
  for (int depth = 0; depth < PdfVisited::kMaxDepth; ++depth) {
    PdfObject* parentEntry = node->Get(&kNameParent);
    if (parentEntry == nullptr || parentEntry->Kind() != kPdfKindReference) {
      reachedRoot = true;
      break;
    }
    if (!visited.EnterObject(parentEntry)) break;
    std::int32_t parentId = parentEntry->GetId().number;
    PdfDict* parent = PdfObject::ResolveAsDict(parentEntry);
    PdfArray* kids =
        parent != nullptr ? PdfObject::ResolveAsArray(parent->Get(&kNameKids)) : nullptr;
    if (kids == nullptr) break;
    Ref<PdfDict> heldParent = Ref<PdfDict>::Share(parent);
    Ref<PdfArray> heldKids = Ref<PdfArray>::Share(kids);
    bool found = false;
    bool broken = false;
    for (std::int32_t i = 0; i < kids->Count() && !found && !broken; ++i) {
      PdfObject* kid = kids->Item(i);
      if (kid->Kind() != kPdfKindReference) {
        broken = true;
      } else if (kid->ObjectNumber() == current) {
        found = true;
      } else if (PdfDict* kidDict = PdfObject::ResolveAsDict(kid)) {
        PdfNumber* count = PdfObject::ResolveAsNumber(kidDict->Get(&kNameCount));
        number += count != nullptr ? count->IntValue() : 1;
      } else {
        broken = true;
      }
    }
    node = std::move(heldParent);
    // A parent that does not list the node has no place for it to count.
    if (!found) break;
    current = parentId;
  }
  // Counts that do not add up give no number rather than a wrong one.
  if (reachedRoot && number >= 1 && number <= PageCount()) {
    lastPageNumber_ = static_cast<std::int32_t>(number);
  }
  return page.release();
}

std::int32_t PdfDocument::NumberOfPage(PdfObject* object) {
  Ref<PdfPage> page(PageNumberOf(object));
  return page ? lastPageNumber_ : 0;
}

int PdfDocument::FreeMemory(int level) {
  // The cursor only saves searching; its node goes with the rest.
  pageCursor_.parent.reset();
  PdfObject* root = GetRoot();
  return root != nullptr ? root->FreeMemory(level) : 0;
}
