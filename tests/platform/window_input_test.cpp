// Stylus input: hit testing, activation by a tap, double taps, capture across
// windows with negative coordinates, caption buttons.
#include "tests/platform/window_test_harness.h"

namespace wintest {
namespace {

using Input = WindowTest;

// Feeds taps and drags in screen coordinates through Host(), pumps the queue, and reads the
// recorded messages back from Log(). A test first places its windows and pumps or clears away the
// creation messages, so that what it then finds in the log comes from the stylus. Expected client
// positions are the screen point less the window's origin, such as (20, 40) on a window at (0, 30)
// giving (20, 10). The later tests cover caption buttons and the limits on where a popup may
// stand.
struct DoubleTapCase {
  const char* name;
  const char16_t* cls;
  DWORD gapMs;
  int dx;
  int dy;
  bool sameWindow;
  UINT second;
};

// Both limits are inclusive: 500 ms and 4 pixels still make a double tap, 501 ms or 5 pixels do
// not. The class must also allow double taps, and both taps must hit the same window.
TEST_F(Input, DoubleTapsInsideAndOutsideTimeAndDistance) {
  const DoubleTapCase cases[] = {
      {"quick, same place", kDoubleClass, 100, 0, 0, true, WM_LBUTTONDBLCLK},
      {"at the time limit", kDoubleClass, 500, 0, 0, true, WM_LBUTTONDBLCLK},
      {"too slow", kDoubleClass, 501, 0, 0, true, WM_LBUTTONDOWN},
      {"within the distance", kDoubleClass, 100, 4, -4, true, WM_LBUTTONDBLCLK},
      {"too far across", kDoubleClass, 100, 5, 0, true, WM_LBUTTONDOWN},
      {"too far down", kDoubleClass, 100, 0, 5, true, WM_LBUTTONDOWN},
      {"class without double taps", kPlainClass, 100, 0, 0, true, WM_LBUTTONDOWN},
      {"on another window", kDoubleClass, 100, 0, 0, false, WM_LBUTTONDOWN},
  };
  for (const DoubleTapCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND top = Top(0, 30, 200, 200, WS_POPUP | WS_VISIBLE, c.cls);
    // The child covers (100, 130)-(150, 180) on the screen, so (120, 150) hits it while (50, 80)
    // and its shifted variants hit only the parent.
    HWND other = Child(top, 100, 100, 50, 50, WS_CHILD | WS_VISIBLE, c.cls);
    Pump();
    ClearLog();
    Host().Tap(50, 80);
    Pump();
    Host().Advance(c.gapMs);
    if (c.sameWindow) {
      Host().Tap(50 + c.dx, 80 + c.dy);
    } else {
      Host().Tap(120, 150);
    }
    Pump();
    std::vector<UINT> downs;
    for (const Recorded& r : Log())
      if (r.message == WM_LBUTTONDOWN || r.message == WM_LBUTTONDBLCLK) downs.push_back(r.message);
    EXPECT_EQ(downs, (std::vector<UINT>{WM_LBUTTONDOWN, c.second}));
    // After a double tap, a third tap right away starts over.
    if (c.second == WM_LBUTTONDBLCLK) {
      // The second tap of a pair must not count as the first of another, so this tap ends the log
      // with a plain down and an up.
      Host().Tap(50 + c.dx, 80 + c.dy);
      Pump();
      EXPECT_EQ(Log().back().message, WM_LBUTTONUP);
      EXPECT_EQ(Log()[Log().size() - 2].message, WM_LBUTTONDOWN);
    }
    DestroyWindow(top);
    (void)other;
  }
}

TEST_F(Input, TapsGoToTheTopmostChildInClientCoordinates) {
  HWND a = Top(0, 30, 100, 100);
  HWND b = Top(50, 80, 100, 100, WS_POPUP | WS_VISIBLE);
  HWND bc = Child(b, 10, 10, 20, 20);
  // Created after bc and covering it, this child lies above it in the z-order. Hit testing has to
  // skip it because it lacks WS_VISIBLE.
  HWND hidden = Child(b, 0, 0, 100, 100, WS_CHILD);
  Pump();
  ClearLog();
  Host().Tap(65, 95);  // inside bc, over a as well
  Host().Tap(20, 40);  // only a
  Pump();
  std::vector<std::pair<HWND, LPARAM>> downs;
  for (const Recorded& r : Log())
    if (r.message == WM_LBUTTONDOWN) downs.push_back({r.hwnd, r.lParam});
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].first, bc);
  // bc starts at (50 + 10, 80 + 10) = (60, 90) on the screen, so the tap at (65, 95) becomes (5,
  // 5).
  EXPECT_EQ(downs[0].second, MAKELPARAM(5, 5));
  EXPECT_EQ(downs[1].first, a);
  EXPECT_EQ(downs[1].second, MAKELPARAM(20, 10));
  // The tap on a activated it and raised it above b.
  EXPECT_EQ(GetActiveWindow(), a);
  bool clickActive = false;
  for (const Recorded& r : Log())
    if (r.hwnd == a && r.message == WM_ACTIVATE) clickActive = LOWORD(r.wParam) == WA_CLICKACTIVE;
  EXPECT_TRUE(clickActive);
  // The same point belonged to bc before; now that a is raised, it hides b together with its
  // child.
  EXPECT_EQ(WindowFromPoint(POINT{65, 95}), a);
  (void)hidden;
}

TEST_F(Input, CaptureTakesTheStylusAcrossTopLevelWindows) {
  HWND a = Top(100, 100, 100, 100);
  HWND b = Top(0, 30, 80, 80, WS_POPUP | WS_VISIBLE);
  Pump();
  SetCapture(a);
  ClearLog();
  // The two steps pass through the midpoint (80, 100). Relative to a at (100, 100) the down is
  // (-90, -60), the moves are (-20, 0) and (50, 60), and the up repeats the end point.
  Host().Drag(10, 40, 150, 160, 2);  // starts on b, left of and above a
  Pump();
  std::vector<std::pair<int, int>> points;
  for (const Recorded& r : Log()) {
    EXPECT_NE(r.hwnd, b) << MessageName(r.message);
    if (r.hwnd == a && r.message >= WM_MOUSEFIRST && r.message <= WM_MOUSELAST)
      points.push_back({GET_X_LPARAM(r.lParam), GET_Y_LPARAM(r.lParam)});
  }
  std::vector<std::pair<int, int>> expected = {{-90, -60}, {-20, 0}, {50, 60}, {50, 60}};
  EXPECT_EQ(points, expected);
  EXPECT_EQ(GetActiveWindow(), b);  // a captured tap activates nothing
  ReleaseCapture();
  ClearLog();
  Host().Tap(10, 40);
  Pump();
  EXPECT_EQ(Count(b, WM_LBUTTONDOWN), 1);
}

TEST_F(Input, MouseButtonStateAndKeyFlags) {
  HWND a = Top(0, 30, 100, 100);
  Pump();
  ClearLog();
  Host().Drag(10, 40, 30, 40, 1);
  Pump();
  // One step makes exactly a down, a move and an up. The assertion stops the test before the
  // indexing below could run past the end.
  ASSERT_EQ(Log().size(), 3u);
  EXPECT_EQ(Log()[0].wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(Log()[1].message, WM_MOUSEMOVE);
  EXPECT_EQ(Log()[1].wParam & MK_LBUTTON, MK_LBUTTON);
  // The key flags describe the state after the event, so the up no longer carries MK_LBUTTON.
  EXPECT_EQ(Log()[2].wParam & MK_LBUTTON, 0u);
  for (const Recorded& r : Log()) EXPECT_TRUE(r.posted);
  (void)a;
}

TEST_F(Input, DisabledWindowsGetNoTaps) {
  HWND a = Top(0, 30, 100, 100);
  HWND c = Child(a, 0, 0, 50, 50);
  Pump();
  EnableWindow(c, FALSE);
  ClearLog();
  Host().Tap(10, 40);
  Pump();
  EXPECT_EQ(Count(c, WM_LBUTTONDOWN), 0);
  // A tap on a disabled child is dropped, not passed on to the enabled parent beneath it.
  EXPECT_EQ(Count(a, WM_LBUTTONDOWN), 0);
}

TEST_F(Input, CaptionButtonsCloseAndConfirm) {
  HWND dlg = CreateWindowExW(WS_EX_CAPTIONOKBTN, kPlainClass, u"Dialog",
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, CW_USEDEFAULT,
                             CW_USEDEFAULT, 120, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(dlg);
  RECT r;
  GetWindowRect(dlg, &r);
  // Dialogs without a position centre in the work area (0, 26)-(240, 320).
  EXPECT_EQ(r.left, 60);
  // The free height is 294 - 100 = 194 and half of it is 97, so the top is 123. Across, (240 -
  // 120) / 2 gives 60.
  EXPECT_EQ(r.top, 26 + (294 - 100) / 2);
  RECT client;
  GetClientRect(dlg, &client);
  EXPECT_EQ(client.bottom, 100 - 2 - 24);
  bool closed = false;
  // WM_CLOSE is marked as handled because its default processing destroys the window, and messages
  // still queued for the dialog, such as the OK command, would be dropped with it.
  SetHandler(dlg, [&](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_CLOSE) {
      closed = true;
      *handled = true;
    }
    return 0;
  });
  ClearLog();
  Host().Tap(r.right - 12, r.top + 12);  // close box
  Host().Tap(r.right - 36, r.top + 12);  // OK button left of it
  Host().Tap(r.left + 10, r.top + 12);   // plain caption: nothing
  Pump();
  EXPECT_TRUE(closed);
  EXPECT_EQ(Count(dlg, WM_COMMAND), 1);
  // Taps in the caption are not client input, so none of the three reaches the dialog as a button
  // message.
  EXPECT_EQ(Count(dlg, WM_LBUTTONDOWN), 0);
  for (const Recorded& rec : Log())
    if (rec.message == WM_COMMAND) {
      EXPECT_EQ(LOWORD(rec.wParam), IDOK);
    }
}

TEST_F(Input, PopupsStayInsideTheWorkArea) {
  HWND p = Top(200, 300, 100, 50);
  RECT r;
  GetWindowRect(p, &r);
  // The right edge would be 300 and the bottom 350, so the popup is shifted, not shrunk: 240 - 100
  // = 140 and 320 - 50 = 270.
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 270);
  // The limit holds for later moves as well: -20 becomes 0, and 0 becomes 26, the top of the work
  // area.
  SetWindowPos(p, nullptr, -20, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetWindowRect(p, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 26);
  // Children are not moved by the window manager.
  HWND c = Child(p, -10, -10, 20, 20);
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, -10);
}

}  // namespace
}  // namespace wintest
