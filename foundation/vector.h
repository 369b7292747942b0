// Vector: a growable array of plain values whose capacity doubles when the
// next value does not fit. Items are read directly through Items() and
// Count(). Growth that cannot get memory leaves the vector as it was and
// answers 0.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/heap_handle.h"

template <typename T>
class Vector {
  static_assert(std::is_trivially_copyable_v<T>, "vectors hold plain values");

 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // An item array of `capacity` items (at least 1), not cleared.
  explicit Vector(int capacity = 8) {
    if (capacity < 1) capacity = 1;
    items_ = static_cast<T*>(heap_.Alloc(sizeof(T) * std::size_t(capacity)));
    capacity_ = items_ != nullptr ? capacity : 0;
  }
  Vector(const Vector&) = delete;
  Vector& operator=(const Vector&) = delete;
  ~Vector() { heap_.Free(items_); }

  int Push(T value) {
    if (count_ + 1 > capacity_ && !GrowTo(count_ + 1)) return 0;
    items_[count_++] = value;
    return -1;
  }

  // Count = n; items beyond the old count keep what they held (memory the
  // vector had never used is zeroed).
  int Resize(int n) {
    if (n < 0) return 0;
    if (n > capacity_ && !GrowTo(n)) return 0;
    count_ = n;
    return -1;
  }

  // Empties this vector and pushes every item of the other.
  int Assign(const Vector& other) {
    if (&other == this) return -1;
    count_ = 0;
    for (int i = 0; i < other.count_; ++i) {
      if (!Push(other.items_[i])) return 0;
    }
    return -1;
  }

  // Stores the value at an index below the count; answers the old value.
  T Set(int index, T value) {
    const T old = items_[index];
    items_[index] = value;
    return old;
  }

  void Clear() { count_ = 0; }

  T* Items() { return items_; }
  const T* Items() const { return items_; }
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  T& operator[](int i) { return items_[i]; }
  const T& operator[](int i) const { return items_[i]; }

 private:
  // Doubles the capacity until it reaches n, in one reallocation.
  bool GrowTo(int n) {
    std::int64_t capacity = capacity_ < 1 ? 1 : capacity_;
    while (capacity < n) capacity *= 2;
    if (capacity * std::int64_t(sizeof(T)) > kMaxBytes) return false;
    auto* items = static_cast<T*>(heap_.Realloc(items_, sizeof(T) * std::size_t(capacity)));
    if (items == nullptr) return false;
    std::memset(static_cast<void*>(items + capacity_), 0,
                sizeof(T) * std::size_t(capacity - capacity_));
    items_ = items;
    capacity_ = int(capacity);
    return true;
  }

  static constexpr std::int64_t kMaxBytes = std::int64_t{1} << 31;
  static inline constinit HeapHandle heap_{kHeapGeneral, 0};

  T* items_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
};

using IntVector = Vector<std::int32_t>;
using PtrVector = Vector<void*>;
using DoubleVector = Vector<double>;
