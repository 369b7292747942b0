// Files and file mappings in the shape of the handheld system's API, over POSIX
// files. Paths are UTF-16; '/' separates, '\' is a character of a name
// (platform/win_path.h). Share modes are accepted
// and not enforced. Positions and sizes follow the 32-bit API with an optional
// high part; GetFileSize never answers a silently shortened size.
#pragma once

#include <cstddef>

#include "platform/win_handle.h"
#include "platform/win_types.h"

using SIZE_T = std::size_t;
using PLONG = LONG*;
using LPDWORD = DWORD*;
using PULARGE_INTEGER = ULARGE_INTEGER*;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Asynchronous I/O is not supported. WriteFile takes one only for its
// position: a write at Offset/OffsetHigh on a handle opened with
// GENERIC_WRITE (the other members are ignored); ReadFile refuses a non-null
// pointer.
struct OVERLAPPED {
  std::uintptr_t Internal;
  std::uintptr_t InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

// Access rights. FILE_APPEND_DATA without GENERIC_WRITE: every write goes to
// the end of the file as it is at that moment (never over bytes another
// program appended meanwhile, never past a cut with a gap); the file can
// still be cut back with SetEndOfFile.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_APPEND_DATA = 0x0004u;

// Share modes.
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;

// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
// With OPEN_EXISTING and no access rights: opens a folder too, whose handle
// serves FlushFileBuffers (the folder's entries go to the disk),
// GetFileInformationByHandle (FILE_ATTRIBUTE_DIRECTORY) and CloseHandle.
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;
// A symbolic link at the name is not followed: the open fails (where the
// handheld system would open the link itself).
constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000u;
// Not of the handheld system: a file the call creates can be read and
// written by the user alone, whatever the process's file mode mask.
constexpr DWORD FILE_FLAG_OWNER_ONLY = 0x00400000u;

// Move methods of SetFilePointer.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// Page protections of CreateFileMappingW.
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;

// View access of MapViewOfFile.
constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001Fu;

// Error codes of the file functions beyond the common ones.
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_FILE_INVALID = 1006;
constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

// Opens or creates a regular file. Directories, devices and pipes are refused
// (ERROR_ACCESS_DENIED). OPEN_ALWAYS and CREATE_ALWAYS set ERROR_ALREADY_EXISTS
// when the file was there. CREATE_NEW fails with ERROR_FILE_EXISTS when
// anything has the name, a symbolic link included: it never follows a link.
// Answers INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// Reads up to toRead bytes at the file pointer; at the end of the file it
// succeeds with 0 bytes read.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);

// Writes at the file pointer (at the end for a handle opened with
// FILE_APPEND_DATA alone); a failure after part of the data went out answers
// FALSE with the part's length in *written. A write past the process's file
// size limit fails with ERROR_FILE_TOO_LARGE: the signal that would end the
// process there is ignored, so that the caller can deal with the part.
// On a handle opened with FILE_APPEND_DATA alone the data go out in one
// piece: a write that falls short answers FALSE (ERROR_WRITE_FAULT when the
// system gave no reason) with the part written, and is not carried on, since
// the rest would land after whatever another program appended meanwhile.
// With an OVERLAPPED the data go to its Offset/OffsetHigh and the file
// pointer stays where it was; a handle opened with FILE_APPEND_DATA alone
// refuses that (ERROR_INVALID_PARAMETER), as its writes can only append.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
               LPOVERLAPPED overlapped);

// Moves the file pointer; the pointer may go past the end of the file. Without
// a high part the distance is a signed 32-bit value and the new position must
// fit in 32 bits. Answers the low 32 bits of the new position (and sets the last
// error to ERROR_SUCCESS), or INVALID_SET_FILE_POINTER with the pointer unmoved
// (ERROR_NEGATIVE_SEEK for a position before the start).
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);

// The size of the file: the low 32 bits, the high part in *sizeHigh. Without a
// high part a size that does not fit in 32 bits answers INVALID_FILE_SIZE with
// ERROR_FILE_TOO_LARGE rather than a shortened size.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);

BOOL FlushFileBuffers(HANDLE file);

// Times in 100-nanosecond ticks since 1 January 1601 (UTC).
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x40;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// What a name is, without opening it (so a pipe cannot make the caller
// wait): FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_DEVICE for
// anything else that is no regular file (a pipe, a socket, a device); for a
// regular file FILE_ATTRIBUTE_NORMAL, or FILE_ATTRIBUTE_READONLY when the
// user may not write it (a folder the user may not write has that bit too).
// A symbolic link answers for its target. INVALID_FILE_ATTRIBUTES and the
// last error when the name leads nowhere.
DWORD GetFileAttributesW(LPCWSTR fileName);

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;

// What the file system records about an open file. The volume serial number
// and the file index together name the file itself (another file renamed into
// its place has another index); the creation time is the last status change,
// which the file system does not keep apart. Times keep 100-ns steps.
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);

// Not of the handheld system: TRUE when the open file belongs to the
// program's user and group and others have no access to it.
BOOL IsFileOwnerOnly(HANDLE file);

// Makes the file end at the file pointer (cutting or extending it).
BOOL SetEndOfFile(HANDLE file);

// Locks a byte range of an open file for this handle alone, without waiting:
// FALSE with ERROR_LOCK_VIOLATION when another handle (in this or another
// program) holds a lock over any of it. A range of 0xFFFFFFFF:0xFFFFFFFF
// bytes from 0 is the whole file, however it grows. The lock is advisory:
// it keeps out programs that lock the file themselves (through fcntl locks
// here). The handle must be open for writing. Closing it releases the lock.
// A file system that keeps no such locks answers ERROR_NOT_SUPPORTED.
BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh);
BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh);

BOOL DeleteFileW(LPCWSTR fileName);

// Makes a folder, which only the user can reach (the attributes are
// ignored); FALSE with ERROR_ALREADY_EXISTS when something has the name, or
// ERROR_PATH_NOT_FOUND when the folder above it is missing.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);

// Not of the handheld system: TRUE when the path names a folder itself (not
// a symbolic link to one) that belongs to the program's user and that group
// and others cannot enter. FALSE with ERROR_PATH_NOT_FOUND when nothing has
// the name, else with ERROR_ACCESS_DENIED.
BOOL IsPrivateFolderW(LPCWSTR pathName);

// Renames a file within its file system in one step; FALSE with
// ERROR_ALREADY_EXISTS when the new name is taken (it is never replaced).
BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);

// The files and folders of one folder whose names match the last part of
// the pattern ("*" any run of characters, "?" one), "." and ".." left out.
// FindFirstFileW answers INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when
// nothing matches; FindNextFileW answers FALSE with ERROR_NO_MORE_FILES at
// the end.
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  WCHAR cFileName[MAX_PATH];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findFileData);
BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findFileData);
BOOL FindClose(HANDLE findFile);

// The user's temporary directory, with a trailing separator. It is private to
// the user: "lumeno-<uid>" made on first use with access for the user alone,
// under $TMPDIR, else the desktop's runtime folder ($XDG_RUNTIME_DIR), else
// /tmp. When something else stands at that name (another user's folder, one
// open to others, a link), a new private folder beside it serves the process
// instead. Answers the length without the terminator, or, when the buffer is
// too small, the units needed with the terminator (and writes nothing); 0
// (ERROR_ACCESS_DENIED) when no private folder can be made.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);

// The working directory, without a trailing separator (but "/" for the
// root). Answers the length without the terminator, or, when the buffer is
// too small, the units needed with the terminator (and writes nothing); 0 on
// failure.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);

// Free and total bytes of the file system holding the path (a null path: the
// current directory). Any result pointer may be null.
BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes,
                         PULARGE_INTEGER totalNumberOfFreeBytes);

// Opens a file for mapping; the same arguments and results as CreateFileW.
HANDLE CreateFileForMappingW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                             LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                             DWORD flagsAndAttributes, HANDLE templateFile);

// A mapping of an open file. A maximum size of 0 maps the whole file, which must
// not be empty (ERROR_FILE_INVALID). Named and file-less mappings are not
// supported. Answers null on failure. The mapping stays usable after its file
// handle is closed.
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name);

// Maps a view of a mapping; the offset must be a multiple of 64 KB, and 0 bytes
// maps to the end of the mapping. Answers null on failure. A view stays valid
// after the mapping handle is closed, until UnmapViewOfFile.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow,
                     SIZE_T bytesToMap);

// Unmaps a view by the base address MapViewOfFile answered.
BOOL UnmapViewOfFile(LPCVOID baseAddress);

// Writes changed pages of a view back; 0 bytes means to the end of the view.
BOOL FlushViewOfFile(LPCVOID baseAddress, SIZE_T bytesToFlush);
