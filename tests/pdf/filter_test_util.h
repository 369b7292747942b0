// Helpers shared by the decoder tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/stream.h"
#include "pdf/filters/filter_stream.h"

namespace filtertest {

// An input stream over a byte string that can be told to refuse rewinding
// and that counts how far it was read.
class BytesStream : public InputStream {
 public:
  explicit BytesStream(std::string data) : data_(std::move(data)) {}
  void Close() override { SimpleClose(); }
  int GetChar() override {
    if (ok_ == 0) return -1;
    int byte;
    if (TakePushedBack(&byte)) {
      ++position_;
      return byte;
    }
    if (position_ >= data_.size()) return -1;
    return static_cast<unsigned char>(data_[position_++]);
  }
  std::uint32_t Size() override { return static_cast<std::uint32_t>(data_.size()); }
  std::uint32_t Tell() override { return static_cast<std::uint32_t>(position_); }
  void UngetChar(int byte) override {
    if (byte == -1 || position_ == 0) return;
    --position_;
    InputStream::UngetChar(byte);
  }
  int AtEnd() override { return position_ >= data_.size() ? 1 : 0; }
  std::size_t Position() const { return position_; }

 private:
  std::string data_;
  std::size_t position_ = 0;
};

// Every byte a stream delivers through GetChar, at most limit of them.
std::string DrainByChar(InputStream* s, std::size_t limit = 1 << 24);
// Every byte a stream delivers through Read in pieces of the given size.
std::string DrainByRead(InputStream* s, std::int32_t piece, std::size_t limit = 1 << 24);

// A parameter map from (key, value) pairs.
FilterParamMap* Params(std::initializer_list<std::pair<const char16_t*, std::int32_t>> entries);

std::string Hex(const std::string& bytes);
std::string FromHex(const std::string& hex);

// zlib-compressed data.
std::string Deflate(const std::string& data, int level = 6);

}  // namespace filtertest

namespace filtertest {

// LZW-encodes data as PDF's LZWDecode reads it: codes most significant bit
// first, 256 clear, 257 end. early: the code width grows one code early
// (/EarlyChange 1). clearWhenFull: a clear code when the table fills;
// otherwise the table stays full. leadingClear: begin with a clear code.
std::string LzwEncode(const std::string& data, bool early, bool clearWhenFull = true,
                      bool leadingClear = true);

// PNG row filtering: each row of rowBytes raw bytes becomes a filter-type byte
// (types[row % types.size()]) and the filtered bytes.
std::string PngPredict(const std::string& raw, int rowBytes, int pixelBytes,
                       const std::vector<int>& types);
// TIFF predictor 2: horizontal differencing of samples of bits each.
std::string TiffPredict(const std::string& raw, int columns, int colors, int bits);

}  // namespace filtertest

namespace filtertest {

// The raw (as stored) or the decoded data of a stream object of a PDF file,
// through qpdf. False when qpdf is missing or fails.
bool QpdfStreamData(const std::string& pdf, int object, bool decoded, std::string* out);

}  // namespace filtertest

namespace filtertest {

// Equality of two byte strings, reported briefly (sizes and the first
// difference) when they differ.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

}  // namespace filtertest
