// Kernel objects behind HANDLE values (open files, file mappings, mutexes). A
// handle is the address of a live object; the layer keeps the live ones on a
// list so that a stale or foreign handle is refused with ERROR_INVALID_HANDLE
// instead of used.
#pragma once

#include "platform/win_types.h"

enum class WinObjectKind { File = 1, FileMapping = 2, Mutex = 3, FindFiles = 4 };

class WinKernelObject {
 public:
  explicit WinKernelObject(WinObjectKind kind) : kind_(kind) {}
  virtual ~WinKernelObject() = default;
  WinKernelObject(const WinKernelObject&) = delete;
  WinKernelObject& operator=(const WinKernelObject&) = delete;

  WinObjectKind Kind() const { return kind_; }
  // The host's descriptor behind the object, or -1.
  virtual int Descriptor() const { return -1; }

  // The live objects, newest first.
  static WinKernelObject* First();
  WinKernelObject* Next() const { return next_; }

  // Enters a new object into the handle list and answers its handle. The list
  // owns the object from then on: CloseHandle deletes it.
  static HANDLE Add(WinKernelObject* object);
  // The live object of the given kind behind a handle, or null with the last
  // error ERROR_INVALID_HANDLE.
  static WinKernelObject* Find(HANDLE handle, WinObjectKind kind);
  // Takes the object behind a handle off the list and answers it (the caller
  // deletes it), or null with ERROR_INVALID_HANDLE.
  static WinKernelObject* Remove(HANDLE handle);

 private:
  static WinKernelObject* FindAny(HANDLE handle);

  WinObjectKind kind_;
  WinKernelObject* next_ = nullptr;
  WinKernelObject* prev_ = nullptr;
};

// Closes any kernel object handle.
BOOL CloseHandle(HANDLE handle);
