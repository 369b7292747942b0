/*
 * Checks CcittFaxDecodeStream against hand-written bit strings, against strips coded by libtiff
 * and against images that pdfimages takes out of PDF files. Coded bytes go through a BytesStream
 * into the decoder, parameters are set before the first read, and the output is drained by
 * character or in pieces. The small cases compare hex text. The larger ones pass the output
 * through Unpack and compare pixel rows, so that padding bits at the row ends do not matter. Tests
 * that need outside programs or the corpus are skipped when these are missing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "filter_test_util.h"
#include "pdf/filters/ccitt_fax_decode.h"
#include "pdf/filters/filter_factory.h"
#include "tests/support/test_support.h"

using filtertest::BytesStream;
using filtertest::DrainByChar;
using filtertest::DrainByRead;
using filtertest::Hex;
using filtertest::Params;
using filtertest::SameBytes;

namespace {

// Bytes from a text of 0 and 1 (other characters ignored), zero-padded.
std::string Bits(const std::string& text) {
  std::string out;
  int n = 0;
  unsigned acc = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    // The first digit ends up in the highest bit, the order in which the codes are read.
    acc = (acc << 1) | (c == '1');
    if (++n == 8) {
      out.push_back(static_cast<char>(acc));
      n = 0;
      acc = 0;
    }
  }
  // Zero bits fill the last byte: "1000 00011" becomes 10000001 10000000.
  if (n > 0) out.push_back(static_cast<char>(acc << (8 - n)));
  return out;
}

// A piece of 0 reads one character at a time, and any other value reads blocks of that size, so
// both ways of reading can be tested. Null params leaves the decoder at its defaults.
std::string Decode(const std::string& data, FilterParamMap* params, int piece = 0) {
  BytesStream source(data);
  CcittFaxDecodeStream decoder(&source, nullptr);
  if (params != nullptr) decoder.SetParams(params);
  return piece == 0 ? DrainByChar(&decoder) : DrainByRead(&decoder, piece);
}

// Eleven zeros and a one, the end-of-line code. Two in a row end Group 4 data, and six end Group 3
// data.
const char* kEol = "000000000001";

}  // namespace

// If one code were the beginning of another, a decoder could not tell where the shorter one ends.
TEST(CcittFaxDecode, CodeTablesArePrefixFree) { EXPECT_TRUE(CcittCodeTablesConsistent()); }

// Runs are written out by hand and rows are traced to their bytes. In the 1-D row "1000 00011" 3
// white pixels are ones and 7 black ones are zeros: 11100000 00, padded to E0 00. In the Group 4
// cases the single bit 1 says that the colour changes where it does in the row above. The row
// above the first one counts as white, so a white row comes out. In the unaligned Group 4 case the
// seven padding zeros match no mode code, so decoding ends after one row.
TEST(CcittFaxDecode, SmallHandCodedImages) {
  const std::string eofb = std::string(kEol) + kEol;
  struct Case {
    const char* name;
    std::string data;
    std::initializer_list<std::pair<const char16_t*, std::int32_t>> params;
    // Hex bytes, with white as 1 unless /BlackIs1 is set. The unused bits at the end of a row are
    // zero.
    const char* output;
  } cases[] = {
      {"G4, one white row", Bits("1" + eofb), {{u"/K", -1}, {u"/Columns", 8}}, "FF"},
      {"G4, one white row, BlackIs1",
       Bits("1" + eofb),
       {{u"/K", -1}, {u"/Columns", 8}, {u"/BlackIs1", 1}},
       "00"},
      // White 3 (1000), black 7 (00011).
      {"1-D row, 3 white 7 black", Bits("1000 00011"), {{u"/K", 0}, {u"/Columns", 10}}, "E0 00"},
      // White 0 (00110101), black 8 (000101).
      {"row starting black", Bits("00110101 000101"), {{u"/K", 0}, {u"/Columns", 8}}, "00"},
      // Two rows of 10: white 2 black 8, then white 10 (00111); then the end.
      {"two 1-D rows", Bits("0111 000101 00111"), {{u"/K", 0}, {u"/Columns", 10}}, "C0 00 FF C0"},
      // The same with each row starting on a byte boundary.
      {"byte-aligned rows",
       Bits("0111000101 000000 00111"),
       {{u"/K", 0}, {u"/Columns", 10}, {u"/EncodedByteAlign", 1}},
       "C0 00 FF C0"},
      // Rows 2 with /EndOfBlock false: a third row in the data is not read.
      {"rows limit",
       Bits("00111 00111 00111"),
       {{u"/K", 0}, {u"/Columns", 10}, {u"/EndOfBlock", 0}, {u"/Rows", 2}},
       "FF C0 FF C0"},
      {"rows unlimited without end of block",
       Bits("00111 00111 00111"),
       {{u"/K", 0}, {u"/Columns", 10}, {u"/EndOfBlock", 0}},
       "FF C0 FF C0 FF C0"},
      // An end-of-line code at the start is skipped (also with fill bits).
      {"leading end of line",
       Bits(std::string(kEol) + "00111"),
       {{u"/K", 0}, {u"/Columns", 10}},
       "FF C0"},
      {"leading end of line without end of block",
       Bits(std::string("0000") + kEol + "00111"),
       {{u"/K", 0}, {u"/Columns", 10}, {u"/EndOfBlock", 0}, {u"/Rows", 1}},
       "FF C0"},
      // Mixed coding: EOL + tag 1 (1-D row), EOL + tag 0 (2-D row: V0).
      {"mixed 1-D and 2-D rows",
       Bits(std::string(kEol) + "1 0111 000101" + kEol + "0 1 1" + kEol + "1" + kEol + "1"),
       {{u"/K", 2}, {u"/Columns", 10}},
       "C0 00 C0 00"},
      // Return to control after a 1-D row: six end-of-line codes end it.
      {"return to control",
       Bits("00111" + std::string(kEol) + kEol + kEol + kEol + kEol + kEol + "00111"),
       {{u"/K", 0}, {u"/Columns", 10}},
       "FF C0"},
      // Cut in the middle of the second row: only the first row comes out.
      {"cut mid-row", Bits("0111 000101 0111 0"), {{u"/K", 0}, {u"/Columns", 10}}, "C0 00"},
      // G4 rows padded to byte boundaries: without /EncodedByteAlign the
      // padding is read as codes and the data end after the first row.
      {"G4 byte-aligned rows",
       Bits("10000000 10000000"),
       {{u"/K", -1},
        {u"/Columns", 8},
        {u"/EncodedByteAlign", 1},
        {u"/EndOfBlock", 0},
        {u"/Rows", 2}},
       "FF FF"},
      {"G4 padded rows read unaligned",
       Bits("10000000 10000000"),
       {{u"/K", -1}, {u"/Columns", 8}, {u"/EndOfBlock", 0}, {u"/Rows", 2}},
       "FF"},
      {"no mode code matches", Bits("0000001 1"), {{u"/K", -1}, {u"/Columns", 8}}, ""},
      {"end of line where a run is due",
       Bits(std::string("0111") + kEol),
       {{u"/K", 0}, {u"/Columns", 10}},
       ""},
      {"empty", "", {{u"/K", -1}, {u"/Columns", 8}}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Decode(c.data, Params(c.params))), c.output) << c.name;
    // Blocks of 3 bytes do not line up with the rows, so a row has to be carried over from one
    // read to the next.
    EXPECT_EQ(Hex(Decode(c.data, Params(c.params), 3)), c.output) << c.name;
  }
}

TEST(CcittFaxDecode, ParametersAndTheirDefaults) {
  BytesStream source("");
  CcittFaxDecodeStream defaults(&source, nullptr);
  EXPECT_EQ(defaults.K(), 0);
  EXPECT_EQ(defaults.Columns(), 1728);
  EXPECT_EQ(defaults.Rows(), 0);
  EXPECT_TRUE(defaults.EndOfBlock());
  EXPECT_FALSE(defaults.EncodedByteAlign());
  EXPECT_FALSE(defaults.BlackIs1());

  // Defaults decode a 1728-pixel 1-D row after a leading end of line:
  // white 1728 (010011011) and white 0 (00110101) then black 0.
  const std::string row = Bits(std::string(kEol) + "010011011 00110101 0000110111");
  // 1728 white pixels are 1728 / 8 = 216 bytes of ones.
  EXPECT_EQ(Decode(row, nullptr), std::string(216, '\xFF'));

  // Parameters given after construction (as the chain hands them over) find
  // the data untouched.
  BytesStream later(Bits("1" + std::string(kEol) + kEol));
  CcittFaxDecodeStream decoder(&later, nullptr);
  // The parameters have to arrive before the first read, because they decide how the very first
  // bits are understood.
  decoder.SetParams(Params({{u"/K", -1}, {u"/Columns", 8}}));
  EXPECT_EQ(Hex(DrainByChar(&decoder)), "FF");

  struct Bad {
    const char* name;
    // 1 << 21 is 2097152 columns, which the decoder refuses just like zero and negative widths.
    std::int32_t columns;
  } bad[] = {{"zero columns", 0}, {"negative columns", -5}, {"too many columns", 1 << 21}};
  for (const Bad& b : bad) {
    BytesStream s(Bits("1"));
    CcittFaxDecodeStream d(&s, nullptr);
    d.SetParams(Params({{u"/K", -1}, {u"/Columns", b.columns}}));
    // A bad width shows at once in Ok(), and reading then gives the end of data instead of pixels.
    EXPECT_EQ(d.Ok(), 0) << b.name;
    EXPECT_EQ(d.GetChar(), -1) << b.name;
  }
}

namespace {

// ---- images coded by libtiff ----

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::string> rows;  // one byte per pixel: 1 black, 0 white
};

// Rows that mostly follow the row above (so that 2-D coding has vertical
// modes to use), with runs of every length up to the width.
Picture MakePicture(int width, int height, unsigned seed, int maxRun) {
  // The seed fixes the sequence of random numbers, so each picture case has its own rows.
  std::mt19937 rng(seed);
  Picture p;
  p.width = width;
  p.height = height;
  std::string previous(static_cast<std::size_t>(width), 0);
  for (int y = 0; y < height; ++y) {
    std::string row;
    // About three of four rows copy the one above. The first row has nothing to copy and is always
    // built from runs.
    if (y > 0 && rng() % 4 != 0) {
      row = previous;
      // Up to three short stretches of 1 to 4 pixels are inverted, which moves colour changes by a
      // few pixels or adds new ones.
      for (int k = 0; k < 3; ++k) {
        const int x = static_cast<int>(rng() % static_cast<unsigned>(width));
        const int n = 1 + static_cast<int>(rng() % 4);
        // A stretch that would pass the right edge is clipped there.
        for (int i = x; i < std::min(width, x + n); ++i) row[i] = static_cast<char>(1 - row[i]);
      }
    } else {
      char colour = static_cast<char>(rng() % 2);
      while (static_cast<int>(row.size()) < width) {
        // One run in three may be nearly as long as maxRun, the others stay below 70. A run of
        // length 0 is allowed and just switches the colour.
        int run = static_cast<int>(rng() % static_cast<unsigned>(rng() % 3 == 0 ? maxRun : 70));
        row.append(static_cast<std::size_t>(run), colour);
        colour = static_cast<char>(1 - colour);
      }
      // The last run may go past the width and is cut back.
      row.resize(static_cast<std::size_t>(width));
    }
    p.rows.push_back(row);
    previous = row;
  }
  return p;
}

// Low byte first, to fit the "II" byte order that WriteTiff declares.
void Put16(std::string* s, int v) {
  s->push_back(static_cast<char>(v));
  s->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* s, std::uint32_t v) {
  Put16(s, static_cast<int>(v & 0xFFFF));
  Put16(s, static_cast<int>(v >> 16));
}

// An uncompressed bilevel TIFF, 0 white, one strip.
std::string WriteTiff(const Picture& p) {
  // Rounded up to whole bytes: 97 pixels take 13.
  const int rowBytes = (p.width + 7) / 8;
  std::string pixels;
  for (const std::string& row : p.rows) {
    std::string packed(static_cast<std::size_t>(rowBytes), '\0');
    for (int x = 0; x < p.width; ++x) {
      // The leftmost pixel is the highest bit. Pixel 10 sets 0x80 >> 2 = 0x20 in byte 1.
      if (row[x] != 0) packed[x / 8] = static_cast<char>(packed[x / 8] | (0x80 >> (x % 8)));
    }
    pixels += packed;
  }
  std::string t = "II";
  Put16(&t, 42);
  // The directory follows directly behind the 8-byte header.
  Put32(&t, 8);
  // Has to equal the number of entry calls below, because the directory size and the data offset
  // are computed from it. TIFF also wants the tags in ascending order.
  const int entries = 9;
  // Header 8, entry count 2, nine entries of 12 bytes and the closing offset 4: the pixels begin
  // at byte 122.
  const std::uint32_t dataOffset = 8 + 2 + entries * 12 + 4;
  Put16(&t, entries);
  // Writes one 12-byte directory entry with a single value. A 16-bit value (type 3) sits in the
  // first two bytes of the four-byte value field, and zeros fill the rest.
  auto entry = [&](int tag, int type, std::uint32_t value) {
    Put16(&t, tag);
    Put16(&t, type);
    Put32(&t, 1);
    if (type == 3) {
      Put16(&t, static_cast<int>(value));
      Put16(&t, 0);
    } else {
      Put32(&t, value);
    }
  };
  entry(256, 4, static_cast<std::uint32_t>(p.width));
  entry(257, 4, static_cast<std::uint32_t>(p.height));
  entry(258, 3, 1);
  entry(259, 3, 1);
  entry(262, 3, 0);  // 0 is white
  entry(273, 4, dataOffset);
  entry(277, 3, 1);
  // As many rows per strip as the picture has, so there is one strip.
  entry(278, 4, static_cast<std::uint32_t>(p.height));
  entry(279, 4, static_cast<std::uint32_t>(pixels.size()));
  // A zero offset says that no further directory follows.
  Put32(&t, 0);
  return t + pixels;
}

// Reads a little-endian number from its last byte back to its first: the bytes 34 12 give 0x1234.
// The cast to unsigned char keeps bytes from 0x80 up from being extended with sign bits.
std::uint32_t Get(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The strips of a little-endian TIFF, in order.
bool ReadStrips(const std::string& tiff, std::vector<std::string>* strips) {
  if (tiff.size() < 8 || tiff.substr(0, 2) != "II") return false;
  // The position of the directory is stored at byte 4 and need not be 8 in files that another
  // program wrote.
  const std::uint32_t ifd = Get(tiff, 4, 4);
  const int count = static_cast<int>(Get(tiff, ifd, 2));
  std::vector<std::uint32_t> offsets, lengths;
  for (int i = 0; i < count; ++i) {
    const std::size_t e = ifd + 2 + 12 * static_cast<std::size_t>(i);
    const int tag = static_cast<int>(Get(tiff, e, 2));
    // 273 lists where the strips begin and 279 how long they are.
    if (tag != 273 && tag != 279) continue;
    // Type 3 values take two bytes; the rest are read as four.
    const int size = Get(tiff, e + 2, 2) == 3 ? 2 : 4;
    const std::uint32_t n = Get(tiff, e + 4, 4);
    // Up to four bytes of values are stored in the entry itself. For more, the field holds their
    // offset in the file: 30 strips with 4-byte offsets need 120 bytes and so lie elsewhere.
    const std::size_t at = n * size <= 4 ? e + 8 : Get(tiff, e + 8, 4);
    std::vector<std::uint32_t>& values = tag == 273 ? offsets : lengths;
    for (std::uint32_t k = 0; k < n; ++k) values.push_back(Get(tiff, at + k * size, size));
  }
  // Each strip needs both an offset and a length.
  if (offsets.empty() || offsets.size() != lengths.size()) return false;
  strips->clear();
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    // Without this check substr would quietly return a shorter strip.
    if (offsets[k] + lengths[k] > tiff.size()) return false;
    strips->push_back(tiff.substr(offsets[k], lengths[k]));
  }
  return true;
}

// Fails unless there is exactly one strip, and leaves *strip unchanged in that case.
bool ReadStrip(const std::string& tiff, std::string* strip) {
  std::vector<std::string> strips;
  if (!ReadStrips(tiff, &strips) || strips.size() != 1) return false;
  *strip = strips[0];
  return true;
}

// Decoded bytes (white 1) as one byte per pixel (1 black), rows cut to the
// width.
std::vector<std::string> Unpack(const std::string& bytes, int width) {
  const int rowBytes = (width + 7) / 8;
  std::vector<std::string> rows;
  // An incomplete row at the end is dropped, so cut output shows up as a missing row when the
  // counts are compared.
  for (std::size_t at = 0; at + rowBytes <= bytes.size(); at += rowBytes) {
    std::string row(static_cast<std::size_t>(width), 0);
    for (int x = 0; x < width; ++x) {
      // Pixel 0 is bit 7 of its byte. With a width of 81 each row has 11 bytes, and the last 7
      // bits are never looked at.
      const bool white = (static_cast<unsigned char>(bytes[at + x / 8]) >> (7 - x % 8)) & 1;
      row[x] = white ? 0 : 1;
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(CcittFaxDecode, MatchesLibtiffCoding) {
  if (!testsupport::HaveProgram("tiffcp")) GTEST_SKIP() << "tiffcp missing (libtiff-tools)";
  const std::string dir = testsupport::ScratchDir("ccitt_libtiff");
  struct PictureCase {
    const char* name;
    int width, height, maxRun;
    // Also names the files, so the seeds must differ between the pictures.
    unsigned seed;
  } pictures[] = {
      {"odd width", 97, 40, 97, 1},
      {"wide runs", 3000, 12, 3000, 2},  // make-up codes up to 2560
                                         // and beyond
      {"narrow", 1, 9, 1, 3},
      {"byte wide", 8, 5, 8, 4},
      {"noise", 64, 48, 3, 5},
  };
  struct Coding {
    const char* name;
    const char* scheme;
    // Negative is Group 4, zero is 1-D coding and positive is mixed coding. Both 1 and 3 appear,
    // as any positive value selects the mixed form.
    std::int32_t k;
    std::int32_t byteAlign;
  } codings[] = {
      {"G4", "g4", -1, 0},
      {"G3 1-D", "g3:1d", 0, 0},
      {"G3 2-D", "g3:2d", 1, 0},
      {"G3 1-D with fill bits", "g3:1d:fill", 0, 0},
      {"G3 2-D with fill bits", "g3:2d:fill", 3, 0},
  };
  for (const PictureCase& pc : pictures) {
    const Picture picture = MakePicture(pc.width, pc.height, pc.seed, pc.maxRun);
    const std::string in = dir + "/" + std::to_string(pc.seed) + ".tif";
    ASSERT_TRUE(testsupport::WriteFileBytes(in, WriteTiff(picture)));
    for (const Coding& coding : codings) {
      SCOPED_TRACE(std::string(pc.name) + ", " + coding.name);
      const std::string out = dir + "/" + std::to_string(pc.seed) + "_" + coding.scheme + ".tif";
      // -r with the full height asks for one strip, which ReadStrip depends on.
      const std::string command = "tiffcp -r " + std::to_string(pc.height) + " -c " +
                                  coding.scheme + " '" + in + "' '" + out + "' 2>&1";
      ASSERT_EQ(testsupport::RunCommand(command, nullptr), 0) << command;
      std::string tiff, strip;
      ASSERT_TRUE(testsupport::ReadFileBytes(out, &tiff));
      ASSERT_TRUE(ReadStrip(tiff, &strip));
      for (int blackIs1 = 0; blackIs1 <= 1; ++blackIs1) {
        // Built anew for each decoder, so no parameter map is handed to two of them.
        FilterParamMap* params = Params({{u"/K", coding.k},
                                         {u"/Columns", pc.width},
                                         {u"/Rows", pc.height},
                                         {u"/EncodedByteAlign", coding.byteAlign},
                                         {u"/BlackIs1", blackIs1}});
        BytesStream source(strip);
        // Made through the factory under the short filter name, so the lookup by name and the
        // passing on of parameters are tested too.
        FilterStream* decoder = CreateFilterDecoder(String(u"/CCF", -1, 0), &source, params, 0);
        ASSERT_NE(decoder, nullptr);
        std::string bytes = DrainByRead(decoder, 100);
        EXPECT_NE(decoder->AtEnd(), 0);
        // The decoder is deleted while source, which it reads from, still exists.
        delete decoder;
        if (blackIs1 != 0) {
          // Undoes /BlackIs1, because Unpack takes a one as white. The padding bits are inverted
          // too, but Unpack ignores them.
          for (char& b : bytes) b = static_cast<char>(~b);
        }
        const std::vector<std::string> rows = Unpack(bytes, pc.width);
        // The row count is checked first, since the loop indexes both lists.
        ASSERT_EQ(rows.size(), picture.rows.size());
        for (std::size_t y = 0; y < rows.size(); ++y) {
          ASSERT_TRUE(SameBytes(rows[y], picture.rows[y])) << "row " << y;
        }
      }
    }
  }
}

TEST(CcittFaxDecode, ByteAlignedRowsCodedByLibtiff) {
  if (!testsupport::HaveProgram("tiffcp")) GTEST_SKIP() << "tiffcp missing (libtiff-tools)";
  // One strip per row: every row begins with an end-of-line code on a byte
  // boundary and ends padded to the next one.
  const std::string dir = testsupport::ScratchDir("ccitt_aligned");
  const Picture picture = MakePicture(203, 30, 9, 203);
  const std::string in = dir + "/in.tif", out = dir + "/out.tif";
  ASSERT_TRUE(testsupport::WriteFileBytes(in, WriteTiff(picture)));
  ASSERT_EQ(
      testsupport::RunCommand("tiffcp -r 1 -c g3:1d '" + in + "' '" + out + "' 2>&1", nullptr), 0);
  std::string tiff;
  std::vector<std::string> strips;
  ASSERT_TRUE(testsupport::ReadFileBytes(out, &tiff));
  ASSERT_TRUE(ReadStrips(tiff, &strips));
  ASSERT_EQ(strips.size(), 30u);
  std::string data;
  // The strips are joined into one run of data, as a PDF stream would hold it.
  for (const std::string& strip : strips) data += strip;
  // Both settings must give the same rows. Without alignment the padding zeros just lengthen the
  // zeros ahead of the next end-of-line code, like fill bits.
  for (int align = 0; align <= 1; ++align) {
    const std::string bytes =
        Decode(data, Params({{u"/K", 0}, {u"/Columns", 203}, {u"/EncodedByteAlign", align}}), 50);
    const std::vector<std::string> rows = Unpack(bytes, 203);
    ASSERT_EQ(rows.size(), picture.rows.size()) << align;
    for (std::size_t y = 0; y < rows.size(); ++y) {
      ASSERT_TRUE(SameBytes(rows[y], picture.rows[y])) << "row " << y << " align " << align;
    }
  }
}

TEST(CcittFaxDecode, CorpusImagesMatchPoppler) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("qpdf") || !testsupport::HaveProgram("pdfimages")) {
    GTEST_SKIP() << "qpdf or pdfimages missing";
  }
  const std::string dir = testsupport::ScratchDir("ccitt_corpus");
  struct Case {
    const char* file;
    int object;
    int image;  // index in pdfimages' output
    // Repeats /Columns, because Unpack needs the width as a plain number.
    int width;
    std::initializer_list<std::pair<const char16_t*, std::int32_t>> params;
  } cases[] = {
      {"pdfjs__ccitt_EndOfBlock_false.pdf",
       6,
       0,
       81,
       {{u"/Columns", 81}, {u"/EndOfBlock", 0}, {u"/K", -1}, {u"/Rows", 26}}},
      {"pdfjs__ccitt_EndOfBlock_false.pdf",
       7,
       1,
       81,
       {{u"/Columns", 81}, {u"/EndOfBlock", 1}, {u"/K", -1}, {u"/Rows", 26}}},
      {"pdfjs__ccitt_EndOfBlock_false.pdf",
       8,
       2,
       81,
       {{u"/Columns", 81}, {u"/EndOfBlock", 0}, {u"/K", 0}, {u"/Rows", 26}}},
      {"pdfjs__ccitt_EndOfBlock_false.pdf",
       9,
       3,
       81,
       {{u"/Columns", 81}, {u"/EndOfBlock", 1}, {u"/K", 0}, {u"/Rows", 26}}},
      {"pdfjs__ccitt_EndOfBlock_false.pdf",
       10,
       4,
       81,
       {{u"/Columns", 81}, {u"/EndOfBlock", 0}, {u"/K", 1}, {u"/Rows", 26}}},
      {"pdfjs__ccitt_EndOfBlock_false.pdf",
       11,
       5,
       81,
       {{u"/Columns", 81}, {u"/EndOfBlock", 1}, {u"/K", 1}, {u"/Rows", 26}}},
      {"pypdf__imagemagick-CCITTFaxDecode.pdf",
       8,
       0,
       16,
       {{u"/BlackIs1", 0}, {u"/Columns", 16}, {u"/K", -1}, {u"/Rows", 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " object " + std::to_string(c.object));
    const std::string pdf = testsupport::CorpusFile(c.file);
    std::string raw;
    // The data must come out still coded, since Decode is what is being tested.
    ASSERT_TRUE(filtertest::QpdfStreamData(pdf, c.object, false, &raw));
    const std::string prefix = dir + "/" + std::to_string(c.object);
    // Writes each image of the file under this prefix. Object 8 occurs in two files, so the later
    // run replaces its first image before it is read.
    ASSERT_EQ(testsupport::RunCommand("pdfimages '" + pdf + "' '" + prefix + "'", nullptr), 0);
    char name[32];
    // The index is padded to three digits: image 0 of object 6 is "6-000.pbm".
    std::snprintf(name, sizeof name, "-%03d.pbm", c.image);
    std::string pbm;
    ASSERT_TRUE(testsupport::ReadFileBytes(prefix + name, &pbm));
    // P4, width, height, then the rows (1 black).
    std::size_t at = 0;
    // Each round moves just behind the next blank or line end, so after three rounds at is the
    // first byte of the rows.
    for (int fields = 0; fields < 3; ++fields) {
      at = pbm.find_first_of(" \n", at) + 1;
    }
    const std::string expected = pbm.substr(at);
    std::string decoded = Decode(raw, Params(c.params), 64);
    // A PBM file has black as 1 and the decoder has white as 1. After the inversion both sides go
    // through Unpack with the same meaning.
    for (char& b : decoded) b = static_cast<char>(~b);
    const std::vector<std::string> got = Unpack(decoded, c.width);
    const std::vector<std::string> want = Unpack(expected, c.width);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t y = 0; y < got.size(); ++y)
      ASSERT_TRUE(SameBytes(got[y], want[y])) << "row " << y;
  }
}
