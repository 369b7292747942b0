/*
 * Builds BMP files in memory and checks that BmpDecodeStream turns them into rows of red, green
 * and blue bytes. MakeBmp invents a picture, WriteBmp turns it into file bytes, and a MemoryStream
 * hands these to the decoder, which is started with Rewind before rows are read. ReadAll and
 * Expected both keep the row order of the file, so their results can be compared byte for byte.
 * Other tests spoil header fields or cut the data and expect an error, and the last one compares
 * the rows with those Pillow reads.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "filter_test_util.h"
#include "foundation/string_input_stream.h"
#include "pdf/filters/bmp_reader.h"
#include "tests/support/test_support.h"

using filtertest::SameBytes;

namespace {

// The header fields and the pixel rows are independent: WriteBmp stores width and height as given
// but writes whatever rows are in pixels. Tests use this to claim sizes that the data do not have.
struct Bmp {
  int width = 0;
  int height = 0;  // negative: top-down
  int bits = 24;
  int paletteEntries = -1;               // -1: all 2^bits; otherwise stored in the header
  std::vector<std::uint32_t> palette;    // 0xRRGGBB
  std::vector<std::vector<int>> pixels;  // rows in file order: index or 0xRRGGBB
};

// Low byte first, as BMP stores its numbers.
void Put16(std::string* s, int v) {
  s->push_back(static_cast<char>(v));
  s->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* s, std::uint32_t v) {
  Put16(s, static_cast<int>(v & 0xFFFF));
  Put16(s, static_cast<int>(v >> 16));
}

// The extra arguments spoil one header field at a time for the refusal tests. headerSize and
// compression change just the stored numbers: the info header written is 40 bytes long and the
// pixels are uncompressed in any case.
std::string WriteBmp(const Bmp& b, int sizeSkew = 0, int offsetSkew = 0, int headerSize = 40,
                     int compression = 0) {
  // A 24-bit picture has no palette. An 8-bit one stores 1 << 8 = 256 entries, or paletteEntries
  // of them if that is not negative.
  const int stored = b.bits < 24 ? (b.paletteEntries < 0 ? 1 << b.bits : b.paletteEntries) : 0;
  std::string pixels;
  for (const std::vector<int>& row : b.pixels) {
    std::string bytes;
    if (b.bits == 24) {
      for (int v : row) {
        bytes.push_back(static_cast<char>(v));
        bytes.push_back(static_cast<char>(v >> 8));
        bytes.push_back(static_cast<char>(v >> 16));
      }
    } else {
      // Indexes are packed with the leftmost pixel in the highest bits. Since 1, 2, 4 and 8 divide
      // 8, n reaches exactly 8 and no index is split between two bytes.
      unsigned acc = 0;
      int n = 0;
      for (int v : row) {
        acc = (acc << b.bits) | static_cast<unsigned>(v);
        n += b.bits;
        if (n == 8) {
          bytes.push_back(static_cast<char>(acc));
          acc = 0;
          n = 0;
        }
      }
      // A started byte is filled up with zero bits on the right, then the row is padded to a
      // multiple of four bytes. At 1 bit and 9 pixels the ninth pixel is shifted left by 7, and 2
      // bytes grow to 4.
      if (n > 0) bytes.push_back(static_cast<char>(acc << (8 - n)));
    }
    while (bytes.size() % 4 != 0) bytes.push_back('\0');
    pixels += bytes;
  }
  // 14 bytes of file header, 40 of info header and 4 per palette entry come before the pixels.
  // With 256 entries that is 54 + 1024 = 1078.
  const std::uint32_t offset = 14 + 40 + 4 * stored + offsetSkew;
  std::string out = "BM";
  Put32(&out, static_cast<std::uint32_t>(offset + pixels.size() + sizeSkew));
  Put32(&out, 0);
  Put32(&out, offset);
  Put32(&out, static_cast<std::uint32_t>(headerSize));
  Put32(&out, static_cast<std::uint32_t>(b.width));
  // A negative height becomes its two's complement bit pattern, which is how a top-down file
  // stores it.
  Put32(&out, static_cast<std::uint32_t>(b.height));
  Put16(&out, 1);
  Put16(&out, b.bits);
  Put32(&out, static_cast<std::uint32_t>(compression));
  Put32(&out, static_cast<std::uint32_t>(pixels.size()));
  Put32(&out, 2835);
  Put32(&out, 2835);
  // Zero in the header stands for the full 2^bits entries.
  Put32(&out, b.paletteEntries < 0 ? 0 : static_cast<std::uint32_t>(b.paletteEntries));
  Put32(&out, 0);
  for (int i = 0; i < stored; ++i) {
    // Palette entries are stored blue, green, red and a zero byte. Entries beyond the given
    // colours are written as black.
    const std::uint32_t c = i < static_cast<int>(b.palette.size()) ? b.palette[i] : 0;
    out.push_back(static_cast<char>(c));
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c >> 16));
    out.push_back('\0');
  }
  if (offsetSkew > 0) out.append(static_cast<std::size_t>(offsetSkew), '\x77');
  return out + pixels;
}

Bmp MakeBmp(int width, int rows, int bits, unsigned seed) {
  // A fixed seed makes a failing picture come back on the next run.
  std::mt19937 rng(seed);
  Bmp b;
  b.width = width;
  b.height = rows;
  b.bits = bits;
  if (bits < 24) {
    for (int i = 0; i < (1 << bits); ++i) b.palette.push_back(rng() & 0xFFFFFF);
  }
  for (int y = 0; y < rows; ++y) {
    std::vector<int> row;
    for (int x = 0; x < width; ++x) {
      // The remainder keeps each index below 2^bits, and so inside the palette filled above.
      row.push_back(bits == 24 ? static_cast<int>(rng() & 0xFFFFFF)
                               : static_cast<int>(rng() % (1u << bits)));
    }
    b.pixels.push_back(row);
  }
  return b;
}

// The file with another bit count in its info header.
std::string WithBits(std::string file, int bits) {
  // The bit count is at offset 28: 14 bytes of file header plus 14 into the info header. It is
  // patched in afterwards because WriteBmp packs just 24-bit pixels and indexes of at most 8 bits.
  file[28] = static_cast<char>(bits);
  file[29] = 0;
  return file;
}

// The expected rows, file order, as red, green, blue bytes.
std::string Expected(const Bmp& b) {
  std::string out;
  for (const std::vector<int>& row : b.pixels) {
    for (int v : row) {
      const std::uint32_t c = b.bits == 24 ? static_cast<std::uint32_t>(v) : b.palette[v];
      out.push_back(static_cast<char>(c >> 16));
      out.push_back(static_cast<char>(c >> 8));
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// All rows read through ReadRow; stops at the first failure.
std::string ReadAll(BmpDecodeStream* d) {
  std::string out;
  // A top-down picture reports a negative height; the number of rows is its absolute value.
  const int rows = d->Height() < 0 ? -d->Height() : d->Height();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(d->Width()) * 3);
  for (int y = 0; y < rows; ++y) {
    // Leaving early makes the result too short, so a comparison with the expected bytes fails
    // without a separate check.
    if (d->ReadRow(row.data()) == 0) break;
    out.append(reinterpret_cast<const char*>(row.data()), row.size());
  }
  return out;
}

}  // namespace

// The widths are chosen around the four-byte row padding and around partly filled index bytes.
TEST(BmpReader, ReadsEveryBitDepth) {
  struct Case {
    const char* name;
    int width, rows, bits;
  } cases[] = {
      {"24-bit, 1 pixel wide (3 bytes + 1 padding)", 1, 3, 24},
      {"24-bit, 4 wide (no padding)", 4, 2, 24},
      {"24-bit, 5 wide", 5, 4, 24},
      {"8-bit, 3 wide", 3, 5, 8},
      {"4-bit, 7 wide", 7, 3, 4},
      {"2-bit, 13 wide", 13, 2, 2},
      {"1-bit, 9 wide (2 bytes + 2 padding)", 9, 4, 1},
      {"1-bit, 32 wide", 32, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bmp bmp = MakeBmp(c.width, c.rows, c.bits, static_cast<unsigned>(c.width * 31 + c.bits));
    const std::string file = WriteBmp(bmp);
    MemoryStream source(file.data(), static_cast<std::uint32_t>(file.size()));
    BmpDecodeStream decoder(&source, nullptr);
    // Rewind returns -1 on success and 0 on failure.
    ASSERT_EQ(decoder.Rewind(), -1);
    EXPECT_EQ(decoder.Rewind(), -1);  // already started
    EXPECT_EQ(decoder.Width(), c.width);
    EXPECT_EQ(decoder.Height(), c.rows);
    // These two describe the rows handed out, which are 8-bit RGB for any file, while BitsPerPixel
    // is the depth stored in the file.
    EXPECT_EQ(decoder.BitsPerComponent(), 8);
    EXPECT_EQ(decoder.Components(), 3);
    EXPECT_EQ(decoder.BitsPerPixel(), c.bits);
    EXPECT_TRUE(SameBytes(ReadAll(&decoder), Expected(bmp)));
    EXPECT_FALSE(decoder.Error());
    EXPECT_EQ(decoder.GetChar(), -1);  // only rows
    EXPECT_NE(decoder.AtEnd(), 0);     // every byte of the file was used
  }
}

TEST(BmpReader, TopDownAndShortPalettes) {
  Bmp bmp = MakeBmp(6, 3, 8, 4);
  bmp.height = -3;  // passed on as stored
  // MakeBmp made 256 colours but just the first 20 are written, so the indexes are reduced below
  // 20 to stay inside the stored palette.
  bmp.paletteEntries = 20;
  for (auto& row : bmp.pixels) {
    for (int& v : row) v %= 20;
  }
  const std::string file = WriteBmp(bmp);
  MemoryStream source(file.data(), static_cast<std::uint32_t>(file.size()));
  BmpDecodeStream decoder(&source, nullptr);
  ASSERT_EQ(decoder.Rewind(), -1);
  EXPECT_EQ(decoder.Height(), -3);
  EXPECT_EQ(decoder.PaletteEntries(), 20);
  EXPECT_TRUE(SameBytes(ReadAll(&decoder), Expected(bmp)));
}

TEST(BmpReader, RefusesWhatItCannotRead) {
  const Bmp good = MakeBmp(5, 3, 24, 1);
  Bmp wide = good;
  // 0x40000000 times 3 rows is 3221225472, more than a signed 32-bit number holds.
  wide.width = 0x40000000;
  Bmp noWidth = good;
  noWidth.width = 0;
  Bmp noHeight = good;
  noHeight.height = 0;
  Bmp hugeTopDown = good;
  // -2^31 has no positive counterpart in 32 bits, so its row count cannot be formed by negation.
  hugeTopDown.height = static_cast<int>(0x80000000u);
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"file size 2 bytes larger than the stream", WriteBmp(good, 2)},
      {"file size smaller than the stream", WriteBmp(good, -1)},
      {"16-bit", WithBits(WriteBmp(good), 16)},
      {"32-bit", WithBits(WriteBmp(good), 32)},
      {"info header of 108 bytes", WriteBmp(good, 0, 0, 108)},
      {"compressed", WriteBmp(good, 0, 0, 40, 1)},
      {"data offset inside the headers", WriteBmp(good, 0, -10)},
      {"width x height overflows", WriteBmp(wide)},
      {"zero width", WriteBmp(noWidth)},
      {"zero height", WriteBmp(noHeight)},
      {"height of -2^31", WriteBmp(hugeTopDown)},
      {"cut inside the headers", WriteBmp(good).substr(0, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = c.file;
    if (std::string(c.name) == "cut inside the headers") {
      // Keep the size field honest so that the cut is what fails.
      file[2] = 30;
      // 30 fits in the lowest byte of the size field, so the other three are zero.
      file[3] = file[4] = file[5] = 0;
    }
    MemoryStream source(file.data(), static_cast<std::uint32_t>(file.size()));
    BmpDecodeStream decoder(&source, nullptr);
    EXPECT_EQ(decoder.Rewind(), 0);
    EXPECT_TRUE(decoder.Error());
    EXPECT_NE(decoder.AtEnd(), 0);
    // A refused file must also hand out no rows afterwards.
    std::uint8_t row[64];
    EXPECT_EQ(decoder.ReadRow(row), 0);
  }
}

TEST(BmpReader, RowCutShortFails) {
  const Bmp bmp = MakeBmp(4, 4, 24, 3);
  std::string file = WriteBmp(bmp);
  // Each row is 4 * 3 = 12 bytes without padding. Of the 48 pixel bytes 28 remain: two full rows
  // and 4 bytes of the third, so the third read fails.
  file.resize(file.size() - 20);  // the last row and a part of the one before
  // The size field must match the stream for the start to pass.
  const std::uint32_t size = static_cast<std::uint32_t>(file.size());
  for (int i = 0; i < 4; ++i) file[2 + i] = static_cast<char>(size >> (8 * i));
  MemoryStream source(file.data(), size);
  BmpDecodeStream decoder(&source, nullptr);
  ASSERT_EQ(decoder.Rewind(), -1);
  std::vector<std::uint8_t> row(12);
  EXPECT_EQ(decoder.ReadRow(row.data()), -1);
  EXPECT_EQ(decoder.ReadRow(row.data()), -1);
  EXPECT_EQ(decoder.ReadRow(row.data()), 0);
  EXPECT_TRUE(decoder.Error());
  // The failure is lasting: a further read does not start over.
  EXPECT_EQ(decoder.ReadRow(row.data()), 0);

  // The same with a palette picture.
  const Bmp small = MakeBmp(9, 4, 1, 4);
  std::string indexed = WriteBmp(small);
  indexed.resize(indexed.size() - 7);  // row 2 keeps one of its two bytes
  const std::uint32_t n = static_cast<std::uint32_t>(indexed.size());
  for (int i = 0; i < 4; ++i) indexed[2 + i] = static_cast<char>(n >> (8 * i));
  MemoryStream s2(indexed.data(), n);
  BmpDecodeStream d2(&s2, nullptr);
  ASSERT_EQ(d2.Rewind(), -1);
  // Rows take 4 bytes in the file, so the 9 bytes left hold two full rows, each giving 9 * 3
  // output bytes.
  EXPECT_EQ(ReadAll(&d2).size(), 9u * 3 * 2);
  EXPECT_TRUE(d2.Error());
}

TEST(BmpReader, MatchesPillow) {
  if (!testsupport::HaveProgram("/usr/bin/python3") ||
      testsupport::RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null", nullptr) != 0) {
    GTEST_SKIP() << "python3-pil missing";
  }
  const std::string dir = testsupport::ScratchDir("bmp_pillow");
  struct Case {
    const char* name;
    int width, rows, bits;
  } cases[] = {
      {"1-bit", 19, 7, 1},
      {"4-bit", 11, 6, 4},
      {"8-bit", 10, 5, 8},
      {"24-bit", 7, 9, 24},
  };
  std::vector<std::string> files, paths;
  for (const Case& c : cases) {
    // The files stay in memory as well, so that the decoder and Pillow read the same bytes.
    files.push_back(WriteBmp(MakeBmp(c.width, c.rows, c.bits, 77)));
    paths.push_back(dir + "/" + std::to_string(c.bits) + ".bmp");
    ASSERT_TRUE(testsupport::WriteFileBytes(paths.back(), files.back()));
  }
  // Pillow turns rows top-down: its output is flipped back into file order.
  std::string command =
      "/usr/bin/python3 -c \"import sys; from PIL import Image\n"
      "for p in sys.argv[1:]: sys.stdout.buffer.write(Image.open(p).convert('RGB')"
      ".transpose(Image.FLIP_TOP_BOTTOM).tobytes())\"";
  for (const std::string& path : paths) command += " '" + path + "'";
  std::string pillow;
  ASSERT_EQ(testsupport::RunCommand(command, &pillow), 0);
  // Pillow's output is one run of bytes for all pictures, and at is where the current one begins.
  std::size_t at = 0;
  for (std::size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    const std::size_t size = static_cast<std::size_t>(cases[k].width) * cases[k].rows * 3;
    ASSERT_LE(at + size, pillow.size());
    MemoryStream source(files[k].data(), static_cast<std::uint32_t>(files[k].size()));
    BmpDecodeStream decoder(&source, nullptr);
    ASSERT_EQ(decoder.Rewind(), -1);
    EXPECT_TRUE(SameBytes(ReadAll(&decoder), pillow.substr(at, size)));
    at += size;
  }
  // Nothing may be left over, or a size would have been wrong.
  EXPECT_EQ(at, pillow.size());
}
