// Root of the reference-counted objects (PDF objects, fonts, colour spaces,
// allocators). A new object holds one reference; the object dies with its last.
#pragma once

#include <cstdint>

class RefCounted {
 public:
  // Count of objects that must never be freed: globals, objects on the stack,
  // the default heap. Releases only lower it; it never reaches 0.
  static constexpr std::uint32_t kStaticCount = 0xC0000000u;

  struct StaticTag {};
  static constexpr StaticTag kStatic{};

  constexpr RefCounted() : refCount_(1) {}
  explicit constexpr RefCounted(StaticTag) : refCount_(kStaticCount) {}
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  virtual ~RefCounted() = default;

  void AddRef() { ++refCount_; }

  // Drops one reference; destroys the object (virtual destructor, then its
  // memory through the class's own heap) when none is left. Answers the count
  // that remains.
  std::uint32_t Release() {
    std::uint32_t left = --refCount_;
    if (left == 0) delete this;
    return left;
  }

  std::uint32_t RefCount() const { return refCount_; }

  // Turns an object built in place (on the stack, inside another object) into
  // one that releases never free.
  void MakeStatic() { refCount_ = kStaticCount; }

 protected:
  std::uint32_t refCount_;
};
