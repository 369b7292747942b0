// The standard security handler at revision 2 (40-bit RC4 keys derived with
// MD5): what the PdfFile uses to test passwords, and the conversion of a
// typed password to the bytes the handler hashes.
#pragma once

#include <cstdint>

// How a file is encrypted, as far as this handler is concerned.
enum class PdfEncryption : std::int16_t {
  kNone = 0,         // no /Encrypt dictionary
  kStandard = 1,     // the standard handler at revision 2: passwords are tested
  kUnsupported = 2,  // another handler or a later revision (128-bit RC4, AES):
                     // no password opens it, and the user must be told so
};

// The 32-byte password pad of the standard security handler.
extern const std::uint8_t kPdfPasswordPad[32];

// Longest password that matters: longer ones are cut to their first 32 bytes.
constexpr int kPdfPasswordBytes = 32;

// The PDFDocEncoding byte of a Unicode character: true and *byte set when the
// encoding has it (Latin-1 outside the few codes PDFDocEncoding gives to
// other characters, plus the typographic characters it adds).
bool PdfDocEncodeChar(char16_t c, std::uint8_t* byte);

// The Unicode character of a PDFDocEncoding byte; U+FFFD for 0x9F, which the
// encoding leaves undefined.
char16_t PdfDocDecodeByte(std::uint8_t byte);

// A typed password (UTF-16) as the bytes the handler hashes: each character's
// PDFDocEncoding byte; a character the encoding lacks gives its low byte.
// Only the first 32 bytes count, so at most that many are written; answers
// the number written. The caller wipes `out` after use (SecureWipe).
std::int32_t PdfPasswordBytes(const char16_t* text, std::int32_t n,
                              std::uint8_t out[kPdfPasswordBytes]);
