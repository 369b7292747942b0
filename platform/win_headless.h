// The headless back end of the window system, for tests: a virtual clock,
// input injected through the same path as a device's, an idle script that
// GetMessageW runs when nothing is pending, scripted message-box answers
// with a log, and the composed screen readable as pixels or written as PNG.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_host.h"

namespace winhost {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(DWORD startTick = 0) : now_(startTick) {}

  DWORD Now() override { return now_; }
  void Advance(DWORD ms) { now_ += ms; }
  void SetNow(DWORD tick) { now_ = tick; }

  // When nothing is pending: the next script step runs; with no step left the
  // clock jumps to the next timer; with no timer either the wait is reported
  // as a deadlock (GetMessageW then answers WM_QUIT). A periodic timer alone
  // would keep a finished program waiting for ever, so after TimerWaitLimit()
  // such clock jumps in a row (no script step between them) the wait is
  // reported as a deadlock too.
  bool Wait(bool hasTimer, DWORD nextTimerDue) override;
  static constexpr int kDefaultTimerWaitLimit = 1000;
  void SetTimerWaitLimit(int limit) { timerWaitLimit_ = limit; }
  int TimerWaitLimit() const { return timerWaitLimit_; }
  void AddStep(std::function<void()> step) { steps_.push_back(std::move(step)); }
  std::size_t PendingSteps() const { return steps_.size(); }
  int Deadlocks() const { return deadlocks_; }
  int Waits() const { return waits_; }

  // Input in screen coordinates, through the layer's raw input queue. A tap
  // is down and up at one point; a drag moves in `steps` even steps.
  void Tap(int x, int y);
  void Drag(int x0, int y0, int x1, int y1, int steps);
  // A key down (with the text it types; empty: derived) and its key up.
  void Key(int virtualKey, const std::u16string& text = std::u16string());
  void KeyDown(int virtualKey, const std::u16string& text = std::u16string());
  void KeyUp(int virtualKey);
  // The wheel turned by `notches` (positive away from the user) over (x, y).
  void Wheel(int x, int y, int notches) { InputWheel(x, y, notches); }

  // Message boxes take the scripted answers in order, then their default
  // button; every box is logged. With boxes on the screen a box without a
  // scripted answer is shown on the virtual screen instead and waits for
  // input (taps, keys) like any window; it is logged once answered.
  int MessageBox(const MessageBoxRecord& request) override;
  void MessageBoxAnswered(const MessageBoxRecord& answered) override { log_.push_back(answered); }
  void SetMessageBoxesOnScreen(bool on) { boxesOnScreen_ = on; }
  bool MessageBoxesOnScreen() const { return boxesOnScreen_; }
  void ScriptMessageBoxAnswer(int answer) { answers_.push_back(answer); }
  const std::vector<MessageBoxRecord>& MessageBoxLog() const { return log_; }

  void Beep(UINT type) override { beeps_.push_back(type); }
  const std::vector<UINT>& Beeps() const { return beeps_; }
  void KeepAwake() override { ++keepAwake_; }
  int KeepAwakeCount() const { return keepAwake_; }
  // Sleep moves the virtual clock on at once; every call is logged and
  // handed to the observer (tests look at the program's state there).
  void Sleep(DWORD ms) override {
    sleeps_.push_back(ms);
    now_ += ms;
    if (sleepObserver_) sleepObserver_(ms);
  }
  const std::vector<DWORD>& Sleeps() const { return sleeps_; }
  void SetSleepObserver(std::function<void(DWORD)> observer) { sleepObserver_ = std::move(observer); }
  void SetCursorShape(int cursorId) override { cursorId_ = cursorId; }
  int CursorShape() const { return cursorId_; }

  HostClipboard* Clipboard() override { return &clipboard_; }

  // The virtual UTC clock: it runs with the virtual tick clock from the time
  // last set (2024-01-01 00:00:00 UTC at the start).
  std::int64_t UtcMilliseconds() override;
  void SetUtcMilliseconds(std::int64_t utc);
  void SetSystemTime(const SYSTEMTIME& utc);
  // Every call of the user notification functions, in order.
  void Notification(const NotificationRecord& record) override { notifications_.push_back(record); }
  const std::vector<NotificationRecord>& Notifications() const { return notifications_; }
  // How often another copy asked to be raised; the host title last set.
  void RaiseHostWindow() override { ++raises_; }
  int Raises() const { return raises_; }
  void SetHostTitle(const std::u16string& title) override { title_ = title; }
  const std::u16string& HostTitle() const { return title_; }

  // Documents are not opened: every call is kept, and answers true.
  bool ShellOpen(const ShellOpenRecord& record) override {
    shellOpens_.push_back(record);
    return true;
  }
  const std::vector<ShellOpenRecord>& ShellOpens() const { return shellOpens_; }

  // The composed screen, 0x00RRGGBB, top row first.
  std::vector<std::uint32_t> Screen(int* width, int* height) const;
  std::uint32_t PixelAt(int x, int y) const;
  bool SavePng(const std::string& path) const;

 private:
  class MemoryClipboard : public HostClipboard {
   public:
    bool SetText(const std::u16string& text) override {
      text_ = text;
      has_ = true;
      return true;
    }
    bool GetText(std::u16string* text) override {
      if (has_ && text) *text = text_;
      return has_;
    }

   private:
    std::u16string text_;
    bool has_ = false;
  };

  DWORD now_;
  std::deque<std::function<void()>> steps_;
  int deadlocks_ = 0;
  int waits_ = 0;
  int timerWaitLimit_ = kDefaultTimerWaitLimit;
  int timerOnlyWaits_ = 0;
  std::deque<int> answers_;
  bool boxesOnScreen_ = false;
  std::vector<MessageBoxRecord> log_;
  std::vector<UINT> beeps_;
  int keepAwake_ = 0;
  std::vector<DWORD> sleeps_;
  std::function<void(DWORD)> sleepObserver_;
  int cursorId_ = 0;
  MemoryClipboard clipboard_;
  std::int64_t utcBase_ = kDefaultUtc;
  DWORD utcTick_ = now_;
  std::vector<NotificationRecord> notifications_;
  std::vector<ShellOpenRecord> shellOpens_;
  int raises_ = 0;
  std::u16string title_;

  static constexpr std::int64_t kDefaultUtc = 1704067200000;  // 2024-01-01T00:00:00Z
};

}  // namespace winhost
