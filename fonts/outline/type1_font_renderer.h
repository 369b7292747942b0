// Type1FontRenderer: the outline renderer of embedded Type 1 programs. The
// program is scanned once for the few keys that matter, and every glyph some
// code carries is interpreted at load into an outline; hints are ignored and
// drawing never touches a charstring again.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "fonts/encoding/differences_list.h"
#include "fonts/outline/outline_font_renderer.h"
#include "foundation/stack.h"

class Contour;
class GlyphNameTable;
class Type1FontParser;
class Type1FontRequest;

class Type1FontRenderer : public OutlineFontRenderer {
 public:
  // Answers of InterpretCharString.
  static constexpr int kFinished = 1;
  static constexpr int kFailed = -1;
  static constexpr int kStoppedAtSeac = 0;

  static constexpr int kDefaultLenIV = 4;
  // Nesting of callsubr, as the format allows.
  static constexpr int kMaxSubrDepth = 10;
  // Operators and numbers one glyph may take, components of an accented
  // glyph included: far above any real glyph, a bound on hostile ones.
  static constexpr int kMaxGlyphSteps = 20000;
  // And all glyphs of one font together, which bounds the outlines' memory.
  static constexpr std::int64_t kMaxFontSteps = 1000000;
  static constexpr int kMaxOperands = 48;
  // Seven flex points and the start point, with room to spare.
  static constexpr int kMaxFlexValues = 64;
  static constexpr int kFlexValues = 14;

  Type1FontRenderer(const Type1FontRequest& request, GDC* device);
  ~Type1FontRenderer() override;

  // Reads the program; loaded (-1) when no handler failed and at least one
  // code got an outline, else 0. The subroutines are dropped either way.
  int LoadFontProgram(InputStream* in) override;
  // The same from the program's bytes already decoded.
  int LoadFontProgramBytes(std::vector<std::uint8_t> program);

  // Interprets a charstring (one unit per byte, already decrypted) from the
  // position into the outline, with the origin at (ox, oy): kFinished,
  // kFailed, or kStoppedAtSeac (the position is then -1 and the operands
  // are kept aside for the caller).
  int InterpretCharString(const String& charstring, int& position, Contour& outline, int ox,
                          int oy);

  int LenIV() const { return lenIV_; }
  int SubrCount() const { return static_cast<int>(subrs_.size()); }
  // Work and findings of the last load, for the curious (and the tests).
  std::int64_t StepsTaken() const { return stepsTaken_; }
  int GlyphsBuilt() const { return glyphsBuilt_; }
  int GlyphsDamaged() const { return glyphsDamaged_; }
  // Whether the outline of the code came through a division (its points may
  // have lost fractions).
  bool CodeUsedDivision(int code) const { return code >= 0 && code < 256 && divisionCodes_[code]; }
  const double* OutlineMatrix() const { return outlineMatrix_; }

 private:
  struct SeacOperands {
    std::int32_t asb, adx, ady, bchar, achar;
  };
  using Bytes = std::string;

  int Load(Type1FontParser& parser);
  bool Scan(Type1FontParser& in);
  bool ReadFontMatrix(Type1FontParser& in);
  bool ReadLenIV(Type1FontParser& in);
  bool ReadEncoding(Type1FontParser& in);
  bool ReadSubrs(Type1FontParser& in);
  bool ReadCharStrings(Type1FontParser& in);
  bool ReadCharStringBytes(Type1FontParser& in, std::int32_t length, Bytes& out);
  void Decrypt(Bytes& charstring) const;
  // Builds the glyph of every code that carries one of the names; false when
  // a component of an accented glyph fails (the font is then unusable).
  bool BuildGlyphs(const std::unordered_map<std::string, Bytes>& charstrings);
  bool BuildGlyph(const std::unordered_map<std::string, Bytes>& charstrings, const Bytes& cs,
                  int code);
  void StartGlyph();

  int Interpret(const Bytes& cs, int& pos, Contour& outline, int ox, int oy, int depth);
  // The top n operands in the order they were pushed; false (and the glyph
  // marked damaged) when fewer are there.
  bool Take(int n, std::int32_t* out);
  int EndFlex(Contour& outline);
  void MoveToOrigin(Contour& outline);

  Stack<std::int32_t> operands_;
  std::vector<Bytes> subrs_;
  std::vector<bool> subrPresent_;
  std::int32_t lenIV_ = kDefaultLenIV;
  GlyphNameTable* scratchEncoding_ = nullptr;
  DifferencesList differences_;
  double outlineMatrix_[4] = {1, 0, 0, 1};

  // State of one glyph's interpretation.
  std::vector<std::int32_t> flex_;
  bool inFlex_ = false;
  bool ended_ = false;
  bool damaged_ = false;
  bool usedDivision_ = false;
  bool seacPending_ = false;
  SeacOperands seac_{};
  std::int32_t glyphSideBearing_ = 0;
  std::int64_t stepsLeft_ = 0;
  std::int64_t fontStepsLeft_ = kMaxFontSteps;

  std::int64_t stepsTaken_ = 0;
  int glyphsBuilt_ = 0;
  int glyphsDamaged_ = 0;
  bool divisionCodes_[256] = {};
};
