// List: a circular doubly linked list with a sentinel and a cursor. The cursor
// stands on one item (index 0 for the first) or on the sentinel (index -1);
// seeking walks from the cursor, so walking in order and seeking near the
// current item cost one step per item. The list does not own its items. Nodes
// come from the shared pool of their size.
#pragma once

#include <type_traits>

#include "foundation/heap_handle.h"

template <typename T>
struct ListNode {
  T item;
  ListNode* next;
  ListNode* prev;
};

template <typename T>
class List {
  static_assert(std::is_trivially_copyable_v<T>, "lists hold values and pointers");

 public:
  using Node = ListNode<T>;

  LUMENO_DEFAULT_HEAP_OPERATORS

  // The sentinel lives inside the list, so making a list cannot fail.
  List() : sentinel_{T(), &sentinel_, &sentinel_}, cursor_(&sentinel_) {}
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  virtual ~List() { Clear(); }

  // Adds the item at the end; the cursor lands on it. 0 when no node could be
  // allocated (nothing changes).
  int Append(T item) {
    Node* node = NewNode(item);
    if (node == nullptr) return 0;
    Link(node, &sentinel_);
    cursor_ = node;
    index_ = count_;
    ++count_;
    return -1;
  }

  // Inserts the item before the cursor's node (at the end when the cursor is on
  // the sentinel); the cursor lands on the new item, which takes the old
  // cursor index.
  int InsertBeforeCursor(T item) {
    if (cursor_ == &sentinel_) return Append(item);
    Node* node = NewNode(item);
    if (node == nullptr) return 0;
    Link(node, cursor_);
    cursor_ = node;
    ++count_;
    return -1;
  }

  // Unlinks the cursor's node and frees it (not the item); the cursor moves to
  // the following item and keeps its index, or to the sentinel when the last
  // item went. False on the sentinel.
  bool RemoveAtCursor() {
    if (cursor_ == &sentinel_) return false;
    Node* node = cursor_;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    cursor_ = node->next;
    if (cursor_ == &sentinel_) index_ = -1;
    --count_;
    nodeHeap_.Free(node);
    return true;
  }

  void StepNext() {
    cursor_ = cursor_->next;
    index_ = cursor_ == &sentinel_ ? -1 : index_ + 1;
  }

  void StepBack() {
    const bool fromSentinel = cursor_ == &sentinel_;
    cursor_ = cursor_->prev;
    if (cursor_ == &sentinel_)
      index_ = -1;
    else
      index_ = fromSentinel ? count_ - 1 : index_ - 1;
  }

  // Moves the cursor onto item n by stepping from where it is; nothing when n
  // is out of range.
  void Seek(int n) {
    if (n < 0 || n >= count_) return;
    int d = n - index_;
    while (d < 0) {
      StepBack();
      ++d;
    }
    while (d > 0) {
      StepNext();
      --d;
    }
  }

  void Clear() {
    for (Node* node = sentinel_.next; node != &sentinel_;) {
      Node* next = node->next;
      nodeHeap_.Free(node);
      node = next;
    }
    sentinel_.next = sentinel_.prev = &sentinel_;
    cursor_ = &sentinel_;
    count_ = 0;
    index_ = -1;
  }

  int Count() const { return count_; }
  int CursorIndex() const { return index_; }
  bool AtSentinel() const { return cursor_ == &sentinel_; }
  // The item under the cursor; T() on the sentinel.
  T CursorItem() const { return cursor_ != &sentinel_ ? cursor_->item : T(); }
  Node* CursorNode() const { return cursor_; }
  // Walk: for (auto* n = list.FirstNode(); n != list.Sentinel(); n = n->next)
  Node* FirstNode() const { return sentinel_.next; }
  Node* LastNode() const { return sentinel_.prev; }
  const Node* Sentinel() const { return &sentinel_; }

 private:
  static Node* NewNode(T item) {
    void* memory = nodeHeap_.Alloc(sizeof(Node));
    return memory != nullptr ? ::new (memory) Node{item, nullptr, nullptr} : nullptr;
  }
  // Links node just before `before`.
  static void Link(Node* node, Node* before) {
    node->next = before;
    node->prev = before->prev;
    before->prev->next = node;
    before->prev = node;
  }

  static inline constinit HeapHandle nodeHeap_{kHeapPool, sizeof(Node)};

  Node sentinel_;
  Node* cursor_;
  int count_ = 0;
  int index_ = -1;
};
