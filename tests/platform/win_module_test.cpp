// The program itself: its path and its icons, and the host side of the screen:
// its size and work area, and the host window's title.
#include <filesystem>

#include "tests/platform/window_test_harness.h"
#include "tests/support/test_support.h"

namespace wintest {
namespace {

TEST(ModuleTest, ProgramPathFromTheKernel) {
  const std::u16string expected =
      std::filesystem::read_symlink("/proc/self/exe").u16string();
  ASSERT_FALSE(expected.empty());
  for (HMODULE module : {static_cast<HMODULE>(nullptr), reinterpret_cast<HMODULE>(0x400000)}) {
    char16_t path[260] = {};
    SetLastError(1);
    DWORD n = GetModuleFileNameW(module, path, 260);
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(std::u16string(path), expected);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  }
  // Too small: what fits, terminated, and the buffer's size as the answer.
  char16_t small[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 6), 6u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(small), expected.substr(0, 5));
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 0), 0u);
  EXPECT_EQ(GetModuleFileNameW(nullptr, nullptr, 10), 0u);
}

TEST(ModuleTest, IconsMayBeMissing) {
  SetLastError(0);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(104)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_FALSE(DestroyIcon(nullptr));
}

struct ScreenCase {
  const char* name;
  winhost::ScreenConfig config;
  int width, height;
  RECT workArea;
};

class ScreenSizes : public WindowTest, public testing::WithParamInterface<ScreenCase> {
 protected:
  winhost::ScreenConfig Config() override { return GetParam().config; }
};

winhost::ScreenConfig Custom(int w, int h, RECT wa) {
  winhost::ScreenConfig c;
  c.width = w;
  c.height = h;
  c.workArea = wa;
  return c;
}

TEST_P(ScreenSizes, WorkAreaFollowsTheScreen) {
  const ScreenCase& c = GetParam();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height);
  RECT wa = {};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0));
  EXPECT_EQ(wa.left, c.workArea.left);
  EXPECT_EQ(wa.top, c.workArea.top);
  EXPECT_EQ(wa.right, c.workArea.right);
  EXPECT_EQ(wa.bottom, c.workArea.bottom);
  // A default top-level window fills the work area; the composed screen has
  // the screen's size.
  HWND main = CreateWindowExW(0, kPlainClass, u"Main", WS_POPUP | WS_VISIBLE, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              nullptr, nullptr);
  RECT r = {};
  GetWindowRect(main, &r);
  EXPECT_EQ(r.left, c.workArea.left);
  EXPECT_EQ(r.top, c.workArea.top);
  EXPECT_EQ(r.right, c.workArea.right);
  EXPECT_EQ(r.bottom, c.workArea.bottom);
  int w = 0, h = 0;
  Host().Screen(&w, &h);
  EXPECT_EQ(w, c.width);
  EXPECT_EQ(h, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, ScreenSizes,
    testing::Values(
        ScreenCase{"portrait", winhost::ScreenConfig::Portrait(), 240, 320, {0, 26, 240, 320}},
        ScreenCase{"landscape", winhost::ScreenConfig::Landscape(), 320, 240, {0, 26, 320, 240}},
        ScreenCase{"given", Custom(320, 240, RECT{0, 0, 320, 214}), 320, 240, {0, 0, 320, 214}},
        // A work area reaching outside the screen is cut to it.
        ScreenCase{"cut", Custom(320, 240, RECT{0, 26, 480, 640}), 320, 240, {0, 26, 320, 240}},
        ScreenCase{"unset size", Custom(0, 0, RECT{}), 240, 320, {0, 26, 240, 320}}),
    [](const testing::TestParamInfo<ScreenCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

using HostTitle = WindowTest;

TEST_F(HostTitle, FollowsTheMainWindowsText) {
  EXPECT_EQ(winhost::MainWindowTitle(), u"");
  HWND main = CreateWindowExW(0, kPlainClass, u"Lumeno2", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294,
                              nullptr, nullptr, nullptr, nullptr);
  // Owned windows and later top-level windows do not take the title.
  HWND popup = Top(20, 60, 100, 100, WS_POPUP | WS_VISIBLE, kPlainClass, main);
  HWND dialog = CreateWindowExW(0, kPlainClass, u"Options", WS_CAPTION | WS_VISIBLE, 10, 40, 200,
                                150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(winhost::MainWindowTitle(), u"Lumeno2");
  SetWindowTextW(main, u"Lumeno2 - \u0416urnal.pdf");
  EXPECT_EQ(Host().HostTitle(), u"Lumeno2 - \u0416urnal.pdf");
  // A message loop passes the title on as well (here: the next wait).
  DestroyWindow(main);
  Host().AddStep([] { PostQuitMessage(0); });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  EXPECT_EQ(Host().HostTitle(), u"Options");
}

}  // namespace
}  // namespace wintest
