// The text operators: the text state and its mirror in the font's renderer,
// strings handed to the text page, operand errors, the font resource map, and
// text drawn end to end through the substitute fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/graphics/font_resource_map.h"
#include "content/interpreter/content_interpreter.h"
#include "content/interpreter/operator_table.h"
#include "content/interpreter/operators.h"
#include "content/text/text_object_operators.h"
#include "fonts/font_manager.h"
#include "fonts/font_renderer.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_engines.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_parser.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "tests/content/content_test_util.h"

using namespace contenttest;

namespace {

// A renderer that records the strings it is asked to show and where.
class RecordingRenderer : public FontRenderer {
 public:
  RecordingRenderer() : FontRenderer(Widths()) {}
  static const DoubleVector* Widths() {
    static DoubleVector* w = [] {
      auto* v = new DoubleVector(256);
      for (int i = 0; i < 256; ++i) v->Push(0.5);
      return v;
    }();
    return w;
  }
  int ShowString(const String& codes) override {
    shown.push_back(std::u16string(codes.Text(), codes.CharCount()));
    starts.push_back(*TextMatrix());
    return FontRenderer::ShowString(codes);
  }
  std::vector<std::u16string> shown;
  std::vector<Matrix> starts;
};

struct CapturedString {
  std::u16string codes;
  Matrix start;
};
std::vector<CapturedString> gCaptured;

void Observe(const String& codes, const Matrix& m, FontHandle*) {
  gCaptured.push_back({std::u16string(codes.Text(), codes.CharCount()), m});
}

const char* kFonts = "<< /Font << /F1 5 0 R /F2 6 0 R /Bad 7 0 R >> >>";
std::vector<std::string> FontObjects() {
  return {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
          "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>", "<< /Foo 1 >>"};
}

// An interpreter on a canvas whose resources name two fonts; /F1 and /F2 are
// served by recording renderers put into the run's font map beforehand.
class TextOps : public ::testing::Test {
 protected:
  void SetUp() override {
    PdfSpec spec;
    spec.resources = kFonts;
    spec.extra = FontObjects();
    doc_ = std::make_unique<MemoryDocument>(BuildPdf(spec));
    ASSERT_TRUE(doc_->Ok());
    page_ = doc_->Page(1);
    ASSERT_NE(page_, nullptr);
    rig_ = std::make_unique<ContentRig>(200, 200);
    in().resources = PdfObject::ResolveAsDict(page_->GetInherited(&kNameResources, true));
    in().runFonts = new FontResourceMap();
    f1_ = AddRecorder("/F1");
    f2_ = AddRecorder("/F2");
    gCaptured.clear();
    SetTextCaptureObserver(&Observe);
  }
  void TearDown() override {
    SetTextCaptureObserver(nullptr);
    in().text->font.reset();
    while (in().textStack.Count() > 0) in().RestoreState();
    delete in().runFonts;
    in().runFonts = nullptr;
    // The manager's reference: its release removes the font.
    for (FontHandle* h : handles_) h->Release();
    rig_.reset();
    if (page_ != nullptr) page_->Release();
  }

  RecordingRenderer* AddRecorder(const char* name) {
    auto* r = new RecordingRenderer();
    auto* request = new Type1FontRequest();
    FontHandle* h =
        GlobalFontManager.AddFont(r, request, FontDescription(), String(), String(), String());
    request->Release();
    handles_.push_back(h);  // the caller's reference goes to the map
    std::u16string wide(name, name + std::char_traits<char>::length(name));
    PdfName* key = new PdfName(String(wide.c_str(), -1, 0));
    in().runFonts->Put(key, h);
    key->Release();
    return r;
  }

  ContentInterpreter& in() { return rig_->in; }

  // The operator code a handler serves, or kOpNone.
  static int CodeOf(OperatorHandler handler) {
    for (const OperatorTable* table :
         {&PageOperatorTable, &TextObjectOperatorTable, &PathOperatorTable,
          &InlineImageOperatorTable, &TextCaptureOperatorTable}) {
      for (int code = 0; code < kOperatorCount; ++code) {
        if (table->Get(code) == handler) return code;
      }
    }
    return kOpNone;
  }

  // Pushes the operands (PDF syntax) and runs the handler on them when they
  // fit its operator, as the interpreter does; false when it was skipped.
  bool Call(OperatorHandler handler, const std::string& operands) {
    in().operands.Clear();
    if (!operands.empty()) {
      MemoryStream stream(operands.data(), static_cast<std::uint32_t>(operands.size()));
      PdfTokenizer tokenizer(&stream);
      PdfParser parser(&tokenizer);
      for (;;) {
        PdfObject* o = parser.ParseObject();
        if (o == nullptr) break;
        in().operands.Push(o);
        o->Release();
      }
    }
    const int code = CodeOf(handler);
    EXPECT_NE(code, kOpNone);
    const bool fits = in().OperandsFit(code);
    if (fits) handler(in());
    in().operands.Clear();
    return fits;
  }

  std::unique_ptr<MemoryDocument> doc_;
  PdfPage* page_ = nullptr;
  std::unique_ptr<ContentRig> rig_;
  RecordingRenderer* f1_ = nullptr;
  RecordingRenderer* f2_ = nullptr;
  std::vector<FontHandle*> handles_;
};

TEST_F(TextOps, TJWithCaptureHandsEachStringOverAtItsOwnStart) {
  in().capture = -1;
  Call(OpBeginText, "");
  ASSERT_TRUE(Call(OpSetFont, "/F1 10"));
  Call(OpSetHorizontalScaling, "50");
  ASSERT_TRUE(Call(OpShowTextArray, "[(A) 120 (B)]"));
  ASSERT_EQ(f1_->shown.size(), 2u);
  ASSERT_EQ(gCaptured.size(), 2u);
  EXPECT_EQ(gCaptured[0].codes, u"A");
  EXPECT_EQ(gCaptured[1].codes, u"B");
  EXPECT_DOUBLE_EQ(gCaptured[0].start.e, 0.0);
  // A at size 10, width 0.5, Tz 50: 2.5; then 120 thousandths at size 10
  // scaled by Tz as the glyph was: -0.6.
  EXPECT_NEAR(gCaptured[1].start.e, 2.5 - 0.6, 1e-9);
  EXPECT_NEAR(f1_->starts[1].e, 2.5 - 0.6, 1e-9);
  // The interpreter's own text matrix is never advanced by shown text.
  EXPECT_DOUBLE_EQ(in().text->textMatrix.e, 0.0);
}

TEST_F(TextOps, CaptureOffHandsNothingToTheTextPage) {
  in().capture = 0;
  Call(OpBeginText, "");
  Call(OpSetFont, "/F1 10");
  Call(OpShowText, "(abc)");
  EXPECT_EQ(f1_->shown.size(), 1u);
  EXPECT_TRUE(gCaptured.empty());
  // The capture state's variant hands it over whatever the flag says.
  Call(OpShowTextCapture, "(de)");
  ASSERT_EQ(gCaptured.size(), 1u);
  EXPECT_EQ(gCaptured[0].codes, u"de");
}

TEST_F(TextOps, WithoutAFontShowingDrawsNothingButLinesStillMove) {
  Call(OpBeginText, "");
  Call(OpSetLeading, "12");
  EXPECT_TRUE(Call(OpShowTextArray, "[(A) 100 (B)]"));
  EXPECT_TRUE(Call(OpShowText, "(A)"));
  EXPECT_TRUE(Call(OpShowTextCapture, "(A)"));
  EXPECT_TRUE(Call(OpNextLineShowText, "(A)"));
  EXPECT_DOUBLE_EQ(in().text->lineMatrix.f, -12.0);
  EXPECT_DOUBLE_EQ(in().text->textMatrix.f, -12.0);
  EXPECT_TRUE(f1_->shown.empty());
  EXPECT_TRUE(gCaptured.empty());
}

TEST_F(TextOps, DoubleQuoteSetsSpacingsAndShowsOnlyWithAllItsOperands) {
  Call(OpBeginText, "");
  Call(OpSetFont, "/F1 10");
  EXPECT_TRUE(Call(OpSetSpacingShowText, "1 2 (x)"));
  EXPECT_DOUBLE_EQ(in().text->wordSpacing, 1.0);
  EXPECT_DOUBLE_EQ(in().text->charSpacing, 2.0);
  EXPECT_DOUBLE_EQ(f1_->GetWordSpacing(), 1.0);
  EXPECT_DOUBLE_EQ(f1_->GetCharSpacing(), 2.0);
  ASSERT_EQ(f1_->shown.size(), 1u);
  // With only two operands nothing is taken for the string: the operator is
  // skipped whole.
  WarningCollector warnings;
  EXPECT_FALSE(Call(OpSetSpacingShowText, "3 4"));
  EXPECT_DOUBLE_EQ(in().text->charSpacing, 2.0);
  EXPECT_DOUBLE_EQ(in().text->wordSpacing, 1.0);
  EXPECT_TRUE(warnings.Has(WarningCode::kContentOperand));
  EXPECT_EQ(f1_->shown.size(), 1u);
}

TEST_F(TextOps, PositioningKeepsBothCopiesTogether) {
  Call(OpBeginText, "");
  Call(OpSetFont, "/F1 10");
  Call(OpSetTextMatrix, "2 0 0 2 100 100");
  Call(OpMoveText, "10 20");
  EXPECT_DOUBLE_EQ(in().text->lineMatrix.e, 120.0);
  EXPECT_DOUBLE_EQ(in().text->lineMatrix.f, 140.0);
  // The rig's page matrix is the identity: both copies agree.
  EXPECT_EQ(*f1_->LineMatrix(), in().text->lineMatrix);
  EXPECT_EQ(*f1_->TextMatrix(), in().text->textMatrix);
  Call(OpMoveTextSetLeading, "0 -7");
  EXPECT_DOUBLE_EQ(in().text->leading, 7.0);
  EXPECT_DOUBLE_EQ(f1_->GetLeading(), 7.0);
  Call(OpNextLine, "");
  EXPECT_DOUBLE_EQ(in().text->lineMatrix.f, 140.0 - 14.0 - 14.0);
  EXPECT_EQ(*f1_->LineMatrix(), in().text->lineMatrix);
  // Parameters reach the renderer; a missing operand changes nothing.
  Call(OpSetRise, "3");
  Call(OpSetRenderMode, "2");
  Call(OpSetCharSpacing, "4");
  EXPECT_FALSE(Call(OpSetCharSpacing, ""));
  EXPECT_DOUBLE_EQ(f1_->GetRise(), 3.0);
  EXPECT_EQ(f1_->GetRenderMode(), 2);
  EXPECT_DOUBLE_EQ(in().text->charSpacing, 4.0);
  EXPECT_DOUBLE_EQ(f1_->GetCharSpacing(), 4.0);
  // BT resets the matrices of both.
  Call(OpBeginText, "");
  EXPECT_EQ(*f1_->TextMatrix(), Matrix());
  EXPECT_EQ(in().text->lineMatrix, Matrix());
}

TEST_F(TextOps, CtmAndPageMatrixReachOnlyTheRenderer) {
  in().SetPageMatrix(Matrix(1, 0, 0, -1, 0, 200));
  Call(OpConcatMatrix, "2 0 0 2 10 0");
  Call(OpBeginText, "");
  Call(OpSetFont, "/F1 10");
  Call(OpSetTextMatrix, "1 0 0 1 5 5");
  EXPECT_EQ(in().text->textMatrix, Matrix(1, 0, 0, 1, 5, 5));
  EXPECT_EQ(*f1_->TextMatrix(), Matrix(2, 0, 0, -2, 20, 190));
}

TEST_F(TextOps, ANewFontStartsWhereTheShownStringEnded) {
  Call(OpBeginText, "");
  Call(OpSetTextMatrix, "1 0 0 1 10 10");
  Call(OpSetFont, "/F1 10");
  // Before any text: the text state's matrix.
  EXPECT_DOUBLE_EQ(f1_->TextMatrix()->e, 10.0);
  Call(OpShowText, "(ab)");  // 2 x 0.5 x 10
  Call(OpSetFont, "/F2 10");
  EXPECT_DOUBLE_EQ(f2_->TextMatrix()->e, 20.0);
  EXPECT_DOUBLE_EQ(f2_->LineMatrix()->e, 10.0);
  EXPECT_DOUBLE_EQ(in().text->textMatrix.e, 10.0);
  // Going back to the first font takes the map's handle again.
  FontHandle* second = in().text->font.get();
  Call(OpSetFont, "/F1 12");
  EXPECT_NE(in().text->font.get(), second);
  EXPECT_DOUBLE_EQ(f1_->GetFontSize(), 12.0);
  EXPECT_DOUBLE_EQ(f1_->TextMatrix()->e, 20.0);
  EXPECT_EQ(in().runFonts->Count(), 2);
}

struct OperandCase {
  const char* name;
  OperatorHandler handler;
  const char* operands;
  bool ran;  // the operands fit and the handler ran
  WarningCode warning;
};

TEST_F(TextOps, OperandErrors) {
  const OperandCase cases[] = {
      {"Tf without operands", OpSetFont, "", false, WarningCode::kContentOperand},
      {"Tf with a number for the name", OpSetFont, "1 12", true, WarningCode::kResourceMissing},
      {"Tf unknown resource", OpSetFont, "/F9 12", true, WarningCode::kResourceMissing},
      {"Tf entry that is no font", OpSetFont, "/Bad 12", true, WarningCode::kResourceMissing},
      {"Tj empty stack", OpShowText, "", false, WarningCode::kContentOperand},
      {"Tj number", OpShowText, "12", false, WarningCode::kContentOperand},
      {"TJ string", OpShowTextArray, "(x)", false, WarningCode::kContentOperand},
      {"TJ empty stack", OpShowTextArray, "", false, WarningCode::kContentOperand},
      {"' name", OpNextLineShowText, "/x", false, WarningCode::kContentOperand},
      {"\" empty stack", OpSetSpacingShowText, "", false, WarningCode::kContentOperand},
  };
  Call(OpBeginText, "");
  Call(OpSetFont, "/F1 10");
  for (const OperandCase& c : cases) {
    SCOPED_TRACE(c.name);
    WarningCollector warnings;
    EXPECT_EQ(Call(c.handler, c.operands), c.ran);
    EXPECT_TRUE(warnings.Has(c.warning));
    // A failed Tf leaves the font and its size as they were.
    EXPECT_EQ(FontHandleRenderer(in().text->font.get()), f1_);
    EXPECT_DOUBLE_EQ(in().text->fontSize, 10.0);
  }
  EXPECT_TRUE(f1_->shown.empty());
  // TJ skips elements that are neither numbers nor strings.
  EXPECT_TRUE(Call(OpShowTextArray, "[/n (a) [1] (b)]"));
  EXPECT_EQ(f1_->shown.size(), 2u);
}

TEST_F(TextOps, QAndCapitalQKeepTheFontCounted) {
  Call(OpBeginText, "");
  Call(OpSetFont, "/F1 10");
  FontHandle* h = in().text->font.get();
  const int before = h->RefCount();
  Call(OpSaveState, "");
  EXPECT_EQ(h->RefCount(), before + 1);
  Call(OpSetFont, "/F2 10");
  Call(OpRestoreState, "");
  EXPECT_EQ(in().text->font.get(), h);
  EXPECT_EQ(h->RefCount(), before);
}

// --- Text drawn through the substitute fonts --------------------------------

class SubstituteText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterTrueTypeEngine();
    InitType1Engine(FontsDir());
    InitEngineOnce();
  }
  static String FontsDir() {
    std::string dir = std::string(LUMENO_FONTS_DIR) + "/";
    std::u16string wide(dir.begin(), dir.end());
    return String(wide.c_str(), -1, 0);
  }
  void TearDown() override { GlobalFontManager.FreeMemory(-1); }
  SettingOverride useOwnT1_{SectionFontSystem, KeyUseOwnT1, SettingValue::OfBoolean(true)};

  // Renders one page (200 x 100 points at 72 dpi) with Helvetica as /F1.
  std::set<std::pair<int, int>> Render(const std::string& content) {
    PdfSpec spec;
    spec.mediaBox = "[0 0 200 100]";
    spec.resources = kFonts;
    spec.extra = FontObjects();
    spec.contents = {content};
    MemoryDocument doc(BuildPdf(spec));
    EXPECT_TRUE(doc.Ok());
    Canvas canvas(200, 100);
    EXPECT_TRUE(RenderFirstPage(doc, canvas));
    return canvas.Inked();
  }
};

TEST_F(SubstituteText, HelveticaWithoutProgramDrawsWhereTheTextIs) {
  const auto ink = Render("BT /F1 24 Tf 10 40 Td (Hello) Tj ET");
  ASSERT_GT(ink.size(), 100u);
  for (const auto& [x, y] : ink) {
    // Baseline at y = 100 - 40 = 60 in the picture; cap height about 17.
    EXPECT_GE(x, 10);
    EXPECT_LT(x, 10 + 70);
    EXPECT_GE(y, 60 - 20);
    EXPECT_LE(y, 61);
  }
}

TEST_F(SubstituteText, WithoutOwnType1FontsThePlatformFaceDraws) {
  // The Normal preset: the TrueType engine serves Helvetica with a
  // metric-compatible system face, in the same place.
  GlobalSettings.SetBoolean(SectionFontSystem, KeyUseOwnT1, false);
  WarningCollector warnings;
  const auto ink = Render("BT /F1 24 Tf 10 40 Td (Hello) Tj ET");
  ASSERT_GT(ink.size(), 100u);
  for (const auto& [x, y] : ink) {
    EXPECT_GE(x, 10);
    EXPECT_LT(x, 10 + 70);
    EXPECT_GE(y, 60 - 20);
    EXPECT_LE(y, 61);
  }
  EXPECT_FALSE(warnings.Has(WarningCode::kFontFallback));
}

// Text state set between text objects holds for the next one, as in files
// that choose their font once before the first BT.
TEST_F(SubstituteText, TextStateSetBeforeTheTextObjectHolds) {
  const auto before = Render("/F1 24 Tf 50 Tz BT 10 40 Td (Hello) Tj ET");
  const auto inside = Render("BT /F1 24 Tf 50 Tz 10 40 Td (Hello) Tj ET");
  ASSERT_GT(before.size(), 100u);
  EXPECT_EQ(before, inside);
}

// An ExtGState's /Font names the font dictionary itself, with its size.
TEST_F(SubstituteText, ExtGStateFontSelectsTheFont) {
  PdfSpec spec;
  spec.mediaBox = "[0 0 200 100]";
  spec.resources = "<< /Font << /F1 5 0 R >> /ExtGState << /G << /Font [5 0 R 24] >> >> >>";
  spec.extra = FontObjects();
  spec.contents = {"/G gs BT 10 40 Td (Hello) Tj ET"};
  MemoryDocument doc(BuildPdf(spec));
  ASSERT_TRUE(doc.Ok());
  Canvas canvas(200, 100);
  ASSERT_TRUE(RenderFirstPage(doc, canvas));
  EXPECT_GT(canvas.Inked().size(), 100u);
}

TEST(TextCaptureTable, HoldsTheTextOperatorsAndNoGraphics) {
  InitEngineOnce();
  OperatorTable table;
  OperatorTable::Build(&table, kStateTextCapture, false);
  auto has = [&](const char16_t* op) {
    std::int32_t n = 0;
    while (op[n] != 0) ++n;
    return table.Get(OperatorCodeOf(op, n)) != nullptr;
  };
  for (const char16_t* op : {u"Tc", u"Tf", u"TL", u"Ts", u"Tw", u"Tz", u"Td", u"TD", u"Tm", u"T*",
                             u"Tj", u"TJ", u"'", u"\"", u"BT"}) {
    EXPECT_TRUE(has(op));
  }
  for (const char16_t* op : {u"Tr", u"ET", u"re", u"f", u"q", u"rg", u"Do"}) {
    EXPECT_FALSE(has(op));
  }
  EXPECT_EQ(table.Get(OperatorCodeOf(u"Tj", 2)), &OpShowTextCapture);
}

TEST_F(SubstituteText, InvisibleModesDrawNothing) {
  EXPECT_TRUE(Render("BT /F1 24 Tf 3 Tr 10 40 Td (Hello) Tj ET").empty());
  EXPECT_TRUE(Render("BT /F1 24 Tf 7 Tr 10 40 Td (Hello) Tj ET").empty());
}

TEST_F(SubstituteText, TwoFontsOfOnePageEachDrawAndTheirStringsFollowOn) {
  // The second font starts where the first string ended: no overlap.
  const auto one = Render("BT /F1 20 Tf 10 40 Td (AB) Tj ET");
  const auto both = Render("BT /F1 20 Tf 10 40 Td (AB) Tj /F2 20 Tf (CD) Tj ET");
  int maxX = 0;
  for (const auto& p : one) maxX = std::max(maxX, p.first);
  int beyond = 0;
  for (const auto& p : both) beyond += p.first > maxX + 1;
  EXPECT_GT(beyond, 50);
}

// Sizes and matrices that must neither divide by zero nor make a giant mask:
// the page still renders and what ink there is stays on the canvas.
TEST_F(SubstituteText, DegenerateSizesAndMatrices) {
  const char* contents[] = {
      "BT /F1 0 Tf 10 40 Td (Hello) Tj ET",
      "BT /F1 -24 Tf 100 40 Td (Hello) Tj ET",
      "BT /F1 1000000000 Tf 10 40 Td (Hello) Tj ET",
      "BT /F1 5000 Tf 4 0 0 4 10 40 Tm (Hello) Tj ET",
      "BT /F1 24 Tf 0 0 0 0 10 40 Tm (Hello) Tj ET",
      "BT /F1 24 Tf 1 0 0 1e-30 10 40 Tm (Hello) Tj ET",
      "BT /F1 24 Tf 0 Tz 10 40 Td (Hello) Tj ET",
      "BT /F1 24 Tf 1000000000 Tz 10 40 Td [(He) -99999999 (llo)] TJ ET",
      "0 0 0 0 0 0 cm BT /F1 24 Tf (Hello) Tj ET",
  };
  for (const char* c : contents) {
    SCOPED_TRACE(c);
    Render(c);
  }
}

TEST_F(SubstituteText, NotANumberSizeDrawsNothing) {
  ContentRig rig(100, 100);
  PdfSpec spec;
  spec.resources = kFonts;
  spec.extra = FontObjects();
  MemoryDocument doc(BuildPdf(spec));
  PdfPage* page = doc.Page(1);
  ASSERT_NE(page, nullptr);
  rig.in.resources = PdfObject::ResolveAsDict(page->GetInherited(&kNameResources, true));
  rig.Run("BT 10 50 Td");
  PdfName* name = new PdfName(String(u"/F1", -1, 0));
  PdfNumber* nan = PdfNumber::NewReal(std::numeric_limits<double>::quiet_NaN());
  rig.in.operands.Push(name);
  rig.in.operands.Push(nan);
  name->Release();
  nan->Release();
  rig.in.runFonts = new FontResourceMap();
  ASSERT_TRUE(rig.in.OperandsFit(kOp_Tf));
  OpSetFont(rig.in);
  rig.in.operands.Clear();
  rig.Run("(Hello) Tj ET");
  EXPECT_TRUE(rig.canvas.Inked().empty());
  rig.in.text->font.reset();
  // The handle the map kept goes with it.
  delete rig.in.runFonts;
  rig.in.runFonts = nullptr;
  page->Release();
}

// The text state holds its font counted: fonts that only the manager and the
// text state hold survive a release of memory between runs, and text after it
// still draws.
TEST_F(SubstituteText, FontHeldByTheTextStateSurvivesMemoryRelease) {
  ContentRig rig(100, 100);
  PdfSpec spec;
  spec.resources = kFonts;
  spec.extra = FontObjects();
  MemoryDocument doc(BuildPdf(spec));
  PdfPage* page = doc.Page(1);
  ASSERT_NE(page, nullptr);
  rig.in.resources = PdfObject::ResolveAsDict(page->GetInherited(&kNameResources, true));
  rig.Run("BT /F1 24 Tf 10 50 Td ET");  // the run's map goes at its end
  ASSERT_TRUE(rig.in.text->font);
  GlobalFontManager.FreeMemory(0);
  GlobalFontManager.FreeMemory(-1);
  rig.Run("BT 10 50 Td (Hi) Tj ET");
  EXPECT_FALSE(rig.canvas.Inked().empty());
  rig.in.text->font.reset();
  page->Release();
}

TEST_F(SubstituteText, AFontRendererIsLetGoOfTheDeviceWhenThePageIsDone) {
  Render("BT /F1 24 Tf 10 40 Td (Hello) Tj ET");
  // A second page on another device draws with the same cached font.
  EXPECT_FALSE(Render("BT /F1 24 Tf 10 40 Td (Hello) Tj ET").empty());
  int bound = 0;
  HashMapCursor<FontRecordMap> cursor(const_cast<FontRecordMap*>(&GlobalFontManager.Records()));
  for (int more = cursor.First(); more; more = cursor.Next()) {
    FontRecord* record = cursor.Value();
    if (record->renderer != nullptr && record->renderer->GetDevice() != nullptr) ++bound;
  }
  EXPECT_EQ(bound, 0);
}

}  // namespace
