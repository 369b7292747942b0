// Random and damaged inputs through every decoder: each must end its data
// (never crash, never loop) whatever it is given. Run under the sanitizers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "filter_test_util.h"
#include "pdf/filters/bmp_reader.h"
#include "pdf/filters/filter_factory.h"
#include "tests/support/test_support.h"

using filtertest::BytesStream;
using filtertest::Params;

namespace {

// Bounds the work when a short input expands a lot. The cap is checked between calls and the
// largest request is 300 bytes, so a total can pass 65536 by up to 299.
constexpr std::size_t kOutputCap = 1 << 16;

// LUMENO_FUZZ_SCALE=n runs n times as many inputs (for a long run by hand).
int Scale() {
  const char* text = std::getenv("LUMENO_FUZZ_SCALE");
  const int n = text != nullptr ? std::atoi(text) : 1;
  // atoi gives 0 for text that is not a number, so such text, zero and negative values all mean
  // one normal run.
  return n > 0 ? n : 1;
}

// Reads a decoder to its end (or the cap) mixing GetChar, Read and Skip.
std::size_t Exhaust(InputStream* s, std::mt19937* rng) {
  std::size_t total = 0;
  char buffer[300];
  int idle = 0;
  // One empty call does not end the loop. It takes three in a row, so the decoder is called again
  // after it has reported nothing more, and any call that yields bytes starts the count afresh.
  while (total < kOutputCap && idle < 3) {
    std::int32_t got = 0;
    switch ((*rng)() % 4) {
      case 0: {
        const int c = s->GetChar();
        got = c == -1 ? 0 : 1;
        if (c != -1 && (*rng)() % 8 == 0) {
          // Pushes the character back and reads it again, which still counts as one byte of
          // output.
          s->UngetChar(c);
          got = 0;
          s->GetChar();
          got = 1;
        }
        break;
      }
      case 1:
        got = s->Read(buffer, 1 + static_cast<std::int32_t>((*rng)() % 300));
        break;
      case 2:
        got = s->Skip(1 + static_cast<std::int32_t>((*rng)() % 100));
        break;
      default:
        got = s->Read(buffer, 7);
        break;
    }
    if (got <= 0) {
      ++idle;
    } else {
      idle = 0;
      total += static_cast<std::size_t>(got);
    }
    // The answer is not used, but asking after each step mixes AtEnd with the reads in whatever
    // state the decoder has reached.
    s->AtEnd();
  }
  return total;
}

std::string RandomBytes(std::mt19937* rng, std::size_t maxLength, const std::string& alphabet) {
  // The length runs from 1 to maxLength, so the result is never empty. An empty alphabet stands
  // for all 256 byte values.
  std::string s(1 + (*rng)() % maxLength, '\0');
  for (char& c : s) {
    c = alphabet.empty() ? static_cast<char>((*rng)()) : alphabet[(*rng)() % alphabet.size()];
  }
  return s;
}

// Flips, drops, inserts and cuts a few bytes; positions in `keep` stay.
std::string Damage(std::string s, std::mt19937* rng, const std::vector<std::size_t>& keep = {}) {
  const int edits = 1 + static_cast<int>((*rng)() % 4);
  // A cut at position 0 leaves an empty string. The check stops the loop there, as the next
  // position would be a remainder by zero.
  for (int e = 0; e < edits && !s.empty(); ++e) {
    const std::size_t at = (*rng)() % s.size();
    bool kept = false;
    for (std::size_t k : keep) kept = kept || k == at;
    // A hit on a kept index still uses up one of the 1 to 4 edits, so the input may come back
    // unchanged.
    if (kept) continue;
    switch ((*rng)() % 4) {
      case 0:
        s[at] = static_cast<char>(s[at] ^ (1 << ((*rng)() % 8)));
        break;
      case 1:
        s[at] = static_cast<char>((*rng)());
        break;
      case 2:
        s.erase(at, 1);
        break;
      default:
        s.resize(at);
        break;
    }
  }
  return s;
}

// Runs one input through the decoder the factory builds for the name. The parameters are handed
// over with the call and not deleted here, so each call needs a fresh map or null. A failed ASSERT
// leaves only this function, and the calling test goes on with its next input.
void Feed(const char16_t* name, const std::string& input, FilterParamMap* params,
          std::int16_t exact, std::mt19937* rng) {
  BytesStream source(input);
  FilterStream* decoder = CreateFilterDecoder(String(name, -1, 0), &source, params, exact);
  ASSERT_NE(decoder, nullptr);
  // A total below the cap means that Exhaust stopped on three empty calls, so the decoder has to
  // be at its end. At the cap it may still have data, and nothing is checked.
  if (Exhaust(decoder, rng) < kOutputCap) {
    // Once the data have ended they stay ended.
    EXPECT_EQ(decoder->GetChar(), -1);
    EXPECT_NE(decoder->AtEnd(), 0);
  }
  // The decoder reads from the local source, so it is deleted while that source still exists.
  delete decoder;
}

}  // namespace

TEST(DecoderFuzz, TextAndRunLengthFilters) {
  // Each test has its own fixed seed, so a failing input comes up again when the same build is run
  // again.
  std::mt19937 rng(1);
  for (int i = 0; i < 600 * Scale(); ++i) {
    Feed(u"/AHx", RandomBytes(&rng, 40, "0123456789abcdefABCDEFG \n>"), nullptr, 0, &rng);
    // The characters v to y lie outside the ASCII85 digits, which end at u. The z and ~ turn up at
    // random places, also inside a group.
    Feed(u"/A85", RandomBytes(&rng, 40, "!#$%&'()*+,-./0123456789:;<=>?@z~uvwxy \n"), nullptr, 0,
         &rng);
    Feed(u"/RL", RandomBytes(&rng, 40, ""), nullptr, 0, &rng);
  }
}

TEST(DecoderFuzz, LzwAndFlateWithPredictors) {
  std::mt19937 rng(2);
  std::string sample;
  for (int i = 0; i < 600; ++i)
    sample.push_back(static_cast<char>("abcab\x01\x02"[i % 7] + i / 50));
  const std::string lzwEarly = filtertest::LzwEncode(sample, true);
  const std::string lzwLate = filtertest::LzwEncode(sample, false);
  // The 600 bytes make 30 rows of 20, so each of the five PNG row types is used six times.
  const std::string zlib =
      filtertest::Deflate(filtertest::PngPredict(sample, 20, 2, {0, 1, 2, 3, 4}));
  for (int i = 0; i < 500 * Scale(); ++i) {
    // PDF defines 1, 2 and 10 to 15, so 7 tests an unknown predictor, as 3 does for the bits per
    // component below. One predictor serves all four inputs of a round, while every call of params
    // draws the other values anew and makes a new map.
    const int predictor = std::vector<int>{1, 2, 10, 12, 15, 7}[rng() % 6];
    auto params = [&] {
      return Params(
          {{u"/Predictor", predictor},
           {u"/Colors", static_cast<std::int32_t>(1 + rng() % 4)},
           {u"/BitsPerComponent", std::vector<std::int32_t>{1, 2, 4, 8, 16, 3}[rng() % 6]},
           {u"/Columns", static_cast<std::int32_t>(1 + rng() % 30)},
           {u"/EarlyChange", static_cast<std::int32_t>(rng() % 2)}});
    };
    Feed(u"/LZW", Damage(rng() % 2 ? lzwEarly : lzwLate, &rng), params(), 0, &rng);
    Feed(u"/LZW", RandomBytes(&rng, 60, ""), params(), 0, &rng);
    Feed(u"/Fl", Damage(zlib, &rng), params(), static_cast<std::int16_t>(rng() % 2 ? -1 : 0), &rng);
    // 78 9C is a valid zlib header: the method is deflate, and 0x789C = 30876 = 31 * 996 passes
    // the header check. The random bytes therefore reach the inflater instead of being refused at
    // once.
    Feed(u"/Fl", "\x78\x9C" + RandomBytes(&rng, 60, ""), params(), 0, &rng);
  }
}

TEST(DecoderFuzz, CcittFax) {
  std::mt19937 rng(3);
  // A few valid streams to damage: G4 white rows, 1-D rows.
  const std::vector<std::string> seeds = {
      std::string("\x80\x08\x00\x80", 4),
      std::string("\x71\x40\xE0\x07\x00\x10", 6),
      std::string("\x00\x1B\xCA\x45\x02\x5F\xF0\x00\x10\x01", 10),
  };
  for (int i = 0; i < 1500 * Scale(); ++i) {
    const std::string input =
        rng() % 3 == 0 ? RandomBytes(&rng, 50, "") : Damage(seeds[rng() % seeds.size()], &rng);
    FilterParamMap* params =
        Params({{u"/K", static_cast<std::int32_t>(rng() % 5) - 2},
                {u"/Columns", static_cast<std::int32_t>(1 + rng() % (rng() % 10 == 0 ? 5000 : 80))},
                {u"/Rows", static_cast<std::int32_t>(rng() % 6)},
                {u"/EndOfBlock", static_cast<std::int32_t>(rng() % 2)},
                {u"/EncodedByteAlign", static_cast<std::int32_t>(rng() % 2)},
                {u"/BlackIs1", static_cast<std::int32_t>(rng() % 2)}});
    Feed(u"/CCF", input, params, 0, &rng);
  }
}

TEST(DecoderFuzz, DctFromDamagedJpeg) {
  if (!testsupport::HaveProgram("cjpeg")) GTEST_SKIP() << "cjpeg missing";
  const std::string dir = testsupport::ScratchDir("fuzz_dct");
  std::string ppm = "P6\n12 10\n255\n";
  for (int i = 0; i < 12 * 10; ++i) {
    ppm.push_back(static_cast<char>(i * 2));
    ppm.push_back(static_cast<char>(255 - i));
    ppm.push_back(static_cast<char>((i * 37) & 0xFF));
  }
  ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/in.ppm", ppm));
  std::vector<std::string> jpegs;
  for (const char* options : {"", "-progressive", "-restart 1 -sample 1x1", "-grayscale"}) {
    // Each run overwrites out.jpg, so the file is read back before the next set of options.
    ASSERT_EQ(testsupport::RunCommand(std::string("cjpeg ") + options + " -outfile '" + dir +
                                          "/out.jpg' '" + dir + "/in.ppm'",
                                      nullptr),
              0);
    std::string jpeg;
    ASSERT_TRUE(testsupport::ReadFileBytes(dir + "/out.jpg", &jpeg));
    jpegs.push_back(jpeg);
  }
  std::mt19937 rng(4);
  // Damaged pictures must not make the decoder print anything. No ASSERT stands in this function
  // between here and the end of the capture, so the capture is always closed.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 400 * Scale(); ++i) {
    const std::string& jpeg = jpegs[rng() % jpegs.size()];
    // The frame's size stays as it is: a damaged size may ask for a picture
    // of millions of rows, which is legitimate work but not a quick test.
    std::vector<std::size_t> keep;
    for (std::size_t at = 0; at + 9 < jpeg.size(); ++at) {
      if (jpeg[at] == '\xFF' && (jpeg[at + 1] == '\xC0' || jpeg[at + 1] == '\xC2')) {
        // These nine bytes are the marker (2), segment length (2), precision (1), height (2) and
        // width (2). C0 starts a baseline frame and C2 a progressive one.
        for (std::size_t k = at; k < at + 9; ++k) keep.push_back(k);
      }
    }
    Feed(u"/DCT", Damage(jpeg, &rng, keep), nullptr, static_cast<std::int16_t>(rng() % 2 ? -1 : 0),
         &rng);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DecoderFuzz, BmpFromDamagedFiles) {
  std::mt19937 rng(5);
  for (int i = 0; i < 800 * Scale(); ++i) {
    // A small palette or true-colour file, then damaged.
    const int bits = std::vector<int>{1, 2, 4, 8, 24}[rng() % 5];
    const int width = 1 + static_cast<int>(rng() % 9), height = 1 + static_cast<int>(rng() % 5);
    // BMP rows are padded to a multiple of 4 bytes. At 24 bits and width 3 the pixels take 9 bytes
    // and the row 12.
    const int rowBytes = ((bits * width + 7) / 8 + 3) / 4 * 4;
    // Four bytes for each of the 2^bits colours, so 8 bytes at 1 bit and 1024 at 8 bits. 24-bit
    // files have no palette.
    const int palette = bits < 24 ? 4 << bits : 0;
    // 54 is the 14-byte file header plus the 40-byte info header.
    std::string file(static_cast<std::size_t>(54 + palette + rowBytes * height), '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int k = 0; k < 4; ++k) file[at + k] = static_cast<char>(v >> (8 * k));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, static_cast<std::uint32_t>(54 + palette));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A negative height marks a file whose rows are stored from the top down.
    put32(22, static_cast<std::uint32_t>(rng() % 2 ? height : -height));
    file[26] = 1;
    file[28] = static_cast<char>(bits);
    for (std::size_t k = 54; k < file.size(); ++k) file[k] = static_cast<char>(rng());
    std::string damaged = Damage(file, &rng);
    if (rng() % 2) put32(2, static_cast<std::uint32_t>(damaged.size() >= 6 ? damaged.size() : 0));
    if (damaged.size() < 6) damaged = file;
    BytesStream source(damaged);
    BmpDecodeStream decoder(&source, nullptr);
    // A damaged width may be huge. The limit keeps the row buffer at no more than 4096 * 3 = 12288
    // bytes.
    if (decoder.Rewind() != -1 || decoder.Width() > 4096) continue;
    // Widened before the sign changes, because -2147483648 has no positive counterpart in 32 bits.
    const std::int64_t rows =
        decoder.Height() < 0 ? -std::int64_t{decoder.Height()} : decoder.Height();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(decoder.Width()) * 3);
    for (std::int64_t y = 0; y < rows && y < 64 && decoder.ReadRow(row.data()) != 0; ++y) {
    }
  }
}
