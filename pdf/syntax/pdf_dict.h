// PdfDict: a PDF dictionary, an object that is also an ObjectHashMap from
// keys (names in every file the system reads; nothing checks it) to values.
// The dictionary holds one reference on every key and every value.
#pragma once

#include <cstdint>

#include "foundation/hash_map.h"
#include "pdf/syntax/pdf_object.h"

using PdfDictMap = ObjectHashMap<PdfObject, PdfObject*>;
using PdfDictCursor = HashMapCursor<PdfDictMap>;

class PdfDict : public PdfObject, public PdfDictMap {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfDict, heap_)

  // Empty: 64 buckets (minimum 64), growth step 64, load factor 0.75.
  PdfDict();
  // InitCopy: the source's id, a map with the source's bucket count, step and
  // load factor, every entry in the source's iteration order (one more
  // reference on each key and value). Every typed dictionary starts so.
  explicit PdfDict(const PdfDict& source);
  // ReleaseEntries, then the map goes.
  ~PdfDict() override;

  // Asks every value (keys are not asked), OR of the answers; 0 at once when
  // this walk has been here before (see PdfFreeMemoryWalk).
  int FreeMemory(int level) override;
  std::int16_t Type() const override;
  // Same entry count, and every key of this dictionary is in the other with an
  // equal value, whatever the order of the entries in their chains.
  bool Equals(const PdfObject* other) const override;
  std::uint32_t Hash() const override;
  // "<<" + "key, value" per entry joined by ", " + ">>".
  String* ToText() const override;
  // "<<", CR, per entry "key value " with a CR after every entry but the
  // last, CR, ">>".
  String* ToSyntax(const std::uint8_t* fileKey) const override;
  void SetId(std::int32_t number, std::int32_t generation, bool recursive) override;

  // The value stored under the key (borrowed, not resolved), or null.
  PdfObject* Get(const PdfObject* key) const {
    return PdfDictMap::Get(const_cast<PdfObject*>(key));
  }
  // Stores the value under the key: takes a reference on the value and, when
  // the key is new, on the key; the value it replaces loses one. False (and
  // nothing changed) when memory is short or an argument is missing.
  bool Put(PdfObject* key, PdfObject* value);
  // Removes the entry of an equal key, releasing its value and stored key.
  bool Remove(const PdfObject* key);
  // Releases every value and then its key; the map is emptied.
  void ReleaseEntries();

  std::int32_t EntryCount() const { return PdfDictMap::Count(); }
  PdfDictMap& Entries() { return *this; }
  const PdfDictMap& Entries() const { return *this; }

 protected:
  std::uint32_t walkMark_;  // the last FreeMemory walk that came here

 private:
  static HeapHandle heap_;
};
