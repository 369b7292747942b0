/*
 * Deciphers a source stream while it is read, through GetChar or Read, which share one RC4 state.
 * Nothing else may read from the source in between, because the key stream moves on only with the
 * bytes taken here.
 */
#include "pdf/security/rc4_decrypt_stream.h"

#include "pdf/security/pdf_crypt.h"

Rc4DecryptStream::Rc4DecryptStream(InputStream* source, const std::uint8_t* objectKey)
    : source_(source) {
  ok_ = source != nullptr && objectKey != nullptr && source->IsOk() != 0 ? -1 : 0;
  if (objectKey != nullptr) rc4_.SetKey(objectKey, kPdfObjectKeyBytes);
}

Rc4DecryptStream::~Rc4DecryptStream() {
  rc4_.Wipe();
  SimpleClose();
}

int Rc4DecryptStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  // A pushed-back byte is already plain; another pass through RC4 would garble it and shift the
  // key stream.
  if (TakePushedBack(&byte)) return byte;
  int c = source_->GetChar();
  if (c < 0) return -1;
  return rc4_.CryptByte(static_cast<std::uint8_t>(c));
}

std::int32_t Rc4DecryptStream::Read(void* buffer, std::int32_t n) {
  if (ok_ == 0 || buffer == nullptr || n <= 0) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t count = TakePushedBackInto(out);
  if (count < n) {
    std::int32_t got = source_->Read(out + count, n - count);
    if (got > 0) {
      // After a short read only the bytes received are deciphered, which keeps the key stream in
      // step with the source.
      rc4_.Crypt(out + count, static_cast<std::size_t>(got));
      count += got;
    }
  }
  return count;
}

std::uint32_t Rc4DecryptStream::Size() { return source_ != nullptr ? source_->Size() : 0; }

std::uint32_t Rc4DecryptStream::Tell() { return source_ != nullptr ? source_->Tell() : 0; }

int Rc4DecryptStream::AtEnd() {
  if (ok_ == 0) return 1;
  if (pushedBack_ != 0) return 0;
  return source_->AtEnd();
}
