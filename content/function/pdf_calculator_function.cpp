/*
 * Compiles a calculator program, the small PostScript subset of PDF type 4 functions, into a flat
 * list of instructions and runs it on a stack of typed values. The constructors read the program
 * text and compile it once; Evaluate then clips the inputs, pushes them, executes the list and
 * takes the outputs from the top of the stack. Braces become jumps, so Execute passes over a block
 * and enters it by recursion when an "if" or the end of the level calls for it. Operators go
 * through ExecuteOp to a helper chosen by how they use the stack, and each helper answers with a
 * result code.
 */
#include "content/function/pdf_calculator_function.h"

#include <cmath>
#include <cstring>

#include "foundation/string_input_stream.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/syntax/pdf_tokenizer.h"

namespace {

// Programs are a few hundred bytes; an evaluation runs the whole compiled
// program, so a much longer one is hostile data.
constexpr std::int32_t kMaxProgramUnits = 1 << 16;
// The trigonometric operators work in degrees: 30 sin divides by this constant first and comes out
// near 0.5.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kInt32Min = -2147483648.0;
constexpr double kInt32Max = 2147483647.0;

// Set by Evaluate once a program has run; an evaluation refused earlier leaves the old value.
// Being per thread, it tells a caller about its own last run.
thread_local int gLastResult = kCalcLevelEnded;
std::uint64_t gTokensRead = 0;

// NaN fails both comparisons, so a true result means that the cast to a 32-bit integer is defined.
bool FitsInt32(double v) { return v >= kInt32Min && v <= kInt32Max; }

// Truncation toward zero, saturated to the 32-bit range (0 for NaN).
std::int32_t SaturatingTruncate(double v) {
  if (std::isnan(v)) return 0;
  if (v <= kInt32Min) return INT32_MIN;
  if (v >= kInt32Max) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

// Integer kind when the double is a whole number the integer range holds.
CalcValue ByKindRule(double v) {
  if (FitsInt32(v)) {
    const auto t = static_cast<std::int32_t>(v);
    if (double(t) == v) return CalcValue::Int(t);
  }
  return CalcValue::Real(v);
}

// A whole-number result: integer kind, or real kind when it does not fit.
CalcValue Whole(double v) {
  return FitsInt32(v) ? CalcValue::Int(std::int32_t(v)) : CalcValue::Real(v);
}

// Lets integer operators work in 64 bits and still end in a proper kind: neg of -2147483648
// becomes real 2147483648 instead of overflowing.
CalcValue FromInt64(std::int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return CalcValue::Int(std::int32_t(v));
  return CalcValue::Real(double(v));
}

// Exact and case-sensitive; comparing the lengths first keeps "ge" from matching the start of a
// longer word.
bool WordIs(const String& word, const char* ascii) {
  const int n = word.CharCount();
  if (n != int(std::strlen(ascii))) return false;
  for (int i = 0; i < n; ++i) {
    if (word[i] != char16_t(static_cast<unsigned char>(ascii[i]))) return false;
  }
  return true;
}

// The values are stored in a byte by Compile and cast back in Execute, so there must be no more
// than 256 of them.
enum class Op {
  kAbs,
  kAdd,
  kAnd,
  kAtan,
  kBitshift,
  kCeiling,
  kCos,
  kCvi,
  kCvr,
  kDiv,
  kExp,
  kFloor,
  kIdiv,
  kLn,
  kLog,
  kMod,
  kMul,
  kNeg,
  kNot,
  kOr,
  kRound,
  kSin,
  kSqrt,
  kSub,
  kTruncate,
  kXor,
  kEq,
  kGe,
  kGt,
  kLe,
  kLt,
  kNe,
  kCopy,
  kDup,
  kExch,
  kIndex,
  kPop,
  kRoll,
  kNone
};

struct OpName {
  const char* word;
  Op op;
};

// The words if, ifelse, true and false are missing here because Compile turns them into
// instructions of their own. A new operator needs an entry here and a case in the helper that
// carries it out.
constexpr OpName kOps[] = {
    {"abs", Op::kAbs},
    {"add", Op::kAdd},
    {"and", Op::kAnd},
    {"atan", Op::kAtan},
    {"bitshift", Op::kBitshift},
    {"ceiling", Op::kCeiling},
    {"cos", Op::kCos},
    {"cvi", Op::kCvi},
    {"cvr", Op::kCvr},
    {"div", Op::kDiv},
    {"exp", Op::kExp},
    {"floor", Op::kFloor},
    {"idiv", Op::kIdiv},
    {"ln", Op::kLn},
    {"log", Op::kLog},
    {"mod", Op::kMod},
    {"mul", Op::kMul},
    {"neg", Op::kNeg},
    {"not", Op::kNot},
    {"or", Op::kOr},
    {"round", Op::kRound},
    {"sin", Op::kSin},
    {"sqrt", Op::kSqrt},
    {"sub", Op::kSub},
    {"truncate", Op::kTruncate},
    {"xor", Op::kXor},
    {"eq", Op::kEq},
    {"ge", Op::kGe},
    {"gt", Op::kGt},
    {"le", Op::kLe},
    {"lt", Op::kLt},
    {"ne", Op::kNe},
    {"copy", Op::kCopy},
    {"dup", Op::kDup},
    {"exch", Op::kExch},
    {"index", Op::kIndex},
    {"pop", Op::kPop},
    {"roll", Op::kRoll},
};

// A linear search is enough: programs are compiled once, and running them uses the stored
// operator.
Op FindOp(const String& word) {
  for (const OpName& entry : kOps) {
    if (WordIs(word, entry.word)) return entry.op;
  }
  return Op::kNone;
}

// Works on the top value in place, so the depth of the stack does not change. On a type error the
// operand is left as it was.
int OneOperand(CalcStack& stack, Op op) {
  if (stack.Count() < 1) return kCalcStackError;
  CalcValue& x = stack.At(0);
  // Handled before the number test because not also takes booleans. On an integer it flips all
  // bits: 5 gives -6.
  if (op == Op::kNot) {
    if (x.kind == CalcValue::kBool) {
      x = CalcValue::Bool(!x.b);
    } else if (x.kind == CalcValue::kInt) {
      x = CalcValue::Int(~x.i);
    } else {
      return kCalcTypeError;
    }
    return kCalcDone;
  }
  if (!x.IsNumber()) return kCalcTypeError;
  const bool isInt = x.kind == CalcValue::kInt;
  // Integers carry their value in d as well, so the cases below can compute from d for both number
  // kinds.
  const double d = x.d;
  switch (op) {
    case Op::kAbs:
      // Widened first, since the smallest 32-bit integer has no positive counterpart of that size.
      x = isInt ? FromInt64(std::int64_t(x.i) < 0 ? -std::int64_t(x.i) : x.i)
                : CalcValue::Real(std::fabs(d));
      break;
    case Op::kNeg:
      x = isInt ? FromInt64(-std::int64_t(x.i)) : CalcValue::Real(-d);
      break;
    case Op::kAtan:
      x = ByKindRule(std::atan(d) * kDegreesPerRadian);
      break;
    case Op::kCos:
      x = ByKindRule(std::cos(d / kDegreesPerRadian));
      break;
    case Op::kSin:
      x = ByKindRule(std::sin(d / kDegreesPerRadian));
      break;
    case Op::kSqrt:
      x = ByKindRule(std::sqrt(d));
      break;
    case Op::kLn:
      x = ByKindRule(std::log(d));
      break;
    case Op::kLog:
      x = ByKindRule(std::log10(d));
      break;
    case Op::kCeiling:
      // An integer is already whole and keeps its kind; a real becomes an integer when the result
      // fits, so 2.3 ceiling gives integer 3.
      if (!isInt) x = Whole(std::ceil(d));
      break;
    case Op::kFloor:
      if (!isInt) x = Whole(std::floor(d));
      break;
    case Op::kRound:
      if (!isInt) x = Whole(std::round(d));
      break;
    case Op::kTruncate:
      if (!isInt) x = Whole(std::trunc(d));
      break;
    case Op::kCvi:
      // Cuts toward zero: 3.9 gives 3 and -3.9 gives -3. Values outside the range stop at its
      // ends, and NaN gives 0.
      x = CalcValue::Int(isInt ? x.i : SaturatingTruncate(d));
      break;
    case Op::kCvr:
      x = CalcValue::Real(d);
      break;
    default:
      return kCalcUnknownWord;
  }
  return kCalcDone;
}

int TwoOperands(CalcStack& stack, Op op) {
  if (stack.Count() < 2) return kCalcStackError;
  // The top is the second operand: in "7 2 sub", b is 2 and a is 7. Both are copies, because the
  // operands are dropped before the result is pushed.
  const CalcValue b = stack.At(0);
  const CalcValue a = stack.At(1);
  const bool logical = op == Op::kAnd || op == Op::kOr || op == Op::kXor;
  const bool integral = op == Op::kBitshift || op == Op::kIdiv || op == Op::kMod;
  bool bOk = integral ? b.kind == CalcValue::kInt : b.IsNumber();
  bool aOk = integral ? a.kind == CalcValue::kInt : a.IsNumber();
  // and, or and xor take two booleans or two integers, never a mixture and never reals.
  if (logical) {
    bOk = b.kind != CalcValue::kReal;
    aOk = a.kind == b.kind;
  }
  if (!bOk) {
    stack.Drop(1);
    return kCalcTypeError;
  }
  if (!aOk) {
    stack.Drop(1);
    return kCalcTypeError;
  }
  CalcValue result;
  switch (op) {
    case Op::kAdd:
      result = ByKindRule(a.d + b.d);
      break;
    case Op::kSub:
      result = ByKindRule(a.d - b.d);
      break;
    case Op::kMul:
      result = ByKindRule(a.d * b.d);
      break;
    case Op::kDiv:
      result = ByKindRule(a.d / b.d);
      break;
    case Op::kExp:
      result = ByKindRule(std::pow(a.d, b.d));
      break;
    case Op::kIdiv:
    case Op::kMod:
      // Integer division by zero would be undefined in C++, so it ends with a code. The real
      // division above needs no such test, as it gives an infinity or NaN.
      if (b.i == 0) {
        stack.Drop(2);
        return kCalcUndefinedResult;
      }
      // In 64 bits, so that the smallest integer over -1 stays defined.
      result =
          op == Op::kIdiv ? FromInt64(std::int64_t(a.i) / b.i) : FromInt64(std::int64_t(a.i) % b.i);
      break;
    case Op::kBitshift:
      // A positive count shifts left, a negative one right. The left shift goes through unsigned
      // so that bits may fall off the top, and counts of 32 or more, undefined in C++, get their
      // results directly.
      if (b.i > 0) {
        result = CalcValue::Int(b.i >= 32 ? 0 : std::int32_t(std::uint32_t(a.i) << b.i));
      } else {
        // Negated in 64 bits because the smallest count has no positive 32-bit form. The right
        // shift keeps the sign: -8 by -1 gives -4, and by -32 or beyond -1.
        const std::int64_t places = -std::int64_t(b.i);
        result = CalcValue::Int(places >= 32 ? (a.i < 0 ? -1 : 0) : (a.i >> places));
      }
      break;
    case Op::kAnd:
      result = a.kind == CalcValue::kBool ? CalcValue::Bool(a.b && b.b) : CalcValue::Int(a.i & b.i);
      break;
    case Op::kOr:
      result = a.kind == CalcValue::kBool ? CalcValue::Bool(a.b || b.b) : CalcValue::Int(a.i | b.i);
      break;
    case Op::kXor:
      result = a.kind == CalcValue::kBool ? CalcValue::Bool(a.b != b.b) : CalcValue::Int(a.i ^ b.i);
      break;
    default:
      return kCalcUnknownWord;
  }
  stack.Drop(2);
  stack.Push(result);
  return kCalcDone;
}

// Replaces two values by one boolean, the kind that "if" demands. In "3 5 lt", a is 3 and b is 5,
// so the result is true.
int Relation(CalcStack& stack, Op op) {
  if (stack.Count() < 2) return kCalcStackError;
  const CalcValue b = stack.At(0);
  const CalcValue a = stack.At(1);
  bool truth = false;
  // A number and a boolean are simply unequal, so eq gives false and ne true without an error. The
  // ordering operators insist on numbers.
  if (op == Op::kEq || op == Op::kNe) {
    // Numbers compare by value whatever their kind: inputs arrive as reals.
    bool equal = false;
    if (a.IsNumber() && b.IsNumber()) {
      equal = a.d == b.d;
    } else if (a.kind == CalcValue::kBool && b.kind == CalcValue::kBool) {
      equal = a.b == b.b;
    }
    truth = op == Op::kEq ? equal : !equal;
  } else {
    if (!b.IsNumber()) {
      stack.Drop(1);
      return kCalcTypeError;
    }
    if (!a.IsNumber()) {
      stack.Drop(2);
      return kCalcTypeError;
    }
    switch (op) {
      case Op::kGe:
        truth = a.d >= b.d;
        break;
      case Op::kGt:
        truth = a.d > b.d;
        break;
      case Op::kLe:
        truth = a.d <= b.d;
        break;
      default:
        truth = a.d < b.d;
        break;
    }
  }
  stack.Drop(2);
  stack.Push(CalcValue::Bool(truth));
  return kCalcDone;
}

// The operators that move values without looking inside them, apart from counts and positions,
// which must be integers. Since inputs are pushed as reals, a count taken straight from an input
// is refused.
int StackOperator(CalcStack& stack, Op op) {
  if (stack.Count() < 1) return kCalcStackError;
  switch (op) {
    case Op::kDup:
      return stack.Push(stack.At(0)) ? kCalcDone : kCalcStackError;
    case Op::kPop:
      stack.Drop(1);
      return kCalcDone;
    case Op::kExch: {
      if (stack.Count() < 2) return kCalcStackError;
      const CalcValue top = stack.At(0);
      stack.At(0) = stack.At(1);
      stack.At(1) = top;
      return kCalcDone;
    }
    case Op::kCopy: {
      const CalcValue n = stack.Pop();
      if (n.kind != CalcValue::kInt) return kCalcTypeError;
      // The count itself has been popped, so it is held against the values that remain.
      if (n.i < 0 || n.i > stack.Count()) return kCalcStackError;
      // The bound keeps a "copy" per pixel from doubling the stack.
      if (stack.Count() + n.i > CalcStack::kCapacity) return kCalcStackError;
      // The position stays the same because each push moves the values one deeper: for a b with
      // count 2, position 1 is first a and then b, giving a b a b.
      for (int k = 0; k < n.i; ++k) stack.Push(stack.At(n.i - 1));
      return kCalcDone;
    }
    case Op::kIndex: {
      const CalcValue n = stack.Pop();
      if (n.kind != CalcValue::kInt || n.i < 0) return kCalcTypeError;
      // Position 0 is the value just below the popped operand, so "0 index" acts like dup.
      if (n.i >= stack.Count()) return kCalcStackError;
      return stack.Push(stack.At(n.i)) ? kCalcDone : kCalcStackError;
    }
    case Op::kRoll: {
      if (stack.Count() < 2) return kCalcStackError;
      const CalcValue j = stack.Pop();
      if (j.kind != CalcValue::kInt) return kCalcTypeError;
      const CalcValue n = stack.Pop();
      if (n.kind != CalcValue::kInt || n.i < 0) return kCalcTypeError;
      if (n.i > stack.Count()) return kCalcStackError;
      if (n.i == 0) return kCalcDone;
      const int count = n.i;
      // Turns any shift into one from 0 to count - 1: with three values, -1 becomes 2. In 64 bits,
      // even the smallest integer modulo -1 could not overflow, though count is positive here.
      std::int64_t shift = std::int64_t(j.i) % count;
      if (shift < 0) shift += count;
      // The count cannot exceed the stack's depth, so an array of its capacity holds any roll
      // without an allocation.
      CalcValue moved[CalcStack::kCapacity];
      for (int k = 0; k < count; ++k) moved[k] = stack.At(count - 1 - k);  // deepest first
      for (int k = 0; k < count; ++k) {
        // Positions are counted from the deepest value, and a positive shift moves toward the top:
        // a b c with "3 1 roll" becomes c a b, and with "3 -1 roll" b c a.
        stack.At(count - 1 - int((k + shift) % count)) = moved[k];
      }
      return kCalcDone;
    }
    default:
      return kCalcUnknownWord;
  }
}

// The operators not listed go to OneOperand, so a new one with two operands or a stack effect has
// to be named in a case here.
int ExecuteOp(CalcStack& stack, Op op) {
  switch (op) {
    case Op::kNone:
      return kCalcUnknownWord;
    case Op::kAdd:
    case Op::kAnd:
    case Op::kBitshift:
    case Op::kDiv:
    case Op::kExp:
    case Op::kIdiv:
    case Op::kMod:
    case Op::kMul:
    case Op::kOr:
    case Op::kSub:
    case Op::kXor:
      return TwoOperands(stack, op);
    case Op::kEq:
    case Op::kGe:
    case Op::kGt:
    case Op::kLe:
    case Op::kLt:
    case Op::kNe:
      return Relation(stack, op);
    case Op::kCopy:
    case Op::kDup:
    case Op::kExch:
    case Op::kIndex:
    case Op::kPop:
    case Op::kRoll:
      return StackOperator(stack, op);
    default:
      return OneOperand(stack, op);
  }
}

}  // namespace

// Fills d beside i, so that mixed arithmetic and comparisons can read d without asking for the
// kind.
CalcValue CalcValue::Int(std::int32_t v) {
  CalcValue c;
  c.kind = kInt;
  c.i = v;
  c.d = v;
  return c;
}

// i gets a saturated copy because a plain cast of a large value or NaN would be undefined.
CalcValue CalcValue::Real(double v) {
  CalcValue c;
  c.kind = kReal;
  c.i = SaturatingTruncate(v);
  c.d = v;
  return c;
}

// The number fields are not set from v, so code must check the kind before it reads them.
CalcValue CalcValue::Bool(bool v) {
  CalcValue c;
  c.kind = kBool;
  c.b = v;
  return c;
}

// The base constructor's verdict is saved before the flag is cleared, and the flag comes back only
// after a successful compile. Valid therefore means that the program was compiled, not that it
// will run to its end: unknown words stop it when they are reached.
PdfCalculatorFunction::PdfCalculatorFunction(const PdfDict& dict, PdfStream* data)
    : PdfFunction(dict) {
  const bool baseOk = IsValid();
  SetValid(0);
  if (!baseOk || outputCount_ == 0 || data == nullptr) return;
  if (!data->HasData() || data->Open() == 0) return;
  String text;
  bool ok = true;
  for (int c = data->GetChar(); c >= 0; c = data->GetChar()) {
    if (text.CharCount() >= kMaxProgramUnits) {
      warnings::Report(WarningCode::kBudgetCap, "calculator program too long; refused");
      ok = false;
      // Leaves the loop rather than the constructor, so that the stream is still closed below.
      break;
    }
    text.AppendChar(char16_t(c & 0xFF));
  }
  data->Close();
  if (ok && CompileText(text)) SetValid(-1);
}

PdfCalculatorFunction::PdfCalculatorFunction(const PdfDict& dict, const String& program)
    : PdfFunction(dict) {
  const bool baseOk = IsValid();
  SetValid(0);
  if (!baseOk || outputCount_ == 0) return;
  if (CompileText(program)) SetValid(-1);
}

bool PdfCalculatorFunction::CompileText(const String& text) {
  StringInputStream stream(text);
  return program_.Compile(stream);
}

// Gives null unless the dictionary says /FunctionType 4 and the program compiles. An invalid
// function is released here, so the caller never has to test one.
PdfFunction* PdfFunction::CreateCalculatorFromText(PdfDict* dict, const String& program) {
  if (dict == nullptr) return nullptr;
  PdfNumber* type = PdfObject::ResolveAsNumber(dict->Get(&kNameFunctionType));
  if (type == nullptr || type->IntValue() != 4) return nullptr;
  auto* f = new PdfCalculatorFunction(*dict, program);
  if (f == nullptr) return nullptr;
  if (!f->IsValid()) {
    f->Release();
    return nullptr;
  }
  return f;
}

int PdfCalculatorFunction::LastResult() { return gLastResult; }

// Runs one word on a stack the caller supplies, without compiling. if, ifelse, true and false
// count as unknown words here, since only Compile knows them.
int PdfCalculatorFunction::ExecuteOperator(CalcStack& stack, const String& word) {
  const Op op = FindOp(word);
  return op == Op::kNone ? kCalcUnknownWord : ExecuteOp(stack, op);
}

// Writes one instruction per token, in text order. "{ 2 mul }" becomes block, push 2, mul, end,
// and a last end for the top level; the block's next is 4, the index of that last end. Words and
// tokens it does not know become stop instructions, so the error appears only if execution gets
// there.
bool CalcProgram::Compile(InputStream& text) {
  code_.Clear();
  PdfTokenizer tokenizer(&text);
  // The kBlock instructions whose "}" has not come yet, outermost first.
  Vector<std::int32_t> open;
  for (;;) {
    const int kind = tokenizer.NextToken();
    ++gTokensRead;
    CalcInstruction in;
    if (kind == kPdfTokenNumber) {
      in.kind = CalcInstruction::kPush;
      in.value = tokenizer.IsReal() != 0 ? CalcValue::Real(tokenizer.RealValue())
                                         : CalcValue::Int(tokenizer.IntValue());
    } else if (kind == kPdfTokenKeyword) {
      const String& word = tokenizer.Text();
      if (WordIs(word, "STRUE") || WordIs(word, "true")) {
        in.kind = CalcInstruction::kPush;
        in.value = CalcValue::Bool(true);
      } else if (WordIs(word, "SFALSE") || WordIs(word, "false")) {
        in.kind = CalcInstruction::kPush;
        in.value = CalcValue::Bool(false);
      } else if (WordIs(word, "if")) {
        in.kind = CalcInstruction::kIf;
      } else if (WordIs(word, "ifelse")) {
        in.kind = CalcInstruction::kIfElse;
      } else if (const Op op = FindOp(word); op != Op::kNone) {
        in.kind = CalcInstruction::kOperator;
        in.op = static_cast<std::uint8_t>(op);
      } else {
        in.kind = CalcInstruction::kStop;
        in.code = kCalcUnknownWord;
      }
    } else if (kind == kPdfTokenOpenBrace) {
      in.kind = CalcInstruction::kBlock;
      // The block has not been emitted yet, so the current count is the index it is about to get.
      if (!open.Push(code_.Count())) return false;
    } else if (kind == kPdfTokenCloseBrace || kind == kPdfTokenEnd) {
      in.kind = CalcInstruction::kEnd;
      // Also reached by a "}" with no partner, in which case the text after it is not read.
      if (open.Count() == 0) return Emit(in);  // the top level ends here
      if (kind == kPdfTokenEnd) {
        // A block left open: the level that meets it stops there.
        CalcInstruction& unclosed = code_[open[0]];
        unclosed.kind = CalcInstruction::kStop;
        unclosed.code = kCalcUnbalanced;
        return Emit(in);
      }
      if (!Emit(in)) return false;
      // Patched after the end instruction is in place, so the jump lands just behind the block.
      // The index is used, not a pointer, because code_ may have moved while growing.
      code_[open[open.Count() - 1]].next = code_.Count();
      open.Resize(open.Count() - 1);
      continue;
    } else {
      in.kind = CalcInstruction::kStop;
      in.code = kCalcBadToken;
    }
    if (!Emit(in)) return false;
  }
}

// Runs one level from instruction at until its end instruction or an error. Each block body is a
// call with depth + 1, so the limit also bounds the C++ recursion.
int CalcProgram::Execute(CalcStack& stack, int at, int depth) const {
  if (depth > PdfCalculatorFunction::kMaxBlockDepth) return kCalcTooDeep;
  constexpr int kEmpty = -1;
  // The blocks met and not yet taken by an "if": their first instructions.
  int blockA = kEmpty;
  int blockB = kEmpty;
  // No step in the loop header: plain instructions move on by one, and a block jumps to its next.
  for (int pc = at; pc < code_.Count();) {
    const CalcInstruction& in = code_[pc];
    switch (in.kind) {
      case CalcInstruction::kPush:
        if (!stack.Push(in.value)) return kCalcStackError;
        ++pc;
        break;
      case CalcInstruction::kOperator: {
        const int code = ExecuteOp(stack, static_cast<Op>(in.op));
        if (code != kCalcDone) return code;
        ++pc;
        break;
      }
      case CalcInstruction::kIf:
      case CalcInstruction::kIfElse: {
        const bool withElse = in.kind == CalcInstruction::kIfElse;
        // Blocks are remembered in locals and never pushed, so the condition is on top of the
        // stack although the text puts it before the braces.
        if (blockA == kEmpty || (withElse && blockB == kEmpty)) return kCalcStackError;
        if (stack.Count() < 1) return kCalcStackError;
        const CalcValue condition = stack.Pop();
        if (condition.kind != CalcValue::kBool) return kCalcTypeError;
        // For "c { 1 } { 2 } ifelse" the first block is taken on true and the second on false. A
        // plain "if" with false runs nothing.
        const int chosen = condition.b ? blockA : (withElse ? blockB : kEmpty);
        if (chosen != kEmpty) {
          const int code = Execute(stack, chosen, depth + 1);
          if (code != kCalcLevelEnded) return code;
        }
        // Used blocks are forgotten, so the next "if" cannot run them again and the end of the
        // level does not take them for the program's own braces.
        blockA = kEmpty;
        if (withElse) blockB = kEmpty;
        ++pc;
        break;
      }
      case CalcInstruction::kBlock:
        // Passed over: the block runs when an "if" wants it.
        if (blockA == kEmpty) {
          blockA = pc + 1;
        } else if (blockB == kEmpty) {
          blockB = pc + 1;
        } else {
          return kCalcTooManyBlocks;
        }
        pc = in.next;
        break;
      case CalcInstruction::kEnd:
        // A block no "if" took runs as the level ends: the program's own braces.
        if (blockA != kEmpty) {
          // For "{ 2 mul }" the top level has only passed over the block when it meets its end, so
          // this call is what runs the program.
          const int code = Execute(stack, blockA, depth + 1);
          if (code == kCalcTooDeep) return code;
        }
        return kCalcLevelEnded;
      case CalcInstruction::kStop:
        return in.code;
    }
  }
  return kCalcLevelEnded;
}

std::uint64_t CalcProgram::TokensRead() { return gTokensRead; }

// Compiles into a temporary program at each call, unlike Evaluate, which reuses program_. The
// given depth counts toward the nesting limit.
int PdfCalculatorFunction::Run(StringInputStream& text, CalcStack& stack, int depth) {
  CalcProgram program;
  if (!program.Compile(text)) return kCalcStackError;
  return program.Execute(stack, 0, depth);
}

std::int16_t PdfCalculatorFunction::Evaluate(const DoubleVector& inputs,
                                             DoubleVector& outputs) const {
  if (!IsValid() || inputs.Count() < inputCount_) return 0;
  // Clipping changes the values, so it works on a copy and leaves the caller's vector alone.
  DoubleVector x;
  if (!x.Assign(inputs)) return 0;
  ClipInputs(x);
  CalcStack stack;
  for (int i = 0; i < inputCount_; ++i) {
    // Pushed as reals even when whole: an input of 5 must go through cvi, or through arithmetic
    // with a whole result, before idiv or mod accepts it.
    if (!stack.Push(CalcValue::Real(x[i]))) return 0;
  }
  ++evaluations_;
  const int code = program_.Execute(stack);
  gLastResult = code;
  if (code == kCalcTooDeep) {
    warnings::Report(WarningCode::kDepthLimit, "calculator blocks nested past their limit");
  }
  outputs.Clear();
  // Takes no more than the outputs declared; values deeper in the stack are ignored. A boolean
  // uses up a turn but is not stored, so the count falls short and the evaluation fails.
  for (int j = 0; j < outputCount_ && stack.Count() > 0; ++j) {
    const CalcValue v = stack.Pop();
    if (v.IsNumber() && !outputs.Push(v.d)) return 0;
  }
  // Taken from the top: reverse into stack order.
  for (int lo = 0, hi = outputs.Count() - 1; lo < hi; ++lo, --hi) {
    const double t = outputs[lo];
    outputs[lo] = outputs[hi];
    outputs[hi] = t;
  }
  ClipOutputs(outputs);
  // outputs is filled with what was found even when 0 is returned, so callers have to look at the
  // result before using it.
  return code == kCalcLevelEnded && outputs.Count() == outputCount_ ? -1 : 0;
}
