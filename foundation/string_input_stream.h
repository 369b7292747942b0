// Input streams over memory: StringInputStream reads the 16-bit units of a
// String (not owned), MemoryStream the bytes of a buffer (not owned). Both are
// seekable; their push-back steps the position back instead of storing a byte.
#pragma once

#include <cstdint>

#include "foundation/stream.h"
#include "foundation/string.h"

class StringInputStream : public SeekableInputStream {
 public:
  StringInputStream() { ok_ = 0; }
  // ok is 0 without a String.
  explicit StringInputStream(const String* text) { SetString(text); }
  explicit StringInputStream(const String& text) { SetString(&text); }

  // Reads another String from its start; ok is 0 without one.
  void SetString(const String* text);

  std::int16_t Rewind() override;
  void Close() override {}
  // Each unit (0 to 65535), -1 after the last (the terminator is not read).
  int GetChar() override;
  std::uint32_t Size() override;
  std::uint32_t Tell() override { return position_; }
  // Reads the unit before again (the byte itself is not stored).
  void UngetChar(int byte) override;
  int AtEnd() override;
  std::int32_t Skip(std::int32_t n) override;
  std::int16_t Seek(std::uint32_t position) override;

 private:
  std::uint32_t Units() const;

  std::uint32_t position_ = 0;
  const String* text_ = nullptr;
};

class MemoryStream : public SeekableInputStream {
 public:
  MemoryStream() { ok_ = 0; }
  MemoryStream(const void* data, std::uint32_t size) { SetBuffer(data, size); }

  // Points the stream at a buffer: ok is -1 when both data and size are
  // non-zero, else 0 with no data; the position goes back to 0.
  void SetBuffer(const void* data, std::uint32_t size);

  std::int16_t Rewind() override;
  void Close() override {}
  int GetChar() override;
  std::int32_t Read(void* buffer, std::int32_t n) override;
  std::uint32_t Size() override { return ok_ != 0 ? size_ : 0; }
  std::uint32_t Tell() override { return position_; }
  void UngetChar(int byte) override;
  int AtEnd() override { return (ok_ == 0 || position_ >= size_) ? 1 : 0; }
  std::int32_t Skip(std::int32_t n) override;
  std::int16_t Seek(std::uint32_t position) override;

 private:
  std::uint32_t position_ = 0;
  const unsigned char* data_ = nullptr;
  std::uint32_t size_ = 0;
};
