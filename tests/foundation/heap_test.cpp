// Heap handles, the general heap, pools and the release of memory under
// pressure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/heap_handle.h"
#include "foundation/memory_consumer.h"
#include "foundation/ref_counted.h"

namespace {

std::vector<std::string> gLog;

// A parent or bystander allocator that counts what it is asked; it never
// serves a handle.
class SpyAllocator : public Allocator {
 public:
  explicit SpyAllocator(std::string name = "spy") : name_(std::move(name)) {}
  void* Alloc(std::size_t n) override {
    if (refuse) return nullptr;
    ++allocs;
    return std::malloc(n);
  }
  void Free(void* p) override {
    ++frees;
    std::free(p);
  }
  void* Realloc(void* p, std::size_t n) override { return std::realloc(p, n); }
  int Compact(int level) override {
    compactLevels.push_back(level);
    gLog.push_back(name_ + ".Compact(" + std::to_string(level) + ")");
    return 0;
  }
  int IsGeneral() const override { return 0; }
  int Accepts(std::uint32_t, std::uint32_t) const override { return 0; }

  bool refuse = false;
  int allocs = 0;
  int frees = 0;
  std::vector<int> compactLevels;

 private:
  std::string name_;
};

class SpyConsumer : public MemoryConsumer {
 public:
  explicit SpyConsumer(std::string name) : name_(std::move(name)) {}
  int FreeMemory(int level) override {
    levels.push_back(level);
    gLog.push_back(name_ + ".FreeMemory(" + std::to_string(level) + ")");
    if (allocateInside) innerResult = DefaultAlloc(32);
    return answer;
  }
  std::vector<int> levels;
  int answer = 0;
  bool allocateInside = false;
  void* innerResult = reinterpret_cast<void*>(1);

 private:
  std::string name_;
};

// Keeps the injected failures from leaking into the next test.
class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
  void TearDown() override { HeapAllocator::InjectFailures(0); }
};

TEST_F(HeapTest, PoolHandlesShareByUnit) {
  struct Case {
    std::uint32_t a, b;
    bool share;
    std::uint32_t unitA;
  };
  // Units are multiples of the pointer size and hold two pointers (16 bytes).
  const Case cases[] = {
      {10, 10, true, 16}, {16, 16, true, 16},  {12, 16, true, 16}, {16, 24, false, 16},
      {20, 24, true, 24}, {40, 48, false, 40}, {3, 8, true, 16},   {80, 80, true, 80},
      {60, 64, true, 64}, {44, 36, false, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
    HeapHandle ha(kHeapPool, c.a);
    HeapHandle hb(kHeapPool, c.b);
    Allocator* a = ha.Get();
    Allocator* b = hb.Get();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(ha.Acquired());
    EXPECT_EQ(a->IsGeneral(), 0);
    EXPECT_EQ(static_cast<PoolAllocator*>(a)->Unit(), c.unitA);
    EXPECT_EQ(a == b, c.share);
  }
}

TEST_F(HeapTest, GeneralHandlesShareTheDefaultHeap) {
  const int before = RegisteredAllocatorCount();
  HeapHandle h1(kHeapGeneral, 0);
  HeapHandle h2(kHeapGeneral, 0);
  HeapHandle odd(kHeapPool | kHeapGeneral, 16);  // flag 1 with 4: still general
  EXPECT_EQ(h1.Get(), &DefaultHeap);
  EXPECT_EQ(h2.Get(), &DefaultHeap);
  EXPECT_EQ(odd.Get(), &DefaultHeap);
  EXPECT_EQ(DefaultHeapHandle.Get(), &DefaultHeap);
  EXPECT_EQ(RegisteredAllocatorCount(), before);
  EXPECT_EQ(DefaultHeap.IsGeneral(), 1);
}

TEST_F(HeapTest, ReleasingHandlesLeavesTheDefaultHeap) {
  HeapHandle never(kHeapPool, 16);
  never.Release();  // never bound: nothing happens
  EXPECT_FALSE(never.Acquired());
  EXPECT_EQ(never.Bound(), nullptr);

  for (int i = 0; i < 100; ++i) {
    HeapHandle h(kHeapGeneral, 0);
    ASSERT_EQ(h.Get(), &DefaultHeap);
  }  // each released at scope end
  DefaultHeap.Release();
  DefaultHeap.Release();
  EXPECT_GT(DefaultHeap.RefCount(), 0x80000000u);
  void* p = DefaultAlloc(100);
  ASSERT_NE(p, nullptr);
  DefaultFree(p);
}

TEST_F(HeapTest, LastHandleReleaseDestroysAnIdlePoolButKeepsABusyOne) {
  const int before = RegisteredAllocatorCount();
  auto* first = new HeapHandle(kHeapPool, 1000);
  auto* second = new HeapHandle(kHeapPool, 1000);
  Allocator* pool = first->Get();
  ASSERT_EQ(second->Get(), pool);
  EXPECT_EQ(RegisteredAllocatorCount(), before + 1);
  EXPECT_EQ(pool->RefCount(), 2u);

  void* block = first->Alloc(1000);
  ASSERT_NE(block, nullptr);
  delete first;  // one reference left
  EXPECT_EQ(pool->RefCount(), 1u);
  delete second;  // last reference, but a block is still held: the pool stays
  EXPECT_EQ(RegisteredAllocatorCount(), before + 1);

  HeapHandle third(kHeapPool, 1000);
  ASSERT_EQ(third.Get(), pool);  // found again in the registry, adopted
  EXPECT_EQ(pool->RefCount(), 1u);
  third.Free(block);
  third.Release();  // idle now: destroyed and unregistered
  EXPECT_EQ(RegisteredAllocatorCount(), before);
}

TEST_F(HeapTest, SeventeenBlocksTakeTwoChunksAndCompactionGivesThemBack) {
  SpyAllocator parent;
  PoolAllocator pool(16, &parent);
  EXPECT_EQ(pool.Unit(), 16u);
  EXPECT_EQ(pool.ChunkBytes(), sizeof(PoolAllocator::Chunk) + 16 * 16);

  std::vector<void*> blocks;
  std::set<void*> distinct;
  for (int i = 0; i < 17; ++i) {
    void* p = pool.Alloc(16);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 16);  // the whole unit is ours
    blocks.push_back(p);
    distinct.insert(p);
  }
  EXPECT_EQ(distinct.size(), 17u);
  EXPECT_EQ(pool.ChunkCount(), 2);
  EXPECT_EQ(parent.allocs, 2);
  EXPECT_EQ(pool.BlocksInUse(), 17u);
  // A fresh chunk is cut from its start, one unit at a time.
  for (int i = 1; i < 16; ++i) {
    EXPECT_EQ(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]), 16);
  }

  for (void* p : blocks) pool.Free(p);
  EXPECT_EQ(pool.BlocksInUse(), 0u);
  EXPECT_EQ(pool.Compact(-1), 1);
  EXPECT_EQ(pool.ChunkCount(), 0);
  EXPECT_EQ(pool.Chunks(), nullptr);
  EXPECT_EQ(pool.FreeList(), nullptr);
  EXPECT_EQ(parent.frees, 2);
  EXPECT_EQ(pool.Compact(-1), 0);

  // And it grows again from nothing.
  void* again = pool.Alloc(16);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(pool.ChunkCount(), 1);
  pool.Free(again);
}

TEST_F(HeapTest, CompactionKeepsBusyChunksAndRegroupsTheirPieces) {
  SpyAllocator parent;
  PoolAllocator pool(16, &parent);
  std::vector<void*> b;
  for (int i = 0; i < 18; ++i) b.push_back(pool.Alloc(16));
  ASSERT_EQ(pool.ChunkCount(), 2);
  // Blocks 0-15 lie in the first chunk, 16 and 17 in the second, which the
  // parent may have placed below or above the first.
  const std::less<const char*> below;
  const char* first = static_cast<char*>(*std::min_element(
      b.begin(), b.begin() + 16, [&](void* x, void* y) {
        return below(static_cast<char*>(x), static_cast<char*>(y));
      }));
  auto inFirstChunk = [&](void* p) {
    const char* c = static_cast<char*>(p);
    return !below(c, first) && below(c, first + 256);
  };
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(inFirstChunk(b[i])) << i;
  ASSERT_FALSE(inFirstChunk(b[16]));
  ASSERT_FALSE(inFirstChunk(b[17]));

  pool.Free(b[3]);
  pool.Free(b[16]);
  pool.Free(b[5]);
  // Free list now: b5, b16, b3, the rest of the second chunk (14 units).
  EXPECT_EQ(pool.Compact(-1), 0);  // both chunks still hold blocks
  EXPECT_EQ(pool.ChunkCount(), 2);
  EXPECT_EQ(parent.frees, 0);

  // Grouped by chunk, the chunk with the higher address first, each group in
  // its former order.
  const bool secondHigher = b[16] > b[0];
  std::vector<const void*> expected;
  const void* rest = static_cast<char*>(b[17]) + 16;
  if (secondHigher)
    expected = {b[16], rest, b[5], b[3]};
  else
    expected = {b[5], b[3], b[16], rest};
  std::vector<const void*> actual;
  for (const PoolAllocator::Piece* p = pool.FreeList(); p != nullptr; p = p->next)
    actual.push_back(p);
  EXPECT_EQ(actual, expected);
  // Chunk list from the highest address down.
  const PoolAllocator::Chunk* c = pool.Chunks();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->next, nullptr);
  EXPECT_GT(c, c->next);
  // The next block is the first piece of the higher chunk.
  EXPECT_EQ(pool.Alloc(16), expected[0]);
}

TEST_F(HeapTest, PoolWhoseParentRefusesAnswersNullAndKeepsItsCounts) {
  SpyAllocator parent;
  parent.refuse = true;
  PoolAllocator pool(24, &parent);
  EXPECT_EQ(pool.Alloc(24), nullptr);
  EXPECT_EQ(pool.ChunkCount(), 0);
  EXPECT_EQ(pool.FreeList(), nullptr);

  parent.refuse = false;
  std::vector<void*> blocks;
  for (int i = 0; i < 16; ++i) blocks.push_back(pool.Alloc(24));
  parent.refuse = true;
  EXPECT_EQ(pool.Alloc(24), nullptr);  // full, and no new chunk
  EXPECT_EQ(pool.ChunkCount(), 1);
  EXPECT_EQ(pool.BlocksInUse(), 16u);
  pool.Free(blocks[7]);
  EXPECT_EQ(pool.Alloc(24), blocks[7]);  // a freed block is served without the parent
  for (void* p : blocks) pool.Free(p);
}

TEST_F(HeapTest, PoolBlocksAreWholeUnits) {
  SpyAllocator parent;
  PoolAllocator pool(24, &parent);
  EXPECT_EQ(pool.AllocArray(2, 24), nullptr);
  void* small = pool.Alloc(8);
  void* next = pool.Alloc(24);
  ASSERT_NE(small, nullptr);
  // A short request still takes a whole unit, so freeing it cannot overlap.
  EXPECT_EQ(static_cast<char*>(next) - static_cast<char*>(small), 24);
  EXPECT_EQ(pool.Realloc(small, 24), small);
  EXPECT_EQ(pool.Realloc(small, 1), small);
  // Growing a block beyond its unit cannot be done in place: refused, and the
  // block stays as it was.
  std::memset(small, 0x5A, 24);
  EXPECT_EQ(pool.Realloc(small, 200), nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(small)[23], 0x5A);
  // A request larger than the unit would overrun the block: refused.
  EXPECT_EQ(pool.Alloc(25), nullptr);
  pool.Free(nullptr);  // ignored
  pool.Free(small);
  pool.Free(next);
  EXPECT_EQ(pool.BlocksInUse(), 0u);
}

TEST_F(HeapTest, PoolDestructionReturnsEveryChunk) {
  SpyAllocator parent;
  {
    PoolAllocator pool(32, &parent);
    for (int i = 0; i < 40; ++i) ASSERT_NE(pool.Alloc(32), nullptr);
    EXPECT_EQ(pool.ChunkCount(), 3);
  }
  EXPECT_EQ(parent.allocs, 3);
  EXPECT_EQ(parent.frees, 3);
}

TEST_F(HeapTest, OneFailureFreesConsumersCompactsAllocatorsAndRetriesOnce) {
  SpyConsumer older("older");
  SpyConsumer newer("newer");
  SpyAllocator first("first");
  SpyAllocator second("second");

  HeapAllocator::InjectFailures(1);
  void* p = DefaultAlloc(64);
  ASSERT_NE(p, nullptr);  // the retry succeeded
  DefaultFree(p);
  EXPECT_EQ(HeapAllocator::PendingFailures(), 0);
  EXPECT_EQ(older.levels, std::vector<int>{-1});
  EXPECT_EQ(newer.levels, std::vector<int>{-1});
  EXPECT_EQ(first.compactLevels, std::vector<int>{-1});
  EXPECT_EQ(second.compactLevels, std::vector<int>{-1});
  // Consumers first, then allocators, each registry newest first.
  ASSERT_GE(gLog.size(), 4u);
  EXPECT_EQ(gLog[0], "newer.FreeMemory(-1)");
  EXPECT_EQ(gLog[1], "older.FreeMemory(-1)");
  EXPECT_EQ(gLog[2], "second.Compact(-1)");
  EXPECT_EQ(gLog[3], "first.Compact(-1)");
}

TEST_F(HeapTest, TwoFailuresGiveNullAfterOneRelease) {
  SpyConsumer consumer("c");
  SpyAllocator spy("a");
  struct Case {
    const char* what;
    bool realloc;
  };
  for (const Case& c : {Case{"alloc", false}, Case{"realloc", true}}) {
    SCOPED_TRACE(c.what);
    consumer.levels.clear();
    spy.compactLevels.clear();
    void* old = nullptr;
    if (c.realloc) {
      old = DefaultAlloc(16);
      ASSERT_NE(old, nullptr);
      std::memcpy(old, "fifteen chars!!", 16);
    }
    HeapAllocator::InjectFailures(2);
    void* p = c.realloc ? DefaultRealloc(old, 1 << 16) : DefaultAlloc(64);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(HeapAllocator::PendingFailures(), 0);
    EXPECT_EQ(consumer.levels, std::vector<int>{-1});
    EXPECT_EQ(spy.compactLevels, std::vector<int>{-1});
    if (c.realloc) {
      EXPECT_EQ(std::memcmp(old, "fifteen chars!!", 16), 0);  // the old block survives
      HeapAllocator::InjectFailures(1);
      void* grown = DefaultRealloc(old, 1 << 16);
      ASSERT_NE(grown, nullptr);
      EXPECT_EQ(std::memcmp(grown, "fifteen chars!!", 16), 0);
      DefaultFree(grown);
    }
  }
}

TEST_F(HeapTest, ReleaseIsNotReentered) {
  SpyConsumer consumer("c");
  consumer.allocateInside = true;
  // Outer malloc fails, the consumer's own allocation fails twice (its
  // release must not run again), then the outer retry succeeds.
  HeapAllocator::InjectFailures(3);
  void* p = DefaultAlloc(64);
  ASSERT_NE(p, nullptr);
  DefaultFree(p);
  EXPECT_EQ(consumer.levels, std::vector<int>{-1});
  EXPECT_EQ(consumer.innerResult, nullptr);
  // Afterwards a release works again.
  consumer.allocateInside = false;
  EXPECT_EQ(ReleaseMemory(0), 0);
  EXPECT_EQ(consumer.levels.size(), 2u);
}

TEST_F(HeapTest, ReleaseMemoryAnswersWhetherAnythingWentBack) {
  SpyConsumer consumer("c");
  consumer.answer = -1;
  EXPECT_NE(ReleaseMemory(1 << 20), 0);
  consumer.answer = 0;
  // A pool with one empty chunk gives it back.
  PoolAllocator pool(16);
  pool.Free(pool.Alloc(16));
  EXPECT_EQ(pool.ChunkCount(), 1);
  EXPECT_NE(ReleaseMemory(1 << 20), 0);
  EXPECT_EQ(pool.ChunkCount(), 0);
  EXPECT_EQ(FreeConsumerMemory(0), 0);
  EXPECT_EQ(consumer.levels.back(), 0);
}

TEST_F(HeapTest, PoolGrowingUnderPressureCompactsItselfSafely) {
  PoolAllocator pool(48);  // chunks from the default heap
  std::vector<void*> blocks;
  for (int i = 0; i < 16; ++i) blocks.push_back(pool.Alloc(48));
  // The next chunk's malloc fails once: the release compacts this very pool
  // while it waits in Grow; nothing of it may move.
  HeapAllocator::InjectFailures(1);
  void* p = pool.Alloc(48);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pool.ChunkCount(), 2);
  // Failing twice: null, the pool as it was.
  for (int i = 0; i < 15; ++i) blocks.push_back(pool.Alloc(48));
  HeapAllocator::InjectFailures(2);
  EXPECT_EQ(pool.Alloc(48), nullptr);
  EXPECT_EQ(pool.ChunkCount(), 2);
  EXPECT_EQ(pool.BlocksInUse(), 32u);
  pool.Free(p);
  for (void* b : blocks) pool.Free(b);
}

TEST_F(HeapTest, OversizedRequestsAreRefusedWithoutARelease) {
  SpyConsumer consumer("c");
  EXPECT_EQ(DefaultAlloc(HeapAllocator::kMaxRequest + 1), nullptr);
  EXPECT_EQ(DefaultHeap.AllocArray(SIZE_MAX / 2, 4), nullptr);
  EXPECT_TRUE(consumer.levels.empty());
}

struct Widget {
  LUMENO_DEFAULT_HEAP_OPERATORS
  static inline int constructed = 0;
  Widget() { ++constructed; }
  int value = 7;
};

TEST_F(HeapTest, ClassOperatorNewYieldsNullWhenMemoryIsGone) {
  Widget::constructed = 0;
  HeapAllocator::InjectFailures(2);
  Widget* w = new Widget;
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(Widget::constructed, 0);
  w = new Widget;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->value, 7);
  delete w;

  static HeapHandle pool(kHeapPool, 16);
  struct Node {
    int a;
  };
  Node* n = HeapNew<Node>(pool, Node{5});
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->a, 5);
  HeapDelete(pool, n);
}

TEST_F(HeapTest, AcquireAllocatorFailsCleanlyAndBindsLater) {
  HeapHandle h(kHeapPool, 2000);     // no pool of this unit exists yet
  HeapAllocator::InjectFailures(2);  // the new pool object cannot be made
  EXPECT_EQ(h.Get(), nullptr);
  EXPECT_TRUE(h.Acquired());
  EXPECT_EQ(h.Bound(), nullptr);
  EXPECT_NE(h.Get(), nullptr);  // tried again on the next use
  h.Free(h.Alloc(2000));
}

class Counted : public RefCounted {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS
  explicit Counted(int* deaths) : deaths_(deaths) {}
  Counted(StaticTag tag, int* deaths) : RefCounted(tag), deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }

 private:
  int* deaths_;
};

TEST_F(HeapTest, RefCountedDiesWithItsLastReference) {
  int deaths = 0;
  Counted* c = new Counted(&deaths);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->RefCount(), 1u);
  c->AddRef();
  EXPECT_EQ(c->Release(), 1u);
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(c->Release(), 0u);
  EXPECT_EQ(deaths, 1);

  {
    Counted onStack(RefCounted::kStatic, &deaths);
    for (int i = 0; i < 1000; ++i) onStack.Release();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(onStack.RefCount(), RefCounted::kStaticCount - 1000);
  }
  EXPECT_EQ(deaths, 2);  // the stack object's own destructor
}

TEST_F(HeapTest, RegistriesAnswerForUnknownObjects) {
  const int consumers = RegisteredConsumerCount();
  {
    SpyConsumer c("c");
    EXPECT_EQ(RegisteredConsumerCount(), consumers + 1);
    EXPECT_EQ(RegisterMemoryConsumer(&c), -1);  // already there: not twice
    EXPECT_EQ(RegisteredConsumerCount(), consumers + 1);
    EXPECT_EQ(UnregisterMemoryConsumer(&c), -1);
    EXPECT_EQ(UnregisterMemoryConsumer(&c), 0);
    EXPECT_EQ(RegisteredConsumerCount(), consumers);
  }  // the destructor's unregister finds nothing
  EXPECT_EQ(RegisteredConsumerCount(), consumers);

  const int allocators = RegisteredAllocatorCount();
  {
    SpyAllocator a;
    EXPECT_EQ(RegisteredAllocatorCount(), allocators + 1);
    EXPECT_EQ(UnregisterAllocator(&a), -1);
    EXPECT_EQ(UnregisterAllocator(&a), 0);
  }
  EXPECT_EQ(RegisteredAllocatorCount(), allocators);
  EXPECT_EQ(EnsurePoolScratch(64), -1);
}

}  // namespace
