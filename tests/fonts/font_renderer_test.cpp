// The renderer base: device matrix, text and pixel heights, advances with
// Tc, Tw and Tz, line moves, greeking boxes and the toolkit's string drawing.
#include "fonts/font_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "device/device_color.h"
#include "device/gdi_gdc.h"

namespace {

String Codes(const char16_t* s) { return String(s, -1, 0); }

void SetWidths(DoubleVector& v, std::initializer_list<std::pair<int, double>> entries,
               int count = 256) {
  for (int i = 0; i < count; ++i) v.Push(0.0);
  for (auto [code, w] : entries) v[code] = w;
}

// Records the rectangles filled and the fill colour each was filled in.
class FillRecorder : public GdiGDC {
 public:
  struct Fill {
    Rect rect;
    COLORREF color;
  };
  FillRecorder() { attached_ = -1; }
  int SelectStrokePen() override { return -1; }
  int SetPixel(int, int, COLORREF) override { return -1; }
  int FillRect(const Rect& r) override {
    fills.push_back({r, FillColorRef()});
    return -1;
  }
  std::vector<Fill> fills;
};

// An outline-like renderer: ascent 0.8, descent 0.2.
class OutlineLike : public FontRenderer {
 public:
  using FontRenderer::FontRenderer;
  double GetAscent() override { return 0.8; }
  double GetDescent() override { return 0.2; }
};

// Counts drawn glyphs; a glyph listed as empty draws nothing and says so.
class DrawingRenderer : public OutlineLike {
 public:
  using OutlineLike::OutlineLike;
  int DrawGlyphAt(char16_t code, const Point& at) override {
    drawn.push_back({code, at.x});
    return code == u' ' ? 0 : -1;
  }
  int ShowGlyph(char16_t code) override {
    shown.push_back(code);
    return FontRenderer::ShowGlyph(code);
  }
  std::vector<std::pair<char16_t, int>> drawn;
  std::vector<char16_t> shown;
};

void ExpectMatrix(const Matrix& m, std::initializer_list<double> expected) {
  const double* want = expected.begin();
  const double got[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "element " << i;
}

TEST(FontRenderer, StartsWithTheDefaultTextState) {
  FontRenderer r;
  EXPECT_EQ(r.GetCharSpacing(), 0.0);
  EXPECT_EQ(r.GetWordSpacing(), 0.0);
  EXPECT_EQ(r.GetHorizontalScaling(), 100.0);
  EXPECT_EQ(r.GetLeading(), 0.0);
  EXPECT_EQ(r.GetFontSize(), 1.0);
  EXPECT_EQ(r.GetRise(), 0.0);
  EXPECT_EQ(r.GetRenderMode(), 0);
  EXPECT_EQ(*r.TextMatrix(), Matrix());
  EXPECT_EQ(*r.LineMatrix(), Matrix());
  EXPECT_EQ(*r.DeviceMatrix(), Matrix());
  EXPECT_EQ(r.IsValid(), -1);
  EXPECT_EQ(r.Clone(), nullptr);
  EXPECT_EQ(r.SupportsTextExtraction(), -1);
  EXPECT_EQ(r.AllowsGreeking(), -1);
  EXPECT_EQ(r.CanRelease(1), -1);
  EXPECT_EQ(StringEquals(r.DefaultEncodingName(), Codes(u"StandartEncoding")), 1);
}

// Device matrix = [s*Th 0 0 s 0 rise] x T.
TEST(FontRenderer, DeviceMatrixTable) {
  struct Case {
    Matrix text;
    double size, scaling, rise;
    std::initializer_list<double> expected;
  };
  const Case cases[] = {
      {Matrix(), 12, 100, 0, {12, 0, 0, 12, 0, 0}},
      {Matrix(1, 0, 0, 1, 100, 200), 10, 50, 0, {5, 0, 0, 10, 100, 200}},
      {Matrix(1, 0, 0, 1, 100, 200), 10, 100, 3, {10, 0, 0, 10, 100, 203}},
      // Rotated by 90 degrees: the rise goes along the rotated y axis.
      {Matrix(0, 1, -1, 0, 50, 60), 10, 100, 2, {0, 10, -10, 0, 48, 60}},
      // A page matrix that flips y (device pixels downward).
      {Matrix(2, 0, 0, -2, 10, 500), 12, 100, 1, {24, 0, 0, -24, 10, 498}},
  };
  for (const Case& c : cases) {
    FontRenderer r;
    r.SetTextMatrix(c.text, nullptr);
    r.SetFontSize(c.size);
    r.SetHorizontalScaling(c.scaling);
    r.SetRise(c.rise);
    ExpectMatrix(*r.DeviceMatrix(), c.expected);
  }
}

TEST(FontRenderer, TextAndPixelHeights) {
  struct Case {
    Matrix text;
    double size;
    double textHeight;
    int basePixels;     // the base: ascent not set, pixels = text height
    int outlinePixels;  // ascent 0.8
  };
  const Case cases[] = {
      {Matrix(), 16, 16, 16, 20},
      {Matrix(2, 0, 0, 2, 0, 0), 10, 20, 20, 25},
      {Matrix(0, 3, -4, 0, 0, 0), 1, 4, 4, 5},  // the length of (c, d)
      {Matrix(), -12, 12, 12, 15},              // a negative size mirrors, same height
      {Matrix(), 0, 0, 0, 0},                   // Tf 0
      {Matrix(0, 0, 0, 0, 0, 0), 12, 0, 0, 0},  // a zeroed matrix
  };
  for (const Case& c : cases) {
    FontRenderer base;
    OutlineLike outline;
    for (FontRenderer* r : {&base, static_cast<FontRenderer*>(&outline)}) {
      r->SetTextMatrix(c.text, nullptr);
      r->SetFontSize(c.size);
      EXPECT_NEAR(r->GetTextHeight(), c.textHeight, 1e-9);
    }
    EXPECT_EQ(base.GetPixelHeight(), c.basePixels);
    EXPECT_EQ(outline.GetPixelHeight(), c.outlinePixels);
  }
}

// Heights that would divide by zero or size a giant glyph are held finite
// and bounded.
TEST(FontRenderer, UnreasonableHeightsStayFiniteAndBounded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double size;
    Matrix text;
    double expectedHeight;
  };
  const Case cases[] = {
      {nan, Matrix(), 0.0},
      {12, Matrix(1, 0, nan, nan, 0, 0), 0.0},
      {inf, Matrix(), FontRenderer::kMaxTextHeight},
      {1e300, Matrix(1, 0, 0, 1e300, 0, 0), FontRenderer::kMaxTextHeight},
      {5000, Matrix(5.3, 0, 0, 5.3, 0, 0), 26500.0},  // Tf 5000 at 400%
  };
  for (const Case& c : cases) {
    OutlineLike r;
    r.SetTextMatrix(c.text, nullptr);
    r.SetFontSize(c.size);
    EXPECT_NEAR(r.GetTextHeight(), c.expectedHeight, 1e-6);
    EXPECT_GE(r.GetPixelHeight(), 0);
    EXPECT_LE(r.GetPixelHeight(), int(FontRenderer::kMaxTextHeight / 0.8) + 1);
    EXPECT_TRUE(std::isfinite(r.GetTextHeight()));
    // Showing and measuring do not trap either.
    r.ShowString(Codes(u"ab c"));
    EXPECT_GE(r.StringPixelWidth(Codes(u"ab")), 0);
  }
}

// advance = (w * size + Tc) * Tz/100; Tw after code 32, also scaled by Tz
// (as PDF scales them, so glyphs and captured positions stay together).
TEST(FontRenderer, AdvanceAtIdentity) {
  struct Case {
    double scaling, charSpacing, wordSpacing;
    const char16_t* text;
    double expectedX;
  };
  const Case cases[] = {
      {100, 0, 0, u"a", 5.0},   {50, 0, 0, u"a", 2.5},
      {50, 1, 0, u"a", 3.0},                                // 2.5 + Tc 1 x 0.5
      {100, 1, 0, u"aa", 12.0}, {100, 0, 4, u"a a", 19.0},  // Tw after the space's own advance
      {50, 0, 4, u"a a", 9.5},  {200, 1, 4, u" ", 20.0},
  };
  for (const Case& c : cases) {
    DoubleVector w;
    SetWidths(w, {{u'a', 0.5}, {u' ', 0.5}});
    FontRenderer r(&w);
    r.SetFontSize(10);  // text height 10: drawn, not greeked
    r.SetHorizontalScaling(c.scaling);
    r.SetCharSpacing(c.charSpacing);
    r.SetWordSpacing(c.wordSpacing);
    EXPECT_EQ(r.ShowString(Codes(c.text)), -1);
    EXPECT_NEAR(r.TextMatrix()->e, c.expectedX, 1e-9) << c.scaling << " " << c.charSpacing;
    EXPECT_NEAR(r.DeviceMatrix()->e, c.expectedX, 1e-9);
  }
}

TEST(FontRenderer, TjAdjustmentIsScaledLikeTheAdvance) {
  FontRenderer r;
  r.SetFontSize(10);
  r.AdjustTextPosition(-500);
  EXPECT_NEAR(r.TextMatrix()->e, 5.0, 1e-12);
  r.SetHorizontalScaling(50);
  r.AdjustTextPosition(200);
  EXPECT_NEAR(r.TextMatrix()->e, 5.0 - 1.0, 1e-12);
}

TEST(FontRenderer, AdvanceFollowsARotatedTextMatrix) {
  DoubleVector w;
  SetWidths(w, {{u'a', 0.5}});
  FontRenderer r(&w);
  r.SetTextMatrix(Matrix(0, 1, -1, 0, 100, 100), nullptr);
  r.SetFontSize(20);
  r.ShowString(Codes(u"a"));
  EXPECT_NEAR(r.TextMatrix()->e, 100.0, 1e-12);
  EXPECT_NEAR(r.TextMatrix()->f, 110.0, 1e-12);
}

TEST(FontRenderer, LineMovesAndMatrices) {
  FontRenderer r;
  r.SetTextMatrix(Matrix(2, 0, 0, 2, 10, 20), nullptr);
  EXPECT_EQ(*r.LineMatrix(), *r.TextMatrix());
  r.MoveTextPoint(5, 0);  // text matrix only
  EXPECT_EQ(r.TextMatrix()->e, 20.0);
  EXPECT_EQ(r.LineMatrix()->e, 10.0);
  r.SetLeading(12);
  r.NextLine();  // (0, -12) in the line matrix's own space
  ExpectMatrix(*r.LineMatrix(), {2, 0, 0, 2, 10, -4});
  EXPECT_EQ(*r.TextMatrix(), *r.LineMatrix());
  r.MoveTextLine(3, 1);
  ExpectMatrix(*r.TextMatrix(), {2, 0, 0, 2, 16, -2});
  const Matrix line(1, 0, 0, 1, 7, 8);
  r.SetTextMatrix(Matrix(1, 0, 0, 1, 0, 0), &line);
  EXPECT_EQ(*r.LineMatrix(), line);
  EXPECT_EQ(r.TextMatrix()->e, 0.0);
}

TEST(FontRenderer, WidthsAndPixelMeasures) {
  DoubleVector w;
  SetWidths(w, {{u'a', 0.5}, {u'b', 0.25}}, 100);
  OutlineLike r(&w);
  r.SetSizeFromPixels(20);  // font size 16, text height 16, pixel height 20
  EXPECT_NEAR(r.GetFontSize(), 16.0, 1e-12);
  EXPECT_NEAR(r.GetTextHeight(), 16.0, 1e-12);
  EXPECT_EQ(r.GetPixelHeight(), 20);
  EXPECT_EQ(r.GlyphPixelWidth(u'a'), 10);
  EXPECT_EQ(r.GlyphPixelWidth(u'b'), 5);
  EXPECT_EQ(r.GlyphWidth(200), 0.0);  // beyond the widths: unlisted, 0 in the base
  EXPECT_EQ(r.StringPixelWidth(Codes(u"aab")), 25);
  EXPECT_EQ(r.StringPixelHeight(Codes(u"ab")), 20);
  EXPECT_EQ(r.StringPixelWidth(Codes(u"")), 0);
  EXPECT_EQ(r.StringPixelHeight(Codes(u"")), 0);
  r.SetHorizontalScaling(50);
  EXPECT_NEAR(r.GlyphWidth(u'a'), 0.25, 1e-12);
}

// A glyph measured from its outline takes the horizontal scaling as a listed
// width does, so that text without /Widths keeps together under Tz.
TEST(FontRenderer, UnlistedWidthsAreScaledLikeListedOnes) {
  struct Measuring : FontRenderer {
    double WidthOfUnlistedGlyph(char16_t) override { return 0.6; }
  } r;
  EXPECT_NEAR(r.GlyphWidth(u'x'), 0.6, 1e-12);
  r.SetHorizontalScaling(50);
  EXPECT_NEAR(r.GlyphWidth(u'x'), 0.3, 1e-12);
  r.SetFontSize(10);
  r.SetCharSpacing(2);
  r.ShowGlyph(u'x');
  EXPECT_NEAR(r.TextMatrix()->e, 3.0 + 1.0, 1e-12);
}

TEST(FontRenderer, EmptyStringDrawsAndMovesNothing) {
  FillRecorder device;
  FontRenderer r(nullptr, &device);
  r.SetFontSize(3);  // would be greeked
  EXPECT_EQ(r.ShowString(Codes(u"")), -1);
  EXPECT_EQ(r.TextMatrix()->e, 0.0);
  EXPECT_TRUE(device.fills.empty());
  r.SetFontSize(10);
  EXPECT_EQ(r.ShowString(Codes(u"")), -1);
  EXPECT_EQ(r.TextMatrix()->e, 0.0);
}

// Below 6 pixels a string is one box in the fill colour lightened half-way
// to white, rising from the baseline; 6.0 itself is drawn glyph by glyph.
TEST(FontRenderer, GreekingThresholdAndBox) {
  DoubleVector w;
  SetWidths(w, {{u'a', 0.5}, {u' ', 0.25}});
  struct Case {
    double height;
    bool greeked;
  };
  for (const Case& c : {Case{6.0, false}, Case{5.999, true}, Case{0.0, true}}) {
    FillRecorder device;
    DrawingRenderer r(&w, &device);
    DeviceColor fill(RGB(100, 0, 201));
    device.SetFillColor(fill);
    r.SetTextMatrix(Matrix(1, 0, 0, 1, 10.4, 50.6), nullptr);
    r.SetFontSize(c.height);
    r.ShowString(Codes(u"aa a"));
    EXPECT_EQ(r.shown.empty(), c.greeked) << c.height;
    if (!c.greeked) continue;
    ASSERT_EQ(device.fills.size(), 1u);
    const auto& f = device.fills[0];
    EXPECT_EQ(f.color, RGB(177, 127, 228));
    EXPECT_EQ(device.FillColorRef(), RGB(100, 0, 201));  // restored
    const int advance = int(std::lround(10.4 + 1.75 * c.height)) - 10;
    const int up = int(std::lround(r.GetPixelHeight() * 0.8));
    EXPECT_EQ(f.rect.x, 10);
    EXPECT_EQ(f.rect.width, advance);
    EXPECT_EQ(f.rect.y, 51 - up);
    EXPECT_EQ(f.rect.height, up);
    EXPECT_NEAR(r.TextMatrix()->e, 10.4 + 1.75 * c.height, 1e-9);
  }
}

TEST(FontRenderer, GreekedInvisibleTextAdvancesWithoutABox) {
  DoubleVector w;
  SetWidths(w, {{u'a', 0.5}});
  for (int mode : {3, 7}) {
    FillRecorder device;
    FontRenderer r(&w, &device);
    r.SetFontSize(4);
    r.SetRenderMode(mode);
    r.ShowString(Codes(u"aaa"));
    EXPECT_TRUE(device.fills.empty());
    EXPECT_NEAR(r.TextMatrix()->e, 6.0, 1e-12);
  }
}

TEST(FontRenderer, GreekedVerticalTextGetsThePixelHeightAsWidth) {
  DoubleVector w;
  SetWidths(w, {{u'a', 0.5}});
  FillRecorder device;
  FontRenderer r(&w, &device);
  r.SetTextMatrix(Matrix(0, 1, -1, 0, 20, 20), nullptr);
  r.SetFontSize(4);
  r.ShowString(Codes(u"aa"));
  ASSERT_EQ(device.fills.size(), 1u);
  EXPECT_EQ(device.fills[0].rect.width, r.GetPixelHeight());
  EXPECT_EQ(device.fills[0].rect.height, 4);
}

// A glyph without an outline (a toolkit string's space) does not end the
// string: the rest is drawn at its places.
TEST(FontRenderer, DrawStringAtGoesOnPastAGlyphThatDrawsNothing) {
  DoubleVector w;
  SetWidths(w, {{u'a', 0.5}, {u' ', 0.25}});
  DrawingRenderer r(&w);
  r.SetSizeFromPixels(20);
  EXPECT_EQ(r.DrawStringAt(Codes(u"a a"), Point(3, 4)), -1);
  const std::vector<std::pair<char16_t, int>> expected = {{u'a', 3}, {u' ', 13}, {u'a', 18}};
  EXPECT_EQ(r.drawn, expected);
}

TEST(FontRenderer, DeviceBindingAndColours) {
  FillRecorder device;
  FontRenderer r;
  EXPECT_EQ(r.DetachDevice(), 0);
  EXPECT_EQ(r.AttachDevice(nullptr, nullptr), 0);
  EXPECT_EQ(r.AttachDevice(&device, nullptr), -1);
  EXPECT_EQ(r.GetDevice(), &device);
  FillRecorder other;
  EXPECT_EQ(r.AttachDevice(&other, nullptr), 0);  // one is bound
  EXPECT_EQ(r.GetDevice(), &device);
  // The background colour fills glyph boxes; the device's fill colour comes
  // back after.
  DeviceColor red(RGB(255, 0, 0)), green(RGB(0, 255, 0));
  device.SetFillColor(red);
  r.SetBackgroundColor(green);
  r.SetFontSize(10);
  r.DrawGlyphBox(1, 2, -3);  // no normalisation
  ASSERT_EQ(device.fills.size(), 1u);
  EXPECT_EQ(device.fills[0].color, RGB(0, 255, 0));
  EXPECT_EQ(device.fills[0].rect.width, -3);
  EXPECT_EQ(device.fills[0].rect.height, 10);
  EXPECT_EQ(device.FillColorRef(), RGB(255, 0, 0));
  EXPECT_EQ(r.DetachDevice(), -1);
  EXPECT_EQ(r.GetDevice(), nullptr);
  r.DrawGlyphBox(1, 2, 3);  // without a device: nothing
  EXPECT_EQ(device.fills.size(), 1u);
}

}  // namespace
