/*
 * Zeroes raw memory byte by byte; the String form clears its buffer through the same loop.
 */
#include "pdf/security/secure_wipe.h"

#include "foundation/string.h"

void SecureWipe(void* memory, std::size_t n) {
  if (memory == nullptr) return;
  volatile unsigned char* p = static_cast<volatile unsigned char*>(memory);
  while (n-- > 0) *p++ = 0;
}

void SecureWipe(String* text) {
  if (text == nullptr || text->IsConstant() || text->Capacity() <= 0) return;
  // Capacity counts 16-bit units: 32 of them are 64 bytes.
  SecureWipe(text->Data(), sizeof(char16_t) * static_cast<std::size_t>(text->Capacity()));
  text->SetLength(1);
}
