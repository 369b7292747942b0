#include "platform/win_path.h"

#include <cstdlib>
#include <cstring>

#include "platform/win_file.h"

namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes one code point at text[i]; answers false for a lone surrogate.
bool NextCodePoint(LPCWSTR text, size_t* i, char32_t* cp) {
  char16_t u = text[*i];
  if (IsHighSurrogate(u)) {
    char16_t v = text[*i + 1];
    if (!IsLowSurrogate(v)) return false;
    *cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (v - 0xDC00);
    *i += 2;
    return true;
  }
  if (IsLowSurrogate(u)) return false;
  *cp = u;
  *i += 1;
  return true;
}

size_t Utf8Length(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

char* PutUtf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

char* ToUtf8(LPCWSTR text, bool pathSeparators) {
  size_t bytes = 0;
  for (size_t i = 0; text[i] != 0;) {
    char32_t cp;
    if (!NextCodePoint(text, &i, &cp)) {
      SetLastError(ERROR_INVALID_NAME);
      return nullptr;
    }
    bytes += Utf8Length(cp);
  }
  char* result = static_cast<char*>(std::malloc(bytes + 1));
  if (result == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  char* out = result;
  for (size_t i = 0; text[i] != 0;) {
    char32_t cp = 0;
    NextCodePoint(text, &i, &cp);  // cannot fail: the first pass checked every unit
    if (pathSeparators && cp == u'\\') cp = u'/';
    out = PutUtf8(out, cp);
  }
  *out = 0;
  return result;
}

// Decodes one UTF-8 sequence at s; answers the code point (U+FFFD for a
// malformed one) and advances s past what it consumed.
char32_t NextUtf8(const unsigned char** s) {
  const unsigned char* p = *s;
  unsigned char c = *p++;
  char32_t cp;
  int more;
  char32_t minimum;
  if (c < 0x80) {
    *s = p;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F, more = 1, minimum = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F, more = 2, minimum = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07, more = 3, minimum = 0x10000;
  } else {
    *s = p;
    return 0xFFFD;
  }
  for (int k = 0; k < more; ++k) {
    if ((*p & 0xC0) != 0x80) {  // also stops at the terminating zero
      *s = p;
      return 0xFFFD;
    }
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  *s = p;
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

}  // namespace

char* WinUtf16ToUtf8(LPCWSTR text) {
  if (text == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return ToUtf8(text, false);
}

char16_t* WinUtf8ToUtf16(const char* text) {
  if (text == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Every code point takes at most as many UTF-16 units as it has UTF-8 bytes.
  size_t bytes = std::strlen(text);
  char16_t* result = static_cast<char16_t*>(std::malloc((bytes + 1) * sizeof(char16_t)));
  if (result == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  char16_t* out = result;
  while (*s != 0) {
    char32_t cp = NextUtf8(&s);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(cp);
    }
  }
  *out = 0;
  return result;
}

char* WinPathToNative(LPCWSTR path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (path[0] == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  return ToUtf8(path, true);
}
