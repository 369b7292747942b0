// The base view and the layer view: construction, page placement (a small
// page centred and not scrollable, the requested centre, the document's
// scroll position), clamped scrolling written back, the pixels after
// scrolling by keys and by ScrollBy, the inset strip, documents that answer
// nothing, the view found from a window, and the six layer anchors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/base_view.h"
#include "tests/controls/view_support.h"

namespace {

using viewtest::GradientDocument;
using viewtest::ViewTest;

class BaseViewTest : public ViewTest {};

TEST_F(BaseViewTest, ConstructionAndSchemeValues) {
  // The geometry is worked out in the constructor, before a window exists. From 240 by 200 the
  // width loses the 11-pixel inset and 20 pixels at the right, giving 209, and the height loses 20
  // at the bottom, giving 180. Visible is in page coordinates and starts at 0; ViewArea is in
  // window coordinates and starts at 11.
  GBaseView view(0, 0, 240, 200, parent_.get());
  EXPECT_EQ(view.Style(), 0x46000000u);
  EXPECT_EQ(view.ClassStyle(), 3u);
  EXPECT_EQ(view.BackgroundBrush(), nullptr);
  EXPECT_EQ(view.ForegroundColor(), 0x090909u);
  EXPECT_EQ(view.BackgroundColor(), 0x80AA90u);
  EXPECT_EQ(view.Visible(), (Rect{0, 0, 209, 180}));
  EXPECT_EQ(view.ViewArea(), (Rect{11, 0, 209, 180}));
  EXPECT_EQ(view.PageRect(), view.ViewArea());
  EXPECT_EQ(view.OuterArea(), view.ViewArea());
  ASSERT_EQ(App().CreateWindow(&view), 1);
  // Style 0x46000000 lacks WS_VISIBLE, so a successful creation still leaves the window hidden.
  EXPECT_FALSE(IsWindowVisible(view.Handle()));
  // Creation replaces the constructor's 0x80AA90 with the scheme's window colour, so a colour read
  // before CreateWindow is not the one painted later.
  EXPECT_EQ(view.BackgroundColor(), barstest::kWindow);  // colour 33
  // The view area does not follow from this 16 alone: created views in the tests below still keep
  // 20 pixels free at the right and bottom.
  EXPECT_EQ(view.VerticalReserve(), 16);                 // metric 100
  EXPECT_EQ(view.HorizontalReserve(), 16);               // metric 101
  Rect r;
  // GetBounds answers the view area, not the window's full 240 by 200 rectangle.
  EXPECT_EQ(view.GetBounds(&r), 1);
  EXPECT_EQ(r, view.ViewArea());
  EXPECT_EQ(view.GetBounds(nullptr), kStatusInvalid);
  String name;
  EXPECT_EQ(std::u16string(view.GetClassName(name).Text()), u"_classGBaseView");
  GLayerView layer(0, 0, 100, 100, parent_.get());
  EXPECT_EQ(std::u16string(layer.GetClassName(name).Text()), u"_classGLayerView");
}

TEST_F(BaseViewTest, AttachingTellsTheDocumentAndTheViewIsFoundFromTheWindow) {
  GradientDocument doc(300, 300);
  auto* view = MakeView<GBaseView>(0, 0, 240, 200, nullptr, false);
  // A null document is refused and leaves the view without one; clearing the document is
  // DetachDocument's work.
  EXPECT_EQ(view->AttachDocument(nullptr), kStatusInvalid);
  EXPECT_EQ(view->Document(), nullptr);
  EXPECT_EQ(view->AttachDocument(&doc), 1);
  EXPECT_EQ(doc.view, view);
  EXPECT_EQ(GBaseView::FromWindow(doc.view), view);
  // The parent is a window but not a view, so the lookup must tell the kinds apart and not merely
  // cast; a null window is answered with null too.
  EXPECT_EQ(GBaseView::FromWindow(parent_.get()), nullptr);
  EXPECT_EQ(GBaseView::FromWindow(nullptr), nullptr);
  auto* layer = MakeView<GLayerView>(0, 0, 100, 100, nullptr, false);
  // The lookup also has to accept a class derived from the base view.
  EXPECT_EQ(GBaseView::FromWindow(layer), layer);
  view->DetachDocument();
  EXPECT_EQ(view->Document(), nullptr);
}

TEST_F(BaseViewTest, SmallPageIsCentredAndCannotBeScrolled) {
  GradientDocument doc(100, 80);
  // Across, (209 - 100) / 2 is 54 after rounding down, added to the inset of 11; down, (180 - 80)
  // / 2 is 50.
  auto* view = MakeView<GBaseView>(0, 0, 240, 200, &doc);
  // The view area (11, 0, 209, 180) with the page in its middle.
  EXPECT_EQ(view->PageRect(), (Rect{11 + 54, 50, 100, 80}));
  EXPECT_EQ(view->Visible(), (Rect{0, 0, 100, 80}));
  struct Case {
    int dx, dy;
  };
  for (const Case c : {Case{50, 0}, Case{-50, 0}, Case{0, 30}, Case{0, -30}, Case{7, -7}}) {
    // The scroll calls take the wanted distance and overwrite it with the distance really moved.
    // Copies keep the case intact, and both come back as 0 because the whole page is already
    // visible.
    int dx = c.dx, dy = c.dy;
    EXPECT_EQ(view->ScrollX(&dx), 1);
    EXPECT_EQ(view->ScrollY(&dy), 1);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // The calls above have set both values to 0, so they are loaded again; otherwise ScrollBy
    // would be asked for no movement at all.
    dx = c.dx, dy = c.dy;
    EXPECT_EQ(view->ScrollBy(&dx, &dy), 1);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(view->Visible(), (Rect{0, 0, 100, 80}));
  }
  Flush();
  EXPECT_EQ(PageMismatches(view, 0, 0), 0);
  // The ring around the page, the inset strip included, is the background.
  EXPECT_EQ(CountOther(Rect{0, 0, 220, 50}, barstest::kWindow), 0);
  // Together the four rectangles frame the page without a gap: rows 0 to 49 and 130 to 179 at full
  // width, then columns 0 to 64 and 165 to 219 beside it.
  EXPECT_EQ(CountOther(Rect{0, 130, 220, 50}, barstest::kWindow), 0);
  EXPECT_EQ(CountOther(Rect{0, 50, 65, 80}, barstest::kWindow), 0);
  EXPECT_EQ(CountOther(Rect{165, 50, 55, 80}, barstest::kWindow), 0);
}

TEST_F(BaseViewTest, RequestedCentreAndTheDocumentsScrollPosition) {
  // A 1000-pixel page in a 200-pixel view.
  GradientDocument doc(1000, 1000);
  // The odd size leaves a round view area: 231 - 11 - 20 and 220 - 20 are both 200.
  auto* view = MakeView<GBaseView>(0, 0, 231, 220, &doc);
  ASSERT_EQ(view->ViewArea().width, 200);
  struct Case {
    double centre;
    int expected;
  };
  // The centre is a fraction of the page, and half the view is taken off to get the offset. 0.5
  // gives 500 - 100 = 400; 0.99 gives 890, cut to the limit 1000 - 200 = 800; 0.05 gives -50,
  // raised to 0.
  for (const Case c : {Case{0.5, 400}, Case{0.99, 800}, Case{0.05, 0}, Case{0.3, 200}}) {
    view->RequestCentre(c.centre, c.centre);
    EXPECT_EQ(view->UpdateLayout(), 1);
    EXPECT_EQ(view->Visible().x, c.expected) << c.centre;
    EXPECT_EQ(view->Visible().y, c.expected) << c.centre;
    // The request is used once.
    EXPECT_EQ(view->RequestedCentreX(), 0.0);
    // Zero stands for no request, so the next layout falls back on the document's scroll position.
    EXPECT_EQ(view->RequestedCentreY(), 0.0);
  }
  // Without a request the document's scroll position counts, clamped.
  doc.scroll = Point(30, 990);
  // 30 is within range and stays; 990 lies past the last offset and becomes 800.
  view->UpdateLayout();
  EXPECT_EQ(view->Visible(), (Rect{30, 800, 200, 200}));
  EXPECT_EQ(view->Content(), (Rect{0, 0, 1000, 1000}));
}

TEST_F(BaseViewTest, ScrollingIsClampedAndWrittenBack) {
  GradientDocument doc(1000, 600);
  // With 200 by 200 pixels showing, the offsets may run to 800 across and 400 down.
  auto* view = MakeView<GBaseView>(0, 0, 231, 220, &doc);
  doc.scroll = Point(30, 20);
  view->UpdateLayout();
  Flush();
  // From offset 30 only 30 pixels remain to the left, so -1000 comes back as -30. A caller has to
  // use the returned distance, not the one it asked for.
  int dx = -1000;
  EXPECT_EQ(view->ScrollX(&dx), 1);
  EXPECT_EQ(dx, -30);
  EXPECT_EQ(view->Visible().x, 0);
  dx = 5000;
  EXPECT_EQ(view->ScrollX(&dx), 1);
  EXPECT_EQ(dx, 800);
  int dy = -7;
  EXPECT_EQ(view->ScrollY(&dy), 1);
  EXPECT_EQ(dy, -7);
  EXPECT_EQ(view->Visible().y, 13);
  dy = 1000;
  EXPECT_EQ(view->ScrollY(&dy), 1);
  // The previous step went from 20 to 13, which leaves 387 pixels to the lower limit.
  EXPECT_EQ(dy, 400 - 13);
  // From (800, 400) the two axes are clamped separately: -50 fits and gives 750, while -500 is cut
  // to -400 and gives 0.
  dx = -50, dy = -500;
  EXPECT_EQ(view->ScrollBy(&dx, &dy), 1);
  EXPECT_EQ(dx, -50);
  EXPECT_EQ(dy, -400);
  EXPECT_EQ(view->Visible(), (Rect{750, 0, 200, 200}));
  EXPECT_EQ(view->ScrollX(nullptr), kStatusInvalid);
  EXPECT_EQ(view->ScrollBy(&dx, nullptr), kStatusInvalid);
  Flush();
  EXPECT_EQ(PageMismatches(view, 0, 0), 0);
}

TEST_F(BaseViewTest, ArrowKeysScrollByTwentyAndThePixelsFollow) {
  GradientDocument doc(700, 500);
  auto* view = MakeView<GBaseView>(0, 0, 231, 220, &doc);
  // Keys go to the focused window, so without this the view would not receive them.
  view->SetFocus();
  struct Step {
    int key;
    Rect visible;
  };
  // The second VK_UP starts at the top edge and must change nothing, and VK_HOME leaves the
  // position alone as well.
  const Step steps[] = {
      {VK_RIGHT, {20, 0, 200, 200}}, {VK_RIGHT, {40, 0, 200, 200}}, {VK_DOWN, {40, 20, 200, 200}},
      {VK_LEFT, {20, 20, 200, 200}}, {VK_UP, {20, 0, 200, 200}},    {VK_UP, {20, 0, 200, 200}},
      {VK_HOME, {20, 0, 200, 200}},
  };
  for (const Step& s : steps) {
    Host().Key(s.key);
    Flush();
    EXPECT_EQ(view->Visible(), s.visible) << s.key;
    EXPECT_EQ(PageMismatches(view, 0, 0), 0) << s.key;
  }
}

TEST_F(BaseViewTest, InsetStripAndBandsArePaintedInTheBackground) {
  GradientDocument doc(1000, 1000);
  auto* view = MakeView<GBaseView>(0, 0, 240, 200, &doc);
  // The 11-pixel strip at the left and the bar reserves (no bars here).
  EXPECT_EQ(CountOther(Rect{0, 0, 11, 200}, barstest::kWindow), 0);
  EXPECT_EQ(CountOther(Rect{220, 0, 20, 200}, barstest::kWindow), 0);
  EXPECT_EQ(CountOther(Rect{0, 180, 240, 20}, barstest::kWindow), 0);
  EXPECT_EQ(PageMismatches(view, 0, 0), 0);
  view->SetInsetX(40);
  EXPECT_EQ(view->InsetX(), 40);
}

TEST_F(BaseViewTest, ScrollsMoveThePixelsAndPaintOnlyTheUncoveredBand) {
  GradientDocument doc(1000, 1000);
  auto* view = MakeView<GBaseView>(0, 0, 231, 220, &doc);
  // With the erase held back only the paint runs: what it draws is the band
  // the scroll uncovered, the rest are the moved pixels.
  App().BlockMessage(WM_ERASEBKGND);
  struct Step {
    int dx, dy;
    Rect source, destination;
  };
  // The offset carries over from step to step: (30, 0), (10, 0), (10, 20), (10, 5). In the first
  // step page columns 200 to 229 come into view, and their place is the right end of the view
  // area, 11 + 200 - 30 = 181. Scrolling back uncovers the band at the opposite edge instead.
  const Step steps[] = {
      {30, 0, {200, 0, 30, 200}, {181, 0, 30, 200}},
      {-20, 0, {10, 0, 20, 200}, {11, 0, 20, 200}},
      {0, 20, {10, 200, 200, 20}, {11, 180, 200, 20}},
      {0, -15, {10, 5, 200, 15}, {11, 0, 200, 15}},
  };
  for (const Step& s : steps) {
    // Emptying the record makes the count below belong to this step alone.
    doc.draws.clear();
    int dx = s.dx, dy = s.dy;
    if (dx != 0) {
      ASSERT_EQ(view->ScrollX(&dx), 1);
    }
    if (dy != 0) {
      ASSERT_EQ(view->ScrollY(&dy), 1);
    }
    // A scroll is only noted until the paint carries it out; the flush then brings both pending
    // distances back to 0. One of the two is zero in each step, so the sum is enough to check.
    EXPECT_EQ(view->PendingDx() + view->PendingDy(), dx + dy);
    Flush();
    EXPECT_EQ(view->PendingDx(), 0);
    EXPECT_EQ(view->PendingDy(), 0);
    ASSERT_EQ(doc.draws.size(), 1u) << s.dx << "," << s.dy;
    EXPECT_EQ(doc.draws[0].source, s.source) << s.dx << "," << s.dy;
    EXPECT_EQ(doc.draws[0].destination, s.destination) << s.dx << "," << s.dy;
    EXPECT_EQ(PageMismatches(view, 0, 0), 0) << s.dx << "," << s.dy;
  }
  App().UnblockMessage(WM_ERASEBKGND);
  // With the erase the whole page is drawn again.
  doc.draws.clear();
  int dx = 10;
  ASSERT_EQ(view->ScrollX(&dx), 1);
  Flush();
  ASSERT_FALSE(doc.draws.empty());
  // The steps ended at (10, 5), so 10 more pixels give (20, 5). The source is now the full 200 by
  // 200 view instead of a 10-pixel band.
  EXPECT_EQ(doc.draws.back().source, (Rect{20, 5, 200, 200}));
  EXPECT_EQ(PageMismatches(view, 0, 0), 0);
}

TEST_F(BaseViewTest, DocumentsThatAnswerNothingMakeAnEmptyView) {
  GradientDocument doc(500, 500);
  // The document has a size of 500 by 500 but answers the size question with 0, so the view must
  // treat it as having no content: nothing visible and nothing to scroll.
  doc.sizeAnswer = 0;
  auto* view = MakeView<GBaseView>(0, 0, 240, 200, &doc);
  EXPECT_EQ(view->Content(), (Rect{}));
  EXPECT_EQ(view->Visible().width, 0);
  EXPECT_EQ(view->Visible().height, 0);
  int dx = 10;
  EXPECT_EQ(view->ScrollX(&dx), 1);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(CountOther(Rect{0, 0, 240, 200}, barstest::kWindow), 0);
  // A broken answer (a negative size) is none either.
  doc.sizeAnswer = -7;
  EXPECT_EQ(view->UpdateLayout(), 1);
  EXPECT_EQ(view->Content(), (Rect{}));
  // No document at all: layout and paint do nothing.
  auto* bare = MakeView<GBaseView>(0, 0, 100, 100, nullptr);
  EXPECT_EQ(bare->UpdateLayout(), 1);
  Rect visible;
  EXPECT_EQ(bare->GetVisibleRect(&visible), 1);
  // Without a document the visible rectangle stays the full view area, 100 - 11 - 20 by 100 - 20,
  // unlike the 0 by 0 of a document that gives no size.
  EXPECT_EQ(visible, (Rect{0, 0, 69, 80}));
  EXPECT_EQ(bare->GetVisibleRect(nullptr), kStatusInvalid);
}

TEST_F(BaseViewTest, ResizingCentresThePageAgain) {
  GradientDocument doc(100, 100);
  auto* view = MakeView<GBaseView>(0, 0, 240, 200, &doc);
  const Rect before = view->PageRect();
  // The page lies at (65, 40) and ends at (165, 140), so it still fits in the smaller 200 by 150
  // window and its pixels can all be compared.
  view->Move(0, 0, 200, 150);
  Flush();
  // The view area is the owner's to change: the page stays centred in it.
  EXPECT_EQ(view->PageRect(), before);
  EXPECT_EQ(PageMismatches(view, 0, 0), 0);
}

// ---------------------------------------------------------------------------
// The layer view

class LayerViewTest : public ViewTest {
 protected:
  // The children of the view from top to bottom.
  static std::vector<HWND> ZOrder(GWindow* view) {
    std::vector<HWND> out;
    // GW_CHILD yields the topmost child and GW_HWNDNEXT the one below it, so the order of the list
    // is the stacking order.
    for (HWND h = GetWindow(view->Handle(), GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT))
      out.push_back(h);
    return out;
  }
};

TEST_F(LayerViewTest, SixHiddenAnchorsStandInOrderAndChildrenGoAfterTheThird) {
  auto* view = MakeView<GLayerView>(0, 0, 240, 200, nullptr, false);
  std::vector<HWND> anchors;
  for (int n = 1; n <= GLayerView::kAnchorCount; ++n) {
    GWindowAnchor* a = view->Anchor(n);
    ASSERT_NE(a, nullptr) << n;
    ASSERT_NE(a->Window(), nullptr);
    // The anchor carries its own window's handle as the position to insert after, so a window
    // placed with it lands directly beneath that anchor.
    EXPECT_EQ(a->insertAfter, a->Window()->Handle());
    EXPECT_FALSE(IsWindowVisible(a->Window()->Handle()));
    anchors.push_back(a->Window()->Handle());
  }
  // Anchors are numbered from 1 to 6; a number on either side of that range gives null.
  EXPECT_EQ(view->Anchor(0), nullptr);
  EXPECT_EQ(view->Anchor(7), nullptr);
  EXPECT_EQ(ZOrder(view), anchors);
  // A second call makes nothing more.
  EXPECT_EQ(view->CreateChildren(), 1);
  EXPECT_EQ(ZOrder(view).size(), 6u);
  // Children made later all land right after anchor 3.
  tktest::ProbeWindow a("a", nullptr, view, Rect{0, 0, 10, 10});
  tktest::ProbeWindow b("b", nullptr, view, Rect{0, 0, 10, 10});
  ASSERT_EQ(App().CreateWindow(&a), 1);
  ASSERT_EQ(App().CreateWindow(&b), 1);
  // Both children go directly behind anchor 3, so the later one, b, pushes a down and ends up
  // above it.
  const std::vector<HWND> expected = {anchors[0], anchors[1], anchors[2], b.Handle(),
                                      a.Handle(), anchors[3], anchors[4], anchors[5]};
  EXPECT_EQ(ZOrder(view), expected);
  EXPECT_EQ(view->AddChild(nullptr), kStatusInvalid);
}

TEST_F(LayerViewTest, DestroyingTheViewTakesItsAnchorsAlong) {
  auto* view = MakeView<GLayerView>(0, 0, 240, 200, nullptr, false);
  std::vector<HWND> anchors;
  // The handles are collected first because the anchors can no longer be asked once the view is
  // dropped.
  for (int n = 1; n <= 6; ++n) anchors.push_back(view->Anchor(n)->Window()->Handle());
  DropView(view);
  for (HWND h : anchors) EXPECT_FALSE(IsWindow(h));
}

}  // namespace
