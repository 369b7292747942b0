// Frames: the frame's creation parameters and its close ending the
// application (WM_QUIT once, the wait cursor). The splash windows shown over
// a frame are tested with the controls (tests/controls/splash_test.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/application.h"
#include "toolkit/frame.h"

namespace {

using tktest::ProbeWindow;

constexpr int kIdcWait = 32514;
constexpr int kIdcArrow = 32512;

class FrameTest : public tktest::ToolkitTest {
 protected:
  // A frame made as the viewer makes its main window.
  std::unique_ptr<GFrame> Frame() {
    auto f = std::make_unique<GFrame>();
    EXPECT_EQ(f->SetCreateParams(String(u"Lumeno", -1, 0), 0, 26, 240, 294, 0, nullptr, nullptr),
              1);
    EXPECT_EQ(App().CreateWindow(f.get()), 1);
    f->Show(-1);
    return f;
  }
  static Rect WindowRect(GWindow& w) {
    Rect r;
    w.GetBounds(&r);
    return r;
  }
  static int QuitMessages() {
    int n = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) ++n;
    return n;
  }
};

TEST_F(FrameTest, CreationParameters) {
  GFrame f;
  int dummy = 0;
  HICON icon = reinterpret_cast<HICON>(&dummy);
  auto parent = std::make_unique<ProbeWindow>("p", nullptr, nullptr, Rect{0, 26, 50, 50});
  EXPECT_EQ(f.SetCreateParams(String(u"Title", -1, 0), 1, 2, 30, 40, 99, icon, parent.get()), 1);
  EXPECT_EQ(f.Style(), 0x02000000u);
  EXPECT_EQ(f.ExStyle(), 0u);
  EXPECT_EQ(f.ClassStyle(), 3u);
  EXPECT_EQ(f.Icon(), icon);
  EXPECT_EQ(f.BackgroundBrush(), nullptr);
  EXPECT_EQ(f.Parent(), parent.get());
  Rect r;
  f.GetCreationRect(&r);
  EXPECT_EQ(r, (Rect{1, 2, 30, 40}));
  EXPECT_TRUE(f.Title().IsEmpty());  // the caller sets the title
  String name;
  EXPECT_EQ(std::u16string(f.GetClassName(name).Text()), u"_classGFrame");
}

TEST_F(FrameTest, ClosingPostsQuitOnceWithTheWaitCursor) {
  auto frame = Frame();
  Flush();
  ShowArrowCursor();
  ASSERT_EQ(Host().CursorShape(), kIdcArrow);
  // Sent and posted closes alike; the quit flag is one message.
  SendMessageW(frame->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(Host().CursorShape(), kIdcWait);
  EXPECT_TRUE(IsWindow(frame->Handle()));  // torn down after the loop
  SendMessageW(frame->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(QuitMessages(), 1);
  EXPECT_EQ(QuitMessages(), 0);
  // Through the main loop: closing ends Run with exit code 0.
  ASSERT_EQ(App().SetMainWindow(frame.get()), 1);
  Host().AddStep([&] { PostMessageW(frame->Handle(), WM_CLOSE, 0, 0); });
  EXPECT_EQ(App().Run(), 0);
  EXPECT_TRUE(IsWindow(frame->Handle()));
  EXPECT_EQ(QuitMessages(), 0);
  // The application deletes its main window; the test must not.
  frame.release();
}

TEST_F(FrameTest, LowMemoryBeeps) {
  auto frame = Frame();
  frame->OnLowMemory();
  ASSERT_EQ(Host().Beeps().size(), 1u);
  EXPECT_EQ(Host().Beeps()[0], 0xFFFFFFFFu);
}

}  // namespace
