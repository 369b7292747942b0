/*
 * Supplies byte-at-a-time defaults for concrete streams and a buffered copy from one stream to
 * another. Block reads, skips and writes loop over the virtual GetChar or PutChar and report how
 * far they got, so a stream can leave them as they are or replace them with something faster.
 */
#include "foundation/stream.h"

std::int16_t Stream::Rewind() { return 0; }

std::int32_t InputStream::Read(void* buffer, std::int32_t n) {
  if (ok_ == 0) return 0;
  if (buffer == nullptr) return Skip(n);
  auto* out = static_cast<unsigned char*>(buffer);
  std::int32_t count = 0;
  while (count < n) {
    int c = GetChar();
    if (c == -1) break;
    out[count++] = static_cast<unsigned char>(c);
  }
  return count;
}

std::int32_t InputStream::Skip(std::int32_t n) {
  if (ok_ == 0) return 0;
  std::int32_t count = 0;
  while (count < n && GetChar() != -1) ++count;
  return count;
}

void InputStream::UngetChar(int byte) {
  pushedByte_ = static_cast<std::int16_t>(byte);
  // A separate flag lets byte 0 be pushed back too.
  pushedBack_ = -1;
}

std::int32_t OutputStream::Write(const void* bytes, std::int32_t n) {
  if (ok_ == 0 || bytes == nullptr) return 0;
  const auto* in = static_cast<const unsigned char*>(bytes);
  std::int32_t count = 0;
  while (count < n && PutChar(in[count]) != 0) ++count;
  return count;
}

std::int16_t OutputStream::Flush() { return ok_; }

std::int64_t CopyStream(InputStream* source, OutputStream* target, std::int32_t bufferSize) {
  if (source == nullptr || target == nullptr) return 0;
  if (bufferSize <= 0) bufferSize = 8192;
  auto* buffer = static_cast<unsigned char*>(DefaultAlloc(static_cast<std::size_t>(bufferSize)));
  if (buffer == nullptr) return 0;
  std::int64_t total = 0;
  for (;;) {
    std::int32_t got = source->Read(buffer, bufferSize);
    if (got <= 0) break;
    total += got;
    // A short write means the copy is incomplete: say so instead of counting
    // bytes that never reached the target.
    if (target->Write(buffer, got) != got) {
      total = -1;
      break;
    }
    // A read that falls short is taken as the end: 10000 bytes through 8192 take two reads, 8192
    // and 1808, while 16384 bytes take a third that answers 0.
    if (got < bufferSize) break;
  }
  DefaultFree(buffer);
  return total;
}
