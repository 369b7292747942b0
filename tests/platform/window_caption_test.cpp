// What the window system draws itself: captions with their titles and boxes,
// and backgrounds from class brushes in each of their forms.
#include "tests/platform/window_test_harness.h"
#include "tests/support/test_support.h"

namespace wintest {
namespace {

std::uint32_t Px(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

using Caption = WindowTest;

// Columns of the caption (screen rows top..bottom) with ink on the bar: any
// pixel of another colour than the bar's (text is smoothed).
std::vector<int> InkColumns(winhost::HeadlessBackend& host, int left, int right, int top,
                            int bottom, COLORREF bar) {
  std::vector<int> columns;
  for (int x = left; x < right; ++x)
    for (int y = top; y < bottom; ++y)
      if (host.PixelAt(x, y) != Px(bar)) {
        columns.push_back(x);
        break;
      }
  return columns;
}

// Whether the ink colour itself appears (the core of a stroke).
bool HasColour(winhost::HeadlessBackend& host, int left, int right, int top, int bottom,
               COLORREF c) {
  for (int x = left; x < right; ++x)
    for (int y = top; y < bottom; ++y)
      if (host.PixelAt(x, y) == Px(c)) return true;
  return false;
}

TEST_F(Caption, TitleIsDrawnInTheCaptionBesideItsBoxes) {
  const COLORREF bar = GetSysColor(COLOR_ACTIVECAPTION);
  const COLORREF ink = GetSysColor(COLOR_CAPTIONTEXT);
  // A dialog-like window: caption, close box and OK box.
  HWND dialog = CreateWindowExW(WS_EX_CAPTIONOKBTN, kPlainClass, u"Go To Page",
                                WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 40, 220, 120, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  Pump();
  ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("window_caption_title")));
  ASSERT_EQ(GetActiveWindow(), dialog);
  EXPECT_EQ(Host().PixelAt(14, 42), Px(bar));
  // The title's ink lies left of the two boxes (each one caption high).
  std::vector<int> title = InkColumns(Host(), 11, 229 - 48, 41, 41 + 24, bar);
  ASSERT_GT(title.size(), 30u) << "a title of ten letters";
  EXPECT_TRUE(HasColour(Host(), 11, 229 - 48, 41, 65, ink));
  EXPECT_GE(title.front(), 11 + 3);
  EXPECT_LT(title.back(), 229 - 48);
  // The boxes keep their own ink: the OK box's letters and the close cross.
  EXPECT_TRUE(HasColour(Host(), 229 - 48, 229 - 24, 41, 65, ink));
  EXPECT_TRUE(HasColour(Host(), 229 - 24, 229, 41, 65, ink));

  // A new title is drawn at once; an empty one leaves the bar plain.
  SetWindowTextW(dialog, u"I");
  std::vector<int> narrow = InkColumns(Host(), 11, 229 - 48, 41, 65, bar);
  EXPECT_FALSE(narrow.empty());
  EXPECT_LT(narrow.size(), title.size());
  SetWindowTextW(dialog, u"");
  EXPECT_TRUE(InkColumns(Host(), 11, 229 - 48, 41, 65, bar).empty());

  // A title too long for the bar is cut before the boxes.
  SetWindowTextW(dialog, u"A title far too long for a caption bar of a small handheld screen");
  std::vector<int> before = InkColumns(Host(), 11, 229 - 48, 41, 65, bar);
  ASSERT_FALSE(before.empty());
  EXPECT_LT(before.back(), 229 - 48 - 3);

  // Inactive: the inactive colours.
  HWND other = Top(0, 200, 50, 50);
  SetActiveWindow(other);
  SetWindowTextW(dialog, u"Go To Page");
  EXPECT_EQ(Host().PixelAt(14, 42), Px(GetSysColor(COLOR_INACTIVECAPTION)));
  EXPECT_GT(InkColumns(Host(), 11, 229 - 48, 41, 65, GetSysColor(COLOR_INACTIVECAPTION)).size(),
            30u);
  EXPECT_TRUE(HasColour(Host(), 11, 229 - 48, 41, 65, GetSysColor(COLOR_INACTIVECAPTIONTEXT)));
}

TEST_F(Caption, OkBoxPostsIdOkAndCloseBoxClose) {
  HWND dialog = CreateWindowExW(WS_EX_CAPTIONOKBTN, kPlainClass, u"Options",
                                WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 40, 220, 120, nullptr,
                                nullptr, nullptr, nullptr);
  bool closed = false;
  std::vector<WPARAM> commands;
  SetHandler(dialog, [&](HWND, UINT m, WPARAM wp, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_COMMAND) commands.push_back(wp);
    if (m == WM_CLOSE) {
      closed = true;
      *handled = true;
    }
    return 0;
  });
  Pump();
  Host().Tap(229 - 36, 52);  // the OK box
  Pump();
  EXPECT_EQ(commands, std::vector<WPARAM>{IDOK});
  Host().Tap(229 - 12, 52);  // the close box
  Pump();
  EXPECT_TRUE(closed);
  Host().Tap(60, 52);  // the title itself: nothing
  Pump();
  EXPECT_EQ(commands.size(), 1u);
}

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(Caption, ClassBackgroundsInEveryForm) {
  HBRUSH real = CreateSolidBrush(RGB(10, 200, 30));
  struct Case {
    const char16_t* cls;
    HBRUSH brush;
    bool filled;
    COLORREF color;
  };
  auto brush = [](std::uintptr_t v) { return reinterpret_cast<HBRUSH>(v); };
  const Case cases[] = {
      {u"BgIndexPlusOne", brush(COLOR_HIGHLIGHT + 1), true, GetSysColor(COLOR_HIGHLIGHT)},
      // The system-colour form a popup menu's class uses.
      {u"BgFlagged", brush(0x4000000B), true, GetSysColor(COLOR_INACTIVEBORDER)},
      {u"BgFlaggedInfo", brush(SYS_COLOR_INDEX_FLAG | COLOR_INFOBK), true,
       GetSysColor(COLOR_INFOBK)},
      {u"BgRealBrush", real, true, RGB(10, 200, 30)},
      // Neither a brush nor a colour: nothing is filled and the erase is
      // reported as not done.
      {u"BgFlaggedUnknown", brush(SYS_COLOR_INDEX_FLAG | 99), false, 0},
      {u"BgNotABrush", brush(0x123458), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Utf8(c.cls));
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = c.cls;
    wc.hbrBackground = c.brush;
    UnregisterClassW(c.cls, nullptr);
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND w = CreateWindowExW(0, c.cls, u"", WS_POPUP | WS_VISIBLE, 20, 60, 40, 30, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // Paint over it first, so that a fill shows.
    HDC dc = GetDC(w);
    RECT all = {0, 0, 40, 30};
    HBRUSH mark = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &all, mark);
    DeleteObject(mark);
    PAINTSTRUCT ps = {};
    InvalidateRect(w, nullptr, TRUE);
    ASSERT_NE(BeginPaint(w, &ps), nullptr);
    EXPECT_EQ(ps.fErase, c.filled ? FALSE : TRUE);
    EndPaint(w, &ps);
    ReleaseDC(w, dc);
    EXPECT_EQ(Host().PixelAt(30, 70), Px(c.filled ? c.color : RGB(1, 2, 3)));
    DestroyWindow(w);
    Pump();
    UnregisterClassW(c.cls, nullptr);
  }
  DeleteObject(real);
}

TEST_F(Caption, FunctionKeysArriveWithTheirCodes) {
  static_assert(VK_F2 == 0x71 && VK_F10 == 0x79 && VK_F12 == 0x7B);
  HWND w = Top(0, 30, 100, 100);
  SetFocus(w);
  Pump();
  ClearLog();
  for (int vk : {VK_F1, VK_F2, VK_F5, VK_F12}) Host().Key(vk);
  Pump();
  std::vector<WPARAM> downs;
  for (const Recorded& r : Log())
    if (r.hwnd == w && r.message == WM_KEYDOWN) downs.push_back(r.wParam);
  EXPECT_EQ(downs, (std::vector<WPARAM>{0x70, 0x71, 0x74, 0x7B}));
  // They type nothing.
  EXPECT_EQ(Count(w, WM_CHAR), 0);
}

}  // namespace
}  // namespace wintest
