// Integer text in the shape of the C run-time's wide functions: parsing with
// wcstol and friends, writing with _itow and friends.
#include <cstdint>

#include "platform/win_crt.h"

namespace {

bool IsParseSpace(char16_t c) { return c == ' ' || (c >= 9 && c <= 13); }

// A character that is no digit gives 99, above the largest base of 36, so the one test "digit <
// base" ends a number at foreign characters, at the closing zero and at digits too big for the
// base, such as '9' in octal.
int DigitValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

struct Parsed {
  std::uint64_t magnitude = 0;  // saturates at kSaturated
  bool negative = false;
  bool overflow = false;  // more than 32 bits of magnitude
  const char16_t* end = nullptr;
};

// Digits stop adding up once this is reached. The last step then starts below 2^40 and ends below
// 2^46 even in base 36, so 64 bits cannot overflow, while the result still shows as more than 32
// bits.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

// The common part of wcstol and wcstoul: white space, sign, prefix, digits.
Parsed ParseInteger(const char16_t* s, int base) {
  Parsed result;
  // Stays at the very start when no digits follow, so " -x" reports an end before the space, not
  // after the sign.
  result.end = s;
  if (s == nullptr || base < 0 || base == 1 || base > 36) return result;
  const char16_t* p = s;
  while (IsParseSpace(*p)) ++p;
  if (*p == '+' || *p == '-') result.negative = *p++ == '-';
  // The prefix counts only with a hex digit behind it: "0x1F" gives 31, but "0xg" gives 0 and ends
  // at the 'x'. Testing left to right keeps the reads from passing the terminator.
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    // The leading zero is left in place as a digit, so a plain "0" still counts as a number.
    base = p[0] == '0' ? 8 : 10;
  }
  const char16_t* digits = p;
  for (; DigitValue(*p) < base; ++p) {
    // Digits beyond the saturation point are still stepped over, so the end pointer lands behind
    // the whole run.
    if (result.magnitude < kSaturated) result.magnitude = result.magnitude * base + DigitValue(*p);
  }
  if (p == digits) {
    result.magnitude = 0;
    result.negative = false;
    return result;
  }
  result.overflow = result.magnitude > 0xFFFFFFFFull;
  result.end = p;
  return result;
}

template <typename Char>
void SetEnd(Char** end, const char16_t* at) {
  if (end != nullptr) *end = const_cast<char16_t*>(at);
}

// Digits of a magnitude in a base, most significant first, after an optional '-'.
char16_t* WriteNumber(std::uint64_t magnitude, bool negative, char16_t* buffer, int radix) {
  if (buffer == nullptr) return buffer;
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  // Room for 64 binary digits, the longest case.
  char16_t digits[65];
  int n = 0;
  // The body runs once even for zero, which gives "0" rather than an empty text.
  do {
    const int d = static_cast<int>(magnitude % radix);
    digits[n++] = static_cast<char16_t>(d < 10 ? '0' + d : 'a' + d - 10);
    magnitude /= radix;
  } while (magnitude != 0);
  char16_t* out = buffer;
  if (negative) *out++ = '-';
  while (n > 0) *out++ = digits[--n];
  *out = 0;
  return buffer;
}

char16_t* WriteSigned(std::int64_t value, std::uint64_t asUnsigned, char16_t* buffer, int radix) {
  // Only decimal shows a minus sign; other radices show the bit pattern, so -1 as an int in base
  // 16 is "ffffffff". Negating in unsigned arithmetic also handles the lowest 64-bit value, which
  // has no positive counterpart.
  if (radix == 10 && value < 0)
    return WriteNumber(std::uint64_t{0} - static_cast<std::uint64_t>(value), true, buffer, radix);
  return WriteNumber(asUnsigned, false, buffer, radix);
}

}  // namespace

LONG wcstol(const char16_t* s, char16_t** end, int base) {
  const Parsed p = ParseInteger(s, base);
  SetEnd(end, p.end);
  if (p.negative) {
    // The negative side reaches one further than the positive: "-2147483648" passes this test and
    // is negated in 64 bits below, where it fits.
    if (p.overflow || p.magnitude > 0x80000000ull) return INT32_MIN;
    return static_cast<LONG>(-static_cast<std::int64_t>(p.magnitude));
  }
  if (p.overflow || p.magnitude > 0x7FFFFFFFull) return INT32_MAX;
  return static_cast<LONG>(p.magnitude);
}

ULONG wcstoul(const char16_t* s, char16_t** end, int base) {
  const Parsed p = ParseInteger(s, base);
  SetEnd(end, p.end);
  // Too large a magnitude gives the maximum whatever the sign.
  if (p.overflow) return 0xFFFFFFFFu;
  const auto value = static_cast<ULONG>(p.magnitude);
  // A minus wraps modulo 2^32, so "-1" gives 0xFFFFFFFF.
  return p.negative ? static_cast<ULONG>(0u - value) : value;
}

int _wtoi(const char16_t* s) { return static_cast<int>(wcstol(s, nullptr, 10)); }

LONG _wtol(const char16_t* s) { return wcstol(s, nullptr, 10); }

char16_t* _itow(int value, char16_t* buffer, int radix) {
  // The 32-bit cast comes before the widening to 64 bits; a direct widening would extend the sign
  // and print -1 in hex with sixteen digits instead of eight.
  return WriteSigned(value, static_cast<std::uint32_t>(value), buffer, radix);
}

char16_t* _ltow(LONG value, char16_t* buffer, int radix) {
  return WriteSigned(value, static_cast<std::uint32_t>(value), buffer, radix);
}

char16_t* _ultow(ULONG value, char16_t* buffer, int radix) {
  return WriteNumber(value, false, buffer, radix);
}

char16_t* _i64tow(LONGLONG value, char16_t* buffer, int radix) {
  return WriteSigned(value, static_cast<std::uint64_t>(value), buffer, radix);
}

char16_t* _ui64tow(ULONGLONG value, char16_t* buffer, int radix) {
  return WriteNumber(value, false, buffer, radix);
}
