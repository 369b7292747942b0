// The scroll view: which bars a page needs (the thresholds), where the bars
// go, the scroll messages and keys, the pixels after scrolling by keys,
// arrows, pages and thumb drags, the fit size and the area, a view without
// bars, a resize, a tap ending a drag, the layers in the platform's z-order,
// and GView.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "controls/scroll_view.h"
#include "tests/controls/view_support.h"

namespace {

using viewtest::GradientDocument;
using viewtest::Note;
using viewtest::ViewTest;

constexpr int kThickness = 16;  // metric 100 of the application's scheme

class ScrollViewTest : public ViewTest {
 protected:
  // A window's rectangle in its parent's client coordinates.
  static Rect PlaceOf(GWindow* w) {
    Rect r;
    EXPECT_EQ(w->GWindow::GetBounds(&r), 1);
    Point corner(r.x, r.y);
    w->Parent()->ScreenToClient(&corner);
    return Rect{corner.x, corner.y, r.width, r.height};
  }
  static bool Visible(GWindow* w) { return IsWindowVisible(w->Handle()) != FALSE; }
  // The bars' rectangles, where they show, for PageMismatches.
  static std::vector<Rect> Bars(GScrollView* v) {
    std::vector<Rect> out;
    if (v->HorizontalBarShown()) out.push_back(PlaceOf(v->HorizontalBar()));
    if (v->VerticalBarShown()) out.push_back(PlaceOf(v->VerticalBar()));
    return out;
  }
};

TEST_F(ScrollViewTest, ConstructionSchemeAndClassNames) {
  GScrollView view(0, 0, 240, 268, parent_.get());
  ASSERT_EQ(App().CreateWindow(&view), 1);
  EXPECT_EQ(view.BackgroundColor(), barstest::kShadow);  // colour 11
  EXPECT_EQ(view.BarThickness(), kThickness);
  String name;
  EXPECT_EQ(std::u16string(view.GetClassName(name).Text()), u"_classGScrollView");
  GView plain(0, 0, 240, 268, parent_.get());
  ASSERT_EQ(App().CreateWindow(&plain), 1);
  EXPECT_EQ(std::u16string(plain.GetClassName(name).Text()), u"_classGView");
  EXPECT_EQ(plain.BackgroundColor(), barstest::kShadow);
  EXPECT_EQ(GBaseView::FromWindow(&plain), &plain);
}

// A page exactly as high as the client height less the bar thickness needs
// no vertical bar; one pixel more does. Likewise across.
TEST_F(ScrollViewTest, BarThresholds) {
  struct Case {
    int w, h;
    bool horizontal, vertical;
  };
  const Case cases[] = {
      {100, 268 - kThickness, false, false},
      {100, 268 - kThickness + 1, false, true},
      {240 - 11, 100, false, false},
      {240 - 11 + 1, 100, true, false},
      {1000, 1000, true, true},
      {10, 10, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    GradientDocument doc(c.w, c.h);
    auto* view = MakeView<GScrollView>(0, 0, 240, 268, &doc, false);
    view->SetBarPlacement(40, 20, 0, 0);
    view->UpdateLayout();
    Flush();
    EXPECT_EQ(view->HorizontalBarShown(), c.horizontal);
    EXPECT_EQ(view->VerticalBarShown(), c.vertical);
    EXPECT_EQ(Visible(view->HorizontalBar()), c.horizontal);
    EXPECT_EQ(Visible(view->VerticalBar()), c.vertical);
    EXPECT_EQ(view->VerticalReserve(), c.vertical ? kThickness : 0);
    // The bottom strip is kept whether the bar shows or not.
    EXPECT_EQ(view->ViewArea(),
              (Rect{11, 0, 240 - 11 - (c.vertical ? kThickness : 0), 268 - kThickness}));
    if (c.vertical) {
      EXPECT_EQ(PlaceOf(view->VerticalBar()), (Rect{224, 20, 16, 268 - 16 - 20 + 1}));
    }
    EXPECT_EQ(PageMismatches(view, 0, 0, Bars(view)), 0);
    DropView(view);
  }
}

// The horizontal bar starts at x = 200 and, when both bars show, stops one
// bar thickness short of the right edge. (A view wider than the screen: only
// the geometry is looked at.)
TEST_F(ScrollViewTest, HorizontalBarPlacement) {
  struct Case {
    int w, h;
    int left, top, rightInset, bottomInset;
    Rect bar;
  };
  const Case cases[] = {
      {1000, 1000, 200, 20, 0, 0, {200, 252, 400 - 200 - 16, 16}},
      {1000, 100, 200, 20, 0, 0, {200, 252, 400 - 200, 16}},
      {1000, 1000, 200, 20, 30, 5, {200, 247, 400 - 200 - 30, 16}},
      {1000, 100, 150, 20, 10, 0, {150, 252, 400 - 150 - 10, 16}},
  };
  for (const Case& c : cases) {
    GradientDocument doc(c.w, c.h);
    auto* view = MakeView<GScrollView>(0, 0, 400, 268, &doc, false);
    view->SetBarPlacement(c.left, c.top, c.rightInset, c.bottomInset);
    view->UpdateLayout();
    ASSERT_TRUE(view->HorizontalBarShown());
    EXPECT_EQ(PlaceOf(view->HorizontalBar()), c.bar) << c.h << " " << c.rightInset;
    if (view->VerticalBarShown()) {
      EXPECT_EQ(PlaceOf(view->VerticalBar()), (Rect{384, c.top, 16, 268 - 16 - c.top + 1}));
    }
    DropView(view);
  }
}

TEST_F(ScrollViewTest, PixelScrollFourSixteenScrollsRightBySixteen) {
  GradientDocument doc(1000, 1000);
  auto* view = MakeView<GScrollView>(0, 0, 240, 268, &doc, false);
  view->SetBarPlacement(40, 20, 0, 0);
  view->UpdateLayout();
  Flush();
  const COLORREF before = Snap().At(100, 100);
  EXPECT_EQ(GWindow::SendMessage(view, GM_PIXELSCROLL, kScrollRight, 16), 1);
  Flush();
  EXPECT_EQ(view->Visible().x, 16);
  EXPECT_EQ(view->HorizontalBar()->GetPosition(), 16);
  // The content moved 16 pixels to the left.
  EXPECT_EQ(Snap().At(84, 100), before);
  EXPECT_EQ(PageMismatches(view, 0, 0, Bars(view)), 0);
  // The other directions, and one that is none.
  struct Case {
    WPARAM direction;
    LPARAM pixels;
    Point offset;
  };
  const Case cases[] = {{kScrollDown, 30, {16, 30}},
                        {kScrollLeft, 100, {0, 30}},
                        {kScrollUp, 7, {0, 23}},
                        {16, 50, {0, 23}},
                        {kScrollDown, 1 << 30, {0, 1000 - 252}}};
  for (const Case& c : cases) {
    EXPECT_EQ(view->OnScrollPixels(c.direction, c.pixels), 1);
    EXPECT_EQ(view->Visible().x, c.offset.x) << c.direction;
    EXPECT_EQ(view->Visible().y, c.offset.y) << c.direction;
    EXPECT_EQ(view->VerticalBar()->GetPosition(), c.offset.y);
    EXPECT_EQ(view->HorizontalBar()->GetPosition(), c.offset.x);
  }
}

TEST_F(ScrollViewTest, KeysPageAndStep) {
  GradientDocument doc(1000, 1000);
  auto* view = MakeView<GScrollView>(0, 0, 240, 268, &doc, false);
  view->SetBarPlacement(40, 20, 0, 0);
  view->UpdateLayout();
  view->SetFocus();
  Flush();
  ASSERT_EQ(view->Visible(), (Rect{0, 0, 213, 252}));
  struct Step {
    int key;
    Point offset;
  };
  const Step steps[] = {
      {VK_NEXT, {0, 252}}, {VK_NEXT, {0, 504}}, {VK_DOWN, {0, 508}}, {VK_RIGHT, {4, 508}},
      {VK_LEFT, {0, 508}}, {VK_LEFT, {0, 508}}, {VK_UP, {0, 504}},   {VK_PRIOR, {0, 252}},
      {VK_NEXT, {0, 504}}, {VK_NEXT, {0, 748}}, {VK_HOME, {0, 748}},
  };
  for (const Step& s : steps) {
    Host().Key(s.key);
    Flush();
    EXPECT_EQ(view->Visible().x, s.offset.x) << s.key;
    EXPECT_EQ(view->Visible().y, s.offset.y) << s.key;
    EXPECT_EQ(view->VerticalBar()->GetPosition(), s.offset.y) << s.key;
    EXPECT_EQ(PageMismatches(view, 0, 0, Bars(view)), 0) << s.key;
  }
  EXPECT_EQ(view->OnKeyDown(VK_HOME), 0);  // not handled: it goes on
  // Pages sideways.
  EXPECT_EQ(view->OnScrollPage(kScrollRight), 1);
  EXPECT_EQ(view->Visible().x, 213);
  EXPECT_EQ(view->OnScrollPage(kScrollLeft), 1);
  EXPECT_EQ(view->Visible().x, 0);
}

TEST_F(ScrollViewTest, APageThatFitsShowsNoBarsAndKeysDoNothing) {
  GradientDocument doc(120, 90);
  auto* view = MakeView<GScrollView>(0, 0, 240, 268, &doc);
  view->SetFocus();
  EXPECT_FALSE(view->HorizontalBarShown());
  EXPECT_FALSE(view->VerticalBarShown());
  const Rect page = view->PageRect();
  for (int key : {VK_NEXT, VK_PRIOR, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) {
    Host().Key(key);
    Flush();
    EXPECT_EQ(view->Visible(), (Rect{0, 0, 120, 90})) << key;
  }
  EXPECT_EQ(view->PageRect(), page);
  EXPECT_EQ(PageMismatches(view, 0, 0), 0);
  // The ring around the page in the background (colour 11).
  EXPECT_EQ(CountOther(Rect{0, 0, 240, page.y}, barstest::kShadow), 0);
}

// After scrolling by keys, the bars' arrows, taps on the track and thumb
// drags the view shows the page at the new offsets.
TEST_F(ScrollViewTest, EveryWayOfScrollingShowsThePageAtTheNewOffset) {
  GradientDocument doc(700, 900);
  auto* view = MakeView<GScrollView>(0, 0, 240, 268, &doc, false);
  view->SetBarPlacement(40, 20, 0, 0);
  view->UpdateLayout();
  view->SetFocus();
  Flush();
  GCScrollBar* h = view->HorizontalBar();
  GCScrollBar* v = view->VerticalBar();
  ASSERT_TRUE(view->HorizontalBarShown());
  ASSERT_TRUE(view->VerticalBarShown());
  const int sx = barstest::kParentX, sy = barstest::kParentY;  // screen origin of the view
  auto screenOf = [&](GWindow* w, int dx, int dy) {
    const Rect r = PlaceOf(w);
    const Rect bar = PlaceOf(w->Parent());
    return Point(sx + bar.x + r.x + dx, sy + bar.y + r.y + dy);
  };
  struct Way {
    const char* name;
    std::function<void()> act;
  };
  const Way ways[] = {
      {"key PgDn", [&] { Host().Key(VK_NEXT); }},
      {"key Right", [&] { Host().Key(VK_RIGHT); }},
      {"down arrow",
       [&] {
         const Point p = screenOf(v->SecondArrow(), 5, 5);
         Host().Tap(p.x, p.y);
       }},
      {"right arrow",
       [&] {
         const Point p = screenOf(h->SecondArrow(), 5, 5);
         Host().Tap(p.x, p.y);
       }},
      {"track above the thumb",
       [&] {
         const Point p = screenOf(v->Thumb(), 5, -3);
         Host().Tap(p.x, p.y);
       }},
      {"track right of the thumb",
       [&] {
         const Point p = screenOf(h->Thumb(), h->Thumb()->Size().x + 3, 5);
         Host().Tap(p.x, p.y);
       }},
      {"horizontal thumb dragged",
       [&] {
         const Point p = screenOf(h->Thumb(), 3, 5);
         Host().Drag(p.x, p.y, p.x - 25, p.y, 5);
       }},
      {"vertical thumb dragged",
       [&] {
         const Point p = screenOf(v->Thumb(), 5, 3);
         Host().Drag(p.x, p.y, p.x, p.y + 40, 4);
       }},
  };
  Rect last = view->Visible();
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    w.act();
    Flush();
    // The bars post their notifications to the dispatcher's queue.
    dispatcher_->ProcessQueue();
    Flush();
    EXPECT_NE(view->Visible(), last);  // it scrolled
    last = view->Visible();
    EXPECT_EQ(h->GetPosition(), last.x);
    EXPECT_EQ(v->GetPosition(), last.y);
    EXPECT_EQ(PageMismatches(view, 0, 0, Bars(view)), 0);
  }
}

TEST_F(ScrollViewTest, ScrollByMovesTheThumbsToo) {
  GradientDocument doc(1000, 1000);
  auto* view = MakeView<GScrollView>(0, 0, 240, 268, &doc, false);
  view->SetBarPlacement(40, 20, 0, 0);
  view->UpdateLayout();
  int dx = 50, dy = 70;
  EXPECT_EQ(view->ScrollBy(&dx, &dy), 1);
  EXPECT_EQ(dx, 50);
  EXPECT_EQ(dy, 70);
  EXPECT_EQ(view->HorizontalBar()->GetPosition(), 50);
  EXPECT_EQ(view->VerticalBar()->GetPosition(), 70);
  Flush();
  EXPECT_EQ(PageMismatches(view, 0, 0, Bars(view)), 0);
}

TEST_F(ScrollViewTest, FitSizeAndArea) {
  struct Case {
    int w, h;
    Point fit;
  };
  // The fit size counts a vertical bar whether it shows or not.
  for (const Case c :
       {Case{1000, 1000, {213, 252}}, Case{1000, 100, {213, 252}}, Case{100, 100, {213, 252}}}) {
    GradientDocument doc(c.w, c.h);
    auto* view = MakeView<GScrollView>(0, 0, 240, 268, &doc);
    Point fit;
    EXPECT_EQ(view->GetFitSize(&fit), 1);
    EXPECT_EQ(fit, c.fit) << c.h;
    Rect area;
    EXPECT_EQ(view->GetArea(&area), 1);
    EXPECT_EQ(area, (Rect{229, 268, 229, 268 - kThickness}));
    EXPECT_EQ(view->GetFitSize(nullptr), kStatusInvalid);
    DropView(view);
  }
}

TEST_F(ScrollViewTest, WithoutBarsScrollRequestsAreRefused) {
  GradientDocument doc(1000, 1000);
  auto view = std::make_unique<GScrollView>(0, 0, 240, 268, parent_.get());
  ASSERT_EQ(App().CreateWindow(view.get()), 1);
  view->AttachDocument(&doc);
  EXPECT_EQ(view->UpdateLayout(), 1);
  EXPECT_EQ(view->OnScrollPixels(kScrollRight, 16), kStatusInvalid);
  EXPECT_EQ(view->OnScrollPage(kScrollDown), kStatusInvalid);
  EXPECT_EQ(view->Visible().x, 0);
  // The keys go through the same requests.
  EXPECT_EQ(view->OnKeyDown(VK_NEXT), kStatusInvalid);
}

TEST_F(ScrollViewTest, AResizePlacesThePageAndTheBarsAgain) {
  GradientDocument doc(1000, 1000);
  auto* view = MakeView<GScrollView>(0, 0, 240, 268, &doc, false);
  view->SetBarPlacement(40, 20, 0, 0);
  view->UpdateLayout();
  view->Move(0, 0, 200, 200);
  Flush();
  EXPECT_EQ(view->ViewArea(), (Rect{11, 0, 200 - 11 - 16, 200 - 16}));
  EXPECT_EQ(view->Visible().width, 173);
  EXPECT_EQ(PlaceOf(view->VerticalBar()), (Rect{184, 20, 16, 200 - 16 - 20 + 1}));
  EXPECT_EQ(PlaceOf(view->HorizontalBar()), (Rect{40, 184, 200 - 40 - 16, 16}));
  EXPECT_EQ(PageMismatches(view, 0, 0, Bars(view)), 0);
}

TEST_F(ScrollViewTest, ATapEndsADragAndGivesUpTheCapture) {
  GradientDocument doc(1000, 1000);
  doc.notes = {Note{GAnnotationInfo::kKindNote, {60, 30, 60, 60}}};
  auto* view = MakeView<GScrollView>(0, 0, 240, 268, &doc);
  const auto& list = view->AnnotationWindows();
  ASSERT_EQ(list.Count(), 1);
  auto* note = static_cast<GCTextAnnotation*>(list.FirstNode()->item);
  ASSERT_EQ(note->RequestMove(), 1);
  EXPECT_EQ(App().IsMessageBlocked(WM_PAINT), 1);
  // The tap comes without a move before it: the note goes where it is.
  Down(120, 100);
  EXPECT_FALSE(view->IsDragging());
  EXPECT_EQ(PlaceOf(note), (Rect{100, 99, 60, 60}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(App().IsMessageBlocked(WM_PAINT), 0);
  Up(120, 100);
  // Without a drag a tap gives the view the focus.
  Down(30, 200);
  EXPECT_EQ(GetFocus(), view->Handle());
  Up(30, 200);
}

// The layers read back from the platform's z-order: bars after anchor 2,
// other children after 3, notes after 4, icons after 5.
TEST_F(ScrollViewTest, LayersStandInThePlatformsZOrder) {
  GradientDocument doc(1000, 1000);
  doc.notes = {Note{GAnnotationInfo::kKindIcon, {40, 30, 0, 0}, GAnnotationInfo::kShown, 1},
               Note{GAnnotationInfo::kKindNote, {60, 30, 30, 20}, GAnnotationInfo::kShown, 0}};
  auto* view = MakeView<GScrollView>(0, 0, 240, 268, &doc);
  tktest::ProbeWindow child("child", nullptr, view, Rect{0, 0, 10, 10});
  ASSERT_EQ(App().CreateWindow(&child), 1);
  view->UpdateLayout();  // the notes made again, after the child
  std::vector<HWND> notes;
  const auto& list = view->AnnotationWindows();
  for (auto* n = list.FirstNode(); n != list.Sentinel(); n = n->next)
    notes.push_back(n->item->Handle());
  ASSERT_EQ(notes.size(), 2u);
  std::vector<HWND> anchors;
  for (int n = 1; n <= 6; ++n) anchors.push_back(view->Anchor(n)->Window()->Handle());
  std::vector<HWND> order;
  for (HWND h = GetWindow(view->Handle(), GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT))
    order.push_back(h);
  ASSERT_EQ(order.size(), 11u);
  // The bars in either order (each layout places them again).
  const std::set<HWND> bars(order.begin() + 2, order.begin() + 4);
  EXPECT_EQ(bars, (std::set<HWND>{view->HorizontalBar()->Handle(), view->VerticalBar()->Handle()}));
  order.erase(order.begin() + 2, order.begin() + 4);
  const std::vector<HWND> expected = {anchors[0],     anchors[1], anchors[2],
                                      child.Handle(), anchors[3], notes[1],
                                      anchors[4],     notes[0],   anchors[5]};
  EXPECT_EQ(order, expected);
}

}  // namespace
