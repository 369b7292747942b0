// The text form of the application's registry values. Each UTF-16 unit is
// mixed with a fixed 16-bit constant and spelled as four symbols of a 32-symbol
// alphabet (upper-case letters and digits). This is obfuscation, not
// protection: the constant and the alphabet are in the program, and anyone who
// has it can read the values. Nothing secret may rely on it.
#pragma once

#include <cstdint>

#include "foundation/string.h"

// Replaces the text by its encoding (four symbols per unit). -1 done; 0 when
// memory is short, and then the text is unchanged.
std::int16_t EncodeRegistryText(String& text);

// Replaces an encoded text by the plain text: one unit per complete group of
// four symbols (a trailing incomplete group is dropped); symbols outside the
// alphabet count as digit 0. -1 done; 0 when memory is short (text unchanged).
std::int16_t DecodeRegistryText(String& text);

// Writes value as count base-32 digits, most significant first, one symbol
// each; a leading digit above 31 (the value does not fit) becomes the last
// symbol of the alphabet.
void NumberToSymbols(char16_t* out, std::uint32_t value, int count);

// Reads count symbols as a base-32 number, most significant first; a symbol
// outside the alphabet (compared exactly) counts as 0.
void SymbolsToNumber(const char16_t* symbols, std::uint32_t* value, int count);
