// /DCTDecode (/DCT) and JPEG pictures, decoded through libjpeg into
// interleaved 8-bit samples, row after row (1 component grey, 3 RGB, 4 CMYK).
// A JPEG that libjpeg rejects or cannot finish fails this one decoder: the
// data end early, nothing is printed, the program goes on.
#pragma once

#include <cstdint>

#include "pdf/filters/image_decode_stream.h"

struct DctState;

class DctDecodeStream : public ImageDecodeStream {
 public:
  // libjpeg may use this much memory beyond the row buffer; a picture whose
  // whole-image buffers (progressive JPEG) do not fit fails, since there is
  // no backing store.
  static constexpr long kMemoryBudget = 4194304;

  // Reads the header and starts decoding before it returns. exactRead != 0:
  // the input is taken one byte at a time (nothing after the data is read).
  DctDecodeStream(InputStream* source, FilterParamMap* params, std::int16_t exactRead);
  ~DctDecodeStream() override;

  // Back to the first row: a picture read partly (or with a byte pushed back)
  // is dropped and decoded again from the start of the source; then Start.
  std::int16_t Rewind() override;
  // -1 when started (now or before), 0 when the header was rejected.
  std::int16_t Start();
  // Decodes and drops the rest of the picture, then finishes it.
  void Close() override { Finish(); }
  void Finish();

  int GetChar() override;
  std::int32_t Read(void* buffer, std::int32_t n) override;
  std::int32_t Skip(std::int32_t n) override;
  void UngetChar(int byte) override;
  std::uint32_t Tell() override;
  int AtEnd() override;

  // The memory limit handed to libjpeg (0 when there is no decompressor).
  long MemoryBudget() const;
  std::int64_t Delivered() const { return delivered_; }

 private:
  // Makes sure a decoded row waits in the sample buffer: false at the end of
  // the picture or when decoding fails.
  bool FetchRows();
  void Release();

  DctState* state_ = nullptr;
  std::uint8_t** rowPointers_ = nullptr;
  std::uint8_t* samples_ = nullptr;
  std::int32_t sampleBytes_ = 0;
  std::int32_t rowBytes_ = 0;      // output_width x output_components
  std::int32_t rowsPerFetch_ = 0;  // rec_outbuf_height
  std::int32_t rowsFetched_ = 0;   // rows the last fetch brought
  std::int32_t column_ = 0;
  std::int32_t rowIndex_ = 0;
  std::int32_t bufferSize_ = 512;
  std::int64_t delivered_ = 0;
  std::int64_t rowsDelivered_ = 0;  // rows whose every byte was handed out
};
