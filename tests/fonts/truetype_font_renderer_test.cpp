// TrueType text through the platform's font service: face selection against a
// fake face table and against the real service, the metric fill-in, the
// realised heights and turns, the supersampled cache, embedded programs keyed
// by content, and the toolkit's string calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/device_color.h"
#include "device/page_gdc.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_engines.h"
#include "fonts/manager/font_source_handlers.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "fonts/truetype/embedded_truetype_fonts.h"
#include "fonts/truetype/truetype_font_renderer.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_stream.h"
#include "tests/device/canvas.h"
#include "tests/pdf/pdf_test_util.h"

namespace {

using truetype::Turn;

std::string Utf8(const String& s) {
  std::string out;
  for (std::int32_t i = 0; i < s.CharCount(); ++i) out.push_back(static_cast<char>(s[i]));
  return out;
}

String Str(const std::string& text) {
  String s;
  for (char c : text) s.AppendChar(static_cast<unsigned char>(c));
  return s;
}

std::string FaceOf(const LOGFONTW& lf) {
  std::string out;
  for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i] != 0; ++i)
    out.push_back(static_cast<char>(lf.lfFaceName[i]));
  return out;
}

Ref<TrueTypeFontRequest> Request(const std::string& name, double avg = 0.0) {
  Ref<TrueTypeFontRequest> r(new TrueTypeFontRequest);
  r->name = Str(name);
  r->encodingName.AssignWStr(u"WinAnsiEncoding");
  r->averageWidth = avg;
  return r;
}

// Every "FontSystem" key the renderer reads, missing during a test and as
// it was afterwards.
class SettingsScope {
 public:
  SettingsScope() {
    for (const String* k : Keys()) {
      missing_.push_back(std::make_unique<SettingOverride>(SectionFontSystem, *k));
    }
  }
  static std::vector<const String*> Keys() {
    return {&KeyStrictTTSubst, &KeySubstTTWithT1, &KeyCalculateTTExactWidth,
            &KeyUseTTCache,    &KeyCacheGlyphs,   &KeyAAType};
  }

 private:
  std::vector<std::unique_ptr<SettingOverride>> missing_;
};

// ---- Pure pieces ----

TEST(TrueTypeNames, FaceNameAndAliases) {
  struct Case {
    const char* request;
    const char* face;     // leading run
    const char* aliased;  // after prefix removal and aliasing
  };
  const Case cases[] = {
      {"abcdef+helvetica,bold", "abcdef+helvetica", "Helvetica"},
      {"arial,bold", "arial", "arial"},
      {"helvetica-bold", "helvetica", "Helvetica"},
      {"times-roman", "times", "Times"},
      {"timesnewromanpsmt,serif", "timesnewromanpsmt", "Times New Roman"},
      {"arialmt", "arialmt", "arial"},
      {"courier-oblique", "courier", "Courier"},
      {"symbol", "symbol", "Symbol"},
      {"zapfdingbats", "zapfdingbats", "ZapfDingbats"},
      {"Helvetica", "Helvetica", "Helvetica"},  // exact comparison: case matters
      {"-x", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    String face;
    truetype::FaceNameOfRequest(Str(c.request), face);
    EXPECT_EQ(Utf8(face), c.face);
    truetype::AliasFaceName(face);
    EXPECT_EQ(Utf8(face), c.aliased);
  }
}

TEST(TrueTypeRealize, MatrixClassesAndEscapements) {
  struct Case {
    Matrix m;
    Turn turn;
    LONG escapement;
  };
  const Case cases[] = {
      {Matrix(1, 0, 0, -1, 0, 0), Turn::kUpright, 0},  // page text, device y down
      {Matrix(1, 0, 0, 1, 0, 0), Turn::kUpright, 0},   // the toolkit's identity
      {Matrix(-2, 0, 0, 2, 0, 0), Turn::kHalf, 1800},  // page turned 180 degrees
      {Matrix(0, -1, -1, 0, 0, 0), Turn::kQuarter, 900},
      {Matrix(0, 1, 1, 0, 0, 0), Turn::kThreeQuarter, 2700},
      // Mirror images are not turns.
      {Matrix(-1, 0, 0, -1, 0, 0), Turn::kGeneral, 0},
      {Matrix(0, -1, 1, 0, 0, 0), Turn::kGeneral, 0},
      {Matrix(0, 1, -1, 0, 0, 0), Turn::kGeneral, 0},
      {Matrix(1, 0, 0.3, -1, 0, 0), Turn::kGeneral, 0},          // shear
      {Matrix(0.7, -0.7, -0.7, -0.7, 0, 0), Turn::kGeneral, 0},  // 45 degrees
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m.a << " " << c.m.b << " " << c.m.c << " " << c.m.d);
    EXPECT_EQ(truetype::ClassifyTextMatrix(c.m), c.turn);
    EXPECT_EQ(truetype::EscapementOf(c.turn), c.escapement);
  }
}

TEST(TrueTypeCache, CoverageFormula) {
  const std::pair<int, int> shift2[] = {{0, 0}, {1, 18}, {8, 150}, {13, 243}, {14, 255}, {16, 255}};
  for (auto [covered, byte] : shift2) EXPECT_EQ(truetype::CoverageByte(covered, 2), byte);
  const std::pair<int, int> shift1[] = {{0, 0}, {1, 75}, {2, 150}, {3, 225}, {4, 255}};
  for (auto [covered, byte] : shift1) EXPECT_EQ(truetype::CoverageByte(covered, 1), byte);
}

// The ink scan reads 64-byte blocks, then words: every length and position
// around the block and word edges must find the same bytes as a byte-by-byte
// scan.
TEST(TrueTypeCache, InkScanFindsEveryByte) {
  std::vector<int> lengths;
  for (int n = 0; n <= 19; ++n) lengths.push_back(n);
  for (int n : {63, 64, 65, 71, 72, 127, 128, 129, 136, 200}) lengths.push_back(n);
  for (int n : lengths) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(n), 0);
    EXPECT_EQ(truetype::FirstNonZero(row.data(), row.size()), -1) << n;
    EXPECT_EQ(truetype::LastNonZero(row.data(), row.size()), -1) << n;
    // Short rows: every position; long ones: the positions around the edges.
    std::vector<int> at;
    for (int k = 0; k < n; ++k) {
      const int m = k % 64;
      if (n <= 19 || m <= 1 || m >= 62 || k % 8 <= 1 || k % 8 == 7 || k >= n - 2) at.push_back(k);
    }
    for (int a : at) {
      for (int b : at) {
        if (b < a) continue;
        std::fill(row.begin(), row.end(), 0);
        row[static_cast<std::size_t>(a)] = 1;
        row[static_cast<std::size_t>(b)] = 255;
        EXPECT_EQ(truetype::FirstNonZero(row.data(), row.size()), a) << n << " " << a << " " << b;
        EXPECT_EQ(truetype::LastNonZero(row.data(), row.size()), b) << n << " " << a << " " << b;
      }
    }
  }
  const struct {
    std::vector<std::uint8_t> bytes;
    int full;
  } counts[] = {
      {{0, 0, 0, 0}, 0},
      {{255, 255, 255, 255}, 4},
      {{255, 254, 255, 0}, 2},
      {{255, 255, 255, 255, 255, 255, 255, 255}, 8},
      {{255, 0, 255, 0, 255, 0, 255, 1}, 4},
      {{255, 255}, 2},
      {{1, 255}, 1},
      {{0x7F, 0xFF, 0x80, 0xFE, 0xFF, 0x01, 0xFF, 0xFF}, 4},
      {{0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x80}, 9},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 0},
  };
  for (const auto& c : counts)
    EXPECT_EQ(truetype::CountFull(c.bytes.data(), static_cast<int>(c.bytes.size())), c.full);
}

TEST(TrueTypeCache, BitmapLayoutKeepsGlyphsWhole) {
  struct Case {
    Turn turn;
    int width, height, refX, refY, originX, originY;
  };
  // ascent 40, descent 10, widest advance 96, em 48, shift 2: margin 12.
  const Case cases[] = {
      {Turn::kUpright, 120, 76, 12, 12, 12, 52},
      {Turn::kHalf, 120, 76, 108, 62, 108, 22},
      {Turn::kQuarter, 76, 120, 12, 108, 52, 108},
      {Turn::kThreeQuarter, 76, 120, 62, 12, 22, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.turn));
    truetype::CacheLayout l;
    ASSERT_TRUE(truetype::LayoutCacheBitmap(c.turn, 40, 10, 96, 48, 2, l));
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
    EXPECT_EQ(l.width % 4, 0);
    EXPECT_EQ(l.height % 4, 0);
    EXPECT_EQ(l.referenceX, c.refX);
    EXPECT_EQ(l.referenceY, c.refY);
    EXPECT_EQ(l.originX, c.originX);
    EXPECT_EQ(l.originY, c.originY);
  }
  truetype::CacheLayout l;
  EXPECT_FALSE(truetype::LayoutCacheBitmap(Turn::kUpright, 40, 10, 96, 0, 2, l));
  EXPECT_FALSE(truetype::LayoutCacheBitmap(Turn::kUpright, 9000, 10, 96, 48, 2, l));
  EXPECT_FALSE(truetype::LayoutCacheBitmap(Turn::kUpright, 4000, 4000, 4000, 4000, 2, l));
}

// ---- Selection against a fake face table ----

struct FakeFace {
  const char16_t* name;
  LONG weight;
  BYTE italic;
  BYTE charset;
  BYTE pitchAndFamily;
  UINT avgWidth;  // per 1000 em
};

std::string Pick(const std::vector<FakeFace>& faces, const TrueTypeFontRequest& request,
                 bool strict, LOGFONTW* best = nullptr) {
  truetype::FaceScore score;
  score.request = &request;
  score.strict = strict;
  for (const FakeFace& f : faces) {
    LOGFONTW lf = {};
    NEWTEXTMETRICW tm = {};
    lf.lfWeight = f.weight;
    lf.lfItalic = f.italic;
    lf.lfCharSet = f.charset;
    lf.lfPitchAndFamily = f.pitchAndFamily;
    for (int i = 0; f.name[i] != 0 && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = f.name[i];
    tm.tmHeight = 1000;
    tm.tmAveCharWidth = LONG(f.avgWidth);
    tm.ntmSizeEM = 1000;
    tm.ntmAvgWidth = f.avgWidth;
    EXPECT_EQ(
        truetype::ScoreFontFace(&lf, &tm, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&score)), 1);
  }
  if (!score.found) return "-";
  if (best != nullptr) *best = score.best;
  return FaceOf(score.best) + "/" + std::to_string(score.best.lfWeight) +
         (score.best.lfItalic ? "i" : "");
}

TEST(TrueTypeSelection, StrictPicksStyleOfTheFamily) {
  const std::vector<FakeFace> arial = {{u"Arial", 400, 0, 0, 0x22, 441},
                                       {u"Arial", 700, 0, 0, 0x22, 479},
                                       {u"Arial", 400, 1, 0, 0x22, 441},
                                       {u"Arial", 700, 1, 0, 0x22, 479}};
  struct Case {
    const char* name;
    const char* pick;
  };
  const Case cases[] = {
      {"abcdef+helvetica,bold", "Arial/700"}, {"arial", "Arial/400"},
      {"arial,italic", "Arial/400i"},         {"arial,bolditalic", "Arial/700i"},
      {"arial-semibold", "Arial/700"},        {"arial-light", "Arial/400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pick(arial, *Request(c.name), true), c.pick);
  }
  EXPECT_EQ(Pick({}, *Request("arial"), true), "-");
}

TEST(TrueTypeSelection, LoosePicksByKindThenWidth) {
  const std::vector<FakeFace> table = {
      {u"Symbol", 400, 0, SYMBOL_CHARSET, 0x52, 600},  // skipped: not ANSI
      {u"AB+Sub", 400, 0, 0, 0x22, 500},               // skipped: a subset
      {u"Script", 400, 0, 0, 0x42, 500},               // skipped: no class
      {u"SansWide", 400, 0, 0, 0x22, 560},
      {u"SansNarrow", 400, 0, 0, 0x22, 440},
      {u"Serif", 400, 0, 0, 0x12, 420},
      {u"Mono", 400, 0, 0, 0x31, 600},
  };
  struct Case {
    const char* name;
    double avg;
    const char* pick;
  };
  const Case cases[] = {
      {"anything", 0.0, "SansWide/400"},  // no width: the first plain face
      {"anything", 0.45, "SansNarrow/400"},
      {"anything,serif", 0.5, "Serif/400"},
      {"anything,monospace", 0.5, "Mono/400"},
      {"anything,serif,monospace", 0.5, "Serif/400"},  // serif decides first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.avg));
    EXPECT_EQ(Pick(table, *Request(c.name, c.avg), false), c.pick);
  }
}

// ---- The real font service ----

class TrueTypeRendererTest : public testing::Test {
 protected:
  SettingsScope settings;
  Canvas canvas{240, 160};
  PageGDC device{canvas.dc(), Point(240, 160)};
  TrueTypeRendererTest() { device.SetFillColor(DeviceColor(RGB(0, 0, 0))); }

  std::unique_ptr<TrueTypeFontRenderer> Make(const TrueTypeFontRequest& r, GDC* dev = nullptr) {
    FontRenderer* f = CreateTrueTypeRenderer(const_cast<TrueTypeFontRequest*>(&r), dev);
    return std::unique_ptr<TrueTypeFontRenderer>(static_cast<TrueTypeFontRenderer*>(f));
  }
  // Ink bounds: left, top, right, bottom (exclusive); all -1 without ink.
  std::vector<int> Ink() const {
    int l = 1 << 20, t = 1 << 20, r = -1, b = -1;
    for (auto [x, y] : canvas.Inked()) {
      l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
    }
    if (r < 0) return {-1, -1, -1, -1};
    return {l, t, r, b};
  }
};

TEST_F(TrueTypeRendererTest, SelectionStrictAndFallback) {
  auto bold = Make(*Request("abcdef+helvetica,bold"));
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(FaceOf(bold->LogFont()), "Helvetica");
  EXPECT_EQ(bold->LogFont().lfWeight, 700);
  EXPECT_EQ(bold->Shift(), 1);

  // Strict (missing setting) without such a family: no renderer.
  EXPECT_EQ(Make(*Request("nosuchfamilyanywhere,serif")), nullptr);
  // The fallback pass chooses loosely among the ANSI families.
  GlobalSettings.SetBoolean(SectionFontSystem, KeyStrictTTSubst, false);
  auto loose = Make(*Request("nosuchfamilyanywhere,serif", 0.45));
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->LogFont().lfCharSet, ANSI_CHARSET);
  EXPECT_EQ(loose->LogFont().lfPitchAndFamily & 0xF0, FF_ROMAN);
  // The setting is back as the fallback pass left it.
  EXPECT_FALSE(GlobalSettings.GetFlag(SectionFontSystem, KeyStrictTTSubst, true));

  // First pass with "SubstTTWithT1": another engine substitutes.
  GlobalSettings.SetBoolean(SectionFontSystem, KeyStrictTTSubst, true);
  GlobalSettings.SetBoolean(SectionFontSystem, KeySubstTTWithT1, true);
  EXPECT_EQ(Make(*Request("arial")), nullptr);

  // A name too long for a description is not cut to select some other face.
  GlobalSettings.SetBoolean(SectionFontSystem, KeySubstTTWithT1, false);
  WarningCollector warnings;
  EXPECT_EQ(Make(*Request("liberationsansliberationsansliberationsans")), nullptr);
  EXPECT_TRUE(warnings.Has(WarningCode::kFontFallback));
}

TEST_F(TrueTypeRendererTest, MetricFillIn) {
  // Without widths every code is measured on the em through the encoding.
  auto courier = Make(*Request("courier"));
  ASSERT_NE(courier, nullptr);
  ASSERT_EQ(courier->Widths().Count(), 256);
  for (int code : {int('A'), int('i'), int('W'), int(' '), 0x93, 0x97}) {
    SCOPED_TRACE(code);
    EXPECT_DOUBLE_EQ(courier->Widths()[code], 0.6);
  }
  auto helvetica = Make(*Request("helvetica"));
  ASSERT_NE(helvetica, nullptr);
  EXPECT_NEAR(helvetica->Widths()['A'], 0.667, 0.001);
  EXPECT_NEAR(helvetica->Widths()[0x93], 0.333, 0.001);  // quotedblleft, not U+0093
  EXPECT_EQ(helvetica->MapCode(0x95), u'\u2022');
  EXPECT_NEAR(helvetica->Widths()[0x95], 0.350, 0.001);  // bullet
  // Helvetica realises as Nimbus Sans, whose Windows cell is 1.076 + 0.300 em.
  EXPECT_NEAR(helvetica->GetAscent(), 1.076, 0.005);
  EXPECT_NEAR(helvetica->GetDescent(), 0.300, 0.005);
  EXPECT_GT(helvetica->AverageWidth(), 0.3);
  EXPECT_GT(helvetica->MaximumWidth(), helvetica->AverageWidth());

  // Given widths and metrics stay; a missing descent follows the ascent.
  GlobalSettings.SetBoolean(SectionFontSystem, KeyCalculateTTExactWidth, false);
  auto r = Request("arial");
  r->ascent = 0.75;
  r->descent = TrueTypeFontRequest::kUnknownMetric;
  r->averageWidth = 0.5;
  for (int i = 0; i < 256; ++i) r->widths.Push(0.5);
  auto given = Make(*r);
  ASSERT_NE(given, nullptr);
  EXPECT_DOUBLE_EQ(given->GetDescent(), 0.25);
  EXPECT_DOUBLE_EQ(given->MaximumWidth(), 2.0);
}

TEST_F(TrueTypeRendererTest, SymbolFacesKeepTheirLayout) {
  auto symbol = Make(*Request("symbol"));
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->LogFont().lfCharSet, SYMBOL_CHARSET);
  EXPECT_EQ(symbol->MapCode('a'), u'a');  // the face holds alpha there
  EXPECT_NEAR(symbol->Widths()['a'], 0.631, 0.002);
  auto dingbats = Make(*Request("zapfdingbats"));
  ASSERT_NE(dingbats, nullptr);
  EXPECT_EQ(dingbats->LogFont().lfCharSet, SYMBOL_CHARSET);
  EXPECT_NEAR(dingbats->Widths()['a'], 0.788, 0.002);  // a22, not Latin 'a'
}

TEST_F(TrueTypeRendererTest, RealizedHeightsAndTurns) {
  struct Case {
    const char* name;
    bool cache;
    Matrix m;
    LONG height, escapement;
    BYTE italic;
  };
  const Case cases[] = {
      {"arial", false, Matrix(1, 0, 0, -1, 0, 0), -12, 0, 0},
      {"arial", true, Matrix(1, 0, 0, -1, 0, 0), -48, 0, 0},
      {"arial,bold", true, Matrix(1, 0, 0, -1, 0, 0), -24, 0, 0},
      {"arial", false, Matrix(0, -1, -1, 0, 0, 0), -12, 900, 0},
      {"arial", false, Matrix(-1, 0, 0, 1, 0, 0), -12, 1800, 0},
      {"arial", false, Matrix(0, 1, 1, 0, 0, 0), -12, 2700, 0},
      {"arial", false, Matrix(1, 0, 0.3, -1, 0, 0), -13, 0, 1},
      {"arial", false, Matrix(2, 0, 0, -2, 0, 0), -24, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.cache ? " cache " : " ") + std::to_string(c.m.c));
    GlobalSettings.SetBoolean(SectionFontSystem, KeyUseTTCache, c.cache);
    auto f = Make(*Request(c.name), &device);
    ASSERT_NE(f, nullptr);
    f->SetFontSize(12);
    f->SetTextMatrix(c.m, nullptr);
    EXPECT_TRUE(f->Stale());
    f->Refresh();
    EXPECT_FALSE(f->Stale());
    EXPECT_EQ(f->LogFont().lfHeight, c.height);
    EXPECT_EQ(f->LogFont().lfEscapement, c.escapement);
    EXPECT_EQ(f->LogFont().lfOrientation, c.escapement);
    EXPECT_EQ(f->LogFont().lfItalic, c.italic);
  }
}

TEST_F(TrueTypeRendererTest, BaselineAtTheAscentInBothModes) {
  // "H" at 40 pixels on the baseline y = 100: the ink ends on the baseline
  // and reaches up by the cap height (0.729 em), whichever road draws it.
  for (bool cache : {false, true}) {
    SCOPED_TRACE(cache);
    canvas.Fill(RGB(255, 255, 255));
    GlobalSettings.SetBoolean(SectionFontSystem, KeyUseTTCache, cache);
    auto f = Make(*Request("arial"), &device);
    ASSERT_NE(f, nullptr);
    f->SetFontSize(40);
    f->SetTextMatrix(Matrix(1, 0, 0, -1, 50, 100), nullptr);
    f->ShowString(Str("H"));
    std::vector<int> ink = Ink();
    EXPECT_NEAR(ink[3], 100, 1);
    EXPECT_NEAR(ink[1], 100 - 0.729 * 40, 1.5);
    EXPECT_NEAR(ink[0], 50 + 0.08 * 40, 1.5);
    // The advance went by the font's width of H (0.722 em).
    EXPECT_NEAR(f->TextMatrix()->e, 50 + 0.722 * 40, 0.1);
  }
}

TEST_F(TrueTypeRendererTest, QuarterTurnsDrawBesideTheOrigin) {
  struct Case {
    Matrix m;
    // Expected ink box relative to the origin (120, 80), in pixels: the
    // glyph "L" (0.556 em wide, cap height 0.729) at 40 pixels.
    int left, top, right, bottom;
  };
  const Case cases[] = {
      {Matrix(1, 0, 0, -1, 120, 80), 3, -29, 22, 0},
      {Matrix(0, -1, -1, 0, 120, 80), -29, -22, 0, -3},
      {Matrix(-1, 0, 0, 1, 120, 80), -22, 0, -3, 29},
      {Matrix(0, 1, 1, 0, 120, 80), 0, 3, 29, 22},
  };
  for (bool cache : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "cache " << cache << " b " << c.m.b << " c " << c.m.c);
      canvas.Fill(RGB(255, 255, 255));
      GlobalSettings.SetBoolean(SectionFontSystem, KeyUseTTCache, cache);
      auto f = Make(*Request("arial"), &device);
      ASSERT_NE(f, nullptr);
      f->SetFontSize(40);
      f->SetTextMatrix(c.m, nullptr);
      f->ShowString(Str("L"));
      std::vector<int> ink = Ink();
      EXPECT_NEAR(ink[0] - 120, c.left, 2);
      EXPECT_NEAR(ink[1] - 80, c.top, 2);
      EXPECT_NEAR(ink[2] - 120, c.right, 2);
      EXPECT_NEAR(ink[3] - 80, c.bottom, 2);
    }
  }
}

TEST_F(TrueTypeRendererTest, CacheHoldsOneMaskPerCharacter) {
  GlobalSettings.SetBoolean(SectionFontSystem, KeyUseTTCache, true);
  auto f = Make(*Request("arial"), &device);
  ASSERT_NE(f, nullptr);
  f->SetFontSize(20);
  f->SetTextMatrix(Matrix(1, 0, 0, -1, 10, 40), nullptr);
  f->ShowString(Str("banana"));
  EXPECT_EQ(f->Rasterised(), 3);
  EXPECT_EQ(f->CachedGlyphs(), 3);
  const truetype::CacheLayout& l = f->Layout();
  EXPECT_EQ(l.width % 4, 0);
  EXPECT_GE(l.width, 80 + 2 * 20);  // the widest advance of Arial is above one em
  EXPECT_EQ(f->FreeMemory(0), 1);
  EXPECT_EQ(f->CachedGlyphs(), 0);

  // Without "CacheGlyphs" every glyph is rasterised on every draw.
  GlobalSettings.SetBoolean(SectionFontSystem, KeyCacheGlyphs, false);
  f->ReloadSettings();
  f->ShowString(Str("banana"));
  EXPECT_EQ(f->Rasterised(), 3 + 6);
  EXPECT_EQ(f->CachedGlyphs(), 0);

  // A new size makes a new font and empties the cache.
  GlobalSettings.SetBoolean(SectionFontSystem, KeyCacheGlyphs, true);
  f->ReloadSettings();
  f->ShowString(Str("aa"));
  EXPECT_EQ(f->CachedGlyphs(), 1);
  f->SetFontSize(30);
  f->ShowString(Str("b"));
  EXPECT_EQ(f->CachedGlyphs(), 1);
}

// Glyphs far larger than the page are rasterised at the device's resolution
// and only for the part of them the device shows: 300 sizes of 800 to 1,099
// pixels cost what the 240 x 160 device shows of each, not an oversampled
// bitmap of several megapixels per size.
TEST_F(TrueTypeRendererTest, LargeGlyphsCostWhatTheDeviceShows) {
  GlobalSettings.SetBoolean(SectionFontSystem, KeyUseTTCache, true);
  auto f = Make(*Request("helvetica"), &device);
  ASSERT_NE(f, nullptr);
  constexpr int kSizes = 300;
  for (int i = 0; i < kSizes; ++i) {
    f->SetFontSize(800 + i);
    // The left stem of an "H" down the device's left half.
    f->SetTextMatrix(Matrix(1, 0, 0, -1, -20, 500), nullptr);
    f->ShowString(Str("H"));
    ASSERT_EQ(f->RasterShift(), 0);
  }
  EXPECT_EQ(f->Rasterised(), kSizes);
  // Cleared and read once each: twice the device per size at most.
  EXPECT_LE(f->PixelsRasterised(), std::int64_t(kSizes) * 2 * 240 * 160);
  // The stem is there: ink from the top of the device to its bottom, from a
  // little right of the origin.
  std::vector<int> ink = Ink();
  EXPECT_EQ(ink[1], 0);
  EXPECT_EQ(ink[3], 160);
  EXPECT_NEAR(ink[0], -20 + 0.08 * 800, 12);

  // Ordinary sizes keep their oversampling and their cache.
  f->SetFontSize(20);
  f->SetTextMatrix(Matrix(1, 0, 0, -1, 10, 40), nullptr);
  f->ShowString(Str("aa"));
  EXPECT_EQ(f->RasterShift(), f->Shift());
  EXPECT_EQ(f->CachedGlyphs(), 1);
}

TEST_F(TrueTypeRendererTest, MeasuringAlikeWithAndWithoutCache) {
  double unlisted[2] = {};
  int widths[2] = {};
  for (bool cache : {false, true}) {
    GlobalSettings.SetBoolean(SectionFontSystem, KeyUseTTCache, cache);
    auto f = Make(*Request("arial"), &device);
    ASSERT_NE(f, nullptr);
    f->SetFontSize(100);
    f->SetTextMatrix(Matrix(1, 0, 0, -1, 0, 0), nullptr);
    unlisted[cache] = f->WidthOfUnlistedGlyph(u'W');
    widths[cache] = f->StringPixelWidth(Str("Wide"));
    EXPECT_GT(f->StringPixelHeight(Str("Wide")), 100);
  }
  EXPECT_NEAR(unlisted[0], 0.944, 0.01);
  EXPECT_NEAR(unlisted[0], unlisted[1], 0.006);
  EXPECT_NEAR(widths[0], widths[1], 2);
  // Without a device nothing is measured or drawn.
  auto f = Make(*Request("arial"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GlyphPixelWidth('W'), 0);
  EXPECT_EQ(f->DrawStringAt(Str("x"), Point(0, 0)), 0);
}

TEST_F(TrueTypeRendererTest, Description) {
  auto f = Make(*Request("arial,underline,strikeout"));
  ASSERT_NE(f, nullptr);
  String d;
  f->GetDescription(d);
  EXPECT_EQ(Utf8(d), "TrueType: arial UnderlineStrikeOut");
  auto g = Make(*Request("arial,bolditalic"));
  ASSERT_NE(g, nullptr);
  g->GetDescription(d);
  EXPECT_EQ(Utf8(d), "TrueType: arial Italic Bold ");
  EXPECT_EQ(g->CanRelease(0), -1);
}

// ---- Embedded programs ----

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr const char* kSansBold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
constexpr const char* kSansItalic =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf";

// A document with TrueType fonts, each embedding the program given.
struct EmbeddingDocument {
  explicit EmbeddingDocument(const std::vector<std::pair<std::string, std::string>>& fonts)
      : stream(Build(fonts)), file(&stream, 0), document(&file) {}
  static std::string Build(const std::vector<std::pair<std::string, std::string>>& fonts) {
    std::vector<std::pair<int, std::string>> objects;
    int n = 1;
    for (const auto& [name, program] : fonts) {
      objects.push_back({n, "<< /Type /Font /Subtype /TrueType /BaseFont /" + name +
                                " /FontDescriptor " + std::to_string(n + 1) + " 0 R >>"});
      objects.push_back({n + 1, "<< /Type /FontDescriptor /FontName /" + name +
                                    " /Flags 32 /Ascent 905 /Descent -212 /FontFile2 " +
                                    std::to_string(n + 2) + " 0 R >>"});
      objects.push_back({n + 2, "<< /Length " + std::to_string(program.size()) + " >>\nstream\n" +
                                    program + "\nendstream"});
      n += 3;
    }
    return pdftest::BuildPdf(objects, "");
  }
  Ref<TrueTypeFontRequest> RequestOf(int font) {
    objects.push_back(Ref<PdfObject>(file.LoadObject(1 + 3 * font)));
    auto* dict = static_cast<PdfFontDict*>(objects.back().get());
    String key;
    Ref<TrueTypeFontRequest> r(static_cast<TrueTypeFontRequest*>(
        MakeTrueTypeRequestFromPdf(FontDescription(FontDescriptionKind::kPdfFontDict, dict), key)));
    return r;
  }
  pdftest::MemoryStream stream;
  PdfFile file;
  PdfDocument document;
  std::vector<Ref<PdfObject>> objects;
};

TEST_F(TrueTypeRendererTest, EmbeddedProgramsKeyedByContent) {
  const std::string bold = ReadFile(kSansBold), italic = ReadFile(kSansItalic);
  ASSERT_FALSE(bold.empty());
  ASSERT_FALSE(italic.empty());
  // Two programs whose names give one face name, and a second use of the first.
  EmbeddingDocument doc(
      {{"Arial-BoldMT", bold}, {"Arial-ItalicMT", italic}, {"Arial-BoldMT", bold}});
  auto r0 = doc.RequestOf(0), r1 = doc.RequestOf(1), r2 = doc.RequestOf(2);
  ASSERT_NE(r0->embeddedStream, nullptr);
  const std::int64_t installs = EmbeddedTrueTypePrograms.Installs();
  const std::int64_t removals = EmbeddedTrueTypePrograms.Removals();
  auto a = Make(*r0, &device);
  auto b = Make(*r1, &device);
  auto c = Make(*r2, &device);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(a->Embedded());
  EXPECT_EQ(a->CanRelease(0), 0);
  EXPECT_EQ(EmbeddedTrueTypePrograms.Installs() - installs, 2);
  EXPECT_NE(FaceOf(a->LogFont()), FaceOf(b->LogFont()));
  EXPECT_EQ(FaceOf(a->LogFont()), FaceOf(c->LogFont()));
  String aName = Str(FaceOf(a->LogFont())), bName = Str(FaceOf(b->LogFont()));
  EXPECT_EQ(EmbeddedTrueTypePrograms.UseCount(aName), 2);
  EXPECT_EQ(EmbeddedTrueTypePrograms.UseCount(bName), 1);
  // Each draws with its own program: bold and italic "l" differ.
  a->SetFontSize(60);
  a->SetTextMatrix(Matrix(1, 0, 0, -1, 20, 100), nullptr);
  a->ShowString(Str("l"));
  const auto boldInk = canvas.Inked();
  canvas.Fill(RGB(255, 255, 255));
  b->SetFontSize(60);
  b->SetTextMatrix(Matrix(1, 0, 0, -1, 20, 100), nullptr);
  b->ShowString(Str("l"));
  EXPECT_NE(canvas.Inked(), boldInk);
  // The first user gone, the program stays for the other; the last removes it.
  a.reset();
  EXPECT_EQ(EmbeddedTrueTypePrograms.UseCount(aName), 1);
  EXPECT_EQ(EmbeddedTrueTypePrograms.Removals() - removals, 0);
  c.reset();
  EXPECT_EQ(EmbeddedTrueTypePrograms.UseCount(aName), 0);
  EXPECT_EQ(EmbeddedTrueTypePrograms.Removals() - removals, 1);
  // A copy keeps a use of its own.
  std::unique_ptr<Drawable> copy(b->Clone());
  EXPECT_EQ(EmbeddedTrueTypePrograms.UseCount(bName), 2);
  b.reset();
  EXPECT_EQ(EmbeddedTrueTypePrograms.UseCount(bName), 1);
  copy.reset();
  EXPECT_EQ(EmbeddedTrueTypePrograms.Removals() - removals, 2);
}

TEST_F(TrueTypeRendererTest, EmbeddedCodesGoThroughTheEncoding) {
  const std::string regular =
      ReadFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  EmbeddingDocument doc({{"ABCDEF+Arial", regular}});
  auto f = Make(*doc.RequestOf(0), &device);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Embedded());
  EXPECT_EQ(f->MapCode(0x93), u'\u201C');
  EXPECT_EQ(f->MapCode(0x96), u'\u2013');
  EXPECT_EQ(f->MapCode(0x95), u'\u2022');
  EXPECT_EQ(f->MapCode('A'), u'A');
  f->SetFontSize(40);
  f->SetTextMatrix(Matrix(1, 0, 0, -1, 20, 100), nullptr);
  f->ShowString(Str("\x93\x96\x95"));
  EXPECT_GT(canvas.Inked().size(), 60u);
}

TEST_F(TrueTypeRendererTest, DamagedProgramFallsBackToASystemFace) {
  const std::string bold = ReadFile(kSansBold);
  // Not a font at all, and a program cut short after its digest was taken.
  EmbeddingDocument doc({{"Arial-BoldMT", "not a font program"}, {"Arial-BoldMT", bold}});
  auto junk = doc.RequestOf(0);
  auto cut = doc.RequestOf(1);
  cut->program.length += 100;
  const std::int64_t installs = EmbeddedTrueTypePrograms.Installs();
  WarningCollector warnings;
  auto a = Make(*junk, &device);
  auto b = Make(*cut, &device);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(a->Embedded());
  EXPECT_FALSE(b->Embedded());
  EXPECT_EQ(FaceOf(b->LogFont()), "arial");
  EXPECT_EQ(EmbeddedTrueTypePrograms.Installs(), installs);
  EXPECT_TRUE(warnings.Has(WarningCode::kFontProgramDamaged));
}

// ---- The toolkit's string calls ----

TEST_F(TrueTypeRendererTest, ToolkitDrawsAndMeasuresALine) {
  for (bool cache : {false, true}) {
    SCOPED_TRACE(cache);
    canvas.Fill(RGB(255, 255, 255));
    GlobalSettings.SetBoolean(SectionFontSystem, KeyUseTTCache, cache);
    auto f = Make(*Request("arial"), &device);
    ASSERT_NE(f, nullptr);
    f->SetSizeFromPixels(16);
    const String line = Str("Open file... (Ctrl+O)");
    const int width = f->StringPixelWidth(line);
    const int height = f->StringPixelHeight(line);
    // 16 pixels of ascent: an em of 14.
    EXPECT_EQ(f->LogFont().lfHeight, cache ? -56 : -14);
    EXPECT_NEAR(width, 124, 3);
    EXPECT_GE(height, 15);
    EXPECT_EQ(f->DrawStringAt(line, Point(10, 20)), -1);
    std::vector<int> ink = Ink();
    EXPECT_GE(ink[0], 10);
    EXPECT_LE(ink[2], 10 + width + 1);
    EXPECT_GE(ink[1], 20);
    EXPECT_LE(ink[3], 20 + height + 1);
    EXPECT_GT(ink[2] - ink[0], width - 4);
  }
}

}  // namespace
