// Test harness of the window system: every test starts the layer afresh over
// a headless back end (screen, clock, queue, message-box script) and records
// the messages each window receives, sent or posted.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win_headless.h"
#include "platform/win_host.h"
#include "platform/win_user.h"

namespace wintest {

struct Recorded {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool posted;
};

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool* handled)>;

// Resets of stores kept outside the window system (registry file, clipboard);
// they run at the start of every test.
void AddResetHook(std::function<void()> hook);
void RunResetHooks();

// Window classes of the tests: "TestWnd" (no background), "TestDblWnd"
// (CS_DBLCLKS), "TestBgWnd" (COLOR_WINDOW background). Their procedure runs
// the window's handler, then DefWindowProcW when the handler did not handle.
const char16_t* const kPlainClass = u"TestWnd";
const char16_t* const kDoubleClass = u"TestDblWnd";
const char16_t* const kBackgroundClass = u"TestBgWnd";
void RegisterTestClasses();
void SetHandler(HWND hwnd, Handler handler);
// A handler set for the next window created (it sees its creation messages).
void SetNextHandler(Handler handler);
void ClearHandlers();

const char* MessageName(UINT message);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual winhost::ScreenConfig Config() { return winhost::ScreenConfig(); }
  virtual DWORD StartTick() { return 1000; }

  winhost::HeadlessBackend& Host() { return *host_; }

  HWND Top(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE,
           const char16_t* cls = kPlainClass, HWND owner = nullptr);
  HWND Child(HWND parent, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
             const char16_t* cls = kPlainClass);

  void ClearLog() { log_.clear(); }
  const std::vector<Recorded>& Log() const { return log_; }
  // "hwnd-name:MESSAGE" entries; `names` gives the windows their names and
  // only messages in `only` (empty: all) are kept.
  std::vector<std::string> Trace(const std::map<HWND, std::string>& names,
                                 const std::vector<UINT>& only = {}) const;
  int Count(HWND hwnd, UINT message) const;
  // Takes and dispatches every pending message (PeekMessageW); answers how many.
  int Pump(bool translate = true);

  std::vector<Recorded> log_;
  std::unique_ptr<winhost::HeadlessBackend> host_;
};

// A paint handler that fills the update area with one colour.
Handler FillOnPaint(COLORREF color, int* paints = nullptr);

}  // namespace wintest
