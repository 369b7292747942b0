// The document view's command table and commands in one process: every
// source of the table built, the enabling rules, SetZoom keeping the zoom
// centre, Fit without a usable page size, the page field's numbers, Copy
// only of a selection, and the stylus modes (autoscroll, the rubber band
// drawn by inversion, a capture taken away mid-drag).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/edit.h"
#include "controls/popup.h"
#include "controls/speed_button.h"
#include "foundation/registry_codec.h"
#include "platform/win_registry.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "tests/viewer/settings_guard.h"
#include "tests/viewer/viewer_test_util.h"
#include "viewer/document_controller.h"
#include "viewer/engine_start.h"
#include "viewer/lumeno_app.h"
#include "viewer/lumeno_view.h"
#include "viewer/main_window.h"
#include "viewer/view_commands.h"

using viewertest::Wide;

namespace {

constexpr int kTaskBar = 26;

const char* const kFont =
    "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
// "Hello world" in black near the top of a 300 x 400 page, a blue square
// at (200, 300)-(260, 360) under a link to page 2.
const char* const kFirstPage =
    "0 0 1 rg 200 300 60 60 re f 0 g BT /F1 18 Tf 30 350 Td (Hello world) Tj ET";

std::string Utf8Of(const String& s) {
  return testsupport::Utf8(std::u16string(s.Text(), s.CharCount()));
}

LPARAM Point2(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(y) << 16) | (x & 0xFFFF));
}

class ViewCommandsTest : public tktest::ToolkitTest {
 protected:
  static void SetUpTestSuite() { StartDocumentEngine(viewertest::FontsDirectory()); }

  GApplication* MakeApplication() override { return new LumenoApp; }
  bool InitApplication() override { return false; }

  void SetUp() override {
    ToolkitTest::SetUp();
    dir_ = viewertest::TestScratch();
  }

  static void PutValue(const char16_t* name, const char16_t* value) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, GApplication::kSettingsKey, 0, nullptr, 0, 0,
                              nullptr, &key, &disposition),
              0);
    String text(value, -1, 0);
    EncodeRegistryText(text);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.Text()),
                   static_cast<DWORD>(text.Length() * 2));
    RegCloseKey(key);
  }

  // The viewer without the splash; "Enable Search" as asked.
  void Start(bool search = true) {
    PutValue(u"Show Splash", u"0");
    PutValue(u"Enable Search", search ? u"1" : u"0");
    ASSERT_EQ(App().Init(nullptr), 1);
    ASSERT_NE(Frame(), nullptr);
  }

  LumenoWnd* Frame() { return static_cast<LumenoApp&>(App()).MainFrame(); }
  LumenoView* View() { return Frame()->View(); }
  DocumentController* Controller() { return Frame()->Controller(); }

  // Pages of 300 x 400; the first has text and a link to the second.
  std::string Document(int pages = 3, const std::string& mediaBox = "[0 0 300 400]") {
    viewertest::TestDocument doc;
    const int link = viewertest::FirstExtraObject(pages);
    doc.pages.push_back({mediaBox, kFirstPage,
                         std::string(kFont) + " /Annots [" + std::to_string(link) + " 0 R]"});
    for (int i = 1; i < pages; ++i)
      doc.pages.push_back({mediaBox, "0 0.6 0 rg 20 20 100 60 re f", kFont});
    doc.extra.push_back("<< /Type /Annot /Subtype /Link /Rect [200 300 260 360] /Dest [" +
                        viewertest::PageRef(pages > 1 ? 1 : 0) + " /XYZ null null null] >>");
    return viewertest::WriteFile(dir_, "doc.pdf", viewertest::BuildPdf(doc));
  }

  void Open(const std::string& path) { ASSERT_EQ(View()->OpenDocument(Wide(path)), 1); }

  bool Enabled(GPopup* menu, int index) { return menu->ItemAt(index)->IsEnabled() != 0; }

  // Typed into the focused control, each character a key of its own.
  void TypeText(const std::u16string& text) {
    for (char16_t ch : text) Host().Key(0xE5, std::u16string(1, ch));
  }

  std::string Clipboard() {
    std::u16string text;
    if (!Host().Clipboard()->GetText(&text)) return "(none)";
    return testsupport::Utf8(text);
  }

  // The stylus on the view, in client coordinates, as the platform sends it.
  void Down(int x, int y) { View()->OnMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point2(x, y)); }
  void MoveTo(int x, int y) { View()->OnMessage(WM_MOUSEMOVE, MK_LBUTTON, Point2(x, y)); }
  void Up(int x, int y, WPARAM keys = 0) { View()->OnMessage(WM_LBUTTONUP, keys, Point2(x, y)); }

  viewertest::SettingsGuard guard_;
  std::string dir_;
};

// Every source in the table reaches the view: the menus hold the rows'
// captions at their indexes with separators in the gaps, the main window
// has one Ctrl shortcut per row that names one, and every control exists.
TEST_F(ViewCommandsTest, TheTableBuildsEverySource) {
  Start();
  LumenoView* v = View();
  int shortcuts = 0;
  for (const ViewCommand& row : ViewCommands()) {
    SCOPED_TRACE(row.caption != nullptr ? testsupport::Utf8(row.caption) : "control");
    ASSERT_NE(row.handler, nullptr);
    if (row.menu != ViewMenu::kNone) {
      GPopup* menu = v->MenuOf(row.menu);
      ASSERT_NE(menu, nullptr);
      ASSERT_EQ(v->ItemIndexOf(row), row.item);
      EXPECT_EQ(Utf8Of(menu->ItemAt(row.item)->GetCaption()), testsupport::Utf8(row.caption));
      for (int i = 0; i < row.item; ++i) {
        if (!menu->ItemAt(i)->IsSeparator()) continue;
        for (const ViewCommand& other : ViewCommands()) {
          EXPECT_FALSE(other.menu == row.menu && other.item == i);
        }
      }
    }
    if (row.control != ViewControl::kNone) {
      EXPECT_NE(v->ControlOf(row.control), nullptr);
    }
    if (row.shortcut != 0) {
      ++shortcuts;
      EXPECT_GE(Frame()->FindAccelerator({VK_CONTROL, row.shortcut}), 0);
    }
  }
  EXPECT_EQ(shortcuts, 7);
  EXPECT_EQ(Frame()->AcceleratorCount(), 7);
  // The six menus' sizes: the Zoom menu has its two separators, Tools two,
  // File none while there are no recent files.
  EXPECT_EQ(v->ZoomMenu()->ItemCount(), 14);
  EXPECT_EQ(v->ToolsMenu()->ItemCount(), 8);
  EXPECT_EQ(v->FileMenu()->ItemCount(), 2);

  // Chosen by keys, a menu item runs its row: "Zoom Box" switches the mode.
  // The Zoom button waits for a document.
  EXPECT_EQ(v->ControlOf(ViewControl::kZoomButton)->IsInputEnabled(), 0);
  Open(Document());
  EXPECT_NE(v->ControlOf(ViewControl::kZoomButton)->IsInputEnabled(), 0);
  Rect button;
  v->ControlOf(ViewControl::kZoomButton)->GetBounds(&button);
  Host().Tap(button.x + 4, button.y + 4);
  Flush();
  ASSERT_TRUE(v->ZoomMenu()->IsVisible());
  for (int i = 0; i < 10; ++i) Host().Key(VK_DOWN);
  Host().Key(VK_RETURN);
  Flush();
  EXPECT_EQ(v->MouseMode(), LumenoView::kModeZoomBox);
}

// The enabling rules, from the view's state whenever it changes: a document
// for Go To Page, Add Bookmark and Print, "Enable Search" for Find and
// Select Text, a selection for Copy, a selection or found words for Cancel
// selection. A failed open leaves nothing of the document before usable.
TEST_F(ViewCommandsTest, EnablingRules) {
  enum Step { kNothing, kOpen, kOpenMissing, kSelect, kOpenSelect, kFind, kUpdate, kCancel };
  struct Row {
    const char* name;
    bool search;
    Step step;
    // Go To Page, Find, Add Bookmark, Select Text, Copy, Cancel selection,
    // Print.
    const char* on;
  };
  const Row rows[] = {
      {"no document", false, kNothing, "-------"},
      {"no document, search on", true, kNothing, "---S---"},
      {"search off", false, kOpen, "G-A---P"},
      {"search on", true, kOpen, "GFAS--P"},
      {"a selection", true, kSelect, "GFASCXP"},
      // The selection is still there.
      {"then UpdateCommands", true, kUpdate, "GFASCXP"},
      {"then Cancel selection", true, kCancel, "GFAS--P"},
      {"a find", true, kFind, "GFAS-XP"},
      {"a selection, then a failed open", true, kOpenSelect, "GFASCXP"},
      {"the failed open", true, kOpenMissing, "---S---"},
  };
  Start();
  const std::string doc = Document();
  LumenoView* v = View();
  const ViewCommandId ids[] = {ViewCommandId::kGoToPage,   ViewCommandId::kFind,
                               ViewCommandId::kAddBookmark, ViewCommandId::kSelectText,
                               ViewCommandId::kCopy,       ViewCommandId::kCancelSelection,
                               ViewCommandId::kPrint};
  const char letters[] = "GFASCXP";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // As General Options sets it, then refreshes.
    v->Settings().enableSearchOn = row.search ? -1 : 0;
    v->UpdateCommands();
    switch (row.step) {
      case kNothing:
        break;
      case kOpen:
        Open(doc);
        break;
      case kOpenMissing:
        ExpectMessageBox(u"No such file");
        EXPECT_EQ(v->OpenDocument(Wide(dir_ + "/missing.pdf")), 0);
        break;
      case kOpenSelect:
        Open(doc);
        [[fallthrough]];
      case kSelect:
        // Over "Hello world" (30, 32)-(130, 50) at 100%.
        EXPECT_EQ(v->SelectInBox(Rect{20, 20, 150, 40}), 1);
        EXPECT_TRUE(v->SelectionPresent());
        break;
      case kFind:
        Host().AddStep([&] {
          TypeText(u"world");
          Host().Key(VK_RETURN);
        });
        EXPECT_EQ(v->Find(), 1);
        EXPECT_EQ(Controller()->HighlightCount(), 1);
        break;
      case kUpdate:
        v->UpdateCommands();
        break;
      case kCancel:
        v->CancelSelection();
        break;
    }
    std::string on;
    for (std::size_t i = 0; i < std::size(ids); ++i) {
      const ViewCommand& command = ViewCommands()[static_cast<std::size_t>(ids[i])];
      const int index = v->ItemIndexOf(command);
      ASSERT_GE(index, 0);
      const bool enabled = Enabled(v->MenuOf(command.menu), index);
      // The entry and the command agree.
      EXPECT_EQ(enabled, v->IsCommandEnabled(ids[i])) << letters[i];
      on += enabled ? letters[i] : '-';
    }
    EXPECT_EQ(on, row.on);
  }
}

// A command runs from any source only while it can be used: a greyed Find
// on Page shows no dialog, Ctrl+P without a document shows no print
// dialog; the page buttons and their Ctrl keys follow the page shown.
TEST_F(ViewCommandsTest, GreyedCommandsDoNotRun) {
  Start(false);
  LumenoView* v = View();
  auto ctrl = [&](int key) {
    Host().KeyDown(VK_CONTROL);
    Host().Key(key);
    Host().KeyUp(VK_CONTROL);
    Flush();
  };
  // No modal loop may start: a dialog would wait for input that never comes.
  ctrl('P');
  EXPECT_EQ(v->RunCommand(ViewCommandId::kPrint), 0);
  Open(Document(3));
  EXPECT_EQ(v->RunCommand(ViewCommandId::kFind), 0);
  v->Settings().enableSearchOn = -1;
  v->UpdateCommands();
  Host().AddStep([&] { Host().Key(VK_ESCAPE); });
  EXPECT_EQ(v->RunCommand(ViewCommandId::kFind), 1);
  // Page 1: back is greyed, on is not; Ctrl+End goes to the last page.
  auto buttons = [&] {
    std::string out;
    for (ViewControl c : {ViewControl::kFirstButton, ViewControl::kPreviousButton,
                          ViewControl::kNextButton, ViewControl::kLastButton})
      out += v->ControlOf(c)->IsInputEnabled() != 0 ? '+' : '-';
    return out;
  };
  EXPECT_EQ(buttons(), "--++");
  EXPECT_EQ(v->RunCommand(ViewCommandId::kFirstPage), 0);
  ctrl(VK_END);
  EXPECT_EQ(Controller()->CurrentPage(), 3);
  EXPECT_EQ(buttons(), "++--");
  EXPECT_EQ(v->RunCommand(ViewCommandId::kNextPage), 0);
  ctrl(VK_PRIOR);
  EXPECT_EQ(Controller()->CurrentPage(), 2);
  EXPECT_EQ(buttons(), "++++");
}

// The File menu's recent files are made again from the list whenever it
// changes: each entry opens its own file, also beside another of the same
// name, and entries named like the commands leave "Open" and "Print" alone.
TEST_F(ViewCommandsTest, RecentFilesFollowTheList) {
  struct File {
    const char* folder;
    const char* name;
    int pages;
  };
  const File files[] = {{"x", "doc.pdf", 2}, {"y", "doc.pdf", 3}, {"z", "Open", 1},
                        {"w", "Print", 4}};
  std::vector<std::string> paths;
  for (const File& f : files) {
    viewertest::TestDocument doc;
    for (int i = 0; i < f.pages; ++i) doc.pages.push_back({"[0 0 300 400]", "", ""});
    std::filesystem::create_directories(dir_ + "/" + f.folder);
    paths.push_back(
        viewertest::WriteFile(dir_ + "/" + f.folder, f.name, viewertest::BuildPdf(doc)));
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::u16string value(paths[i].begin(), paths[i].end());
    PutValue((u"RecentFile" + std::u16string(1, static_cast<char16_t>(u'0' + i))).c_str(),
             value.c_str());
  }
  Start();
  LumenoView* v = View();
  GPopup* file = v->FileMenu();
  auto captions = [&] {
    std::string out;
    for (int i = 0; i < file->ItemCount(); ++i)
      out += (i != 0 ? "|" : "") + Utf8Of(file->ItemAt(i)->GetCaption());
    return out;
  };
  // The folder letter of each recent file, most recent first.
  auto folders = [&] {
    std::string out;
    for (int i = 0; i < v->RecentCount(); ++i) {
      const std::string path = Utf8Of(*v->RecentAt(i));
      const std::size_t slash = path.rfind('/');
      out += path.substr(slash - 1, 1);
    }
    return out;
  };
  EXPECT_EQ(captions(), "Open|Print|-|doc.pdf|doc.pdf|Open|Print");
  EXPECT_EQ(folders(), "xyzw");
  // Entry k of the File menu (separators not counted), chosen by keys.
  auto choose = [&](int k) {
    ASSERT_EQ(v->ShowFileMenu(), 1);
    Flush();
    for (int i = 0; i <= k; ++i) Host().Key(VK_DOWN);
    Host().Key(VK_RETURN);
    Flush();
  };
  const struct {
    int entry;         // in the File menu
    int pages;         // of the file that opened
    const char* after;  // the recent files' folders
  } choices[] = {
      {3, 3, "yxzw"},  // the second doc.pdf, in y
      {3, 2, "xyzw"},  // now the second is x's
      {4, 1, "zxyw"},  // "Open"
      {5, 4, "wzxy"},  // "Print"
  };
  for (const auto& c : choices) {
    SCOPED_TRACE(c.after);
    choose(c.entry);
    ASSERT_EQ(Controller()->IsOpen(), 1);
    EXPECT_EQ(Controller()->PageCount(), c.pages);
    EXPECT_EQ(folders(), c.after);
    // The commands keep their entries; the recent ones follow the list.
    EXPECT_EQ(v->ItemIndexOf(*FindViewCommand(ViewCommandId::kOpen)), 0);
    EXPECT_EQ(v->ItemIndexOf(*FindViewCommand(ViewCommandId::kPrint)), 1);
    std::string expected = "Open|Print|-";
    for (int i = 0; i < v->RecentCount(); ++i) {
      String name;
      v->RecentAt(i)->FileName(name);
      expected += "|" + Utf8Of(name);
    }
    EXPECT_EQ(captions(), expected);
  }
  // The command "Print" is still there and enabled with the document.
  EXPECT_TRUE(Enabled(file, 1));
}

// An encrypted document without the print and copy bits greys Print,
// Select Text and Copy (Find stays with "Enable Search").
TEST_F(ViewCommandsTest, PermissionsGreyPrintAndSelection) {
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf missing";
  const std::string plain = Document();
  const std::string locked = dir_ + "/locked.pdf";
  ASSERT_EQ(testsupport::RunCommand("qpdf --allow-weak-crypto --encrypt '' owner 40 --print=n "
                                    "--extract=n -- " + testsupport::ShellQuote(plain) + " " +
                                        testsupport::ShellQuote(locked),
                                    nullptr),
            0);
  Start();
  Open(locked);
  LumenoView* v = View();
  EXPECT_TRUE(Enabled(v->ToolsMenu(), 2));
  EXPECT_FALSE(Enabled(v->ToolsMenu(), 5));
  EXPECT_FALSE(Enabled(v->ToolsMenu(), 6));
  EXPECT_FALSE(Enabled(v->FileMenu(), 1));
  // The plain file enables them again.
  Open(plain);
  EXPECT_TRUE(Enabled(v->ToolsMenu(), 5));
  EXPECT_TRUE(Enabled(v->FileMenu(), 1));
}

// Every zoom goes through SetZoom, which keeps the point in the middle of
// the view where it was on the page and then forgets it.
TEST_F(ViewCommandsTest, SetZoomKeepsTheCentre) {
  Start();
  LumenoView* v = View();
  // Without a document only the fields are refreshed.
  EXPECT_EQ(v->ZoomPreset(0, 2), 1);
  EXPECT_EQ(Utf8Of(v->ZoomField()->GetText()), "100%");
  Open(Document());
  int dx = 50, dy = 60;
  v->ScrollBy(&dx, &dy);
  ASSERT_EQ(v->Visible(), (Rect{50, 60, 224, 278}));
  // The centre (50 + 112, 60 + 139) at 100% is (324, 398) at 200%.
  EXPECT_EQ(v->ZoomPreset(0, 2), 1);
  EXPECT_EQ(Controller()->GetZoom(), 2.0);
  EXPECT_EQ(v->Visible(), (Rect{324 - 112, 398 - 139, 224, 278}));
  EXPECT_EQ(v->ZoomCentreX(), 0);
  EXPECT_EQ(v->ZoomCentreY(), 0);
  EXPECT_EQ(v->RequestedCentreX(), 0.0);
  EXPECT_TRUE(v->ZoomMenu()->ItemAt(2)->IsChecked());
  // Back to 100%: the same point, within the rounding of halves.
  EXPECT_EQ(v->ZoomPreset(0, 5), 1);
  EXPECT_EQ(v->Visible(), (Rect{50, 60, 224, 278}));
  // A preset index outside the nine does nothing.
  EXPECT_EQ(v->ZoomPreset(0, 9), 0);
  EXPECT_EQ(Controller()->GetZoom(), 1.0);
}

// Fit width and Fit page move the mark also when nothing can be fitted;
// without a usable page size the zoom stays.
TEST_F(ViewCommandsTest, FitWithoutAUsablePageSize) {
  Start();
  LumenoView* v = View();
  GPopup* zoom = v->ZoomMenu();
  auto marks = [&] {
    std::string out;
    for (int i = 0; i < zoom->ItemCount(); ++i)
      if (zoom->ItemAt(i)->IsChecked()) out += (out.empty() ? "" : "|") + Utf8Of(zoom->ItemAt(i)->GetCaption());
    return out;
  };
  // No document.
  EXPECT_EQ(v->FitWidth(), 0);
  EXPECT_EQ(marks(), "Fit width");
  // A page whose box rounds to nothing: its size is no size.
  viewertest::TestDocument doc;
  doc.pages.push_back({"[0 0 0.3 0.3]", "", ""});
  Open(viewertest::WriteFile(dir_, "tiny.pdf", viewertest::BuildPdf(doc)));
  Point size;
  ASSERT_EQ(Controller()->GetPageRect(&size), 1);
  ASSERT_EQ(size, Point(0, 0));
  const double before = Controller()->GetZoom();
  EXPECT_EQ(v->FitPage(), 0);
  EXPECT_EQ(marks(), "Fit page");
  EXPECT_EQ(Controller()->GetZoom(), before);
  EXPECT_EQ(v->FitWidth(), 0);
  EXPECT_EQ(marks(), "Fit width");
  EXPECT_EQ(Controller()->GetZoom(), before);
  // A narrow page is fitted unclamped: 224 / 20 = 11.2.
  Open(Document(1, "[0 0 20 400]"));
  EXPECT_EQ(v->FitWidth(), 1);
  EXPECT_DOUBLE_EQ(Controller()->GetZoom(), 224.0 / 20.0);
  EXPECT_EQ(marks(), "Fit width");
  // Zoom Box keeps its mark through them.
  v->ZoomBox();
  v->FitPage();
  EXPECT_EQ(marks(), "Zoom Box|Fit page");
}

// The page field reads the leading number of its text; what names no page
// of the document (0, past the end, below 0) moves nothing, and the field
// shows the page again.
TEST_F(ViewCommandsTest, PageFieldNumbers) {
  Start();
  Open(Document(5));
  LumenoView* v = View();
  const struct {
    const char16_t* typed;
    int page;
  } rows[] = {{u"3", 3}, {u"4 of 5", 4}, {u" 2", 2}, {u"0", 2}, {u"6", 2},
              {u"-1", 2}, {u"-2", 2}, {u"-3", 2}, {u"x", 2}, {u"5", 5}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testsupport::Utf8(row.typed));
    v->PageField()->SetText(String(row.typed, -1, 0));
    v->OnPageFieldEnter();
    EXPECT_EQ(Controller()->CurrentPage(), row.page);
    EXPECT_EQ(Utf8Of(v->PageField()->GetText()), std::to_string(row.page) + " of 5");
  }
  // The buttons at the ends do nothing and keep the field's text.
  v->PageField()->SetText(String(u"typed", -1, 0));
  EXPECT_EQ(v->NextPage(), 1);
  EXPECT_EQ(v->LastPage(), 1);
  EXPECT_EQ(Utf8Of(v->PageField()->GetText()), "typed");
}

// Copy puts a selection there and nothing else: without one (none made,
// or cancelled) the clipboard keeps what another program put on it.
TEST_F(ViewCommandsTest, CopyOnlyANonEmptySelection) {
  Start();
  LumenoView* v = View();
  Host().Clipboard()->SetText(u"Earlier");
  EXPECT_EQ(v->CopyToClipboard(), 1);
  EXPECT_EQ(Clipboard(), "Earlier");
  Open(Document());
  EXPECT_EQ(v->CopyToClipboard(), 1);
  EXPECT_EQ(Clipboard(), "Earlier");
  // An empty box selects nothing.
  EXPECT_EQ(v->SelectInBox(Rect{20, 150, 30, 30}), kDocumentFailed);
  v->CopyToClipboard();
  EXPECT_EQ(Clipboard(), "Earlier");
  // Over "Hello world", by the Ctrl shortcut.
  EXPECT_EQ(v->SelectInBox(Rect{20, 20, 150, 40}), 1);
  Host().KeyDown(VK_CONTROL);
  Host().Key('C');
  Host().KeyUp(VK_CONTROL);
  Flush();
  EXPECT_EQ(Clipboard(), "Hello world");
  // Cancelled, the selection copies nothing more.
  Host().Clipboard()->SetText(u"Later");
  v->CancelSelection();
  EXPECT_EQ(Controller()->HighlightCount(), 0);
  v->CopyToClipboard();
  EXPECT_EQ(Clipboard(), "Later");
}

// A document that forbids copying keeps its text off the clipboard even
// when the Select Text mode was chosen in another document before it
// opened: the selection is made and shown, Copy stays greyed, and neither
// Ctrl+C nor the command puts anything there.
TEST_F(ViewCommandsTest, NoCopyWithoutTheCopyPermission) {
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf missing";
  const std::string plain = Document();
  const std::string locked = dir_ + "/nocopy.pdf";
  ASSERT_EQ(testsupport::RunCommand("qpdf --allow-weak-crypto --encrypt '' owner 40 --extract=n -- " +
                                        testsupport::ShellQuote(plain) + " " +
                                        testsupport::ShellQuote(locked),
                                    nullptr),
            0);
  Start();
  LumenoView* v = View();
  Open(plain);
  EXPECT_EQ(v->SelectText(), 1);
  Open(locked);
  ASSERT_EQ(v->MouseMode(), LumenoView::kModeSelect);
  Host().Clipboard()->SetText(u"Earlier");
  // The drag over "Hello world" selects it.
  Down(20, 20);
  MoveTo(90, 40);
  MoveTo(170, 60);
  Up(170, 60);
  ASSERT_EQ(Utf8Of(Controller()->SelectedText()), "Hello world");
  EXPECT_FALSE(Enabled(v->ToolsMenu(), 6));
  Host().KeyDown(VK_CONTROL);
  Host().Key('C');
  Host().KeyUp(VK_CONTROL);
  Flush();
  EXPECT_EQ(Clipboard(), "Earlier");
  EXPECT_EQ(v->CopyToClipboard(), 1);
  EXPECT_EQ(Clipboard(), "Earlier");
}

// The mode switches and their marks: a second choice goes back to
// panning, the other entry switches directly, a finished drag ends the
// mode.
TEST_F(ViewCommandsTest, ModeSwitchesAndTheirMarks) {
  Start();
  LumenoView* v = View();
  auto state = [&] {
    return std::to_string(v->MouseMode()) +
           (v->ZoomMenu()->ItemAt(10)->IsChecked() ? " zoom-box" : "") +
           (v->ToolsMenu()->ItemAt(5)->IsChecked() ? " select" : "");
  };
  const struct {
    int (LumenoView::*command)();
    const char* after;
  } rows[] = {{&LumenoView::ZoomBox, "2 zoom-box"},  {&LumenoView::ZoomBox, "1"},
              {&LumenoView::SelectText, "3 select"}, {&LumenoView::ZoomBox, "2 zoom-box"},
              {&LumenoView::SelectText, "3 select"}, {&LumenoView::SelectText, "1"}};
  for (const auto& row : rows) {
    (v->*row.command)();
    EXPECT_EQ(state(), row.after);
  }
  Open(Document());
  v->SelectText();
  Down(20, 20);
  MoveTo(150, 60);
  Up(150, 60);
  EXPECT_EQ(state(), "1");
  EXPECT_EQ(Utf8Of(Controller()->SelectedText()), "Hello world");
  v->ZoomBox();
  Down(100, 100);
  Up(102, 101);
  EXPECT_EQ(state(), "1");
  EXPECT_EQ(Controller()->GetZoom(), 1.25);
}

// Near an edge of the view area the rubber band scrolls the page by the
// distance into the 40-pixel margin on every move, and its start corner
// stays on its point of the page.
TEST_F(ViewCommandsTest, AutoscrollKeepsTheStartOnItsPoint) {
  Start();
  Open(Document());
  LumenoView* v = View();
  v->ZoomPreset(0, 2);  // 600 x 800 in a view area of 224 x 278
  int dx = -1000, dy = -1000;
  v->ScrollBy(&dx, &dy);
  v->SelectText();
  Down(100, 100);
  const struct {
    int x, y;
    Rect visible;
    Rect band;
  } moves[] = {
      {150, 100, {0, 0, 224, 278}, {100, 100, 50, 0}},      // inside: no scroll
      {200, 120, {16, 0, 224, 278}, {84, 100, 116, 20}},    // 16 into the right margin
      {200, 120, {32, 0, 224, 278}, {68, 100, 132, 20}},    // again, on every move
      {150, 250, {32, 12, 224, 278}, {68, 88, 82, 162}},    // 12 into the bottom one
      {150, 150, {32, 12, 224, 278}, {68, 88, 82, 62}},     // back inside
      {10, 150, {2, 12, 224, 278}, {98, 88, -88, 62}},      // 30 into the left one
  };
  for (const auto& m : moves) {
    MoveTo(m.x, m.y);
    EXPECT_EQ(v->Visible(), m.visible) << m.x << "," << m.y;
    EXPECT_EQ(v->RubberBand(), m.band) << m.x << "," << m.y;
    // The start corner is still the page point (100, 100).
    EXPECT_EQ(v->Visible().x + v->RubberBand().x - v->PageRect().x, 100);
    EXPECT_EQ(v->Visible().y + v->RubberBand().y - v->PageRect().y, 100);
  }
  Up(10, 150);
  EXPECT_EQ(v->MouseMode(), LumenoView::kModePan);
}

// The rubber band is drawn by inversion on the screen: each move erases
// the old band (drawing it again) before drawing the new one, so that
// only the newest is seen.
TEST_F(ViewCommandsTest, RubberBandByInversion) {
  Start();
  Open(Document());
  LumenoView* v = View();
  v->ZoomPreset(0, 2);
  Flush();
  int width = 0, height = 0;
  const std::vector<std::uint32_t> before = Host().Screen(&width, &height);
  // The pixels that differ from the screen before the drag.
  auto changed = [&] {
    int w = 0, h = 0;
    const std::vector<std::uint32_t> now = Host().Screen(&w, &h);
    std::vector<Point> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (now[y * w + x] != before[y * w + x]) out.push_back(Point(x, y - kTaskBar));
    return out;
  };
  // Every changed pixel lies on the outline of r (client coordinates).
  auto onOutline = [](const std::vector<Point>& points, const Rect& r) {
    for (const Point& p : points) {
      const bool inX = p.x >= r.x && p.x < r.x + r.width;
      const bool inY = p.y >= r.y && p.y < r.y + r.height;
      const bool edge = (inY && (p.x == r.x || p.x == r.x + r.width - 1)) ||
                        (inX && (p.y == r.y || p.y == r.y + r.height - 1));
      if (!edge) return false;
    }
    return !points.empty();
  };
  // Inside the margins, so that nothing scrolls.
  v->ZoomBox();
  Down(100, 100);
  MoveTo(180, 170);
  Flush();
  EXPECT_TRUE(onOutline(changed(), Rect{100, 100, 80, 70}));
  // Back to a smaller box: the first outline is gone.
  MoveTo(150, 130);
  Flush();
  EXPECT_TRUE(onOutline(changed(), Rect{100, 100, 50, 30}));
  // Right to left, above the start: the same as the mirrored box.
  MoveTo(50, 60);
  Flush();
  EXPECT_TRUE(onOutline(changed(), Rect{50, 60, 50, 40}));
}

// A capture taken away in the middle of a pan ends the drag without
// following a link (the message carries no point), and the window that
// took the capture keeps it.
TEST_F(ViewCommandsTest, CaptureTakenAwayFollowsNoLink) {
  Start();
  Open(Document());
  LumenoView* v = View();
  // On the link at (200, 40)-(260, 100) of the page.
  Down(210, 70);
  EXPECT_TRUE(v->IsStylusDragging());
  EXPECT_EQ(GetCapture(), v->Handle());
  v->ShowZoomMenu();
  Flush();
  EXPECT_FALSE(v->IsStylusDragging());
  EXPECT_EQ(Controller()->CurrentPage(), 1);
  EXPECT_TRUE(v->ZoomMenu()->IsVisible());
  EXPECT_EQ(GetCapture(), v->ZoomMenu()->Handle());
  Host().Key(VK_ESCAPE);
  Flush();
  // A release on the link follows it.
  Down(210, 70);
  Up(210, 70);
  EXPECT_EQ(Controller()->CurrentPage(), 2);
  EXPECT_EQ(GetCapture(), nullptr);
}

// Each menu pops up at (2, 7) of its button: File, Tools and Options left
// of the point in portrait and above it in landscape, Info, Help and Zoom
// above it in both; always inside the work area.
class LandscapeCommandsTest : public ViewCommandsTest {
 protected:
  winhost::ScreenConfig Config() override { return winhost::ScreenConfig::Landscape(); }
};

void CheckMenuAnchors(LumenoView* v, bool portrait) {
  const struct {
    ViewControl button;
    ViewMenu menu;
    int anchor;  // 1 above the point, 2 left of it
  } rows[] = {{ViewControl::kFileButton, ViewMenu::kFile, portrait ? 2 : 1},
              {ViewControl::kInfoButton, ViewMenu::kInfo, 1},
              {ViewControl::kOptionsButton, ViewMenu::kOptions, portrait ? 2 : 1},
              {ViewControl::kToolsButton, ViewMenu::kTools, portrait ? 2 : 1},
              {ViewControl::kHelpButton, ViewMenu::kHelp, 1},
              {ViewControl::kZoomButton, ViewMenu::kZoom, 1}};
  Rect work;
  GWindow::GetWorkArea(&work);
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.button));
    Rect b, m;
    v->ControlOf(row.button)->GetBounds(&b);
    EXPECT_EQ(GCallback(FindViewCommand(row.button)->handler, v).Call(), 1);
    GPopup* menu = v->MenuOf(row.menu);
    ASSERT_TRUE(menu->IsVisible());
    menu->GetBounds(&m);
    int x = b.x + 2, y = b.y + 7;
    if (row.anchor == 1) y -= m.height;
    else x -= m.width;
    x = std::max(std::min(x, work.x + work.width - m.width), work.x);
    y = std::max(std::min(y, work.y + work.height - m.height), work.y);
    EXPECT_EQ(m.x, x);
    EXPECT_EQ(m.y, y);
    menu->SetVisible(0);
  }
}

TEST_F(ViewCommandsTest, MenusPopUpAtTheirAnchors) {
  Start();
  CheckMenuAnchors(View(), true);
}

TEST_F(LandscapeCommandsTest, MenusPopUpAtTheirAnchors) {
  Start();
  CheckMenuAnchors(View(), false);
}

}  // namespace
