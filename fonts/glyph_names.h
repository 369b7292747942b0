// The glyph names the font subsystem knows by itself: one constant String per
// name, its text the PDF form with a leading solidus ("/A", "/space"), its hash
// computed once. The built-in encodings hold copies of these constants; the
// glyph-name to Unicode map keys on the constants themselves.
//
// The list below is the one place where the names are spelled, each with the
// Unicode value the glyph-name to Unicode map gives it. Two runs, in this
// order: the standard Latin character set (capitals before small letters, K
// apart: see kGlyph_K), then the Latin Extended-A letters by code point.
// Some names are this system's own spellings and are kept as they are
// ("Dstroke", "Lstroke", "Tstroke" and their small letters). Four names map to
// a near Latin character rather than their own: bullet, fraction, minus, ring.
#pragma once

#include <cstdint>

#include "foundation/string.h"

// G_(identifier, Unicode value)
// clang-format off
#define LUMENO_GLYPH_NAMES_LATIN(G_)                                                            \
  G_(A, 0x0041) G_(AE, 0x00C6) G_(Aacute, 0x00C1) G_(Acircumflex, 0x00C2) G_(Adieresis, 0x00C4) \
  G_(Agrave, 0x00C0) G_(Aring, 0x00C5) G_(Atilde, 0x00C3) G_(B, 0x0042) G_(C, 0x0043)           \
  G_(Ccedilla, 0x00C7) G_(D, 0x0044) G_(E, 0x0045) G_(Eacute, 0x00C9) G_(Ecircumflex, 0x00CA)   \
  G_(Edieresis, 0x00CB) G_(Egrave, 0x00C8) G_(Eth, 0x00D0) G_(Euro, 0x20AC) G_(F, 0x0046)       \
  G_(G, 0x0047) G_(H, 0x0048) G_(I, 0x0049) G_(Iacute, 0x00CD) G_(Icircumflex, 0x00CE)          \
  G_(Idieresis, 0x00CF) G_(Igrave, 0x00CC) G_(J, 0x004A) G_(L, 0x004C) G_(Lslash, 0x0141)       \
  G_(M, 0x004D) G_(N, 0x004E) G_(Ntilde, 0x00D1) G_(O, 0x004F) G_(OE, 0x0152)                   \
  G_(Oacute, 0x00D3) G_(Ocircumflex, 0x00D4) G_(Odieresis, 0x00D6) G_(Ograve, 0x00D2)           \
  G_(Oslash, 0x00D8) G_(Otilde, 0x00D5) G_(P, 0x0050) G_(Q, 0x0051) G_(R, 0x0052) G_(S, 0x0053) \
  G_(Scaron, 0x0160) G_(T, 0x0054) G_(Thorn, 0x00DE) G_(U, 0x0055) G_(Uacute, 0x00DA)           \
  G_(Ucircumflex, 0x00DB) G_(Udieresis, 0x00DC) G_(Ugrave, 0x00D9) G_(V, 0x0056) G_(W, 0x0057)  \
  G_(X, 0x0058) G_(Y, 0x0059) G_(Yacute, 0x00DD) G_(Ydieresis, 0x0178) G_(Z, 0x005A)            \
  G_(Zcaron, 0x017D) G_(a, 0x0061) G_(aacute, 0x00E1) G_(acircumflex, 0x00E2) G_(acute, 0x00B4) \
  G_(adieresis, 0x00E4) G_(ae, 0x00E6) G_(agrave, 0x00E0) G_(ampersand, 0x0026)                 \
  G_(aring, 0x00E5) G_(asciicircum, 0x005E) G_(asciitilde, 0x007E) G_(asterisk, 0x002A)         \
  G_(at, 0x0040) G_(atilde, 0x00E3) G_(b, 0x0062) G_(backslash, 0x005C) G_(bar, 0x007C)         \
  G_(braceleft, 0x007B) G_(braceright, 0x007D) G_(bracketleft, 0x005B) G_(bracketright, 0x005D) \
  G_(breve, 0x02D8) G_(brokenbar, 0x00A6) G_(bullet, 0x00B7) G_(c, 0x0063) G_(caron, 0x02C7)    \
  G_(ccedilla, 0x00E7) G_(cedilla, 0x00B8) G_(cent, 0x00A2) G_(circumflex, 0x02C6)              \
  G_(colon, 0x003A) G_(comma, 0x002C) G_(copyright, 0x00A9) G_(currency, 0x00A4) G_(d, 0x0064)  \
  G_(dagger, 0x2020) G_(daggerdbl, 0x2021) G_(degree, 0x00B0) G_(dieresis, 0x00A8)              \
  G_(divide, 0x00F7) G_(dollar, 0x0024) G_(dotaccent, 0x02D9) G_(dotlessi, 0x0131)              \
  G_(e, 0x0065) G_(eacute, 0x00E9) G_(ecircumflex, 0x00EA) G_(edieresis, 0x00EB)                \
  G_(egrave, 0x00E8) G_(eight, 0x0038) G_(ellipsis, 0x2026) G_(emdash, 0x2014)                  \
  G_(endash, 0x2013) G_(equal, 0x003D) G_(eth, 0x00F0) G_(exclam, 0x0021)                       \
  G_(exclamdown, 0x00A1) G_(f, 0x0066) G_(fi, 0xFB01) G_(five, 0x0035) G_(fl, 0xFB02)           \
  G_(florin, 0x0192) G_(four, 0x0034) G_(fraction, 0x002F) G_(g, 0x0067) G_(germandbls, 0x00DF) \
  G_(grave, 0x0060) G_(greater, 0x003E) G_(guillemotleft, 0x00AB) G_(guillemotright, 0x00BB)    \
  G_(guilsinglleft, 0x2039) G_(guilsinglright, 0x203A) G_(h, 0x0068) G_(hungarumlaut, 0x02DD)   \
  G_(hyphen, 0x002D) G_(i, 0x0069) G_(iacute, 0x00ED) G_(icircumflex, 0x00EE)                   \
  G_(idieresis, 0x00EF) G_(igrave, 0x00EC) G_(j, 0x006A) G_(k, 0x006B) G_(l, 0x006C)            \
  G_(less, 0x003C) G_(logicalnot, 0x00AC) G_(lslash, 0x0142) G_(m, 0x006D) G_(macron, 0x00AF)   \
  G_(minus, 0x002D) G_(mu, 0x00B5) G_(multiply, 0x00D7) G_(n, 0x006E) G_(nine, 0x0039)          \
  G_(ntilde, 0x00F1) G_(numbersign, 0x0023) G_(o, 0x006F) G_(oacute, 0x00F3)                    \
  G_(ocircumflex, 0x00F4) G_(odieresis, 0x00F6) G_(oe, 0x0153) G_(ogonek, 0x02DB)               \
  G_(ograve, 0x00F2) G_(one, 0x0031) G_(onehalf, 0x00BD) G_(onequarter, 0x00BC)                 \
  G_(onesuperior, 0x00B9) G_(ordfeminine, 0x00AA) G_(ordmasculine, 0x00BA) G_(oslash, 0x00F8)   \
  G_(otilde, 0x00F5) G_(p, 0x0070) G_(paragraph, 0x00B6) G_(parenleft, 0x0028)                  \
  G_(parenright, 0x0029) G_(percent, 0x0025) G_(period, 0x002E) G_(periodcentered, 0x00B7)      \
  G_(perthousand, 0x2030) G_(plus, 0x002B) G_(plusminus, 0x00B1) G_(q, 0x0071)                  \
  G_(question, 0x003F) G_(questiondown, 0x00BF) G_(quotedbl, 0x0022) G_(quotedblbase, 0x201E)   \
  G_(quotedblleft, 0x201C) G_(quotedblright, 0x201D) G_(quoteleft, 0x2018)                      \
  G_(quoteright, 0x2019) G_(quotesinglbase, 0x201A) G_(quotesingle, 0x0027) G_(r, 0x0072)       \
  G_(rcaron, 0x0159) G_(registered, 0x00AE) G_(ring, 0x00B0) G_(s, 0x0073) G_(scaron, 0x0161)   \
  G_(section, 0x00A7) G_(semicolon, 0x003B) G_(seven, 0x0037) G_(six, 0x0036) G_(slash, 0x002F) \
  G_(space, 0x0020) G_(sterling, 0x00A3) G_(t, 0x0074) G_(thorn, 0x00FE) G_(three, 0x0033)      \
  G_(threequarters, 0x00BE) G_(threesuperior, 0x00B3) G_(tilde, 0x02DC) G_(trademark, 0x2122)   \
  G_(two, 0x0032) G_(twosuperior, 0x00B2) G_(u, 0x0075) G_(uacute, 0x00FA)                      \
  G_(ucircumflex, 0x00FB) G_(udieresis, 0x00FC) G_(ugrave, 0x00F9) G_(underscore, 0x005F)       \
  G_(v, 0x0076) G_(w, 0x0077) G_(x, 0x0078) G_(y, 0x0079) G_(yacute, 0x00FD)                    \
  G_(ydieresis, 0x00FF) G_(yen, 0x00A5) G_(z, 0x007A) G_(zcaron, 0x017E) G_(zero, 0x0030)

#define LUMENO_GLYPH_NAMES_LATIN_EXTENDED_A(G_)                                                 \
  G_(Amacron, 0x0100) G_(amacron, 0x0101) G_(Abreve, 0x0102) G_(abreve, 0x0103)                 \
  G_(Aogonek, 0x0104) G_(aogonek, 0x0105) G_(Cacute, 0x0106) G_(cacute, 0x0107)                 \
  G_(Ccircumflex, 0x0108) G_(ccircumflex, 0x0109) G_(Ccaron, 0x010C) G_(ccaron, 0x010D)         \
  G_(Dcaron, 0x010E) G_(dcaron, 0x010F) G_(Dstroke, 0x0110) G_(dstroke, 0x0111)                 \
  G_(Emacron, 0x0112) G_(emacron, 0x0113) G_(Ebreve, 0x0114) G_(ebreve, 0x0115)                 \
  G_(Eogonek, 0x0118) G_(eogonek, 0x0119) G_(Ecaron, 0x011A) G_(ecaron, 0x011B)                 \
  G_(Gcircumflex, 0x011C) G_(gcircumflex, 0x011D) G_(Gbreve, 0x011E) G_(gbreve, 0x011F)         \
  G_(Gcedilla, 0x0122) G_(gcedilla, 0x0123) G_(Hcircumflex, 0x0124) G_(hcircumflex, 0x0125)     \
  G_(Itilde, 0x0128) G_(itilde, 0x0129) G_(Imacron, 0x012A) G_(imacron, 0x012B)                 \
  G_(Ibreve, 0x012C) G_(ibreve, 0x012D) G_(Iogonek, 0x012E) G_(iogonek, 0x012F) G_(IJ, 0x0132)  \
  G_(ij, 0x0133) G_(Jcircumflex, 0x0134) G_(jcircumflex, 0x0135) G_(Kcedilla, 0x0136)           \
  G_(kcedilla, 0x0137) G_(Lacute, 0x0139) G_(lacute, 0x013A) G_(Lcedilla, 0x013B)               \
  G_(lcedilla, 0x013C) G_(Lcaron, 0x013D) G_(lcaron, 0x013E) G_(Lstroke, 0x0141)                \
  G_(lstroke, 0x0142) G_(Nacute, 0x0143) G_(nacute, 0x0144) G_(Ncedilla, 0x0145)                \
  G_(ncedilla, 0x0146) G_(Ncaron, 0x0147) G_(ncaron, 0x0148) G_(Omacron, 0x014C)                \
  G_(omacron, 0x014D) G_(Obreve, 0x014E) G_(obreve, 0x014F) G_(Racute, 0x0154)                  \
  G_(racute, 0x0155) G_(Rcedilla, 0x0156) G_(rcedilla, 0x0157) G_(Rcaron, 0x0158)               \
  G_(Sacute, 0x015A) G_(sacute, 0x015B) G_(Scircumflex, 0x015C) G_(scircumflex, 0x015D)         \
  G_(Scedilla, 0x015E) G_(scedilla, 0x015F) G_(Tcedilla, 0x0162) G_(tcedilla, 0x0163)           \
  G_(Tcaron, 0x0164) G_(tcaron, 0x0165) G_(Tstroke, 0x0166) G_(tstroke, 0x0167)                 \
  G_(Utilde, 0x0168) G_(utilde, 0x0169) G_(Umacron, 0x016A) G_(umacron, 0x016B)                 \
  G_(Ubreve, 0x016C) G_(ubreve, 0x016D) G_(Uring, 0x016E) G_(uring, 0x016F) G_(Uogonek, 0x0172) \
  G_(uogonek, 0x0173) G_(Wcircumflex, 0x0174) G_(wcircumflex, 0x0175) G_(Ycircumflex, 0x0176)   \
  G_(ycircumflex, 0x0177) G_(Zacute, 0x0179) G_(zacute, 0x017A)

#define LUMENO_GLYPH_NAMES(G_) LUMENO_GLYPH_NAMES_LATIN(G_) LUMENO_GLYPH_NAMES_LATIN_EXTENDED_A(G_)
// clang-format on

// The constants, kGlyph_A, kGlyph_space, ...
#define LUMENO_DECLARE_GLYPH(name, unicode) extern const String kGlyph_##name;
LUMENO_GLYPH_NAMES(LUMENO_DECLARE_GLYPH)
#undef LUMENO_DECLARE_GLYPH

// "/K" is one constant with the PDF name /K; the encodings and the map use it
// for the glyph K.
extern const String& kGlyph_K;

// Index of each constant in the lists above (kGlyphIndex_A, ...); K comes last.
enum GlyphNameIndex : std::int16_t {
#define LUMENO_GLYPH_INDEX(name, unicode) kGlyphIndex_##name,
  LUMENO_GLYPH_NAMES(LUMENO_GLYPH_INDEX)
#undef LUMENO_GLYPH_INDEX
      kGlyphIndex_K,
  kGlyphNameCount  // 327
};

// The constant of an index (0 to kGlyphNameCount - 1), null for others.
const String* GlyphNameConstant(int index);
// The Unicode value the glyph-name to Unicode map gives the constant of an index.
std::uint16_t GlyphNameUnicode(int index);
