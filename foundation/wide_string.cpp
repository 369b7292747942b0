/*
 * Handles zero-terminated UTF-16 text: copying, comparing, searching, conversion to and from 8-bit
 * text, and numbers. WStrToDouble measures the number in UTF-16, narrows it into a char buffer and
 * lets std::from_chars compute the value; FormatInt and FormatDouble go the other way through
 * std::to_chars and CopyOut. Integer parsing, case mapping and code page lookups are handed to the
 * platform layer. No state is kept between calls.
 */
#include "foundation/wide_string.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/win_crt.h"

int WStrLen(const char16_t* s) {
  if (s == nullptr) return 0;
  int n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// With n = 5, "abc" is written as a, b, c, 0, 0; with n = 2 only a, b are written and the result
// has no terminator.
char16_t* WStrCopy(char16_t* dst, const char16_t* src, int n) {
  if (src == nullptr) src = u"";
  if (n < 0) {
    int i = 0;
    // The test comes after the copy, so the terminator is copied too.
    do {
      dst[i] = src[i];
    } while (src[i++] != 0);
    return dst;
  }
  int i = 0;
  for (; i < n && src[i] != 0; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}

int WStrCompare(const char16_t* a, const char16_t* b, int n) {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  for (int i = 0; n < 0 || i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    // Both texts end here, and reading on would pass their terminators. A shorter text has already
    // differed: "ab" against "abc" compares 0 with 'c' and gives -1.
    if (a[i] == 0) break;
  }
  return 0;
}

char16_t WCharToLower(char16_t c) { return towlower(c); }

char16_t WCharToUpper(char16_t c) { return towupper(c); }

namespace {

bool IsSpace(char16_t c) { return c == ' ' || (c >= 9 && c <= 13); }

int DigitValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Larger than any radix, so loops that test DigitValue against a radix also stop at the
  // terminator.
  return 99;
}

char16_t LowerAscii(char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c; }

// Length of a case-insensitive ASCII word at s, or 0 when it is not there.
int MatchWord(const char16_t* s, const char* word) {
  int i = 0;
  for (; word[i] != 0; ++i) {
    // The terminator of s never matches a letter of the word, so a short text is not read past its
    // end.
    if (LowerAscii(s[i]) != char16_t(word[i])) return 0;
  }
  return i;
}

}  // namespace

std::int32_t WStrToLong(const char16_t* s, int base, const char16_t** end) {
  char16_t* stop = nullptr;
  const std::int32_t value = wcstol(s, &stop, base);
  if (end != nullptr) *end = stop;
  return value;
}

double WStrToDouble(const char16_t* s, const char16_t** end) {
  // Set first, so that the early returns for unusable input report that nothing was read.
  if (end != nullptr) *end = s;
  if (s == nullptr) return 0.0;
  const char16_t* p = s;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const double sign = negative ? -1.0 : 1.0;

  if (int n = MatchWord(p, "inf")) {
    p += n;
    // "infinity" is consumed whole, while "infin" ends after "inf".
    if (int m = MatchWord(p, "inity")) p += m;
    if (end != nullptr) *end = p;
    return sign * HUGE_VAL;
  }
  if (int n = MatchWord(p, "nan")) {
    p += n;
    if (*p == '(') {
      const char16_t* q = p + 1;
      while (DigitValue(*q) < 36 || *q == '_') ++q;
      // Without the closing parenthesis only "nan" is consumed, and end points at the '('.
      if (*q == ')') p = q + 1;
    }
    if (end != nullptr) *end = p;
    // copysign is used because multiplying a NaN by -1.0 does not dependably set its sign.
    return std::copysign(std::nan(""), sign);
  }

  bool hex = false;
  // The prefix counts only when a hexadecimal digit follows, if need be after a point. "0xg" is
  // therefore read as decimal 0, with end at the 'x'. The prefix is skipped because from_chars
  // does not accept it.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      (DigitValue(p[2]) < 16 || (p[2] == '.' && DigitValue(p[3]) < 16))) {
    hex = true;
    p += 2;
  }
  const int radix = hex ? 16 : 10;
  // Measure the number: digits, point, digits, exponent.
  const char16_t* start = p;
  const char16_t* q = p;
  int digitCount = 0;
  int leadingDigits = 0;  // significant digits before the point
  int fractionZeros = 0;  // zeros right after the point before any digit
  bool seenNonZero = false;
  while (DigitValue(*q) < radix) {
    if (*q != '0') seenNonZero = true;
    // Leading zeros do not count: "007.5" gives 1 here, and "0.005" gives 0 with two fraction
    // zeros.
    if (seenNonZero) ++leadingDigits;
    ++q;
    ++digitCount;
  }
  if (*q == '.') {
    ++q;
    while (DigitValue(*q) < radix) {
      if (*q != '0')
        seenNonZero = true;
      else if (!seenNonZero)
        ++fractionZeros;
      ++q;
      ++digitCount;
    }
  }
  if (digitCount == 0) {
    if (hex) {  // "0x" without digits reads as the 0
      if (end != nullptr) *end = start - 1;
      return sign * 0.0;
    }
    return 0.0;
  }
  long exponent = 0;
  const char16_t expChar = hex ? 'p' : 'e';
  if (LowerAscii(*q) == expChar) {
    const char16_t* e = q + 1;
    bool expNegative = false;
    if (*e == '+' || *e == '-') expNegative = *e++ == '-';
    // An exponent needs at least one digit; otherwise q stays at the letter, and "1e+" reads as 1
    // with end at the 'e'.
    if (*e >= '0' && *e <= '9') {
      for (; *e >= '0' && *e <= '9'; ++e) {
        // Further digits are skipped but still consumed, so the exponent stays at or below
        // 999999999 and fits a 32-bit long.
        if (exponent < 100000000) exponent = exponent * 10 + (*e - '0');
      }
      if (expNegative) exponent = -exponent;
      q = e;
    }
  }
  const std::size_t length = std::size_t(q - start);
  char local[256] = {};
  char* buffer = local;
  if (length + 1 > sizeof(local)) {
    buffer = static_cast<char*>(std::malloc(length + 1));
    if (buffer == nullptr) return 0.0;
  }
  // Narrowing loses nothing, since the scan let through only ASCII digits, letters, signs and the
  // point.
  for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(start[i]);
  double value = 0.0;
// GCC 12 sees through from_chars and warns about its own buffers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
  auto result = std::from_chars(buffer, buffer + length, value,
                                hex ? std::chars_format::hex : std::chars_format::general);
#pragma GCC diagnostic pop
  if (buffer != local) std::free(buffer);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: decide by the decimal magnitude.
    long magnitude =
        (leadingDigits > 0 ? leadingDigits : -fractionZeros) * (hex ? 4 : 1) + exponent;
    // "1e400" has magnitude 1 + 400 = 401 and overflows; "0.001e-400" has -2 - 400 = -402 and
    // becomes zero. A hexadecimal digit counts as 4 because its exponent is a power of two.
    value = magnitude > 0 ? HUGE_VAL : 0.0;
  } else if (result.ec != std::errc()) {
    return 0.0;
  }
  if (end != nullptr) *end = q;
  return sign * value;
}

char16_t* WStrDup(const char16_t* s) {
  if (s == nullptr) s = u"";
  const std::size_t bytes = (std::size_t(WStrLen(s)) + 1) * sizeof(char16_t);
  auto* copy = static_cast<char16_t*>(std::malloc(bytes));
  if (copy != nullptr) std::memcpy(copy, s, bytes);
  return copy;
}

char16_t* WStrClone(const char16_t* s) { return WStrDup(s); }

const char16_t* WStrChr(const char16_t* s, char16_t c) {
  if (s == nullptr) return nullptr;
  for (;; ++s) {
    // Tested before the terminator, so that searching for 0 finds the terminator itself.
    if (*s == c) return s;
    if (*s == 0) return nullptr;
  }
}

char16_t* WStrChr(char16_t* s, char16_t c) {
  // The cast selects the const overload; without it this function would call itself forever.
  return const_cast<char16_t*>(WStrChr(static_cast<const char16_t*>(s), c));
}

char16_t CharFromWindows1252(unsigned char byte) { return CharFromCodePage1252(byte); }

int CharToWindows1252(char16_t unit) { return CharToCodePage1252(unit); }

char16_t* WStrFromNarrow(const char* s) {
  if (s == nullptr) s = "";
  const std::size_t n = std::strlen(s);
  auto* out = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
  if (out == nullptr) return nullptr;
  for (std::size_t i = 0; i < n; ++i)
    out[i] = CharFromWindows1252(static_cast<unsigned char>(s[i]));
  out[n] = 0;
  return out;
}

char* WStrToNarrow(const char16_t* s) {
  if (s == nullptr) s = u"";
  const std::size_t n = std::size_t(WStrLen(s));
  // Each unit yields at most one byte, so n + 1 bytes are enough. Replaced surrogate pairs leave
  // some unused.
  auto* out = static_cast<char*>(std::malloc(n + 1));
  if (out == nullptr) return nullptr;
  std::size_t j = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    int byte = CharToWindows1252(c);
    if (byte < 0) {
      byte = '?';
      // One character, one question mark: skip the low half of a pair.
      if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
    }
    out[j++] = static_cast<char>(byte);
  }
  out[j] = 0;
  return out;
}

char* WStrLowBytes(const char16_t* s, int n) {
  if (n < 0) return nullptr;
  // One byte is requested for n = 0, because malloc(0) may answer null, which would look like a
  // failure. The result has no terminator.
  auto* out = static_cast<char*>(std::malloc(n == 0 ? 1 : std::size_t(n)));
  if (out == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) out[i] = static_cast<char>(s[i] & 0xFF);
  return out;
}

char16_t* WStrFromBytes(const unsigned char* bytes, int n) {
  if (n < 0) return nullptr;
  auto* out = static_cast<char16_t*>(std::malloc((std::size_t(n) + 1) * sizeof(char16_t)));
  if (out == nullptr) return nullptr;
  // Bytes are widened without the code page: 0x80 stays U+0080, where WStrFromNarrow gives the
  // euro sign. Zero bytes are kept, so the text may hold zeros before its terminator.
  for (int i = 0; i < n; ++i) out[i] = bytes[i];
  out[n] = 0;
  return out;
}

namespace {
// Cuts silently: "12345" into 4 units becomes "123" and answers 3. The length is passed because
// to_chars writes no terminator.
int CopyOut(const char* text, std::size_t length, char16_t* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::size_t n = length < std::size_t(size - 1) ? length : std::size_t(size - 1);
  for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(text[i]);
  buffer[n] = 0;
  return static_cast<int>(n);
}
}  // namespace

int FormatInt(std::int32_t value, char16_t* buffer, int size) {
  // The longest value, -2147483648, takes 11 characters, so to_chars cannot fail here.
  char text[16];
  auto result = std::to_chars(text, text + sizeof(text), value);
  return CopyOut(text, std::size_t(result.ptr - text), buffer, size);
}

int FormatDouble(double value, char16_t* buffer, int size) {
  // A double in fixed notation needs at most 309 integer digits, a sign, the
  // point and six decimals.
  char text[330];
  auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return CopyOut("", 0, buffer, size);
  return CopyOut(text, std::size_t(result.ptr - text), buffer, size);
}

// Higher bits are ignored: 0x1A3 gives "a3".
void FormatHexByte(int byte, char16_t* buffer) {
  static constexpr char kDigits[] = "0123456789abcdef";
  buffer[0] = char16_t(kDigits[(byte >> 4) & 0xF]);
  buffer[1] = char16_t(kDigits[byte & 0xF]);
  buffer[2] = 0;
}

void SortArray(void* items, std::size_t count, std::size_t size,
               int (*compare)(const void*, const void*)) {
  if (items == nullptr || count < 2) return;
  // qsort promises no order among items that compare equal.
  std::qsort(items, count, size, compare);
}
