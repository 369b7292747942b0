// Windows BMP pictures (uncompressed, 1, 2, 4, 8 or 24 bits per pixel) read
// row by row as red, green, blue bytes, in file order (bottom row first in
// ordinary files; a negative height is passed on as stored).
#pragma once

#include <cstdint>

#include "foundation/bit_reader.h"
#include "pdf/filters/image_decode_stream.h"

class BmpDecodeStream : public ImageDecodeStream {
 public:
  BmpDecodeStream(InputStream* source, FilterParamMap* params);
  ~BmpDecodeStream() override;

  // Start: reads the headers. -1 started (now or before), 0 refused.
  std::int16_t Rewind() override;
  void Close() override;
  // A BMP file is read only by rows.
  int GetChar() override { return -1; }
  int AtEnd() override;

  // One row of Width() pixels as red, green, blue: -1 done, 0 failed.
  int ReadRow(std::uint8_t* buffer) override;
  std::int32_t BitsPerComponent() override { return 8; }
  std::int32_t Components() override { return 3; }
  // The height as stored (negative for top-down files).
  std::int32_t Height() override { return height_; }

  bool Error() const { return error_ != 0; }
  std::int32_t BitsPerPixel() const { return bits_; }
  std::int32_t PaletteEntries() const { return paletteEntries_; }

 protected:
  virtual int ReadHeader();

 private:
  std::int16_t error_ = 0;
  std::int32_t bits_ = 0;
  std::uint8_t* palette_ = nullptr;  // blue, green, red, reserved per entry
  std::int32_t paletteEntries_ = 0;
  BitReader* bitReader_ = nullptr;
};
