// Character classes and case mapping of UTF-16 units from fixed tables.
#include <cstdint>

#include "platform/win_crt.h"

namespace {

// A letter range whose case bits come from the case mapping.
constexpr WORD kCased = 0x8000;
// The marker bit lives only in the table: CharTypeBits strips it and puts C1_UPPER or C1_LOWER in
// its place, according to what towlower and towupper do with the unit. A letter that neither
// mapping changes but that still counts as lower case, such as 0x00DF, therefore needs its own row
// with C1_LOWER written out.
constexpr WORD kLetter = C1_ALPHA | kCased;
// Spaces within a line carry both bits. Line breaks such as 0x000A and 0x2028 get C1_SPACE alone,
// which is how iswprint tells the two kinds apart.
constexpr WORD kBlankSpace = C1_SPACE | C1_BLANK;

// Both ends are inclusive, so a single unit is a row with first equal to last. The rows must stay
// sorted and disjoint, because CharTypeBits finds them by binary search.
struct ClassRange {
  char16_t first;
  char16_t last;
  WORD bits;
};

// Ascending, not overlapping; units outside every range have no class.
constexpr ClassRange kClasses[] = {
    {0x0000, 0x0008, C1_CNTRL},
    {0x0009, 0x0009, C1_CNTRL | kBlankSpace},
    {0x000A, 0x000D, C1_CNTRL | C1_SPACE},
    {0x000E, 0x001F, C1_CNTRL},
    {0x0020, 0x0020, kBlankSpace},
    {0x0021, 0x002F, C1_PUNCT},
    {0x0030, 0x0039, C1_DIGIT | C1_XDIGIT},
    {0x003A, 0x0040, C1_PUNCT},
    {0x0041, 0x0046, kLetter | C1_XDIGIT},
    {0x0047, 0x005A, kLetter},
    {0x005B, 0x0060, C1_PUNCT},
    {0x0061, 0x0066, kLetter | C1_XDIGIT},
    {0x0067, 0x007A, kLetter},
    {0x007B, 0x007E, C1_PUNCT},
    {0x007F, 0x0084, C1_CNTRL},
    {0x0085, 0x0085, C1_CNTRL | C1_SPACE},
    {0x0086, 0x009F, C1_CNTRL},
    {0x00A0, 0x00A0, kBlankSpace},
    {0x00A1, 0x00A9, C1_PUNCT},
    {0x00AA, 0x00AA, C1_ALPHA | C1_LOWER},
    {0x00AB, 0x00B1, C1_PUNCT},
    {0x00B2, 0x00B3, C1_DIGIT | C1_PUNCT},
    {0x00B4, 0x00B4, C1_PUNCT},
    {0x00B5, 0x00B5, C1_ALPHA | C1_LOWER},
    {0x00B6, 0x00B8, C1_PUNCT},
    {0x00B9, 0x00B9, C1_DIGIT | C1_PUNCT},
    {0x00BA, 0x00BA, C1_ALPHA | C1_LOWER},
    {0x00BB, 0x00BF, C1_PUNCT},
    {0x00C0, 0x00D6, kLetter},
    {0x00D7, 0x00D7, C1_PUNCT},
    {0x00D8, 0x00DE, kLetter},
    {0x00DF, 0x00DF, C1_ALPHA | C1_LOWER},
    {0x00E0, 0x00F6, kLetter},
    {0x00F7, 0x00F7, C1_PUNCT},
    {0x00F8, 0x0137, kLetter},
    {0x0138, 0x0138, C1_ALPHA | C1_LOWER},
    {0x0139, 0x0148, kLetter},
    {0x0149, 0x0149, C1_ALPHA | C1_LOWER},
    {0x014A, 0x024F, kLetter},
    {0x0250, 0x02AF, C1_ALPHA | C1_LOWER},  // phonetic letters
    {0x02B0, 0x02C1, C1_ALPHA},
    {0x02C2, 0x02C5, C1_PUNCT},
    {0x02C6, 0x02D1, C1_ALPHA},
    {0x02D2, 0x02DF, C1_PUNCT},
    {0x02E0, 0x02E4, C1_ALPHA},
    {0x02E5, 0x02FF, C1_PUNCT},
    {0x0370, 0x0374, kLetter},
    {0x0375, 0x0375, C1_PUNCT},
    {0x0376, 0x0377, kLetter},
    {0x037A, 0x037D, kLetter},
    {0x037E, 0x037E, C1_PUNCT},
    {0x037F, 0x037F, kLetter},
    {0x0384, 0x0385, C1_PUNCT},
    {0x0386, 0x0386, kLetter},
    {0x0387, 0x0387, C1_PUNCT},
    {0x0388, 0x038A, kLetter},
    {0x038C, 0x038C, kLetter},
    {0x038E, 0x03A1, kLetter},
    {0x03A3, 0x03F5, kLetter},
    {0x03F6, 0x03F6, C1_PUNCT},
    {0x03F7, 0x0481, kLetter},
    {0x0482, 0x0482, C1_PUNCT},
    {0x048A, 0x052F, kLetter},
    {0x0531, 0x0556, kLetter},
    {0x0559, 0x0559, C1_ALPHA},
    {0x055A, 0x055F, C1_PUNCT},
    {0x0561, 0x0587, kLetter},
    {0x0589, 0x058A, C1_PUNCT},
    {0x05BE, 0x05BE, C1_PUNCT},
    {0x05C0, 0x05C0, C1_PUNCT},
    {0x05C3, 0x05C3, C1_PUNCT},
    {0x05C6, 0x05C6, C1_PUNCT},
    {0x05D0, 0x05EA, C1_ALPHA},
    {0x05F0, 0x05F2, C1_ALPHA},
    {0x05F3, 0x05F4, C1_PUNCT},
    {0x060C, 0x060C, C1_PUNCT},
    {0x061B, 0x061B, C1_PUNCT},
    {0x061F, 0x061F, C1_PUNCT},
    {0x0620, 0x064A, C1_ALPHA},
    {0x0660, 0x0669, C1_DIGIT},
    {0x066A, 0x066D, C1_PUNCT},
    {0x0671, 0x06D3, C1_ALPHA},
    {0x06D4, 0x06D4, C1_PUNCT},
    {0x06F0, 0x06F9, C1_DIGIT},
    {0x0904, 0x0939, C1_ALPHA},
    {0x0964, 0x0965, C1_PUNCT},
    {0x0966, 0x096F, C1_DIGIT},
    {0x0E01, 0x0E30, C1_ALPHA},
    {0x0E32, 0x0E33, C1_ALPHA},
    {0x0E3F, 0x0E3F, C1_PUNCT},
    {0x0E40, 0x0E46, C1_ALPHA},
    {0x0E4F, 0x0E4F, C1_PUNCT},
    {0x0E50, 0x0E59, C1_DIGIT},
    {0x0E5A, 0x0E5B, C1_PUNCT},
    {0x10A0, 0x10FF, C1_ALPHA},  // Georgian
    {0x1100, 0x11FF, C1_ALPHA},  // Hangul jamo
    {0x1680, 0x1680, kBlankSpace},
    {0x1E00, 0x1EFF, kLetter},
    {0x1F00, 0x1FFF, C1_ALPHA},  // Greek with accents
    {0x2000, 0x200A, kBlankSpace},
    {0x2010, 0x2027, C1_PUNCT},
    {0x2028, 0x2029, C1_SPACE},
    {0x202F, 0x202F, kBlankSpace},
    {0x2030, 0x205E, C1_PUNCT},
    {0x205F, 0x205F, kBlankSpace},
    {0x2070, 0x2070, C1_DIGIT | C1_PUNCT},
    {0x2071, 0x2071, C1_ALPHA | C1_LOWER},
    {0x2074, 0x2079, C1_DIGIT | C1_PUNCT},
    {0x207A, 0x207E, C1_PUNCT},
    {0x207F, 0x207F, C1_ALPHA | C1_LOWER},
    {0x2080, 0x2089, C1_DIGIT | C1_PUNCT},
    {0x208A, 0x208E, C1_PUNCT},
    {0x2090, 0x209C, C1_ALPHA | C1_LOWER},
    {0x20A0, 0x20CF, C1_PUNCT},  // currency signs
    {0x2100, 0x2BFF, C1_PUNCT},  // letterlike, arrows, mathematics, shapes
    {0x2C00, 0x2DFF, C1_ALPHA},  // Glagolitic, Latin Extended-C, Coptic
    {0x2E00, 0x2E7F, C1_PUNCT},
    {0x3000, 0x3000, kBlankSpace},
    {0x3001, 0x3004, C1_PUNCT},
    {0x3005, 0x3007, C1_ALPHA},
    {0x3008, 0x3020, C1_PUNCT},
    {0x3021, 0x3029, C1_ALPHA},
    {0x3030, 0x3030, C1_PUNCT},
    {0x3031, 0x3035, C1_ALPHA},
    {0x3041, 0x3096, C1_ALPHA},
    {0x309B, 0x309C, C1_PUNCT},
    {0x309D, 0x309F, C1_ALPHA},
    {0x30A0, 0x30A0, C1_PUNCT},
    {0x30A1, 0x30FA, C1_ALPHA},
    {0x30FB, 0x30FB, C1_PUNCT},
    {0x30FC, 0x31FF, C1_ALPHA},
    {0x3200, 0x33FF, C1_PUNCT},
    {0x3400, 0x4DBF, C1_ALPHA},
    {0x4DC0, 0x4DFF, C1_PUNCT},
    {0x4E00, 0xA4CF, C1_ALPHA},  // ideographs and Yi
    {0xAC00, 0xD7A3, C1_ALPHA},  // Hangul syllables
    {0xF900, 0xFAFF, C1_ALPHA},
    {0xFB00, 0xFB06, C1_ALPHA | C1_LOWER},
    {0xFE30, 0xFE4F, C1_PUNCT},
    {0xFE50, 0xFE6B, C1_PUNCT},
    {0xFF01, 0xFF0F, C1_PUNCT},
    {0xFF10, 0xFF19, C1_DIGIT | C1_XDIGIT},
    {0xFF1A, 0xFF20, C1_PUNCT},
    {0xFF21, 0xFF26, kLetter | C1_XDIGIT},
    {0xFF27, 0xFF3A, kLetter},
    {0xFF3B, 0xFF40, C1_PUNCT},
    {0xFF41, 0xFF46, kLetter | C1_XDIGIT},
    {0xFF47, 0xFF5A, kLetter},
    {0xFF5B, 0xFF65, C1_PUNCT},
    {0xFF66, 0xFFDC, C1_ALPHA},
    {0xFFE0, 0xFFEE, C1_PUNCT},
    {0xFFFC, 0xFFFD, C1_PUNCT},
};

// Pairs laid out upper, lower, upper, lower... from an even (or odd) start.
bool InPairs(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }

// Parity alone decides. With upperIsEven true, 0x0100 is even and becomes 0x0101, while 0x0101 is
// returned unchanged. With it false, the odd 0x0139 becomes 0x013A. The caller must have checked
// that c lies in a pair range.
char16_t LowerOfPair(char16_t c, bool upperIsEven) {
  const bool even = (c & 1) == 0;
  return even == upperIsEven ? char16_t(c + 1) : c;
}

// The reverse step: with upperIsEven true, 0x0101 goes back to 0x0100, and with it false 0x013A
// goes back to 0x0139. A unit that is already upper case comes back as it is.
char16_t UpperOfPair(char16_t c, bool upperIsEven) {
  const bool even = (c & 1) == 0;
  return even != upperIsEven ? char16_t(c - 1) : c;
}

// A range must begin on an upper-case unit and end on a lower-case one, and upperIsEven must match
// the parity of first. Otherwise the step of one would leave the range or swap the two cases.
struct PairRange {
  char16_t first;
  char16_t last;
  bool upperIsEven;
};

// Neighbouring upper/lower pairs.
constexpr PairRange kPairs[] = {
    {0x0100, 0x012F, true}, {0x0132, 0x0137, true},  {0x0139, 0x0148, false},
    {0x014A, 0x0177, true}, {0x0179, 0x017E, false}, {0x01CD, 0x01DC, false},
    {0x01DE, 0x01EF, true}, {0x01F4, 0x01F5, true},  {0x01F8, 0x021F, true},
    {0x0222, 0x0233, true}, {0x0246, 0x024F, true},  {0x0370, 0x0373, true},
    {0x0376, 0x0377, true}, {0x03D8, 0x03EF, true},  {0x0460, 0x0481, true},
    {0x048A, 0x04BF, true}, {0x04C1, 0x04CE, false}, {0x04D0, 0x052F, true},
    {0x1E00, 0x1E95, true}, {0x1EA0, 0x1EFF, true},
};

// Blocks whose lower case lies at a fixed distance above the upper case.
struct ShiftRange {
  char16_t first;  // upper case
  char16_t last;
  // Added to get the lower case, subtracted to get the upper: 0x0400 + 80 is 0x0450.
  char16_t shift;
};

// The gaps between ranges matter. 0x00D7 is left out because it and 0x00F7, 32 above it, are signs
// and not letters. 0x03A2 is left out so that the final sigma 0x03C2 is not shifted onto it but
// reaches the switch in towupper.
constexpr ShiftRange kShifts[] = {
    {0x0041, 0x005A, 32}, {0x00C0, 0x00D6, 32}, {0x00D8, 0x00DE, 32}, {0x0388, 0x038A, 37},
    {0x038E, 0x038F, 63}, {0x0391, 0x03A1, 32}, {0x03A3, 0x03AB, 32}, {0x0400, 0x040F, 80},
    {0x0410, 0x042F, 32}, {0x0531, 0x0556, 48}, {0xFF21, 0xFF3A, 32},
};

// Single pairs that fit no block.
struct SinglePair {
  char16_t upper;
  char16_t lower;
};

// The digraph rows join the first and third of three neighbouring units. The title-case form
// between them, such as 0x01C5 between 0x01C4 and 0x01C6, is handled by the switches in both
// mappings.
constexpr SinglePair kSingles[] = {
    {0x0178, 0x00FF}, {0x0386, 0x03AC}, {0x038C, 0x03CC}, {0x037F, 0x03F3}, {0x04C0, 0x04CF},
    {0x01C4, 0x01C6}, {0x01C7, 0x01C9}, {0x01CA, 0x01CC}, {0x01F1, 0x01F3},
};

}  // namespace

// Tries the two-way tables first and leaves the switch for units whose mapping has no way back. A
// unit found nowhere is returned unchanged, which covers digits, signs, surrogates and letters
// already in lower case.
char16_t towlower(char16_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
  for (const ShiftRange& r : kShifts)
    if (c >= r.first && c <= r.last) return char16_t(c + r.shift);
  // The first range that holds c ends the search, even if c is already lower case, since
  // LowerOfPair then returns it unchanged.
  for (const PairRange& r : kPairs)
    if (InPairs(c, r.first, r.last)) return LowerOfPair(c, r.upperIsEven);
  for (const SinglePair& p : kSingles)
    if (c == p.upper) return p.lower;
  // These do not round-trip: 0x0130 becomes 'i', yet towupper turns 'i' into the plain 'I'.
  // Likewise 0x1E9E becomes 0x00DF, which towupper leaves alone.
  switch (c) {
    case 0x0130:
      return u'i';  // dotted capital I
    case 0x01C5:
      return 0x01C6;  // title-case digraphs
    case 0x01C8:
      return 0x01C9;
    case 0x01CB:
      return 0x01CC;
    case 0x01F2:
      return 0x01F3;
    case 0x1E9E:
      return 0x00DF;  // capital sharp s
    default:
      return c;
  }
}

// Mirrors towlower over the same tables, so a row added to one of them serves both directions.
char16_t towupper(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
  for (const ShiftRange& r : kShifts) {
    // The ranges are stored by their upper case, so c is shifted back before the test: 0x0451 - 80
    // is 0x0401, which lies in 0x0400 to 0x040F. 0x00FF gives 0x00DF, just past the range ending
    // at 0x00DE, and goes on to its pair with 0x0178 in kSingles.
    const int upper = c - r.shift;
    if (upper >= r.first && upper <= r.last) return char16_t(upper);
  }
  for (const PairRange& r : kPairs)
    if (InPairs(c, r.first, r.last)) return UpperOfPair(c, r.upperIsEven);
  for (const SinglePair& p : kSingles)
    if (c == p.lower) return p.upper;
  // Several lower-case units can share one capital, and the tables hold only the pair that works
  // both ways. The micro sign 0x00B5 goes to 0x039C, but towlower takes 0x039C to 0x03BC.
  switch (c) {
    case 0x00B5:
      return 0x039C;  // micro sign
    case 0x0131:
      return u'I';  // dotless i
    case 0x017F:
      return u'S';  // long s
    case 0x03C2:
      return 0x03A3;  // final sigma
    // Title-case digraphs are changed by both mappings, so CharTypeBits reports them as upper and
    // lower case at once.
    case 0x01C5:
      return 0x01C4;
    case 0x01C8:
      return 0x01C7;
    case 0x01CB:
      return 0x01CA;
    case 0x01F2:
      return 0x01F1;
    default:
      return c;
  }
}

// All the isw functions rest on this lookup. It judges a single UTF-16 unit, so the halves of a
// surrogate pair fall between two ranges and have no class.
WORD CharTypeBits(char16_t c) {
  // Binary search over the ascending ranges.
  int lo = 0;
  int hi = static_cast<int>(sizeof(kClasses) / sizeof(kClasses[0])) - 1;
  // lo and hi are inclusive bounds of the rows still possible. They cross when c lies in a gap,
  // such as 0x0378 between 0x0377 and 0x037A, and the result is then 0.
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const ClassRange& r = kClasses[mid];
    if (c < r.first) {
      hi = mid - 1;
    } else if (c > r.last) {
      lo = mid + 1;
    } else {
      WORD bits = r.bits;
      if ((bits & kCased) != 0) {
        // The marker must not reach callers, as it is no class bit.
        bits &= static_cast<WORD>(~kCased);
        // A unit that has a different lower case must itself be upper case, and the next line
        // applies the same reasoning the other way round. 'A' ends up with C1_ALPHA, C1_XDIGIT and
        // C1_UPPER, while 0x01BB, which neither mapping changes, stays alphabetic only.
        if (towlower(c) != c) bits |= C1_UPPER;
        if (towupper(c) != c) bits |= C1_LOWER;
      }
      return bits;
    }
  }
  return 0;
}

// One shared bit is enough, so a combined mask means "any of these classes". The result is always
// 1 or 0, not the matching bits.
int iswctype(char16_t c, WORD mask) { return (CharTypeBits(c) & mask) != 0 ? 1 : 0; }

int iswalpha(char16_t c) { return iswctype(c, C1_ALPHA); }
int iswupper(char16_t c) { return iswctype(c, C1_UPPER); }
int iswlower(char16_t c) { return iswctype(c, C1_LOWER); }
// Accepts more than '0' to '9': superscripts such as 0x00B2 and Arabic-Indic digits such as 0x0660
// also carry C1_DIGIT. A caller that computes c - '0' must check the range itself.
int iswdigit(char16_t c) { return iswctype(c, C1_DIGIT); }
// The full-width forms, such as 0xFF21, count as well.
int iswxdigit(char16_t c) { return iswctype(c, C1_XDIGIT); }
int iswspace(char16_t c) { return iswctype(c, C1_SPACE); }
int iswpunct(char16_t c) { return iswctype(c, C1_PUNCT); }
int iswcntrl(char16_t c) { return iswctype(c, C1_CNTRL); }
int iswblank(char16_t c) { return iswctype(c, C1_BLANK); }
int iswalnum(char16_t c) { return iswctype(c, C1_ALPHA | C1_DIGIT); }
int iswgraph(char16_t c) { return iswctype(c, C1_ALPHA | C1_DIGIT | C1_PUNCT); }
// C1_BLANK rather than C1_SPACE lets the space in but keeps line breaks such as 0x000A out.
int iswprint(char16_t c) { return iswctype(c, C1_ALPHA | C1_DIGIT | C1_PUNCT | C1_BLANK); }

// Works in place and returns its argument, null included. Each unit is replaced by exactly one
// unit, so the length never changes, but the string must be writable and end in a zero.
char16_t* _wcslwr(char16_t* s) {
  if (s == nullptr) return s;
  for (char16_t* p = s; *p != 0; ++p) *p = towlower(*p);
  return s;
}

// Because the mapping is unit by unit, 0x00DF stays as it is instead of growing into two letters.
char16_t* _wcsupr(char16_t* s) {
  if (s == nullptr) return s;
  for (char16_t* p = s; *p != 0; ++p) *p = towupper(*p);
  return s;
}

namespace {
// Windows-1252 bytes 0x80 to 0x9F; the undefined ones stand for themselves.
constexpr char16_t kCodePage1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

// Only 0x80 to 0x9F need the table, for example 0x80 for 0x20AC. Other bytes equal their unit. A
// plain char must be cast to unsigned char by the caller, as the formatter does.
char16_t CharFromCodePage1252(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? kCodePage1252High[byte - 0x80] : char16_t(byte);
}

// The inverse of CharFromCodePage1252, with an int result so that -1 can mean "no such byte". The
// clipboard relies on that to place a '?'.
int CharToCodePage1252(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  // The position in the table gives the byte: 0x2019 stands at index 18, so the result is 0x92.
  // The unit 0x0080 is not in the table and yields -1, because byte 0x80 means 0x20AC.
  for (int i = 0; i < 32; ++i) {
    if (kCodePage1252High[i] == unit) return 0x80 + i;
  }
  return -1;
}
