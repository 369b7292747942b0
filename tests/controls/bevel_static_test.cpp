// Bevel frames and static texts: the rings of every frame and bevel kind as
// pixel maps, the face inset, the flat look, and the caption's alignment,
// its 100-pixel cap and its deferred showing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/bevel_control.h"
#include "controls/static_text.h"
#include "fonts/font_renderer.h"
#include "tests/controls/bars_support.h"
#include "toolkit/application.h"

namespace {

using barstest::BarsTest;
using barstest::kDarkShadow;
using barstest::kFace;
using barstest::kHighlight;
using barstest::kShadow;
using barstest::Text;

constexpr COLORREF kBack = RGB(40, 160, 40);  // 'b': a face unlike the bevel colours

// Works on unframed pixels: each test builds a control on the stack, shows it, then compares
// letter maps in which one character stands for one pixel colour. A changed ring, corner or inset
// therefore shows up as a changed picture.
class BevelTest : public BarsTest {
 protected:
  // Makes the control, gives it the face kBack and paints it again.
  void Show(GBevelControl* c) {
    // Creation comes first because the constructor's background colour lasts only until then;
    // kBack set earlier would not survive to the paint. A failed ASSERT here leaves only this
    // helper, so the calling test goes on to its own checks.
    ASSERT_EQ(App().CreateWindow(c), 1);
    c->SetBackgroundColor(kBack);
    c->Invalidate(TRUE);
    c->Update();
    Flush();
  }
  // The extra letter keeps the filled inside apart from rings painted in kFace, which the maps
  // show as 'F'. Without it a raised bevel's top and left sides could not be told from the
  // background.
  std::map<std::uint32_t, char> L() { return Legend({{kBack, 'b'}}); }
};

TEST_F(BevelTest, DefaultIsOneLineFrameAroundTheFace) {
  auto parent = MakeParent();
  GBevelControl c(10, 10, 7, 5, parent.get(), 0, GControl::kLookBevelled);
  EXPECT_EQ(c.FrameKind(), GBevelControl::kFrameLines);
  EXPECT_EQ(c.FrameLines(), 1);
  EXPECT_EQ(c.OuterKind(), GBevelControl::kBevelNone);
  EXPECT_EQ(c.InnerKind(), GBevelControl::kBevelNone);
  // The width of 5 is stored even though both kinds are none. It adds nothing to the inset, which
  // comes from the single frame line alone.
  EXPECT_EQ(c.BevelWidth(), 5);
  EXPECT_EQ(c.BackgroundColor(), 0x80AA90u);  // until Create
  EXPECT_EQ(c.ForegroundColor(), 0x090909u);
  Show(&c);
  // FaceColor stays kFace although the background is now kBack: the bevel colours and the fill are
  // separate settings.
  EXPECT_EQ(c.FaceColor(), kFace);
  EXPECT_EQ(c.ShadowColor(), kShadow);
  EXPECT_EQ(c.FrameLightColor(), kHighlight);
  EXPECT_EQ(c.FrameColor(), kDarkShadow);
  EXPECT_EQ(c.FaceInset(), 1);
  // The map starts one pixel outside the 7 x 5 control, so the dots prove that nothing is painted
  // beyond its edges. The corners matter too: the light side owns top-left and bottom-left, the
  // dark side top-right and bottom-right.
  EXPECT_EQ(Map(9, 9, 9, 7, L()),
            "\n"
            ".........\n"
            ".LLLLLLD.\n"
            ".LbbbbbD.\n"
            ".LbbbbbD.\n"
            ".LbbbbbD.\n"
            ".LDDDDDD.\n"
            ".........");
}

TEST_F(BevelTest, OuterAndInnerBevelsOfFiveLeaveTheFaceFromTen) {
  auto parent = MakeParent();
  GBevelControl c(10, 10, 24, 23, parent.get(), 0, GControl::kLookBevelled);
  c.SetFrame(GBevelControl::kFrameNone, 1);
  c.SetBevelKinds(GBevelControl::kBevelRaised, GBevelControl::kBevelRaised);
  Show(&c);
  // Two bevels of 5 give 10, and the line count of 1 adds nothing while the frame kind is none.
  // The face left over is 24 - 20 = 4 pixels wide and 23 - 20 = 3 high.
  EXPECT_EQ(c.FaceInset(), 10);
  // Rings 0-4 and 5-9 alike: face colour on top and left, shadow right and bottom.
  EXPECT_EQ(Map(10, 10, 24, 23, L()),
            "\n"
            "FFFFFFFFFFFFFFFFFFFFFFFS\n"
            "FFFFFFFFFFFFFFFFFFFFFFSS\n"
            "FFFFFFFFFFFFFFFFFFFFFSSS\n"
            "FFFFFFFFFFFFFFFFFFFFSSSS\n"
            "FFFFFFFFFFFFFFFFFFFSSSSS\n"
            "FFFFFFFFFFFFFFFFFFSSSSSS\n"
            "FFFFFFFFFFFFFFFFFSSSSSSS\n"
            "FFFFFFFFFFFFFFFFSSSSSSSS\n"
            "FFFFFFFFFFFFFFFSSSSSSSSS\n"
            "FFFFFFFFFFFFFFSSSSSSSSSS\n"
            "FFFFFFFFFFbbbbSSSSSSSSSS\n"
            "FFFFFFFFFFbbbbSSSSSSSSSS\n"
            "FFFFFFFFFFbbbbSSSSSSSSSS\n"
            "FFFFFFFFFFSSSSSSSSSSSSSS\n"
            "FFFFFFFFFSSSSSSSSSSSSSSS\n"
            "FFFFFFFFSSSSSSSSSSSSSSSS\n"
            "FFFFFFFSSSSSSSSSSSSSSSSS\n"
            "FFFFFFSSSSSSSSSSSSSSSSSS\n"
            "FFFFFSSSSSSSSSSSSSSSSSSS\n"
            "FFFFSSSSSSSSSSSSSSSSSSSS\n"
            "FFFSSSSSSSSSSSSSSSSSSSSS\n"
            "FFSSSSSSSSSSSSSSSSSSSSSS\n"
            "FSSSSSSSSSSSSSSSSSSSSSSS");
}

// One ring of each bevel kind: (kind, top-left colour, bottom-right colour).
struct KindCase {
  std::int32_t kind;
  // Letter for the top and left sides, bottom-left corner included. It is the darker colour for
  // the lowered kind, so it names a position rather than a brightness.
  char light;
  char dark;
};

TEST_F(BevelTest, EveryBevelKindPicksItsColours) {
  const KindCase cases[] = {
      {GBevelControl::kBevelLowered, 'S', 'F'},
      {GBevelControl::kBevelRaised, 'F', 'S'},
      {GBevelControl::kBevelFlatShadow, 'S', 'S'},
      {GBevelControl::kBevelFlatFace, 'F', 'F'},
  };
  auto parent = MakeParent();
  for (const KindCase& k : cases) {
    SCOPED_TRACE(k.kind);
    GBevelControl c(10, 10, 4, 4, parent.get(), 0, GControl::kLookBevelled);
    c.SetFrame(GBevelControl::kFrameNone, 1);
    // A width of 1 in a 4 x 4 control leaves one ring around a 2 x 2 face, enough to show both
    // sides and all four corners.
    c.SetBevelWidth(1);
    c.SetBevelKinds(k.kind, GBevelControl::kBevelNone);
    Show(&c);
    // Map's text begins with a newline and has none at the end. For the raised kind the pieces
    // join to FFFS, FbbS, FbbS, FSSS, one row each.
    std::string expected = "\n";
    expected += std::string(3, k.light) + k.dark + "\n";
    expected += std::string(1, k.light) + "bb" + k.dark + "\n";
    expected += std::string(1, k.light) + "bb" + k.dark + "\n";
    expected += std::string(1, k.light) + std::string(3, k.dark);
    EXPECT_EQ(Map(10, 10, 4, 4, L()), expected);
  }
}

TEST_F(BevelTest, FourColoursAndTheSingleLineFrame) {
  constexpr COLORREF kOuterLight = RGB(250, 0, 0), kOuterShadow = RGB(100, 0, 0);
  constexpr COLORREF kInnerLight = RGB(0, 0, 250), kInnerShadow = RGB(0, 0, 100);
  auto parent = MakeParent();
  GBevelControl c(10, 10, 8, 8, parent.get(), 0, GControl::kLookBevelled);
  c.SetFrame(GBevelControl::kFrameSingle, 3);  // the line count only counts for kind 1
  c.SetBevelWidth(1);
  c.SetBevelKinds(GBevelControl::kBevelRaised, GBevelControl::kBevelLowered);
  c.SetFourColours(-1, kOuterLight, kOuterShadow, kInnerLight, kInnerShadow);
  Show(&c);
  // Frame 1, outer bevel 1 and inner bevel 1 make 3. If the requested 3 lines were honoured for
  // this frame kind, the result would be 5.
  EXPECT_EQ(c.FaceInset(), 3);
  // The raised outer ring has its light colour at top and left, while the lowered inner ring swaps
  // the pair, with 'u' there and 'U' at right and bottom. The frame is one colour on all four
  // sides, unlike the two-tone default.
  EXPECT_EQ(Map(10, 10, 8, 8,
                Legend({{kBack, 'b'},
                        {kOuterLight, 'R'},
                        {kOuterShadow, 'r'},
                        {kInnerLight, 'U'},
                        {kInnerShadow, 'u'}})),
            "\n"
            "DDDDDDDD\n"
            "DRRRRRrD\n"
            "DRuuuUrD\n"
            "DRubbUrD\n"
            "DRubbUrD\n"
            "DRuUUUrD\n"
            "DRrrrrrD\n"
            "DDDDDDDD");
}

TEST_F(BevelTest, FlatLookFramesInTheFrameColourAndHidesTheInnerBevel) {
  auto parent = MakeParent();
  GBevelControl c(10, 10, 8, 8, parent.get(), 0, GControl::kLookFlat);
  c.SetBevelWidth(1);
  c.SetBevelKinds(GBevelControl::kBevelRaised, GBevelControl::kBevelRaised);
  Show(&c);
  // The frame ring, then the outer bevel in the frame colour, the inner one
  // in the face colour, invisible against the face.
  EXPECT_EQ(Map(10, 10, 8, 8, L()),
            "\n"
            "DDDDDDDD\n"
            "DDDDDDDD\n"
            "DDbbbbDD\n"
            "DDbbbbDD\n"
            "DDbbbbDD\n"
            "DDbbbbDD\n"
            "DDDDDDDD\n"
            "DDDDDDDD");
}

TEST_F(BevelTest, PaintWithoutADeviceDrawsNothing) {
  auto parent = MakeParent();
  GBevelControl c(10, 10, 8, 8, parent.get(), 0, GControl::kLookBevelled);
  // The control is never created. Paint reports the failure, while DrawFrames returns 1 even with
  // nothing to draw on, so its result cannot be used to tell whether a device was there.
  EXPECT_EQ(c.Paint(), 0);  // not attached: the face fill fails
  EXPECT_EQ(c.DrawFrames(), 1);
}

// ---------------------------------------------------------------------------
// Static text

constexpr COLORREF kInk = RGB(0, 0, 200);

class StaticTest : public BarsTest {
 protected:
  // The UI font's pixel height and a text's width at a pixel size, measured
  // on the device of a window.
  int PixelHeightAt(GWindow* on, int pixels) { return Measure(on, pixels, nullptr); }
  int WidthAt(GWindow* on, int pixels, const String& s) { return Measure(on, pixels, &s); }
  // A null text asks for the height, otherwise the width is returned. The renderer belongs to the
  // shared UI font, so it is attached only for the measurement and detached before the window's
  // device is released. The checks are EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  int Measure(GWindow* on, int pixels, const String* s) {
    EXPECT_EQ(on->AcquireDC(), 1);
    FontRenderer* r = App().GetUiFont()->renderer;
    EXPECT_NE(r->AttachDevice(on->Device(), nullptr), 0);
    r->SetSizeFromPixels(pixels);
    const int answer = s != nullptr ? r->StringPixelWidth(*s) : r->GetPixelHeight();
    r->DetachDevice();
    on->ReleaseDC();
    return answer;
  }
  // Alignment and text colour are set before the window is created, so the first paint already
  // uses them and no repaint has to be requested.
  std::unique_ptr<GCStatic> Make(GWindow* parent, const Rect& r, const char16_t* caption,
                                 std::int32_t alignment) {
    auto s = std::make_unique<GCStatic>(r.x, r.y, r.width, r.height, parent, Text(caption), 0,
                                        GControl::kLookBevelled);
    s->SetAlignment(alignment);
    s->SetTextColor(kInk);
    EXPECT_EQ(App().CreateWindow(s.get()), 1);
    Flush();
    return s;
  }
  // The box of the pixels of the control's area that are not the face.
  Rect InkBox(const Rect& r) {
    // The start values are inverted so that the first inked pixel sets all four bounds; x1 still
    // at -1 afterwards means no ink was found.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        if (At(x, y) != kFace) {
          // Anything other than the exact face colour counts, not just kInk, so blended glyph
          // edges widen the box as well.
          x0 = std::min(x0, x), y0 = std::min(y0, y);
          x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return Rect{};
    // The box is relative to the control, as CaptionRect is. With r.x = 10 and ink in columns 12
    // to 40, x is 2 and the width 29, both end columns included.
    return Rect{x0 - r.x, y0 - r.y, x1 - x0 + 1, y1 - y0 + 1};
  }
};

TEST_F(StaticTest, HasNoFrameAndReadsItsMargin) {
  auto parent = MakeParent();
  auto s = Make(parent.get(), Rect{10, 10, 100, 20}, u"", GCStatic::kAlignLeftTop);
  EXPECT_EQ(s->FrameKind(), GBevelControl::kFrameNone);
  EXPECT_EQ(s->OuterKind(), GBevelControl::kBevelNone);
  EXPECT_EQ(s->InnerKind(), GBevelControl::kBevelNone);
  EXPECT_EQ(s->TextMargin(), 1);
  // An empty caption: only the background.
  EXPECT_EQ(CountOther(Rect{10, 10, 100, 20}, kFace), 0);
}

struct AlignCase {
  std::int32_t alignment;
  const char* name;
};

TEST_F(StaticTest, AlignmentPlacesTheCaption) {
  const AlignCase cases[] = {{GCStatic::kAlignLeftTop, "left"},
                             {GCStatic::kAlignRightBottom, "right"},
                             {GCStatic::kAlignCentre, "centre"},
                             {7, "other values centre"}};
  auto parent = MakeParent();
  constexpr int kW = 120, kH = 30;
  const String caption = Text(u"Label");
  // The font size is the control's height less the margin of 1 at top and bottom, here 30 - 2 =
  // 28. The expected places below hold only if the caption is measured at that same size.
  const int tw = WidthAt(parent.get(), kH - 2, caption), th = PixelHeightAt(parent.get(), kH - 2);
  ASSERT_GT(tw, 10);
  ASSERT_LT(tw, kW);
  int y = 4;
  for (const AlignCase& a : cases) {
    SCOPED_TRACE(a.name);
    auto s = Make(parent.get(), Rect{10, y, kW, kH}, u"Label", a.alignment);
    // Centring is the default, which the alignment 7 relies on. The margin reduces the font size
    // but does not move the caption: left-top starts at 0,0.
    int ex = (kW - tw) / 2, ey = (kH - th) / 2;
    if (a.alignment == GCStatic::kAlignLeftTop) ex = 0, ey = 0;
    if (a.alignment == GCStatic::kAlignRightBottom) ex = kW - tw, ey = kH - th;
    // The caption's rectangle is one pixel shorter than the font's pixel height, whereas the ink
    // check below allows the full height.
    EXPECT_EQ(s->CaptionRect(), (Rect{ex, ey, tw, th - 1}));
    // Ink only inside the caption box, and some of it.
    const Rect ink = InkBox(Rect{10, y, kW, kH});
    // Glyphs need not fill their advance width, so the test asks only for more than half of it,
    // which still catches a caption that is missing or mostly clipped.
    EXPECT_GT(ink.width, tw / 2);
    EXPECT_GE(ink.x, ex);
    EXPECT_LE(ink.x + ink.width, ex + tw);
    EXPECT_GE(ink.y, ey);
    EXPECT_LE(ink.y + ink.height, ey + th);
    y += kH + 4;
  }
}

TEST_F(StaticTest, CaptionSizeStopsAtOneHundredPixels) {
  auto parent = MakeParent(240, 294);
  const int capped = PixelHeightAt(parent.get(), 100);
  // 260 - 2 would ask for 258 pixels, and the cap reduces it to 100. The next control, 102 high,
  // reaches exactly 100 without being cut, and the one of 42 gives 40. All three overlap at the
  // origin, which is harmless because only CaptionRect is read.
  auto tall = Make(parent.get(), Rect{0, 0, 240, 260}, u"Ag", GCStatic::kAlignLeftTop);
  EXPECT_EQ(tall->CaptionRect().height + 1, capped);
  auto exact = Make(parent.get(), Rect{0, 0, 240, 102}, u"Ag", GCStatic::kAlignLeftTop);
  EXPECT_EQ(exact->CaptionRect().height + 1, capped);
  auto small = Make(parent.get(), Rect{0, 0, 240, 42}, u"Ag", GCStatic::kAlignLeftTop);
  EXPECT_EQ(small->CaptionRect().height + 1, PixelHeightAt(parent.get(), 40));
  EXPECT_LT(small->CaptionRect().height, tall->CaptionRect().height);
}

TEST_F(StaticTest, WideCentredCaptionStartsLeftOfTheControl) {
  auto parent = MakeParent();
  auto s = Make(parent.get(), Rect{60, 10, 40, 20}, u"A caption far too wide",
                GCStatic::kAlignCentre);
  // The centring offset goes negative once the text is wider than 40: a width of 140 would give
  // (40 - 140) / 2 = -50. It is not clamped to 0, so both ends are cut alike.
  EXPECT_LT(s->CaptionRect().x, 0);
  EXPECT_GT(s->CaptionRect().width, 40);
  // Clipped by the window: nothing outside the control changed.
  EXPECT_EQ(CountOther(Rect{0, 10, 60, 20}, barstest::kParentFill), 0);
  EXPECT_EQ(CountOther(Rect{100, 10, 60, 20}, barstest::kParentFill), 0);
  EXPECT_GT(CountOther(Rect{60, 10, 40, 20}, kFace), 0);
}

TEST_F(StaticTest, SetCaptionShowsAtOnceOrAtTheNextPaint) {
  auto parent = MakeParent();
  auto s = Make(parent.get(), Rect{10, 10, 100, 20}, u"", GCStatic::kAlignLeftTop);
  ASSERT_EQ(CountOther(Rect{10, 10, 100, 20}, kFace), 0);
  // No Invalidate or Flush follows, so the pixels found next can only come from SetCaption drawing
  // by itself.
  EXPECT_EQ(s->SetCaption(Text(u"Now")), 1);
  EXPECT_GT(CountOther(Rect{10, 10, 100, 20}, kFace), 0);
  // While the device is held elsewhere the text is only stored.
  ASSERT_EQ(s->AcquireDC(), 1);
  // The call still returns 1, so the result does not say whether the new text is on screen yet.
  EXPECT_EQ(s->SetCaption(Text(u"")), 1);
  s->ReleaseDC();
  // The old text is still visible although Caption is already empty; the two agree again only
  // after the repaint below.
  EXPECT_GT(CountOther(Rect{10, 10, 100, 20}, kFace), 0);
  EXPECT_TRUE(s->Caption().IsEmpty());
  s->Invalidate(TRUE);
  s->Update();
  Flush();
  EXPECT_EQ(CountOther(Rect{10, 10, 100, 20}, kFace), 0);
}

TEST_F(StaticTest, NoDeviceOrNoFont) {
  auto parent = MakeParent();
  GCStatic s(10, 10, 50, 20, parent.get(), Text(u"x"), 0, 0);
  // The control was never created, and the two calls report it differently: DrawCaption with a
  // status code, PrepareFont with 0.
  EXPECT_EQ(s.DrawCaption(0, 0), kStatusInvalid);  // no colour tool yet
  EXPECT_EQ(s.PrepareFont(), 0);
}

}  // namespace
