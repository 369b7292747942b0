/*
 * Stores key and value objects in the hash map inherited from PdfDictMap and adds reference
 * counting to it. Put and Remove keep the rule that the dictionary holds one reference on each
 * stored key and value. The copy constructor fills itself through Put, so a copy shares its keys
 * and values with the source.
 */
#include "pdf/syntax/pdf_dict.h"

HeapHandle PdfDict::heap_(kHeapPool, sizeof(PdfDict));

PdfDict::PdfDict() : PdfObject(), PdfDictMap(nullptr, 64, 64, 0.75), walkMark_(0) { valid_ = -1; }

PdfDict::PdfDict(const PdfDict& source)
    : PdfObject(),
      PdfDictMap(source.DefaultValue(), source.BucketCount(), source.Step(), source.LoadFactor()),
      walkMark_(0) {
  valid_ = -1;
  number_ = source.number_;
  generation_ = source.generation_;
  PdfDictCursor cursor(source.Entries());
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    // A failed Put leaves the entry out and marks the copy invalid, but the remaining entries are
    // still copied.
    if (!Put(cursor.Key(), cursor.Value())) valid_ = 0;
  }
}

PdfDict::~PdfDict() { ReleaseEntries(); }

bool PdfDict::Put(PdfObject* key, PdfObject* value) {
  if (key == nullptr || value == nullptr) return false;
  if (Node* node = Find(key)) {
    // The new reference comes first: if value is the object already stored and this entry holds
    // its last reference, releasing first would destroy it. The stored key stays, and the key
    // passed in gains no reference.
    value->AddRef();
    PdfObject* old = node->value;
    node->value = value;
    if (old != nullptr) old->Release();
    return true;
  }
  // References are taken only once the map has the entry, so a failure leaves both counts as they
  // were.
  if (!PdfDictMap::Put(key, value)) return false;
  key->AddRef();
  value->AddRef();
  return true;
}

bool PdfDict::Remove(const PdfObject* key) {
  Node* node = Find(const_cast<PdfObject*>(key));
  if (node == nullptr) return false;
  // The stored key may be another object than the one passed in, merely equal to it. It is
  // released only after the map has used it to remove the node.
  PdfObject* storedKey = node->key;
  PdfObject* value = node->value;
  PdfDictMap::Remove(storedKey);
  if (value != nullptr) value->Release();
  storedKey->Release();
  return true;
}

void PdfDict::ReleaseEntries() {
  // Unlink everything first: releasing a value may run code that looks here.
  int buckets = BucketCount();
  for (int b = 0; b < buckets; ++b) {
    for (Node* node = BucketHead(b); node != nullptr; node = node->next) {
      if (node->value != nullptr) node->value->Release();
      node->value = nullptr;
      node->key->Release();
      node->key = nullptr;
    }
  }
  Clear();
}

int PdfDict::FreeMemory(int level) {
  PdfFreeMemoryWalk walk(&walkMark_);
  if (!walk.Entered()) return 0;
  int freed = 0;
  PdfDictCursor cursor(Entries());
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    if (cursor.Value() != nullptr) freed |= cursor.Value()->FreeMemory(level);
  }
  return freed;
}

std::int16_t PdfDict::Type() const { return kPdfTypeDict; }

bool PdfDict::Equals(const PdfObject* other) const {
  if (!PdfObject::Equals(other)) return false;
  const PdfDict* d = static_cast<const PdfDict*>(other);
  // With equal counts it is enough to look up this side's keys: {A, B} against {A, B, C} could
  // pass the loop below but fails here.
  if (d->EntryCount() != EntryCount()) return false;
  PdfDictCursor cursor(Entries());
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    PdfObject* theirs = d->Get(cursor.Key());
    if (theirs == nullptr || !cursor.Value()->Equals(theirs)) return false;
  }
  return true;
}

std::uint32_t PdfDict::Hash() const {
  return PdfObject::Hash() | (static_cast<std::uint32_t>(EntryCount()) & 0x7FFF);
}

String* PdfDict::ToText() const {
  String* s = new String();
  if (s == nullptr) return nullptr;
  s->AppendWStr(u"<<");
  bool first = true;
  PdfDictCursor cursor(Entries());
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    if (!first) s->AppendWStr(u", ");
    first = false;
    String* key = cursor.Key()->ToText();
    String* value = cursor.Value()->ToText();
    if (key != nullptr) s->Append(*key);
    s->AppendWStr(u", ");
    if (value != nullptr) s->Append(*value);
    delete key;
    delete value;
  }
  s->AppendWStr(u">>");
  return s;
}

String* PdfDict::ToSyntax(const std::uint8_t* fileKey) const {
  String* s = new String();
  if (s == nullptr) return nullptr;
  s->AppendWStr(u"<<\r");
  int left = EntryCount();
  PdfDictCursor cursor(Entries());
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    String* key = cursor.Key()->ToSyntax(fileKey);
    String* value = cursor.Value()->ToSyntax(fileKey);
    // Either one may have failed alone; delete accepts the null of the other.
    if (key == nullptr || value == nullptr) {
      delete key;
      delete value;
      delete s;
      return nullptr;
    }
    s->Append(*key);
    s->AppendChar(u' ');
    s->Append(*value);
    s->AppendChar(u' ');
    // left counts the entries still to write: with 3, the first two are followed by this carriage
    // return and the third by the one in the closing text.
    if (--left > 0) s->AppendChar(u'\r');
    delete key;
    delete value;
  }
  s->AppendWStr(u"\r>>");
  return s;
}

// A recursive call passes the id on to the values only; the keys keep theirs.
void PdfDict::SetId(std::int32_t number, std::int32_t generation, bool recursive) {
  PdfObject::SetId(number, generation, recursive);
  if (!recursive) return;
  PdfDictCursor cursor(Entries());
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    if (cursor.Value() != nullptr) cursor.Value()->SetId(number, generation, true);
  }
}
