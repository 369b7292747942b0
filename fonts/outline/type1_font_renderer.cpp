/*
 * Turns a Type 1 program into glyph outlines in the cache, one for each character code whose name
 * has a charstring. Load runs Scan, which looks for a few keywords and hands the stream to the
 * matching reader; ReadCharStrings gathers the decrypted charstrings, and BuildGlyphs has them
 * interpreted into Contours at once. What a glyph depends on (matrix, lenIV, Subrs, encoding)
 * therefore has to be read before /CharStrings is met. Interpretation shares the operand stack,
 * flex state and step budgets through members, and BuildGlyph resets them in a fixed order. A
 * broken charstring costs one glyph, a broken accent component the whole font.
 */
#include "fonts/outline/type1_font_renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string_view>

#include "device/contour.h"
#include "fonts/encoding/font_encoding.h"
#include "fonts/font_names.h"
#include "fonts/font_request.h"
#include "fonts/glyph_name_table.h"
#include "fonts/outline/glyph_cache.h"
#include "fonts/outline/type1_font_parser.h"
#include "foundation/warnings.h"

namespace {

// Charstrings are encrypted a second time inside the eexec part, with the same arithmetic but this
// starting key.
constexpr std::uint16_t kCharStringKey = 4330;
constexpr int kMaxNameLength = 255;
constexpr int kMaxNumberToken = 63;
constexpr int kEscape = 12;
// One-byte operators lie below 32, so escaped ones moved up by 32 cannot collide with them: the
// bytes 12 12 become 44, which is kDiv.
constexpr int kEscapedBase = 32;

// Operators, escaped ones as 32 + their second byte.
enum Op : int {
  kHStem = 1,
  kVStem = 3,
  kVMoveTo = 4,
  kRLineTo = 5,
  kHLineTo = 6,
  kVLineTo = 7,
  kRRCurveTo = 8,
  kClosePath = 9,
  kCallSubr = 10,
  kReturn = 11,
  kHsbw = 13,
  kEndChar = 14,
  kRMoveTo = 21,
  kHMoveTo = 22,
  kVHCurveTo = 30,
  kHVCurveTo = 31,
  kSeac = kEscapedBase + 6,
  kSbw = kEscapedBase + 7,
  kDiv = kEscapedBase + 12,
  kCallOtherSubr = kEscapedBase + 16,
  kPop = kEscapedBase + 17,
  kSetCurrentPoint = kEscapedBase + 33,
};

enum OtherSubr : int { kFlexEnd = 0, kFlexStart = 1, kFlexPoint = 2 };

// Sums and quotients of two 32-bit values are formed in 64 bits and brought back through here, so
// extreme operands saturate instead of overflowing.
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0;
}
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

std::uint16_t NextKey(int cipher, std::uint16_t key) {
  return static_cast<std::uint16_t>((cipher + key) * 52845u + 22719u);
}

// The next byte that is no white space, consumed; -1 at the end.
int SkipSpaces(Type1FontParser& in) {
  int c;
  do c = in.GetChar();
  while (c >= 0 && IsSpace(c));
  return c;
}

// After spaces: a first character (a sign or a digit) and the digits after
// it; the byte that ends the digits is consumed. False at the end of the data.
bool ReadInteger(Type1FontParser& in, std::int32_t& value) {
  int c = SkipSpaces(in);
  if (c < 0) return false;
  const bool negative = c == '-';
  // A first character that is no digit counts as 0, which lets "+5" come out as 5. Saturating at
  // INT_MAX after every digit keeps the product far inside 64 bits however long the number is.
  std::int64_t v = IsDigit(c) ? c - '0' : 0;
  while ((c = in.GetChar()) >= 0 && IsDigit(c))
    v = std::min<std::int64_t>(v * 10 + (c - '0'), INT_MAX);
  value = static_cast<std::int32_t>(negative ? -v : v);
  return true;
}

// Skips through the next occurrence of the character; false at the end.
bool SkipPast(Type1FontParser& in, int wanted) {
  int c;
  do c = in.GetChar();
  while (c >= 0 && c != wanted);
  return c >= 0;
}

// Consumes exactly one white-space byte. The binary data of a charstring starts right behind it,
// and its first byte may itself look like a space.
bool SkipPastSpace(Type1FontParser& in) {
  int c;
  do c = in.GetChar();
  while (c >= 0 && !IsSpace(c));
  return c >= 0;
}

enum class WordSearch { kFound, kEnd, kStopped };

// Skips through the next occurrence of the word. With stopAtSlash a "/" met
// first stops the search and stays unread: between the entries of an array
// there is none, so a "/" means the entries have ended.
WordSearch SkipPastWord(Type1FontParser& in, const char* word, bool stopAtSlash) {
  int matched = 0;
  for (;;) {
    const int c = in.GetChar();
    if (c < 0) return WordSearch::kEnd;
    if (stopAtSlash && c == '/') {
      // Scan needs this "/" to recognise the keyword that follows the array.
      in.UngetChar(c);
      return WordSearch::kStopped;
    }
    // After a mismatch the byte may still begin the word: in "ddup" the second d sets the count
    // back to 1, and "up" completes the match. This short restart is enough for words whose first
    // letter does not recur, such as "dup" and "put".
    matched = c == word[matched] ? matched + 1 : (c == word[0] ? 1 : 0);
    if (word[matched] == 0) return WordSearch::kFound;
  }
}

// A decimal real from the start of the text, whatever follows it.
double ParseReal(const char* s) {
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  double v = 0;
  while (IsDigit(*s)) v = v * 10 + (*s++ - '0');
  if (*s == '.') {
    double scale = 0.1;
    for (++s; IsDigit(*s); ++s, scale *= 0.1) v += (*s - '0') * scale;
  }
  if (*s == 'e' || *s == 'E') {
    ++s;
    bool negExp = false;
    if (*s == '+' || *s == '-') negExp = *s++ == '-';
    // The cap bounds the scaling loop below; 400 powers of ten already exceed the range of a
    // double in either direction.
    int e = 0;
    while (IsDigit(*s)) e = std::min(e * 10 + (*s++ - '0'), 400);
    for (int i = 0; i < e; ++i) v = negExp ? v / 10 : v * 10;
  }
  return negative ? -v : v;
}

String NameString(const std::string& bytes) {
  String out;
  for (unsigned char c : bytes) out.AppendChar(c);
  return out;
}

// The way back from NameString, needed because the charstrings are keyed by bytes while the
// encoding tables hold String names.
std::string NameBytes(const String& name) {
  std::string out;
  for (int i = 0; i < name.CharCount(); ++i) out.push_back(static_cast<char>(name[i] & 0xFF));
  return out;
}

}  // namespace

Type1FontRenderer::Type1FontRenderer(const Type1FontRequest& request, GDC* device)
    : OutlineFontRenderer(request, device) {
  // The differences are filled in before their address goes to an encoding. If the requested name
  // is no built-in encoding, none is set here, and the program's own /Encoding gets its turn in
  // ReadEncoding.
  if (request.differences != nullptr) differences_.Assign(*request.differences);
  if (FindBuiltInEncoding(request.encodingName) != nullptr) {
    SetEncoding(new FontEncoding(request.encodingName, &differences_));
  }
}

Type1FontRenderer::~Type1FontRenderer() { delete scratchEncoding_; }

int Type1FontRenderer::LoadFontProgram(InputStream* in) {
  if (in == nullptr || cache_ == nullptr) return 0;
  Type1FontParser parser(in);
  return Load(parser);
}

int Type1FontRenderer::LoadFontProgramBytes(std::vector<std::uint8_t> program) {
  if (cache_ == nullptr) return 0;
  Type1FontParser parser(std::move(program));
  return Load(parser);
}

// Returns -1 for success and 0 for a program that cannot be used. Damaged glyphs alone do not
// reject it, but a failed scan or no glyph at all does.
int Type1FontRenderer::Load(Type1FontParser& parser) {
  if (parser.Truncated()) {
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "Type 1 program larger than the reader takes; the rest is ignored");
  }
  stepsTaken_ = 0;
  // One allowance for all glyphs of the program together; BuildGlyph charges each glyph's steps
  // against it.
  fontStepsLeft_ = kMaxFontSteps;
  glyphsBuilt_ = 0;
  glyphsDamaged_ = 0;
  const bool parsed = Scan(parser);
  // The outlines are finished by now, so the subroutines are dropped, and shrink_to_fit asks for
  // their memory back as well.
  subrs_.clear();
  subrs_.shrink_to_fit();
  subrPresent_.clear();
  delete scratchEncoding_;
  scratchEncoding_ = nullptr;
  if (glyphsDamaged_ > 0) {
    warnings::Reportf(WarningCode::kFontProgramDamaged,
                      "Type 1 program: %d glyphs with broken charstrings keep what they drew",
                      glyphsDamaged_);
  }
  if (!parsed || glyphsBuilt_ == 0) {
    warnings::Report(WarningCode::kFontProgramDamaged,
                     parsed ? "Type 1 program without a glyph for any code; not used"
                            : "Type 1 program unreadable; not used");
    return 0;
  }
  SetLoaded(true);
  return -1;
}

bool Type1FontRenderer::Scan(Type1FontParser& in) {
  // The position of a key in this table is its case number in the switch below, so the two must
  // change together.
  static constexpr const char* kKeys[] = {"eexec",  "/FontMatrix",  "/lenIV",
                                          "/Subrs", "/CharStrings", "/Encoding"};
  constexpr int kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
  int match[kKeyCount] = {};
  bool partial = false;  // some key partly matched
  // Every key starts with "e" or "/": outside a partial match any other byte
  // leaves every count at 0, so the parser skips to the next of the two.
  for (int c; (c = partial ? in.GetChar() : in.NextOf('e', '/')) >= 0;) {
    int hit = -1;
    partial = false;
    // All keys are matched side by side: "/" advances the five that start with it, and a following
    // "S" leaves /Subrs alone in the race.
    for (int k = 0; k < kKeyCount; ++k) {
      if (c == kKeys[k][match[k]]) {
        if (kKeys[k][++match[k]] == 0) hit = k;
        partial = true;
      } else {
        match[k] = 0;
      }
    }
    if (hit < 0) continue;
    // The reader called below consumes bytes this loop does not see, so no partial match may
    // survive it.
    std::fill(match, match + kKeyCount, 0);
    partial = false;
    bool ok = true;
    switch (hit) {
      case 0:
        in.StartDecryption();
        break;
      case 1:
        ok = ReadFontMatrix(in);
        break;
      case 2:
        ok = ReadLenIV(in);
        break;
      case 3:
        ok = ReadSubrs(in);
        break;
      case 4:
        ok = ReadCharStrings(in);
        break;
      default:
        ok = ReadEncoding(in);
        break;
    }
    // A reader's false means the program cannot be followed further; running out of data between
    // keywords is the normal end.
    if (!ok) return false;
  }
  return true;
}

bool Type1FontRenderer::ReadFontMatrix(Type1FontParser& in) {
  if (!SkipPast(in, '[')) return false;
  // Entries that the program does not supply stay 0.
  double m[6] = {};
  for (double& value : m) {
    char token[kMaxNumberToken + 1];
    int n = 0;
    int c = SkipSpaces(in);
    // Tokens end at white space, so the last may arrive as "0]"; ParseReal stops at the bracket.
    // Characters beyond the buffer are consumed but dropped.
    while (c >= 0 && !IsSpace(c)) {
      if (n < kMaxNumberToken) token[n++] = static_cast<char>(c);
      c = in.GetChar();
    }
    token[n] = 0;
    // The matrix is kept per thousand units, so the usual 0.001 becomes 1.
    value = ParseReal(token) * 1000.0;
    const double whole = static_cast<double>(static_cast<long long>(value));
    // Decimals summed from tenths can land slightly off, as with 1.0000000000000002 for 0.001 *
    // 1000. Truncation then gives 1, and the tiny difference lets the whole number replace it.
    if (value > -1e9 && value < 1e9 && std::abs(value - whole) < 1e-9) value = whole;
    if (c < 0) break;
  }
  fontMatrix_.a = m[0];
  fontMatrix_.b = m[1];
  fontMatrix_.c = m[2];
  fontMatrix_.d = m[3];
  fontMatrix_.e = m[4];
  fontMatrix_.f = m[5];
  // The outlines get the linear part without the offset in m[4] and m[5].
  for (int i = 0; i < 4; ++i) outlineMatrix_[i] = m[i];
  return true;
}

bool Type1FontRenderer::ReadLenIV(Type1FontParser& in) {
  std::int32_t value;
  // Without a number the former value stays. Decrypt uses lenIV_ while entries are being read, so
  // it affects just those that come later.
  if (ReadInteger(in, value)) lenIV_ = value;
  return true;
}

bool Type1FontRenderer::ReadEncoding(Type1FontParser& in) {
  // An encoding already set, for instance by the constructor, takes precedence over the program's
  // own.
  if (Encoding() != nullptr) return true;
  const int first = SkipSpaces(in);
  if (first < 0) return true;
  // No array size means a name such as StandardEncoding, and the standard encoding is used.
  if (!IsDigit(first)) {
    in.UngetChar(first);
    SetEncoding(new FontEncoding(kEncodingStandard, &differences_));
    return true;
  }
  // Put back so that ReadInteger sees the whole number, "256" and not "56".
  in.UngetChar(first);
  std::int32_t size;
  if (!ReadInteger(in, size)) return false;
  delete scratchEncoding_;
  scratchEncoding_ = new GlyphNameTable();
  if (scratchEncoding_ == nullptr) return false;
  // Passes over whatever prepares the array, such as the loop that fills it with /.notdef, up to
  // the first entry.
  if (SkipPastWord(in, "dup", false) != WordSearch::kFound) return false;
  // An upper limit in 64 bits, so that adding 1 to INT_MAX cannot overflow; the loop usually
  // leaves at the break below.
  const std::int64_t entries = std::max<std::int64_t>(size, 0) + 1;
  for (std::int64_t i = 0; i < entries; ++i) {
    std::int32_t code;
    if (!ReadInteger(in, code)) return false;
    if (!SkipPast(in, '/')) return false;
    // Names keep their slash here and in ReadCharStrings, which is what makes them comparable in
    // BuildGlyphs.
    std::string name("/");
    int c;
    while ((c = in.GetChar()) >= 0 && !IsSpace(c)) {
      if (static_cast<int>(name.size()) < kMaxNameLength) name.push_back(static_cast<char>(c));
    }
    if (c < 0) return false;
    // An entry with a code outside the table is read to its end but not stored.
    if (code >= 0 && code < GlyphNameTable::kSlots) {
      const String glyph = NameString(name);
      delete scratchEncoding_->Set(&glyph, code);
    }
    if (SkipPastWord(in, "put", false) != WordSearch::kFound) return false;
    do c = in.GetChar();
    while (c >= 0 && c != '\n' && c != '\r' && c != ' ');
    if (c < 0) return false;
    c = in.GetChar();
    // After "dup 65 /A put" a "d" is taken as the start of the next "dup", whose remaining letters
    // are skipped below. Another byte ends the array and goes back to the stream.
    if (c != 'd') {
      if (c >= 0) in.UngetChar(c);
      break;
    }
    if (!SkipPastSpace(in)) return false;
  }
  SetEncoding(new FontEncoding(*scratchEncoding_, &differences_));
  delete scratchEncoding_;
  scratchEncoding_ = nullptr;
  return true;
}

// Succeeds just when the full length was read. With length 1000 and 200 bytes remaining, 200 are
// read and the result is false; a length of 0 or less gives an empty string and true.
bool Type1FontRenderer::ReadCharStringBytes(Type1FontParser& in, std::int32_t length, Bytes& out) {
  out.clear();
  if (length <= 0) return true;
  // Every byte delivered takes at least one of the data: a length beyond what
  // remains cannot be met, and nothing is reserved for it.
  const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(length), in.Remaining());
  out.resize(n);
  const std::size_t got = in.ReadBytes(reinterpret_cast<std::uint8_t*>(out.data()), n);
  return got == n && n == static_cast<std::uint32_t>(length);
}

void Type1FontRenderer::Decrypt(Bytes& cs) const {
  if (lenIV_ < 0) return;  // -1: stored unencrypted
  std::uint16_t key = kCharStringKey;
  for (char& byte : cs) {
    const int cipher = static_cast<unsigned char>(byte);
    byte = static_cast<char>(cipher ^ (key >> 8));
    key = NextKey(cipher, key);
  }
  // The first lenIV_ bytes are random padding. They go after decryption, not before, because they
  // take part in the key: with lenIV_ 4, 20 bytes leave 16. A string shorter than that becomes
  // empty.
  cs.erase(0, std::min<std::size_t>(static_cast<std::size_t>(lenIV_), cs.size()));
}

bool Type1FontRenderer::ReadSubrs(Type1FontParser& in) {
  std::int32_t count;
  if (!ReadInteger(in, count)) return false;
  count = std::max(count, 0);
  // Every entry takes bytes of the program: a count beyond them is hostile.
  if (static_cast<std::uint32_t>(count) > in.Remaining()) {
    warnings::Reportf(WarningCode::kFontProgramDamaged,
                      "Type 1 /Subrs count %d beyond the program's data; capped", count);
    count = static_cast<std::int32_t>(in.Remaining());
  }
  subrs_.assign(static_cast<std::size_t>(count), Bytes());
  // Tells a slot the program did not fill from one holding an empty subroutine; kCallSubr refuses
  // the former.
  subrPresent_.assign(static_cast<std::size_t>(count), false);
  Bytes cs;
  // The loop counts entries, while the slot comes from the number in each entry, so they may stand
  // in any order.
  for (std::int32_t i = 0; i < count; ++i) {
    const WordSearch found = SkipPastWord(in, "dup", true);
    if (found == WordSearch::kEnd) return false;
    if (found == WordSearch::kStopped) break;  // fewer entries than slots
    std::int32_t number, length;
    if (!ReadInteger(in, number) || !ReadInteger(in, length)) return false;
    // ReadInteger has consumed the space after the length; this skips the read operator, such as
    // RD, and the single space before the binary data.
    if (!SkipPastSpace(in)) return false;
    if (!ReadCharStringBytes(in, length, cs)) return false;
    Decrypt(cs);
    if (number >= 0 && number < count) {
      // The swap avoids a copy; what it leaves in cs is cleared by the next ReadCharStringBytes.
      subrs_[static_cast<std::size_t>(number)].swap(cs);
      subrPresent_[static_cast<std::size_t>(number)] = true;
    }
  }
  return true;
}

bool Type1FontRenderer::ReadCharStrings(Type1FontParser& in) {
  std::int32_t count;
  if (!ReadInteger(in, count)) return false;
  std::unordered_map<std::string, Bytes> charstrings;
  // A count of 0 or less reads nothing, and Load then reports a program without glyphs.
  for (std::int32_t i = 0; i < count; ++i) {
    // Up to the next name; the word "end" closes the dictionary, also when
    // its declared size is larger than the entries it holds.
    std::string word;
    bool atName = false;
    for (int c; !atName;) {
      c = in.GetChar();
      if (c < 0) return false;
      if (c == '/') {
        atName = true;
      } else if (IsSpace(c)) {
        if (word == "end") break;
        // Words between entries, such as ND after a charstring, are forgotten at the next space.
        // The length limit keeps stray data from growing the word and is long enough not to clip
        // anything into "end".
        word.clear();
      } else if (word.size() < 8) {
        word.push_back(static_cast<char>(c));
      }
    }
    if (!atName) break;
    std::string name("/");
    int c;
    while ((c = in.GetChar()) >= 0 && !IsSpace(c)) {
      if (static_cast<int>(name.size()) < kMaxNameLength) name.push_back(static_cast<char>(c));
    }
    if (c < 0) return false;
    std::int32_t length;
    if (!ReadInteger(in, length)) return false;
    if (!SkipPastSpace(in)) return false;
    Bytes cs;
    if (!ReadCharStringBytes(in, length, cs)) return false;
    Decrypt(cs);
    // If a name occurs twice, the later charstring replaces the earlier.
    charstrings[name].swap(cs);
  }
  // All charstrings have to be in the map first, since an accented glyph may name components that
  // come later in the program.
  return BuildGlyphs(charstrings);
}

bool Type1FontRenderer::BuildGlyphs(const std::unordered_map<std::string, Bytes>& charstrings) {
  if (Encoding() == nullptr) SetEncoding(new FontEncoding(kEncodingStandard, &differences_));
  FontEncoding* encoding = Encoding();
  if (encoding == nullptr) return false;
  // The codes of each name in the encoding, lowest first, found once rather
  // than by a search of all codes for every charstring. Names are compared
  // whole, as string equality does (length and every unit).
  std::unordered_map<std::u16string_view, int> firstCode;
  int nextCode[FontEncoding::kNoCode];
  int lastCode[FontEncoding::kNoCode];
  firstCode.reserve(FontEncoding::kNoCode);
  for (int code = 0; code < FontEncoding::kNoCode; ++code) {
    nextCode[code] = FontEncoding::kNoCode;
    const String* at = encoding->GlyphNameAt(code);
    if (at == nullptr || at->Length() <= 0) continue;
    const auto [it, added] = firstCode.try_emplace(
        std::u16string_view(at->Text(), static_cast<std::size_t>(at->Length())), code);
    // Codes with the same name form a chain. For a name at 32 and 160, firstCode holds 32,
    // nextCode[32] is 160 and nextCode[160] is kNoCode, the end mark. lastCode is indexed by the
    // chain's first code and must be read here before the next line moves it on.
    if (!added) nextCode[lastCode[it->second]] = code;
    lastCode[it->second] = code;
  }
  for (const auto& [key, cs] : charstrings) {
    const String name = NameString(key);
    if (name.Length() <= 0) continue;
    const auto it =
        firstCode.find(std::u16string_view(name.Text(), static_cast<std::size_t>(name.Length())));
    // Such a charstring is not interpreted by itself, but an accented glyph can still reach it
    // through the map.
    if (it == firstCode.end()) continue;  // no code carries it
    for (int code = it->second; code < FontEncoding::kNoCode; code = nextCode[code]) {
      if (!BuildGlyph(charstrings, cs, code)) return false;
    }
  }
  return true;
}

// Clears what belongs to one charstring run. The step budget and the damage and division marks are
// left out on purpose: base and accent run as parts of one glyph and add to the same totals.
void Type1FontRenderer::StartGlyph() {
  operands_.Clear();
  flex_.clear();
  inFlex_ = false;
  ended_ = false;
}

// Both components of an accented glyph start from 0,0, whatever the path drawn before has left as
// current point.
void Type1FontRenderer::MoveToOrigin(Contour& outline) {
  outline.ClosePath();
  outline.currentX = 0;
  outline.currentY = 0;
}

bool Type1FontRenderer::BuildGlyph(const std::unordered_map<std::string, Bytes>& charstrings,
                                   const Bytes& cs, int code) {
  auto outline = std::make_unique<Contour>();
  if (!outline) return false;
  outline->SetMatrix(outlineMatrix_);
  damaged_ = false;
  usedDivision_ = false;
  seacPending_ = false;
  glyphSideBearing_ = 0;
  // A glyph gets the smaller of its own limit and what the font has left. With nothing left, its
  // first step already fails and it is marked as damaged.
  const std::int64_t budget = std::min<std::int64_t>(kMaxGlyphSteps, fontStepsLeft_);
  stepsLeft_ = budget;
  StartGlyph();
  int position = 0;
  bool ok = true;
  if (Interpret(cs, position, *outline, 0, 0, 0) == kStoppedAtSeac) {
    // The operands were kept aside, so the charstring itself is untouched
    // and the next code that carries this glyph builds it the same way.
    const SeacOperands seac = seac_;
    // Copied before the components run, because the hsbw of the base overwrites glyphSideBearing_.
    const std::int32_t sideBearing = glyphSideBearing_;
    seacPending_ = false;
    // Both are codes in the standard encoding. Outside 0 to 255 the glyph stays without components
    // and counts as damaged.
    if (seac.bchar < 0 || seac.bchar > 255 || seac.achar < 0 || seac.achar > 255) {
      damaged_ = true;
    } else {
      const String* baseName = StandardEncodingTable.NameAt(seac.bchar);
      const String* accentName = StandardEncodingTable.NameAt(seac.achar);
      auto find = [&](const String* n) -> const Bytes* {
        if (n == nullptr) return nullptr;
        auto it = charstrings.find(NameBytes(*n));
        return it == charstrings.end() ? nullptr : &it->second;
      };
      MoveToOrigin(*outline);
      // A component missing from the font is left out without failing the glyph.
      if (const Bytes* base = find(baseName)) {
        StartGlyph();
        int p = 0;
        // Stricter than for the glyph's own charstring: a failure here, or a component that is
        // itself accented, makes BuildGlyph return false and ends the scan.
        ok = Interpret(*base, p, *outline, 0, 0, 0) == kFinished;
      }
      if (ok) {
        MoveToOrigin(*outline);
        if (const Bytes* accent = find(accentName)) {
          StartGlyph();
          int p = 0;
          // The accent's origin: adx from the composite's side-bearing point,
          // less the accent's own side bearing, which its hsbw adds back.
          const std::int32_t ox = Clamp32(std::int64_t{sideBearing} + seac.adx - seac.asb);
          ok = Interpret(*accent, p, *outline, ox, seac.ady, 0) == kFinished;
        }
      }
    }
  }
  // An exhausted budget leaves stepsLeft_ at -1; raising it to 0 charges the font exactly the
  // budget.
  fontStepsLeft_ -= budget - std::max<std::int64_t>(stepsLeft_, 0);
  // The matrix belongs to this renderer, while the outline is handed to the cache and must not
  // keep pointing at it.
  outline->SetMatrix(nullptr);
  // A damaged glyph still goes to the cache with the part that was drawn.
  if (damaged_) ++glyphsDamaged_;
  if (code >= 0 && code < 256) divisionCodes_[code] = usedDivision_;
  cache_->SetOutline(code, outline.release());
  ++glyphsBuilt_;
  if (!ok) {
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "Type 1 accented glyph with a broken component; the font is not used");
  }
  return ok;
}

// Runs one charstring outside a program load, with a full glyph budget of its own. position is
// carried in and out, so a caller can see where interpretation stopped.
int Type1FontRenderer::InterpretCharString(const String& charstring, int& position,
                                           Contour& outline, int ox, int oy) {
  Bytes cs;
  cs.reserve(static_cast<std::size_t>(charstring.CharCount()));
  for (int i = 0; i < charstring.CharCount(); ++i)
    cs.push_back(static_cast<char>(charstring[i] & 0xFF));
  stepsLeft_ = kMaxGlyphSteps;
  damaged_ = false;
  usedDivision_ = false;
  ended_ = false;
  return Interpret(cs, position, outline, ox, oy, 0);
}

// Takes the top n operands in the order they were pushed: from 10 20 30, Take(2) gives 20 and 30
// and leaves 10. With too few nothing is popped, and the glyph is marked as damaged.
bool Type1FontRenderer::Take(int n, std::int32_t* out) {
  if (operands_.Count() < n) {
    damaged_ = true;
    return false;
  }
  for (int i = 0; i < n; ++i) out[i] = operands_.Peek(n - 1 - i);
  for (int i = 0; i < n; ++i) operands_.Pop();
  return true;
}

// Draws the collected flex points as two curves, using the last values collected, so the starting
// point stored by kFlexStart falls away.
int Type1FontRenderer::EndFlex(Contour& outline) {
  const std::size_t n = flex_.size();
  if (n < kFlexValues) {
    damaged_ = true;
    return kFailed;
  }
  const std::int32_t* p = flex_.data() + (n - kFlexValues);
  // The first pair leads to a reference point that is not on the curve, and the second is relative
  // to it. Their sum is relative to the start: (50, 0) and (-30, 5) give the control point (20,
  // 5).
  outline.RRCurveTo(Clamp32(std::int64_t{p[2]} + p[0]), Clamp32(std::int64_t{p[3]} + p[1]), p[4],
                    p[5], p[6], p[7]);
  outline.RRCurveTo(p[8], p[9], p[10], p[11], p[12], p[13]);
  flex_.clear();
  inFlex_ = false;
  operands_.Clear();
  return kFinished;
}

// Executes one charstring or subroutine; kCallSubr recurses with the same operand stack, contour
// and step budget. kFinished covers both return and endchar, and ended_ tells the caller which it
// was. pos is moved past what was read.
int Type1FontRenderer::Interpret(const Bytes& cs, int& pos, Contour& c, int ox, int oy, int depth) {
  const int length = static_cast<int>(cs.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(cs.data());
  std::int32_t v[6];
  // -1 is what seac leaves behind; entered again with it, the charstring counts as used up and
  // just closes its path.
  if (pos < 0) pos = length;
  for (;;) {
    // Running off the end without endchar is accepted as a normal finish.
    if (pos >= length) {
      c.ClosePath();
      return kFinished;
    }
    ++stepsTaken_;
    // Subroutines draw on the same budget, so nested calls that multiply their work stay bounded
    // even within the depth limit.
    if (--stepsLeft_ < 0) {
      damaged_ = true;
      return kFailed;
    }
    const int b0 = bytes[pos++];
    if (b0 >= 32) {
      std::int32_t number;
      if (b0 <= 246) {
        // One byte covers -107 to 107: 139 is 0 and 246 is 107.
        number = b0 - 139;
      } else if (b0 <= 254) {
        if (pos >= length) {
          damaged_ = true;
          return kFailed;
        }
        const int b1 = bytes[pos++];
        // Two bytes continue from there: 247 0 is 108, 250 255 is 1131, 251 0 is -108 and 254 255
        // is -1131.
        number = b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108;
      } else {
        if (length - pos < 4) {
          damaged_ = true;
          return kFailed;
        }
        // High byte first, joined as unsigned because shifting a set top bit within a signed int
        // could overflow.
        number = static_cast<std::int32_t>(std::uint32_t{bytes[pos]} << 24 |
                                           std::uint32_t{bytes[pos + 1]} << 16 |
                                           std::uint32_t{bytes[pos + 2]} << 8 | bytes[pos + 3]);
        pos += 4;
      }
      if (operands_.Count() >= kMaxOperands || operands_.Push(number) == 0) {
        damaged_ = true;
        return kFailed;
      }
      continue;
    }
    int op = b0;
    if (b0 == kEscape) {
      if (pos >= length) {
        damaged_ = true;
        return kFailed;
      }
      op = kEscapedBase + bytes[pos++];
    }
    switch (op) {
      case kVMoveTo:
        if (!Take(1, v)) return kFailed;
        // Inside a flex a move is a point to collect, not a new subpath. It goes back on the stack
        // as an x, y pair, here with x 0, for kFlexPoint to take.
        if (inFlex_) {
          operands_.Push(0);
          operands_.Push(v[0]);
          break;
        }
        c.ClosePath();
        c.RMoveTo(0, v[0]);
        operands_.Clear();
        break;
      case kRLineTo:
        if (!Take(2, v)) return kFailed;
        c.RLineTo(v[0], v[1]);
        operands_.Clear();
        break;
      case kHLineTo:
        if (!Take(1, v)) return kFailed;
        c.RLineTo(v[0], 0);
        operands_.Clear();
        break;
      case kVLineTo:
        if (!Take(1, v)) return kFailed;
        c.RLineTo(0, v[0]);
        operands_.Clear();
        break;
      case kRRCurveTo:
        if (!Take(6, v)) return kFailed;
        c.RRCurveTo(v[0], v[1], v[2], v[3], v[4], v[5]);
        operands_.Clear();
        break;
      case kClosePath:
        c.ClosePath();
        operands_.Clear();
        break;
      case kCallSubr: {
        if (!Take(1, v)) return kFailed;
        const std::int32_t n = v[0];
        // The depth check stops a subroutine that calls itself before the native stack runs out.
        if (depth >= kMaxSubrDepth || n < 0 || n >= static_cast<std::int32_t>(subrs_.size()) ||
            !subrPresent_[static_cast<std::size_t>(n)]) {
          damaged_ = true;
          return kFailed;
        }
        int p = 0;
        const int r = Interpret(subrs_[static_cast<std::size_t>(n)], p, c, 0, 0, depth + 1);
        if (r == kFailed) return kFailed;
        // A seac inside a subroutine unwinds every level, so BuildGlyph sees the same result as
        // for one at the top.
        if (r == kStoppedAtSeac) {
          pos = -1;
          return kStoppedAtSeac;
        }
        // An endchar in the subroutine ends the glyph, so the calling charstring must not go on
        // after it.
        if (ended_) return kFinished;
        break;
      }
      case kReturn:
        return kFinished;
      case kHsbw:
        if (!Take(2, v)) return kFailed;
        // The side bearing stays as the program gives it, negative ones too.
        glyphSideBearing_ = v[0];
        // The offset moves where the outline starts, but glyphSideBearing_ keeps the bare value,
        // which BuildGlyph needs to place an accent.
        c.SetSideBearingWidth(Clamp32(std::int64_t{v[0]} + ox), oy, v[1], 0);
        operands_.Clear();
        break;
      case kEndChar:
        operands_.Clear();
        ended_ = true;
        return kFinished;
      case kRMoveTo:
        if (!Take(2, v)) return kFailed;
        if (inFlex_) {
          operands_.Push(v[0]);
          operands_.Push(v[1]);
          break;
        }
        c.ClosePath();
        c.RMoveTo(v[0], v[1]);
        operands_.Clear();
        break;
      case kHMoveTo:
        if (!Take(1, v)) return kFailed;
        if (inFlex_) {
          operands_.Push(v[0]);
          operands_.Push(0);
          break;
        }
        c.ClosePath();
        c.RMoveTo(v[0], 0);
        operands_.Clear();
        break;
      case kVHCurveTo:
        if (!Take(4, v)) return kFailed;
        c.RRCurveTo(0, v[0], v[1], v[2], v[3], 0);
        operands_.Clear();
        break;
      case kHVCurveTo:
        if (!Take(4, v)) return kFailed;
        c.RRCurveTo(v[0], 0, v[1], v[2], 0, v[3]);
        operands_.Clear();
        break;
      case kSeac:
        if (!Take(5, v)) return kFailed;
        seac_ = SeacOperands{v[0], v[1], v[2], v[3], v[4]};
        seacPending_ = true;
        operands_.Clear();
        pos = -1;
        return kStoppedAtSeac;
      case kSbw:
        if (!Take(4, v)) return kFailed;
        glyphSideBearing_ = v[0];
        c.SetSideBearingWidth(Clamp32(std::int64_t{v[0]} + ox), Clamp32(std::int64_t{v[1]} + oy),
                              v[2], v[3]);
        operands_.Clear();
        break;
      case kDiv: {
        if (!Take(2, v)) return kFailed;
        std::int32_t q;
        if (v[1] == 0) {
          damaged_ = true;  // no quotient: 0 stands in
          q = 0;
        } else {
          // The quotient is whole and cut toward zero, 7 / 2 giving 3; usedDivision_ records for
          // the code that this happened. In 64 bits INT_MIN / -1 is representable and is clamped
          // to INT_MAX.
          q = Clamp32(std::int64_t{v[0]} / v[1]);
        }
        usedDivision_ = true;
        operands_.Push(q);
        break;
      }
      case kCallOtherSubr: {
        // v[0], the declared number of arguments, is not used; v[1] selects the routine.
        if (!Take(2, v)) return kFailed;
        const std::int32_t number = v[1];
        // Finishing here skips the rest of this subroutine, usually two pops and a
        // setcurrentpoint, since the curves have already moved the point. ended_ stays false, so
        // the caller carries on.
        if (number == kFlexEnd) return EndFlex(c);
        if (number == kFlexStart) {
          int x = c.currentX, y = c.currentY;
          c.TransformPoint(&x, &y);
          flex_.clear();
          flex_.push_back(x);
          flex_.push_back(y);
          inFlex_ = true;
        } else if (number == kFlexPoint) {
          if (!inFlex_ || flex_.size() + 2 > kMaxFlexValues) {
            damaged_ = true;
            return kFailed;
          }
          // The pair left by the last move: after "5 vmoveto" the stack holds 0 5, and that is the
          // point stored.
          if (!Take(2, v)) return kFailed;
          flex_.push_back(v[0]);
          flex_.push_back(v[1]);
        }
        // Other numbers (hint replacement and the like): their arguments
        // stay for the pop and callsubr that follow.
        break;
      }
      case kPop:
        // Nothing to do, as the arguments never left the stack: in "4 1 3 callothersubr pop
        // callsubr" the 4 is still on top when callsubr takes its number.
        break;
      case kSetCurrentPoint:
        if (!Take(2, v)) return kFailed;
        c.SetCurrentPoint(Clamp32(std::int64_t{v[0]} + ox), Clamp32(std::int64_t{v[1]} + oy));
        operands_.Clear();
        break;
      default:  // hints and everything unknown
        operands_.Clear();
        break;
    }
  }
}
