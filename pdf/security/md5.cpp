/*
 * Computes MD5 digests (RFC 1321) from data given in pieces. Update hands full 64-byte blocks to
 * Transform and keeps the rest in buffer_; Final pads the message, adds its length and stores the
 * digest. bitCount_ is both the message length and, modulo 64 bytes, the fill of buffer_. Once
 * finished_ is set by Final or Wipe, Update ignores input until Init.
 */
#include "pdf/security/md5.h"

#include <cstring>

#include "pdf/security/secure_wipe.h"

namespace {

// s must be 1 to 31, since a shift by 32 is undefined; kShift stays within 4 to 23.
inline std::uint32_t Rotl(std::uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// Per-round shift amounts and the sine-derived constants of RFC 1321.
constexpr int kShift[64] = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

}  // namespace

void Md5::Init() {
  state_[0] = 0x67452301;
  state_[1] = 0xefcdab89;
  state_[2] = 0x98badcfe;
  state_[3] = 0x10325476;
  bitCount_ = 0;
  std::memset(buffer_, 0, sizeof buffer_);
  std::memset(digest_, 0, sizeof digest_);
  finished_ = 0;
}

void Md5::Transform(const std::uint8_t block[64]) {
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i) {
    // Words are little-endian whatever the machine: bytes 01 02 03 04 give 0x04030201.
    m[i] = std::uint32_t{block[4 * i]} | (std::uint32_t{block[4 * i + 1]} << 8) |
           (std::uint32_t{block[4 * i + 2]} << 16) | (std::uint32_t{block[4 * i + 3]} << 24);
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  // The four rounds apart and unrolled, so that the round function, the
  // word index, the constant and the shift are all fixed per step (font
  // programs are digested whole, so this runs over every byte of them).
  auto step = [&](std::uint32_t f, int i, int g) {
    const std::uint32_t next = b + Rotl(a + f + kSine[i] + m[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  };
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) step((b & c) | (~b & d), i, i);
#pragma GCC unroll 16
  // The masks keep the word index within 0 to 15; this round starts with words 1, 6 and 11.
  for (int i = 16; i < 32; ++i) step((d & b) | (~d & c), i, (5 * i + 1) & 15);
#pragma GCC unroll 16
  for (int i = 32; i < 48; ++i) step(b ^ c ^ d, i, (3 * i + 5) & 15);
#pragma GCC unroll 16
  for (int i = 48; i < 64; ++i) step(c ^ (b | ~d), i, (7 * i) & 15);
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  // The block may be a password's.
  SecureWipe(m, sizeof m);
}

void Md5::Update(const void* bytes, std::size_t n) {
  if (finished_ != 0 || bytes == nullptr || n == 0) return;
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  // Must be taken before bitCount_ grows, or it would count the new bytes as already buffered.
  std::size_t used = static_cast<std::size_t>((bitCount_ >> 3) & 63);
  bitCount_ += std::uint64_t{n} << 3;
  if (used != 0) {
    // With 60 bytes held and 10 given, 4 complete the block and 6 end up in buffer_.
    const std::size_t room = 64 - used;
    if (n < room) {
      std::memcpy(buffer_ + used, in, n);
      return;
    }
    std::memcpy(buffer_ + used, in, room);
    Transform(buffer_);
    in += room;
    n -= room;
  }
  while (n >= 64) {
    Transform(in);
    in += 64;
    n -= 64;
  }
  std::memcpy(buffer_, in, n);
}

void Md5::Final(std::uint8_t out[16]) {
  if (finished_ == 0) {
    // Saved before padding, because Update also counts the padding while the digest needs the
    // message's own length.
    const std::uint64_t bits = bitCount_;
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    const std::size_t used = static_cast<std::size_t>((bits >> 3) & 63);
    static const std::uint8_t kPad[64] = {0x80};
    // Pads to 56 bytes modulo 64, leaving 8 for the length. A 3-byte message takes 53 bytes of
    // padding; with 60 bytes held it takes 60 and runs into a second block. The most needed is 64,
    // the size of kPad.
    Update(kPad, used < 56 ? 56 - used : 120 - used);
    Update(length, 8);
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j)
        digest_[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (8 * j));
    }
    finished_ = -1;
  }
  // A repeated Final skips the work above and gives the same digest.
  if (out != nullptr) std::memcpy(out, digest_, 16);
}

void Md5::Wipe() {
  SecureWipe(state_, sizeof state_);
  SecureWipe(&bitCount_, sizeof bitCount_);
  SecureWipe(buffer_, sizeof buffer_);
  SecureWipe(digest_, sizeof digest_);
  // Marks the zeroed state as finished, so Update cannot build on it; Final would now give zeros.
  finished_ = -1;
}

void Md5::Digest(const void* bytes, std::size_t n, std::uint8_t out[16]) {
  Md5 md5;
  md5.Update(bytes, n);
  md5.Final(out);
}
