// Type 3 fonts: advances under the font matrix, missing glyphs, nesting,
// fonts kept per document, invisible modes and the state a glyph leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/graphics/font_resource_map.h"
#include "content/text/type3_font.h"
#include "fonts/font_manager.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_names.h"
#include "tests/content/content_test_util.h"

using namespace contenttest;

namespace {

// /Length counts the bytes of the data alone; the line break put before endstream lies outside it.
std::string Stream(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Objects 5 (the font) and 6 (the procedure of /A, a square of the glyph
// space's 0..side); /B has a width but no procedure.
struct Type3Spec {
  // With the defaults a glyph advances 500 x 0.001 = 0.5 of the font size, so 6 units at 12 Tf and
  // 5 at 10 Tf.
  std::string fontMatrix = "[0.001 0 0 0.001 0 0]";
  std::string widths = "[500 500]";
  // Read only while procedure is empty.
  std::string squareSide = "500";
  std::string procedure;  // replaces the square when set
  // Pasted into the font dictionary after /Widths; the nesting tests use it to give the glyph
  // procedures /Resources of their own.
  std::string fontExtra;
};

// The order of spec.extra matters, because references are by number: its first entry becomes
// object 5, the next 6, and whatever a test pushes afterwards 7, 8 and so on.
PdfSpec PageWithType3(const Type3Spec& t) {
  PdfSpec spec;
  spec.mediaBox = "[0 0 40 40]";
  spec.resources = "<< /Font << /T3 5 0 R >> >>";
  const std::string proc =
      !t.procedure.empty() ? t.procedure : "0 0 " + t.squareSide + " " + t.squareSide + " re f";
  spec.extra = {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix " +
                    t.fontMatrix +
                    " /CharProcs << /A 6 0 R >> /Encoding << /Type /Encoding /Differences [65 /A "
                    "/B] >> /FirstChar 65 /LastChar 66 /Widths " +
                    t.widths + " " + t.fontExtra + " >>",
                Stream(proc)};
  return spec;
}

// Holds one document, its page and the rig that runs content against the page's resources. Open
// builds them from a spec, and TearDown lets them go in the reverse order of their dependence. The
// document itself stays until the next Open replaces it or the fixture is destroyed.
class Type3 : public ::testing::Test {
 protected:
  void Open(const Type3Spec& t) {
    doc_ = std::make_unique<MemoryDocument>(BuildPdf(PageWithType3(t)));
    ASSERT_TRUE(doc_->Ok());
    page_ = doc_->Page(1);
    ASSERT_NE(page_, nullptr);
    rig_ = std::make_unique<ContentRig>(40, 40);
    rig_->in.resources = PdfObject::ResolveAsDict(page_->GetInherited(&kNameResources, true));
  }
  // The font handle goes first, while the rig and the document are still there, then the rig, the
  // page and last the font manager's memory. The null checks let it run for a test that opened
  // nothing here. The page pointer is not cleared, so a test that calls this by hand sets page_ to
  // null, or the next call would release the page twice.
  void TearDown() override {
    if (rig_) rig_->in.text->font.reset();
    rig_.reset();
    if (page_ != nullptr) page_->Release();
    GlobalFontManager.FreeMemory(-1);
  }
  FontRenderer* Renderer() { return FontHandleRenderer(rig_->in.text->font.get()); }
  // The renderer's pen after the string, in text space (identity page).
  double PenAfter(const std::string& show, const std::string& size = "12") {
    rig_->Run("BT /T3 " + size + " Tf " + show + " ET");
    FontRenderer* r = Renderer();
    // The text matrix is still readable after ET, and its e is the horizontal position. Without a
    // renderer the answer is -1, which no test expects.
    return r != nullptr ? r->TextMatrix()->e : -1.0;
  }

  std::unique_ptr<MemoryDocument> doc_;
  PdfPage* page_ = nullptr;
  std::unique_ptr<ContentRig> rig_;
};

struct AdvanceCase {
  const char* name;
  const char* fontMatrix;
  const char* widths;
  const char* show;
  // Expected pen at 12 Tf: width x matrix scale x 12, so 500 x 0.001 x 12 = 6.
  double pen;
};

// A matrix of five elements counts as the identity, hence width 1 gives 12, while a bad element
// among six leaves the horizontal scale at 0.001 and the pen at 6. Z is code 90, past /LastChar
// 66, and advances 0. With Tc 2 and Tz 50 each A takes (6 + 2) x 0.5 = 4. The TJ number is
// subtracted in thousandths of the size: -500 adds 6 between two advances of 6.
TEST_F(Type3, AdvancesUnderTheFontMatrix) {
  const AdvanceCase cases[] = {
      {"thousandths, drawn", "[0.001 0 0 0.001 0 0]", "[500 500]", "(A) Tj", 6.0},
      {"thousandths, missing", "[0.001 0 0 0.001 0 0]", "[500 500]", "(B) Tj", 6.0},
      {"hundredths, drawn", "[0.01 0 0 0.01 0 0]", "[50 50]", "(A) Tj", 6.0},
      // A missing glyph advances as a drawn one does, under the font matrix.
      {"hundredths, missing", "[0.01 0 0 0.01 0 0]", "[50 50]", "(B) Tj", 6.0},
      {"five elements: identity", "[0.01 0 0 0.01 0]", "[1 1]", "(A) Tj", 12.0},
      {"non-number element", "[0.001 0 0 /x 0 0]", "[500 500]", "(A) Tj", 6.0},
      {"missing glyph mid-string", "[0.001 0 0 0.001 0 0]", "[500 500]", "(ABA) Tj", 18.0},
      {"code beyond the widths", "[0.001 0 0 0.001 0 0]", "[500 500]", "(Z) Tj", 0.0},
      {"Tc and Tz", "[0.001 0 0 0.001 0 0]", "[500 500]", "50 Tz 2 Tc (AA) Tj", 2 * (3.0 + 1.0)},
      {"TJ adjustment", "[0.001 0 0 0.001 0 0]", "[500 500]", "[(A) -500 (A)] TJ", 18.0},
  };
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Type3Spec t;
    t.fontMatrix = c.fontMatrix;
    t.widths = c.widths;
    Open(t);
    EXPECT_NEAR(PenAfter(c.show), c.pen, 1e-9);
    // Each case opens its own document, so the font and page of the last one must be gone first.
    TearDown();
    page_ = nullptr;
  }
}

TEST_F(Type3, MissingGlyphLeavesTheRestOfTheStringDrawn) {
  Type3Spec t;
  Open(t);
  // 10 Tf: A is a 5 x 5 square, B advances 5 without ink.
  rig_->Run("BT /T3 10 Tf 0 0 Td (ABA) Tj ET");
  const auto ink = rig_->canvas.Inked();
  ASSERT_FALSE(ink.empty());
  // The glyphs start at x = 0, 5 and 10. The middle count begins at 7 and the third runs to 16, so
  // a pixel touched at a square's edge does not decide the result.
  int first = 0, third = 0, middle = 0;
  for (const auto& [x, y] : ink) {
    if (x < 5) ++first;
    if (x >= 10 && x < 16) ++third;
    if (x >= 7 && x < 10) ++middle;
  }
  EXPECT_GT(first, 0);
  EXPECT_GT(third, 0);
  EXPECT_EQ(middle, 0);
}

// Mode 3 neither fills nor strokes, and 7 only adds to the clip. Both must still move the pen by
// two advances of 6.
TEST_F(Type3, InvisibleModesDrawNothingButAdvance) {
  for (const char* mode : {"3", "7"}) {
    SCOPED_TRACE(mode);
    Type3Spec t;
    Open(t);
    EXPECT_NEAR(PenAfter(std::string(mode) + " Tr (AA) Tj"), 12.0, 1e-9);
    EXPECT_TRUE(rig_->canvas.Inked().empty());
    TearDown();
    page_ = nullptr;
  }
}

TEST_F(Type3, TinyTextIsNeverGreeked) {
  Type3Spec t;
  Open(t);
  FontRenderer* r = nullptr;
  // No string is shown: Tf alone is enough to give the text state its renderer.
  rig_->Run("BT /T3 2 Tf ET");
  r = Renderer();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->AllowsGreeking(), 0);
  EXPECT_EQ(r->SupportsTextExtraction(), 0);
  EXPECT_EQ(r->DrawGlyphAt(u'A', Point(0, 0)), 0);
  EXPECT_EQ(r->CanRelease(1), 0);
  String d;
  r->GetDescription(d);
  EXPECT_TRUE(StringEquals(d, String(u"Type3 font", -1, 0)) != 0);
}

TEST_F(Type3, AGlyphShowingItsOwnFontStopsAtTheNestingLimit) {
  Type3Spec t;
  t.procedure = "0 0 500 500 re f BT /T3 1 Tf (A) Tj ET";
  // Inside the procedure /T3 names object 5 again, the very font being drawn.
  t.fontExtra = "/Resources << /Font << /T3 5 0 R >> >>";
  Open(t);
  WarningCollector warnings;
  // One advance only: the refused inner show must not move the outer pen.
  EXPECT_NEAR(PenAfter("(A) Tj"), 6.0, 1e-9);
  EXPECT_TRUE(warnings.Has(WarningCode::kNestingLimit));
  EXPECT_FALSE(rig_->canvas.Inked().empty());
}

// The glyph's procedure is being read when it shows itself: the inner run is
// refused, and the outer one draws the rest of its procedure.
TEST_F(Type3, AGlyphThatShowsItselfIsRefusedAndTheOuterOneFinishes) {
  Type3Spec t;
  // At 10 Tf the black square covers x 0 to 5 and the red one, painted after the inner show, x 5
  // to 10; hence the samples at 2 and 7.
  t.procedure = "0 0 500 500 re f BT /T3 1 Tf (A) Tj ET 1 0 0 rg 500 0 500 500 re f";
  t.fontExtra = "/Resources << /Font << /T3 5 0 R >> >>";
  Open(t);
  WarningCollector warnings;
  rig_->Run("BT /T3 10 Tf 0 20 Td (A) Tj ET");
  EXPECT_EQ(rig_->canvas.At(2, 22), kBlack);
  EXPECT_EQ(rig_->canvas.At(7, 22), kRed) << "the rest of the outer procedure";
  ASSERT_EQ(warnings.Count(), 1u);
  EXPECT_EQ(warnings.Warnings()[0].text, "a Type 3 glyph that shows itself not run");
}

TEST_F(Type3, AGlyphLeavesColoursLineWidthAndSettingsAsTheyWere) {
  Type3Spec t;
  // The procedure changes colour and line width without q and Q, so restoring them is left to the
  // code that runs the glyph.
  t.procedure = "1 0 0 rg 9 w 0 0 500 500 re f";
  Open(t);
  SettingOverride on(SectionInterface, KeyProgressIndicator, SettingValue::OfBoolean(true));
  rig_->Run("0 0 1 rg 2 w BT /T3 10 Tf 0 20 Td (A) Tj ET 20 20 5 5 re f");
  EXPECT_EQ(rig_->canvas.At(2, 22), kRed);    // the glyph, y down from the top
  EXPECT_EQ(rig_->canvas.At(22, 22), kBlue);  // the square after the text
  EXPECT_DOUBLE_EQ(rig_->in.graphics->lineWidth, 2.0);
  // The fallback is false, so true can only come from the stored value.
  EXPECT_TRUE(GlobalSettings.GetFlag(SectionInterface, KeyProgressIndicator, false));
  EXPECT_EQ(rig_->in.state, kStatePage);
  // An absent key is absent again after the glyph.
  SettingOverride absent(SectionInterface, KeyProgressIndicator);
  rig_->Run("BT /T3 10 Tf (A) Tj ET");
  // Get tells an absent key from a stored false, which GetFlag with its default would not.
  EXPECT_EQ(GlobalSettings.Get(SectionInterface, KeyProgressIndicator), nullptr);
}

// A glyph whose procedure shows a glyph of another Type 3 font, which shows
// one of the first font again: the user's settings survive every level.
TEST_F(Type3, GlyphsInsideGlyphsLeaveTheSettingsAsTheyWere) {
  // The chain is A of /T3, A of /U, then B of /T3. B has no procedure, so the chain ends there
  // without a glyph showing itself.
  Type3Spec t;
  t.procedure = "0 0 500 500 re f BT /U 1 Tf (A) Tj ET";
  t.fontExtra = "/Resources << /Font << /U 7 0 R >> >>";
  PdfSpec spec = PageWithType3(t);
  spec.extra.push_back(
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /A 8 0 R >> /Encoding << /Differences [65 /A] >> /FirstChar 65 /LastChar 65 "
      "/Widths [500] /Resources << /Font << /T3 5 0 R >> >> >>");
  spec.extra.push_back(Stream("0 0 250 250 re f BT /T3 1 Tf (B) Tj ET"));
  doc_ = std::make_unique<MemoryDocument>(BuildPdf(spec));
  ASSERT_TRUE(doc_->Ok());
  page_ = doc_->Page(1);
  ASSERT_NE(page_, nullptr);
  rig_ = std::make_unique<ContentRig>(40, 40);
  rig_->in.resources = PdfObject::ResolveAsDict(page_->GetInherited(&kNameResources, true));
  // Both values are tried, since a glyph that left a fixed value behind would pass with one of
  // them.
  for (const bool user : {false, true}) {
    SCOPED_TRACE(user);
    SettingOverride chosen(SectionInterface, KeyProgressIndicator, SettingValue::OfBoolean(user));
    rig_->Run("BT /T3 10 Tf (A) Tj ET");
    const SettingValue* after = GlobalSettings.Get(SectionInterface, KeyProgressIndicator);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->Flag(), user);
  }
  EXPECT_FALSE(rig_->canvas.Inked().empty());
}

// A font dictionary of one document never gets the renderer of another's,
// even when the two read alike; within a document its font is found again.
TEST_F(Type3, FontsAreKeptPerDocument) {
  Type3Spec t;
  MemoryDocument one(BuildPdf(PageWithType3(t)));
  MemoryDocument two(BuildPdf(PageWithType3(t)));
  // Walks from the page's resources to the /T3 font, giving null at any step that fails. The page
  // is released before returning; the font is used afterwards, while its document is still alive.
  auto fontOf = [](MemoryDocument& doc) -> PdfFontDict* {
    PdfPage* page = doc.Page(1);
    if (page == nullptr) return nullptr;
    PdfDict* resources = PdfObject::ResolveAsDict(page->GetInherited(&kNameResources, true));
    PdfDict* fonts = resources ? PdfObject::ResolveAsDict(resources->Get(&kNameFont)) : nullptr;
    PdfObject* font = nullptr;
    if (fonts != nullptr) {
      PdfName name(String(u"/T3", -1, 0));
      font = fonts->Get(&name);
    }
    PdfObject* resolved = font != nullptr ? font->Resolve() : nullptr;
    page->Release();
    // The kind is checked first because the static_cast below checks nothing.
    if (resolved == nullptr || resolved->Kind() != kPdfKindFontDict) return nullptr;
    return static_cast<PdfFontDict*>(resolved);
  };
  PdfFontDict* a = fontOf(one);
  PdfFontDict* b = fontOf(two);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Declared after both documents, so the rig and the handles are destroyed before them.
  ContentRig rig;
  Ref<FontHandle> ha = a->RequestFont(nullptr, &rig.in);
  Ref<FontHandle> ha2 = a->RequestFont(nullptr, &rig.in);
  Ref<FontHandle> hb = b->RequestFont(nullptr, &rig.in);
  ASSERT_TRUE(ha);
  ASSERT_TRUE(hb);
  EXPECT_EQ(ha.get(), ha2.get());
  EXPECT_NE(ha.get(), hb.get());
  // Two distinct handles could still share one renderer, so the renderers are compared as well.
  EXPECT_NE(ha->renderer, hb->renderer);
}

}  // namespace
