// CFF programs and Type 2 charstrings: INDEX and DICT decoding, charsets and
// encodings of each format, the charstring operators, hostile programs with
// their work counted, and every glyph of the URW base 35 CFF programs against
// FreeType's outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/contour.h"
#include "fonts/encoding/differences_list.h"
#include "fonts/encoding/font_encoding.h"
#include "fonts/font_request.h"
#include "fonts/glyph_name_table.h"
#include "fonts/manager/font_engines.h"
#include "fonts/manager/font_source_handlers.h"
#include "fonts/outline/cff_font_renderer.h"
#include "fonts/outline/glyph_cache.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/stream.h"
#include "foundation/string_input_stream.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_typed.h"
#include "tests/fonts/ft_outline_oracle.h"
#include "tests/pdf/pdf_test_util.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes go through unsigned char, so a byte of 0x80 or more reaches AppendChar as 128..255 instead
// of a negative number.
String S(const std::string& s) {
  String out;
  for (unsigned char c : s) out.AppendChar(c);
  return out;
}

// A null name becomes "", so comparing a missing name with an expected one fails the test instead
// of crashing it. A test that must tell null from empty compares the pointer itself.
std::string Ascii(const String* s) {
  std::string out;
  if (s == nullptr) return out;
  for (int i = 0; i < s->CharCount(); ++i) out.push_back(static_cast<char>((*s)[i]));
  return out;
}

// ---- charstring assembler: numbers, operator names, #n for a raw byte ----

const std::map<std::string, int> kOps = {
    {"hstem", 1},      {"vstem", 3},       {"vmoveto", 4},     {"rlineto", 5},    {"hlineto", 6},
    {"vlineto", 7},    {"rrcurveto", 8},   {"callsubr", 10},   {"return", 11},    {"endchar", 14},
    {"hstemhm", 18},   {"hintmask", 19},   {"cntrmask", 20},   {"rmoveto", 21},   {"hmoveto", 22},
    {"vstemhm", 23},   {"rcurveline", 24}, {"rlinecurve", 25}, {"vvcurveto", 26}, {"hhcurveto", 27},
    {"callgsubr", 29}, {"vhcurveto", 30},  {"hvcurveto", 31},  {"and", 0xC03},    {"or", 0xC04},
    {"not", 0xC05},    {"abs", 0xC09},     {"add", 0xC0A},     {"sub", 0xC0B},    {"div", 0xC0C},
    {"neg", 0xC0E},    {"eq", 0xC0F},      {"drop", 0xC12},    {"ifelse", 0xC16}, {"random", 0xC17},
    {"mul", 0xC18},    {"sqrt", 0xC1A},    {"dup", 0xC1B},     {"exch", 0xC1C},   {"index", 0xC1D},
    {"roll", 0xC1E},   {"hflex", 0xC22},   {"flex", 0xC23},    {"hflex1", 0xC24}, {"flex1", 0xC25},
};

// Picks the number form by range: 100 is the single byte 239, and 500 is 28, 0x01, 0xF4. The
// two-byte forms that start with 247..254 are not written, so 108 already takes three bytes; the
// DICT test covers how those forms are read there. Values beyond 16 bits are made inside the
// programs with mul.
void Number(Bytes& b, long v) {
  if (v >= -107 && v <= 107) {
    b.push_back(static_cast<std::uint8_t>(v + 139));
  } else if (v >= -32768 && v <= 32767) {
    b.push_back(28);
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  } else {
    const auto fixed = static_cast<std::uint32_t>(static_cast<std::int64_t>(v) * 65536);
    b.push_back(255);
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(fixed >> s));
  }
}

// Turns a readable program into charstring bytes, word by word. A word that is neither "#n" nor in
// kOps goes to stol, which throws when it finds no number, so a misspelled operator stops the test
// rather than vanishing from the program.
Bytes T2(const std::string& program) {
  Bytes b;
  std::istringstream in(program);
  std::string word;
  while (in >> word) {
    if (word[0] == '#') {
      b.push_back(static_cast<std::uint8_t>(std::stoi(word.substr(1))));
    } else if (auto it = kOps.find(word); it != kOps.end()) {
      // Two-byte operators are held in kOps as 0xC00 plus their second byte, and 12 is the escape
      // byte written first: div, 0xC0C, becomes 12, 12 and flex, 0xC23, becomes 12, 35.
      if (it->second >= 0xC00) b.push_back(12);
      b.push_back(static_cast<std::uint8_t>(it->second & 0xFF));
    } else {
      Number(b, std::stol(word));
    }
  }
  return b;
}

// ---- CFF program builder ----

void Put16(Bytes& b, long v) {
  // CFF numbers are big-endian: SID 391 is written 0x01, 0x87.
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void Put32(Bytes& b, long v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>((v >> s) & 0xFF));
}

// Writes the count, the offset size, one more offset than there are items, then the data. Offsets
// count from the byte before the data, so the first is 1. The single item "Test" gives count 1,
// size 4, offsets 1 and 5 and four letters: 15 bytes.
Bytes Index(const std::vector<Bytes>& items) {
  Bytes b;
  Put16(b, static_cast<long>(items.size()));
  // An empty INDEX is its two count bytes alone. An offset size or an offset after them would
  // shift whatever follows, and Build relies on the exact length.
  if (items.empty()) return b;
  b.push_back(4);
  long offset = 1;
  Put32(b, offset);
  for (const Bytes& i : items) Put32(b, offset += static_cast<long>(i.size()));
  for (const Bytes& i : items) b.insert(b.end(), i.begin(), i.end());
  return b;
}

// The operand takes five bytes whatever its value. Build depends on this: it needs the Top DICT's
// length before it knows the offsets that go into it.
void DictInt(Bytes& b, long v) {
  b.push_back(29);
  Put32(b, v);
}

// The plan of a test font, which Build turns into bytes. The position in charStrings is the glyph
// index, with glyph 0 as .notdef, and strings[i] gets SID 391 + i, because 0..390 are the standard
// strings. A non-empty charset or encoding wins over its predefined number.
struct CffFont {
  std::vector<Bytes> charStrings;
  std::vector<std::string> strings;
  std::vector<Bytes> globalSubrs, localSubrs;
  Bytes charset;  // raw, with its format byte; empty: predefinedCharset
  long predefinedCharset = 0;
  Bytes encoding;  // raw; empty: predefinedEncoding
  long predefinedEncoding = 0;
  Bytes topExtra;  // raw DICT bytes put before the offsets
  bool noPrivate = false;
  bool reversed = false;  // Private, CharStrings, charset, Encoding: the reverse of the usual order
  long charsetOffsetOverride = -1;
};

// Lays out header, Name INDEX, Top DICT INDEX, String INDEX and Global Subr INDEX, then the body
// of parts found by offset. The Top DICT stands before those parts yet must name their positions,
// so its size is predicted, the body is placed, and the DICT is written last.
Bytes Build(const CffFont& f) {
  Bytes header = {1, 0, 4, 4};
  Bytes names = Index({Bytes{'T', 'e', 's', 't'}});
  std::vector<Bytes> stringItems;
  for (const std::string& s : f.strings) stringItems.emplace_back(s.begin(), s.end());
  Bytes strings = Index(stringItems);
  Bytes globals = Index(f.globalSubrs);
  // The Top DICT has a fixed size, so the parts' offsets can be worked out first.
  const std::size_t topSize = f.topExtra.size() + 6 * 3 + (f.noPrivate ? 0 : 11);
  // Count (2), offset size (1), two 4-byte offsets (8), then the DICT. Its three offset entries
  // take 6 bytes each and Private takes 11 for two operands and an operator, so without extras
  // topSize is 29 and the whole INDEX 40 bytes.
  const std::size_t topIndexSize = 2 + 1 + 8 + topSize;
  const std::size_t start =
      header.size() + names.size() + topIndexSize + strings.size() + globals.size();
  Bytes charStrings = Index(f.charStrings);
  Bytes locals = Index(f.localSubrs);
  Bytes privateDict;
  // The Subrs operand (operator 19) counts from the start of the Private DICT, not of the file.
  // Without local Subrs the DICT stays empty and the Top DICT names a Private part of size 0,
  // which the loader accepts.
  if (!f.localSubrs.empty()) {
    DictInt(privateDict, 6);  // the local Subrs follow the 6-byte Private DICT
    privateDict.push_back(19);
  }
  Bytes body;
  long charsetAt = f.predefinedCharset, encodingAt = f.predefinedEncoding, charStringsAt = 0,
       privateAt = 0;
  auto place = [&](const Bytes& part) {
    // The offset is taken before the part is appended, and start is added because Top DICT offsets
    // count from the beginning of the program.
    const long at = static_cast<long>(start + body.size());
    body.insert(body.end(), part.begin(), part.end());
    return at;
  };
  auto placePrivate = [&] {
    // The local Subrs must come straight after the Private DICT, since its Subrs operand says 6.
    // Placing another part between the two would make that offset point at the wrong bytes.
    privateAt = place(privateDict);
    place(locals);
  };
  if (f.reversed) {
    placePrivate();
    charStringsAt = place(charStrings);
    if (!f.charset.empty()) charsetAt = place(f.charset);
    if (!f.encoding.empty()) encodingAt = place(f.encoding);
  } else {
    if (!f.encoding.empty()) encodingAt = place(f.encoding);
    if (!f.charset.empty()) charsetAt = place(f.charset);
    charStringsAt = place(charStrings);
    placePrivate();
  }
  // Applied after placement, so an override replaces the real offset even when a charset was
  // written.
  if (f.charsetOffsetOverride >= 0) charsetAt = f.charsetOffsetOverride;
  // Operands come before their operator: 15 is charset, 16 Encoding, 17 CharStrings and 18
  // Private, which takes its size first and then its offset. An entry added here needs its bytes
  // added to topSize as well.
  Bytes top = f.topExtra;
  DictInt(top, charsetAt);
  top.push_back(15);
  DictInt(top, encodingAt);
  top.push_back(16);
  DictInt(top, charStringsAt);
  top.push_back(17);
  if (!f.noPrivate) {
    DictInt(top, static_cast<long>(privateDict.size()));
    DictInt(top, privateAt);
    top.push_back(18);
  }
  Bytes out = header;
  for (const Bytes* part : {&names}) out.insert(out.end(), part->begin(), part->end());
  Bytes topIndex = Index({top});
  // If the prediction were off by even one byte, every offset worked out from start would point
  // beside its part, and the tests would fail in ways that do not hint at the builder.
  EXPECT_EQ(topIndex.size(), topIndexSize);
  for (const Bytes* part : {&topIndex, &strings, &globals, &body}) {
    out.insert(out.end(), part->begin(), part->end());
  }
  return out;
}

// Charset format 0 of custom SIDs 391.. (the font's own strings).
Bytes Charset0(const std::vector<long>& sids) {
  // Glyph 0 has no entry in a charset, so the first SID belongs to glyph 1. Standard SIDs work as
  // well: 34 names the glyph A.
  Bytes b = {0};
  for (long s : sids) Put16(b, s);
  return b;
}

// ---- outlines as text ----

std::string Text(const Contour* c) {
  // "none" means the code has no outline at all, while an outline without items gives "". The
  // tests depend on the difference, as a blank glyph is a valid result.
  if (c == nullptr) return "none";
  std::ostringstream o;
  const ContourItem* items = c->Items();
  for (int i = 0; i < c->ItemCount(); ++i) {
    const ContourItem& it = items[i];
    if (i > 0) o << ' ';
    switch (it.kind) {
      case kItemMove:
        o << 'M' << it.x << ',' << it.y;
        break;
      case kItemLine:
        o << 'L' << it.x << ',' << it.y;
        break;
      case kItemCurve:
        // A cubic curve is three items in a row, two control points and the end point, so one
        // curve reads as three C entries.
        o << 'C' << it.x << ',' << it.y;
        break;
      case kItemClose:
        o << 'Z';
        break;
      default:
        o << '?';
    }
  }
  return o.str();
}

// Loads a program for a request and keeps both for the length of a test. The stream lives only in
// the constructor and the program is often a temporary, so Glyph works from what the renderer kept
// while loading. The result is stored rather than asserted because some tests expect 0.
struct Loaded {
  Type1FontRequest* request;
  CffFontRenderer renderer;
  int loaded;
  Loaded(Type1FontRequest* r, const Bytes& program) : request(r), renderer(*r, nullptr) {
    MemoryStream in(program.data(), static_cast<std::uint32_t>(program.size()));
    loaded = renderer.LoadFontProgram(&in);
  }
  // Gives back the reference the caller handed over. One request therefore belongs to one Loaded;
  // sharing it between two would release it twice.
  ~Loaded() { request->Release(); }
  std::string Glyph(int code) { return Text(renderer.GlyphOutline(code)); }
};

// A request whose Differences put the names on codes 1, 2, ...
Type1FontRequest* Request(const std::vector<std::string>& names = {},
                          const std::string& encoding = "") {
  // names[i] goes on code i + 1 with the slash that glyph names carry here, and code 0 gets none.
  // A name may be repeated, which puts one glyph on several codes. With neither names nor an
  // encoding name, the font's own encoding decides.
  auto* r = new Type1FontRequest();
  r->name = S("Test");
  r->encodingName = S(encoding);
  if (!names.empty()) {
    auto* d = new DifferencesList();
    for (std::size_t i = 0; i < names.size(); ++i) {
      String n = S("/" + names[i]);
      d->Append(static_cast<std::int32_t>(i + 1), &n);
    }
    r->SetDifferences(d);
  }
  return r;
}

// A font of one drawn glyph "g" (custom SID 391) with the charstring given,
// plus local and global Subrs.
Bytes OneGlyph(const std::string& program, std::vector<Bytes> locals = {},
               std::vector<Bytes> globals = {}) {
  // Glyph 0 is a bare endchar and glyph 1 the program under test. SID 391 is the font's first own
  // string, so "g" names glyph 1 and Request({"g"}) reaches it through code 1.
  CffFont f;
  f.strings = {"g"};
  f.charStrings = {T2("endchar"), T2(program)};
  f.charset = Charset0({391});
  f.localSubrs = std::move(locals);
  f.globalSubrs = std::move(globals);
  return Build(f);
}

std::string Draw(const std::string& program, std::vector<Bytes> locals = {},
                 std::vector<Bytes> globals = {}) {
  // Builds, loads and draws anew on each call, so no operand, hint count or path carries over
  // between table rows. A failed load is reported with EXPECT because the fatal ASSERT macros need
  // a void function.
  Loaded l(Request({"g"}), OneGlyph(program, std::move(locals), std::move(globals)));
  EXPECT_NE(l.loaded, 0);
  return l.Glyph(1);
}

// ---- DICT and INDEX ----

TEST(CffReader, DictIntegersAndReals) {
  // Worked rows: 250, 255 is (250 - 247) * 256 + 255 + 108 = 1131. A real is read by nibbles,
  // where A is the point, B is E, C is E-, E is minus and F the end, so 1C 3F spells 1E-3. An
  // operator after the escape 12 is 0xC00 plus its second byte.
  struct Case {
    Bytes bytes;
    CffDictToken::Kind kind;
    double value;
  } cases[] = {
      {{28, 0xFF, 0x9C}, CffDictToken::kInteger, -100},
      {{29, 0x00, 0x01, 0x00, 0x00}, CffDictToken::kInteger, 65536},
      {{29, 0x80, 0x00, 0x00, 0x00}, CffDictToken::kInteger, -2147483648.0},
      {{139}, CffDictToken::kInteger, 0},
      {{32}, CffDictToken::kInteger, -107},
      {{246}, CffDictToken::kInteger, 107},
      {{247, 0}, CffDictToken::kInteger, 108},
      {{250, 255}, CffDictToken::kInteger, 1131},
      {{251, 0}, CffDictToken::kInteger, -108},
      {{254, 255}, CffDictToken::kInteger, -1131},
      {{30, 0x1C, 0x3F}, CffDictToken::kReal, 0.001},        // 1E-3
      {{30, 0xE2, 0xA2, 0x5F}, CffDictToken::kReal, -2.25},  // -2.25
      {{30, 0x0A, 0x14, 0x05, 0x41, 0xC3, 0xFF}, CffDictToken::kReal, 0.140541E-3},
      {{30, 0x1B, 0x2F}, CffDictToken::kReal, 1E2},  // 1E2
      {{30, 0x2F}, CffDictToken::kReal, 2},          // stops at the 15 nibble
      {{30, 0x12}, CffDictToken::kReal, 12},         // the data end first
      {{12, 7}, CffDictToken::kOperator, 0xC07},
      {{17}, CffDictToken::kOperator, 17},
      {{255}, CffDictToken::kNone, 0},
      {{28, 0xFF}, CffDictToken::kNone, 0},  // cut short
      {{}, CffDictToken::kNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    CffReader r(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
    const CffDictToken t = r.ReadDictToken();
    // Only the field that belongs to the token's kind is compared. For kNone the kind alone
    // counts: 255, a cut number and empty data must all give it.
    EXPECT_EQ(t.kind, c.kind);
    if (c.kind == CffDictToken::kInteger) {
      EXPECT_EQ(t.integer, c.value);
    } else if (c.kind == CffDictToken::kReal) {
      EXPECT_NEAR(t.real, c.value, 1e-12);
    } else if (c.kind == CffDictToken::kOperator) {
      EXPECT_EQ(t.op, c.value);
    }
  }
}

TEST(CffReader, IndexesAreCheckedAgainstTheData) {
  // Collects over all the blocks below; the check at the end asks only that at least one of the
  // damaged INDEXes was reported.
  WarningCollector warnings;
  {
    SCOPED_TRACE("two items, offsets of 2 bytes");
    // Count 2, offset size 2, offsets 1, 3 and 4, then "abc". That is 3 + 6 + 3 = 12 bytes, so the
    // reader must stop at 12 and leave X, the first byte of whatever comes next, unread.
    Bytes b = {0, 2, 2, 0, 1, 0, 3, 0, 4, 'a', 'b', 'c', 'X'};
    CffReader r(b.data(), static_cast<std::int32_t>(b.size()));
    CffIndex index;
    ASSERT_TRUE(ReadCffIndex(r, index));
    ASSERT_EQ(index.items.size(), 2u);
    EXPECT_EQ(std::string(index.items[0].data, index.items[0].data + 2), "ab");
    EXPECT_EQ(index.items[1].size, 1);
    EXPECT_EQ(r.Tell(), 12);
    EXPECT_FALSE(index.damaged);
  }
  for (int offSize : {0, 5, 255}) {
    SCOPED_TRACE("offset size " + std::to_string(offSize));
    // An offset takes 1 to 4 bytes. With other sizes neither the offsets nor the end of the INDEX
    // can be found, so the read fails and leaves no items.
    Bytes b = {0, 1, static_cast<std::uint8_t>(offSize), 1, 2, 'a', 0, 0, 0};
    CffReader r(b.data(), static_cast<std::int32_t>(b.size()));
    CffIndex index;
    EXPECT_FALSE(ReadCffIndex(r, index));
    EXPECT_TRUE(index.items.empty());
  }
  {
    SCOPED_TRACE("a count above 32767 is a count, not a negative number");
    // 0x9C40 is 40000, but -25536 as a signed 16-bit number. The 40001 offsets are all 1, so the
    // items are empty and the INDEX ends exactly at the end of the data.
    Bytes b = {0x9C, 0x40, 1};  // 40000 empty items
    b.insert(b.end(), 40001, 1);
    CffReader r(b.data(), static_cast<std::int32_t>(b.size()));
    CffIndex index;
    ASSERT_TRUE(ReadCffIndex(r, index));
    EXPECT_EQ(index.items.size(), 40000u);
    EXPECT_EQ(r.Tell(), static_cast<std::int32_t>(b.size()));
  }
  {
    SCOPED_TRACE("a count whose offsets do not fit the data");
    // Count 65535 with 4-byte offsets asks for 65536 * 4 = 262144 bytes and four are there. The
    // count has to be checked against the data before it is relied on.
    Bytes b = {0xFF, 0xFF, 4, 0, 0, 0, 1};
    CffReader r(b.data(), static_cast<std::int32_t>(b.size()));
    CffIndex index;
    EXPECT_FALSE(ReadCffIndex(r, index));
    EXPECT_TRUE(index.items.empty());
  }
  {
    SCOPED_TRACE("offsets backwards, zero and past the data");
    // The offsets are 1, 3, 2, 0 and 200. Only the pair 1, 3 describes bytes that exist; the
    // others become empty items, so the count, and with it the numbering of glyphs or Subrs, stays
    // as stored. The read succeeds but sets damaged.
    Bytes b = {0, 4, 1, 1, 3, 2, 0, 200, 'a', 'b', 'c'};
    CffReader r(b.data(), static_cast<std::int32_t>(b.size()));
    CffIndex index;
    ASSERT_TRUE(ReadCffIndex(r, index));
    ASSERT_EQ(index.items.size(), 4u);
    EXPECT_EQ(index.items[0].size, 2);
    EXPECT_EQ(index.items[1].size, 0);  // 3 -> 2
    EXPECT_EQ(index.items[2].size, 0);  // 2 -> 0
    EXPECT_EQ(index.items[3].size, 0);  // 0 -> 200
    EXPECT_TRUE(index.damaged);
    EXPECT_LE(r.Tell(), static_cast<std::int32_t>(b.size()));
  }
  EXPECT_TRUE(warnings.Has(WarningCode::kFontProgramDamaged));
}

TEST(CffFontRenderer, SubrBias) {
  // The bias is added to the operand of callsubr and callgsubr, and it depends on the number of
  // Subrs. Both sides of each threshold are tested, as a slip there would make a font run the
  // wrong Subrs.
  EXPECT_EQ(CffFontRenderer::SubrBias(0), 107);
  EXPECT_EQ(CffFontRenderer::SubrBias(1239), 107);
  EXPECT_EQ(CffFontRenderer::SubrBias(1240), 1131);
  EXPECT_EQ(CffFontRenderer::SubrBias(33899), 1131);
  EXPECT_EQ(CffFontRenderer::SubrBias(33900), 32768);
}

// ---- the loader ----

TEST(CffFontRenderer, FontMatrixAndMissingParts) {
  {
    SCOPED_TRACE("no FontMatrix: charstring units");
    // The default matrix of 0.001 maps 1000 charstring units to the em, so outlines in thousandths
    // of an em equal the charstring's own numbers.
    EXPECT_EQ(Draw("100 100 rmoveto 50 0 rlineto endchar"), "M100,100 L150,100 Z");
  }
  {
    SCOPED_TRACE("a FontMatrix of 0.0005 halves every coordinate");
    CffFont f;
    f.strings = {"g"};
    f.charStrings = {T2("endchar"), T2("100 100 rmoveto 50 0 rlineto endchar")};
    f.charset = Charset0({391});
    // [0.0005 0 0 0.0005 0 0] FontMatrix; 0.0005 as the real 5E-4.
    f.topExtra = {30, 0x5C, 0x4F, 139, 139, 30, 0x5C, 0x4F, 139, 139, 12, 7};
    Loaded l(Request({"g"}), Build(f));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(l.Glyph(1), "M50,50 L75,50 Z");
    // 0.0005 is held as 0.5, a scale relative to the usual thousandth.
    EXPECT_DOUBLE_EQ(l.renderer.FontMatrix().a, 0.5);
  }
  {
    SCOPED_TRACE("no Private DICT: not loaded");
    CffFont f;
    f.charStrings = {T2("endchar")};
    f.noPrivate = true;
    Loaded l(Request(), Build(f));
    EXPECT_EQ(l.loaded, 0);
    EXPECT_EQ(l.renderer.IsValid(), 0);
  }
  {
    SCOPED_TRACE("a CID-keyed font is not read");
    CffFont f;
    f.charStrings = {T2("endchar")};
    // 139 encodes 0, so these are three zero operands followed by the two-byte operator 12, 30.
    // The presence of the operator is enough to refuse the font.
    f.topExtra = {139, 139, 139, 12, 30};  // ROS
    Loaded l(Request(), Build(f));
    EXPECT_EQ(l.loaded, 0);
  }
  {
    SCOPED_TRACE("not a CFF program at all");
    // The third byte is the header's length: 200 in a program of six bytes, so the first INDEX
    // would start far outside the data.
    Loaded l(Request(), Bytes{1, 0, 200, 4, 0, 0});
    EXPECT_EQ(l.loaded, 0);
  }
}

TEST(CffFontRenderer, PartsStoredInAnyOrder) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "usual order");
    CffFont f;
    f.strings = {"g", "h"};
    f.charStrings = {T2("endchar"), T2("1 2 rmoveto 3 0 rlineto endchar"),
                     T2("0 callsubr endchar")};
    f.charset = Charset0({391, 392});
    // Format 0 with two codes: 65 goes to glyph 1 and 66 to glyph 2. The request has no names or
    // encoding, so the drawing below also proves that the encoding was found at its offset.
    f.encoding = {0, 2, 65, 66};
    // 108 Subrs: number 0 plus the bias 107 is the last one, which draws.
    f.localSubrs.assign(107, T2("return"));
    f.localSubrs.push_back(T2("5 5 rmoveto 0 5 rlineto return"));
    f.reversed = reversed;
    Loaded l(Request(), Build(f));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(l.Glyph(65), "M1,2 L4,2 Z");
    EXPECT_EQ(l.Glyph(66), "M5,5 L5,10 Z");
  }
}

TEST(CffFontRenderer, Charsets) {
  // The fonts have four glyphs, so a charset must supply three SIDs. In format 1 a range is a
  // first SID and the number that follow it: 10, 1 means 10 and 11. A range of 201 from SID 40 is
  // clipped to 40, 41, 42, and an unknown format leaves only glyph 0.
  struct Case {
    const char* what;
    Bytes charset;
    long predefined;
    std::vector<long> expected;  // from glyph 0
  } cases[] = {
      {"format 0", {0, 0, 5, 0, 7, 0, 9}, 0, {0, 5, 7, 9}},
      {"format 1: ranges of 1-byte counts", {1, 0, 10, 1, 0, 20, 0}, 0, {0, 10, 11, 20}},
      {"format 2: ranges of 2-byte counts", {2, 0, 30, 0, 2}, 0, {0, 30, 31, 32}},
      {"format 1 running past the glyph count", {1, 0, 40, 200}, 0, {0, 40, 41, 42}},
      {"an unknown format", {3, 0, 1}, 0, {0}},
      {"ISOAdobe", {}, 0, {0, 1, 2, 3}},
      {"Expert", {}, 1, {0, 1, 229, 230}},
      {"ExpertSubset", {}, 2, {0, 1, 231, 232}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CffFont f;
    f.charStrings.assign(4, T2("endchar"));
    f.charset = c.charset;
    // Used when the row's charset is empty: offsets 0, 1 and 2 are not positions but stand for
    // ISOAdobe, Expert and ExpertSubset.
    f.predefinedCharset = c.predefined;
    Loaded l(Request(), Build(f));
    ASSERT_NE(l.loaded, 0);
    std::vector<long> got(l.renderer.Charset().begin(), l.renderer.Charset().end());
    EXPECT_EQ(got, c.expected);
  }
  {
    SCOPED_TRACE("the predefined Expert charsets' sizes");
    const std::int32_t* sids;
    EXPECT_EQ(CffExpertCharset(&sids), 166);
    EXPECT_EQ(CffExpertSubsetCharset(&sids), 87);
  }
  {
    SCOPED_TRACE("the charset ends by the glyph count, not at a far CharStrings offset");
    CffFont f;
    f.charStrings.assign(3, T2("endchar"));
    f.reversed = true;  // the charset lies after the CharStrings
    // Either range alone covers 256 SIDs while the font has three glyphs. As the charset lies
    // behind the CharStrings here, their offset cannot serve as its end; only the glyph count can.
    f.charset = {1, 0, 1, 255, 0, 1, 255};
    Loaded l(Request(), Build(f));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(l.renderer.Charset().size(), 3u);
  }
  {
    SCOPED_TRACE("a charset offset past the data");
    WarningCollector warnings;
    CffFont f;
    f.charStrings.assign(3, T2("endchar"));
    // Close to the largest 32-bit integer, so adding even a small length to it would overflow. The
    // font still loads, with glyph 0 as the only charset entry, and a warning is given.
    f.charsetOffsetOverride = 0x7FFFFFF0;
    Loaded l(Request(), Build(f));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(l.renderer.Charset().size(), 1u);
    EXPECT_TRUE(warnings.Has(WarningCode::kFontProgramDamaged));
  }
}

TEST(CffFontRenderer, Encodings) {
  // Glyphs 1..3 are A, B and C (standard SIDs 34, 35, 36), each drawn as a
  // line as long as its glyph index.
  auto font = [](Bytes encoding, long predefined) {
    // The line's length shows which glyph a code reached: "L2,0 Z" can only be glyph 2, the B.
    CffFont f;
    f.charStrings = {T2("endchar"), T2("0 0 rmoveto 1 0 rlineto endchar"),
                     T2("0 0 rmoveto 2 0 rlineto endchar"), T2("0 0 rmoveto 3 0 rlineto endchar")};
    f.charset = Charset0({34, 35, 36});
    f.encoding = std::move(encoding);
    f.predefinedEncoding = predefined;
    return Build(f);
  };
  // Reads the table built from the font's own encoding, which can differ from the mapping the
  // request asks for. Ascii turns a missing name into "", so codes that must have no name are
  // compared with nullptr below.
  auto name = [](Loaded& l, int code) { return Ascii(l.renderer.OwnEncoding()->NameAt(code)); };
  {
    SCOPED_TRACE("format 0: three codes for glyphs 1 to 3; glyph 0 keeps code 0");
    Loaded l(Request(), font({0, 3, 70, 71, 72}, 0));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(name(l, 70), "/A");
    EXPECT_EQ(name(l, 72), "/C");
    EXPECT_EQ(name(l, 0), "/.notdef");
    EXPECT_EQ(l.Glyph(71), "L2,0 Z");
  }
  {
    SCOPED_TRACE("format 1: one range of three codes");
    // A range is its first code and the number of codes that follow: 100, 2 covers 100, 101 and
    // 102 for glyphs 1 to 3.
    Loaded l(Request(), font({1, 1, 100, 2}, 0));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(name(l, 100), "/A");
    EXPECT_EQ(name(l, 102), "/C");
  }
  {
    SCOPED_TRACE("format 0 with supplements: an extra code for glyph B's SID");
    // The high bit of the format byte announces supplements after the usual codes. Here code 50
    // goes to glyph 1, then one supplement gives code 51 SID 35, which is B. A supplement names a
    // SID, not a glyph index.
    Loaded l(Request(), font({0x80, 1, 50, 1, 51, 0, 35}, 0));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(name(l, 50), "/A");
    EXPECT_EQ(name(l, 51), "/B");
    EXPECT_EQ(l.Glyph(51), "L2,0 Z");
  }
  {
    SCOPED_TRACE("format 1 with supplements; a supplement SID beyond the strings is skipped");
    // One range of the single code 10, then two supplements: code 20 with SID 36, which is C, and
    // code 21 with SID 32767, for which the font has no string. The second is dropped without
    // losing the first.
    Loaded l(Request(), font({0x81, 1, 10, 0, 2, 20, 0, 36, 21, 0x7F, 0xFF}, 0));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(name(l, 10), "/A");
    EXPECT_EQ(name(l, 20), "/C");
    EXPECT_EQ(l.renderer.OwnEncoding()->NameAt(21), nullptr);
  }
  {
    SCOPED_TRACE("more codes than glyphs: the extra codes name nothing");
    Loaded l(Request(), font({0, 6, 1, 2, 3, 4, 5, 6}, 0));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(name(l, 3), "/C");
    EXPECT_EQ(l.renderer.OwnEncoding()->NameAt(4), nullptr);
  }
  {
    SCOPED_TRACE("an unknown format names no code");
    Loaded l(Request(), font({5, 1, 65}, 0));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(l.renderer.OwnEncoding()->NameAt(65), nullptr);
  }
  {
    SCOPED_TRACE("Standard: codes without a glyph name .notdef and get glyph 0");
    // An empty encoding makes Build write 0, the number of the Standard encoding. Unlike a custom
    // encoding, which leaves unused codes without a name, it names them .notdef, so code 1 has an
    // outline object.
    Loaded l(Request(), font({}, 0));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(name(l, 65), "/A");
    EXPECT_EQ(name(l, 1), "/.notdef");
    EXPECT_EQ(l.Glyph(66), "L2,0 Z");
    EXPECT_NE(l.renderer.GlyphOutline(1), nullptr);
  }
  {
    SCOPED_TRACE("Expert");
    // The font has none of the expert glyphs; only the names in the table are checked.
    Loaded l(Request(), font({}, 1));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(name(l, 97), "/Asmall");
    EXPECT_EQ(name(l, 255), "/Ydieresissmall");
    EXPECT_EQ(name(l, 64), "/.notdef");
  }
  {
    SCOPED_TRACE(
        "a request's built-in encoding maps the codes; the font's own table is still built");
    // Code 66 is B in WinAnsiEncoding and draws glyph 2. Code 2 is B only in the font's own table,
    // so it gets no outline although NameAt still knows it.
    Loaded l(Request({}, "WinAnsiEncoding"), font({0, 3, 1, 2, 3}, 0));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(l.Glyph(66), "L2,0 Z");
    EXPECT_EQ(l.renderer.GlyphOutline(2), nullptr);
    EXPECT_EQ(name(l, 2), "/B");
  }
  {
    SCOPED_TRACE("names by SID");
    Loaded l(Request(), font({}, 0));
    // SIDs 0 to 390 are the standard strings and 391 would be the font's first own string. This
    // font has none, so 391 gives null, and a name that is not known gives -1 in the other
    // direction.
    EXPECT_EQ(Ascii(l.renderer.NameOfSid(0)), "/.notdef");
    EXPECT_EQ(Ascii(l.renderer.NameOfSid(390)), "/Semibold");
    EXPECT_EQ(l.renderer.NameOfSid(391), nullptr);
    EXPECT_EQ(l.renderer.SidOfGlyphName(S("/A")), 34);
    EXPECT_EQ(l.renderer.SidOfGlyphName(S("/nosuchglyph")), -1);
  }
}

// ---- Type 2 charstrings ----

TEST(CffCharString, PathOperators) {
  // Operands are relative moves. Traced for "1 2 3 4 5 6 7 8 9 vhcurveto": up 1 to 0,1, by 2,3 to
  // 2,4, right 4 to 6,4; then right 5 to 11,4, by 6,7 to 17,11, and the final 8 up with the spare
  // 9 sideways to 26,19. A path without a move starts at 0,0, and endchar adds the Z.
  struct Case {
    const char* program;
    const char* outline;
  } cases[] = {
      {"100 100 rmoveto 50 0 rlineto endchar", "M100,100 L150,100 Z"},
      {"500 10 20 rmoveto 5 0 rlineto endchar", "M10,20 L15,20 Z"},  // a width first
      {"500 10 hmoveto 0 5 rlineto endchar", "M10,0 L10,5 Z"},
      {"500 10 vmoveto 5 0 rlineto endchar", "M0,10 L5,10 Z"},
      {"1 2 3 4 rlineto endchar", "L1,2 L4,6 Z"},
      {"1 2 3 hlineto endchar", "L1,0 L1,2 L4,2 Z"},
      {"1 2 3 vlineto endchar", "L0,1 L2,1 L2,4 Z"},
      {"1 2 3 4 5 6 rrcurveto endchar", "C1,2 C4,6 C9,12 Z"},
      {"1 1 1 1 1 1 2 0 rcurveline endchar", "C1,1 C2,2 C3,3 L5,3 Z"},
      {"2 0 1 1 1 1 1 1 rlinecurve endchar", "L2,0 C3,1 C4,2 C5,3 Z"},
      {"7 1 2 3 4 vvcurveto endchar", "C7,1 C9,4 C9,8 Z"},
      {"1 2 3 4 vvcurveto endchar", "C0,1 C2,4 C2,8 Z"},
      {"7 1 2 3 4 hhcurveto endchar", "C1,7 C3,10 C7,10 Z"},
      {"1 2 3 4 hvcurveto endchar", "C1,0 C3,3 C3,7 Z"},
      {"1 2 3 4 9 hvcurveto endchar", "C1,0 C3,3 C12,7 Z"},
      {"1 2 3 4 5 6 7 8 vhcurveto endchar", "C0,1 C2,4 C6,4 C11,4 C17,11 C17,19 Z"},
      {"1 2 3 4 5 6 7 8 9 vhcurveto endchar", "C0,1 C2,4 C6,4 C11,4 C17,11 C26,19 Z"},
      {"10 10 rmoveto 5 0 rlineto 20 20 rmoveto 0 5 rlineto endchar",
       "M10,10 L15,10 Z M35,30 L35,35 Z"},
      {"1 rmoveto 5 0 rlineto endchar", "L5,0 Z"},    // too few operands: no move
      {"1 2 3 rrcurveto 4 rlineto endchar", ""},      // too few: nothing drawn
      {"5 3 hlineto endchar #28 #1", "L5,0 L5,3 Z"},  // a number cut by the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(Draw(c.program), c.outline);
  }
}

TEST(CffCharString, FlexFamily) {
  // One flex is two curves, hence six C points; the 50 in the first row is the flex depth and
  // draws nothing. hflex and hflex1 leave out vertical moves and bring the end back to the
  // starting height, as in C18,0 C25,0 and C31,0.
  struct Case {
    const char* program;
    const char* outline;
  } cases[] = {
      {"1 2 3 4 5 6 7 8 9 10 11 12 50 flex endchar", "C1,2 C4,6 C9,12 C16,20 C25,30 C36,42 Z"},
      {"1 2 3 4 5 6 7 hflex endchar", "C1,0 C3,3 C7,3 C12,3 C18,0 C25,0 Z"},
      {"1 2 3 4 5 6 7 8 9 hflex1 endchar", "C1,2 C4,6 C9,6 C15,6 C22,14 C31,0 Z"},
      // dx = 1+3+5+7+9 = 25 > dy = 1+1+1+1+1 = 5: horizontal, the end back at y 0.
      {"1 1 3 1 5 1 7 1 9 1 4 flex1 endchar", "C1,1 C4,2 C9,3 C16,4 C25,5 C29,0 Z"},
      // dy larger: vertical, the end back at x 0.
      {"1 1 1 3 1 5 1 7 1 9 4 flex1 endchar", "C1,1 C2,4 C3,9 C4,16 C5,25 C0,29 Z"},
      {"1 2 3 flex 5 0 rlineto endchar", "L5,0 Z"},  // too few: nothing, and the stack cleared
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(Draw(c.program), c.outline);
  }
}

// Arithmetic results are drawn as a line: "... 0 rlineto".
TEST(CffCharString, ArithmeticAndStorage) {
  // Values are whole numbers: 2 / 3 is 0, -7 / 2 is -3 and the root of 7 is 2. A negative index
  // copies the top and one beyond the stack takes the bottom, so 10 20 30 gains a 10. For the huge
  // J, 900000001 modulo 3 is 1, which turns 1 2 3 into 3 1 2.
  struct Case {
    const char* program;
    const char* outline;
  } cases[] = {
      {"2 3 div 1 rlineto", "L0,1 Z"},
      {"-7 2 div 1 rlineto", "L-3,1 Z"},
      {"7 0 div 1 rlineto", "L0,1 Z"},  // division by zero gives 0
      {"7 sqrt 1 rlineto", "L2,1 Z"},
      {"-9 sqrt 1 rlineto", "L0,1 Z"},
      {"1 2 3 4 5 3 1 roll rlineto", "L1,2 L6,5 Z"},          // 1 2 5 3 4, the odd one left
      {"1 2 3 4 5 3 -1 roll 0 rlineto", "L1,2 L5,7 L8,7 Z"},  // 1 2 4 5 3
      {"1 2 3 4 5 30000 30000 mul 1 roll rlineto",
       "L5,1 L7,4 Z"},  // beyond the stack: the whole stack
      {"1 2 3 3 30000 30000 mul 1 add roll rlineto", "L3,1 Z"},  // huge J: modulo N
      {"1 2 -5 1 roll 3 4 rlineto", "L1,2 L4,6 Z"},              // negative N: nothing
      {"10 20 30 1 index rlineto", "L10,20 L40,40 Z"},
      {"10 20 30 -1 index rlineto", "L10,20 L40,50 Z"},
      {"10 20 30 30000 30000 mul index rlineto", "L10,20 L40,30 Z"},
      {"1 2 exch rlineto", "L2,1 Z"},
      {"3 dup rlineto", "L3,3 Z"},
      {"3 4 5 drop rlineto", "L3,4 Z"},
      {"3 neg 4 abs rlineto", "L-3,4 Z"},
      {"3 4 add 1 rlineto", "L7,1 Z"},
      {"3 4 sub 1 rlineto", "L-1,1 Z"},
      {"300 400 mul 1 rlineto", "L120000,1 Z"},
      {"3 4 eq 3 3 eq rlineto", "L0,1 Z"},
      {"1 0 and 1 0 or rlineto", "L0,1 Z"},
      {"0 not 1 not rlineto", "L1,0 Z"},
      {"5 6 1 2 ifelse 7 8 2 1 ifelse rlineto", "L5,8 Z"},
      {"random 0 rlineto", "L1,0 Z"},
      // Wrapping without undefined behaviour.
      {"-32768 256 mul 256 mul -1 div 1 rlineto", "L-2147483648,1 Z"},
      {"-32768 256 mul 256 mul neg abs 1 rlineto", "L-2147483648,1 Z"},
      // Too few operands change nothing.
      {"div add mul exch index roll 4 5 rlineto", "L4,5 Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string got = Draw(std::string(c.program) + " endchar");
    // -32768 * 256 * 256 is the smallest 32-bit integer, whose negation does not fit in 32 bits.
    // The rows exist to run that case.
    if (std::string(c.outline).find("2147483648") != std::string::npos) {
      // Coordinates are clamped by the contour; only check that it ran.
      EXPECT_NE(got, "");
    } else {
      EXPECT_EQ(got, c.outline);
    }
  }
}

TEST(CffCharString, HintsAndMasks) {
  // A mask has one bit per stem, rounded up to whole bytes: 4 stems take one byte, 9 take two. The
  // count must include operands left before the mask and survive a Subr call. Skipping too few
  // bytes would show, because 255 also starts a five-byte number and would swallow the drawing
  // after it.
  struct Case {
    const char* program;
    std::vector<std::string> locals;
    const char* outline;
  } cases[] = {
      // 2 stems: one mask byte (the 0xFF) is skipped.
      {"1 2 3 4 hstemhm hintmask #255 5 0 rlineto endchar", {}, "L5,0 Z"},
      // hintmask with operands: an implied vstem; 3 stems, still one byte.
      {"1 2 3 4 hstemhm 5 6 hintmask #255 5 0 rlineto endchar", {}, "L5,0 Z"},
      // 9 stems declared before a call: the mask inside the Subr skips 2 bytes.
      {"0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 hstemhm -107 callsubr 5 0 rlineto endchar",
       {"hintmask #255 #255 return"},
       "L5,0 Z"},
      {"1 2 hstem 3 4 vstem 5 6 hstemhm 7 8 vstemhm cntrmask #255 5 0 rlineto endchar",
       {},
       "L5,0 Z"},
      // Mask bytes past the end of the charstring.
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 hstem hintmask #255", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    std::vector<Bytes> locals;
    for (const std::string& s : c.locals) locals.push_back(T2(s));
    EXPECT_EQ(Draw(c.program, locals), c.outline);
  }
}

TEST(CffCharString, Subroutines) {
  // Ten local and three global Subrs both have the bias 107, so -107 reaches number 0 and -105
  // number 2. The filler Subrs only return, so a wrong number draws nothing and shows up in the
  // outline.
  std::vector<Bytes> locals(10, T2("return"));
  locals[0] = T2("rlineto return");
  std::vector<Bytes> globals(3, T2("return"));
  globals[2] = T2("0 7 rlineto return");
  {
    SCOPED_TRACE("-107 callsubr runs Subr 0; the operands below stay for it");
    EXPECT_EQ(Draw("5 6 -107 callsubr endchar", locals), "L5,6 Z");
  }
  {
    SCOPED_TRACE("callgsubr with its own bias");
    EXPECT_EQ(Draw("-105 callgsubr endchar", locals, globals), "L0,7 Z");
  }
  // Starts after the sound calls, so the warning checked below can only come from the calls that
  // miss.
  WarningCollector warnings;
  {
    SCOPED_TRACE("biased numbers outside the INDEX are skipped");
    // With the bias these are numbers -1, 207 and 5107, followed by a callsubr with nothing on the
    // stack. The glyph goes on after each of them and still draws its line.
    EXPECT_EQ(Draw("-108 callsubr 100 callsubr 5000 callgsubr callsubr 1 1 rlineto endchar", locals,
                   globals),
              "L1,1 Z");
  }
  EXPECT_TRUE(warnings.Has(WarningCode::kFontProgramDamaged));
  {
    SCOPED_TRACE("return in the glyph itself ends it");
    // No Z here: the glyph ended without endchar, so its path stays open, and the second line is
    // not run.
    EXPECT_EQ(Draw("1 1 rlineto return 2 2 rlineto"), "L1,1");
  }
}

TEST(CffCharString, AccentedCharacters) {
  // Glyphs: A (SID 34, code 65 in the standard encoding), acute (SID 125,
  // code 194), and Aacute built with endchar's accent form.
  CffFont f;
  // With four operands endchar takes the accent's x and y offset, the base code and the accent
  // code; a fifth one in front is the width. The codes are looked up in the standard encoding, so
  // 65 finds A although the request puts A on code 1.
  f.charStrings = {T2("endchar"),
                   T2("0 0 rmoveto 10 0 rlineto 0 10 rlineto endchar"),
                   T2("-3 2 rmoveto 4 0 rlineto endchar"),
                   T2("600 100 200 65 194 endchar"),  // with a width
                   T2("100 200 65 194 endchar"),      // without
                   T2("100 200 65 99 endchar"),       // accent code has no glyph
                   T2("100 200 300 400 endchar"),     // codes outside 0..255
                   T2("100 200 71 194 endchar")};     // base is itself accented
  f.strings = {"Aacute", "Aacute2", "Anoaccent", "Abad", "Gself"};
  // A, acute, Aacute, Aacute2, Anoaccent, Abad, G (code 71) being the last.
  f.charset = Charset0({34, 125, 391, 392, 393, 394, 40});
  Loaded l(Request({"A", "acute", "Aacute", "Aacute2", "Anoaccent", "Abad", "G"}), Build(f));
  ASSERT_NE(l.loaded, 0);
  EXPECT_EQ(l.Glyph(1), "L10,0 L10,10 Z");
  EXPECT_EQ(l.Glyph(2), "M-3,2 L1,2 Z");
  // The accent goes to (adx, ady) plus its own moves: a negative side bearing stays.
  const std::string both = "L10,0 L10,10 Z M100,200 M97,202 L101,202 Z";
  // The base is drawn first, then a move to 100,200, then the accent from there: its own move of
  // -3,2 gives 97,202 and its line of 4 ends at 101,202.
  EXPECT_EQ(l.Glyph(3), both);
  EXPECT_EQ(l.Glyph(4), both);
  // Code 99 is c, which the font lacks. The base and the move to the accent's place remain.
  EXPECT_EQ(l.Glyph(5), "L10,0 L10,10 Z M100,200");
  EXPECT_EQ(l.Glyph(6), "");
  // G's base is G itself: one level only, the rest cut.
  EXPECT_LT(l.renderer.StepsDone(), 1000);
  EXPECT_GE(l.renderer.GlyphsCut(), 1);
}

TEST(CffCharString, HostileProgramsDoBoundedWork) {
  // Loading already interprets the glyphs that codes reach, so the count is checked without asking
  // for an outline. The fan-out Subr calls itself twelve times; nested ten deep that is 12 to the
  // 10th power, over 60 billion calls, so a depth limit alone would not hold it and the steps must
  // be counted too.
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> locals;
  } cases[] = {
      {"a Subr that calls itself", "-107 callsubr endchar", {"-107 callsubr"}},
      {"a fan-out of calls at every level",
       "-107 callsubr endchar",
       {"-107 callsubr -107 callsubr -107 callsubr -107 callsubr -107 callsubr -107 callsubr "
        "-107 callsubr -107 callsubr -107 callsubr -107 callsubr -107 callsubr -107 callsubr"}},
      {"ten thousand numbers", "", {}},
      {"huge roll and index",
       "1 2 3 30000 30000 mul 30000 -30000 mul roll 30000 30000 mul index endchar",
       {}},
  };
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "1 2 3 4 5 6 7 8 9 10 ";
  // The long program is put together at run time, 1000 times ten numbers, and goes into the row by
  // its position. Moving the "ten thousand numbers" row means changing this index.
  cases[2].program = many + "endchar";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Bytes> locals;
    for (const std::string& s : c.locals) locals.push_back(T2(s));
    Loaded l(Request({"g"}), OneGlyph(c.program, locals));
    ASSERT_NE(l.loaded, 0);
    // StepsDone counts for the font as a whole, so ten steps are allowed beyond the budget of the
    // one heavy glyph.
    EXPECT_LE(l.renderer.StepsDone(), CffFontRenderer::kMaxStepsPerGlyph + 10);
  }
}

// Charstrings that break the format's rules keep what they drew, and the
// program says once how many glyphs are broken, as the Type 1 engine does.
TEST(CffCharString, BrokenCharstringsAreReported) {
  // Far more operands than a charstring may stack up. The hstem after them takes what is there and
  // clears the stack, so the line that follows is still drawn.
  std::string operands;
  for (int i = 0; i < 5000; ++i) operands += "1 ";
  struct Case {
    const char* what;
    std::string program;
    const char* outline;
    bool damaged;
  } cases[] = {
      {"sound", "5 0 rlineto endchar", "L5,0 Z", false},
      {"5,000 operands", operands + "hstem 5 0 rlineto endchar", "L5,0 Z", true},
      {"hint mask past the end", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 hstem hintmask #255",
       "", true},
      {"no endchar", "5 0 rlineto 0 5 rlineto", "L5,0 L5,5 Z", true},
      {"a number cut by the end", "5 0 rlineto #28 #1", "L5,0 Z", true},
      {"endchar in a Subr ends the glyph", "5 0 rlineto -107 callsubr 9 9 rlineto", "L5,0 L5,5 Z",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop so that a row sees only its own warnings: the sound rows must have
    // none, the damaged ones exactly one.
    WarningCollector warnings;
    // Subr 0 is the same in all rows, but only the last row calls it. Its endchar closes the path
    // and keeps the caller's "9 9 rlineto" from running.
    Loaded l(Request({"g"}), OneGlyph(c.program, {T2("0 5 rlineto endchar")}));
    ASSERT_NE(l.loaded, 0);
    EXPECT_EQ(l.Glyph(1), c.outline);
    EXPECT_EQ(l.renderer.GlyphsDamaged(), c.damaged ? 1 : 0);
    EXPECT_EQ(warnings.Has(WarningCode::kFontProgramDamaged), c.damaged);
    if (c.damaged) {
      ASSERT_EQ(warnings.Count(), 1u);
      EXPECT_EQ(warnings.Warnings()[0].text,
                "CFF program: 1 glyphs with broken charstrings keep what they drew");
    }
  }
}

TEST(CffFontRenderer, GlyphsReachedBySeveralCodes) {
  CffFont f;
  f.strings = {"g"};
  f.charStrings = {T2("endchar"), T2("1 2 rmoveto 3 0 rlineto endchar")};
  f.charset = Charset0({391});
  auto* r = Request({"g", "g", "g"});
  Loaded l(r, Build(f));
  ASSERT_NE(l.loaded, 0);
  for (int code : {1, 2, 3}) EXPECT_EQ(l.Glyph(code), "M1,2 L4,2 Z");
  // The outlines look alike but are separate objects, one per code, so a Contour pointer does not
  // identify the glyph.
  EXPECT_NE(l.renderer.GlyphOutline(1), l.renderer.GlyphOutline(2));
}

// ---- against FreeType: every glyph of the URW base 35 CFF programs ----

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives "". CffTable passes that on, and the tests then skip or
  // fail with a clear check instead of reading nothing.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 'CFF ' table of an OpenType file, or "".
std::string CffTable(const std::string& otf) {
  // The bytes are cast to unsigned before shifting; a plain char above 0x7F could otherwise extend
  // its sign over the high byte. The lambdas do not check the size, so callers must have done it.
  auto u16 = [&](std::size_t at) {
    return (static_cast<unsigned>(static_cast<std::uint8_t>(otf[at])) << 8) |
           static_cast<std::uint8_t>(otf[at + 1]);
  };
  auto u32 = [&](std::size_t at) { return (u16(at) << 16) | u16(at + 2); };
  if (otf.size() < 12) return "";
  const unsigned tables = u16(4);
  // The table records follow the 12-byte header, 16 bytes each: tag, checksum, offset at 8, length
  // at 12. The count comes from the file, so the loop also stops when a record would not fit in
  // the data.
  for (unsigned i = 0; i < tables && 12 + 16 * (i + 1) <= otf.size(); ++i) {
    const std::size_t rec = 12 + 16 * i;
    if (otf.compare(rec, 4, "CFF ") != 0) continue;
    const std::size_t offset = u32(rec + 8), length = u32(rec + 12);
    if (offset + length > otf.size()) return "";
    return otf.substr(offset, length);
  }
  return "";
}

// Our outline in the oracle's shape (1/64 units).
ftoracle::Outline FromContour(const Contour& c) {
  // sx, sy is where the next subpath starts and cx, cy the pen. A subpath is created at its first
  // line or curve, so a move that draws nothing leaves no trace. "M10,10 L15,10 Z" becomes a start
  // of 640,640 and a segment to 960,640.
  ftoracle::Outline out;
  long sx = 0, sy = 0, cx = 0, cy = 0;
  bool open = false;
  const ContourItem* items = c.Items();
  for (int i = 0; i < c.ItemCount(); ++i) {
    const ContourItem& it = items[i];
    auto startIfNeeded = [&] {
      if (!open) {
        out.push_back({});
        out.back().startX = sx * 64;
        out.back().startY = sy * 64;
        open = true;
      }
    };
    if (it.kind == kItemMove) {
      open = false;
      sx = cx = it.x;
      sy = cy = it.y;
    } else if (it.kind == kItemLine) {
      startIfNeeded();
      ftoracle::Segment s;
      s.x[0] = it.x * 64L, s.y[0] = it.y * 64L;
      out.back().segments.push_back(s);
      cx = it.x, cy = it.y;
    } else if (it.kind == kItemCurve && i + 2 < c.ItemCount()) {
      startIfNeeded();
      ftoracle::Segment s;
      s.curve = true;
      for (int k = 0; k < 3; ++k) s.x[k] = items[i + k].x * 64L, s.y[k] = items[i + k].y * 64L;
      out.back().segments.push_back(s);
      cx = items[i + 2].x, cy = items[i + 2].y;
      // The three items of a curve are used together; with the loop's own step the next item is
      // the one after the end point. A curve with fewer than three items left is passed over.
      i += 2;
    } else if (it.kind == kItemClose) {
      open = false;
      // Closing does not move the pen: a subpath that follows without a move starts where the last
      // segment ended, not at the start of the closed one.
      sx = cx, sy = cy;
    }
  }
  return out;
}

// True when a coordinate is not a whole font unit. For a line only the first point is looked at,
// as the other two belong to curves.
bool Fractional(const ftoracle::Outline& o) {
  for (const auto& sp : o) {
    if (sp.startX % 64 != 0 || sp.startY % 64 != 0) return true;
    for (const auto& s : sp.segments) {
      for (int k = 0; k < (s.curve ? 3 : 1); ++k) {
        if (s.x[k] % 64 != 0 || s.y[k] % 64 != 0) return true;
      }
    }
  }
  return false;
}

// Largest coordinate difference in 1/64 units, or -1 when the shapes differ.
long Difference(const ftoracle::Outline& a, const ftoracle::Outline& b) {
  // -1 is below any tolerance, so a caller must test for diff >= 0 before comparing it with a
  // limit. It is also returned when the subpath counts agree but a segment's kind or the number of
  // segments does not.
  if (a.size() != b.size()) return -1;
  long worst = 0;
  auto d = [&](long p, long q) { worst = std::max(worst, std::labs(p - q)); };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].segments.size() != b[i].segments.size()) return -1;
    d(a[i].startX, b[i].startX);
    d(a[i].startY, b[i].startY);
    for (std::size_t j = 0; j < a[i].segments.size(); ++j) {
      const auto &s = a[i].segments[j], &t = b[i].segments[j];
      if (s.curve != t.curve) return -1;
      for (int k = 0; k < (s.curve ? 3 : 1); ++k) {
        d(s.x[k], t.x[k]);
        d(s.y[k], t.y[k]);
      }
    }
  }
  return worst;
}

TEST(CffFontRenderer, Urw35OutlinesMatchFreeType) {
  const std::string dir = "/usr/share/fonts/opentype/urw-base35";
  std::vector<std::string> files;
  std::error_code ec;
  // With an error_code a missing directory gives an empty range instead of an exception, so the
  // test skips on machines without the fonts.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".otf") files.push_back(e.path().string());
  }
  if (files.empty()) GTEST_SKIP() << "no URW base 35 OpenType fonts in " << dir;
  std::sort(files.begin(), files.end());
  // One font unit of drift is allowed where charstrings carry fractions.
  constexpr long kTolerance = 64;
  long glyphs = 0, exact = 0, fractional = 0, mismatched = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string cff = CffTable(ReadFile(file));
    ASSERT_FALSE(cff.empty());
    const ftoracle::Font reference = ftoracle::LoadOutlines(cff);
    ASSERT_TRUE(reference.ok) << reference.error;
    std::vector<std::string> names;
    for (const auto& [name, outline] : reference.glyphs) names.push_back(name);
    const Bytes program(cff.begin(), cff.end());
    // 255 names at a time on codes 1..255, through Differences.
    for (std::size_t first = 0; first < names.size(); first += 255) {
      // A font with 600 glyphs is loaded three times, with 255, 255 and 90 names. Code 0 stays
      // unused because Request starts at 1.
      std::vector<std::string> batch(
          names.begin() + static_cast<long>(first),
          names.begin() + static_cast<long>(std::min(first + 255, names.size())));
      Loaded l(Request(batch), program);
      ASSERT_NE(l.loaded, 0);
      for (std::size_t i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE(batch[i]);
        const Contour* ours = l.renderer.GlyphOutline(static_cast<int>(i + 1));
        ASSERT_NE(ours, nullptr);
        // Both outlines pass through the same normalising, so what is compared is the shape and
        // not the way each side writes it down.
        const auto theirs = ftoracle::Normalise(reference.glyphs.at(batch[i]));
        const long diff = Difference(ftoracle::Normalise(FromContour(*ours)), theirs);
        ++glyphs;
        // Judged on FreeType's outline, because our arithmetic drops fractions: a charstring that
        // uses div can end up a little beside it. Glyphs on whole units have to match exactly.
        const bool fraction = Fractional(theirs);
        if (fraction) ++fractional;
        if (diff == 0) ++exact;
        const bool ok = fraction ? diff >= 0 && diff <= kTolerance : diff == 0;
        if (!ok) {
          ++mismatched;
          // A non-fatal failure, so one run lists all the differing glyphs of a font rather than
          // stopping at the first.
          ADD_FAILURE() << "glyph " << batch[i] << " differs by " << diff << " (fractional "
                        << fraction << ")";
        }
      }
    }
  }
  std::printf("URW CFF glyphs: %ld, exact %ld, with fractions %ld, mismatched %ld\n", glyphs, exact,
              fractional, mismatched);
  EXPECT_EQ(mismatched, 0);
}

}  // namespace

namespace {

// A real program damaged at random places, and cut short at many lengths:
// every load ends with bounded work, loaded or not, and never reads outside
// the data (the sanitizers watch).
TEST(CffFontRenderer, DamagedProgramsLoadWithinBounds) {
  const std::string cff =
      CffTable(ReadFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"));
  if (cff.empty()) GTEST_SKIP() << "NimbusSans-Regular.otf is not installed";
  WarningCollector warnings;
  // A fixed seed gives the same damage on each run, so a failure can be repeated. Adding or
  // removing a call of next changes all the damage after it.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The low bits of a generator modulo a power of two repeat quickly, the lowest three after
    // eight values. They are dropped because the results are reduced with % 8 and % 3.
    return seed >> 8;
  };
  int loaded = 0, runs = 0;
  auto load = [&](const Bytes& program) {
    Loaded l(Request(), program);
    ++runs;
    if (l.loaded != 0) ++loaded;
    // At most 256 codes are interpreted, each within its budget.
    EXPECT_LE(l.renderer.StepsDone(), 256 * (CffFontRenderer::kMaxStepsPerGlyph + 1));
  };
  const Bytes original(cff.begin(), cff.end());
  for (int i = 0; i < 150; ++i) {
    Bytes damaged = original;
    const int hits = 1 + static_cast<int>(next() % 8);
    for (int h = 0; h < hits; ++h) {
      const std::size_t at = next() % damaged.size();
      switch (next() % 3) {
        case 0:
          damaged[at] = static_cast<std::uint8_t>(next());
          break;
        case 1:
          // A run of up to 16 bytes, cut at the end of the data. Over a count or an offset it
          // produces the largest possible value.
          std::fill(damaged.begin() + static_cast<long>(at),
                    damaged.begin() + static_cast<long>(std::min(damaged.size(), at + 16)), 0xFF);
          break;
        default:
          damaged[at] ^= 0x80;
      }
    }
    load(damaged);
  }
  // The step is more than a fortieth of the size, which gives at most 40 lengths, and the + 1
  // keeps it from being 0. The first cut leaves an empty program.
  for (std::size_t cut = 0; cut < original.size(); cut += original.size() / 40 + 1) {
    load(Bytes(original.begin(), original.begin() + static_cast<long>(cut)));
  }
  std::printf("damaged CFF programs: %d runs, %d loaded\n", runs, loaded);
  // If no program loaded, the runs would have tested only the early refusals and none of the
  // charstring work.
  EXPECT_GT(loaded, 0);
}

}  // namespace

namespace {

// Every code names the one glyph that draws as much as its budget allows:
// the font stops at its whole-font limits instead of keeping 256 copies.
TEST(CffFontRenderer, WholeFontWorkIsBounded) {
  WarningCollector warnings;
  std::string lines;
  // One rlineto with 20 operands draws ten lines, so a single pass through the Subr asks for
  // 20,000. The Subr then calls itself, which makes the glyph run into its own limit.
  for (int i = 0; i < 2000; ++i) lines += "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 rlineto ";
  std::vector<Bytes> locals = {T2(lines + "-107 callsubr return")};
  // Codes 1 to 255 all lead to the same costly glyph. Without a limit for the font, the per-glyph
  // budget would be spent 255 times over.
  std::vector<std::string> names(255, "g");
  Loaded l(Request(names), OneGlyph("-107 callsubr endchar", locals));
  ASSERT_NE(l.loaded, 0);
  std::int64_t items = 0;
  int placed = 0;
  for (int code = 1; code < 256; ++code) {
    if (const Contour* c = l.renderer.GlyphOutline(code)) {
      items += c->ItemCount();
      ++placed;
    }
  }
  // Some codes must be left without an outline, which shows that the font's limit took effect. The
  // extra glyph budget in the next check leaves room for the glyph during which the limit is
  // reached.
  EXPECT_LT(placed, 255);
  EXPECT_LE(items, CffFontRenderer::kMaxOutlineItemsPerFont + CffFontRenderer::kMaxStepsPerGlyph);
  EXPECT_TRUE(warnings.Has(WarningCode::kFontProgramDamaged));
}

}  // namespace

namespace {

// The "Type1" engine on a PDF font whose descriptor carries a Type1C program.
TEST(CffEngine, FactoryServesTypeOneCPrograms) {
  struct Case {
    const char* what;
    const char* useEmbedded;  // null: missing
    bool broken;              // no Private DICT
    const char* expect;       // the description, "" for no renderer
  } cases[] = {
      {"settings missing", nullptr, false, "T1C: ftest"},
      {"embedded on", "true", false, "T1C: ftest"},
      {"embedded off, no substitutes", "false", false, ""},
      {"an unusable program, no substitutes", "true", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingOverride embedded(SectionFontSystem, KeyUseEmbeddedT1);
    SettingOverride own(SectionFontSystem, KeyUseOwnT1);
    // A null leaves the setting untouched for the "settings missing" row, and the embedded program
    // must then be used as if the setting were on.
    if (c.useEmbedded != nullptr)
      GlobalSettings.SetText(SectionFontSystem, KeyUseEmbeddedT1, S(c.useEmbedded));
    // Off in all rows: when the embedded program is refused or switched off nothing else may step
    // in, and the result must be a null renderer.
    GlobalSettings.SetText(SectionFontSystem, KeyUseOwnT1, S("false"));
    CffFont f;
    f.charStrings = {T2("endchar"), T2("0 0 rmoveto 500 0 rlineto 0 500 rlineto endchar")};
    f.charset = Charset0({34});  // A
    f.noPrivate = c.broken;
    const Bytes program = Build(f);
    // The program contains zero bytes. std::string keeps them while the PDF is put together, and
    // /Length is taken from the real size.
    const std::string data(program.begin(), program.end());
    pdftest::MemoryStream stream(pdftest::BuildPdf(
        {{1, "<< /Type /Font /Subtype /Type1 /BaseFont /FTest /FontDescriptor 2 0 R >>"},
         {2, "<< /Type /FontDescriptor /FontName /FTest /Flags 32 /FontFile3 3 0 R >>"},
         {3, "<< /Subtype /Type1C /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                 "\nendstream"}},
        ""));
    PdfFile file(&stream, 0);
    PdfDocument document(&file);
    Ref<PdfObject> o(file.LoadObject(1));
    ASSERT_TRUE(o && o->Kind() == kPdfKindFontDict);
    String key;
    Ref<FontRequest> request(MakeType1RequestFromPdf(
        FontDescription(FontDescriptionKind::kPdfFontDict, static_cast<PdfFontDict*>(o.get())),
        key));
    ASSERT_TRUE(request);
    // The count must be the same after the call, whether a renderer was made or refused: the
    // renderer may neither hold a counted reference to the request nor give up the caller's.
    const std::uint32_t countBefore = request->RefCount();
    std::unique_ptr<FontRenderer> renderer(CreateType1Renderer(request.get(), nullptr));
    EXPECT_EQ(request->RefCount(), countBefore);
    if (std::string(c.expect).empty()) {
      EXPECT_EQ(renderer, nullptr);
    } else {
      ASSERT_NE(renderer, nullptr);
      String description;
      renderer->GetDescription(description);
      // The base font FTest appears in lower case in the description.
      EXPECT_EQ(Ascii(&description), c.expect);
      auto* cff = static_cast<CffFontRenderer*>(renderer.get());
      EXPECT_EQ(Text(cff->GlyphOutline(65)), "L500,0 L500,500 Z");  // standard encoding: A
    }
  }
}

}  // namespace
