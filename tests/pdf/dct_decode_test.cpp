#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_test_util.h"
#include "pdf/filters/ascii_hex_decode.h"
#include "pdf/filters/dct_decode.h"
#include "tests/support/test_support.h"

using filtertest::BytesStream;
using filtertest::DrainByChar;
using filtertest::DrainByRead;
using filtertest::SameBytes;

namespace {

// A picture with smooth areas and edges, as a PNM file (P5 grey, P6 RGB).
std::string MakePnm(int width, int height, int channels) {
  std::string out = std::string(channels == 1 ? "P5" : "P6") + "\n" + std::to_string(width) + " " +
                    std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool block = ((x / 9) + (y / 7)) % 2 == 0;
      const int r = (x * 255) / (width > 1 ? width - 1 : 1);
      const int g = (y * 255) / (height > 1 ? height - 1 : 1);
      const int b = block ? 200 : 40;
      if (channels == 1) {
        out.push_back(static_cast<char>((r + g + b) / 3));
      } else {
        out.push_back(static_cast<char>(r));
        out.push_back(static_cast<char>(g));
        out.push_back(static_cast<char>(b));
      }
    }
  }
  return out;
}

struct Pnm {
  int width = 0, height = 0, channels = 0;
  std::string samples;
};

bool ParsePnm(const std::string& data, Pnm* pnm) {
  if (data.size() < 2 || data[0] != 'P') return false;
  pnm->channels = data[1] == '5' ? 1 : data[1] == '6' ? 3 : 0;
  if (pnm->channels == 0) return false;
  std::size_t at = 2;
  int fields[3];
  for (int& f : fields) {
    while (at < data.size() && isspace(static_cast<unsigned char>(data[at]))) ++at;
    f = 0;
    while (at < data.size() && isdigit(static_cast<unsigned char>(data[at])))
      f = f * 10 + (data[at++] - '0');
  }
  ++at;  // the single white space after the maximum value
  pnm->width = fields[0];
  pnm->height = fields[1];
  pnm->samples = data.substr(at);
  return pnm->samples.size() == static_cast<std::size_t>(pnm->width) * pnm->height * pnm->channels;
}

class DctFixtures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveProgram("cjpeg") || !testsupport::HaveProgram("djpeg")) {
      GTEST_SKIP() << "cjpeg/djpeg missing (libjpeg-turbo-progs)";
    }
    // One folder per test: the tests of this fixture may run side by side.
    dir_ = testsupport::ScratchDir(std::string("dct_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Writes the picture, compresses it with cjpeg and the given options.
  std::string Jpeg(const std::string& name, int width, int height, int channels,
                   const std::string& options) {
    const std::string pnm = dir_ + "/" + name + (channels == 1 ? ".pgm" : ".ppm");
    const std::string jpg = dir_ + "/" + name + ".jpg";
    EXPECT_TRUE(testsupport::WriteFileBytes(pnm, MakePnm(width, height, channels)));
    EXPECT_EQ(testsupport::RunCommand("cjpeg " + options + " -outfile '" + jpg + "' '" + pnm + "'",
                                      nullptr),
              0);
    std::string data;
    EXPECT_TRUE(testsupport::ReadFileBytes(jpg, &data));
    return data;
  }

  // The samples djpeg decodes from a JPEG file.
  Pnm Reference(const std::string& jpegPath) {
    std::string out;
    Pnm pnm;
    EXPECT_EQ(testsupport::RunCommand("djpeg -pnm '" + jpegPath + "'", &out), 0);
    EXPECT_TRUE(ParsePnm(out, &pnm));
    return pnm;
  }

  std::string dir_;
};

}  // namespace

TEST_F(DctFixtures, DecodesLikeDjpeg) {
  struct Case {
    const char* name;
    int width, height, channels;
    const char* options;
  } cases[] = {
      {"grey", 37, 29, 1, "-quality 80"},
      {"rgb_420", 64, 48, 3, "-quality 90"},
      {"rgb_444", 33, 17, 3, "-quality 75 -sample 1x1"},
      {"rgb_422_odd", 45, 31, 3, "-sample 2x1"},
      {"progressive", 50, 40, 3, "-progressive"},
      {"progressive_grey", 21, 13, 1, "-progressive"},
      {"restart_markers", 40, 40, 3, "-restart 1"},
      {"optimised", 30, 30, 3, "-optimize"},
      {"one_pixel", 1, 1, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string jpeg = Jpeg(c.name, c.width, c.height, c.channels, c.options);
    const Pnm expected = Reference(dir_ + "/" + c.name + ".jpg");
    for (int exact = 0; exact <= 1; ++exact) {
      BytesStream source(jpeg);
      DctDecodeStream decoder(&source, nullptr, static_cast<std::int16_t>(exact));
      ASSERT_NE(decoder.Ok(), 0);
      ASSERT_FALSE(decoder.Failed());
      EXPECT_EQ(decoder.Width(), c.width);
      EXPECT_EQ(decoder.Height(), c.height);
      EXPECT_EQ(decoder.Components(), c.channels);
      EXPECT_EQ(decoder.BitsPerComponent(), 8);
      EXPECT_EQ(decoder.MemoryBudget(), 4194304);
      EXPECT_TRUE(SameBytes(DrainByRead(&decoder, 7), expected.samples));
      EXPECT_NE(decoder.AtEnd(), 0);
      EXPECT_EQ(decoder.GetChar(), -1);
    }
    // Byte by byte gives the same samples as reads of 7 bytes.
    BytesStream source(jpeg);
    DctDecodeStream decoder(&source, nullptr, 0);
    EXPECT_TRUE(SameBytes(DrainByChar(&decoder), expected.samples));
  }
}

TEST_F(DctFixtures, RowsAndPushBack) {
  const std::string jpeg = Jpeg("rows", 23, 11, 3, "");
  const Pnm expected = Reference(dir_ + "/rows.jpg");
  BytesStream source(jpeg);
  DctDecodeStream decoder(&source, nullptr, 0);
  ASSERT_EQ(decoder.RowSize(), 23 * 3);
  std::vector<std::uint8_t> row(23 * 3);
  std::string all;
  for (int y = 0; y < 11; ++y) {
    ASSERT_EQ(decoder.ReadRow(row.data()), 1) << y;
    all.append(reinterpret_cast<const char*>(row.data()), row.size());
    if (y == 4) {
      // A pushed-back byte comes first and counts as not delivered.
      const int c = decoder.GetChar();
      const std::int64_t delivered = decoder.Delivered();
      decoder.UngetChar(c);
      EXPECT_EQ(decoder.Delivered(), delivered - 1);
    }
  }
  EXPECT_EQ(decoder.ReadRow(row.data()), 0);  // nothing after the last row
  EXPECT_TRUE(SameBytes(all, expected.samples));
}

TEST_F(DctFixtures, CmykPictures) {
  if (!testsupport::HaveProgram("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick missing";
  const std::string pnm = dir_ + "/cmyk.ppm", jpg = dir_ + "/cmyk.jpg";
  ASSERT_TRUE(testsupport::WriteFileBytes(pnm, MakePnm(26, 18, 3)));
  ASSERT_EQ(testsupport::RunCommand("/usr/bin/convert '" + pnm + "' -colorspace CMYK '" + jpg + "'",
                                    nullptr),
            0);
  std::string jpeg;
  ASSERT_TRUE(testsupport::ReadFileBytes(jpg, &jpeg));
  BytesStream source(jpeg);
  DctDecodeStream decoder(&source, nullptr, 0);
  ASSERT_FALSE(decoder.Failed());
  EXPECT_EQ(decoder.Components(), 4);
  const std::string cmyk = DrainByRead(&decoder, 100);
  ASSERT_EQ(cmyk.size(), 26u * 18 * 4);
  // djpeg shows CMYK as RGB: each of C, M, Y scaled by K (the samples of an
  // Adobe JPEG are stored inverted).
  const Pnm expected = Reference(jpg);
  std::string rgb;
  for (std::size_t i = 0; i < cmyk.size(); i += 4) {
    const double k = static_cast<unsigned char>(cmyk[i + 3]);
    for (int j = 0; j < 3; ++j) {
      rgb.push_back(static_cast<char>(
          static_cast<int>(static_cast<unsigned char>(cmyk[i + j]) * k / 255.0 + 0.5)));
    }
  }
  EXPECT_TRUE(SameBytes(rgb, expected.samples));
}

TEST_F(DctFixtures, BadDataFailTheOnePictureSilently) {
  const std::string jpeg = Jpeg("bad", 64, 64, 3, "-progressive");
  const std::string baseline = Jpeg("bad_baseline", 64, 64, 3, "");
  std::string flipped = baseline;
  for (std::size_t i = baseline.size() / 2; i < baseline.size() / 2 + 40; ++i) flipped[i] ^= 0x5A;
  std::string badHuffman = baseline;
  // The first Huffman table's code counts (just after "FF C4 len len class").
  const std::size_t dht = baseline.find("\xFF\xC4");
  ASSERT_NE(dht, std::string::npos);
  for (int i = 0; i < 16; ++i) badHuffman[dht + 5 + i] = '\xFF';
  // A frame header claiming 60000 x 60000 pixels: too large to hand out.
  std::string huge = baseline;
  const std::size_t sof = baseline.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  for (int i : {5, 7}) {
    huge[sof + i] = static_cast<char>(60000 >> 8);
    huge[sof + i + 1] = static_cast<char>(60000 & 0xFF);
  }
  struct Case {
    const char* name;
    std::string data;
    bool header;  // the header is accepted
  } cases[] = {
      {"not a JPEG", "hello, world", false},
      {"empty", "", false},
      {"header cut", baseline.substr(0, 100), false},
      {"progressive, last scan cut", jpeg.substr(0, jpeg.size() - 200), false},
      {"baseline, data cut", baseline.substr(0, baseline.size() * 2 / 3), true},
      {"baseline, data damaged", flipped, true},
      {"bad Huffman table", badHuffman, false},
      {"dimensions too large", huge, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    {
      BytesStream source(c.data);
      DctDecodeStream decoder(&source, nullptr, 0);
      if (!c.header) {
        EXPECT_TRUE(decoder.Failed());
        EXPECT_EQ(decoder.GetChar(), -1);
        char b;
        EXPECT_EQ(decoder.Read(&b, 1), 0);
        EXPECT_NE(decoder.AtEnd(), 0);
        std::uint8_t row[64 * 3];
        EXPECT_EQ(decoder.ReadRow(row), 0);
      } else {
        EXPECT_FALSE(decoder.Failed());
        const std::string out = DrainByRead(&decoder, 1000);
        EXPECT_LE(out.size(), 64u * 64 * 3);
      }
      decoder.Close();  // finishing a failed picture does not stop the program
      EXPECT_EQ(decoder.GetChar(), -1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // A cut baseline picture fails once its data run out.
  BytesStream source(baseline.substr(0, baseline.size() * 2 / 3));
  DctDecodeStream decoder(&source, nullptr, 0);
  const std::string out = DrainByRead(&decoder, 1000);
  EXPECT_LT(out.size(), 64u * 64 * 3);
  EXPECT_TRUE(decoder.Failed());
}

TEST_F(DctFixtures, CloseDecodesTheRestAndExactReadStopsAtTheEnd) {
  const std::string jpeg = Jpeg("close", 40, 32, 3, "");
  // Close after the first row: the rest is decoded and dropped, libjpeg
  // finishes, and with the exact-read flag no byte after the picture is read.
  BytesStream source(jpeg + "EI Q");
  DctDecodeStream decoder(&source, nullptr, -1);
  std::vector<std::uint8_t> row(40 * 3);
  ASSERT_EQ(decoder.ReadRow(row.data()), 1);
  decoder.Close();
  EXPECT_EQ(source.Position(), jpeg.size());
  EXPECT_FALSE(decoder.Failed());
  EXPECT_EQ(decoder.GetChar(), -1);
}

TEST_F(DctFixtures, MemoryBudgetLimitsWholePictureBuffers) {
  // A progressive picture keeps all its coefficients while decoding: 2 bytes
  // per sample. 1600 x 1600 grey needs about 5 MB, beyond the 4 MB budget;
  // 1200 x 1200 (about 2.9 MB) fits. Baseline pictures are decoded row by row
  // whatever their size.
  struct Case {
    const char* name;
    int size;
    const char* options;
    bool decodes;
  } cases[] = {
      {"progressive within budget", 1200, "-progressive -quality 30", true},
      {"progressive beyond budget", 1600, "-progressive -quality 30", false},
      {"baseline of the same size", 1600, "-quality 30", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string jpeg = Jpeg(
        std::string("budget_") + std::to_string(c.size) + (c.decodes && c.size == 1600 ? "b" : ""),
        c.size, c.size, 1, c.options);
    BytesStream source(jpeg);
    DctDecodeStream decoder(&source, nullptr, 0);
    EXPECT_EQ(decoder.MemoryBudget(), DctDecodeStream::kMemoryBudget);
    EXPECT_EQ(decoder.Failed(), !c.decodes);
    if (c.decodes) {
      std::vector<std::uint8_t> row(static_cast<std::size_t>(c.size));
      EXPECT_EQ(decoder.ReadRow(row.data()), 1);
    }
  }
}

TEST_F(DctFixtures, CorpusImageBehindAsciiHex) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf missing";
  // Object 4: /Filter [/AHx /DCT], a JPEG of one pixel inside a 200 x 100
  // image dictionary. The decoders chained by hand against djpeg.
  const std::string pdf = testsupport::CorpusFile("pdfjs__xobject-image.pdf");
  std::string raw;
  ASSERT_TRUE(filtertest::QpdfStreamData(pdf, 4, false, &raw));
  const std::string jpg = dir_ + "/corpus.jpg";
  ASSERT_TRUE(testsupport::WriteFileBytes(jpg, filtertest::FromHex(raw.substr(0, raw.find('>')))));
  const Pnm expected = Reference(jpg);
  EXPECT_EQ(expected.width, 1);

  BytesStream source(raw);
  AsciiHexDecodeStream hex(&source, nullptr);
  DctDecodeStream decoder(&hex, nullptr, 0);
  ASSERT_FALSE(decoder.Failed());
  EXPECT_EQ(decoder.Width(), 1);
  EXPECT_EQ(decoder.Height(), 1);
  EXPECT_TRUE(SameBytes(DrainByRead(&decoder, 4096), expected.samples));
}

TEST_F(DctFixtures, PictureForTheEye) {
  // The decoded test picture, written where a person can look at it.
  const std::string jpeg = Jpeg("eye", 120, 80, 3, "-quality 85");
  BytesStream source(jpeg);
  DctDecodeStream decoder(&source, nullptr, 0);
  const std::string rgb = DrainByRead(&decoder, 4096);
  ASSERT_EQ(rgb.size(), 120u * 80 * 3);
  EXPECT_TRUE(testsupport::WritePng(testsupport::PicturePath("dct_decoded"), 120, 80,
                                    reinterpret_cast<const std::uint8_t*>(rgb.data())));
}

TEST_F(DctFixtures, CorpusPictureWithBadHuffmanCodeStillDecodes) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf missing";
  // A JPEG (three components, though the image says /DeviceCMYK) whose
  // entropy-coded data hold a bad Huffman code: libjpeg warns and goes on;
  // the warning is not shown and the picture is kept.
  const std::string pdf = testsupport::CorpusFile("pdfium__bug_603518.pdf");
  std::string raw;
  ASSERT_TRUE(filtertest::QpdfStreamData(pdf, 5, false, &raw));
  const std::string jpg = dir_ + "/huffman.jpg";
  ASSERT_TRUE(testsupport::WriteFileBytes(jpg, raw));
  // djpeg's first 40 rows.
  std::string head;
  testsupport::RunCommand("djpeg -pnm '" + jpg + "' 2>/dev/null | head -c 76817", &head);
  Pnm expected;
  const std::size_t header = head.find("255\n") + 4;
  expected.samples = head.substr(header);

  testing::internal::CaptureStderr();
  {
    BytesStream source(raw);
    DctDecodeStream decoder(&source, nullptr, 0);
    ASSERT_FALSE(decoder.Failed());
    EXPECT_EQ(decoder.Components(), 3);
    const std::int32_t width = decoder.Width();
    ASSERT_EQ(expected.samples.size(), static_cast<std::size_t>(width) * 3 * 40);
    std::string rgb(expected.samples.size(), '\0');
    ASSERT_EQ(decoder.Read(rgb.data(), static_cast<std::int32_t>(rgb.size())),
              static_cast<std::int32_t>(rgb.size()));
    EXPECT_TRUE(SameBytes(rgb, expected.samples));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
