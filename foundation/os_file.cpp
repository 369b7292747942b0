/*
 * Translates flag bits, 32-bit sizes and simple success answers to and from the platform's file
 * calls. Opening refuses a file too large for the layer, and because a file can grow afterwards,
 * the size, seek, tell and write paths check again using 64-bit values. An open handle belongs to
 * the caller, who ends it with OsFileClose or OsFileMapClose; the counters are the one piece of
 * state kept between calls. The platform's last error is part of many decisions here, so its
 * reading must stay close to the call that set it.
 */
#include "foundation/os_file.h"

#include "foundation/heap_handle.h"

#include "platform/win_file.h"
#include "platform/win_registry.h"

namespace {

// Attempts are counted before their outcome is known, but a write turned down by the range checks
// is not counted.
OsFileCounts gCounts;

// Write + create (6) gives GENERIC_WRITE with CREATE_ALWAYS, which empties an existing file; write
// + append (10) gives FILE_APPEND_DATA with OPEN_EXISTING.
void AccessFromFlags(int flags, DWORD* access, DWORD* creation) {
  *access = 0;
  if (flags & kOsOpenRead) *access |= GENERIC_READ;
  // FILE_APPEND_DATA without GENERIC_WRITE is what ties writes to the end of the file. Append
  // without write grants no write access.
  if (flags & kOsOpenWrite) *access |= (flags & kOsOpenAppend) ? FILE_APPEND_DATA : GENERIC_WRITE;
  // Exclusive matters only together with create, and is tested before append, so all three
  // together still demand a new file.
  if (!(flags & kOsOpenCreate)) {
    *creation = OPEN_EXISTING;
  } else if (flags & kOsOpenExclusive) {
    *creation = CREATE_NEW;
  } else if (flags & kOsOpenAppend) {
    *creation = OPEN_ALWAYS;
  } else {
    *creation = CREATE_ALWAYS;
  }
}

DWORD AttributesFromFlags(int flags) {
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (flags & kOsOpenPrivate) attributes |= FILE_FLAG_OWNER_ONLY;
  if (flags & kOsOpenNoLink) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
  return attributes;
}

// Closes a freshly opened file that the layer cannot handle.
bool RefuseLargeFile(HANDLE file) {
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  // INVALID_FILE_SIZE is also a possible low half, as in a size of 0x1FFFFFFFF, so the last error
  // has to settle whether the call failed.
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    CloseHandle(file);
    return true;
  }
  if (!OsFileSizeFits((static_cast<std::uint64_t>(high) << 32) | low)) {
    CloseHandle(file);
    // Set after CloseHandle, so that closing cannot replace the reason.
    SetLastError(ERROR_FILE_TOO_LARGE);
    return true;
  }
  return false;
}

// Position and size as 64-bit values, for range checks without wrapping.
bool PointerAndSize(HANDLE file, std::uint64_t* position, std::uint64_t* size) {
  LONG high = 0;
  // Moving by 0 from the current position just reads the pointer. The high half is then cast
  // through DWORD so that it joins the low half without sign extension.
  DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return false;
  *position = (static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | low;
  DWORD sizeHigh = 0;
  DWORD sizeLow = GetFileSize(file, &sizeHigh);
  if (sizeLow == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return false;
  *size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
  return true;
}

}  // namespace

HANDLE OsFileOpen(const char16_t* name, int flags) {
  DWORD access, creation;
  AccessFromFlags(flags, &access, &creation);
  HANDLE file = CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation,
                            AttributesFromFlags(flags), nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  // The handle has already been closed when this answers true, so it must not be closed again.
  if (RefuseLargeFile(file)) return INVALID_HANDLE_VALUE;
  if (flags & kOsOpenAppend) {
    // Appending starts at the end itself, which OsFileSeek would refuse.
    LONG high = 0;
    SetFilePointer(file, 0, &high, FILE_END);
  }
  return file;
}

std::uint32_t OsFileRead(HANDLE file, void* buffer, std::uint32_t count) {
  DWORD read = 0;
  // A failure after part of the data came in still answers that part: those
  // bytes have left the file pointer behind them.
  ReadFile(file, buffer, count, &read, nullptr);
  return read;
}

std::uint32_t OsFileWrite(HANDLE file, const void* bytes, std::uint32_t count) {
  std::uint64_t position, size;
  // The end of the write is computed in 64 bits: with pointer and size at 0xFFFFFFF0, 14 bytes
  // reach 0xFFFFFFFE and pass, while 15 are refused.
  if (!PointerAndSize(file, &position, &size)) return 0;
  // An appending write lands at the end, wherever the pointer stands.
  if ((position > size ? position : size) + count > kOsFileMaxSize) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return 0;
  }
  DWORD written = 0;
  ++gCounts.writes;
  WriteFile(file, bytes, count, &written, nullptr);
  return written;
}

std::uint32_t OsFileWriteAt(HANDLE file, std::uint64_t position, const void* bytes,
                            std::uint32_t count) {
  std::uint64_t pointer, size;
  if (!PointerAndSize(file, &pointer, &size)) return 0;
  // Comparing count with what remains avoids a sum: at position 90 of 100 bytes, 10 fit and 11 are
  // refused.
  if (position > size || count > size - position) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The offset travels with the write in two halves, so no seek comes before it.
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(position & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  DWORD written = 0;
  ++gCounts.writes;
  WriteFile(file, bytes, count, &written, &at);
  return written;
}

std::uint32_t OsFileSize(HANDLE file) {
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return kOsFileInvalid;
  std::uint64_t size = (static_cast<std::uint64_t>(high) << 32) | low;
  // The file may have grown past the limit since it was opened.
  if (!OsFileSizeFits(size)) return kOsFileInvalid;
  return static_cast<std::uint32_t>(size);
}

std::uint32_t OsFileSeek(HANDLE file, std::int64_t distance, int origin) {
  std::uint64_t position, size;
  if (!PointerAndSize(file, &position, &size)) return kOsFileInvalid;
  std::int64_t base;
  switch (origin) {
    case kOsSeekCurrent:
      base = static_cast<std::int64_t>(position);
      break;
    case kOsSeekEnd:
      base = static_cast<std::int64_t>(size);
      break;
    case kOsSeekBegin:
      base = 0;
      break;
    default:
      return kOsFileInvalid;
  }
  // Decide before moving, so that a refused seek leaves the pointer alone.
  if (distance > static_cast<std::int64_t>(kOsFileMaxSize) ||
      distance < -static_cast<std::int64_t>(kOsFileMaxSize)) {
    return kOsFileInvalid;
  }
  // The bound on distance keeps this sum far from overflowing.
  std::int64_t target = base + distance;
  // In a file of 100 bytes, -1 from the end gives 99 and is accepted, while 0 from the end gives
  // 100 and is refused. In an empty file every target is refused, even 0.
  if (target < 0 || static_cast<std::uint64_t>(target) >= size) return kOsFileInvalid;
  LONG high = static_cast<LONG>(target >> 32);
  DWORD low = SetFilePointer(file, static_cast<LONG>(target & 0xFFFFFFFF), &high, FILE_BEGIN);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return kOsFileInvalid;
  return static_cast<std::uint32_t>(target);
}

std::uint32_t OsFileTell(HANDLE file) {
  LONG high = 0;
  DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return kOsFileInvalid;
  std::uint64_t position = (static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | low;
  // A pointer beyond the 32-bit range answers failure rather than a truncated position.
  return OsFileSizeFits(position) ? static_cast<std::uint32_t>(position) : kOsFileInvalid;
}

bool OsFileLock(HANDLE file) {
  // The range is the largest the call can name, so bytes added later are covered too.
  if (LockFile(file, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu)) return true;
  // Where the file system keeps no locks there is nobody to wait for.
  return GetLastError() == ERROR_NOT_SUPPORTED;
}

// The range must be the same one OsFileLock named, or the platform will not release it.
void OsFileUnlock(HANDLE file) { UnlockFile(file, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu); }

int OsFileAtOrPastEnd(HANDLE file, std::uint32_t position) {
  std::uint32_t size = OsFileSize(file);
  // An unknown size counts as the end, so that a loop reading up to the end stops.
  if (size == kOsFileInvalid) return 1;
  return position >= size ? 1 : 0;
}

std::int16_t OsFileFlush(HANDLE file) {
  ++gCounts.flushes;
  return FlushFileBuffers(file) ? -1 : 0;
}

std::int16_t OsFileTruncate(HANDLE file, std::uint32_t length) {
  // The seek is also the range check: for a file of 100 bytes, length 99 passes and 100 is
  // refused, so this never lengthens the file. It leaves the pointer at the cut, which is where
  // SetEndOfFile acts.
  if (OsFileSeek(file, length, kOsSeekBegin) == kOsFileInvalid) return 0;
  if (!SetEndOfFile(file)) {
    GetLastError();  // the reason is not reported further
    return 0;
  }
  return -1;
}

bool OsFileGetStamp(HANDLE file, OsFileStamp* stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (stamp == nullptr || !GetFileInformationByHandle(file, &info)) return false;
  stamp->volume = info.dwVolumeSerialNumber;
  // An index is unique only within its volume, so the stamp needs both.
  stamp->index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp->size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp->writeTime = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                     info.ftLastWriteTime.dwLowDateTime;
  return true;
}

bool OsFileIsPrivate(HANDLE file) { return IsFileOwnerOnly(file) != FALSE; }

BOOL OsFileClose(HANDLE file) { return CloseHandle(file); }

const void* OsFileMapOpen(const char16_t* name, int flags, HANDLE* file, HANDLE* mapping) {
  // Cleared before any return, so the caller never sees a stale mapping handle.
  if (mapping != nullptr) *mapping = nullptr;
  if (file == nullptr) return nullptr;
  DWORD access, creation;
  AccessFromFlags(flags, &access, &creation);
  *file = CreateFileForMappingW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation,
                                AttributesFromFlags(flags), nullptr);
  if (*file == INVALID_HANDLE_VALUE) return nullptr;
  if (RefuseLargeFile(*file)) {
    *file = INVALID_HANDLE_VALUE;
    return nullptr;
  }
  // Here the file stays open and belongs to the caller, although the answer is null as it is on
  // failure; *file tells the two apart.
  if (mapping == nullptr) return nullptr;
  *mapping = CreateFileMappingW(
      *file, nullptr, (flags & kOsOpenWrite) ? PAGE_READWRITE : PAGE_READONLY, 0, 0, nullptr);
  const void* view = nullptr;
  if (*mapping != nullptr) {
    view = MapViewOfFile(*mapping, (flags & kOsOpenWrite) ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, 0,
                         0, 0);
  }
  // A failed mapping and a failed view both end here, with the file still open.
  if (view == nullptr) {
    // Saved first, because the CloseHandle calls below may change it.
    DWORD error = GetLastError();
    if (*mapping != nullptr) CloseHandle(*mapping);
    CloseHandle(*file);
    *mapping = nullptr;
    *file = INVALID_HANDLE_VALUE;
    SetLastError(error);
  }
  return view;
}

// Undoes OsFileMapOpen in reverse order. A step that fails is remembered but does not stop the
// later ones, so nothing is left open because of it.
BOOL OsFileMapClose(const void* view, HANDLE file, HANDLE mapping) {
  BOOL ok = TRUE;
  if (view != nullptr && !UnmapViewOfFile(view)) ok = FALSE;
  if (mapping != nullptr && mapping != INVALID_HANDLE_VALUE && !CloseHandle(mapping)) ok = FALSE;
  if (file != nullptr && file != INVALID_HANDLE_VALUE && !CloseHandle(file)) ok = FALSE;
  return ok;
}

int OsFileMapFlush(const void* view, std::uint32_t count) {
  return FlushViewOfFile(view, count) ? 1 : 0;
}

std::int64_t OsDiskFreeSpace(const char16_t* path) {
  ULARGE_INTEGER available;
  // A full disk answers 0, so -1 stays distinct as failure.
  if (!GetDiskFreeSpaceExW(path, &available, nullptr, nullptr)) return -1;
  return static_cast<std::int64_t>(available.QuadPart);
}

bool OsFileDelete(const char16_t* name) { return DeleteFileW(name) != FALSE; }

bool OsFileRename(const char16_t* from, const char16_t* to) { return MoveFileW(from, to) != FALSE; }

bool OsFolderMake(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return false;
  // An existing name is not yet success, since a file may hold it. Opening a folder as a handle
  // takes FILE_FLAG_BACKUP_SEMANTICS.
  if (CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
    // Something of that name: a folder only when it opens as one.
    HANDLE folder = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool isFolder = GetFileInformationByHandle(folder, &info) &&
                          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(folder);
    return isFolder;
  }
  // Making the folder above helps only when a part of the path is missing; other errors end the
  // attempt.
  if (GetLastError() != ERROR_PATH_NOT_FOUND) return false;
  // The folder above first, then this one.
  std::int32_t n = 0;
  while (path[n] != 0) ++n;
  // For "a/b/c" cut stops at 3, giving the parent "a/b". Each level is shorter, so the recursion
  // ends, at the latest when no separator is left after index 0.
  std::int32_t cut = n - 1;
  while (cut > 0 && path[cut] != u'/' && path[cut] != u'\\') --cut;
  if (cut <= 0) return false;
  auto* parent = static_cast<char16_t*>(DefaultAlloc(sizeof(char16_t) * (cut + 1)));
  if (parent == nullptr) return false;
  for (std::int32_t i = 0; i < cut; ++i) parent[i] = path[i];
  parent[cut] = 0;
  const bool made = OsFolderMake(parent);
  DefaultFree(parent);
  // Already existing counts as done: for "a/b/" the recursion has just made "a/b", which is the
  // same folder.
  return made && (CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
}

OsFolderPrivacy OsFolderCheckPrivate(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return OsFolderPrivacy::kMissing;
  if (IsPrivateFolderW(path)) return OsFolderPrivacy::kPrivate;
  // Depends on the error left by IsPrivateFolderW, so no other platform call may come between.
  return GetLastError() == ERROR_PATH_NOT_FOUND ? OsFolderPrivacy::kMissing
                                                : OsFolderPrivacy::kNotPrivate;
}

bool OsFolderSync(const char16_t* path) {
  ++gCounts.folderSyncs;
  // Opened as a folder, which again needs FILE_FLAG_BACKUP_SEMANTICS, so that its own entries can
  // be flushed.
  HANDLE folder = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  const bool synced = FlushFileBuffers(folder) != FALSE;
  CloseHandle(folder);
  return synced;
}

bool OsFolderList(const char16_t* folder, const char16_t* suffix,
                  bool (*visit)(const char16_t* name, void* context), void* context) {
  if (folder == nullptr || visit == nullptr) return false;
  std::int32_t n = 0;
  while (folder[n] != 0) ++n;
  std::int32_t s = 0;
  while (suffix != nullptr && suffix[s] != 0) ++s;
  auto* pattern = static_cast<char16_t*>(DefaultAlloc(sizeof(char16_t) * (n + s + 3)));
  if (pattern == nullptr) return false;
  for (std::int32_t i = 0; i < n; ++i) pattern[i] = folder[i];
  pattern[n] = u'/';
  pattern[n + 1] = u'*';
  for (std::int32_t i = 0; i < s; ++i) pattern[n + 2 + i] = suffix[i];
  pattern[n + 2 + s] = 0;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  DefaultFree(pattern);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  do {
    // In a do-while, continue goes to the condition, so FindNextFileW still moves on to the next
    // entry.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (!visit(data.cFileName, context)) break;
  } while (FindNextFileW(find, &data));
  // Reached both at the end of the listing and when visit stops it; either way the answer is true.
  FindClose(find);
  return true;
}

std::int32_t OsSettingsFolder(char16_t* buffer, std::int32_t capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  const DWORD n = GetRegistryFolderW(static_cast<DWORD>(capacity), buffer);
  // A length equal to capacity is refused, as the terminator needs a unit too: a buffer of 10
  // holds at most 9 characters.
  return n > 0 && n < static_cast<DWORD>(capacity) ? static_cast<std::int32_t>(n) : 0;
}

// Answers a copy, so the cost of a step is the difference between two calls.
OsFileCounts OsFileCounted() { return gCounts; }
