/*
 * Turns one list of Latin glyphs into four code-to-glyph tables at compile time, and builds from
 * them the run-time tables that hold a glyph name for each code. The compiler inverts the rows
 * into kCodeTables and checks them with static assertions. At run time GlyphNameTable::Fill asks
 * BuiltInEncodingGlyph for each code and stores a heap copy of the name, or null where the
 * encoding has no glyph. The Build functions construct such tables in storage given by the caller,
 * and FindBuiltInEncoding picks a shared table by its encoding name.
 */
#include "fonts/glyph_name_table.h"

#include <array>

#include "fonts/font_names.h"
#include "fonts/glyph_names.h"

namespace {

// The Latin character set: each glyph with its code in the standard, Mac
// Roman, WinAnsi and PDFDoc encodings (octal, as the published table gives
// them; -1 where the encoding has no such glyph).
struct LatinRow {
  // Signed 16-bit fields hold both the codes up to 255 and the -1 that marks a missing one.
  std::int16_t glyph;
  std::int16_t code[4];  // standard, Mac Roman, WinAnsi, PDFDoc
};

// This has to be a constant and not a macro: SAME passes the glyph name on to ROW, so a macro N
// would be expanded before the name is pasted, and the row for the letter N would not compile.
constexpr std::int16_t N = -1;

// The trailing comma is part of the macro, so the rows follow each other without separators. The
// name is pasted onto kGlyphIndex_, which makes an unknown glyph name a compile error.
#define ROW(name, std, mac, win, pdf) {kGlyphIndex_##name, {std, mac, win, pdf}},
#define SAME(name, code) ROW(name, code, code, code, code)

// The leading 0 makes a code octal: AE has 0341, 0256, 0306 and 0306, which are 225, 174, 198 and
// 198. A glyph may have several rows, but within one column a code may appear only once. The order
// of the rows does not affect the tables.
constexpr LatinRow kLatinRows[] = {
    // clang-format off
    SAME(A, 0101)
    ROW(AE, 0341, 0256, 0306, 0306)
    ROW(Aacute, N, 0347, 0301, 0301)
    ROW(Acircumflex, N, 0345, 0302, 0302)
    ROW(Adieresis, N, 0200, 0304, 0304)
    ROW(Agrave, N, 0313, 0300, 0300)
    ROW(Aring, N, 0201, 0305, 0305)
    ROW(Atilde, N, 0314, 0303, 0303)
    SAME(B, 0102)
    SAME(C, 0103)
    ROW(Ccedilla, N, 0202, 0307, 0307)
    SAME(D, 0104)
    SAME(E, 0105)
    ROW(Eacute, N, 0203, 0311, 0311)
    ROW(Ecircumflex, N, 0346, 0312, 0312)
    ROW(Edieresis, N, 0350, 0313, 0313)
    ROW(Egrave, N, 0351, 0310, 0310)
    ROW(Eth, N, N, 0320, 0320)
    ROW(Euro, N, N, 0200, 0240)
    SAME(F, 0106)
    SAME(G, 0107)
    SAME(H, 0110)
    SAME(I, 0111)
    ROW(Iacute, N, 0352, 0315, 0315)
    ROW(Icircumflex, N, 0353, 0316, 0316)
    ROW(Idieresis, N, 0354, 0317, 0317)
    ROW(Igrave, N, 0355, 0314, 0314)
    SAME(J, 0112)
    SAME(K, 0113)
    SAME(L, 0114)
    ROW(Lslash, 0350, N, N, 0225)
    SAME(M, 0115)
    SAME(N, 0116)
    ROW(Ntilde, N, 0204, 0321, 0321)
    SAME(O, 0117)
    ROW(OE, 0352, 0316, 0214, 0226)
    ROW(Oacute, N, 0356, 0323, 0323)
    ROW(Ocircumflex, N, 0357, 0324, 0324)
    ROW(Odieresis, N, 0205, 0326, 0326)
    ROW(Ograve, N, 0361, 0322, 0322)
    ROW(Oslash, 0351, 0257, 0330, 0330)
    ROW(Otilde, N, 0315, 0325, 0325)
    SAME(P, 0120)
    SAME(Q, 0121)
    SAME(R, 0122)
    SAME(S, 0123)
    ROW(Scaron, N, N, 0212, 0227)
    SAME(T, 0124)
    ROW(Thorn, N, N, 0336, 0336)
    SAME(U, 0125)
    ROW(Uacute, N, 0362, 0332, 0332)
    ROW(Ucircumflex, N, 0363, 0333, 0333)
    ROW(Udieresis, N, 0206, 0334, 0334)
    ROW(Ugrave, N, 0364, 0331, 0331)
    SAME(V, 0126)
    SAME(W, 0127)
    SAME(X, 0130)
    SAME(Y, 0131)
    ROW(Yacute, N, N, 0335, 0335)
    ROW(Ydieresis, N, 0331, 0237, 0230)
    SAME(Z, 0132)
    ROW(Zcaron, N, N, 0216, 0231)
    SAME(a, 0141)
    ROW(aacute, N, 0207, 0341, 0341)
    ROW(acircumflex, N, 0211, 0342, 0342)
    ROW(acute, 0302, 0253, 0264, 0264)
    ROW(adieresis, N, 0212, 0344, 0344)
    ROW(ae, 0361, 0276, 0346, 0346)
    ROW(agrave, N, 0210, 0340, 0340)
    SAME(ampersand, 0046)
    ROW(aring, N, 0214, 0345, 0345)
    SAME(asciicircum, 0136)
    SAME(asciitilde, 0176)
    SAME(asterisk, 0052)
    SAME(at, 0100)
    ROW(atilde, N, 0213, 0343, 0343)
    SAME(b, 0142)
    SAME(backslash, 0134)
    SAME(bar, 0174)
    SAME(braceleft, 0173)
    SAME(braceright, 0175)
    SAME(bracketleft, 0133)
    SAME(bracketright, 0135)
    ROW(breve, 0306, 0371, N, 0030)
    ROW(brokenbar, N, N, 0246, 0246)
    ROW(bullet, 0267, 0245, 0225, 0200)
    SAME(c, 0143)
    ROW(caron, 0317, 0377, N, 0031)
    ROW(ccedilla, N, 0215, 0347, 0347)
    ROW(cedilla, 0313, 0374, 0270, 0270)
    SAME(cent, 0242)
    ROW(circumflex, 0303, 0366, 0210, 0032)
    SAME(colon, 0072)
    SAME(comma, 0054)
    ROW(copyright, N, 0251, 0251, 0251)
    ROW(currency, 0250, 0333, 0244, 0244)
    SAME(d, 0144)
    ROW(dagger, 0262, 0240, 0206, 0201)
    ROW(daggerdbl, 0263, 0340, 0207, 0202)
    ROW(degree, N, 0241, 0260, 0260)
    ROW(dieresis, 0310, 0254, 0250, 0250)
    ROW(divide, N, 0326, 0367, 0367)
    SAME(dollar, 0044)
    ROW(dotaccent, 0307, 0372, N, 0033)
    ROW(dotlessi, 0365, 0365, N, 0232)
    SAME(e, 0145)
    ROW(eacute, N, 0216, 0351, 0351)
    ROW(ecircumflex, N, 0220, 0352, 0352)
    ROW(edieresis, N, 0221, 0353, 0353)
    ROW(egrave, N, 0217, 0350, 0350)
    SAME(eight, 0070)
    ROW(ellipsis, 0274, 0311, 0205, 0203)
    ROW(emdash, 0320, 0321, 0227, 0204)
    ROW(endash, 0261, 0320, 0226, 0205)
    SAME(equal, 0075)
    ROW(eth, N, N, 0360, 0360)
    SAME(exclam, 0041)
    ROW(exclamdown, 0241, 0301, 0241, 0241)
    SAME(f, 0146)
    ROW(fi, 0256, 0336, N, 0223)
    SAME(five, 0065)
    ROW(fl, 0257, 0337, N, 0224)
    ROW(florin, 0246, 0304, 0203, 0206)
    SAME(four, 0064)
    ROW(fraction, 0244, 0332, N, 0207)
    SAME(g, 0147)
    ROW(germandbls, 0373, 0247, 0337, 0337)
    ROW(grave, 0301, 0140, 0140, 0140)
    SAME(greater, 0076)
    ROW(guillemotleft, 0253, 0307, 0253, 0253)
    ROW(guillemotright, 0273, 0310, 0273, 0273)
    ROW(guilsinglleft, 0254, 0334, 0213, 0210)
    ROW(guilsinglright, 0255, 0335, 0233, 0211)
    SAME(h, 0150)
    ROW(hungarumlaut, 0315, 0375, N, 0034)
    SAME(hyphen, 0055)
    SAME(i, 0151)
    ROW(iacute, N, 0222, 0355, 0355)
    ROW(icircumflex, N, 0224, 0356, 0356)
    ROW(idieresis, N, 0225, 0357, 0357)
    ROW(igrave, N, 0223, 0354, 0354)
    SAME(j, 0152)
    SAME(k, 0153)
    SAME(l, 0154)
    SAME(less, 0074)
    ROW(logicalnot, N, 0302, 0254, 0254)
    ROW(lslash, 0370, N, N, 0233)
    SAME(m, 0155)
    ROW(macron, 0305, 0370, 0257, 0257)
    ROW(minus, N, N, N, 0212)
    ROW(mu, N, 0265, 0265, 0265)
    ROW(multiply, N, N, 0327, 0327)
    SAME(n, 0156)
    SAME(nine, 0071)
    ROW(ntilde, N, 0226, 0361, 0361)
    SAME(numbersign, 0043)
    SAME(o, 0157)
    ROW(oacute, N, 0227, 0363, 0363)
    ROW(ocircumflex, N, 0231, 0364, 0364)
    ROW(odieresis, N, 0232, 0366, 0366)
    ROW(oe, 0372, 0317, 0234, 0234)
    ROW(ogonek, 0316, 0376, N, 0035)
    ROW(ograve, N, 0230, 0362, 0362)
    SAME(one, 0061)
    ROW(onehalf, N, N, 0275, 0275)
    ROW(onequarter, N, N, 0274, 0274)
    ROW(onesuperior, N, N, 0271, 0271)
    ROW(ordfeminine, 0343, 0273, 0252, 0252)
    ROW(ordmasculine, 0353, 0274, 0272, 0272)
    ROW(oslash, 0371, 0277, 0370, 0370)
    ROW(otilde, N, 0233, 0365, 0365)
    SAME(p, 0160)
    ROW(paragraph, 0266, 0246, 0266, 0266)
    SAME(parenleft, 0050)
    SAME(parenright, 0051)
    SAME(percent, 0045)
    SAME(period, 0056)
    ROW(periodcentered, 0264, 0341, 0267, 0267)
    ROW(perthousand, 0275, 0344, 0211, 0213)
    SAME(plus, 0053)
    ROW(plusminus, N, 0261, 0261, 0261)
    SAME(q, 0161)
    SAME(question, 0077)
    ROW(questiondown, 0277, 0300, 0277, 0277)
    SAME(quotedbl, 0042)
    ROW(quotedblbase, 0271, 0343, 0204, 0214)
    ROW(quotedblleft, 0252, 0322, 0223, 0215)
    ROW(quotedblright, 0272, 0323, 0224, 0216)
    ROW(quoteleft, 0140, 0324, 0221, 0217)
    ROW(quoteright, 0047, 0325, 0222, 0220)
    ROW(quotesinglbase, 0270, 0342, 0202, 0221)
    ROW(quotesingle, 0251, 0047, 0047, 0047)
    SAME(r, 0162)
    ROW(registered, N, 0250, 0256, 0256)
    ROW(ring, 0312, 0373, N, 0036)
    SAME(s, 0163)
    ROW(scaron, N, N, 0232, 0235)
    ROW(section, 0247, 0244, 0247, 0247)
    SAME(semicolon, 0073)
    SAME(seven, 0067)
    SAME(six, 0066)
    SAME(slash, 0057)
    SAME(space, 0040)
    SAME(sterling, 0243)
    SAME(t, 0164)
    ROW(thorn, N, N, 0376, 0376)
    SAME(three, 0063)
    ROW(threequarters, N, N, 0276, 0276)
    ROW(threesuperior, N, N, 0263, 0263)
    ROW(tilde, 0304, 0367, 0230, 0037)
    ROW(trademark, N, 0252, 0231, 0222)
    SAME(two, 0062)
    ROW(twosuperior, N, N, 0262, 0262)
    SAME(u, 0165)
    ROW(uacute, N, 0234, 0372, 0372)
    ROW(ucircumflex, N, 0236, 0373, 0373)
    ROW(udieresis, N, 0237, 0374, 0374)
    ROW(ugrave, N, 0235, 0371, 0371)
    SAME(underscore, 0137)
    SAME(v, 0166)
    SAME(w, 0167)
    SAME(x, 0170)
    SAME(y, 0171)
    ROW(yacute, N, N, 0375, 0375)
    ROW(ydieresis, N, 0330, 0377, 0377)
    ROW(yen, 0245, 0264, 0245, 0245)
    SAME(z, 0172)
    ROW(zcaron, N, N, 0236, 0236)
    SAME(zero, 0060)
    // Second codes of a glyph: the published table's notes (Mac Roman and
    // WinAnsi non-breaking space, WinAnsi soft hyphen), and WinAnsi 157, which
    // this system shows as a bullet.
    ROW(space, N, 0312, 0240, N)
    ROW(hyphen, N, N, 0255, N)
    ROW(bullet, N, N, 0235, N)
    // clang-format on
};

#undef SAME
#undef ROW

using CodeTable = std::array<std::int16_t, 256>;

// Glyph index by code for one column.
constexpr CodeTable MakeCodeTable(int column) {
  CodeTable table{};
  // Value initialisation leaves zeros, which would read as glyph index 0, so every slot is first
  // marked as empty.
  for (auto& slot : table) slot = -1;
  for (const LatinRow& row : kLatinRows) {
    const int code = row.code[column];
    // Several codes can lead to one glyph: the WinAnsi column puts bullet at 0225 and 0235, so
    // slots 149 and 157 both receive its index. The range test also skips the -1 entries.
    if (code >= 0 && code <= 255) table[code] = row.glyph;
  }
  return table;
}

// No code out of range and no code given two glyphs: a fault in the rows
// above stops the build.
constexpr bool RowsAreConsistent() {
  for (int column = 0; column < 4; ++column) {
    // Starts afresh for each column, because the same code may belong to different glyphs in
    // different encodings.
    bool used[256] = {};
    for (const LatinRow& row : kLatinRows) {
      const int code = row.code[column];
      if (code < 0) continue;
      // The range test comes first, so that used is never indexed beyond its 256 entries.
      if (code > 255 || used[code]) return false;
      used[code] = true;
    }
  }
  return true;
}
static_assert(RowsAreConsistent(), "one glyph per code in each encoding");

// The order of the tables is that of the code columns in LatinRow. Being constexpr, they are ready
// before any dynamic initialisation, so name tables built during start-up can rely on them.
constexpr CodeTable kCodeTables[4] = {MakeCodeTable(0), MakeCodeTable(1), MakeCodeTable(2),
                                      MakeCodeTable(3)};

// Every glyph of the rows has a code somewhere, so the tables name 229 glyphs.
constexpr int CountNamedGlyphs() {
  bool seen[kGlyphNameCount] = {};
  int n = 0;
  for (const CodeTable& table : kCodeTables) {
    for (std::int16_t g : table) {
      // Glyphs are counted by index and not by code, so bullet counts once although it appears in
      // all four tables and twice in one of them.
      if (g >= 0 && !seen[g]) {
        seen[g] = true;
        ++n;
      }
    }
  }
  return n;
}
// Adding or removing a glyph in the rows means changing this number too; a second code for a glyph
// already listed does not change it.
static_assert(CountNamedGlyphs() == 229, "the four encodings name 229 glyphs");

// A heap copy of a name, or null when memory is short.
String* CopyName(const String* name) {
  if (name == nullptr) return nullptr;
  String* copy = new String(*name);
  // A String can exist without its text when copying fails; a differing length reveals this, and
  // the caller then sees null instead of a shortened name.
  if (copy != nullptr && copy->Length() != name->Length()) {
    delete copy;  // the text could not be copied
    copy = nullptr;
  }
  return copy;
}

}  // namespace

// Gives the glyph index for a code, or -1 for a kind outside the four, a code outside 0 to 255, or
// a code without a glyph. WinAnsi code 149 gives bullet, while the same code in the standard
// encoding gives -1.
int BuiltInEncodingGlyph(GlyphNameTable::Kind kind, int code) {
  if (kind < GlyphNameTable::kStandardEncoding || kind > GlyphNameTable::kPdfDocEncoding ||
      code < 0 || code > 255) {
    return -1;
  }
  // Needs the four kinds to be numbered 1 to 4 in the order of the columns.
  return kCodeTables[kind - 1][code];
}

GlyphNameTable::GlyphNameTable() : count_(0), capacity_(0), kind_(kNotBuiltIn) {
  slots_ = static_cast<String**>(DefaultAlloc(sizeof(String*) * kSlots));
  // Without memory both count_ and capacity_ stay 0, and these bounds keep Add, Set and Clear from
  // touching the null array.
  if (slots_ == nullptr) return;
  capacity_ = kSlots;
  // Clear deletes each counted slot, so all of them must hold null before count_ covers them.
  for (int i = 0; i < kSlots; ++i) slots_[i] = nullptr;
  count_ = kSlots;
}

GlyphNameTable::GlyphNameTable(const GlyphNameTable& source) : GlyphNameTable() {
  // Names are copied because each table deletes its own. The slots are still null here, so
  // overwriting them loses nothing. The kind is not taken over: a copy stays kNotBuiltIn even when
  // its source is a built-in table.
  for (int code = 0; code < count_; ++code) slots_[code] = CopyName(source.NameAt(code));
}

GlyphNameTable::GlyphNameTable(Kind builtIn) : GlyphNameTable() { Fill(builtIn); }

GlyphNameTable::~GlyphNameTable() {
  // The names must go before the array that holds their pointers.
  Clear();
  DefaultFree(slots_);
  slots_ = nullptr;
  capacity_ = 0;
}

void GlyphNameTable::Clear() {
  for (int i = 0; i < count_; ++i) delete slots_[i];
  // The array and its capacity remain, so the table can be filled again. Slots from count_ on
  // still hold old pointers and must not be read until Add has overwritten them.
  count_ = 0;
}

int GlyphNameTable::Add(const String* name) {
  // A full table refuses the name; a new table starts out full of null slots, so Add needs a Clear
  // first.
  if (count_ >= capacity_) return 0;
  String* copy = CopyName(name);
  // The slot is used up even when the copy failed, so later names still land on their own codes.
  slots_[count_++] = copy;
  // A null name counts as success, since it marks a code without a glyph; 0 here means that a real
  // name could not be copied.
  return name != nullptr && copy == nullptr ? 0 : -1;
}

// Replaces the name at a code and hands the old String to the caller, who must delete it. Null
// comes back both for a code out of range and for a slot that was empty. A null name, or one that
// cannot be copied, leaves the slot empty.
String* GlyphNameTable::Set(const String* name, int code) {
  if (code < 0 || code >= count_) return nullptr;
  String* old = slots_[code];
  // The old String is still alive at this point, so the name passed in may be the one that is
  // being replaced.
  slots_[code] = CopyName(name);
  return old;
}

void GlyphNameTable::Fill(Kind builtIn) {
  kind_ = builtIn;
  // Add appends at count_, so the table must be emptied for the first name to land on code 0.
  Clear();
  for (int code = 0; code < kSlots; ++code) {
    const int glyph = BuiltInEncodingGlyph(builtIn, code);
    // Null has to be added as well: position equals code only if each code takes exactly one slot.
    Add(glyph >= 0 ? GlyphNameConstant(glyph) : nullptr);
  }
}

GlyphNameTable* BuildStandardEncodingTable(void* storage) {
  // Placement new allocates nothing for the object itself, so the storage must be large enough and
  // aligned for a GlyphNameTable. The names and the slot array still come from the heap. The
  // leading :: selects the global form even if the class declares its own operators.
  return ::new (storage) GlyphNameTable(GlyphNameTable::kStandardEncoding);
}

GlyphNameTable* BuildMacRomanEncodingTable(void* storage) {
  return ::new (storage) GlyphNameTable(GlyphNameTable::kMacRomanEncoding);
}

GlyphNameTable* BuildWinAnsiEncodingTable(void* storage) {
  return ::new (storage) GlyphNameTable(GlyphNameTable::kWinAnsiEncoding);
}

GlyphNameTable* BuildPdfDocEncodingTable(void* storage) {
  return ::new (storage) GlyphNameTable(GlyphNameTable::kPdfDocEncoding);
}

const GlyphNameTable* FindBuiltInEncoding(const String& name) {
  // The result points to a shared table, so the caller must not delete it. A name that matches
  // none of the four gives null, which callers have to test for.
  if (StringEquals(name, kEncodingWinAnsi)) return &WinAnsiEncodingTable;
  if (StringEquals(name, kEncodingStandard)) return &StandardEncodingTable;
  if (StringEquals(name, kEncodingMacRoman)) return &MacRomanEncodingTable;
  if (StringEquals(name, kEncodingPdfDoc)) return &PdfDocEncodingTable;
  return nullptr;
}
