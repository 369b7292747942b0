// Text and path conversion at the edge of the platform layer: the program's
// text is UTF-16, native file names are bytes, UTF-8 as a rule. A name that is
// not UTF-8 (a Latin-1 "caf\xe9.pdf") still comes back exactly: each byte that
// does not decode travels as the lone surrogate U+DC00 + byte, which no valid
// UTF-8 yields, and the user sees it as its Windows-1252 character.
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

// The first and last unit that carries a byte of a name that does not decode.
constexpr char16_t kFirstCarriedByte = 0xDC80;
constexpr char16_t kLastCarriedByte = 0xDCFF;

// A native name's bytes as UTF-16, appended to *out: UTF-8 where it decodes,
// every other byte carried one by one. NativeFromPath gives the bytes back.
void PathFromNative(std::string_view bytes, std::u16string* out);
// A path's bytes, appended to *out: valid UTF-16 as UTF-8, a carried byte as
// itself, '\' kept (it is a character of Linux names). False for any other
// lone surrogate, which names no file.
bool NativeFromPath(std::u16string_view path, std::string* out);

// What a unit shows as: a carried byte as its Windows-1252 character, any
// other unit as itself.
char16_t DisplayUnit(char16_t unit);
// A text (a path or a caption holding one) as the user reads it, in UTF-8.
std::string DisplayUtf8(std::u16string_view text);

}  // namespace utf

// The file system's rule for paths: '/' alone separates the names of a path;
// every other unit, '\' included, belongs to a name. Every part of the
// program that takes a path apart uses these (its Strings through
// foundation/file_path.h), for native paths and UTF-16 ones alike.
namespace path_rule {

template <class Unit>
constexpr bool IsSeparator(Unit c) {
  return c == Unit('/');
}

template <class Unit>
constexpr std::size_t NameStart(std::basic_string_view<Unit> path) {
  const std::size_t slash = path.rfind(Unit('/'));
  return slash == std::basic_string_view<Unit>::npos ? 0 : slash + 1;
}

// The last name: the part after the last separator; the whole path when it
// has none; empty when the path ends in one.
template <class Unit>
constexpr std::basic_string_view<Unit> FileName(std::basic_string_view<Unit> path) {
  return path.substr(NameStart(path));
}

// The folder that holds the last name, without the separators before that
// name: "/" for a name in the root, empty when the path has no separator.
template <class Unit>
constexpr std::basic_string_view<Unit> Folder(std::basic_string_view<Unit> path) {
  std::size_t end = NameStart(path);
  if (end == 0) return {};
  while (end > 1 && IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

// A name below a folder with one separator between them; an empty folder
// gives the name alone.
template <class Unit>
std::basic_string<Unit> Join(std::basic_string_view<Unit> folder,
                             std::basic_string_view<Unit> name) {
  std::basic_string<Unit> out(folder);
  if (!out.empty() && !IsSeparator(out.back())) out.push_back(Unit('/'));
  out.append(name);
  return out;
}

// The same for native paths and UTF-16 texts without naming the unit.
inline std::string_view FileName(std::string_view path) { return FileName<char>(path); }
inline std::u16string_view FileName(std::u16string_view path) { return FileName<char16_t>(path); }
inline std::string_view Folder(std::string_view path) { return Folder<char>(path); }
inline std::u16string_view Folder(std::u16string_view path) { return Folder<char16_t>(path); }
inline std::string Join(std::string_view folder, std::string_view name) {
  return Join<char>(folder, name);
}
inline std::u16string Join(std::u16string_view folder, std::u16string_view name) {
  return Join<char16_t>(folder, name);
}

}  // namespace path_rule

// UTF-16 (zero-terminated) to UTF-8 in a malloc'd buffer the caller frees.
// Null when the text holds a lone surrogate (last error ERROR_INVALID_NAME) or
// memory is short (ERROR_NOT_ENOUGH_MEMORY).
char* WinUtf16ToUtf8(LPCWSTR text);

// UTF-8 (zero-terminated) to UTF-16 in a malloc'd buffer the caller frees.
// Malformed sequences become U+FFFD. Null only when memory is short.
char16_t* WinUtf8ToUtf16(const char* text);

// A program path in native form, in a malloc'd buffer the caller frees (see
// utf::NativeFromPath). Null for a lone surrogate that carries no byte
// (ERROR_INVALID_NAME) or short memory (ERROR_NOT_ENOUGH_MEMORY); an empty
// path answers null with ERROR_PATH_NOT_FOUND and a null path with
// ERROR_INVALID_PARAMETER.
char* WinPathToNative(LPCWSTR path);

// A native path (the working directory, the program, a command line) as
// UTF-16 in a malloc'd buffer the caller frees; every byte sequence comes back
// exactly through WinPathToNative. Null only when memory is short.
char16_t* WinPathFromNative(const char* path);
