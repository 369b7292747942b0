// Memory, String and hash-map costs of the foundation, each beside the
// standard library's counterpart.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/hash_map.h"
#include "foundation/heap_handle.h"
#include "foundation/string.h"

namespace {

// ---- pool allocator vs malloc ----

// Allocates a batch of blocks and frees them again (the pattern of list and
// hash-map nodes that live and die together).
void BM_PoolAllocFree(benchmark::State& state) {
  const int n = int(state.range(0));
  // The pool outlives the loop, so only the first iteration starts with a pool that has never
  // handed out a block.
  PoolAllocator pool(32);
  std::vector<void*> blocks(std::size_t(n), nullptr);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) blocks[i] = pool.Alloc(32);
    // Blocks go back in the order they were taken, not in reverse. The malloc and handle versions
    // do the same, which keeps the three comparable.
    for (int i = 0; i < n; ++i) pool.Free(blocks[i]);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PoolAllocFree)->Arg(16)->Arg(1024)->Arg(65536);

void BM_HandlePoolAllocFree(benchmark::State& state) {
  // Being static, the handle is shared by all three batch sizes, whereas BM_PoolAllocFree makes a
  // new pool for each run.
  static HeapHandle handle(kHeapPool, 32);
  const int n = int(state.range(0));
  std::vector<void*> blocks(std::size_t(n), nullptr);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) blocks[i] = handle.Alloc(32);
    for (int i = 0; i < n; ++i) handle.Free(blocks[i]);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HandlePoolAllocFree)->Arg(16)->Arg(1024)->Arg(65536);

void BM_MallocFree(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<void*> blocks(std::size_t(n), nullptr);
  for (auto _ : state) {
    // Same block size and same order of calls as the pool versions, so the difference in time
    // comes from the allocator.
    for (int i = 0; i < n; ++i) blocks[i] = std::malloc(32);
    for (int i = 0; i < n; ++i) std::free(blocks[i]);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(1024)->Arg(65536);

// Blocks freed in a scattered order and taken again.
void BM_PoolChurn(benchmark::State& state) {
  PoolAllocator pool(48);
  std::vector<void*> blocks(4096, nullptr);
  // All 4096 slots are filled before timing starts, so each iteration works on a full set of live
  // blocks.
  for (auto& b : blocks) b = pool.Alloc(48);
  std::size_t k = 0;
  for (auto _ : state) {
    // The mask keeps k in 0..4095 and works only because the slot count is a power of two. From 0
    // the first index is 12345 & 4095 = 57. With this multiplier and odd increment the sequence
    // visits every slot once before it repeats.
    k = (k * 1103515245u + 12345u) & 4095u;
    pool.Free(blocks[k]);
    // The freed slot is refilled at once, so every slot holds a live block when the loop ends and
    // the clean-up frees each exactly once.
    blocks[k] = pool.Alloc(48);
    benchmark::DoNotOptimize(blocks[k]);
  }
  for (void* b : blocks) pool.Free(b);
}
BENCHMARK(BM_PoolChurn);

void BM_MallocChurn(benchmark::State& state) {
  std::vector<void*> blocks(4096, nullptr);
  for (auto& b : blocks) b = std::malloc(48);
  std::size_t k = 0;
  for (auto _ : state) {
    // The same index sequence as in BM_PoolChurn, so both allocators see the same pattern of
    // frees.
    k = (k * 1103515245u + 12345u) & 4095u;
    std::free(blocks[k]);
    blocks[k] = std::malloc(48);
    benchmark::DoNotOptimize(blocks[k]);
  }
  for (void* b : blocks) std::free(b);
}
BENCHMARK(BM_MallocChurn);

void BM_PoolCompact(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<void*> blocks(std::size_t(n), nullptr);
  PoolAllocator pool(32);
  for (auto _ : state) {
    // Filling and thinning out the pool are kept off the clock; only the Compact call between the
    // pauses is measured.
    state.PauseTiming();
    for (int i = 0; i < n; ++i) blocks[i] = pool.Alloc(32);
    for (int i = 0; i < n; i += 2) pool.Free(blocks[i]);  // every chunk stays busy
    state.ResumeTiming();
    benchmark::DoNotOptimize(pool.Compact(-1));
    state.PauseTiming();
    // Frees the odd-numbered blocks that survived the timed part. With the untimed Compact after
    // it, each iteration begins with no live blocks in the pool.
    for (int i = 1; i < n; i += 2) pool.Free(blocks[i]);
    pool.Compact(-1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PoolCompact)->Arg(1024)->Arg(16384);

// ---- String ----

std::u16string Text(int n) {
  std::u16string s;
  // Repeats a to z: a length of 28 ends in "ab".
  for (int i = 0; i < n; ++i) s += char16_t(u'a' + i % 26);
  return s;
}

void BM_StringHashOwned(benchmark::State& state) {
  const std::u16string text = Text(int(state.range(0)));
  String s(text.c_str(), -1, 0);
  for (auto _ : state) benchmark::DoNotOptimize(s.Hash());
  // Two bytes per UTF-16 unit, so an argument of 64 counts as 128 bytes per hash.
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_StringHashOwned)->Arg(8)->Arg(64)->Arg(1024);

void BM_StringHashConstant(benchmark::State& state) {
  const std::u16string text = Text(int(state.range(0)));
  const String s(text.c_str(), -1, 1);  // cached at construction
  for (auto _ : state) benchmark::DoNotOptimize(s.Hash());
}
BENCHMARK(BM_StringHashConstant)->Arg(8)->Arg(1024);

void BM_StdHashU16(benchmark::State& state) {
  const std::u16string text = Text(int(state.range(0)));
  std::hash<std::u16string> hash;
  for (auto _ : state) benchmark::DoNotOptimize(hash(text));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_StdHashU16)->Arg(8)->Arg(64)->Arg(1024);

void BM_StringAppendChar(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    // A new string each time, so growing from empty and the final release are part of the cost.
    String s;
    for (int i = 0; i < n; ++i) s.AppendChar(char16_t(u'a' + i % 26));
    benchmark::DoNotOptimize(s.Text());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StringAppendChar)->Arg(64)->Arg(4096);

void BM_StdU16AppendChar(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += char16_t(u'a' + i % 26);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdU16AppendChar)->Arg(64)->Arg(4096);

void BM_StringAppendWords(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    String s;
    // An item here is a word of five units: 4096 words build a string of 20480 units.
    for (int i = 0; i < n; ++i) s.AppendWStr(u"word ");
    benchmark::DoNotOptimize(s.Text());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StringAppendWords)->Arg(64)->Arg(4096);

void BM_StringSetDouble(benchmark::State& state) {
  String s;
  double x = 0.1;
  for (auto _ : state) {
    s.SetDouble(x);
    // Changes the number on every pass (0.1, 1.35, 2.6 and so on), so the conversion does not keep
    // seeing one value.
    x += 1.25;
    benchmark::DoNotOptimize(s.Text());
  }
}
BENCHMARK(BM_StringSetDouble);

// ---- hash maps ----

std::vector<String> Keys(int n) {
  std::vector<String> keys(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    keys[i].AssignWStr(u"/Key");
    String number;
    // Multiplying by 7919 spreads the digits while keeping the keys distinct: i = 3 gives
    // "/Key23757". The largest product, for i = 16383, is 129736977 and fits an int.
    number.SetInt(i * 7919);
    keys[i].Append(number);
  }
  return keys;
}

void BM_StringHashMapInsert(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<String> keys = Keys(n);
  for (auto _ : state) {
    StringHashMap<int> map(0, 64, 64, 0.75);
    // Put takes the key's address; the vector is neither resized nor destroyed while the map
    // exists, so the addresses stay valid.
    for (int i = 0; i < n; ++i) map.Put(&keys[i], i);
    benchmark::DoNotOptimize(map.Count());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StringHashMapInsert)->Arg(16)->Arg(1024)->Arg(16384);

void BM_StringHashMapLookup(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<String> keys = Keys(n);
  StringHashMap<int> map(0, 64, 64, 0.75);
  // Filled before timing with the same keys that are looked up, so every Get is a hit.
  for (int i = 0; i < n; ++i) map.Put(&keys[i], i);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.Get(&keys[i]));
    // Wraps by comparison, which keeps a division out of the timed loop.
    if (++i == n) i = 0;
  }
}
BENCHMARK(BM_StringHashMapLookup)->Arg(16)->Arg(1024)->Arg(16384);

void BM_StdUnorderedMapInsert(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<std::u16string> keys;
  // The keys are converted once, before timing, so both kinds of map hash the same text.
  for (const String& k : Keys(n)) keys.emplace_back(k.Text());
  for (auto _ : state) {
    std::unordered_map<std::u16string, int> map;
    // operator[] copies the key into a new node, so that copy is part of the insert cost.
    for (int i = 0; i < n; ++i) map[keys[i]] = i;
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdUnorderedMapInsert)->Arg(16)->Arg(1024)->Arg(16384);

void BM_StdUnorderedMapLookup(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<std::u16string> keys;
  for (const String& k : Keys(n)) keys.emplace_back(k.Text());
  std::unordered_map<std::u16string, int> map;
  for (int i = 0; i < n; ++i) map[keys[i]] = i;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(keys[i]));
    if (++i == n) i = 0;
  }
}
BENCHMARK(BM_StdUnorderedMapLookup)->Arg(16)->Arg(1024)->Arg(16384);

void BM_IntHashMapInsertLookup(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    IntHashMap<int> map(0, 64, 64, 0.75);
    // The low four bits of every key are zero, so a table that used them directly to pick a bucket
    // would crowd its entries together.
    for (int i = 0; i < n; ++i) map.Put(i * 16, i);  // addresses: multiples of 16
    int sum = 0;
    // Adding up the results makes each lookup count. For n = 4096 the sum is 8386560, well inside
    // an int.
    for (int i = 0; i < n; ++i) sum += map.Get(i * 16);
    benchmark::DoNotOptimize(sum);
  }
  // One item stands for an insert and a lookup together.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IntHashMapInsertLookup)->Arg(64)->Arg(4096);

}  // namespace
