// The synchronous messages of window operations, in the order they arrive.
#include "tests/platform/window_test_harness.h"

namespace wintest {
namespace {

using Order = WindowTest;
using Names = std::map<HWND, std::string>;
using Lines = std::vector<std::string>;

// Checks the exact sequence of messages that one window call causes. Names gives each handle a
// label, and Trace turns the log into lines such as "a:WM_ACTIVATE", optionally limited to a list
// of messages like this one, which leaves out those about showing, moving and sizing. ClearLog
// right before the call under test keeps the setup out of the trace. Alongside the order, the
// tests check return values, the active window, the focus, the capture and the z-order, since
// handlers may call back into the window layer in the middle of a sequence.
const std::vector<UINT> kFocusAndActivation = {WM_ACTIVATE,          WM_NCACTIVATE,
                                               WM_SETFOCUS,          WM_KILLFOCUS,
                                               WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED};

TEST_F(Order, CreateWindowSendsItsMessagesInOrder) {
  HWND top = Top(10, 40, 100, 100, WS_POPUP);
  ClearLog();
  // The parent hears of the child only after WM_CREATE, WM_SIZE and WM_MOVE have gone through, and
  // before the child is shown.
  HWND child = Child(top, 5, 5, 20, 20);
  Names n = {{top, "top"}, {child, "child"}};
  EXPECT_EQ(Trace(n), (Lines{"child:WM_NCCREATE", "child:WM_CREATE", "child:WM_SIZE",
                             "child:WM_MOVE", "top:WM_PARENTNOTIFY", "child:WM_SHOWWINDOW",
                             "child:WM_WINDOWPOSCHANGING", "child:WM_WINDOWPOSCHANGED"}));
  for (const Recorded& r : Log()) EXPECT_FALSE(r.posted);
}

TEST_F(Order, CreationRefusedByTheProcedure) {
  // The handler has to be set in advance, because WM_CREATE arrives before Top returns a handle to
  // attach it to.
  SetNextHandler([](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m != WM_CREATE) return 0;
    *handled = true;
    // Answering -1 to WM_CREATE cancels the creation: the caller gets a null handle, yet the
    // window still receives WM_NCDESTROY as its last message and can free there what it set up.
    return -1;
  });
  ClearLog();
  HWND h = Top(0, 30, 10, 10);
  EXPECT_EQ(h, nullptr);
  // back() on an empty log would be undefined. The log is also the only source of the handle here,
  // as Top returned null.
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().back().message, WM_NCDESTROY);
  EXPECT_FALSE(IsWindow(Log().back().hwnd));
}

TEST_F(Order, ShowAndActivateATopLevelWindow) {
  HWND a = Top(0, 30, 100, 100);
  HWND b = Top(20, 60, 100, 100, WS_POPUP);
  ASSERT_EQ(GetActiveWindow(), a);
  ASSERT_EQ(GetFocus(), a);
  ClearLog();
  // The answer is the earlier visibility, not success, so showing a hidden window gives FALSE.
  EXPECT_FALSE(ShowWindow(b, SW_SHOW));
  Names n = {{a, "a"}, {b, "b"}};
  // The old window is deactivated before the new one is activated, and the focus moves only after
  // both. The changing and changed messages of b enclose all of it, so its handlers see the
  // activation before the show is reported as finished.
  EXPECT_EQ(Trace(n), (Lines{"b:WM_SHOWWINDOW", "b:WM_WINDOWPOSCHANGING", "a:WM_NCACTIVATE",
                             "a:WM_ACTIVATE", "b:WM_NCACTIVATE", "b:WM_ACTIVATE", "a:WM_KILLFOCUS",
                             "b:WM_SETFOCUS", "b:WM_WINDOWPOSCHANGED"}));
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_TRUE(ShowWindow(b, SW_SHOW));  // answers the earlier visibility
  // Hiding the active window activates the next one.
  ClearLog();
  EXPECT_TRUE(ShowWindow(b, SW_HIDE));
  // Here a is raised first, inside the still open position change of b. Only then do activation
  // and focus pass from b to a, and b's changed message closes the sequence.
  EXPECT_EQ(Trace(n),
            (Lines{"b:WM_SHOWWINDOW", "b:WM_WINDOWPOSCHANGING", "a:WM_WINDOWPOSCHANGING",
                   "a:WM_WINDOWPOSCHANGED", "b:WM_NCACTIVATE", "b:WM_ACTIVATE", "a:WM_NCACTIVATE",
                   "a:WM_ACTIVATE", "b:WM_KILLFOCUS", "a:WM_SETFOCUS", "b:WM_WINDOWPOSCHANGED"}));
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_FALSE(IsWindowVisible(b));
}

TEST_F(Order, ActivationMessagesCarryTheOtherWindow) {
  HWND a = Top(0, 30, 100, 100);
  HWND b = Top(20, 60, 100, 100, WS_POPUP | WS_VISIBLE);
  ClearLog();
  // SetActiveWindow answers with the window that was active before, here b, which was created
  // visible after a.
  EXPECT_EQ(SetActiveWindow(a), b);
  Names n = {{a, "a"}, {b, "b"}};
  EXPECT_EQ(
      Trace(n, kFocusAndActivation),
      (Lines{"a:WM_WINDOWPOSCHANGING", "a:WM_WINDOWPOSCHANGED", "b:WM_NCACTIVATE", "b:WM_ACTIVATE",
             "a:WM_NCACTIVATE", "a:WM_ACTIVATE", "b:WM_KILLFOCUS", "a:WM_SETFOCUS"}));
  // Each side is told about its counterpart: the window losing activation finds the new one in
  // lParam, the one gaining it finds the old one.
  for (const Recorded& r : Log()) {
    if (r.message != WM_ACTIVATE) continue;
    if (r.hwnd == b) {
      EXPECT_EQ(LOWORD(r.wParam), WA_INACTIVE);
      EXPECT_EQ(reinterpret_cast<HWND>(r.lParam), a);
    } else {
      EXPECT_EQ(LOWORD(r.wParam), WA_ACTIVE);
      EXPECT_EQ(reinterpret_cast<HWND>(r.lParam), b);
    }
  }
  // The activated window is raised.
  EXPECT_EQ(WindowFromPoint(POINT{50, 80}), a);
  // Activating the active window sends nothing.
  ClearLog();
  EXPECT_EQ(SetActiveWindow(a), a);
  EXPECT_TRUE(Log().empty());
}

TEST_F(Order, ReactivationFromInsideWmActivateEndsOnTheDialog) {
  // A modal loop keeps its dialog active: the main window's activation is
  // answered by activating the dialog again.
  HWND main = Top(0, 30, 200, 200);
  // The last argument makes main the owner of the dialog. Being created visible and last, the
  // dialog is the active window when the assertion below checks it.
  HWND dialog = Top(20, 60, 100, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, kPlainClass, main);
  SetHandler(main, [&](HWND, UINT m, WPARAM wp, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE) {
      *handled = true;
      SetActiveWindow(dialog);
    }
    return 0;
  });
  ASSERT_EQ(GetActiveWindow(), dialog);
  Host().Tap(5, 300);  // on the main window only
  Pump();
  EXPECT_EQ(GetActiveWindow(), dialog);
  EXPECT_EQ(GetFocus(), dialog);
}

// The numbers in from, to and answer are indexes into the array all that the test builds for each
// case; 0 stands for no window, both as an argument and as an answer.
struct FocusCase {
  const char* name;
  int from;  // 0 none, 1 top, 2 child1, 3 child2, 4 other top's child
  int to;
  int answer;  // previous focus expected
  Lines trace;
};

// Focus within one top-level window costs one kill and one set message. Crossing to another one
// activates it first, which gives the focus to that window itself, so "other" gains and loses it
// before "oc" receives it.
TEST_F(Order, SetFocusOrderAndAnswers) {
  const FocusCase cases[] = {
      {"child to child", 2, 3, 2, {"c1:WM_KILLFOCUS", "c2:WM_SETFOCUS"}},
      {"top to child", 1, 2, 1, {"top:WM_KILLFOCUS", "c1:WM_SETFOCUS"}},
      {"to itself", 2, 2, 2, {}},
      {"to none", 2, 0, 2, {"c1:WM_KILLFOCUS"}},
      {"from none", 0, 3, 0, {"c2:WM_SETFOCUS"}},
      {"to another top-level's child",
       2,
       4,
       2,
       {"other:WM_WINDOWPOSCHANGING", "other:WM_WINDOWPOSCHANGED", "top:WM_NCACTIVATE",
        "top:WM_ACTIVATE", "other:WM_NCACTIVATE", "other:WM_ACTIVATE", "c1:WM_KILLFOCUS",
        "other:WM_SETFOCUS", "other:WM_KILLFOCUS", "oc:WM_SETFOCUS"}},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND top = Top(0, 30, 100, 100);
    HWND c1 = Child(top, 0, 0, 10, 10);
    HWND c2 = Child(top, 20, 0, 10, 10);
    HWND other = Top(110, 30, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND oc = Child(other, 0, 0, 10, 10);
    // The window created last would otherwise stay active, and focusing a child of top would then
    // bring activation into every case.
    SetActiveWindow(top);
    HWND all[] = {nullptr, top, c1, c2, oc};
    SetFocus(all[c.from]);
    ASSERT_EQ(GetFocus(), all[c.from]);
    ClearLog();
    EXPECT_EQ(SetFocus(all[c.to]), all[c.answer]);
    EXPECT_EQ(GetFocus(), all[c.to]);
    Names n = {{top, "top"}, {c1, "c1"}, {c2, "c2"}, {other, "other"}, {oc, "oc"}};
    EXPECT_EQ(Trace(n, kFocusAndActivation), c.trace);
    // Both trees go before the next case, so that no leftover window can take part in its
    // activation.
    DestroyWindow(top);
    DestroyWindow(other);
  }
  // A handle that is no window answers NULL and changes nothing.
  HWND w = Top(0, 30, 10, 10);
  HWND gone = Top(0, 30, 10, 10);
  DestroyWindow(gone);
  SetFocus(w);
  // Null here means that the call was refused; the focus was on w and stays there.
  EXPECT_EQ(SetFocus(gone), nullptr);
  EXPECT_EQ(GetFocus(), w);
}

TEST_F(Order, SetWindowPosMovesSizesAndReorders) {
  HWND top = Top(0, 30, 200, 200);
  HWND a = Child(top, 0, 0, 50, 50);
  HWND b = Child(top, 10, 10, 50, 50);
  Names n = {{top, "top"}, {a, "a"}, {b, "b"}};
  ClearLog();
  EXPECT_TRUE(SetWindowPos(a, nullptr, 5, 6, 70, 80, SWP_NOZORDER));
  // Position and size both change, so WM_MOVE and WM_SIZE follow, and they come after
  // WM_WINDOWPOSCHANGED.
  EXPECT_EQ(Trace(n),
            (Lines{"a:WM_WINDOWPOSCHANGING", "a:WM_WINDOWPOSCHANGED", "a:WM_MOVE", "a:WM_SIZE"}));
  ClearLog();
  EXPECT_TRUE(SetWindowPos(a, nullptr, 5, 6, 0, 0, SWP_NOZORDER | SWP_NOSIZE));
  // The child already stands at (5, 6), so only the pair of position messages is sent, without
  // WM_MOVE.
  EXPECT_EQ(Trace(n), (Lines{"a:WM_WINDOWPOSCHANGING", "a:WM_WINDOWPOSCHANGED"}));
  RECT r;
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 5);
  // The position given for a child is relative to its parent: 30 + 6 = 36 on the screen.
  EXPECT_EQ(r.top, 36);
  EXPECT_EQ(r.right - r.left, 70);
  // b was created later, so it is on top; HWND_BOTTOM puts it under a.
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  // With SWP_NOMOVE and SWP_NOSIZE the zeros are ignored and only the z-order changes.
  SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // after b: a at the bottom
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  // The changing message may change the request.
  SetHandler(a, [](HWND, UINT m, WPARAM, LPARAM lp, bool*) -> LRESULT {
    // lParam points to the request itself, so the value written here replaces the width of 90
    // while the height stays: the client area ends up 33 by 90.
    if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lp)->cx = 33;
    return 0;
  });
  SetWindowPos(a, nullptr, 0, 0, 90, 90, SWP_NOZORDER | SWP_NOMOVE);
  GetClientRect(a, &r);
  EXPECT_EQ(r.right, 33);
  EXPECT_EQ(r.bottom, 90);
}

TEST_F(Order, CaptureMessagesAndAnswers) {
  HWND a = Top(0, 30, 100, 100);
  HWND b = Top(100, 30, 100, 100, WS_POPUP | WS_VISIBLE);
  Names n = {{a, "a"}, {b, "b"}};
  ClearLog();
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_TRUE(Log().empty());
  // The window that loses the capture is the one notified, with the new holder in lParam. The
  // first SetCapture had nobody to notify.
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(Trace(n), (Lines{"a:WM_CAPTURECHANGED"}));
  EXPECT_EQ(reinterpret_cast<HWND>(Log().back().lParam), b);
  ClearLog();
  // Setting the capture to its present holder changes nothing, so no message may be sent.
  EXPECT_EQ(SetCapture(b), b);
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(Trace(n), (Lines{"b:WM_CAPTURECHANGED"}));
  // A plain release has no new holder, hence the zero in lParam.
  EXPECT_EQ(Log().back().lParam, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  // A handler that releases the capture again while being told about it
  // does not recurse.
  SetCapture(a);
  int changes = 0;
  SetHandler(a, [&](HWND, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
    if (m == WM_CAPTURECHANGED) {
      ++changes;
      // If this nested release sent the message again, the handler would keep calling itself; the
      // count of 1 shows that it does not.
      ReleaseCapture();
    }
    return 0;
  });
  ReleaseCapture();
  EXPECT_EQ(changes, 1);
}

TEST_F(Order, DestroyWindowSendsItsMessagesInOrder) {
  HWND main = Top(0, 30, 200, 200);
  HWND top = Top(10, 40, 100, 100, WS_POPUP | WS_VISIBLE, kPlainClass, main);
  HWND c1 = Child(top, 0, 0, 10, 10);
  HWND c2 = Child(top, 20, 0, 10, 10);
  HWND g1 = Child(c1, 0, 0, 5, 5);
  HWND owned = Top(30, 60, 20, 20, WS_POPUP | WS_VISIBLE, kPlainClass, top);
  // Focus on a grandchild and capture on a child make the destruction of top responsible for
  // moving both away.
  SetFocus(g1);
  SetCapture(c2);
  Names n = {{main, "main"}, {top, "top"}, {c1, "c1"}, {c2, "c2"}, {g1, "g1"}, {owned, "owned"}};
  ClearLog();
  // Siblings are visited from the top of the z-order, so c2, created after c1, goes first.
  // WM_NCDESTROY reaches a window only after all its children, which gives c2, g1, c1, top.
  EXPECT_TRUE(DestroyWindow(top));
  // Owned windows go first; hiding the active window hands activation (and
  // with it the focus) to its owner; then the capture; then WM_DESTROY parent
  // first and WM_NCDESTROY children first.
  EXPECT_EQ(Trace(n, {WM_DESTROY, WM_NCDESTROY, WM_KILLFOCUS, WM_SETFOCUS, WM_ACTIVATE,
                      WM_CAPTURECHANGED, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}),
            (Lines{"owned:WM_WINDOWPOSCHANGING", "owned:WM_WINDOWPOSCHANGED", "owned:WM_DESTROY",
                   "owned:WM_NCDESTROY", "top:WM_WINDOWPOSCHANGING", "top:WM_ACTIVATE",
                   "main:WM_ACTIVATE", "g1:WM_KILLFOCUS", "main:WM_SETFOCUS",
                   "top:WM_WINDOWPOSCHANGED", "c2:WM_CAPTURECHANGED", "top:WM_DESTROY",
                   "c2:WM_DESTROY", "c1:WM_DESTROY", "g1:WM_DESTROY", "c2:WM_NCDESTROY",
                   "g1:WM_NCDESTROY", "c1:WM_NCDESTROY", "top:WM_NCDESTROY"}));
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), main);
  EXPECT_EQ(GetCapture(), nullptr);
  for (HWND h : {top, c1, c2, g1, owned}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(Order, DestroyFromInsideItsOwnHandlerIsSafe) {
  HWND w = Top(0, 30, 50, 50);
  HWND c = Child(w, 0, 0, 10, 10);
  SetHandler(c, [&](HWND, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
    if (m == WM_USER) {
      // The handler destroys the parent of its own window, so its own handle is already invalid
      // when the call returns.
      DestroyWindow(w);
      // The window object is still there for the rest of this handler.
      EXPECT_FALSE(IsWindow(w));
      EXPECT_FALSE(IsWindow(c));
      SendMessageW(c, WM_USER + 1, 0, 0);  // refused, not delivered
    }
    return 0;
  });
  PostMessageW(c, WM_USER, 0, 0);
  // Queued before the window dies, this message must be discarded with it and never dispatched to
  // a dead handle.
  PostMessageW(c, WM_USER + 2, 0, 0);
  Pump();
  EXPECT_EQ(Count(c, WM_USER + 1), 0);
  EXPECT_EQ(Count(c, WM_USER + 2), 0);
}

TEST_F(Order, CloseDefaultsToDestroyAndDisabledWindowsLoseFocus) {
  HWND w = Top(0, 30, 50, 50);
  HWND c = Child(w, 0, 0, 10, 10);
  SetFocus(c);
  // EnableWindow answers whether the window was disabled before, so this first call gives FALSE
  // and the one that enables it again gives TRUE.
  EXPECT_FALSE(EnableWindow(c, FALSE));
  // Disabling the focused child leaves no focus at all; the parent does not inherit it.
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_TRUE(EnableWindow(c, TRUE));
  SendMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
}

}  // namespace
}  // namespace wintest
