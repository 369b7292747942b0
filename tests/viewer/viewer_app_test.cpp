// The viewer's application, main window and document view in one process:
// start-up and layout in both screen shapes, the splash, opening documents
// with every bad input, the recent files, the settings written at the end,
// the Options commands, and a second start's hand-over kept while a modal
// dialog or an open runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/edit.h"
#include "controls/panel.h"
#include "controls/popup.h"
#include "controls/speed_button.h"
#include "controls/tab.h"
#include "foundation/hash_map.h"
#include "foundation/registry_codec.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "platform/system/system_state.h"
#include "platform/win_file.h"
#include "platform/win_registry.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "tests/viewer/settings_guard.h"
#include "tests/viewer/viewer_test_util.h"
#include "toolkit/scheme.h"
#include "controls/splash.h"
#include "viewer/dialogs/info_dialogs.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/dialogs/options_dialogs.h"
#include "viewer/document_controller.h"
#include "viewer/engine_start.h"
#include "viewer/file_dialogs.h"
#include "viewer/lumeno_app.h"
#include "viewer/lumeno_view.h"
#include "viewer/main_window.h"
#include "viewer/bookmark_tree.h"
#include "viewer/lumeno_progress_indicator.h"
#include "viewer/outline_tree.h"

using viewertest::Wide;

namespace {

std::string Utf8Of(const String& s) {
  return testsupport::Utf8(std::u16string(s.Text(), s.CharCount()));
}

std::string Title() { return testsupport::Utf8(winhost::MainWindowTitle()); }

const char* const kPageContent = "0 0 1 rg 20 20 100 60 re f 1 0 0 rg 60 90 80 40 re f";

class ViewerAppTest : public tktest::ToolkitTest {
 protected:
  static void SetUpTestSuite() { StartDocumentEngine(viewertest::FontsDirectory()); }

  GApplication* MakeApplication() override { return new LumenoApp; }
  bool InitApplication() override { return false; }

  void SetUp() override {
    ToolkitTest::SetUp();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testsupport::ScratchDir(std::string("viewer_app/") + info->test_suite_name() + "." +
                                   info->name());
  }

  LumenoApp& Lumeno() { return static_cast<LumenoApp&>(App()); }
  LumenoWnd* Frame() { return Lumeno().MainFrame(); }
  LumenoView* View() { return Frame()->View(); }
  DocumentController* Controller() { return Frame()->Controller(); }

  // A registry value as the application writes it, before it runs.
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

  // Starts the application; the splash stays away unless asked for.
  void Start(const std::u16string& commandLine = u"", bool splash = false) {
    PutValue(u"Show Splash", splash ? u"1" : u"0");
    if (!commandLine.empty()) App().SetCommandLineFile(String(commandLine.c_str(), -1, 0));
    ASSERT_EQ(App().Init(nullptr), 1);
    ASSERT_NE(Frame(), nullptr);
    ASSERT_NE(View(), nullptr);
  }

  // A document of `pages` pages, each with the same drawing.
  std::string Document(const std::string& name, int pages = 2,
                       const std::string& mediaBox = "[0 0 200 150]") {
    viewertest::TestDocument doc;
    for (int i = 0; i < pages; ++i) doc.pages.push_back({mediaBox, kPageContent, ""});
    return viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  }

  int Open(const std::string& path) { return View()->OpenDocument(Wide(path)); }

  // Runs the main loop until the steps are done and the program is closed.
  int RunSteps(std::vector<std::function<void()>> steps) {
    for (auto& s : steps) Host().AddStep(std::move(s));
    Host().AddStep([] { PostQuitMessage(0); });
    return App().Run();
  }

  void PostHandOver(const std::string& path) {
    App().WriteRegistryString(Wide("FileNameFromCMDLine"), Wide(path));
    PostMessageW(Frame()->Handle(), GM_HANDOVER, 0, 0);
  }

  // A new run of the program over the same registry.
  void Restart(const std::u16string& commandLine = u"", bool splash = false) {
    delete app_;
    delete dispatcher_;
    SetDispatcher(nullptr);
    SetApplication(nullptr);
    GScheme::ResetTable();
    dispatcher_ = new Dispatcher;
    app_ = new LumenoApp;
    Start(commandLine, splash);
  }

  Rect BoundsOf(GWindow* w) {
    Rect r;
    w->GetBounds(&r);
    return r;
  }

  // The side pane of either layout: built hidden with its two tabs, trees
  // and bookmark buttons; the Pane button shows it at its place, the page
  // inset beside it, and hides it again.
  void CheckSidePane(bool portrait) {
    Start();
    LumenoView* v = View();
    ASSERT_EQ(v->IsPortrait(), portrait);
    const int d = v->Unit();
    GCTab* pane = v->SidePane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Count(), 2);
    EXPECT_EQ(pane->FindTab(String(u"TOC", -1, 0)), 0);
    EXPECT_EQ(pane->FindTab(String(u"Bookmarks", -1, 0)), 1);
    ASSERT_NE(v->GetOutlineTree(), nullptr);
    ASSERT_NE(v->GetBookmarkTree(), nullptr);
    EXPECT_EQ(v->GetOutlineTree()->Parent(), pane->PageOf(0));
    EXPECT_EQ(v->GetBookmarkTree()->Parent(), pane->PageOf(1));
    EXPECT_EQ(v->GetBookmarkTree()->View(), v);
    EXPECT_EQ(v->GetOutlineTree()->IsEmpty(), 1);
    EXPECT_EQ(v->GetBookmarkTree()->IsEmpty(), 1);
    for (GCSpeedButton* b : {v->AddButton(), v->RenameButton(), v->DeleteButton()}) {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->Parent(), pane->PageOf(1));
    }
    EXPECT_FALSE(v->PaneVisible());
    EXPECT_EQ(pane->IsShown(), 0);
    EXPECT_EQ(v->InsetX(), 0);
    // The Pane button is off without a document.
    EXPECT_EQ(v->PaneButton()->IsInputEnabled(), 0);
    ASSERT_EQ(Open(Document("pane.pdf", 2, "[0 0 600 800]")), 1);
    EXPECT_NE(v->PaneButton()->IsInputEnabled(), 0);
    // Without an outline the "TOC" tab is hidden and "Bookmarks" selected.
    EXPECT_EQ(pane->IsTabVisible(0), 0);
    EXPECT_EQ(pane->Selected(), 1);

    Rect client, work, r;
    v->GetClientRect(&client);
    GWindow::GetWorkArea(&work);
    const int cw = client.width, ch = client.height;
    // Both bars show for the big page: the horizontal one right of the
    // toolbar buttons, the vertical one below the close button (and the
    // column).
    ASSERT_TRUE(v->HorizontalBarShown());
    ASSERT_TRUE(v->VerticalBarShown());
    v->HorizontalBar()->GetBounds(&r);
    EXPECT_EQ(r.x, (portrait ? 10 : 16) * d);
    EXPECT_EQ(r.y, work.y + ch - d);
    EXPECT_EQ(r.height, d);
    v->VerticalBar()->GetBounds(&r);
    EXPECT_EQ(r.y, work.y + d + (portrait ? 6 * d : 0) - 1);
    EXPECT_EQ(r.x, cw - d);

    EXPECT_EQ(v->TogglePane(), 1);
    EXPECT_TRUE(v->PaneVisible());
    EXPECT_NE(pane->IsShown(), 0);
    pane->GetBounds(&r);
    if (!portrait) {
      // A quarter of the width, widened only as far as the bookmark buttons
      // (7 units) need.
      EXPECT_GE(r.width, cw / 4);
      EXPECT_TRUE(r.width == cw / 4 || pane->PageRect().width == 7 * d) << r.width;
    }
    const int paneWidth = portrait ? cw - d : r.width;
    EXPECT_EQ(r, (Rect{0, work.y, paneWidth, ch - d}));
    // In portrait the pane covers the page; in landscape the page starts
    // beside it.
    EXPECT_EQ(v->InsetX(), portrait ? cw / 4 + 2 : paneWidth + 2);
    Rect page;
    pane->PageOf(1)->GetBounds(&page);
    v->GetBookmarkTree()->GetBounds(&r);
    EXPECT_EQ(r, (Rect{page.x, page.y + d, page.width, page.height - d}));
    pane->PageOf(0)->GetBounds(&page);
    v->GetOutlineTree()->GetBounds(&r);
    EXPECT_EQ(r, page);
    v->AddButton()->GetBounds(&r);
    pane->PageOf(1)->GetBounds(&page);
    EXPECT_EQ(r, (Rect{page.x + 1, page.y, 2 * d - 1, d - 1}));
    v->RenameButton()->GetBounds(&r);
    EXPECT_EQ(r, (Rect{page.x + 2 * d, page.y, 3 * d, d - 1}));
    v->DeleteButton()->GetBounds(&r);
    EXPECT_EQ(r, (Rect{page.x + 5 * d, page.y, 2 * d - 1, d - 1}));
    // "Del" is whole on the page.
    EXPECT_LE(r.x + r.width, page.x + page.width);
    // The page still shows beside (landscape) or under (portrait) the pane.
    EXPECT_EQ(Utf8Of(v->PageField()->GetText()), "1 of 2");

    // An activated tree entry uncovers the page in portrait only.
    v->OnTreeActivate();
    EXPECT_EQ(v->PaneVisible(), !portrait);
    if (!portrait) v->TogglePane();
    EXPECT_FALSE(v->PaneVisible());
    EXPECT_EQ(pane->IsShown(), 0);
    EXPECT_EQ(v->InsetX(), 0);
    // Opening hides a shown pane.
    v->TogglePane();
    ASSERT_TRUE(v->PaneVisible());
    ASSERT_EQ(Open(Document("next.pdf", 1)), 1);
    EXPECT_FALSE(v->PaneVisible());
    EXPECT_EQ(pane->IsShown(), 0);

    // A document with an outline shows "TOC" again, selected, and in
    // landscape the pane by itself.
    viewertest::TestDocument withOutline;
    withOutline.pages.push_back({"[0 0 200 150]", kPageContent, ""});
    viewertest::AddOutline(withOutline, {{"(Intro)", 0, "", {}}});
    ASSERT_EQ(Open(viewertest::WriteFile(dir_, "outline.pdf", viewertest::BuildPdf(withOutline))),
              1);
    EXPECT_NE(pane->IsTabVisible(0), 0);
    EXPECT_EQ(pane->Selected(), 0);
    EXPECT_EQ(v->PaneVisible(), !portrait);
    if (portrait) v->TogglePane();
    ASSERT_TRUE(v->PaneVisible());
    pane->GetBounds(&r);
    const int shownWidth = r.width;
    // With either tab selected both captions are drawn whole, and no header
    // lies over another.
    for (int selected : {1, 0}) {
      SCOPED_TRACE(selected);
      ASSERT_EQ(pane->Select(selected), 1);
      pane->Invalidate(1);
      pane->Update();
      Rect boxes[2];
      for (int i = 0; i < 2; ++i) {
        GTabHeaderElement* header = pane->HeaderAt(i);
        ASSERT_NE(header, nullptr);
        EXPECT_NE(header->IsShown(), 0);
        EXPECT_EQ(Utf8Of(header->CaptionElement()->DisplayText()), Utf8Of(header->Caption()));
        header->Measure(nullptr, &boxes[i]);
        Point at;
        header->GetPosition(&at);
        boxes[i].x = at.x;
        boxes[i].y = at.y;
        EXPECT_LE(boxes[i].x + boxes[i].width, shownWidth);
      }
      const bool apart = boxes[0].x + boxes[0].width <= boxes[1].x ||
                         boxes[1].x + boxes[1].width <= boxes[0].x ||
                         boxes[0].y + boxes[0].height <= boxes[1].y ||
                         boxes[1].y + boxes[1].height <= boxes[0].y;
      EXPECT_TRUE(apart) << boxes[0].x << "," << boxes[0].y << " " << boxes[1].x << ","
                         << boxes[1].y;
    }
  }

  viewertest::SettingsGuard guard_;
  std::string dir_;
};

class LandscapeAppTest : public ViewerAppTest {
 protected:
  winhost::ScreenConfig Config() override { return winhost::ScreenConfig::Landscape(); }
};

TEST_F(ViewerAppTest, PortraitLayout) {
  Start();
  Rect work;
  GWindow::GetWorkArea(&work);
  EXPECT_EQ(BoundsOf(Frame()), work);
  EXPECT_EQ(Title(), "Lumeno2");
  LumenoView* v = View();
  EXPECT_TRUE(v->IsPortrait());
  const int d = v->Unit();
  EXPECT_EQ(d, 16);
  Rect client;
  v->GetClientRect(&client);
  EXPECT_EQ(client.width, work.width);
  EXPECT_EQ(client.height, work.height);
  const int cw = client.width, ch = client.height;
  Rect r;
  v->ToolbarPanel()->GetBounds(&r);
  EXPECT_EQ(r, (Rect{0, work.y + ch - d, cw, d}));
  ASSERT_NE(v->ColumnPanel(), nullptr);
  v->ColumnPanel()->GetBounds(&r);
  EXPECT_EQ(r, (Rect{cw - d, work.y + d, d, 6 * d - 1}));
  v->CloseButton()->GetBounds(&r);
  EXPECT_EQ(r, (Rect{cw - d, work.y, d, d}));
  // The navigation group from x 0 on the bottom row.
  v->FirstButton()->GetBounds(&r);
  EXPECT_EQ(r, (Rect{0, work.y + ch - d + 1, d, d - 1}));
  v->PageField()->GetBounds(&r);
  EXPECT_EQ(r, (Rect{2 * d, work.y + ch - d + 1, 3 * d, d - 1}));
  v->ZoomField()->GetBounds(&r);
  EXPECT_EQ(r.x, 7 * d);
  // Without a document: "0 of 0" (or 0/0), the zoom field as made, every
  // navigation button off.
  EXPECT_EQ(Utf8Of(v->ZoomField()->GetText()), "100%");
  for (GCSpeedButton* b : {v->FirstButton(), v->PreviousButton(), v->NextButton(), v->LastButton()})
    EXPECT_EQ(b->IsInputEnabled(), 0);
  // The view is the toolkit's view: the controller finds it through the
  // class records, and the progress indicator lies on the top layer.
  EXPECT_EQ(GBaseView::FromWindow(v), v);
  ASSERT_NE(v->ProgressIndicator(), nullptr);
  EXPECT_EQ(v->ProgressIndicator()->ZOrderAnchor(), v->Anchor(1));
  EXPECT_EQ(v->ProgressIndicator()->IsShown(), 0);
  // Calling CreateChildren again builds nothing.
  EXPECT_EQ(v->CreateChildren(), 0);
}

TEST_F(LandscapeAppTest, LandscapeLayout) {
  Start();
  LumenoView* v = View();
  EXPECT_FALSE(v->IsPortrait());
  EXPECT_EQ(v->ColumnPanel(), nullptr);
  const int d = v->Unit();
  Rect work;
  GWindow::GetWorkArea(&work);
  Rect r;
  v->FirstButton()->GetBounds(&r);
  EXPECT_EQ(r, (Rect{6 * d, work.y + work.height - d + 1, d, d - 1}));
  v->PageField()->GetBounds(&r);
  EXPECT_EQ(r.x, 8 * d);
  v->ZoomField()->GetBounds(&r);
  EXPECT_EQ(r, (Rect{13 * d, work.y + work.height - d + 1, 2 * d, d - 1}));
  v->CloseButton()->GetBounds(&r);
  EXPECT_EQ(r, (Rect{work.width - d, work.y, d, d}));
}

TEST_F(ViewerAppTest, SidePanePortrait) { CheckSidePane(true); }
TEST_F(LandscapeAppTest, SidePaneLandscape) { CheckSidePane(false); }

// The six menus with their entries, popped up by their buttons, and the
// entries greyed or marked by the document and the selection.
TEST_F(ViewerAppTest, MenusOnTheToolbarButtons) {
  Start();
  LumenoView* v = View();
  auto captions = [](GPopup* menu) {
    std::vector<std::string> out;
    for (int i = 0; i < menu->ItemCount(); ++i) {
      GMenuItemElement* item = menu->ItemAt(i);
      out.push_back(item->IsSeparator() ? "-" : Utf8Of(item->GetCaption()));
    }
    return out;
  };
  using Names = std::vector<std::string>;
  // No separator closes the File menu while there is no recent file.
  EXPECT_EQ(captions(v->FileMenu()), (Names{"Open", "Print"}));
  EXPECT_EQ(captions(v->ZoomMenu()),
            (Names{"400%", "300%", "200%", "150%", "125%", "100%", "75%", "50%", "25%", "-",
                   "Zoom Box", "-", "Fit width", "Fit page"}));
  EXPECT_EQ(captions(v->ToolsMenu()),
            (Names{"Go To Page", "-", "Find on Page", "-", "Add Bookmark", "Select Text",
                   "Copy to Clipboard", "Cancel selection"}));
  EXPECT_EQ(captions(v->InfoMenu()), (Names{"Font Info", "General Info", "Security Info"}));
  EXPECT_EQ(captions(v->OptionsMenu()),
            (Names{"General Options", "Display Quality", "Memory Usage"}));
  EXPECT_EQ(captions(v->HelpMenu()), (Names{"Help", "About"}));
  // Search is off by default: Find and Select Text greyed; Copy and Cancel
  // selection wait for a selection; Go To Page and Print for a document.
  auto enabled = [](GPopup* menu, int i) { return menu->ItemAt(i)->IsEnabled() != 0; };
  EXPECT_FALSE(enabled(v->ToolsMenu(), 2));
  EXPECT_FALSE(enabled(v->ToolsMenu(), 5));
  EXPECT_FALSE(enabled(v->ToolsMenu(), 6));
  EXPECT_FALSE(enabled(v->ToolsMenu(), 7));
  EXPECT_FALSE(enabled(v->ToolsMenu(), 0));
  EXPECT_FALSE(enabled(v->FileMenu(), 1));
  EXPECT_TRUE(enabled(v->FileMenu(), 0));
  v->OnSelectionChanged(0, -1);
  EXPECT_TRUE(enabled(v->ToolsMenu(), 6));
  EXPECT_TRUE(enabled(v->ToolsMenu(), 7));
  v->OnSelectionChanged(0, 0);
  EXPECT_FALSE(enabled(v->ToolsMenu(), 6));

  // A tap on the File button pops its menu up beside the column; Down and
  // Return choose Open, whose dialog Esc closes.
  Rect button;
  v->ColumnPanel()->GetBounds(&button);
  Host().Tap(button.x + 8, button.y + 8);
  Flush();
  ASSERT_TRUE(v->FileMenu()->IsVisible());
  Rect menu;
  v->FileMenu()->GetBounds(&menu);
  EXPECT_LE(menu.x + menu.width, button.x + 2);
  Host().AddStep([&] { Host().Key(VK_ESCAPE); });
  Host().Key(VK_DOWN);
  Host().Key(VK_RETURN);
  Flush();
  EXPECT_FALSE(v->FileMenu()->IsVisible());
  // Options pops up its menu the same way; Esc closes it.
  Host().Tap(button.x + 8, button.y + 2 * 16 + 8);
  Flush();
  EXPECT_TRUE(v->OptionsMenu()->IsVisible());
  Host().Key(VK_ESCAPE);
  Flush();
  EXPECT_FALSE(v->OptionsMenu()->IsVisible());

  // After an open the zoom's entry is marked, and Go To Page and Print can
  // be used.
  ASSERT_EQ(Open(Document("zoom.pdf", 1)), 1);
  EXPECT_TRUE(enabled(v->ToolsMenu(), 0));
  EXPECT_TRUE(enabled(v->FileMenu(), 1));
  EXPECT_TRUE(v->ZoomMenu()->ItemAt(5)->IsChecked());
  EXPECT_FALSE(v->ZoomMenu()->ItemAt(4)->IsChecked());
  // About comes from the Help menu.
  Host().AddStep([&] { Host().Key(VK_RETURN); });
  EXPECT_EQ(v->ShowAbout(), 1);
}

TEST_F(ViewerAppTest, ResizingRelaysOut) {
  Start();
  Frame()->Move(0, 26, 200, 250);
  Flush();
  Rect client;
  View()->GetClientRect(&client);
  EXPECT_EQ(client.width, 200);
  EXPECT_EQ(client.height, 250);
  Rect r;
  View()->ToolbarPanel()->GetBounds(&r);
  EXPECT_EQ(r, (Rect{0, 26 + 250 - 16, 200, 16}));
  View()->CloseButton()->GetBounds(&r);
  EXPECT_EQ(r.x, 200 - 16);
}

TEST_F(ViewerAppTest, SplashShowsForFiveSeconds) {
  Start(u"", true);
  GImageSplash* splash = Lumeno().Splash();
  ASSERT_NE(splash, nullptr);
  EXPECT_NE(splash->IsShown(), 0);
  Rect r;
  splash->GetBounds(&r);
  EXPECT_EQ(r.width, 200);
  const DWORD start = GetTickCount();
  DWORD hiddenAt = 0;
  RunSteps({[&] {
    // Idle steps wait on the clock until the splash has gone.
    while (splash->IsShown() != 0 && GetTickCount() - start < 10000) {
      Host().Advance(100);
      Flush();
    }
    hiddenAt = GetTickCount() - start;
  }});
  EXPECT_GE(hiddenAt, 5000u);
  EXPECT_LE(hiddenAt, 5200u);
  EXPECT_EQ(Lumeno().Splash(), nullptr);  // destroyed after the loop
}

// However the splash goes (its five seconds, a tap on it, a key while it
// has the focus), the keyboard is the view's at once: the arrows and Page
// Down scroll a large page without a tap on it first.
TEST_F(ViewerAppTest, AfterTheSplashTheKeysScrollThePage) {
  enum Way { kTimer, kTap, kKey };
  const struct {
    const char* how;
    Way way;
  } cases[] = {{"its timer", kTimer}, {"a tap", kTap}, {"a key", kKey}};
  const std::string path = Document("large.pdf", 2, "[0 0 600 800]");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Restart(Wide(path).Text(), true);
    GImageSplash* splash = Lumeno().Splash();
    ASSERT_NE(splash, nullptr);
    bool shownFirst = false, hidden = false, focused = false;
    int afterDown = -1, afterPageDown = -1, start = -1;
    RunSteps({[&] {
                shownFirst = splash->IsShown() != 0;
                if (c.way == kTimer) {
                  Host().Advance(5000);
                } else if (c.way == kTap) {
                  Host().Tap(120, 173);
                } else {
                  splash->SetFocus();
                  Flush();
                  Host().Key(VK_SPACE, u" ");
                }
              },
              [&] {
                Flush();
                hidden = splash->IsShown() == 0;
                focused = GetFocus() == View()->Handle();
                start = View()->Visible().y;
                Host().Key(VK_DOWN);
              },
              [&] {
                afterDown = View()->Visible().y;
                Host().Key(VK_NEXT);
              },
              [&] { afterPageDown = View()->Visible().y; }});
    EXPECT_TRUE(shownFirst);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(focused);
    EXPECT_EQ(afterDown, start + 4);
    EXPECT_GT(afterPageDown, afterDown + 4);
  }
}

TEST_F(ViewerAppTest, StartWithAFile) {
  const std::string path = Document("start.pdf", 3);
  Start(Wide(path).Text());
  std::string title, page;
  EXPECT_EQ(RunSteps({[&] {
              title = Title();
              page = Utf8Of(View()->PageField()->GetText());
            }}),
            0);
  EXPECT_EQ(title, "Lumeno2 - start.pdf");
  EXPECT_EQ(page, "1 of 3");
}

TEST_F(ViewerAppTest, OpenShowsTitleFieldsAndButtons) {
  Start();
  const std::string path = Document("report.pdf", 5);
  EXPECT_EQ(Open(path), 1);
  EXPECT_EQ(Title(), "Lumeno2 - report.pdf");
  EXPECT_EQ(Utf8Of(View()->PageField()->GetText()), "1 of 5");
  EXPECT_EQ(Utf8Of(View()->ZoomField()->GetText()), "100%");
  EXPECT_EQ(View()->FirstButton()->IsInputEnabled(), 0);
  EXPECT_EQ(View()->PreviousButton()->IsInputEnabled(), 0);
  EXPECT_NE(View()->NextButton()->IsInputEnabled(), 0);
  EXPECT_NE(View()->LastButton()->IsInputEnabled(), 0);
  EXPECT_EQ(Utf8Of(View()->DocumentName()), "report.pdf");
  View()->LastPage();
  EXPECT_EQ(Utf8Of(View()->PageField()->GetText()), "5 of 5");
  EXPECT_EQ(View()->NextButton()->IsInputEnabled(), 0);
  EXPECT_NE(View()->FirstButton()->IsInputEnabled(), 0);

  const std::string single = Document("one.pdf", 1);
  EXPECT_EQ(Open(single), 1);
  for (GCSpeedButton* b : {View()->FirstButton(), View()->PreviousButton(), View()->NextButton(),
                           View()->LastButton()})
    EXPECT_EQ(b->IsInputEnabled(), 0);
}

// One owner for every window: each window of the viewer but the main window
// has an owner, and the main window's teardown takes every one of them,
// each once (ASan), leaving the main window alone registered.
TEST_F(ViewerAppTest, EveryWindowHasAnOwnerAndGoesWithTheView) {
  Start();
  ASSERT_EQ(Open(Document("owned.pdf", 2, "[0 0 600 800]")), 1);
  View()->TogglePane();
  int windows = 0;
  HashMapCursor cursor(dispatcher_->Registry());
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    auto* window = static_cast<GWindow*>(cursor.Value());
    ++windows;
    if (window == Frame()) continue;
    EXPECT_NE(window->Owner(), nullptr) << Utf8Of(window->Title());
  }
  EXPECT_GT(windows, 40);
  // The dialogs have no parent: the view owns them all the same.
  EXPECT_EQ(View()->PasswordDialog()->Owner(), View());
  EXPECT_EQ(View()->GeneralOptionsDialog()->Owner(), View());
  ASSERT_EQ(Frame()->DestroyChildren(), 1);
  EXPECT_EQ(Frame()->View(), nullptr);
  EXPECT_EQ(dispatcher_->RegisteredCount(), 1);
  EXPECT_EQ(dispatcher_->FindTarget(Frame()->Handle()), Frame());
}

TEST_F(ViewerAppTest, DefaultPageAndZoomApplyOnOpen) {
  Start();
  App().WriteRegistryString(Wide("Default page"), Wide("9999"));
  App().WriteRegistryString(Wide("Default zoom"), Wide("150"));
  EXPECT_EQ(Open(Document("twelve.pdf", 12)), 1);
  EXPECT_EQ(Controller()->CurrentPage(), 12);
  EXPECT_DOUBLE_EQ(Controller()->GetZoom(), 1.5);
  EXPECT_EQ(Utf8Of(View()->ZoomField()->GetText()), "150%");
  App().WriteRegistryString(Wide("Default zoom"), Wide("0"));
  App().WriteRegistryString(Wide("Default page"), Wide("0"));
  EXPECT_EQ(Open(Document("again.pdf", 12)), 1);
  EXPECT_EQ(Controller()->CurrentPage(), 1);
  EXPECT_DOUBLE_EQ(Controller()->GetZoom(), 1.0);
}

TEST_F(ViewerAppTest, BadInputsSayWhyAndTheViewerStaysUsable) {
  Start();
  const std::string good = Document("good.pdf", 2);
  const std::string damaged = viewertest::WriteFile(dir_, "damaged.pdf", "%PDF-1.4\ngarbage\n");
  const std::string huge = Document("huge.pdf", 1, "[0 0 200000 200000]");
  struct Row {
    std::string path;
    bool corpus;
    std::u16string box;  // empty: none
    std::string title;
  };
  const std::u16string damagedText(kDamagedFileText.Text(), kDamagedFileText.CharCount());
  const std::vector<Row> rows = {
      {dir_ + "/missing.pdf", false, u"No such file", "Lumeno2 "},
      {damaged, false, damagedText, "Lumeno2 "},
      {"opf__text_only_fontsEmbeddedSubset.pdf", true,
       std::u16string(kXrefStreamText.Text(), kXrefStreamText.CharCount()), "Lumeno2 "},
      {"qpdf__V4-aes.pdf", true,
       std::u16string(kUnsupportedEncryptionText.Text(), kUnsupportedEncryptionText.CharCount()),
       "Lumeno2 "},
      {huge, false, u"The page is too large to be shown at this zoom.", "Lumeno2 - huge.pdf"},
  };
  for (const Row& row : rows) {
    std::string path = row.path;
    if (row.corpus) {
      path = testsupport::CorpusFile(row.path);
      if (path.empty()) continue;
    }
    SCOPED_TRACE(path);
    ASSERT_EQ(Open(good), 1);
    ExpectMessageBox(row.box);
    Open(path);
    CheckMessageBoxes();
    const auto& log = Host().MessageBoxLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(testsupport::Utf8(log.back().caption),
              row.title == "Lumeno2 " ? "Cannot open the file" : "Lumeno");
    EXPECT_EQ(Title(), row.title);
    if (row.title == "Lumeno2 ") {
      EXPECT_EQ(Controller()->IsOpen(), 0);
      EXPECT_EQ(Utf8Of(View()->PageField()->GetText()), "0 of 0");
    }
  }
  // Usable after all of it.
  EXPECT_EQ(Open(good), 1);
  EXPECT_EQ(Title(), "Lumeno2 - good.pdf");
}

TEST_F(ViewerAppTest, PasswordFrameEscapeLeavesAnEmptyViewerWithoutABox) {
  const std::string rc4 = testsupport::CorpusFile("pdfium__encrypted_hello_world_r2.pdf");
  if (rc4.empty()) GTEST_SKIP() << "corpus directory not found";
  Start();
  bool dialogSeen = false;
  Host().AddStep([&] {
    dialogSeen = View()->PasswordDialog()->IsShown() != 0;
    Host().Key(VK_ESCAPE);
  });
  EXPECT_EQ(Open(rc4), 0);
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(Title(), "Lumeno2 ");
  EXPECT_EQ(Host().MessageBoxLog().size(), 0u);

  // Three wrong passwords: three boxes, then the empty viewer, no other box.
  for (int i = 0; i < 3; ++i) {
    ExpectMessageBox(u"Password is incorrect.");
    Host().AddStep([&] { Host().Key(VK_RETURN); });
  }
  EXPECT_EQ(Open(rc4), 0);
  EXPECT_EQ(Title(), "Lumeno2 ");
  EXPECT_EQ(Host().PendingSteps(), 0u);
}

TEST_F(ViewerAppTest, RecentFilesKeepFourNewestFirstAcrossARestart) {
  Start();
  std::vector<std::string> files;
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf"})
    files.push_back(Document(name, 1));
  // Through the Open dialog, started in the fixtures folder: End picks the
  // last file, Home and Down the others.
  auto choose = [&](int index) {
    Host().AddStep([&, index] {
      Host().Key(VK_HOME);
      for (int i = 0; i < index; ++i) Host().Key(VK_DOWN);
    });
    Host().AddStep([&] { Host().Key(VK_RETURN); });
    View()->ShowOpenDialog();
  };
  {
    // The first dialog starts in the working directory.
    char16_t old[1024];
    GetCurrentDirectoryW(1024, old);
    std::filesystem::current_path(dir_);
    choose(0);
    std::filesystem::current_path(std::u16string(old));
  }
  for (int i = 1; i < 5; ++i) choose(i);
  auto recent = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < View()->RecentCount(); ++i) {
      String name;
      View()->RecentAt(i)->FileName(name);
      out.push_back(Utf8Of(name));
    }
    return out;
  };
  EXPECT_EQ(recent(), (std::vector<std::string>{"e.pdf", "d.pdf", "c.pdf", "b.pdf"}));
  choose(2);  // c.pdf moves up, no duplicate
  EXPECT_EQ(recent(), (std::vector<std::string>{"c.pdf", "e.pdf", "d.pdf", "b.pdf"}));
  EXPECT_EQ(Title(), "Lumeno2 - c.pdf");
  // The File menu mirrors them after its three entries, the third the
  // separator that came with the first recent file.
  ASSERT_GT(View()->FileMenu()->ItemCount(), 2);
  EXPECT_TRUE(View()->FileMenu()->ItemAt(2)->IsSeparator());
  auto menu = [&] {
    std::vector<std::string> out;
    for (int i = 3; i < View()->FileMenu()->ItemCount(); ++i)
      out.push_back(Utf8Of(View()->FileMenu()->ItemAt(i)->GetCaption()));
    return out;
  };
  EXPECT_EQ(menu(), recent());

  // A restart reads them back.
  App().Exit();
  Restart();
  EXPECT_EQ(recent(), (std::vector<std::string>{"c.pdf", "e.pdf", "d.pdf", "b.pdf"}));
  EXPECT_EQ(menu(), recent());

  // A deleted one moves up, then fails.
  std::remove(files[1].c_str());
  ExpectMessageBox(u"No such file");
  EXPECT_EQ(View()->OpenRecentFile(0, 3 + 3), 0);
  EXPECT_EQ(recent(), (std::vector<std::string>{"b.pdf", "c.pdf", "e.pdf", "d.pdf"}));
  EXPECT_EQ(Title(), "Lumeno2 ");
  EXPECT_EQ(menu(), recent());
}

// A '\' is a character of a name: "report\v2.pdf" shows whole in the title,
// the recent list and the File menu, a bookmark's document and General
// Info, and the next Open dialog starts in the folder that holds it.
TEST_F(ViewerAppTest, ABackslashBelongsToTheFileName) {
  Start();
  const std::string name = "report\\v2.pdf";
  // Two pages and an /Info dictionary (General Info shows the file name
  // with the document's information).
  viewertest::TestDocument doc;
  for (int i = 0; i < 2; ++i) doc.pages.push_back({"[0 0 200 150]", kPageContent, ""});
  doc.extra.push_back("<< /Title (Report) >>");
  doc.trailerExtra = "/Info " + std::to_string(viewertest::FirstExtraObject(2)) + " 0 R";
  const std::string path = viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  auto choose = [&] {
    // The folder holds this one file.
    Host().AddStep([&] { Host().Key(VK_HOME); });
    Host().AddStep([&] { Host().Key(VK_RETURN); });
    View()->ShowOpenDialog();
  };
  {
    char16_t old[1024];
    GetCurrentDirectoryW(1024, old);
    std::filesystem::current_path(dir_);
    choose();
    std::filesystem::current_path(std::u16string(old));
  }
  EXPECT_EQ(Title(), "Lumeno2 - " + name);
  ASSERT_EQ(View()->RecentCount(), 1);
  EXPECT_EQ(Utf8Of(*View()->RecentAt(0)), path);
  String shown;
  View()->RecentAt(0)->FileName(shown);
  EXPECT_EQ(Utf8Of(shown), name);
  ASSERT_EQ(View()->FileMenu()->ItemCount(), 4);
  EXPECT_EQ(Utf8Of(View()->FileMenu()->ItemAt(3)->GetCaption()), name);
  BookmarkRecord bookmark;
  View()->MakePositionBookmark(&bookmark);
  EXPECT_EQ(Utf8Of(bookmark.doc), name);
  Host().AddStep([&] { Host().Key(VK_ESCAPE); });
  EXPECT_EQ(View()->ShowDocumentInfo(), 1);
  EXPECT_EQ(Utf8Of(View()->DocumentInfoDialog()->Field(document_info_rows::kFileName)->GetText()),
            name);

  // The folder that holds it, not one cut at the '\'; the next dialog,
  // started elsewhere, opens there.
  EXPECT_EQ(Utf8Of(View()->OpenChooser()->LastDirectory()), dir_);
  {
    char16_t old[1024];
    GetCurrentDirectoryW(1024, old);
    std::filesystem::current_path("/");
    // Opened again, the document starts on its first page.
    View()->GoTo(2, -1.0, 0);
    ASSERT_EQ(Controller()->CurrentPage(), 2);
    choose();
    EXPECT_EQ(Controller()->CurrentPage(), 1);
    std::filesystem::current_path(std::u16string(old));
  }
  EXPECT_EQ(Title(), "Lumeno2 - " + name);
  EXPECT_EQ(Host().PendingSteps(), 0u);
}

TEST_F(ViewerAppTest, SettingsAtStartAndWrittenAtTheEnd) {
  Start();
  ApplicationSettings& s = View()->Settings();
  EXPECT_EQ(s.qualityLevel, 2);
  EXPECT_EQ(s.memoryLevel, 2);
  EXPECT_NE(s.progressIndicatorOn, 0);
  EXPECT_EQ(s.showSplashOn, 0);  // Start wrote "Show Splash" 0
  EXPECT_EQ(s.enableSearchOn, 0);
  EXPECT_EQ(GlobalSettings.GetNumber(SectionFontSystem, KeyCurveThreshold, -1), 44);
  s.qualityLevel = 4;
  // The normal end writes the values.
  EXPECT_EQ(RunSteps({}), 0);
  Restart();
  String out;
  App().ReadRegistryString(Wide("Quality"), out);
  EXPECT_EQ(Utf8Of(out), "4");
  App().ReadRegistryString(Wide("Memory Usage"), out);
  EXPECT_EQ(Utf8Of(out), "2");
  App().ReadRegistryString(Wide("Enable Search"), out);
  EXPECT_EQ(Utf8Of(out), "0");
}

// Values the program cannot use are ignored at the start and never written
// back: a quality and a memory usage out of range, a flag without a number,
// and a recent list with a gap and a file twice.
TEST_F(ViewerAppTest, SettingsTheProgramCannotUseAreNotKept) {
  const std::string a = Document("a.pdf", 1);
  const std::string b = Document("b.pdf", 1);
  PutValue(u"Quality", u"99");
  PutValue(u"Memory Usage", u"-1000");
  PutValue(u"Progress Indicator", u"abc");
  const std::u16string wideA(Wide(a).Text()), wideB(Wide(b).Text());
  PutValue(u"RecentFile1", wideA.c_str());
  PutValue(u"RecentFile2", wideA.c_str());
  PutValue(u"RecentFile3", wideB.c_str());
  auto recent = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < View()->RecentCount(); ++i) out.push_back(Utf8Of(*View()->RecentAt(i)));
    return out;
  };
  auto value = [&](const char* name) {
    String out;
    return App().ReadRegistryString(Wide(name), out) != 0 ? Utf8Of(out) : std::string("(none)");
  };
  Start();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first start" : "after a restart");
    const ApplicationSettings& s = View()->Settings();
    EXPECT_EQ(s.qualityLevel, 2);
    EXPECT_EQ(s.memoryLevel, 2);
    EXPECT_EQ(GlobalSettings.GetNumber(SectionFontSystem, KeyCurveThreshold, -1), 44);
    EXPECT_NE(s.progressIndicatorOn, 0);
    EXPECT_EQ(recent(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(View()->FileMenu()->ItemCount(), 3 + 2);
    EXPECT_EQ(RunSteps({}), 0);
    Restart();
    // Each entry once, from RecentFile0 on, and nothing past the list.
    EXPECT_EQ(value("Quality"), "2");
    EXPECT_EQ(value("Memory Usage"), "2");
    EXPECT_EQ(value("Progress Indicator"), "1");
    EXPECT_EQ(value("RecentFile0"), a);
    EXPECT_EQ(value("RecentFile1"), b);
    EXPECT_EQ(value("RecentFile2"), "(none)");
    EXPECT_EQ(value("RecentFile3"), "(none)");
  }
}

// A settings file that is there but cannot be read (a folder, a pipe, a
// device, one past the size read) never stops the start: one message names
// it and says what is wrong, every value takes its default, and the file is
// never written, not even at the end.
TEST_F(ViewerAppTest, UnreadableSettingsFileGivesDefaultsAndStaysAsItIs) {
  namespace fs = std::filesystem;
  const std::string valid = "K\tHKEY_CURRENT_USER\\Software\\Kestu\\Lumeno2\n";
  struct Case {
    const char* name;
    std::string path;
    const char* problem;
    DWORD error;
  };
  std::vector<Case> cases = {
      {"folder", dir_ + "/folder", "is not a regular file.", ERROR_FILE_INVALID},
      {"device", "/dev/null", "is not a regular file.", ERROR_FILE_INVALID},
      {"oversized", dir_ + "/oversized", "is larger than 16 MB.", ERROR_FILE_TOO_LARGE},
  };
  fs::create_directory(dir_ + "/folder");
  {
    // A valid file, all comment lines past its one value.
    std::string text = valid;
    const std::string comment = "#" + std::string(1022, 'x') + "\n";
    while (text.size() <= (std::size_t{16} << 20)) text += comment;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir_ + "/oversized", text));
  }
  if (testsupport::RunCommand("mkfifo " + testsupport::ShellQuote(dir_ + "/fifo"), nullptr) == 0)
    cases.push_back({"fifo", dir_ + "/fifo", "is not a regular file.", ERROR_FILE_INVALID});
  std::string oversized;
  ASSERT_TRUE(testsupport::ReadFileBytes(dir_ + "/oversized", &oversized));
  fs::create_hard_link(dir_ + "/oversized", dir_ + "/witness");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto type = fs::status(c.path).type();
    platform_system::SetRegistryFilePath(c.path);
    const std::size_t boxes = Host().MessageBoxLog().size();
    ExpectMessageBox(u"Can't open key\nThe settings file\n" + std::u16string(Wide(c.path).Text()) +
                     u"\n" + std::u16string(Wide(c.problem).Text()) +
                     u"\nThe program starts with its default settings and writes nothing there.");
    // A new run of the program, with nothing written before it.
    delete app_;
    delete dispatcher_;
    SetDispatcher(nullptr);
    SetApplication(nullptr);
    GScheme::ResetTable();
    dispatcher_ = new Dispatcher;
    app_ = new LumenoApp;
    ASSERT_EQ(App().Init(nullptr), 1);
    ASSERT_NE(View(), nullptr);
    CheckMessageBoxes();
    ASSERT_EQ(Host().MessageBoxLog().size(), boxes + 1);
    EXPECT_EQ(testsupport::Utf8(Host().MessageBoxLog()[boxes].caption), std::to_string(c.error));
    const ApplicationSettings& s = View()->Settings();
    EXPECT_EQ(s.qualityLevel, 2);
    EXPECT_EQ(s.memoryLevel, 2);
    EXPECT_EQ(View()->RecentCount(), 0);
    // A document opened and the settings changed: the end would write them.
    ASSERT_EQ(Open(Document("doc.pdf", 1)), 1);
    View()->Settings().qualityLevel = 4;
    EXPECT_EQ(RunSteps({}), 0);
    EXPECT_EQ(Host().MessageBoxLog().size(), boxes + 1) << "one message";
    EXPECT_EQ(fs::status(c.path).type(), type);
  }
  EXPECT_TRUE(fs::is_empty(dir_ + "/folder"));
  std::string after;
  ASSERT_TRUE(testsupport::ReadFileBytes(dir_ + "/oversized", &after));
  EXPECT_TRUE(after == oversized);
  EXPECT_TRUE(fs::equivalent(dir_ + "/oversized", dir_ + "/witness")) << "not replaced";
}

// A document path naming a folder, a pipe or a device is said to be no
// regular file, and a pipe is never waited for.
TEST_F(ViewerAppTest, ADocumentThatIsNoRegularFileIsSaidSo) {
  Start();
  std::vector<std::pair<std::string, std::u16string>> cases = {
      {dir_, u"This is a folder,\nnot a regular file"},
      {"/dev/null", u"This is a pipe or a device,\nnot a regular file"},
  };
  if (testsupport::RunCommand("mkfifo " + testsupport::ShellQuote(dir_ + "/pipe.pdf"), nullptr) == 0)
    cases.push_back({dir_ + "/pipe.pdf", u"This is a pipe or a device,\nnot a regular file"});
  for (const auto& [path, text] : cases) {
    SCOPED_TRACE(path);
    const std::size_t boxes = Host().MessageBoxLog().size();
    ExpectMessageBox(text);
    EXPECT_EQ(Open(path), 0);
    CheckMessageBoxes();
    ASSERT_EQ(Host().MessageBoxLog().size(), boxes + 1);
    EXPECT_EQ(testsupport::Utf8(Host().MessageBoxLog()[boxes].caption), "Cannot open the file");
    EXPECT_EQ(Title(), "Lumeno2 ");
  }
}

TEST_F(ViewerAppTest, OptionsCommands) {
  Start();
  // General Options accepted: the three values are written.
  Host().AddStep([&] { Host().Key(VK_RETURN); });
  EXPECT_EQ(View()->ShowGeneralOptions(), 1);
  String out;
  App().ReadRegistryString(Wide("Default page"), out);
  EXPECT_EQ(Utf8Of(out), "1");
  App().ReadRegistryString(Wide("Default zoom"), out);
  EXPECT_EQ(Utf8Of(out), "100");
  App().ReadRegistryString(Wide("IsGoto"), out);
  EXPECT_EQ(Utf8Of(out), "0");
  // Cancelled: nothing more.
  App().WriteRegistryString(Wide("Default page"), Wide("7"));
  Host().AddStep([&] { Host().Key(VK_ESCAPE); });
  View()->ShowGeneralOptions();
  App().ReadRegistryString(Wide("Default page"), out);
  EXPECT_EQ(Utf8Of(out), "7");
  // The preset dialogs hand their records over and leave the presets alone
  // when nothing changed.
  Host().AddStep([&] {
    EXPECT_EQ(View()->DisplayQualityDialog()->Preset()->position, 2);
    Host().Key(VK_RETURN);
  });
  View()->ShowDisplayQuality();
  Host().AddStep([&] {
    EXPECT_EQ(View()->MemoryUsageDialog()->Preset()->position, 2);
    Host().Key(VK_ESCAPE);
  });
  View()->ShowMemoryUsage();
  EXPECT_EQ(View()->Settings().qualityLevel, 2);
  EXPECT_EQ(GlobalSettings.GetNumber(SectionFontSystem, KeyCurveThreshold, -1), 44);
}

TEST_F(ViewerAppTest, HandOverWaitsForAModalDialog) {
  const std::string first = Document("first.pdf");
  const std::string second = Document("second.pdf");
  Start(Wide(first).Text());
  bool keptWhileModal = false;
  std::string opened;
  RunSteps({[&] {
              PostHandOver(second);
              // The dialog runs its own loop, in which the next step runs.
              View()->ShowGeneralOptions();
            },
            [&] {
              // The hand-over reached the main window inside it and is kept.
              Flush();
              keptWhileModal =
                  Frame()->HandOverKept() && Utf8Of(View()->DocumentName()) == "first.pdf";
              Host().Key(VK_ESCAPE);
            },
            [&] { Host().Advance(LumenoWnd::kHandOverRetryMs); },
            [&] { Host().Advance(LumenoWnd::kHandOverRetryMs); },
            [&] { opened = Utf8Of(View()->DocumentName()); }});
  EXPECT_TRUE(keptWhileModal);
  EXPECT_EQ(Frame()->HandOversOpened(), 1);
  EXPECT_FALSE(Frame()->HandOverKept());
  EXPECT_EQ(opened, "second.pdf");
}

TEST_F(ViewerAppTest, HandOverDuringAnOpenIsOpenedAfterwardsOnce) {
  const std::string first = Document("first.pdf");
  const std::string second = Document("second.pdf");
  Start(Wide(first).Text());
  // Two hand-overs queued before the start's open, whose status update
  // pumps them: both are kept as one.
  PostHandOver(second);
  PostMessageW(Frame()->Handle(), GM_HANDOVER, 0, 0);
  std::string openedFirst, openedAfter;
  int openedBefore = -1;
  RunSteps({[&] {
              openedFirst = Utf8Of(View()->DocumentName());
              openedBefore = Frame()->HandOversOpened();
            },
            [&] { Host().Advance(LumenoWnd::kHandOverRetryMs); },
            [&] { Host().Advance(LumenoWnd::kHandOverRetryMs); },
            [&] { Host().Advance(LumenoWnd::kHandOverRetryMs); },
            [&] { openedAfter = Utf8Of(View()->DocumentName()); }});
  EXPECT_EQ(openedBefore, 0);
  EXPECT_EQ(Frame()->HandOversOpened(), 1);
  EXPECT_EQ(openedAfter, "second.pdf");
  (void)openedFirst;
}

// A page that renders long enough to pump (the render pumps at its first
// poll, after 1,024 operators) follows a quick one. While it renders the
// view is busy: a hand-over is kept and opened afterwards, and an open that
// reaches the view all the same is refused without touching what it shows.
// The mouse wheel turned while a page renders is input like any other: the
// render's pump drops it, so the half-drawn page does not scroll, and
// nothing of it is left for afterwards (the wheel's scroll steps would come
// through the delayed queue once the clock moves on). The same turn outside
// a render scrolls.
TEST_F(ViewerAppTest, WheelDuringARenderScrollsNothing) {
  std::string slow;
  for (int i = 0; i < 1000; ++i) slow += "0 0 1 rg 10 10 20 20 re f ";
  viewertest::TestDocument doc;
  doc.pages.push_back({"[0 0 200 1000]", kPageContent, ""});
  doc.pages.push_back({"[0 0 200 1000]", slow, ""});
  Start(Wide(viewertest::WriteFile(dir_, "tall.pdf", viewertest::BuildPdf(doc))).Text());
  // How far the page has scrolled when the render ends, before the view
  // lays the new page out.
  struct EndSpy : ProgressCallback {
    LumenoView* view = nullptr;
    DocumentController* controller = nullptr;
    int ends = 0;
    int scrolledAtEnd = 0;
    bool renderingAtEnd = true;
    void Begin() override {}
    void Step(int) override {}
    void End() override {
      ++ends;
      scrolledAtEnd = std::max(scrolledAtEnd, view->Visible().y);
      renderingAtEnd = renderingAtEnd && controller->IsRendering();
    }
  } spy;
  spy.view = View();
  spy.controller = Controller();
  Controller()->SetProgressIndicator(&spy, nullptr);
  // A point on the page, below the task bar.
  const int x = 100, y = 150;
  int afterRender = -1, afterwards = -1, idle = -1, shown = 0;
  RunSteps({[&] {
              ASSERT_EQ(View()->Visible().y, 0);
              ASSERT_TRUE(View()->VerticalBarShown());
              // Waiting in the queue; the render's first poll pumps.
              Host().Wheel(x, y, -3);
              View()->NextPage();
              afterRender = View()->Visible().y;
            },
            [&] { Host().Advance(300); },
            [&] {
              afterwards = View()->Visible().y;
              Host().Wheel(x, y, -3);
            },
            [&] { Host().Advance(300); },
            [&] {
              idle = View()->Visible().y;
              shown = Controller()->CurrentPage();
              View()->ConnectProgress(Controller());
            }});
  EXPECT_EQ(shown, 2);
  EXPECT_GE(spy.ends, 1);
  EXPECT_TRUE(spy.renderingAtEnd);
  EXPECT_EQ(spy.scrolledAtEnd, 0);
  EXPECT_EQ(afterRender, 0);
  EXPECT_EQ(afterwards, 0);
  EXPECT_GT(idle, 0);
}

TEST_F(ViewerAppTest, HandOverAndOpenDuringARender) {
  std::string slow;
  for (int i = 0; i < 1000; ++i) slow += "0 0 1 rg 10 10 20 20 re f ";
  viewertest::TestDocument doc;
  doc.pages.push_back({"[0 0 200 150]", kPageContent, ""});
  doc.pages.push_back({"[0 0 200 150]", slow, ""});
  const std::string first = viewertest::WriteFile(dir_, "first.pdf", viewertest::BuildPdf(doc));
  const std::string second = Document("second.pdf", 3);
  Start(Wide(first).Text());
  tktest::ProbeWindow probe("probe", nullptr, nullptr, Rect{0, 26, 10, 10});
  ASSERT_EQ(App().CreateWindow(&probe), 1);
  bool busyInRender = false;
  int openAnswer = -100;
  std::string titleAfterOpen;
  probe.hook = [&](tktest::ProbeWindow&, UINT message, WPARAM, LPARAM) {
    if (message != tktest::kPing) return 1;
    busyInRender = View()->IsBusy() && Controller()->IsRendering();
    openAnswer = View()->OpenDocument(Wide(second));
    titleAfterOpen = Title();
    return 1;
  };
  struct Shown {
    std::string title, name, page;
    int pages = 0;
    bool kept = false;
    int opened = -1;
  };
  Shown afterRender, afterwards;
  auto look = [&](Shown* s) {
    s->title = Title();
    s->name = Utf8Of(View()->DocumentName());
    s->page = Utf8Of(View()->PageField()->GetText());
    s->pages = Controller()->PageCount();
    s->kept = Frame()->HandOverKept();
    s->opened = Frame()->HandOversOpened();
  };
  RunSteps({[&] {
              // Both wait in the queue; the render's pump takes them.
              PostHandOver(second);
              PostMessageW(probe.Handle(), tktest::kPing, 0, 0);
              View()->NextPage();
              look(&afterRender);
            },
            [&] { Host().Advance(LumenoWnd::kHandOverRetryMs); },
            [&] { Host().Advance(LumenoWnd::kHandOverRetryMs); },
            [&] { look(&afterwards); }});
  EXPECT_TRUE(busyInRender);
  EXPECT_EQ(openAnswer, 0);
  EXPECT_EQ(titleAfterOpen, "Lumeno2 - first.pdf");
  // The render ends on the page it drew, the hand-over kept.
  EXPECT_EQ(afterRender.title, "Lumeno2 - first.pdf");
  EXPECT_EQ(afterRender.name, "first.pdf");
  EXPECT_EQ(afterRender.page, "2 of 2");
  EXPECT_EQ(afterRender.pages, 2);
  EXPECT_TRUE(afterRender.kept);
  EXPECT_EQ(afterRender.opened, 0);
  // Then it is opened, once.
  EXPECT_EQ(afterwards.title, "Lumeno2 - second.pdf");
  EXPECT_EQ(afterwards.name, "second.pdf");
  EXPECT_EQ(afterwards.page, "1 of 3");
  EXPECT_EQ(afterwards.pages, 3);
  EXPECT_FALSE(afterwards.kept);
  EXPECT_EQ(afterwards.opened, 1);
}

TEST_F(ViewerAppTest, HandOverWaitsForTheStartsOpenDialog) {
  const std::string second = Document("second.pdf");
  Start();
  std::string whileDialog, after;
  RunSteps({[&] {
              // The start without a file shows the Open dialog.
              PostHandOver(second);
              Flush();
              whileDialog = Utf8Of(View()->DocumentName());
              Host().Key(VK_ESCAPE);
            },
            [&] { Host().Advance(LumenoWnd::kHandOverRetryMs); },
            [&] { Host().Advance(LumenoWnd::kHandOverRetryMs); },
            [&] { after = Utf8Of(View()->DocumentName()); }});
  EXPECT_EQ(whileDialog, "");
  EXPECT_EQ(after, "second.pdf");
  EXPECT_EQ(Frame()->HandOversOpened(), 1);
}

TEST_F(ViewerAppTest, EmptyHandOverChangesNothing) {
  Start(Wide(Document("stay.pdf")).Text());
  std::string name;
  RunSteps({[&] { PostHandOver(""); }, [&] { name = Utf8Of(View()->DocumentName()); }});
  EXPECT_EQ(Frame()->HandOversOpened(), 0);
  EXPECT_EQ(name, "stay.pdf");
}

// A second start sends its path along: two that come at once each open
// their own file, in the order they came, and the registry value (which
// the second of them would have overwritten) is not what is opened. What is
// not a path marked as a hand-over is refused.
TEST_F(ViewerAppTest, HandOversCarryTheirOwnPaths) {
  const std::string first = Document("first.pdf");
  const std::string second = Document("second.pdf");
  const std::string third = Document("third.pdf", 3);
  Start(Wide(first).Text());
  App().WriteRegistryString(Wide("FileNameFromCMDLine"), Wide(Document("decoy.pdf")));
  auto send = [&](ULONG_PTR mark, const std::u16string& units, DWORD bytes) {
    COPYDATASTRUCT data = {mark, bytes, const_cast<char16_t*>(units.data())};
    return SendMessageW(Frame()->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  };
  auto path = [](const std::string& p) {
    const String w = Wide(p);
    return std::u16string(w.Text(), w.CharCount());
  };
  struct Refused {
    const char* label;
    ULONG_PTR mark;
    std::u16string units;
    DWORD bytes;
  };
  const Refused refused[] = {
      {"another mark", GM_HANDOVER + 1, path(second), DWORD(path(second).size() * 2)},
      {"half a unit", GM_HANDOVER, path(second), DWORD(path(second).size() * 2 - 1)},
      {"a unit 0 inside", GM_HANDOVER, path(second) + u'\0' + u"x",
       DWORD(path(second).size() * 2 + 4)},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(send(r.mark, r.units, r.bytes), 0);
    EXPECT_EQ(Frame()->HandOversWaiting(), 0u);
  }
  EXPECT_EQ(send(GM_HANDOVER, path(second), DWORD(path(second).size() * 2)), TRUE);
  EXPECT_EQ(send(GM_HANDOVER, path(third), DWORD(path(third).size() * 2)), TRUE);
  EXPECT_EQ(Frame()->HandOversWaiting(), 2u);
  // The start's own open comes first; each hand-over then waits for the open
  // before it.
  std::vector<std::string> opened;
  auto seen = [&] { opened.push_back(Utf8Of(View()->DocumentName())); };
  auto later = [&] { Host().Advance(LumenoWnd::kHandOverRetryMs); };
  RunSteps({seen, later, seen, later, seen});
  EXPECT_EQ(Frame()->HandOversOpened(), 2);
  EXPECT_EQ(Frame()->HandOversWaiting(), 0u);
  EXPECT_EQ(opened, (std::vector<std::string>{"first.pdf", "second.pdf", "third.pdf"}));
}

// A second start's file that cannot be opened: its error shows, and the
// document shown stays, on its page (nothing of it is let go).
TEST_F(ViewerAppTest, FailedHandOverKeepsTheDocument) {
  const std::string first = Document("first.pdf", 3);
  const std::string damaged = viewertest::WriteFile(dir_, "damaged.pdf", "%PDF-1.4\nnot a pdf\n");
  struct Case {
    const char* label;
    std::string path;
    std::string text;
    // What the view shows after the hand-over.
    std::string page, name, title;
    int pages = 0, open = 0;
  };
  std::vector<Case> cases = {
      {"missing", dir_ + "/missing.pdf", "No such file"},
      {"damaged", damaged, Utf8Of(kDamagedFileText)},
  };
  Start(Wide(first).Text());
  std::vector<std::function<void()>> steps;
  for (Case& c : cases) {
    steps.push_back([&] { View()->NextPage(); });
    steps.push_back([&] {
      const String w = Wide(c.path);
      COPYDATASTRUCT data = {GM_HANDOVER, DWORD(w.CharCount() * 2),
                             const_cast<char16_t*>(w.Text())};
      SendMessageW(Frame()->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    });
    steps.push_back([&] {
      c.page = Utf8Of(View()->PageField()->GetText());
      c.name = Utf8Of(View()->DocumentName());
      c.title = Title();
      c.pages = Controller()->PageCount();
      c.open = Controller()->IsOpen() != 0;
      View()->FirstPage();
    });
    ExpectMessageBox(Wide(c.text).Text());
  }
  RunSteps(steps);
  EXPECT_EQ(Frame()->HandOversOpened(), 2);
  const auto& log = Host().MessageBoxLog();
  ASSERT_EQ(log.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.label);
    EXPECT_EQ(testsupport::Utf8(log[i].caption), "Cannot open the file");
    EXPECT_EQ(testsupport::Utf8(log[i].text), c.text);
    EXPECT_EQ(c.open, 1);
    EXPECT_EQ(c.name, "first.pdf");
    EXPECT_EQ(c.pages, 3);
    EXPECT_EQ(c.page, "2 of 3");
    EXPECT_EQ(c.title, "Lumeno2 - first.pdf");
  }
}

TEST_F(ViewerAppTest, ShortcutsReachTheViewFromAFocusedChild) {
  Start();
  ASSERT_EQ(Open(Document("keys.pdf", 4)), 1);
  View()->PageField()->SetFocus();
  const struct {
    int key;
    int page;
  } keys[] = {{VK_END, 4}, {VK_PRIOR, 3}, {VK_HOME, 1}, {VK_NEXT, 2}};
  for (const auto& k : keys) {
    Host().KeyDown(VK_CONTROL);
    Host().Key(k.key);
    Host().KeyUp(VK_CONTROL);
    Flush();
    EXPECT_EQ(Controller()->CurrentPage(), k.page) << k.key;
  }
}

// ---- the dialogs in the viewer ----

// Types a text into the focused control, each character a key of its own.
void TypeText(winhost::HeadlessBackend& host, const std::u16string& text) {
  for (char16_t ch : text) host.Key(0xE5, std::u16string(1, ch));
}

// The corpus file whose user password is "hôtel" (stored as Latin-1).
TEST_F(ViewerAppTest, PasswordLoopWithTheRealDialog) {
  const std::string rc4 = testsupport::CorpusFile("pdfium__encrypted_hello_world_r2.pdf");
  if (rc4.empty()) GTEST_SKIP() << "corpus directory not found";
  Start();
  const struct {
    const char* name;
    std::vector<std::u16string> typed;
    int boxes;
    int result;
    const char* title;
  } rows[] = {
      {"right on the second try", {u"hotel", u"h\u00f4tel"}, 1, 1,
       "Lumeno2 - pdfium__encrypted_hello_world_r2.pdf"},
      {"right at once", {u"h\u00f4tel"}, 0, 1, "Lumeno2 - pdfium__encrypted_hello_world_r2.pdf"},
      {"three wrong", {u"H\u00f4tel", u"h\u00f4tel ", u"\u00e2ge!"}, 3, 0, "Lumeno2 "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t boxesBefore = Host().MessageBoxLog().size();
    std::vector<int> fieldLengthWhenShown;
    for (int i = 0; i < row.boxes; ++i) ExpectMessageBox(u"Password is incorrect.");
    for (const std::u16string& text : row.typed) {
      Host().AddStep([&, text] {
        fieldLengthWhenShown.push_back(View()->PasswordDialog()->Field()->CharCount());
        TypeText(Host(), text);
        Host().Key(VK_RETURN);
      });
    }
    EXPECT_EQ(Open(rc4), row.result);
    CheckMessageBoxes();
    EXPECT_EQ(Host().MessageBoxLog().size() - boxesBefore, static_cast<std::size_t>(row.boxes));
    EXPECT_EQ(Title(), row.title);
    EXPECT_EQ(Host().PendingSteps(), 0u);
    // Every attempt starts with an empty field, and none is left behind.
    EXPECT_EQ(fieldLengthWhenShown, std::vector<int>(row.typed.size(), 0));
    EXPECT_EQ(View()->PasswordDialog()->Field()->CharCount(), 0);
    if (row.result == 1) {
      EXPECT_EQ(Controller()->CurrentPage(), 1);
      EXPECT_EQ(Utf8Of(View()->PageField()->GetText()), "1 of 1");
    }
  }
}

// With "IsGoto" set the Go To Page dialog follows every open, filled with
// the default page and zoom and the document's page count.
TEST_F(ViewerAppTest, GoToDialogAfterOpening) {
  PutValue(u"IsGoto", u"1");
  PutValue(u"Default page", u"2");
  PutValue(u"Default zoom", u"150");
  Start();
  const std::string five = Document("five.pdf", 5);
  const struct {
    const char* how;
    std::u16string page;  // typed over the page field; empty: untouched
    std::u16string zoom;  // typed over the zoom field; empty: untouched
    int key;
    int expectedPage;
    double expectedZoom;
  } rows[] = {
      {"OK with the defaults", u"", u"", VK_RETURN, 2, 1.5},
      {"page 4 at 50%", u"4", u"50", VK_RETURN, 4, 0.5},
      {"a zoom without digits keeps the zoom", u"5", u"x", VK_RETURN, 5, 1.0},
      {"a page beyond the count: the defaults", u"6", u"", VK_RETURN, 2, 1.5},
      {"page 0: the defaults", u"0", u"", VK_RETURN, 2, 1.5},
      {"Cancel: the defaults", u"3", u"", VK_ESCAPE, 2, 1.5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    std::string prompt, page, zoom;
    Host().AddStep([&] {
      LumenoDialogGotoPage* d = View()->GotoPageDialog();
      prompt = Utf8Of(d->PagePrompt()->Caption());
      page = Utf8Of(d->PageField()->GetText());
      zoom = Utf8Of(d->ZoomField()->GetText());
      // The page field has the focus, its text selected: typing replaces it.
      if (!row.page.empty()) TypeText(Host(), row.page);
      if (!row.zoom.empty()) {
        Host().Key(VK_TAB);
        TypeText(Host(), row.zoom);
      }
      Host().Key(row.key);
    });
    ASSERT_EQ(Open(five), 1);
    EXPECT_EQ(prompt, "Enter desired page number (1 to 5)");
    EXPECT_EQ(page, "2");
    EXPECT_EQ(zoom, "150%");
    EXPECT_EQ(Controller()->CurrentPage(), row.expectedPage);
    EXPECT_DOUBLE_EQ(Controller()->GetZoom(), row.expectedZoom);
  }
  EXPECT_EQ(Host().PendingSteps(), 0u);
}

// The Go To Page dialog after an open shows the zoom the page will have:
// without "Default zoom" the one it keeps (not "-100%"), and a default
// percent as it was typed.
TEST_F(ViewerAppTest, GoToDialogShowsAProperZoom) {
  PutValue(u"IsGoto", u"1");
  Start();
  const std::string doc = Document("zoom.pdf", 2);
  const struct {
    const char16_t* defaultZoom;  // null: absent
    const char* shown;
    double zoom;
  } rows[] = {{nullptr, "100%", 1.0}, {u"29", "29%", 0.29}, {u"0", "100%", 1.0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    if (row.defaultZoom != nullptr) PutValue(u"Default zoom", row.defaultZoom);
    std::string zoom;
    Host().AddStep([&] {
      zoom = Utf8Of(View()->GotoPageDialog()->ZoomField()->GetText());
      Host().Key(VK_RETURN);
    });
    ASSERT_EQ(Open(doc), 1);
    EXPECT_EQ(zoom, row.shown);
    EXPECT_DOUBLE_EQ(Controller()->GetZoom(), row.zoom);
  }
}

// The Options commands end to end through their dialogs: Draft renders the
// page again with the Draft settings; Memory Usage changes the memory
// settings and the curve threshold only, and the page is not rendered again.
TEST_F(ViewerAppTest, PresetOptionsEndToEnd) {
  Start();
  ASSERT_EQ(Open(Document("presets.pdf", 1)), 1);
  HDC page = Controller()->Bitmap().Dc();
  ASSERT_NE(page, nullptr);
  const COLORREF marker = RGB(255, 0, 255);
  auto mark = [&] { SetPixel(Controller()->Bitmap().Dc(), 1, 1, marker); };
  auto rendered = [&] { return GetPixel(Controller()->Bitmap().Dc(), 1, 1) != marker; };
  // The quality keys of the settings store, to see they stay.
  auto qualityKeys = [] {
    return std::vector<std::int32_t>{
        GlobalSettings.GetNumber(SectionQuality, KeyImageShowMode, -9),
        GlobalSettings.GetNumber(SectionQuality, KeyFullColorPathConversion, -9),
        GlobalSettings.GetNumber(SectionFontSystem, KeyAASize, -9),
        GlobalSettings.GetFlag(SectionFontSystem, KeyUseEmbeddedT1, false) ? 1 : 0};
  };
  ASSERT_EQ(View()->Settings().qualityLevel, 2);
  ASSERT_EQ(GlobalSettings.GetNumber(SectionFontSystem, KeyCurveThreshold, -1), 44);

  // Moved and cancelled: nothing.
  mark();
  Host().AddStep([&] {
    Host().Key(VK_LEFT);
    Host().Key(VK_ESCAPE);
  });
  EXPECT_EQ(View()->ShowDisplayQuality(), 1);
  EXPECT_EQ(View()->Settings().qualityLevel, 2);
  EXPECT_FALSE(rendered());

  // Draft: two steps left and Enter.
  const std::vector<std::int32_t> normal = qualityKeys();
  mark();
  Host().AddStep([&] {
    Host().Key(VK_LEFT);
    Host().Key(VK_LEFT);
    Host().Key(VK_RETURN);
  });
  EXPECT_EQ(View()->ShowDisplayQuality(), 1);
  EXPECT_EQ(View()->Settings().qualityLevel, 0);
  EXPECT_EQ(GlobalSettings.GetNumber(SectionQuality, KeyImageShowMode, -1), 1);
  EXPECT_EQ(GlobalSettings.GetNumber(SectionQuality, KeyFullColorPathConversion, -1), 0);
  EXPECT_TRUE(rendered());
  // The threshold waits for the memory preset.
  EXPECT_EQ(GlobalSettings.GetNumber(SectionFontSystem, KeyCurveThreshold, -1), 44);

  // Memory Usage one step right: position 3 with Draft.
  const std::vector<std::int32_t> draft = qualityKeys();
  EXPECT_NE(draft, normal);
  mark();
  Host().AddStep([&] {
    Host().Key(VK_RIGHT);
    Host().Key(VK_RETURN);
  });
  EXPECT_EQ(View()->ShowMemoryUsage(), 1);
  EXPECT_EQ(View()->Settings().memoryLevel, 3);
  EXPECT_EQ(GlobalSettings.GetNumber(SectionFontSystem, KeyCurveThreshold, -1),
            CurveThresholdFor(0, 3));
  EXPECT_EQ(GlobalSettings.GetNumber(SectionSystem, KeyMemDCCopyDivider, -1), 3);
  EXPECT_EQ(qualityKeys(), draft);
  EXPECT_EQ(View()->Settings().qualityLevel, 0);
  EXPECT_FALSE(rendered());
}

TEST(ViewerEntry, ProgramDirectory) {
  const struct {
    const char16_t* path;
    const char16_t* directory;
  } cases[] = {
      // '/' alone separates: "a/b\c" is the program "b\c" in the folder "a".
      {u"/usr/bin/lumeno", u"/usr/bin/"}, {u"lumeno", u"./"},    {u"/lumeno", u"/"},
      {u"\\lumeno", u"./"},               {u"a\\b/c", u"a\\b/"}, {u"a/b\\c", u"a/"},
  };
  for (const auto& c : cases) {
    const String d = ProgramDirectory(String(c.path, -1, 0));
    EXPECT_EQ(std::u16string(d.Text(), d.CharCount()), c.directory);
  }
}

TEST(ViewerEntry, HandOverPathIsAbsolute) {
  char16_t cwd[2048];
  ASSERT_GT(GetCurrentDirectoryW(2048, cwd), 0u);
  const std::u16string here(cwd);
  const struct {
    const char16_t* line;
    std::u16string expected;
  } cases[] = {
      {u"", u""},
      {u"/abs/x.pdf", u"/abs/x.pdf"},
      {u"x.pdf", here + u"/x.pdf"},
      {u"sub/x y.pdf", here + u"/sub/x y.pdf"},
      {u"  ", here + u"/  "},
      {u"\"q.pdf\"", here + u"/\"q.pdf\""},
      {u"\\x.pdf", here + u"/\\x.pdf"},  // a backslash starts a name, not a root
  };
  for (const auto& c : cases) {
    const String p = HandOverPath(String(c.line, -1, 0));
    EXPECT_EQ(std::u16string(p.Text(), p.CharCount()), c.expected);
  }
}

}  // namespace
