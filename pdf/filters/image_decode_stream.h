// The base of the picture decoders (JPEG, BMP): a filter stream that also
// knows the picture's geometry and hands out whole rows.
#pragma once

#include <cstdint>

#include "pdf/filters/filter_stream.h"

class ImageDecodeStream : public FilterStream {
 public:
  ImageDecodeStream(InputStream* source, FilterParamMap* params) : FilterStream(source, params) {}

  // One row into the buffer (RowSize() bytes): non-zero when the whole row
  // came, 0 otherwise.
  virtual int ReadRow(std::uint8_t* buffer);

  virtual std::int32_t Width() { return width_; }
  virtual std::int32_t Height() { return height_; }
  virtual std::int32_t BitsPerComponent() { return bitsPerComponent_; }
  virtual std::int32_t Components() { return components_; }

  // Bytes of one row: components x bits x width / 8, rounded up.
  std::int32_t RowSize() const;
  bool Started() const { return started_ != 0; }

  // Pictures whose width x height x 4 does not fit in 31 bits are refused,
  // so that no reader of the rows overflows sizing its buffers.
  static bool SizeAcceptable(std::int64_t width, std::int64_t height);

 protected:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t bitsPerComponent_ = 8;
  std::int32_t components_ = 3;
  std::int32_t rowSize_ = 0;
  std::int16_t started_ = 0;
};
