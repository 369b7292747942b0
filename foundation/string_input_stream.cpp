/*
 * Serves text or bytes already in memory by moving an index over a borrowed pointer, so the String
 * or buffer must outlive its use here. Without a source ok_ is 0 and reads and skips stop before
 * touching the pointer. The position counts 16-bit units for a String and bytes for a buffer.
 */
#include "foundation/string_input_stream.h"

#include <cstring>

// ---- StringInputStream ----

void StringInputStream::SetString(const String* text) {
  text_ = text;
  ok_ = text != nullptr ? -1 : 0;
  position_ = 0;
}

std::uint32_t StringInputStream::Units() const {
  // Length() counts the terminator: "abc" has length 4 and gives 3 units. It is asked anew on each
  // call, so an edited String moves the end.
  if (ok_ == 0 || text_ == nullptr || text_->Length() < 1) return 0;
  return static_cast<std::uint32_t>(text_->Length() - 1);
}

std::int16_t StringInputStream::Rewind() {
  position_ = 0;
  return -1;
}

int StringInputStream::GetChar() {
  if (ok_ == 0 || position_ >= Units()) return -1;
  return text_->Text()[position_++];
}

std::uint32_t StringInputStream::Size() { return Units(); }

void StringInputStream::UngetChar(int byte) {
  // GetChar does not advance when it answers -1, so stepping back for -1 would deliver the last
  // unit twice.
  if (byte != -1 && position_ > 0) --position_;
}

int StringInputStream::AtEnd() { return (ok_ == 0 || position_ >= Units()) ? 1 : 0; }

std::int32_t StringInputStream::Skip(std::int32_t n) {
  if (ok_ == 0 || n <= 0) return 0;
  std::uint32_t units = Units();
  // The String may have become shorter than the position; a plain subtraction would then wrap to a
  // huge count.
  std::uint32_t left = position_ < units ? units - position_ : 0;
  std::uint32_t step = static_cast<std::uint32_t>(n) < left ? static_cast<std::uint32_t>(n) : left;
  position_ += step;
  return static_cast<std::int32_t>(step);
}

std::int16_t StringInputStream::Seek(std::uint32_t position) {
  // The end itself is a valid target: with 3 units, 3 is accepted and 4 refused.
  if (ok_ == 0 || position > Units()) return 0;
  position_ = position;
  return -1;
}

// ---- MemoryStream ----

void MemoryStream::SetBuffer(const void* data, std::uint32_t size) {
  if (data != nullptr && size != 0) {
    data_ = static_cast<const unsigned char*>(data);
    size_ = size;
    ok_ = -1;
  } else {
    data_ = nullptr;
    size_ = 0;
    ok_ = 0;
  }
  position_ = 0;
}

std::int16_t MemoryStream::Rewind() {
  position_ = 0;
  return -1;
}

int MemoryStream::GetChar() {
  if (ok_ == 0 || position_ >= size_) return -1;
  return data_[position_++];
}

std::int32_t MemoryStream::Read(void* buffer, std::int32_t n) {
  // A null buffer turns the read into a skip, with the same count as answer.
  if (buffer == nullptr) return Skip(n);
  if (ok_ == 0 || n <= 0 || position_ >= size_) return 0;
  std::uint32_t left = size_ - position_;
  std::uint32_t count = static_cast<std::uint32_t>(n) < left ? static_cast<std::uint32_t>(n) : left;
  std::memcpy(buffer, data_ + position_, count);
  position_ += count;
  return static_cast<std::int32_t>(count);
}

void MemoryStream::UngetChar(int byte) {
  if (byte != -1 && position_ > 0) --position_;
}

std::int32_t MemoryStream::Skip(std::int32_t n) {
  if (ok_ == 0 || n <= 0) return 0;
  std::uint32_t left = position_ < size_ ? size_ - position_ : 0;
  std::uint32_t step = static_cast<std::uint32_t>(n) < left ? static_cast<std::uint32_t>(n) : left;
  position_ += step;
  return static_cast<std::int32_t>(step);
}

std::int16_t MemoryStream::Seek(std::uint32_t position) {
  if (ok_ == 0 || position > size_) return 0;
  position_ = position;
  return -1;
}
