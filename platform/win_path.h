// Text and path conversion at the edge of the platform layer: the program's
// text is UTF-16, the native file system names are UTF-8.
#pragma once

#include "platform/win_types.h"

// UTF-16 (zero-terminated) to UTF-8 in a malloc'd buffer the caller frees.
// Null when the text holds a lone surrogate (last error ERROR_INVALID_NAME) or
// memory is short (ERROR_NOT_ENOUGH_MEMORY).
char* WinUtf16ToUtf8(LPCWSTR text);

// UTF-8 (zero-terminated) to UTF-16 in a malloc'd buffer the caller frees.
// Malformed sequences become U+FFFD. Null only when memory is short.
char16_t* WinUtf8ToUtf16(const char* text);

// A program path in native form: UTF-8, with '\' taken as a separator like '/'.
// Null as for WinUtf16ToUtf8; an empty path answers null with
// ERROR_PATH_NOT_FOUND and a null path with ERROR_INVALID_PARAMETER.
char* WinPathToNative(LPCWSTR path);
