// The test support's PNG writer: picture tests across the project rely on it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Writes a small picture with WritePng, walks the file chunk by chunk and unpacks the joined IDAT
// data to compare it with the source bytes. Each multi-byte number in the file is put together
// most significant byte first, and each char passes through unsigned char so that a byte above 127
// is not sign-extended into the higher ones. A second test asks for pictures without pixels and
// expects a refusal.
std::uint32_t BigEndian32(const std::string& s, size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

TEST(PngWriter, WritesChunksThatDecodeToThePixels) {
  const int w = 3, h = 2;
  // A row holds 3 * 3 = 9 colour bytes, leaving 3 bytes of 0xEE that no pixel value equals.
  const size_t stride = 12;  // padded rows: the padding must not reach the file
  std::vector<std::uint8_t> rgb(stride * h, 0xEE);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) rgb[y * stride + x] = static_cast<std::uint8_t>(y * 16 + x);
  std::string path = testsupport::ScratchDir("png_writer") + "/a.png";
  ASSERT_TRUE(testsupport::WritePng(path, w, h, rgb.data(), stride));

  std::string file;
  ASSERT_TRUE(testsupport::ReadFileBytes(path, &file));
  ASSERT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string idat;
  size_t at = 8;
  bool sawEnd = false;
  // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each.
  while (at + 12 <= file.size()) {
    std::uint32_t len = BigEndian32(file, at);
    std::string type = file.substr(at + 4, 4);
    std::string data = file.substr(at + 8, len);
    // The checksum covers the type and the data but not the length, hence len + 4 from at + 4.
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(file.data() + at + 4), len + 4);
    EXPECT_EQ(BigEndian32(file, at + 8 + len), crc) << type;
    if (type == "IHDR") {
      EXPECT_EQ(BigEndian32(data, 0), 3u);
      EXPECT_EQ(BigEndian32(data, 4), 2u);
      EXPECT_EQ(data[8], 8);  // bit depth
      EXPECT_EQ(data[9], 2);  // RGB
    }
    // IDAT chunks form one zlib stream, so they are joined before unpacking.
    if (type == "IDAT") idat += data;
    if (type == "IEND") sawEnd = true;
    at += 12 + len;
  }
  EXPECT_TRUE(sawEnd);
  // Each row is preceded by a filter byte, giving 2 * (1 + 9) = 20 bytes; 0 means unfiltered.
  std::vector<unsigned char> raw(h * (1 + w * 3));
  uLongf rawSize = raw.size();
  ASSERT_EQ(
      uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
      Z_OK);
  ASSERT_EQ(rawSize, raw.size());
  for (int y = 0; y < h; ++y) {
    EXPECT_EQ(raw[y * (1 + w * 3)], 0);
    for (int x = 0; x < w * 3; ++x) EXPECT_EQ(raw[y * (1 + w * 3) + 1 + x], y * 16 + x);
  }
}

TEST(PngWriter, RefusesEmptyPictures) {
  std::uint8_t px[3] = {0, 0, 0};
  std::string dir = testsupport::ScratchDir("png_writer_empty");
  EXPECT_FALSE(testsupport::WritePng(dir + "/z.png", 0, 1, px));
  EXPECT_FALSE(testsupport::WritePng(dir + "/z.png", 1, -1, px));
  EXPECT_FALSE(testsupport::WritePng(dir + "/z.png", 1, 1, nullptr));
}

}  // namespace
