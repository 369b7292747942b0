#include "foundation/memory_meter.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/heap_handle.h"

TEST(MemoryMeter, CountsWhatTheHeapHoldsAndItsPeak) {
  void* before = DefaultAlloc(100);  // from before the meter: never counted
  MemoryMeter meter;
  EXPECT_EQ(meter.Current(), 0);
  void* a = DefaultAlloc(1000);
  void* b = DefaultAlloc(500);
  EXPECT_EQ(meter.Current(), 1500);
  b = DefaultRealloc(b, 4000);
  EXPECT_EQ(meter.Current(), 5000);
  DefaultFree(a);
  DefaultFree(before);
  EXPECT_EQ(meter.Current(), 4000);
  EXPECT_EQ(meter.Peak(), 5000);
  meter.ResetPeak();
  EXPECT_EQ(meter.Peak(), 4000);
  DefaultFree(b);
  EXPECT_EQ(meter.Current(), 0);
}

TEST(MemoryMeter, ManyBlocksAndNestedMeters) {
  MemoryMeter outer;
  std::vector<void*> blocks;
  {
    MemoryMeter inner;
    for (int i = 0; i < 20000; ++i) blocks.push_back(DefaultAlloc(16));
    EXPECT_EQ(inner.Current(), 20000 * 16);
    // Freed in another order than allocated: every block is still found.
    for (std::size_t i = 0; i < blocks.size(); i += 2) DefaultFree(blocks[i]);
    for (std::size_t i = 1; i < blocks.size(); i += 2) DefaultFree(blocks[i]);
    EXPECT_EQ(inner.Current(), 0);
    EXPECT_EQ(inner.Peak(), 20000 * 16);
  }
  // The outer meter was set aside meanwhile and watches again.
  void* c = DefaultAlloc(64);
  EXPECT_EQ(outer.Current(), 64);
  DefaultFree(c);
}
