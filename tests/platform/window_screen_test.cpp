// The composed screen: three overlapping windows with children, one scrolled
// and repainted, written as PNG and checked pixel by pixel against a picture
// the test paints itself.
#include "tests/platform/window_test_harness.h"
#include "tests/support/test_support.h"

namespace wintest {
namespace {

using Screen = WindowTest;

std::uint32_t Px(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

struct Expected {
  int width, height;
  std::vector<std::uint32_t> px;
  void Fill(int l, int t, int r, int b, COLORREF c, RECT clip = {0, 0, 1 << 20, 1 << 20}) {
    for (int y = std::max({t, 0, int(clip.top)}); y < std::min({b, height, int(clip.bottom)}); ++y)
      for (int x = std::max({l, 0, int(clip.left)}); x < std::min({r, width, int(clip.right)}); ++x)
        px[static_cast<std::size_t>(y) * width + x] = Px(c);
  }
};

TEST_F(Screen, OverlappingWindowsWithChildrenScrolledAndRepainted) {
  constexpr COLORREF kA = RGB(200, 0, 0), kAChild = RGB(255, 128, 0);
  constexpr COLORREF kB = RGB(0, 160, 0), kBChild = RGB(0, 255, 255);
  constexpr COLORREF kC = RGB(0, 0, 200), kCChild = RGB(255, 255, 0);
  constexpr COLORREF kStripe = RGB(80, 80, 80), kFresh = RGB(255, 0, 255);

  // Window a with a child that sticks out of its client area (clipped).
  HWND a = Top(10, 40, 120, 120);
  SetHandler(a, FillOnPaint(kA));
  HWND ac = Child(a, 90, 90, 60, 60);
  SetHandler(ac, FillOnPaint(kAChild));
  // Window b overlaps a; its child is scrolled below.
  HWND b = Top(60, 100, 140, 120, WS_POPUP | WS_VISIBLE);
  SetHandler(b, FillOnPaint(kB));
  HWND bc = Child(b, 20, 20, 80, 60);
  SetHandler(bc, FillOnPaint(kBChild));
  // Window c, framed, on top of both.
  HWND c = Top(150, 60, 80, 200, WS_POPUP | WS_BORDER | WS_VISIBLE);
  SetHandler(c, FillOnPaint(kC));
  HWND cc = Child(c, 10, 150, 50, 30);
  SetHandler(cc, FillOnPaint(kCChild));
  Pump();

  // Draw a stripe in bc outside WM_PAINT, scroll bc up by 10 and let the
  // uncovered band repaint in a new colour.
  HDC dc = GetDC(bc);
  RECT stripe = {0, 30, 80, 40};
  HBRUSH sb = CreateSolidBrush(kStripe);
  FillRect(dc, &stripe, sb);
  DeleteObject(sb);
  ReleaseDC(bc, dc);
  ScrollWindowEx(bc, 0, -10, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  SetHandler(bc, FillOnPaint(kFresh));
  Pump();

  Expected e{240, 320, std::vector<std::uint32_t>(240 * 320, Px(GetSysColor(COLOR_DESKTOP)))};
  // The task bar above the work area (its caption tested elsewhere) is
  // taken as it is.
  const std::vector<std::uint32_t> shown = Host().Screen(nullptr, nullptr);
  std::copy(shown.begin(), shown.begin() + 240 * winhost::kTaskBarHeight, e.px.begin());
  e.Fill(10, 40, 130, 160, kA);
  e.Fill(100, 130, 160, 190, kAChild, RECT{10, 40, 130, 160});
  e.Fill(60, 100, 200, 220, kB);
  e.Fill(80, 120, 160, 180, kBChild);
  e.Fill(80, 140, 160, 150, kStripe);  // moved up from 150..160
  e.Fill(80, 170, 160, 180, kFresh);   // the uncovered band
  e.Fill(150, 60, 230, 260, GetSysColor(COLOR_WINDOWFRAME));
  e.Fill(151, 61, 229, 259, kC);
  e.Fill(161, 211, 211, 241, kCChild);

  int w = 0, h = 0;
  std::vector<std::uint32_t> got = Host().Screen(&w, &h);
  ASSERT_EQ(w, 240);
  ASSERT_EQ(h, 320);
  int wrong = 0;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != e.px[i] && ++wrong <= 5)
      ADD_FAILURE() << "pixel " << i % 240 << "," << i / 240 << " is " << std::hex << got[i]
                    << " not " << e.px[i];
  EXPECT_EQ(wrong, 0);

  std::string path = testsupport::PicturePath("window_screen_three_windows");
  ASSERT_TRUE(Host().SavePng(path));
  int pw = 0, ph = 0;
  std::vector<std::uint32_t> png;
  ASSERT_TRUE(testsupport::ReadRgbPng(path, &pw, &ph, &png));
  EXPECT_EQ(pw, 240);
  EXPECT_EQ(ph, 320);
  EXPECT_EQ(png, e.px);
}

class LandscapeScreen : public WindowTest {
 protected:
  winhost::ScreenConfig Config() override {
    winhost::ScreenConfig c;
    c.width = 320;
    c.height = 240;
    c.workArea = RECT{0, 0, 320, 214};
    return c;
  }
};

// A size no surface can be made for: the call fails, the window keeps its
// size and pixels, and composing the screen reads nothing outside them.
TEST_F(Screen, ASizeWithoutASurfaceIsRefused) {
  constexpr COLORREF kInk = RGB(10, 120, 200);
  HWND top = Top(20, 40, 100, 80);
  SetHandler(top, FillOnPaint(kInk));
  HWND child = Child(top, 10, 10, 30, 20);
  SetHandler(child, FillOnPaint(RGB(250, 0, 0)));
  Pump();
  int w = 0, h = 0;
  const std::vector<std::uint32_t> before = Host().Screen(&w, &h);
  struct Case {
    const char* label;
    HWND hwnd;
    int cx, cy;
  } const cases[] = {
      {"wider than any surface", top, 100000, 80},
      {"more pixels than any surface", top, 20000, 20000},
      {"a child", child, 30000, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RECT oldWindow, oldClient;
    GetWindowRect(c.hwnd, &oldWindow);
    GetClientRect(c.hwnd, &oldClient);
    ClearLog();
    SetLastError(0);
    EXPECT_FALSE(SetWindowPos(c.hwnd, nullptr, 0, 0, c.cx, c.cy, SWP_NOZORDER | SWP_NOMOVE));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_FALSE(MoveWindow(c.hwnd, 5, 30, c.cx, c.cy, TRUE)) << "nor moved";
    RECT r;
    GetWindowRect(c.hwnd, &r);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({oldWindow.left, oldWindow.top, oldWindow.right, oldWindow.bottom}));
    GetClientRect(c.hwnd, &r);
    EXPECT_EQ(r.right, oldClient.right);
    EXPECT_EQ(r.bottom, oldClient.bottom);
    EXPECT_EQ(Count(c.hwnd, WM_SIZE), 0);
    Pump();
    EXPECT_EQ(Host().Screen(&w, &h), before);
  }
  // The smallest sizes and back are fine.
  EXPECT_TRUE(SetWindowPos(top, nullptr, 0, 0, 1, 1, SWP_NOZORDER | SWP_NOMOVE));
  Pump();
  Host().Screen(&w, &h);
  EXPECT_TRUE(SetWindowPos(top, nullptr, 0, 0, 100, 80, SWP_NOZORDER | SWP_NOMOVE));
  Pump();
  EXPECT_EQ(Host().Screen(&w, &h), before);
  // Nor is a window made at such a size.
  EXPECT_EQ(CreateWindowExW(0, kPlainClass, u"", WS_POPUP | WS_VISIBLE, 0, 26, 20000, 20000,
                            nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

TEST_F(LandscapeScreen, ScreenAndWorkAreaAreConfigurable) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(mem, HORZRES), 320);
  DeleteDC(mem);
  RECT wa;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  EXPECT_EQ(wa.bottom, 214);
  HWND full =
      CreateWindowExW(0, kPlainClass, u"", WS_POPUP | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  RECT r;
  GetWindowRect(full, &r);
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 214);
  int w = 0, h = 0;
  Host().Screen(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
}

}  // namespace
}  // namespace wintest
