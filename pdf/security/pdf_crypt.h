// What the reader does with the file key of an encrypted file: the key of
// each object (for its strings and stream data) and the deciphering of
// strings as they are read.
#pragma once

#include <cstdint>

class PdfString;

// Bytes of an object key that key RC4.
constexpr int kPdfObjectKeyBytes = 10;

// The key of one object: MD5 over the 5-byte file key, the three low bytes of
// the object number and the two low bytes of the generation, lowest first.
void PdfObjectKey(const std::uint8_t* fileKey, std::int32_t number, std::int32_t generation,
                  std::uint8_t out[16]);

// A new string object from a string token of an encrypted file: the token's
// bytes deciphered with the object's key; data that then begin with FE FF are
// UTF-16 (high byte first; an odd last byte is dropped). `utf16` tells that
// the tokenizer already read the (enciphered) data as UTF-16 units. Null when
// memory is short.
PdfString* PdfDecryptString(const char16_t* units, int n, bool utf16, const std::uint8_t* fileKey,
                            std::int32_t number, std::int32_t generation);
