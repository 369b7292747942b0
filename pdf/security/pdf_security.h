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

// The bits of a file's permission word. From print up to the 15th bit a
// user's word is the file's /P; the two low bits, which the standard reserves
// in /P, carry this handler's flags.
constexpr std::uint32_t kPdfPermUserPassword = 0x0001;   // a user password had to be given
constexpr std::uint32_t kPdfPermOwnerPassword = 0x0002;  // the owner password is not empty
constexpr std::uint32_t kPdfPermHandlerFlags = kPdfPermUserPassword | kPdfPermOwnerPassword;
constexpr std::uint32_t kPdfPermPrint = 0x0004;
constexpr std::uint32_t kPdfPermModify = 0x0008;  // required to save
constexpr std::uint32_t kPdfPermCopy = 0x0010;    // copy text and graphics
constexpr std::uint32_t kPdfPermAnnotate = 0x0020;
constexpr std::uint32_t kPdfPermOwner = 0x8000;  // opened with the owner password
// The bits a user's word takes from /P.
constexpr std::uint32_t kPdfPermFromP = 0x7ffc;
// Every permission: a file that is not encrypted, or the owner's access.
constexpr std::uint32_t kPdfPermAll = 0xfffc;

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
