// FreedBlockWatch: while it lives, sees every block of the general heap and
// looks into the watched ones as they are given back: a watched block that
// still holds a non-zero byte when it goes is counted as kept. A block that
// a moving realloc gave back is already free when the heap reports it; under
// AddressSanitizer it is found poisoned and counted as kept (it was not
// cleared first), elsewhere its bytes are looked at as they remain.
//
//   FreedBlockWatch watch;                 // before the blocks are made
//   watch.Watch(field->TypedText().Text());
//   ...                                    // grow, free
//   EXPECT_EQ(watch.Kept(), 0);
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "foundation/allocator.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LUMENO_WATCH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define LUMENO_WATCH_ASAN 1
#endif
#endif

class FreedBlockWatch : public AllocationObserver {
 public:
  FreedBlockWatch() { previous_ = HeapAllocator::SetObserver(this); }
  ~FreedBlockWatch() override { HeapAllocator::SetObserver(previous_); }
  FreedBlockWatch(const FreedBlockWatch&) = delete;
  FreedBlockWatch& operator=(const FreedBlockWatch&) = delete;

  // A live block handed out while the watch lived; others are ignored.
  void Watch(const void* block) {
    if (sizes_.count(const_cast<void*>(block)) != 0) watched_.insert(const_cast<void*>(block));
  }

  void OnAllocated(void* block, std::size_t size) override {
    // The containers here allocate through the global operator new, which
    // is not the heap watched.
    sizes_[block] = size;
    if (previous_ != nullptr) previous_->OnAllocated(block, size);
  }
  void OnFreed(void* block) override {
    auto size = sizes_.find(block);
    if (watched_.erase(block) != 0 && size != sizes_.end()) {
      ++seen_;
      if (!Cleared(block, size->second)) ++kept_;
    }
    if (size != sizes_.end()) sizes_.erase(size);
    if (previous_ != nullptr) previous_->OnFreed(block);
  }

  // Watched blocks given back so far, and those of them not cleared.
  int Seen() const { return seen_; }
  int Kept() const { return kept_; }

 private:
  static bool Cleared(const void* block, std::size_t size) {
#ifdef LUMENO_WATCH_ASAN
    if (__asan_region_is_poisoned(const_cast<void*>(block), size) != nullptr) return false;
#endif
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i)
      if (bytes[i] != 0) return false;
    return true;
  }

  AllocationObserver* previous_ = nullptr;
  std::map<void*, std::size_t> sizes_;
  std::set<void*> watched_;
  int seen_ = 0;
  int kept_ = 0;
};
