// The file layer: the one place where the program touches the platform's file
// services. The file streams are its only users. Sizes and positions are 32-bit
// unsigned values; files of 4 GB (0xFFFFFFFF bytes) and more are refused when
// opened rather than read with a wrong size.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// Open flags, a bit set.
constexpr int kOsOpenRead = 1;
constexpr int kOsOpenWrite = 2;
constexpr int kOsOpenCreate = 4;
constexpr int kOsOpenAppend = 8;
// With write + create: the file must be new; fails when anything has the name
// (a symbolic link included, which is never followed).
constexpr int kOsOpenExclusive = 16;
// With create: a file the open makes is the user's alone (group and others
// get no access to it).
constexpr int kOsOpenPrivate = 32;
// A symbolic link at the name is never followed: the open fails.
constexpr int kOsOpenNoLink = 64;

// Seek origins.
constexpr int kOsSeekCurrent = 1;
constexpr int kOsSeekEnd = 2;
constexpr int kOsSeekBegin = 3;

// The largest file size the layer handles; OsFileSize and OsFileSeek answer
// kOsFileInvalid (-1 as a 32-bit value) for failure.
constexpr std::uint32_t kOsFileMaxSize = 0xFFFFFFFEu;
constexpr std::uint32_t kOsFileInvalid = 0xFFFFFFFFu;

// True when a file of this many bytes can be handled by the layer.
inline bool OsFileSizeFits(std::uint64_t size) { return size <= kOsFileMaxSize; }

// Opens a file: read (1) an existing file; write + append (2 + 8) an existing
// file, where every write goes to the end the file has at that moment (so it
// never lands on bytes another program appended, nor leaves a gap after a
// cut; OsFileTell tells where it went); write + create (2 + 4) a new or
// emptied file;
// create + append opens or creates without emptying; write + create +
// exclusive (2 + 4 + 16) creates a new file only. Answers the handle or
// INVALID_HANDLE_VALUE.
HANDLE OsFileOpen(const char16_t* name, int flags);

// Bytes read at the file pointer; 0 at the end of the file or on failure.
std::uint32_t OsFileRead(HANDLE file, void* buffer, std::uint32_t count);

// Bytes written at the file pointer; short on failure. A write that would take
// the file past kOsFileMaxSize writes nothing. On an appending handle the
// bytes go out in one piece, which lands at the end the file has at that
// moment: a write that falls short is not carried on.
std::uint32_t OsFileWrite(HANDLE file, const void* bytes, std::uint32_t count);

// Writes count bytes over the file's own bytes from the position: the whole
// range must lie within the file as it is, so that the file neither grows
// nor gets a gap here. The file pointer stays where it was. The handle must
// be open for writing without kOsOpenAppend (an appending handle writes
// nothing). Answers the bytes written: count, fewer on failure, 0 when the
// range does not lie within the file.
std::uint32_t OsFileWriteAt(HANDLE file, std::uint64_t position, const void* bytes,
                            std::uint32_t count);

// The file size, or kOsFileInvalid when it cannot be had or is too large.
std::uint32_t OsFileSize(HANDLE file);

// Moves the file pointer by distance from the origin and answers the new
// absolute position. A target before the start or at or past the end of the
// file is refused with kOsFileInvalid, and then the pointer stays where it was.
std::uint32_t OsFileSeek(HANDLE file, std::int64_t distance, int origin);

// Where the file pointer stands (after a write: where it ended), or
// kOsFileInvalid.
std::uint32_t OsFileTell(HANDLE file);

// Locks the whole file for this handle without waiting (the handle must be
// open for writing): true when locked (or when the file system keeps no
// locks at all), false when another handle or program holds a lock on it or
// the handle cannot lock. Closing the handle unlocks.
bool OsFileLock(HANDLE file);
void OsFileUnlock(HANDLE file);

// Non-zero when the position is at or past the end of the file (also when the
// size cannot be had).
int OsFileAtOrPastEnd(HANDLE file, std::uint32_t position);

// -1 flushed, 0 failed.
std::int16_t OsFileFlush(HANDLE file);

// Cuts the file to length, which must lie below its present size: -1 cut, 0
// refused or failed (the file is then unchanged).
std::int16_t OsFileTruncate(HANDLE file, std::uint32_t length);

// What identifies a file's state on disk: the file itself (volume and index),
// its size and its last write time. Two stamps of one file differ when the
// file was written, cut, touched or replaced in between.
struct OsFileStamp {
  std::uint32_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::uint64_t writeTime = 0;

  bool operator==(const OsFileStamp&) const = default;
};

// True and the stamp of the open file, or false when it cannot be had.
bool OsFileGetStamp(HANDLE file, OsFileStamp* stamp);

// True when the open file is the user's and group and others have no access
// to it (told from the handle, so a name swapped after the open is no matter).
bool OsFileIsPrivate(HANDLE file);

// The platform's result of closing the handle.
BOOL OsFileClose(HANDLE file);

// Holds a handle of the layer (or INVALID_HANDLE_VALUE) and closes it when
// it goes.
class OsFileHolder {
 public:
  explicit OsFileHolder(HANDLE file = INVALID_HANDLE_VALUE) : file_(file) {}
  ~OsFileHolder() { Close(); }
  OsFileHolder(const OsFileHolder&) = delete;
  OsFileHolder& operator=(const OsFileHolder&) = delete;

  bool Ok() const { return file_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return file_; }
  void Close() {
    if (Ok()) OsFileClose(file_);
    file_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE file_;
};

// Opens the file and maps all of it: the file handle goes to *file and, when a
// mapping argument is given, the mapping handle to *mapping; answers the view
// base. Without a mapping argument only the file is opened and null answered.
// On failure nothing stays open: both outputs hold INVALID_HANDLE_VALUE / null
// and null is answered. An empty file cannot be mapped.
const void* OsFileMapOpen(const char16_t* name, int flags, HANDLE* file, HANDLE* mapping);

// Unmaps the view and closes the mapping and the file; null or invalid
// arguments are skipped. TRUE when every step that ran succeeded.
BOOL OsFileMapClose(const void* view, HANDLE file, HANDLE mapping);

// Non-zero when count bytes of the view (0: all of it) were written back.
int OsFileMapFlush(const void* view, std::uint32_t count);

// Free bytes available to the caller on the disk holding the path, or -1.
std::int64_t OsDiskFreeSpace(const char16_t* path);

// Removes a file: true when it is gone.
bool OsFileDelete(const char16_t* name);
// Gives a file a new name in one step; false (and nothing changes) when the
// new name is taken.
bool OsFileRename(const char16_t* from, const char16_t* to);

// Makes the folder and any missing folder above it, each reachable by the
// user alone: true when the folder is there.
bool OsFolderMake(const char16_t* path);
// How a folder stands as a place for files no other user may read or write.
enum class OsFolderPrivacy : std::int16_t {
  kMissing,     // nothing has the name
  kPrivate,     // a folder, not a link to one, of the user's, closed to group and others
  kNotPrivate,  // anything else: a link, another user's folder, one open to others, a file
};
// Tells it without following a link at the name; nothing is made.
OsFolderPrivacy OsFolderCheckPrivate(const char16_t* path);
// Puts the folder's entries (files made, renamed or removed in it) on the
// disk: true when done.
bool OsFolderSync(const char16_t* path);
// Calls visit with the name (not the path) of each file in the folder whose
// name ends with the suffix, until visit answers false. False when the
// folder cannot be read (a missing folder holds nothing: true).
bool OsFolderList(const char16_t* folder, const char16_t* suffix,
                  bool (*visit)(const char16_t* name, void* context), void* context);
// The folder where the program keeps the user's settings, without a trailing
// separator, into the buffer: its length, or 0 when there is none or it does
// not fit.
std::int32_t OsSettingsFolder(char16_t* buffer, std::int32_t capacity);

// Calls of the layer that write or sync, counted since the program started
// (for tests and measurements).
struct OsFileCounts {
  std::uint64_t writes = 0;       // OsFileWrite, OsFileWriteAt
  std::uint64_t flushes = 0;      // OsFileFlush
  std::uint64_t folderSyncs = 0;  // OsFolderSync
};
OsFileCounts OsFileCounted();
