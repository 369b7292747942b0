/*
 * Turns each UTF-16 unit into a fixed group of four base-32 symbols and back. Encoding and
 * decoding build their result in a separate String and move it over the caller's text as the last
 * step, so a failed allocation leaves that text as it was. Both go through the number and symbol
 * helpers, which must agree on digit order and alphabet.
 */
#include "foundation/registry_codec.h"

#include <utility>

namespace {

// Letters without I and O, digits without 0 and 1, so that a value read aloud
// or copied by hand is unambiguous.
constexpr char16_t kAlphabet[] = u"K7QX3MWD9HBZ4TRF2GYNC8LVJ5PAS6EU";
constexpr int kAlphabetSize = 32;
constexpr std::uint16_t kMix = 0x5A3C;
constexpr int kGroup = 4;

int DigitOf(char16_t symbol) {
  for (int i = 0; i < kAlphabetSize; ++i) {
    if (kAlphabet[i] == symbol) return i;
  }
  return 0;
}

}  // namespace

// Digits come out from the right, so the index falls while value is divided down. Unit 0x0041 is
// mixed to 0x5A7D, which is 23165, and gives the digits 0, 22, 19, 29.
void NumberToSymbols(char16_t* out, std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    std::uint32_t digit = i == 0 ? value : value % kAlphabetSize;
    out[i] = kAlphabet[digit < kAlphabetSize ? digit : kAlphabetSize - 1];
    value /= kAlphabetSize;
  }
}

void SymbolsToNumber(const char16_t* symbols, std::uint32_t* value, int count) {
  std::uint32_t v = 0;
  for (int i = 0; i < count; ++i)
    v = v * kAlphabetSize + static_cast<std::uint32_t>(DigitOf(symbols[i]));
  *value = v;
}

std::int16_t EncodeRegistryText(String& text) {
  std::int32_t units = text.CharCount();
  if (units <= 0) return -1;
  // Keeps units * 4 + 1, the terminator included, within kMaxLength.
  if (units > (String::kMaxLength - 1) / kGroup) return 0;
  String out(units * kGroup);
  if (!out.SetLength(units * kGroup + 1)) return 0;
  char16_t* symbols = out.Data();
  const char16_t* plain = text.Text();
  for (std::int32_t i = 0; i < units; ++i) {
    NumberToSymbols(symbols + i * kGroup, static_cast<std::uint16_t>(plain[i] ^ kMix), kGroup);
  }
  symbols[units * kGroup] = 0;
  text = std::move(out);
  return -1;
}

std::int16_t DecodeRegistryText(String& text) {
  std::int32_t groups = text.CharCount() / kGroup;
  if (groups <= 0) {
    // Nothing complete to decode: an empty text (or a stray partial group) is empty.
    if (text.CharCount() > 0) text.AssignWStr(u"");
    return -1;
  }
  String out(groups);
  if (!out.SetLength(groups + 1)) return 0;
  char16_t* plain = out.Data();
  const char16_t* symbols = text.Text();
  for (std::int32_t i = 0; i < groups; ++i) {
    std::uint32_t v;
    SymbolsToNumber(symbols + i * kGroup, &v, kGroup);
    // Four symbols carry 20 bits; the mask drops the four above a unit.
    plain[i] = static_cast<char16_t>((v ^ kMix) & 0xFFFF);
  }
  plain[groups] = 0;
  text = std::move(out);
  return -1;
}
