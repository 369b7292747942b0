// The tab control: the worked layouts (header sizes in, positions, strip and
// page rectangles out) fed through captions of fixed sizes, the stride and
// width floors, rows in multi-row mode and their swap, refused styles and
// bad indexes, a control too small for its headers, hiding and removing tabs
// (no pointer to a removed header may stay), taps, arrow keys, the scroll
// arrows, and the strip as a pixel map.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "controls/speed_button.h"
#include "controls/tab.h"
#include "controls/window_class_names.h"
#include "tests/controls/bars_support.h"
#include "tests/controls/tab_support.h"

namespace {

using barstest::BarsTest;
using barstest::kDarkShadow;
using barstest::kFace;
using barstest::kHighlight;
using barstest::kParentX;
using barstest::kParentY;
using barstest::kShadow;
using barstest::kWindowText;
using tabtest::FixedCaption;
using tabtest::Text;

// A tab control whose captions measure so that each header gets the size
// listed in widths (along the strip; 16 or 20 across), in the order the tabs
// are added.
class SizedTab : public GCTab {
 public:
  using GCTab::GCTab;

  std::deque<int> widths;
  std::vector<FixedCaption*> captions;

 protected:
  GTextElement* NewCaptionElement(const String& caption, FontHandle*) override {
    int w = 40;
    if (!widths.empty()) {
      w = widths.front();
      widths.pop_front();
    }
    const std::int32_t style = Style();
    int cw = w - 4;
    if ((style & kBevelHeaders) != 0) {
      cw = w - 8;
    } else {
      if ((style & kSlantStart) != 0) cw -= 4;
      if ((style & kSlantEnd) != 0) cw -= 4;
    }
    auto* c = new FixedCaption(caption, cw, 12);
    captions.push_back(c);
    return c;
  }
};

class TabTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    if (HasFatalFailure()) return;
    parent_ = MakeParent();
  }
  void TearDown() override {
    tabs_.clear();
    parent_.reset();
    BarsTest::TearDown();
  }

  // A control at (x, y) of the parent with one tab per width, "T0", "T1"...
  SizedTab* MakeTab(std::int32_t style, std::vector<int> widths, int w = 160, int h = 160,
                    int x = 0, int y = 0, bool applyStyle = true) {
    auto tab = std::make_unique<SizedTab>(x, y, w, h, parent_.get(), style);
    tab->widths.assign(widths.begin(), widths.end());
    EXPECT_EQ(App().CreateWindow(tab.get()), 1);
    // A left or right strip comes only from a control whose style is never
    // applied: it is laid out from the size the window gets.
    if (applyStyle) {
      EXPECT_EQ(tab->CreateChildren(), 1);
    }
    for (std::size_t i = 0; i < widths.size(); ++i) tab->AddTab(Caption(static_cast<int>(i)));
    tabs_.push_back(std::move(tab));
    Flush();
    return tabs_.back().get();
  }
  static String Caption(int i) {
    std::u16string s = u"T" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    return String(s.c_str(), -1, 0);
  }
  static std::vector<Rect> Headers(GCTab* tab) {
    std::vector<Rect> out;
    for (int i = 0; i < tab->Count(); ++i) out.push_back(tab->HeaderAt(i)->Bounds());
    return out;
  }
  static std::vector<int> RowsOf(GCTab* tab) {
    std::vector<int> out;
    for (int i = 0; i < tab->Count(); ++i) out.push_back(tab->HeaderAt(i)->Row());
    return out;
  }
  // Which pages show.
  static std::vector<bool> PagesShown(GCTab* tab) {
    std::vector<bool> out;
    for (int i = 0; i < tab->Count(); ++i)
      out.push_back(IsWindowVisible(tab->PageOf(i)->Handle()) != FALSE);
    return out;
  }
  void Key(int key) {
    Host().Key(key);
    Flush();
  }
  void Tap(int x, int y) {
    Down(x, y);
    Up(x, y);
  }

  std::unique_ptr<tktest::ProbeWindow> parent_;
  std::vector<std::unique_ptr<SizedTab>> tabs_;
};

struct LayoutCase {
  const char* what;
  std::int32_t style;
  std::vector<int> widths;
  Rect strip;
  Rect page;
  int rows;
  int stride;  // -1: not asked
  std::vector<Rect> headers;
};

TEST_F(TabTest, WorkedLayouts) {
  const LayoutCase cases[] = {
      {"flat, slanted end, two tabs: both 66 wide, stride 66 - 10",
       GCTab::kSlantEnd,
       {32, 66},
       Rect{0, 0, 160, 16},
       Rect{1, 18, 157, 140},
       1,
       56,
       {Rect{0, 0, 66, 16}, Rect{56, 0, 66, 16}}},
      {"flat, slanted end, four tabs: stride (160 - 66 - 12) / 3",
       GCTab::kSlantEnd,
       {32, 66, 48, 38},
       Rect{0, 0, 160, 16},
       Rect{1, 18, 157, 140},
       1,
       27,
       {Rect{0, 0, 66, 16}, Rect{27, 0, 66, 16}, Rect{54, 0, 66, 16}, Rect{81, 0, 66, 16}}},
      {"bevel, three tabs of natural width, gap 2 after the lead of 3",
       GCTab::kBevelHeaders,
       {32, 66, 48},
       Rect{0, 0, 160, 20},
       Rect{1, 22, 157, 136},
       1,
       -1,
       {Rect{3, 0, 32, 20}, Rect{37, 0, 66, 20}, Rect{105, 0, 48, 20}}},
      {"multi-row, five tabs: three rows, justified",
       GCTab::kMultiRow,
       {28, 62, 44, 34, 54},
       Rect{0, 0, 160, 48},
       Rect{1, 50, 157, 108},
       3,
       -1,
       {Rect{0, 32, 35, 16}, Rect{71, 32, 85, 16}, Rect{0, 16, 70, 16}, Rect{90, 16, 66, 16},
        Rect{0, 0, 156, 16}}},
      {"bottom, flat, two tabs: the strip along the bottom edge",
       GCTab::kTabsBottom | GCTab::kSlantEnd,
       {32, 66},
       Rect{0, 143, 160, 16},
       Rect{1, 1, 157, 140},
       1,
       56,
       {Rect{0, 143, 66, 16}, Rect{56, 143, 66, 16}}},
      // Left and right strips: the same searches run on heights, and column 0
      // lies next to the pages.
      {"left, slanted end, two tabs: 66 high at y 0 and 56",
       GCTab::kTabsLeft | GCTab::kSlantEnd,
       {32, 66},
       Rect{0, 0, 16, 160},
       Rect{19, 1, 139, 158},
       1,
       56,
       {Rect{0, 0, 16, 66}, Rect{0, 56, 16, 66}}},
      {"right, slanted end, four tabs: stride 27",
       GCTab::kTabsRight | GCTab::kSlantEnd,
       {32, 66, 48, 38},
       Rect{142, 0, 16, 160},
       Rect{1, 1, 140, 158},
       1,
       27,
       {Rect{142, 0, 16, 66}, Rect{142, 27, 16, 66}, Rect{142, 54, 16, 66}, Rect{142, 81, 16, 66}}},
      {"left, bevel, three tabs of natural height",
       GCTab::kTabsLeft | GCTab::kBevelHeaders,
       {32, 66, 48},
       Rect{0, 0, 20, 160},
       Rect{23, 1, 135, 158},
       1,
       -1,
       {Rect{0, 3, 20, 32}, Rect{0, 37, 20, 66}, Rect{0, 105, 20, 48}}},
      {"right, bevel, three tabs",
       GCTab::kTabsRight | GCTab::kBevelHeaders,
       {32, 66, 48},
       Rect{138, 0, 20, 160},
       Rect{1, 1, 136, 158},
       1,
       -1,
       {Rect{138, 3, 20, 32}, Rect{138, 37, 20, 66}, Rect{138, 105, 20, 48}}},
      {"left, multi-row, five tabs: three columns, column 0 at the pages",
       GCTab::kTabsLeft | GCTab::kMultiRow,
       {28, 62, 44, 34, 54},
       Rect{0, 0, 48, 160},
       Rect{51, 1, 107, 158},
       3,
       -1,
       {Rect{32, 0, 16, 35}, Rect{32, 71, 16, 85}, Rect{16, 0, 16, 70}, Rect{16, 90, 16, 66},
        Rect{0, 0, 16, 156}}},
  };
  for (const LayoutCase& c : cases) {
    const bool vertical = (c.style & tab_style::kSideMask) >= GCTab::kTabsLeft;
    SizedTab* tab = MakeTab(c.style, c.widths, 160, 160, 0, 0, !vertical);
    EXPECT_EQ(tab->StripRect(), c.strip) << c.what;
    EXPECT_EQ(tab->PageRect(), c.page) << c.what;
    EXPECT_EQ(tab->Rows(), c.rows) << c.what;
    if (c.stride >= 0) {
      EXPECT_EQ(tab->Stride(), c.stride) << c.what;
    }
    EXPECT_EQ(Headers(tab), c.headers) << c.what;
    EXPECT_TRUE(tab->IsLayoutValid()) << c.what;
    EXPECT_EQ(tab->Selected(), 0) << c.what;
    // Every page lies on the page rectangle; only the selected one shows.
    for (int i = 0; i < tab->Count(); ++i) {
      Rect r;
      tab->PageOf(i)->GetBounds(&r);
      EXPECT_EQ(r.x - kParentX, c.page.x) << c.what;
      EXPECT_EQ(r.y - kParentY, c.page.y) << c.what;
      EXPECT_EQ(r.width, c.page.width) << c.what;
      EXPECT_EQ(r.height, c.page.height) << c.what;
    }
    std::vector<bool> shown(c.widths.size(), false);
    shown[0] = true;
    EXPECT_EQ(PagesShown(tab), shown) << c.what;
    tabs_.clear();
  }
}

// The viewer's sequence on a control whose parent is hidden: every step
// answers 1, and the control paints once shown.
TEST_F(TabTest, SidePaneSequenceBeforeAnyPaint) {
  GCPanel hidden(0, 0, 200, 200, parent_.get(), -1, GControl::kLookBevelled);
  ASSERT_EQ(App().CreateWindow(&hidden), 1);
  hidden.Show(0);
  auto* pane = new GCTab(0, 0, 160, 160, &hidden, GCTab::kSlantEnd);
  ASSERT_EQ(App().CreateWindow(pane), 1);
  String name;
  EXPECT_EQ(pane->GetClassName(name), String(u"_classGCTab", -1, 0));
  EXPECT_EQ(pane->CreateChildren(), 1);
  EXPECT_EQ(pane->AddTab(Text(u"TOC")), 1);
  EXPECT_EQ(pane->AddTab(Text(u"Bookmarks")), 1);
  EXPECT_NE(pane->PageOf(0), nullptr);
  EXPECT_NE(pane->PageOf(1), nullptr);
  EXPECT_EQ(pane->Select(0), 1);
  EXPECT_EQ(pane->FindTab(Text(u"Bookmarks")), 1);
  EXPECT_TRUE(pane->IsLayoutValid());
  EXPECT_EQ(pane->HeaderAt(1)->Bounds().x, pane->Stride());
  // Shown later, it paints.
  hidden.Show(-1);
  Flush();
  EXPECT_EQ(At(1, 17), kHighlight);
}

TEST_F(TabTest, FreeAreaAfterTheLastHeader) {
  SizedTab* tab = MakeTab(GCTab::kSlantEnd, {32, 66, 48, 38});
  // The last header ends at 81 + 66 + 1; the slant takes 4 back.
  EXPECT_EQ(tab->PaintedFreeRect(), (Rect{144, 0, 16, 17}));
  EXPECT_EQ(CountOther(Rect{148, 0, 12, 17}, kFace), 0);
}

TEST_F(TabTest, StrideAndWidthFloors) {
  struct Case {
    const char* what;
    int tabs;
    int width;  // of every header
    int stride, common;
  };
  const Case cases[] = {
      {"twelve tabs: the width shrinks until the stride reaches 10", 12, 66, 10, 38},
      {"twenty tabs: width 20 and stride 10 at the floor", 20, 66, 10, 20},
      {"narrow headers: the stride stays 10", 3, 14, 10, 14},
  };
  for (const Case& c : cases) {
    SizedTab* tab = MakeTab(GCTab::kSlantEnd, std::vector<int>(c.tabs, c.width));
    EXPECT_EQ(tab->Stride(), c.stride) << c.what;
    // Headers that fit keep the common width; those squeezed against the
    // strip's end are not shown once painted.
    for (int i = 0; i < tab->Count(); ++i) {
      const Rect& b = tab->HeaderAt(i)->Bounds();
      EXPECT_EQ(b.x, i * c.stride) << c.what;
      const bool fits = b.x + c.common + 2 <= 160;
      if (fits) {
        EXPECT_EQ(b.width, c.common) << c.what << " tab " << i;
      }
      EXPECT_EQ(tab->HeaderAt(i)->IsShown() != 0, b.x + c.common + 1 <= 158)
          << c.what << " tab " << i;
    }
    tabs_.clear();
  }
}

TEST_F(TabTest, RowsGrowAndSwap) {
  SizedTab* tab = MakeTab(GCTab::kMultiRow, {});
  const int widths[] = {28, 62, 44, 34, 54};
  const int rows[] = {1, 1, 2, 2, 3};
  for (int i = 0; i < 5; ++i) {
    tab->widths.push_back(widths[i]);
    EXPECT_EQ(tab->AddTab(Caption(i)), 1) << i;
    EXPECT_EQ(tab->Rows(), rows[i]) << i;
  }
  EXPECT_EQ(RowsOf(tab), (std::vector<int>{0, 0, 1, 1, 2}));
  const std::vector<Rect> before = Headers(tab);
  // Selecting the tab of the outer row swaps that row with row 0.
  EXPECT_EQ(tab->Select(4), 1);
  EXPECT_EQ(RowsOf(tab), (std::vector<int>{2, 2, 1, 1, 0}));
  EXPECT_EQ(Headers(tab),
            (std::vector<Rect>{Rect{0, 0, 35, 16}, Rect{71, 0, 85, 16}, Rect{0, 16, 70, 16},
                               Rect{90, 16, 66, 16}, Rect{0, 32, 156, 16}}));
  EXPECT_EQ(PagesShown(tab), (std::vector<bool>{false, false, false, false, true}));
  // Back to the first tab, now in the outer row: the rows and places as they
  // were.
  Tap(10, 8);
  EXPECT_EQ(tab->Selected(), 0);
  EXPECT_EQ(RowsOf(tab), (std::vector<int>{0, 0, 1, 1, 2}));
  EXPECT_EQ(Headers(tab), before);
  // Up from tab 0 hits tab 2 in the row above: rows 1 and 0 swap.
  tab->SetFocus();
  Flush();
  Key(VK_UP);
  EXPECT_EQ(tab->Selected(), 2);
  EXPECT_EQ(RowsOf(tab), (std::vector<int>{1, 1, 0, 0, 2}));
  EXPECT_EQ(tab->HeaderAt(2)->Bounds(), (Rect{0, 32, 70, 16}));
  EXPECT_EQ(tab->HeaderAt(0)->Bounds(), (Rect{0, 16, 35, 16}));
  EXPECT_EQ(PagesShown(tab), (std::vector<bool>{false, false, true, false, false}));
  // Down on a top strip does nothing.
  Key(VK_DOWN);
  EXPECT_EQ(tab->Selected(), 2);
}

TEST_F(TabTest, ResizingRelaysTheRows) {
  SizedTab* tab = MakeTab(GCTab::kMultiRow, {28, 62, 44, 34, 54});
  const std::vector<Rect> headers = Headers(tab);
  // Lower only: the strip stays, and so do the rows and places.
  EXPECT_EQ(tab->Move(0, 0, 160, 120), 1);
  Flush();
  EXPECT_EQ(tab->Rows(), 3);
  EXPECT_EQ(RowsOf(tab), (std::vector<int>{0, 0, 1, 1, 2}));
  EXPECT_EQ(Headers(tab), headers);
  EXPECT_EQ(tab->PageRect(), (Rect{1, 50, 157, 68}));
  // Wider: three headers of 62 fit a row, so two rows do.
  EXPECT_EQ(tab->Move(0, 0, 230, 120), 1);
  Flush();
  EXPECT_EQ(tab->Rows(), 2);
  EXPECT_EQ(tab->StripRect(), (Rect{0, 0, 230, 32}));
  EXPECT_EQ(RowsOf(tab), (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_EQ(tab->Selected(), 0);
}

TEST_F(TabTest, BevelFocusFrame) {
  SizedTab* tab = MakeTab(GCTab::kBevelHeaders, {32, 66, 48});
  const Rect frame{4, 3, 28, 14};  // header x + 1, y + 3, w - 4, text height + 2
  const int before = CountOther(frame, kFace);
  tab->SetFocus();
  Flush();
  EXPECT_TRUE(tab->HasFocus());
  // Drawn by inversion: the frame's dots are no longer the face.
  const int focused = CountOther(frame, kFace);
  EXPECT_GT(focused, before + 20);
  // A repaint draws it again; losing the focus takes it away.
  tab->Invalidate(TRUE);
  Flush();
  EXPECT_EQ(CountOther(frame, kFace), focused);
  parent_->SetFocus();
  Flush();
  EXPECT_FALSE(tab->HasFocus());
  EXPECT_EQ(CountOther(frame, kFace), before);
}

TEST_F(TabTest, TenRowsAtMost) {
  SizedTab* tab = MakeTab(GCTab::kMultiRow | GCTab::kBevelHeaders, {}, 160, 220);
  for (int i = 0; i < 10; ++i) {
    tab->widths.push_back(100);
    EXPECT_EQ(tab->AddTab(Caption(i)), 1) << i;
  }
  EXPECT_EQ(tab->Rows(), 10);
  EXPECT_EQ(tab->StripRect(), (Rect{0, 0, 160, 200}));
  Flush();
  const auto legend = Legend();
  const std::string strip = Map(0, 0, 160, 22, legend);
  // An eleventh row is refused: the tab is not added and the strip stays as
  // it was (no header at a made-up place, none squeezed out of justification).
  tab->widths.push_back(100);
  const int children = tab->ChildCount();
  EXPECT_EQ(tab->AddTab(Caption(0)), -7);
  EXPECT_EQ(tab->Rows(), 10);
  EXPECT_EQ(tab->Count(), 10);
  EXPECT_EQ(tab->ChildCount(), children);
  EXPECT_TRUE(tab->IsLayoutValid());
  tab->Invalidate(TRUE);
  Flush();
  EXPECT_EQ(Map(0, 0, 160, 22, legend), strip);
  EXPECT_EQ(tab->HitTest(1, 10), -1);
  // Wider, two headers a row: the tab goes in.
  EXPECT_EQ(tab->Move(0, 0, 240, 220), 1);
  Flush();
  EXPECT_EQ(tab->Rows(), 5);
  tab->widths.push_back(100);
  EXPECT_EQ(tab->AddTab(Caption(0)), 1);
  EXPECT_EQ(tab->Rows(), 6);
  EXPECT_EQ(tab->HeaderAt(10)->Row(), 5);
  EXPECT_NE(tab->HeaderAt(10)->IsShown(), 0);
}

TEST_F(TabTest, StyleRefusals) {
  SizedTab* tab = MakeTab(GCTab::kSlantEnd, {32, 66});
  const Rect strip = tab->StripRect();
  const std::int32_t refused[] = {GCTab::kScrollHeaders | GCTab::kMultiRow, GCTab::kTabsLeft,
                                  GCTab::kTabsRight | GCTab::kSlantEnd,
                                  GCTab::kScrollHeaders | GCTab::kMultiRow | GCTab::kBevelHeaders};
  for (std::int32_t style : refused) {
    EXPECT_EQ(tab->SetStyle(style), -7) << style;
    // Asked twice, still refused: the control kept its style.
    EXPECT_EQ(tab->SetStyle(style), -7) << style;
    EXPECT_EQ(tab->Style(), GCTab::kSlantEnd) << style;
    EXPECT_EQ(tab->Side(), GCTab::kTabsTop) << style;
    EXPECT_EQ(tab->StripRect(), strip) << style;
    EXPECT_EQ(tab->HeaderAt(0)->Style(), GCTab::kSlantEnd) << style;
  }
  // The same style again: 1 and nothing changes.
  EXPECT_EQ(tab->SetStyle(GCTab::kSlantEnd), 1);
  // A new style lays out again and selects the first visible tab.
  tab->Select(1);
  EXPECT_EQ(tab->SetStyle(GCTab::kBevelHeaders), 1);
  EXPECT_EQ(tab->Selected(), 0);
  EXPECT_EQ(tab->StripRect(), (Rect{0, 0, 160, 20}));
  EXPECT_EQ(Headers(tab), (std::vector<Rect>{Rect{3, 0, 32, 20}, Rect{37, 0, 66, 20}}));
}

TEST_F(TabTest, BadIndexes) {
  SizedTab* tab = MakeTab(GCTab::kSlantEnd, {32, 66});
  for (int bad : {-2, -1, 2, 99}) {
    EXPECT_EQ(tab->Select(bad), -7) << bad;
    EXPECT_EQ(tab->RemoveTab(bad), -7) << bad;
    EXPECT_EQ(tab->SetTabVisible(bad, 0), -7) << bad;
    EXPECT_EQ(tab->PageOf(bad), nullptr) << bad;
    EXPECT_EQ(tab->IsTabVisible(bad), 0) << bad;
    EXPECT_EQ(tab->HeaderAt(bad), nullptr) << bad;
  }
  EXPECT_EQ(tab->Count(), 2);
  EXPECT_EQ(tab->Selected(), 0);
  EXPECT_EQ(tab->FindTab(Text(u"T1")), 1);
  EXPECT_EQ(tab->FindTab(Text(u"T")), -1);
  EXPECT_EQ(tab->FindTab(Text(u"t1")), -1);
}

TEST_F(TabTest, NoTabs) {
  SizedTab* tab = MakeTab(GCTab::kSlantEnd, {});
  EXPECT_EQ(tab->Count(), 0);
  EXPECT_EQ(tab->Selected(), GCTab::kNoSelection);
  EXPECT_EQ(tab->Select(0), -7);
  EXPECT_EQ(tab->PageOf(0), nullptr);
  EXPECT_EQ(tab->EnsureLayout(), 1);
  // The page frame and a strip of face colour: no header drawn.
  tab->Invalidate(TRUE);
  Flush();
  EXPECT_EQ(CountOther(Rect{0, 0, 160, 17}, kFace), 0);
  EXPECT_EQ(At(0, 17), kHighlight);
  EXPECT_EQ(At(159, 159), kDarkShadow);
}

TEST_F(TabTest, TabsAddedLaterShowAfterThePaint) {
  SizedTab* tab = MakeTab(GCTab::kSlantEnd, {32});
  // The strip painted with one tab; a second one moves it and shows.
  EXPECT_EQ(At(80, 0), kFace);
  tab->widths.push_back(66);
  EXPECT_EQ(tab->AddTab(Text(u"later")), 1);
  Flush();
  EXPECT_EQ(tab->HeaderAt(1)->Bounds(), (Rect{56, 0, 66, 16}));
  EXPECT_EQ(At(80, 0), kWindowText);
  EXPECT_EQ(At(80, 8), kFace);
  EXPECT_EQ(tab->Selected(), 0);
}

TEST_F(TabTest, BevelFrameLineFollowsTheSelection) {
  SizedTab* tab = MakeTab(GCTab::kBevelHeaders, {32, 66, 48});
  // The frame's top line (y 21) is open under the selected header only,
  // from x - 2 to x + w; the header's right shadows reach down to it.
  EXPECT_EQ(CountOther(Rect{1, 21, 35, 1}, kFace), 0);
  EXPECT_EQ(At(36, 21), kShadow);
  EXPECT_EQ(At(37, 21), kDarkShadow);
  EXPECT_EQ(CountOther(Rect{38, 21, 121, 1}, kHighlight), 0);
  ASSERT_EQ(tab->Select(1), 1);
  EXPECT_EQ(CountOther(Rect{0, 21, 35, 1}, kHighlight), 0);
  EXPECT_EQ(CountOther(Rect{35, 21, 69, 1}, kFace), 0);
  EXPECT_EQ(CountOther(Rect{106, 21, 53, 1}, kHighlight), 0);
  EXPECT_EQ(At(159, 21), kDarkShadow);
}

TEST_F(TabTest, TooSmallKeepsTheOldGeometry) {
  struct Case {
    const char* what;
    std::int32_t style;
    int w, h;
  };
  const Case cases[] = {
      {"narrower than two minimum strides", GCTab::kSlantEnd, 19, 160},
      {"lower than the strip and 10", GCTab::kSlantEnd, 160, 25},
      {"multi-row narrower than the widest header and 7", GCTab::kMultiRow, 68, 160},
      {"scrolling narrower than the widest header and 7", GCTab::kScrollHeaders, 68, 160},
  };
  for (const Case& c : cases) {
    SizedTab* tab = MakeTab(c.style, {32, 62});
    const Rect strip = tab->StripRect(), page = tab->PageRect();
    const std::vector<Rect> headers = Headers(tab);
    EXPECT_EQ(tab->Move(0, 0, c.w, c.h), 1) << c.what;
    Flush();
    EXPECT_EQ(tab->UpdateGeometry(1), -7) << c.what;
    EXPECT_EQ(tab->StripRect(), strip) << c.what;
    EXPECT_EQ(tab->PageRect(), page) << c.what;
    EXPECT_EQ(Headers(tab), headers) << c.what;
    Rect r;
    tab->PageOf(0)->GetBounds(&r);
    EXPECT_EQ(r.width, page.width) << c.what;
    // Room again: laid out for the new size.
    EXPECT_EQ(tab->Move(0, 0, 120, 100), 1) << c.what;
    Flush();
    EXPECT_EQ(tab->StripRect().width, c.style == GCTab::kScrollHeaders ? 89 : 120) << c.what;
    EXPECT_EQ(tab->PageRect().height, 100 - tab->StripRect().height - 4) << c.what;
    tabs_.clear();
  }
}

TEST_F(TabTest, HidingTabs) {
  SizedTab* tab = MakeTab(GCTab::kSlantEnd, {32, 66, 48});
  EXPECT_EQ(tab->Select(1), 1);
  // Hiding the selected tab selects the first visible one.
  EXPECT_EQ(tab->SetTabVisible(1, 0), 1);
  EXPECT_EQ(tab->Selected(), 0);
  EXPECT_EQ(tab->IsTabVisible(1), 0);
  EXPECT_EQ(PagesShown(tab), (std::vector<bool>{true, false, false}));
  // A hidden tab takes no room and cannot be hit.
  EXPECT_EQ(tab->HeaderAt(2)->Bounds().x, tab->Stride());
  EXPECT_EQ(tab->HitTest(tab->HeaderAt(2)->Bounds().x + 30, 8), 2);
  // Unchanged: 1, nothing happens.
  EXPECT_EQ(tab->SetTabVisible(1, 0), 1);
  // Hiding another tab keeps the selection.
  EXPECT_EQ(tab->SetTabVisible(2, 0), 1);
  EXPECT_EQ(tab->Selected(), 0);
  // Hiding the last visible one leaves nothing selected and no page shown.
  EXPECT_EQ(tab->SetTabVisible(0, 0), 1);
  EXPECT_EQ(tab->Selected(), GCTab::kNoSelection);
  EXPECT_EQ(tab->SelectedHeader(), nullptr);
  EXPECT_EQ(PagesShown(tab), (std::vector<bool>{false, false, false}));
  Flush();
  EXPECT_EQ(CountOther(Rect{0, 0, 160, 17}, kFace), 0);
  EXPECT_EQ(CountOther(tab->PageRect(), kFace), 0);
  // Showing a tab selects it.
  EXPECT_EQ(tab->SetTabVisible(2, -1), 1);
  EXPECT_EQ(tab->Selected(), 2);
  EXPECT_EQ(PagesShown(tab), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(tab->HeaderAt(2)->Bounds().x, 0);
}

struct RemoveCase {
  const char* what;
  int tabs;
  int selected;
  int remove;
  int selectedAfter;
  int hidden = -1;  // a tab hidden before the removal
};

TEST_F(TabTest, RemovingTabs) {
  const RemoveCase cases[] = {
      {"the selected tab in the middle", 3, 1, 1, 0},
      {"the selected last tab", 3, 2, 2, 0},
      {"the first tab while another is selected", 3, 2, 0, 0},
      {"the selected first tab", 2, 0, 0, 0},
      {"the only tab", 1, 0, 0, GCTab::kNoSelection},
      {"the selected tab while the first is hidden: the first visible one", 3, 2, 2, 1, 0},
      {"the last visible tab: nothing selected", 2, 1, 1, GCTab::kNoSelection, 0},
  };
  for (const RemoveCase& c : cases) {
    SizedTab* tab = MakeTab(GCTab::kSlantEnd, std::vector<int>(c.tabs, 40));
    ASSERT_EQ(tab->Select(c.selected), 1) << c.what;
    if (c.hidden >= 0) {
      ASSERT_EQ(tab->SetTabVisible(c.hidden, 0), 1) << c.what;
    }
    std::vector<GTabPanel*> pages;
    for (int i = 0; i < c.tabs; ++i) pages.push_back(tab->PageOf(i));
    HWND removedPage = pages[c.remove]->Handle();
    const int children = tab->ChildCount();
    EXPECT_EQ(tab->RemoveTab(c.remove), 1) << c.what;
    EXPECT_EQ(tab->Count(), c.tabs - 1) << c.what;
    EXPECT_EQ(tab->Selected(), c.selectedAfter) << c.what;
    EXPECT_EQ(tab->SelectedHeader(), tab->HeaderAt(c.selectedAfter)) << c.what;
    // The page is gone: out of the child list and destroyed.
    EXPECT_EQ(IsWindow(removedPage), FALSE) << c.what;
    EXPECT_EQ(tab->ChildCount(), children - 1) << c.what;
    pages.erase(pages.begin() + c.remove);
    for (int i = 0; i < tab->Count(); ++i) {
      EXPECT_EQ(tab->PageOf(i), pages[i]) << c.what;
      EXPECT_EQ(IsWindowVisible(pages[i]->Handle()) != FALSE, i == c.selectedAfter) << c.what;
    }
    // Painting, selecting, keys and taps reach no deleted header.
    tab->Invalidate(TRUE);
    Flush();
    tab->SetFocus();
    Key(VK_RIGHT);
    Key(VK_LEFT);
    Tap(20, 8);
    for (int i = 0; i < tab->Count(); ++i) EXPECT_EQ(tab->Select(i), 1) << c.what;
    if (tab->Count() == 0) {
      EXPECT_EQ(CountOther(Rect{0, 0, 160, 17}, kFace), 0) << c.what;
      EXPECT_EQ(tab->AddTab(Text(u"again")), 1) << c.what;
      EXPECT_EQ(tab->Selected(), 0) << c.what;
    }
    tabs_.clear();
  }
}

TEST_F(TabTest, TapsAndArrowKeys) {
  SizedTab* tab = MakeTab(GCTab::kSlantEnd, {32, 66, 48});
  // Tab 1 lies under tab 0's selected header where they overlap; beside it
  // the tap hits tab 1.
  Tap(70, 8);
  EXPECT_EQ(tab->Selected(), 1);
  EXPECT_TRUE(tab->HasFocus());
  // The selected header is tried first.
  Tap(45, 8);
  EXPECT_EQ(tab->Selected(), 1);
  // Right clicks and taps outside the strip change nothing.
  EXPECT_EQ(tab->OnMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(5, 8)), 1);
  Tap(80, 80);
  EXPECT_EQ(tab->Selected(), 1);
  tab->SetFocus();
  Flush();
  Key(VK_RIGHT);
  EXPECT_EQ(tab->Selected(), 2);
  Key(VK_RIGHT);
  EXPECT_EQ(tab->Selected(), 2);
  Key(VK_LEFT);
  Key(VK_LEFT);
  EXPECT_EQ(tab->Selected(), 0);
  Key(VK_LEFT);
  EXPECT_EQ(tab->Selected(), 0);
  // A hidden tab is stepped over.
  tab->SetTabVisible(1, 0);
  Key(VK_RIGHT);
  EXPECT_EQ(tab->Selected(), 2);
  // Up and Down only move between rows.
  Key(VK_UP);
  Key(VK_DOWN);
  EXPECT_EQ(tab->Selected(), 2);
}

TEST_F(TabTest, VerticalStripIgnoresKeys) {
  // A left strip comes only from a control whose style is never applied.
  SizedTab* tab = MakeTab(GCTab::kTabsLeft, {40, 40, 40}, 160, 160, 0, 0, false);
  EXPECT_EQ(tab->StripRect(), (Rect{0, 0, 16, 160}));
  EXPECT_EQ(tab->PageRect(), (Rect{19, 1, 139, 158}));
  EXPECT_EQ(tab->Selected(), 0);
  EXPECT_EQ(tab->HeaderAt(1)->Bounds().x, 0);
  EXPECT_GT(tab->HeaderAt(1)->Bounds().y, 0);
  Tap(8, tab->HeaderAt(1)->Bounds().y + 30);
  EXPECT_EQ(tab->Selected(), 1);
  Key(VK_DOWN);
  Key(VK_RIGHT);
  Key(VK_LEFT);
  EXPECT_EQ(tab->Selected(), 1);
  // Applying the style refuses the side.
  EXPECT_EQ(tab->CreateChildren(), -7);
  EXPECT_EQ(tab->Side(), GCTab::kTabsLeft);
}

TEST_F(TabTest, ScrollArrows) {
  // Six tabs 40 wide in a strip of 160 - 31: three fit.
  SizedTab* tab = MakeTab(GCTab::kScrollHeaders, std::vector<int>(6, 40));
  GCSpeedButton* back = tab->BackArrow();
  GCSpeedButton* forward = tab->ForwardArrow();
  ASSERT_NE(back, nullptr);
  ASSERT_NE(forward, nullptr);
  EXPECT_EQ(tab->StripRect(), (Rect{31, 0, 129, 16}));
  EXPECT_EQ(tab->Stride(), 30);
  Rect r;
  back->GetBounds(&r);
  EXPECT_EQ(r, (Rect{kParentX + 1, kParentY + 1, 15, 15}));
  forward->GetBounds(&r);
  EXPECT_EQ(r, (Rect{kParentX + 16, kParentY + 1, 15, 15}));
  auto selectable = [&]() {
    std::vector<int> out;
    for (int i = 0; i < tab->Count(); ++i)
      if (tab->HeaderAt(i)->IsShown() != 0) out.push_back(i);
    return out;
  };
  EXPECT_EQ(selectable(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(back->IsInputEnabled(), 0);
  EXPECT_NE(forward->IsInputEnabled(), 0);
  // A disabled arrow does nothing.
  Tap(8, 8);
  EXPECT_EQ(tab->FirstShown(), 0);
  // Forward three times to the end: forward disabled, back enabled.
  const std::vector<int> steps[] = {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}};
  for (const auto& expected : steps) {
    Tap(23, 8);
    EXPECT_EQ(selectable(), expected);
  }
  EXPECT_EQ(tab->FirstShown(), 3);
  EXPECT_EQ(tab->HeaderAt(3)->Bounds().x, 31);
  EXPECT_NE(back->IsInputEnabled(), 0);
  EXPECT_EQ(forward->IsInputEnabled(), 0);
  Tap(23, 8);
  EXPECT_EQ(selectable(), (std::vector<int>{3, 4, 5}));
  // Back once: both enabled.
  Tap(8, 8);
  EXPECT_EQ(selectable(), (std::vector<int>{2, 3, 4}));
  EXPECT_NE(back->IsInputEnabled(), 0);
  EXPECT_NE(forward->IsInputEnabled(), 0);
  // The selected tab 0 is scrolled out: Right shows its neighbour first.
  EXPECT_EQ(tab->Selected(), 0);
  tab->SetFocus();
  Flush();
  Key(VK_RIGHT);
  EXPECT_EQ(tab->Selected(), 1);
  EXPECT_EQ(selectable(), (std::vector<int>{1, 2, 3}));
  // Left from the first selectable tab scrolls back.
  Key(VK_LEFT);
  EXPECT_EQ(tab->Selected(), 0);
  EXPECT_EQ(selectable(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(back->IsInputEnabled(), 0);
  // Right from the last selectable tab scrolls the strip on.
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(tab->Selected(), 3);
  EXPECT_EQ(selectable(), (std::vector<int>{1, 2, 3}));
  // Another style hides the arrows.
  EXPECT_EQ(tab->SetStyle(GCTab::kSlantEnd), 1);
  EXPECT_EQ(IsWindowVisible(back->Handle()), FALSE);
  EXPECT_EQ(IsWindowVisible(forward->Handle()), FALSE);
  EXPECT_EQ(tab->StripRect(), (Rect{0, 0, 160, 16}));
}

// The side pane of the viewer: two tabs on a top strip with slanted trailing
// edges, the first selected (its face in the highlight colour).
TEST_F(TabTest, SidePaneStripMap) {
  MakeTab(GCTab::kSlantEnd, {32, 66});
  const auto legend = Legend();
  // The left end: the selected header's outline, face and open bottom edge
  // over the page frame's top line.
  EXPECT_EQ(Map(0, 0, 14, 20, legend),
            "\n"
            "TTTTTTTTTTTTTT\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "TLLLLLLLLLLLLL\n"
            "LLLLLLLLLLLLLL\n"
            "LFFFFFFFFFFFFF\n"
            "LFFFFFFFFFFFFF");
  // Tab 1 under the selected tab's slanted end, its own slanted end, and the
  // free area from 148 - 4.
  EXPECT_EQ(Map(56, 0, 74, 20, legend),
            "\n"
            "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFFFFFFFFFF\n"
            "LLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFFFFF\n"
            "LLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFFFFF\n"
            "LLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFFFF\n"
            "LLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFFFF\n"
            "LLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFFFF\n"
            "LLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFFFF\n"
            "LLLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFFF\n"
            "LLLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFFF\n"
            "LLLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFFF\n"
            "LLLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFFF\n"
            "LLLLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFF\n"
            "LLLLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFF\n"
            "LLLLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFF\n"
            "LLLLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFFF\n"
            "LLLLLLLLLLTFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFTFFFFFFF\n"
            "LLLLLLLLLLTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFFFFFF\n"
            "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL\n"
            "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  // The right end: the free area and the page frame's corner.
  EXPECT_EQ(Map(146, 0, 14, 20, legend),
            "\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF\n"
            "LLLLLLLLLLLLLD\n"
            "FFFFFFFFFFFFSD\n"
            "FFFFFFFFFFFFSD");
}

// A strip along the left or the right side (a control whose style is never
// applied): the same stride search on heights, the selected header opened
// towards the pages and drawn over its neighbour, the free area below the
// last header, and the column between the strip and the page frame.
TEST_F(TabTest, SideStripsPainted) {
  // 50 high, headers of 20 and 26: stride (50 - 26 - 12) / 1 = 12.
  SizedTab* left = MakeTab(GCTab::kTabsLeft | GCTab::kSlantEnd, {20, 26}, 40, 50, 0, 0, false);
  EXPECT_EQ(Headers(left), (std::vector<Rect>{Rect{0, 0, 16, 26}, Rect{0, 12, 16, 26}}));
  const auto legend = Legend();
  // Tab 1 starts under tab 0's slanted end (y 22 = 26 - 4); the free area
  // from 12 + 26 + 1 - 4 = 35 down; column 17 filled; the frame's light
  // left line at 18.
  EXPECT_EQ(Map(0, 0, 20, 41, legend),
            "\n"
            "TTTTTTTTTTTTTTTTTFLL\n"
            "TLLLLLLLLLLLLLLLTFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TLLLLLLLLLLLLLLLLFLF\n"
            "TTLLLLLLLLLLLLLLLFLF\n"
            "TFTTTTLLLLLLLLLLLFLF\n"
            "TFFFFFTTTTLLLLLLLFLF\n"
            "TFFFFFFFFFTTTTLLLFLF\n"
            "TFFFFFFFFFFFFFTTLFLF\n"
            "TFFFFFFFFFFFFFFFTFLF\n"
            "TFFFFFFFFFFFFFFFTFLF\n"
            "TFFFFFFFFFFFFFFFTFLF\n"
            "TFFFFFFFFFFFFFFFTFLF\n"
            "TFFFFFFFFFFFFFFFTFLF\n"
            "TFFFFFFFFFFFFFFFTFLF\n"
            "TFFFFFFFFFFFFFFFTFLF\n"
            "TTFFFFFFFFFFFFFFTFLF\n"
            "FFTTTTFFFFFFFFFFTFLF\n"
            "FFFFFFTTTTFFFFFFTFLF\n"
            "FFFFFFFFFFTTTTFFTFLF\n"
            "FFFFFFFFFFFFFFTTTFLF\n"
            "FFFFFFFFFFFFFFFFFFLF\n"
            "FFFFFFFFFFFFFFFFFFLF");
  // Tab 1 selected: now it lies over tab 0 and opens its own right edge.
  ASSERT_EQ(left->Select(1), 1);
  EXPECT_EQ(At(16, 2), kWindowText);
  EXPECT_EQ(CountOther(Rect{16, 14, 1, 24}, kHighlight), 0);
  EXPECT_EQ(At(8, 20), kHighlight);

  // The right side mirrors it: the selected header's left edge is open
  // (light) over the page frame's right line, below the headers lies face.
  SizedTab* right = MakeTab(GCTab::kTabsRight | GCTab::kSlantEnd, {20, 26}, 40, 50, 60, 0, false);
  EXPECT_EQ(right->StripRect(), (Rect{22, 0, 16, 50}));
  EXPECT_EQ(right->PageRect(), (Rect{1, 1, 20, 48}));
  EXPECT_EQ(Headers(right), (std::vector<Rect>{Rect{22, 0, 16, 26}, Rect{22, 12, 16, 26}}));
  EXPECT_EQ(CountOther(Rect{60 + 22, 1, 1, 21}, kHighlight), 0);
  EXPECT_EQ(CountOther(Rect{60 + 23, 1, 15, 21}, kHighlight), 0);
  EXPECT_EQ(CountOther(Rect{60 + 38, 1, 1, 34}, kWindowText), 0);
  EXPECT_EQ(CountOther(Rect{60 + 22, 39, 18, 11}, kFace), 0);
  EXPECT_EQ(CountOther(Rect{60 + 21, 1, 1, 48}, kShadow), 0);
  // Taps select by the vertical position; keys do nothing on a side strip.
  Tap(60 + 30, 34);
  EXPECT_EQ(right->Selected(), 1);
  Key(VK_LEFT);
  Key(VK_UP);
  EXPECT_EQ(right->Selected(), 1);
}

// Bevelled rows: the last header of a justified row ends 4 pixels before the
// strip's end; selected, it is drawn and can be tapped like any other.
TEST_F(TabTest, SelectedLastBevelHeaderOfARowStays) {
  SizedTab* tab = MakeTab(GCTab::kMultiRow | GCTab::kBevelHeaders, {60, 60, 60});
  EXPECT_EQ(tab->Rows(), 2);
  // Row 0 (y 20): 60 * (160 - 127) / 127 = 15 more for tab 0, tab 1 to 156.
  EXPECT_EQ(tab->HeaderAt(0)->Bounds(), (Rect{3, 20, 75, 20}));
  EXPECT_EQ(tab->HeaderAt(1)->Bounds(), (Rect{80, 20, 76, 20}));
  ASSERT_EQ(tab->Select(1), 1);
  Flush();
  EXPECT_NE(tab->HeaderAt(1)->IsShown(), 0);
  // Its top line in the highlight colour from x - 1 to x + w; its face and
  // dark right line.
  EXPECT_EQ(CountOther(Rect{79, 20, 78, 1}, kHighlight), 0);
  EXPECT_EQ(At(120, 30), kFace);
  EXPECT_EQ(At(158, 30), kDarkShadow);
  EXPECT_EQ(tab->HitTest(120, 30), 1);
  // The single header of the other row, stretched the same way, too.
  ASSERT_EQ(tab->Select(2), 1);
  Flush();
  EXPECT_EQ(tab->HeaderAt(2)->Bounds(), (Rect{3, 20, 153, 20}));
  EXPECT_NE(tab->HeaderAt(2)->IsShown(), 0);
  EXPECT_EQ(CountOther(Rect{2, 20, 155, 1}, kHighlight), 0);
  EXPECT_EQ(tab->HitTest(120, 30), 2);
}

// Multi-row strips lose a row that a removed or hidden tab leaves empty, and
// the rows left are justified again: the answer is 1, not a row count code.
TEST_F(TabTest, RowsFollowRemovedAndHiddenTabs) {
  SizedTab* tab = MakeTab(GCTab::kMultiRow, {28, 62, 44, 34, 54});
  ASSERT_EQ(tab->Select(2), 1);
  EXPECT_EQ(tab->RemoveTab(4), 1);
  EXPECT_EQ(tab->Rows(), 2);
  EXPECT_EQ(tab->StripRect(), (Rect{0, 0, 160, 32}));
  EXPECT_EQ(tab->PageRect(), (Rect{1, 34, 157, 124}));
  EXPECT_EQ(tab->Selected(), 0);
  EXPECT_EQ(RowsOf(tab), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(Headers(tab), (std::vector<Rect>{Rect{0, 16, 35, 16}, Rect{71, 16, 85, 16},
                                             Rect{0, 0, 70, 16}, Rect{90, 0, 66, 16}}));
  EXPECT_TRUE(tab->IsLayoutValid());
  // Hiding tab 3 leaves tab 2 alone in its row: stretched.
  EXPECT_EQ(tab->SetTabVisible(3, 0), 1);
  EXPECT_EQ(tab->Rows(), 2);
  EXPECT_EQ(tab->HeaderAt(2)->Bounds(), (Rect{0, 0, 156, 16}));
  // Hiding tab 2 too empties the row.
  EXPECT_EQ(tab->SetTabVisible(2, 0), 1);
  EXPECT_EQ(tab->Rows(), 1);
  EXPECT_EQ(tab->StripRect(), (Rect{0, 0, 160, 16}));
  EXPECT_EQ(tab->HeaderAt(0)->Bounds(), (Rect{0, 0, 35, 16}));
  EXPECT_EQ(tab->HeaderAt(1)->Bounds(), (Rect{71, 0, 85, 16}));
  // Shown again, the tab is selected in a row that touches the pages.
  EXPECT_EQ(tab->SetTabVisible(3, -1), 1);
  EXPECT_EQ(tab->Rows(), 2);
  EXPECT_EQ(tab->Selected(), 3);
  EXPECT_EQ(tab->HeaderAt(3)->Row(), 0);
  EXPECT_EQ(tab->HeaderAt(3)->Bounds().y, 16);
  Flush();
  EXPECT_EQ(PagesShown(tab), (std::vector<bool>{false, false, false, true}));
}

// A scrolling left strip: the arrows above the headers, the stride search on
// heights (no exception for scrolling there), headers past the end dropped.
TEST_F(TabTest, ScrollingLeftStrip) {
  SizedTab* tab = MakeTab(GCTab::kTabsLeft | GCTab::kScrollHeaders, std::vector<int>(6, 30), 60,
                          100, 0, 0, false);
  EXPECT_EQ(tab->StripRect(), (Rect{0, 31, 16, 69}));
  EXPECT_EQ(tab->Stride(), 10);
  Rect r;
  ASSERT_NE(tab->BackArrow(), nullptr);
  tab->BackArrow()->GetBounds(&r);
  EXPECT_EQ(r, (Rect{kParentX + 1, kParentY + 1, 15, 15}));
  tab->ForwardArrow()->GetBounds(&r);
  EXPECT_EQ(r, (Rect{kParentX + 1, kParentY + 16, 15, 15}));
  EXPECT_EQ(tab->HeaderAt(0)->Bounds(), (Rect{0, 31, 16, 20}));
  EXPECT_EQ(tab->HeaderAt(5)->Bounds(), (Rect{0, 81, 16, 20}));
  auto shown = [&]() {
    std::vector<int> out;
    for (int i = 0; i < tab->Count(); ++i)
      if (tab->HeaderAt(i)->IsShown() != 0) out.push_back(i);
    return out;
  };
  // The last header ends past the strip: dropped when painted.
  EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(tab->BackArrow()->IsInputEnabled(), 0);
  EXPECT_NE(tab->ForwardArrow()->IsInputEnabled(), 0);
  Tap(8, 23);
  EXPECT_EQ(tab->FirstShown(), 1);
  EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(tab->HeaderAt(1)->Bounds().y, 31);
  EXPECT_NE(tab->BackArrow()->IsInputEnabled(), 0);
  EXPECT_EQ(tab->ForwardArrow()->IsInputEnabled(), 0);
  Tap(8, 8);
  EXPECT_EQ(tab->FirstShown(), 0);
  EXPECT_EQ(tab->BackArrow()->IsInputEnabled(), 0);
}

// A tab added while a multi-row control is too small for its rows gets no
// place: it is not drawn or hit until a resize makes room.
TEST_F(TabTest, TabAddedWhileTooSmallWaitsForRoom) {
  SizedTab* tab = MakeTab(GCTab::kMultiRow, {100});
  EXPECT_EQ(tab->Move(0, 0, 68, 160), 1);
  Flush();
  tab->widths.push_back(100);
  EXPECT_EQ(tab->AddTab(Caption(1)), -7);
  EXPECT_EQ(tab->Count(), 2);
  EXPECT_EQ(tab->HeaderAt(1)->IsShown(), 0);
  // Back to the size it had: laid out again.
  EXPECT_EQ(tab->Move(0, 0, 160, 160), 1);
  Flush();
  EXPECT_EQ(tab->Rows(), 2);
  EXPECT_NE(tab->HeaderAt(1)->IsShown(), 0);
  EXPECT_EQ(tab->HeaderAt(1)->Bounds(), (Rect{0, 0, 156, 16}));
  EXPECT_EQ(tab->HitTest(5, 8), 1);
}

}  // namespace
