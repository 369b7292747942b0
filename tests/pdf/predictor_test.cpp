/*
 * Checks that undoing a row predictor after inflating gives back the original bytes. Generated
 * rows go through a forward predictor and Deflate from the test helpers, then are pulled through a
 * FlateDecodeStream with matching parameters and compared with the raw data. The later tests cover
 * defaults, refused parameters and damaged rows, where the failure state and the bytes delivered
 * before the fault count too. Parameters are set on a decoder before its first read.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "filter_test_util.h"
#include "foundation/warnings.h"
#include "pdf/filters/flate_decode.h"
#include "pdf/filters/predictor.h"

using filtertest::BytesStream;
using filtertest::Deflate;
using filtertest::DrainByChar;
using filtertest::DrainByRead;
using filtertest::Params;

namespace {

// A fixed seed gives the same bytes on every run, so a failing case can be repeated. The value
// walks by -4 to +4 per byte, plus 0 to 2 of noise, and the cast to char keeps only its low 8
// bits.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  // Smooth data, like image rows, with some noise.
  int v = 0;
  for (auto& c : s) {
    v += static_cast<int>(rng() % 9) - 4;
    c = static_cast<char>(v + static_cast<int>(rng() % 3));
  }
  return s;
}

// A piece of 0 pulls single characters; any other value is the size of each block read, so both
// ways out of the decoder share one helper.
std::string Inflate(const std::string& compressed, FilterParamMap* params, int piece) {
  BytesStream source(compressed);
  FlateDecodeStream decoder(&source, nullptr, 0);
  decoder.SetParams(params);
  return piece == 0 ? DrainByChar(&decoder) : DrainByRead(&decoder, piece);
}

}  // namespace

TEST(Predictor, PngFilterTypesRoundTrip) {
  struct Case {
    const char* name;
    int colors, bits, columns;
    std::vector<int> types;
  } cases[] = {
      {"none", 1, 8, 17, {0}},
      {"sub", 1, 8, 17, {1}},
      {"up", 1, 8, 17, {2}},
      {"average", 1, 8, 17, {3}},
      {"paeth", 1, 8, 17, {4}},
      {"mixed rows, RGB", 3, 8, 11, {0, 1, 2, 3, 4}},
      {"16-bit RGB: 6-byte pixels", 3, 16, 9, {4, 3, 1, 2}},
      {"CMYK", 4, 8, 5, {1, 4}},
      {"1-bit: pixels round up to one byte", 1, 1, 21, {1, 2, 3, 4}},
      {"4-bit grey", 1, 4, 13, {4, 1}},
      {"2-bit, 3 colours", 3, 2, 7, {3, 4, 2}},
      {"one column", 1, 8, 1, {4, 1, 3}},
  };
  for (const Case& c : cases) {
    // Rows are padded to whole bytes: 3 colours of 2 bits in 7 columns are 42 bits, so 6 bytes.
    const int rowBytes = (c.colors * c.bits * c.columns + 7) / 8;
    const int pixelBytes = std::max(1, (c.colors * c.bits + 7) / 8);
    const std::string raw = RandomBytes(static_cast<std::size_t>(rowBytes) * 23, 5);
    const std::string encoded = Deflate(filtertest::PngPredict(raw, rowBytes, pixelBytes, c.types));
    // Tries 10 and 15 on the same encoded data: the type byte in front of each row selects the
    // filter, not the predictor number.
    for (int predictor = 10; predictor <= 15; predictor += 5) {
      // Small pieces stop inside rows, so the decoder must keep its place between reads; 4096
      // exceeds the largest case, 54 * 23 = 1242 bytes.
      for (int piece : {0, 1, 5, 4096}) {
        FilterParamMap* params = Params({{u"/Predictor", predictor},
                                         {u"/Colors", c.colors},
                                         {u"/BitsPerComponent", c.bits},
                                         {u"/Columns", c.columns}});
        EXPECT_EQ(Inflate(encoded, params, piece), raw) << c.name << " piece " << piece;
      }
    }
  }
}

TEST(Predictor, TiffPredictorRoundTrips) {
  struct Case {
    const char* name;
    int colors, bits, columns;
  } cases[] = {
      {"8-bit grey", 1, 8, 19},  {"8-bit RGB", 3, 8, 10},      {"16-bit RGB", 3, 16, 6},
      {"16-bit grey", 1, 16, 9}, {"1-bit", 1, 1, 21},          {"2-bit RGB", 3, 2, 5},
      {"4-bit CMYK", 4, 4, 3},   {"4-bit grey, odd", 1, 4, 7},
  };
  for (const Case& c : cases) {
    const int rowBytes = (c.colors * c.bits * c.columns + 7) / 8;
    std::string raw = RandomBytes(static_cast<std::size_t>(rowBytes) * 9, 11);
    // Bits past the last sample of a row are not part of the picture.
    const int spare = rowBytes * 8 - c.colors * c.bits * c.columns;
    // Clears the spare low bits of each row's last byte. For 21 one-bit columns, spare is 24 - 21
    // = 3 and the mask keeps 0xF8; with no spare bits the byte is unchanged.
    for (std::size_t r = 0; r < 9; ++r) {
      raw[r * rowBytes + rowBytes - 1] =
          static_cast<char>(raw[r * rowBytes + rowBytes - 1] & (0xFF << spare));
    }
    const std::string encoded = Deflate(filtertest::TiffPredict(raw, c.columns, c.colors, c.bits));
    FilterParamMap* params = Params({{u"/Predictor", 2},
                                     {u"/Colors", c.colors},
                                     {u"/BitsPerComponent", c.bits},
                                     {u"/Columns", c.columns}});
    std::string out = Inflate(encoded, params, 3);
    // The size check keeps the indexing inside a short result, which the comparison below then
    // reports.
    for (std::size_t r = 0; r < 9 && out.size() == raw.size(); ++r) {
      out[r * rowBytes + rowBytes - 1] =
          static_cast<char>(out[r * rowBytes + rowBytes - 1] & (0xFF << spare));
    }
    EXPECT_EQ(out, raw) << c.name;
  }
}

TEST(Predictor, DefaultsAndInvalidParameters) {
  const std::string raw = RandomBytes(40, 2);
  // Predictor 1 (or none): the inflated bytes as they are.
  EXPECT_EQ(Inflate(Deflate(raw), Params({{u"/Predictor", 1}, {u"/Columns", 5}}), 0), raw);
  EXPECT_EQ(Inflate(Deflate(raw), Params({}), 0), raw);
  // PNG with the defaults: one 8-bit component, one column.
  const std::string oneColumn = filtertest::PngPredict(raw, 1, 1, {2});
  // Each one-byte row carries its own type byte, so 40 raw bytes become 80 before deflating.
  EXPECT_EQ(Inflate(Deflate(oneColumn), Params({{u"/Predictor", 12}}), 0), raw);

  struct Case {
    const char* name;
    std::initializer_list<std::pair<const char16_t*, std::int32_t>> params;
  } cases[] = {
      {"unknown predictor", {{u"/Predictor", 5}}},
      {"predictor above 15", {{u"/Predictor", 16}}},
      {"bits 3", {{u"/Predictor", 12}, {u"/BitsPerComponent", 3}}},
      {"no colours", {{u"/Predictor", 12}, {u"/Colors", 0}}},
      {"negative columns", {{u"/Predictor", 2}, {u"/Columns", -4}}},
      {"row too large", {{u"/Predictor", 12}, {u"/Columns", 0x7FFFFFFF}, {u"/Colors", 200}}},
  };
  for (const Case& c : cases) {
    // The compressed data are valid, so an empty result comes from the parameters alone.
    BytesStream source(Deflate(oneColumn));
    FlateDecodeStream decoder(&source, nullptr, 0);
    decoder.SetParams(Params(c.params));
    EXPECT_EQ(DrainByChar(&decoder), "") << c.name;
    EXPECT_NE(decoder.AtEnd(), 0) << c.name;
    // Refused parameters are a failure, not empty data.
    EXPECT_TRUE(decoder.Failed()) << c.name;
  }
}

TEST(Predictor, BadRowTypeOrShortRowEndTheData) {
  std::string raw = RandomBytes(4 * 6, 3);
  // A row is one type byte plus 6 data bytes, so row 2 starts at offset 14.
  std::string predicted = filtertest::PngPredict(raw, 6, 1, {1});
  // Row 2's filter type becomes 7: rows 0 and 1 come through, then the end.
  predicted[2 * 7] = 7;
  FilterParamMap* params = Params({{u"/Predictor", 10}, {u"/Columns", 6}});
  EXPECT_EQ(Inflate(Deflate(predicted), params, 0), raw.substr(0, 12));
  {
    BytesStream source(Deflate(predicted));
    FlateDecodeStream decoder(&source, nullptr, 0);
    decoder.SetParams(Params({{u"/Predictor", 10}, {u"/Columns", 6}}));
    // Must exist before the drain, because the bad row is only met while reading.
    WarningCollector collected;
    EXPECT_EQ(DrainByRead(&decoder, 5), raw.substr(0, 12));
    EXPECT_TRUE(decoder.Failed());
    EXPECT_TRUE(collected.Has(WarningCode::kStreamDecodeError));
  }

  // The data end inside row 3: its bytes that came are still delivered.
  const std::string cut = filtertest::PngPredict(raw, 6, 1, {2}).substr(0, 3 * 7 + 4);
  // The cut keeps 25 bytes: three whole rows, then a type byte and 3 data bytes, hence 18 + 3
  // decoded.
  EXPECT_EQ(Inflate(Deflate(cut), Params({{u"/Predictor", 12}, {u"/Columns", 6}}), 0),
            raw.substr(0, 18 + 3));
}
