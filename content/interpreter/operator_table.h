// Operator tables: for each interpreter state, which handler an operator
// keyword runs, and for each operator the operands it takes. A keyword is
// turned into its operator code once (a binary search over the packed keyword
// texts, no hashing and no allocation), and a table is a plain array of
// handlers indexed by that code. A table set maps each interpreter state to
// its table. Every table and set is built at compile time.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/string.h"

class ContentInterpreter;
class PdfKeyword;

// Runs one operator. Its operands have been checked against the operator's
// signature (OperatorOperands) before it is called.
using OperatorHandler = void (*)(ContentInterpreter& interpreter);

// Interpreter states.
enum : int {
  kStatePage = 1,
  kStateTextObject = 2,
  kStatePathObject = 3,
  kStateInlineImage = 4,
  kStateTextCapture = 5,
};

// The operator codes, in the order of the keyword constants.
enum OperatorCode : int {
  kOp_d,
  kOp_gs,
  kOp_i,
  kOp_j,
  kOp_J,
  kOp_M,
  kOp_ri,
  kOp_w,
  kOp_q,
  kOp_Q,
  kOp_cm,
  kOp_g,
  kOp_G,
  kOp_k,
  kOp_K,
  kOp_rg,
  kOp_RG,
  kOp_sc,
  kOp_SC,
  kOp_scn,
  kOp_SCN,
  kOp_cs,
  kOp_CS,
  kOp_Tc,
  kOp_Tf,
  kOp_TL,
  kOp_Tr,
  kOp_Ts,
  kOp_Tw,
  kOp_Tz,
  kOp_Tj,
  kOp_TJ,
  kOp_Quote,
  kOp_DoubleQuote,
  kOp_Td,
  kOp_TD,
  kOp_Tm,
  kOp_TStar,
  kOp_c,
  kOp_h,
  kOp_l,
  kOp_m,
  kOp_re,
  kOp_v,
  kOp_y,
  kOp_f,
  kOp_F,
  kOp_fStar,
  kOp_n,
  kOp_s,
  kOp_S,
  kOp_b,
  kOp_bStar,
  kOp_B,
  kOp_BStar,
  kOp_W,
  kOp_WStar,
  kOp_BMC,
  kOp_BDC,
  kOp_EMC,
  kOp_MP,
  kOp_DP,
  kOp_sh,
  kOp_EI,
  kOp_BI,
  kOp_ID,
  kOp_Do,
  kOp_PS,
  kOp_BT,
  kOp_ET,
  kOp_d0,
  kOp_d1,
  kOp_BX,
  kOp_EX,
  kOperatorCount,
  kOpNone = -1,
};

// The text of an operator ("d", "gs", ...); null outside the range.
const char16_t* OperatorText(int code);
// The operator code of a keyword text, or kOpNone.
int OperatorCodeOf(const char16_t* text, std::int32_t length);
int OperatorCodeOf(const String& text);

// The operands an operator takes, deepest first, one letter each: 'n' a
// number, 'N' a name, 's' a string, 'a' an array, '?' any object. Null for
// the few whose count depends on what they act on (the colour components of
// sc and scn, the entries of an inline image): their handlers check.
const char* OperatorOperands(int code);

class OperatorTable {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // An empty table.
  constexpr OperatorTable() : handlers_() {}
  // The table of a state's operators; withoutText leaves "BT" and the text
  // state operators out of the page table. A state outside 1 to 5 gives an
  // empty table.
  static constexpr OperatorTable ForState(int state, bool withoutText);
  // Fills the table as ForState does.
  static OperatorTable* Build(OperatorTable* table, int state, bool withoutText);

  constexpr void Put(int code, OperatorHandler handler) {
    if (code >= 0 && code < kOperatorCount) handlers_[code] = handler;
  }
  constexpr OperatorHandler Get(int code) const {
    return code >= 0 && code < kOperatorCount ? handlers_[code] : nullptr;
  }
  // The handler of a parsed keyword, or null.
  OperatorHandler Lookup(const PdfKeyword& keyword) const;
  int Count() const;

 private:
  OperatorHandler handlers_[kOperatorCount];
};

class OperatorTableSet {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  constexpr OperatorTableSet() : tables_() {}
  constexpr void Put(int state, const OperatorTable* table) {
    if (state >= 0 && state < kSlots) tables_[state] = table;
  }
  // The table of the state, or null.
  constexpr const OperatorTable* Get(int state) const {
    return state >= 0 && state < kSlots ? tables_[state] : nullptr;
  }

 private:
  static constexpr int kSlots = 6;
  const OperatorTable* tables_[kSlots];
};

// Built at compile time; shared by every interpreter (nothing writes them).
extern const OperatorTable PageOperatorTable;
extern const OperatorTable TextlessPageOperatorTable;
extern const OperatorTable TextObjectOperatorTable;
extern const OperatorTable PathOperatorTable;
extern const OperatorTable InlineImageOperatorTable;
extern const OperatorTable TextCaptureOperatorTable;
extern const OperatorTableSet FullOperatorTableSet;
extern const OperatorTableSet TextlessOperatorTableSet;
