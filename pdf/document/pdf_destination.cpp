/*
 * Turns a PDF object into a destination with its kind and view values read out. FromObject loops:
 * a name or string is looked up, its value may send the loop round again, and an array ends it.
 * There the array's kind name and item count are matched before the copy is made, and then one
 * Init method reads the values into fields the constructor preset to kPdfDestUnspecified. A name
 * whose value is a page goes to InitDefault instead. LookupIn does the recursive name tree search.
 */
#include "pdf/document/pdf_destination.h"

#include "foundation/ref.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_visited.h"

HeapHandle PdfDestination::heap_(kHeapPool, sizeof(PdfDestination));

namespace {

// Named destinations whose values name other destinations (a dictionary's
// /D holding a name again) are followed this many times at most.
constexpr int kMaxDestinationSteps = 32;

// A value of a destination array: a number gives its value, null leaves it
// unspecified; false for anything else.
bool ReadValue(PdfObject* item, double* value) {
  // Null and failure differ here: on a null object the function succeeds without touching *value,
  // so the caller's preset kPdfDestUnspecified stays.
  PdfObject* v = item != nullptr ? item->Resolve() : nullptr;
  if (v == nullptr) return false;
  if (v->Type() == kPdfTypeNull) return true;
  if (v->Type() != kPdfTypeNumber) return false;
  *value = static_cast<PdfNumber*>(v)->RealValue();
  return true;
}

// The key of a named destination as the name tree spells it: a string's
// bytes, a name's text without its "/".
String TreeKey(const PdfString* key) {
  // Works on a copy, so the object's own text keeps its slash. The name /Chap1 becomes Chap1,
  // while a string is left alone even if it starts with a slash.
  String text(key->Str());
  if (key->Type() == kPdfTypeName && text.CharCount() > 0 && text[0] == u'/') text.Erase(0, 1);
  return text;
}

// Searches the node's own /Names, then its /Kids depth first. The visited set is shared by the
// whole search, so a subtree reachable by two paths costs one visit, and depth bounds the
// recursion.
PdfObject* LookupIn(PdfDict* node, const String& key, PdfVisited* visited, int depth) {
  if (node == nullptr || depth >= PdfVisited::kMaxDepth) return nullptr;
  if (PdfArray* names = PdfObject::ResolveAsArray(node->Get(&kNameNames))) {
    // /Names alternates key and value, hence the step of two. An entry whose key is not a string
    // is passed over with its value.
    for (std::int32_t i = 0; i < names->Count(); i += 2) {
      PdfString* name = PdfObject::ResolveAsString(names->Item(i));
      if (name == nullptr) continue;
      int order = PdfNameTree::Compare(name->Str(), key);
      // Leaves may hold their values directly as well as by reference.
      if (order == 0) return names->Item(i + 1);
      if (order > 0) return nullptr;  // the names are sorted
    }
  }
  if (PdfArray* limits = PdfObject::ResolveAsArray(node->Get(&kNameLimits))) {
    // A bound that is not a string excludes nothing. With limits "b" and "f", the key "a" stops at
    // the low bound and "g" at the high one, before a kid is loaded.
    PdfString* low = PdfObject::ResolveAsString(limits->Item(0));
    if (low != nullptr && PdfNameTree::Compare(low->Str(), key) > 0) return nullptr;
    PdfString* high = PdfObject::ResolveAsString(limits->Item(1));
    if (high != nullptr && PdfNameTree::Compare(high->Str(), key) < 0) return nullptr;
  }
  if (PdfArray* kids = PdfObject::ResolveAsArray(node->Get(&kNameKids))) {
    for (std::int32_t i = 0; i < kids->Count(); ++i) {
      PdfObject* kid = kids->Item(i);
      // A kid searched once is not searched again, wherever else it shows up.
      if (!visited->EnterObject(kid)) continue;
      PdfDict* child = PdfObject::ResolveAsDict(kid);
      if (child == nullptr) continue;
      // Held while its subtree is searched (loading may release memory).
      Ref<PdfDict> held = Ref<PdfDict>::Share(child);
      if (PdfObject* found = LookupIn(child, key, visited, depth + 1)) return found;
    }
  }
  return nullptr;
}

}  // namespace

// ---- PdfNameTree ----

int PdfNameTree::Compare(const String& a, const String& b) {
  // The first differing unit decides, so "b" sorts after "abc"; only when the shorter text runs
  // out do the lengths count, so "ab" sorts before "abc". LookupIn's early exits depend on this
  // being the order of the file's keys.
  std::int32_t n = a.CharCount() < b.CharCount() ? a.CharCount() : b.CharCount();
  for (std::int32_t i = 0; i < n; ++i) {
    std::uint16_t x = static_cast<std::uint16_t>(a[i]);
    std::uint16_t y = static_cast<std::uint16_t>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.CharCount() == b.CharCount()) return 0;
  return a.CharCount() < b.CharCount() ? -1 : 1;
}

PdfObject* PdfNameTree::Lookup(PdfDict* node, const String& key) {
  PdfVisited visited;
  // The root is entered by its number up front, so a kid that refers back to it is refused like
  // one already searched.
  if (node != nullptr) visited.Enter(node->ObjectNumber());
  return LookupIn(node, key, &visited, 0);
}

// ---- PdfDestination ----

PdfDestination::PdfDestination(const PdfArray& source)
    : PdfArray(source),
      page_(nullptr),
      ownsPage_(false),
      kind_(kPdfDestXyz),
      zoom_(kPdfDestUnspecified),
      left_(kPdfDestUnspecified),
      top_(kPdfDestUnspecified),
      right_(kPdfDestUnspecified),
      bottom_(kPdfDestUnspecified) {
  // The page is borrowed from this array's own item, so ownsPage_ stays false. The count is tested
  // first, which keeps Kind() from being called on the item of an empty array.
  page_ = Item(0);
  if (Count() < 2 || page_->Kind() != kPdfKindReference) valid_ = 0;
}

PdfDestination* PdfDestination::InitDefault(PdfObject* page) {
  PdfArray empty;
  empty.MakeStatic();
  PdfDestination* d = new PdfDestination(empty);
  if (d == nullptr) return nullptr;
  // The constructor has just marked the empty array not valid, so validity must be set after it. A
  // null page is accepted and leaves page_ null.
  d->valid_ = -1;
  d->kind_ = kPdfDestXyz;
  d->page_ = page;
  if (page != nullptr) {
    page->AddRef();
    d->ownsPage_ = true;
  }
  return d;
}

PdfDestination::~PdfDestination() {
  // Only InitDefault took a reference of its own; releasing the borrowed item of an ordinary
  // destination would drop one reference too many.
  if (ownsPage_ && page_ != nullptr) page_->Release();
}

std::int16_t PdfDestination::Kind() const { return kPdfKindDestination; }

std::int32_t PdfDestination::DestKind() const { return kind_; }

String* PdfDestination::ToText() const {
  String* s = new String();
  if (s == nullptr) return nullptr;
  s->AppendWStr(u"{Destination ");
  if (page_ != nullptr) {
    // The page's text is a separate string that must be deleted here, whereas the result is handed
    // to the caller.
    String* page = page_->ToText();
    if (page != nullptr) s->Append(*page);
    delete page;
  }
  s->AppendWStr(u" }");
  return s;
}

void PdfDestination::InitXyz() {
  if (Count() < 5) {
    valid_ = 0;
    return;
  }
  // The first value that fails ends the reading, and the later ones stay unspecified.
  if (!ReadValue(Item(2), &left_) || !ReadValue(Item(3), &top_) || !ReadValue(Item(4), &zoom_)) {
    valid_ = 0;
  }
  // Zoom 0 means the same as null, keep the current zoom: [page /XYZ 72 700 0] gives left 72, top
  // 700 and zoom unspecified.
  if (zoom_ == 0.0) zoom_ = kPdfDestUnspecified;
}

// A null in place of the value is written by many producers for "keep the
// current one", as in XYZ.
void PdfDestination::InitFitH() {
  if (Count() != 3 || !ReadValue(Item(2), &top_)) valid_ = 0;
}

void PdfDestination::InitFitV() {
  if (Count() != 3 || !ReadValue(Item(2), &left_)) valid_ = 0;
}

void PdfDestination::InitFitR() {
  if (Count() != 6) {
    valid_ = 0;
    return;
  }
  // File order is left, bottom, right, top: [page /FitR 0 100 300 400] gives left 0 and top 400.
  // Unlike the other kinds, null is refused, since a rectangle needs all four sides.
  double* values[4] = {&left_, &bottom_, &right_, &top_};
  for (std::int32_t i = 0; i < 4; ++i) {
    PdfNumber* n = ResolveAsNumber(Item(i + 2));
    if (n == nullptr) {
      valid_ = 0;
      return;
    }
    *values[i] = n->RealValue();
  }
}

PdfDestination* PdfDestination::FromObject(PdfDocument* document, PdfObject* object) {
  PdfObject* current = object;
  // The step limit ends chains that loop, such as a /D holding the very name that led to it; the
  // answer is then null.
  for (int step = 0; step < kMaxDestinationSteps && current != nullptr; ++step) {
    PdfObject* resolved = current->Resolve();
    if (resolved == nullptr) return nullptr;

    if (resolved->Type() == kPdfTypeString || resolved->Type() == kPdfTypeName) {
      if (document == nullptr) return nullptr;
      PdfObject* value = nullptr;
      // The catalog's /Dests is asked first, and the name tree only when that gives nothing.
      if (PdfNameDict* dests = document->Destinations()) value = dests->Get(resolved);
      if (value == nullptr && document->Names() != nullptr) {
        PdfDict* tree = ResolveAsDict(document->Names()->Get(&kNameDests));
        if (tree != nullptr) {
          value = PdfNameTree::Lookup(tree, TreeKey(static_cast<PdfString*>(resolved)));
        }
      }
      PdfObject* target = value != nullptr ? value->Resolve() : nullptr;
      if (target == nullptr) return nullptr;
      if (target->Kind() == kPdfKindPage) return InitDefault(target);
      if (target->Type() == kPdfTypeDict) {
        // /D may hold an array or another name, so it goes through the loop again. A missing /D
        // makes current null, which ends the loop with null.
        current = static_cast<PdfDict*>(target)->Get(&kNameD);
        continue;
      }
      if (target->Type() == kPdfTypeArray) {
        current = target;
        continue;
      }
      return nullptr;
    }

    // A dictionary is opened only as the value of a looked-up name; one arriving here is refused.
    if (resolved->Type() != kPdfTypeArray) return nullptr;
    PdfArray* array = static_cast<PdfArray*>(resolved);
    // Item 0 is tested unresolved, because the page must be an indirect reference; a plain page
    // number is refused.
    if (array->Count() < 2 || array->Item(0)->Kind() != kPdfKindReference) return nullptr;
    PdfName* name = ResolveAsName(array->Item(1));
    if (name == nullptr) return nullptr;
    std::int32_t count = array->Count();
    std::int32_t kind;
    // Name and item count must both fit: /XYZ with 4 items gives null rather than a destination
    // with a value missing.
    if (name->Equals(&kNameFit) && count == 2) {
      kind = kPdfDestFit;
    } else if (name->Equals(&kNameFitB) && count == 2) {
      kind = kPdfDestFitB;
    } else if (name->Equals(&kNameFitH) && count == 3) {
      kind = kPdfDestFitH;
    } else if (name->Equals(&kNameFitV) && count == 3) {
      kind = kPdfDestFitV;
    } else if (name->Equals(&kNameFitBV) && count == 3) {
      kind = kPdfDestFitBV;
    } else if (name->Equals(&kNameFitBH) && count == 3) {
      kind = kPdfDestFitBH;
    } else if (name->Equals(&kNameFitR) && count == 6) {
      kind = kPdfDestFitR;
    } else if (name->Equals(&kNameXYZ) && count == 5) {
      kind = kPdfDestXyz;
    } else {
      return nullptr;
    }
    PdfDestination* d = new PdfDestination(*array);
    if (d == nullptr) return nullptr;
    d->kind_ = kind;
    // The readers only clear valid_ on a bad value, and the object is still returned, so callers
    // must check validity as well as null. Fit and FitB have no values to read.
    switch (kind) {
      case kPdfDestXyz:
        d->InitXyz();
        break;
      case kPdfDestFitH:
      case kPdfDestFitBH:
        d->InitFitH();
        break;
      case kPdfDestFitV:
      case kPdfDestFitBV:
        d->InitFitV();
        break;
      case kPdfDestFitR:
        d->InitFitR();
        break;
      default:
        break;
    }
    return d;
  }
  return nullptr;
}
