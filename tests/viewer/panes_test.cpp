// The side pane's trees in one process: the outline ("TOC") read lazily from
// small documents, with its labels, activation and malformed chains; the
// bookmark pane's nodes and tree operations; and the bookmark commands of
// the view (Add, Rename, Del, following a bookmark) through their dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/edit.h"
#include "controls/tab.h"
#include "foundation/registry_codec.h"
#include "pdf/document/pdf_outline.h"
#include "pdf/security/pdf_security.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_object.h"
#include "platform/win_registry.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "tests/viewer/settings_guard.h"
#include "tests/viewer/viewer_test_util.h"
#include "viewer/bookmark_tree.h"
#include "viewer/bookmarks.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/document_controller.h"
#include "viewer/engine_start.h"
#include "viewer/lumeno_app.h"
#include "viewer/lumeno_view.h"
#include "viewer/main_window.h"
#include "viewer/outline_tree.h"

using viewertest::TestOutlineItem;
using viewertest::Wide;

namespace {

const char* const kPageContent = "0 0 1 rg 20 20 100 60 re f 1 0 0 rg 60 90 80 40 re f";

std::string Utf8Of(const String& s) {
  return testsupport::Utf8(std::u16string(s.Text(), s.CharCount()));
}

// What a label shows: outline labels hold PDFDocEncoding codes below 256.
std::string Shown(const String& codes) {
  std::u16string text;
  for (int i = 0; i < codes.CharCount(); ++i)
    text += codes[i] < 0x100 ? PdfDocDecodeByte(std::uint8_t(codes[i])) : codes[i];
  return testsupport::Utf8(text);
}

std::string LabelOf(GTreeNode* node) {
  auto* text = node != nullptr ? dynamic_cast<GTextElementBase*>(node->GetElement()) : nullptr;
  return text != nullptr ? Shown(*text->GetText()) : "<none>";
}

std::vector<std::string> ChildLabels(GTreeNode* node) {
  std::vector<std::string> out;
  for (int i = 0; node != nullptr && i < node->ChildCount(); ++i)
    out.push_back(LabelOf(node->ChildAt(i)));
  return out;
}

// The middle of the visible part in whole percent of the page, as a new
// bookmark records it.
int CentrePercent(int offset, int visible, int content) {
  return content != 0 ? int((std::int64_t(offset + visible / 2) * 100) / content) : 0;
}

std::u16string TitleOf(HWND window) {
  char16_t text[64] = {};
  GetWindowTextW(window, text, 64);
  return text;
}

void TypeText(winhost::HeadlessBackend& host, const std::u16string& text) {
  for (char16_t c : text) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    host.Key(letter ? int(c >= u'a' ? c - 32 : c) : int(c), std::u16string(1, c));
  }
}

// The Bookmark dialog's field emptied, the name typed and accepted.
void EnterName(winhost::HeadlessBackend& host, const std::u16string& name) {
  host.Key(VK_END);
  for (int i = 0; i < 40; ++i) host.Key(VK_BACK);
  TypeText(host, name);
  host.Key(VK_RETURN);
}

class PanesTest : public tktest::ToolkitTest {
 protected:
  static void SetUpTestSuite() { StartDocumentEngine(viewertest::FontsDirectory()); }

  GApplication* MakeApplication() override { return new LumenoApp; }
  bool InitApplication() override { return false; }

  void SetUp() override {
    ToolkitTest::SetUp();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testsupport::ScratchDir(std::string("panes/") + info->test_suite_name() + "." +
                                   info->name());
  }

  LumenoWnd* Frame() { return static_cast<LumenoApp&>(App()).MainFrame(); }
  LumenoView* View() { return Frame()->View(); }
  DocumentController* Controller() { return Frame()->Controller(); }

  void Start() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, GApplication::kSettingsKey, 0, nullptr, 0, 0,
                              nullptr, &key, &disposition),
              0);
    String off(u"0", -1, 0);
    EncodeRegistryText(off);
    RegSetValueExW(key, u"Show Splash", 0, REG_SZ, reinterpret_cast<const BYTE*>(off.Text()),
                   static_cast<DWORD>(off.Length() * 2));
    RegCloseKey(key);
    ASSERT_EQ(App().Init(nullptr), 1);
    ASSERT_NE(Frame(), nullptr);
  }

  // A document of n pages (200 x 150) with the outline.
  std::string OutlineDocument(const std::string& name, const std::vector<TestOutlineItem>& items,
                              int pages = 6, bool direct = false) {
    viewertest::TestDocument doc;
    for (int i = 0; i < pages; ++i) doc.pages.push_back({"[0 0 200 150]", kPageContent, ""});
    viewertest::AddOutline(doc, items, direct);
    return viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  }

  // A document whose catalog and extra objects the test writes itself.
  std::string RawDocument(const std::string& name, const std::string& catalogExtra,
                          const std::vector<std::string>& extra, int pages = 2) {
    viewertest::TestDocument doc;
    for (int i = 0; i < pages; ++i) doc.pages.push_back({"[0 0 200 150]", kPageContent, ""});
    doc.catalogExtra = catalogExtra;
    doc.extra = extra;
    return viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  }

  int Open(const std::string& path) { return View()->OpenDocument(Wide(path)); }

  OutlineItem* OutlineRoot() { return static_cast<OutlineItem*>(View()->GetOutlineTree()->Root()); }

  viewertest::SettingsGuard guard_;
  std::string dir_;
};

// The outline of most tests: six pages, a chapter with five sections (the
// second with one of its own), an item with both /Dest and /A, one with /A
// only, a UTF-16 title and a PDFDocEncoding title with accents.
std::vector<TestOutlineItem> SampleOutline() {
  using viewertest::PageRef;
  return {
      {"(Intro)", 0, "", {}},
      {"(Chapters)",
       1,
       "",
       {{"(One)", 1, "", {}},
        {"(Two)", 2, "", {{"(Two point one)", 2, "", {}}}},
        {"(Three)", 3, "", {}},
        {"(Four)", 4, "", {}},
        {"(Five)", 5, "", {}}}},
      {"(Both)", 0,
       "/Dest [" + PageRef(4) + " /XYZ 20 140 2] /A << /S /GoTo /D [" + PageRef(1) + " /Fit] >>",
       {}},
      {"(Action only)", 0, "/A << /S /GoTo /D [" + PageRef(3) + " /XYZ null null 0.5] >>", {}},
      // "Überblick – Ж" in UTF-16BE.
      {"<FEFF00DC0062006500720062006C00690063006B0020201300200416>", 2, "", {}},
      // "Café • prêt" in PDFDocEncoding (0x80 is the bullet).
      {"(Caf\\351 \\200 pr\\352t)", 3, "", {}},
  };
}

// ---- the outline ----

// Opening reads the first level only, labels the root with the file name
// without touching /Outlines, shows "TOC"; expanding a chapter reads its
// five sections once, in order, with their leaf and last-child flags.
TEST_F(PanesTest, OutlineIsReadLazilyAndOnce) {
  Start();
  const std::string path = OutlineDocument("outline.pdf", SampleOutline());
  const std::int64_t before = OutlineItem::MadeCount();
  ASSERT_EQ(Open(path), 1);
  GCTab* pane = View()->SidePane();
  EXPECT_NE(pane->IsTabVisible(0), 0);
  EXPECT_EQ(pane->Selected(), 0);
  OutlineItem* root = OutlineRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(View()->GetOutlineTree()->View(), View());
  // The root and the first level: seven items.
  EXPECT_EQ(OutlineItem::MadeCount() - before, 7);
  EXPECT_EQ(LabelOf(root), "outline.pdf");
  EXPECT_EQ(root->Dict()->Get(&kNameTitle), nullptr);
  EXPECT_TRUE(root->IsExpanded());
  EXPECT_EQ(ChildLabels(root),
            (std::vector<std::string>{"Intro", "Chapters", "Both", "Action only",
                                      "Überblick – Ж", "Café • prêt"}));

  OutlineTree* tree = View()->GetOutlineTree();
  GTreeNode* chapters = root->ChildAt(1);
  ASSERT_NE(chapters, nullptr);
  EXPECT_EQ(chapters->IsLeaf(), 0);
  EXPECT_EQ(chapters->ChildCount(), 0);
  tree->SelectNode(chapters);
  const std::int64_t beforeExpand = OutlineItem::MadeCount();
  ASSERT_EQ(tree->ExpandSelected(), 1);
  EXPECT_EQ(OutlineItem::MadeCount() - beforeExpand, 5);
  EXPECT_EQ(ChildLabels(chapters),
            (std::vector<std::string>{"One", "Two", "Three", "Four", "Five"}));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chapters->ChildAt(i)->IsLastChild() != 0, i == 4);
    EXPECT_EQ(chapters->ChildAt(i)->IsLeaf() != 0, i != 1);
  }
  // Collapsed and expanded again: nothing more is read.
  tree->CollapseSelected();
  EXPECT_FALSE(chapters->IsExpanded());
  tree->ExpandSelected();
  EXPECT_EQ(OutlineItem::MadeCount() - beforeExpand, 5);
  EXPECT_EQ(chapters->ChildCount(), 5);
  // The last item of the first level ends the tree line; the others go on.
  EXPECT_NE(root->ChildAt(5)->IsLastChild(), 0);
  EXPECT_EQ(root->ChildAt(4)->IsLastChild(), 0);
}

// Activating an entry goes to its destination's page, zoom and position:
// /Dest before /A, an /A alone, a destination without a zoom.
TEST_F(PanesTest, ActivationLandsOnTheDestination) {
  Start();
  ASSERT_EQ(Open(OutlineDocument("outline.pdf", SampleOutline())), 1);
  OutlineTree* tree = View()->GetOutlineTree();
  OutlineItem* root = OutlineRoot();
  ASSERT_NE(root, nullptr);
  struct Row {
    int item;  // on the first level
    int page;
    double zoom;
    int x, y;  // the visible part's top left; -1: not checked
  } rows[] = {
      // /Dest [page 5 /XYZ 20 140 2], not /A's page 2 fitted: (20, 150 - 140) x 2.
      {2, 5, 2.0, 40, 20},
      // /A only: page 4 at 50 %.
      {3, 4, 0.5, -1, -1},
      // /XYZ null null null: page 1, the zoom kept.
      {0, 1, 0.5, -1, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.item);
    tree->SelectNode(root->ChildAt(row.item));
    EXPECT_EQ(tree->OnActivate(), 1);
    EXPECT_EQ(Controller()->CurrentPage(), row.page);
    EXPECT_DOUBLE_EQ(Controller()->GetZoom(), row.zoom);
    if (row.x >= 0) {
      EXPECT_EQ(View()->Visible().x, row.x);
      EXPECT_EQ(View()->Visible().y, row.y);
    }
    // The fields follow.
    EXPECT_EQ(Utf8Of(View()->PageField()->GetText()), std::to_string(row.page) + " of 6");
  }
  // The root (the /Outlines dictionary) has no destination: nothing moves.
  tree->SelectNode(root);
  tree->OnActivate();
  EXPECT_EQ(Controller()->CurrentPage(), 1);
}

// Before any document was opened the tree has no view: activating does
// nothing. A document without /Outlines hides "TOC" and selects "Bookmarks".
TEST_F(PanesTest, NoViewNoOutline) {
  Start();
  OutlineTree* tree = View()->GetOutlineTree();
  EXPECT_EQ(tree->View(), nullptr);
  EXPECT_EQ(tree->OnActivate(), 1);
  EXPECT_EQ(Controller()->IsOpen(), 0);
  ASSERT_EQ(Open(RawDocument("plain.pdf", "", {})), 1);
  EXPECT_EQ(tree->IsEmpty(), 1);
  EXPECT_EQ(View()->SidePane()->IsTabVisible(0), 0);
  EXPECT_EQ(View()->SidePane()->Selected(), 1);
  // Another document with an outline shows "TOC" again.
  ASSERT_EQ(Open(OutlineDocument("outline.pdf", {{"(Only)", 0, "", {}}})), 1);
  EXPECT_NE(View()->SidePane()->IsTabVisible(0), 0);
  EXPECT_EQ(View()->SidePane()->Selected(), 0);
}

// Chains that come back end: each walk stops at an item it met (the item
// and its ancestors included) and at kMaxChildren siblings; an item whose
// /First is itself or an ancestor is a leaf.
TEST_F(PanesTest, MalformedOutlinesEnd) {
  Start();
  // Objects from 7 (two pages take 3 to 6); the root is 7.
  auto item = [](const std::string& title, const std::string& entries) {
    return "<< /Title (" + title + ") /Parent 7 0 R " + entries + " >>";
  };
  struct Row {
    const char* name;
    std::vector<std::string> objects;  // 7: the root, then the items from 8
    std::vector<std::string> firstLevel;
    std::vector<bool> leaves;
    // Expanding the first item: the labels below it (empty: not expanded).
    std::vector<std::string> secondLevel;
  };
  std::vector<Row> rows = {
      {"a /Next chain back to an earlier item",
       {"<< /First 8 0 R /Count 3 >>", item("A", "/Next 9 0 R"), item("B", "/Next 10 0 R"),
        item("C", "/Next 8 0 R")},
       {"A", "B", "C"},
       {true, true, true},
       {}},
      {"a /Next back to the root",
       {"<< /First 8 0 R /Count 1 >>", item("A", "/Next 7 0 R")},
       {"A"},
       {true},
       {}},
      {"a /First back to the root",
       {"<< /First 8 0 R /Count 1 >>", item("A", "/First 7 0 R")},
       {"A"},
       {true},
       {}},
      {"a /First to itself",
       {"<< /First 8 0 R /Count 1 >>", item("A", "/First 8 0 R /Next 9 0 R"), item("B", "")},
       {"A", "B"},
       {true, true},
       {}},
      {"a /First one level down back to its parent, a /Next back up",
       {"<< /First 8 0 R /Count 1 >>", item("A", "/First 9 0 R"),
        "<< /Title (A1) /Parent 8 0 R /First 8 0 R /Next 8 0 R >>"},
       {"A"},
       {false},
       {"A1"}},
      {"a /First that is no dictionary, a /Next to nothing",
       {"<< /First 8 0 R /Count 2 >>", item("A", "/First 5 /Next 9 0 R"),
        item("B", "/Next 99 0 R")},
       {"A", "B"},
       {true, true},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(Open(RawDocument("bad.pdf", "/Outlines 7 0 R", row.objects)), 1);
    OutlineItem* root = OutlineRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildLabels(root), row.firstLevel);
    for (std::size_t i = 0; i < row.leaves.size() && int(i) < root->ChildCount(); ++i)
      EXPECT_EQ(root->ChildAt(int(i))->IsLeaf() != 0, row.leaves[i]) << i;
    if (!row.secondLevel.empty()) {
      OutlineTree* tree = View()->GetOutlineTree();
      GTreeNode* first = root->ChildAt(0);
      tree->SelectNode(first);
      tree->ExpandSelected();
      EXPECT_EQ(ChildLabels(first), row.secondLevel);
      // A1's /First is its parent: a leaf, which expanding leaves alone.
      ASSERT_EQ(first->ChildCount(), 1);
      EXPECT_NE(first->ChildAt(0)->IsLeaf(), 0);
      tree->SelectNode(first->ChildAt(0));
      tree->ExpandSelected();
      EXPECT_EQ(first->ChildAt(0)->ChildCount(), 0);
    }
  }

  // More siblings than the bound: the first kMaxChildren are read.
  const int many = OutlineItem::kMaxChildren + 100;
  std::vector<std::string> chain = {"<< /First 8 0 R /Count " + std::to_string(many) + " >>"};
  for (int i = 0; i < many; ++i)
    chain.push_back("<< /Title (" + std::to_string(i) + ") /Parent 7 0 R" +
                    (i + 1 < many ? " /Next " + std::to_string(9 + i) + " 0 R" : "") + " >>");
  ASSERT_EQ(Open(RawDocument("long.pdf", "/Outlines 7 0 R", chain)), 1);
  ASSERT_NE(OutlineRoot(), nullptr);
  EXPECT_EQ(OutlineRoot()->ChildCount(), OutlineItem::kMaxChildren);
  EXPECT_EQ(LabelOf(OutlineRoot()->ChildAt(OutlineItem::kMaxChildren - 1)),
            std::to_string(OutlineItem::kMaxChildren - 1));
}

// Titles as label codes for the PDFDocEncoding font: PDFDocEncoding bytes as
// they are; UTF-16 decoded, each character the encoding has as its byte,
// characters above U+00FF as themselves.
TEST(OutlineLabels, TitlesDecodeForTheLabelFont) {
  auto bytes = [](const std::string& b) {
    return PdfString(reinterpret_cast<const unsigned char*>(b.data()), int(b.size()));
  };
  auto utf16 = [](const std::u16string& u) { return PdfString(u.data(), int(u.size()), true); };
  struct Row {
    const char* name;
    PdfString title;
    std::u16string codes;  // what the label holds
    std::string shown;     // what the PDFDocEncoding font draws
  } rows[] = {
      {"PDFDocEncoding with accents and a bullet", bytes("Caf\xE9 \x80"), u"Caf\u00E9 \u0080",
       "Café •"},
      {"decoded UTF-16", utf16(u"\u00DCberblick \u2013 \u0416"), u"\u00DCberblick \u0085 \u0416",
       "Überblick – Ж"},
      {"UTF-16 still holding its mark", bytes(std::string("\xFE\xFF\x00h\x00\xE9\x04\x16", 8)), u"h\u00E9\u0416",
       "héЖ"},
      {"a bullet and the euro through their bytes", utf16(u"\u2022\u20AC"), u"\u0080\u00A0",
       "•€"},
      {"a no-break space and a line feed become spaces, a soft hyphen goes",
       utf16(u"a\u00A0b\nc\u00ADd"), u"a b cd", "a b cd"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const String codes = OutlineLabelCodes(row.title);
    EXPECT_EQ(std::u16string(codes.Text(), codes.CharCount()), row.codes);
    EXPECT_EQ(Shown(codes), row.shown);
  }
}

// ---- the bookmark pane ----

// Nodes on their own: Append and InsertAt with their refusals and flags,
// labels and relabelling.
TEST(BookmarkNodes, AppendInsertAndLabels) {
  BookmarkRecord a, b, c, d;
  a.name.AssignWStr(u"a");
  b.name.AssignWStr(u"b");
  c.name.AssignWStr(u"c");
  d.name.AssignWStr(u"d");
  BookmarkNode root(nullptr, nullptr, -1, nullptr);
  EXPECT_EQ(root.Level(), 0);
  EXPECT_EQ(root.IsLeaf(), 0);
  String label;
  ASSERT_EQ(root.GetLabel(&label), 1);
  EXPECT_EQ(Utf8Of(label), "Bookmarks");
  EXPECT_EQ(root.Append(nullptr, nullptr), kStatusInvalid);
  ASSERT_EQ(root.Append(&a, nullptr), 1);
  auto* first = static_cast<BookmarkNode*>(root.ChildAt(0));
  EXPECT_NE(first->IsLeaf(), 0);
  EXPECT_EQ(first->Level(), 1);
  // A bookmark takes no children.
  EXPECT_EQ(first->Append(&b, nullptr), kStatusInvalid);
  EXPECT_EQ(first->InsertAt(&b, nullptr, 0), kStatusInvalid);
  ASSERT_EQ(root.Append(&b, nullptr), 1);
  EXPECT_EQ(root.ChildAt(0)->IsLastChild(), 0);
  EXPECT_NE(root.ChildAt(1)->IsLastChild(), 0);
  // At the count: appended, and the last now.
  ASSERT_EQ(root.InsertAt(&c, nullptr, 2), 1);
  EXPECT_EQ(root.ChildAt(1)->IsLastChild(), 0);
  EXPECT_NE(root.ChildAt(2)->IsLastChild(), 0);
  EXPECT_EQ(root.InsertAt(&d, nullptr, 4), kStatusInvalid);
  EXPECT_EQ(root.InsertAt(&d, nullptr, -1), kStatusInvalid);
  EXPECT_EQ(root.InsertAt(nullptr, nullptr, 0), kStatusInvalid);
  EXPECT_EQ(root.ChildCount(), 3);
  // In front: not the last, the others' flags stay.
  ASSERT_EQ(root.InsertAt(&d, nullptr, 0), 1);
  EXPECT_EQ(ChildLabels(&root), (std::vector<std::string>{"d", "a", "b", "c"}));
  EXPECT_EQ(root.ChildAt(0)->IsLastChild(), 0);
  EXPECT_NE(root.ChildAt(3)->IsLastChild(), 0);

  // Labels from page and zoom, with the quality on request.
  a.pagenum = 12;
  a.zoom = 1.25;
  b.pagenum = 3;
  b.zoom = 0.5;
  b.quality = 4;
  root.RelabelChildren(0);
  EXPECT_EQ(LabelOf(root.ChildAt(1)), "Page 12--125%");
  EXPECT_EQ(Utf8Of(a.name), "Page 12--125%");
  root.RelabelChildren(1);
  EXPECT_EQ(LabelOf(root.ChildAt(2)), "Page 3--50%--Ultra");
}

// A document holding three bookmarks in its application data.
std::string MarkedDocument(PanesTest* test, const std::string& dir, const std::string& name) {
  (void)test;
  viewertest::TestDocument doc;
  for (int i = 0; i < 4; ++i) doc.pages.push_back({"[0 0 400 500]", kPageContent, ""});
  auto mark = [&](int page, const char* zoom, int x, int y, const char* label) {
    return "/" + std::to_string(page - 2) + " << /pagenum (" + std::to_string(page) +
           ") /zoom (" + zoom + ") /x (" + std::to_string(x) + ") /y (" + std::to_string(y) +
           ") /name (" + label + ") /doc (" + name + ") >>";
  };
  doc.extra.push_back("<< /Type /LumenoData /Bookmarks << " + mark(2, "1.500000", 30, 70, "first") +
                      " " + mark(3, "0.750000", 50, 50, "second") + " " +
                      mark(4, "2.000000", 80, 20, "third") + " >> >>");
  doc.catalogExtra = "/LumenoData " + std::to_string(viewertest::FirstExtraObject(4)) + " 0 R";
  return viewertest::WriteFile(dir, name, viewertest::BuildPdf(doc));
}

// The loaded bookmarks in the tree, then Del: the last of three (the second
// then ends the tree line, on screen too), the root selected or nothing
// (nothing changes, not even the changed mark), the only one left (the root
// stays); relabelling.
TEST_F(PanesTest, BookmarkTreeDeletes) {
  Start();
  ASSERT_EQ(Open(MarkedDocument(this, dir_, "marks.pdf")), 1);
  LumenoView* v = View();
  BookmarkTree* tree = v->GetBookmarkTree();
  BookmarkNode* root = v->BookmarkRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree->Root(), root);
  EXPECT_EQ(ChildLabels(root), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(v->Bookmarks().Count(), 3);
  EXPECT_FALSE(v->BookmarksChanged());
  // Without an outline the pane opens on "Bookmarks"; shown (over the page).
  EXPECT_EQ(v->SidePane()->Selected(), 1);
  v->TogglePane();
  Flush();

  // The second row's tree line below its middle: part of the line while a
  // sibling follows, background once it is the last.
  const int h = tree->RowHeight();
  ASSERT_GT(h, 0);
  auto belowMiddle = [&] {
    Point p(h / 2, tree->Inset() + 2 * h + h - 2);
    tree->ClientToScreen(&p);
    return Host().PixelAt(p.x, p.y);
  };
  auto beside = [&] {
    Point p(h / 2 + 2, tree->Inset() + 2 * h + h - 2);
    tree->ClientToScreen(&p);
    return Host().PixelAt(p.x, p.y);
  };
  EXPECT_NE(belowMiddle(), beside());
  tree->SelectNode(root->ChildAt(2));
  EXPECT_EQ(v->DeleteBookmark(), 1);
  Flush();
  EXPECT_EQ(ChildLabels(root), (std::vector<std::string>{"first", "second"}));
  EXPECT_NE(root->ChildAt(1)->IsLastChild(), 0);
  EXPECT_EQ(belowMiddle(), beside());
  EXPECT_EQ(tree->Selection(), root);
  EXPECT_EQ(v->Bookmarks().Count(), 2);
  EXPECT_TRUE(v->BookmarksChanged());

  // Nothing to delete (the root selected, or nothing): the tree stays and
  // nothing counts as changed, so no save follows.
  for (GTreeNode* selected : {static_cast<GTreeNode*>(root), static_cast<GTreeNode*>(nullptr)}) {
    SCOPED_TRACE(selected == nullptr ? "no selection" : "the root");
    v->SetBookmarksChanged(false);
    tree->SelectNode(selected);
    EXPECT_EQ(v->DeleteBookmark(), 1);
    EXPECT_EQ(root->ChildCount(), 2);
    EXPECT_EQ(v->Bookmarks().Count(), 2);
    EXPECT_FALSE(v->BookmarksChanged());
  }
  tree->SelectNode(root);

  // Relabelled by page and zoom.
  EXPECT_NE(tree->RelabelAll(0), 0);
  EXPECT_EQ(ChildLabels(root), (std::vector<std::string>{"Page 2--150%", "Page 3--75%"}));

  // Down to none: the root alone, selected.
  for (int i = 0; i < 2; ++i) {
    tree->SelectNode(root->ChildAt(0));
    v->DeleteBookmark();
  }
  EXPECT_EQ(root->ChildCount(), 0);
  EXPECT_EQ(tree->Root(), root);
  EXPECT_EQ(tree->Selection(), root);
  EXPECT_EQ(v->Bookmarks().Count(), 0);
  // No selection at all: refused.
  tree->SelectNode(nullptr);
  EXPECT_EQ(tree->DeleteSelected(), kStatusInvalid);
}

// Following a bookmark: its page, zoom and centre, remembered as the
// current bookmark; the root does nothing.
TEST_F(PanesTest, ActivatingABookmark) {
  Start();
  ASSERT_EQ(Open(MarkedDocument(this, dir_, "marks.pdf")), 1);
  LumenoView* v = View();
  BookmarkTree* tree = v->GetBookmarkTree();
  BookmarkNode* root = v->BookmarkRoot();
  ASSERT_NE(root, nullptr);
  tree->SelectNode(root);
  tree->OnActivate();
  EXPECT_EQ(Controller()->CurrentPage(), 1);
  EXPECT_DOUBLE_EQ(Controller()->GetZoom(), 1.0);
  EXPECT_EQ(v->CurrentBookmark().pagenum, 0);

  struct Row {
    int child, page;
    double zoom;
    int x, y;
  } rows[] = {{0, 2, 1.5, 30, 70}, {2, 4, 2.0, 80, 20}, {1, 3, 0.75, 50, 50}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.child);
    tree->SelectNode(root->ChildAt(row.child));
    tree->OnActivate();
    EXPECT_EQ(Controller()->CurrentPage(), row.page);
    EXPECT_DOUBLE_EQ(Controller()->GetZoom(), row.zoom);
    const Rect& vis = v->Visible();
    const Rect& content = v->Content();
    // The point is in the middle, unless the page is too small to scroll
    // there (it fits the view, or the point lies near an edge).
    if (content.width > vis.width && row.x * content.width / 100 >= vis.width / 2 &&
        (100 - row.x) * content.width / 100 >= vis.width / 2) {
      EXPECT_NEAR(CentrePercent(vis.x, vis.width, content.width), row.x, 1);
    }
    if (content.height > vis.height && row.y * content.height / 100 >= vis.height / 2 &&
        (100 - row.y) * content.height / 100 >= vis.height / 2) {
      EXPECT_NEAR(CentrePercent(vis.y, vis.height, content.height), row.y, 1);
    }
    EXPECT_EQ(v->CurrentBookmark().pagenum, row.page);
    EXPECT_EQ(Utf8Of(v->CurrentBookmark().name), Utf8Of(root->ChildAt(row.child) != nullptr
                                                             ? static_cast<BookmarkNode*>(
                                                                   root->ChildAt(row.child))
                                                                   ->Record()
                                                                   ->name
                                                             : String()));
  }
}

// Add and Rename through the Bookmark dialog: a name in use is refused
// (its own name too), a new one is taken; the record holds the page, zoom
// and centre; Rename on the root shows nothing.
TEST_F(PanesTest, AddAndRenameThroughTheDialog) {
  Start();
  ASSERT_EQ(Open(MarkedDocument(this, dir_, "marks.pdf")), 1);
  LumenoView* v = View();
  BookmarkTree* tree = v->GetBookmarkTree();
  BookmarkNode* root = v->BookmarkRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(v->GoTo(3, 2.0, 0), 1);
  v->UpdateLayout();

  // A name in use.
  Host().AddStep([&] { EnterName(Host(), u"second"); });
  ExpectMessageBox(u"Bookmark with this name already exists.");
  EXPECT_EQ(v->AddBookmark(), 1);
  CheckMessageBoxes();
  EXPECT_EQ(root->ChildCount(), 3);
  EXPECT_FALSE(v->BookmarksChanged());

  // A new one: the current page, zoom and centre, at the end of both.
  std::string title;
  Host().AddStep([&] {
    title = testsupport::Utf8(TitleOf(GetActiveWindow()));
    EnterName(Host(), u"Second");
  });
  EXPECT_EQ(v->AddBookmark(), 1);
  EXPECT_EQ(title, "Add Bookmark");
  ASSERT_EQ(root->ChildCount(), 4);
  EXPECT_EQ(LabelOf(root->ChildAt(3)), "Second");
  EXPECT_NE(root->ChildAt(3)->IsLastChild(), 0);
  EXPECT_EQ(root->ChildAt(2)->IsLastChild(), 0);
  ASSERT_EQ(v->Bookmarks().Count(), 4);
  const BookmarkRecord* added = v->Bookmarks().At(3);
  EXPECT_EQ(added->pagenum, 3);
  EXPECT_DOUBLE_EQ(added->zoom, 2.0);
  EXPECT_EQ(added->x, CentrePercent(v->Visible().x, v->Visible().width, v->Content().width));
  EXPECT_EQ(added->y, CentrePercent(v->Visible().y, v->Visible().height, v->Content().height));
  EXPECT_EQ(Utf8Of(added->doc), "marks.pdf");
  EXPECT_TRUE(v->BookmarksChanged());

  // Rename: the field holds the label; its own name is refused.
  v->SetBookmarksChanged(false);
  tree->SelectNode(root->ChildAt(1));
  std::string field;
  Host().AddStep([&] {
    title = testsupport::Utf8(TitleOf(GetActiveWindow()));
    field = Utf8Of(v->BookmarkDialog()->NameField()->GetText());
    Host().Key(VK_RETURN);
  });
  ExpectMessageBox(u"Bookmark with this name already exists.");
  EXPECT_EQ(v->RenameBookmark(), 1);
  CheckMessageBoxes();
  EXPECT_EQ(title, "Rename Bookmark");
  EXPECT_EQ(field, "second");
  EXPECT_EQ(LabelOf(root->ChildAt(1)), "second");
  EXPECT_FALSE(v->BookmarksChanged());
  // A new name: label and record.
  Host().AddStep([&] { EnterName(Host(), u"renamed"); });
  EXPECT_EQ(v->RenameBookmark(), 1);
  EXPECT_EQ(LabelOf(root->ChildAt(1)), "renamed");
  EXPECT_EQ(Utf8Of(v->Bookmarks().At(1)->name), "renamed");
  EXPECT_TRUE(v->BookmarksChanged());
  // The root: no dialog, nothing changes.
  tree->SelectNode(root);
  EXPECT_EQ(v->RenameBookmark(), 1);
  EXPECT_EQ(LabelOf(root), "Bookmarks");
  EXPECT_EQ(Host().PendingSteps(), 0u);
}

// F2 on a bookmark's row renames it as Rename does: the name typed in place
// goes into the label and the record and marks the change, and the save
// stores it; a name in use (its own included) is refused with the message,
// Esc discards, and neither changes anything. The root opens no editor.
TEST_F(PanesTest, RenamingInPlaceIsARename) {
  Start();
  const std::string path = MarkedDocument(this, dir_, "marks.pdf");
  ASSERT_EQ(Open(path), 1);
  LumenoView* v = View();
  BookmarkTree* tree = v->GetBookmarkTree();
  BookmarkNode* root = v->BookmarkRoot();
  ASSERT_NE(root, nullptr);
  v->TogglePane();
  Flush();
  auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < v->Bookmarks().Count(); ++i) out.push_back(Utf8Of(v->Bookmarks().At(i)->name));
    return out;
  };
  const std::u16string inUse = u"Bookmark with this name already exists.";
  const std::vector<std::string> renamed = {"first", "renamed", "third"};
  const struct {
    const char* what;
    int child;
    std::u16string typed;
    int key;
    bool refused;
    std::vector<std::string> names;
    bool changed;
  } cases[] = {
      {"a new name", 1, u"renamed", VK_RETURN, false, renamed, true},
      {"its own name again", 1, u"renamed", VK_RETURN, true, renamed, false},
      {"another bookmark's name", 0, u"third", VK_RETURN, true, renamed, false},
      {"Esc", 2, u"gone", VK_ESCAPE, false, renamed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    v->SetBookmarksChanged(false);
    tree->SelectNode(root->ChildAt(c.child));
    tree->SetFocus();
    Host().Key(VK_F2);
    Flush();
    ASSERT_TRUE(tree->IsEditingLabel());
    Host().Key(VK_END);
    for (int i = 0; i < 20; ++i) Host().Key(VK_BACK);
    TypeText(Host(), c.typed);
    Flush();
    if (c.refused) ExpectMessageBox(inUse);
    Host().Key(c.key);
    Flush();
    CheckMessageBoxes();
    EXPECT_FALSE(tree->IsEditingLabel());
    EXPECT_EQ(GetFocus(), tree->Handle());
    EXPECT_EQ(ChildLabels(root), c.names);
    EXPECT_EQ(names(), c.names);
    EXPECT_EQ(v->BookmarksChanged(), c.changed);
  }
  // The root is no bookmark: F2 edits nothing there.
  tree->SelectNode(root);
  tree->SetFocus();
  Host().Key(VK_F2);
  Flush();
  EXPECT_FALSE(tree->IsEditingLabel());
  EXPECT_EQ(LabelOf(root), "Bookmarks");

  // Saved as shown: a new run reads the new name.
  v->SetBookmarksChanged(true);
  EXPECT_EQ(v->SaveBookmarks(), 1);
  DocumentController again;
  ASSERT_EQ(again.Open(Wide(path)), 1);
  std::unique_ptr<AppDataReader> reader(again.OpenBookmarkReader());
  ASSERT_NE(reader, nullptr);
  BookmarkList stored;
  reader->ReadGroup(kBookmarksGroup, &stored);
  ASSERT_EQ(stored.Count(), 3);
  EXPECT_EQ(Utf8Of(stored.At(1)->name), "renamed");
}

// The first Add on a file whose permissions forbid changing it warns before
// the dialog; without a document Add does nothing.
TEST_F(PanesTest, FirstAddWithoutTheChangePermissionWarns) {
  Start();
  EXPECT_EQ(View()->AddBookmark(), 1);
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf is missing";
  const std::string plain = RawDocument("plain.pdf", "", {});
  const std::string locked = dir_ + "/locked.pdf";
  ASSERT_EQ(testsupport::RunCommand("qpdf --allow-weak-crypto --encrypt '' owner 40 --modify=n -- " +
                                        testsupport::ShellQuote(plain) + " " +
                                        testsupport::ShellQuote(locked),
                                    nullptr),
            0);
  ASSERT_EQ(Open(locked), 1);
  ExpectMessageBox(
      u"Your bookmarks will be lost when you close this document because you have not "
      u"permission to write in it.");
  Host().AddStep([&] { EnterName(Host(), u"kept in memory"); });
  EXPECT_EQ(View()->AddBookmark(), 1);
  CheckMessageBoxes();
  EXPECT_EQ(View()->Bookmarks().Count(), 1);
  // The second Add does not warn again.
  Host().AddStep([&] { Host().Key(VK_ESCAPE); });
  EXPECT_EQ(View()->AddBookmark(), 1);
  EXPECT_EQ(View()->Bookmarks().Count(), 1);
}

}  // namespace
