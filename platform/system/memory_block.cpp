// Local and global memory blocks: one kind of block behind both names.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win_memory.h"

namespace {

constexpr UINT kKnownFlags = LMEM_MOVEABLE | LMEM_ZEROINIT;

// Maps each live block to the byte count its caller asked for. An entry here is what makes a
// handle valid for freeing, sizing and locking, and the map is touched only under the lock.
struct BlockTable {
  std::mutex lock;
  std::unordered_map<void*, SIZE_T> sizes;
};

// Never destroyed, so blocks freed by static destructors still find it.
BlockTable& Blocks() {
  static auto* table = new BlockTable;
  return *table;
}

}  // namespace

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  if ((flags & ~kKnownFlags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A request for zero bytes takes one, so a null result can only mean failure; the table still
  // records the zero.
  void* memory = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(bytes == 0 ? 1 : bytes, 1)
                                              : std::malloc(bytes == 0 ? 1 : bytes);
  if (memory == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  BlockTable& table = Blocks();
  std::lock_guard<std::mutex> guard(table.lock);
  table.sizes[memory] = bytes;
  return memory;
}

HLOCAL LocalFree(HLOCAL block) {
  if (block == nullptr) return nullptr;
  BlockTable& table = Blocks();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    // The entry goes before the memory does: after the free, another thread could be given the
    // same address, and its new entry would be the one erased. An unknown or already freed block
    // is handed back untouched.
    if (table.sizes.erase(block) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return block;
    }
  }
  std::free(block);
  return nullptr;
}

SIZE_T LocalSize(HLOCAL block) {
  BlockTable& table = Blocks();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.sizes.find(block);
  // A block of zero bytes also answers 0, but sets no error.
  if (it == table.sizes.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return it->second;
}

// The handle is the address itself, so locking just checks that the block is live.
LPVOID LocalLock(HLOCAL block) {
  BlockTable& table = Blocks();
  std::lock_guard<std::mutex> guard(table.lock);
  if (table.sizes.count(block) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return block;
}

BOOL LocalUnlock(HLOCAL block) {
  // Blocks never move, so there is no lock count to keep.
  return FALSE;
}

// These share the table with the local functions, so a block may be allocated under one name and
// freed under the other.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return LocalAlloc(flags, bytes); }
HGLOBAL GlobalFree(HGLOBAL block) { return LocalFree(block); }
LPVOID GlobalLock(HGLOBAL block) { return LocalLock(block); }
BOOL GlobalUnlock(HGLOBAL block) { return LocalUnlock(block); }
SIZE_T GlobalSize(HGLOBAL block) { return LocalSize(block); }
