// The predictors of the Flate and LZW filters: TIFF predictor 2 (horizontal
// differencing per component) and the PNG predictors 10 to 15 (a filter-type
// byte before every row: none, sub, up, average, Paeth). Parameters:
// /Predictor, /Colors, /BitsPerComponent, /Columns.
#pragma once

#include <cstdint>

#include "foundation/warnings.h"
#include "pdf/filters/filter_stream.h"

// Where a predictor takes the decoder's raw output from.
class PredictorSource {
 public:
  // Up to n raw bytes into the buffer: the count stored, 0 (or less) at the end.
  virtual std::int32_t RawRead(std::uint8_t* buffer, std::int32_t n) = 0;
  // The predictor met data it cannot undo (a row of an unknown PNG type).
  virtual void PredictorFailed(WarningCode code, const char* text) = 0;

 protected:
  ~PredictorSource() = default;
};

class Predictor {
 public:
  enum Mode : std::int16_t { kNone = 0, kTiff = 1, kPng = 2, kInvalid = 3 };

  Predictor() = default;
  Predictor(const Predictor&) = delete;
  Predictor& operator=(const Predictor&) = delete;
  ~Predictor() { Release(); }

  // Reads the parameters (none: no predictor). Parameters that cannot be
  // served - an unknown predictor, components or bits outside the PDF's
  // values, a row too large - give kInvalid: the data then end at once.
  // maxBytes (0: unknown) is the most the decoder below could ever deliver:
  // a row longer than that is refused. The row buffers are not taken here but
  // grow with the bytes that actually arrive, so that a row that claims
  // gigabytes costs only what the data fill.
  Mode Setup(const FilterParamMap* params, std::int64_t maxBytes = 0);
  // Why Setup refused: kStreamTooLarge for a row beyond the data or the
  // limit, kStreamDecodeError for parameters outside the PDF's values.
  WarningCode Refusal() const { return refusal_; }
  Mode GetMode() const { return mode_; }
  bool Active() const { return mode_ != kNone; }

  // The next decoded byte, -1 at the end.
  int GetChar(PredictorSource* source);
  // Up to n decoded bytes; the count stored (0 at the end).
  std::int32_t Read(PredictorSource* source, std::uint8_t* buffer, std::int32_t n);
  bool AtEnd() const { return ended_ && position_ >= length_; }

  std::int32_t RowBytes() const { return rowBytes_; }
  std::int32_t PixelBytes() const { return pixelBytes_; }
  // Bytes of each of the two row buffers held now.
  std::int32_t RowCapacity() const { return capacity_; }

 private:
  void Release();
  // Grows both row buffers to at least n bytes (new bytes zero).
  bool Reserve(std::int32_t n);
  // Decodes the next row into current_; false when nothing more comes.
  bool NextRow(PredictorSource* source);
  void UndoTiff(std::int32_t length);
  bool UndoPng(int type, std::int32_t length);

  Mode mode_ = kNone;
  std::int32_t colors_ = 1;
  std::int32_t bits_ = 8;
  std::int32_t columns_ = 1;
  std::int32_t rowBytes_ = 0;    // bytes of one decoded row
  std::int32_t pixelBytes_ = 1;  // PNG: bytes of one pixel, at least 1
  std::uint8_t* previous_ = nullptr;
  std::uint8_t* current_ = nullptr;
  std::int32_t capacity_ = 0;  // bytes held by previous_ and current_ each
  WarningCode refusal_ = WarningCode::kNone;
  std::int32_t position_ = 0;  // next byte of current_ to deliver
  std::int32_t length_ = 0;    // bytes of current_ that are valid
  bool ended_ = false;
};
