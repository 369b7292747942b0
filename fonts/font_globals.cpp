// Every global object of the font subsystem, defined here in the order it must
// come into being. Within one translation unit construction follows the order
// of definition and destruction runs the other way, newest first, so at exit
// the font manager goes first - its renderers still find the embedded font
// file table, the encodings and the glyph-name map alive - and the embedded
// font file table goes last. Constant Strings are constant-initialised and
// exist before anything runs; their place in the order only decides their
// turn at exit.
#include "fonts/cff_standard_strings.h"
#include "fonts/embedded_font_files.h"
#include "fonts/font_manager.h"
#include "fonts/font_names.h"
#include "fonts/glyph_name_table.h"
#include "fonts/glyph_names.h"
#include "fonts/glyph_unicode_map.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "fonts/truetype/embedded_truetype_fonts.h"

#define LUMENO_NAME(text) String::kBorrow, u##text

// 1. The table of embedded TrueType font files, and of the embedded TrueType
// programs installed in the platform's font service.
EmbeddedFontFileTable EmbeddedTrueTypeFiles;
EmbeddedTrueTypeFonts EmbeddedTrueTypePrograms;

// 2. Names: engines, source kinds, encodings, style and weight words.
constinit const String kFontEngineTrueType(LUMENO_NAME("TrueType"));
constinit const String kFontSourceStandard(LUMENO_NAME("Standard"));
constinit const String kFontSourcePdf(LUMENO_NAME("PDF"));
constinit const String kFontSourcePlain(LUMENO_NAME("Plain"));
constinit const String kFontSourceGui(LUMENO_NAME("GUI"));
constinit const String kFontEngineNone(LUMENO_NAME("blah"));
constinit const String kEncodingStandard(LUMENO_NAME("StandartEncoding"));
constinit const String kEncodingMacRoman(LUMENO_NAME("MacRomanEncoding"));
constinit const String kEncodingWinAnsi(LUMENO_NAME("WinAnsiEncoding"));
constinit const String kEncodingPdfDoc(LUMENO_NAME("PDFDocEncoding"));
constinit const String kStyleItalic(LUMENO_NAME("italic"));
constinit const String kStyleOblique(LUMENO_NAME("oblique"));
constinit const String kStyleUnderline(LUMENO_NAME("underline"));
constinit const String kStyleStrikeout(LUMENO_NAME("strikeout"));
constinit const String kStyleSerif(LUMENO_NAME("serif"));
constinit const String kStyleMonospace(LUMENO_NAME("monospace"));
constinit const String kWeightThin(LUMENO_NAME("thin"));
constinit const String kWeightExtraLight(LUMENO_NAME("extralight"));
constinit const String kWeightUltraLight(LUMENO_NAME("ultralight"));
constinit const String kWeightLight(LUMENO_NAME("light"));
constinit const String kWeightMedium(LUMENO_NAME("medium"));
constinit const String kWeightSemiBold(LUMENO_NAME("semibold"));
constinit const String kWeightDemiBold(LUMENO_NAME("demibold"));
constinit const String kWeightBold(LUMENO_NAME("bold"));
constinit const String kWeightExtraBold(LUMENO_NAME("extrabold"));
constinit const String kWeightUltraBold(LUMENO_NAME("ultrabold"));
constinit const String kWeightHeavy(LUMENO_NAME("heavy"));
constinit const String kWeightBlack(LUMENO_NAME("black"));

// 3. The glyph-name constants, in the order of their list.
#define LUMENO_DEFINE_GLYPH(name, unicode) \
  constinit const String kGlyph_##name(LUMENO_NAME("/" #name));
LUMENO_GLYPH_NAMES(LUMENO_DEFINE_GLYPH)
#undef LUMENO_DEFINE_GLYPH

// "/K" is one constant with the PDF name of the key /K; until the PDF names
// are within reach of this library it is kept here.
namespace {
constinit const String kGlyphK(LUMENO_NAME("/K"));
}  // namespace
constinit const String& kGlyph_K = kGlyphK;

namespace {

struct GlyphEntry {
  const String* name;
  std::uint16_t unicode;
};

constexpr GlyphEntry kGlyphEntries[kGlyphNameCount] = {
#define LUMENO_GLYPH_ENTRY(name, unicode) {&kGlyph_##name, unicode},
    LUMENO_GLYPH_NAMES(LUMENO_GLYPH_ENTRY)
#undef LUMENO_GLYPH_ENTRY
        {&kGlyphK, 0x004B},
};

}  // namespace

const String* GlyphNameConstant(int index) {
  return index >= 0 && index < kGlyphNameCount ? kGlyphEntries[index].name : nullptr;
}

std::uint16_t GlyphNameUnicode(int index) {
  return index >= 0 && index < kGlyphNameCount ? kGlyphEntries[index].unicode : 0;
}

// 4. The built-in encodings, each filled with copies of the glyph-name constants.
GlyphNameTable StandardEncodingTable(GlyphNameTable::kStandardEncoding);
GlyphNameTable MacRomanEncodingTable(GlyphNameTable::kMacRomanEncoding);
GlyphNameTable WinAnsiEncodingTable(GlyphNameTable::kWinAnsiEncoding);
GlyphNameTable PdfDocEncodingTable(GlyphNameTable::kPdfDocEncoding);

// 5. Glyph name to Unicode, keyed by the constants themselves.
GlyphUnicodeMap GlobalGlyphUnicodeMap(GlyphUnicodeMap::kFilled);

// 6. The font manager: its maps empty; engines and source handlers are
// registered by the program entry.
FontManager GlobalFontManager;

// 7. The document parser types font dictionaries and descriptors through
// the makers of this library from the start.
namespace {
const bool kPdfFontMakersInstalled = (RegisterPdfFontMakers(), true);
}  // namespace

// 8. Names nothing uses before the program entry, and the CFF standard strings.
constinit const String kFontEngineType1(LUMENO_NAME("Type1"));
constinit const String kFontEngineType3(LUMENO_NAME("Type3"));

#define CFF(text) String(LUMENO_NAME("/" text))
constinit const String kCffStandardStringConstants[kCffStandardStringCount] = {
    // clang-format off
    CFF(".notdef"), CFF("space"), CFF("exclam"), CFF("quotedbl"), CFF("numbersign"), CFF("dollar"),
    CFF("percent"), CFF("ampersand"), CFF("quoteright"), CFF("parenleft"), CFF("parenright"),
    CFF("asterisk"), CFF("plus"), CFF("comma"), CFF("hyphen"), CFF("period"), CFF("slash"), CFF("zero"),
    CFF("one"), CFF("two"), CFF("three"), CFF("four"), CFF("five"), CFF("six"), CFF("seven"), CFF("eight"),
    CFF("nine"), CFF("colon"), CFF("semicolon"), CFF("less"), CFF("equal"), CFF("greater"), CFF("question"),
    CFF("at"), CFF("A"), CFF("B"), CFF("C"), CFF("D"), CFF("E"), CFF("F"), CFF("G"), CFF("H"), CFF("I"), CFF("J"),
    CFF("K"), CFF("L"), CFF("M"), CFF("N"), CFF("O"), CFF("P"), CFF("Q"), CFF("R"), CFF("S"), CFF("T"), CFF("U"),
    CFF("V"), CFF("W"), CFF("X"), CFF("Y"), CFF("Z"), CFF("bracketleft"), CFF("backslash"),
    CFF("bracketright"), CFF("asciicircum"), CFF("underscore"), CFF("quoteleft"), CFF("a"), CFF("b"),
    CFF("c"), CFF("d"), CFF("e"), CFF("f"), CFF("g"), CFF("h"), CFF("i"), CFF("j"), CFF("k"), CFF("l"), CFF("m"),
    CFF("n"), CFF("o"), CFF("p"), CFF("q"), CFF("r"), CFF("s"), CFF("t"), CFF("u"), CFF("v"), CFF("w"), CFF("x"),
    CFF("y"), CFF("z"), CFF("braceleft"), CFF("bar"), CFF("braceright"), CFF("asciitilde"),
    CFF("exclamdown"), CFF("cent"), CFF("sterling"), CFF("fraction"), CFF("yen"), CFF("florin"),
    CFF("section"), CFF("currency"), CFF("quotesingle"), CFF("quotedblleft"), CFF("guillemotleft"),
    CFF("guilsinglleft"), CFF("guilsinglright"), CFF("fi"), CFF("fl"), CFF("endash"), CFF("dagger"),
    CFF("daggerdbl"), CFF("periodcentered"), CFF("paragraph"), CFF("bullet"), CFF("quotesinglbase"),
    CFF("quotedblbase"), CFF("quotedblright"), CFF("guillemotright"), CFF("ellipsis"),
    CFF("perthousand"), CFF("questiondown"), CFF("grave"), CFF("acute"), CFF("circumflex"), CFF("tilde"),
    CFF("macron"), CFF("breve"), CFF("dotaccent"), CFF("dieresis"), CFF("ring"), CFF("cedilla"),
    CFF("hungarumlaut"), CFF("ogonek"), CFF("caron"), CFF("emdash"), CFF("AE"), CFF("ordfeminine"),
    CFF("Lslash"), CFF("Oslash"), CFF("OE"), CFF("ordmasculine"), CFF("ae"), CFF("dotlessi"), CFF("lslash"),
    CFF("oslash"), CFF("oe"), CFF("germandbls"), CFF("onesuperior"), CFF("logicalnot"), CFF("mu"),
    CFF("trademark"), CFF("Eth"), CFF("onehalf"), CFF("plusminus"), CFF("Thorn"), CFF("onequarter"),
    CFF("divide"), CFF("brokenbar"), CFF("degree"), CFF("thorn"), CFF("threequarters"),
    CFF("twosuperior"), CFF("registered"), CFF("minus"), CFF("eth"), CFF("multiply"),
    CFF("threesuperior"), CFF("copyright"), CFF("Aacute"), CFF("Acircumflex"), CFF("Adieresis"),
    CFF("Agrave"), CFF("Aring"), CFF("Atilde"), CFF("Ccedilla"), CFF("Eacute"), CFF("Ecircumflex"),
    CFF("Edieresis"), CFF("Egrave"), CFF("Iacute"), CFF("Icircumflex"), CFF("Idieresis"), CFF("Igrave"),
    CFF("Ntilde"), CFF("Oacute"), CFF("Ocircumflex"), CFF("Odieresis"), CFF("Ograve"), CFF("Otilde"),
    CFF("Scaron"), CFF("Uacute"), CFF("Ucircumflex"), CFF("Udieresis"), CFF("Ugrave"), CFF("Yacute"),
    CFF("Ydieresis"), CFF("Zcaron"), CFF("aacute"), CFF("acircumflex"), CFF("adieresis"), CFF("agrave"),
    CFF("aring"), CFF("atilde"), CFF("ccedilla"), CFF("eacute"), CFF("ecircumflex"), CFF("edieresis"),
    CFF("egrave"), CFF("iacute"), CFF("icircumflex"), CFF("idieresis"), CFF("igrave"), CFF("ntilde"),
    CFF("oacute"), CFF("ocircumflex"), CFF("odieresis"), CFF("ograve"), CFF("otilde"), CFF("scaron"),
    CFF("uacute"), CFF("ucircumflex"), CFF("udieresis"), CFF("ugrave"), CFF("yacute"), CFF("ydieresis"),
    CFF("zcaron"), CFF("exclamsmall"), CFF("Hungarumlautsmall"), CFF("dollaroldstyle"),
    CFF("dollarsuperior"), CFF("ampersandsmall"), CFF("Acutesmall"), CFF("parenleftsuperior"),
    CFF("parenrightsuperior"), CFF("twodotenleader"), CFF("onedotenleader"), CFF("zerooldstyle"),
    CFF("oneoldstyle"), CFF("twooldstyle"), CFF("threeoldstyle"), CFF("fouroldstyle"),
    CFF("fiveoldstyle"), CFF("sixoldstyle"), CFF("sevenoldstyle"), CFF("eightoldstyle"),
    CFF("nineoldstyle"), CFF("commasuperior"), CFF("threequartersemdash"), CFF("periodsuperior"),
    CFF("questionsmall"), CFF("asuperior"), CFF("bsuperior"), CFF("centsuperior"), CFF("dsuperior"),
    CFF("esuperior"), CFF("isuperior"), CFF("lsuperior"), CFF("msuperior"), CFF("nsuperior"),
    CFF("osuperior"), CFF("rsuperior"), CFF("ssuperior"), CFF("tsuperior"), CFF("ff"), CFF("ffi"),
    CFF("ffl"), CFF("parenleftinferior"), CFF("parenrightinferior"), CFF("Circumflexsmall"),
    CFF("hyphensuperior"), CFF("Gravesmall"), CFF("Asmall"), CFF("Bsmall"), CFF("Csmall"), CFF("Dsmall"),
    CFF("Esmall"), CFF("Fsmall"), CFF("Gsmall"), CFF("Hsmall"), CFF("Ismall"), CFF("Jsmall"), CFF("Ksmall"),
    CFF("Lsmall"), CFF("Msmall"), CFF("Nsmall"), CFF("Osmall"), CFF("Psmall"), CFF("Qsmall"), CFF("Rsmall"),
    CFF("Ssmall"), CFF("Tsmall"), CFF("Usmall"), CFF("Vsmall"), CFF("Wsmall"), CFF("Xsmall"), CFF("Ysmall"),
    CFF("Zsmall"), CFF("colonmonetary"), CFF("onefitted"), CFF("rupiah"), CFF("Tildesmall"),
    CFF("exclamdownsmall"), CFF("centoldstyle"), CFF("Lslashsmall"), CFF("Scaronsmall"),
    CFF("Zcaronsmall"), CFF("Dieresissmall"), CFF("Brevesmall"), CFF("Caronsmall"),
    CFF("Dotaccentsmall"), CFF("Macronsmall"), CFF("figuredash"), CFF("hypheninferior"),
    CFF("Ogoneksmall"), CFF("Ringsmall"), CFF("Cedillasmall"), CFF("questiondownsmall"),
    CFF("oneeighth"), CFF("threeeighths"), CFF("fiveeighths"), CFF("seveneighths"), CFF("onethird"),
    CFF("twothirds"), CFF("zerosuperior"), CFF("foursuperior"), CFF("fivesuperior"), CFF("sixsuperior"),
    CFF("sevensuperior"), CFF("eightsuperior"), CFF("ninesuperior"), CFF("zeroinferior"),
    CFF("oneinferior"), CFF("twoinferior"), CFF("threeinferior"), CFF("fourinferior"),
    CFF("fiveinferior"), CFF("sixinferior"), CFF("seveninferior"), CFF("eightinferior"),
    CFF("nineinferior"), CFF("centinferior"), CFF("dollarinferior"), CFF("periodinferior"),
    CFF("commainferior"), CFF("Agravesmall"), CFF("Aacutesmall"), CFF("Acircumflexsmall"),
    CFF("Atildesmall"), CFF("Adieresissmall"), CFF("Aringsmall"), CFF("AEsmall"), CFF("Ccedillasmall"),
    CFF("Egravesmall"), CFF("Eacutesmall"), CFF("Ecircumflexsmall"), CFF("Edieresissmall"),
    CFF("Igravesmall"), CFF("Iacutesmall"), CFF("Icircumflexsmall"), CFF("Idieresissmall"),
    CFF("Ethsmall"), CFF("Ntildesmall"), CFF("Ogravesmall"), CFF("Oacutesmall"), CFF("Ocircumflexsmall"),
    CFF("Otildesmall"), CFF("Odieresissmall"), CFF("OEsmall"), CFF("Oslashsmall"), CFF("Ugravesmall"),
    CFF("Uacutesmall"), CFF("Ucircumflexsmall"), CFF("Udieresissmall"), CFF("Yacutesmall"),
    CFF("Thornsmall"), CFF("Ydieresissmall"), CFF("001.000"), CFF("001.001"), CFF("001.002"),
    CFF("001.003"), CFF("Black"), CFF("Bold"), CFF("Book"), CFF("Light"), CFF("Medium"), CFF("Regular"),
    CFF("Roman"), CFF("Semibold"),
    // clang-format on
};
#undef CFF
