// What the viewer's renders do between their steps. The engine renders on the
// one thread that also runs the message loop, so a long page would leave the
// screen unpainted and a closed host window unanswered until it ends: the
// render's progress steps and its polls pump waiting messages (input is
// dropped, as while any long work runs) and a render ends early once the
// program has been told to quit, leaving the quit for the main loop.
#pragma once

#include <cstdint>

#include "content/page/progress.h"
#include "content/page/render_control.h"

class PumpingRenderControl : public RenderControl {
 public:
  // Polls pump at most this often (the first poll of a render always does).
  static constexpr std::uint32_t kPumpIntervalMs = 50;

  // Pumps (through the application's input-dropping pump when there is an
  // application) and asks the render to stop when WM_QUIT is waiting. The
  // quit stays queued.
  void Pump();
  void Poll() override;

  // The render was stopped because the program is quitting.
  bool QuitSeen() const { return quitSeen_; }

 private:
  bool pumped_ = false;
  std::uint32_t lastPump_ = 0;
  bool quitSeen_ = false;
};

// Hands the render's reports to another callback (none: only pumps), then
// pumps through the control after every step.
class PumpingProgress : public ProgressCallback {
 public:
  PumpingProgress(ProgressCallback* inner, PumpingRenderControl* control)
      : inner_(inner), control_(control) {}

  void Begin() override;
  void End() override;
  void Step(int percentage) override;

 private:
  ProgressCallback* inner_;
  PumpingRenderControl* control_;
};
