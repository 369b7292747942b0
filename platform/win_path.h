// Text and path conversion at the edge of the platform layer: the program's
// text is UTF-16, the native file system names are UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// The program's one UTF-8 / UTF-16 conversion; everything else calls these.
namespace utf {

// One code point as UTF-8; a surrogate or a value past U+10FFFF as U+FFFD.
void AppendUtf8(std::string* out, char32_t cp);

// One code point as UTF-16 (a surrogate pair beyond the basic plane).
void AppendUtf16(std::u16string* out, char32_t cp);

// The code point at text[*i], *i moved past it. False for a malformed,
// overlong or surrogate sequence, which answers U+FFFD and moves past the
// bytes that belong to it.
bool NextUtf8(std::string_view text, std::size_t* i, char32_t* cp);

// The code point at text[*i], *i moved past it. False for a lone surrogate,
// which answers itself and moves one unit on.
bool NextUtf16(std::u16string_view text, std::size_t* i, char32_t* cp);

// Whole texts, appended to *out. What cannot be converted (a lone surrogate,
// a malformed sequence) becomes U+FFFD, and the answer is then false.
bool Utf16ToUtf8(std::u16string_view text, std::string* out);
bool Utf8ToUtf16(std::string_view text, std::u16string* out);

}  // namespace utf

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
