// PdfCalculatorFunction: a type 4 function, a program in a small subset of
// PostScript. The text is read once into a list of instructions (numbers,
// operators, blocks with the place where they end); every evaluation runs
// that list, so that a long program costs its length per evaluation and its
// tokens once. What the text holds that cannot run (an unknown word, a bad
// token, an unclosed block) becomes an instruction that stops the program
// with its code when - and only when - it is reached.
#pragma once

#include <cstdint>

#include "content/function/pdf_function.h"
#include "foundation/string.h"
#include "foundation/vector.h"

class InputStream;
class PdfStream;
class StringInputStream;

// Result codes of one level of execution and of one operator.
enum : int {
  kCalcDone = 0,
  kCalcUnknownWord = 1,
  kCalcLevelEnded = 2,
  kCalcTypeError = 3,
  kCalcStackError = 4,       // too few entries, a bad count, or the stack full
  kCalcUndefinedResult = 5,  // idiv or mod by zero
  kCalcBadToken = 7,
  kCalcTooManyBlocks = 8,
  kCalcUnbalanced = 9,
  kCalcTooDeep = 10,  // blocks nested past kMaxBlockDepth
};

// One stack entry: a number of integer or real kind, or a Boolean.
struct CalcValue {
  enum Kind : std::uint8_t { kInt, kReal, kBool };
  Kind kind = kInt;
  std::int32_t i = 0;  // integer kind: the value; real kind: its truncation
  double d = 0.0;      // the value as a double
  bool b = false;

  static CalcValue Int(std::int32_t v);
  static CalcValue Real(double v);
  static CalcValue Bool(bool v);
  bool IsNumber() const { return kind != kBool; }
};

// The operand stack, bounded like PostScript's.
class CalcStack {
 public:
  static constexpr int kCapacity = 100;

  int Count() const { return count_; }
  bool Push(const CalcValue& v) {
    if (count_ >= kCapacity) return false;
    items_[count_++] = v;
    return true;
  }
  CalcValue Pop() { return items_[--count_]; }
  // depth 0 is the top entry.
  CalcValue& At(int depth) { return items_[count_ - 1 - depth]; }
  void Drop(int n) { count_ -= n; }

 private:
  CalcValue items_[kCapacity];
  int count_ = 0;
};

// One instruction of a compiled program.
struct CalcInstruction {
  enum Kind : std::uint8_t {
    kPush,      // value
    kOperator,  // op: an operator of the table
    kIf,
    kIfElse,
    kBlock,  // a block starts after it; next: the instruction after its end
    kEnd,    // the end of a level: "}" or the end of the text
    kStop,   // stops the level with code
  };
  Kind kind = kEnd;
  std::uint8_t op = 0;
  std::int32_t next = 0;
  std::int32_t code = 0;
  CalcValue value;
};

// A program read into instructions; the top level starts at instruction 0.
class CalcProgram {
 public:
  // Reads the text from the stream's position to its end (or to a "}" that
  // closes nothing, where the top level ends). False when memory ran out.
  bool Compile(InputStream& text);
  // Runs the level that starts at instruction `at`: the result code of the
  // first level, as the text interpreter gave it.
  int Execute(CalcStack& stack, int at = 0, int depth = 0) const;
  int Count() const { return code_.Count(); }

  // Tokens read by every compilation so far (tests count them).
  static std::uint64_t TokensRead();

 private:
  bool Emit(const CalcInstruction& instruction) { return code_.Push(instruction) != 0; }

  Vector<CalcInstruction> code_;
};

class PdfCalculatorFunction : public PdfFunction {
 public:
  // Blocks run inside blocks no deeper than this.
  static constexpr int kMaxBlockDepth = 64;

  // The program from the stream's data (read once, then compiled).
  PdfCalculatorFunction(const PdfDict& dict, PdfStream* data);
  PdfCalculatorFunction(const PdfDict& dict, const String& program);

  std::int16_t Evaluate(const DoubleVector& inputs, DoubleVector& outputs) const override;
  int FunctionType() const override { return 4; }

  // Compiles the text from the stream's position and runs its first level
  // (to the end of the text or a closing brace); answers a result code.
  static int Run(StringInputStream& text, CalcStack& stack, int depth = 0);
  // Executes one operator word; 0, 1, 3, 4 or 5.
  static int ExecuteOperator(CalcStack& stack, const String& word);

  // Result code of the last evaluation on this thread (for diagnostics).
  static int LastResult();

  // Evaluations of this function so far.
  std::uint64_t Evaluations() const { return evaluations_; }
  int InstructionCount() const { return program_.Count(); }

 private:
  bool CompileText(const String& text);

  CalcProgram program_;
  mutable std::uint64_t evaluations_ = 0;
};
