// Named mutexes: exclusion between the running copies of the program (one
// start at a time looks for a running copy and becomes it). A name stands for
// one lock in the copies' meeting place, the peer channel's private directory
// (platform/win_host.h): a lock file held with an exclusive lock, which the
// system lets go when a copy ends, however it ends. With the channel off no
// other copy can be met, and the mutex is this process's alone. The owner
// may take its mutex again (each wait counts and wants a release).
#pragma once

#include "platform/win_file.h"
#include "platform/win_handle.h"
#include "platform/win_types.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD ERROR_NOT_OWNER = 288;

// A handle to the mutex of that name (made when missing; ERROR_ALREADY_EXISTS
// when this process or another copy had it already). With `initialOwner` it
// is taken at once when it is free; held by another copy, the handle comes
// all the same, not owned, with ERROR_ALREADY_EXISTS. A name is required:
// null, empty or with a path separator gives null (ERROR_INVALID_PARAMETER);
// a meeting place that cannot be written gives null (ERROR_ACCESS_DENIED).
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// Takes the mutex: WAIT_OBJECT_0 once it is this process's, WAIT_TIMEOUT when
// another copy still held it after `milliseconds` (INFINITE: no limit),
// WAIT_FAILED for a handle that is no mutex. While it waits the layer keeps
// answering the other copies (the holder may be asking this one), and a close
// request (a termination signal) ends the wait early with WAIT_TIMEOUT.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Gives one wait back; the last lets the other copies take it. FALSE
// (ERROR_NOT_OWNER) when this process does not hold it.
BOOL ReleaseMutex(HANDLE handle);
