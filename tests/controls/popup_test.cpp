// Popup menus and their items: the menu's size from its items, the anchors
// and the work area's edges, choosing by tap and by Return (separators stay,
// greyed items close without a call), the highlight moving with the stylus
// and with Up and Down over separators, every way the menu closes (a tap
// outside answering 3, Esc giving the focus back, a lost capture or focus, a
// system key), the item operations and their bad indexes, an empty menu, the
// check mark, and the look as pixel maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/popup.h"
#include "tests/controls/bars_support.h"
#include "toolkit/application.h"

namespace {

using barstest::BarsTest;
using barstest::Text;

constexpr COLORREF kOuterLight = RGB(250, 220, 120);   // 30  'O'
constexpr COLORREF kItemText = RGB(10, 60, 10);        // 31  'M'
constexpr COLORREF kShade = RGB(90, 90, 200);          // 21  'G'
constexpr COLORREF kHighlightBack = RGB(40, 40, 200);  // 22  'H'
constexpr COLORREF kHighlightText = RGB(255, 255, 0);  // 23  'Y'

struct Chooser {
  struct Call {
    std::uintptr_t a;
    int index;
    std::uintptr_t c;
  };
  std::vector<Call> calls;
  int Chosen(std::uintptr_t a, int index, std::uintptr_t c) {
    calls.push_back({a, index, c});
    return 1;
  }
};

class PopupTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    if (HasFatalFailure()) return;
    SetColour(scheme_index::kMenu, kOuterLight);
    SetColour(scheme_index::kMenuText, kItemText);
    SetColour(scheme_index::kGrayText, kShade);
    SetColour(scheme_index::kHighlight, kHighlightBack);
    SetColour(scheme_index::kHighlightText, kHighlightText);
    parent_ = MakeParent();
  }
  void TearDown() override {
    menus_.clear();
    parent_.reset();
    BarsTest::TearDown();
  }

  // A menu of these captions, each calling the chooser.
  GPopup* MakeMenu(const std::vector<std::u16string>& captions) {
    auto menu = std::make_unique<GPopup>(0, 0, 10, 10, parent_.get());
    GPopup* m = menu.get();
    EXPECT_EQ(App().CreateWindow(m), 1);
    for (const auto& c : captions)
      EXPECT_EQ(m->AppendItem(Text(c.c_str()), GCallback::Of<&Chooser::Chosen>(&chooser_)), 1);
    menus_.push_back(std::move(menu));
    return m;
  }
  static Rect ScreenRect(GWindow* w) {
    Rect r;
    EXPECT_EQ(w->GetBounds(&r), 1);
    return r;
  }
  // The screen point in the middle of row `index` (rows of the heights given).
  static Point RowPoint(GWindow* menu, const std::vector<int>& heights, int index) {
    const Rect r = ScreenRect(menu);
    int y = r.y + 2 + 4;  // frames, then the list's top margin
    for (int i = 0; i < index; ++i) y += heights[i];
    return Point(r.x + 2 + 1 + 10, y + heights[index] / 2);
  }
  static bool Shown(GWindow* w) { return IsWindowVisible(w->Handle()) != FALSE; }
  std::map<std::uint32_t, char> MenuLegend() {
    return Legend({{kOuterLight, 'O'},
                   {kItemText, 'M'},
                   {kShade, 'G'},
                   {kHighlightBack, 'H'},
                   {kHighlightText, 'Y'}});
  }

  Chooser chooser_;
  std::unique_ptr<tktest::ProbeWindow> parent_;
  std::vector<std::unique_ptr<GPopup>> menus_;
};

TEST_F(PopupTest, WindowParametersAndSchemeValues) {
  GPopup menu(0, 0, 10, 10, parent_.get());
  EXPECT_EQ(menu.Style(), 0x80000000u);
  EXPECT_EQ(menu.ExStyle(), 0u);
  EXPECT_EQ(menu.ClassStyle(), 11u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(menu.BackgroundBrush()), 0x4000000Bu);
  ASSERT_EQ(App().CreateWindow(&menu), 1);
  EXPECT_FALSE(Shown(&menu));
  EXPECT_EQ(menu.FrameWidth(), 2);  // metrics 90 and 91 of the application: 1 each
  String name;
  EXPECT_EQ(std::u16string(menu.GetClassName(name).Text()), u"_classGPopup");
}

TEST_F(PopupTest, SizeFollowsTheItems) {
  // The widest first: items measured before must not count their column.
  GPopup* menu = MakeMenu({u"Gamma wide", u"Beta", u"Alpha"});
  Rect r = ScreenRect(menu);
  // Three 14-pixel items: 4 + 42 + 4 of the list and a frame of 2 around.
  EXPECT_EQ(r.height, 54);
  int widest = 0;
  for (int i = 0; i < 3; ++i)
    widest = std::max(widest, 14 + menu->ItemAt(i)->Caption()->TextExtent().width);
  EXPECT_EQ(r.width, widest + 10 + 2 + 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(menu->ItemAt(i)->Bounds().width, widest + 10);
  // Showing and hiding lays the menu out again: the size stays.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(menu->Popup(10, 10, GPopup::kAnchorBelowRight), 1);
    EXPECT_EQ(menu->SetVisible(0), 1);
    EXPECT_EQ(ScreenRect(menu).width, r.width) << round;
  }
  // A separator is 4 high.
  EXPECT_EQ(menu->AppendItem(Text(u"-"), GCallback()), 1);
  EXPECT_EQ(ScreenRect(menu).height, 58);
  EXPECT_EQ(menu->RemoveItemAt(0), 1);
  EXPECT_EQ(ScreenRect(menu).height, 44);
}

TEST_F(PopupTest, AnchorsAndTheWorkAreasEdges) {
  GPopup* menu = MakeMenu({u"One", u"Two", u"Three"});
  const Rect size = ScreenRect(menu);
  const int w = size.width, h = size.height;
  Rect work;
  ASSERT_EQ(GWindow::GetWorkArea(&work), 1);
  const int py = barstest::kParentY;
  struct Case {
    const char* name;
    Point at;  // in the parent's client area
    int anchor;
    Point corner;  // on the screen
  };
  const Case cases[] = {
      {"above", {100, 150}, GPopup::kAnchorAbove, {100, py + 150 - h}},
      {"left", {100, 150}, GPopup::kAnchorLeft, {100 - w, py + 150}},
      {"left too", {100, 150}, GPopup::kAnchorLeftToo, {100 - w, py + 150}},
      {"below right", {100, 150}, GPopup::kAnchorBelowRight, {100, py + 150}},
      {"any other", {100, 150}, 0, {100, py + 150}},
      {"right edge", {230, 150}, GPopup::kAnchorBelowRight, {work.x + work.width - w, py + 150}},
      {"bottom edge", {100, 290}, GPopup::kAnchorBelowRight, {100, work.y + work.height - h}},
      {"left edge", {5, 150}, GPopup::kAnchorLeft, {work.x, py + 150}},
      {"top edge", {100, 2}, GPopup::kAnchorAbove, {100, work.y}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(menu->Popup(c.at.x, c.at.y, c.anchor), 1) << c.name;
    EXPECT_TRUE(Shown(menu)) << c.name;
    EXPECT_EQ(GetCapture(), menu->Handle()) << c.name;
    EXPECT_EQ(GetFocus(), menu->Handle()) << c.name;
    const Rect r = ScreenRect(menu);
    EXPECT_EQ(Point(r.x, r.y), c.corner) << c.name;
    EXPECT_EQ(menu->SetVisible(0), 1);
    EXPECT_FALSE(Shown(menu));
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(PopupTest, ChoosingByTap) {
  const std::vector<int> rows = {14, 4, 14, 14};
  GPopup* menu = MakeMenu({u"Open", u"-", u"Greyed", u"Close"});
  EXPECT_EQ(menu->EnableItemAt(2, 0), 1);
  std::int16_t enabled = 1;
  EXPECT_EQ(menu->IsItemEnabledAt(2, &enabled), 1);
  EXPECT_EQ(enabled, 0);
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Flush();
  // A release over the separator keeps the menu open.
  Point p = RowPoint(menu, rows, 1);
  Host().Tap(p.x, p.y);
  Flush();
  EXPECT_TRUE(Shown(menu));
  EXPECT_TRUE(chooser_.calls.empty());
  // A greyed item closes it without a call.
  p = RowPoint(menu, rows, 2);
  Host().Tap(p.x, p.y);
  Flush();
  EXPECT_FALSE(Shown(menu));
  EXPECT_TRUE(chooser_.calls.empty());
  // An enabled item closes it and calls with (0, index, 0).
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Flush();
  p = RowPoint(menu, rows, 3);
  Host().Tap(p.x, p.y);
  Flush();
  EXPECT_FALSE(Shown(menu));
  ASSERT_EQ(chooser_.calls.size(), 1u);
  EXPECT_EQ(chooser_.calls[0].a, 0u);
  EXPECT_EQ(chooser_.calls[0].index, 3);
  EXPECT_EQ(chooser_.calls[0].c, 0u);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PopupTest, TheStylusMovesTheHighlightButNeverOntoASeparator) {
  const std::vector<int> rows = {14, 4, 14};
  GPopup* menu = MakeMenu({u"First", u"-", u"Last"});
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Flush();
  EXPECT_EQ(menu->HighlightedIndex(), -1);
  Point p = RowPoint(menu, rows, 2);
  winhost::InputMouseMove(p.x, p.y);
  Flush();
  EXPECT_EQ(menu->HighlightedIndex(), 2);
  p = RowPoint(menu, rows, 1);
  winhost::InputMouseMove(p.x, p.y);
  Flush();
  EXPECT_EQ(menu->HighlightedIndex(), 2);
  // Outside the items: the highlight stays.
  winhost::InputMouseMove(200, 300);
  Flush();
  EXPECT_EQ(menu->HighlightedIndex(), 2);
  p = RowPoint(menu, rows, 0);
  winhost::InputMouseMove(p.x, p.y);
  Flush();
  EXPECT_EQ(menu->HighlightedIndex(), 0);
  // The highlighted row's colours.
  EXPECT_EQ(menu->ItemAt(0)->GetBackgroundColor(), kHighlightBack);
  EXPECT_EQ(menu->ItemAt(0)->GetForegroundColor(), kHighlightText);
  EXPECT_EQ(menu->ItemAt(2)->GetBackgroundColor(), barstest::kFace);
  EXPECT_EQ(menu->ItemAt(2)->GetForegroundColor(), kItemText);
  // Every Popup starts without a highlight.
  menu->SetVisible(0);
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  EXPECT_EQ(menu->HighlightedIndex(), -1);
  EXPECT_EQ(menu->ItemAt(0)->GetBackgroundColor(), barstest::kFace);
}

TEST_F(PopupTest, UpAndDownWrapOverSeparatorsAndReturnChooses) {
  GPopup* menu = MakeMenu({u"-", u"A", u"B", u"-", u"C", u"-"});
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Flush();
  struct Step {
    int key;
    int highlighted;
  };
  const Step steps[] = {
      {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 4}, {VK_DOWN, 1},  // wrapped past the end
      {VK_UP, 4},   {VK_UP, 2},   {VK_UP, 1},   {VK_UP, 4},    // wrapped past the start
      {VK_LEFT, 4},
  };
  for (const Step& s : steps) {
    Host().Key(s.key);
    Flush();
    EXPECT_EQ(menu->HighlightedIndex(), s.highlighted) << s.key;
    EXPECT_TRUE(Shown(menu));
  }
  Host().Key(VK_RETURN);
  Flush();
  EXPECT_FALSE(Shown(menu));
  ASSERT_EQ(chooser_.calls.size(), 1u);
  EXPECT_EQ(chooser_.calls[0].index, 4);
  // Up first wraps to the last item that is no separator.
  chooser_.calls.clear();
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Host().Key(VK_UP);
  Flush();
  EXPECT_EQ(menu->HighlightedIndex(), 4);
  // Return without a highlight chooses nothing.
  GPopup* other = MakeMenu({u"X", u"Y"});
  other->Popup(20, 40, GPopup::kAnchorBelowRight);
  Host().Key(VK_RETURN);
  Flush();
  EXPECT_TRUE(Shown(other));
  EXPECT_TRUE(chooser_.calls.empty());
}

TEST_F(PopupTest, ATapOutsideAnswersThreeAndCloses) {
  GPopup* menu = MakeMenu({u"One", u"Two", u"Three"});
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Flush();
  const Rect r = ScreenRect(menu);
  // Inside (edges included) the press does nothing.
  EXPECT_EQ(GWindow::SendMessage(menu, WM_LBUTTONDOWN, 0, MAKELPARAM(r.width, r.height)), 1);
  EXPECT_TRUE(Shown(menu));
  EXPECT_EQ(GWindow::SendMessage(menu, WM_LBUTTONDOWN, 0, MAKELPARAM(-1, 5)), 3);
  EXPECT_FALSE(Shown(menu));
  EXPECT_EQ(GetCapture(), nullptr);
  // By the stylus: the press outside reaches the menu through its capture.
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Flush();
  Host().Tap(200, 300);
  Flush();
  EXPECT_FALSE(Shown(menu));
  EXPECT_TRUE(chooser_.calls.empty());
}

TEST_F(PopupTest, EscapeGivesTheFocusBack) {
  tktest::ProbeWindow field("field", nullptr, parent_.get(), Rect{10, 10, 50, 20});
  ASSERT_EQ(App().CreateWindow(&field), 1);
  field.SetFocus();
  ASSERT_EQ(GetFocus(), field.Handle());
  GPopup* menu = MakeMenu({u"One", u"Two"});
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Flush();
  EXPECT_EQ(GetFocus(), menu->Handle());
  Host().Key(VK_ESCAPE);
  Flush();
  EXPECT_FALSE(Shown(menu));
  EXPECT_EQ(GetFocus(), field.Handle());
  EXPECT_EQ(GetCapture(), nullptr);
  // So does choosing.
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Host().Key(VK_DOWN);
  Host().Key(VK_RETURN);
  Flush();
  EXPECT_EQ(chooser_.calls.size(), 1u);
  EXPECT_EQ(GetFocus(), field.Handle());
  // Without a window to go back to, Esc just closes.
  SetFocus(nullptr);
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Host().Key(VK_ESCAPE);
  Flush();
  EXPECT_FALSE(Shown(menu));
}

TEST_F(PopupTest, LosingTheCaptureOrTheFocusOrASystemKeyCloses) {
  tktest::ProbeWindow other("other", nullptr, parent_.get(), Rect{10, 10, 50, 20});
  ASSERT_EQ(App().CreateWindow(&other), 1);
  GPopup* menu = MakeMenu({u"One", u"Two"});
  struct Way {
    const char* name;
    std::function<void()> act;
  };
  const Way ways[] = {
      {"capture", [&] { other.SetCapture(1); }},
      {"focus", [&] { other.SetFocus(); }},
      {"system key", [&] { SendMessageW(menu->Handle(), WM_SYSKEYDOWN, VK_MENU, 0); }},
  };
  for (const Way& w : ways) {
    menu->Popup(20, 40, GPopup::kAnchorBelowRight);
    Flush();
    ASSERT_TRUE(Shown(menu)) << w.name;
    w.act();
    Flush();
    EXPECT_FALSE(Shown(menu)) << w.name;
    EXPECT_FALSE(menu->IsVisible()) << w.name;
    ReleaseCapture();
  }
}

TEST_F(PopupTest, ItemOperationsAndBadIndexes) {
  GPopup* menu = MakeMenu({u"Open", u"Recent", u"-", u"Exit"});
  EXPECT_EQ(menu->FindItem(Text(u"Recent")), 1);
  EXPECT_EQ(menu->FindItem(Text(u"recent")), -1);  // case counts
  EXPECT_EQ(menu->FindItem(Text(u"Rec")), -1);     // whole captions
  EXPECT_EQ(menu->FindItem(Text(u"-")), 2);
  EXPECT_EQ(menu->ItemByCaption(Text(u"Exit")), menu->ItemAt(3));
  EXPECT_EQ(menu->ItemByCaption(Text(u"None")), nullptr);
  // A recent file goes in right after the separator.
  EXPECT_EQ(menu->InsertItem(Text(u"a.pdf"), GCallback(), 2), 1);
  EXPECT_EQ(menu->FindItem(Text(u"a.pdf")), 3);
  EXPECT_EQ(menu->InsertItem(Text(u"z.pdf"), GCallback(), 4), 1);  // after the last
  EXPECT_EQ(menu->FindItem(Text(u"z.pdf")), 5);
  EXPECT_EQ(menu->ItemCount(), 6);
  EXPECT_EQ(menu->RemoveItem(Text(u"a.pdf")), 1);
  EXPECT_EQ(menu->RemoveItem(Text(u"a.pdf")), kStatusInvalid);
  std::int16_t flag = 0;
  for (int bad : {-1, 5, 100}) {
    EXPECT_EQ(menu->InsertItem(Text(u"x"), GCallback(), bad), kStatusInvalid) << bad;
    EXPECT_EQ(menu->RemoveItemAt(bad), kStatusInvalid) << bad;
    EXPECT_EQ(menu->CheckItemAt(bad, 1), kStatusInvalid) << bad;
    EXPECT_EQ(menu->EnableItemAt(bad, 0), kStatusInvalid) << bad;
    EXPECT_EQ(menu->IsItemEnabledAt(bad, &flag), kStatusInvalid) << bad;
    EXPECT_EQ(menu->ItemAt(bad), nullptr) << bad;
  }
  EXPECT_EQ(menu->CheckItem(Text(u"Nothing"), 1), kStatusInvalid);
  EXPECT_EQ(menu->ItemCount(), 5);
  // Captions change; "-" makes a separator; a separator takes no text.
  GMenuItemElement* item = menu->ItemAt(0);
  EXPECT_EQ(item->SetCaption(Text(u"Open...")), 1);
  EXPECT_EQ(std::u16string(item->GetCaption().Text()), u"Open...");
  EXPECT_EQ(item->SetCaption(Text(u"-")), 1);
  EXPECT_TRUE(item->IsSeparator());
  EXPECT_EQ(std::u16string(item->GetCaption().Text()), u"-");
  EXPECT_EQ(item->SetCaption(Text(u"Back")), kStatusInvalid);
}

TEST_F(PopupTest, AnEmptyMenuHasNothingToHighlight) {
  GPopup* menu = MakeMenu({});
  EXPECT_EQ(menu->Popup(20, 40, GPopup::kAnchorBelowRight), 1);
  Flush();
  for (int key : {VK_DOWN, VK_UP, VK_RETURN}) {
    Host().Key(key);
    Flush();
    EXPECT_EQ(menu->HighlightedIndex(), -1);
  }
  const Rect r = ScreenRect(menu);
  Host().Tap(r.x + r.width / 2, r.y + r.height / 2);
  winhost::InputMouseMove(r.x + 3, r.y + 3);
  Flush();
  EXPECT_TRUE(Shown(menu));
  EXPECT_TRUE(chooser_.calls.empty());
  // The inside is the item background.
  EXPECT_EQ(CountOther(Rect{r.x + 2 - barstest::kParentX, r.y + 2 - barstest::kParentY, r.width - 4,
                            r.height - 4},
                       barstest::kFace),
            0);
  // Only separators: nothing to highlight either.
  GPopup* lines = MakeMenu({u"-", u"-"});
  lines->Popup(20, 40, GPopup::kAnchorBelowRight);
  Host().Key(VK_DOWN);
  Host().Key(VK_RETURN);
  Flush();
  EXPECT_EQ(lines->HighlightedIndex(), -1);
  EXPECT_TRUE(chooser_.calls.empty());
}

TEST_F(PopupTest, LookOfFramesSeparatorAndHighlight) {
  GPopup* menu = MakeMenu({u"Ab", u"-", u"Cd"});
  menu->EnableItemAt(2, 0);
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Host().Key(VK_DOWN);
  Flush();
  const Rect r = ScreenRect(menu);
  const int x = r.x - barstest::kParentX, y = r.y - barstest::kParentY;
  // Top-left corner: the outer frame's light, the inner frame's light, then
  // the list's margins on the item background; the highlighted first row
  // starts after the top margin.
  EXPECT_EQ(Map(x, y, 8, 8, MenuLegend()),
            "\n"
            "OOOOOOOO\n"
            "OLLLLLLL\n"
            "OLFFFFFF\n"
            "OLFFFFFF\n"
            "OLFFFFFF\n"
            "OLFFFFFF\n"
            "OLFHHHHH\n"
            "OLFHHHHH");
  // Bottom-right corner: the dark sides.
  EXPECT_EQ(Map(x + r.width - 4, y + r.height - 4, 4, 4, MenuLegend()),
            "\n"
            "FFSD\n"
            "FFSD\n"
            "SSSD\n"
            "DDDD");
  // The separator row: shade line and light line between background lines,
  // two pixels short of each side.
  EXPECT_EQ(Map(x + 2, y + 2 + 4 + 14, 8, 4, MenuLegend()),
            "\n"
            "FFFFFFFF\n"
            "FFFGGGGG\n"
            "FFFLLLLL\n"
            "FFFFFFFF");
}

TEST_F(PopupTest, ACheckedItemShowsTheCheckMark) {
  GPopup* menu = MakeMenu({u"Fit width", u"Fit page"});
  EXPECT_EQ(menu->CheckItemAt(1, 1), 1);
  EXPECT_TRUE(menu->ItemAt(1)->IsChecked());
  EXPECT_EQ(menu->CheckItem(Text(u"Fit width"), 0), 1);
  EXPECT_FALSE(menu->ItemAt(0)->IsChecked());
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Flush();
  const Rect r = ScreenRect(menu);
  auto picture = LoadBuiltin(BuiltinImage::kCheckMark);
  // The 3 x 3 mark centred in the 14 x 14 column of row 1.
  const int cx = r.x - barstest::kParentX + 2 + 1, cy = r.y - barstest::kParentY + 2 + 4 + 14;
  const std::string checked = PictureMap(cx, cy, 14, 14, picture.get(), 5, 5);
  EXPECT_EQ(std::count(checked.begin(), checked.end(), 'p'), 9) << checked;
  EXPECT_EQ(std::count(checked.begin(), checked.end(), 'F'), 14 * 14 - 9) << checked;
  // Row 0 has none.
  EXPECT_EQ(CountOther(Rect{cx, cy - 14, 14, 14}, barstest::kFace), 0);
  // Unchecking takes it away again.
  menu->CheckItemAt(1, 0);
  menu->Invalidate(TRUE);
  Flush();
  EXPECT_EQ(CountOther(Rect{cx, cy, 14, 14}, barstest::kFace), 0);
}

TEST_F(PopupTest, DeletingAShownMenuLetsTheCaptureGo) {
  GPopup* menu = MakeMenu({u"One"});
  menu->Popup(20, 40, GPopup::kAnchorBelowRight);
  Flush();
  ASSERT_EQ(GetCapture(), menu->Handle());
  menus_.clear();
  EXPECT_EQ(GetCapture(), nullptr);
  Host().Tap(100, 100);
  Flush();
}

}  // namespace
