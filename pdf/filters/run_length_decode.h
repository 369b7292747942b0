// /RunLengthDecode (/RL): a length byte 0-127 copies the next n + 1 bytes,
// 129-255 repeats the next byte 257 - n times, 128 ends.
#pragma once

#include <cstdint>

#include "pdf/filters/filter_stream.h"

class RunLengthDecodeStream : public FilterStream {
 public:
  RunLengthDecodeStream(InputStream* source, FilterParamMap* params);
  ~RunLengthDecodeStream() override;

  void Close() override { SimpleClose(); }
  int GetChar() override;
  int AtEnd() override;

 private:
  enum : std::int32_t { kExpectLength = 0, kCopying = 1, kRepeating = 2 };

  std::int32_t state_ = kExpectLength;
  std::int32_t count_ = 0;
  std::int16_t byte_ = 0;
  std::int16_t ended_ = 0;
};
