// The predefined encodings and charsets of CFF programs, as SIDs. The
// standard encoding follows the built-in standard encoding's glyph names; the
// Expert tables list their glyph names, turned into SIDs on first use.
#include <array>
#include <cstring>
#include <mutex>

#include "fonts/cff_standard_strings.h"
#include "fonts/glyph_name_table.h"
#include "fonts/outline/cff_font_renderer.h"

namespace {

// Expert encoding: (code, glyph name) for every code that has a glyph.
struct CodeName {
  // Used unchecked as an index into a 256-entry array by CffExpertEncodingSids, so it must stay
  // within 0..255.
  int code;
  // Plain ASCII without the leading slash that the standard strings carry; SameName accounts for
  // the slash. A name that matches no standard string raises no error: its SID becomes 0.
  const char* name;
};

// Codes left out, such as 35 and 64, keep SID 0 in the built table. The order of the entries does
// not matter, but if a code were listed twice the later entry would win. This array is separate
// from the class constant CffFontRenderer::kExpertEncoding, which is the offset value 1.
const CodeName kExpertEncoding[] = {
    {32, "space"}, {33, "exclamsmall"}, {34, "Hungarumlautsmall"}, {36, "dollaroldstyle"},
    {37, "dollarsuperior"}, {38, "ampersandsmall"}, {39, "Acutesmall"},
    {40, "parenleftsuperior"}, {41, "parenrightsuperior"}, {42, "twodotenleader"},
    {43, "onedotenleader"}, {44, "comma"}, {45, "hyphen"}, {46, "period"}, {47, "fraction"},
    {48, "zerooldstyle"}, {49, "oneoldstyle"}, {50, "twooldstyle"}, {51, "threeoldstyle"},
    {52, "fouroldstyle"}, {53, "fiveoldstyle"}, {54, "sixoldstyle"}, {55, "sevenoldstyle"},
    {56, "eightoldstyle"}, {57, "nineoldstyle"}, {58, "colon"}, {59, "semicolon"},
    {60, "commasuperior"}, {61, "threequartersemdash"}, {62, "periodsuperior"},
    {63, "questionsmall"}, {65, "asuperior"}, {66, "bsuperior"}, {67, "centsuperior"},
    {68, "dsuperior"}, {69, "esuperior"}, {73, "isuperior"}, {76, "lsuperior"},
    {77, "msuperior"}, {78, "nsuperior"}, {79, "osuperior"}, {82, "rsuperior"},
    {83, "ssuperior"}, {84, "tsuperior"}, {86, "ff"}, {87, "fi"}, {88, "fl"}, {89, "ffi"},
    {90, "ffl"}, {91, "parenleftinferior"}, {93, "parenrightinferior"},
    {94, "Circumflexsmall"}, {95, "hyphensuperior"}, {96, "Gravesmall"}, {97, "Asmall"},
    {98, "Bsmall"}, {99, "Csmall"}, {100, "Dsmall"}, {101, "Esmall"}, {102, "Fsmall"},
    {103, "Gsmall"}, {104, "Hsmall"}, {105, "Ismall"}, {106, "Jsmall"}, {107, "Ksmall"},
    {108, "Lsmall"}, {109, "Msmall"}, {110, "Nsmall"}, {111, "Osmall"}, {112, "Psmall"},
    {113, "Qsmall"}, {114, "Rsmall"}, {115, "Ssmall"}, {116, "Tsmall"}, {117, "Usmall"},
    {118, "Vsmall"}, {119, "Wsmall"}, {120, "Xsmall"}, {121, "Ysmall"}, {122, "Zsmall"},
    {123, "colonmonetary"}, {124, "onefitted"}, {125, "rupiah"}, {126, "Tildesmall"},
    {161, "exclamdownsmall"}, {162, "centoldstyle"}, {163, "Lslashsmall"},
    {166, "Scaronsmall"}, {167, "Zcaronsmall"}, {168, "Dieresissmall"}, {169, "Brevesmall"},
    {170, "Caronsmall"}, {172, "Dotaccentsmall"}, {175, "Macronsmall"}, {178, "figuredash"},
    {179, "hypheninferior"}, {182, "Ogoneksmall"}, {183, "Ringsmall"}, {184, "Cedillasmall"},
    {188, "onequarter"}, {189, "onehalf"}, {190, "threequarters"}, {191, "questiondownsmall"},
    {192, "oneeighth"}, {193, "threeeighths"}, {194, "fiveeighths"}, {195, "seveneighths"},
    {196, "onethird"}, {197, "twothirds"}, {200, "zerosuperior"}, {201, "onesuperior"},
    {202, "twosuperior"}, {203, "threesuperior"}, {204, "foursuperior"},
    {205, "fivesuperior"}, {206, "sixsuperior"}, {207, "sevensuperior"},
    {208, "eightsuperior"}, {209, "ninesuperior"}, {210, "zeroinferior"},
    {211, "oneinferior"}, {212, "twoinferior"}, {213, "threeinferior"},
    {214, "fourinferior"}, {215, "fiveinferior"}, {216, "sixinferior"},
    {217, "seveninferior"}, {218, "eightinferior"}, {219, "nineinferior"},
    {220, "centinferior"}, {221, "dollarinferior"}, {222, "periodinferior"},
    {223, "commainferior"}, {224, "Agravesmall"}, {225, "Aacutesmall"},
    {226, "Acircumflexsmall"}, {227, "Atildesmall"}, {228, "Adieresissmall"},
    {229, "Aringsmall"}, {230, "AEsmall"}, {231, "Ccedillasmall"}, {232, "Egravesmall"},
    {233, "Eacutesmall"}, {234, "Ecircumflexsmall"}, {235, "Edieresissmall"},
    {236, "Igravesmall"}, {237, "Iacutesmall"}, {238, "Icircumflexsmall"},
    {239, "Idieresissmall"}, {240, "Ethsmall"}, {241, "Ntildesmall"}, {242, "Ogravesmall"},
    {243, "Oacutesmall"}, {244, "Ocircumflexsmall"}, {245, "Otildesmall"},
    {246, "Odieresissmall"}, {247, "OEsmall"}, {248, "Oslashsmall"}, {249, "Ugravesmall"},
    {250, "Uacutesmall"}, {251, "Ucircumflexsmall"}, {252, "Udieresissmall"},
    {253, "Yacutesmall"}, {254, "Thornsmall"}, {255, "Ydieresissmall"},
};

// The charsets list glyphs 1 onwards; glyph 0 is .notdef.
const char* const kExpertCharsetNames[] = {
    "space", "exclamsmall", "Hungarumlautsmall", "dollaroldstyle", "dollarsuperior",
    "ampersandsmall", "Acutesmall", "parenleftsuperior", "parenrightsuperior", "twodotenleader",
    "onedotenleader", "comma", "hyphen", "period", "fraction", "zerooldstyle", "oneoldstyle",
    "twooldstyle", "threeoldstyle", "fouroldstyle", "fiveoldstyle", "sixoldstyle",
    "sevenoldstyle", "eightoldstyle", "nineoldstyle", "colon", "semicolon", "commasuperior",
    "threequartersemdash", "periodsuperior", "questionsmall", "asuperior", "bsuperior",
    "centsuperior", "dsuperior", "esuperior", "isuperior", "lsuperior", "msuperior", "nsuperior",
    "osuperior", "rsuperior", "ssuperior", "tsuperior", "ff", "fi", "fl", "ffi", "ffl",
    "parenleftinferior", "parenrightinferior", "Circumflexsmall", "hyphensuperior", "Gravesmall",
    "Asmall", "Bsmall", "Csmall", "Dsmall", "Esmall", "Fsmall", "Gsmall", "Hsmall", "Ismall",
    "Jsmall", "Ksmall", "Lsmall", "Msmall", "Nsmall", "Osmall", "Psmall", "Qsmall", "Rsmall",
    "Ssmall", "Tsmall", "Usmall", "Vsmall", "Wsmall", "Xsmall", "Ysmall", "Zsmall",
    "colonmonetary", "onefitted", "rupiah", "Tildesmall", "exclamdownsmall", "centoldstyle",
    "Lslashsmall", "Scaronsmall", "Zcaronsmall", "Dieresissmall", "Brevesmall", "Caronsmall",
    "Dotaccentsmall", "Macronsmall", "figuredash", "hypheninferior", "Ogoneksmall", "Ringsmall",
    "Cedillasmall", "onequarter", "onehalf", "threequarters", "questiondownsmall", "oneeighth",
    "threeeighths", "fiveeighths", "seveneighths", "onethird", "twothirds", "zerosuperior",
    "onesuperior", "twosuperior", "threesuperior", "foursuperior", "fivesuperior", "sixsuperior",
    "sevensuperior", "eightsuperior", "ninesuperior", "zeroinferior", "oneinferior",
    "twoinferior", "threeinferior", "fourinferior", "fiveinferior", "sixinferior",
    "seveninferior", "eightinferior", "nineinferior", "centinferior", "dollarinferior",
    "periodinferior", "commainferior", "Agravesmall", "Aacutesmall", "Acircumflexsmall",
    "Atildesmall", "Adieresissmall", "Aringsmall", "AEsmall", "Ccedillasmall", "Egravesmall",
    "Eacutesmall", "Ecircumflexsmall", "Edieresissmall", "Igravesmall", "Iacutesmall",
    "Icircumflexsmall", "Idieresissmall", "Ethsmall", "Ntildesmall", "Ogravesmall", "Oacutesmall",
    "Ocircumflexsmall", "Otildesmall", "Odieresissmall", "OEsmall", "Oslashsmall", "Ugravesmall",
    "Uacutesmall", "Ucircumflexsmall", "Udieresissmall", "Yacutesmall", "Thornsmall",
    "Ydieresissmall",
};
// Position is meaning here: entry i names glyph i + 1, so "space" is glyph 1 and "dollaroldstyle"
// is glyph 2. Inserting, dropping or swapping a name would give wrong names to the glyphs after
// it, and the length of the list sets the count that CffExpertSubsetCharset returns.
const char* const kExpertSubsetCharsetNames[] = {
    "space", "dollaroldstyle", "dollarsuperior", "parenleftsuperior", "parenrightsuperior",
    "twodotenleader", "onedotenleader", "comma", "hyphen", "period", "fraction", "zerooldstyle",
    "oneoldstyle", "twooldstyle", "threeoldstyle", "fouroldstyle", "fiveoldstyle", "sixoldstyle",
    "sevenoldstyle", "eightoldstyle", "nineoldstyle", "colon", "semicolon", "commasuperior",
    "threequartersemdash", "periodsuperior", "asuperior", "bsuperior", "centsuperior",
    "dsuperior", "esuperior", "isuperior", "lsuperior", "msuperior", "nsuperior", "osuperior",
    "rsuperior", "ssuperior", "tsuperior", "ff", "fi", "fl", "ffi", "ffl", "parenleftinferior",
    "parenrightinferior", "hyphensuperior", "colonmonetary", "onefitted", "rupiah",
    "centoldstyle", "figuredash", "hypheninferior", "onequarter", "onehalf", "threequarters",
    "oneeighth", "threeeighths", "fiveeighths", "seveneighths", "onethird", "twothirds",
    "zerosuperior", "onesuperior", "twosuperior", "threesuperior", "foursuperior", "fivesuperior",
    "sixsuperior", "sevensuperior", "eightsuperior", "ninesuperior", "zeroinferior",
    "oneinferior", "twoinferior", "threeinferior", "fourinferior", "fiveinferior", "sixinferior",
    "seveninferior", "eightinferior", "nineinferior", "centinferior", "dollarinferior",
    "periodinferior", "commainferior",
};

// Compares a standard string ("/name") with a plain ASCII name.
bool SameName(const String& s, const char* name) {
  const std::int32_t n = static_cast<std::int32_t>(std::strlen(name));
  // The length test comes first so that s[0] and every s[i + 1] below are known to exist. It also
  // keeps a prefix from matching: "ff" has n = 2 and needs a string of 3 characters, so "/ffi"
  // with 4 is turned down before its letters are looked at.
  if (s.CharCount() != n + 1 || s[0] != u'/') return false;
  for (std::int32_t i = 0; i < n; ++i) {
    // The step through unsigned char stops a platform with signed char from sign-extending a byte
    // above 127 into a different 16-bit value. For ASCII names it changes nothing.
    if (s[i + 1] != static_cast<char16_t>(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Scans the standard strings from SID 0 and takes the first match. The scan is linear for each
// name, which is acceptable because the callers keep their finished tables and run it only while
// building them.
int SidOfAscii(const char* name) {
  for (int sid = 0; sid < kCffStandardStringCount; ++sid) {
    if (SameName(kCffStandardStringConstants[sid], name)) return sid;
  }
  // An unknown name falls back to SID 0, .notdef, so the result can be stored in a table as it is.
  // CffStandardSidOfName answers -1 instead, which lets its callers tell a miss from .notdef.
  return 0;
}

// Turns a list of names into SIDs indexed by glyph. N is deduced from the array passed to the
// constructor, so the table's size follows the list without a separate count to maintain.
template <std::size_t N>
struct CharsetTable {
  // One entry more than there are names, for glyph 0. The subset list has 86 names and so gives 87
  // entries.
  std::array<std::int32_t, N + 1> sids{};
  explicit CharsetTable(const char* const (&names)[N]) {
    sids[0] = 0;
    // The shift by one leaves entry 0 to .notdef: names[0], "space", lands in sids[1].
    for (std::size_t i = 0; i < N; ++i) sids[i + 1] = SidOfAscii(names[i]);
  }
};

}  // namespace

// Compares whole strings, so the name must carry its leading slash, as in "/space"; a bare "space"
// is not found.
int CffStandardSidOfName(const String& name) {
  for (int sid = 0; sid < kCffStandardStringCount; ++sid) {
    if (kCffStandardStringConstants[sid] == name) return sid;
  }
  return -1;
}

// The table is built inside the initialiser of a local static, which C++ runs once even when
// several threads make the first call together. The pointer stays valid until the program's
// statics are destroyed, and the caller must not free it.
const std::int32_t* CffStandardEncodingSids() {
  static const std::array<std::int32_t, 256> table = [] {
    std::array<std::int32_t, 256> t{};
    for (int code = 0; code < 256; ++code) {
      const String* name = StandardEncodingTable.NameAt(code);
      const int sid = name != nullptr ? CffStandardSidOfName(*name) : -1;
      // A code without a name and a name outside the standard strings both give -1 above, and both
      // are stored as 0. Readers of the table therefore see one value, .notdef, for every code
      // without a usable glyph.
      t[code] = sid > 0 ? sid : 0;
    }
    return t;
  }();
  return table.data();
}

// Same build-once scheme and ownership as CffStandardEncodingSids, but starting from the code and
// name pairs. The array begins zeroed, so only listed codes are written: code 32 receives the SID
// of "space", while code 35 stays 0.
const std::int32_t* CffExpertEncodingSids() {
  static const std::array<std::int32_t, 256> table = [] {
    std::array<std::int32_t, 256> t{};
    for (const CodeName& e : kExpertEncoding) t[e.code] = SidOfAscii(e.name);
    return t;
  }();
  return table.data();
}

// Returns the number of entries including glyph 0, so valid glyph indexes run from 0 to the result
// minus 1. Unlike the encoding tables this one is not 256 long, and callers need the count to stay
// inside it. The pointer is written unconditionally, so sids must not be null.
int CffExpertCharset(const std::int32_t** sids) {
  static const CharsetTable table(kExpertCharsetNames);
  *sids = table.sids.data();
  return static_cast<int>(table.sids.size());
}

// Works as CffExpertCharset does, with its own static table, and returns 87. The two charsets
// number their glyphs differently: glyph 2 is "dollaroldstyle" here but "exclamsmall" there, so a
// glyph index from one must not be looked up in the other.
int CffExpertSubsetCharset(const std::int32_t** sids) {
  static const CharsetTable table(kExpertSubsetCharsetNames);
  *sids = table.sids.data();
  return static_cast<int>(table.sids.size());
}
