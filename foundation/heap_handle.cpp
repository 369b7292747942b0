#include "foundation/heap_handle.h"

void HeapHandle::Bind() {
  allocator_ = AcquireAllocator(flags_, size_);
  acquired_ = -1;
}

void HeapHandle::Release() {
  if (allocator_ == nullptr || acquired_ == 0) return;
  Allocator* allocator = allocator_;
  allocator_ = nullptr;
  acquired_ = 0;
  // A pool whose blocks are still held (a global that has not been destroyed
  // yet) is kept: its blocks stay valid and it is freed with its last block's
  // owner or at process end. Every other allocator dies with its last reference.
  if (allocator->RefCount() == 1 && allocator->BlocksInUse() != 0) {
    allocator->orphaned_ = true;
    return;
  }
  allocator->Release();
}

void* DefaultAlloc(std::size_t size) { return DefaultHeapHandle.Alloc(size); }

void DefaultFree(void* block) { DefaultHeapHandle.Free(block); }

void* DefaultRealloc(void* block, std::size_t size) {
  return DefaultHeapHandle.Realloc(block, size);
}
