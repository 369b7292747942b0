/*
 * Picks one of three readings for a PDF string, tested in order, and builds a new string unless
 * the text is already UTF-16.
 */
#include "pdf/document/pdf_text_string.h"

#include "pdf/security/pdf_security.h"
#include "pdf/syntax/pdf_object.h"

String PdfTextString(const PdfString& string) {
  const String& stored = string.Str();
  if (string.IsUtf16()) return stored;
  const std::int32_t n = stored.CharCount();
  String out(n + 1);
  // Bytes FE FF 00 41 give the single character U+0041; the mark is left out.
  if (n >= 2 && stored[0] == 0xFE && stored[1] == 0xFF) {
    // Pairs of bytes, high first; an odd last byte is dropped.
    for (std::int32_t i = 2; i + 1 < n; i += 2)
      out.AppendChar(static_cast<char16_t>(((stored[i] & 0xFF) << 8) | (stored[i + 1] & 0xFF)));
    return out;
  }
  for (std::int32_t i = 0; i < n; ++i)
    out.AppendChar(PdfDocDecodeByte(static_cast<std::uint8_t>(stored[i])));
  return out;
}
