/*
 * These tests run LzwDecodeStream on hand-made codes, on the output of the helper encoder and on
 * streams from real PDF files. Most checks go through Decode, which builds a source and a decoder
 * and drains them; tests that look at the code width, the failure flag or warnings build their own
 * decoder, because Decode gives back just the bytes. Expected bytes come from the original sample
 * or, for the corpus files, from qpdf. Both rules for widening codes are covered, since the wrong
 * one reads the data out of step.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "filter_test_util.h"
#include "foundation/warnings.h"
#include "pdf/filters/ascii85_decode.h"
#include "pdf/filters/lzw_decode.h"
#include "tests/support/test_support.h"

using filtertest::BytesStream;
using filtertest::DrainByChar;
using filtertest::DrainByRead;
using filtertest::FromHex;
using filtertest::Hex;
using filtertest::LzwEncode;
using filtertest::Params;

namespace {

// Piece 0 drains through GetChar, any other value through Read in pieces of that size. Null params
// leave the decoder on its defaults, which include the early change of width.
std::string Decode(const std::string& data, FilterParamMap* params = nullptr, int piece = 0) {
  BytesStream source(data);
  LzwDecodeStream decoder(&source, nullptr);
  if (params != nullptr) decoder.SetParams(params);
  return piece == 0 ? DrainByChar(&decoder) : DrainByRead(&decoder, piece);
}

// Text with repeats, so that strings grow long and the table fills.
std::string Sample(std::size_t n, unsigned seed, int alphabet) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    if (!s.empty() && rng() % 3 == 0) {
      const std::size_t from = rng() % s.size();
      // Copies 1 to 40 bytes from a random earlier place; substr stops at the end of the text, so
      // the run may be shorter.
      s += s.substr(from, 1 + rng() % 40);
    } else {
      // The cast wraps, so an alphabet of 256 gives all byte values and not just letters.
      s.push_back(static_cast<char>('a' + rng() % alphabet));
    }
  }
  s.resize(n);
  return s;
}

}  // namespace

TEST(LzwDecode, WorkedExamples) {
  // The 9-bit codes are 256, 45, 258, 258, 65, 259, 66, 257. When 258 first arrives it is not yet
  // in the table, so it means the previous string plus its own first byte: 2D 2D. The second 258
  // repeats that and defines 259 as 2D 2D 2D. The other input is the same without the leading 256.
  const std::string expected = "2D 2D 2D 2D 2D 41 2D 2D 2D 42";
  struct Case {
    const char* name;
    const char* input;
  } cases[] = {
      {"leading clear code", "80 0B 60 50 22 0C 0C 85 01"},
      {"no leading clear code", "16 C0 A0 44 18 19 0A 02"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Decode(FromHex(c.input))), expected) << c.name;
    // Pieces of 4 end in the middle of the second 258, so the rest of a string must be kept for
    // the next Read.
    EXPECT_EQ(Hex(Decode(FromHex(c.input), nullptr, 4)), expected) << c.name;
  }
}

TEST(LzwDecode, RoundTripsWithBothCodeWidthRules) {
  struct Case {
    const char* name;
    std::size_t size;
    int alphabet;
    bool early;
    bool clearWhenFull;
  } cases[] = {
      {"early, short", 300, 4, true, true},
      {"late, short", 300, 4, false, true},
      {"early, fills the table repeatedly", 60000, 26, true, true},
      {"late, fills the table repeatedly", 60000, 26, false, true},
      {"early, table stays full", 100000, 200, true, false},
      {"late, table stays full", 100000, 200, false, false},
      {"early, binary", 50000, 256, true, true},
  };
  for (const Case& c : cases) {
    const std::string data = Sample(c.size, 7, c.alphabet);
    const std::string encoded = LzwEncode(data, c.early, c.clearWhenFull);
    // An absent /EarlyChange counts as 1, so parameters are needed just for the late rule.
    FilterParamMap* params = c.early ? nullptr : Params({{u"/EarlyChange", 0}});
    EXPECT_EQ(Decode(encoded, params, 1000), data) << c.name;
    // The other rule reads the same codes wrongly once the width changes.
    if (c.size > 1000) {
      FilterParamMap* wrong = c.early ? Params({{u"/EarlyChange", 0}}) : nullptr;
      // Guards against a decoder that ignores the parameter. The 300-byte samples are left out
      // because they may end before the width changes, where both rules read alike.
      EXPECT_NE(Decode(encoded, wrong, 1000), data) << c.name;
    }
  }
}

TEST(LzwDecode, CodeWidthGrowsOneCodeEarly) {
  // 254 codes after the clear bring the next code to 511: width 10 from then.
  std::string data;
  // 7 is odd, so i * 7 runs through all 256 byte values before one repeats. The first 254 codes
  // therefore stand for one byte apiece, and looking at the decoder after each byte does not skip
  // over 511 or 512.
  for (int i = 0; i < 600; ++i) data.push_back(static_cast<char>(i * 7));
  for (int early = 0; early <= 1; ++early) {
    BytesStream source(LzwEncode(data, early != 0));
    LzwDecodeStream decoder(&source, nullptr);
    if (early == 0) decoder.SetParams(Params({{u"/EarlyChange", 0}}));
    std::string out;
    bool sawTenAt511 = false, sawTenAt512 = false;
    while (true) {
      int c = decoder.GetChar();
      if (c == -1) break;
      out.push_back(static_cast<char>(c));
      if (decoder.NextCode() == 511 && decoder.CodeWidth() == 10) sawTenAt511 = true;
      if (decoder.NextCode() == 512 && decoder.CodeWidth() == 10) sawTenAt512 = true;
    }
    EXPECT_EQ(out, data);
    // With the early rule the width is already 10 when the next code is 511; with the late rule it
    // is still 9 there and becomes 10 at 512.
    EXPECT_EQ(sawTenAt511, early != 0) << early;
    EXPECT_TRUE(sawTenAt512) << early;
    // Twelve bits is the widest LZW code in PDF.
    EXPECT_LE(decoder.CodeWidth(), 12);
  }
}

TEST(LzwDecode, BadOrTruncatedDataEndEarly) {
  const std::string data = Sample(5000, 3, 8);
  const std::string encoded = LzwEncode(data, true);
  struct Case {
    const char* name;
    std::string input;
    std::size_t atMost;  // decoded bytes at most
    bool failed;         // a code the table cannot serve (else the data just end)
  } cases[] = {
      {"empty", "", 0, false},
      {"only a clear code", FromHex("80 00"), 0, false},
      // 9-bit codes: 256 (clear), 257 (end).
      {"end code at once", FromHex("80 40 40"), 0, false},
      {"clear, then a code that is no byte", FromHex("80 60 00"), 0, true},
      // 9-bit codes: 256 (clear), 300 (not yet defined after a clear).
      {"first code after clear is not a byte", FromHex("80 4B 00"), 0, true},
      // 65 then 400 (above the next free code 258).
      {"code above the next code", FromHex("20 E4 00"), 1, true},
      {"cut in the middle", encoded.substr(0, encoded.size() / 2), data.size(), false},
      {"cut after one byte", encoded.substr(0, 1), 0, false},
  };
  // Too few bits for another code count as the end, not as a failure: "80 00" holds the clear code
  // and 7 spare bits, and a single byte holds no code at all. In "20 E4 00" the code 65 delivers
  // one byte before 400 fails, hence at most 1.
  for (const Case& c : cases) {
    const std::string out = Decode(c.input);
    EXPECT_LE(out.size(), c.atMost) << c.name;
    BytesStream source(c.input);
    LzwDecodeStream decoder(&source, nullptr);
    // Set up before the drain, because the warning arises during decoding. The warning and
    // Failed() have to agree in every case.
    WarningCollector collected;
    DrainByChar(&decoder);
    EXPECT_EQ(decoder.Failed(), c.failed) << c.name;
    EXPECT_EQ(collected.Has(WarningCode::kStreamDecodeError), c.failed) << c.name;
  }
  // A stream cut short delivers a prefix of the data.
  const std::string half = Decode(encoded.substr(0, encoded.size() / 2));
  EXPECT_GT(half.size(), 0u);
  // The size is checked first because an empty result would pass as a prefix too.
  EXPECT_EQ(half, data.substr(0, half.size()));
}

TEST(LzwDecode, AppliesPredictors) {
  // 3-colour, 8-bit pixels, 10 per row, PNG Paeth/Up/Sub rows, late change.
  std::string raw;
  // 1200 bytes make 40 rows of 30, which is 10 columns of 3 one-byte colours.
  for (int i = 0; i < 30 * 40; ++i) raw.push_back(static_cast<char>((i * 13) ^ (i >> 3)));
  // The row types 4, 2, 1, 3, 0 repeat down the image, so Average and unfiltered rows occur as
  // well. The first row is Paeth, which has no row above it and must take that row as zeros.
  const std::string predicted = filtertest::PngPredict(raw, 30, 3, {4, 2, 1, 3, 0});
  const std::string encoded = LzwEncode(predicted, false);
  FilterParamMap* params =
      Params({{u"/EarlyChange", 0}, {u"/Predictor", 15}, {u"/Colors", 3}, {u"/Columns", 10}});
  // Pieces of 7 do not divide the 30-byte rows, so reads cross from one row into the next.
  EXPECT_EQ(Decode(encoded, params, 7), raw);

  // TIFF prediction adds no type byte to a row, so the predicted data keep their size, and the
  // parameters alone tell the decoder what to undo.
  const std::string tiff = filtertest::TiffPredict(raw, 10, 3, 8);
  EXPECT_EQ(Decode(LzwEncode(tiff, true),
                   Params({{u"/Predictor", 2}, {u"/Colors", 3}, {u"/Columns", 10}})),
            raw);
}

TEST(LzwDecode, CorpusImagesMatchQpdf) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf missing";
  {
    // An ImageMagick LZW image.
    const std::string pdf = testsupport::CorpusFile("pypdf__imagemagick-lzw.pdf");
    std::string raw, decoded;
    // The stored bytes go through the decoder under test, and the decoded ones are the reference
    // it has to match.
    ASSERT_TRUE(filtertest::QpdfStreamData(pdf, 8, false, &raw));
    ASSERT_TRUE(filtertest::QpdfStreamData(pdf, 8, true, &decoded));
    EXPECT_EQ(Decode(raw), decoded);
  }
  {
    // /Filter [/ASCII85Decode /LZWDecode]: the decoders chained by hand.
    const std::string pdf = testsupport::CorpusFile("qpdf__lin5.pdf");
    std::string raw, decoded;
    ASSERT_TRUE(filtertest::QpdfStreamData(pdf, 149, false, &raw));
    ASSERT_TRUE(filtertest::QpdfStreamData(pdf, 149, true, &decoded));
    BytesStream source(raw);
    Ascii85DecodeStream a85(&source, nullptr);
    // Each decoder pulls from the one before it: lzw reads a85, which reads source. They are
    // declared in that order so that a decoder is destroyed before the stream it reads.
    LzwDecodeStream lzw(&a85, nullptr);
    EXPECT_EQ(DrainByRead(&lzw, 100), decoded);
  }
}
