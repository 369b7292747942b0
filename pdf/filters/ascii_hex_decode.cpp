/*
 * Decodes hex text on demand, reading two digits from the source for each byte and keeping only
 * ended_ between calls.
 */
#include "pdf/filters/ascii_hex_decode.h"

bool IsHexDigit(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // The same result as for "0", so GetChar tests IsHexDigit before relying on it.
  return 0;
}

AsciiHexDecodeStream::AsciiHexDecodeStream(InputStream* source, FilterParamMap* params)
    : FilterStream(source, params) {}

AsciiHexDecodeStream::~AsciiHexDecodeStream() { Close(); }

int AsciiHexDecodeStream::NextNonSpace() {
  int c;
  do {
    c = source_->GetChar();
  } while (IsFilterWhiteSpace(c));
  return c;
}

int AsciiHexDecodeStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  if (TakePushedBack(&byte)) return byte;
  if (ended_ != 0) return -1;
  const int c = NextNonSpace();
  if (c == '>' || !IsHexDigit(c)) {
    ended_ = -1;
    // Source data that stop without ">" end quietly; only a stray character is reported.
    if (c != '>' && c != -1)
      Fail(WarningCode::kStreamDecodeError, "ASCIIHex data hold a stray character");
    return -1;
  }
  const int d = NextNonSpace();
  if (d == '>') {
    // A lone last digit counts as if followed by 0.
    ended_ = -1;
    // "7>" gives 0x70, and the next call returns -1.
    return HexDigitValue(c) << 4;
  }
  if (!IsHexDigit(d)) {
    ended_ = -1;
    if (d != -1) Fail(WarningCode::kStreamDecodeError, "ASCIIHex data hold a stray character");
    return -1;
  }
  return (HexDigitValue(c) << 4) | HexDigitValue(d);
}

int AsciiHexDecodeStream::AtEnd() {
  if (ok_ == 0) return 1;
  // A pushed-back byte is still to be read, even after ended_ is set.
  if (pushedBack_ != 0) return 0;
  return ended_ != 0 ? 1 : 0;
}
