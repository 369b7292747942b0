#include "pdf/syntax/pdf_tokenizer.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <charconv>
#include <cstring>

PdfTokenizer::PdfTokenizer(InputStream* stream)
    : stream_(stream),
      kind_(kPdfTokenNone),
      text_(),
      isReal_(0),
      int_(0),
      real_(0.0),
      utf16_(false),
      outOfRange_(false),
      numberLength_(0),
      textLength_(0),
      textLimit_(kMinTextLimit) {}

PdfTokenizer::~PdfTokenizer() = default;

bool PdfTokenizer::IsDelimiter(int c) {
  if (IsWhiteSpace(c)) return true;
  switch (c) {
    case '%':
    case '<':
    case '~':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '(':
    case ')':
    case '/':
      return true;
    default:
      return false;
  }
}

bool PdfTokenizer::IsNumberTerminator(int c) {
  switch (c) {
    case '%':
    case '<':
    case '~':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '(':
    case ')':
    case '.':
    case 'E':
    case 'e':
    case ' ':
    case '\t':
    case '\v':
    case '\n':
    case '\r':
    case 0:
      return true;
    default:
      return false;
  }
}

int PdfTokenizer::HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void PdfTokenizer::ClearText() { textLength_ = 0; }

String PdfTokenizer::TakeText() {
  String taken(static_cast<String&&>(text_));
  textLength_ = 0;
  return taken;
}

void PdfTokenizer::Append(std::uint32_t unit) {
  if (textLength_ >= textLimit_) return;
  if (textLength_ + 1 >= text_.Capacity()) {
    std::int32_t want = text_.Capacity() * 2;
    if (want < 64) want = 64;
    if (want > textLimit_ + 1) want = textLimit_ + 1;
    if (want <= textLength_ + 1 || !text_.SetLength(want)) return;
  }
  text_.Data()[textLength_++] = static_cast<char16_t>(unit);
}

void PdfTokenizer::FinishText() {
  // Never above the capacity reached while collecting: no allocation here.
  if (text_.SetLength(textLength_ + 1)) text_.Data()[textLength_] = 0;
}

int PdfTokenizer::NextToken() {
  ClearText();
  utf16_ = false;
  outOfRange_ = false;
  kind_ = kPdfTokenNone;
  if (stream_ == nullptr) {
    kind_ = kPdfTokenEnd;
  } else {
    // No token can be longer than the data the stream holds.
    std::uint32_t size = stream_->Size();
    if (size > 0x3FFFFF00u) size = 0x3FFFFF00u;
    textLimit_ = size > static_cast<std::uint32_t>(kMinTextLimit) ? static_cast<std::int32_t>(size)
                                                                  : kMinTextLimit;
    kind_ = Scan();
  }
  FinishText();
  return kind_;
}

int PdfTokenizer::Scan() {
  SkipWhiteSpace();
  int c = GetChar();
  if (c == -1) return kind_ = kPdfTokenEnd;

  // Dispatch on the first character; stray characters are skipped.
  for (;;) {
    if (c == '(') {
      ReadLiteralString();
      return kind_;
    }
    if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) {
      Unget(c);
      ReadNumber();
      if (kind_ == kPdfTokenNumber) return kind_;
      kind_ = kPdfTokenName;  // a malformed number
      c = GetChar();
      break;
    }
    if (c == '/') {
      kind_ = kPdfTokenName;
      Append('/');
      c = GetChar();
      break;
    }
    if (c == '<') {
      int next = GetChar();
      if (next == '<') return kind_ = kPdfTokenOpenDict;
      if (next == '~') {
        ReadBase85String();
        return kind_;
      }
      Unget(next);
      ReadHexString();
      return kind_;
    }
    if (c == '>') {
      c = GetChar();
      if (c == '>') return kind_ = kPdfTokenCloseDict;
      if (c == -1) return kind_ = kPdfTokenEnd;
      continue;  // a single ">" is dropped
    }
    switch (c) {
      case '[':
        return kind_ = kPdfTokenOpenArray;
      case ']':
        return kind_ = kPdfTokenCloseArray;
      case '{':
        return kind_ = kPdfTokenOpenBrace;
      case '}':
        return kind_ = kPdfTokenCloseBrace;
      case '~':
        return kind_ = kPdfTokenNone;
      default:
        break;
    }
    if (IsDelimiter(c)) {
      // A stray ")" or "%" (skipped as one character, not as a comment).
      c = GetChar();
      if (c == -1) return kind_ = kPdfTokenEnd;
      continue;
    }
    kind_ = kPdfTokenKeyword;
    break;
  }

  // A name or keyword, starting with c. "~" is a regular character inside
  // one (names such as /TiRoARRN~1268702012 occur in real files); it
  // delimits only where a token may begin.
  for (;;) {
    if (c == -1) return kind_;
    if (c != '~' && IsDelimiter(c)) {
      Unget(c);
      return kind_;
    }
    if (c == '#') {
      int d1 = GetChar();
      int h1 = HexValue(d1);
      if (h1 < 0) {
        Unget(d1);
        Append('#');
      } else {
        int d2 = GetChar();
        int h2 = HexValue(d2);
        if (h2 >= 0) {
          Append(static_cast<std::uint32_t>(h1 * 16 + h2));
        } else {
          Unget(d2);
          Append(static_cast<std::uint32_t>(h1));
        }
      }
    } else {
      Append(static_cast<std::uint32_t>(c));
    }
    c = GetChar();
  }
}

void PdfTokenizer::SkipWhiteSpace() {
  for (;;) {
    int c = GetChar();
    if (c == -1) return;
    if (IsWhiteSpace(c)) continue;
    if (c == '%') {
      do {
        c = GetChar();
      } while (c != -1 && c != '\n' && c != '\r');
      if (c == -1) return;
      continue;
    }
    Unget(c);
    return;
  }
}

int PdfTokenizer::ReadInteger(std::int32_t* value) {
  int sign = 1;
  int c = GetChar();
  if (c == '-' || c == '+') {
    Append(static_cast<std::uint32_t>(c));
    ++numberLength_;
    sign = c == '-' ? -1 : 1;
    c = GetChar();
  }
  // Never wrapped: a value beyond the 32-bit range is marked out of range
  // and its digits are read on to their end.
  std::uint64_t v = 0;
  bool over = false;
  for (;;) {
    if (c == -1) break;
    if (c >= '0' && c <= '9') {
      Append(static_cast<std::uint32_t>(c));
      ++numberLength_;
      if (!over) {
        v = v * 10u + static_cast<std::uint64_t>(c - '0');
        over = v > 2147483648ull;
      }
      c = GetChar();
      continue;
    }
    if (IsNumberTerminator(c)) {
      Unget(c);
    } else {
      // A letter, "#", a second sign, form feed...: a malformed number.
      Append(static_cast<std::uint32_t>(c));
      kind_ = kPdfTokenName;
    }
    break;
  }
  if (over || (sign > 0 && v > 2147483647ull)) {
    outOfRange_ = true;
    *value = sign < 0 ? INT32_MIN : INT32_MAX;
  } else {
    *value = sign < 0 ? static_cast<std::int32_t>(-static_cast<std::int64_t>(v))
                      : static_cast<std::int32_t>(v);
  }
  return sign;
}

double PdfTokenizer::OutOfRangeValue() const {
  // The number's own characters (sign, digits, point, digits), read as the
  // nearest double; "+" is left out, which the conversion does not take.
  const char16_t* units = text_.Text();
  const std::int32_t n = numberLength_;
  // A text cut at the token limit has tens of thousands of digits: beyond
  // every double.
  if (textLength_ != n || units == nullptr) {
    return n > 0 && units != nullptr && units[0] == u'-' ? -DBL_MAX : DBL_MAX;
  }
  char buffer[128];
  char* text = buffer;
  if (n > static_cast<std::int32_t>(sizeof buffer)) text = static_cast<char*>(DefaultAlloc(n));
  std::int32_t length = 0;
  bool negative = false;
  if (text != nullptr) {
    for (std::int32_t i = 0; i < n; ++i) {
      if (units[i] == u'-') negative = true;
      if (units[i] == u'+' || units[i] == u'-') continue;
      text[length++] = static_cast<char>(units[i]);
    }
  }
  double value = DBL_MAX;
  if (text != nullptr) {
    std::from_chars_result r = std::from_chars(text, text + length, value);
    if (r.ec != std::errc()) value = DBL_MAX;  // beyond every double
  }
  if (text != buffer && text != nullptr) DefaultFree(text);
  return negative ? -value : value;
}

void PdfTokenizer::ReadNumber() {
  kind_ = kPdfTokenNumber;
  outOfRange_ = false;
  numberLength_ = 0;
  std::int32_t whole = 0;
  int sign = ReadInteger(&whole);
  if (kind_ != kPdfTokenNumber) return;
  int c = GetChar();
  if (c != '.') {
    Unget(c);
    int_ = whole;
    if (outOfRange_) {
      // Carried as a real: its value is exact up to 2^53 and near beyond.
      isReal_ = 1;
      real_ = OutOfRangeValue();
    } else {
      isReal_ = 0;
      real_ = static_cast<double>(whole);
    }
    KeepNumberText();
    return;
  }
  Append('.');
  ++numberLength_;
  // The fraction digits are collected as an integer and divided once, so that
  // a real reads as the double nearest to what is written (and what ToSyntax
  // writes reads back as the same value). Digits beyond the 18th cannot
  // change a double and are skipped.
  std::uint64_t digits = 0;
  int scale = 0;
  for (;;) {
    c = GetChar();
    if (c == -1) break;
    if (c < '0' || c > '9') {
      Unget(c);
      break;
    }
    Append(static_cast<std::uint32_t>(c));
    ++numberLength_;
    if (scale < 18) {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++scale;
    }
  }
  int_ = whole;
  isReal_ = 1;
  if (outOfRange_) {
    real_ = OutOfRangeValue();
    KeepNumberText();
    return;
  }
  double power = 1.0;
  for (int i = 0; i < scale; ++i) power *= 10.0;
  double fraction = static_cast<double>(digits) / power;
  // The integer part plus the fraction, or minus it after a minus sign (so
  // that -0.5 reads as -0.5). When whole and fraction make one integer below
  // 2^53 the value is computed with a single rounding.
  bool negative = sign < 0;
  double whole64 = static_cast<double>(whole);
  double magnitude = negative ? -whole64 : whole64;
  if (magnitude >= 0.0 && magnitude * power + static_cast<double>(digits) < 9007199254740992.0) {
    double value = (magnitude * power + static_cast<double>(digits)) / power;
    real_ = negative ? -value : value;
  } else {
    real_ = negative ? whole64 - fraction : whole64 + fraction;
  }
}

std::int64_t PdfTokenizer::WholeValue() const {
  if (isReal_ == 0) return int_;
  if (std::isnan(real_)) return 0;
  if (real_ >= 9.2e18) return INT64_MAX;
  if (real_ <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(real_);
}

void PdfTokenizer::KeepNumberText() {
  // Only a text collected whole can stand for the number.
  if (outOfRange_ && textLength_ != numberLength_) outOfRange_ = false;
}

void PdfTokenizer::ReadLiteralString() {
  kind_ = kPdfTokenString;
  int depth = 1;
  bool wide = false;
  std::uint32_t high = 0;
  bool haveHigh = false;
  for (;;) {
    int c = GetChar();
    if (c == -1) return;
    std::uint32_t data;
    if (c == '(') {
      ++depth;
      data = '(';
    } else if (c == ')') {
      if (--depth == 0) return;
      data = ')';
    } else if (c == '\\') {
      c = GetChar();
      if (c == -1) return;
      switch (c) {
        case 'n':
          data = '\n';
          break;
        case 'r':
          data = '\r';
          break;
        case 'b':
          data = '\b';
          break;
        case 't':
          data = '\t';
          break;
        case 'f':
          data = '\f';
          break;
        case '\\':
        case ')':
        case '(':
          data = static_cast<std::uint32_t>(c);
          break;
        case '\n':
        case '\r': {
          // A line continuation: the line end and any that follow are skipped.
          do {
            c = GetChar();
          } while (c == '\n' || c == '\r');
          Unget(c);
          continue;
        }
        default:
          if (c >= '0' && c <= '7') {
            data = static_cast<std::uint32_t>(c - '0');
            for (int i = 0; i < 2; ++i) {
              int d = GetChar();
              if (d < '0' || d > '7') {
                Unget(d);
                break;
              }
              data = data * 8 + static_cast<std::uint32_t>(d - '0');
            }
          } else {
            data = static_cast<std::uint32_t>(c);
          }
          break;
      }
    } else {
      data = static_cast<std::uint32_t>(c);
    }

    if (!wide) {
      Append(data);
      if (textLength_ == 2 && text_.Data()[0] == 0xFE && text_.Data()[1] == 0xFF) {
        ClearText();
        wide = true;
        utf16_ = true;
      }
    } else if (!haveHigh) {
      high = data;
      haveHigh = true;
    } else {
      Append(((high << 8) + data) & 0xFFFF);
      haveHigh = false;
    }
  }
}

void PdfTokenizer::ReadHexString() {
  ClearText();
  kind_ = kPdfTokenString;
  bool wide = false;
  std::uint32_t unit = 0;
  int digits = 0;
  for (;;) {
    int c = GetChar();
    if (c == -1 || c == '>') break;
    int h = HexValue(c);
    if (h < 0) continue;
    unit = unit * 16 + static_cast<std::uint32_t>(h);
    if (++digits == (wide ? 4 : 2)) {
      Append(unit);
      unit = 0;
      digits = 0;
      if (!wide && textLength_ == 2 && text_.Data()[0] == 0xFE && text_.Data()[1] == 0xFF) {
        ClearText();
        wide = true;
        utf16_ = true;
      }
    }
  }
  if (digits > 0) {
    // A missing last digit counts as 0; a final partial unit of 0 is dropped.
    unit <<= 4 * ((wide ? 4 : 2) - digits);
    if (unit != 0) Append(unit);
  }
}

void PdfTokenizer::ReadBase85String() {
  ClearText();
  kind_ = kPdfTokenString;
  int c;
  do {
    c = GetChar();
  } while (c != -1 && c != '~');
  if (c != -1) GetChar();  // normally the ">"
}
