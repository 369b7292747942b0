// CffFontRenderer: the outline renderer of embedded Compact Font Format
// programs (/FontFile3 of subtype /Type1C). The loader reads one name-keyed
// font, names every glyph through its charset, maps the names to codes
// through the font's encoding and runs each encoded glyph's Type 2 charstring
// once into an outline; drawing is the outline renderer's.
//
// The program is read into memory whole and every structure is reached by
// its offset, so fonts that store their parts in an unusual order load as
// well as ordered ones. Every count, offset and index from the program is
// checked against the data before it is used.
#pragma once

#include <cstdint>
#include <vector>

#include "fonts/encoding/differences_list.h"
#include "fonts/outline/outline_font_renderer.h"
#include "foundation/string.h"

class Contour;
class GlyphNameTable;
class Type1FontRequest;

// A slice of the program's bytes.
struct CffBytes {
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
};

// One decoded DICT item.
struct CffDictToken {
  enum Kind : std::uint8_t { kNone, kOperator, kReal, kInteger };
  Kind kind = kNone;
  std::int32_t op = 0;  // two-byte operators are 0xC00 | second byte
  std::int32_t integer = 0;
  double real = 0.0;
};

// A byte reader over the program in memory. Reads past the end answer -1 and
// leave the position at the end.
class CffReader {
 public:
  CffReader(const std::uint8_t* data, std::int32_t size) : data_(data), size_(size) {}

  std::int32_t Size() const { return size_; }
  std::int32_t Tell() const { return pos_; }
  // False (position unchanged) for an offset outside 0..size.
  bool Seek(std::int64_t offset);
  bool AtEnd() const { return pos_ >= size_; }
  std::int32_t Remaining() const { return size_ - pos_; }
  // The next byte, or -1 at the end.
  int GetByte();
  // Big-endian unsigned of n bytes (1..4); -1 when the data end first.
  std::int64_t ReadUnsigned(int n);
  // Offset widths other than 1..4 are refused.
  bool SetOffsetSize(int n);
  std::int64_t ReadOffset() { return ReadUnsigned(offsetSize_); }
  // Decodes one DICT token; kind none for byte 255 or the end of the data.
  CffDictToken ReadDictToken();
  const std::uint8_t* Data() const { return data_; }

 private:
  const std::uint8_t* data_;
  std::int32_t size_;
  std::int32_t pos_ = 0;
  int offsetSize_ = 1;
};

// An INDEX as read: its items as slices of the program.
struct CffIndex {
  std::vector<CffBytes> items;
  bool damaged = false;  // some offsets were out of order or beyond the data
  std::int32_t end = 0;  // the offset just after the INDEX
};

// Reads the INDEX at the reader's position. False when its header does not
// fit the data (the INDEX is then empty).
bool ReadCffIndex(CffReader& reader, CffIndex& index);

// The predefined encodings and charsets (by SID).
const std::int32_t* CffStandardEncodingSids();  // 256 SIDs by code
const std::int32_t* CffExpertEncodingSids();    // 256 SIDs by code
int CffExpertCharset(const std::int32_t** sids);
int CffExpertSubsetCharset(const std::int32_t** sids);
// The SID of a standard string, or -1.
int CffStandardSidOfName(const String& name);

class CffFontRenderer : public OutlineFontRenderer {
 public:
  // Limits that keep a hostile program's work bounded.
  static constexpr int kMaxSubrDepth = 10;
  static constexpr int kMaxSeacDepth = 1;
  static constexpr std::int64_t kMaxStepsPerGlyph = 200000;
  // Whole-font limits: the work of all glyphs, and the outline points kept
  // (a glyph reached by many codes counts once per code).
  static constexpr std::int64_t kMaxStepsPerFont = 4000000;
  static constexpr std::int64_t kMaxOutlineItemsPerFont = 1000000;
  static constexpr int kMaxOperands = 4096;
  static constexpr std::int32_t kMaxProgramSize = 64 * 1024 * 1024;

  // Charset and encoding offsets that name the predefined tables.
  static constexpr std::int32_t kIsoAdobeCharset = 0;
  static constexpr std::int32_t kExpertCharset = 1;
  static constexpr std::int32_t kExpertSubsetCharset = 2;
  static constexpr std::int32_t kStandardEncoding = 0;
  static constexpr std::int32_t kExpertEncoding = 1;

  CffFontRenderer(const Type1FontRequest& request, GDC* device);
  ~CffFontRenderer() override;

  // Reads the whole stream and builds the outline of every encoded code. -1
  // when loaded; 0 without CharStrings or a Private DICT, or for data that
  // are not a CFF program.
  int LoadFontProgram(InputStream* in) override;
  // The same over bytes in memory.
  int LoadFromMemory(const std::uint8_t* data, std::int32_t size);

  // The first glyph whose charset entry is the SID, or -1.
  int GlyphIndexOfSid(std::int32_t sid) const;
  // The SID whose string is the name (standard strings first), or -1.
  std::int32_t SidOfGlyphName(const String& name) const;
  // The name of a SID: a standard string or the font's own; null beyond both.
  const String* NameOfSid(std::int32_t sid) const;

  // Runs one glyph's charstring into the outline (as the loader does); for
  // tests. 1 done, 0 when the glyph index is outside the CharStrings.
  int InterpretGlyph(int glyph, Contour& outline);
  // Runs a charstring into the outline from the position on. 1.
  int InterpretCharString(CffBytes bytes, std::int32_t& position, Contour& outline);
  static std::int32_t ReadCharStringOperator(CffBytes bytes, std::int32_t& position);
  // One number; false (position at the end) when its bytes run past the end.
  static bool ReadCharStringNumber(CffBytes bytes, std::int32_t& position, std::int32_t& value);
  static std::int32_t SubrBias(std::size_t count);

  // Work counters, for tests: operators and numbers interpreted since the
  // last load, how many charstrings were cut short by a limit, and how many
  // were broken (operands past the stack, a hint mask or a number past the
  // end, no endchar): those keep what they drew.
  std::int64_t StepsDone() const { return totalSteps_; }
  int GlyphsCut() const { return glyphsCut_; }
  int GlyphsDamaged() const { return glyphsDamaged_; }

  int GlyphCount() const { return static_cast<int>(charStrings_.size()); }
  const std::vector<std::int32_t>& Charset() const { return charset_; }
  const GlyphNameTable* OwnEncoding() const { return ownEncoding_; }
  const double* FontUnitMatrix() const { return unitMatrix_; }
  const Matrix& FontMatrix() const { return fontMatrix_; }

 private:
  bool ReadTopDict(CffReader& reader, const CffIndex& topDicts);
  bool ReadPrivateDict(CffReader& reader);
  void ReadEncoding(CffReader& reader);
  void ReadCharset(CffReader& reader);
  void SetPredefinedCharset(const std::int32_t* sids, int count);
  void BuildOwnEncoding();
  void PlaceGlyphs();
  bool RunSubr(const std::vector<CffBytes>& subrs, std::int32_t bias, Contour& outline);
  void Seac(Contour& outline);
  // Operand stack helpers.
  void Push(std::int32_t v);
  std::int32_t Pop();
  void Clear() { stack_.clear(); }
  int Depth() const { return static_cast<int>(stack_.size()); }
  std::int32_t At(int i) const { return stack_[static_cast<std::size_t>(i)]; }
  bool EscapeOperator(int op, Contour& outline);
  void ResetGlyphState();

  DifferencesList differences_;
  std::vector<std::uint8_t> program_;  // lives only while loading
  std::int32_t charsetOffset_ = 0;
  std::int32_t encodingOffset_ = 0;
  std::int32_t charStringsOffset_ = 0;
  std::int32_t privateSize_ = 0;
  std::int32_t privateOffset_ = 0;
  std::int32_t localSubrsOffset_ = 0;
  bool cidKeyed_ = false;

  std::vector<std::int32_t> encodingCodes_;  // by glyph index, custom Encoding only
  std::vector<std::pair<std::int32_t, std::int32_t>> supplements_;  // (code, SID)
  const std::int32_t* predefinedEncoding_ = nullptr;                // 256 SIDs, or none
  GlyphNameTable* ownEncoding_ = nullptr;
  std::vector<std::int32_t> charset_;
  std::vector<CffBytes> charStrings_;
  std::vector<CffBytes> globalSubrs_;
  std::vector<CffBytes> localSubrs_;
  std::int32_t globalBias_ = 107;
  std::int32_t localBias_ = 107;
  std::vector<String> customStrings_;
  double unitMatrix_[4] = {1, 0, 0, 1};

  // Charstring state, per glyph.
  std::vector<std::int32_t> stack_;
  std::int32_t stemCount_ = 0;
  int subrDepth_ = 0;
  int seacDepth_ = 0;
  std::int64_t steps_ = 0;
  bool cut_ = false;
  bool ended_ = false;    // endchar reached
  bool damaged_ = false;  // the charstring broke a rule of its format
  bool warnedSubr_ = false;
  std::int64_t totalSteps_ = 0;
  int glyphsCut_ = 0;
  int glyphsDamaged_ = 0;
};

// The CFF branch of the "Type1" engine: a request with an embedded Type1C
// program. Null when the program does not load.
FontRenderer* CreateCffRenderer(Type1FontRequest* request, GDC* device);
