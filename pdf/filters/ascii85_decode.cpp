/*
 * Decodes base-85 text byte by byte: GetChar hands out the bytes of the group held in value_ and
 * has ReadGroup fetch another when index_ is 0. Once ended_ is set, no further group is read.
 */
#include "pdf/filters/ascii85_decode.h"

#include "pdf/filters/ascii_hex_decode.h"

Ascii85DecodeStream::Ascii85DecodeStream(InputStream* source, FilterParamMap* params)
    : FilterStream(source, params) {}

Ascii85DecodeStream::~Ascii85DecodeStream() { Close(); }

int Ascii85DecodeStream::NextNonSpace() {
  int c;
  do {
    // The empty mark is -2 because -1, the end of the source, may itself be held here after a lone
    // "~".
    if (lookahead_ != -2) {
      c = lookahead_;
      lookahead_ = -2;
    } else {
      c = source_->GetChar();
    }
  } while (IsFilterWhiteSpace(c));
  return c;
}

bool Ascii85DecodeStream::ReadGroup() {
  std::uint32_t digits[5];
  int count = 0;
  bool closed = false;
  while (count < 5) {
    const int ch = NextNonSpace();
    if (ch == 'z') {
      if (count != 0) return false;
      value_ = 0;
      finalCount_ = 0;
      return true;
    }
    if (ch == -1) return false;  // an unfinished group is dropped
    if (ch == '~') {
      const int next = NextNonSpace();
      if (next == '>') {
        closed = true;
        break;
      }
      lookahead_ = next;  // "~" alone counts as a digit
    }
    digits[count++] = static_cast<std::uint32_t>(ch - 33);
  }
  if (closed) {
    // "~>" after a complete group, or after a single digit, ends the data.
    if (count < 2) return false;
    finalCount_ = static_cast<std::int16_t>(count - 1);
    // Padding with the highest digit keeps the leading bytes right: "5l~>" becomes 20 75 84 84 84,
    // value 0x41028C2F, and yields 0x41; padding with 0 would yield 0x40.
    for (int i = count; i < 5; ++i) digits[i] = 84;
  } else {
    finalCount_ = 0;
  }
  std::uint32_t v = 0;
  for (int i = 0; i < 5; ++i) v = v * 85u + digits[i];  // modulo 2^32
  value_ = v;
  return true;
}

int Ascii85DecodeStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  if (TakePushedBack(&byte)) return byte;
  if (ended_ != 0) return -1;
  if (index_ == 0 && !ReadGroup()) {
    ended_ = -1;
    return -1;
  }
  // A short group has at most three bytes, so this stops before index_ wraps to 0.
  if (finalCount_ != 0 && index_ >= finalCount_) {
    ended_ = -1;
    return -1;
  }
  const int result = static_cast<int>((value_ >> (24 - 8 * index_)) & 0xFF);
  index_ = static_cast<std::int16_t>((index_ + 1) & 3);
  return result;
}

int Ascii85DecodeStream::AtEnd() {
  if (ok_ == 0) return 1;
  if (pushedBack_ != 0) return 0;
  return ended_ != 0 ? 1 : 0;
}
