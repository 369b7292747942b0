// Test helpers: UTF-16 text shown and compared as UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "foundation/string.h"

inline std::string U8(std::u16string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The characters of a String (without the terminator), as UTF-8.
inline std::string U8(const String& s) {
  return U8(std::u16string_view(s.Text(), std::size_t(s.CharCount())));
}

inline std::string U8(const char16_t* s) { return U8(std::u16string_view(s)); }

// Checks the invariant every editing operation keeps: a terminator at length - 1.
inline bool Terminated(const String& s) { return s.Length() >= 1 && s.Text()[s.Length() - 1] == 0; }
