// Dialogs: styles and frame, the background and its double bevel, the tab
// order (indices 2, 0, 1, -1; two children sharing an index; disabled
// children), Enter, Esc, the close and OK boxes of the caption, the current
// control following taps, modal and non-modal showing with the focus given
// back (also to a window destroyed meanwhile), and a child added twice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/dialog.h"
#include "toolkit/scheme.h"

namespace {

String Text(const char16_t* s) { return String(s, -1, 0); }

// A focusable child: it reports its activation like the real controls, hands
// keys on to the dialog, takes the focus on a tap, and says when the dialog's
// Enter reaches it.
class FocusProbe : public GWindow {
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  FocusProbe(GWindow* parent, int x, int tabIndex, std::string name,
             std::vector<std::string>* log, int* deleted)
      : name_(std::move(name)), log_(log), deleted_(deleted) {
    // A visible child, as the controls are made.
    SetCreateParams(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                    CS_VREDRAW | CS_HREDRAW, x, 4, 20, 20, parent, nullptr, nullptr);
    SetTabIndex(tabIndex);
  }
  ~FocusProbe() override {
    if (deleted_ != nullptr) ++*deleted_;
  }
  int OnSetFocus(WPARAM, LPARAM from) {
    if (from == reinterpret_cast<LPARAM>(Parent())) {
      log_->push_back(name_ + " pressed");
      return 1;
    }
    log_->push_back(name_);
    if (CurrentContext() != nullptr)
      CurrentContext()->Redirect(Parent(), GM_CHILDACTIVATED, 0, reinterpret_cast<LPARAM>(this));
    return 1;
  }
  int OnKeyDown(WPARAM key, LPARAM data) {
    if (CurrentContext() != nullptr) CurrentContext()->Redirect(Parent(), WM_KEYDOWN, key, data);
    return 1;
  }
  int OnTap() { return SetFocus(); }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  int* deleted_;
};

LUMENO_BEGIN_MESSAGE_MAP(FocusProbe, GWindow)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &FocusProbe::OnSetFocus)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &FocusProbe::OnKeyDown)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &FocusProbe::OnTap)
LUMENO_END_MESSAGE_MAP()

class DialogTest : public tktest::ToolkitTest {
 protected:
  void TearDown() override {
    dialog_.reset();
    main_.reset();
    ToolkitTest::TearDown();
  }

  GDialog* MakeDialog(std::int32_t flags = 0, int framed = 0, int w = 160, int h = 80) {
    dialog_ = std::make_unique<GDialog>(10, 40, w, h, 0, Text(u"Settings"), flags, framed);
    EXPECT_EQ(App().CreateWindow(dialog_.get()), 1);
    return dialog_.get();
  }
  // Children in list order, each 24 pixels right of the one before.
  std::vector<FocusProbe*> Children(const std::vector<int>& tabIndices) {
    std::vector<FocusProbe*> made;
    for (std::size_t i = 0; i < tabIndices.size(); ++i) {
      auto* c = new FocusProbe(dialog_.get(), 4 + 24 * static_cast<int>(i), tabIndices[i],
                               std::string(1, static_cast<char>('A' + i)), &focusLog_, &deleted_);
      EXPECT_EQ(App().CreateWindow(c), 1);
      made.push_back(c);
    }
    return made;
  }
  void ShowDialog() {
    dialog_->Show(1);
    Flush();
  }
  void Key(int vk, bool shift = false) {
    if (shift) Host().KeyDown(VK_SHIFT);
    Host().Key(vk);
    if (shift) Host().KeyUp(VK_SHIFT);
    Flush();
  }
  std::string Current() {
    auto* c = static_cast<FocusProbe*>(dialog_->CurrentControl());
    return c != nullptr ? c->Name() : "-";
  }
  std::string Focused() {
    HWND f = GetFocus();
    for (int i = 0; i < dialog_->ChildCount(); ++i)
      if (dialog_->ChildAt(i)->Handle() == f)
        return static_cast<FocusProbe*>(dialog_->ChildAt(i))->Name();
    return f == dialog_->Handle() ? "dialog" : "?";
  }
  // Tab (or Shift+Tab) n times; the names that got the focus, in order.
  std::vector<std::string> Tabs(int n, bool shift = false) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      Key(VK_TAB, shift);
      out.push_back(Focused());
      EXPECT_EQ(Current(), out.back());
    }
    return out;
  }
  COLORREF Scheme(int index) {
    std::int32_t v = 0;
    EXPECT_EQ(DefaultScheme.Get(index, &v), 1);
    return static_cast<COLORREF>(v);
  }

  std::unique_ptr<GDialog> dialog_;
  std::unique_ptr<tktest::ProbeWindow> main_;
  std::vector<std::string> focusLog_;
  std::vector<tktest::Delivery> log_;
  int deleted_ = 0;
};

using Names = std::vector<std::string>;

TEST_F(DialogTest, StylesFollowTheFlags) {
  struct Case {
    std::int32_t flags;
    DWORD style, exStyle;
  };
  const Case cases[] = {
      {0, 0x00C00000, 0x181},
      {1, 0x00C80000, 0x181},
      {2, 0x00C80000, 0x181},
      {4, 0x00C00000, 0x80000181},
      {5, 0x00C80000, 0x80000181},
  };
  for (const Case& c : cases) {
    GDialog d(10, 40, 160, 80, 0, Text(u"T"), c.flags, 0);
    EXPECT_EQ(d.Style(), c.style) << c.flags;
    EXPECT_EQ(d.ExStyle(), c.exStyle) << c.flags;
    EXPECT_EQ(d.ClassStyle(), 3u);
    EXPECT_EQ(d.Parent(), nullptr);
    EXPECT_EQ(std::u16string(d.Title().Text()), u"T");
  }
  GDialog* d = MakeDialog();
  Rect client;
  ASSERT_EQ(d->GetClientRect(&client), 1);
  EXPECT_EQ(client.width, 160);
  EXPECT_EQ(client.height, 80);
  EXPECT_EQ(d->IsShown(), 0);  // made hidden
  EXPECT_EQ(d->Result(), 0);
  EXPECT_EQ(d->IsModal(), 0);
  EXPECT_EQ(d->IsRunning(), 1);
  EXPECT_EQ(d->FaceColor(), Scheme(4));
  char16_t title[32] = {};
  GetWindowTextW(d->Handle(), title, 32);
  EXPECT_EQ(std::u16string(title), u"Settings");
  String name;
  EXPECT_EQ(std::u16string(d->GetClassName(name).Text()), u"_classGDialog");
}

TEST_F(DialogTest, BackgroundAndDoubleBevel) {
  GDialog* d = MakeDialog(0, 1, 40, 30);
  ShowDialog();
  POINT o{0, 0};
  ClientToScreen(d->Handle(), &o);
  const std::map<std::uint32_t, char> legend = {
      {tktest::ScreenColor(Scheme(4)), '.'},
      {tktest::ScreenColor(Scheme(7)), 'L'},
      {tktest::ScreenColor(Scheme(11)), 'D'},
  };
  // Top-left corner: the dark ring at 2, the light one at 3.
  EXPECT_EQ(AsciiMap(o.x, o.y, 6, 6, legend),
            "......\n"
            "......\n"
            "..DDDD\n"
            "..DLLL\n"
            "..DL..\n"
            "..DL..");
  // Bottom-right corner (width 40, client height 30): the light ring ends at
  // x = 38 and y = 27, the dark one at x = 37 and y = 26.
  EXPECT_EQ(AsciiMap(o.x + 34, o.y + 24, 6, 6, legend),
            "...DL.\n"
            "...DL.\n"
            "DDDDL.\n"
            "LLLLL.\n"
            "......\n"
            "......");
  // Unframed: face only.
  dialog_.reset();
  GDialog* plain = MakeDialog(0, 0, 40, 30);
  plain->Show(1);
  Flush();
  o = POINT{0, 0};
  ClientToScreen(plain->Handle(), &o);
  EXPECT_EQ(AsciiMap(o.x, o.y, 5, 5, legend), ".....\n.....\n.....\n.....\n.....");
}

TEST_F(DialogTest, TheTitleShowsInTheCaption) {
  GDialog* d = MakeDialog();
  ShowDialog();
  RECT wr;
  GetWindowRect(d->Handle(), &wr);
  const std::uint32_t ink = tktest::ScreenColor(GetSysColor(COLOR_CAPTIONTEXT));
  const std::uint32_t bar = tktest::ScreenColor(GetSysColor(COLOR_ACTIVECAPTION));
  int inked = 0, barred = 0;
  for (int y = wr.top + 1; y < wr.top + 25; ++y)
    for (int x = wr.left + 1; x < wr.right - 1; ++x) {
      inked += Host().PixelAt(x, y) == ink;
      barred += Host().PixelAt(x, y) == bar;
    }
  EXPECT_GT(barred, 0);
  EXPECT_GT(inked, 30);  // "Settings"
}

TEST_F(DialogTest, TabFollowsTheIndicesAndSkipsMinusOne) {
  MakeDialog();
  auto c = Children({2, 0, 1, -1});  // A B C D
  EXPECT_EQ(dialog_->MinTabIndex(), 0);
  EXPECT_EQ(dialog_->MaxTabIndex(), 2);
  EXPECT_EQ(dialog_->NextTabIndex(0), 1);
  EXPECT_EQ(dialog_->NextTabIndex(2), 3);
  EXPECT_EQ(dialog_->PreviousTabIndex(1), 0);
  EXPECT_EQ(dialog_->PreviousTabIndex(0), -1);
  EXPECT_EQ(dialog_->FirstControl(), c[1]);
  EXPECT_EQ(dialog_->LastControl(), c[0]);
  EXPECT_EQ(dialog_->IndexOfChild(c[3]), 3);
  EXPECT_EQ(dialog_->IndexOfChild(nullptr), -1);
  ShowDialog();
  // Showing gave the dialog the focus, which went on to the first control.
  EXPECT_EQ(Focused(), "B");
  EXPECT_EQ(Tabs(4), (Names{"C", "A", "B", "C"}));
  EXPECT_EQ(Tabs(4, true), (Names{"B", "A", "C", "B"}));
  // From the control outside the tab order (tapped): Tab goes to the first,
  // Shift+Tab to the last; never to itself.
  c[3]->SetFocus();
  Flush();
  EXPECT_EQ(Current(), "D");
  EXPECT_EQ(Tabs(1), (Names{"B"}));
  c[3]->SetFocus();
  Flush();
  EXPECT_EQ(Tabs(1, true), (Names{"A"}));
}

// A child deleted by someone else leaves the dialog's list: Tab skips it and
// the dialog does not delete it again.
TEST_F(DialogTest, AChildDeletedFromOutsideLeavesTheDialog) {
  MakeDialog();
  std::vector<FocusProbe*> c = Children({0, 1, 2});
  delete c[1];
  EXPECT_EQ(dialog_->ChildCount(), 2);
  dialog_.reset();
  EXPECT_EQ(deleted_, 3);
}

TEST_F(DialogTest, ChildrenSharingAnIndexGoInListOrder) {
  MakeDialog();
  Children({1, 1, 2, 0});  // A B C D
  ShowDialog();
  EXPECT_EQ(Focused(), "D");
  EXPECT_EQ(Tabs(5), (Names{"A", "B", "C", "D", "A"}));
  EXPECT_EQ(Tabs(5, true), (Names{"D", "C", "B", "A", "D"}));
}

TEST_F(DialogTest, DisabledChildrenAreSkipped) {
  MakeDialog();
  auto c = Children({0, 1, 2});
  c[0]->EnableInput(0);
  c[2]->EnableInput(0);
  ShowDialog();
  EXPECT_EQ(Focused(), "B");  // the dialog's focus skipped A
  EXPECT_EQ(Tabs(2), (Names{"B", "B"}));
  c[1]->EnableInput(0);
  // No enabled child: Tab leaves the focus where it is, current becomes null.
  // (The disabled child takes no keys, so the Tab goes to the dialog itself.)
  SendMessageW(dialog_->Handle(), WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(dialog_->CurrentControl(), nullptr);
  EXPECT_EQ(Focused(), "B");
  EXPECT_EQ(dialog_->FirstControl(), nullptr);
  EXPECT_EQ(dialog_->MinTabIndex(), GDialog::kNoMinTabIndex);
  EXPECT_EQ(dialog_->MaxTabIndex(), GDialog::kNoMaxTabIndex);
}

TEST_F(DialogTest, EnterEscAndTheCaptionBoxes) {
  struct Case {
    const char* what;
    std::int32_t flags;
    bool withDefault;
    int action;  // 0 Enter, 1 Esc, 2 OK box, 3 close box, 4 WM_CLOSE, 5 another command
    int result;
    Names log;
  };
  const Case cases[] = {
      {"Enter without a default control", 0, false, 0, 1, {"A"}},
      {"Enter with one presses it", 0, true, 0, 0, {"A", "B pressed"}},
      {"Esc", 0, true, 1, 2, {"A"}},
      {"the caption's OK box", GDialog::kFlagOkButton, false, 2, 1, {"A"}},
      {"the caption's close box", GDialog::kFlagCloseBox, false, 3, 2, {"A"}},
      {"WM_CLOSE", 0, false, 4, 2, {"A"}},
      {"another command", 0, false, 5, 0, {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    focusLog_.clear();
    GDialog* d = MakeDialog(c.flags);
    auto children = Children({0, 1});
    if (c.withDefault) d->SetDefaultControl(children[1]);
    ShowDialog();
    RECT wr;
    GetWindowRect(d->Handle(), &wr);
    // The caption's boxes sit at its right end, the close box outermost.
    const int box = 24, y = wr.top + 1 + box / 2;
    switch (c.action) {
      case 0:
        Key(VK_RETURN);
        break;
      case 1:
        Key(VK_ESCAPE);
        break;
      case 2:
      case 3:
        Host().Tap(wr.right - 1 - box / 2, y);
        Flush();
        break;
      case 4:
        SendMessageW(d->Handle(), WM_CLOSE, 0, 0);
        break;
      case 5:
        SendMessageW(d->Handle(), WM_COMMAND, 7, 0);
        break;
    }
    EXPECT_EQ(d->Result(), c.result);
    EXPECT_EQ(focusLog_, c.log);
    EXPECT_TRUE(IsWindow(d->Handle()));  // closing did not destroy it
    dialog_.reset();
  }
}

TEST_F(DialogTest, ATappedControlBecomesCurrent) {
  GDialog* d = MakeDialog();
  auto c = Children({0, 1, 2});
  ShowDialog();
  EXPECT_EQ(Current(), "A");
  POINT p{4 + 48 + 10, 14};
  ClientToScreen(d->Handle(), &p);
  Host().Tap(p.x, p.y);
  Flush();
  EXPECT_EQ(Current(), "C");
  EXPECT_EQ(Tabs(1), (Names{"A"}));
  // A report from a window that is not a child clears the current control.
  tktest::ProbeWindow stranger("stranger", nullptr, nullptr, Rect{200, 200, 10, 10});
  ASSERT_EQ(App().CreateWindow(&stranger), 1);
  SendMessageW(d->Handle(), GM_CHILDACTIVATED, 0, reinterpret_cast<LPARAM>(&stranger));
  EXPECT_EQ(d->CurrentControl(), nullptr);
  // Hiding forgets it too; showing again starts from the first control.
  c[1]->SetFocus();
  Flush();
  EXPECT_EQ(Current(), "B");
  d->Show(0);
  EXPECT_EQ(d->CurrentControl(), nullptr);
  App().DestroyWindow(&stranger);
}

TEST_F(DialogTest, ShowCentresInTheWorkArea) {
  GDialog* d = MakeDialog(0, 0, 100, 60);
  ASSERT_EQ(d->Show(1), 1);
  Rect area, bounds;
  ASSERT_EQ(GWindow::GetWorkArea(&area), 1);
  ASSERT_EQ(d->GetBounds(&bounds), 1);
  EXPECT_EQ(bounds.x, area.x + (area.width - bounds.width) / 2);
  EXPECT_EQ(bounds.y, area.y + (area.height - bounds.height) / 2);
}

TEST_F(DialogTest, AChildAddedTwiceEndsUpOnceAtTheEnd) {
  MakeDialog();
  auto c = Children({0, 1, 2});
  ExpectMessageBox(u"sdasfdsadf");
  EXPECT_EQ(dialog_->AddChild(c[0]), 1);
  CheckMessageBoxes();
  ASSERT_EQ(dialog_->ChildCount(), 3);
  EXPECT_EQ(dialog_->ChildAt(0), c[1]);
  EXPECT_EQ(dialog_->ChildAt(2), c[0]);
  EXPECT_EQ(Host().MessageBoxLog().back().caption, u"asaaasaa");
  EXPECT_EQ(dialog_->RemoveChild(c[1]), 1);
  EXPECT_EQ(dialog_->RemoveChild(c[1]), kStatusInvalid);
  EXPECT_EQ(dialog_->ChildCount(), 2);
  // Removed is not destroyed: it is the test's again.
  App().DestroyWindow(c[1]);
  delete c[1];
  deleted_ = 0;
  dialog_.reset();
  EXPECT_EQ(deleted_, 2);  // the dialog deleted the children it still had
}

// ---------------------------------------------------------------------------
// Modal and non-modal showing, scripted through the idle hook.

class DialogLoopTest : public DialogTest {
 protected:
  void MakeMain() {
    main_ = std::make_unique<tktest::ProbeWindow>("main", &log_, nullptr, Rect{0, 26, 240, 294});
    ASSERT_EQ(App().CreateWindow(main_.get()), 1);
    main_->SetFocus();
    Flush();
    ASSERT_EQ(GetFocus(), main_->Handle());
    log_.clear();
  }
  int MainTaps() { return main_->Count(WM_LBUTTONDOWN); }
};

TEST_F(DialogLoopTest, ShowModalLeavesTheMainWindowUsable) {
  MakeMain();
  GDialog* d = MakeDialog();
  Children({0});
  Host().AddStep([&] { Host().Tap(5, 30); });
  Host().AddStep([&] { PostMessageW(d->Handle(), WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(d->ShowModal(), GDialog::kResultOk);
  EXPECT_EQ(MainTaps(), 1);
  EXPECT_EQ(d->IsShown(), 0);  // hidden afterwards
  EXPECT_EQ(d->IsModal(), 0);
  EXPECT_EQ(Host().Deadlocks(), 0);
}

TEST_F(DialogLoopTest, ShowModalRestoringFocusBlocksOthersAndGivesTheFocusBack) {
  MakeMain();
  GDialog* d = MakeDialog();
  Children({0});
  bool modalDuring = false;
  Host().AddStep([&] {
    modalDuring = d->IsModal() != 0 && App().ModalStack()->Top() == d->Handle();
    Host().Tap(5, 30);
  });
  Host().AddStep([&] { Host().Key(VK_ESCAPE); });
  EXPECT_EQ(d->ShowModalRestoringFocus(), GDialog::kResultCancel);
  EXPECT_TRUE(modalDuring);
  EXPECT_EQ(MainTaps(), 0);
  EXPECT_EQ(d->IsModal(), 0);
  EXPECT_EQ(GetFocus(), main_->Handle());
  EXPECT_EQ(App().ModalStack()->IsNonEmpty(), 0);
  // The result starts at 0 again for the next showing.
  Host().AddStep([&] { Host().Key(VK_RETURN); });
  EXPECT_EQ(d->ShowModalRestoringFocus(), GDialog::kResultOk);
  EXPECT_EQ(Host().Deadlocks(), 0);
}

TEST_F(DialogLoopTest, TheFocusWindowDestroyedMeanwhileIsLeftAlone) {
  MakeMain();
  auto* victim = new tktest::ProbeWindow("victim", &log_, main_.get(), Rect{10, 10, 50, 20});
  ASSERT_EQ(App().CreateWindow(victim), 1);
  victim->SetFocus();
  Flush();
  const HWND victimHandle = victim->Handle();
  ASSERT_EQ(GetFocus(), victimHandle);
  GDialog* d = MakeDialog();
  Children({0});
  Host().AddStep([&] {
    App().DestroyWindow(victim);
    delete victim;
    victim = nullptr;
  });
  Host().AddStep([&] { Host().Key(VK_ESCAPE); });
  EXPECT_EQ(d->ShowModalRestoringFocus(), GDialog::kResultCancel);
  EXPECT_NE(GetFocus(), victimHandle);
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(Host().Deadlocks(), 0);
}

}  // namespace
