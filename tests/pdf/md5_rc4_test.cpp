/*
 * These tests check the MD5 and RC4 code against published vectors and, for MD5, the system's
 * md5sum when it is installed. Both ciphers and digests are compared as hex or raw bytes. Beyond
 * plain results they check the state kept between calls: input given in pieces must act like one
 * whole, a finished MD5 context must stay as it is until Init, and an RC4 key stream must run on
 * until SetKey starts it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filter_test_util.h"
#include "pdf/security/md5.h"
#include "pdf/security/rc4.h"
#include "tests/support/test_support.h"

using filtertest::FromHex;

namespace {

// Uses the one-call Digest, so comparing it with Update and Final sets two ways through the class
// against one another.
std::string DigestHex(const std::string& data) {
  std::uint8_t out[16];
  Md5::Digest(data.data(), data.size(), out);
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : out) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

std::string LowerHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // The loop variable is unsigned because a plain char may be negative, and b >> 4 would then
  // index before the digits.
  for (unsigned char b : bytes) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

}  // namespace

TEST(Md5, Rfc1321TestSuite) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The 62-character input leaves no room in its 64-byte block for the padding, and the
  // 80-character one fills more than a block by itself.
  for (const Case& c : cases) EXPECT_EQ(DigestHex(c.input), c.digest) << c.input;
}

TEST(Md5, PiecesAndPaddingBoundaries) {
  // Lengths around the 56- and 64-byte padding edges, fed whole and in uneven
  // pieces, against the system's md5sum.
  const bool haveMd5sum = testsupport::HaveProgram("md5sum");
  // MD5 adds one marker byte and an 8-byte length. 55 bytes plus 9 make exactly 64, while 56 need
  // a second block; 119 and 120 are the same edge one block later.
  for (std::size_t n : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
    std::string data;
    // Letters alone, so the data can stand between single quotes in the shell command below.
    for (std::size_t i = 0; i < n; ++i) data.push_back(static_cast<char>('A' + (i * 7) % 26));
    const std::string whole = DigestHex(data);
    Md5 md5;
    // Steps run 1, 2, up to 13 and start over at 1. The pieces end at 1, 3, 6 and so on to 55, and
    // the next would reach 66, so for the longer inputs one piece straddles the 64-byte block
    // edge.
    for (std::size_t at = 0, step = 1; at < n; at += step, step = step % 13 + 1) {
      // The last piece is cut to what is left; at then passes n and the loop ends.
      md5.Update(data.data() + at, std::min(step, n - at));
    }
    std::uint8_t out[16];
    md5.Final(out);
    EXPECT_EQ(LowerHex(std::string(reinterpret_cast<char*>(out), 16)), whole) << n;
    if (haveMd5sum) {
      std::string sum;
      ASSERT_EQ(testsupport::RunCommand("printf '%s' '" + data + "' | md5sum", &sum), 0);
      // md5sum prints the 32 hex digits first and a file name after them.
      EXPECT_EQ(sum.substr(0, 32), whole) << n;
    }
  }
}

TEST(Md5, FinishedContextIgnoresUpdatesUntilInit) {
  Md5 md5;
  md5.Update("abc", 3);
  std::uint8_t first[16], second[16];
  md5.Final(first);
  EXPECT_TRUE(md5.Finished());
  md5.Update("more", 4);  // ignored
  // A second Final must give the same digest again rather than pad and hash the finished state
  // once more.
  md5.Final(second);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 16),
            std::string(reinterpret_cast<char*>(second), 16));
  // Init drops the old state entirely: the digest that follows is that of "a" alone, as in the
  // suite above.
  md5.Init();
  EXPECT_FALSE(md5.Finished());
  md5.Update("a", 1);
  md5.Final(second);
  EXPECT_EQ(LowerHex(std::string(reinterpret_cast<char*>(second), 16)),
            "0cc175b9c0f1b6a831c399e269772661");
}

TEST(Rc4, WellKnownVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
      {"Wiki", "pedia", "1021BF0420"},
      {"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"},
  };
  for (const Case& c : cases) {
    Rc4 rc4(c.key, std::strlen(c.key));
    std::string text = c.plain;
    // Works in place, so text now holds the cipher bytes.
    rc4.Crypt(text.data(), text.size());
    EXPECT_EQ(text, FromHex(c.cipher)) << c.key;
    // Deciphering is the same operation with a fresh key schedule.
    rc4.SetKey(c.key, std::strlen(c.key));
    // Goes byte by byte, which also shows that CryptByte and Crypt produce the same key stream.
    for (char& ch : text) ch = static_cast<char>(rc4.CryptByte(static_cast<std::uint8_t>(ch)));
    EXPECT_EQ(text, c.plain) << c.key;
  }
}

TEST(Rc4, Rfc6229FortyBitKeyStreams) {
  struct Case {
    const char* key;
    std::size_t offset;
    const char* stream;
  } cases[] = {
      {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
      {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
      {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
      {"0102030405", 496, "42b7d0cdd918a8a33dd51781c81f4041"},
      {"0102030405", 512, "6459844432a7da923cfb3eb4980661f6"},
      {"0102030405", 4080, "068326a2118416d21f9d04b2cd1ca050"},
      {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
      {"833222772a", 0, "80ad97bdc973df8a2e879e92a497efda"},
      {"833222772a", 16, "20f060c2f2e5126501d3d4fea10d5fc0"},
      {"833222772a", 240, "faa148e99046181fec6b2085f3b20ed9"},
      {"833222772a", 256, "f0daf5bab3d596839857846f73fbfe5a"},
      {"833222772a", 4080, "6349d126a37afcba89794f9804914fdc"},
      {"833222772a", 4096, "bf42c3018c2f7c66bfde524975768115"},
  };
  for (const Case& c : cases) {
    // Ten hex digits make a 5-byte key, the forty bits of the test's name.
    const std::string key = FromHex(c.key);
    // The key stream is what ciphering zero bytes gives; the stream runs on
    // across calls of different sizes.
    Rc4 rc4(key.data(), key.size());
    std::string skip(c.offset, '\0');
    // Uses up the key stream ahead of the offset in pieces of 7. For offset 16 these are 7, 7 and
    // 2 bytes; for offset 0 there is no call. Offsets of 256 and more go past the point where
    // RC4's one-byte index wraps.
    for (std::size_t at = 0; at < skip.size(); at += 7) {
      rc4.Crypt(skip.data() + at, std::min<std::size_t>(7, skip.size() - at));
    }
    std::string stream(16, '\0');
    // The 16 zero bytes turn into the key stream at the offset, since RC4 combines data and key
    // stream by exclusive or.
    rc4.Crypt(stream.data(), stream.size());
    EXPECT_EQ(LowerHex(stream), c.stream) << c.key << " at " << c.offset;
  }
}
