// /FlateDecode (/Fl): zlib-format data inflated through zlib, with zlib's
// memory taken from the program's heap. A /Predictor is applied to the
// inflated bytes.
#pragma once

#include <zlib.h>

#include <cstdint>

#include "pdf/filters/filter_stream.h"
#include "pdf/filters/predictor.h"

class FlateDecodeStream : public FilterStream, private PredictorSource {
 public:
  // exactRead != 0: the input is taken one byte at a time, so that no byte
  // after the compressed data is consumed from the source.
  FlateDecodeStream(InputStream* source, FilterParamMap* params, std::int16_t exactRead);
  ~FlateDecodeStream() override;

  void Close() override;
  int GetChar() override;
  // Bytes stored. Corrupt or cut-off data: every byte inflated before the
  // failure is delivered; the first call that has nothing left answers -1,
  // later calls 0.
  std::int32_t Read(void* buffer, std::int32_t n) override;
  // Compressed bytes consumed so far.
  std::uint32_t Tell() override;
  int AtEnd() override;
  // Reads the predictor parameters.
  void SetParams(FilterParamMap* params) override;

  std::int32_t BufferSize() const { return bufferSize_; }

 private:
  // Inflates into the output buffer until it holds a byte: false when the
  // data have ended (or failed) and nothing more came.
  bool Refill();
  void SetupPredictor();
  // Raw inflated bytes (the predictor's input); 0 at the end.
  std::int32_t RawRead(std::uint8_t* buffer, std::int32_t n) override;
  void PredictorFailed(WarningCode code, const char* text) override;

  std::int16_t ended_ = 0;
  std::int32_t bufferSize_ = 512;
  z_stream zstream_;
  bool inflating_ = false;  // inflateInit succeeded; inflateEnd is owed
  std::uint8_t* input_ = nullptr;
  std::uint8_t* output_ = nullptr;
  std::int32_t outCount_ = 0;
  std::int32_t outPosition_ = 0;
  bool errorReported_ = false;  // a Read has answered -1 for the failure
  Predictor predictor_;
};
