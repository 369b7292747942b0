// Panels and the indicator bar: the focus list built from tab indexes, Tab
// cycling through children that forward it, other keys going to the parent,
// the panel owning its children, the flat look's border flags and the
// indicator's fills as pixel maps.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/indicator.h"
#include "controls/panel.h"
#include "controls/window_class_names.h"
#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/scheme.h"

namespace {

using tktest::Delivery;
using tktest::ProbeWindow;
using tktest::ScreenColor;

// These colours differ from one another, so a single pixel is enough to tell which part drew it.
// kLegend gives them the letters used in the pictures.
constexpr COLORREF kParentFill = RGB(250, 250, 250);
constexpr COLORREF kFace = RGB(10, 200, 30);
constexpr COLORREF kWindowText = RGB(1, 2, 3);
constexpr COLORREF kHighlight = RGB(240, 240, 0);
constexpr COLORREF kShadow = RGB(90, 90, 90);

// A child that, like a button, hands the keys it does not use (all of them)
// to its parent, and counts the focus it gets.
class KeyChild : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  // The child is 8 x 8 at y = 2, and only x and the tab index vary. `deleted` is optional, and a
  // counter passed here must outlive the child, because the destructor writes to it.
  KeyChild(GWindow* parent, int tabIndex, int x, int* deleted = nullptr)
      : GControl(x, 2, 8, 8, parent, 0, RGB(200, 0, 0), tabIndex, kLookBevelled),
        deleted_(deleted) {}
  ~KeyChild() override {
    // Counting happens outside the object, so a test can see the deletion without reading freed
    // memory.
    if (deleted_ != nullptr) ++*deleted_;
  }
  // The key is counted before it is forwarded, so `keys` tells a test that a key arrived even when
  // the focus did not move because of it.
  int OnKeyDown(WPARAM key, LPARAM lparam) {
    ++keys;
    // Parent() is null once a panel has released the child, so it is tested before use, as is the
    // context. The key and lparam are passed on unchanged, and the panel sees the same WM_KEYDOWN.
    if (Parent() != nullptr && CurrentContext() != nullptr)
      CurrentContext()->Redirect(Parent(), WM_KEYDOWN, key, lparam);
    // The answer is 1 whether or not the key was redirected.
    return 1;
  }
  int OnSetFocus() {
    ++focuses;
    return 1;
  }
  int keys = 0;
  // This counts WM_SETFOCUS deliveries and not focus checks. A Tab that leaves the focus where it
  // is must leave the number unchanged.
  int focuses = 0;

 private:
  // Null means that nobody is counting. The pointer is borrowed from the test and is not freed
  // here.
  int* deleted_;
};

// These entries bring the two handlers into play. Without the WM_KEYDOWN entry the child would not
// forward Tab through OnKeyDown, and the cycling tests would lose their path from child to panel.
LUMENO_BEGIN_MESSAGE_MAP(KeyChild, GControl)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &KeyChild::OnKeyDown)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &KeyChild::OnSetFocus)
LUMENO_END_MESSAGE_MAP()

class PanelTest : public tktest::ToolkitTest {
 protected:
  // The colours go into the scheme before any control is created, because controls take their
  // scheme colours in CreateWindow. A failed ASSERT here is fatal, so gtest does not run the test
  // body.
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kBtnFace, kFace), 1);
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kWindowText, kWindowText), 1);
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kBtnHighlight, kHighlight), 1);
    ASSERT_EQ(DefaultScheme.Set(scheme_index::kBtnShadow, kShadow), 1);
  }
  // The tests keep the returned pointer in a local declared before the panels, so that the parent
  // is destroyed after them. EXPECT is used because ASSERT needs a function that returns void.
  // Messages the window receives go to log_.
  std::unique_ptr<ProbeWindow> Parent(Rect r = Rect{0, 26, 240, 294}) {
    auto w = std::make_unique<ProbeWindow>("parent", &log_, nullptr, r);
    w->fill = kParentFill;
    EXPECT_EQ(App().CreateWindow(w.get()), 1);
    return w;
  }
  // Children made inside the panel; the panel owns them.
  std::vector<KeyChild*> Children(GCPanel& panel, const std::vector<int>& tabs) {
    // Windows are created one by one in the order of `tabs`, so made[i] belongs to tabs[i] and is
    // also the panel's child number i.
    std::vector<KeyChild*> made;
    int x = 2;
    for (int tab : tabs) {
      // This is a plain `new` because the panel will delete the child. A test that takes a child
      // out again has to delete it itself.
      auto* c = new KeyChild(&panel, tab, x);
      // Children are 8 wide and 10 apart (x = 2, 12, 22, 32), so they do not overlap.
      x += 10;
      EXPECT_EQ(App().CreateWindow(c), 1);
      made.push_back(c);
    }
    return made;
  }
  // The flush belongs to the press: callers check the focus straight after this returns.
  void PressTab() {
    Host().Key(VK_TAB);
    Flush();
  }
  // Copying the list into a vector lets one EXPECT_EQ compare both its length and its order.
  static std::vector<GWindow*> FocusList(const GCPanel& panel) {
    std::vector<GWindow*> out;
    for (int i = 0; i < panel.FocusCount(); ++i) out.push_back(panel.FocusAt(i));
    return out;
  }
  // The parent's deliveries land here. A key forwarded by a KeyChild shows up only if the panel
  // passes it on. As a fixture member the log outlives the windows made in a test body.
  std::vector<Delivery> log_;
};

// focusOrder holds positions in `tabs`, not tab indexes. For tabs {2, 0, 2, -1} the order {1, 0,
// 2} means the child with index 0 first, then the two with index 2 as they were made. The child
// with -1 is left out.
struct FocusCase {
  const char* what;
  std::vector<int> tabs;
  std::vector<int> focusOrder;  // indexes into the children as made
};

TEST_F(PanelTest, FocusListFollowsTabIndexes) {
  const FocusCase cases[] = {
      {"2, 0, 2, -1", {2, 0, 2, -1}, {1, 0, 2}},
      {"equal indexes keep their order", {1, 1, 0, 1}, {2, 0, 1, 3}},
      {"a single child", {4}, {0}},
      {"nobody takes part", {-1, -1}, {}},
      {"descending", {3, 2, 1, 0}, {3, 2, 1, 0}},
  };
  auto parent = Parent();
  for (const FocusCase& c : cases) {
    // Each case gets a fresh panel on the shared parent. The panel goes at the end of the round
    // and takes its children with it, so no child carries over to the next case.
    GCPanel panel(0, 0, 200, 40, parent.get(), -1, GControl::kLookBevelled);
    ASSERT_EQ(App().CreateWindow(&panel), 1);
    std::vector<KeyChild*> kids = Children(panel, c.tabs);
    std::vector<GWindow*> expected;
    for (int i : c.focusOrder) expected.push_back(kids[i]);
    EXPECT_EQ(FocusList(panel), expected) << c.what;
    // The child list is separate from the focus list and ignores tab indexes. The first case has
    // four children but only three in the focus list.
    EXPECT_EQ(panel.ChildCount(), static_cast<int>(c.tabs.size())) << c.what;
    for (std::size_t i = 0; i < kids.size(); ++i)
      EXPECT_EQ(panel.ChildAt(static_cast<int>(i)), kids[i]) << c.what;
  }
}

TEST_F(PanelTest, TabCyclesThroughTheFocusList) {
  auto parent = Parent();
  GCPanel panel(0, 0, 200, 40, parent.get(), -1, GControl::kLookBevelled);
  ASSERT_EQ(App().CreateWindow(&panel), 1);
  // The focus list for these indexes is k[1], k[0], k[2]; k[3] stays out of it.
  std::vector<KeyChild*> k = Children(panel, {2, 0, 2, -1});
  Flush();
  // The panel does not keep the focus: the first child in tab order gets it.
  panel.SetFocus();
  Flush();
  EXPECT_EQ(GetFocus(), k[1]->Handle());
  EXPECT_EQ(panel.FocusedChild(), k[1]);
  // Tab, forwarded by each child: second -> first -> third -> second.
  const KeyChild* expected[] = {k[0], k[2], k[1], k[0]};
  // The fourth press goes past the wrap, so the loop ends on k[0], in the middle of the list. From
  // there a step forward and a step back lead to different children.
  for (const KeyChild* e : expected) {
    PressTab();
    EXPECT_EQ(GetFocus(), e->Handle());
  }
  EXPECT_EQ(k[3]->focuses, 0);  // tab index -1: never focused by Tab
  // Shift makes no difference.
  Host().KeyDown(VK_SHIFT);
  // From k[0] a step forward gives k[2] and a step back would give k[1], so the check below can
  // tell the two apart.
  PressTab();
  Host().KeyUp(VK_SHIFT);
  Flush();
  EXPECT_EQ(GetFocus(), k[2]->Handle());
  // Tab never reached the parent (Shift did: the panel hands it on).
  for (const Delivery& d : log_)
    if (d.message == WM_KEYDOWN) {
      // The log has been filling since the parent was made, so this covers the plain Tabs as well
      // as the shifted one.
      EXPECT_EQ(d.wparam, static_cast<WPARAM>(VK_SHIFT));
    }
}

TEST_F(PanelTest, ASingleChildKeepsTheFocus) {
  auto parent = Parent();
  GCPanel panel(0, 0, 200, 40, parent.get(), -1, GControl::kLookBevelled);
  ASSERT_EQ(App().CreateWindow(&panel), 1);
  std::vector<KeyChild*> k = Children(panel, {0});
  panel.SetFocus();
  Flush();
  ASSERT_EQ(GetFocus(), k[0]->Handle());
  EXPECT_EQ(k[0]->focuses, 1);
  PressTab();
  PressTab();
  EXPECT_EQ(GetFocus(), k[0]->Handle());
  EXPECT_EQ(k[0]->focuses, 1);  // nothing is re-focused
  // Both Tabs did reach the child, so the unchanged focus count above is not due to lost keys.
  EXPECT_EQ(k[0]->keys, 2);
  // Once its only child was focused, a panel given the focus keeps it.
  panel.SetFocus();
  Flush();
  EXPECT_EQ(GetFocus(), panel.Handle());
}

TEST_F(PanelTest, APanelWithoutFocusableChildrenKeepsTheFocus) {
  auto parent = Parent();
  GCPanel panel(0, 0, 200, 40, parent.get(), -1, GControl::kLookBevelled);
  ASSERT_EQ(App().CreateWindow(&panel), 1);
  // The returned pointers are not needed, since the panel deletes the child. With tab index -1 the
  // child leaves the focus list empty.
  Children(panel, {-1});
  panel.SetFocus();
  Flush();
  EXPECT_EQ(GetFocus(), panel.Handle());
  PressTab();
  EXPECT_EQ(GetFocus(), panel.Handle());
  EXPECT_EQ(panel.FocusedChild(), nullptr);
}

TEST_F(PanelTest, OtherKeysGoToTheParent) {
  auto parent = Parent();
  GCPanel panel(0, 0, 200, 40, parent.get(), -1, GControl::kLookBevelled);
  ASSERT_EQ(App().CreateWindow(&panel), 1);
  std::vector<KeyChild*> k = Children(panel, {0});
  panel.SetFocus();
  Flush();
  // Messages from creating the windows and moving the focus are dropped, so what follows in the
  // log comes from the two keys.
  log_.clear();
  Host().Key(VK_RETURN);
  Host().Key(VK_ESCAPE);
  Flush();
  std::vector<WPARAM> keys;
  for (const Delivery& d : log_)
    if (d.message == WM_KEYDOWN) keys.push_back(d.wparam);
  // Comparing the whole vector checks that each key went from child to panel to parent exactly
  // once and in the order pressed.
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_RETURN, VK_ESCAPE}));
  EXPECT_EQ(GetFocus(), k[0]->Handle());
}

TEST_F(PanelTest, TheOrderIsFixedWhenAChildJoins) {
  auto parent = Parent();
  GCPanel panel(0, 0, 200, 40, parent.get(), -1, GControl::kLookBevelled);
  ASSERT_EQ(App().CreateWindow(&panel), 1);
  std::vector<KeyChild*> k = Children(panel, {0, 1, -1});
  // A later tab index moves nothing, adds and removes nothing.
  k[0]->SetTabIndex(5);
  k[1]->SetTabIndex(-1);
  k[2]->SetTabIndex(0);
  EXPECT_EQ(FocusList(panel), (std::vector<GWindow*>{k[0], k[1]}));
  // Adding again takes the new index and moves the child to the end.
  EXPECT_EQ(panel.AddChild(k[0]), 1);
  // k[0] is taken out first, which leaves k[1] with its present index -1. Since 5 is greater, k[0]
  // goes behind it.
  EXPECT_EQ(FocusList(panel), (std::vector<GWindow*>{k[1], k[0]}));
  // Placed by the indexes the listed children have now: k[1] (now -1) is
  // not greater than 0, k[0] (5) is.
  EXPECT_EQ(panel.AddChild(k[2]), 1);
  EXPECT_EQ(FocusList(panel), (std::vector<GWindow*>{k[1], k[2], k[0]}));
  EXPECT_EQ(panel.ChildCount(), 3);  // never listed twice
  // The child list started as k[0], k[1], k[2]. Adding k[0] again made it k[1], k[2], k[0], and
  // adding k[2] again made it k[1], k[0], k[2].
  EXPECT_EQ(panel.ChildAt(0), k[1]);
  EXPECT_EQ(panel.ChildAt(1), k[0]);
  EXPECT_EQ(panel.ChildAt(2), k[2]);
  EXPECT_EQ(panel.ChildAt(3), nullptr);
  EXPECT_EQ(panel.ChildAt(-1), nullptr);
  EXPECT_EQ(panel.AddChild(nullptr), kStatusInvalid);
}

TEST_F(PanelTest, RemovingChildren) {
  auto parent = Parent();
  GCPanel panel(0, 0, 200, 40, parent.get(), -1, GControl::kLookBevelled);
  ASSERT_EQ(App().CreateWindow(&panel), 1);
  std::vector<KeyChild*> k = Children(panel, {0, 1, 2});
  // The stranger's parent is the outer window, not the panel, so it can live on the stack: the
  // panel does not own it and will not delete it.
  KeyChild stranger(parent.get(), 0, 100);
  ASSERT_EQ(App().CreateWindow(&stranger), 1);
  EXPECT_EQ(panel.RemoveChild(&stranger), kStatusInvalid);
  EXPECT_EQ(panel.RemoveChild(nullptr), kStatusInvalid);
  EXPECT_EQ(panel.ChildCount(), 3);
  EXPECT_EQ(panel.FocusCount(), 3);
  // Focus the second, then take it out: Tab starts again from the first
  // instead of getting stuck on a child that is no longer listed.
  panel.SetFocus();
  PressTab();
  ASSERT_EQ(panel.FocusedChild(), k[1]);
  ASSERT_EQ(panel.RemoveChild(k[1]), 1);
  // Removal also clears the panel's record of the focused child. A pointer kept there would dangle
  // once the caller deletes k[1].
  EXPECT_EQ(panel.FocusedChild(), nullptr);
  EXPECT_EQ(FocusList(panel), (std::vector<GWindow*>{k[0], k[2]}));
  EXPECT_EQ(panel.RemoveChild(k[1]), kStatusInvalid);
  // Focus set directly on k[0] does not count as a step in the cycle. The first Tab picks the
  // front of the list, which is k[0] itself, and the second goes on to k[2].
  k[0]->SetFocus();
  PressTab();
  EXPECT_EQ(GetFocus(), k[0]->Handle());
  PressTab();
  EXPECT_EQ(GetFocus(), k[2]->Handle());
  // The removed child is the caller's again.
  delete k[1];
}

TEST_F(PanelTest, AdoptAndReleaseMoveThePlatformWindow) {
  auto parent = Parent();
  GCPanel a(0, 0, 100, 40, parent.get(), -1, GControl::kLookBevelled);
  GCPanel b(100, 0, 100, 40, parent.get(), -1, GControl::kLookBevelled);
  ASSERT_EQ(App().CreateWindow(&a), 1);
  ASSERT_EQ(App().CreateWindow(&b), 1);
  std::vector<KeyChild*> k = Children(a, {0});
  // The child leaves the first panel before the second adopts it, so that just one panel counts it
  // as its own and deletes it.
  ASSERT_EQ(a.RemoveChild(k[0]), 1);
  EXPECT_EQ(b.AdoptChild(k[0]), 1);
  // Two links have to change together: the platform's parent window and the toolkit's Parent().
  EXPECT_EQ(::GetParent(k[0]->Handle()), b.Handle());
  EXPECT_EQ(k[0]->Parent(), &b);
  EXPECT_EQ(b.ChildAt(0), k[0]);
  EXPECT_EQ(a.ChildCount(), 0);
  EXPECT_EQ(b.ReleaseChild(&a), kStatusInvalid);  // not a child
  EXPECT_EQ(b.ReleaseChild(k[0]), 1);
  EXPECT_EQ(b.ChildCount(), 0);
  // With no parent left, neither panel will delete the child, so the test does so below.
  EXPECT_EQ(k[0]->Parent(), nullptr);
  delete k[0];
}

TEST_F(PanelTest, ThePanelDeletesItsChildren) {
  auto parent = Parent();
  // The counter is declared outside the inner block because the children write to it while they
  // are being destroyed.
  int deleted = 0;
  std::vector<HWND> handles;
  {
    auto* outer = new GCPanel(0, 0, 200, 40, parent.get(), -1, GControl::kLookBevelled);
    ASSERT_EQ(App().CreateWindow(outer), 1);
    // The inner panel is itself a child of the outer one, so deleting the outer has to work
    // through two levels.
    auto* inner = new GCPanel(0, 0, 100, 40, outer, 0, GControl::kLookBevelled);
    ASSERT_EQ(App().CreateWindow(inner), 1);
    for (GWindow* p : {static_cast<GWindow*>(outer), static_cast<GWindow*>(inner)}) {
      auto* c = new KeyChild(p, 0, 50, &deleted);
      ASSERT_EQ(App().CreateWindow(c), 1);
      // Handles are noted while the objects still exist; after the delete only IsWindow can be
      // asked about them.
      handles.push_back(c->Handle());
    }
    handles.push_back(inner->Handle());
    delete outer;
  }
  // One KeyChild sat in each panel. The inner panel has no counter and is checked through its
  // handle.
  EXPECT_EQ(deleted, 2);
  for (HWND h : handles) EXPECT_FALSE(IsWindow(h));
  // The outer panel's handle is not in the list above, so this count is what shows that it was
  // unregistered too.
  EXPECT_EQ(dispatcher_->RegisteredCount(), 1);  // the parent alone
}

// A child deleted by someone else leaves the panel's lists, so that the
// panel neither focuses nor deletes it again.
TEST_F(PanelTest, AChildDeletedFromOutsideLeavesThePanel) {
  auto parent = Parent();
  int deleted = 0;
  {
    GCPanel panel(0, 0, 200, 40, parent.get(), -1, GControl::kLookBevelled);
    ASSERT_EQ(App().CreateWindow(&panel), 1);
    auto* a = new KeyChild(&panel, 0, 10, &deleted);
    auto* b = new KeyChild(&panel, 1, 30, &deleted);
    ASSERT_EQ(App().CreateWindow(a), 1);
    ASSERT_EQ(App().CreateWindow(b), 1);
    // The child holds the focus when it is deleted, so the panel has to cope with losing its
    // focused child as well as a listed one.
    a->SetFocus();
    delete a;
    EXPECT_EQ(panel.ChildCount(), 1);
    EXPECT_EQ(deleted, 1);
  }
  // The panel's destructor deleted only the second child. Had the first stayed listed, it would
  // have been deleted twice.
  EXPECT_EQ(deleted, 2);
}

TEST_F(PanelTest, ConstructorAndCreateColours) {
  auto parent = Parent();
  GCPanel panel(1, 2, 30, 20, parent.get(), 3, GControl::kLookFlat);
  // The constructor's own colours hold until CreateWindow, which replaces the background with the
  // scheme's face colour.
  EXPECT_EQ(panel.BackgroundColor(), 0x0000FFu);
  EXPECT_EQ(panel.ForegroundColor(), 0x090909u);
  EXPECT_EQ(panel.TabIndex(), 3);
  EXPECT_EQ(panel.GetBorderFlags(), 0);
  EXPECT_EQ(panel.FocusedChild(), nullptr);
  ASSERT_EQ(App().CreateWindow(&panel), 1);
  EXPECT_EQ(panel.BackgroundColor(), kFace);
  String name;
  EXPECT_EQ(std::u16string(panel.GetClassName(name).Text()), u"_classGCPanel");
  // Without a device the panel draws nothing.
  EXPECT_EQ(panel.Paint(), 0);

  GTabPanel page(0, 0, 50, 50, parent.get(), String(u"Page one", -1, 0));
  EXPECT_EQ(std::u16string(page.PageTitle().Text()), u"Page one");
  EXPECT_EQ(page.TabIndex(), 0);
  EXPECT_EQ(page.StyleFlags(), 0);
  // The page's scheme colours are not filled in before CreateWindow, so the face is still 0 here.
  EXPECT_EQ(page.FaceColor(), 0u);
  // SetUp does not set these two entries. They are given values of their own before the page is
  // created, because that is when the page takes them.
  ASSERT_EQ(DefaultScheme.Set(scheme_index::kWindow, RGB(7, 7, 7)), 1);
  ASSERT_EQ(DefaultScheme.Set(scheme_index::k3DDkShadow, RGB(8, 8, 8)), 1);
  ASSERT_EQ(App().CreateWindow(&page), 1);
  EXPECT_EQ(page.TextColor(), kWindowText);
  EXPECT_EQ(page.FaceColor(), kFace);
  EXPECT_EQ(page.WindowColor(), RGB(7, 7, 7));
  EXPECT_EQ(page.DarkShadowColor(), RGB(8, 8, 8));
  EXPECT_EQ(page.ShadowColor(), kShadow);
  EXPECT_EQ(std::u16string(page.GetClassName(name).Text()), u"_classGTabPanel");
}

// The keys are ScreenColor values, the form in which screen pixels are compared, and not raw
// COLORREFs. Two equal colours would share one entry and the later letter would be lost, so a new
// colour has to differ from these.
const std::map<std::uint32_t, char> kLegend = {{ScreenColor(kParentFill), '.'},
                                               {ScreenColor(kFace), 'b'},
                                               {ScreenColor(GCPanel::kEdgeColor), 'E'},
                                               {ScreenColor(kWindowText), 'F'},
                                               {ScreenColor(kHighlight), 'H'},
                                               {ScreenColor(kShadow), 'S'},
                                               {ScreenColor(GCIndicator::kBarColor), 'B'}};

// The picture covers the whole parent, 8 x 6, with a newline between rows and none after the last.
struct BorderCase {
  std::int32_t look;
  std::int32_t flags;
  const char* picture;
};

class PanelBorders : public PanelTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(PanelBorders, EdgesWhereTheFlagsSay) {
  const BorderCase& c = GetParam();
  auto parent = Parent(Rect{20, 50, 8, 6});
  // The panel is 6 x 4 at (1, 1) in an 8 x 6 parent, which leaves a ring of one pixel where
  // drawing outside the panel would show.
  GCPanel panel(1, 1, 6, 4, parent.get(), -1, c.look);
  // The flags are set before the window exists, so the first paint already uses them.
  EXPECT_EQ(panel.SetBorderFlags(c.flags), 1);
  EXPECT_EQ(panel.GetBorderFlags(), c.flags);
  ASSERT_EQ(App().CreateWindow(&panel), 1);
  Flush();
  // The newline in front of both strings puts the map on lines of its own in a failure message,
  // with its columns aligned.
  EXPECT_EQ("\n" + AsciiMap(20, 50, 8, 6, kLegend), std::string("\n") + c.picture);
}

// The flags are bits: 5 (1 + 4) gives top and right, 10 (2 + 8) left and bottom, 15 all four and 0
// none. Horizontal edges run the full width, while vertical ones leave out the first and last
// rows. So with 5 the bottom right pixel stays face, and with 10 the top left one does. The
// bevelled look stores the flags but draws no edges.
INSTANTIATE_TEST_SUITE_P(Looks, PanelBorders,
                         ::testing::Values(BorderCase{GControl::kLookFlat, 5,  // top and right
                                                      "........\n"
                                                      ".EEEEEE.\n"
                                                      ".bbbbbE.\n"
                                                      ".bbbbbE.\n"
                                                      ".bbbbbb.\n"
                                                      "........"},
                                           BorderCase{GControl::kLookFlat, 10,  // left and bottom
                                                      "........\n"
                                                      ".bbbbbb.\n"
                                                      ".Ebbbbb.\n"
                                                      ".Ebbbbb.\n"
                                                      ".EEEEEE.\n"
                                                      "........"},
                                           BorderCase{GControl::kLookFlat, 15,  // one ring
                                                      "........\n"
                                                      ".EEEEEE.\n"
                                                      ".EbbbbE.\n"
                                                      ".EbbbbE.\n"
                                                      ".EEEEEE.\n"
                                                      "........"},
                                           BorderCase{GControl::kLookFlat, 0,
                                                      "........\n"
                                                      ".bbbbbb.\n"
                                                      ".bbbbbb.\n"
                                                      ".bbbbbb.\n"
                                                      ".bbbbbb.\n"
                                                      "........"},
                                           BorderCase{GControl::kLookBevelled, 15,  // flags unused
                                                      "........\n"
                                                      ".bbbbbb.\n"
                                                      ".bbbbbb.\n"
                                                      ".bbbbbb.\n"
                                                      ".bbbbbb.\n"
                                                      "........"}));

TEST_F(PanelTest, TabPanelFillsWithTheFace) {
  // This overrides the face colour from SetUp, so the page must come out as 'H' and not 'b'.
  ASSERT_EQ(DefaultScheme.Set(scheme_index::kBtnFace, kHighlight), 1);
  auto parent = Parent(Rect{20, 50, 6, 4});
  GTabPanel page(1, 1, 4, 2, parent.get(), String(u"p", -1, 0));
  ASSERT_EQ(App().CreateWindow(&page), 1);
  Flush();
  EXPECT_EQ("\n" + AsciiMap(20, 50, 6, 4, kLegend),
            "\n"
            "......\n"
            ".HHHH.\n"
            ".HHHH.\n"
            "......");
}

// ---------------------------------------------------------------------------
// The indicator bar

struct FillCase {
  std::int32_t look;
  std::int32_t value;
  const char* picture;
};

class IndicatorFills : public PanelTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(IndicatorFills, BarBackgroundAndFrame) {
  const FillCase& c = GetParam();
  // The bar is 20 x 5 at (1, 1), again with one pixel of parent showing on each side.
  auto parent = Parent(Rect{20, 50, 22, 7});
  GCIndicator bar(1, 1, 20, 5, parent.get(), 0, 0, c.look);
  ASSERT_EQ(App().CreateWindow(&bar), 1);
  // The first paint is finished before the value changes, so the picture checked next comes from
  // SetValue itself.
  Flush();
  bar.SetValue(c.value);
  // The value is kept as given, even -40 or 2000000000. Limiting it to 0 to 100 affects the
  // drawing only.
  EXPECT_EQ(bar.GetValue(), c.value);
  // Drawn at once, without a WM_PAINT.
  EXPECT_EQ("\n" + AsciiMap(20, 50, 22, 7, kLegend), std::string("\n") + c.picture);
  // And the same again when the platform asks.
  bar.Invalidate(TRUE);
  Flush();
  EXPECT_EQ("\n" + AsciiMap(20, 50, 22, 7, kLegend), std::string("\n") + c.picture);
}

// The length is a share of the full width but is laid from column 1, inside the frame: 35 of 100
// times 20 is 7, columns 1 to 7. At 100 the 20 columns are cut to the 18 within the frame.
// 2000000000 times 20 does not fit in 32 bits, so a full bar there shows that a huge value does
// not wrap round to a short or empty one.
INSTANTIATE_TEST_SUITE_P(Values, IndicatorFills,
                         ::testing::Values(FillCase{GControl::kLookBevelled, 35,  // 7 of 20 pixels
                                                    "......................\n"
                                                    ".SSSSSSSSSSSSSSSSSSSH.\n"
                                                    ".SBBBBBBBbbbbbbbbbbbH.\n"
                                                    ".SBBBBBBBbbbbbbbbbbbH.\n"
                                                    ".SBBBBBBBbbbbbbbbbbbH.\n"
                                                    ".SHHHHHHHHHHHHHHHHHHH.\n"
                                                    "......................"},
                                           FillCase{GControl::kLookBevelled,
                                                    100,  // the frame covers the last
                                                    "......................\n"
                                                    ".SSSSSSSSSSSSSSSSSSSH.\n"
                                                    ".SBBBBBBBBBBBBBBBBBBH.\n"
                                                    ".SBBBBBBBBBBBBBBBBBBH.\n"
                                                    ".SBBBBBBBBBBBBBBBBBBH.\n"
                                                    ".SHHHHHHHHHHHHHHHHHHH.\n"
                                                    "......................"},
                                           FillCase{GControl::kLookFlat, 50,
                                                    "......................\n"
                                                    ".FFFFFFFFFFFFFFFFFFFF.\n"
                                                    ".FBBBBBBBBBBbbbbbbbbF.\n"
                                                    ".FBBBBBBBBBBbbbbbbbbF.\n"
                                                    ".FBBBBBBBBBBbbbbbbbbF.\n"
                                                    ".FFFFFFFFFFFFFFFFFFFF.\n"
                                                    "......................"},
                                           // Outside 0 to 100: empty or full, within the frame.
                                           FillCase{GControl::kLookFlat, -40,
                                                    "......................\n"
                                                    ".FFFFFFFFFFFFFFFFFFFF.\n"
                                                    ".FbbbbbbbbbbbbbbbbbbF.\n"
                                                    ".FbbbbbbbbbbbbbbbbbbF.\n"
                                                    ".FbbbbbbbbbbbbbbbbbbF.\n"
                                                    ".FFFFFFFFFFFFFFFFFFFF.\n"
                                                    "......................"},
                                           FillCase{GControl::kLookFlat, 2000000000,
                                                    "......................\n"
                                                    ".FFFFFFFFFFFFFFFFFFFF.\n"
                                                    ".FBBBBBBBBBBBBBBBBBBF.\n"
                                                    ".FBBBBBBBBBBBBBBBBBBF.\n"
                                                    ".FBBBBBBBBBBBBBBBBBBF.\n"
                                                    ".FFFFFFFFFFFFFFFFFFFF.\n"
                                                    "......................"}));

TEST_F(PanelTest, IndicatorOfAHundredPixels) {
  struct Case {
    std::int32_t value;
    int barEnd;  // first column after the bar (the bar starts at 1)
  };
  // At a width of 100 one unit is one column, so 37 fills columns 1 to 37 and ends at 38. A value
  // of 100 would end at 101, but the frame in column 99 stops it there.
  const Case cases[] = {{0, 1}, {37, 38}, {100, 99}};
  auto parent = Parent(Rect{0, 40, 120, 20});
  GCIndicator bar(10, 5, 100, 10, parent.get(), 0, 0, GControl::kLookBevelled);
  ASSERT_EQ(App().CreateWindow(&bar), 1);
  Flush();
  // Parent top 40, bar top 5 and row 4 of the bar's 10, which is clear of the frame's top and
  // bottom rows.
  const int y = 40 + 5 + 4;
  for (const Case& c : cases) {
    bar.SetValue(c.value);
    // From here to the end of the loop body `bar` names the colour and hides the control, so
    // SetValue has to come before this line.
    const std::uint32_t bar = ScreenColor(GCIndicator::kBarColor);
    int blue = 0;
    // This counts the columns inside the frame, 1 to 98. Counting them all also catches gaps that
    // the checks at the bar's end would miss.
    for (int x = 1; x < 99; ++x) blue += Host().PixelAt(10 + x, y) == bar;
    EXPECT_EQ(blue, c.barEnd - 1) << c.value;
    // An empty bar has no last column to look at: for value 0 this would be column 0, which
    // belongs to the frame.
    if (c.barEnd > 1) {
      EXPECT_EQ(Host().PixelAt(10 + c.barEnd - 1, y), bar) << c.value;
    }
    // A full bar has no background after it, because the next column is already the frame.
    if (c.barEnd < 99) {
      EXPECT_EQ(Host().PixelAt(10 + c.barEnd, y), ScreenColor(kFace)) << c.value;
    }
    // The right side of the bevelled frame lies over the bar and the background alike, so column
    // 99 is the same for each value.
    EXPECT_EQ(Host().PixelAt(10 + 99, y), ScreenColor(kHighlight)) << c.value;
  }
}

TEST_F(PanelTest, IndicatorRepaintsOnlyForANewValue) {
  auto parent = Parent(Rect{20, 50, 22, 7});
  GCIndicator bar(1, 1, 20, 5, parent.get(), RGB(9, 9, 9), RGB(8, 8, 8), GControl::kLookFlat);
  EXPECT_EQ(bar.ForegroundColor(), GCIndicator::kBarColor);  // the argument is replaced
  EXPECT_EQ(bar.BackgroundColor(), RGB(8, 8, 8));
  EXPECT_EQ(bar.TabIndex(), 0);
  ASSERT_EQ(App().CreateWindow(&bar), 1);
  // The background argument lasts only until creation, when the scheme's face colour takes its
  // place.
  EXPECT_EQ(bar.BackgroundColor(), kFace);
  EXPECT_EQ(bar.FrameColor(), kWindowText);
  EXPECT_EQ(bar.HighlightColor(), kHighlight);
  EXPECT_EQ(bar.ShadowColor(), kShadow);
  Flush();
  bar.SetValue(50);
  // A colour change shows only with the next repaint: the same value makes none.
  bar.SetForegroundColor(kShadow);
  bar.SetValue(50);
  // Screen (23, 53) is column 2, row 2 of the bar: 20 + 1 + 2 and 50 + 1 + 2. At value 50 the bar
  // covers columns 1 to 10, so this pixel lies inside it and keeps the old colour.
  EXPECT_EQ(Host().PixelAt(23, 53), ScreenColor(GCIndicator::kBarColor));
  // One step is enough to count as a new value, and the whole bar is redrawn, including pixels
  // that were already filled.
  bar.SetValue(51);
  EXPECT_EQ(Host().PixelAt(23, 53), ScreenColor(kShadow));
  String name;
  EXPECT_EQ(std::u16string(bar.GetClassName(name).Text()), u"_classGCIndicator");
}

}  // namespace
