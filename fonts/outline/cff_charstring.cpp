// The Type 2 charstring interpreter of CffFontRenderer: whole-number
// arithmetic, hints only counted (to skip the mask bytes), the outline built
// through the Contour's relative operations.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "device/contour.h"
#include "fonts/outline/cff_font_renderer.h"
#include "foundation/warnings.h"

namespace {

// One-byte operators.
constexpr int kHStem = 1;
constexpr int kVStem = 3;
constexpr int kVMoveTo = 4;
constexpr int kRLineTo = 5;
constexpr int kHLineTo = 6;
constexpr int kVLineTo = 7;
constexpr int kRRCurveTo = 8;
constexpr int kCallSubr = 10;
constexpr int kReturn = 11;
constexpr int kEscape = 12;
constexpr int kEndChar = 14;
constexpr int kBlend = 16;
constexpr int kHStemHm = 18;
constexpr int kHintMask = 19;
constexpr int kCntrMask = 20;
constexpr int kRMoveTo = 21;
constexpr int kHMoveTo = 22;
constexpr int kVStemHm = 23;
constexpr int kRCurveLine = 24;
constexpr int kRLineCurve = 25;
constexpr int kVVCurveTo = 26;
constexpr int kHHCurveTo = 27;
constexpr int kShortInt = 28;
constexpr int kCallGSubr = 29;
constexpr int kVHCurveTo = 30;
constexpr int kHVCurveTo = 31;
constexpr int kFixed = 255;

// Escape operators (0xC00 | second byte).
constexpr int kEsc = 0xC00;
constexpr int kAnd = kEsc | 3;
constexpr int kOr = kEsc | 4;
constexpr int kNot = kEsc | 5;
constexpr int kAbs = kEsc | 9;
constexpr int kAdd = kEsc | 10;
constexpr int kSub = kEsc | 11;
constexpr int kDiv = kEsc | 12;
constexpr int kNeg = kEsc | 14;
constexpr int kEq = kEsc | 15;
constexpr int kDrop = kEsc | 18;
constexpr int kIfElse = kEsc | 22;
constexpr int kRandom = kEsc | 23;
constexpr int kMul = kEsc | 24;
constexpr int kSqrt = kEsc | 26;
constexpr int kDup = kEsc | 27;
constexpr int kExch = kEsc | 28;
constexpr int kIndex = kEsc | 29;
constexpr int kRoll = kEsc | 30;
constexpr int kHFlex = kEsc | 34;
constexpr int kFlex = kEsc | 35;
constexpr int kHFlex1 = kEsc | 36;
constexpr int kFlex1 = kEsc | 37;

// Results wrap as 32-bit numbers do, without undefined behaviour.
std::int32_t Wrap(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

}  // namespace

// Returns -1 at the end of the bytes. A two-byte operator is folded into one number, so the bytes
// 12 and 35 give 0xC23, which is kFlex.
std::int32_t CffFontRenderer::ReadCharStringOperator(CffBytes bytes, std::int32_t& position) {
  if (position >= bytes.size) return -1;
  const int b0 = bytes.data[position++];
  if (b0 != kEscape) return b0;
  if (position >= bytes.size) return kEsc;  // a lone escape: an ignored operator
  return kEsc | bytes.data[position++];
}

// Reads one operand and moves position past it. The first byte fixes the length, which is checked
// before any further byte is read.
bool CffFontRenderer::ReadCharStringNumber(CffBytes bytes, std::int32_t& position,
                                           std::int32_t& value) {
  const std::uint8_t* p = bytes.data;
  const std::int32_t left = bytes.size - position;
  if (left < 1) return false;
  const int b0 = p[position];
  int length = 1;
  if (b0 == kShortInt) {
    length = 3;
  } else if (b0 == kFixed) {
    length = 5;
  } else if (b0 >= 247) {
    length = 2;
  }
  if (left < length) {
    // A number cut off by the end uses up the rest, so the caller cannot take its remaining bytes
    // for operators.
    position = bytes.size;
    return false;
  }
  const std::uint8_t* q = p + position;
  if (b0 == kShortInt) {
    // The cast to 16 bits brings the sign back: 0xFF 0xFE becomes -2.
    value = static_cast<std::int16_t>((q[1] << 8) | q[2]);
  } else if (b0 == kFixed) {
    // 16.16: rounded to the nearest whole number.
    const auto fixed =
        static_cast<std::int32_t>((std::uint32_t(q[1]) << 24) | (std::uint32_t(q[2]) << 16) |
                                  (std::uint32_t(q[3]) << 8) | q[4]);
    // Adding one half before the shift rounds: 1.5 is 0x18000, and 0x20000 >> 16 is 2. The sum is
    // 64-bit because the largest values would overflow 32.
    value = static_cast<std::int32_t>((static_cast<std::int64_t>(fixed) + 0x8000) >> 16);
  } else if (b0 <= 246) {
    value = b0 - 139;
  } else if (b0 <= 250) {
    // Byte pairs carry on where the single bytes stop at 107: 247 with 0 gives 108, and 248 with
    // 10 gives 256 + 10 + 108 = 374.
    value = (b0 - 247) * 256 + q[1] + 108;
  } else {
    value = -(b0 - 251) * 256 - q[1] - 108;
  }
  position += length;
  return true;
}

// A full stack drops the new value and marks the glyph damaged; interpretation goes on with what
// is there.
void CffFontRenderer::Push(std::int32_t v) {
  if (Depth() < kMaxOperands) {
    stack_.push_back(v);
  } else {
    damaged_ = true;
  }
}

// An empty stack gives 0 and is not counted as damage.
std::int32_t CffFontRenderer::Pop() {
  if (stack_.empty()) return 0;
  const std::int32_t v = stack_.back();
  stack_.pop_back();
  return v;
}

// Clears what belongs to one glyph. The font-wide counters and the one-time subroutine warning are
// left alone, as they span a whole load.
void CffFontRenderer::ResetGlyphState() {
  stack_.clear();
  stemCount_ = 0;
  subrDepth_ = 0;
  seacDepth_ = 0;
  steps_ = 0;
  cut_ = false;
  ended_ = false;
  damaged_ = false;
}

// Returns 0 just for an index without a charstring. A cut or damaged glyph still returns 1 and
// keeps what it drew; the counters record the trouble.
int CffFontRenderer::InterpretGlyph(int glyph, Contour& outline) {
  if (glyph < 0 || static_cast<std::size_t>(glyph) >= charStrings_.size()) return 0;
  ResetGlyphState();
  std::int32_t position = 0;
  InterpretCharString(charStrings_[static_cast<std::size_t>(glyph)], position, outline);
  // The interpreter leaves the path open once cut_ is set, so it is closed here. A cut glyph is
  // not counted as damaged too.
  if (cut_) {
    outline.ClosePath();
    ++glyphsCut_;
  } else if (damaged_ || !ended_) {
    ++glyphsDamaged_;
  }
  totalSteps_ += steps_;
  stack_.clear();
  return 1;
}

// Takes the subroutine number from the stack and runs it on the same stack, so operands pass in
// and results pass out. False means the whole glyph has been cut; a call that is skipped returns
// true and the caller goes on.
bool CffFontRenderer::RunSubr(const std::vector<CffBytes>& subrs, std::int32_t bias,
                              Contour& outline) {
  if (stack_.empty()) return true;
  // Stored numbers are shifted by the bias: with a bias of 107, operand -107 selects subroutine 0.
  // The sum is 64-bit so that an extreme operand cannot overflow before the range check.
  const std::int64_t n = static_cast<std::int64_t>(Pop()) + bias;
  if (n < 0 || n >= static_cast<std::int64_t>(subrs.size())) {
    if (!warnedSubr_) {
      warnedSubr_ = true;
      warnings::Reportf(WarningCode::kFontProgramDamaged,
                        "CFF charstring calls subroutine %lld of %zu; call skipped",
                        static_cast<long long>(n), subrs.size());
    }
    return true;
  }
  // Bounds the recursion, which a subroutine calling itself would otherwise carry on until the
  // native stack ran out.
  if (subrDepth_ >= kMaxSubrDepth) {
    cut_ = true;
    return false;
  }
  ++subrDepth_;
  // The subroutine gets its own position; the caller's already stands behind the call operator and
  // is where it resumes.
  std::int32_t position = 0;
  InterpretCharString(subrs[static_cast<std::size_t>(n)], position, outline);
  --subrDepth_;
  return !cut_;
}

// Draws an accented glyph from two others, named by their codes in the standard encoding. A fifth
// operand, the width, comes first and is stepped over.
void CffFontRenderer::Seac(Contour& outline) {
  const int first = Depth() == 4 ? 0 : 1;
  // The four operands are copied out now because the stack is cleared before each part runs.
  const std::int32_t adx = At(first), ady = At(first + 1);
  const std::int32_t bchar = At(first + 2), achar = At(first + 3);
  if (seacDepth_ >= kMaxSeacDepth) {
    // A component that is itself accented: drawn without its parts.
    cut_ = true;
    return;
  }
  const std::int32_t* standard = CffStandardEncodingSids();
  auto glyphOf = [&](std::int32_t code) {
    // Code out of range and codes without a glyph (SID 0) give -1, and that part is left out.
    if (code < 0 || code > 255 || standard[code] == 0) return -1;
    return GlyphIndexOfSid(standard[code]);
  };
  const int base = glyphOf(bchar), accent = glyphOf(achar);
  ++seacDepth_;
  // Each part ends on its own endchar; the accented glyph on the one that
  // called for the parts.
  if (base >= 0) {
    // Each part starts like a fresh glyph, with no operands or stems, but shares the step count so
    // that the work limit covers the whole.
    Clear();
    stemCount_ = 0;
    ended_ = false;
    std::int32_t position = 0;
    InterpretCharString(charStrings_[static_cast<std::size_t>(base)], position, outline);
    // The accent's first move is relative, so setting the current point here shifts the whole
    // accent by (adx, ady).
    outline.SetCurrentPoint(adx, ady);
  }
  if (accent >= 0 && !cut_) {
    Clear();
    stemCount_ = 0;
    // The base's endchar has set this flag; left so, the loop would stop before the accent's first
    // byte.
    ended_ = false;
    std::int32_t position = 0;
    InterpretCharString(charStrings_[static_cast<std::size_t>(accent)], position, outline);
  }
  ended_ = true;
  --seacDepth_;
}

// Runs one charstring or subroutine. The return value is 1 throughout; how it ended shows in cut_,
// ended_ and damaged_, which the calling levels check.
int CffFontRenderer::InterpretCharString(CffBytes bytes, std::int32_t& position, Contour& outline) {
  while (position < bytes.size) {
    if (cut_ || ended_) return 1;
    // Counts each operand and operator, over all nested calls, so short subroutines that call one
    // another many times are bounded too.
    if (++steps_ > kMaxStepsPerGlyph) {
      cut_ = true;
      return 1;
    }
    const int b0 = bytes.data[position];
    if (b0 == kShortInt || b0 >= 32) {
      std::int32_t value;
      if (!ReadCharStringNumber(bytes, position, value)) {
        damaged_ = true;
        break;
      }
      Push(value);
      continue;
    }
    const int op = ReadCharStringOperator(bytes, position);
    // Taken once before the operator runs. The drawing cases use it as the bound for At(), and the
    // stack is cleared after they have read it.
    const int depth = Depth();
    switch (op) {
      case kHStem:
      case kVStem:
      case kHStemHm:
      case kVStemHm:
        // Stems come in pairs, and halving drops an odd leading width: 5 operands are 2 stems.
        stemCount_ += depth / 2;
        Clear();
        break;
      case kHintMask:
      case kCntrMask: {
        // Operands still on the stack here are stems whose own operator was left out. They must be
        // counted first, since the mask holds one bit per stem.
        stemCount_ += depth / 2;
        // Rounded up to whole bytes: 8 stems take 1 byte, 9 stems take 2. A wrong count would make
        // mask bytes run as operators.
        const std::int32_t skip = (stemCount_ + 7) / 8;
        if (static_cast<std::int64_t>(position) + skip > bytes.size) damaged_ = true;
        if (skip >= 1)
          position = std::min<std::int64_t>(bytes.size, static_cast<std::int64_t>(position) + skip);
        Clear();
        break;
      }
      case kRMoveTo:
        // Moving starts a new contour, so the previous one is closed first. The operands are taken
        // from the top, which leaves a width below them unread.
        outline.ClosePath();
        if (depth >= 2) outline.RMoveTo(At(depth - 2), At(depth - 1));
        Clear();
        break;
      case kHMoveTo:
        outline.ClosePath();
        if (depth >= 1) outline.RMoveTo(At(depth - 1), 0);
        Clear();
        break;
      case kVMoveTo:
        outline.ClosePath();
        if (depth >= 1) outline.RMoveTo(0, At(depth - 1));
        Clear();
        break;
      case kRLineTo:
        for (int i = 0; i + 1 < depth; i += 2) outline.RLineTo(At(i), At(i + 1));
        Clear();
        break;
      case kHLineTo:
      case kVLineTo: {
        bool horizontal = op == kHLineTo;
        // Directions alternate with each operand: hlineto with 10, 20, 30 draws across, up and
        // across again.
        for (int i = 0; i < depth; ++i, horizontal = !horizontal) {
          if (horizontal) {
            outline.RLineTo(At(i), 0);
          } else {
            outline.RLineTo(0, At(i));
          }
        }
        Clear();
        break;
      }
      case kRRCurveTo:
        for (int i = 0; i + 5 < depth; i += 6) {
          outline.RRCurveTo(At(i), At(i + 1), At(i + 2), At(i + 3), At(i + 4), At(i + 5));
        }
        Clear();
        break;
      case kRCurveLine: {
        int i = 0;
        // Curves take six operands each and the line the last two: with 14 operands, curves start
        // at 0 and 6 and the line at 12.
        for (; depth - i > 2 && depth - i >= 6; i += 6) {
          outline.RRCurveTo(At(i), At(i + 1), At(i + 2), At(i + 3), At(i + 4), At(i + 5));
        }
        if (depth - i >= 2) outline.RLineTo(At(i), At(i + 1));
        Clear();
        break;
      }
      case kRLineCurve: {
        int i = 0;
        // Lines go on while more than six operands are left: with 10, lines start at 0 and 2 and
        // the curve at 4.
        for (; depth - i > 6; i += 2) outline.RLineTo(At(i), At(i + 1));
        if (depth - i >= 6) {
          outline.RRCurveTo(At(i), At(i + 1), At(i + 2), At(i + 3), At(i + 4), At(i + 5));
        }
        Clear();
        break;
      }
      case kVVCurveTo:
      case kHHCurveTo: {
        // An odd count means an extra first operand, the cross-direction start of the first curve.
        // It is set to 0 after that curve.
        int i = depth % 2;
        std::int32_t first = i == 1 ? At(0) : 0;
        for (; i + 3 < depth; i += 4) {
          if (op == kVVCurveTo) {
            outline.RRCurveTo(first, At(i), At(i + 1), At(i + 2), 0, At(i + 3));
          } else {
            outline.RRCurveTo(At(i), first, At(i + 1), At(i + 2), At(i + 3), 0);
          }
          first = 0;
        }
        Clear();
        break;
      }
      case kVHCurveTo:
      case kHVCurveTo: {
        bool vertical = op == kVHCurveTo;
        for (int i = 0; i + 3 < depth; vertical = !vertical) {
          const std::int32_t a = At(i), b = At(i + 1), c = At(i + 2), d = At(i + 3);
          // The closing curve may carry a fifth operand that keeps it from ending straight along
          // an axis. With 9 operands, the curve at 4 sees 9 - 4 - 4 = 1 and takes operand 8 as
          // well.
          const bool lastOne = depth - i - 4 == 1;
          const std::int32_t e = lastOne ? At(i + 4) : 0;
          if (vertical) {
            outline.RRCurveTo(0, a, b, c, d, e);
          } else {
            outline.RRCurveTo(a, 0, b, c, e, d);
          }
          i += lastOne ? 5 : 4;
        }
        Clear();
        break;
      }
      case kCallSubr:
        if (!RunSubr(localSubrs_, localBias_, outline)) return 1;
        break;
      case kCallGSubr:
        if (!RunSubr(globalSubrs_, globalBias_, outline)) return 1;
        break;
      // Leaves this level with ended_ still false, so the caller continues after its call
      // operator.
      case kReturn:
        return 1;
      case kEndChar:
        // The last operator of a glyph, also inside a subroutine: what
        // follows it is not drawn.
        if (depth >= 4) Seac(outline);
        stemCount_ = 0;
        Clear();
        // Makes every enclosing level stop at its next check, which is how an endchar inside a
        // subroutine ends the glyph.
        ended_ = true;
        if (!cut_) outline.ClosePath();
        return 1;
      case kBlend:
        Clear();
        break;
      default:
        if (op >= kEsc) EscapeOperator(op, outline);
        break;  // reserved operators are ignored
    }
  }
  // Reached when the bytes run out, or at a broken number. At glyph level ended_ is then false
  // unless a subroutine set it, and InterpretGlyph counts the glyph as damaged.
  if (!cut_) outline.ClosePath();
  return 1;
}

// Arithmetic operators leave their result on the stack for later ones; the flex operators draw and
// clear it. With too few operands, arithmetic does nothing and a flex clears without drawing.
bool CffFontRenderer::EscapeOperator(int op, Contour& outline) {
  const int depth = Depth();
  auto top = [&]() -> std::int32_t& { return stack_.back(); };
  // The top value is popped first but passed second, so that 7 3 sub gives 4. Operands widen to 64
  // bits, and the arithmetic lambdas wrap the result.
  auto binary = [&](auto f) {
    if (depth < 2) return;
    const std::int64_t num2 = Pop();
    const std::int64_t num1 = Pop();
    Push(f(num1, num2));
  };
  switch (op) {
    case kAnd:
      binary([](std::int64_t a, std::int64_t b) { return (a != 0 && b != 0) ? 1 : 0; });
      break;
    case kOr:
      binary([](std::int64_t a, std::int64_t b) { return (a != 0 || b != 0) ? 1 : 0; });
      break;
    case kNot:
      if (depth >= 1) top() = top() == 0 ? 1 : 0;
      break;
    case kAbs:
      if (depth >= 1) top() = Wrap(std::llabs(top()));
      break;
    case kAdd:
      binary([](std::int64_t a, std::int64_t b) { return Wrap(a + b); });
      break;
    case kSub:
      binary([](std::int64_t a, std::int64_t b) { return Wrap(a - b); });
      break;
    case kDiv:
      // Division by zero gives 0; INT_MIN / -1 wraps.
      binary([](std::int64_t a, std::int64_t b) { return b == 0 ? 0 : Wrap(a / b); });
      break;
    case kNeg:
      if (depth >= 1) top() = Wrap(-static_cast<std::int64_t>(top()));
      break;
    case kEq:
      binary([](std::int64_t a, std::int64_t b) { return a == b ? 1 : 0; });
      break;
    case kDrop:
      Pop();
      break;
    case kIfElse:
      if (depth >= 4) {
        // The declarators run from left to right, so the pops follow the stack from its top down.
        // s1 stays when u1 <= u2.
        const std::int32_t u2 = Pop(), u1 = Pop(), s2 = Pop(), s1 = Pop();
        Push(u1 <= u2 ? s1 : s2);
      }
      break;
    case kRandom:
      // A constant in place of a random number, so a glyph has the same outline each time.
      Push(1);
      break;
    case kMul:
      binary([](std::int64_t a, std::int64_t b) { return Wrap(a * b); });
      break;
    case kSqrt:
      if (depth >= 1)
        top() = top() <= 0 ? 0 : static_cast<std::int32_t>(std::sqrt(static_cast<double>(top())));
      break;
    case kDup:
      if (depth >= 1) Push(top());
      break;
    case kExch:
      if (depth >= 2) std::swap(stack_[stack_.size() - 1], stack_[stack_.size() - 2]);
      break;
    case kIndex: {
      if (depth < 1) break;
      // Copies the value i places below the top: with 10 20 30 and i = 1, place 1 holds 20. A
      // negative i takes the top, too large an i the bottom.
      const std::int32_t i = Pop();
      const int left = Depth();
      if (left == 0) break;
      const std::int64_t from =
          i < 0 ? left - 1 : std::max<std::int64_t>(0, left - 1 - static_cast<std::int64_t>(i));
      Push(At(static_cast<int>(from)));
      break;
    }
    case kRoll: {
      if (depth < 2) break;
      const std::int64_t j = Pop();
      std::int64_t n = Pop();
      // A count beyond the stack rolls the whole stack.
      n = std::clamp<std::int64_t>(n, 0, Depth());
      if (n <= 1) break;
      // Brings a negative or large shift into 0..n-1. Rolling a b c by 1 gives c a b; by -1 the
      // shift is 2 and gives b c a.
      const std::int64_t shift = ((j % n) + n) % n;
      auto end = stack_.end();
      std::rotate(end - n, end - shift, end);
      break;
    }
    case kHFlex:
      if (depth >= 7) {
        // Counts from the top, so the last seven operands are used and extra ones below are passed
        // over. The other flexes do the same.
        const int k = depth - 7;
        const std::int32_t dy2 = At(k + 2);
        outline.RRCurveTo(At(k), 0, At(k + 1), dy2, At(k + 3), 0);
        // The second curve undoes dy2, bringing the flex back to the height it started at.
        outline.RRCurveTo(At(k + 4), 0, At(k + 5), Wrap(-static_cast<std::int64_t>(dy2)), At(k + 6),
                          0);
      }
      Clear();
      break;
    case kFlex:
      // Thirteen operands are required, but the last, the flex depth, is not read: both curves are
      // drawn at any size.
      if (depth >= 13) {
        const int k = depth - 13;
        outline.RRCurveTo(At(k), At(k + 1), At(k + 2), At(k + 3), At(k + 4), At(k + 5));
        outline.RRCurveTo(At(k + 6), At(k + 7), At(k + 8), At(k + 9), At(k + 10), At(k + 11));
      }
      Clear();
      break;
    case kHFlex1:
      if (depth >= 9) {
        const int k = depth - 9;
        // Sums the vertical steps so far, so that the last one can be their negative and end at
        // the starting height.
        const std::int64_t dy = static_cast<std::int64_t>(At(k + 1)) + At(k + 3) + At(k + 7);
        outline.RRCurveTo(At(k), At(k + 1), At(k + 2), At(k + 3), At(k + 4), 0);
        outline.RRCurveTo(At(k + 5), 0, At(k + 6), At(k + 7), At(k + 8), Wrap(-dy));
      }
      Clear();
      break;
    case kFlex1:
      if (depth >= 11) {
        const int k = depth - 11;
        // Sums the first five points to see which way the flex runs. With dx = 100 and dy = 20 it
        // runs across, so d6 is the last x step and -20 the last y step.
        std::int64_t dx = 0, dy = 0;
        for (int i = 0; i < 5; ++i) {
          dx += At(k + 2 * i);
          dy += At(k + 2 * i + 1);
        }
        outline.RRCurveTo(At(k), At(k + 1), At(k + 2), At(k + 3), At(k + 4), At(k + 5));
        const std::int32_t d6 = At(k + 10);
        if (std::llabs(dx) > std::llabs(dy)) {
          outline.RRCurveTo(At(k + 6), At(k + 7), At(k + 8), At(k + 9), d6, Wrap(-dy));
        } else {
          outline.RRCurveTo(At(k + 6), At(k + 7), At(k + 8), At(k + 9), Wrap(-dx), d6);
        }
      }
      Clear();
      break;
    default:
      return false;  // ignored, stack unchanged
  }
  return true;
}
