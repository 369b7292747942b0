/*
 * Keeps a 256-byte table and two indices, which SetKey prepares and CryptByte moves on by one step
 * per byte. Crypt goes through CryptByte, so calls to either continue one key stream. Since that
 * stream is XORed in, the same call enciphers and deciphers.
 */
#include "pdf/security/rc4.h"

#include "pdf/security/secure_wipe.h"

void Rc4::SetKey(const void* key, std::size_t n) {
  for (int k = 0; k < 256; ++k) state_[k] = static_cast<std::uint8_t>(k);
  i_ = 0;
  j_ = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(key);
  if (bytes == nullptr || n == 0) return;
  if (n > 256) n = 256;
  std::uint8_t j = 0;
  // Short keys repeat: with 10 bytes, k = 10 uses bytes[0] again.
  for (std::size_t k = 0; k < 256; ++k) {
    j = static_cast<std::uint8_t>(j + state_[k] + bytes[k % n]);
    const std::uint8_t t = state_[k];
    state_[k] = state_[j];
    state_[j] = t;
  }
}

std::uint8_t Rc4::CryptByte(std::uint8_t byte) {
  i_ = static_cast<std::uint8_t>(i_ + 1);
  j_ = static_cast<std::uint8_t>(j_ + state_[i_]);
  const std::uint8_t t = state_[i_];
  state_[i_] = state_[j_];
  state_[j_] = t;
  return static_cast<std::uint8_t>(byte ^
                                   state_[static_cast<std::uint8_t>(state_[i_] + state_[j_])]);
}

void Rc4::Crypt(void* buffer, std::size_t n) {
  if (buffer == nullptr) return;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  for (std::size_t k = 0; k < n; ++k) bytes[k] = CryptByte(bytes[k]);
}

void Rc4::Wipe() {
  SecureWipe(state_, sizeof state_);
  SecureWipe(&i_, sizeof i_);
  SecureWipe(&j_, sizeof j_);
}
