/*
 * Runs the window system without a display: queued steps stand in for user input, and a clock that
 * Wait moves stands in for real time. Each Wait runs one step or, with none left, jumps to the
 * next timer, so a run never sleeps. Input helpers pass straight to the Input calls, while the
 * pixel readers compose the screen afresh on each call.
 */
#include "platform/win_headless.h"

namespace winhost {

bool HeadlessBackend::Wait(bool hasTimer, DWORD nextTimerDue) {
  ++waits_;
  if (!steps_.empty()) {
    timerOnlyWaits_ = 0;
    // The step leaves the queue before it runs, so a step that itself waits gets the next one and
    // not itself.
    std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    step();
    return true;
  }
  if (hasTimer && ++timerOnlyWaits_ <= timerWaitLimit_) {
    // The signed difference survives tick wraparound: from 0xFFFFFFF0 to 0x10 it is +32, so the
    // clock still moves forward. A timer already due leaves it alone.
    if (static_cast<std::int32_t>(nextTimerDue - now_) > 0) now_ = nextTimerDue;
    return true;
  }
  timerOnlyWaits_ = 0;
  ++deadlocks_;
  return false;
}

void HeadlessBackend::Tap(int x, int y) {
  InputMouseDown(x, y);
  InputMouseUp(x, y);
}

void HeadlessBackend::Drag(int x0, int y0, int x1, int y1, int steps) {
  if (steps < 1) steps = 1;
  InputMouseDown(x0, y0);
  // Multiplying before dividing makes the last move land exactly on the end: 0 to 10 in 4 steps
  // gives 2, 5, 7, 10.
  for (int i = 1; i <= steps; ++i)
    InputMouseMove(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  InputMouseUp(x1, y1);
}

void HeadlessBackend::Key(int vk, const std::u16string& text) {
  InputKeyDown(vk, text);
  InputKeyUp(vk);
}

void HeadlessBackend::KeyDown(int vk, const std::u16string& text) { InputKeyDown(vk, text); }
void HeadlessBackend::KeyUp(int vk) { InputKeyUp(vk); }

int HeadlessBackend::MessageBox(const MessageBoxRecord& request) {
  MessageBoxRecord r = request;
  if (!answers_.empty()) {
    r.answer = answers_.front();
    answers_.pop_front();
  } else if (boxesOnScreen_) {
    return kShowMessageBox;
  } else {
    r.answer = DefaultMessageBoxAnswer(request.type);
  }
  log_.push_back(r);
  return r.answer;
}

std::vector<std::uint32_t> HeadlessBackend::Screen(int* width, int* height) const {
  int w = 0, h = 0;
  const std::uint32_t* px = ComposeScreen(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
  if (!px) return {};
  std::vector<std::uint32_t> out(px, px + static_cast<std::size_t>(w) * h);
  for (auto& p : out) p &= 0x00FFFFFF;
  return out;
}

std::uint32_t HeadlessBackend::PixelAt(int x, int y) const {
  int w = 0, h = 0;
  const std::uint32_t* px = ComposeScreen(&w, &h);
  // No pixel can equal this value, since real ones have their top byte cleared.
  if (!px || x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFF;
  return px[static_cast<std::size_t>(y) * w + x] & 0x00FFFFFF;
}

bool HeadlessBackend::SavePng(const std::string& path) const {
  int w = 0, h = 0;
  const std::uint32_t* px = ComposeScreen(&w, &h);
  return px && WritePng(path, px, w, h, w);
}

std::int64_t HeadlessBackend::UtcMilliseconds() {
  return utcBase_ + static_cast<std::int64_t>(static_cast<DWORD>(now_ - utcTick_));
}

void HeadlessBackend::SetUtcMilliseconds(std::int64_t utc) {
  utcBase_ = utc;
  utcTick_ = now_;
}

void HeadlessBackend::SetSystemTime(const SYSTEMTIME& utc) {
  std::int64_t ms = 0;
  if (SystemTimeToUtc(utc, &ms)) SetUtcMilliseconds(ms);
}

}  // namespace winhost
