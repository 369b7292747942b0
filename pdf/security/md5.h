// MD5 message digest (RFC 1321): the key derivation of the standard security
// handler and the per-object keys.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/heap_handle.h"

class Md5 {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  Md5() { Init(); }

  // Starts a new digest.
  void Init();
  // Adds n bytes. Nothing on a finished context (until the next Init).
  void Update(const void* bytes, std::size_t n);
  // Pads, writes the 16-byte digest to out and finishes the context. On a
  // finished context it writes the same digest again.
  void Final(std::uint8_t out[16]);

  bool Finished() const { return finished_ != 0; }
  // Clears everything the context saw (buffered input, state, digest) and
  // leaves it finished: for contexts that hashed a password.
  void Wipe();

  // The digest of one buffer.
  static void Digest(const void* bytes, std::size_t n, std::uint8_t out[16]);

 private:
  void Transform(const std::uint8_t block[64]);

  std::uint32_t state_[4];
  std::uint64_t bitCount_;
  std::uint8_t buffer_[64];
  std::uint8_t digest_[16];
  std::int16_t finished_;
};
