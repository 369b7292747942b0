// Writes text to an output stream as 8-bit (Windows-1252) bytes; line ends are
// "\r\n". The target is not owned.
#pragma once

#include <cstdint>

#include "foundation/stream.h"
#include "foundation/string.h"

class TextWriter : public OutputStream {
 public:
  explicit TextWriter(OutputStream* target);

  void Close() override { SimpleClose(); }
  // Bytes go through the Write functions below only.
  int PutChar(int byte) override { return 0; }
  std::int16_t Flush() override;

  // The text without its terminator, one byte per character ('?' for a
  // character Windows-1252 lacks). -1 when all went out, else 0.
  std::int16_t WriteString(const String& text);
  std::int16_t WriteNewline();

 private:
  std::int16_t WriteBytes(const char* bytes, std::int32_t n);

  OutputStream* target_;
};
