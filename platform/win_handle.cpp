/*
 * Keeps the doubly linked list that decides which handles are valid. Add pushes at the head, while
 * Find and Remove both resolve a handle through FindAny and set the last error themselves when it
 * answers null.
 */
#include "platform/win_handle.h"

namespace {
// Live objects, newest first. Few handles are open at a time, so a walk is cheap.
WinKernelObject* g_liveObjects = nullptr;
}  // namespace

HANDLE WinKernelObject::Add(WinKernelObject* object) {
  object->prev_ = nullptr;
  object->next_ = g_liveObjects;
  if (g_liveObjects != nullptr) g_liveObjects->prev_ = object;
  g_liveObjects = object;
  return static_cast<HANDLE>(object);
}

WinKernelObject* WinKernelObject::First() { return g_liveObjects; }

WinKernelObject* WinKernelObject::FindAny(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  for (WinKernelObject* o = g_liveObjects; o != nullptr; o = o->next_) {
    // Only addresses are compared, so a stale handle is refused without its memory being read.
    if (static_cast<HANDLE>(o) == handle) return o;
  }
  return nullptr;
}

WinKernelObject* WinKernelObject::Find(HANDLE handle, WinObjectKind kind) {
  WinKernelObject* o = FindAny(handle);
  if (o == nullptr || o->kind_ != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return o;
}

WinKernelObject* WinKernelObject::Remove(HANDLE handle) {
  WinKernelObject* o = FindAny(handle);
  if (o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // No predecessor means the object is the head, so the list start moves instead.
  if (o->prev_ != nullptr) {
    o->prev_->next_ = o->next_;
  } else {
    g_liveObjects = o->next_;
  }
  if (o->next_ != nullptr) o->next_->prev_ = o->prev_;
  o->next_ = o->prev_ = nullptr;
  return o;
}

BOOL CloseHandle(HANDLE handle) {
  WinKernelObject* o = WinKernelObject::Remove(handle);
  if (o == nullptr) return FALSE;
  // Already unlinked, so the handle no longer resolves while the destructor runs.
  delete o;
  return TRUE;
}
