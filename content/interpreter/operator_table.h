// Operator tables: for each interpreter state, which handler an operator
// keyword runs. A keyword is turned into its operator code once (a binary
// search over the 70 packed keyword texts, no hashing and no allocation), and a
// table is a plain array of handlers indexed by that code. A table set maps
// each interpreter state to its table.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/string.h"

class ContentInterpreter;
class PdfKeyword;

// Status: 0 done, 3 wrong operand or failed step, 4 too few operands; some
// handlers answer further values.
using OperatorHandler = int (*)(ContentInterpreter& interpreter);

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
  kOperatorCount,
  kOpNone = -1,
};

// The text of an operator ("d", "gs", ...); null outside the range.
const char16_t* OperatorText(int code);
// The operator code of a keyword text, or kOpNone.
int OperatorCodeOf(const char16_t* text, std::int32_t length);
int OperatorCodeOf(const String& text);

class OperatorTable {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // An empty table.
  OperatorTable();
  // Fills the table with the operators of a state; withoutText leaves "BT"
  // out of the page table. A state outside 1 to 5 leaves it empty.
  static OperatorTable* Build(OperatorTable* table, int state, bool withoutText);

  void Put(int code, OperatorHandler handler);
  OperatorHandler Get(int code) const {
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

  OperatorTableSet();
  void Put(int state, const OperatorTable* table);
  // The table of the state, or null.
  const OperatorTable* Get(int state) const {
    return state >= 0 && state < kSlots ? tables_[state] : nullptr;
  }

 private:
  static constexpr int kSlots = 6;
  const OperatorTable* tables_[kSlots];
};

extern OperatorTable PageOperatorTable;
extern OperatorTable TextlessPageOperatorTable;
extern OperatorTable TextObjectOperatorTable;
extern OperatorTable PathOperatorTable;
extern OperatorTable InlineImageOperatorTable;
extern OperatorTableSet FullOperatorTableSet;
extern OperatorTableSet TextlessOperatorTableSet;

// Builds the five tables (once) and fills the two sets.
void FillOperatorTables();
