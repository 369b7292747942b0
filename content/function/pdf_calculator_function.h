// PdfCalculatorFunction: a type 4 function, a program in a small subset of
// PostScript kept as text and read afresh, token by token, on every
// evaluation.
#pragma once

#include <cstdint>

#include "content/function/pdf_function.h"
#include "foundation/string.h"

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

class PdfCalculatorFunction : public PdfFunction {
 public:
  // Blocks run inside blocks no deeper than this.
  static constexpr int kMaxBlockDepth = 64;

  PdfCalculatorFunction(const PdfDict& dict, SeekableInputStream* fileStream,
                        const std::uint8_t* fileKey);
  PdfCalculatorFunction(const PdfDict& dict, const String& program);

  std::int16_t Evaluate(const DoubleVector& inputs, DoubleVector& outputs) const override;
  int FunctionType() const override { return 4; }

  // Runs one level from the stream's position to the end of the text or the
  // closing brace of the block; answers a result code.
  static int Run(StringInputStream& text, CalcStack& stack, int depth = 0);
  // Executes one operator word; 0, 1, 3, 4 or 5.
  static int ExecuteOperator(CalcStack& stack, const String& word);

  // Result code of the last evaluation on this thread (for diagnostics).
  static int LastResult();

  const String& Program() const { return program_; }

 private:
  String program_;
};
