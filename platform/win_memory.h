// Local and global memory blocks in the shape of the handheld system's API. A
// block handle is the address of its memory (as on the handheld system, where
// movable blocks do not move), so the lock calls answer the handle itself.
// Blocks are counted on a list, so freeing a foreign or stale handle is refused
// instead of corrupting the heap.
#pragma once

#include "platform/win_types.h"

using HLOCAL = HANDLE;
using HGLOBAL = HANDLE;

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of at least one byte (a size of 0 gives a one-byte block), or
// null with ERROR_NOT_ENOUGH_MEMORY. Unknown flag bits fail with
// ERROR_INVALID_PARAMETER.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// Null when freed; the handle itself (with ERROR_INVALID_HANDLE) when it is
// not a live block. Null frees nothing and answers null.
HLOCAL LocalFree(HLOCAL block);
LPVOID LocalLock(HLOCAL block);
BOOL LocalUnlock(HLOCAL block);
// The size asked for at allocation, or 0 for a handle that is not a live block.
SIZE_T LocalSize(HLOCAL block);

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalFree(HGLOBAL block);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
