/*
 * Keeps the message loop served while a page renders: each progress step pumps messages at once,
 * polls do so only when the interval has passed, and the first waiting quit found becomes a single
 * stop request.
 */
#include "viewer/pumping_render_control.h"

#include "platform/win_user.h"
#include "toolkit/application.h"

namespace {

// A WM_QUIT is waiting (posted or by PostQuitMessage); it is left queued.
bool QuitWaiting() {
  MSG msg;
  return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0 && msg.message == WM_QUIT;
}

}  // namespace

void PumpingRenderControl::Pump() {
  pumped_ = true;
  lastPump_ = tick_clock::Now();
  if (GApplication* app = GetApplication()) app->PumpMessages();
  if (!quitSeen_ && QuitWaiting()) {
    quitSeen_ = true;
    RequestStop();
  }
}

void PumpingRenderControl::Poll() {
  // lastPump_ starts at 0, so without pumped_ a first poll at tick 30 would count as too early (30
  // - 0 < 50) and be skipped.
  if (pumped_ && tick_clock::Now() - lastPump_ < kPumpIntervalMs) return;
  Pump();
}

void PumpingProgress::Begin() {
  if (inner_ != nullptr) inner_->Begin();
}

void PumpingProgress::End() {
  if (inner_ != nullptr) inner_->End();
}

void PumpingProgress::Step(int percentage) {
  if (inner_ != nullptr) inner_->Step(percentage);
  if (control_ != nullptr) control_->Pump();
}
