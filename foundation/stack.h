// Stack: a growable stack of plain values. Pop only lowers the top; the slot
// keeps its value until the next Push at that height overwrites it, and the
// filled count (slots that have held a value since the last Clear) does not
// drop. Derived stacks that hold references rely on this to reuse slots.
#pragma once

#include <cstdint>
#include <type_traits>

#include "foundation/heap_handle.h"

template <typename T>
class Stack {
  static_assert(std::is_trivially_copyable_v<T>, "stacks hold plain values");

 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  Stack() {
    items_ = static_cast<T*>(heap_.Alloc(sizeof(T) * 8));
    capacity_ = items_ != nullptr ? 8 : 0;
  }
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;
  virtual ~Stack() {
    filled_ = 0;
    heap_.Free(items_);
  }

  // Top and filled count back to 0; the item array stays.
  virtual void Clear() {
    top_ = 0;
    filled_ = 0;
  }

  // The value `depth` below the top (0: the top value); T() when the stack is
  // not that deep.
  virtual T Peek(int depth) const {
    if (depth < 0 || depth >= top_) return T();
    return items_[top_ - depth - 1];
  }

  // 0 when the stack had to grow and could not (nothing pushed).
  virtual int Push(T value) {
    if (top_ < filled_) {
      items_[top_++] = value;
      return -1;
    }
    if (filled_ >= capacity_) {
      const std::int64_t capacity = capacity_ < 1 ? 8 : std::int64_t(capacity_) * 2;
      if (capacity * std::int64_t(sizeof(T)) > (std::int64_t{1} << 31)) return 0;
      auto* items = static_cast<T*>(heap_.Realloc(items_, sizeof(T) * std::size_t(capacity)));
      if (items == nullptr) return 0;
      items_ = items;
      capacity_ = int(capacity);
    }
    ++filled_;
    items_[top_++] = value;
    return -1;
  }

  // The top value, removed (it stays in its slot); T() when empty.
  virtual T Pop() {
    if (top_ == 0) return T();
    return items_[--top_];
  }

  // Pushes again, in order, the n values at the bottom; 0 when the stack holds
  // fewer than n values (or a push fails).
  virtual int PushBottom(int n) {
    if (top_ < n) return 0;
    for (int i = 0; i < n; ++i) {
      if (!Push(items_[i])) return 0;
    }
    return -1;
  }

  int Count() const { return top_; }
  int Top() const { return top_; }
  int Filled() const { return filled_; }
  int Capacity() const { return capacity_; }
  T* Items() { return items_; }
  const T* Items() const { return items_; }

 protected:
  static inline constinit HeapHandle heap_{kHeapGeneral, 0};

  T* items_ = nullptr;
  int filled_ = 0;
  int capacity_ = 0;
  int top_ = 0;
};
