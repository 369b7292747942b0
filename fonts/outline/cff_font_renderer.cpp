/*
 * Loads a compact font program and turns the glyphs its encoding uses into cached outlines. The
 * bytes are copied into memory, the INDEX tables and dictionaries are read, then the encoding and
 * charset. Glyph names join these: the charset gives each glyph a name, the encoding gives names
 * their codes, and each matching glyph is interpreted once and stored under its codes. The INDEX
 * items point into the program bytes, so both are dropped together once the outlines exist. Step
 * and outline budgets bound the work a program can ask for.
 */
#include "fonts/outline/cff_font_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "device/contour.h"
#include "fonts/cff_standard_strings.h"
#include "fonts/encoding/font_encoding.h"
#include "fonts/font_request.h"
#include "fonts/glyph_name_table.h"
#include "fonts/outline/glyph_cache.h"
#include "foundation/ref.h"
#include "foundation/stream.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_stream.h"

namespace {

// Top and Private DICT operators read.
constexpr std::int32_t kOpCharset = 15;
constexpr std::int32_t kOpEncoding = 16;
constexpr std::int32_t kOpCharStrings = 17;
constexpr std::int32_t kOpPrivate = 18;
constexpr std::int32_t kOpSubrs = 19;
constexpr std::int32_t kOpEscape = 12;
constexpr std::int32_t kOpFontMatrix = 0xC00 | 7;
constexpr std::int32_t kOpRos = 0xC00 | 30;
// Operands past this number are read but not kept, so a DICT cannot grow the list without end.
constexpr int kMaxDictOperands = 48;
constexpr int kFirstCustomSid = kCffStandardStringCount;

// A DICT operand: its integer value (reals truncated into range).
struct DictOperand {
  bool isReal;
  std::int32_t integer;
  double real;
  std::int32_t AsInteger() const {
    if (!isReal) return integer;
    // Written as a negated range test so that NaN fails it too and gives 0; converting such a
    // value would be undefined.
    if (!(real > -2147483648.0 && real < 2147483648.0)) return 0;
    return static_cast<std::int32_t>(real);
  }
  double AsReal() const { return isReal ? real : integer; }
};

}  // namespace

// ---- reader ----

bool CffReader::Seek(std::int64_t offset) {
  // An offset equal to the size is allowed: it stands at the end, where the next read reports
  // failure.
  if (offset < 0 || offset > size_) return false;
  pos_ = static_cast<std::int32_t>(offset);
  return true;
}

int CffReader::GetByte() {
  if (pos_ >= size_) return -1;
  return data_[pos_++];
}

// Reads a big-endian number of 1 to 4 bytes. The result is 64-bit so that -1 can mean failure even
// beside a full 32-bit value.
std::int64_t CffReader::ReadUnsigned(int n) {
  if (n < 1 || n > 4 || Remaining() < n) {
    // Failure moves to the end, so loops that test AtEnd() stop instead of trying the same bytes
    // again.
    pos_ = size_;
    return -1;
  }
  std::int64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | data_[pos_++];
  return v;
}

bool CffReader::SetOffsetSize(int n) {
  // A size outside 1..4 is refused and the former size stays in force.
  if (n < 1 || n > 4) return false;
  offsetSize_ = n;
  return true;
}

// Returns one operand or operator. A reserved byte, or a number cut off by the end, gives back the
// token unfilled, and the DICT loops pass over it.
CffDictToken CffReader::ReadDictToken() {
  CffDictToken t;
  const int b0 = GetByte();
  if (b0 < 0 || b0 == 255) return t;
  if (b0 <= 27 || b0 == 31) {
    t.kind = CffDictToken::kOperator;
    t.op = b0;
    if (b0 == kOpEscape) {
      const int b1 = GetByte();
      // The escape forms match constants such as kOpFontMatrix: bytes 12 and 7 give 0xC07. A
      // missing second byte counts as 0.
      t.op = 0xC00 | (b1 < 0 ? 0 : b1);
    }
    return t;
  }
  if (b0 == 28) {
    const std::int64_t v = ReadUnsigned(2);
    if (v < 0) return t;
    t.kind = CffDictToken::kInteger;
    // The narrowing cast restores the sign: 0xFFFF becomes -1.
    t.integer = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    return t;
  }
  if (b0 == 29) {
    const std::int64_t v = ReadUnsigned(4);
    if (v < 0) return t;
    t.kind = CffDictToken::kInteger;
    t.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return t;
  }
  if (b0 == 30) {
    // Nibbles into text; 13 is reserved and stands for itself.
    char text[128];
    int n = 0;
    auto put = [&](const char* s) {
      // Stops at 127 characters to keep room for the closing zero. Further digits are read but
      // dropped.
      for (; *s != 0 && n < static_cast<int>(sizeof text) - 1; ++s) text[n++] = *s;
    };
    for (bool done = false; !done;) {
      const int b = GetByte();
      if (b < 0) break;
      // The high nibble comes first. Bytes 0x0A 0x5F read as 0, point, 5, end: the text "0.5".
      for (int nibble : {b >> 4, b & 15}) {
        if (nibble == 15) {
          done = true;
          break;
        }
        if (nibble <= 9) {
          const char digit[2] = {static_cast<char>('0' + nibble), 0};
          put(digit);
        } else if (nibble == 10) {
          put(".");
        } else if (nibble == 11) {
          put("E");
        } else if (nibble == 12) {
          put("E-");
        } else if (nibble == 13) {
          put("13");
        } else {
          put("-");
        }
      }
    }
    text[n] = 0;
    // The C locale's decimal point: the text never holds another.
    double value = 0.0;
    {
      String wide;
      wide.AssignWStr(u"");
      for (int i = 0; i < n; ++i) wide.AppendChar(static_cast<char16_t>(text[i]));
      value = wide.ToDouble();
    }
    t.kind = CffDictToken::kReal;
    // An exponent too large for a double would give infinity, which must not reach the font
    // matrix.
    t.real = std::isfinite(value) ? value : 0.0;
    return t;
  }
  t.kind = CffDictToken::kInteger;
  if (b0 <= 246) {
    t.integer = b0 - 139;
  } else {
    const int b1 = GetByte();
    if (b1 < 0) return CffDictToken{};
    t.integer = b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108;
  }
  return t;
}

// Reads a counted table of byte strings and leaves the reader behind it on success. False means no
// items could be read; a table with some bad offsets still returns true, with damaged set.
bool ReadCffIndex(CffReader& reader, CffIndex& index) {
  index.items.clear();
  index.damaged = false;
  // The count is an unsigned 16-bit number: 32768 to 65535 items are allowed.
  const std::int64_t count = reader.ReadUnsigned(2);
  if (count < 0) {
    index.end = reader.Tell();
    return false;
  }
  // An empty INDEX is the count alone, with no offset size or offsets after it.
  if (count == 0) {
    index.end = reader.Tell();
    return true;
  }
  const int offSize = reader.GetByte();
  if (!reader.SetOffsetSize(offSize)) {
    warnings::Reportf(WarningCode::kFontProgramDamaged,
                      "CFF INDEX offset size %d outside 1..4; INDEX skipped", offSize);
    index.end = reader.Size();
    return false;
  }
  // Checked before the offsets are allocated, so a short file with a large count is turned away
  // first. There is one offset more than items, to mark the end of the last.
  if (static_cast<std::int64_t>(reader.Remaining()) < (count + 1) * offSize) {
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "CFF INDEX offsets run past the end of the program; INDEX skipped");
    index.end = reader.Size();
    return false;
  }
  std::vector<std::int64_t> offsets(static_cast<std::size_t>(count + 1));
  for (auto& o : offsets) o = reader.ReadOffset();
  // Offsets count from the byte before the data.
  const std::int64_t base = reader.Tell() - 1;
  const std::int64_t available = reader.Remaining();
  // Bad items keep their place as empty entries. Dropping them would shift the numbers by which
  // glyphs, strings and subroutines are looked up.
  index.items.resize(static_cast<std::size_t>(count));
  std::int64_t last = 1;
  for (std::size_t i = 0; i < index.items.size(); ++i) {
    // Offsets start at 1. With two items and one-byte offsets in an INDEX at 0, the data starts at
    // byte 6, base is 5, and offset 1 leads to 6.
    const std::int64_t from = offsets[i], to = offsets[i + 1];
    if (from < 1 || to < from || to - 1 > available) {
      index.damaged = true;
      continue;
    }
    // A pointer into the reader's bytes, not a copy, so the items are good just as long as those
    // bytes stay in place.
    index.items[i].data = reader.Data() + base + from;
    index.items[i].size = static_cast<std::int32_t>(to - from);
    last = std::max(last, to);
  }
  if (index.damaged) {
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "CFF INDEX offsets out of order or past the data; those items are empty");
  }
  const std::int64_t end =
      offsets.back() >= 1 && offsets.back() - 1 <= available ? base + offsets.back() : base + last;
  index.end = static_cast<std::int32_t>(end);
  reader.Seek(end);
  return true;
}

// ---- renderer ----

CffFontRenderer::CffFontRenderer(const Type1FontRequest& request, GDC* device)
    : OutlineFontRenderer(request, device) {
  stack_.reserve(100);
  // Copied before an encoding is made, because both places that make one pass differences_ to it.
  if (request.differences != nullptr) differences_.Assign(*request.differences);
  // A known encoding name from the request wins. Otherwise none is set here, and LoadFromMemory
  // takes the program's own.
  if (FindBuiltInEncoding(request.encodingName) != nullptr) {
    SetEncoding(new FontEncoding(request.encodingName, &differences_));
  }
}

CffFontRenderer::~CffFontRenderer() { delete ownEncoding_; }

// The bias depends on the number of subroutines, so it is worked out anew for the local and the
// global list.
std::int32_t CffFontRenderer::SubrBias(std::size_t count) {
  if (count < 1240) return 107;
  if (count < 33900) return 1131;
  return 32768;
}

// Standard names come first and the program's own strings follow: the first custom number is item
// 0 of customStrings_. Null means there is no such string.
const String* CffFontRenderer::NameOfSid(std::int32_t sid) const {
  if (sid < 0) return nullptr;
  if (sid < kFirstCustomSid) return CffStandardStringConstant(sid);
  const std::size_t i = static_cast<std::size_t>(sid - kFirstCustomSid);
  return i < customStrings_.size() ? &customStrings_[i] : nullptr;
}

// The reverse of NameOfSid. Standard names are tried first, and among equal custom strings the
// first is found.
std::int32_t CffFontRenderer::SidOfGlyphName(const String& name) const {
  const int sid = CffStandardSidOfName(name);
  if (sid >= 0) return sid;
  for (std::size_t i = 0; i < customStrings_.size(); ++i) {
    if (customStrings_[i] == name) return kFirstCustomSid + static_cast<std::int32_t>(i);
  }
  return -1;
}

// Searches the part where charset and charstrings overlap, so a result can be used as an index
// into either. Returns -1 if the string number has no glyph.
int CffFontRenderer::GlyphIndexOfSid(std::int32_t sid) const {
  const std::size_t n = std::min(charset_.size(), charStrings_.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (charset_[i] == sid) return static_cast<int>(i);
  }
  return -1;
}

int CffFontRenderer::LoadFontProgram(InputStream* in) {
  if (in == nullptr) return 0;
  // The stream may have been read before, so reading starts again from its beginning.
  in->Rewind();
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[8192];
  for (;;) {
    const std::int32_t n = in->Read(buffer, sizeof buffer);
    if (n <= 0) break;
    // Tested before each block is added, so memory use stays within the limit even for an endless
    // stream.
    if (static_cast<std::int64_t>(bytes.size()) + n > kMaxProgramSize) {
      warnings::Report(WarningCode::kFontProgramDamaged, "CFF program too large; not used");
      return 0;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return LoadFromMemory(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// Returns -1 when loaded and 0 when not. The steps depend on one another: the Top DICT gives the
// offsets, the charstrings give the glyph count for the charset, and the charset gives the names
// for encoding and placing.
int CffFontRenderer::LoadFromMemory(const std::uint8_t* data, std::int32_t size) {
  if (cache_ == nullptr || data == nullptr || size < 4) return 0;
  // The reader and the INDEX items point into this copy, so it must not be resized until the
  // glyphs are placed.
  program_.assign(data, data + size);
  CffReader reader(program_.data(), size);
  totalSteps_ = 0;
  glyphsCut_ = 0;
  glyphsDamaged_ = 0;
  warnedSubr_ = false;

  // Header: the Name INDEX follows at the header size.
  reader.Seek(2);
  // The third byte holds the header size. Seeking there instead of to a fixed 4 allows for a
  // longer header.
  const int headerSize = reader.GetByte();
  if (headerSize < 4 || !reader.Seek(headerSize)) {
    warnings::Report(WarningCode::kFontProgramDamaged, "CFF header damaged; not used");
    program_.clear();
    return 0;
  }
  CffIndex names, topDicts, strings, globals;
  // These four tables follow each other without offsets of their own, so each read starts where
  // the last one stopped and the order cannot change.
  ReadCffIndex(reader, names);
  ReadCffIndex(reader, topDicts);
  ReadCffIndex(reader, strings);
  ReadCffIndex(reader, globals);
  ReadTopDict(reader, topDicts);

  customStrings_.clear();
  customStrings_.reserve(strings.items.size());
  for (const CffBytes& item : strings.items) {
    String s;
    // The solidus puts custom strings in the form of a PDF name, so that they can match the names
    // in an encoding.
    s.AssignWStr(u"/");
    for (std::int32_t i = 0; i < item.size; ++i) s.AppendChar(item.data[i]);
    customStrings_.push_back(s);
  }
  globalSubrs_ = globals.items;
  globalBias_ = SubrBias(globalSubrs_.size());

  bool ok = true;
  // A CID-keyed program is given up here, though the INDEX tables before it have been read.
  if (cidKeyed_) {
    warnings::Report(WarningCode::kFontFallback, "CID-keyed CFF program is not read");
    ok = false;
  }
  if (ok && charStringsOffset_ <= 0) ok = false;
  CffIndex charStrings;
  if (ok) {
    if (!reader.Seek(charStringsOffset_) || !ReadCffIndex(reader, charStrings)) {
      warnings::Report(WarningCode::kFontProgramDamaged,
                       "CFF CharStrings offset outside the program");
      ok = false;
    }
    charStrings_ = charStrings.items;
  }
  if (ok && privateOffset_ <= 0) ok = false;
  if (ok) ok = ReadPrivateDict(reader);
  if (ok && localSubrsOffset_ != 0) {
    CffIndex locals;
    // This offset counts from the start of the Private DICT, not of the program: 200 and 50 lead
    // to byte 250.
    if (reader.Seek(static_cast<std::int64_t>(privateOffset_) + localSubrsOffset_) &&
        ReadCffIndex(reader, locals)) {
      localSubrs_ = locals.items;
    } else {
      // Not fatal: the list stays as it was, and calls to missing subroutines are skipped one by
      // one.
      warnings::Report(WarningCode::kFontProgramDamaged, "CFF local Subrs outside the program");
    }
  }
  // Worked out after the list is filled; an empty list gets a bias too.
  localBias_ = SubrBias(localSubrs_.size());
  if (!ok) {
    program_.clear();
    return 0;
  }

  // Encoding, then charset (the charset's length comes from the glyph count).
  encodingCodes_.clear();
  supplements_.clear();
  predefinedEncoding_ = nullptr;
  // Some small offsets are codes for predefined encodings and must be tested before the value is
  // used as a position.
  if (encodingOffset_ == kStandardEncoding) {
    predefinedEncoding_ = CffStandardEncodingSids();
  } else if (encodingOffset_ == kExpertEncoding) {
    predefinedEncoding_ = CffExpertEncodingSids();
  } else if (reader.Seek(encodingOffset_)) {
    ReadEncoding(reader);
  } else {
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "CFF Encoding outside the program; none used");
  }
  charset_.clear();
  if (charsetOffset_ == kIsoAdobeCharset) {
    // In this charset the glyph index and the string number are equal, from 0 to 228.
    for (std::int32_t sid = 0; sid <= 228; ++sid) charset_.push_back(sid);
  } else if (charsetOffset_ == kExpertCharset) {
    const std::int32_t* sids;
    const int n = CffExpertCharset(&sids);
    charset_.assign(sids, sids + n);
  } else if (charsetOffset_ == kExpertSubsetCharset) {
    const std::int32_t* sids;
    const int n = CffExpertSubsetCharset(&sids);
    charset_.assign(sids, sids + n);
  } else if (reader.Seek(charsetOffset_)) {
    ReadCharset(reader);
  } else {
    charset_.push_back(0);
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "CFF charset outside the program; none used");
  }
  // A predefined charset can be longer than the font; the names without a glyph are cut off.
  if (charset_.size() > charStrings_.size()) charset_.resize(charStrings_.size());

  // Needs the charset and custom strings, so it comes after both, and it must come before the
  // check for a missing encoding.
  BuildOwnEncoding();
  if (Encoding() == nullptr && ownEncoding_ != nullptr) {
    SetEncoding(new FontEncoding(*ownEncoding_, &differences_));
  }
  if (Encoding() != nullptr) PlaceGlyphs();
  if (glyphsCut_ > 0) {
    warnings::Reportf(WarningCode::kFontProgramDamaged,
                      "%d CFF charstrings stopped at a work or nesting limit", glyphsCut_);
  }
  if (glyphsDamaged_ > 0) {
    warnings::Reportf(WarningCode::kFontProgramDamaged,
                      "CFF program: %d glyphs with broken charstrings keep what they drew",
                      glyphsDamaged_);
  }
  // Outlines are built; the program is no longer needed.
  program_.clear();
  program_.shrink_to_fit();
  // These lists point into the program that was just freed, so they must go with it. The charset
  // and custom strings hold their own data and stay.
  charStrings_.clear();
  globalSubrs_.clear();
  localSubrs_.clear();
  SetLoaded(true);
  return -1;
}

// Operands come before their operator, so they are collected until one arrives and then dropped,
// also when the operator is not one used here.
bool CffFontRenderer::ReadTopDict(CffReader& reader, const CffIndex& topDicts) {
  fontMatrix_ = Matrix(1, 0, 0, 1, 0, 0);
  for (const CffBytes& item : topDicts.items) {
    CffReader dict(item.data, item.size);
    std::vector<DictOperand> operands;
    while (!dict.AtEnd()) {
      const CffDictToken t = dict.ReadDictToken();
      if (t.kind == CffDictToken::kNone) continue;
      if (t.kind != CffDictToken::kOperator) {
        if (static_cast<int>(operands.size()) < kMaxDictOperands) {
          operands.push_back({t.kind == CffDictToken::kReal, t.integer, t.real});
        }
        continue;
      }
      const int n = static_cast<int>(operands.size());
      // Counts back from the end: last(0) is the operand right before the operator. Extra operands
      // in front do no harm.
      auto last = [&](int k) { return operands[static_cast<std::size_t>(n - 1 - k)]; };
      switch (t.op) {
        case kOpCharset:
          if (n >= 1) charsetOffset_ = last(0).AsInteger();
          break;
        case kOpEncoding:
          if (n >= 1) encodingOffset_ = last(0).AsInteger();
          break;
        case kOpCharStrings:
          if (n >= 1) charStringsOffset_ = last(0).AsInteger();
          break;
        case kOpPrivate:
          // The size comes first and the offset second, so the offset is the last operand.
          if (n >= 2) {
            privateOffset_ = last(0).AsInteger();
            privateSize_ = last(1).AsInteger();
          }
          break;
        case kOpFontMatrix:
          if (n >= 6) {
            double m[6];
            // Scaled by 1000 so that the usual entry of 0.001 becomes 1 and the outline keeps
            // whole glyph units.
            for (int i = 0; i < 6; ++i)
              m[i] = operands[static_cast<std::size_t>(n - 6 + i)].AsReal() * 1000.0;
            fontMatrix_ = Matrix(m[0], m[1], m[2], m[3], m[4], m[5]);
          }
          break;
        case kOpRos:
          cidKeyed_ = true;
          break;
        default:
          break;
      }
      operands.clear();
    }
  }
  // The four linear parts are kept for the outlines; the translation is not passed on to them.
  unitMatrix_[0] = fontMatrix_.a;
  unitMatrix_[1] = fontMatrix_.b;
  unitMatrix_[2] = fontMatrix_.c;
  unitMatrix_[3] = fontMatrix_.d;
  (void)reader;
  return true;
}

bool CffFontRenderer::ReadPrivateDict(CffReader& reader) {
  // Added in 64 bits, so that two large values cannot wrap around and pass the range test.
  const std::int64_t end = static_cast<std::int64_t>(privateOffset_) + privateSize_;
  if (privateSize_ < 0 || !reader.Seek(privateOffset_) || end > reader.Size()) {
    warnings::Report(WarningCode::kFontProgramDamaged, "CFF Private DICT outside the program");
    return false;
  }
  CffReader dict(reader.Data() + privateOffset_, privateSize_);
  std::vector<DictOperand> operands;
  while (!dict.AtEnd()) {
    const CffDictToken t = dict.ReadDictToken();
    if (t.kind == CffDictToken::kNone) continue;
    if (t.kind != CffDictToken::kOperator) {
      if (static_cast<int>(operands.size()) < kMaxDictOperands) {
        operands.push_back({t.kind == CffDictToken::kReal, t.integer, t.real});
      }
      continue;
    }
    // The one entry used here. Without it localSubrsOffset_ is not changed.
    if (t.op == kOpSubrs && !operands.empty()) localSubrsOffset_ = operands.back().AsInteger();
    operands.clear();
  }
  return true;
}

// Fills encodingCodes_ so that entry i is the code of glyph i. An unknown format leaves it empty,
// and a list cut short keeps the codes read so far.
void CffFontRenderer::ReadEncoding(CffReader& reader) {
  constexpr int kFormatMask = 0x7F;
  constexpr int kSupplementFlag = 0x80;
  const int format = reader.GetByte();
  if (format < 0) return;
  encodingCodes_.push_back(0);  // .notdef
  if ((format & kFormatMask) == 0) {
    // At the end of the data this is -1, and the loop does not run.
    const int n = reader.GetByte();
    for (int i = 0; i < n; ++i) {
      const int code = reader.GetByte();
      if (code < 0) break;
      encodingCodes_.push_back(code);
    }
  } else if ((format & kFormatMask) == 1) {
    const int ranges = reader.GetByte();
    for (int r = 0; r < ranges; ++r) {
      const int first = reader.GetByte(), left = reader.GetByte();
      if (first < 0 || left < 0) break;
      // The second byte counts the codes after the first: 65 with 2 gives 65, 66 and 67.
      for (int c = first; c <= first + left; ++c) encodingCodes_.push_back(c);
    }
  } else {
    encodingCodes_.clear();
    return;
  }
  // The high bit of the format says that extra pairs follow, giving a glyph a further code by its
  // string number.
  if ((format & kSupplementFlag) != 0) {
    const int n = reader.GetByte();
    for (int i = 0; i < n; ++i) {
      const int code = reader.GetByte();
      const std::int64_t sid = reader.ReadUnsigned(2);
      if (code < 0 || sid < 0) break;
      supplements_.emplace_back(code, static_cast<std::int32_t>(sid));
    }
  }
}

// Entry i is the string number of glyph i. The table has no length of its own, so charStrings_
// must be filled before this runs.
void CffFontRenderer::ReadCharset(CffReader& reader) {
  charset_.assign(1, 0);  // .notdef
  const std::size_t glyphs = charStrings_.size();
  const int format = reader.GetByte();
  if (format < 0 || format > 2) return;
  while (charset_.size() < glyphs && !reader.AtEnd()) {
    const std::int64_t sid = reader.ReadUnsigned(2);
    if (sid < 0) break;
    if (format == 0) {
      charset_.push_back(static_cast<std::int32_t>(sid));
      continue;
    }
    // Formats 1 and 2 differ just in the width of this count. Sid 100 with 3 left gives 100 to
    // 103.
    const std::int64_t left = reader.ReadUnsigned(format == 1 ? 1 : 2);
    if (left < 0) break;
    // The glyph count also stops a range midway, so a large count cannot make the list longer than
    // needed.
    for (std::int64_t k = 0; k <= left && charset_.size() < glyphs; ++k) {
      charset_.push_back(static_cast<std::int32_t>(sid + k));
    }
  }
}

void CffFontRenderer::BuildOwnEncoding() {
  delete ownEncoding_;
  ownEncoding_ = new GlyphNameTable();
  // Fill every slot first, so that Set can reach all codes.
  for (int code = 0; code < GlyphNameTable::kSlots; ++code) ownEncoding_->Add(nullptr);
  auto set = [&](std::int32_t sid, int code) {
    const String* name = NameOfSid(sid);
    if (name == nullptr) return;
    // Set hands back the entry it replaced, and that has to be deleted here.
    delete ownEncoding_->Set(name, code);
  };
  if (predefinedEncoding_ != nullptr) {
    for (int code = 0; code < 256; ++code) set(predefinedEncoding_[code], code);
    return;
  }
  // Glyph i links the two lists: its code comes from one and its name from the other. Entries
  // without a partner are left out.
  const std::size_t n = std::min(encodingCodes_.size(), charset_.size());
  for (std::size_t i = 0; i < n; ++i) set(charset_[i], encodingCodes_[i]);
  // Applied last, so a supplement replaces a name already set for the same code.
  for (const auto& [code, sid] : supplements_) set(sid, code);
}

void CffFontRenderer::PlaceGlyphs() {
  FontEncoding* encoding = Encoding();
  const std::size_t n = std::min(charset_.size(), charStrings_.size());
  std::int64_t itemsPlaced = 0;
  // Two limits are needed: a glyph can take many steps and draw little, or be short work but large
  // and copied to many codes.
  auto overBudget = [&] {
    if (totalSteps_ <= kMaxStepsPerFont && itemsPlaced <= kMaxOutlineItemsPerFont) return false;
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "CFF program asks for too much work; later glyphs are left out");
    return true;
  };
  for (std::size_t g = 0; g < n; ++g) {
    if (overBudget()) return;
    const String* name = NameOfSid(charset_[g]);
    // A name for which the encoding gives 0 is passed over before it is interpreted, so such
    // glyphs cost no steps.
    if (name == nullptr || encoding->CodeOfGlyphName(*name) == 0) continue;
    std::unique_ptr<Contour> outline;
    std::int32_t code = 0;
    int more;
    do {
      // Moves code on to the next one with this name. A result of 0 means there are no more, but
      // the code from that call is still placed.
      more = encoding->NextCodeOfGlyphName(code, *name);
      // Interpreted at the first code and reused for the others, so a glyph with three codes is
      // run once.
      if (outline == nullptr) {
        outline = std::make_unique<Contour>();
        outline->SetMatrix(unitMatrix_);
        InterpretGlyph(static_cast<int>(g), *outline);
      }
      // Checked again because interpreting has just added steps; a glyph that goes over the limit
      // is not placed.
      if (overBudget()) return;
      // Every code of the glyph gets its own copy of the one outline.
      cache_->SetOutline(code, new Contour(*outline));
      itemsPlaced += outline->ItemCount();
    } while (more != 0);
  }
}

// ---- factory ----

FontRenderer* CreateCffRenderer(Type1FontRequest* request, GDC* device) {
  if (request == nullptr || request->embeddedStream == nullptr) return nullptr;
  // Holds a share of the request while the renderer and its stream are in use here.
  Ref<Type1FontRequest> held = Ref<Type1FontRequest>::Share(request);
  auto renderer = std::make_unique<CffFontRenderer>(*request, device);
  InputStream* stream = request->embeddedStream;
  // The result is not looked at here, because the stream must be closed either way; IsValid()
  // decides further down.
  renderer->LoadFontProgram(stream);
  stream->Close();
  String description;
  description.AssignWStr(u"T1C: ");
  description.Append(request->name);
  renderer->SetDescription(description);
  if (renderer->IsValid() == 0) {
    warnings::Report(WarningCode::kFontFallback, "embedded CFF program not loaded");
    // The renderer is deleted on this way out, and the caller gets null and can turn to another
    // source.
    return nullptr;
  }
  return renderer.release();
}
