// Rc4DecryptStream: the first stream above the raw data of an enciphered
// stream object. It deciphers its source with RC4 keyed by the object key.
#pragma once

#include <cstdint>

#include "foundation/stream.h"
#include "pdf/security/rc4.h"

class Rc4DecryptStream : public InputStream {
 public:
  // Keys RC4 with the first 10 bytes of the 16-byte object key. ok is 0
  // without a usable source or key.
  Rc4DecryptStream(InputStream* source, const std::uint8_t* objectKey);
  // Clears the key schedule; the source is not touched.
  ~Rc4DecryptStream() override;

  // The pushed-back byte first; else the source's next byte deciphered. At
  // the source's end -1, and the key stream does not advance.
  int GetChar() override;
  // The pushed-back byte, then the source's bytes deciphered in place.
  std::int32_t Read(void* buffer, std::int32_t n) override;
  std::uint32_t Size() override;
  std::uint32_t Tell() override;
  int AtEnd() override;
  void Close() override { SimpleClose(); }

 private:
  Rc4 rc4_;
  InputStream* source_;
};
