// The eleven dialogs of the viewer as frames: window class (registered
// once per class), title, client size, caption style, framing, and the ways
// of ending a modal run (Enter, Esc, the close box, the caption's OK box).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "viewer/app_settings.h"
#include "viewer/dialogs/info_dialogs.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/dialogs/options_dialogs.h"

namespace {

std::u16string Text(const String& s) { return std::u16string(s.Text(), s.CharCount()); }

struct Maker {
  const DialogFrame* frame;
  std::function<GDialog*()> make;
};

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
    EXPECT_EQ(first->SetClassAtom(static_cast<ATOM>(atom + 1)), 0);
    EXPECT_EQ(first->GetClassAtom(), atom);
    ASSERT_EQ(first->CreateChildren(), 1);

    String name;
    first->GetClassName(name);
    EXPECT_EQ(Text(name), makers[i].frame->className);
    EXPECT_EQ(Text(name).rfind(u"_classLumenoDialog", 0), 0u);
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
    for (const auto& way : ways) {
      SCOPED_TRACE(testsupport::Utf8(m.frame->className) + " " + way.how);
      HWND h = d->Handle();
      Host().AddStep([&, h] { way.act(h); });
      EXPECT_EQ(d->ShowModalRestoringFocus(), way.result);
      EXPECT_EQ(d->IsShown(), 0);
      EXPECT_EQ(App().ModalStack()->IsNonEmpty(), 0);
    }
  }
  EXPECT_EQ(Host().Deadlocks(), 0);
}

TEST_F(DialogFramesTest, RecordsAreKeptAndTheirChangedFlagsCleared) {
  LumenoDialogOptionsGeneral general(nullptr);
  GeneralOptionsRecord r;
  r.progressChanged = r.splashChanged = r.gotoChanged = r.findChanged = -1;
  r.pageChanged = r.zoomChanged = -1;
  r.defaultPage = 7;
  EXPECT_EQ(general.SetOptions(&r), 1);
  EXPECT_EQ(general.Options(), &r);
  EXPECT_EQ(r.progressChanged | r.splashChanged | r.gotoChanged | r.findChanged | r.pageChanged |
                r.zoomChanged,
            0);
  EXPECT_EQ(r.defaultPage, 7);
  EXPECT_EQ(general.SetOptions(nullptr), 1);

  LumenoDialogOptionsDisplayQuality quality(nullptr);
  LumenoDialogOptionsMemoryUsage memory(nullptr);
  PresetRecord p{-1, 3};
  quality.SetPreset(&p);
  EXPECT_EQ(p.changed, 0);
  EXPECT_EQ(p.position, 3);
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
