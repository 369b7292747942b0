/*
 * Both adapters draw on a borrowed source, which must stay alive while they are used, and reading
 * through them moves the source too. The limited view counts what it has delivered in position_
 * and asks for no more than limit_ leaves; it holds one pushed-back byte itself. The number reader
 * stores no byte: its push-back goes to the source.
 */
#include "foundation/sub_stream.h"

// ---- SubStream ----

SubStream::SubStream(InputStream* source, std::uint32_t limit) : source_(source) {
  ok_ = source != nullptr ? source->IsOk() : 0;
  // Without a usable source the limit stays 0, so Size() answers 0.
  if (ok_ != 0) limit_ = limit;
}

int SubStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  if (TakePushedBack(&byte)) {
    ++position_;
    return byte;
  }
  if (Left() == 0) return -1;
  int c = source_->GetChar();
  if (c != -1) ++position_;
  return c;
}

std::int32_t SubStream::Read(void* buffer, std::int32_t n) {
  if (ok_ == 0 || n <= 0) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  std::int32_t count = 0;
  int byte;
  if (TakePushedBack(&byte)) {
    if (out != nullptr) out[0] = static_cast<unsigned char>(byte);
    ++position_;
    count = 1;
  }
  // Computed after the pushed-back byte is taken, since that byte uses up part of the limit. With
  // limit 5, position 2 and a byte pushed back, Read of 10 takes the byte (position 3), asks the
  // source for 2 and answers at most 3.
  std::uint32_t want = static_cast<std::uint32_t>(n - count);
  if (want > Left()) want = Left();
  if (want > 0) {
    std::int32_t got =
        source_->Read(out != nullptr ? out + count : nullptr, static_cast<std::int32_t>(want));
    if (got > 0) {
      position_ += static_cast<std::uint32_t>(got);
      count += got;
    }
  }
  return count;
}

std::int32_t SubStream::Skip(std::int32_t n) {
  if (ok_ == 0 || n <= 0) return 0;
  std::int32_t count = 0;
  int byte;
  if (TakePushedBack(&byte)) {
    ++position_;
    count = 1;
  }
  std::uint32_t want = static_cast<std::uint32_t>(n - count);
  if (want > Left()) want = Left();
  if (want > 0) {
    std::int32_t got = source_->Skip(static_cast<std::int32_t>(want));
    // A source that answers garbage must not move the view backwards.
    if (got > 0) {
      if (static_cast<std::uint32_t>(got) > want) got = static_cast<std::int32_t>(want);
      position_ += static_cast<std::uint32_t>(got);
      count += got;
    }
  }
  return count;
}

void SubStream::UngetChar(int byte) {
  if (ok_ == 0 || byte == -1 || position_ == 0) return;
  // There is one slot: a second push-back before a read replaces the byte and must not move the
  // position again.
  if (pushedBack_ == 0) --position_;
  pushedByte_ = static_cast<std::int16_t>(byte & 0xFF);
  pushedBack_ = -1;
}

int SubStream::AtEnd() {
  if (ok_ == 0) return 1;
  // The source may already be at its end while this byte still waits.
  if (pushedBack_ != 0) return 0;
  if (Left() == 0) return 1;
  return source_->AtEnd() != 0 ? 1 : 0;
}

void SubStream::SetLimit(std::uint32_t limit) {
  if (ok_ != 0) limit_ = limit;
}

// ---- TokenReader ----

TokenReader::TokenReader(InputStream* source) : source_(source) {
  ok_ = (source != nullptr && source->IsOk() != 0) ? -1 : 0;
}

void TokenReader::Close() {
  if (source_ != nullptr) source_->Close();
  ok_ = 0;
}

std::int32_t TokenReader::Read(void* buffer, std::int32_t n) {
  return source_ != nullptr ? source_->Read(buffer, n) : 0;
}

int TokenReader::GetChar() { return source_ != nullptr ? source_->GetChar() : -1; }

std::uint32_t TokenReader::Size() { return source_ != nullptr ? source_->Size() : 0; }

std::uint32_t TokenReader::Tell() { return source_ != nullptr ? source_->Tell() : 0; }

void TokenReader::UngetChar(int byte) {
  if (source_ != nullptr) source_->UngetChar(byte);
}

int TokenReader::AtEnd() { return source_ != nullptr ? source_->AtEnd() : 1; }

std::int32_t TokenReader::Skip(std::int32_t n) { return source_ != nullptr ? source_->Skip(n) : 0; }

std::int32_t TokenReader::ReadUnsigned() {
  int c = GetChar();
  if (c < '0' || c > '9') {
    UngetChar(c);
    return -1;
  }
  std::int64_t value = 0;
  bool overflow = false;
  while (c >= '0' && c <= '9') {
    value = value * 10 + (c - '0');
    if (value > 0x7FFFFFFF) {
      overflow = true;
      // Clamping keeps the 64-bit value from overflowing on a long run while the loop still
      // consumes every digit. 2147483647 is returned; 2147483648 gives -1.
      value = 0x7FFFFFFF;
    }
    c = GetChar();
  }
  UngetChar(c);
  return overflow ? -1 : static_cast<std::int32_t>(value);
}

std::int32_t TokenReader::SkipTo(int character) {
  std::int32_t count = 0;
  for (;;) {
    int c = GetChar();
    if (c == -1) break;
    // The match is counted, the end is not: seeking ')' in "ab)" gives 3, in "ab" 2.
    ++count;
    if (c == character) break;
  }
  return count;
}
