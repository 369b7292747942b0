/*
 * Zeroes memory through a volatile pointer, so that the stores are not optimised away.
 */
#include "pdf/secure_wipe.h"

void SecureWipe(void* memory, std::size_t n) {
  if (memory == nullptr) return;
  volatile unsigned char* p = static_cast<volatile unsigned char*>(memory);
  while (n-- > 0) *p++ = 0;
}
