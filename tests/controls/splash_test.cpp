// Splash windows: placed in the work area over a frame, drawn from their
// element, and hidden by the delayed WM_TIMER on the virtual clock or by a
// key.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/builtin_image.h"
#include "controls/splash.h"
#include "foundation/string_input_stream.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/application.h"
#include "toolkit/frame.h"

namespace {

class SplashFrameTest : public tktest::ToolkitTest {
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
};

TEST_F(SplashFrameTest, PlacementInTheWorkArea) {
  struct Case {
    Rect asked;
    Rect placed;
  };
  // The work area is 240 x 294 at (0, 26).
  const Case cases[] = {
      {Rect{0, 0, 200, 200}, Rect{20, 73, 200, 200}},
      {Rect{0, 0, 0, 0}, Rect{60, 99, 120, 147}},  // the middle quarter
      {Rect{5, 30, 50, 40}, Rect{5, 30, 50, 40}},
      {Rect{0, 40, 50, 50}, Rect{95, 40, 50, 50}},  // x alone centred
      {Rect{12, 0, 0, 100}, Rect{12, 123, 120, 100}},
  };
  auto frame = Frame();
  for (const Case& c : cases) {
    GSplash splash(c.asked.x, c.asked.y, c.asked.width, c.asked.height, frame.get());
    Rect r;
    splash.GetCreationRect(&r);
    EXPECT_EQ(r, c.placed);
    EXPECT_EQ(splash.Style(), 0x90800000u);
    EXPECT_EQ(splash.ClassStyle(), 3u);
    ASSERT_EQ(App().CreateWindow(&splash), 1);
    EXPECT_EQ(WindowRect(splash), c.placed);
    // Visible at once.
    EXPECT_TRUE(IsWindowVisible(splash.Handle()));
  }
}

class SplashTest : public SplashFrameTest {
 protected:
  void SetUp() override {
    SplashFrameTest::SetUp();
    frame_ = Frame();
    ASSERT_EQ(App().SetMainWindow(frame_.get()), 1);
  }
  void TearDown() override {
    frame_.release();  // the application's now
    SplashFrameTest::TearDown();
  }
  // Runs the virtual clock in the main window's timer steps.
  void RunClock(DWORD ms) {
    for (DWORD t = 0; t < ms; t += GApplication::kTimerInterval) {
      Host().Advance(GApplication::kTimerInterval);
      Flush();
    }
  }
  std::unique_ptr<GFrame> frame_;
};

TEST_F(SplashTest, HiddenByTheDelayedTimerAtFiveSeconds) {
  GImageSplash splash(0, 0, 200, 200, frame_.get(), GetBuiltinImage(BuiltinImage::kSplash));
  ASSERT_EQ(App().CreateWindow(&splash), 1);
  ASSERT_EQ(GWindow::PostDelayedAfter(&splash, WM_TIMER, 0, 0, 5000), 1);
  Flush();
  const std::uint32_t inside = Host().PixelAt(120, 173);
  RunClock(4900);
  EXPECT_TRUE(IsWindowVisible(splash.Handle()));
  EXPECT_TRUE(splash.IsShown());
  RunClock(100);
  EXPECT_FALSE(IsWindowVisible(splash.Handle()));
  EXPECT_EQ(splash.IsShown(), 0);
  EXPECT_TRUE(IsWindow(splash.Handle()));  // hidden, not destroyed
  EXPECT_NE(Host().PixelAt(120, 173), inside);
}

TEST_F(SplashTest, AKeyHidesItFirstAndTheTimerChangesNothing) {
  GImageSplash splash(0, 0, 200, 200, frame_.get(), GetBuiltinImage(BuiltinImage::kSplash));
  ASSERT_EQ(App().CreateWindow(&splash), 1);
  ASSERT_EQ(GWindow::PostDelayedAfter(&splash, WM_TIMER, 0, 0, 5000), 1);
  splash.SetFocus();
  Flush();
  Host().Key(VK_SPACE, u" ");
  Flush();
  EXPECT_FALSE(IsWindowVisible(splash.Handle()));
  int w = 0, h = 0;
  const std::vector<std::uint32_t> afterKey = Host().Screen(&w, &h);
  RunClock(5000);
  EXPECT_EQ(dispatcher_->QueuedCount(), 0);  // the timer came
  EXPECT_FALSE(IsWindowVisible(splash.Handle()));
  EXPECT_EQ(Host().Screen(&w, &h), afterKey);
}

// A tap hides it as a key does; the keyboard it had goes back to the frame
// it showed over (a hidden window must not keep it).
TEST_F(SplashTest, ATapOrAKeyHidesItAndHandsTheKeyboardBack) {
  for (const bool tap : {true, false}) {
    SCOPED_TRACE(tap ? "tap" : "key");
    GImageSplash splash(0, 0, 200, 200, frame_.get(), GetBuiltinImage(BuiltinImage::kSplash));
    ASSERT_EQ(App().CreateWindow(&splash), 1);
    Flush();
    if (tap) {
      Host().Tap(120, 173);
    } else {
      splash.SetFocus();
      Flush();
      Host().Key(VK_SPACE, u" ");
    }
    Flush();
    EXPECT_FALSE(IsWindowVisible(splash.Handle()));
    EXPECT_EQ(GetFocus(), frame_->Handle());
  }
  // Hidden while another window has the keyboard, it leaves it there.
  GSplash plain(0, 0, 40, 30, frame_.get());
  ASSERT_EQ(App().CreateWindow(&plain), 1);
  GImageSplash other(0, 0, 20, 20, frame_.get(), nullptr);
  ASSERT_EQ(App().CreateWindow(&other), 1);
  other.SetFocus();
  EXPECT_EQ(plain.Hide(), 1);
  EXPECT_EQ(GetFocus(), other.Handle());
}

TEST_F(SplashTest, ThePictureFillsTheClientArea) {
  GImageSplash splash(0, 0, 200, 200, frame_.get(), GetBuiltinImage(BuiltinImage::kSplash));
  ASSERT_EQ(App().CreateWindow(&splash), 1);
  Flush();
  ASSERT_NE(splash.Element(), nullptr);
  auto* element = static_cast<GImageElement*>(splash.Element());
  ASSERT_NE(element->Image(), nullptr);
  EXPECT_EQ(element->GetImageWidth(), 200);
  EXPECT_EQ(element->GetImageHeight(), 200);
  Rect client;
  splash.GetClientRect(&client);
  EXPECT_EQ(element->Bounds(), (Rect{0, 0, client.width, client.height}));
  EXPECT_NE(element->IsFixedSize(), 0);
  // The picture, not a plain colour, inside the border.
  int distinct = 0;
  std::uint32_t last = 0xFFFFFFFFu;
  for (int x = 22; x < 218; x += 4) {
    const std::uint32_t p = Host().PixelAt(x, 173);
    distinct += p != last;
    last = p;
  }
  EXPECT_GT(distinct, 10);
  String name;
  EXPECT_EQ(std::u16string(splash.GetClassName(name).Text()), u"_classGImageSplash");
  EXPECT_EQ(splash.OnKillFocus(), 1);
  EXPECT_EQ(splash.OnShowWindow(), 1);
}

TEST_F(SplashTest, WithoutAPictureOnlyTheBorderShows) {
  // Cut short by one byte, a negative number in the header, or no source.
  static const char kHeader[] = "2,2,3,8>";
  static const std::uint8_t kRows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  static const char kNegative[] = "2,-2,3,8>";
  MemoryStream header(kHeader, sizeof kHeader - 1), rows(kRows, sizeof kRows);
  MemoryStream negative(kNegative, sizeof kNegative - 1), rows2(kRows, sizeof kRows);
  const StreamPair cut{&header, &rows};
  const StreamPair bad{&negative, &rows2};
  for (const StreamPair* source : {&cut, &bad, static_cast<const StreamPair*>(nullptr)}) {
    GImageSplash splash(0, 0, 40, 30, frame_.get(), source);
    ASSERT_EQ(App().CreateWindow(&splash), 1);
    Flush();
    ASSERT_NE(splash.Element(), nullptr);
    EXPECT_EQ(static_cast<GImageElement*>(splash.Element())->Image(), nullptr);
    Rect r = WindowRect(splash);
    Rect client;
    splash.GetClientRect(&client);
    const int border = (r.width - client.width) / 2;
    ASSERT_GE(border, 1);
    for (int y = r.y + border; y < r.y + r.height - border; ++y)
      for (int x = r.x + border; x < r.x + r.width - border; ++x)
        ASSERT_EQ(Host().PixelAt(x, y), 0xFFFFFFu) << x << "," << y;
    EXPECT_NE(Host().PixelAt(r.x, r.y), 0xFFFFFFu);  // the border
  }
}

TEST_F(SplashTest, APlainSplashWithoutElementPaintsNothing) {
  GSplash splash(0, 0, 40, 30, frame_.get());
  EXPECT_EQ(splash.Element(), nullptr);
  ASSERT_EQ(App().CreateWindow(&splash), 1);
  Flush();
  EXPECT_EQ(splash.Paint(), 1);
  String name;
  EXPECT_EQ(std::u16string(splash.GetClassName(name).Text()), u"_classGSplash");
  // The timer hides a plain splash too.
  EXPECT_EQ(GWindow::SendMessage(&splash, WM_TIMER, 0, 0), 1);
  EXPECT_FALSE(IsWindowVisible(splash.Handle()));
}

}  // namespace
