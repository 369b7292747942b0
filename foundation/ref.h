// Ref<T>: a move-only holder of one counted reference to a RefCounted object,
// so that every path out of a scope releases what it holds.
#pragma once

#include <cstddef>
#include <utility>

template <typename T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller already owns (a new object, or one
  // answered with a reference added).
  explicit Ref(T* adopted) : ptr_(adopted) {}
  // Adds a reference of its own to a borrowed object.
  static Ref Share(T* borrowed) {
    if (borrowed != nullptr) borrowed->AddRef();
    return Ref(borrowed);
  }

  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~Ref() { reset(); }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  friend bool operator==(const Ref& ref, std::nullptr_t) { return ref.ptr_ == nullptr; }

  // Hands the reference to the caller.
  [[nodiscard]] T* release() {
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }
  // Releases the held reference and takes over `adopted`.
  void reset(T* adopted = nullptr) {
    T* old = ptr_;
    ptr_ = adopted;
    if (old != nullptr) old->Release();
  }
  // A new reference to the same object, for a second holder.
  Ref Copy() const { return Share(ptr_); }

 private:
  T* ptr_ = nullptr;
};
