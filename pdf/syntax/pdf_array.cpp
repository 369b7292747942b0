/*
 * Comparison, text, syntax, ids and memory release work by passing the call on to the items in
 * order, so nested containers are handled by recursion. Append is the one place that takes a
 * reference, and the copy constructor goes through it, so a copy shares its items with the source.
 */
#include "pdf/syntax/pdf_array.h"

HeapHandle PdfArray::heap_(kHeapPool, sizeof(PdfArray));

PdfArray::PdfArray() : items_(8), walkMark_(0) { valid_ = -1; }

PdfArray::PdfArray(const PdfArray& source)
    : PdfObject(), items_(source.Count() > 0 ? source.Count() : 8), walkMark_(0) {
  valid_ = -1;
  number_ = source.number_;
  generation_ = source.generation_;
  for (std::int32_t i = 0; i < source.Count(); ++i) {
    // A failed append marks the copy invalid but does not end the loop, so such a copy may lack
    // items.
    if (!Append(source.items_[i])) valid_ = 0;
  }
}

PdfArray::~PdfArray() { Clear(); }

int PdfArray::FreeMemory(int level) {
  PdfFreeMemoryWalk walk(&walkMark_);
  if (!walk.Entered()) return 0;
  int freed = 0;
  // The |= asks each item even after one has answered nonzero; || would stop there.
  for (std::int32_t i = 0; i < items_.Count(); ++i) freed |= items_[i]->FreeMemory(level);
  return freed;
}

std::int16_t PdfArray::Type() const { return kPdfTypeArray; }

bool PdfArray::Equals(const PdfObject* other) const {
  // The cast below relies on this call having turned away null and objects of another type.
  if (!PdfObject::Equals(other)) return false;
  const PdfArray* a = static_cast<const PdfArray*>(other);
  if (a->Count() != Count()) return false;
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (!items_[i]->Equals(a->items_[i])) return false;
  }
  return true;
}

std::uint32_t PdfArray::Hash() const {
  // Beyond the base hash only the low 15 bits of the count enter, so arrays of one length can
  // collide and Equals must decide.
  return PdfObject::Hash() | (static_cast<std::uint32_t>(Count()) & 0x7FFF);
}

String* PdfArray::ToText() const {
  String* s = new String();
  if (s == nullptr) return nullptr;
  s->AppendChar(u'[');
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (i > 0) s->AppendWStr(u", ");
    String* item = items_[i]->ToText();
    if (item != nullptr) {
      s->Append(*item);
      delete item;
    }
  }
  s->AppendChar(u']');
  return s;
}

String* PdfArray::ToSyntax(const std::uint8_t* fileKey) const {
  String* s = new String();
  if (s == nullptr) return nullptr;
  s->AppendWStr(u"[ ");
  for (std::int32_t i = 0; i < Count(); ++i) {
    String* item = items_[i]->ToSyntax(fileKey);
    // One failed item fails the whole array, so a caller never gets syntax with a gap; ToText just
    // leaves such an item out.
    if (item == nullptr) {
      delete s;
      return nullptr;
    }
    s->Append(*item);
    delete item;
    s->AppendChar(u' ');
    if (i > 0 && i % 16 == 0) s->AppendChar(u'\r');
  }
  s->AppendChar(u']');
  return s;
}

void PdfArray::SetId(std::int32_t number, std::int32_t generation, bool recursive) {
  PdfObject::SetId(number, generation, recursive);
  if (!recursive) return;
  for (std::int32_t i = 0; i < Count(); ++i) items_[i]->SetId(number, generation, true);
}

bool PdfArray::Contains(const PdfObject* object) const {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (items_[i]->Equals(object)) return true;
  }
  return false;
}

bool PdfArray::Append(PdfObject* item) {
  if (item == nullptr || !items_.Push(item)) return false;
  item->AddRef();
  return true;
}

void PdfArray::Clear() {
  std::int32_t n = items_.Count();
  items_.Clear();
  for (std::int32_t i = 0; i < n; ++i) items_[i]->Release();
}
