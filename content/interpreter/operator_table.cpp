#include "content/interpreter/operator_table.h"

#include <algorithm>
#include <iterator>

#include "content/interpreter/operators.h"
#include "content/text/text_object_operators.h"
#include "pdf/syntax/pdf_object.h"

namespace {

constexpr const char16_t* kTexts[kOperatorCount] = {
    u"d",  u"gs", u"i",  u"j",  u"J",  u"M",   u"ri",  u"w",   u"q",  u"Q",  u"cm", u"g",  u"G",
    u"k",  u"K",  u"rg", u"RG", u"sc", u"SC",  u"scn", u"SCN", u"cs", u"CS", u"Tc", u"Tf", u"TL",
    u"Tr", u"Ts", u"Tw", u"Tz", u"Tj", u"TJ",  u"'",   u"\"",  u"Td", u"TD", u"Tm", u"T*", u"c",
    u"h",  u"l",  u"m",  u"re", u"v",  u"y",   u"f",   u"F",   u"f*", u"n",  u"s",  u"S",  u"b",
    u"b*", u"B",  u"B*", u"W",  u"W*", u"BMC", u"BDC", u"EMC", u"MP", u"DP", u"sh", u"EI", u"BI",
    u"ID", u"Do", u"PS", u"BT", u"ET", u"d0",  u"d1",  u"BX",  u"EX"};

// The operands of each operator (see OperatorOperands), in code order.
constexpr const char* kOperands[kOperatorCount] = {
    "an",      // d
    "N",       // gs
    "n",       // i
    "n",       // j
    "n",       // J
    "n",       // M
    "N",       // ri
    "n",       // w
    "",        // q
    "",        // Q
    "nnnnnn",  // cm
    "n",       // g
    "n",       // G
    "nnnn",    // k
    "nnnn",    // K
    "nnn",     // rg
    "nnn",     // RG
    nullptr,   // sc
    nullptr,   // SC
    nullptr,   // scn
    nullptr,   // SCN
    "N",       // cs
    "N",       // CS
    "n",       // Tc
    "?n",      // Tf: a resource name, or a font dictionary from an ExtGState
    "n",       // TL
    "n",       // Tr
    "n",       // Ts
    "n",       // Tw
    "n",       // Tz
    "s",       // Tj
    "a",       // TJ
    "s",       // '
    "nns",     // "
    "nn",      // Td
    "nn",      // TD
    "nnnnnn",  // Tm
    "",        // T*
    "nnnnnn",  // c
    "",        // h
    "nn",      // l
    "nn",      // m
    "nnnn",    // re
    "nnnn",    // v
    "nnnn",    // y
    "",        // f
    "",        // F
    "",        // f*
    "",        // n
    "",        // s
    "",        // S
    "",        // b
    "",        // b*
    "",        // B
    "",        // B*
    "",        // W
    "",        // W*
    "N",       // BMC
    "N?",      // BDC
    "",        // EMC
    "N",       // MP
    "N?",      // DP
    "N",       // sh
    "",        // EI
    "",        // BI
    nullptr,   // ID
    "N",       // Do
    nullptr,   // PS (obsolete; whatever it had)
    "",        // BT
    "",        // ET
    "nn",      // d0
    "nnnnnn",  // d1
    "",        // BX
    "",        // EX
};

// A keyword of up to three ASCII units packed into one integer: the first unit
// in the high byte, so that packed keys sort like their texts.
constexpr std::uint32_t Pack(const char16_t* text, std::int32_t length) {
  std::uint32_t key = 0;
  for (std::int32_t i = 0; i < 3; ++i) {
    std::uint32_t unit = i < length ? text[i] : 0;
    if (unit == 0 || unit > 0x7F) {
      if (i < length) return 0;  // not an operator
      unit = 0;
    }
    key = (key << 8) | unit;
  }
  return key;
}

constexpr std::int32_t Length(const char16_t* text) {
  std::int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

struct KeyEntry {
  std::uint32_t key;
  int code;
};

struct SortedKeys {
  KeyEntry entries[kOperatorCount];
  constexpr SortedKeys() : entries() {
    for (int i = 0; i < kOperatorCount; ++i) {
      entries[i] = {Pack(kTexts[i], Length(kTexts[i])), i};
    }
    // Insertion sort at compile time.
    for (int i = 1; i < kOperatorCount; ++i) {
      KeyEntry e = entries[i];
      int j = i - 1;
      while (j >= 0 && entries[j].key > e.key) {
        entries[j + 1] = entries[j];
        --j;
      }
      entries[j + 1] = e;
    }
  }
};

constexpr SortedKeys kSorted;

}  // namespace

const char16_t* OperatorText(int code) {
  return code >= 0 && code < kOperatorCount ? kTexts[code] : nullptr;
}

const char* OperatorOperands(int code) {
  return code >= 0 && code < kOperatorCount ? kOperands[code] : nullptr;
}

int OperatorCodeOf(const char16_t* text, std::int32_t length) {
  if (text == nullptr || length < 1 || length > 3) return kOpNone;
  const std::uint32_t key = Pack(text, length);
  if (key == 0) return kOpNone;
  int lo = 0, hi = kOperatorCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const std::uint32_t k = kSorted.entries[mid].key;
    if (k == key) return kSorted.entries[mid].code;
    if (k < key) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return kOpNone;
}

int OperatorCodeOf(const String& text) { return OperatorCodeOf(text.Text(), text.CharCount()); }

OperatorHandler OperatorTable::Lookup(const PdfKeyword& keyword) const {
  const String& text = keyword;
  return Get(OperatorCodeOf(text));
}

int OperatorTable::Count() const {
  return static_cast<int>(std::count_if(std::begin(handlers_), std::end(handlers_),
                                        [](OperatorHandler h) { return h != nullptr; }));
}

namespace {

struct Assignment {
  int code;
  OperatorHandler handler;
};

// Graphics-state operators of the page and the text object; the
// marked-content operators, the rendering intent and the compatibility
// section are accepted and do nothing here.
constexpr Assignment kStateOperators[] = {
    {kOp_d, OpSetDash},           {kOp_gs, OpSetExtGState},
    {kOp_i, OpSetFlatness},       {kOp_j, OpSetLineJoin},
    {kOp_J, OpSetLineCap},        {kOp_M, OpSetMiterLimit},
    {kOp_w, OpSetLineWidth},      {kOp_ri, OpIgnore},
    {kOp_BMC, OpIgnore},          {kOp_BDC, OpIgnore},
    {kOp_EMC, OpIgnore},          {kOp_MP, OpIgnore},
    {kOp_DP, OpIgnore},           {kOp_BX, OpBeginCompatibility},
    {kOp_EX, OpEndCompatibility},
};

// Colour operators: page, text object and path.
constexpr Assignment kColorOperators[] = {
    {kOp_g, OpSetFillGray},       {kOp_G, OpSetStrokeGray},      {kOp_k, OpSetFillCMYK},
    {kOp_K, OpSetStrokeCMYK},     {kOp_rg, OpSetFillRGB},        {kOp_RG, OpSetStrokeRGB},
    {kOp_sc, OpSetFillColor},     {kOp_SC, OpSetStrokeColor},    {kOp_scn, OpSetFillColorN},
    {kOp_SCN, OpSetStrokeColorN}, {kOp_cs, OpSetFillColorSpace}, {kOp_CS, OpSetStrokeColorSpace},
};

// Path construction: page, text object (real files build paths inside text
// objects) and path.
constexpr Assignment kConstructionOperators[] = {
    {kOp_c, OpCurveTo},    {kOp_h, OpClosePath}, {kOp_l, OpLineTo},   {kOp_m, OpMoveTo},
    {kOp_re, OpRectangle}, {kOp_v, OpCurveToV},  {kOp_y, OpCurveToY},
};

// Operators of the page that real files also use inside text objects.
constexpr Assignment kPageOperators[] = {
    {kOp_q, OpSaveState}, {kOp_Q, OpRestoreState},  {kOp_cm, OpConcatMatrix},
    {kOp_sh, OpShading},  {kOp_Do, OpPaintXObject}, {kOp_BI, OpBeginImage},
};

constexpr Assignment kPaintOperators[] = {
    {kOp_f, OpFill},
    {kOp_F, OpFill},
    {kOp_fStar, OpFillEvenOdd},
    {kOp_n, OpEndPath},
    {kOp_s, OpCloseStroke},
    {kOp_S, OpStroke},
    {kOp_b, OpCloseFillStroke},
    {kOp_bStar, OpCloseFillStrokeEvenOdd},
    {kOp_B, OpFillStroke},
    {kOp_BStar, OpFillStrokeEvenOdd},
    {kOp_W, OpClip},
    {kOp_WStar, OpClipEvenOdd},
};

// Text-state operators, which PDF also allows between text objects (files set
// the font once before their first BT).
constexpr Assignment kTextStateOperators[] = {
    {kOp_Tc, OpSetCharSpacing},       {kOp_Tf, OpSetFont}, {kOp_TL, OpSetLeading},
    {kOp_Tr, OpSetRenderMode},        {kOp_Ts, OpSetRise}, {kOp_Tw, OpSetWordSpacing},
    {kOp_Tz, OpSetHorizontalScaling},
};

constexpr Assignment kTextOperators[] = {
    {kOp_Tc, OpSetCharSpacing},
    {kOp_Tf, OpSetFont},
    {kOp_TL, OpSetLeading},
    {kOp_Tr, OpSetRenderMode},
    {kOp_Ts, OpSetRise},
    {kOp_Tw, OpSetWordSpacing},
    {kOp_Tz, OpSetHorizontalScaling},
    {kOp_Td, OpMoveText},
    {kOp_TD, OpMoveTextSetLeading},
    {kOp_Tm, OpSetTextMatrix},
    {kOp_TStar, OpNextLine},
    {kOp_Tj, OpShowText},
    {kOp_TJ, OpShowTextArray},
    {kOp_Quote, OpNextLineShowText},
    {kOp_DoubleQuote, OpSetSpacingShowText},
    {kOp_ET, OpEndTextOrImage},
};

// The text-capture state: text state and positioning as in a text object,
// strings always handed to the text page; no graphics.
constexpr Assignment kTextCaptureOperators[] = {
    {kOp_Tc, OpSetCharSpacing},
    {kOp_Tf, OpSetFont},
    {kOp_TL, OpSetLeading},
    {kOp_Ts, OpSetRise},
    {kOp_Tw, OpSetWordSpacing},
    {kOp_Tz, OpSetHorizontalScaling},
    {kOp_Td, OpMoveText},
    {kOp_TD, OpMoveTextSetLeading},
    {kOp_Tm, OpSetTextMatrix},
    {kOp_TStar, OpNextLine},
    {kOp_Tj, OpShowTextCapture},
    {kOp_TJ, OpShowTextArrayCapture},
    {kOp_Quote, OpNextLineShowTextCapture},
    {kOp_DoubleQuote, OpSetSpacingShowTextCapture},
    {kOp_BT, OpBeginTextCapture},
};

template <std::size_t N>
constexpr void PutAll(OperatorTable& table, const Assignment (&list)[N]) {
  for (const Assignment& a : list) table.Put(a.code, a.handler);
}

}  // namespace

constexpr OperatorTable OperatorTable::ForState(int state, bool withoutText) {
  OperatorTable table;
  switch (state) {
    case kStatePage:
      PutAll(table, kStateOperators);
      PutAll(table, kColorOperators);
      PutAll(table, kConstructionOperators);
      PutAll(table, kPageOperators);
      table.Put(kOp_PS, OpIgnore);
      // A Type 3 glyph procedure runs in the page state and begins with one of these.
      table.Put(kOp_d0, OpIgnore);
      table.Put(kOp_d1, OpIgnore);
      if (!withoutText) {
        PutAll(table, kTextStateOperators);
        table.Put(kOp_BT, OpBeginText);
      }
      break;
    case kStateTextObject:
      PutAll(table, kStateOperators);
      PutAll(table, kColorOperators);
      PutAll(table, kConstructionOperators);
      PutAll(table, kPageOperators);
      PutAll(table, kTextOperators);
      break;
    case kStatePathObject:
      PutAll(table, kColorOperators);
      PutAll(table, kConstructionOperators);
      PutAll(table, kPaintOperators);
      break;
    case kStateInlineImage:
      table.Put(kOp_ID, OpImageData);
      table.Put(kOp_EI, OpEndTextOrImage);
      break;
    case kStateTextCapture:
      PutAll(table, kTextCaptureOperators);
      break;
    default:
      break;
  }
  return table;
}

OperatorTable* OperatorTable::Build(OperatorTable* table, int state, bool withoutText) {
  *table = ForState(state, withoutText);
  return table;
}

namespace {

constexpr OperatorTableSet MakeSet(const OperatorTable* page, const OperatorTable* text,
                                   const OperatorTable* path, const OperatorTable* image) {
  OperatorTableSet set;
  set.Put(kStatePage, page);
  set.Put(kStateTextObject, text);
  set.Put(kStatePathObject, path);
  set.Put(kStateInlineImage, image);
  return set;
}

}  // namespace

constinit const OperatorTable PageOperatorTable = OperatorTable::ForState(kStatePage, false);
constinit const OperatorTable TextlessPageOperatorTable = OperatorTable::ForState(kStatePage, true);
constinit const OperatorTable TextObjectOperatorTable =
    OperatorTable::ForState(kStateTextObject, false);
constinit const OperatorTable PathOperatorTable = OperatorTable::ForState(kStatePathObject, false);
constinit const OperatorTable InlineImageOperatorTable =
    OperatorTable::ForState(kStateInlineImage, false);
constinit const OperatorTable TextCaptureOperatorTable =
    OperatorTable::ForState(kStateTextCapture, false);
constinit const OperatorTableSet FullOperatorTableSet = MakeSet(
    &PageOperatorTable, &TextObjectOperatorTable, &PathOperatorTable, &InlineImageOperatorTable);
// Without text: no text object state at all.
constinit const OperatorTableSet TextlessOperatorTableSet =
    MakeSet(&TextlessPageOperatorTable, nullptr, &PathOperatorTable, &InlineImageOperatorTable);
