// Stream adapters over another stream: SubStream (a length-limited view, the
// raw data of every PDF stream object) and TokenReader (decimal numbers and
// skipping on top of any input stream). Neither owns its source.
#pragma once

#include <cstdint>

#include "foundation/stream.h"

class SubStream : public InputStream {
 public:
  // Reads the source forward from wherever it stands, at most limit bytes; a
  // limit of 0xFFFFFFFF never stops it. ok is 0 without a usable source.
  SubStream(InputStream* source, std::uint32_t limit);
  ~SubStream() override { SimpleClose(); }

  void Close() override { SimpleClose(); }  // the source stays open
  std::int32_t Read(void* buffer, std::int32_t n) override;
  int GetChar() override;
  std::uint32_t Size() override { return limit_; }
  std::uint32_t Tell() override { return position_; }
  void UngetChar(int byte) override;
  int AtEnd() override;
  // Skips up to n bytes within the limit (a pushed-back byte first) and answers
  // how many were skipped.
  std::int32_t Skip(std::int32_t n) override;
  virtual void SetLimit(std::uint32_t limit);

 private:
  std::uint32_t Left() const { return position_ < limit_ ? limit_ - position_ : 0; }

  std::uint32_t limit_ = 0;
  std::uint32_t position_ = 0;
  InputStream* source_;
};

class TokenReader : public InputStream {
 public:
  explicit TokenReader(InputStream* source);

  // Stream operations go to the source unchanged (Close closes it); Rewind is
  // not supported.
  void Close() override;
  std::int32_t Read(void* buffer, std::int32_t n) override;
  int GetChar() override;
  std::uint32_t Size() override;
  std::uint32_t Tell() override;
  void UngetChar(int byte) override;
  int AtEnd() override;
  std::int32_t Skip(std::int32_t n) override;

  // A run of decimal digits as a number; the character after it is pushed
  // back. -1, with nothing consumed, when the next character is not a digit;
  // -1 also when the number does not fit in 31 bits.
  std::int32_t ReadUnsigned();
  // Reads up to and including the character (or to the end); answers the
  // number of characters read.
  std::int32_t SkipTo(int character);

 private:
  InputStream* source_;
};
