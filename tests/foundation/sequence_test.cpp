// Lists with a cursor, vectors that double and stacks that keep their slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/list.h"
#include "foundation/stack.h"
#include "foundation/vector.h"

namespace {

class SequenceTest : public ::testing::Test {
 protected:
  void TearDown() override { HeapAllocator::InjectFailures(0); }
};

std::vector<int> Items(const List<int>& list) {
  std::vector<int> out;
  for (auto* n = list.FirstNode(); n != list.Sentinel(); n = n->next) out.push_back(n->item);
  return out;
}

TEST_F(SequenceTest, ListAppendLeavesTheCursorOnTheNewItem) {
  List<int> list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.CursorIndex(), -1);
  EXPECT_TRUE(list.AtSentinel());
  list.Append(10);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.CursorIndex(), 0);
  EXPECT_EQ(list.CursorItem(), 10);
  list.Append(20);
  EXPECT_EQ(list.CursorIndex(), 1);
  EXPECT_EQ(list.CursorItem(), 20);
  EXPECT_EQ(Items(list), (std::vector<int>{10, 20}));
}

// A script of cursor moves over the list 0, 10, 20, 30, 40; after each step
// the cursor index and item are checked.
TEST_F(SequenceTest, ListCursorMoves) {
  struct Step {
    const char* op;
    int arg;
    int index;
    int item;  // -1: on the sentinel
  };
  const Step script[] = {
      {"next", 0, -1, -1},  // after the appends the cursor is on 40: next is the sentinel
      {"next", 0, 0, 0},    // from the sentinel: the first item
      {"back", 0, -1, -1},  // back from the first: the sentinel
      {"back", 0, 4, 40},   // back from the sentinel: the last item
      {"seek", 1, 1, 10},   // walks back from 4
      {"seek", 3, 3, 30},   // walks forward
      {"seek", 5, 3, 30},   // out of range: stays
      {"seek", -1, 3, 30}, {"next", 0, 4, 40},
      {"next", 0, -1, -1}, {"seek", 0, 0, 0},  // from the sentinel: one step forward
  };
  List<int> list;
  for (int i = 0; i < 5; ++i) list.Append(i * 10);
  for (const Step& s : script) {
    const std::string op = s.op;
    if (op == "next")
      list.StepNext();
    else if (op == "back")
      list.StepBack();
    else
      list.Seek(s.arg);
    SCOPED_TRACE(op + " " + std::to_string(s.arg));
    EXPECT_EQ(list.CursorIndex(), s.index);
    EXPECT_EQ(list.AtSentinel(), s.item == -1);
    if (s.item != -1) {
      EXPECT_EQ(list.CursorItem(), s.item);
    }
  }
}

TEST_F(SequenceTest, EmptyAndClearedLists) {
  List<int> list;
  list.StepNext();
  EXPECT_EQ(list.CursorIndex(), -1);
  list.StepBack();
  EXPECT_EQ(list.CursorIndex(), -1);
  EXPECT_TRUE(list.AtSentinel());
  EXPECT_FALSE(list.RemoveAtCursor());

  for (int i = 0; i < 3; ++i) list.Append(i);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.CursorIndex(), -1);
  list.Seek(0);  // nothing to seek to
  EXPECT_TRUE(list.AtSentinel());
  list.Append(7);
  list.StepNext();
  list.Seek(0);
  EXPECT_EQ(list.CursorIndex(), 0);
  EXPECT_EQ(list.CursorItem(), 7);
}

TEST_F(SequenceTest, ListRemoveAndInsertAtTheCursor) {
  List<int> list;
  for (int i = 0; i < 5; ++i) list.Append(i);
  list.Seek(2);
  EXPECT_TRUE(list.RemoveAtCursor());  // the cursor moves to the next item, same index
  EXPECT_EQ(list.CursorIndex(), 2);
  EXPECT_EQ(list.CursorItem(), 3);
  EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 3, 4}));
  list.Seek(3);
  EXPECT_TRUE(list.RemoveAtCursor());  // the last item: to the sentinel
  EXPECT_EQ(list.CursorIndex(), -1);
  EXPECT_EQ(list.Count(), 3);

  list.Seek(1);
  list.InsertBeforeCursor(99);
  EXPECT_EQ(list.CursorIndex(), 1);
  EXPECT_EQ(list.CursorItem(), 99);
  EXPECT_EQ(Items(list), (std::vector<int>{0, 99, 1, 3}));
  list.StepNext();
  EXPECT_EQ(list.CursorIndex(), 2);
  EXPECT_EQ(list.CursorItem(), 1);
  list.StepNext();
  list.StepNext();               // the sentinel
  list.InsertBeforeCursor(100);  // at the end
  EXPECT_EQ(list.CursorIndex(), 4);
  EXPECT_EQ(Items(list), (std::vector<int>{0, 99, 1, 3, 100}));
  // Backwards walk agrees.
  std::vector<int> back;
  for (auto* n = list.LastNode(); n != list.Sentinel(); n = n->prev) back.push_back(n->item);
  EXPECT_EQ(back, (std::vector<int>{100, 3, 1, 99, 0}));
  while (list.Count() > 0) {
    list.Seek(0);
    list.RemoveAtCursor();
  }
  EXPECT_EQ(list.FirstNode(), list.Sentinel());
}

TEST_F(SequenceTest, ListOfPointersWhenMemoryIsShort) {
  struct Big {
    char bytes[200];
  };
  List<Big*> list;  // nodes of 24 bytes
  Big a{}, b{};
  list.Append(&a);
  // A node size no other test uses, so the first chunk must come from the heap.
  struct Odd {
    double parts[5];
  };
  List<Odd> fresh;
  HeapAllocator::InjectFailures(2);
  EXPECT_EQ(fresh.Append(Odd{{1}}), 0);
  EXPECT_EQ(fresh.Count(), 0);
  EXPECT_TRUE(fresh.AtSentinel());
  EXPECT_EQ(fresh.Append(Odd{{1}}), -1);
  EXPECT_EQ(fresh.CursorItem().parts[0], 1);
  list.Append(&b);
  EXPECT_EQ(list.CursorItem(), &b);
  auto* onHeap = new List<int>;
  ASSERT_NE(onHeap, nullptr);
  onHeap->Append(1);
  delete onHeap;
}

TEST_F(SequenceTest, VectorDoubles) {
  IntVector v(1);
  EXPECT_EQ(v.Capacity(), 1);
  std::vector<int> capacities;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(v.Push(i), -1);
    capacities.push_back(v.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8, 8, 8, 8}));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], i);

  struct Case {
    int capacity, resize, newCapacity;
  };
  const Case cases[] = {{4, 20, 32}, {4, 6, 8}, {4, 4, 4}, {4, 0, 4}, {8, 9, 16}, {1, 1000, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.capacity) + " -> " + std::to_string(c.resize));
    DoubleVector d(c.capacity);
    EXPECT_EQ(d.Resize(c.resize), -1);
    EXPECT_EQ(d.Count(), c.resize);
    EXPECT_EQ(d.Capacity(), c.newCapacity);
  }
  EXPECT_EQ(IntVector(0).Capacity(), 1);
}

TEST_F(SequenceTest, VectorResizeKeepsItemsAndAssignCopies) {
  DoubleVector d(4);
  for (double x : {1.5, 2.5, 3.5}) d.Push(x);
  d.Resize(1);
  d.Resize(3);  // the old items are still there
  EXPECT_EQ(d[2], 3.5);
  d.Resize(10);  // memory that was never used reads as zero
  EXPECT_EQ(d[9], 0.0);
  EXPECT_EQ(d.Set(0, 9.0), 1.5);
  EXPECT_EQ(d[0], 9.0);

  DoubleVector copy(1);
  copy.Push(-1);
  copy.Assign(d);
  EXPECT_EQ(copy.Count(), 10);
  EXPECT_EQ(copy[0], 9.0);
  EXPECT_EQ(copy[2], 3.5);
  copy.Assign(copy);
  EXPECT_EQ(copy.Count(), 10);

  PtrVector pointers(2);
  int x = 0, y = 0;
  pointers.Push(&x);
  EXPECT_EQ(pointers.Set(0, &y), &x);
  EXPECT_EQ(pointers.Items()[0], &y);
  EXPECT_EQ(pointers.Resize(-1), 0);
}

TEST_F(SequenceTest, VectorGrowthFailureKeepsTheVector) {
  IntVector v(2);
  v.Push(1);
  v.Push(2);
  HeapAllocator::InjectFailures(2);
  EXPECT_EQ(v.Push(3), 0);
  EXPECT_EQ(v.Count(), 2);
  EXPECT_EQ(v.Capacity(), 2);
  EXPECT_EQ(v[1], 2);
  HeapAllocator::InjectFailures(2);
  EXPECT_EQ(v.Resize(100), 0);
  EXPECT_EQ(v.Count(), 2);
  EXPECT_EQ(v.Resize(int(1u << 30)), 0);  // more than any vector may hold
  EXPECT_EQ(v.Push(3), -1);

  HeapAllocator::InjectFailures(2);
  IntVector empty(8);  // its first array could not be had
  EXPECT_EQ(empty.Capacity(), 0);
  EXPECT_EQ(empty.Push(5), -1);
  EXPECT_EQ(empty[0], 5);
}

TEST_F(SequenceTest, StackGrowsAndReusesSlots) {
  Stack<int> s;
  EXPECT_EQ(s.Capacity(), 8);
  EXPECT_EQ(s.Pop(), 0);  // empty
  for (int i = 1; i <= 8; ++i) s.Push(i);
  EXPECT_EQ(s.Capacity(), 8);
  s.Push(9);
  EXPECT_EQ(s.Capacity(), 16);
  EXPECT_EQ(s.Filled(), 9);
  EXPECT_EQ(s.Peek(0), 9);
  EXPECT_EQ(s.Peek(8), 1);
  EXPECT_EQ(s.Peek(9), 0);  // deeper than the stack
  EXPECT_EQ(s.Peek(-1), 0);

  EXPECT_EQ(s.Pop(), 9);
  EXPECT_EQ(s.Count(), 8);
  EXPECT_EQ(s.Filled(), 9);
  EXPECT_EQ(s.Items()[8], 9);  // the popped value stays in its slot
  s.Push(90);                  // the same height: the slot is reused
  EXPECT_EQ(s.Filled(), 9);
  EXPECT_EQ(s.Capacity(), 16);
  EXPECT_EQ(s.Items()[s.Count() - 1], 90);

  s.Clear();
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Filled(), 0);
  EXPECT_EQ(s.Capacity(), 16);
  EXPECT_EQ(s.Pop(), 0);
}

TEST_F(SequenceTest, StackPushBottom) {
  Stack<int> s;
  for (int v : {1, 2, 3}) s.Push(v);
  EXPECT_EQ(s.PushBottom(4), 0);
  EXPECT_EQ(s.Count(), 3);
  EXPECT_EQ(s.PushBottom(2), -1);
  EXPECT_EQ(std::vector<int>(s.Items(), s.Items() + s.Count()), (std::vector<int>{1, 2, 3, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.PushBottom(5), -1);  // grows while it copies
  EXPECT_EQ(s.Count(), 20);
  EXPECT_EQ(s.Peek(0), 2);
}

class CountingStack : public Stack<int> {
 public:
  int Push(int value) override {
    ++pushes;
    return Stack<int>::Push(value);
  }
  int pushes = 0;
};

TEST_F(SequenceTest, StackOperationsAreVirtual) {
  CountingStack counting;
  Stack<int>& base = counting;
  base.Push(1);
  base.PushBottom(1);
  EXPECT_EQ(counting.pushes, 2);
  Stack<int>* onHeap = new CountingStack;
  ASSERT_NE(onHeap, nullptr);
  onHeap->Push(3);
  delete onHeap;

  Stack<int> s;
  for (int i = 0; i < 16; ++i) s.Push(i);
  HeapAllocator::InjectFailures(2);
  EXPECT_EQ(s.Push(16), 0);
  EXPECT_EQ(s.Count(), 16);
  EXPECT_EQ(s.Peek(0), 15);
}

}  // namespace
