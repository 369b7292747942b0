// The tree page: a manual's outline three levels deep (the manual, its
// chapters, their sections) in a pane, taller and wider than the pane, so
// that both bars show. Chapters make their sections when first expanded.
// Taps select, toggle and (a second tap on a label) open; so do the keys
// (arrows, Home, End, Page Up/Down, Enter), and F2 renames. The self-test
// walks up from the end, expands a chapter and opens a section.
#include "controls/static_text.h"
#include "controls/tree_view.h"
#include "toolkit/application.h"
#include "tools/tkdemo_page.h"

namespace tkdemo {
namespace {

String Text(const char16_t* s) { return String(s, -1, 0); }

struct Chapter {
  const char16_t* title;
  std::vector<const char16_t*> sections;
};

const std::vector<Chapter>& Manual() {
  static const std::vector<Chapter> manual = {
      {u"1 Opening documents",
       {u"1.1 Files and folders on the device", u"1.2 Documents protected by a password",
        u"1.3 Opening the last document again"}},
      {u"2 Reading",
       {u"2.1 Turning pages with the keys and the stylus",
        u"2.2 Zoom levels and fitting the page width", u"2.3 Panning a page larger than the screen",
        u"2.4 Following links and going back"}},
      {u"3 Finding text",
       {u"3.1 Searching forward and backward", u"3.2 Whole words and matching case"}},
      {u"4 Bookmarks",
       {u"4.1 Adding a bookmark to a page", u"4.2 Renaming and deleting bookmarks"}},
      {u"5 Options",
       {u"5.1 Display quality and memory use", u"5.2 The toolbar and the status bar"}},
  };
  return manual;
}

// A node of the outline: the manual (chapter -1), a chapter, or a section.
class OutlineNode : public GTreeNode {
 public:
  OutlineNode(GTreeNode* parent, int parentLevel, const char16_t* title, int chapter)
      : GTreeNode(parent, parentLevel), label_(Text(title), UiFont(), -1), chapter_(chapter) {}

  GElement* GetElement() override { return &label_; }
  int LoadChildren() override {
    if (level_ == 0) {
      for (std::size_t i = 0; i < Manual().size(); ++i)
        AppendChild(new OutlineNode(this, level_, Manual()[i].title, static_cast<int>(i)));
    } else if (level_ == 1) {
      for (const char16_t* section : Manual()[static_cast<std::size_t>(chapter_)].sections)
        AppendChild(new OutlineNode(this, level_, section, chapter_));
    }
    return 1;
  }
  std::int16_t IsLeaf() override { return level_ >= 2 ? -1 : 0; }
  std::int16_t IsLastChild() override { return last_; }
  int SetLastChild(std::int16_t flag) override {
    last_ = flag;
    return 1;
  }
  const String& Title() { return *label_.GetText(); }

 private:
  GTextElement label_;
  int chapter_;
  std::int16_t last_ = -1;
};

// The outline shows what it opened in the line below it.
class OutlineTree : public GCTreeView {
 public:
  OutlineTree(GWindow* parent, GCStatic* status)
      : GCTreeView(0, 0, 10, 10, parent), status_(status) {}
  int OnActivate() override {
    auto* node = static_cast<OutlineNode*>(Selection());
    if (node == nullptr || status_ == nullptr) return 1;
    String line(u"Opened: ", -1, 0);
    line.Append(node->Title());
    return status_->SetCaption(line);
  }

 private:
  GCStatic* status_;
};

std::unique_ptr<DemoPageState> BuildTreePage(DemoPageContext& context) {
  const int w = context.width - 16;
  if (MakeLabel(context.area, 8, 6, w, u"Contents") == nullptr) return nullptr;
  auto* status = Create(
      new GCStatic(8, 206, w, 15, context.area, Text(u"Tap a label twice to open it"), -1, 0));
  if (status == nullptr) return nullptr;
  status->SetAlignment(GCStatic::kAlignLeftTop);
  auto* tree = Create(new OutlineTree(context.area, status));
  if (tree == nullptr) return nullptr;
  if (MakeLabel(context.area, 8, 228, w, u"Enter opens, F2 renames") == nullptr) return nullptr;
  auto* root = new OutlineNode(nullptr, -1, u"Lumeno manual", -1);
  if (tree->SetRoot(root) != 1) return nullptr;
  tree->ExpandSelected();
  // The first two chapters open: more rows than the pane is high.
  for (int chapter = 0; chapter < 2; ++chapter)
    if (GTreeNode* node = root->ChildAt(chapter)) {
      if (node->ChildCount() == 0) node->LoadChildren();
      node->SetExpanded(true);
    }
  tree->SetPlacement(8, 24, w, 176);
  return nullptr;
}

std::vector<DemoInput> TreeScript() {
  return {DemoInput::Key(VK_END),   DemoInput::Key(VK_UP),   DemoInput::Key(VK_UP),
          DemoInput::Key(VK_RIGHT), DemoInput::Key(VK_DOWN), DemoInput::Key(VK_DOWN),
          DemoInput::Key(VK_RETURN)};
}

}  // namespace

extern const DemoPage kTreePage;
const DemoPage kTreePage = {"tree", u"Tree", BuildTreePage, TreeScript};

}  // namespace tkdemo
