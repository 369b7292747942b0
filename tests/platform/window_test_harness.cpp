/*
 * Runs the window layer over a headless back end, one test at a time, and lets a test script how
 * its windows answer messages. The three test classes share one window procedure, which looks up a
 * handler by window and falls back to DefWindowProcW. An observer fills the log that Trace and
 * Count read. Handlers, hooks and the registration flag are process-wide, so SetUp and TearDown
 * both clear the handlers. A test creates windows, then calls Pump so that posted messages and
 * painting take place.
 */
#include "tests/platform/window_test_harness.h"

#include "platform/system/clipboard_host.h"
#include "platform/system/system_state.h"
#include "tests/support/test_support.h"

namespace wintest {

namespace {

// Built on first use, so a hook can be added even while static objects of other files are still
// being initialised.
std::vector<std::function<void()>>& Hooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

std::map<HWND, Handler>& Handlers() {
  static std::map<HWND, Handler> handlers;
  return handlers;
}

Handler& NextHandler() {
  static Handler next;
  return next;
}

LRESULT CALLBACK_TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& hs = Handlers();
  // The waiting handler is claimed by the first window to reach WM_NCCREATE and then emptied, so a
  // second window does not get it too.
  if (message == WM_NCCREATE && NextHandler()) {
    hs[hwnd] = NextHandler();
    NextHandler() = nullptr;
  }
  auto it = hs.find(hwnd);
  if (it != hs.end()) {
    // Works on a copy: a handler may replace or clear its own entry while it runs, which would
    // destroy the function being executed and invalidate the iterator.
    Handler h = it->second;
    bool handled = false;
    LRESULT r = h(hwnd, message, wParam, lParam, &handled);
    // The result counts only if the handler set the flag; otherwise it is dropped and the default
    // procedure answers.
    if (handled) return r;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void AddResetHook(std::function<void()> hook) { Hooks().push_back(std::move(hook)); }

void RunResetHooks() {
  for (auto& h : Hooks()) h();
}

void RegisterTestClasses() {
  // SetUp calls this for every test, but the classes are registered once per process.
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = CALLBACK_TestProc;
  wc.lpszClassName = kPlainClass;
  RegisterClassW(&wc);
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = kDoubleClass;
  RegisterClassW(&wc);
  // The same structure is reused, so the double-click style must be taken out before the third
  // class.
  wc.style = 0;
  // A system colour is given as its index plus one, since a null brush means no background.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = kBackgroundClass;
  RegisterClassW(&wc);
}

void SetHandler(HWND hwnd, Handler handler) { Handlers()[hwnd] = std::move(handler); }
void SetNextHandler(Handler handler) { NextHandler() = std::move(handler); }
// Also drops a waiting handler that no window claimed, which would otherwise attach itself to a
// window of the next test.
void ClearHandlers() {
  Handlers().clear();
  NextHandler() = nullptr;
}

const char* MessageName(UINT m) {
  switch (m) {
    case WM_CREATE:
      return "WM_CREATE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_MOVE:
      return "WM_MOVE";
    case WM_SIZE:
      return "WM_SIZE";
    case WM_ACTIVATE:
      return "WM_ACTIVATE";
    case WM_SETFOCUS:
      return "WM_SETFOCUS";
    case WM_KILLFOCUS:
      return "WM_KILLFOCUS";
    case WM_ENABLE:
      return "WM_ENABLE";
    case WM_SETTEXT:
      return "WM_SETTEXT";
    case WM_GETTEXT:
      return "WM_GETTEXT";
    case WM_PAINT:
      return "WM_PAINT";
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_ERASEBKGND:
      return "WM_ERASEBKGND";
    case WM_SHOWWINDOW:
      return "WM_SHOWWINDOW";
    case WM_WINDOWPOSCHANGING:
      return "WM_WINDOWPOSCHANGING";
    case WM_WINDOWPOSCHANGED:
      return "WM_WINDOWPOSCHANGED";
    case WM_NCCREATE:
      return "WM_NCCREATE";
    case WM_NCDESTROY:
      return "WM_NCDESTROY";
    case WM_NCACTIVATE:
      return "WM_NCACTIVATE";
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    case WM_KEYUP:
      return "WM_KEYUP";
    case WM_CHAR:
      return "WM_CHAR";
    case WM_SYSKEYDOWN:
      return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
      return "WM_SYSKEYUP";
    case WM_SYSCHAR:
      return "WM_SYSCHAR";
    case WM_COMMAND:
      return "WM_COMMAND";
    case WM_SYSCOMMAND:
      return "WM_SYSCOMMAND";
    case WM_TIMER:
      return "WM_TIMER";
    case WM_MOUSEMOVE:
      return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
      return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
      return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
      return "WM_LBUTTONDBLCLK";
    case WM_PARENTNOTIFY:
      return "WM_PARENTNOTIFY";
    case WM_CAPTURECHANGED:
      return "WM_CAPTURECHANGED";
    case WM_QUIT:
      return "WM_QUIT";
    default:
      // The number is left out, so different private messages look alike in a trace.
      return m >= WM_USER ? "WM_USER+" : "WM_?";
  }
}

void WindowTest::SetUp() {
  // The back end must exist first, because Start gets only a raw pointer to it.
  host_ = std::make_unique<winhost::HeadlessBackend>(StartTick());
  ASSERT_TRUE(winhost::Start(host_.get(), Config()));
  RegisterTestClasses();
  ClearHandlers();
  winhost::SetMessageObserver([this](HWND h, UINT m, WPARAM w, LPARAM l, bool posted) {
    log_.push_back(Recorded{h, m, w, l, posted});
  });
  // A folder per test, so that test processes running side by side never
  // share a registry file.
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string scratch = "window_harness";
  if (info != nullptr)
    scratch += std::string("/") + info->test_suite_name() + "." + info->name();
  platform_test::ResetSystemState(testsupport::ScratchDir(scratch).c_str());
  platform_system::SetClipboardHost(host_->Clipboard());
  // Hooks run last, when the layer is started and the system state and clipboard are set up.
  RunResetHooks();
}

void WindowTest::TearDown() {
  // The layer stops before the back end it was started with is destroyed.
  winhost::Stop();
  ClearHandlers();
  host_.reset();
}

HWND WindowTest::Top(int x, int y, int w, int h, DWORD style, const char16_t* cls, HWND owner) {
  return CreateWindowExW(0, cls, u"top", style, x, y, w, h, owner, nullptr, nullptr, nullptr);
}

HWND WindowTest::Child(HWND parent, int x, int y, int w, int h, DWORD style, const char16_t* cls) {
  return CreateWindowExW(0, cls, u"child", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
}

std::vector<std::string> WindowTest::Trace(const std::map<HWND, std::string>& names,
                                           const std::vector<UINT>& only) const {
  std::vector<std::string> out;
  for (const Recorded& r : log_) {
    if (!only.empty() && std::find(only.begin(), only.end(), r.message) == only.end()) continue;
    auto it = names.find(r.hwnd);
    // A window missing from the map shows as "?", for example "?:WM_SIZE".
    std::string name = it == names.end() ? "?" : it->second;
    out.push_back(name + ":" + MessageName(r.message));
  }
  return out;
}

int WindowTest::Count(HWND hwnd, UINT message) const {
  int n = 0;
  for (const Recorded& r : log_)
    if (r.hwnd == hwnd && r.message == message) ++n;
  return n;
}

int WindowTest::Pump(bool translate) {
  int n = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Posts the quit again so that a later loop still sees it; it is not counted.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (translate) TranslateMessage(&msg);
    DispatchMessageW(&msg);
    // Ends the loop when messages never run out, as with a window that leaves its update area
    // invalid and so keeps getting WM_PAINT.
    if (++n > 10000) break;
  }
  return n;
}

Handler FillOnPaint(COLORREF color, int* paints) {
  return [color, paints](HWND hwnd, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m != WM_PAINT) return 0;
    *handled = true;
    // The counter belongs to the caller and must outlive the handler.
    if (paints) ++*paints;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH b = CreateSolidBrush(color);
    // Fills only the update area, so after a scroll just the uncovered band takes a new colour.
    FillRect(dc, &ps.rcPaint, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  };
}

}  // namespace wintest
