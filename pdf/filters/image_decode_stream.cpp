/*
 * Works out the byte size of a picture row and reads whole rows through the decoder's own Read.
 */
#include "pdf/filters/image_decode_stream.h"

std::int32_t ImageDecodeStream::RowSize() const {
  const std::int64_t bits = std::int64_t{components_} * bitsPerComponent_ * width_;
  if (bits <= 0) return 0;
  // One component of 1 bit at width 10 gives (10 + 7) / 8 = 2 bytes. A size beyond 31 bits becomes
  // 0, which ReadRow refuses.
  const std::int64_t bytes = (bits + 7) / 8;
  return bytes > 0x7FFFFFFF ? 0 : static_cast<std::int32_t>(bytes);
}

bool ImageDecodeStream::SizeAcceptable(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return false;
  return width * height <= 0x7FFFFFFF / 4;
}

int ImageDecodeStream::ReadRow(std::uint8_t* buffer) {
  if (started_ == 0 || buffer == nullptr) return 0;
  if (rowSize_ == 0) rowSize_ = RowSize();
  if (rowSize_ == 0) return 0;
  return Read(buffer, rowSize_) == rowSize_ ? 1 : 0;
}
