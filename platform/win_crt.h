// Character classes, case mapping and number text over UTF-16 (`char16_t`) in
// the shape of the handheld system's C run-time. Nothing here reads the
// process locale: classes and case follow fixed tables, numbers always use the
// ASCII digits and '.', and 8-bit text is Windows-1252.
//
// The functions overload the C library's wide-character names for `char16_t`,
// so a call with a `char16_t` argument always reaches these (an `int` argument
// is ambiguous: pass the unit as `char16_t`).
#pragma once

// The C library's headers come first, so that the standard library's own
// references to its names (std::wcstol, std::vswprintf) see only the C
// library's functions, whatever the order of includes after this one.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "platform/win_types.h"

// Class bits answered by iswctype (the system's character-type bits).
constexpr WORD C1_UPPER = 0x0001;
constexpr WORD C1_LOWER = 0x0002;
constexpr WORD C1_DIGIT = 0x0004;
constexpr WORD C1_SPACE = 0x0008;
constexpr WORD C1_PUNCT = 0x0010;
constexpr WORD C1_CNTRL = 0x0020;
constexpr WORD C1_BLANK = 0x0040;
constexpr WORD C1_XDIGIT = 0x0080;
constexpr WORD C1_ALPHA = 0x0100;

// All class bits of a unit. Letters carry C1_ALPHA, and C1_UPPER or C1_LOWER
// when they have a case; digits of every script carry C1_DIGIT; surrogates,
// private-use and unassigned units carry none.
WORD CharTypeBits(char16_t c);
// Non-zero when the unit has any of the bits in mask.
int iswctype(char16_t c, WORD mask);

int iswalpha(char16_t c);
int iswupper(char16_t c);
int iswlower(char16_t c);
int iswdigit(char16_t c);
int iswxdigit(char16_t c);
int iswspace(char16_t c);
int iswpunct(char16_t c);
int iswcntrl(char16_t c);
int iswblank(char16_t c);
int iswalnum(char16_t c);
// Letters, digits and punctuation.
int iswgraph(char16_t c);
// iswgraph and the blanks.
int iswprint(char16_t c);

// Simple one-to-one case mapping of Basic Latin, Latin-1, Latin Extended-A and
// -B (the pairs), Latin Extended Additional, Greek, Cyrillic, Armenian and the
// full-width Latin letters. Other units come back unchanged.
char16_t towlower(char16_t c);
char16_t towupper(char16_t c);
// Map a zero-terminated text in place; answer it (null stays null).
char16_t* _wcslwr(char16_t* s);
char16_t* _wcsupr(char16_t* s);

// Integer text in a base (0: by prefix "0x" or "0", else 2 to 36) after white
// space and an optional sign. `end` gets the unit after the number, or s when
// there is none (0 answered). wcstol clamps to the 32-bit limits; wcstoul
// answers 0xFFFFFFFF on overflow and negates a leading '-' modulo 2^32.
LONG wcstol(const char16_t* s, char16_t** end, int base);
ULONG wcstoul(const char16_t* s, char16_t** end, int base);
int _wtoi(const char16_t* s);
LONG _wtol(const char16_t* s);

// Number to text in a base 2 to 36 (lower-case digits); negative values have a
// '-' only in base 10, other bases show the two's complement. The buffer must
// hold 33 units (65 for the 64-bit forms); answer the buffer.
char16_t* _itow(int value, char16_t* buffer, int radix);
char16_t* _ltow(LONG value, char16_t* buffer, int radix);
char16_t* _ultow(ULONG value, char16_t* buffer, int radix);
char16_t* _i64tow(LONGLONG value, char16_t* buffer, int radix);
char16_t* _ui64tow(ULONGLONG value, char16_t* buffer, int radix);

// Formats into at most count units, the terminator included, and always
// terminates when count >= 1. Answers the units written (terminator
// excluded), or -1 when the text did not fit (the buffer then holds its start).
// Conversions: %d %i %u %x %X %o %c %s %e %E %f %F %g %G %p %%, with the flags
// - + space # 0, width and precision (also '*'), and the sizes h, l, ll, I64.
// As in the system's wide formatting, %s and %ls take a UTF-16 text and %hs
// or %S an 8-bit Windows-1252 text; %c and %lc take a UTF-16 unit, %hc a byte.
int swprintf(char16_t* buffer, std::size_t count, const char16_t* format, ...);
int vswprintf(char16_t* buffer, std::size_t count, const char16_t* format, std::va_list args);

// Windows-1252 (bytes 0x80-0x9F as that code page has them; its five
// undefined bytes stand for themselves) to UTF-16 and back.
char16_t CharFromCodePage1252(unsigned char byte);
// The byte of a unit, or -1 when Windows-1252 has no byte for it.
int CharToCodePage1252(char16_t unit);
