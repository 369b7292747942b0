/*
 * Derives the RC4 key of a single object from the file key and deciphers string tokens with it.
 * PdfDecryptString first rebuilds the bytes as they stood in the file, then gets the key from
 * PdfObjectKey, runs RC4 over the buffer in place and only then decides between UTF-16 text and
 * plain bytes. Both working buffers are temporary and are freed before it returns.
 */
#include "pdf/security/pdf_crypt.h"

#include "foundation/heap_handle.h"
#include "pdf/security/md5.h"
#include "pdf/syntax/pdf_object.h"
#include "pdf/security/rc4.h"

void PdfObjectKey(const std::uint8_t* fileKey, std::int32_t number, std::int32_t generation,
                  std::uint8_t out[16]) {
  std::uint8_t input[kPdfFileKeySize + 5];
  for (int i = 0; i < kPdfFileKeySize; ++i) input[i] = fileKey[i];
  std::uint32_t n = static_cast<std::uint32_t>(number);
  std::uint32_t g = static_cast<std::uint32_t>(generation);
  // Object 300 (0x12C) adds 2C 01 00. Numbers that differ by a multiple of 2^24 give the same
  // input.
  input[kPdfFileKeySize + 0] = static_cast<std::uint8_t>(n);
  input[kPdfFileKeySize + 1] = static_cast<std::uint8_t>(n >> 8);
  input[kPdfFileKeySize + 2] = static_cast<std::uint8_t>(n >> 16);
  input[kPdfFileKeySize + 3] = static_cast<std::uint8_t>(g);
  input[kPdfFileKeySize + 4] = static_cast<std::uint8_t>(g >> 8);
  Md5::Digest(input, sizeof input, out);
}

PdfString* PdfDecryptString(const char16_t* units, int n, bool utf16, const std::uint8_t* fileKey,
                            std::int32_t number, std::int32_t generation) {
  // The enciphered bytes: one per unit, or, when the tokenizer took them for
  // UTF-16, the marker and two per unit.
  int size = utf16 ? 2 + 2 * n : n;
  std::uint8_t* bytes = static_cast<std::uint8_t*>(DefaultAlloc(size > 0 ? size : 1));
  if (bytes == nullptr) return nullptr;
  if (utf16) {
    // The marker is deciphered too: RC4 works by position, so without these two bytes each later
    // byte would meet the wrong byte of the key stream.
    bytes[0] = 0xFE;
    bytes[1] = 0xFF;
    for (int i = 0; i < n; ++i) {
      bytes[2 + 2 * i] = static_cast<std::uint8_t>(units[i] >> 8);
      bytes[3 + 2 * i] = static_cast<std::uint8_t>(units[i]);
    }
  } else {
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(units[i]);
  }
  std::uint8_t key[16];
  PdfObjectKey(fileKey, number, generation, key);
  Rc4 rc4(key, kPdfObjectKeyBytes);
  rc4.Crypt(bytes, static_cast<std::size_t>(size));

  PdfString* s;
  if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    // A size of 7 gives 2 units: the marker takes two bytes, and the seventh has no partner.
    int count = (size - 2) / 2;
    char16_t* text =
        static_cast<char16_t*>(DefaultAlloc(sizeof(char16_t) * (count > 0 ? count : 1)));
    if (text == nullptr) {
      DefaultFree(bytes);
      return nullptr;
    }
    for (int i = 0; i < count; ++i) {
      text[i] = static_cast<char16_t>((bytes[2 + 2 * i] << 8) | bytes[3 + 2 * i]);
    }
    s = new PdfString(text, count, true);
    DefaultFree(text);
  } else {
    s = new PdfString(bytes, size);
  }
  DefaultFree(bytes);
  return s;
}
