// The eleven dialogs of the viewer as frames: window class (registered
// once per class), title, client size, caption style, framing, and the ways
// of ending a modal run (Enter, Esc, the close box, the caption's OK box).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/element.h"
#include "controls/list_box.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "viewer/app_settings.h"
#include "viewer/dialogs/info_dialogs.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/dialogs/options_dialogs.h"

namespace {

// The string is built from pointer and character count, so the comparison does not depend on a
// terminating zero.
std::u16string Text(const String& s) { return std::u16string(s.Text(), s.CharCount()); }

// Ties a frame record to the dialog that should use it. The record's address also serves as the
// dialog's identity: the tests compare it with &kBookmark or &kFontInfo to give those two dialogs
// extra preparation.
struct Maker {
  const DialogFrame* frame;
  std::function<GDialog*()> make;
};

// The order matters: the table test uses one index for this list, for dialog_frames::kAll and for
// its own expected rows, so a new dialog has to go in at the same place in all three. Each call of
// make returns a new object that the caller owns; the tests put it in a unique_ptr at once.
std::vector<Maker> Makers() {
  using namespace dialog_frames;
  return {
      {&kAbout, [] { return new LumenoDialogAbout(nullptr); }},
      {&kDocumentInfo, [] { return new LumenoDialogDocumentInfo(nullptr); }},
      {&kFontInfo, [] { return new LumenoDialogFontInfo(nullptr); }},
      {&kGotoPage, [] { return new LumenoDialogGotoPage(nullptr); }},
      {&kBookmark, [] { return new LumenoDialogBookmark(nullptr); }},
      {&kOptionsGeneral, [] { return new LumenoDialogOptionsGeneral(nullptr); }},
      {&kOptionsDisplayQuality, [] { return new LumenoDialogOptionsDisplayQuality(nullptr); }},
      {&kOptionsMemoryUsage, [] { return new LumenoDialogOptionsMemoryUsage(nullptr); }},
      {&kPassword, [] { return new LumenoDialogPassword(nullptr); }},
      {&kSecurityInfo, [] { return new LumenoDialogSecurityInfo(nullptr); }},
      {&kSearch, [] { return new LumenoDialogSearch(nullptr); }},
  };
}

class DialogFramesTest : public tktest::ToolkitTest {};

TEST_F(DialogFramesTest, EveryFrameAsTheTableSays) {
  // Rows stand in the order of Makers(). In flags, either of the bits 1 and 2 goes with a system
  // menu, and bit 4 with the top bit of the extended style: 5 gives both, 2 the system menu alone,
  // 0 neither.
  const struct {
    const char16_t* title;
    int width, height;
    std::int32_t flags;
  } expected[] = {
      {u"About Lumeno", 200, 186, 2},   {u"General Info", 224, 181, 2},
      {u"Font Info", 220, 190, 2},      {u"Go To Page", 200, 123, 0},
      {u"Bookmark", 200, 54, 5},        {u"General Options", 161, 123, 5},
      {u"Display Quality", 200, 71, 5}, {u"Memory Usage", 200, 71, 5},
      {u"Document is protected", 200, 53, 5}, {u"Security Info", 220, 195, 2},
      {u"Find", 200, 105, 0},
  };
  const std::vector<Maker> makers = Makers();
  // Stops the test before the loop, which indexes the expected rows and kAll with no bounds check
  // of its own.
  ASSERT_EQ(makers.size(), 11u);
  for (std::size_t i = 0; i < makers.size(); ++i) {
    EXPECT_EQ(dialog_frames::kAll[i], makers[i].frame) << i;
    SCOPED_TRACE(testsupport::Utf8(makers[i].frame->className));
    // Two of each: the window class is registered by the first only.
    std::unique_ptr<GDialog> first(makers[i].make());
    std::unique_ptr<GDialog> second(makers[i].make());
    ASSERT_EQ(App().CreateWindow(first.get()), 1);
    const ATOM atom = first->GetClassAtom();
    EXPECT_NE(atom, 0);
    ASSERT_EQ(App().CreateWindow(second.get()), 1);
    EXPECT_EQ(second->GetClassAtom(), atom);
    // The atom can be set only once. A different value is refused with 0 and the stored one stays,
    // which the next line checks.
    EXPECT_EQ(first->SetClassAtom(static_cast<ATOM>(atom + 1)), 0);
    EXPECT_EQ(first->GetClassAtom(), atom);
    ASSERT_EQ(first->CreateChildren(), 1);

    String name;
    first->GetClassName(name);
    EXPECT_EQ(Text(name), makers[i].frame->className);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(Text(name).rfind(u"_classLumenoDialog", 0), 0u);
    // The name is also read back from the window itself, so the object's own answer and the
    // registered class must agree.
    char16_t registered[64] = {0};
    GetClassNameW(first->Handle(), registered, 64);
    EXPECT_EQ(std::u16string(registered), makers[i].frame->className);

    EXPECT_EQ(Text(first->Title()), expected[i].title);
    EXPECT_EQ(first->Flags(), expected[i].flags);
    EXPECT_NE(first->IsFramed(), 0);
    Rect client;
    first->GetClientRect(&client);
    EXPECT_EQ(client.width, expected[i].width);
    EXPECT_EQ(client.height, expected[i].height);
    // Either low bit is enough: 2 & 3 is 2 and 5 & 3 is 1, both with a close box, while 0 has
    // none.
    const bool closeBox = (expected[i].flags & 3) != 0;
    EXPECT_EQ((first->Style() & WS_SYSMENU) != 0, closeBox);
    EXPECT_EQ((first->ExStyle() & 0x80000000u) != 0, (expected[i].flags & 4) != 0);
    // Made hidden.
    EXPECT_EQ(first->IsShown(), 0);
  }
}

TEST_F(DialogFramesTest, ModalRunsEndByEveryWay) {
  const struct {
    const char* how;
    // The two key entries ignore the handle and go through the host. The other two post their
    // message, so it waits in the queue until the modal loop fetches it.
    std::function<void(HWND)> act;
    int result;
  } ways[] = {
      {"Esc", [this](HWND) { Host().Key(VK_ESCAPE); }, GDialog::kResultCancel},
      {"Enter", [this](HWND) { Host().Key(VK_RETURN); }, GDialog::kResultOk},
      {"close box", [](HWND h) { PostMessageW(h, WM_CLOSE, 0, 0); }, GDialog::kResultCancel},
      {"caption OK", [](HWND h) { PostMessageW(h, WM_COMMAND, IDOK, 0); }, GDialog::kResultOk},
  };
  for (const Maker& m : Makers()) {
    std::unique_ptr<GDialog> d(m.make());
    ASSERT_EQ(App().CreateWindow(d.get()), 1);
    ASSERT_EQ(d->CreateChildren(), 1);
    // A bookmark needs a name to be accepted.
    if (m.frame == &dialog_frames::kBookmark)
      static_cast<LumenoDialogBookmark*>(d.get())->SetName(String(u"name", -1, 0));
    // The same window goes through all four runs, so ending a run has to hide the dialog and leave
    // it ready to be shown again.
    for (const auto& way : ways) {
      SCOPED_TRACE(testsupport::Utf8(m.frame->className) + " " + way.how);
      HWND h = d->Handle();
      // The step is queued first because ShowModalRestoringFocus does not return until something
      // ends the run. Capturing way by reference is sound, since the call returns within the same
      // iteration.
      Host().AddStep([&, h] { way.act(h); });
      EXPECT_EQ(d->ShowModalRestoringFocus(), way.result);
      EXPECT_EQ(d->IsShown(), 0);
      EXPECT_EQ(App().ModalStack()->IsNonEmpty(), 0);
    }
  }
  EXPECT_EQ(Host().Deadlocks(), 0);
}

// Every dialog shown on the screens the viewer runs on: the window inside
// the work area (below the task bar), its caption there, every child inside
// its client, and its close box reachable: a tap on it ends the dialog with
// Cancel. A dialog taller than the work area (Font Info and Security Info
// in landscape) is cut to it, its children placed again (the Font Info
// list, filled past its height, keeps its scroll bar inside it); one that
// fits keeps its designed size.
struct ScreenCase {
  const char* name;
  int width, height;
};

class DialogsOnScreen : public DialogFramesTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  winhost::ScreenConfig Config() override {
    winhost::ScreenConfig c;
    c.width = GetParam().width;
    c.height = GetParam().height;
    return c;
  }
};

// Both rectangles must be in the same coordinates. Shared edges count as inside: a window from y
// 26 with height 214 ends at 240 and still fits an area ending at 240.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

std::string Text(const Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

TEST_P(DialogsOnScreen, EveryDialogFitsTheWorkAreaWithItsCloseBoxReachable) {
  constexpr int kCaption = 24;  // the platform's caption, below a 1-pixel border
  Rect area;
  ASSERT_EQ(GWindow::GetWorkArea(&area), 1);
  // The top 26 rows are not part of the work area, which leaves heights of 294, 214 and 454 for
  // the three screens.
  ASSERT_EQ(area, (Rect{0, 26, GetParam().width, GetParam().height - 26}));
  for (const Maker& m : Makers()) {
    SCOPED_TRACE(testsupport::Utf8(m.frame->className));
    std::unique_ptr<GDialog> d(m.make());
    ASSERT_EQ(App().CreateWindow(d.get()), 1);
    ASSERT_EQ(d->CreateChildren(), 1);
    if (m.frame == &dialog_frames::kFontInfo) {
      GCListBox* list = static_cast<LumenoDialogFontInfo*>(d.get())->List();
      // Twenty rows in every column make the content taller than the list, so that its scroll bar
      // has to appear.
      for (int line = 0; line < 20; ++line)
        for (int column = 0; column < list->ColumnCount(); ++column)
          list->AddCell(column, new GTextElement(String(u"Font", -1, 0), App().GetUiFont(), -1));
    }
    // Shown twice: the second showing finds the size of the first.
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      Rect bounds, client;
      std::vector<std::pair<Rect, std::string>> children;
      // Starts as true so that dialogs without the list pass the check after the run.
      bool listBarInside = true;
      HWND h = d->Handle();
      // Positions are measured while the dialog is on screen, and the step's last action ends the
      // run. The results are checked after the modal call returns.
      Host().AddStep([&, h] {
        d->GetBounds(&bounds);
        d->GetClientRect(&client);
        // Moves the client rectangle to its screen position, so that it can be compared with the
        // bounds of the children.
        Point origin(0, 0);
        d->ClientToScreen(&origin);
        client.x = origin.x;
        client.y = origin.y;
        for (int i = 0; i < d->ChildCount(); ++i) {
          GWindow* child = d->ChildAt(i);
          Rect r;
          child->GetBounds(&r);
          children.emplace_back(r, testsupport::Utf8(std::u16string(child->Title().Text(),
                                                                    child->Title().CharCount())));
        }
        if (m.frame == &dialog_frames::kFontInfo) {
          GCListBox* list = static_cast<LumenoDialogFontInfo*>(d.get())->List();
          Rect listBounds, barBounds;
          list->GetBounds(&listBounds);
          // The order of the conditions counts: barBounds is filled by the middle one and read by
          // the last.
          listBarInside = list->IsBarShown() && list->ScrollBar()->GetBounds(&barBounds) == 1 &&
                          Inside(barBounds, listBounds);
        }
        // The close box: the caption's last square, at its right end.
        if ((d->Flags() & 3) != 0) {
          // Aims at the middle of a 24-pixel square inside the 1-pixel border. For bounds at 0,26
          // with width 240 the tap lands on 227,39.
          Host().Tap(bounds.x + bounds.width - 1 - kCaption / 2, bounds.y + 1 + kCaption / 2);
        } else {
          // Without a close box Esc ends the run, with the same Cancel result, so one expectation
          // serves both branches.
          Host().Key(VK_ESCAPE);
        }
      });
      EXPECT_EQ(d->ShowModalRestoringFocus(), GDialog::kResultCancel);
      EXPECT_TRUE(Inside(bounds, area)) << Text(bounds) << " in " << Text(area);
      const Point designed(m.frame->width, m.frame->height);
      // The outer height is the client height plus 24 for the caption and 2 for the borders. In
      // landscape, with 214 available, a client of 186 needs 212 and fits; one of 190 needs 216
      // and is cut to 188.
      const bool fits = designed.y + kCaption + 2 <= area.height;
      // Only the height is ever cut: the widest client, 224, fits the narrowest screen, 240, with
      // its borders.
      EXPECT_EQ(client.width, designed.x);
      EXPECT_EQ(client.height, fits ? designed.y : area.height - kCaption - 2);
      for (const auto& [r, title] : children)
        EXPECT_TRUE(Inside(r, client)) << title << " " << Text(r) << " in " << Text(client);
      EXPECT_TRUE(listBarInside);
    }
  }
  EXPECT_EQ(Host().Deadlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogsOnScreen,
                         ::testing::Values(ScreenCase{"portrait", 240, 320},
                                           ScreenCase{"landscape", 320, 240},
                                           ScreenCase{"tall", 320, 480}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           // The name becomes the suffix of the test's name, so it has to be
                           // unique and made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST_F(DialogFramesTest, RecordsAreKeptAndTheirChangedFlagsCleared) {
  LumenoDialogOptionsGeneral general(nullptr);
  GeneralOptionsRecord r;
  // With -1 every bit is set, so a single flag left uncleared makes the combined OR below nonzero.
  r.progressChanged = r.splashChanged = r.gotoChanged = r.findChanged = -1;
  r.pageChanged = r.zoomChanged = -1;
  r.defaultPage = 7;
  EXPECT_EQ(general.SetOptions(&r), 1);
  // The dialog keeps the caller's record by address instead of copying it, so the record has to
  // stay alive while the dialog uses it.
  EXPECT_EQ(general.Options(), &r);
  EXPECT_EQ(r.progressChanged | r.splashChanged | r.gotoChanged | r.findChanged | r.pageChanged |
                r.zoomChanged,
            0);
  EXPECT_EQ(r.defaultPage, 7);
  // Null is accepted too and reported as success.
  EXPECT_EQ(general.SetOptions(nullptr), 1);

  LumenoDialogOptionsDisplayQuality quality(nullptr);
  LumenoDialogOptionsMemoryUsage memory(nullptr);
  PresetRecord p{-1, 3};
  quality.SetPreset(&p);
  EXPECT_EQ(p.changed, 0);
  EXPECT_EQ(p.position, 3);
  // The flag is raised again because the first dialog has already cleared it; otherwise the check
  // on the second would prove nothing.
  p.changed = -1;
  memory.SetPreset(&p);
  EXPECT_EQ(p.changed, 0);
  EXPECT_EQ(memory.Preset(), &p);

  // Without their controls the input dialogs read as empty.
  LumenoDialogPassword password(nullptr);
  SecretText typed;
  EXPECT_EQ(password.TakePassword(&typed), 0);
  EXPECT_TRUE(typed.Text().IsEmpty());
  LumenoDialogGotoPage gotoPage(nullptr);
  EXPECT_EQ(gotoPage.PageFieldValue(), 0);
  LumenoDialogSearch search(nullptr);
  EXPECT_TRUE(search.GetResult().text.IsEmpty());
}

}  // namespace
