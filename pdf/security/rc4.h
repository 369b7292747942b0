// The RC4 stream cipher of the standard security handler (40-bit keys for
// strings and stream data; any key length works).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/heap_handle.h"

class Rc4 {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  Rc4() = default;
  Rc4(const void* key, std::size_t n) { SetKey(key, n); }

  // Runs the key schedule over an n-byte key (1 to 256 bytes; a longer key
  // uses its first 256) and sets both indices to 0.
  void SetKey(const void* key, std::size_t n);
  // XORs n bytes in place with the key stream, continuing across calls.
  void Crypt(void* buffer, std::size_t n);
  // The same for one byte.
  std::uint8_t CryptByte(std::uint8_t byte);
  // Clears the key schedule; the state is then that of an empty key.
  void Wipe();

 private:
  std::uint8_t state_[256] = {};
  std::uint8_t i_ = 0;
  std::uint8_t j_ = 0;
};
