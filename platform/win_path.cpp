/*
 * Converts between UTF-8 and UTF-16 in two ways. The text conversions turn malformed input into
 * U+FFFD and report it, while the path conversions carry undecodable bytes as lone low surrogates,
 * so that a native name survives the trip to UTF-16 and back. Both are loops over NextUtf8 or
 * NextUtf16, which decode one code point and move the index, and the Append functions, which
 * encode it. The Win functions at the end check their argument, set the last error and answer
 * malloc'd copies.
 */
#include "platform/win_path.h"

#include <cstdlib>
#include <cstring>

#include "platform/win_crt.h"
#include "platform/win_file.h"

namespace utf {

namespace {

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

}  // namespace

void AppendUtf8(std::string* out, char32_t cp) {
  // Surrogates have no UTF-8 form, so they are replaced before a length is chosen. As an example
  // of the three-byte case, U+20AC becomes E2 82 AC.
  if (IsSurrogate(cp) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Code points above U+FFFF become a pair: U+1F600 less 0x10000 is 0xF600, which gives D83D DE00. A
// surrogate value passes through unchanged.
void AppendUtf16(std::u16string* out, char32_t cp) {
  if (cp >= 0x10000 && cp <= 0x10FFFF) {
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp));
  }
}

// Needs *i below text.size(), since the lead byte is read unchecked. The index moves on by at
// least one byte even on failure, so the calling loops end.
bool NextUtf8(std::string_view text, std::size_t* i, char32_t* cp) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char c = byte((*i)++);
  int more = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (c < 0x80) {
    *cp = c;
    return true;
  } else if ((c & 0xE0) == 0xC0) {
    value = c & 0x1F, more = 1, minimum = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    value = c & 0x0F, more = 2, minimum = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    value = c & 0x07, more = 3, minimum = 0x10000;
  } else {
    *cp = 0xFFFD;
    return false;
  }
  // A sequence cut short or spoilt is one U+FFFD up to the byte that spoils it.
  for (int k = 0; k < more; ++k) {
    // The spoiling byte is not consumed; the next call reads it as a lead byte.
    if (*i >= text.size() || (byte(*i) & 0xC0) != 0x80) {
      *cp = 0xFFFD;
      return false;
    }
    value = (value << 6) | (byte((*i)++) & 0x3F);
  }
  // The minimum refuses overlong forms: C0 AF decodes to 0x2F, below 0x80.
  const bool ok = value >= minimum && value <= 0x10FFFF && !IsSurrogate(value);
  *cp = ok ? value : 0xFFFD;
  return ok;
}

// Also needs *i below text.size(). An unpaired surrogate is handed back as it is with false, not
// as U+FFFD, so callers can tell which unit it was.
bool NextUtf16(std::u16string_view text, std::size_t* i, char32_t* cp) {
  const char16_t u = text[*i];
  if (u >= 0xD800 && u <= 0xDBFF && *i + 1 < text.size() && text[*i + 1] >= 0xDC00 &&
      text[*i + 1] <= 0xDFFF) {
    *cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[*i + 1] - 0xDC00);
    *i += 2;
    return true;
  }
  *cp = u;
  *i += 1;
  return !IsSurrogate(u);
}

bool Utf16ToUtf8(std::u16string_view text, std::string* out) {
  bool whole = true;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    // The call stands left of && so that it still runs, and moves i, after whole has turned false;
    // the other way round the loop would never end.
    whole = NextUtf16(text, &i, &cp) && whole;
    AppendUtf8(out, cp);  // a lone surrogate comes out as U+FFFD
  }
  return whole;
}

bool Utf8ToUtf16(std::string_view text, std::u16string* out) {
  bool whole = true;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    whole = NextUtf8(text, &i, &cp) && whole;
    AppendUtf16(out, cp);
  }
  return whole;
}

void PathFromNative(std::string_view bytes, std::u16string* out) {
  for (std::size_t i = 0; i < bytes.size();) {
    // Decoding moves a copy of the index, because a failed NextUtf8 may have passed several bytes.
    // E2 82 41 thus becomes DCE2, DC82 and then 'A'. ASCII always decodes, so carried bytes are
    // 0x80 or above.
    std::size_t next = i;
    char32_t cp = 0;
    if (NextUtf8(bytes, &next, &cp)) {
      AppendUtf16(out, cp);
      i = next;
    } else {
      // Only this byte is carried: the next one may start a valid sequence.
      out->push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i])));
      ++i;
    }
  }
}

bool NativeFromPath(std::u16string_view path, std::string* out) {
  for (std::size_t i = 0; i < path.size();) {
    // Kept because NextUtf16 moves i past the unit before the carried range is tested.
    const char16_t unit = path[i];
    char32_t cp = 0;
    if (NextUtf16(path, &i, &cp)) {
      AppendUtf8(out, cp);
    } else if (unit >= kFirstCarriedByte && unit <= kLastCarriedByte) {
      out->push_back(static_cast<char>(unit - 0xDC00));
    } else {
      // What was converted so far stays in *out.
      return false;
    }
  }
  return true;
}

// A carried byte is shown as its code page 1252 character: 0xDCE9 is looked up as 0xE9. Other
// units come back unchanged.
char16_t DisplayUnit(char16_t unit) {
  if (unit < kFirstCarriedByte || unit > kLastCarriedByte) return unit;
  return CharFromCodePage1252(static_cast<unsigned char>(unit - 0xDC00));
}

std::string DisplayUtf8(std::u16string_view text) {
  std::u16string shown(text);
  for (std::size_t i = 0; i < shown.size();) {
    std::size_t next = i;
    char32_t cp = 0;
    // One unit replaces one unit, so the indexes stay valid. Valid pairs are stepped over whole,
    // and lone surrogates outside the carried range are left for Utf16ToUtf8 to replace.
    if (!NextUtf16(shown, &next, &cp)) shown[i] = DisplayUnit(shown[i]);
    i = next;
  }
  std::string out;
  Utf16ToUtf8(shown, &out);
  return out;
}

}  // namespace utf

namespace {

char* MallocCopy(const std::string& text) {
  // The extra byte holds the terminator, so empty text still gives an allocation and null means
  // only failure.
  char* result = static_cast<char*>(std::malloc(text.size() + 1));
  if (result == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(result, text.data(), text.size());
  result[text.size()] = 0;
  return result;
}

char16_t* MallocCopy(const std::u16string& text) {
  auto* result = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
  if (result == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(result, text.data(), text.size() * sizeof(char16_t));
  result[text.size()] = 0;
  return result;
}

}  // namespace

char* WinUtf16ToUtf8(LPCWSTR text) {
  if (text == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string converted;
  // Strict, unlike WinUtf8ToUtf16: one unpaired surrogate, a carried path byte included, refuses
  // the whole text.
  if (!utf::Utf16ToUtf8(text, &converted)) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  return MallocCopy(converted);
}

char16_t* WinUtf8ToUtf16(const char* text) {
  if (text == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string converted;
  // The result is ignored on purpose: malformed bytes stay in the answer as U+FFFD.
  utf::Utf8ToUtf16(text, &converted);
  return MallocCopy(converted);
}

char* WinPathToNative(LPCWSTR path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An empty path would convert without complaint, so it is refused here with an error of its own.
  if (path[0] == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  std::string native;
  if (!utf::NativeFromPath(path, &native)) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  return MallocCopy(native);
}

char16_t* WinPathFromNative(const char* path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string converted;
  // Nothing to check, as undecodable bytes are carried; past the null test only the allocation can
  // fail.
  utf::PathFromNative(path, &converted);
  return MallocCopy(converted);
}
