// What the host feeds in and shows around the windows: typed characters each
// with its key, key names, the wheel to the window under the pointer, and
// the task bar with the foreground window's caption.
#include <set>
#include <string>
#include <vector>

#include "platform/win_harness.h"
#include "tests/platform/window_test_harness.h"

namespace wintest {
namespace {

using HostInput = WindowTest;

TEST_F(HostInput, TypedCharactersComeWithTheirKeys) {
  HWND top = Top(0, 26, 240, 294);
  SetFocus(top);
  Pump();
  ClearLog();
  auto feed = winhost::FeedFor(Host());
  feed->Type(u"a.b%+-/_\u00e9Z");
  Pump();
  // Each WM_CHAR follows the key down that typed it.
  std::vector<std::pair<int, char16_t>> pairs;
  int lastKey = -1;
  for (const Recorded& r : Log()) {
    if (r.hwnd != top) continue;
    if (r.message == WM_KEYDOWN) lastKey = static_cast<int>(r.wParam);
    if (r.message == WM_CHAR) pairs.push_back({lastKey, static_cast<char16_t>(r.wParam)});
  }
  const std::vector<std::pair<int, char16_t>> expected = {
      {'A', u'a'},           {VK_OEM_PERIOD, u'.'}, {'B', u'b'},
      {'5', u'%'},           {VK_OEM_PLUS, u'+'},   {VK_OEM_MINUS, u'-'},
      {VK_OEM_2, u'/'},      {VK_OEM_MINUS, u'_'},  {VK_PROCESSKEY, u'\u00e9'},
      {'Z', u'Z'}};
  EXPECT_EQ(pairs, expected);
}

TEST_F(HostInput, KeyNamesAndScreenSettings) {
  const std::pair<const char*, int> names[] = {
      {"RETURN", VK_RETURN}, {"ESC", VK_ESCAPE}, {"F12", VK_F1 + 11}, {"a", 'A'},
      {"7", '7'},            {"0xBE", 0xBE},     {"F13", -1},          {"NOPE", -1},
      {"0x100", -1},         {"", -1}};
  for (const auto& n : names) EXPECT_EQ(winhost::KeyByName(n.first), n.second) << n.first;
  winhost::ScreenConfig c;
  EXPECT_TRUE(winhost::ParseScreen("landscape", &c));
  EXPECT_EQ(c.width, 320);
  EXPECT_TRUE(winhost::ParseScreen("480x640", &c));
  EXPECT_EQ(c.height, 640);
  for (const char* wrong : {"480x", "100x640", "480x640x", "sideways"})
    EXPECT_FALSE(winhost::ParseScreen(wrong, &c)) << wrong;
  int scale = 0;
  EXPECT_TRUE(winhost::ParseScale(nullptr, &scale));
  EXPECT_EQ(scale, 2);
  EXPECT_FALSE(winhost::ParseScale("9", &scale));
  EXPECT_FALSE(winhost::ParseScale("2x", &scale));
}

// The wheel reaches the window under the pointer; a window that leaves it
// to default processing hands it to its parent; Shift rides along.
TEST_F(HostInput, WheelGoesUnderThePointerAndUp) {
  HWND top = Top(0, 26, 240, 294);
  HWND inner = Child(top, 10, 10, 100, 100);
  HWND disabled = Child(top, 120, 10, 100, 100);
  EnableWindow(disabled, FALSE);
  Pump();
  ClearLog();
  Host().Wheel(50, 70, -2);  // over `inner`
  Host().KeyDown(VK_SHIFT);
  Host().Wheel(5, 200, 1);  // over `top` only
  Host().KeyUp(VK_SHIFT);
  Host().Wheel(150, 70, 1);  // over the disabled child: nothing
  Pump();
  std::vector<std::pair<HWND, WPARAM>> got;
  for (const Recorded& r : Log())
    if (r.message == WM_MOUSEWHEEL) got.push_back({r.hwnd, r.wParam});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].first, inner);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].second), -2 * WHEEL_DELTA);
  EXPECT_EQ(got[1].first, top);  // handed up by default processing
  EXPECT_EQ(got[2].first, top);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[2].second), WHEEL_DELTA);
  EXPECT_NE(GET_KEYSTATE_WPARAM(got[2].second) & MK_SHIFT, 0u);
}

class TaskBar : public WindowTest,
                public ::testing::WithParamInterface<winhost::ScreenConfig> {
 protected:
  winhost::ScreenConfig Config() override { return GetParam(); }

  // The bar's pixels that are not its background.
  static std::set<std::uint32_t> Ink(const std::vector<std::uint32_t>& px, int width) {
    std::set<std::uint32_t> ink;
    const std::uint32_t bar = px[static_cast<std::size_t>(5) * width + 1];
    for (int y = 0; y < winhost::kTaskBarHeight - 1; ++y)
      for (int x = 0; x < width; ++x)
        if (px[static_cast<std::size_t>(y) * width + x] != bar)
          ink.insert(px[static_cast<std::size_t>(y) * width + x]);
    return ink;
  }
};

TEST_P(TaskBar, ShowsTheForegroundWindowsCaption) {
  const RECT wa = winhost::Screen().workArea;
  EXPECT_EQ(wa.top, winhost::kTaskBarHeight);
  int w = 0, h = 0;
  const std::vector<std::uint32_t> empty = Host().Screen(&w, &h);
  EXPECT_TRUE(Ink(empty, w).empty());
  HWND main = Top(wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top, WS_POPUP | WS_VISIBLE);
  SetWindowTextW(main, u"Lumeno2 - report.pdf");
  SetActiveWindow(main);
  Pump();
  const std::vector<std::uint32_t> first = Host().Screen(&w, &h);
  EXPECT_GT(Ink(first, w).size(), 1u);
  ASSERT_TRUE(Host().SavePng(testing::TempDir() + "taskbar.png"));
  // A new caption changes the bar; the work area below it stays as it was.
  SetWindowTextW(main, u"Lumeno2 - another.pdf");
  const std::vector<std::uint32_t> second = Host().Screen(&w, &h);
  int barChanged = 0, areaChanged = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool differs = first[static_cast<std::size_t>(y) * w + x] !=
                           second[static_cast<std::size_t>(y) * w + x];
      (y < wa.top ? barChanged : areaChanged) += differs ? 1 : 0;
    }
  EXPECT_GT(barChanged, 10);
  EXPECT_EQ(areaChanged, 0);
  // An owned window in front shows its own caption.
  HWND dialog = Top(40, 80, 160, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, kPlainClass, main);
  SetWindowTextW(dialog, u"Open");
  SetActiveWindow(dialog);
  EXPECT_EQ(winhost::CurrentBackend() != nullptr, true);
  const std::vector<std::uint32_t> third = Host().Screen(&w, &h);
  int changed = 0;
  for (int y = 0; y < wa.top; ++y)
    for (int x = 0; x < w; ++x)
      changed += third[static_cast<std::size_t>(y) * w + x] != second[static_cast<std::size_t>(y) * w + x];
  EXPECT_GT(changed, 10);
}

INSTANTIATE_TEST_SUITE_P(Screens, TaskBar,
                         ::testing::Values(winhost::ScreenConfig::Portrait(),
                                           winhost::ScreenConfig::Landscape()));

}  // namespace
}  // namespace wintest
