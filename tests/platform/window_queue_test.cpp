// The message queue: priorities, WM_QUIT, timers on the virtual clock, the
// idle script, swallowed paints, destroyed windows and calls while stopped.
#include <set>

#include "tests/platform/window_test_harness.h"

namespace wintest {
namespace {

using Queue = WindowTest;

// Checks which message the queue hands out next, and what happens when it has none. Drain takes up
// to limit messages and returns their numbers in order, dispatching all but WM_QUIT; the limit
// ends the loop even if messages keep coming. Time is virtual: it moves on by Host().Advance or
// when GetMessageW waits for a timer. An idle wait runs the next step added with AddStep, and with
// no step or timer left it ends with FALSE and is counted in Deadlocks(). Some tests stop and
// restart the window layer, and they start it again with the same host.
std::vector<UINT> Drain(int limit = 50) {
  std::vector<UINT> got;
  MSG msg;
  while (static_cast<int>(got.size()) < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    got.push_back(msg.message);
    if (msg.message != WM_QUIT) DispatchMessageW(&msg);
  }
  return got;
}

TEST_F(Queue, PrioritiesPostedQuitInputPaintTimer) {
  HWND w = Top(10, 40, 100, 100);
  Pump();
  SetTimer(w, 7, 50, nullptr);
  // The timer is due after 50 ms, so it is ready before anything else here. The sources are set up
  // in roughly the reverse of their priority, so the expected order can't come from the order of
  // the calls.
  Host().Advance(60);
  InvalidateRect(w, nullptr, TRUE);
  Host().Tap(20, 50);
  PostQuitMessage(3);
  PostMessageW(w, WM_USER + 1, 0, 0);
  PostMessageW(w, WM_USER + 2, 0, 0);
  std::vector<UINT> expected = {WM_USER + 1,  WM_USER + 2, WM_QUIT, WM_LBUTTONDOWN,
                                WM_LBUTTONUP, WM_PAINT,    WM_TIMER};
  EXPECT_EQ(Drain(), expected);
}

TEST_F(Queue, QuitComesAfterEveryPostedMessage) {
  HWND w = Top(0, 30, 50, 50);
  Pump();
  PostQuitMessage(42);
  PostMessageW(w, WM_USER, 1, 0);
  // A message posted without a window goes to the thread. It still counts as posted and comes out
  // before the quit.
  PostMessageW(nullptr, WM_USER, 2, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_EQ(msg.hwnd, nullptr);
  // GetMessageW answers FALSE for WM_QUIT, which ends an ordinary loop, and wParam carries the
  // exit code.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(Queue, FiltersByWindowAndRange) {
  HWND a = Top(0, 30, 50, 50);
  HWND b = Top(60, 30, 50, 50);
  HWND bc = Child(b, 0, 0, 10, 10);
  Pump();
  PostMessageW(a, WM_USER + 1, 0, 0);
  PostMessageW(bc, WM_USER + 2, 0, 0);
  PostMessageW(b, WM_USER + 3, 0, 0);
  MSG msg;
  // The message for a is older but doesn't match the filter. Of the two that do match, the one for
  // the child bc was posted first.
  ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u);  // children of the filter window count
  // The range picks a message from behind the one for a, and PM_NOREMOVE leaves it queued. The
  // unfiltered call below therefore still finds the message for a first.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 3u);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
}

TEST_F(Queue, TimersRunOnTheVirtualClock) {
  HWND w = Top(0, 30, 50, 50);
  Pump();
  ASSERT_EQ(SetTimer(w, 101, 100, nullptr), 101u);
  std::vector<DWORD> ticks;
  MSG msg;
  for (int i = 0; i < 3; ++i) {
    // With nothing else pending, the wait moves the clock to the time the timer is due instead of
    // sleeping, so the ticks are exactly 100 apart.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    ASSERT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 101u);
    ticks.push_back(GetTickCount());
  }
  EXPECT_EQ(ticks, (std::vector<DWORD>{1100, 1200, 1300}));
  // A late loop gets one message, not the missed ones.
  Host().Advance(1000);
  int timers = 0;
  while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) ++timers;
  // Ten periods of 100 ms went by in that one advance, but a due timer gives a single message.
  EXPECT_EQ(timers, 1);
  EXPECT_TRUE(KillTimer(w, 101));
  // The timer is gone after the first call, so there is nothing left to kill.
  EXPECT_FALSE(KillTimer(w, 101));
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));  // nothing left: reported, not blocked
  EXPECT_EQ(Host().Deadlocks(), 1);
}

TEST_F(Queue, TimerProcedureAndThreadTimers) {
  // A timer procedure is a plain function pointer, so the lambda can't capture anything and needs
  // a static counter. It is reset on the next line because it keeps its value if the test runs
  // again in the same process.
  static int calls = 0;
  calls = 0;
  // Without a window the id passed in is not used; the returned one is the only way to kill the
  // timer later.
  UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
  ASSERT_NE(id, 0u);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  // Taking the message doesn't call the procedure, dispatching it does.
  DispatchMessageW(&msg);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(KillTimer(nullptr, id));
}

class WrapQueue : public WindowTest {
 protected:
  // Starts the clock 0x100 ms before the 32-bit counter wraps to 0.
  DWORD StartTick() override { return 0xFFFFFF00u; }
};

TEST_F(WrapQueue, TicksCompareBySignedDifferenceAcrossTheWrap) {
  HWND w = Top(0, 30, 50, 50);
  Pump();
  SetTimer(w, 1, 0x200, nullptr);  // due after the counter wraps to 0x100
  MSG msg;
  Host().Advance(0x100);  // now 0: an unsigned comparison would call it due
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // Due time is 0xFFFFFF00 + 0x200, which wraps to 0x100. Now minus due, read as signed, was
  // -0x200 at the start and -0x100 after the first advance, and is 0 here, so the timer fires.
  Host().Advance(0x100);
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(GetTickCount(), 0x100u);
}

TEST_F(Queue, IdleScriptRunsWhenNothingIsPending) {
  HWND w = Top(0, 30, 100, 100);
  Pump();
  std::vector<int> order;
  // Each step runs only once the messages of the one before are used up: the first brings WM_USER,
  // the second a down and an up, and the third ends the loop.
  Host().AddStep([&] {
    order.push_back(1);
    PostMessageW(w, WM_USER, 0, 0);
  });
  Host().AddStep([&] {
    order.push_back(2);
    Host().Tap(5, 40);
  });
  Host().AddStep([&] { PostQuitMessage(9); });
  std::vector<UINT> got;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    got.push_back(msg.message);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(msg.wParam, 9u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // A step was available at each idle wait, so none of them counts as a deadlock.
  EXPECT_EQ(Host().Deadlocks(), 0);
}

TEST_F(Queue, SwallowedPaintDoesNotSpinAndComesBack) {
  int paints = 0;
  HWND w = Top(0, 30, 50, 50);
  SetHandler(w, [&](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_PAINT) {
      ++paints;
      *handled = true;  // answered without BeginPaint: nothing validated
    }
    return 0;
  });
  InvalidateRect(w, nullptr, FALSE);
  // The step gives the idle wait something to do. The message it posts is what lets the unanswered
  // paint be offered once more.
  Host().AddStep([&] { PostMessageW(w, WM_USER, 0, 0); });
  MSG msg;
  int loops = 0;
  while (GetMessageW(&msg, nullptr, 0, 0) && ++loops < 100) DispatchMessageW(&msg);
  // One paint, the posted message, one more paint, then the wait ends.
  EXPECT_EQ(paints, 2);
  // WM_PAINT, WM_USER and WM_PAINT were dispatched; the fourth wait returned FALSE, so loops was
  // not raised again. The limit of 100 only stops the test if paints were repeated without end.
  EXPECT_EQ(loops, 3);
  EXPECT_EQ(Host().Deadlocks(), 1);
  // Validating ends it for good.
  ValidateRect(w, nullptr);
  // A posted message brought the paint back before; with the region validated it no longer does.
  PostMessageW(w, WM_USER, 0, 0);
  Pump();
  EXPECT_EQ(paints, 2);
}

TEST_F(Queue, PostedMessagesToADestroyedWindowAreDropped) {
  HWND w = Top(0, 30, 50, 50);
  HWND other = Top(60, 30, 50, 50);
  Pump();
  PostMessageW(w, WM_USER, 1, 0);
  PostMessageW(other, WM_USER, 2, 0);
  SetTimer(w, 5, 10, nullptr);
  Host().Tap(10, 40);
  // At this point a posted message, a timer and a tap are all waiting for w, and each of them has
  // to vanish with it.
  DestroyWindow(w);
  ClearLog();
  // The advance passes the 10 ms of the timer, so a timer that outlived its window would show up
  // in the log.
  Host().Advance(100);
  Pump();
  for (const Recorded& r : Log()) EXPECT_NE(r.hwnd, w) << MessageName(r.message);
  EXPECT_EQ(Count(other, WM_USER), 1);
  EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(SetTimer(w, 6, 10, nullptr), 0u);
}

TEST_F(Queue, HandlesAreNeverReused) {
  std::set<HWND> seen;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 50; ++i) {
      HWND w = Top(0, 30, 10, 10);
      HWND c = Child(w, 0, 0, 5, 5);
      ASSERT_TRUE(w && c);
      // insert reports false in second when the handle was seen before, so each handle must differ
      // from all earlier ones in both rounds.
      EXPECT_TRUE(seen.insert(w).second);
      EXPECT_TRUE(seen.insert(c).second);
      EXPECT_TRUE(DestroyWindow(w));
      EXPECT_FALSE(IsWindow(w));
      EXPECT_FALSE(IsWindow(c));  // children go with their parent
      EXPECT_FALSE(DestroyWindow(w));
    }
    // A restart of the layer does not start the count again.
    winhost::Stop();
    winhost::Start(&Host());
  }
  // A handle kept from before a restart must stay invalid and not come to mean some newer window.
  for (HWND h : seen) EXPECT_FALSE(IsWindow(h));
}

TEST_F(Queue, TranslateMessageMakesCharactersFromKeyDowns) {
  HWND w = Top(0, 30, 50, 50);
  Pump();
  SetFocus(w);
  ClearLog();
  Host().Key('A', u"a");
  Host().KeyDown(VK_SHIFT);
  Host().Key('B');  // derived: upper case with Shift
  Host().KeyUp(VK_SHIFT);
  Host().Key(VK_RETURN);
  std::vector<std::pair<UINT, WPARAM>> got;
  MSG msg;
  // TranslateMessage posts WM_CHAR, which this loop then takes as a message of its own right after
  // the key down. Shift gives no character, and key ups are left out of the list.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (msg.message == WM_CHAR || msg.message == WM_KEYDOWN)
      got.push_back({msg.message, msg.wParam});
  }
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'},          {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'B'},
      {WM_CHAR, 'B'},    {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'}};
  EXPECT_EQ(got, expected);
  // A key down dispatched without translation types nothing, and a second
  // translation of the same message adds nothing.
  Host().Key('C', u"c");
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_TRUE(TranslateMessage(&msg));
  EXPECT_FALSE(TranslateMessage(&msg));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_CHAR);
}

TEST_F(Queue, KeyStateFollowsTheKeysTakenFromTheQueue) {
  HWND w = Top(0, 30, 50, 50);
  Pump();
  SetFocus(w);
  Host().KeyDown(VK_CONTROL);
  // The mask drops the low bits, among them the toggle bit, which may remain set after the key is
  // up.
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0xFFF0, 0);  // not taken yet
  Pump();
  // The state changes when the key message is taken from the queue, so code handling a message
  // sees the keys as they were for that message.
  EXPECT_NE(GetKeyState(VK_CONTROL) & 0xFFF0, 0);
  EXPECT_GE(static_cast<std::uint16_t>(GetKeyState(VK_CONTROL)), 16);
  // The high bit marks a key that is down. It makes the signed 16-bit value negative and, read as
  // unsigned, large.
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  Host().KeyUp(VK_CONTROL);
  Pump();
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0xFFF0, 0);
  // Alt makes system keys.
  ClearLog();
  Host().KeyDown(VK_MENU);
  Host().Key('P');
  Host().KeyUp(VK_MENU);
  Pump();
  // The Alt key itself and P both arrive as system key downs, and neither comes as WM_KEYDOWN.
  EXPECT_EQ(Count(w, WM_SYSKEYDOWN), 2);
  EXPECT_EQ(Count(w, WM_KEYDOWN), 0);
}

TEST_F(Queue, CallsWhileStoppedAreRefusedOrRemembered) {
  winhost::Stop();
  // A static initialiser may set the wait cursor before anything runs.
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  EXPECT_EQ(CreateWindowExW(0, kPlainClass, u"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_FALSE(PostMessageW(nullptr, WM_USER, 0, 0));
  PostQuitMessage(0);
  MSG msg;
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr), 0u);
  EXPECT_EQ(SetFocus(nullptr), nullptr);
  EXPECT_EQ(GetDC(nullptr), nullptr);
  EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_OK), 0);
  // Unlike the refused calls around it, this one reports success while stopped, as does the work
  // area query below.
  EXPECT_TRUE(MessageBeep(0));
  keybd_event(VK_F24, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
  EXPECT_FALSE(InvalidateRect(nullptr, nullptr, TRUE));
  RECT wa;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0));
  GetTickCount();
  ASSERT_TRUE(winhost::Start(&Host()));
  // The wait cursor set while the layer was stopped was remembered and reaches the host on start.
  EXPECT_EQ(Host().CursorShape(), 32514);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(Host().CursorShape(), 32512);
}

TEST_F(Queue, MessageBoxesAnswerFromTheScriptAndAreLogged) {
  HWND w = Top(0, 30, 50, 50);
  Host().ScriptMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxW(w, u"Save?", u"Lumeno", MB_YESNO), IDNO);
  // The scripted answer was used up by the first box. Without one, the default button answers: OK
  // here, and the second button, Cancel, for the next box.
  EXPECT_EQ(MessageBoxW(nullptr, u"Gone", u"Oops", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"Retry", u"x", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
  ASSERT_EQ(Host().MessageBoxLog().size(), 3u);
  EXPECT_EQ(Host().MessageBoxLog()[0].owner, w);
  EXPECT_EQ(Host().MessageBoxLog()[0].text, u"Save?");
  EXPECT_EQ(Host().MessageBoxLog()[0].caption, u"Lumeno");
  EXPECT_EQ(Host().MessageBoxLog()[1].answer, IDOK);
}

TEST_F(Queue, BeepKeepAwakeAndSystemValues) {
  MessageBeep(0xFFFFFFFF);
  keybd_event(VK_F24, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
  // The beep type reaches the host unchanged, even with all bits set.
  EXPECT_EQ(Host().Beeps(), (std::vector<UINT>{0xFFFFFFFF}));
  // The silent key event is counted as a request to stay awake and puts no key message in the
  // queue.
  EXPECT_EQ(Host().KeepAwakeCount(), 1);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // silent: no key message
  RECT wa;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0));
  EXPECT_EQ(wa.top, 26);
  EXPECT_EQ(wa.bottom, 320);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  // The flag only marks the number as a colour index, so both forms must name the same colour.
  EXPECT_EQ(GetSysColor(SYS_COLOR_INDEX_FLAG | COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
}

}  // namespace
}  // namespace wintest
