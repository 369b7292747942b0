// The Type 1 renderer on programs built here: the forms a program comes in
// (segmented or plain, binary or hexadecimal eexec, line ends, lenIV), the
// font matrix and encodings, flex, accented glyphs, hostile programs with the
// work they cost counted, and the "Type1" engine factory on PDF fonts. Where
// FreeType can read the same program, its outlines are the expectation.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/contour.h"
#include "fonts/encoding/differences_list.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_engines.h"
#include "fonts/manager/font_source_handlers.h"
#include "fonts/outline/type1_font_parser.h"
#include "fonts/outline/type1_font_renderer.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/string_input_stream.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_typed.h"
#include "tests/fonts/outline_oracle.h"
#include "tests/pdf/pdf_test_util.h"

namespace {

namespace oo = outlineoracle;

// The loop variable is unsigned so that bytes of 0x80 and above, frequent in charstrings, are
// appended as 128 to 255 and not as negative values.
String S(const std::string& s) {
  String out;
  for (unsigned char c : s) out.AppendChar(c);
  return out;
}

// Charstring tokens: numbers, and operators made by Op (escaped: Esc).
struct Tok {
  // Implicit on purpose: a brace list can then mix plain integers with operators, as in CS({30,
  // 500, kHsbw}).
  Tok(int n) : v(n) {}  // NOLINT: numbers read as they stand
  static Tok Op(int o) {
    Tok t(o);
    t.op = true;
    return t;
  }
  // Two-byte operators are kept as 32 plus their second byte. One-byte operators lie below 32, so
  // the two kinds cannot collide: kDiv holds 44 and CS writes it as 12 12.
  static Tok Esc(int o) { return Op(32 + o); }
  int v;
  bool op = false;
};

// Operator numbers of the Type 1 charstring format. Those made by Esc are the second byte after
// the escape byte 12.
const Tok kHstem = Tok::Op(1), kVMoveTo = Tok::Op(4), kRLineTo = Tok::Op(5), kHLineTo = Tok::Op(6),
          kVLineTo = Tok::Op(7), kRRCurveTo = Tok::Op(8), kClosePath = Tok::Op(9),
          kCallSubr = Tok::Op(10), kReturn = Tok::Op(11), kHsbw = Tok::Op(13),
          kEndChar = Tok::Op(14), kRMoveTo = Tok::Op(21), kHMoveTo = Tok::Op(22),
          kSeac = Tok::Esc(6), kSbw = Tok::Esc(7), kDiv = Tok::Esc(12), kCallOther = Tok::Esc(16),
          kPop = Tok::Esc(17), kSetCurrentPoint = Tok::Esc(33);

// Encodes tokens as an unencrypted charstring, with the shortest form for every number. Encryption
// and the lenIV prefix are added later by Program::Private, so tests may append raw bytes to the
// result to cut a number or an escape short.
std::string CS(std::initializer_list<Tok> toks) {
  std::string out;
  for (const Tok& t : toks) {
    if (t.op) {
      // Undoes the offset added by Esc: the escape byte goes first, then the operator number
      // without its 32.
      if (t.v >= 32) out.push_back(12);
      out.push_back(static_cast<char>(t.v >= 32 ? t.v - 32 : t.v));
    } else if (t.v >= -107 && t.v <= 107) {
      // One byte, 32 to 246, which leaves 0 to 31 for operators: 30 becomes 169 and -107 becomes
      // 32.
      out.push_back(static_cast<char>(t.v + 139));
    } else if (t.v >= 108 && t.v <= 1131) {
      // Two bytes: for 500, 500 - 108 = 392, so the first is 392 / 256 + 247 = 248 and the second
      // 392 % 256 = 136.
      out.push_back(static_cast<char>((t.v - 108) / 256 + 247));
      out.push_back(static_cast<char>((t.v - 108) % 256));
    } else if (t.v <= -108 && t.v >= -1131) {
      // The mirror image for negative numbers, with first bytes 251 to 254: -300 gives 300 - 108 =
      // 192, written as 251 192.
      out.push_back(static_cast<char>((-t.v - 108) / 256 + 251));
      out.push_back(static_cast<char>((-t.v - 108) % 256));
    } else {
      // Whatever is left takes the marker 255 and four bytes, highest first: 2000 is written as
      // 255 0 0 7 208. The shifts run on an unsigned copy, which keeps them well defined for
      // INT_MIN too.
      out.push_back(static_cast<char>(255));
      const auto u = static_cast<std::uint32_t>(t.v);
      for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((u >> s) & 0xFF));
    }
  }
  return out;
}

// Type 1 encryption, used with key 4330 for charstrings and 55665 for the eexec part. The prefix
// bytes are encrypted along with the text, and a reader has to drop as many after decrypting.
std::string Encrypt(const std::string& plain, std::uint16_t key, int prefix) {
  // A negative prefix, passed for lenIV -1, counts as none; converted to size_t unclamped it would
  // ask for a huge string. With the eexec key the first prefix byte becomes 0x5a ^ 0xd9 = 0x83,
  // which is no hexadecimal digit, so the binary form can be told from the hexadecimal one.
  std::string in(static_cast<std::size_t>(std::max(prefix, 0)), '\x5a');
  in += plain;
  std::string out;
  for (unsigned char p : in) {
    const unsigned char c = p ^ (key >> 8);
    // The next key depends on the encrypted byte, which a decoder has at hand, and is cut to 16
    // bits. One changed byte of the result therefore also spoils what follows it when decrypted.
    key = static_cast<std::uint16_t>((c + key) * 52845u + 22719u);
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// Two lower-case digits per byte and a line break after every 32 bytes, so a reader also meets
// white space between digits: 33 bytes give 64 digits, a line break and 2 more digits.
std::string Hex(const std::string& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
    if (i % 32 == 31) out.push_back('\n');
  }
  return out;
}

// The usual flex subroutines 0 to 2 and the hint-replacement one, 3.
std::vector<std::string> FlexSubrs() {
  // The position in this list is the subroutine number: 1 starts a flex, 2 records a point, 0 ends
  // it with three arguments and takes the end point back with two pops. Subroutines that tests
  // append start at number 4, and their charstrings call them by that number.
  return {CS({3, 0, kCallOther, kPop, kPop, kSetCurrentPoint, kReturn}),
          CS({0, 1, kCallOther, kReturn}), CS({0, 2, kCallOther, kReturn}), CS({kReturn})};
}

// A recipe for a small font whose defaults load. Tests change single fields and then call Plain or
// Segmented, which assemble the clear text, the encrypted private part and the trailer afresh on
// every call.
struct Program {
  std::string encoding = "StandardEncoding def";
  std::string matrix = "[0.001 0 0 0.001 0 0]";
  // What follows the word eexec. The encrypted bytes start right after it, so a reader that skips
  // too much or too little here decrypts from the wrong byte.
  std::string eexecEnd = "\r\n";
  // Number of prefix bytes in front of every subroutine and charstring; a negative value writes
  // them without encryption.
  int lenIV = 4;
  // When false the entry is left out while lenIV still governs the encryption. The two agree only
  // at 4, the value the format assumes when the entry is absent.
  bool writeLenIV = true;
  bool hex = false;
  std::vector<std::string> subrs = FlexSubrs();
  std::string subrCount;  // empty: the number of subroutines
  std::vector<std::pair<std::string, std::string>> glyphs;
  std::string charCount;       // empty: the number of glyphs
  std::string lengthOverride;  // a length written for every charstring

  // The unencrypted part, ending with eexec and eexecEnd. Tests subtract the length of eexecEnd to
  // find the place just behind the keyword.
  std::string Clear() const {
    return "%!PS-AdobeFont-1.0: Test 001\n12 dict begin\n/FontName /Test def\n/PaintType 0 def\n"
           "/FontMatrix " +
           matrix +
           " readonly def\n/FontBBox {0 -200 1000 900} readonly def\n"
           "/Encoding " +
           encoding + "\ncurrentfile eexec" + eexecEnd;
  }
  // The private part before eexec encryption. Charstrings are inserted as raw bytes that may
  // contain any value, spaces and slashes included, so a reader must go by the length in front of
  // RD and not search for the end.
  std::string Private() const {
    std::string p =
        "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}"
        "executeonly def\n/ND{noaccess def}executeonly def\n";
    if (writeLenIV) p += "/lenIV " + std::to_string(lenIV) + " def\n";
    // The declared count may differ from the entries written below, which is how the hostile cases
    // announce too many subroutines.
    p += "/Subrs " + (subrCount.empty() ? std::to_string(subrs.size()) : subrCount) + " array\n";
    for (std::size_t i = 0; i < subrs.size(); ++i) {
      const std::string e = Encrypt(subrs[i], 4330, lenIV < 0 ? -1 : lenIV);
      // The written length counts the prefix bytes: the 18 bytes of GlyphA stand as 22 with lenIV
      // 4 and as 18 with lenIV -1. With a negative lenIV the encrypted copy is thrown away.
      const std::string bytes = lenIV < 0 ? subrs[i] : e;
      p += "dup " + std::to_string(i) + " " + std::to_string(bytes.size()) + " RD " + bytes +
           " NP\n";
    }
    p += "ND\n2 index /CharStrings " +
         (charCount.empty() ? std::to_string(glyphs.size()) : charCount) + " dict dup begin\n";
    // Unlike subroutines, charstrings can be given a false length through lengthOverride, while
    // the bytes that follow stay the real ones.
    for (const auto& [name, cs] : glyphs) {
      const std::string bytes = lenIV < 0 ? cs : Encrypt(cs, 4330, lenIV);
      p += "/" + name + " " +
           (lengthOverride.empty() ? std::to_string(bytes.size()) : lengthOverride) + " RD " +
           bytes + " ND\n";
    }
    p += "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\n"
         "mark currentfile closefile\n";
    return p;
  }
  // Encrypts the private part as a whole, so its charstrings are now encrypted twice with
  // different keys. Hexadecimal digits are made last, from the encrypted bytes.
  std::string Encrypted() const {
    const std::string e = Encrypt(Private(), 55665, 4);
    return hex ? Hex(e) : e;
  }
  // Eight zeros stand where a full font has 512, enough to put some clear text behind the
  // encrypted part.
  static std::string Trailer() { return "\n" + std::string(8, '0') + "\ncleartomark\n"; }
  std::string Plain() const { return Clear() + Encrypted() + Trailer(); }
  // The same three parts as Plain, each behind a six-byte segment header, with a two-byte end
  // marker last. Type 1 is text and 2 is binary, so a hexadecimal eexec part goes into a text
  // segment.
  std::string Segmented() const {
    auto seg = [](int type, const std::string& data) {
      // Braces build a string of these two characters; with parentheses the first would be taken
      // as a repeat count.
      std::string h{'\x80', static_cast<char>(type)};
      const auto n = static_cast<std::uint32_t>(data.size());
      // The length is written lowest byte first, the opposite of numbers in charstrings: 300 gives
      // 2C 01 00 00.
      for (int s = 0; s < 32; s += 8) h.push_back(static_cast<char>((n >> s) & 0xFF));
      return h + data;
    };
    return seg(1, Clear()) + seg(hex ? 1 : 2, Encrypted()) + seg(1, Trailer()) + "\x80\x03";
  }
};

// A square, an accent, and glyphs built from them.
std::string GlyphA() {
  // The side bearing 30 plus the move of 70 put the left edge at 100, so the square spans 100 to
  // 400 and 0 to 700 with advance 500. Only three sides are drawn; closepath supplies the fourth.
  return CS({30, 500, kHsbw, 70, 0, kRMoveTo, 300, kHLineTo, 700, kVLineTo, -300, kHLineTo,
             kClosePath, kEndChar});
}
std::string GlyphAcute() {
  // A triangle through (50, 800), (250, 850) and (150, 950), the first point being the side
  // bearing plus the move.
  return CS({50, 300, kHsbw, 0, 800, kRMoveTo, 200, 50, kRLineTo, -100, 100, kRLineTo, kClosePath,
             kEndChar});
}
std::string GlyphGrave() {
  // A line from (60, 750) to (160, 750), then a curve by way of (160, 870) and (240, 870) to (280,
  // 750), so that an accent with a curve is moved as well.
  return CS({40, 300, kHsbw, 20, 750, kRMoveTo, 100, 0, kRLineTo, 0, 120, 80, 0, 40, -120,
             kRRCurveTo, kClosePath, kEndChar});
}

// The common starting point. Both names have a code in StandardEncoding, 65 for A and 194 for
// acute, which is also how seac refers to them.
Program Basic() {
  Program p;
  p.glyphs = {{"A", GlyphA()}, {"acute", GlyphAcute()}};
  return p;
}

// The renderer is kept even when result is 0, because tests read its counters after a failed load.
struct Loaded {
  std::unique_ptr<Type1FontRenderer> renderer;
  int result = 0;
};

// Loads a program as a PDF font would ask for it. The input stream ends with this function, so
// outlines requested afterwards have to come from what the load has read.
Loaded Load(const std::string& bytes, const std::string& encodingName = "",
            const std::vector<std::pair<int, std::string>>& differences = {}) {
  Ref<Type1FontRequest> request(new Type1FontRequest);
  request->name = S("test");
  request->encodingName = S(encodingName);
  // Without differences the request gets no list at all, and the program's or the request's
  // encoding applies unaltered.
  if (!differences.empty()) {
    auto* list = new DifferencesList;
    for (const auto& [code, name] : differences) {
      const String n = S(name);
      list->Append(code, &n);
    }
    request->SetDifferences(list);
  }
  Loaded l;
  l.renderer = std::make_unique<Type1FontRenderer>(*request, nullptr);
  MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  l.result = l.renderer->LoadFontProgram(&in);
  return l;
}

// A missing contour becomes an empty list, so a comparison with Square fails cleanly instead of
// following a null pointer.
std::vector<oo::Subpath> Outline(Loaded& l, int code) {
  Contour* c = l.renderer->GlyphOutline(code);
  return c == nullptr ? std::vector<oo::Subpath>{} : oo::FromContour(*c);
}

// The square of GlyphA at its place.
std::vector<oo::Subpath> Square(int x0 = 100, int width = 300) {
  // Lists four lines, the last one back to the start, since the side drawn by closepath is
  // expected as a segment of its own. Position and width are parameters because the FontMatrix
  // test stretches the square horizontally.
  oo::Subpath s;
  s.startX = x0;
  auto line = [&s](int x, int y) {
    oo::Segment g;
    g.x = x;
    g.y = y;
    s.segments.push_back(g);
  };
  line(x0 + width, 0);
  line(x0 + width, 700);
  line(x0, 700);
  line(x0, 0);
  return {s};
}

// FreeType's glyphs of a program written to a file; empty when it cannot
// read it.
std::vector<oo::Glyph> FreeTypeOf(const std::string& bytes, const char* suffix) {
  // The process number in the name keeps test processes running side by side from overwriting each
  // other's file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lumeno_t1_" + std::to_string(::getpid()) + suffix))
                               .string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before FreeType opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  std::vector<oo::Glyph> glyphs;
  std::string error;
  oo::FreeTypeGlyphs(path, glyphs, error);
  std::filesystem::remove(path);
  return glyphs;
}

// ---------------------------------------------------------------------------

TEST(Type1Program, EveryFormReadsTheSameOutline) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Starts from a fresh Basic program and applies one change, so a failing case points at that one
  // property.
  auto with = [](auto change) {
    Program p = Basic();
    change(p);
    return p;
  };
  const Program crlf = Basic();
  const std::vector<Case> cases = {
      {"plain, CR LF after eexec", crlf.Plain()},
      {"segmented, CR LF", crlf.Segmented()},
      {"plain, LF", with([](Program& p) { p.eexecEnd = "\n"; }).Plain()},
      {"plain, CR", with([](Program& p) { p.eexecEnd = "\r"; }).Plain()},
      {"segmented, CR at the segment's end",
       with([](Program& p) { p.eexecEnd = "\r"; }).Segmented()},
      {"hexadecimal eexec", with([](Program& p) { p.hex = true; }).Plain()},
      {"hexadecimal eexec, segmented", with([](Program& p) { p.hex = true; }).Segmented()},
      {"lenIV -1", with([](Program& p) { p.lenIV = -1; }).Plain()},
      {"lenIV 0", with([](Program& p) { p.lenIV = 0; }).Plain()},
      {"lenIV 7", with([](Program& p) { p.lenIV = 7; }).Segmented()},
      {"no lenIV: 4", with([](Program& p) { p.writeLenIV = false; }).Plain()},
  };
  // The outline, the advance and the damage count must be the same for every form; only the
  // wrapping of the program differs between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded l = Load(c.bytes);
    ASSERT_NE(l.result, 0);
    EXPECT_EQ(Outline(l, 'A'), Square()) << oo::Describe(Outline(l, 'A'));
    EXPECT_EQ(l.renderer->GlyphOutline('A')->advanceX, 500);
    EXPECT_EQ(l.renderer->GlyphsDamaged(), 0);
  }
}

TEST(Type1Program, ParserDropsSegmentHeadersAndDecryptsFromTheRightByte) {
  const Program p = Basic();
  // Both forms are held against the same Clear and Private text, so a segment header that slips
  // through shows up as six foreign bytes.
  for (const std::string& bytes : {p.Plain(), p.Segmented()}) {
    MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    Type1FontParser parser(&in);
    std::string clear;
    // Up to "eexec", as the keyword scanner stops there.
    const std::size_t upToEexec = p.Clear().size() - p.eexecEnd.size();
    // For the segmented form the header in front of the first byte must already be gone here.
    for (std::size_t i = 0; i < upToEexec; ++i)
      clear.push_back(static_cast<char>(parser.GetChar()));
    EXPECT_EQ(clear, p.Clear().substr(0, upToEexec));
    // Called directly after the last letter of eexec, with CR LF still unread: passing over the
    // line end is the parser's part, and one byte too many or too few would garble the text
    // compared below.
    parser.StartDecryption();
    // The four random bytes, then the private part as written.
    for (int i = 0; i < 4; ++i) parser.GetChar();
    std::string priv;
    for (int i = 0; i < 20; ++i) priv.push_back(static_cast<char>(parser.GetChar()));
    EXPECT_EQ(priv, p.Private().substr(0, 20));
  }
}

TEST(Type1Program, FontMatrixScalesOutlines) {
  struct Case {
    const char* matrix;
    int x0, width, advance;
  };
  // Outline units are thousandths of the em, so 0.002 doubles x: the left edge goes from 100 to
  // 200, the width from 300 to 600 and the advance from 500 to 1000. The y factor stays at 0.001,
  // hence the unchanged height of 700.
  for (const Case& c :
       {Case{"[0.001 0 0 0.001 0 0]", 100, 300, 500}, Case{"[0.002 0 0 0.001 0 0]", 200, 600, 1000},
        Case{"[0.0005 0.0 0.0 0.001 0.0 0.0 ]", 50, 150, 250}}) {
    SCOPED_TRACE(c.matrix);
    Program p = Basic();
    p.matrix = c.matrix;
    Loaded l = Load(p.Plain());
    ASSERT_NE(l.result, 0);
    EXPECT_EQ(Outline(l, 'A'), Square(c.x0, c.width));
    EXPECT_EQ(l.renderer->GlyphOutline('A')->advanceX, c.advance);
  }
}

TEST(Type1Program, EncodingsOfProgramAndRequest) {
  Program custom = Basic();
  // Puts an entry for code 300, outside 0 to 255, between two good ones. The entry for 34 behind
  // it shows that the reader passes over the bad one and goes on.
  custom.encoding =
      "256 array\n0 1 255 {1 index exch /.notdef put} for\n"
      "dup 33 /A put\ndup 300 /acute put\ndup 34 /acute put\nreadonly def";
  struct Case {
    const char* what;
    std::string bytes;
    std::string requestEncoding;
    std::vector<std::pair<int, std::string>> differences;
    std::vector<int> codesWithA, codesWithoutA;
  };
  // The order of precedence, weakest first: the program's own encoding, the encoding named by the
  // request, single Differences entries. In the last case code 33 keeps the program's A while 40
  // gains one.
  const std::vector<Case> cases = {
      {"program's named encoding: standard", Basic().Plain(), "", {}, {'A'}, {33}},
      {"program's own array", custom.Plain(), "", {}, {33}, {'A'}},
      {"the request's built-in encoding wins", custom.Plain(), "WinAnsiEncoding", {}, {'A'}, {33}},
      {"Differences over the program's array", custom.Plain(), "", {{40, "/A"}}, {33, 40}, {'A'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded l = Load(c.bytes, c.requestEncoding, c.differences);
    ASSERT_NE(l.result, 0);
    for (int code : c.codesWithA) EXPECT_EQ(Outline(l, code), Square()) << code;
    // An empty outline satisfies this too, so a code without a glyph and a code with another glyph
    // both pass.
    for (int code : c.codesWithoutA) EXPECT_NE(Outline(l, code), Square()) << code;
  }
  Loaded l = Load(custom.Plain());
  EXPECT_FALSE(Outline(l, 34).empty());  // code 300 was left alone
}

// Flex of seven points, and the glyphs whose flex is short.
std::string FlexGlyph(int points) {
  // Starts at (500, 0), draws a line up to (500, 200) and begins the flex there through subroutine
  // 1.
  std::vector<Tok> t = {0, 600, kHsbw, 500, 0, kRMoveTo, 200, kVLineTo, 1, kCallSubr};
  // The first move only leads to the reference point (300, 200). The other six give the curve
  // points (400, 210), (350, 210), (300, 200), then (250, 200), (200, 210), (150, 200).
  const int moves[7][2] = {{-200, 0}, {100, 10}, {-50, 0},  {-50, -10},
                           {-50, 0},  {-50, 10}, {-50, -10}};
  for (int i = 0; i < points; ++i) {
    t.insert(t.end(), {moves[i][0], moves[i][1], kRMoveTo, 2, kCallSubr});
  }
  // Ends the flex with height 50 and the absolute end point (150, 200), which is where seven moves
  // arrive. With fewer points the same end is still announced, so the charstring contradicts
  // itself.
  t.insert(t.end(), {50, 150, 200, 0, kCallSubr, 0, -200, kRLineTo, kClosePath, kEndChar});
  std::string out;
  // CS takes only a brace list, so the vector is encoded token by token; the bytes are the same
  // because no token depends on its neighbours.
  for (const Tok& k : t) out += CS({k});
  return out;
}

TEST(Type1Program, FlexDrawsTwoCurves) {
  Program p = Basic();
  p.glyphs.push_back({"F", FlexGlyph(7)});
  p.glyphs.push_back({"G", FlexGlyph(6)});
  p.glyphs.push_back({"H", FlexGlyph(5)});
  Loaded l = Load(p.Plain());
  ASSERT_NE(l.result, 0);
  auto curves = [](const std::vector<oo::Subpath>& s) {
    int n = 0;
    for (const auto& sub : s) {
      for (const auto& g : sub.segments) n += g.curve;
    }
    return n;
  };
  EXPECT_EQ(curves(Outline(l, 'F')), 2);
  // Six points: the start point and six moves still make 14 values.
  EXPECT_EQ(curves(Outline(l, 'G')), 2);
  // Five: too few; the glyph keeps the line drawn before the flex.
  EXPECT_EQ(curves(Outline(l, 'H')), 0);
  ASSERT_EQ(Outline(l, 'H').size(), 1u);
  // The first segment ends at y 200, which is the line from before the flex, so the points
  // collected for the abandoned flex left nothing in front of it.
  EXPECT_EQ(Outline(l, 'H')[0].segments.front().y, 200);
  // Only H counts as damaged; G is accepted although it is one point short.
  EXPECT_EQ(l.renderer->GlyphsDamaged(), 1);
}

// An accented glyph from a square and an accent (code 0xC1 in WinAnsi, and
// a second code through the Differences), a negative side bearing, flex:
// every one as FreeType reads the same program.
TEST(Type1Program, SeacFlexAndSideBearingsAsFreeTypeReadsThem) {
  Program p;
  // The seac operands are the accent's side bearing, its offset in x and y, then the
  // StandardEncoding codes of base and accent. For Aacute the accent shifts by 30 - 50 + 120 = 100
  // and rises by 40, so its first point (50, 800) lands at (150, 840).
  p.glyphs = {
      {"A", GlyphA()},
      {"acute", GlyphAcute()},
      {"grave", GlyphGrave()},
      {"Aacute", CS({30, 500, kHsbw, 50, 120, 40, 65, 194, kSeac})},
      {"Agrave", CS({30, 500, kHsbw, 40, 90, -30, 65, 193, kSeac})},
      {"j", CS({-40, 300, kHsbw, 0, -150, kRMoveTo, 100, 0, kRLineTo, 0, 700, kRLineTo, -100, 0,
                kRLineTo, kClosePath, kEndChar})},
      {"F", FlexGlyph(7)},
      {"f", CS({20, 400, kHsbw, 0, 10, kRMoveTo, 100, kHLineTo, 1000, 10, kDiv, kVLineTo,
                kClosePath, kEndChar})},
  };
  const std::string bytes = p.Segmented();
  // Codes 1 and 2 give the accented glyphs a second code beside their WinAnsi ones, and both codes
  // are compared with the same FreeType glyph below.
  Loaded l = Load(bytes, "WinAnsiEncoding", {{1, "/Aacute"}, {2, "/Agrave"}, {3, "/F"}});
  ASSERT_NE(l.result, 0);
  EXPECT_EQ(l.renderer->GlyphsDamaged(), 0);
  const std::vector<oo::Glyph> want = FreeTypeOf(bytes, ".pfb");
  if (want.empty()) GTEST_SKIP() << "FreeType does not read the test program";
  const std::vector<std::pair<std::string, int>> codes = {
      {"A", 'A'},       {"acute", 0xB4}, {"grave", '`'}, {"Aacute", 0xC1}, {"Aacute", 1},
      {"Agrave", 0xC0}, {"Agrave", 2},   {"j", 'j'},     {"F", 3},         {"f", 'f'}};
  for (const auto& [name, code] : codes) {
    SCOPED_TRACE(name + " at " + std::to_string(code));
    const oo::Glyph* g = nullptr;
    // Looks the glyph up by name, since FreeType's list is not ordered by our codes. The pointer
    // stays null when the name is absent, which the assertion below reports.
    for (const auto& w : want) g = w.name == name ? &w : g;
    ASSERT_NE(g, nullptr);
    const auto got = Outline(l, code);
    EXPECT_EQ(got, g->subpaths) << "ours:\n"
                                << oo::Describe(got) << "FreeType:\n"
                                << oo::Describe(g->subpaths);
    EXPECT_EQ(l.renderer->GlyphOutline(code)->advanceX, g->advance);
  }
  // The negative side bearing stays: j starts left of the origin.
  EXPECT_EQ(Outline(l, 'j')[0].startX, -40);
  // The charstring of f divides 1000 by 10. The quotient is exactly 100, so its outline can match
  // FreeType to the unit while the division is still recorded.
  EXPECT_TRUE(l.renderer->CodeUsedDivision('f'));
  EXPECT_FALSE(l.renderer->CodeUsedDivision('A'));
}

// ---------------------------------------------------------------------------
// Hostile programs: each loads or fails as listed, never reading outside
// its tables, with the work bounded.

struct Hostile {
  const char* what;
  Program program;
  // True together with a damaged count above 0 means the font stays usable and only the bad glyph
  // is cut short.
  bool loads;
  int damaged;  // glyphs that keep a part only
};

// The sound A and acute stay in the program, so a defect in the added glyph can be told from a
// program that fails as a whole. B gets its code, 66, from StandardEncoding.
Program WithGlyph(const std::string& name, const std::string& cs) {
  Program p = Basic();
  p.glyphs.push_back({name, cs});
  return p;
}

std::vector<Hostile> HostileCases() {
  std::vector<Hostile> out;
  {
    // The subroutine appended next is number 4, the one B calls. It draws a line before calling
    // itself, so every round also adds to the contour.
    Program p = WithGlyph("B", CS({0, 500, kHsbw, 4, kCallSubr, kEndChar}));
    p.subrs.push_back(CS({10, 10, kRLineTo, 4, kCallSubr, kReturn}));  // calls itself
    out.push_back({"callsubr recursion", p, true, 1});
  }
  {
    // Each level calls the next forty times: 40^10 calls unless bounded.
    Program p = WithGlyph("B", CS({0, 500, kHsbw, 4, kCallSubr, kEndChar}));
    // Level 0 is subroutine 4 and calls 5, and so on up to level 9, which is 13 and calls 14. The
    // nesting is modest, so a depth limit alone does not contain this; the number of steps has to
    // be limited as well.
    for (int level = 0; level < 10; ++level) {
      std::string body;
      for (int i = 0; i < 40; ++i) body += CS({5 + level, kCallSubr});
      body += CS({kReturn});
      p.subrs.push_back(body);
    }
    // Number 14, the innermost one, where every complete chain of calls ends by drawing a line.
    p.subrs.push_back(CS({1, 1, kRLineTo, kReturn}));
    out.push_back({"subroutine fan-out", p, true, 1});
  }
  // The table holds subroutines 0 to 3 only, so 999 must be turned down before it is used as an
  // index.
  out.push_back({"subr number past /Subrs",
                 WithGlyph("B", CS({0, 500, kHsbw, 999, kCallSubr, kEndChar})), true, 1});
  out.push_back({"negative subr number",
                 WithGlyph("B", CS({0, 500, kHsbw, -1, kCallSubr, kEndChar})), true, 1});
  {
    // Twelve entries are declared but four written, so number 9 is within the declared size and
    // still has no charstring.
    Program p = WithGlyph("B", CS({0, 500, kHsbw, 9, kCallSubr, kEndChar}));
    p.subrCount = "12";  // entries 4..11 absent
    out.push_back({"absent subr entry", p, true, 1});
  }
  out.push_back({"callsubr without operand", WithGlyph("B", CS({kCallSubr, kEndChar})), true, 1});
  out.push_back({"rlineto with one operand",
                 WithGlyph("B", CS({0, 500, kHsbw, 10, kRLineTo, kEndChar})), true, 1});
  out.push_back(
      {"seac with two operands", WithGlyph("B", CS({0, 500, kHsbw, 65, 194, kSeac})), true, 1});
  // Seac codes index StandardEncoding, which has 256 entries; 700 lies beyond it, and the next
  // case tries the other side with -1.
  out.push_back({"seac codes outside 0..255",
                 WithGlyph("B", CS({0, 500, kHsbw, 0, 0, 0, 65, 700, kSeac})), true, 1});
  out.push_back({"seac negative code", WithGlyph("B", CS({0, 500, kHsbw, 0, 0, 0, -1, 194, kSeac})),
                 true, 1});
  out.push_back({"division by zero",
                 WithGlyph("B", CS({0, 500, kHsbw, 10, 0, kDiv, 0, kRMoveTo, kEndChar})), true, 1});
  // The quotient 2147483648 does not fit an int, and the plain machine division can stop the
  // process. It has to be handled ahead of the division, and the glyph is expected to count as
  // undamaged.
  out.push_back({"INT_MIN / -1",
                 WithGlyph("B", CS({0, 500, kHsbw, INT_MIN, -1, kDiv, 0, kRLineTo, kEndChar})),
                 true, 0});
  // Byte 255 promises four more bytes and only one follows, so the decoder must check the length
  // before it assembles the number.
  out.push_back(
      {"number cut at the end", WithGlyph("B", CS({0, 500, kHsbw}) + "\xff\x01"), true, 1});
  out.push_back({"escape at the end", WithGlyph("B", CS({0, 500, kHsbw}) + "\x0c"), true, 1});
  out.push_back({"flex point outside flex",
                 WithGlyph("B", CS({0, 500, kHsbw, 1, 1, 2, kCallSubr, kEndChar})), true, 1});
  out.push_back({"flex end without start",
                 WithGlyph("B", CS({0, 500, kHsbw, 0, 0, 0, kCallSubr, kEndChar})), true, 1});
  {
    // 200 operands without an operator to consume them, where the Type 1 format allows a stack of
    // 24.
    std::string many;
    for (int i = 0; i < 200; ++i) many += CS({1});
    out.push_back({"operand stack overflow", WithGlyph("B", many), true, 1});
  }
  {
    // A table allocated from the declared count would ask for over two thousand million entries.
    // The four real subroutines must still be read and the font must load undamaged.
    Program p = Basic();
    p.subrCount = "2147483647";
    out.push_back({"/Subrs count beyond the data", p, true, 0});
  }
  {
    // Every charstring claims more bytes than the program has. None can be read, so there is no
    // glyph left and the load fails.
    Program p = Basic();
    p.lengthOverride = "2000000000";
    out.push_back({"charstring length beyond the data", p, false, 0});
  }
  {
    Program p = Basic();
    p.charCount = "400";  // declared size larger than the entries
    out.push_back({"/CharStrings count above its entries", p, true, 0});
  }
  {
    // The outline itself is sound, but neither StandardEncoding nor the Differences passed by the
    // test names nocode.x, so no code leads to it.
    Program p = Basic();
    p.glyphs = {{"nocode.x", GlyphA()}};
    out.push_back({"no glyph any code carries", p, false, 0});
  }
  {
    Program p = Basic();
    p.glyphs.clear();
    out.push_back({"no charstrings", p, false, 0});
  }
  {
    // Reached through code 2, which the test maps to /Aacute. Its accent, code 193, is grave, and
    // grave is again a seac glyph. Here the whole program is refused, although A by itself could
    // be drawn.
    Program p = WithGlyph("Aacute", CS({0, 500, kHsbw, 0, 0, 0, 65, 193, kSeac}));
    p.glyphs.push_back({"grave", CS({0, 300, kHsbw, 0, 0, 0, 65, 194, kSeac})});  // nested
    out.push_back({"accent that is itself accented", p, false, 0});
  }
  {
    Program p = Basic();
    p.lenIV = 5000;  // every charstring shorter: nothing left of them
    out.push_back({"lenIV beyond the charstrings", p, true, 0});
  }
  return out;
}

TEST(Type1Program, HostileProgramsAreBoundedAndFailSoftly) {
  for (const Hostile& h : HostileCases()) {
    SCOPED_TRACE(h.what);
    // Created before the load so that the warnings given during it are caught, and anew for every
    // case so that one case cannot satisfy the next.
    WarningCollector warnings;
    Loaded l = Load(h.program.Plain(), "", {{2, "/Aacute"}});
    EXPECT_EQ(l.result != 0, h.loads);
    EXPECT_EQ(l.renderer->GlyphsDamaged(), h.damaged);
    // Work: a bounded number of steps per glyph built.
    EXPECT_LE(l.renderer->StepsTaken(), std::int64_t{Type1FontRenderer::kMaxGlyphSteps + 1} *
                                            (l.renderer->GlyphsBuilt() + 1));
    // Damage must be reported and not just survived: a refused program and a shortened glyph both
    // need the warning.
    if (!h.loads || h.damaged > 0) {
      EXPECT_TRUE(warnings.Has(WarningCode::kFontProgramDamaged));
    }
    if (h.loads && h.damaged == 0 && std::string(h.what) != "lenIV beyond the charstrings") {
      EXPECT_EQ(Outline(l, 'A'), Square());
    }
  }
}

TEST(Type1Program, CostlyGlyphsOnEveryCodeShareOneBudget) {
  // 256 codes, each a glyph that runs until its own budget ends.
  Program p = Basic();
  // The same chain as in the fan-out case: subroutines 4 to 13 call the next one forty times each,
  // and 14 draws a line.
  for (int level = 0; level < 10; ++level) {
    std::string body;
    for (int i = 0; i < 40; ++i) body += CS({5 + level, kCallSubr});
    body += CS({kReturn});
    p.subrs.push_back(body);
  }
  p.subrs.push_back(CS({1, 1, kRLineTo, kReturn}));
  std::vector<std::pair<int, std::string>> differences;
  for (int code = 0; code < 256; ++code) {
    const std::string name = "g" + std::to_string(code);
    p.glyphs.push_back({name, CS({0, 500, kHsbw, 4, kCallSubr, kEndChar})});
    // Every code from 0 to 255 is replaced, so A and acute are out of reach and all 256 glyphs on
    // codes are costly ones.
    differences.push_back({code, "/" + name});
  }
  Loaded l = Load(p.Plain(), "WinAnsiEncoding", differences);
  ASSERT_NE(l.result, 0);
  // Every glyph is cut short, including those that come up when the shared budget is already
  // spent; they must still have a contour, as the loop below follows it unchecked.
  EXPECT_EQ(l.renderer->GlyphsDamaged(), 256);
  // The allowance of 256 is one step for each code, for noticing that the budget has run out.
  EXPECT_LE(l.renderer->StepsTaken(), Type1FontRenderer::kMaxFontSteps + 256);
  int items = 0;
  for (int code = 0; code < 256; ++code) items += l.renderer->GlyphOutline(code)->ItemCount();
  // Bounds memory as well as time: at most three contour items for each step of the font's budget.
  EXPECT_LE(items, 3 * Type1FontRenderer::kMaxFontSteps);
}

// Programs with bytes changed at random (a fixed sequence): whatever they
// become, loading ends, inside the data, within the work bounds.
TEST(Type1Program, ScrambledProgramsLoadOrFailWithinBounds) {
  Program base = Basic();
  base.glyphs.push_back({"F", FlexGlyph(7)});
  base.glyphs.push_back({"Aacute", CS({30, 500, kHsbw, 50, 120, 40, 65, 194, kSeac})});
  // A fixed seed makes every run produce the same 300 programs, so a failing round can be
  // repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    // The multiplication wraps at 32 bits by design. The lowest bits of such a generator repeat
    // after a few calls, so they are shifted out before callers take a remainder.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  int loaded = 0;
  for (int round = 0; round < 300; ++round) {
    // A fresh copy, so changes do not pile up from round to round.
    Program p = base;
    // Change charstring bytes before encryption, or the program text.
    auto& target = round % 3 == 0 ? p.subrs[next() % p.subrs.size()]
                                  : p.glyphs[next() % p.glyphs.size()].second;
    // Up to three bytes change per round, and the same position may be hit twice. The check for an
    // empty target keeps the remainder below from dividing by zero.
    for (int k = 0; k < 3 && !target.empty(); ++k)
      target[next() % target.size()] = static_cast<char>(next());
    std::string bytes = round % 2 == 0 ? p.Plain() : p.Segmented();
    // Every fifth round also changes a byte of the finished program, which can hit a segment
    // header, the clear text or an encrypted byte. Rounds 0, 10, 20 do this to the plain form,
    // rounds 5, 15, 25 to the segmented one.
    if (round % 5 == 0) bytes[next() % bytes.size()] = static_cast<char>(next());
    Loaded l = Load(bytes, "WinAnsiEncoding", {{1, "/Aacute"}});
    loaded += l.result != 0;
    EXPECT_LE(l.renderer->StepsTaken(), Type1FontRenderer::kMaxFontSteps + 256);
  }
  // A loader that refused everything would stay within the bounds above, so more than a third of
  // the programs must still load.
  EXPECT_GT(loaded, 100);
}

TEST(Type1Program, TruncatedProgramsNeverReadPastTheirEnd) {
  const std::string full = Basic().Segmented();
  int loaded = 0;
  // Starts with an empty program and moves the cut by seven bytes at a time, through headers,
  // clear text and encrypted part alike.
  for (std::size_t n = 0; n < full.size(); n += 7) {
    Loaded l = Load(full.substr(0, n));
    loaded += l.result != 0;
  }
  // Only cuts after the last charstring keep the glyphs.
  EXPECT_GT(loaded, 0);
  const std::string plain = Basic().Plain();
  // The results are ignored here, since the point is that loading returns for every cut of the
  // unsegmented form too.
  for (std::size_t n = 0; n < plain.size(); n += 5) Load(plain.substr(0, n));
}

TEST(Type1Program, SecondCodeOfAnAccentedGlyphIsTheSame) {
  Program p = Basic();
  p.glyphs.push_back({"Aacute", CS({30, 500, kHsbw, 50, 120, 40, 65, 194, kSeac})});
  Loaded l = Load(p.Plain(), "WinAnsiEncoding", {{1, "/Aacute"}, {2, "/Aacute"}});
  ASSERT_NE(l.result, 0);
  const auto first = Outline(l, 0xC1);
  // Two subpaths, the base square and the accent, so the comparisons below cannot succeed on empty
  // outlines.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(Outline(l, 1), first);
  EXPECT_EQ(Outline(l, 2), first);
  // The base comes first and unmoved, because Aacute has the same side bearing of 30 as A.
  EXPECT_EQ(first[0], Square()[0]);
}

TEST(Type1Program, InterpretCharStringAnswersSeacWithoutTouchingTheCharstring) {
  // The font only supplies a working renderer; the charstrings interpreted below are handed in
  // directly, without encryption or prefix.
  Loaded l = Load(Basic().Plain());
  const std::string bytes = CS({0, 500, kHsbw, 0, 0, 0, 65, 194, kSeac});
  const String cs = S(bytes);
  Contour c;
  int position = 0;
  // The interpreter stops at seac and reports it through the return value and position -1, leaving
  // the composition to its caller. No accent is drawn by this call.
  EXPECT_EQ(l.renderer->InterpretCharString(cs, position, c, 0, 0),
            Type1FontRenderer::kStoppedAtSeac);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(cs, S(bytes));
  // The first call left -1 here, so the position has to be set back before another charstring is
  // interpreted.
  position = 0;
  // Ends after two lines, with neither closepath nor endchar.
  const String square = S(CS({0, 500, kHsbw, 0, 0, kRMoveTo, 10, kHLineTo, 10, kVLineTo}));
  Contour d;
  EXPECT_EQ(l.renderer->InterpretCharString(square, position, d, 0, 0),
            Type1FontRenderer::kFinished);
  EXPECT_TRUE(d.EndsWithClose());  // the end of the charstring closes the subpath
}

// ---------------------------------------------------------------------------
// The engine factory on PDF fonts.

using Objects = std::vector<std::pair<int, std::string>>;

struct Opened {
  explicit Opened(const Objects& objects)
      : stream(pdftest::BuildPdf(objects, "")), file(&stream, 0), document(&file) {}
  Ref<PdfObject> Load(int n) { return Ref<PdfObject>(file.LoadObject(n)); }
  // The order of these members matters: the file is built on the stream and the document on the
  // file, and they are destroyed in reverse, so neither outlives what it points to.
  pdftest::MemoryStream stream;
  PdfFile file;
  PdfDocument document;
};

struct FactoryCase {
  const char* what;
  const char* useEmbedded;  // null: missing
  const char* useOwn;
  bool integerSettings;  // 1 and 0 instead of the words
  // Uses a program without charstrings, whose load is refused, to see what the factory does next.
  bool brokenProgram;
  const char* expect;  // the description; "" for none, "substitute" for any substitute's
};

// Everything a parser delivers, with decryption started after "eexec" as
// the keyword scanner does, and where it stood after each byte.
std::string ParserTrace(Type1FontParser& parser) {
  std::string out;
  const std::string eexec = "eexec";
  std::size_t matched = 0;
  for (int c; (c = parser.GetChar()) >= 0;) {
    // Records the value together with what remains, so two parsers that deliver the same bytes
    // from different positions still give different traces.
    out += std::to_string(c) + "@" + std::to_string(parser.Remaining()) + " ";
    // A mismatch on the letter e counts as the first letter of a new attempt, anything else starts
    // from nothing.
    matched = c == eexec[matched] ? matched + 1 : (c == eexec[0] ? 1 : 0);
    if (matched == eexec.size()) {
      parser.StartDecryption();
      // Asked only after StartDecryption, as the form of the encrypted bytes is settled there.
      out += parser.HexEncrypted() ? "[hex] " : "[bin] ";
      matched = 0;
    }
  }
  return out;
}

// A program handed over already decoded reads as the same program from a
// stream: every form cut at every offset (segment headers, the eexec line
// end and the hexadecimal digits split anywhere), byte for byte, and loaded
// into the same glyphs.
TEST(Type1Program, DecodedBytesReadAsTheStream) {
  Program hex = Basic();
  hex.hex = true;
  Program cr = Basic();
  cr.eexecEnd = "\r";
  const std::vector<std::pair<const char*, std::string>> forms = {
      {"plain", Basic().Plain()},
      {"segmented", Basic().Segmented()},
      {"hexadecimal, segmented", hex.Segmented()},
      {"CR at the segment's end", cr.Segmented()},
  };
  for (const auto& [what, full] : forms) {
    SCOPED_TRACE(what);
    // Includes length 0 and the full length. Cuts inside a segment header or between two
    // hexadecimal digits are where a stream and a byte array could most easily disagree.
    for (std::size_t n = 0; n <= full.size(); ++n) {
      const std::string bytes = full.substr(0, n);
      MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
      Type1FontParser fromStream(&in);
      Type1FontParser fromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
      ASSERT_EQ(ParserTrace(fromBytes), ParserTrace(fromStream)) << "cut at " << n;
    }
    Loaded viaStream = Load(full);
    Ref<Type1FontRequest> request(new Type1FontRequest);
    // The same name as in Load and likewise no encoding, so the two renderers differ only in where
    // their bytes come from.
    request->name = S("test");
    Type1FontRenderer viaBytes(*request, nullptr);
    EXPECT_EQ(viaBytes.LoadFontProgramBytes(std::vector<std::uint8_t>(full.begin(), full.end())),
              viaStream.result);
    // Equal step and glyph counts show that both loads interpreted the same amount of work, beyond
    // ending with the same A.
    EXPECT_EQ(viaBytes.StepsTaken(), viaStream.renderer->StepsTaken());
    EXPECT_EQ(viaBytes.GlyphsBuilt(), viaStream.renderer->GlyphsBuilt());
    Contour* a = viaBytes.GlyphOutline('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(oo::FromContour(*a), Outline(viaStream, 'A'));
  }
}

// The private part read in blocks: whatever the block size, wherever the
// blocks meet segment headers, and with a byte pushed back before a block,
// the same bytes as one GetChar at a time, and the parser ends at the same
// place.
TEST(Type1Program, BlockReadsDeliverWhatGetCharDoes) {
  Program hex = Basic();
  hex.hex = true;
  // With lenIV 0 a charstring has no prefix bytes, so its first byte already matters.
  Program lenIV0 = Basic();
  lenIV0.lenIV = 0;
  const std::vector<std::pair<const char*, std::string>> forms = {
      {"plain", Basic().Plain()},
      {"segmented", Basic().Segmented()},
      {"segmented, lenIV 0", lenIV0.Segmented()},
      {"hexadecimal, segmented", hex.Segmented()},
  };
  // Reads to the end: by GetChar up to "eexec", then in blocks of the size
  // (0: by GetChar); with pushBack a byte is taken and put back before every
  // block.
  auto read = [](const std::string& bytes, std::size_t block, bool pushBack) {
    MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    Type1FontParser parser(&in);
    std::string out;
    const std::string eexec = "eexec";
    std::size_t matched = 0;
    // The match is tested before GetChar is called, so no byte behind eexec is consumed before
    // decryption starts.
    for (int c; matched < eexec.size() && (c = parser.GetChar()) >= 0;) {
      out.push_back(static_cast<char>(c));
      matched = c == eexec[matched] ? matched + 1 : (c == eexec[0] ? 1 : 0);
    }
    parser.StartDecryption();
    // Block size 0 is the reference run, to which the block runs are compared.
    if (block == 0) {
      for (int c; (c = parser.GetChar()) >= 0;) out.push_back(static_cast<char>(c));
    } else {
      std::vector<std::uint8_t> buffer(block);
      for (;;) {
        if (pushBack) {
          const int c = parser.GetChar();
          if (c < 0) break;
          // The byte goes back without being recorded; the block read next must deliver it first,
          // or the output would lack one byte per block.
          parser.UngetChar(c);
        }
        const std::size_t got = parser.ReadBytes(buffer.data(), block);
        out.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
        // Fewer bytes than asked for means the end of the data. When the data ends exactly with a
        // block, one more call returning 0 finishes the loop.
        if (got < block) break;
      }
    }
    // Appending the final position and end state makes a parser that read too far fail, even if
    // the bytes agree.
    return out + "|" + std::to_string(parser.Remaining()) + "|" + std::to_string(parser.AtEnd());
  };
  for (const auto& [what, bytes] : forms) {
    SCOPED_TRACE(what);
    const std::string expected = read(bytes, 0, false);
    // From single bytes, through small odd sizes that drift across segment borders, to a block
    // larger than these whole programs.
    for (std::size_t block : {1u, 2u, 3u, 7u, 64u, 4096u}) {
      EXPECT_EQ(read(bytes, block, false), expected) << "blocks of " << block;
      EXPECT_EQ(read(bytes, block, true), expected) << "blocks of " << block << ", pushed back";
    }
  }
}

// Skipping to the next "e" or "/" (how the keyword scanner passes over
// text) stops at the same bytes, with the parser at the same place, as
// reading every byte: in clear text and decrypted, across segment headers,
// and with a byte pushed back first now and then.
TEST(Type1Program, SkipToNextOfStopsWhereGetCharDoes) {
  Program hex = Basic();
  hex.hex = true;
  const std::vector<std::pair<const char*, std::string>> forms = {
      {"plain", Basic().Plain()},
      {"segmented", Basic().Segmented()},
      {"hexadecimal, segmented", hex.Segmented()},
  };
  // decrypt: "eexec" starts decryption as in the scanner; skip: NextOf
  // rather than GetChar and a filter.
  auto read = [](const std::string& bytes, bool decrypt, bool skip, bool pushBack) {
    MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    Type1FontParser parser(&in);
    std::string out;
    // Without this step the encrypted part is read as it stands, so the skipping is tested on
    // undecoded bytes as well.
    if (decrypt) {
      const std::string eexec = "eexec";
      std::size_t matched = 0;
      for (int c; matched < eexec.size() && (c = parser.GetChar()) >= 0;)
        matched = c == eexec[matched] ? matched + 1 : (c == eexec[0] ? 1 : 0);
      parser.StartDecryption();
    }
    for (int round = 0;; ++round) {
      // Only every third round, so that skips starting with a pushed-back byte alternate with
      // skips that start directly in the data.
      if (pushBack && round % 3 == 0) {
        const int c = parser.GetChar();
        if (c >= 0) parser.UngetChar(c);
      }
      int c;
      if (skip) {
        // Must consider a pushed-back byte before the data: if that byte is itself an e or a
        // slash, the search ends there.
        c = parser.NextOf('e', '/');
      } else {
        do c = parser.GetChar();
        while (c >= 0 && c != 'e' && c != '/');
      }
      if (c < 0) break;
      // The remaining count would betray a skip that found the right byte but consumed more than
      // it should have.
      out += std::to_string(c) + "@" + std::to_string(parser.Remaining()) + " ";
    }
    return out + "|" + std::to_string(parser.AtEnd());
  };
  for (const auto& [what, bytes] : forms) {
    SCOPED_TRACE(what);
    for (bool decrypt : {false, true}) {
      const std::string expected = read(bytes, decrypt, false, false);
      // Makes sure the reference run found several stops, as two empty results would also be
      // equal.
      EXPECT_GT(expected.size(), 20u);
      EXPECT_EQ(read(bytes, decrypt, true, false), expected) << "decrypt " << decrypt;
      EXPECT_EQ(read(bytes, decrypt, true, true), expected) << "decrypt " << decrypt << ", pushed";
    }
  }
}

// The digest of a Type 1 stream keeps its decoded bytes for the first
// request only; that request's load takes them, later ones read the stream,
// and both give the same font.
TEST(Type1Engine, FirstLoadTakesTheBytesTheDigestDecoded) {
  const std::string program = Basic().Segmented();
  Opened d({{1, "<< /Type /Font /Subtype /Type1 /BaseFont /FTest /FontDescriptor 2 0 R >>"},
            {2, "<< /Type /FontDescriptor /FontName /FTest /Flags 32 /FontFile 3 0 R >>"},
            {3, "<< /Length " + std::to_string(program.size()) + " >>\nstream\n" + program +
                    "\nendstream"}});
  Ref<PdfObject> o = d.Load(1);
  ASSERT_TRUE(o && o->Kind() == kPdfKindFontDict);
  const FontDescription description(FontDescriptionKind::kPdfFontDict,
                                    static_cast<PdfFontDict*>(o.get()));
  std::vector<std::vector<oo::Subpath>> outlines;
  FontProgramDigest first;
  // Two requests from the same font dictionary: round 0 finds the decoded bytes kept by the
  // digest, round 1 has to read the stream.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    String key;
    Ref<FontRequest> made(MakeType1RequestFromPdf(description, key));
    ASSERT_TRUE(made);
    auto* request = static_cast<Type1FontRequest*>(made.get());
    ASSERT_NE(request->embeddedStream, nullptr);
    EXPECT_EQ(request->decodedProgram.empty(), round > 0);
    if (round == 0) {
      // The kept bytes are the whole program, segment headers included, exactly as embedded.
      EXPECT_EQ(std::string(request->decodedProgram.begin(), request->decodedProgram.end()),
                program);
      first = request->program;
    }
    // The digest is the same whether the bytes were kept or not.
    const FontProgramDigest plain = FontProgramDigest::Of(request->embeddedStream);
    EXPECT_TRUE(request->program == plain);
    EXPECT_EQ(plain.length, program.size());
    EXPECT_TRUE(request->program == first);
    std::unique_ptr<FontRenderer> renderer(CreateType1Renderer(request, nullptr));
    ASSERT_NE(renderer, nullptr);
    // Empty in both rounds, but in round 0 only because creating the renderer took the bytes out
    // of the request.
    EXPECT_TRUE(request->decodedProgram.empty());
    // A substitute would not show what the embedded bytes gave, so the renderer must be the Type 1
    // one, and its outline is compared with the known square below.
    auto* type1 = dynamic_cast<Type1FontRenderer*>(renderer.get());
    ASSERT_NE(type1, nullptr);
    Contour* a = type1->GlyphOutline('A');
    ASSERT_NE(a, nullptr);
    outlines.push_back(oo::FromContour(*a));
  }
  EXPECT_EQ(outlines[0], outlines[1]);
  EXPECT_EQ(outlines[0], Square());
}

TEST(Type1Engine, FactoryChoosesByTheSettings) {
#ifdef LUMENO_FONTS_DIR
  LoadType1FontDatabase(S(std::string(LUMENO_FONTS_DIR) + "/"));
#endif
  Program hex = Basic();
  hex.hex = true;
  // Without charstrings the load fails, which makes this the unusable program of the last two
  // cases.
  Program empty = Basic();
  empty.hex = true;
  empty.glyphs.clear();
  // A missing embedded setting counts as on, words must be lower case, and integers work as well.
  // The embedded program wins when both settings are on; substitutes come in when it is off or
  // unusable. The description gives the PDF's font name FTest in lower case.
  const std::vector<FactoryCase> cases = {
      {"embedded, settings missing", nullptr, nullptr, false, false, "T1: ftest"},
      {"embedded on", "true", "false", false, false, "T1: ftest"},
      {"embedded on as integer", "1", "0", true, false, "T1: ftest"},
      {"embedded on, substitutes on", "true", "true", false, false, "T1: ftest"},
      {"both off", "false", "false", false, false, ""},
      {"both off as integers", "0", "0", true, false, ""},
      {"not the word true", "TRUE", "false", false, false, ""},
      {"only substitutes", "false", "true", false, false, "substitute"},
      {"unusable program, no substitutes", "true", "false", false, true, ""},
      {"unusable program, substitutes on", nullptr, "true", false, true, "substitute"},
  };
  for (const FactoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    SettingOverride embedded(SectionFontSystem, KeyUseEmbeddedT1);
    SettingOverride own(SectionFontSystem, KeyUseOwnT1);
    auto set = [&c](const String& key, const char* value) {
      // Leaves the key unwritten, which is how a case asks for a missing setting.
      if (value == nullptr) return;
      if (c.integerSettings) {
        GlobalSettings.SetInteger(SectionFontSystem, key, std::atoi(value));
      } else {
        GlobalSettings.SetText(SectionFontSystem, key, S(value));
      }
    };
    set(KeyUseEmbeddedT1, c.useEmbedded);
    set(KeyUseOwnT1, c.useOwn);
    const std::string program = (c.brokenProgram ? empty : hex).Plain();
    Opened d({{1, "<< /Type /Font /Subtype /Type1 /BaseFont /FTest /FontDescriptor 2 0 R >>"},
              {2, "<< /Type /FontDescriptor /FontName /FTest /Flags 32 /FontFile 3 0 R >>"},
              {3, "<< /Length " + std::to_string(program.size()) + " >>\nstream\n" + program +
                      "\nendstream"}});
    Ref<PdfObject> o = d.Load(1);
    ASSERT_TRUE(o && o->Kind() == kPdfKindFontDict);
    String key;
    Ref<FontRequest> request(MakeType1RequestFromPdf(
        FontDescription(FontDescriptionKind::kPdfFontDict, static_cast<PdfFontDict*>(o.get())),
        key));
    ASSERT_TRUE(request);
    const std::uint32_t countBefore = request->RefCount();
    // Begins after the request is made, so only warnings from the factory and the loads it starts
    // are collected.
    WarningCollector warnings;
    std::unique_ptr<FontRenderer> renderer(CreateType1Renderer(request.get(), nullptr));
    EXPECT_EQ(request->RefCount(), countBefore);  // held only while the factory works
    std::string expect = c.expect;
    if (expect == "substitute") {
      // What the database serves depends on which fonts directory it read
      // first in this process: the substitute branch itself is the measure.
      std::unique_ptr<FontRenderer> direct(
          CreateType1SubstituteRenderer(static_cast<Type1FontRequest*>(request.get()), nullptr));
      // With no substitute to be had, the factory must come back empty-handed as well, so the case
      // turns into one that expects null.
      if (direct == nullptr) expect.clear();
    }
    if (expect.empty()) {
      EXPECT_EQ(renderer, nullptr);
    } else {
      ASSERT_NE(renderer, nullptr);
      EXPECT_NE(renderer->IsValid(), 0);
      String description;
      renderer->GetDescription(description);
      if (expect == "substitute") {
        // The description must start with the Type 1 prefix but carry another name, which proves
        // the broken or disabled embedded program was not used.
        EXPECT_NE(description, S("T1: ftest"));
        EXPECT_EQ(description.Find(u"T1: "), 0);
      } else {
        EXPECT_EQ(description, S(expect));
      }
    }
    // The damage is reported even where a substitute then hides it from the caller.
    if (c.brokenProgram) {
      EXPECT_TRUE(warnings.Has(WarningCode::kFontProgramDamaged));
    }
  }
  // Not a Type 1 request.
  EXPECT_EQ(CreateType1Renderer(nullptr, nullptr), nullptr);
}

}  // namespace
