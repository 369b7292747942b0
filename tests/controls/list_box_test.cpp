// The list box: how many lines fit and when the bar comes, taps that select
// (and the header and the bar that select nothing), scrolling and its
// limits, clearing and refilling, and the look of header, grid and the
// highlighted line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/list_box.h"
#include "tests/controls/bars_support.h"
#include "tests/support/test_support.h"

namespace {

using barstest::kParentX;
using barstest::kParentY;
using barstest::Text;

constexpr COLORREF kText = RGB(0, 0, 120);       // 31 'M'
constexpr COLORREF kSelBack = RGB(0, 90, 0);     // 22 'H'
constexpr COLORREF kSelText = RGB(255, 255, 0);  // 23 'Y'
constexpr int kX = 5, kY = 5, kW = 210, kH = 180;
constexpr int kFirstWidth = 77, kSecondWidth = 100;

class ListBoxTest : public barstest::BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    if (HasFatalFailure()) return;
    SetColour(scheme_index::kMenuText, kText);
    SetColour(scheme_index::kHighlight, kSelBack);
    SetColour(scheme_index::kHighlightText, kSelText);
    parent_ = MakeParent();
  }
  void TearDown() override {
    list_.reset();
    parent_.reset();
    BarsTest::TearDown();
  }

  GTextElement* Cell(const std::u16string& s) {
    return new GTextElement(String(s.c_str(), -1, 0), App().GetUiFont(), -1);
  }
  // A list of the Font Info dialog's size with two columns and n lines.
  GCListBox* Make(int lines, int h = kH) {
    list_ = std::make_unique<GCListBox>(kX, kY, kW, h, parent_.get(), 0);
    EXPECT_EQ(App().CreateWindow(list_.get()), 1);
    EXPECT_EQ(list_->AddColumn(Cell(u"Original Font"), kFirstWidth), 1);
    EXPECT_EQ(list_->AddColumn(Cell(u"Used"), kSecondWidth), 1);
    Fill(lines);
    return list_.get();
  }
  void Fill(int lines, int from = 0) {
    for (int i = from; i < from + lines; ++i) {
      const std::u16string n = u"F" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
      EXPECT_EQ(list_->AddCell(0, Cell(n)), 1);
      EXPECT_EQ(list_->AddCell(1, Cell(u"Sans")), 1);
    }
    Flush();
  }
  // A tap in the list's client coordinates.
  void Tap(int x, int y) {
    Down(kX + x, kY + y);
    Up(kX + x, kY + y);
  }
  int Scroll(UINT message, WPARAM direction) {
    const int r = GWindow::SendMessage(list_.get(), message, direction, 1);
    Flush();
    return r;
  }
  COLORREF InList(int x, int y) { return At(kX + x, kY + y); }
  std::string ListMap(int x, int y, int w, int h) {
    return Map(kX + x, kY + y, w, h, Legend({{kText, 'M'}, {kSelBack, 'H'}, {kSelText, 'Y'}}));
  }

  std::unique_ptr<tktest::ProbeWindow> parent_;
  std::unique_ptr<GCListBox> list_;
};

TEST_F(ListBoxTest, NineLinesFitTheTenthBringsTheBar) {
  GCListBox* list = Make(9);
  EXPECT_EQ(list->Pitch(), 18);
  EXPECT_EQ(list->LinesHeight(), 162);
  EXPECT_EQ(list->PageLines(), 9);
  EXPECT_EQ(list->LineCount(), 9);
  EXPECT_FALSE(list->IsBarShown());
  EXPECT_EQ(list->LinesWidth(), kW);
  EXPECT_EQ(list->BarThickness(), 16);
  Fill(1, 9);
  EXPECT_EQ(list->LineCount(), 10);
  ASSERT_TRUE(list->IsBarShown());
  EXPECT_EQ(list->LinesWidth(), kW - 16);
  GCScrollBar* bar = list->ScrollBar();
  ASSERT_NE(bar, nullptr);
  // Beside the lines, below the header.
  Rect r, l;
  ASSERT_EQ(bar->GetBounds(&r), 1);
  ASSERT_EQ(list->GetBounds(&l), 1);
  EXPECT_EQ(r.x - l.x, kW - 16);
  EXPECT_EQ(r.y - l.y, 16);
  EXPECT_EQ(r.width, 16);
  EXPECT_EQ(r.height, kH - 16);
  EXPECT_EQ(bar->Range(), 10);
  EXPECT_EQ(bar->Page(), 9);
  EXPECT_EQ(bar->GetPosition(), 0);
  EXPECT_NE(IsWindowVisible(bar->Handle()), FALSE);
  ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("list_box_ten_lines")));
  // The header reaches over the bar down to its top.
  EXPECT_EQ(CountOther(Rect{kX + kW - 16, kY, 16, 16}, kSelBack), 0);
}

TEST_F(ListBoxTest, ALineShownOnlyInPartAlsoBringsTheBar) {
  // 188 pixels: lines area 170, nine whole lines and part of a tenth.
  GCListBox* list = Make(10, 188);
  EXPECT_EQ(list->PageLines(), 9);
  EXPECT_TRUE(list->IsBarShown());
}

// Made smaller or larger (a dialog cut to a short screen), the lines area
// and the bar follow the new size: nine lines fit 180 pixels, eight 162,
// where the ninth needs the bar, placed at the new right edge and as tall
// as the list below its header; back at 180 the bar goes again.
TEST_F(ListBoxTest, ResizedTheLinesAreaAndTheBarFollow) {
  GCListBox* list = Make(9);
  ASSERT_FALSE(list->IsBarShown());
  const struct {
    int width, height;
    int pageLines;
    bool bar;
  } sizes[] = {{kW, kH - 18, 8, true}, {kW - 30, kH - 18, 8, true}, {kW, kH, 9, false}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ASSERT_EQ(list->Move(kX, kY, size.width, size.height), 1);
    Flush();
    EXPECT_EQ(list->LinesHeight(), size.height - 18);
    EXPECT_EQ(list->PageLines(), size.pageLines);
    EXPECT_EQ(list->IsBarShown(), size.bar);
    EXPECT_EQ(list->LinesWidth(), size.width - (size.bar ? 16 : 0));
    if (!size.bar) continue;
    Rect r, l;
    ASSERT_EQ(list->ScrollBar()->GetBounds(&r), 1);
    ASSERT_EQ(list->GetBounds(&l), 1);
    EXPECT_EQ(r.x - l.x, size.width - 16);
    EXPECT_EQ(r.y - l.y, 16);
    EXPECT_EQ(r.height, size.height - 16);
    EXPECT_EQ(list->ScrollBar()->Page(), size.pageLines);
  }
}

TEST_F(ListBoxTest, TapsSelectLinesButNotTheHeaderOrTheBar) {
  GCListBox* list = Make(12);
  ASSERT_TRUE(list->IsBarShown());
  EXPECT_EQ(list->Selection(), 0);
  struct Case {
    int x, y;
    int selection;
    int first;
  };
  const Case cases[] = {
      {20, 18 + 2 * 18 + 5, 2, 0},  // line 2
      {20, 5, 2, 0},                // the header
      {20, 16, 2, 0},               // the grid band above line 0 is the header's
      {20, 18, 0, 0},               // line 0's grid band
      {150, 18 + 4 * 18, 4, 0},     // line 4 in the second column
      {kW - 8, 155, 4, 3},          // the bar's track: it pages down, nothing selected
      {20, 18 + 17, 3, 3},          // line 0 on the screen is line 3
  };
  for (const Case& c : cases) {
    Tap(c.x, c.y);
    EXPECT_EQ(list->Selection(), c.selection) << c.x << "," << c.y;
    EXPECT_EQ(list->FirstLine(), c.first) << c.x << "," << c.y;
  }
  EXPECT_EQ(GetFocus(), list->Handle());
}

TEST_F(ListBoxTest, TheSelectedLineIsHighlightedAlsoBelowTheLastFilledOne) {
  GCListBox* list = Make(3);
  ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("list_box_three_lines")));
  // Line 0 starts selected: its cells on the highlight.
  EXPECT_EQ(InList(70, 18 + 7), kSelBack);
  Tap(20, 18 + 5 * 18 + 2);
  EXPECT_EQ(list->Selection(), 5);
  EXPECT_EQ(InList(70, 18 + 7), barstest::kWindow);
  // The empty line 5 highlighted across both columns and the rest.
  const int y = 18 + 5 * 18 + 7;
  EXPECT_EQ(CountOther(Rect{kX, kY + y, kFirstWidth, 1}, kSelBack), 0);
  const int second = kFirstWidth + 3, rest = second + kSecondWidth + 3;
  EXPECT_EQ(CountOther(Rect{kX + second, kY + y, kSecondWidth, 1}, kSelBack), 0);
  EXPECT_EQ(CountOther(Rect{kX + rest, kY + y, kW - rest, 1}, kSelBack), 0);
  // The grid bands beside the columns are left as they are.
  for (int band : {kFirstWidth, second + kSecondWidth})
    EXPECT_EQ(CountOther(Rect{kX + band, kY + y, 3, 1}, kSelBack), 3) << band;
  ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("list_box_empty_line_selected")));
}

TEST_F(ListBoxTest, HeaderGridAndCells) {
  Make(3);
  // The header: the titles' highlight across the whole width, each title
  // centred in its column.
  EXPECT_EQ(CountOther(Rect{kX, kY + 0, kW, 1}, kSelBack), 0);
  EXPECT_GT(CountOther(Rect{kX, kY, kFirstWidth, 15}, kSelBack), 30);
  const int second = kFirstWidth + 3;
  EXPECT_EQ(CountOther(Rect{kX + second, kY, 30, 15}, kSelBack), 0);
  EXPECT_GT(CountOther(Rect{kX + second + 30, kY, 40, 15}, kSelBack), 20);
  EXPECT_EQ(CountOther(Rect{kX + second + 70, kY, 30, 15}, kSelBack), 0);
  // Dotted grid lines: a horizontal one at y = 16 below the header, a
  // vertical one at x = 78 between the columns.
  EXPECT_EQ(InList(0, 16), kText);
  EXPECT_EQ(InList(1, 16), barstest::kWindow);
  EXPECT_EQ(InList(2, 16), kText);
  EXPECT_EQ(InList(kFirstWidth + 1, 18 + 20), kText);
  EXPECT_EQ(InList(kFirstWidth + 1, 18 + 21), barstest::kWindow);
  EXPECT_EQ(InList(kFirstWidth, 18 + 20), barstest::kWindow);
  // Cells: text on the window colour in line 1.
  EXPECT_GT(CountOther(Rect{kX, kY + 36, kFirstWidth, 15}, barstest::kWindow), 10);
}

TEST_F(ListBoxTest, ScrollingStopsAtBothEnds) {
  GCListBox* list = Make(20);
  GCScrollBar* bar = list->ScrollBar();
  ASSERT_NE(bar, nullptr);
  struct Step {
    UINT message;
    WPARAM direction;
    int first;
  };
  const Step steps[] = {
      {GM_PIXELSCROLL, kScrollUp, 0},    // at the top already
      {GM_PIXELSCROLL, kScrollDown, 1},  // one line whatever the distance
      {GM_PIXELSCROLL, kScrollLeft, 1},  // no sideways scrolling
      {GM_PAGESCROLL, kScrollDown, 10},
      {GM_PAGESCROLL, kScrollDown, 11},  // the last line at the bottom
      {GM_PAGESCROLL, kScrollDown, 11},
      {GM_PIXELSCROLL, kScrollDown, 11},
      {GM_PAGESCROLL, kScrollUp, 2},
      {GM_PAGESCROLL, kScrollUp, 0},
      {GM_PAGESCROLL, kScrollRight, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Scroll(s.message, s.direction), 1);
    EXPECT_EQ(list->FirstLine(), s.first) << s.message << " " << s.direction;
    EXPECT_EQ(bar->GetPosition(), s.first) << s.message << " " << s.direction;
  }
  // Scrolled to the end, line 19 is the last one shown.
  Scroll(GM_PAGESCROLL, kScrollDown);
  Scroll(GM_PAGESCROLL, kScrollDown);
  Tap(20, 18 + 8 * 18 + 4);
  EXPECT_EQ(list->Selection(), 19);
}

TEST_F(ListBoxTest, AListShorterThanAPageDoesNotPageDown) {
  GCListBox* list = Make(5);
  // Unsigned, "line count - page" would send it far past the end.
  EXPECT_EQ(Scroll(GM_PAGESCROLL, kScrollDown), 1);
  EXPECT_EQ(list->FirstLine(), 0);
  EXPECT_EQ(Scroll(GM_PIXELSCROLL, kScrollDown), 1);
  EXPECT_EQ(list->FirstLine(), 0);
  EXPECT_FALSE(list->IsBarShown());
}

TEST_F(ListBoxTest, ClearingStartsOverAndRefillingShowsOnlyTheNewLines) {
  GCListBox* list = Make(20);
  Scroll(GM_PAGESCROLL, kScrollDown);
  Tap(20, 18 + 2 * 18 + 4);
  ASSERT_EQ(list->FirstLine(), 9);
  ASSERT_EQ(list->Selection(), 11);
  ASSERT_TRUE(list->IsBarShown());
  EXPECT_EQ(list->ClearCells(), 1);
  EXPECT_EQ(list->LineCount(), 0);
  EXPECT_EQ(list->FirstLine(), 0);
  EXPECT_EQ(list->Selection(), 0);
  EXPECT_FALSE(list->IsBarShown());
  EXPECT_EQ(list->LinesWidth(), kW);
  EXPECT_EQ(list->ColumnCount(), 2);
  EXPECT_EQ(list->Column(0)->cells.Count(), 0);
  Fill(3);
  EXPECT_EQ(list->LineCount(), 3);
  EXPECT_FALSE(list->IsBarShown());
  EXPECT_EQ(IsWindowVisible(list->ScrollBar()->Handle()), FALSE);
  // Line 0 highlighted again, the old selection's place plain, no bar.
  EXPECT_EQ(InList(70, 18 + 7), kSelBack);
  EXPECT_EQ(CountOther(Rect{kX, kY + 18 + 2 * 18 + 7, kW, 1}, kSelBack), kW);
  EXPECT_EQ(InList(kW - 4, 100), barstest::kWindow);
  // Refilled past a page, the bar comes back at the top.
  Fill(10, 3);
  EXPECT_TRUE(list->IsBarShown());
  EXPECT_EQ(list->ScrollBar()->GetPosition(), 0);
}

TEST_F(ListBoxTest, ColumnsWithFewerCellsShowEmptyOnes) {
  GCListBox* list = Make(2);
  EXPECT_EQ(list->AddCell(0, Cell(u"Extra")), 1);
  Flush();
  EXPECT_EQ(list->LineCount(), 3);
  EXPECT_EQ(list->Column(1)->cells.Count(), 2);
  // Line 2: text in the first column, the second empty.
  const int y0 = 18 + 2 * 18;
  int first = 0, second = 0;
  for (int y = y0; y < y0 + 15; ++y) {
    for (int x = 0; x < kFirstWidth; ++x) first += InList(x, y) != barstest::kWindow;
    for (int x = kFirstWidth + 3; x < kFirstWidth + 3 + kSecondWidth; ++x)
      second += InList(x, y) != barstest::kWindow;
  }
  EXPECT_GT(first, 10);
  EXPECT_EQ(second, 0);
}

TEST_F(ListBoxTest, TabEnterAndEscGoOnToTheParent) {
  std::vector<tktest::Delivery> log;
  tktest::ProbeWindow parent("parent", &log, nullptr, Rect{0, 26, 240, 294});
  ASSERT_EQ(App().CreateWindow(&parent), 1);
  GCListBox list(kX, kY, kW, kH, &parent, 0);
  ASSERT_EQ(App().CreateWindow(&list), 1);
  list.SetFocus();
  Flush();
  for (int key : {VK_DOWN, VK_TAB, VK_RETURN, VK_ESCAPE, int{'A'}}) Host().Key(key);
  Flush();
  std::vector<WPARAM> keys;
  for (const tktest::Delivery& d : log)
    if (d.message == WM_KEYDOWN) keys.push_back(d.wparam);
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_TAB, VK_RETURN, VK_ESCAPE}));
}

TEST_F(ListBoxTest, CellsForMissingColumnsAreRefused) {
  GCListBox* list = Make(1);
  // Refused cells are deleted (the leak check would see them otherwise).
  EXPECT_EQ(list->AddCell(2, Cell(u"x")), -7);
  EXPECT_EQ(list->AddCell(-1, Cell(u"x")), -7);
  EXPECT_EQ(list->LineCount(), 1);
  String name;
  EXPECT_EQ(std::u16string(list->GetClassName(name).Text()), u"_classGCListBox");
}

// Lists no taller than their header have no lines area: scrolling either way
// keeps them at line 0, taps select nothing, and no bar comes up.
TEST_F(ListBoxTest, AListNoTallerThanItsHeaderStaysAtTheTop) {
  for (int h : {0, 10, 18}) {
    SCOPED_TRACE(h);
    GCListBox* list = Make(5, h);
    EXPECT_EQ(list->PageLines(), 0);
    for (int i = 0; i < 3; ++i)
      for (UINT m : {GM_PAGESCROLL, GM_PIXELSCROLL})
        for (WPARAM d : {kScrollUp, kScrollDown}) {
          Scroll(m, d);
          EXPECT_EQ(list->FirstLine(), 0) << m << " " << d;
        }
    Tap(20, 5);
    Tap(20, 20);
    EXPECT_EQ(list->Selection(), 0);
    EXPECT_FALSE(list->IsBarShown());
  }
}

}  // namespace
