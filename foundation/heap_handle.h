// Heap handles: every class (or source file) that allocates owns one. A handle
// names the kind of memory it wants - the general heap or a pool of blocks of
// one size - and binds itself to the shared allocator of that kind on first
// use. Handles are built at start-up (they are constant-initialised, so one can
// be used from any static initialiser) and released at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/allocator.h"

class HeapHandle {
 public:
  constexpr HeapHandle(std::uint32_t flags, std::uint32_t size)
      : acquired_(0), flags_(flags), size_(size), allocator_(nullptr) {}
  // A handle bound from the start that is never released (the default handle).
  constexpr HeapHandle(std::uint32_t flags, std::uint32_t size, Allocator* preset)
      : acquired_(0), flags_(flags), size_(size), allocator_(preset) {}
  HeapHandle(const HeapHandle&) = delete;
  HeapHandle& operator=(const HeapHandle&) = delete;
  ~HeapHandle() { Release(); }

  // The bound allocator; binds on first use. Null only when a new allocator
  // could not be made; the next call then tries again.
  Allocator* Get() {
    if (allocator_ == nullptr) Bind();
    return allocator_;
  }

  void* Alloc(std::size_t size) {
    Allocator* a = Get();
    return a != nullptr ? a->Alloc(size) : nullptr;
  }
  void Free(void* block) {
    if (block == nullptr) return;
    Allocator* a = Get();
    if (a != nullptr) a->Free(block);
  }
  // Null when the block cannot be resized; the old block then stays valid.
  void* Realloc(void* block, std::size_t size) {
    Allocator* a = Get();
    return a != nullptr ? a->Realloc(block, size) : nullptr;
  }

  // The exit release: drops the reference taken when the handle bound; the
  // allocator dies with its last reference. A later use binds again.
  void Release();

  bool Acquired() const { return acquired_ != 0; }
  std::uint32_t Flags() const { return flags_; }
  std::uint32_t Size() const { return size_; }
  Allocator* Bound() const { return allocator_; }

 private:
  void Bind();

  std::int16_t acquired_;
  std::uint32_t flags_;
  std::uint32_t size_;
  Allocator* allocator_;
};

// The handle of the default heap; never released.
extern HeapHandle DefaultHeapHandle;

// Allocation through the default heap. The program does not replace the global
// operator new (it must not answer null); classes route their own operator new
// here or through their handle, so that a failed allocation yields null.
void* DefaultAlloc(std::size_t size);
void DefaultFree(void* block);
void* DefaultRealloc(void* block, std::size_t size);

// Gives a class an operator new and delete that go through `handle`. When the
// handle cannot supply the memory the new-expression yields null and no
// constructor runs. A derived class larger than a pool handle's block size must
// declare its own (a pool refuses requests larger than its block).
#define LUMENO_HEAP_OPERATORS(handle)                                                   \
  static void* operator new(std::size_t size) noexcept { return (handle).Alloc(size); } \
  static void operator delete(void* block) noexcept { (handle).Free(block); }           \
  static void* operator new(std::size_t, void* where) noexcept { return where; }        \
  static void operator delete(void*, void*) noexcept {}

#define LUMENO_DEFAULT_HEAP_OPERATORS LUMENO_HEAP_OPERATORS(DefaultHeapHandle)

// Builds a T in memory from `handle`; null when there is none. Destroy with
// HeapDelete through the same handle.
template <typename T, typename... Args>
T* HeapNew(HeapHandle& handle, Args&&... args) {
  void* p = handle.Alloc(sizeof(T));
  if (p == nullptr) return nullptr;
  return ::new (p) T(static_cast<Args&&>(args)...);
}

template <typename T>
void HeapDelete(HeapHandle& handle, T* object) {
  if (object == nullptr) return;
  object->~T();
  handle.Free(object);
}
