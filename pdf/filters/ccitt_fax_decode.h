// /CCITTFaxDecode (/CCF): bilevel images coded with the modified Huffman runs
// of T.4 (one-dimensional), T.4 two-dimensional coding, or T.6 (Group 4). The
// output is the image's rows, each packed into whole bytes, most significant
// bit first; white is 1 unless /BlackIs1 is true.
#pragma once

#include <cstdint>

#include "pdf/filters/filter_stream.h"

class CcittFaxDecodeStream : public FilterStream {
 public:
  // Widest row accepted; wider /Columns fail the stream.
  static constexpr std::int32_t kMaxColumns = 1 << 20;

  CcittFaxDecodeStream(InputStream* source, FilterParamMap* params);
  ~CcittFaxDecodeStream() override;

  void Close() override;
  int GetChar() override;
  std::int32_t Read(void* buffer, std::int32_t n) override;
  int AtEnd() override;
  // Takes the parameters in: /K, /Columns, /Rows, /EndOfLine,
  // /EncodedByteAlign, /EndOfBlock, /BlackIs1, /DamagedRowsBeforeError. Must
  // come before anything is read.
  void SetParams(FilterParamMap* params) override;

  std::int32_t K() const { return k_; }
  std::int32_t Columns() const { return columns_; }
  std::int32_t Rows() const { return rows_; }
  bool EndOfBlock() const { return endOfBlock_ != 0; }
  bool EncodedByteAlign() const { return byteAlign_ != 0; }
  bool BlackIs1() const { return blackIs1_ != 0; }
  std::int32_t RowCount() const { return rowCount_; }

 private:
  void ApplyParams();
  void FreeLines();
  // The start of the data: an end-of-line code (after fill bits) is skipped
  // and, for mixed coding, the first tag bit read.
  void Prime();
  // Decodes the next row into rowBytes_; false when the data have ended.
  bool NextRow();
  bool DecodeTwoDimensional();
  bool DecodeOneDimensional();
  void AfterRow();
  void FillRowBytes();
  void ReadTagBit();
  // Skips zero fill bits and consumes an end-of-line code when one follows.
  bool TakeEndOfLine();

  // Bit input: the next n bits (n <= 16) without consuming them; zero bits
  // stand in past the end of the source while real bits remain; -1 when no
  // real bit is left.
  int LookBits(int n);
  void EatBits(int n);
  // A white or black run length (make-up codes summed); -1 on a bad code.
  std::int32_t ReadRun(bool white);

  // Decoding state.
  std::int16_t nextTwoDimensional_ = 0;
  std::int32_t rowCount_ = 0;
  std::uint64_t inputBits_ = 0;
  std::int32_t bitsHeld_ = 0;
  std::int32_t padBits_ = 0;  // zero bits appended past the end of the source
  bool sourceEnded_ = false;
  std::int32_t* referenceLine_ = nullptr;
  std::int32_t* codingLine_ = nullptr;
  std::int32_t lineCapacity_ = 0;
  std::uint8_t* rowBytes_ = nullptr;
  std::int32_t rowLength_ = 0;    // bytes per row
  std::int32_t rowPosition_ = 0;  // next byte of the row to deliver
  std::int16_t end_ = 0;
  bool primed_ = false;

  // Parameters.
  std::int16_t endOfLine_ = 0;
  std::int16_t byteAlign_ = 0;
  std::int16_t endOfBlock_ = -1;
  std::int16_t blackIs1_ = 0;
  std::int32_t k_ = 0;
  std::int32_t columns_ = 1728;
  std::int32_t rows_ = 0;
  std::int32_t damagedRows_ = 0;
};

// True when the code tables are prefix-free (every table slot is claimed by at
// most one code); a check for the tests.
bool CcittCodeTablesConsistent();
