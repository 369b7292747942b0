// PdfOffsetSet: the file offsets one reader has visited (cross-reference
// sections along a /Prev chain), so that a chain that comes back ends. Open
// addressing over a table that doubles: each test and insertion takes a
// constant number of probes, however long the chain.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"

class PdfOffsetSet {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  PdfOffsetSet() = default;
  PdfOffsetSet(const PdfOffsetSet&) = delete;
  PdfOffsetSet& operator=(const PdfOffsetSet&) = delete;
  ~PdfOffsetSet() { DefaultFree(slots_); }

  // Enters a non-negative offset: true when it is new and was entered; false
  // when it was there already or memory is short.
  bool Insert(std::int64_t offset) {
    if (offset < 0) return false;
    if ((count_ + 1) * 2 > capacity_ && !Grow()) return false;
    std::int64_t* slot = Find(offset);
    if (*slot == offset) return false;
    *slot = offset;
    ++count_;
    return true;
  }
  bool Contains(std::int64_t offset) const {
    return offset >= 0 && capacity_ > 0 && *Find(offset) == offset;
  }
  std::int32_t Count() const { return count_; }
  // Slots looked at by every test and insertion so far (the work done).
  std::int64_t Probes() const { return probes_; }

 private:
  static constexpr std::int64_t kEmpty = -1;

  std::int64_t* Find(std::int64_t offset) const {
    const std::uint32_t mask = static_cast<std::uint32_t>(capacity_ - 1);
    const auto bits = static_cast<std::uint64_t>(offset);
    std::uint32_t i =
        ((static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32)) * 2654435761u) &
        mask;
    for (;;) {
      ++probes_;
      if (slots_[i] == kEmpty || slots_[i] == offset) return &slots_[i];
      i = (i + 1) & mask;
    }
  }
  bool Grow() {
    const std::int64_t capacity = capacity_ == 0 ? 16 : std::int64_t{capacity_} * 2;
    if (capacity > (std::int64_t{1} << 30)) return false;
    auto* slots = static_cast<std::int64_t*>(
        DefaultAlloc(sizeof(std::int64_t) * static_cast<std::size_t>(capacity)));
    if (slots == nullptr) return false;
    for (std::int64_t i = 0; i < capacity; ++i) slots[i] = kEmpty;
    std::int64_t* old = slots_;
    const std::int32_t oldCapacity = capacity_;
    slots_ = slots;
    capacity_ = static_cast<std::int32_t>(capacity);
    for (std::int32_t i = 0; i < oldCapacity; ++i) {
      if (old[i] != kEmpty) *Find(old[i]) = old[i];
    }
    DefaultFree(old);
    return true;
  }

  std::int64_t* slots_ = nullptr;
  std::int32_t capacity_ = 0;
  std::int32_t count_ = 0;
  mutable std::int64_t probes_ = 0;
};
