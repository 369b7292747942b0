/*
 * Records block sizes in a hash table keyed by address, because a free reports the address alone
 * and the size must be looked up to lower the total. The table is at most half full, which keeps
 * probing short and makes it end.
 */
#include "foundation/memory_meter.h"

#include <cstdlib>

namespace {

// The mask must be a power of two minus one. The shift drops low address bits that alignment
// usually leaves zero.
std::size_t HashOf(void* block, std::size_t mask) {
  auto v = reinterpret_cast<std::uintptr_t>(block) >> 4;
  return static_cast<std::size_t>(v * 0x9E3779B97F4A7C15ull) & mask;
}

}  // namespace

// Each meter puts its predecessor back, so nested meters must end in reverse order.
MemoryMeter::MemoryMeter() { previous_ = HeapAllocator::SetObserver(this); }

MemoryMeter::~MemoryMeter() {
  HeapAllocator::SetObserver(previous_);
  std::free(slots_);
}

MemoryMeter::Slot* MemoryMeter::Find(void* block) const {
  // Needs a non-zero capacity. Answers the block's slot, or the empty one where it would go.
  const std::size_t mask = capacity_ - 1;
  for (std::size_t i = HashOf(block, mask);; i = (i + 1) & mask) {
    if (slots_[i].block == nullptr || slots_[i].block == block) return &slots_[i];
  }
}

bool MemoryMeter::Grow() {
  const std::size_t capacity = capacity_ == 0 ? 1024 : capacity_ * 2;
  auto* slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
  if (slots == nullptr) return false;
  Slot* old = slots_;
  const std::size_t oldCapacity = capacity_;
  slots_ = slots;
  capacity_ = capacity;
  // Slots depend on the mask, so entries are placed anew rather than copied across.
  for (std::size_t i = 0; i < oldCapacity; ++i) {
    if (old[i].block != nullptr) *Find(old[i].block) = old[i];
  }
  std::free(old);
  return true;
}

void MemoryMeter::OnAllocated(void* block, std::size_t size) {
  // With 1024 slots the 513th block triggers growth. If that fails, the block goes uncounted and
  // its later free is ignored.
  if ((count_ + 1) * 2 > capacity_ && !Grow()) return;
  Slot* slot = Find(block);
  if (slot->block == nullptr)
    ++count_;
  else
    current_ -= static_cast<std::int64_t>(slot->size);
  *slot = Slot{block, size};
  current_ += static_cast<std::int64_t>(size);
  if (current_ > peak_) peak_ = current_;
}

void MemoryMeter::OnFreed(void* block) {
  if (capacity_ == 0) return;
  Slot* slot = Find(block);
  if (slot->block == nullptr) return;  // allocated before the meter started
  current_ -= static_cast<std::int64_t>(slot->size);
  Remove(slot);
}

void MemoryMeter::Remove(Slot* slot) {
  // Backward-shift deletion keeps every probe chain unbroken.
  const std::size_t mask = capacity_ - 1;
  std::size_t hole = static_cast<std::size_t>(slot - slots_);
  slots_[hole] = Slot{nullptr, 0};
  --count_;
  for (std::size_t i = (hole + 1) & mask; slots_[i].block != nullptr; i = (i + 1) & mask) {
    const std::size_t home = HashOf(slots_[i].block, mask);
    // Move the entry into the hole when its home does not lie in (hole, i].
    const bool between = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
    // With the hole at 5, an entry at 7 whose home is 4 moves, while one whose home is 6 stays
    // reachable.
    if (!between) {
      slots_[hole] = slots_[i];
      slots_[i] = Slot{nullptr, 0};
      hole = i;
    }
  }
}
