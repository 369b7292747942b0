// The dialog with real controls: the demo program's dialog run modal and
// driven through the idle script (Tab, typing, Space, Enter), and its picture
// with focused, pressed and disabled looks.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/edit.h"
#include "controls/list_box.h"
#include "controls/slider.h"
#include "controls/static_text.h"
#include "platform/win_host.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/dialog.h"
#include "toolkit/scheme.h"
#include "tools/tkdemo_dialog.h"

namespace {

class DialogControlsTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    if (HasFatalFailure()) return;
    main_ = std::make_unique<tktest::ProbeWindow>("main", &log_, nullptr, Rect{0, 26, 240, 294});
    ASSERT_EQ(App().CreateWindow(main_.get()), 1);
    main_->SetFocus();
    Flush();
    ASSERT_TRUE(BuildDemoDialog(&App(), &demo_));
  }
  void TearDown() override {
    delete demo_.dialog;
    main_.reset();
    ToolkitTest::TearDown();
  }
  COLORREF Scheme(int index) {
    std::int32_t v = 0;
    EXPECT_EQ(DefaultScheme.Get(index, &v), 1);
    return static_cast<COLORREF>(v);
  }

  std::vector<tktest::Delivery> log_;
  std::unique_ptr<tktest::ProbeWindow> main_;
  DemoDialog demo_;
};

TEST_F(DialogControlsTest, TheDemoDialogIsInTabOrder) {
  GDialog* d = demo_.dialog;
  EXPECT_EQ(d->ChildCount(), 12);
  EXPECT_EQ(d->FirstControl(), demo_.name);
  EXPECT_EQ(d->NextControl(demo_.name), demo_.password);
  EXPECT_EQ(d->NextControl(demo_.password), demo_.fitWidth);
  EXPECT_EQ(d->NextControl(demo_.fitWidth), demo_.quality);  // the disabled box is skipped
  EXPECT_EQ(d->NextControl(demo_.quality), demo_.ok);        // the list box takes no keys
  EXPECT_EQ(d->NextControl(demo_.ok), demo_.cancel);
  EXPECT_EQ(d->NextControl(demo_.cancel), nullptr);  // the disabled button too
  EXPECT_EQ(d->LastControl(), demo_.cancel);
  EXPECT_EQ(d->DefaultControl(), demo_.ok);
  EXPECT_EQ(std::u16string(d->Title().Text()), u"Demo dialog");
}

TEST_F(DialogControlsTest, AModalDialogScriptedThroughTheIdleHook) {
  GDialog* d = demo_.dialog;
  std::vector<std::string> seen;
  auto note = [&](const char* what) {
    seen.push_back(std::string(what) + ":" +
                   (GetFocus() == demo_.name->Handle()       ? "name"
                    : GetFocus() == demo_.password->Handle() ? "password"
                    : GetFocus() == demo_.fitWidth->Handle() ? "fit"
                                                             : "?"));
  };
  Host().AddStep([&] {
    note("shown");
    Host().Key(VK_TAB);
  });
  Host().AddStep([&] {
    note("tab");
    for (char16_t c : std::u16string(u"hunter2")) Host().Key(0xE5, std::u16string(1, c));
  });
  Host().AddStep([&] { Host().Key(VK_TAB); });
  Host().AddStep([&] {
    note("tab");
    Host().Key(VK_SPACE);
  });
  Host().AddStep([&] { Host().Key(VK_RETURN); });
  EXPECT_EQ(d->ShowModalRestoringFocus(), GDialog::kResultOk);
  EXPECT_EQ(seen, (std::vector<std::string>{"shown:name", "tab:password", "tab:fit"}));
  EXPECT_EQ(std::u16string(demo_.password->GetText().Text()), u"hunter2");
  EXPECT_EQ(std::u16string(demo_.name->GetText().Text()), u"Lumeno");
  EXPECT_EQ(demo_.fitWidth->GetCheck(), 0);
  EXPECT_EQ(GetFocus(), main_->Handle());
  EXPECT_EQ(d->IsShown(), 0);
  EXPECT_EQ(App().ModalStack()->IsNonEmpty(), 0);
  EXPECT_EQ(Host().Deadlocks(), 0);
  // Cancel by its button, through the stylus.
  Host().AddStep([&] {
    POINT p{114, 228};
    ClientToScreen(d->Handle(), &p);
    Host().Tap(p.x, p.y);
  });
  EXPECT_EQ(d->ShowModalRestoringFocus(), GDialog::kResultCancel);
  EXPECT_EQ(GetFocus(), main_->Handle());
}

TEST_F(DialogControlsTest, TheSliderAndTheListTakePartInTheDialog) {
  GDialog* d = demo_.dialog;
  EXPECT_EQ(demo_.quality->Position(), 2);
  EXPECT_EQ(demo_.quality->MaximumPosition(), 4);
  EXPECT_EQ(demo_.fonts->LineCount(), 6);
  EXPECT_TRUE(demo_.fonts->IsBarShown());
  d->Show(1);
  demo_.fitWidth->SetFocus();
  Flush();
  Host().Key(VK_TAB);
  Flush();
  EXPECT_EQ(GetFocus(), demo_.quality->Handle());
  EXPECT_EQ(d->CurrentControl(), demo_.quality);
  Host().Key(VK_RIGHT);
  Flush();
  EXPECT_EQ(demo_.quality->Position(), 3);
  Host().Key(VK_TAB);
  Flush();
  EXPECT_EQ(GetFocus(), demo_.ok->Handle());
  // A tap on the list's second line selects it; the list stays out of Tab.
  const Point line = DemoDialogScreenPoint(8 + 20, 140 + 18 + 18 + 5);
  Host().Tap(line.x, line.y);
  Flush();
  EXPECT_EQ(demo_.fonts->Selection(), 1);
  EXPECT_EQ(d->Result(), 0);
  EXPECT_EQ(d->CurrentControl(), demo_.fonts);
  // From the tapped list, Tab goes on in the dialog's order and Esc cancels.
  Host().Key(VK_TAB);
  Flush();
  EXPECT_EQ(GetFocus(), demo_.name->Handle());
  demo_.fonts->SetFocus();
  Flush();
  Host().Key(VK_ESCAPE);
  Flush();
  EXPECT_EQ(d->Result(), GDialog::kResultCancel);
  // Where the dialog is, as the demo's script computes it.
  POINT o{0, 0};
  ClientToScreen(d->Handle(), &o);
  const Point at = DemoDialogScreenPoint(0, 0);
  EXPECT_EQ(at.x, o.x);
  EXPECT_EQ(at.y, o.y);
}

TEST_F(DialogControlsTest, PicturesOfTheDemoDialog) {
  GDialog* d = demo_.dialog;
  d->Show(1);
  Flush();
  const std::string dir = testsupport::ScratchDir("demo_dialog");
  using tktest::ScreenColor;
  POINT o{0, 0};
  ClientToScreen(d->Handle(), &o);
  // First: the name field has the focus, its caret at the end of the text.
  Host().Key(VK_END);
  Flush();
  EXPECT_NE(demo_.name->HasFocusMark(), 0);
  EXPECT_EQ(demo_.name->Caret(), 6);
  ASSERT_TRUE(Host().SavePng(dir + "/focused.png"));
  std::printf("picture: %s/focused.png\n", dir.c_str());
  // The default OK button is up: a white top-left edge.
  EXPECT_EQ(Host().PixelAt(o.x + 10, o.y + 216), ScreenColor(Scheme(7)));
  // The disabled box has a grey interior; the enabled one a white one with a tick.
  EXPECT_EQ(Host().PixelAt(o.x + 8 + 5, o.y + 86 + 5), ScreenColor(Scheme(4)));
  EXPECT_EQ(Host().PixelAt(o.x + 8 + 5, o.y + 64 + 5), ScreenColor(Scheme(33)));
  EXPECT_EQ(Host().PixelAt(o.x + 8 + 3, o.y + 64 + 8), ScreenColor(Scheme(35)));
  // Then: Cancel held down by the stylus (which gave it the focus).
  POINT press{114, 228};
  ClientToScreen(d->Handle(), &press);
  winhost::InputMouseDown(press.x, press.y);
  Flush();
  EXPECT_EQ(demo_.cancel->State(), GCButton::kDown);
  ASSERT_TRUE(Host().SavePng(dir + "/pressed.png"));
  std::printf("picture: %s/pressed.png\n", dir.c_str());
  // Pressed: the outline ring and the flat shadow inside it.
  EXPECT_EQ(Host().PixelAt(o.x + 82, o.y + 216), ScreenColor(Scheme(2)));
  EXPECT_EQ(Host().PixelAt(o.x + 84, o.y + 217), ScreenColor(Scheme(11)));
  // Lifted off the button: no click.
  winhost::InputMouseUp(press.x + 200, press.y);
  Flush();
  EXPECT_EQ(d->Result(), 0);
}

}  // namespace
