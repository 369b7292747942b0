// MemoryMeter: while it lives, counts the bytes the general heap has handed
// out and not taken back, and the highest that count reached. Tests bound the
// memory of hostile input with it; benchmarks report the peak.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/allocator.h"

class MemoryMeter : public AllocationObserver {
 public:
  MemoryMeter();
  ~MemoryMeter() override;
  MemoryMeter(const MemoryMeter&) = delete;
  MemoryMeter& operator=(const MemoryMeter&) = delete;

  void OnAllocated(void* block, std::size_t size) override;
  void OnFreed(void* block) override;

  // Bytes of the blocks allocated since the meter started and still held.
  std::int64_t Current() const { return current_; }
  // The most Current() has been.
  std::int64_t Peak() const { return peak_; }
  // Starts the peak again from the current count.
  void ResetPeak() { peak_ = current_; }

 private:
  struct Slot {
    void* block;
    std::size_t size;
  };
  Slot* Find(void* block) const;
  bool Grow();
  void Remove(Slot* slot);

  AllocationObserver* previous_;
  // Open addressing over memory taken from the platform directly, so that the
  // meter never calls the heap it watches.
  Slot* slots_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  std::int64_t current_ = 0;
  std::int64_t peak_ = 0;
};
