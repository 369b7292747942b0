// Hash maps: replacing, growth by step, minimum, chains, removal, cursor and
// behaviour when memory is short.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/hash_map.h"
#include "foundation/string.h"

namespace {

class HashMapTest : public ::testing::Test {
 protected:
  void TearDown() override { HeapAllocator::InjectFailures(0); }
};

TEST_F(HashMapTest, PuttingAnExistingKeyReplacesOnlyTheValue) {
  StringHashMap<int> map(-1);
  String first(u"key", -1, 0);
  String second(u"key", -1, 0);
  EXPECT_EQ(map.Put(&first, 1), -1);
  EXPECT_EQ(map.Put(&second, 2), -1);
  EXPECT_EQ(map.Count(), 1);
  EXPECT_EQ(map.Get(&first), 2);
  auto* node = map.Find(&second);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->key, &first);  // the stored key stays
  EXPECT_EQ(node->hash, first.Hash());
}

TEST_F(HashMapTest, ConstantAndOwnedStringKeysMeet) {
  static constinit const String kSection(String::kBorrow, u"Quality");
  StringHashMap<> map;
  int payload = 0;
  String owned(u"Quality", -1, 0);
  map.Put(&owned, &payload);
  EXPECT_EQ(map.Get(&kSection), &payload);
  EXPECT_EQ(kSection.Hash(), owned.Hash());
  String other(u"quality", -1, 0);
  EXPECT_EQ(map.Get(&other), nullptr);  // case matters; default null
}

TEST_F(HashMapTest, GrowsByStepAtTheLoadLimit) {
  // With 64 buckets, step 64 and load 0.75, k x 64 buckets hold 48k + 24 entries.
  struct Case {
    int entries, buckets;
  };
  const Case cases[] = {{72, 64},   {73, 128},  {120, 128}, {121, 192},
                        {168, 192}, {169, 256}, {216, 256}, {217, 320}};
  IntHashMap<int> map(0, 64, 64, 0.75);
  int inserted = 0;
  for (const Case& c : cases) {
    while (inserted < c.entries) map.Put(inserted, inserted), ++inserted;
    EXPECT_EQ(map.BucketCount(), c.buckets) << c.entries << " entries";
  }
  for (int i = 0; i < inserted; ++i) ASSERT_EQ(map.Get(i), i);
  EXPECT_EQ(map.MinimumBuckets(), 64);

  // Another set of parameters: 100 buckets, step 50.
  IntHashMap<int> overrides(-1, 100, 50, 0.75);
  for (int i = 0; i < 93; ++i) overrides.Put(i, i);  // (100 + 25) x 0.75 = 93.75
  EXPECT_EQ(overrides.BucketCount(), 100);
  overrides.Put(93, 93);
  EXPECT_EQ(overrides.BucketCount(), 150);
  EXPECT_EQ(overrides.Get(1000), -1);
}

struct Name {
  explicit Name(std::uint32_t h, int id, int equalsAnswer = 1)
      : h_(h), id_(id), equalsAnswer_(equalsAnswer) {}
  std::uint32_t Hash() const { return h_; }
  int Equals(const Name* other) const { return other->id_ == id_ ? equalsAnswer_ : 0; }
  std::uint32_t h_;
  int id_;
  int equalsAnswer_;
};

TEST_F(HashMapTest, ConstructionLimitsAndGrowArguments) {
  ObjectHashMap<Name, int> tiny(0, 0, 0, 0.75);
  EXPECT_EQ(tiny.BucketCount(), 1);
  EXPECT_EQ(tiny.MinimumBuckets(), 1);
  EXPECT_EQ(tiny.Step(), 1);
  Name a(10, 1), b(11, 2);
  tiny.Put(&a, 1);
  tiny.Put(&b, 2);  // 2 > (1 + 0) x 0.75: grows by one
  EXPECT_EQ(tiny.BucketCount(), 3);
  EXPECT_EQ(tiny.Get(&a), 1);

  IntHashMap<int> map(0, 64, 64, 0.75);
  for (int n : {0, -1, -64}) {
    map.Grow(n);
    EXPECT_EQ(map.BucketCount(), 64);
  }
  map.Grow(10);
  EXPECT_EQ(map.BucketCount(), 74);
  for (int i = 0; i < 50; ++i) map.Put(i, i);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(map.Remove(i), i);
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.BucketCount(), 74);  // removal never shrinks
  EXPECT_EQ(map.Remove(7), 0);       // missing: the default
}

TEST_F(HashMapTest, KeysOfOneChainAreFoundNewestFirst) {
  IntHashMap<int> map(0, 64, 64, 0.75);
  map.Put(5, 50);
  map.Put(5 + 64, 690);
  map.Put(5 + 128, 1330);
  auto* head = map.BucketHead(5);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->key, 5 + 128);
  EXPECT_EQ(head->next->key, 5 + 64);
  EXPECT_EQ(head->next->next->key, 5);
  EXPECT_EQ(map.Get(5), 50);
  EXPECT_EQ(map.Get(69), 690);
  // A negative key is its own hash taken as unsigned.
  map.Put(-1, 7);
  EXPECT_EQ(map.BucketHead(int(0xFFFFFFFFu % 64))->key, -1);
  // Removing from the middle of a chain keeps the rest.
  EXPECT_EQ(map.Remove(69), 690);
  EXPECT_EQ(map.Get(5), 50);
  EXPECT_EQ(map.Get(133), 1330);
}

TEST_F(HashMapTest, ObjectKeysCompareByHashThenEquals) {
  ObjectHashMap<Name, int> map(-1, 64, 64, 0.75);
  Name a(100, 1), sameAsA(100, 1), otherHash(164, 1), differentId(100, 2);
  map.Put(&a, 10);
  EXPECT_EQ(map.Get(&sameAsA), 10);
  EXPECT_EQ(map.Get(&otherHash), -1);  // same object identity, other hash: not equal
  EXPECT_EQ(map.Get(&differentId), -1);
  // Equals answering 0x10000 has zero low 16 bits: not equal.
  ObjectHashMap<Name, int> odd(-1, 64, 64, 0.75);
  Name high(5, 9, 0x10000), probe(5, 9, 0x10000);
  odd.Put(&high, 1);
  EXPECT_EQ(odd.Get(&probe), -1);
  EXPECT_EQ(odd.Put(&probe, 2), -1);
  EXPECT_EQ(odd.Count(), 2);
}

TEST_F(HashMapTest, DefaultValues) {
  StringHashMap<int> minusOne(-1);
  String k(u"missing", -1, 0);
  EXPECT_EQ(minusOne.Get(&k), -1);
  StringHashMap<> pointers;
  EXPECT_EQ(pointers.Get(&k), nullptr);
  EXPECT_EQ(pointers.DefaultValue(), nullptr);
}

TEST_F(HashMapTest, CursorVisitsEveryEntryOnce) {
  IntHashMap<int> empty(0, 64, 64, 0.75);
  HashMapCursor emptyCursor(empty);
  EXPECT_EQ(emptyCursor.First(), 0);
  EXPECT_EQ(emptyCursor.Next(), 0);
  HashMapCursor<IntHashMap<int>> none(nullptr);
  EXPECT_EQ(none.First(), 0);

  IntHashMap<int> three(0, 64, 64, 0.75);
  three.Put(70, 1);  // bucket 6
  three.Put(3, 2);   // bucket 3
  three.Put(6, 3);   // bucket 6, before 70
  HashMapCursor cursor(three);
  std::vector<std::intptr_t> keys;
  EXPECT_EQ(cursor.First(), -1);
  keys.push_back(cursor.Key());
  EXPECT_EQ(cursor.Next(), -1);
  keys.push_back(cursor.Key());
  EXPECT_EQ(cursor.Next(), -1);
  keys.push_back(cursor.Key());
  EXPECT_EQ(cursor.Next(), 0);
  EXPECT_EQ(keys, (std::vector<std::intptr_t>{3, 6, 70}));  // bucket order, chain order

  IntHashMap<int> many(0, 64, 64, 0.75);
  for (int i = 0; i < 1000; ++i) many.Put(i * 7919, i);
  std::set<std::intptr_t> seen;
  HashMapCursor all(many);
  for (int r = all.First(); r != 0; r = all.Next()) seen.insert(all.Key());
  EXPECT_EQ(seen.size(), 1000u);
}

TEST_F(HashMapTest, AgreesWithAReferenceMap) {
  std::mt19937 random(12345);
  IntHashMap<int> map(-1, 64, 64, 0.75);
  std::map<std::intptr_t, int> reference;
  for (int round = 0; round < 20000; ++round) {
    const std::intptr_t key = std::intptr_t(random() % 3000) - 1500;
    const int action = int(random() % 3);
    if (action < 2) {
      ASSERT_EQ(map.Put(key, round), -1);
      reference[key] = round;
    } else {
      auto it = reference.find(key);
      const int expected = it == reference.end() ? -1 : it->second;
      ASSERT_EQ(map.Remove(key), expected);
      if (it != reference.end()) reference.erase(it);
    }
  }
  EXPECT_EQ(map.Count(), int(reference.size()));
  for (const auto& [key, value] : reference) ASSERT_EQ(map.Get(key), value);
  for (int k = -1500; k < 1500; ++k) {
    if (!reference.count(k)) {
      ASSERT_EQ(map.Get(k), -1);
    }
  }
}

struct Wide {
  double parts[5];
};

TEST_F(HashMapTest, ShortMemoryLeavesTheMapConsistent) {
  // No node of this size exists yet, so the first Put needs a new chunk.
  IntHashMap<Wide> map(Wide{}, 64, 64, 0.75);
  HeapAllocator::InjectFailures(2);
  EXPECT_EQ(map.Put(1, Wide{{1}}), 0);
  EXPECT_EQ(map.Count(), 0);
  EXPECT_FALSE(map.Contains(1));
  EXPECT_EQ(map.Put(1, Wide{{1}}), -1);
  EXPECT_EQ(map.Get(1).parts[0], 1);

  // A bucket array that could not be made is made on the first Put.
  HeapAllocator::InjectFailures(2);
  IntHashMap<int> late(-1, 64, 64, 0.75);
  EXPECT_EQ(late.Get(3), -1);
  EXPECT_EQ(late.Remove(3), -1);
  EXPECT_EQ(late.Put(3, 30), -1);
  EXPECT_EQ(late.Get(3), 30);

  // Growth that cannot get its array waits for the next insertion.
  IntHashMap<int> full(0, 64, 64, 0.75);
  for (int i = 0; i < 72; ++i) full.Put(i, i);
  // 73 nodes of this size are in use (one in `late`): the 74th lies in a
  // chunk that exists already, so only the bucket array needs the heap.
  HeapAllocator::InjectFailures(2);
  EXPECT_EQ(full.Put(72, 72), -1);
  EXPECT_EQ(full.BucketCount(), 64);
  EXPECT_EQ(full.Put(73, 73), -1);
  EXPECT_EQ(full.BucketCount(), 128);
  for (int i = 0; i < 74; ++i) ASSERT_EQ(full.Get(i), i);
}

TEST_F(HashMapTest, MapsOnTheHeapAndClear) {
  auto* map = new StringHashMap<int>(0, 16, 16, 0.75);
  ASSERT_NE(map, nullptr);
  String keys[40];
  for (int i = 0; i < 40; ++i) {
    keys[i].SetInt(i);
    map->Put(&keys[i], i + 1);
  }
  EXPECT_EQ(map->Count(), 40);
  const int buckets = map->BucketCount();
  map->Clear();
  EXPECT_EQ(map->Count(), 0);
  EXPECT_EQ(map->BucketCount(), buckets);
  EXPECT_EQ(map->Get(&keys[3]), 0);
  delete map;
}

}  // namespace
