/*
 * These tests drive FlateDecodeStream over in-memory zlib data and compare what it delivers, byte
 * for byte, with the text or noise that was compressed. Inputs come from seeded generators, so a
 * failure repeats with the same bytes. A helper stream records how far the source was read, which
 * shows whether the decoder overran the compressed data. Besides good input, the tests cover
 * damaged and shortened data, a null or closed source, pushing a byte back, closing, and a heap
 * told to fail. Draining ends at the first -1 from GetChar or a Read that brings nothing, so the
 * state after the end is checked separately.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "filter_test_util.h"
#include "foundation/allocator.h"
#include "pdf/filters/flate_decode.h"

using filtertest::BytesStream;
using filtertest::Deflate;
using filtertest::DrainByChar;
using filtertest::DrainByRead;

namespace {

// Compressible text made of "word" plus a number below 500, with a newline in place of the blank
// about once in seven words. The loop overshoots and resize trims, so the result has exactly n
// bytes and may end inside a word.
std::string Text(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += "word" + std::to_string(rng() % 500) + (rng() % 7 == 0 ? "\n" : " ");
  s.resize(n);
  return s;
}

// Random bytes leave deflate nothing to shorten, so the decoder also meets data that do not
// shrink.
std::string Noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

}  // namespace

TEST(FlateDecode, DeliversExactlyTheInflatedBytes) {
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"512 bytes", Text(512, 1)},
      {"3 x 512 bytes", Text(1536, 2)},
      {"incompressible 4096 bytes", Noise(4096, 3)},
      {"odd size", Text(12345, 4)},
  };
  for (const Case& c : cases) {
    const std::string z = Deflate(c.data);
    for (int exact = 0; exact <= 1; ++exact) {
      // Piece 0 stands for reading through GetChar, the other values for the size of a Read.
      // 100000 is larger than any sample here, so the first Read asks for more than the data hold.
      for (int piece : {0, 1, 7, 512, 100000}) {
        BytesStream source(z);
        FlateDecodeStream decoder(&source, nullptr, static_cast<std::int16_t>(exact));
        EXPECT_EQ(decoder.BufferSize(), exact ? 1 : 512);
        const std::string out = piece == 0 ? DrainByChar(&decoder) : DrainByRead(&decoder, piece);
        EXPECT_TRUE(filtertest::SameBytes(out, c.data))
            << c.name << " exact " << exact << " piece " << piece;
        // The end has to be lasting: after the drain GetChar still answers -1, and Read answers 0
        // rather than the -1 that marks a failure.
        EXPECT_EQ(decoder.GetChar(), -1) << c.name;
        char b;
        EXPECT_EQ(decoder.Read(&b, 1), 0) << c.name;
        EXPECT_NE(decoder.AtEnd(), 0) << c.name;
        EXPECT_FALSE(decoder.Failed()) << c.name;
        // Every compressed byte, header and checksum included, was consumed.
        EXPECT_EQ(decoder.Tell(), z.size()) << c.name;
      }
    }
  }
}

TEST(FlateDecode, ExactReadStopsAtTheEndOfTheCompressedData) {
  const std::string data = Text(3000, 5);
  const std::string z = Deflate(data);
  BytesStream source(z + "EI Q more content after the image");
  FlateDecodeStream decoder(&source, nullptr, -1);
  EXPECT_EQ(DrainByRead(&decoder, 100), data);
  // The trailing operators stay unread in the source, so a caller can go on parsing right behind
  // the compressed data.
  EXPECT_EQ(source.Position(), z.size());

  // Without the flag the decoder reads ahead in 512-byte blocks.
  BytesStream buffered(z + std::string(600, ' '));
  // The 600 blanks are longer than one 512-byte block, so there is something behind the compressed
  // data for the last block to take in.
  FlateDecodeStream ahead(&buffered, nullptr, 0);
  EXPECT_EQ(DrainByRead(&ahead, 100), data);
  EXPECT_GT(buffered.Position(), z.size());
}

TEST(FlateDecode, CorruptOrCutDataEndEarlyWithoutLosingBytes) {
  const std::string data = Text(20000, 6);
  const std::string z = Deflate(data);
  std::string badCheck = z;
  // A zlib stream ends with a four-byte checksum of the uncompressed data. Changing its last byte
  // leaves the compressed data intact, so the whole text can still come out before the mismatch is
  // found.
  badCheck[badCheck.size() - 1] = static_cast<char>(badCheck.back() ^ 0x55);
  std::string badMiddle = z;
  for (std::size_t i = z.size() / 2; i < z.size() / 2 + 8; ++i) badMiddle[i] = '\xFF';
  struct Case {
    const char* name;
    std::string input;
    bool whole;  // every byte of the data comes through (else a prefix)
  } cases[] = {
      {"checksum wrong", badCheck, true},
      {"checksum cut off", z.substr(0, z.size() - 4), true},
      {"checksum half there", z.substr(0, z.size() - 2), true},
      {"cut in the middle", z.substr(0, z.size() / 2), false},
      {"header only", z.substr(0, 2), false},
      {"bad header", "\x12\x34" + z.substr(2), false},
      {"nothing", "", false},
  };
  // Cutting 4 bytes removes the checksum entirely and cutting 2 leaves half of it; both must still
  // give the full 20000 bytes. The cases not marked whole may give any shorter prefix, including
  // none.
  for (const Case& c : cases) {
    for (int exact = 0; exact <= 1; ++exact) {
      for (int piece : {0, 1, 999}) {
        BytesStream source(c.input);
        FlateDecodeStream decoder(&source, nullptr, static_cast<std::int16_t>(exact));
        const std::string out = piece == 0 ? DrainByChar(&decoder) : DrainByRead(&decoder, piece);
        if (c.whole) {
          EXPECT_TRUE(filtertest::SameBytes(out, data))
              << c.name << " exact " << exact << " piece " << piece;
        } else {
          EXPECT_LT(out.size(), data.size()) << c.name;
          EXPECT_TRUE(filtertest::SameBytes(out, data.substr(0, out.size()))) << c.name;
        }
        EXPECT_EQ(decoder.GetChar(), -1) << c.name;
        EXPECT_NE(decoder.AtEnd(), 0) << c.name;
      }
    }
  }
}

TEST(FlateDecode, CorruptDataInTheMiddleEndTheStream) {
  const std::string data = Text(20000, 6);
  std::string z = Deflate(data);
  // Eight bytes of 0xFF overwrite the middle, so roughly the first half of the compressed data is
  // still good.
  for (std::size_t i = z.size() / 2; i < z.size() / 2 + 8; ++i) z[i] = '\xFF';
  BytesStream source(z);
  FlateDecodeStream decoder(&source, nullptr, 0);
  const std::string out = DrainByRead(&decoder, 512);
  // What comes before the damage is right; then the data end.
  ASSERT_GT(out.size(), 1000u);
  // Damaged bits can decode to plausible but wrong bytes before zlib notices, so the comparison
  // stays with the first 1000 bytes, well ahead of the damage.
  EXPECT_EQ(out.substr(0, 1000), data.substr(0, 1000));
  EXPECT_TRUE(decoder.Failed());
  EXPECT_EQ(decoder.GetChar(), -1);
}

TEST(FlateDecode, ReadAnswersStoredBytesBeforeReportingFailure) {
  const std::string data = Text(5000, 7);
  std::string z = Deflate(data);
  z.back() = static_cast<char>(z.back() ^ 1);  // wrong checksum
  BytesStream source(z);
  FlateDecodeStream decoder(&source, nullptr, 0);
  // The buffer is larger than the 5000 bytes of data, so a single Read reaches the checksum as
  // well as the last byte.
  std::string buffer(8000, '\0');
  // One call that meets the failure after storing every byte answers them.
  EXPECT_EQ(decoder.Read(buffer.data(), 8000), 5000);
  EXPECT_EQ(buffer.substr(0, 5000), data);
  EXPECT_TRUE(decoder.Failed());
  // The failure is reported by the next call, once; then the end.
  EXPECT_EQ(decoder.Read(buffer.data(), 8000), -1);
  EXPECT_EQ(decoder.Read(buffer.data(), 8000), 0);
  EXPECT_EQ(decoder.GetChar(), -1);

  // Data that fail before any byte: the first call answers -1.
  BytesStream garbage(std::string("\x78\x9C\xFF\xFF\xFF\xFF", 6));
  // 78 9C is a valid zlib header. The low three bits of the following FF announce a final block of
  // the reserved type 3, so inflating fails before it yields a byte.
  FlateDecodeStream bad(&garbage, nullptr, 0);
  EXPECT_EQ(bad.Read(buffer.data(), 10), -1);
  EXPECT_EQ(bad.Read(buffer.data(), 10), 0);
}

TEST(FlateDecode, PushBackAndUnusableSource) {
  const std::string data = Text(100, 8);
  BytesStream source(Deflate(data));
  FlateDecodeStream decoder(&source, nullptr, 0);
  const int first = decoder.GetChar();
  // The byte pushed back must come out first in the Read calls that follow, although it was taken
  // with GetChar; otherwise the drained text would lack its first byte.
  decoder.UngetChar(first);
  EXPECT_EQ(decoder.AtEnd(), 0);
  EXPECT_EQ(DrainByRead(&decoder, 33), data);

  // Parameters are passed along with the null source, so construction is tried with a predictor
  // requested but nothing to read from. Read then answers 0, the plain end, not -1.
  FlateDecodeStream orphan(nullptr, filtertest::Params({{u"/Predictor", 12}}), 0);
  EXPECT_EQ(orphan.Ok(), 0);
  EXPECT_EQ(orphan.GetChar(), -1);
  char b;
  EXPECT_EQ(orphan.Read(&b, 1), 0);

  BytesStream closedSource("x");
  // The source still holds a byte, so it is its closed state that makes the decoder unusable.
  closedSource.Close();
  FlateDecodeStream closed(&closedSource, nullptr, 0);
  EXPECT_EQ(closed.Ok(), 0);
  EXPECT_EQ(closed.GetChar(), -1);
}

TEST(FlateDecode, CloseEndsDelivery) {
  // One byte of 2000 is read before closing, so the -1 afterwards comes from Close and not from
  // the end of the data.
  BytesStream source(Deflate(Text(2000, 9)));
  FlateDecodeStream decoder(&source, nullptr, 0);
  EXPECT_NE(decoder.GetChar(), -1);
  decoder.Close();
  EXPECT_EQ(decoder.GetChar(), -1);
  decoder.Close();  // twice is harmless
  EXPECT_EQ(decoder.Rewind(), 0);
}

TEST(FlateDecode, ZlibMemoryComesFromTheProgramsHeap) {
  const std::string data = Text(5000, 10);
  const std::string z = Deflate(data);
  // Built with memory to spare; then every allocation fails. zlib takes its
  // window on the first inflate call, through the hooks, so decoding fails.
  {
    BytesStream source(z);
    FlateDecodeStream decoder(&source, nullptr, 0);
    ASSERT_NE(decoder.Ok(), 0);
    // InjectFailures is a static setting that outlives the decoder, so it goes back to 0 before
    // the checks and cannot reach later tests.
    HeapAllocator::InjectFailures(1000);
    const std::string out = DrainByRead(&decoder, 256);
    HeapAllocator::InjectFailures(0);
    EXPECT_LT(out.size(), data.size());
    EXPECT_TRUE(decoder.Failed());
  }
  // No memory at construction: the decoder is unusable and says so.
  {
    BytesStream source(z);
    HeapAllocator::InjectFailures(1000);
    FlateDecodeStream decoder(&source, nullptr, 0);
    HeapAllocator::InjectFailures(0);
    // The drain runs with memory available again, so the empty result is due to the failed
    // construction alone.
    EXPECT_EQ(DrainByChar(&decoder), "");
  }
}
