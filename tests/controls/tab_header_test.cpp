// Tab headers: the size measured from the caption for every look and side,
// the caption's size inside a given header size, the tab states, and the
// looks of the headers as pixel maps drawn on a memory surface.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "controls/tab_header.h"
#include "tests/controls/tab_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"

namespace {

using tabtest::FixedCaption;
using tabtest::Surface;
using tabtest::Text;
namespace ts = tab_style;

// The six colours must all differ, because the pixel maps tell the parts of a header apart by
// colour alone. This one is never handed to the header. It is only what the surfaces are filled
// with, so a pixel still showing it was not painted.
constexpr COLORREF kBack = RGB(0, 160, 0);        // '.'
constexpr COLORREF kOutline = RGB(0, 0, 128);     // 'O'
constexpr COLORREF kFace = RGB(200, 200, 200);    // 'F'
// Besides the lit edges of bevel headers, this is the fill of a selected flat header and the
// background its caption is given, so L stands for the whole inside in the flat selected maps.
constexpr COLORREF kLight = RGB(255, 255, 255);   // 'L'
constexpr COLORREF kShadow = RGB(120, 120, 120);  // 'S'
constexpr COLORREF kDark = RGB(0, 0, 0);          // 'D'

// The colour is the key, so two constants with the same value would leave just one letter in the
// legend, and the maps could no longer tell those parts apart. A new colour needs its own entry
// here and a letter not yet used.
const std::map<COLORREF, char> kLegend = {{kBack, '.'},  {kOutline, 'O'}, {kFace, 'F'},
                                          {kLight, 'L'}, {kShadow, 'S'},  {kDark, 'D'}};

// A header over a fixed caption, with the five colours set as the tab
// control sets them.
struct Header {
  // Must stay declared before element: members are initialised in the order of declaration, and
  // element is built from this pointer. It is the same caption the element measures and draws,
  // kept so that tests can change its size, make it fail and read its counters. Header itself does
  // not delete it.
  FixedCaption* caption;
  GTabHeaderElement element;

  // Takes the natural size of the caption, not of the header. The header's own size comes later,
  // from Measure or SetSize, so a test can choose which of the two paths it follows.
  Header(int captionWidth, int captionHeight, std::int32_t style)
      : caption(new FixedCaption(Text(u"Tab"), captionWidth, captionHeight)),
        element(caption, nullptr, Text(u"Tab")) {
    element.SetOutlineColor(kOutline);
    element.SetBackgroundColor(kFace);
    element.SetHighlightColor(kLight);
    element.SetShadowColor(kShadow);
    element.SetDarkShadowColor(kDark);
    // The style is set before anything is measured, since setting it drops the natural bounds and
    // the measured size. It also resets the row, which is why Look calls SetRow only after the
    // constructor has run.
    element.SetStyle(style);
    // Selection hands the caption its background, and which colour that is depends on both the
    // colours and the style, so it comes last. With 0 a header starts unselected and its caption
    // has the face colour.
    element.SetSelected(0);
  }
};

// Adds nothing to the toolkit fixture. It gives the tests here a suite name of their own while
// each still runs with the toolkit set up around it.
class TabHeaderTest : public tktest::ToolkitTest {};

// One row of the measuring table: a style and the caption's natural size go in, the header's size
// comes out. For the left and right sides the caption's width ends up in h and its height in w.
struct MeasureCase {
  const char* what;
  std::int32_t style;
  int captionW, captionH;
  int w, h;
};

// Checks the path from caption to header. FixedSizeMeasuresTheSizeGiven checks the opposite path,
// so a change to a margin, a slant or the least height has to be made in both tables.
TEST_F(TabHeaderTest, MeasuresFromTheCaption) {
  // A flat header is the caption plus 4 each way, plus 4 along its length for each slant: 24 + 4 +
  // 4 + 4 = 36 with both. A bevel header adds 8 each way and ignores slants: 24 + 8 = 32, 12 + 8 =
  // 20. The floor of 12 applies to whatever makes up the header's height on screen: a caption
  // height of 7 gives 12 + 4 = 16 at the bottom, and on the right side a caption width of 5 does
  // the same.
  const MeasureCase cases[] = {
      {"flat, no slant", ts::kTabsTop, 24, 12, 28, 16},
      {"slanted end adds 4", ts::kSlantEnd, 24, 12, 32, 16},
      {"slanted start adds 4", ts::kSlantStart, 24, 12, 32, 16},
      {"both slants add 8", ts::kSlantStart | ts::kSlantEnd, 24, 12, 36, 16},
      {"a low caption is raised to 12", ts::kTabsBottom, 24, 7, 28, 16},
      {"a tall caption keeps its height", ts::kTabsTop, 24, 15, 28, 19},
      {"bevel: margins 4, no slant", ts::kBevelHeaders | ts::kSlantEnd, 24, 12, 32, 20},
      {"left side: sizes exchanged", ts::kTabsLeft, 30, 13, 17, 34},
      {"left side, slanted end: on the height", ts::kTabsLeft | ts::kSlantEnd, 30, 13, 17, 38},
      {"right side: the width is raised to 12", ts::kTabsRight, 5, 14, 18, 16},
      {"right side, bevel", ts::kTabsRight | ts::kBevelHeaders, 30, 13, 21, 38},
  };
  // Each case builds its own Header, because a size once measured is kept and would otherwise be
  // given back for the next case.
  for (const MeasureCase& c : cases) {
    Header h(c.captionW, c.captionH, c.style);
    Rect r;
    // An assertion rather than an expectation: if Measure fails, the rectangle has nothing worth
    // comparing, so the test stops here and names the case.
    ASSERT_EQ(h.element.Measure(nullptr, &r), 1) << c.what;
    EXPECT_EQ(r.width, c.w) << c.what;
    EXPECT_EQ(r.height, c.h) << c.what;
    EXPECT_TRUE(h.element.IsSizeValid()) << c.what;
    // The first measure after a style is set also records the natural bounds, so here they equal
    // the measured size. NaturalBoundsStayUntilTheStyleIsSetAgain shows when the two part.
    EXPECT_EQ(h.element.NaturalBounds().width, c.w) << c.what;
    EXPECT_EQ(h.element.NaturalBounds().height, c.h) << c.what;
  }
}

// Follows two remembered values with different lifetimes. The measured size is renewed when the
// caption is measured again, while the natural bounds keep the first result until SetStyle clears
// them.
TEST_F(TabHeaderTest, NaturalBoundsStayUntilTheStyleIsSetAgain) {
  // One slant on a flat header: 24 + 4 + 4 = 32 wide and 12 + 4 = 16 high, which is the rectangle
  // expected below.
  Header h(24, 12, ts::kSlantEnd);
  Rect r;
  ASSERT_EQ(h.element.Measure(nullptr, &r), 1);
  EXPECT_EQ(r, (Rect{0, 0, 32, 16}));
  // A measured size is given back without asking the caption again.
  const int asked = h.caption->measures;
  // The result is not looked at. What counts is that the caption's counter of measures stands
  // still, which shows that the kept size was used.
  h.element.Measure(nullptr, &r);
  EXPECT_EQ(h.caption->measures, asked);
  // A new caption size changes the size but not the natural bounds.
  h.caption->SetNaturalSize(50, 12);
  // Measure goes back to the caption after this call, so the new width is seen: 50 + 4 for the
  // margins + 4 for the slant = 58. The natural width stays at the 32 of the first measure.
  h.element.SetFixedSize(0);
  ASSERT_EQ(h.element.Measure(nullptr, &r), 1);
  EXPECT_EQ(r.width, 58);
  EXPECT_EQ(h.element.NaturalBounds().width, 32);
  // A style clears them: the next measure fixes them anew.
  h.element.SetStyle(ts::kBevelHeaders);
  // An empty rectangle means that no natural bounds are recorded. The measured size is dropped
  // along with them, so the next Measure has to work out both.
  EXPECT_EQ(h.element.NaturalBounds(), Rect{});
  EXPECT_FALSE(h.element.IsSizeValid());
  ASSERT_EQ(h.element.Measure(nullptr, &r), 1);
  // The width is 58 once more, but by another sum: the bevel margins give 50 + 8, with no slant.
  // The height tells the two looks apart, as 12 + 8 = 20 replaces the 16 of the flat header.
  EXPECT_EQ(h.element.NaturalBounds().width, 58);
  EXPECT_EQ(h.element.NaturalBounds().height, 20);
}

// Runs the sums of MeasuresFromTheCaption backwards: the header's size is given, and the caption
// gets what is left after margins and slants, with the same floor of 12.
TEST_F(TabHeaderTest, FixedSizeMeasuresTheSizeGiven) {
  struct Case {
    const char* what;
    std::int32_t style;
    Rect size;
    int captionW, captionH;
  };
  // Flat with both slants: 66 - 4 - 8 = 54. Bevel: 40 - 8 = 32 and 26 - 8 = 18. On the left side
  // the header's height becomes the caption's width, 14 - 4 - 4 = 6, which is raised to 12, and
  // the header's width becomes its height, 16 - 4 = 12. On the right side 44 - 4 = 40 and 20 - 4 =
  // 16, with nothing raised.
  const Case cases[] = {
      {"flat", ts::kTabsTop, Rect{5, 6, 40, 16}, 36, 12},
      {"slanted end", ts::kSlantEnd, Rect{0, 0, 66, 16}, 58, 12},
      {"both slants", ts::kSlantStart | ts::kSlantEnd, Rect{0, 0, 66, 16}, 54, 12},
      {"caption height raised to 12", ts::kTabsTop, Rect{0, 0, 40, 10}, 36, 12},
      {"bevel", ts::kBevelHeaders, Rect{0, 0, 40, 26}, 32, 18},
      {"left: exchanged, the width raised", ts::kTabsLeft | ts::kSlantEnd, Rect{0, 0, 16, 14}, 12,
       12},
      {"right", ts::kTabsRight, Rect{0, 0, 20, 44}, 40, 16},
  };
  for (const Case& c : cases) {
    // The natural width of 10 matches none of the expected caption widths, so a case can only pass
    // if the caption's width was worked out from the size given to the header.
    Header h(10, 12, c.style);
    // The size has to be in place before SetFixedSize(-1), which divides up the size the header
    // has at that moment. The whole rectangle is kept, position included, as the first case shows
    // with its 5 and 6.
    h.element.SetSize(c.size);
    EXPECT_EQ(h.element.Bounds(), c.size) << c.what;
    // Fixing the header fixes its caption too and gives it its share of the size at once. The
    // caption's bounds are checked before any call to Measure.
    h.element.SetFixedSize(-1);
    EXPECT_EQ(h.caption->IsFixedSize(), -1) << c.what;
    EXPECT_EQ(h.caption->Bounds().width, c.captionW) << c.what;
    EXPECT_EQ(h.caption->Bounds().height, c.captionH) << c.what;
    Rect r;
    ASSERT_EQ(h.element.Measure(nullptr, &r), 1) << c.what;
    // Measured back from the caption: the size given unless a side was
    // raised to the text height.
    if (c.size.height >= 16 && (c.style & ts::kTabsLeft) == 0) {
      // For the flat case 36 + 4 gives back 40 and 12 + 4 gives back 16. The case of height 10 is
      // kept out by the condition, because its raised caption leads to 12 + 4 = 16 instead of 10.
      EXPECT_EQ(r.width, c.size.width) << c.what;
      EXPECT_EQ(r.height, c.size.height) << c.what;
    }
  }
}

// Walks one header through its states in sequence, so the order of the steps matters: each block
// starts from what the one before it left behind.
TEST_F(TabHeaderTest, States) {
  Header h(24, 12, ts::kSlantEnd);
  // Flags in this interface are 0 for no and -1 for yes, so the comparisons are with -1 and not
  // with 1. A new header is visible and shown from the start.
  EXPECT_EQ(h.element.IsVisible(), -1);
  EXPECT_EQ(h.element.IsShown(), -1);
  EXPECT_EQ(h.element.IsSelected(), 0);
  EXPECT_EQ(h.element.Row(), 0);
  EXPECT_EQ(h.element.Caption(), Text(u"Tab"));

  // Selecting a flat header gives the caption the highlight colour.
  h.element.SetSelected(-1);
  // The caption has a background of its own, so it has to follow the fill of the header. If it
  // kept the face colour, it would stand out as a grey box on the light fill of a selected tab.
  EXPECT_EQ(h.caption->GetBackgroundColor(), kLight);
  h.element.SetSelected(0);
  EXPECT_EQ(h.caption->GetBackgroundColor(), kFace);
  // Hiding unselects and unshows; showing again restores neither.
  h.element.SetSelected(-1);
  // The header is selected just before this, so the zeros that follow are the work of SetVisible
  // and not left over from the unselected start.
  h.element.SetVisible(0);
  EXPECT_EQ(h.element.IsSelected(), 0);
  EXPECT_EQ(h.element.IsShown(), 0);
  h.element.SetVisible(-1);
  // Visible and shown are separate states. SetVisible(0) clears both, but SetVisible(-1) sets only
  // the first, so code that brings a tab back has to show and select it by calls of its own.
  EXPECT_EQ(h.element.IsShown(), 0);
  EXPECT_EQ(h.element.IsSelected(), 0);
  // An invisible header draws nothing: -7.
  Surface s(40, 30, kBack);
  h.element.SetVisible(0);
  // The refusal is told from a failed drawing by its value: -7 here, against the 0 that Draw
  // returns in CaptionFailures when the caption fails. The pixel at the drawing position proves
  // that nothing was painted before the return.
  EXPECT_EQ(h.element.Draw(Point(2, 2), s.Device()), -7);
  EXPECT_EQ(s.Pixel(2, 2), kBack);

  // Multi-row headers start unassigned; a bevel caption keeps the face.
  h.element.SetStyle(ts::kMultiRow | ts::kBevelHeaders);
  // SetStyle decides the starting row: -1 with kMultiRow, meaning no row yet, and 0 without it, as
  // the later change to kSlantEnd shows. A row assigned earlier therefore has to be assigned again
  // after a change of style.
  EXPECT_EQ(h.element.Row(), -1);
  h.element.SetSelected(-1);
  EXPECT_EQ(h.caption->GetBackgroundColor(), kFace);
  h.element.SetStyle(ts::kSlantEnd);
  EXPECT_EQ(h.element.Row(), 0);
  EXPECT_EQ(h.element.IsFixedSize(), 0);

  // No page: -7.
  EXPECT_EQ(h.element.ShowPage(), -7);
  EXPECT_EQ(h.element.HidePage(), -7);
}

// Failures of the caption come back as 0 from the header, both in measuring and in drawing, and
// neither is lasting: once the flag is cleared, measuring works again.
TEST_F(TabHeaderTest, CaptionFailures) {
  Header h(24, 12, ts::kTabsTop);
  h.caption->failMeasure = true;
  Rect r;
  EXPECT_EQ(h.element.Measure(nullptr, &r), 0);
  // A failed measure must not count as a size. If it did, the next call would give back the
  // useless value rather than ask the caption again.
  EXPECT_FALSE(h.element.IsSizeValid());
  h.caption->failMeasure = false;
  // This success is needed for the drawing below: it gives the header its 28 by 16 size, from
  // which the position of the right edge is taken.
  ASSERT_EQ(h.element.Measure(nullptr, &r), 1);
  // A caption that fails to draw stops the drawing before the outline.
  h.caption->failDraw = true;
  Surface s(40, 30, kBack);
  // The order inside Draw is fill, caption, outline. The three pixels show where it stopped: (5,
  // 5) lies inside and is filled, while (4, 4) and (32, 4) are the upper corners of the outline,
  // at x and x + 28, and are still untouched.
  EXPECT_EQ(h.element.Draw(Point(4, 4), s.Device()), 0);
  EXPECT_EQ(s.Pixel(5, 5), kFace);  // the fills before the caption
  EXPECT_EQ(s.Pixel(4, 4), kBack);  // no outline
  EXPECT_EQ(s.Pixel(4 + 28, 4), kBack);
}

// Draws the header, measured from a caption of the size given, at (4, 3) of
// a surface and maps the surface.
std::string Look(std::int32_t style, bool selected, int row = 0, int captionW = 8,
                 int captionH = 12) {
  // A new header for each look, so no selection, row or size is carried over from the look drawn
  // before.
  Header h(captionW, captionH, style);
  Rect r;
  // Measuring comes before drawing, because the surface is sized from the result and the header is
  // drawn at its measured size.
  EXPECT_EQ(h.element.Measure(nullptr, &r), 1);
  h.element.SetSelected(selected ? -1 : 0);
  // The row matters to unselected bevel headers: in row 0 they also draw their piece of the frame
  // line, in row 1 they leave it alone. For the left and right sides the same number is the
  // column.
  h.element.SetRow(row);
  Surface s(r.width + 10, r.height + 8, kBack);
  EXPECT_EQ(h.element.Draw(Point(4, 3), s.Device()), 1);
  // Vertical headers never draw their caption.
  const bool vertical = (style & ts::kSideMask) >= ts::kTabsLeft;
  // The count also catches a caption drawn twice, which the map could not show, as the second
  // drawing would cover the first.
  EXPECT_EQ(h.caption->draws, vertical ? 0 : 1);
  // Maps the whole surface and not just the header's rectangle, so a stray pixel in the margin
  // fails the comparison too. The text starts with a line break and has none at its end, and the
  // expected maps are written the same way, so that a failed comparison prints the picture with
  // its lines under each other.
  return s.Map(Rect{0, 0, r.width + 10, r.height + 8}, kLegend);
}

// One drawing and its expected picture. The size is not stored, since every look uses the default
// 8 by 12 caption of Look and the header's size follows from the style.
struct LookCase {
  const char* what;
  std::int32_t style;
  bool selected;
  int row;
  const char* map;
};

// Every look drawn at (4, 3) from an 8 x 12 caption: flat headers 12 (16 with
// one slant, 20 with two) by 16, bevel headers 16 by 20, vertical headers
// 16 by 16 (a slant adds 4 to the height), bevel vertical ones 20 by 20.
const LookCase kLooks[] = {
    {"flat, unselected: a closed outline one pixel wider and higher than the size", ts::kTabsTop,
     false, 0,
     "\n"
     "......................\n"
     "......................\n"
     "......................\n"
     "....OOOOOOOOOOOOO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFO.....\n"
     "....OOOOOOOOOOOOO.....\n"
     "......................\n"
     "......................\n"
     "......................\n"
     "......................"},
    {"flat, selected: the bottom edge open from x + 1 to x + w - 1", ts::kTabsTop, true, 0,
     "\n"
     "......................\n"
     "......................\n"
     "......................\n"
     "....OOOOOOOOOOOOO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "......................\n"
     "......................\n"
     "......................\n"
     "......................"},
    {"slanted start, selected: open from x + 2 to x + w", ts::kSlantStart, true, 0,
     "\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     "........OOOOOOOOOOOOO.....\n"
     "........OLLLLLLLLLLLO.....\n"
     "........OLLLLLLLLLLLO.....\n"
     ".......OLLLLLLLLLLLLO.....\n"
     ".......OLLLLLLLLLLLLO.....\n"
     ".......OLLLLLLLLLLLLO.....\n"
     ".......OLLLLLLLLLLLLO.....\n"
     "......OLLLLLLLLLLLLLO.....\n"
     "......OLLLLLLLLLLLLLO.....\n"
     "......OLLLLLLLLLLLLLO.....\n"
     "......OLLLLLLLLLLLLLO.....\n"
     ".....OLLLLLLLLLLLLLLO.....\n"
     ".....OLLLLLLLLLLLLLLO.....\n"
     ".....OLLLLLLLLLLLLLLO.....\n"
     ".....OLLLLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLLLLLO.....\n"
     "....OOLLLLLLLLLLLLLLL.....\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     ".........................."},
    {"slanted end, unselected", ts::kSlantEnd, false, 0,
     "\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     "....OOOOOOOOOOOOO.........\n"
     "....OFFFFFFFFFFFO.........\n"
     "....OFFFFFFFFFFFO.........\n"
     "....OFFFFFFFFFFFFO........\n"
     "....OFFFFFFFFFFFFO........\n"
     "....OFFFFFFFFFFFFO........\n"
     "....OFFFFFFFFFFFFO........\n"
     "....OFFFFFFFFFFFFFO.......\n"
     "....OFFFFFFFFFFFFFO.......\n"
     "....OFFFFFFFFFFFFFO.......\n"
     "....OFFFFFFFFFFFFFO.......\n"
     "....OFFFFFFFFFFFFFFO......\n"
     "....OFFFFFFFFFFFFFFO......\n"
     "....OFFFFFFFFFFFFFFO......\n"
     "....OFFFFFFFFFFFFFFO......\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OOOOOOOOOOOOOOOOO.....\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     ".........................."},
    {"both slants: the bottom line reaches x + w + 1", ts::kSlantStart | ts::kSlantEnd, false, 0,
     "\n"
     "..............................\n"
     "..............................\n"
     "..............................\n"
     "........OOOOOOOOOOOOO.........\n"
     "........OFFFFFFFFFFFO.........\n"
     "........OFFFFFFFFFFFFO........\n"
     ".......OFFFFFFFFFFFFFO........\n"
     ".......OFFFFFFFFFFFFFO........\n"
     ".......OFFFFFFFFFFFFFO........\n"
     ".......OFFFFFFFFFFFFFFO.......\n"
     "......OFFFFFFFFFFFFFFFO.......\n"
     "......OFFFFFFFFFFFFFFFO.......\n"
     "......OFFFFFFFFFFFFFFFO.......\n"
     "......OFFFFFFFFFFFFFFFFO......\n"
     ".....OFFFFFFFFFFFFFFFFFO......\n"
     ".....OFFFFFFFFFFFFFFFFFO......\n"
     ".....OFFFFFFFFFFFFFFFFFO......\n"
     ".....OFFFFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFFFFFO.....\n"
     "....OOOOOOOOOOOOOOOOOOOOOO....\n"
     "..............................\n"
     "..............................\n"
     "..............................\n"
     ".............................."},
    {"bevel, unselected, row 0: two pixels lower, on the frame line", ts::kBevelHeaders, false, 0,
     "\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     "....FFFFFFFFFFFFFFFFFF....\n"
     "....FFFFFFFFFFFFFFFFFF....\n"
     "....FFLLLLLLLLLLLLLFFF....\n"
     "....FLFFFFFFFFFFFFFDFF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....FFFFFFFFFFFFFFFFFF....\n"
     "...LLLLLLLLLLLLLLLLLLLL...\n"
     "..........................\n"
     "..........................\n"
     ".........................."},
    {"bevel, unselected, row 1: nothing on the frame line", ts::kBevelHeaders, false, 1,
     "\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     "....FFFFFFFFFFFFFFFFFF....\n"
     "....FFFFFFFFFFFFFFFFFF....\n"
     "....FFLLLLLLLLLLLLLFFF....\n"
     "....FLFFFFFFFFFFFFFDFF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....FFFFFFFFFFFFFFFFFF....\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     ".........................."},
    {"bevel, selected: 3 pixels left and 2 right of its width", ts::kBevelHeaders, true, 0,
     "\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     ".FFLLLLLLLLLLLLLLLLLLFF...\n"
     ".FLFFFFFFFFFFFFFFFFFFDF...\n"
     "FLFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     "..........................\n"
     "..........................\n"
     ".........................."},
    {"bottom, flat, selected: the top edge open", ts::kTabsBottom, true, 0,
     "\n"
     "......................\n"
     "......................\n"
     "......................\n"
     "....OOLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLO.....\n"
     "....OOOOOOOOOOOOO.....\n"
     "......................\n"
     "......................\n"
     "......................\n"
     "......................"},
    {"bottom, slanted end, selected", ts::kTabsBottom | ts::kSlantEnd, true, 0,
     "\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     "....OOLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLLLLO......\n"
     "....OLLLLLLLLLLLLLLO......\n"
     "....OLLLLLLLLLLLLLLO......\n"
     "....OLLLLLLLLLLLLLLO......\n"
     "....OLLLLLLLLLLLLLO.......\n"
     "....OLLLLLLLLLLLLLO.......\n"
     "....OLLLLLLLLLLLLLO.......\n"
     "....OLLLLLLLLLLLLLO.......\n"
     "....OLLLLLLLLLLLLO........\n"
     "....OLLLLLLLLLLLLO........\n"
     "....OLLLLLLLLLLLLO........\n"
     "....OLLLLLLLLLLLLO........\n"
     "....OLLLLLLLLLLLO.........\n"
     "....OOOOOOOOOOOOO.........\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     ".........................."},
    {"bottom, bevel, unselected: the frame lines above it", ts::kTabsBottom | ts::kBevelHeaders,
     false, 0,
     "\n"
     "..........................\n"
     ".SSSSSSSSSSSSSSSSSSSSS....\n"
     ".DDDDDDDDDDDDDDDDDDDDD....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LFFFFFFFFFFFFFFSDF....\n"
     "....LSSSSSSSSSSSSSSDDF....\n"
     "....FFDDDDDDDDDDDDDSFF....\n"
     "....FFFFFFFFFFFFFFFFFF....\n"
     "....FFFFFFFFFFFFFFFFFF....\n"
     "....................FF....\n"
     "..........................\n"
     "..........................\n"
     ".........................."},
    {"bottom, bevel, selected", ts::kTabsBottom | ts::kBevelHeaders, true, 0,
     "\n"
     "..........................\n"
     "..FFFFFFFFFFFFFFFFFFFF....\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LFFFFFFFFFFFFFFFFFFFSD...\n"
     ".LSSSSSSSSSSSSSSSSSSSDD...\n"
     ".FFDDDDDDDDDDDDDDDDDDSF...\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     ".........................."},
    {"left, flat, selected: the right edge open up to y + 2, no caption", ts::kTabsLeft, true, 0,
     "\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     "....OOOOOOOOOOOOOOOOO.....\n"
     "....OLLLLLLLLLLLLLLLO.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OLLLLLLLLLLLLLLLL.....\n"
     "....OOOOOOOOOOOOOOOOL.....\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     ".........................."},
    {"left, slanted end (the bottom edge)", ts::kTabsLeft | ts::kSlantEnd, false, 0,
     "\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     "....OOOOOOOOOOOOOOOOO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OFFFFFFFFFFFFFFFO.....\n"
     "....OOFFFFFFFFFFFFFFO.....\n"
     "......OOOOFFFFFFFFFFO.....\n"
     "..........OOOOFFFFFFO.....\n"
     "..............OOOOFFO.....\n"
     "..................OOO.....\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     ".........................."},
    {"right, bevel, selected", ts::kTabsRight | ts::kBevelHeaders, true, 0,
     "\n"
     "....FLLLLLLLLLLLLLLLLLLLF.....\n"
     "....FFFFFFFFFFFFFFFFFFFLF.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFFL.....\n"
     "....FDDDDDDDDDDDDDDDDDDDDD....\n"
     ".....OOOOOOOOOOOOOOOOOOO......\n"
     "..............................\n"
     ".............................."},
    {"left, bevel, unselected, column 0: the light line on the frame",
     ts::kTabsLeft | ts::kBevelHeaders, false, 0,
     "\n"
     "..............................\n"
     "..............................\n"
     "........................L.....\n"
     "....FFFFLLLLLLLLLLLLLLLFL.....\n"
     "....FFFLFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFLFFFFFFFFFFFFFFFFFL.....\n"
     "....FFDDDDDDDDDDDDDDDDDFL.....\n"
     "....FFFFOOOOOOOOOOOOOOOFL.....\n"
     "....FFFFFFFFFFFFFFFFFFFF......\n"
     "..............................\n"
     "..............................\n"
     ".............................."},
    {"left, bevel, column 1: nothing on the frame line", ts::kTabsLeft | ts::kBevelHeaders, false,
     1,
     "\n"
     "..............................\n"
     "..............................\n"
     "..............................\n"
     "....FFFFLLLLLLLLLLLLLLLFF.....\n"
     "....FFFLFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFLFFFFFFFFFFFFFFFFFF.....\n"
     "....FFDDDDDDDDDDDDDDDDDFF.....\n"
     "....FFFFOOOOOOOOOOOOOOOF......\n"
     "....FFFFFFFFFFFFFFFFFFFF......\n"
     "..............................\n"
     "..............................\n"
     ".............................."},
    {"right, slanted start (the top edge), selected: the left edge open",
     ts::kTabsRight | ts::kSlantStart, true, 0,
     "\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     "....OO....................\n"
     "....OLOOOO................\n"
     "....LLLLLLOOOO............\n"
     "....LLLLLLLLLLOOOO........\n"
     "....LLLLLLLLLLLLLLOOO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LLLLLLLLLLLLLLLLO.....\n"
     "....LOOOOOOOOOOOOOOOO.....\n"
     "..........................\n"
     "..........................\n"
     "..........................\n"
     ".........................."},
    {"right, bevel, unselected, column 0", ts::kTabsRight | ts::kBevelHeaders, false, 0,
     "\n"
     "..............................\n"
     "..............................\n"
     "....L.........................\n"
     "....LFFLLLLLLLLLLLLLLLFFF.....\n"
     "....LFFFFFFFFFFFFFFFFLFFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFFFFFFFFFFFFFFFFLFF.....\n"
     "....LFFDDDDDDDDDDDDDDDDDF.....\n"
     "....L.FOOOOOOOOOOOOOOOFFFF....\n"
     "......FFFFFFFFFFFFFFFFFFFF....\n"
     "..............................\n"
     "..............................\n"
     ".............................."},
};

// Goes through the table with an expectation, not an assertion, so one run reports every look that
// differs. The map is compared as text, since the left side is a std::string.
TEST_F(TabHeaderTest, Looks) {
  for (const LookCase& c : kLooks) EXPECT_EQ(Look(c.style, c.selected, c.row), c.map) << c.what;
}

}  // namespace
