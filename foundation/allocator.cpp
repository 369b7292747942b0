/*
 * Hands out memory on two levels and gets it back when the platform runs short. The general heap
 * passes requests to malloc; pools take chunks from a parent allocator and cut them into equal
 * blocks through a free list kept inside the free memory. Both sit in one linked registry, where
 * AcquireAllocator looks for one to share. When malloc refuses, the heap calls ReleaseMemory,
 * which asks the consumers for memory, compacts the registered allocators, and then the heap tries
 * again. The registry, scratch array and flags are plain globals without locks, so calls must not
 * overlap between threads.
 */
#include "foundation/allocator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/heap_handle.h"
#include "foundation/memory_consumer.h"

// The default heap is constant-initialised and linked into the registry from
// the start, so that any static initialiser may allocate. Its storage is a
// union whose destructor does nothing: the heap outlives every other global.
struct DefaultHeapStorage {
  union {
    HeapAllocator heap;
  };
  constexpr DefaultHeapStorage() : heap(Allocator::FirstTag{}) {}
  ~DefaultHeapStorage() {}
};

namespace {

constinit DefaultHeapStorage gDefaultHeapStorage;

struct AllocatorRegistry {
  Allocator* head;
  int count;
};
constinit AllocatorRegistry gAllocators{&gDefaultHeapStorage.heap, 1};

int gInjectedFailures = 0;
AllocationObserver* gObserver = nullptr;

void* PlatformMalloc(std::size_t size) {
  if (gInjectedFailures > 0) {
    --gInjectedFailures;
    return nullptr;
  }
  // malloc(0) may answer null, which callers would take for exhausted memory, so zero bytes become
  // one.
  return std::malloc(size == 0 ? 1 : size);
}

void* PlatformRealloc(void* block, std::size_t size) {
  if (gInjectedFailures > 0) {
    --gInjectedFailures;
    return nullptr;
  }
  // Resizing to 0 may free the block and answer null; with one byte asked for, null means failure
  // and the old block is still valid.
  return std::realloc(block, size == 0 ? 1 : size);
}

// Compaction scratch, shared by all pools: one record per chunk of the pool
// being compacted. Reserved when a pool grows so that compaction never
// allocates; never shrunk.
struct ScratchRecord {
  PoolAllocator::Chunk* chunk;
  PoolAllocator::Piece* first;
  PoolAllocator::Piece* last;
  std::size_t payloadSize;
};
ScratchRecord* gScratch = nullptr;
std::size_t gScratchBytes = 0;

bool gReleasing = false;

}  // namespace

HeapAllocator& DefaultHeap = gDefaultHeapStorage.heap;
constinit HeapHandle DefaultHeapHandle(0, 0, &gDefaultHeapStorage.heap);

// ---- Allocator ----

Allocator::Allocator() { RegisterAllocator(this); }

Allocator::~Allocator() { UnregisterAllocator(this); }

int Allocator::Compact(int) { return 0; }

void* Allocator::AllocArray(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return Alloc(count * size);
}

void* Allocator::operator new(std::size_t size) noexcept { return DefaultAlloc(size); }

void Allocator::operator delete(void* block) noexcept { DefaultFree(block); }

// ---- registry ----

int RegisterAllocator(Allocator* allocator) {
  for (Allocator* a = gAllocators.head; a != nullptr; a = a->regNext_) {
    if (a == allocator) return -1;
  }
  allocator->regPrev_ = nullptr;
  allocator->regNext_ = gAllocators.head;
  if (gAllocators.head != nullptr) gAllocators.head->regPrev_ = allocator;
  gAllocators.head = allocator;
  ++gAllocators.count;
  return -1;
}

int UnregisterAllocator(Allocator* allocator) {
  for (Allocator* a = gAllocators.head; a != nullptr; a = a->regNext_) {
    if (a != allocator) continue;
    if (a->regPrev_ != nullptr)
      a->regPrev_->regNext_ = a->regNext_;
    else
      gAllocators.head = a->regNext_;
    if (a->regNext_ != nullptr) a->regNext_->regPrev_ = a->regPrev_;
    a->regNext_ = a->regPrev_ = nullptr;
    --gAllocators.count;
    return -1;
  }
  return 0;
}

int RegisteredAllocatorCount() { return gAllocators.count; }

int CompactAllocators(int level) {
  int result = 0;
  for (Allocator* a = gAllocators.head; a != nullptr;) {
    Allocator* next = a->regNext_;
    result |= a->Compact(level);
    a = next;
  }
  return static_cast<std::int16_t>(result);
}

Allocator* AcquireAllocator(std::uint32_t flags, std::uint32_t size) {
  const int general = IsPoolRequest(flags) ? 0 : 1;
  if ((flags & kHeapNeverShare) == 0) {
    for (Allocator* a = gAllocators.head; a != nullptr; a = a->regNext_) {
      if (a->IsGeneral() == general && a->Accepts(flags, size) != 0) {
        if (a->orphaned_)
          a->orphaned_ = false;
        else
          a->AddRef();
        return a;
      }
    }
  }
  if (general) return new HeapAllocator();
  return new PoolAllocator(size, DefaultHeapHandle.Get());
}

int ReleaseMemory(std::size_t) {
  if (gReleasing) return 0;
  gReleasing = true;
  // Consumers go first: blocks they free may empty whole chunks, which compaction can then return.
  int result = FreeConsumerMemory(-1);
  result |= CompactAllocators(-1);
  gReleasing = false;
  return static_cast<std::int16_t>(result);
}

// On a 64-bit build a record takes 32 bytes. Starting from nothing, one pool reserves 32 for its
// first chunk and 64 for its second; the third needs 96 and gets 128, so the fourth needs no
// realloc.
int EnsurePoolScratch(std::size_t bytes) {
  if (gScratchBytes >= bytes) return -1;
  // Grow geometrically so that a pool growing chunk by chunk does not copy the
  // array at every step; fall back to the exact size when that is refused.
  std::size_t want = bytes;
  if (gScratchBytes <= SIZE_MAX / 2 && gScratchBytes * 2 > want) want = gScratchBytes * 2;
  void* grown = std::realloc(gScratch, want);
  if (grown == nullptr && want != bytes) {
    want = bytes;
    grown = std::realloc(gScratch, want);
  }
  if (grown == nullptr) return 0;
  gScratch = static_cast<ScratchRecord*>(grown);
  gScratchBytes = want;
  return -1;
}

// ---- HeapAllocator ----

void HeapAllocator::InjectFailures(int count) { gInjectedFailures = count < 0 ? 0 : count; }

int HeapAllocator::PendingFailures() { return gInjectedFailures; }

AllocationObserver* HeapAllocator::SetObserver(AllocationObserver* observer) {
  AllocationObserver* previous = gObserver;
  gObserver = observer;
  return previous;
}

void* HeapAllocator::AllocArray(std::size_t count, std::size_t size) {
  if (size != 0 && count > kMaxRequest / size) return nullptr;
  return Alloc(count * size);
}

void* HeapAllocator::Alloc(std::size_t size) {
  if (size > kMaxRequest) return nullptr;
  void* block = PlatformMalloc(size);
  if (block == nullptr) {
    // The second try is made whatever ReleaseMemory answers. With InjectFailures(1) it can
    // succeed; with 2 both tries fail, provided the release itself makes no platform call.
    ReleaseMemory(size);
    block = PlatformMalloc(size);
  }
  if (gObserver != nullptr && block != nullptr) gObserver->OnAllocated(block, size);
  return block;
}

void HeapAllocator::Free(void* block) {
  if (gObserver != nullptr && block != nullptr) gObserver->OnFreed(block);
  std::free(block);
}

void* HeapAllocator::Realloc(void* block, std::size_t size) {
  if (size > kMaxRequest) return nullptr;
  void* grown = PlatformRealloc(block, size);
  if (grown == nullptr) {
    ReleaseMemory(size);
    grown = PlatformRealloc(block, size);
  }
  // A resize counts as a free plus an allocation, even if the block did not move. On failure
  // nothing is reported, because the old block is still held.
  if (gObserver != nullptr && grown != nullptr) {
    if (block != nullptr) gObserver->OnFreed(block);
    gObserver->OnAllocated(grown, size);
  }
  return grown;
}

// ---- PoolAllocator ----

PoolAllocator::PoolAllocator(std::uint32_t blockSize, Allocator* parent)
    : unit_(UnitFor(blockSize)),
      chunkBytes_(sizeof(Chunk) + std::size_t{kBlocksPerChunk} * UnitFor(blockSize)),
      parent_(parent != nullptr ? parent : DefaultHeapHandle.Get()) {}

// Returns the chunks whether or not blocks in them are still held, so the holders must be done
// with them first.
PoolAllocator::~PoolAllocator() {
  for (Chunk* c = chunks_; c != nullptr;) {
    Chunk* next = c->next;
    parent_->Free(c);
    c = next;
  }
  chunks_ = nullptr;
  freeList_ = nullptr;
  chunkCount_ = 0;
}

// Sizes that round to the same unit share a pool: with 8-byte pointers, 17 and 24 both give 24,
// and anything up to 16 gives 16.
int PoolAllocator::Accepts(std::uint32_t flags, std::uint32_t size) const {
  return IsPoolRequest(flags) && UnitFor(size) == unit_ ? -1 : 0;
}

bool PoolAllocator::Grow() {
  // Scratch comes before the chunk: Compact writes one record per chunk without checking the room,
  // so a chunk must not exist without space for its record.
  if (!EnsurePoolScratch((std::size_t(chunkCount_) + 1) * sizeof(ScratchRecord))) return false;
  auto* chunk = static_cast<Chunk*>(parent_->Alloc(chunkBytes_));
  if (chunk == nullptr) return false;
  // The parent may have run a release (and compacted this pool) meanwhile;
  // the free list was empty and stays so, since no chunk of ours was free.
  chunk->next = chunks_;
  chunk->payloadSize = std::size_t{kBlocksPerChunk} * unit_;
  chunk->bytesInUse = 0;
  chunks_ = chunk;
  ++chunkCount_;
  auto* piece = reinterpret_cast<Piece*>(chunk + 1);
  // Linked in front of the current list instead of replacing it, so a piece freed into this pool
  // during the parent's release would be kept.
  piece->next = freeList_;
  piece->length = chunk->payloadSize;
  freeList_ = piece;
  return true;
}

void* PoolAllocator::Alloc(std::size_t size) {
  // Every block is exactly one unit, so that freeing a block never overlaps
  // a neighbour and pieces always hold whole units.
  if (size > unit_) return nullptr;
  if (freeList_ == nullptr && !Grow()) return nullptr;
  Piece* piece = freeList_;
  // Lengths are whole units, so less than two units means one, taken entire. Otherwise the front
  // unit is handed out and the header moves one unit up. With unit 24 a fresh chunk holds 384
  // bytes; fifteen calls leave a piece of 24, and the sixteenth takes it.
  if (piece->length < 2 * std::size_t{unit_}) {
    freeList_ = piece->next;
  } else {
    auto* rest = reinterpret_cast<Piece*>(reinterpret_cast<char*>(piece) + unit_);
    rest->next = piece->next;
    rest->length = piece->length - unit_;
    freeList_ = rest;
  }
  return piece;
}

void PoolAllocator::Free(void* block) {
  if (block == nullptr) return;
  auto* piece = static_cast<Piece*>(block);
  piece->next = freeList_;
  piece->length = unit_;
  freeList_ = piece;
}

std::size_t PoolAllocator::BlocksInUse() const {
  std::size_t freeBytes = 0;
  for (const Piece* p = freeList_; p != nullptr; p = p->next) freeBytes += p->length;
  return (std::size_t(chunkCount_) * kBlocksPerChunk * unit_ - freeBytes) / unit_;
}

// Sorts the chunks by address, sends the free pieces to their chunks while counting the bytes in
// use, then rebuilds both lists from the chunks that still hold blocks.
int PoolAllocator::Compact(int) {
  if (chunkCount_ == 0) return 0;
  // The scratch holds a record per chunk: reserved by Grow.
  ScratchRecord* records = gScratch;
  int n = 0;
  for (Chunk* c = chunks_; c != nullptr; c = c->next) {
    records[n++] = ScratchRecord{c, nullptr, nullptr, c->payloadSize};
    c->bytesInUse = c->payloadSize;
  }
  std::sort(records, records + n, [](const ScratchRecord& x, const ScratchRecord& y) {
    return reinterpret_cast<std::uintptr_t>(x.chunk) < reinterpret_cast<std::uintptr_t>(y.chunk);
  });

  // Hand every free piece to the chunk holding it, keeping the list order.
  for (Piece* p = freeList_; p != nullptr;) {
    Piece* next = p->next;
    auto addr = reinterpret_cast<std::uintptr_t>(p);
    int lo = 0, hi = n;  // first record whose chunk lies above the piece
    // With chunks at 1000, 2000 and 3000 and a piece at 2100, mid 1 moves lo to 2, mid 2 moves hi
    // to 2, and the record before lo is the chunk at 2000.
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (reinterpret_cast<std::uintptr_t>(records[mid].chunk) <= addr)
        lo = mid + 1;
      else
        hi = mid;
    }
    // lo is at least 1 because a piece lies behind the header of one of these chunks; that holds
    // as long as Free was given blocks of this pool.
    ScratchRecord& r = records[lo - 1];
    p->next = nullptr;
    if (r.last != nullptr)
      r.last->next = p;
    else
      r.first = p;
    r.last = p;
    r.chunk->bytesInUse -= p->length;
    p = next;
  }

  int released = 0;
  chunks_ = nullptr;
  freeList_ = nullptr;
  for (int i = 0; i < n; ++i) {
    ScratchRecord& r = records[i];
    // Use is counted in whole units, so below one unit means zero. The chunk's pieces are not
    // linked back, as they lie inside the memory being returned. Both lists are half built here,
    // so the parent's Free must not call into this pool.
    if (r.chunk->bytesInUse < unit_) {
      parent_->Free(r.chunk);
      ++released;
      continue;
    }
    r.chunk->next = chunks_;
    chunks_ = r.chunk;
    if (r.first != nullptr) {
      r.last->next = freeList_;
      freeList_ = r.first;
    }
  }
  chunkCount_ -= released;
  return released > 0 ? 1 : 0;
}
