// /ASCIIHexDecode (/AHx): pairs of hex digits, white space ignored, ">" ends.
#pragma once

#include <cstdint>

#include "pdf/filters/filter_stream.h"

class AsciiHexDecodeStream : public FilterStream {
 public:
  AsciiHexDecodeStream(InputStream* source, FilterParamMap* params);
  ~AsciiHexDecodeStream() override;

  void Close() override { SimpleClose(); }
  int GetChar() override;
  int AtEnd() override;

 private:
  // The next character that is not white space, or -1 at the end.
  int NextNonSpace();

  std::int16_t ended_ = 0;
};

// Hex digits: 0-9, a-f, A-F.
bool IsHexDigit(int c);
int HexDigitValue(int c);

// White space of the text filters: space, tab, carriage return, line feed.
inline bool IsFilterWhiteSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
