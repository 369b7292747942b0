/*
 * Decodes run-length data one byte per call. The current run is kept in state_ and count_ between
 * calls, and ended_ makes the end lasting.
 */
#include "pdf/filters/run_length_decode.h"

RunLengthDecodeStream::RunLengthDecodeStream(InputStream* source, FilterParamMap* params)
    : FilterStream(source, params) {}

RunLengthDecodeStream::~RunLengthDecodeStream() { Close(); }

int RunLengthDecodeStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  if (TakePushedBack(&byte)) return byte;
  if (ended_ != 0) return -1;
  if (state_ == kExpectLength) {
    const int n = source_->GetChar();
    if (n == -1 || n == 128) {
      ended_ = -1;
      return -1;
    }
    if (n < 128) {
      state_ = kCopying;
      count_ = n + 1;
    } else {
      // 255 gives 2 repeats and 129 gives 128; the repeated byte is read only once.
      count_ = 257 - n;
      const int b = source_->GetChar();
      if (b == -1) {
        ended_ = -1;
        return -1;
      }
      byte_ = static_cast<std::int16_t>(b);
      state_ = kRepeating;
    }
  }
  // On a run's last byte the state goes back first, so the next call reads a length byte.
  if (--count_ == 0) {
    const std::int32_t was = state_;
    state_ = kExpectLength;
    if (was == kRepeating) return byte_;
  } else if (state_ == kRepeating) {
    return byte_;
  }
  const int c = source_->GetChar();
  if (c == -1) ended_ = -1;
  return c;
}

int RunLengthDecodeStream::AtEnd() {
  if (ok_ == 0) return 1;
  if (pushedBack_ != 0) return 0;
  return ended_ != 0 ? 1 : 0;
}
