// Functions on zero-terminated UTF-16 and 8-bit text, number formatting and
// parsing. None depends on the process locale: numbers always use '.' and the
// ASCII digits, and 8-bit text is Windows-1252.
//
// Buffers returned by the functions that make a new copy come from the
// platform's malloc; the caller frees them with free(). They answer null when
// memory is short.
#pragma once

#include <cstddef>
#include <cstdint>

// Number of units before the terminator (0 for null).
int WStrLen(const char16_t* s);
// n == -1: copy src with its terminator. Otherwise copy at most n units and pad
// with zeros up to n; no terminator is added when src has n units or more.
char16_t* WStrCopy(char16_t* dst, const char16_t* src, int n = -1);
// Unit-wise comparison (units as unsigned numbers) of the whole texts, or of at
// most n units; <0, 0 or >0. A null text compares like an empty one.
int WStrCompare(const char16_t* a, const char16_t* b, int n = -1);

// Simple case mapping for Latin, Greek and Cyrillic letters; other units are
// answered unchanged.
char16_t WCharToLower(char16_t c);
char16_t WCharToUpper(char16_t c);

// Integer in the given base (0: by prefix, 2 to 36): leading white space and a
// sign are skipped, 0x is accepted in bases 16 and 0, reading stops at the
// first unit that is not a digit; 0 when there is none. Out-of-range values
// clamp to the 32-bit limits. `end`, when given, gets the unit after the number
// (the start of s when nothing was read).
std::int32_t WStrToLong(const char16_t* s, int base, const char16_t** end = nullptr);
// Decimal real (also exponent, inf, nan and 0x hexadecimal forms) after
// leading white space; 0.0 when there is none. Overflow gives +-HUGE_VAL.
double WStrToDouble(const char16_t* s, const char16_t** end = nullptr);

// New copy of s with its terminator.
char16_t* WStrDup(const char16_t* s);
char16_t* WStrClone(const char16_t* s);
// First occurrence of the unit (the terminator included when c is 0), or null.
const char16_t* WStrChr(const char16_t* s, char16_t c);
char16_t* WStrChr(char16_t* s, char16_t c);

// Windows-1252 (bytes 0x80-0x9F as that code page has them; its five undefined
// bytes stand for themselves) to UTF-16 and back.
char16_t CharFromWindows1252(unsigned char byte);
// The byte of a unit, or -1 when Windows-1252 has no byte for it.
int CharToWindows1252(char16_t unit);

// New UTF-16 copy of 8-bit text; new 8-bit copy of UTF-16 text, where a
// character without a byte becomes '?' (a surrogate pair once).
char16_t* WStrFromNarrow(const char* s);
char* WStrToNarrow(const char16_t* s);
// New buffer of n bytes: the low byte of each of the first n units.
char* WStrLowBytes(const char16_t* s, int n);
// New text of n + 1 units: each byte as a unit 0 to 255, then a terminator.
char16_t* WStrFromBytes(const unsigned char* bytes, int n);

// Decimal integer ("%d") and fixed real with six decimals ("%f") into at most
// size - 1 units, always terminated (size >= 1); answer the units written.
int FormatInt(std::int32_t value, char16_t* buffer, int size);
int FormatDouble(double value, char16_t* buffer, int size);
// Two lower-case hexadecimal digits of the low byte and a terminator (3 units).
void FormatHexByte(int byte, char16_t* buffer);

// qsort.
void SortArray(void* items, std::size_t count, std::size_t size,
               int (*compare)(const void*, const void*));
