// Allocators: the general heap over the platform's malloc, pools of fixed-size
// blocks, the registry of all allocators and the release of memory under
// pressure. Code allocates through a HeapHandle (heap_handle.h), not here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/ref_counted.h"

// Flags of a heap request (HeapHandle and Allocator::Accepts).
constexpr std::uint32_t kHeapGeneral = 1;        // the general heap
constexpr std::uint32_t kHeapPool = 4;           // a pool of blocks of one size
constexpr std::uint32_t kHeapNeverShare = 0x20;  // always a new allocator

// True when a request with these flags is for a pool (flag 4 without 1 or 2).
constexpr bool IsPoolRequest(std::uint32_t flags) {
  return (flags & kHeapPool) != 0 && (flags & 3) == 0;
}

class Allocator : public RefCounted {
 public:
  Allocator();            // count 1, registered
  ~Allocator() override;  // unregistered

  // Gives free memory back; non-zero when some went back. The level (0 or -1)
  // is passed on from the caller.
  virtual int Compact(int level);
  virtual void* AllocArray(std::size_t count, std::size_t size);
  virtual void* Alloc(std::size_t size) = 0;
  virtual void Free(void* block) = 0;
  virtual void* Realloc(void* block, std::size_t size) = 0;
  virtual int IsGeneral() const = 0;
  virtual int Accepts(std::uint32_t flags, std::uint32_t size) const = 0;
  // Blocks handed out and not yet freed, where the allocator keeps count (pools).
  virtual std::size_t BlocksInUse() const { return 0; }

  // Allocators themselves live on the default heap; a failed allocation makes
  // the new-expression yield null.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

 protected:
  // The default heap: immortal, linked into the registry by hand.
  struct FirstTag {};
  explicit constexpr Allocator(FirstTag) : RefCounted(kStatic) {}

 private:
  friend class AllocatorRegistryAccess;
  friend int RegisterAllocator(Allocator*);
  friend int UnregisterAllocator(Allocator*);
  friend int CompactAllocators(int);
  friend Allocator* AcquireAllocator(std::uint32_t, std::uint32_t);
  friend struct DefaultHeapStorage;
  // Registry links (newest first); kept in the object so that registering can
  // never fail for want of a node.
  Allocator* regNext_ = nullptr;
  Allocator* regPrev_ = nullptr;
  // Set when the last handle let go while blocks were still held: the handle's
  // reference stays with the allocator, and the next handle to bind takes it
  // over instead of adding one.
  bool orphaned_ = false;
  friend class HeapHandle;
};

// Sees every block the general heap hands out and takes back, so that tests
// and benchmarks can measure memory. It must not allocate through the heap.
class AllocationObserver {
 public:
  virtual ~AllocationObserver() = default;
  virtual void OnAllocated(void* block, std::size_t size) = 0;
  virtual void OnFreed(void* block) = 0;
};

// The general heap over malloc, realloc and free. When the platform refuses a
// request it asks for memory back (ReleaseMemory) and tries exactly once more.
class HeapAllocator : public Allocator {
 public:
  // Requests above this many bytes are refused at once: nothing in the program
  // needs them, and releasing caches could not make them fit.
  static constexpr std::size_t kMaxRequest = std::size_t{1} << 31;

  HeapAllocator() = default;

  void* AllocArray(std::size_t count, std::size_t size) override;
  void* Alloc(std::size_t size) override;
  void Free(void* block) override;
  void* Realloc(void* block, std::size_t size) override;
  int IsGeneral() const override { return 1; }
  int Accepts(std::uint32_t, std::uint32_t) const override { return -1; }

  // Test hook: the next `count` calls to the platform's malloc or realloc made
  // by the general heap fail as if memory were exhausted.
  static void InjectFailures(int count);
  static int PendingFailures();
  // Installs the observer (null: none) and answers the one it replaces.
  // Without one the heap pays a single pointer test per call.
  static AllocationObserver* SetObserver(AllocationObserver* observer);

 private:
  friend struct DefaultHeapStorage;
  explicit constexpr HeapAllocator(FirstTag tag) : Allocator(tag) {}
};

// The one general heap, built before anything else and never destroyed.
extern HeapAllocator& DefaultHeap;

// A pool of blocks of one size, cut from chunks of 16 blocks taken from the
// parent allocator. Blocks go back to the parent only through Compact or the
// pool's destruction.
class PoolAllocator : public Allocator {
 public:
  static constexpr int kBlocksPerChunk = 16;

  // Header in front of each chunk's payload.
  struct Chunk {
    Chunk* next;
    std::size_t payloadSize;  // kBlocksPerChunk * unit
    std::size_t bytesInUse;   // only meaningful while compacting
  };
  // A free stretch of a payload, stored in its own first bytes.
  struct Piece {
    Piece* next;
    std::size_t length;
  };

  // The unit that a request for blocks of `size` bytes gets: a multiple of the
  // pointer size, large enough to hold a free piece.
  static constexpr std::uint32_t UnitFor(std::uint32_t size) {
    std::uint32_t unit = (size + (sizeof(void*) - 1)) & ~std::uint32_t(sizeof(void*) - 1);
    return unit < sizeof(Piece) ? std::uint32_t(sizeof(Piece)) : unit;
  }

  // parent null: the default heap.
  explicit PoolAllocator(std::uint32_t blockSize, Allocator* parent = nullptr);
  ~PoolAllocator() override;

  int Compact(int level) override;
  void* AllocArray(std::size_t, std::size_t) override { return nullptr; }
  // Hands out one unit; a request larger than the unit is refused (null).
  void* Alloc(std::size_t size) override;
  void Free(void* block) override;
  // A block never changes size: the same block while it still fits, null (the
  // block stays valid) for a size beyond the unit.
  void* Realloc(void* block, std::size_t size) override { return size <= unit_ ? block : nullptr; }
  int IsGeneral() const override { return 0; }
  int Accepts(std::uint32_t flags, std::uint32_t size) const override;

  std::uint32_t Unit() const { return unit_; }
  std::size_t ChunkBytes() const { return chunkBytes_; }
  int ChunkCount() const { return chunkCount_; }
  Allocator* Parent() const { return parent_; }
  const Piece* FreeList() const { return freeList_; }
  const Chunk* Chunks() const { return chunks_; }
  std::size_t BlocksInUse() const override;

 private:
  bool Grow();

  int chunkCount_ = 0;
  std::uint32_t unit_;
  std::size_t chunkBytes_;
  Allocator* parent_;
  Piece* freeList_ = nullptr;
  Chunk* chunks_ = nullptr;
};

// Registry of allocators, walked newest first.
int RegisterAllocator(Allocator* allocator);    // -1
int UnregisterAllocator(Allocator* allocator);  // -1 when found, else 0
int RegisteredAllocatorCount();

// OR of Compact(level) of every registered allocator, newest first.
int CompactAllocators(int level);

// Finds (or makes) the allocator that serves a handle with these flags and
// size; one reference is added for the caller. Null when a new one cannot be
// made.
Allocator* AcquireAllocator(std::uint32_t flags, std::uint32_t size);

// Asks every memory consumer to free what it can (level -1) and compacts every
// allocator. Runs at most once at a time: a request made while it runs (an
// allocation inside a consumer's FreeMemory that fails) answers 0 at once.
int ReleaseMemory(std::size_t requested);

// Makes sure the scratch array used by compaction holds at least `bytes`;
// -1 when it does, 0 when it cannot be grown (the old array stays).
int EnsurePoolScratch(std::size_t bytes);
