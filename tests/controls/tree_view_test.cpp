// The tree view: tap zones (indentation, expander, label, a second tap
// activating), children loaded once, the bars coming and going with the
// scroll offset reset, scroll limits, label editing (committed, emptied,
// discarded by Esc, by losing the focus and by scrolling; taken or refused
// by an owner), the keys, and the bad cases: an empty tree, and no font
// (hence no row height).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/tree_view.h"
#include "tests/controls/bars_support.h"
#include "tests/support/test_support.h"

namespace {

using barstest::kParentX;
using barstest::kParentY;

constexpr COLORREF kLabel = RGB(0, 0, 120);      // 31
constexpr COLORREF kSelBack = RGB(0, 90, 0);     // 22
constexpr COLORREF kSelText = RGB(255, 255, 0);  // 23
constexpr int kX = 10, kY = 10;

std::u16string Std(const String& s) { return std::u16string(s.Text()); }

// A node whose children are made on demand: `fanout[level]` children per
// node of that level, leaves below the last level.
class TestNode : public GTreeNode {
 public:
  TestNode(GTreeNode* parent, int parentLevel, std::u16string name, std::vector<int> fanout,
           int* loads)
      : GTreeNode(parent, parentLevel),
        name_(std::move(name)),
        fanout_(std::move(fanout)),
        loads_(loads),
        label_(String(name_.c_str(), -1, 0), GetApplication()->GetUiFont(), -1) {}

  GElement* GetElement() override { return &label_; }
  int LoadChildren() override {
    if (loads_ != nullptr) ++*loads_;
    const int n = level_ < static_cast<int>(fanout_.size()) ? fanout_[level_] : 0;
    for (int i = 0; i < n; ++i) {
      std::u16string name = name_ + u"." + std::u16string(1, u'0' + i % 10);
      // Deep nodes get long names: wider than the tests' small trees.
      if (level_ >= 2) name += u" with a long name";
      AppendChild(new TestNode(this, level_, name, fanout_, loads_));
    }
    return 1;
  }
  std::int16_t IsLeaf() override { return level_ >= static_cast<int>(fanout_.size()) ? -1 : 0; }
  std::int16_t IsLastChild() override { return last_; }
  int SetLastChild(std::int16_t flag) override {
    last_ = flag;
    return 1;
  }
  const std::u16string& Name() const { return name_; }
  std::u16string Label() { return Std(*label_.GetText()); }

 private:
  std::u16string name_;
  std::vector<int> fanout_;
  int* loads_;
  std::int16_t last_ = -1;
  GTextElement label_;
};

// Records activations in order: the hook, then the callback.
class TestTree : public GCTreeView {
 public:
  using GCTreeView::GCTreeView;
  int OnActivate() override {
    events.push_back("hook");
    return 1;
  }
  int Callback() {
    events.push_back("callback");
    return 1;
  }
  // An owner's say on a committed label; the base's unless refusing.
  int CommitLabel(const String& text) override {
    commits.push_back(Std(text));
    editingWhileCommitted.push_back(IsEditingLabel());
    return refuseCommits ? 0 : GCTreeView::CommitLabel(text);
  }
  std::vector<std::string> events;
  std::vector<std::u16string> commits;
  std::vector<bool> editingWhileCommitted;
  bool refuseCommits = false;
};

class TreeViewTest : public barstest::BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    if (HasFatalFailure()) return;
    SetColour(scheme_index::kMenuText, kLabel);
    SetColour(scheme_index::kHighlight, kSelBack);
    SetColour(scheme_index::kHighlightText, kSelText);
    parent_ = MakeParent();
  }
  void TearDown() override {
    tree_.reset();
    parent_.reset();
    BarsTest::TearDown();
  }

  // A tree at (10, 10) whose root is expanded.
  TestTree* Make(std::vector<int> fanout, int w = 200, int h = 150) {
    tree_ = std::make_unique<TestTree>(0, 0, 10, 10, parent_.get());
    EXPECT_EQ(App().CreateWindow(tree_.get()), 1);
    tree_->SetOnActivate(GCallback::Of<&TestTree::Callback>(tree_.get()));
    EXPECT_EQ(tree_->SetRoot(new TestNode(nullptr, -1, u"R", std::move(fanout), &loads_)), 1);
    EXPECT_EQ(tree_->ExpandSelected(), 1);
    EXPECT_EQ(tree_->SetPlacement(kX, kY, w, h), 1);
    Flush();
    return tree_.get();
  }
  std::u16string Selected() {
    auto* n = static_cast<TestNode*>(tree_->Selection());
    return n != nullptr ? n->Name() : u"-";
  }
  TestNode* At(int row) { return static_cast<TestNode*>(tree_->NodeAtRow(row)); }
  // A tap in the tree's client coordinates.
  void Tap(int x, int y) {
    Down(kX + x, kY + y);
    Up(kX + x, kY + y);
  }
  // The middle of a row, in client coordinates.
  int RowMid(int row) {
    return tree_->Inset() + row * tree_->RowHeight() - tree_->ScrollY() + tree_->RowHeight() / 2;
  }
  // Hit zones of a node of a level: the indentation, the expander cell and
  // the label (the hit test adds the frame inset to x).
  int IndentX() { return 1; }
  int ExpanderX(int level) { return level * tree_->RowHeight() + tree_->Inset() + 2; }
  int LabelX(int level) { return (level + 1) * tree_->RowHeight() + tree_->Inset() + 3; }
  void Key(int vk) {
    Host().Key(vk);
    Flush();
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) Host().Key(0xE5, std::u16string(1, c));
    Flush();
  }
  int Scroll(UINT message, WPARAM direction, LPARAM pixels) {
    const int r = GWindow::SendMessage(tree_.get(), message, direction, pixels);
    Flush();
    return r;
  }
  std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows;
    for (int i = 0; TestNode* n = At(i); ++i) rows.push_back(n->Name());
    return rows;
  }

  std::unique_ptr<tktest::ProbeWindow> parent_;
  std::unique_ptr<TestTree> tree_;
  int loads_ = 0;
};

TEST_F(TreeViewTest, LayoutFromTheFont) {
  TestTree* tree = Make({3, 2});
  EXPECT_GT(tree->RowHeight(), 8);
  EXPECT_EQ(tree->Inset(), 2);
  EXPECT_EQ(tree->BarThickness(), 16);
  EXPECT_EQ(tree->RowCount(), 4);
  EXPECT_EQ(tree->ContentHeight(), 4 * tree->RowHeight());
  EXPECT_EQ(tree->VisibleWidth(), 196);
  EXPECT_EQ(tree->VisibleHeight(), 146);
  EXPECT_FALSE(tree->IsVerticalBarShown());
  EXPECT_FALSE(tree->IsHorizontalBarShown());
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"R", u"R.0", u"R.1", u"R.2"}));
  EXPECT_EQ(tree->RowOf(At(2)), 2);
  EXPECT_EQ(tree->RowOf(nullptr), -1);
  EXPECT_EQ(tree->NodeAtRow(4), nullptr);
  EXPECT_EQ(tree->NodeAtRow(-1), nullptr);
  EXPECT_EQ(tree->IsRootSelected(), 1);
  EXPECT_EQ(tree->IsEmpty(), 0);
  EXPECT_EQ(loads_, 1);
  String name;
  EXPECT_EQ(std::u16string(tree->GetClassName(name).Text()), u"_classGCTreeView");
}

TEST_F(TreeViewTest, TapZones) {
  TestTree* tree = Make({3, 2});
  struct Case {
    const char* what;
    int row, x;
    std::u16string selected;
    int rows;
    int loads;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"label of another node: selects only", 1, LabelX(1), u"R.0", 4, 1, {}},
      {"the same label again: activates", 1, LabelX(1), u"R.0", 4, 1, {"hook", "callback"}},
      {"indentation of the selected node", 1, IndentX(), u"R.0", 4, 1, {}},
      {"indentation of another node: selects", 2, IndentX(), u"R.1", 4, 1, {}},
      {"expander: loads and expands", 1, ExpanderX(1), u"R.0", 6, 2, {}},
      {"expander again: collapses", 1, ExpanderX(1), u"R.0", 4, 2, {}},
      {"expander again: expands, nothing loaded", 1, ExpanderX(1), u"R.0", 6, 2, {}},
      {"a leaf's expander: selects only", 2, ExpanderX(2), u"R.0.0", 6, 2, {}},
      {"below the last row", 9, LabelX(1), u"R.0.0", 6, 2, {}},
      {"the root's label, not selected", 0, LabelX(0), u"R", 6, 2, {}},
      {"the root's label again", 0, LabelX(0) + 10, u"R", 6, 2, {"hook", "callback"}},
  };
  for (const Case& c : cases) {
    tree->events.clear();
    Tap(c.x, RowMid(c.row));
    EXPECT_EQ(Selected(), c.selected) << c.what;
    EXPECT_EQ(tree->RowCount(), c.rows) << c.what;
    EXPECT_EQ(loads_, c.loads) << c.what;
    EXPECT_EQ(tree->events, c.events) << c.what;
  }
  EXPECT_EQ(GetFocus(), tree->Handle());
  EXPECT_TRUE(tree->HasFocusFlag());
}

TEST_F(TreeViewTest, TheVerticalBarComesAndGoesWithTheScrollReset) {
  // 3 chapters of 12 sections: one expanded chapter no longer fits.
  TestTree* tree = Make({3, 12});
  const int h = tree->RowHeight();
  ASSERT_FALSE(tree->IsVerticalBarShown());
  Tap(ExpanderX(1), RowMid(2));  // R.1
  ASSERT_EQ(tree->RowCount(), 16);
  ASSERT_TRUE(tree->IsVerticalBarShown());
  EXPECT_FALSE(tree->IsHorizontalBarShown());
  EXPECT_EQ(tree->VisibleWidth(), 196 - 16);
  EXPECT_NE(IsWindowVisible(tree->VerticalBar()->Handle()), FALSE);
  EXPECT_EQ(tree->VerticalBar()->Range(), 16 * h);
  EXPECT_EQ(tree->VerticalBar()->Page(), 146);
  EXPECT_EQ(tree->VerticalBar()->Step(), h);
  EXPECT_EQ(Scroll(GM_PIXELSCROLL, kScrollDown, 30), 1);
  EXPECT_EQ(tree->ScrollY(), 30);
  EXPECT_EQ(tree->VerticalBar()->GetPosition(), 30);
  ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("tree_view_vertical_bar")));
  // Collapsed again from the keys (R.1 is selected): everything fits.
  Key(VK_LEFT);
  EXPECT_EQ(tree->RowCount(), 4);
  EXPECT_FALSE(tree->IsVerticalBarShown());
  EXPECT_EQ(IsWindowVisible(tree->VerticalBar()->Handle()), FALSE);
  EXPECT_EQ(tree->ScrollY(), 0);
  EXPECT_EQ(tree->VisibleWidth(), 196);
  // The rows are painted again from the top: R's label in row 0.
  int ink = 0;
  for (int x = LabelX(0); x < LabelX(0) + 8; ++x)
    for (int y = 2; y < 2 + h; ++y) ink += BarsTest::At(kX + x, kY + y) != barstest::kWindow;
  EXPECT_GT(ink, 5);
}

TEST_F(TreeViewTest, BothBarsAndTheCornerBetweenThem) {
  // Long names at the third level: wider and taller than the area.
  TestTree* tree = Make({2, 12, 1}, 120, 120);
  Tap(ExpanderX(1), RowMid(1));
  Tap(ExpanderX(2), RowMid(2));
  ASSERT_TRUE(tree->IsVerticalBarShown());
  ASSERT_TRUE(tree->IsHorizontalBarShown());
  EXPECT_EQ(tree->VisibleWidth(), 116 - 16);
  EXPECT_EQ(tree->VisibleHeight(), 116 - 16);
  EXPECT_EQ(tree->HorizontalBar()->Step(), 4);
  Flush();
  ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("tree_view_both_bars")));
  // The corner square between the bars in the face colour.
  EXPECT_EQ(CountOther(Rect{kX + 102, kY + 102, 16, 16}, barstest::kFace), 0);
  // The frame: shadow on top, dark shadow inside it, highlight at the bottom.
  EXPECT_EQ(BarsTest::At(kX + 50, kY), barstest::kShadow);
  EXPECT_EQ(BarsTest::At(kX + 50, kY + 1), barstest::kDarkShadow);
  EXPECT_EQ(BarsTest::At(kX + 50, kY + 119), barstest::kHighlight);
  EXPECT_EQ(BarsTest::At(kX + 119, kY + 50), barstest::kHighlight);
}

TEST_F(TreeViewTest, ScrollingStopsAtTheEnds) {
  TestTree* tree = Make({2, 12, 1}, 120, 120);
  Tap(ExpanderX(1), RowMid(1));
  Tap(ExpanderX(2), RowMid(2));
  ASSERT_TRUE(tree->IsVerticalBarShown() && tree->IsHorizontalBarShown());
  const int maxY = tree->ContentHeight() - tree->VisibleHeight();
  const int maxX = tree->ContentWidth() - tree->VisibleWidth();
  ASSERT_GT(maxX, 0);
  struct Step {
    UINT message;
    WPARAM direction;
    LPARAM pixels;
    int x, y;
  };
  const Step steps[] = {
      {GM_PIXELSCROLL, kScrollUp, 10, 0, 0},  // at the top
      {GM_PIXELSCROLL, kScrollLeft, 10, 0, 0},
      {GM_PIXELSCROLL, kScrollDown, 7, 0, 7},
      {GM_PIXELSCROLL, kScrollUp, 50, 0, 0},
      {GM_PIXELSCROLL, kScrollDown, 100000, 0, maxY},
      {GM_PIXELSCROLL, kScrollDown, 5, 0, maxY},
      {GM_PIXELSCROLL, kScrollRight, 3, 3, maxY},
      {GM_PIXELSCROLL, kScrollRight, 100000, maxX, maxY},
      {GM_PAGESCROLL, kScrollUp, 0, maxX, std::max(maxY - 100, 0)},
      {GM_PAGESCROLL, kScrollLeft, 0, std::max(maxX - 100, 0), std::max(maxY - 100, 0)},
      {GM_PAGESCROLL, 16, 0, std::max(maxX - 100, 0), std::max(maxY - 100, 0)},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Scroll(s.message, s.direction, s.pixels), 1);
    EXPECT_EQ(tree->ScrollX(), s.x) << s.message << " " << s.direction << " " << s.pixels;
    EXPECT_EQ(tree->ScrollY(), s.y) << s.message << " " << s.direction << " " << s.pixels;
    EXPECT_EQ(tree->VerticalBar()->GetPosition(), s.y);
    EXPECT_EQ(tree->HorizontalBar()->GetPosition(), s.x);
  }
  // Collapsed so that everything fits: both bars go, both offsets are 0.
  Scroll(GM_PIXELSCROLL, kScrollRight, 5);
  ASSERT_GT(tree->ScrollX(), 0);
  tree->SetFocus();
  Key(VK_HOME);
  Key(VK_DOWN);
  ASSERT_EQ(Selected(), u"R.0");
  Key(VK_LEFT);
  EXPECT_EQ(tree->RowCount(), 3);
  EXPECT_FALSE(tree->IsVerticalBarShown());
  EXPECT_FALSE(tree->IsHorizontalBarShown());
  EXPECT_EQ(tree->ScrollX(), 0);
  EXPECT_EQ(tree->ScrollY(), 0);
}

TEST_F(TreeViewTest, KeysMoveExpandAndActivate) {
  TestTree* tree = Make({3, 12}, 200, 100);
  tree->SetFocus();
  Flush();
  // A page is (last - first visible) rows; rows 2 on are R.0's children.
  const int page = static_cast<int>(96.0 / tree->RowHeight() - 0.99);
  ASSERT_GE(page, 2);
  const std::u16string paged = u"R.0." + std::u16string(1, u'0' + page - 2);
  struct Case {
    int key;
    std::u16string selected;
    int rows;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {VK_UP, u"R", 4, {}},  // at the top
      {VK_DOWN, u"R.0", 4, {}},
      {VK_RIGHT, u"R.0", 16, {}},  // expands
      {VK_RIGHT, u"R.0", 16, {}},  // already expanded
      {VK_DOWN, u"R.0.0", 16, {}},
      {VK_RIGHT, u"R.0.0", 16, {}},  // a leaf
      {VK_RETURN, u"R.0.0", 16, {"hook", "callback"}},
      {VK_END, u"R.2", 16, {}},
      {VK_DOWN, u"R.2", 16, {}},  // at the bottom
      {VK_HOME, u"R", 16, {}},
      {VK_NEXT, paged, 16, {}},
      {VK_PRIOR, u"R", 16, {}},
      {VK_DOWN, u"R.0", 16, {}},
      {VK_LEFT, u"R.0", 4, {}},  // collapses
      {VK_LEFT, u"R.0", 4, {}},
      {'A', u"R.0", 4, {}},
  };
  for (const Case& c : cases) {
    tree->events.clear();
    Key(c.key);
    EXPECT_EQ(Selected(), c.selected) << c.key;
    EXPECT_EQ(tree->RowCount(), c.rows) << c.key;
    EXPECT_EQ(tree->events, c.events) << c.key;
  }
}

TEST_F(TreeViewTest, KeysKeepTheSelectionInView) {
  TestTree* tree = Make({1, 20}, 200, 100);
  const int h = tree->RowHeight();
  tree->SetFocus();
  Key(VK_DOWN);
  Key(VK_RIGHT);
  ASSERT_TRUE(tree->IsVerticalBarShown());
  Key(VK_END);
  EXPECT_EQ(Selected(), u"R.0.9");
  // The last row's bottom at the bottom of the area.
  EXPECT_EQ(tree->ScrollY(), tree->ContentHeight() - tree->VisibleHeight());
  EXPECT_EQ(tree->VerticalBar()->GetPosition(), tree->ScrollY());
  Key(VK_HOME);
  EXPECT_EQ(tree->ScrollY(), 0);
  // Going down row by row scrolls only once the row would leave the area.
  const int whole = tree->VisibleHeight() / h;
  for (int i = 0; i < whole; ++i) Key(VK_DOWN);
  EXPECT_EQ(tree->RowOf(tree->Selection()), whole);
  EXPECT_EQ(tree->ScrollY(), (whole + 1) * h - tree->VisibleHeight());
}

TEST_F(TreeViewTest, TabAndEscGoOnToTheParent) {
  std::vector<tktest::Delivery> log;
  tktest::ProbeWindow parent("parent", &log, nullptr, Rect{0, 26, 240, 294});
  ASSERT_EQ(App().CreateWindow(&parent), 1);
  TestTree tree(0, 0, 10, 10, &parent);
  ASSERT_EQ(App().CreateWindow(&tree), 1);
  ASSERT_EQ(tree.SetRoot(new TestNode(nullptr, -1, u"R", {2}, nullptr)), 1);
  tree.SetPlacement(10, 10, 100, 100);
  tree.SetFocus();
  Flush();
  for (int key : {VK_TAB, VK_ESCAPE, VK_DOWN}) Key(key);
  std::vector<WPARAM> keys;
  for (const tktest::Delivery& d : log)
    if (d.message == WM_KEYDOWN) keys.push_back(d.wparam);
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_TAB, VK_ESCAPE}));
}

TEST_F(TreeViewTest, LabelEditsCommitEmptyAsASpaceAndDiscard) {
  TestTree* tree = Make({3, 2});
  const int h = tree->RowHeight();
  tree->SetFocus();
  Key(VK_DOWN);
  ASSERT_EQ(Selected(), u"R.0");
  auto label = [&] { return static_cast<TestNode*>(tree->Selection())->Label(); };
  // F2: the editor over the row, holding the label, all of it selected.
  Key(VK_F2);
  GCEdit* editor = tree->LabelEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(tree->IsEditingLabel());
  EXPECT_EQ(GetFocus(), editor->Handle());
  EXPECT_EQ(Std(editor->GetText()), u"R.0");
  Rect e, t;
  ASSERT_EQ(editor->GetBounds(&e), 1);
  ASSERT_EQ(tree->GetBounds(&t), 1);
  EXPECT_EQ(e.x - t.x, 2 * h);
  EXPECT_EQ(e.y - t.y, 1 * h);
  EXPECT_EQ(e.height, h + 4);
  ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("tree_view_label_editor")));
  struct Case {
    const char* what;
    std::vector<int> keys;  // after typing
    std::u16string typed;
    bool loseFocus;
    bool scroll;
    std::u16string label;
  };
  const std::vector<Case> cases = {
      {"typed over and committed", {VK_RETURN}, u"Intro", false, false, u"Intro"},
      {"emptied and committed", {VK_BACK, VK_RETURN}, u"", false, false, u" "},
      {"Esc discards", {VK_ESCAPE}, u"Gone", false, false, u" "},
      {"losing the focus discards", {}, u"Gone", true, false, u" "},
      {"scrolling discards", {}, u"Gone", false, true, u" "},
  };
  bool first = true;
  for (const Case& c : cases) {
    if (!first) {
      tree->SetFocus();
      Key(VK_F2);
    }
    first = false;
    ASSERT_TRUE(tree->IsEditingLabel()) << c.what;
    Type(c.typed);
    for (int k : c.keys) Key(k);
    if (c.loseFocus) {
      parent_->SetFocus();
      Flush();
    }
    if (c.scroll) Scroll(GM_PIXELSCROLL, kScrollDown, 10);
    EXPECT_FALSE(tree->IsEditingLabel()) << c.what;
    EXPECT_EQ(label(), c.label) << c.what;
    EXPECT_EQ(Std(editor->GetText()), u"") << c.what;
    EXPECT_EQ(GetFocus(), c.loseFocus ? parent_->Handle() : tree->Handle()) << c.what;
  }
  // A longer label makes the content wider.
  const int before = tree->ContentWidth();
  tree->SetFocus();
  Key(VK_F2);
  Type(u"A much longer label");
  Key(VK_RETURN);
  EXPECT_GT(tree->ContentWidth(), before);
  EXPECT_EQ(label(), u"A much longer label");
}

// An owner whose labels stand for its own data takes a committed label
// through its own path: it gets the text (an emptied one as " ") once the
// editor has closed, and a refusal leaves the label and the layout as they
// were; Esc commits nothing.
TEST_F(TreeViewTest, AnOwnerTakesOrRefusesACommittedLabel) {
  TestTree* tree = Make({3, 2});
  tree->SetFocus();
  Key(VK_DOWN);
  ASSERT_EQ(Selected(), u"R.0");
  auto label = [&] { return static_cast<TestNode*>(tree->Selection())->Label(); };
  const int width = tree->ContentWidth();
  const struct {
    const char* what;
    bool refuse;
    std::u16string typed;
    int key;
    std::vector<std::u16string> commits;
    std::u16string label;
  } cases[] = {
      {"refused", true, u"A much longer label", VK_RETURN, {u"A much longer label"}, u"R.0"},
      {"emptied and refused", true, u"", VK_RETURN, {u" "}, u"R.0"},
      {"Esc", false, u"Gone", VK_ESCAPE, {}, u"R.0"},
      {"taken", false, u"Taken", VK_RETURN, {u"Taken"}, u"Taken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree->refuseCommits = c.refuse;
    tree->commits.clear();
    tree->editingWhileCommitted.clear();
    Key(VK_F2);
    ASSERT_TRUE(tree->IsEditingLabel());
    Key(VK_END);
    for (int i = 0; i < 5; ++i) Key(VK_BACK);
    Type(c.typed);
    Key(c.key);
    EXPECT_EQ(tree->commits, c.commits);
    EXPECT_EQ(tree->editingWhileCommitted, std::vector<bool>(c.commits.size(), false));
    EXPECT_FALSE(tree->IsEditingLabel());
    EXPECT_EQ(label(), c.label);
    EXPECT_EQ(GetFocus(), tree->Handle());
    if (c.label == u"R.0") EXPECT_EQ(tree->ContentWidth(), width);
  }
}

TEST_F(TreeViewTest, TheEditorGrowsWithItsText) {
  TestTree* tree = Make({3, 2});
  tree->SetFocus();
  Key(VK_DOWN);
  Key(VK_F2);
  GCEdit* editor = tree->LabelEditor();
  ASSERT_NE(editor, nullptr);
  Rect before, after;
  ASSERT_EQ(editor->GetBounds(&before), 1);
  Type(u"Longer");
  ASSERT_EQ(editor->GetBounds(&after), 1);
  EXPECT_GT(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  Type(u" and longer than the whole area is wide");
  ASSERT_EQ(editor->GetBounds(&after), 1);
  EXPECT_LE(after.x + after.width, before.x - 2 * tree->RowHeight() + tree->VisibleWidth());
}

TEST_F(TreeViewTest, AnEmptyTreeIgnoresKeysAndTaps) {
  tree_ = std::make_unique<TestTree>(0, 0, 10, 10, parent_.get());
  ASSERT_EQ(App().CreateWindow(tree_.get()), 1);
  ASSERT_EQ(tree_->SetPlacement(kX, kY, 120, 120), 1);
  tree_->SetFocus();
  Flush();
  EXPECT_EQ(tree_->IsEmpty(), 1);
  for (int key :
       {VK_DOWN, VK_UP, VK_HOME, VK_END, VK_NEXT, VK_PRIOR, VK_LEFT, VK_RIGHT, VK_RETURN, VK_F2})
    Key(key);
  Tap(30, 10);
  Tap(5, 5);
  EXPECT_EQ(tree_->Selection(), nullptr);
  EXPECT_TRUE(tree_->events.empty());
  EXPECT_EQ(tree_->BeginEditLabel(), -7);
  EXPECT_EQ(tree_->ExpandSelected(), -7);
  EXPECT_EQ(tree_->CollapseSelected(), -7);
  EXPECT_EQ(Scroll(GM_PIXELSCROLL, kScrollDown, 10), -7);  // no bars without a root
  // A tree emptied again behaves the same.
  ASSERT_EQ(tree_->SetRoot(new TestNode(nullptr, -1, u"R", {2}, nullptr)), 1);
  tree_->SetPlacement(kX, kY, 120, 120);
  EXPECT_EQ(tree_->DestroyChildren(), 1);
  EXPECT_EQ(tree_->IsEmpty(), 1);
  EXPECT_EQ(tree_->Selection(), nullptr);
  Key(VK_DOWN);
  Tap(30, 10);
  EXPECT_EQ(tree_->Selection(), nullptr);
  EXPECT_EQ(Scroll(GM_PIXELSCROLL, kScrollDown, 10), 1);
}

// Trees placed smaller than their frame and bars, or not placed at all,
// take taps, keys, scrolls, label edits and paints without harm.
TEST_F(TreeViewTest, TinyAndUnplacedTreesTakeInputWithoutHarm) {
  struct Size {
    int w, h;
    bool place;
  };
  const Size sizes[] = {{0, 0, true}, {3, 3, true}, {20, 12, true}, {40, 40, false}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    tree_ = std::make_unique<TestTree>(0, 0, 40, 40, parent_.get());
    ASSERT_EQ(App().CreateWindow(tree_.get()), 1);
    ASSERT_EQ(tree_->SetRoot(new TestNode(nullptr, -1, u"R", {4, 6}, nullptr)), 1);
    ASSERT_EQ(tree_->ExpandSelected(), 1);
    if (size.place) tree_->SetPlacement(kX, kY, size.w, size.h);
    tree_->SetFocus();
    Flush();
    for (int key : {VK_END, VK_PRIOR, VK_NEXT, VK_HOME, VK_DOWN, VK_RIGHT, VK_DOWN, VK_UP, VK_LEFT})
      Key(key);
    for (int y = 0; y < 40; y += 5) Tap(8, y);
    Key(VK_F2);
    Type(u"x");
    Key(VK_RETURN);
    for (WPARAM d : {kScrollDown, kScrollRight, kScrollUp, kScrollLeft}) {
      Scroll(GM_PIXELSCROLL, d, 1000);
      Scroll(GM_PAGESCROLL, d, 0);
    }
    tree_->Invalidate(TRUE);
    Flush();
    EXPECT_GE(tree_->ScrollX(), 0);
    EXPECT_GE(tree_->ScrollY(), 0);
    EXPECT_NE(tree_->Selection(), nullptr);
  }
}

TEST_F(TreeViewTest, ADeepTreeIsWalkedAndDeletedWithoutRecursion) {
  // A chain far deeper than the stack would allow one call per level.
  auto* root = new TestNode(nullptr, -1, u"R", {}, nullptr);
  GTreeNode* at = root;
  constexpr int kDepth = 200000;
  for (int i = 0; i < kDepth; ++i) {
    auto* child = new TestNode(at, at->Level(), u"n", {}, nullptr);
    ASSERT_EQ(at->AppendChild(child), 1);
    at->SetExpanded(true);
    at = child;
  }
  tree_ = std::make_unique<TestTree>(0, 0, 10, 10, parent_.get());
  ASSERT_EQ(App().CreateWindow(tree_.get()), 1);
  ASSERT_EQ(tree_->SetRoot(root), 1);
  EXPECT_EQ(tree_->RowOf(at), kDepth);
  EXPECT_EQ(tree_->NodeAtRow(kDepth), at);
  EXPECT_EQ(tree_->Clear(), 1);
  EXPECT_EQ(tree_->IsEmpty(), 1);
}

// An application without a UI font: the tree never gets a row height.
class NoFontApplication : public GApplication {
 public:
  FontHandle* CreateUiFont(GDC*) override { return nullptr; }
};

class TreeViewWithoutFontTest : public TreeViewTest {
 protected:
  GApplication* MakeApplication() override { return new NoFontApplication; }
};

TEST_F(TreeViewWithoutFontTest, TapsKeysAndPaintsAreIgnored) {
  ASSERT_EQ(App().GetUiFont(), nullptr);
  tree_ = std::make_unique<TestTree>(0, 0, 10, 10, parent_.get());
  ASSERT_EQ(App().CreateWindow(tree_.get()), 1);
  auto* root = new TestNode(nullptr, -1, u"R", {3}, &loads_);
  ASSERT_EQ(tree_->SetRoot(root), 1);
  tree_->ExpandSelected();
  tree_->SetPlacement(kX, kY, 120, 120);
  tree_->SetFocus();
  Flush();
  EXPECT_EQ(tree_->RowHeight(), 0);
  EXPECT_EQ(tree_->Selection(), root);
  // Every point of the tree: no row to hit, nothing divided by zero.
  for (int y = 0; y < 120; y += 7) Tap(30, y);
  for (int key : {VK_DOWN, VK_END, VK_NEXT, VK_RIGHT, VK_LEFT, VK_F2}) Key(key);
  EXPECT_EQ(tree_->Selection(), root);
  EXPECT_EQ(tree_->BeginEditLabel(), -7);
  EXPECT_TRUE(tree_->events.empty());
  EXPECT_EQ(loads_, 1);
  tree_->Invalidate(TRUE);
  Flush();
}

}  // namespace
