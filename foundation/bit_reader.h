// Most-significant-bit-first bit source over an input stream (LZW and BMP
// decoders, sampled functions, separation and DeviceN colour spaces).
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/stream.h"

class BitReader {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  explicit BitReader(InputStream* source = nullptr) { Attach(source); }
  virtual ~BitReader() = default;

  // Starts reading the given stream (not owned) at its next byte.
  void Attach(InputStream* source);

  // The next n bits (0 to 15) as a non-negative number; -1 for n of 16 or
  // more, when the reader is not usable, or when the source has no byte left.
  int ReadBits(int n);

  std::int16_t Ok() const { return ok_; }

 private:
  std::int16_t endFlag_ = 0;
  InputStream* source_ = nullptr;
  std::int16_t ok_ = 0;
  std::uint16_t currentByte_ = 0;
  std::int32_t bitsUsed_ = 0;  // 0 means the next read fetches a byte
};
