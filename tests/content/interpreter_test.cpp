#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/interpreter/content_interpreter.h"
#include "content/interpreter/operator_table.h"
#include "content/page/page_renderer.h"
#include "device/path.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"
#include "tests/content/content_test_util.h"

using namespace contenttest;

namespace {

int Code(const char* text) {
  std::u16string wide(text, text + std::char_traits<char>::length(text));
  return OperatorCodeOf(wide.c_str(), static_cast<std::int32_t>(wide.size()));
}

TEST(OperatorCodes, EveryKeywordFindsItsCodeAndNothingElseDoes) {
  for (int code = 0; code < kOperatorCount; ++code) {
    const char16_t* text = OperatorText(code);
    std::int32_t n = 0;
    while (text[n] != 0) ++n;
    EXPECT_EQ(OperatorCodeOf(text, n), code) << code;
  }
  for (const char* other : {"", "x", "qq", "BTX", "Tjj", "sC", "f**", "EOF", "null"}) {
    EXPECT_EQ(Code(other), kOpNone) << other;
  }
  const char16_t withNul[] = {u'q', 0};
  EXPECT_EQ(OperatorCodeOf(withNul, 2), kOpNone);
}

struct TableCase {
  int state;
  const char* keyword;
  bool present;
};

TEST(OperatorTables, OperatorsPerState) {
  InitEngineOnce();
  const TableCase cases[] = {
      {kStatePage, "BT", true},
      {kStatePage, "q", true},
      {kStatePage, "cm", true},
      {kStatePage, "m", true},
      {kStatePage, "re", true},
      {kStatePage, "f", false},
      {kStatePage, "W", false},
      {kStatePage, "Tj", false},
      {kStatePage, "ET", false},
      {kStatePage, "Do", true},
      {kStatePage, "sh", true},
      {kStatePage, "ID", false},
      {kStatePage, "rg", true},
      {kStatePage, "gs", true},
      {kStatePage, "PS", true},
      // Text state may be set between text objects; showing text may not.
      {kStatePage, "Tf", true},
      {kStatePage, "Tz", true},
      {kStatePage, "Tj", false},
      {kStatePage, "Td", false},
      // Inside text objects real files also save states, draw paths and forms.
      {kStateTextObject, "Tj", true},
      {kStateTextObject, "ET", true},
      {kStateTextObject, "q", true},
      {kStateTextObject, "Q", true},
      {kStateTextObject, "cm", true},
      {kStateTextObject, "re", true},
      {kStateTextObject, "Do", true},
      {kStateTextObject, "BI", true},
      {kStateTextObject, "sh", true},
      {kStateTextObject, "BT", false},
      {kStateTextObject, "f", false},
      {kStateTextObject, "PS", false},
      {kStatePathObject, "f", true},
      {kStatePathObject, "f*", true},
      {kStatePathObject, "W*", true},
      {kStatePathObject, "n", true},
      {kStatePathObject, "rg", true},
      {kStatePathObject, "l", true},
      {kStatePathObject, "q", false},
      {kStatePathObject, "BT", false},
      {kStatePathObject, "cm", false},
      {kStatePathObject, "w", false},
      {kStatePathObject, "Tj", false},
      {kStateInlineImage, "ID", true},
      {kStateInlineImage, "EI", true},
      {kStateInlineImage, "q", false},
      {kStateInlineImage, "ET", false},
  };
  for (const TableCase& c : cases) {
    const OperatorTable* table = FullOperatorTableSet.Get(c.state);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Get(Code(c.keyword)) != nullptr, c.present)
        << "state " << c.state << " " << c.keyword;
  }
  EXPECT_EQ(TextlessOperatorTableSet.Get(kStatePage)->Get(kOp_BT), nullptr);
  EXPECT_EQ(TextlessOperatorTableSet.Get(kStateTextObject), nullptr);
  EXPECT_EQ(FullOperatorTableSet.Get(kStateTextCapture), nullptr);
  // With d0 and d1 (glyph procedures run in the page state), BX and EX.
  EXPECT_EQ(PageOperatorTable.Count(), 51);
  EXPECT_EQ(TextlessPageOperatorTable.Count(), 43);
  EXPECT_EQ(PathOperatorTable.Count(), 31);
  EXPECT_EQ(InlineImageOperatorTable.Count(), 2);
}

// What a sequence of operators leaves: the state, the save depth and the CTM.
struct SequenceCase {
  const char* content;
  int state;
  int depth;
  double a, e;  // CTM a and e
};

TEST(Interpreter, StatesSavesAndMatrices) {
  const SequenceCase cases[] = {
      {"q 2 0 0 2 0 0 cm Q", kStatePage, 0, 1, 0},
      {"q 2 0 0 2 0 0 cm q 1 0 0 1 5 0 cm", kStatePage, 2, 2, 10},
      {"2 0 0 2 0 0 cm Q", kStatePage, 0, 2, 0},                // unmatched Q ignored
      {"2 0 0 2 0 0 cm 3 0 0 cm", kStatePage, 0, 2, 0},         // cm with too few operands
      {"2 0 0 2 0 0 cm 1 0 0 1 /x 0 cm", kStatePage, 0, 2, 0},  // and with a name among them
      {"1 m", kStatePage, 0, 1, 0},                             // no path begins
      {"0 0 m 5 l", kStatePathObject, 0, 1, 0},
      {"BT", kStateTextObject, 0, 1, 0},
      {"BT ET", kStatePage, 0, 1, 0},
      {"BT q 2 0 0 2 0 0 cm", kStateTextObject, 1, 2, 0},  // q and cm inside text
      {"BT 0 0 5 5 re", kStatePathObject, 0, 1, 0},
      {"BT 0 0 5 5 re f", kStateTextObject, 0, 1, 0},  // back to the text object
      {"0 0 m 5 5 l", kStatePathObject, 0, 1, 0},
      {"0 0 m 5 5 l q", kStatePage, 1, 1, 0},  // q ends the path unpainted
      {"0 0 m 5 5 l BT", kStateTextObject, 0, 1, 0},
      {"0 0 m 5 5 l xyz", kStatePathObject, 0, 1, 0},  // no operator at all: skipped
      {"BI /W 1 /H 1 ID x EI", kStatePage, 0, 1, 0},
      {"BT BI /W 1 ID x EI", kStateTextObject, 0, 1, 0},
      {"] } >> { q", kStatePage, 1, 1, 0},  // stray tokens skipped
  };
  for (const SequenceCase& c : cases) {
    ContentRig rig;
    rig.Run(c.content);
    EXPECT_EQ(rig.in.state, c.state) << c.content;
    EXPECT_EQ(rig.in.SaveDepth(), c.depth) << c.content;
    EXPECT_DOUBLE_EQ(rig.in.graphics->ctm.a, c.a) << c.content;
    EXPECT_DOUBLE_EQ(rig.in.graphics->ctm.e, c.e) << c.content;
    EXPECT_EQ(rig.in.operands.Count(), 0) << c.content;
  }
}

TEST(Interpreter, RecoveriesAreReported) {
  {
    ContentRig rig;
    WarningCollector w;
    rig.Run("Q");
    EXPECT_TRUE(w.Has(WarningCode::kContentSyntax));
  }
  {
    ContentRig rig;
    WarningCollector w;
    rig.Run("1 0 0 rg ] 0 0 10 10 re f");
    EXPECT_TRUE(w.Has(WarningCode::kContentSyntax));
    EXPECT_EQ(rig.canvas.At(5, 5), kRed);
  }
  {
    ContentRig rig;
    WarningCollector w;
    rig.Run("1 2 cm");
    EXPECT_TRUE(w.Has(WarningCode::kContentOperand));
  }
}

// Each operator's operands are checked before it runs: a short or mistyped
// one is skipped with a warning that names it, and changes nothing.
TEST(Interpreter, OperandsAreCheckedBeforeTheOperatorRuns) {
  struct Case {
    const char* content;
    const char* warning;
  };
  const Case cases[] = {
      {"1 m", "m with 1 of its 2 operands skipped"},
      {"0 0 m 5 l", "l with 1 of its 2 operands skipped"},
      {"0 0 m 1 2 3 y", "y with 3 of its 4 operands skipped"},
      {"0 0 m 1 2 3 4 5 c", "c with 5 of its 6 operands skipped"},
      {"/x 2 m", "m whose operand 1 is no number skipped"},
      {"1 2 (s) re", "re with 3 of its 4 operands skipped"},
      {"1 2 (s) 4 re", "re whose operand 3 is no number skipped"},
      {"w", "w with 0 of its 1 operands skipped"},
      {"/F1 /x Tf", "Tf whose operand 2 is no number skipped"},
      {"BT 5 Tj ET", "Tj whose operand 1 is no string skipped"},
      {"BT (a) TJ ET", "TJ whose operand 1 is no array skipped"},
      {"BT 1 (a) Td ET", "Td whose operand 2 is no number skipped"},
      {"5 gs", "gs whose operand 1 is no name skipped"},
      {"(x) Do", "Do whose operand 1 is no name skipped"},
      {"1 0 rg", "rg with 2 of its 3 operands skipped"},
      {"/DeviceRGB cs 1 0 0 sc 0 1 sc", "sc with 2 of its 3 operands skipped"},
      {"/DeviceRGB cs 1 0 0 sc 0 /x 1 scn", "scn whose operand 2 is no number skipped"},
  };
  for (const Case& c : cases) {
    ContentRig rig;
    WarningCollector w;
    rig.Run(std::string("1 0 0 rg ") + c.content + " 0 0 40 40 re f");
    bool named = false;
    for (const Warning& warning : w.Warnings()) named = named || warning.text == c.warning;
    EXPECT_TRUE(named) << c.content;
    EXPECT_EQ(w.Count(), 1u) << c.content << ": " << (w.Empty() ? "" : w.Warnings()[0].text);
    // Nothing the skipped operator would have done happened: the page is
    // filled red, and no operand was read as 0.
    EXPECT_EQ(rig.canvas.At(20, 20), kRed) << c.content;
    EXPECT_EQ(rig.in.operands.Count(), 0) << c.content;
  }
}

TEST(Interpreter, UnknownAndMisplacedOperatorsAreReportedOncePerPage) {
  struct Case {
    const char* content;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"foo 1 2 foo bar", {"unknown operator foo ignored", "unknown operator bar ignored"}},
      {"(a) Tj (b) Tj 0 0 Td",
       {"Tj outside a text object ignored", "Td outside a text object ignored"}},
      {"ET", {"ET outside a text object ignored"}},
      {"BT BT ET", {"BT inside a text object ignored"}},
      {"f f", {"f without a path ignored"}},
      // "n" with no current path is valid (written before every shape by some).
      {"n n 0 0 m 5 5 l n n", {}},
      // Compatibility sections hide unknown operators, not misplaced ones.
      {"BX foo EX (a) Tj", {"Tj outside a text object ignored"}},
      {"BX BX EX foo EX foo", {"unknown operator foo ignored"}},
      // A glyph procedure's first operator, marked content and the like are known.
      {"0 0 d0 1 0 0 1 0 0 d1 /P BMC /P << >> BDC EMC /P MP /P /Q DP /RI ri", {}},
  };
  for (const Case& c : cases) {
    ContentRig rig;
    WarningCollector w;
    rig.Run(c.content);
    rig.Run(c.content);  // the same interpreter: the same page
    std::vector<std::string> got;
    for (const Warning& warning : w.Warnings()) got.push_back(warning.text);
    EXPECT_EQ(got, c.warnings) << c.content;
  }
  // Past a few dozen distinct unknown operators one more warning says so.
  ContentRig rig;
  WarningCollector w;
  std::string many;
  for (int i = 0; i < 100; ++i) many += "op" + std::to_string(i) + " ";
  rig.Run(many);
  EXPECT_EQ(w.Count(), static_cast<std::size_t>(ContentInterpreter::kMaxUnknownReported) + 1);
  EXPECT_EQ(w.Warnings().back().text, "more unknown operators ignored");
}

TEST(Interpreter, SaveDepthIsBoundedAndBalanced) {
  ContentRig rig;
  WarningCollector w;
  std::string deep;
  for (int i = 0; i < ContentInterpreter::kMaxSaveDepth + 50; ++i) deep += "q ";
  rig.Run(deep);
  EXPECT_EQ(rig.in.SaveDepth(), ContentInterpreter::kMaxSaveDepth);
  EXPECT_TRUE(w.Has(WarningCode::kNestingLimit));
  std::string undo;
  for (int i = 0; i < 50; ++i) undo += "Q ";
  rig.Run(undo + "2 0 0 2 0 0 cm");
  EXPECT_EQ(rig.in.SaveDepth(), ContentInterpreter::kMaxSaveDepth);
  rig.Run("Q");
  EXPECT_EQ(rig.in.SaveDepth(), ContentInterpreter::kMaxSaveDepth - 1);
  EXPECT_DOUBLE_EQ(rig.in.graphics->ctm.a, 1);
}

// Path points: the device value rounded half away from zero, the nearest
// pixel corner.
TEST(PathOperators, PointRounding) {
  struct Case {
    double in;
    int out;
  };
  const Case cases[] = {{10.2, 10}, {10.7, 11}, {10.0, 10},  {9.4, 9},
                        {-0.7, -1}, {-1.2, -1}, {-0.5, -1}, {-1.5, -2}};
  for (const Case& c : cases) {
    ContentRig rig;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f m", c.in, c.in);
    rig.Run(text);
    ASSERT_NE(rig.in.graphics->path, nullptr);
    EXPECT_EQ(rig.in.graphics->path->current, Point(c.out, c.out)) << c.in;
  }
}

void PathBox(Path* path, Point* min, Point* max) {
  ASSERT_NE(path, nullptr);
  path->GetBounds(*min, *max);
}

TEST(PathOperators, RectangleFollowsTheMatrixLikeItsOutline) {
  struct Case {
    const char* cm;
    const char* rect;
    const char* outline;
  };
  const Case cases[] = {
      {"10 0 0 10 0 0 cm", "1.4 1.4 2.3 2.3 re", "1.4 1.4 m 3.7 1.4 l 3.7 3.7 l 1.4 3.7 l h"},
      {".24 0 0 .24 0 0 cm", "10 10 100 50 re", "10 10 m 110 10 l 110 60 l 10 60 l h"},
      {"0.1 0 0 0.1 0 0 cm", "44 44 33 33 re", "44 44 m 77 44 l 77 77 l 44 77 l h"},
      {"1 0 0 -1 0 40 cm", "5 5 -3 10 re", "5 5 m 2 5 l 2 15 l 5 15 l h"},
  };
  for (const Case& c : cases) {
    ContentRig a, b;
    a.Run(std::string(c.cm) + " " + c.rect);
    b.Run(std::string(c.cm) + " " + c.outline);
    Point amin, amax, bmin, bmax;
    PathBox(a.in.graphics->path, &amin, &amax);
    PathBox(b.in.graphics->path, &bmin, &bmax);
    EXPECT_EQ(amin, bmin) << c.rect;
    EXPECT_EQ(amax, bmax) << c.rect;
    EXPECT_LT(amin.x, amax.x) << c.rect;  // the rectangle does not vanish
  }
  ContentRig rig;
  rig.Run("10 0 0 10 0 0 cm 1.4 1.4 2.3 2.3 re");
  Point min, max;
  PathBox(rig.in.graphics->path, &min, &max);
  EXPECT_EQ(min, Point(14, 14));
  EXPECT_EQ(max, Point(37, 37));
}

struct PaintCase {
  const char* op;
  bool inside;   // the inside of the square is filled red
  bool outline;  // the blue outline is drawn
  bool closed;   // the closing diagonal is drawn
};

TEST(PathOperators, PaintingModes) {
  // An open path along three sides of a square; its closing side is the left
  // edge.
  const PaintCase cases[] = {
      {"f", true, false, false},
      {"F", true, false, false},
      {"f*", true, false, false},
      // Filling closes the path for itself only: B strokes the open path.
      {"S", false, true, false},
      {"s", false, true, true},
      {"B", true, true, false},
      {"B*", true, true, false},
      {"b", true, true, true},
      {"b*", true, true, true},
      {"n", false, false, false},
  };
  for (const PaintCase& c : cases) {
    ContentRig rig;
    rig.Run(std::string("1 0 0 rg 0 0 1 RG 2 w 10 10 m 30 10 l 30 30 l 10 30 l ") + c.op);
    EXPECT_EQ(rig.in.state, kStatePage) << c.op;
    EXPECT_EQ(rig.in.graphics->path, nullptr) << c.op;
    EXPECT_EQ(rig.canvas.At(20, 20) == kRed, c.inside) << c.op;
    // The 2 pixel lines about x and y 10 cover columns and rows 9 and 10.
    EXPECT_EQ(rig.canvas.At(20, 10) == kBlue, c.outline) << c.op;
    EXPECT_EQ(rig.canvas.At(10, 20) == kBlue, c.closed) << c.op;
  }
}

TEST(PathOperators, NonZeroAgainstEvenOdd) {
  struct Case {
    const char* content;
    bool centre;
  };
  // Two squares drawn the same way round, and the inner one drawn backwards.
  const Case cases[] = {
      {"5 5 30 30 re 15 15 10 10 re f", true},
      {"5 5 30 30 re 15 15 10 10 re f*", false},
      {"5 5 30 30 re 15 15 m 15 25 l 25 25 l 25 15 l h f", false},
      {"5 5 30 30 re 15 15 m 15 25 l 25 25 l 25 15 l h f*", false},
      {"5 5 30 30 re 15 15 10 10 re B", true},
      {"5 5 30 30 re 15 15 10 10 re B*", false},
  };
  for (const Case& c : cases) {
    ContentRig rig;
    rig.Run(std::string("1 0 0 rg ") + c.content);
    EXPECT_EQ(rig.canvas.At(8, 20), kRed) << c.content;
    EXPECT_EQ(rig.canvas.At(20, 20) == kRed, c.centre) << c.content;
  }
}

TEST(PathOperators, ClipTakesEffectAfterThePaintingOperator) {
  {
    ContentRig rig;
    rig.Run("1 0 0 rg 0 0 10 10 re W n 0 0 40 40 re f");
    EXPECT_EQ(rig.canvas.At(5, 5), kRed);
    EXPECT_EQ(rig.canvas.At(20, 20), kWhite);
  }
  {
    // The clipping path is filled whole, the later fill only inside it.
    ContentRig rig;
    rig.Run("1 0 0 rg 0 0 20 20 re W f 0 0 1 rg 10 10 30 30 re f");
    EXPECT_EQ(rig.canvas.At(5, 5), kRed);
    EXPECT_EQ(rig.canvas.At(15, 15), kBlue);
    EXPECT_EQ(rig.canvas.At(30, 30), kWhite);
  }
  {
    // W* clips by the even-odd rule: the hole stays out (on a device that
    // clips by regions, not by boxes).
    std::optional<ContentRig> rig;
    {
      SettingOverride clip(SectionQuality, KeyGDCClipMode, SettingValue::OfInteger(1));
      SettingOverride optim(SectionQuality, KeyGDCOptimMode, SettingValue::OfInteger(1));
      rig.emplace();
      rig->Run("5 5 30 30 re 15 15 10 10 re W* n 1 0 0 rg 0 0 40 40 re f");
    }
    EXPECT_EQ(rig->canvas.At(8, 8), kRed);
    EXPECT_EQ(rig->canvas.At(20, 20), kWhite);
    EXPECT_EQ(rig->canvas.At(2, 2), kWhite);
  }
  {
    // Q gives the clip back.
    ContentRig rig;
    rig.Run("q 0 0 10 10 re W n Q 1 0 0 rg 0 0 40 40 re f");
    EXPECT_EQ(rig.canvas.At(20, 20), kRed);
  }
  {
    // A clip never applied (the path ended by another operator) clips nothing.
    ContentRig rig;
    rig.Run("0 0 10 10 re W q Q 1 0 0 rg 0 0 40 40 re f");
    EXPECT_EQ(rig.canvas.At(20, 20), kRed);
  }
}

TEST(PathOperators, PathsAndImagesInsideTextObjectsAreDrawn) {
  ContentRig rig;
  rig.Run("BT 1 0 0 rg 0 0 10 10 re f q 0 0 1 rg 20 20 10 10 re f Q ET");
  EXPECT_EQ(rig.canvas.At(5, 5), kRed);
  EXPECT_EQ(rig.canvas.At(25, 25), kBlue);
  // Inline image data never turn into content.
  ContentRig image;
  image.Run(std::string("BT BI /W 4 /H 1 /BPC 8 /CS /G ID ") + "0 0 40 40 re f" +
            " EI ET 1 0 0 rg 0 0 5 5 re f");
  EXPECT_EQ(image.canvas.At(20, 20), kWhite);
  EXPECT_EQ(image.canvas.At(2, 2), kRed);
  EXPECT_EQ(image.in.state, kStatePage);
}

TEST(GraphicsOperators, LineWidthAndDashesFollowTheMatrixAtPainting) {
  ContentRig rig;
  rig.Run("2 0 0 2 0 0 cm 1 w [3 2] 1 d 0.5 0 0 0.5 0 0 cm 5 5 m 35 5 l S");
  EXPECT_DOUBLE_EQ(rig.device.GetLineWidth(), 1.0);
  rig.Run("4 0 0 4 0 0 cm 1 2 m 8 2 l S");
  EXPECT_DOUBLE_EQ(rig.device.GetLineWidth(), 4.0);
  // The pattern is [12 8] with the phase 4 consumed.
  const LineStyle& style = rig.device.GetLineStyle();
  EXPECT_EQ(style.DashPeriod(), 20);
  // A mirrored matrix gives the same width.
  ContentRig mirrored;
  mirrored.Run("3 w -2 0 0 2 40 0 cm 5 5 m 15 5 l S");
  EXPECT_DOUBLE_EQ(mirrored.device.GetLineWidth(), 6.0);
  // The fresh state after Q has width 1 in user space.
  ContentRig fresh;
  fresh.Run("5 w q 3 0 0 3 0 0 cm 9 w Q 2 0 0 2 0 0 cm 1 1 m 5 1 l S");
  EXPECT_DOUBLE_EQ(fresh.device.GetLineWidth(), 10.0);
}

TEST(GraphicsOperators, HugeMatricesStayBounded) {
  ContentRig rig;
  rig.Run("1e30 0 0 1e30 0 0 cm 0 0 m 1 1 l 0 1 1 1 1 0 c 0 0 1 1 re S 1 0 0 rg 0 0 1 1 re f");
  rig.Run("1e300 0 0 1e300 0 0 cm 1e300 0 0 1e300 0 0 cm 0 0 m 5 5 l S");
  rig.Run("q 0 0 0 0 0 0 cm 0 0 m 5 5 l 10 w S Q");
  SUCCEED();
}

TEST(GraphicsOperators, DashOperandsAreChecked) {
  ContentRig rig;
  EXPECT_EQ(rig.in.graphics->dash.Count(), 0);
  rig.Run("[4 2] 0 d");
  EXPECT_EQ(rig.in.graphics->dash.Count(), 2);
  rig.Run("[] 0 d");
  EXPECT_EQ(rig.in.graphics->dash.Count(), 0);
  rig.Run("5 d");  // too few operands
  EXPECT_EQ(rig.in.graphics->dash.Count(), 0);
  rig.Run("-5 i");
  EXPECT_EQ(rig.in.graphics->flatness, 100);
  rig.Run("7 i");
  EXPECT_EQ(rig.in.graphics->flatness, 7);
}

TEST(ColorOperators, DeviceSpaces) {
  struct Case {
    const char* content;
    COLORREF colour;
  };
  const Case cases[] = {
      {"0.5 g", RGB(128, 128, 128)},
      {"0 1 0 rg", kGreen},
      {"0 0 0 1 k", kBlack},
      {"/DeviceRGB cs 1 0 0 sc", kRed},
      {"/DeviceRGB cs 0 0 1 /P scn", kBlue},
      {"/DeviceGray cs 1 scn", kWhite},
      {"1 0 0 rg 0 0 k", kRed},                   // k with too few operands changes nothing
      {"1 0 0 rg /Pattern cs 1 scn", kRed},       // no pattern space: colour kept
      {"0 0 1 rg /DeviceRGB cs 1 0 sc", kBlack},  // cs starts black; too few operands
  };
  for (const Case& c : cases) {
    ContentRig rig;
    rig.Run(std::string(c.content) + " 0 0 40 40 re f");
    const COLORREF got = rig.canvas.At(20, 20);
    EXPECT_NEAR(GetRValue(got), GetRValue(c.colour), 1) << c.content;
    EXPECT_NEAR(GetGValue(got), GetGValue(c.colour), 1) << c.content;
    EXPECT_NEAR(GetBValue(got), GetBValue(c.colour), 1) << c.content;
  }
  ContentRig stroke;
  stroke.Run("1 0 0 RG 0 1 0 rg 4 w 0 20 m 40 20 l S");
  EXPECT_EQ(stroke.canvas.At(20, 20), kRed);
}

}  // namespace
