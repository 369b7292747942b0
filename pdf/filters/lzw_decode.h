// /LZWDecode (/LZW): variable-width codes (9 to 12 bits, most significant bit
// first), 256 clears the table, 257 ends. /EarlyChange 1 (the default) widens
// the codes one code early, 0 at the code that needs it. A /Predictor is
// applied to the decoded bytes.
#pragma once

#include <cstdint>

#include "foundation/bit_reader.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/filters/predictor.h"

class LzwDecodeStream : public FilterStream, private PredictorSource {
 public:
  LzwDecodeStream(InputStream* source, FilterParamMap* params);
  ~LzwDecodeStream() override;

  void Close() override;
  int GetChar() override;
  std::int32_t Read(void* buffer, std::int32_t n) override;
  int AtEnd() override;
  // Reads /EarlyChange and the predictor parameters.
  void SetParams(FilterParamMap* params) override;

  bool EarlyChange() const { return earlyChange_ != 0; }
  int CodeWidth() const { return codeWidth_; }
  int NextCode() const { return nextCode_; }

 private:
  static constexpr int kTableSize = 4096;

  struct Entry {
    std::int16_t prefix;  // -1 for the single bytes
    std::uint8_t last;
    std::uint16_t length;  // bytes of the entry's string
  };

  void ApplyParams();
  void ResetTable();
  void AddEntry(int prefix, std::uint8_t byte);
  void Expand(int code);
  // Decodes the next code into the output buffer; false at the end.
  bool NextString();
  int RawGetChar();
  std::int32_t RawRead(std::uint8_t* buffer, std::int32_t n) override;
  void PredictorFailed(WarningCode code, const char* text) override;
  // Enters the failed state for a code the table cannot serve; false.
  bool BadCode();

  BitReader* bits_ = nullptr;
  Entry table_[kTableSize];
  std::uint8_t output_[kTableSize];
  std::int16_t position_ = 0;
  std::int16_t length_ = 0;
  std::uint8_t firstByte_ = 0;
  std::uint8_t codeWidth_ = 9;
  std::int16_t nextCode_ = 258;
  std::int16_t previous_ = -1;
  std::int16_t ended_ = 0;
  std::int16_t earlyChange_ = 1;
  Predictor predictor_;
};
