// PdfArray: an ordered list of PDF objects, holding one reference on each.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "pdf/syntax/pdf_object.h"

// The growable vector of object pointers behind arrays.
using ObjectVector = Vector<PdfObject*>;

class PdfArray : public PdfObject {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfArray, heap_)

  // Empty, capacity 8.
  PdfArray();
  // InitCopy: the source's id, its items in order (one more reference each).
  explicit PdfArray(const PdfArray& source);
  // Releases every item.
  ~PdfArray() override;

  // Asks every item, OR of the answers; 0 at once when this walk has been
  // here before (see PdfFreeMemoryWalk).
  int FreeMemory(int level) override;
  std::int16_t Type() const override;
  // Same count and every item equal, in order.
  bool Equals(const PdfObject* other) const override;
  std::uint32_t Hash() const override;
  // "[" + the items' texts joined by ", " + "]".
  String* ToText() const override;
  // "[ " + each item's syntax and a blank (a carriage return after the blank
  // of every 16th item) + "]".
  String* ToSyntax(const std::uint8_t* fileKey) const override;
  void SetId(std::int32_t number, std::int32_t generation, bool recursive) override;
  // True when some item equals the object (the item is asked).
  virtual bool Contains(const PdfObject* object) const;

  // Appends the item and takes a reference on it; false when memory is short.
  bool Append(PdfObject* item);
  // Releases every item; the count becomes 0.
  void Clear();

  std::int32_t Count() const { return items_.Count(); }
  // Item i (borrowed), or null when i is out of range.
  PdfObject* Item(std::int32_t i) const {
    return i >= 0 && i < items_.Count() ? items_[i] : nullptr;
  }
  const ObjectVector& Items() const { return items_; }

 protected:
  ObjectVector items_;
  std::uint32_t walkMark_;  // the last FreeMemory walk that came here

 private:
  static HeapHandle heap_;
};
