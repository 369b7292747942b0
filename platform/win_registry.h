// The registry in the shape of the handheld system's API, for the user's own
// hive (HKEY_CURRENT_USER). The hive lives in one UTF-8 text file per user:
// $LUMENO_REGISTRY when set, else $XDG_CONFIG_HOME/lumeno/registry, else
// ~/.config/lumeno/registry. The file is private (0600, its directory created
// 0700), replaced atomically on every change and read again on every query, so
// a second running copy sees what the first wrote. A damaged file never stops
// the program: lines that cannot be read count as missing, the rest loads; CR
// LF line ends are read as well. A file that is there but cannot be read (no
// permission, no regular file, too large) is never replaced: every call then
// answers why (ERROR_ACCESS_DENIED, ERROR_FILE_INVALID, ERROR_FILE_TOO_LARGE
// or ERROR_READ_FAULT), so the session runs on defaults and writes nothing. A
// symbolic link is written through: its target is replaced, in its own folder.
#pragma once

#include <cstdint>

#include "platform/win_file.h"
#include "platform/win_types.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LPBYTE = BYTE*;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u)))

// Value types. Text types (REG_SZ, REG_EXPAND_SZ) are stored with exactly one
// terminating zero unit, added when the caller's data lacks it.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Dispositions answered by RegCreateKeyExW.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

// Access rights are accepted and not enforced: the hive is the user's own.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Error codes of the registry functions beyond the common ones.
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_CANTWRITE = 1013;

// Opens a key below an open key, creating it (and the keys above it) when
// missing; *disposition tells which. A sub-key starting with '\' fails with
// ERROR_BAD_PATHNAME; names compare ignoring case. Only HKEY_CURRENT_USER and
// keys opened below it are known (others: ERROR_INVALID_HANDLE). Answers an
// error code; ERROR_SUCCESS with *result set.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it is missing.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCloseKey(HKEY key);

// Reads a value (a null or empty name is the key's default value). With data
// null, *dataSize gets the value's size. With a buffer smaller than the value,
// *dataSize gets the size needed and the answer is ERROR_MORE_DATA; a text
// buffer of two bytes or more then holds an empty text rather than a part. A
// text value read whole always ends in its terminator. A missing or unreadable
// value answers ERROR_FILE_NOT_FOUND.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);
// Stores a value and writes the hive file at once. REG_DWORD needs four bytes
// and REG_QWORD eight (else ERROR_INVALID_PARAMETER); a text's odd last byte is
// dropped. A value above 1 MB fails with ERROR_INVALID_PARAMETER. When the file
// cannot be written the value is not stored and the answer says why
// (ERROR_ACCESS_DENIED, ERROR_DISK_FULL or ERROR_CANTWRITE).
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);
// Removes a value; ERROR_FILE_NOT_FOUND when there was none.
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);

// Not of the handheld system: the file that keeps the hive, for a message
// that names it. Copies its path (UTF-16 as utf::PathFromNative gives it)
// with a terminator into the buffer and answers its length in units; when
// `units` is too small, copies nothing and answers the units needed with
// the terminator. 0 when the hive lives in memory only.
DWORD RegGetHiveFileW(DWORD units, LPWSTR buffer);

// The folder of the hive file, without a trailing separator: where the
// program keeps other files of the user's beside the settings. Answers the
// length without the terminator, or, when the buffer is too small, the units
// needed with the terminator (and writes nothing); 0 when the hive lives in
// memory only.
DWORD GetRegistryFolderW(DWORD bufferLength, LPWSTR buffer);
