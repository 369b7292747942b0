// Chained hash maps: one template for every associative table, with three
// kinds of key:
//   StringHashMap<V>     - String keys (the map keeps the caller's key object);
//   IntHashMap<V>        - integer or pointer keys that are their own hash;
//   ObjectHashMap<K, V>  - keys that are objects answering Hash() and
//                          Equals(other) (non-zero in its low 16 bits: equal).
// The bucket of a hash is its unsigned remainder by the bucket count. A map
// grows by its step (never by doubling) when, after an insertion, the entries
// exceed (buckets + step / 2) x load factor; it never shrinks. The map owns
// neither keys nor values. Nodes come from a shared pool of their size.
//
// Put answers -1, or 0 when no node could be allocated (the map is unchanged).
// A map that cannot grow keeps working with longer chains.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/heap_handle.h"
#include "foundation/string.h"

template <typename K, typename V>
struct HashMapNode {
  std::uint32_t hash;
  K key;
  V value;
  HashMapNode* next;
};

struct StringKeyTraits {
  using Key = const String*;
  static std::uint32_t Hash(Key key) { return key->Hash(); }
  static bool Equal(Key stored, Key probe) { return StringEquals(*stored, *probe) != 0; }
};

struct IntKeyTraits {
  using Key = std::intptr_t;
  static std::uint32_t Hash(Key key) { return static_cast<std::uint32_t>(key); }
  static bool Equal(Key stored, Key probe) { return stored == probe; }
};

template <typename K>
struct ObjectKeyTraits {
  using Key = K*;
  static std::uint32_t Hash(Key key) { return static_cast<std::uint32_t>(key->Hash()); }
  static bool Equal(Key stored, Key probe) {
    return (static_cast<int>(stored->Equals(probe)) & 0xFFFF) != 0;
  }
};

template <typename Traits, typename V>
class HashMap {
 public:
  using Key = typename Traits::Key;
  using Value = V;
  using Node = HashMapNode<Key, V>;

  LUMENO_DEFAULT_HEAP_OPERATORS

  // Bucket count (and minimum) n, or 1 when n < 2; step, or 1 when step < 2.
  explicit HashMap(V defaultValue = V(), int buckets = 64, int step = 64, double loadFactor = 0.75)
      : bucketCount_(buckets < 2 ? 1 : buckets),
        minimum_(bucketCount_),
        step_(step < 2 ? 1 : step),
        count_(0),
        loadFactor_(loadFactor),
        default_(defaultValue),
        buckets_(NewBuckets(bucketCount_)) {}
  HashMap(const HashMap&) = delete;
  HashMap& operator=(const HashMap&) = delete;
  virtual ~HashMap() {
    Clear();
    DefaultFree(buckets_);
  }

  // Replaces the value of an equal key (the stored key stays), or inserts a
  // new node at the head of its chain.
  int Put(Key key, V value) {
    const std::uint32_t h = Traits::Hash(key);
    if (buckets_ == nullptr) {
      buckets_ = NewBuckets(bucketCount_);
      if (buckets_ == nullptr) return 0;
    }
    Node*& head = buckets_[h % std::uint32_t(bucketCount_)];
    if (Node* node = FindInChain(key, head, h)) {
      node->value = value;
      return -1;
    }
    void* memory = nodeHeap_.Alloc(sizeof(Node));
    if (memory == nullptr) return 0;
    head = ::new (memory) Node{h, key, value, head};
    ++count_;
    if (double(count_) > double(bucketCount_ + step_ / 2) * loadFactor_) Grow(step_);
    return -1;
  }

  // The value stored under the key, or the map's default value.
  V Get(Key key) const {
    const Node* node = Find(key);
    return node != nullptr ? node->value : default_;
  }
  bool Contains(Key key) const { return Find(key) != nullptr; }

  Node* Find(Key key) const {
    if (buckets_ == nullptr) return nullptr;
    const std::uint32_t h = Traits::Hash(key);
    return FindInChain(key, buckets_[h % std::uint32_t(bucketCount_)], h);
  }

  // The node of an equal key in one chain.
  static Node* FindInChain(Key key, Node* head, std::uint32_t hash) {
    for (Node* node = head; node != nullptr; node = node->next) {
      if (node->hash == hash && Traits::Equal(node->key, key)) return node;
    }
    return nullptr;
  }

  // Unlinks the entry of an equal key; answers its value, or the default
  // value when there is none. The bucket array keeps its size.
  V Remove(Key key) {
    if (buckets_ == nullptr) return default_;
    const std::uint32_t h = Traits::Hash(key);
    for (Node** link = &buckets_[h % std::uint32_t(bucketCount_)]; *link != nullptr;
         link = &(*link)->next) {
      Node* node = *link;
      if (node->hash == h && Traits::Equal(node->key, key)) {
        const V value = node->value;
        *link = node->next;
        nodeHeap_.Free(node);
        --count_;
        return value;
      }
    }
    return default_;
  }

  // Adds n buckets and re-chains every node; nothing when n <= 0, when the
  // result would be below the minimum, or when the new array cannot be had.
  void Grow(int n) {
    if (n <= 0 || std::int64_t(bucketCount_) + n < minimum_ ||
        std::int64_t(bucketCount_) + n > kMaxBuckets) {
      return;
    }
    const int newCount = bucketCount_ + n;
    Node** fresh = NewBuckets(newCount);
    if (fresh == nullptr) return;
    if (buckets_ != nullptr) {
      for (int b = 0; b < bucketCount_; ++b) {
        for (Node* node = buckets_[b]; node != nullptr;) {
          Node* next = node->next;
          Node*& head = fresh[node->hash % std::uint32_t(newCount)];
          node->next = head;
          head = node;
          node = next;
        }
      }
      DefaultFree(buckets_);
    }
    buckets_ = fresh;
    bucketCount_ = newCount;
  }
  void Reserve(int n) { Grow(n); }

  // Removes every entry; the bucket count stays.
  void Clear() {
    if (buckets_ == nullptr) return;
    for (int b = 0; b < bucketCount_; ++b) {
      for (Node* node = buckets_[b]; node != nullptr;) {
        Node* next = node->next;
        nodeHeap_.Free(node);
        node = next;
      }
      buckets_[b] = nullptr;
    }
    count_ = 0;
  }

  int BucketCount() const { return bucketCount_; }
  int MinimumBuckets() const { return minimum_; }
  int Step() const { return step_; }
  int Count() const { return count_; }
  double LoadFactor() const { return loadFactor_; }
  V DefaultValue() const { return default_; }
  // Head of a bucket's chain (null for an empty bucket).
  Node* BucketHead(int b) const { return buckets_ != nullptr ? buckets_[b] : nullptr; }

 private:
  static constexpr std::int64_t kMaxBuckets = std::int64_t{1} << 28;

  static Node** NewBuckets(int count) {
    auto** buckets = static_cast<Node**>(DefaultAlloc(sizeof(Node*) * std::size_t(count)));
    if (buckets != nullptr) std::memset(buckets, 0, sizeof(Node*) * std::size_t(count));
    return buckets;
  }

  static inline constinit HeapHandle nodeHeap_{kHeapPool, sizeof(Node)};

  int bucketCount_;
  int minimum_;
  int step_;
  int count_;
  double loadFactor_;
  V default_;
  Node** buckets_;
};

template <typename V = void*>
class StringHashMap : public HashMap<StringKeyTraits, V> {
 public:
  using HashMap<StringKeyTraits, V>::HashMap;
};

template <typename V = std::intptr_t>
class IntHashMap : public HashMap<IntKeyTraits, V> {
 public:
  using HashMap<IntKeyTraits, V>::HashMap;
};

template <typename K, typename V = void*>
class ObjectHashMap : public HashMap<ObjectKeyTraits<K>, V> {
 public:
  using HashMap<ObjectKeyTraits<K>, V>::HashMap;
};

// Walks every entry: bucket by bucket from bucket 0, each chain from its head.
// The map must not change while a cursor walks it.
template <typename Map>
class HashMapCursor {
 public:
  using Node = typename Map::Node;

  explicit HashMapCursor(const Map* map = nullptr) : map_(map) {}
  explicit HashMapCursor(const Map& map) : map_(&map) {}

  // -1 and the cursor on the first entry; 0 when the map is missing or empty.
  int First() {
    node_ = nullptr;
    passed_ = 0;
    bucket_ = 0;
    if (map_ == nullptr || map_->Count() == 0) return 0;
    return SeekBucket(0);
  }

  // -1 and the cursor on the next entry; 0 when every entry has been seen.
  int Next() {
    if (node_ == nullptr || passed_ + 1 >= map_->Count()) return 0;
    ++passed_;
    if (node_->next != nullptr) {
      node_ = node_->next;
      return -1;
    }
    return SeekBucket(bucket_ + 1);
  }

  Node* Current() const { return node_; }
  typename Map::Key Key() const { return node_->key; }
  typename Map::Value Value() const { return node_->value; }
  void SetValue(typename Map::Value value) { node_->value = value; }
  int Bucket() const { return bucket_; }
  int Passed() const { return passed_; }

 private:
  int SeekBucket(int from) {
    for (int b = from; b < map_->BucketCount(); ++b) {
      if (Node* head = map_->BucketHead(b)) {
        node_ = head;
        bucket_ = b;
        return -1;
      }
    }
    node_ = nullptr;
    return 0;
  }

  const Map* map_;
  Node* node_ = nullptr;
  int bucket_ = 0;
  int passed_ = 0;
};

template <typename Map>
HashMapCursor(const Map&) -> HashMapCursor<Map>;
template <typename Map>
HashMapCursor(const Map*) -> HashMapCursor<Map>;
