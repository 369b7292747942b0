// swprintf over UTF-16 without the process locale: integers are written by
// hand, reals through std::to_chars (which always uses '.').
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "platform/win_crt.h"

namespace {

// Bounded output: counts everything, stores what fits before the terminator.
class Sink {
 public:
  Sink(char16_t* buffer, std::size_t count) : buffer_(buffer), count_(count) {}

  // The last place is kept for the terminator: with count 4 only indexes 0 to 2 are filled.
  // Writing the test as written_ + 1 < count_ also holds for a count of 0, where count_ - 1 would
  // wrap around.
  void Put(char16_t c) {
    if (buffer_ != nullptr && written_ + 1 < count_) buffer_[written_] = c;
    ++written_;
  }
  // A zero or negative n writes nothing.
  void Repeat(char16_t c, int n) {
    for (int i = 0; i < n; ++i) Put(c);
  }
  // With count 4, "abc" fits and returns 3, while "abcd" leaves "abc" in the buffer and returns
  // -1. A null buffer or zero count also gives -1, so a call cannot be used to measure the length
  // needed.
  int Finish() {
    if (buffer_ == nullptr || count_ == 0) return -1;
    const bool fits = written_ + 1 <= count_;
    buffer_[fits ? written_ : count_ - 1] = 0;
    return fits ? static_cast<int>(written_) : -1;
  }

 private:
  char16_t* buffer_;
  std::size_t count_;
  // Also counts units that were dropped, which is how Finish notices the overflow.
  std::size_t written_ = 0;
};

constexpr unsigned kLeft = 1;
constexpr unsigned kPlus = 2;
constexpr unsigned kSpace = 4;
constexpr unsigned kAlternate = 8;
constexpr unsigned kZero = 16;

// The functions for integers and reals take it by value, so they can clear kZero without affecting
// the caller's copy.
struct Spec {
  unsigned flags = 0;
  int width = 0;
  int precision = -1;  // -1: none given
};

// Writes prefix (sign or 0x) and body padded to the width.
void Emit(Sink& sink, const Spec& spec, const char16_t* prefix, int prefixLength,
          const char16_t* body, int bodyLength, int zeros = 0) {
  // The width is a minimum and never cuts the text. Zero padding goes between prefix and body, so
  // -42 with width 8 and the 0 flag becomes "-0000042". The zeros argument is separate and comes
  // from an integer's precision: 42 with width 6 and precision 4 gives two spaces and "0042".
  const int total = prefixLength + zeros + bodyLength;
  const int pad = spec.width > total ? spec.width - total : 0;
  if ((spec.flags & kLeft) == 0 && (spec.flags & kZero) == 0) sink.Repeat(' ', pad);
  for (int i = 0; i < prefixLength; ++i) sink.Put(prefix[i]);
  if ((spec.flags & kLeft) == 0 && (spec.flags & kZero) != 0) sink.Repeat('0', pad);
  sink.Repeat('0', zeros);
  for (int i = 0; i < bodyLength; ++i) sink.Put(body[i]);
  if ((spec.flags & kLeft) != 0) sink.Repeat(' ', pad);
}

// Takes the sign apart from the magnitude, so the most negative 64-bit value needs no special case
// here. The arrays are ample: the longest output, 64 bits in octal, has 22 digits.
void EmitInteger(Sink& sink, Spec spec, std::uint64_t magnitude, bool negative, int radix,
                 bool upper, bool isSigned) {
  char16_t digits[66];
  int n = 0;
  // Zero with an explicit precision of 0 prints no digits at all. Otherwise the do loop runs at
  // least once, so that zero gives "0".
  if (!(magnitude == 0 && spec.precision == 0)) {
    do {
      const int d = static_cast<int>(magnitude % radix);
      digits[n++] = static_cast<char16_t>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
      magnitude /= radix;
    } while (magnitude != 0);
  }
  char16_t body[66];
  // The digits were produced lowest first and are reversed here.
  for (int i = 0; i < n; ++i) body[i] = digits[n - 1 - i];
  char16_t prefix[3];
  int prefixLength = 0;
  if (isSigned) {
    if (negative)
      prefix[prefixLength++] = '-';
    else if ((spec.flags & kPlus) != 0)
      prefix[prefixLength++] = '+';
    else if ((spec.flags & kSpace) != 0)
      prefix[prefixLength++] = ' ';
  }
  // Zero gets no 0x prefix. For 255, "%#06x" has prefix "0x", body "ff" and two padding zeros:
  // "0x00ff".
  if ((spec.flags & kAlternate) != 0 && n > 0 && !(n == 1 && body[0] == '0')) {
    if (radix == 16) {
      prefix[prefixLength++] = '0';
      prefix[prefixLength++] = upper ? 'X' : 'x';
    } else if (radix == 8) {
      prefix[prefixLength++] = '0';
    }
  }
  int zeros = spec.precision > n ? spec.precision - n : 0;
  if (spec.precision >= 0) spec.flags &= ~kZero;  // a precision overrides the 0 flag
  Emit(sink, spec, prefix, prefixLength, body, n, zeros);
}

void EmitReal(Sink& sink, Spec spec, double value, char conversion) {
  const bool upper = conversion >= 'A' && conversion <= 'Z';
  const char lower = static_cast<char>(upper ? conversion + 32 : conversion);
  char16_t prefix[1];
  int prefixLength = 0;
  // signbit also catches negative zero, which a comparison with 0 would miss. The rest works on
  // the magnitude, so Emit can put padding zeros after the sign.
  if (std::signbit(value))
    prefix[prefixLength++] = '-';
  else if ((spec.flags & kPlus) != 0)
    prefix[prefixLength++] = '+';
  else if ((spec.flags & kSpace) != 0)
    prefix[prefixLength++] = ' ';
  const double magnitude = std::fabs(value);
  // Fixed notation of the largest double with the largest precision.
  char text[700];
  int length = 0;
  if (!std::isfinite(magnitude)) {
    const char* word = std::isnan(magnitude) ? "nan" : "inf";
    length = 3;
    std::memcpy(text, word, 3);
    // Infinity and NaN are padded with spaces, since zeros in front of a word would make no sense.
    spec.flags &= ~kZero;
  } else {
    // The cap keeps the result inside text: the largest double has 309 digits before the point, so
    // with the point and 300 decimals it takes 610 characters.
    const int precision = spec.precision < 0 ? 6 : (spec.precision > 300 ? 300 : spec.precision);
    std::chars_format format = std::chars_format::fixed;
    if (lower == 'e') format = std::chars_format::scientific;
    if (lower == 'g') format = std::chars_format::general;
    auto result = std::to_chars(text, text + sizeof(text), magnitude, format,
                                lower == 'g' && precision == 0 ? 1 : precision);
    if (result.ec != std::errc()) return;
    // to_chars writes no terminator, so the length comes from the returned pointer.
    length = static_cast<int>(result.ptr - text);
    // The # flag keeps the point that a precision of 0 drops: 3.0 under "%#.0f" becomes "3.".
    if ((spec.flags & kAlternate) != 0 && precision == 0 && lower == 'f') text[length++] = '.';
  }
  char16_t body[700];
  for (int i = 0; i < length; ++i) {
    char c = text[i];
    // to_chars writes lower case, so E, F and G have their exponent letter, "inf" and "nan" raised
    // here.
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    body[i] = static_cast<char16_t>(static_cast<unsigned char>(c));
  }
  Emit(sink, spec, prefix, prefixLength, body, length);
}

// For integers only Short and LongLong change what is read. Long matters to the character and
// string conversions, where it forces wide text.
enum class Size { Default, Short, Long, LongLong };

}  // namespace

// Each pass handles one plain unit or one whole conversion and leaves p on the last unit it used,
// so that the loop's ++p moves to the next. A null format yields an empty string.
int vswprintf(char16_t* buffer, std::size_t count, const char16_t* format, std::va_list args) {
  Sink sink(buffer, count);
  if (format == nullptr) return sink.Finish();
  for (const char16_t* p = format; *p != 0; ++p) {
    if (*p != '%') {
      sink.Put(*p);
      continue;
    }
    // Remembers the '%' so that an unknown conversion can be copied out from its beginning.
    const char16_t* start = p++;
    Spec spec;
    for (;; ++p) {
      if (*p == '-')
        spec.flags |= kLeft;
      else if (*p == '+')
        spec.flags |= kPlus;
      else if (*p == ' ')
        spec.flags |= kSpace;
      else if (*p == '#')
        spec.flags |= kAlternate;
      else if (*p == '0')
        spec.flags |= kZero;
      else
        break;
    }
    if (*p == '*') {
      spec.width = va_arg(args, int);
      // A negative width argument means left alignment with its absolute value. INT32_MIN has no
      // positive counterpart in an int and becomes INT32_MAX.
      if (spec.width < 0) {
        spec.flags |= kLeft;
        spec.width = spec.width == INT32_MIN ? INT32_MAX : -spec.width;
      }
      ++p;
    } else {
      // Digits are no longer added once the width reaches 100000, so it stays at or below 999999
      // and cannot overflow. The remaining digits are still skipped.
      for (; *p >= '0' && *p <= '9'; ++p)
        if (spec.width < 100000) spec.width = spec.width * 10 + (*p - '0');
    }
    if (*p == '.') {
      ++p;
      // A point with no digits after it means a precision of 0, not the default.
      spec.precision = 0;
      if (*p == '*') {
        spec.precision = va_arg(args, int);
        if (spec.precision < 0) spec.precision = -1;
        ++p;
      } else {
        for (; *p >= '0' && *p <= '9'; ++p)
          if (spec.precision < 100000) spec.precision = spec.precision * 10 + (*p - '0');
      }
    }
    // Left alignment wins over zero padding, since zeros on the right would change the number.
    if ((spec.flags & kLeft) != 0) spec.flags &= ~kZero;
    Size size = Size::Default;
    if (*p == 'h') {
      size = Size::Short;
      ++p;
    } else if (*p == 'l') {
      size = Size::Long;
      if (*++p == 'l') {
        size = Size::LongLong;
        ++p;
      }
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      size = Size::LongLong;
      p += 3;
    } else if (*p == 'z' || *p == 'j' || *p == 't') {
      size = Size::LongLong;
      ++p;
    }
    const char16_t conversion = *p;
    switch (conversion) {
      case 'd':
      case 'i': {
        // "%ld" reads an int just as "%d" does, in line with the 32-bit long of Windows. A 64-bit
        // argument needs ll, I64, z, j or t, because a wrong size here would also upset the
        // arguments after it.
        std::int64_t v = size == Size::LongLong ? va_arg(args, long long) : va_arg(args, int);
        // A short arrives promoted to int and is cut back: 65535 under "%hd" prints as -1.
        if (size == Size::Short) v = static_cast<short>(v);
        // Negating in unsigned arithmetic is defined for the smallest 64-bit value too, where -v
        // would overflow.
        const std::uint64_t magnitude = v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v)
                                              : static_cast<std::uint64_t>(v);
        EmitInteger(sink, spec, magnitude, v < 0, 10, false, true);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        std::uint64_t v =
            size == Size::LongLong ? va_arg(args, unsigned long long) : va_arg(args, unsigned int);
        if (size == Size::Short) v = static_cast<unsigned short>(v);
        const int radix = conversion == 'u' ? 10 : (conversion == 'o' ? 8 : 16);
        EmitInteger(sink, spec, v, false, radix, conversion == 'X', false);
        break;
      }
      case 'p': {
        const auto v = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
        // Pads to the full pointer size, 16 digits for an 8-byte pointer, in upper case and
        // without 0x.
        spec.precision = static_cast<int>(sizeof(void*) * 2);
        EmitInteger(sink, spec, v, false, 16, true, false);
        break;
      }
      case 'c':
      case 'C': {
        const int v = va_arg(args, int);
        // Plain %c is wide and plain %C is a Windows-1252 byte; h forces narrow and l forces wide
        // for either. The string conversions below follow the same rule.
        const bool narrow = size == Size::Short || (conversion == 'C' && size != Size::Long);
        const char16_t c =
            narrow ? CharFromCodePage1252(static_cast<unsigned char>(v)) : static_cast<char16_t>(v);
        Emit(sink, spec, nullptr, 0, &c, 1);
        break;
      }
      case 's':
      case 'S': {
        const bool narrow = size == Size::Short || (conversion == 'S' && size != Size::Long);
        int length = 0;
        if (narrow) {
          const char* s = va_arg(args, const char*);
          if (s == nullptr) s = "(null)";
          while (s[length] != 0 && (spec.precision < 0 || length < spec.precision)) ++length;
          // Narrow text is converted unit by unit while it is written, so it does the padding here
          // instead of going through Emit.
          const int pad = spec.width > length ? spec.width - length : 0;
          if ((spec.flags & kLeft) == 0) sink.Repeat(' ', pad);
          for (int i = 0; i < length; ++i)
            sink.Put(CharFromCodePage1252(static_cast<unsigned char>(s[i])));
          if ((spec.flags & kLeft) != 0) sink.Repeat(' ', pad);
        } else {
          const char16_t* s = va_arg(args, const char16_t*);
          if (s == nullptr) s = u"(null)";
          while (s[length] != 0 && (spec.precision < 0 || length < spec.precision)) ++length;
          // Strings are padded with spaces even when the 0 flag is given.
          spec.flags &= ~kZero;
          Emit(sink, spec, nullptr, 0, s, length);
        }
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
        EmitReal(sink, spec, va_arg(args, double), static_cast<char>(conversion));
        break;
      case '%':
        sink.Put('%');
        break;
      default:
        // An unknown or cut-off conversion is copied as it stands.
        for (const char16_t* q = start; q <= p && *q != 0; ++q) sink.Put(*q);
        // When the format ends inside a conversion, p stands on the terminator. Stepping back lets
        // the loop's ++p land on it again and stop, rather than run past the end; "50%" prints as
        // it is.
        if (*p == 0) --p;
        break;
    }
  }
  return sink.Finish();
}

int swprintf(char16_t* buffer, std::size_t count, const char16_t* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int result = vswprintf(buffer, count, format, args);
  va_end(args);
  return result;
}
