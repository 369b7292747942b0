// The /Differences of an encoding: codes and glyph names in the order the
// array gives them. At most 256 entries, every code within 0..255: a code
// outside the table's slots has no place to go and is not kept.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/string.h"
#include "foundation/vector.h"

class PdfArray;

class DifferencesList {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  static constexpr int kMaxEntries = 256;
  static constexpr int kCodeCount = 256;

  DifferencesList() = default;
  DifferencesList(const DifferencesList& other) { Assign(other); }
  DifferencesList& operator=(const DifferencesList&) = delete;
  ~DifferencesList() { Clear(); }

  // Appends the code and a copy of the name (null stays null). Nothing when
  // 256 entries are held or the code is outside 0..255. -1 when appended.
  int Append(std::int32_t code, const String* name);
  // Replaces the entries by copies of the other's.
  void Assign(const DifferencesList& other);
  // Deletes every name and empties both vectors.
  void Clear();

  std::int32_t Count() const { return codes_.Count(); }
  std::int32_t CodeAt(std::int32_t i) const { return codes_[i]; }
  const String* NameAt(std::int32_t i) const { return names_[i]; }
  bool IsEmpty() const { return codes_.Count() == 0; }

  // Both absent, or the same codes in the same order with equal names.
  static bool Equal(const DifferencesList* a, const DifferencesList* b);

  // Reads a PDF /Differences array: a number sets the running code, a name
  // goes to the running code (with its solidus) and steps it on, any other
  // element only steps it on. Codes outside 0..255 - a running code gone
  // negative or past the table - are dropped with a warning.
  void ReadArray(PdfArray* differences);

 private:
  Vector<std::int32_t> codes_;
  Vector<String*> names_;
};
