// The viewer's headless sessions: a script, one command per line, whose
// steps the headless back end runs one by one whenever the program waits
// for input. Every message box is printed with the answer it got, every
// document handed to the desktop's opener as "shell: PATH", and "state"
// prints what the viewer shows, so that a session can be checked from its
// output and its pictures.
//
//   tap X Y                 a stylus tap (screen coordinates)
//   drag X0 Y0 X1 Y1 [N]    a stylus drag in N moves (8)
//   key KEY [TEXT]          a key pressed and let go, typing TEXT
//   keydown KEY, keyup KEY  a key held down, let go
//   ctrl KEY                KEY with Ctrl held
//   type TEXT               every character as a key of its own
//   wait MS                 the clock moves on
//   answer OK|CANCEL|YES|NO the next message box's answer
//   shot FILE.png           the composed screen as a picture
//   state                   "state: title=... page=... zoom=... recent=..."
//   peer MS                 answers other copies for up to MS (real time),
//                           until one has handed a file over
//   resize W H              the main window's new size
//   quit                    closes the main window
//   close                   ends the program as closing the host window does;
//                           like a host's close it also arrives while the
//                           program is busy and only polls for input (a
//                           render pumping), and then prints "close: busy ..."
// KEY is a name (RETURN, ESCAPE, TAB, BACK, SPACE, UP, DOWN, LEFT, RIGHT,
// PRIOR, NEXT, HOME, END, DELETE, F1 to F12), a letter or digit, or a code
// as 0xNN. After the last step the program ends as when its host window is
// closed.
// Lines starting with '#' and empty lines are skipped.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_headless.h"
#include "platform/win_sdl.h"

namespace lumenoscript {

// One command as read.
struct Command {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
  std::string rest;  // everything after the verb, for texts
};

// Reads a script; false with a message naming the line on a wrong command.
bool Parse(const std::string& text, std::vector<Command>* out, std::string* error);

// What a session's steps act through: the headless back end, or SDL's own
// event queue and host window.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // Runs when the program next waits for input, after the steps before.
  virtual void AddStep(std::function<void()> step) = 0;
  // As AddStep, but once the steps before it have run it also runs when the
  // program only polls for input (PeekMessage, as long work does).
  virtual void AddPolledStep(std::function<void()> step) = 0;
  virtual void Tap(int x, int y) = 0;
  virtual void Drag(int x0, int y0, int x1, int y1, int steps) = 0;
  virtual void Key(int virtualKey, const std::u16string& text) = 0;
  virtual void KeyDown(int virtualKey) = 0;
  virtual void KeyUp(int virtualKey) = 0;
  // The clock moves on by ms before the next step.
  virtual void Advance(DWORD ms) = 0;
  virtual void Answer(int answer) = 0;
  // The composed screen at the virtual screen's size.
  virtual bool Shot(const std::string& path) = 0;
};

// The headless back end of a session: message boxes are printed to the
// standard output as they come.
class SessionBackend : public winhost::HeadlessBackend, public ScriptHost {
 public:
  int MessageBox(const winhost::MessageBoxRecord& request) override;
  // Printed as "shell: PATH"; nothing is opened.
  bool ShellOpen(const winhost::ShellOpenRecord& record) override;
  void Poll() override;
  void AddStep(std::function<void()> step) override { Add(std::move(step), false); }
  void AddPolledStep(std::function<void()> step) override { Add(std::move(step), true); }
  void Tap(int x, int y) override { HeadlessBackend::Tap(x, y); }
  void Drag(int x0, int y0, int x1, int y1, int steps) override {
    HeadlessBackend::Drag(x0, y0, x1, y1, steps);
  }
  void Key(int virtualKey, const std::u16string& text) override {
    HeadlessBackend::Key(virtualKey, text);
  }
  void KeyDown(int virtualKey) override { HeadlessBackend::KeyDown(virtualKey); }
  void KeyUp(int virtualKey) override { HeadlessBackend::KeyUp(virtualKey); }
  void Advance(DWORD ms) override { HeadlessBackend::Advance(ms); }
  void Answer(int answer) override { ScriptMessageBoxAnswer(answer); }
  bool Shot(const std::string& path) override;

 private:
  struct Step {
    std::function<void()> run;
    bool polled = false;
    bool done = false;
  };
  // Every step is queued with the back end as a stand-in that runs it here,
  // so that a polled step can run early and its stand-in then does nothing.
  void Add(std::function<void()> step, bool polled);
  void RunStep(std::size_t index);

  std::deque<Step> steps_;
  std::size_t next_ = 0;
  bool running_ = false;
};

// The SDL back end driven by a script: the steps run when the program waits,
// their input goes through SDL's event queue as the host's would, the clock
// is the real one, and shots read the host window back (scaled down to the
// virtual screen). Everything else is the SDL back end's.
class SdlSession : public winhost::Backend, public ScriptHost {
 public:
  SdlSession(winhost::SdlBackend* sdl, int scale) : sdl_(sdl), scale_(scale) {}

  DWORD Now() override { return sdl_->Now(); }
  bool Wait(bool hasTimer, DWORD nextTimerDue) override;
  void Poll() override;
  bool WantsFrames() const override { return sdl_->WantsFrames(); }
  void Present(const std::uint32_t* pixels, int width, int height, int stride) override {
    sdl_->Present(pixels, width, height, stride);
  }
  void SetCursorShape(int cursorId) override { sdl_->SetCursorShape(cursorId); }
  int MessageBox(const winhost::MessageBoxRecord& request) override;
  void Beep(UINT type) override { sdl_->Beep(type); }
  void KeepAwake() override { sdl_->KeepAwake(); }
  winhost::HostClipboard* Clipboard() override { return sdl_->Clipboard(); }
  void Notification(const winhost::NotificationRecord& record) override {
    sdl_->Notification(record);
  }
  void RaiseHostWindow() override { sdl_->RaiseHostWindow(); }
  void SetHostTitle(const std::u16string& title) override { sdl_->SetHostTitle(title); }

  void AddStep(std::function<void()> step) override { steps_.push_back({std::move(step), false}); }
  void AddPolledStep(std::function<void()> step) override {
    steps_.push_back({std::move(step), true});
  }
  void Tap(int x, int y) override { sdl_->PushTap(x, y); }
  void Drag(int x0, int y0, int x1, int y1, int steps) override;
  void Key(int virtualKey, const std::u16string& text) override { sdl_->PushKey(virtualKey, text); }
  void KeyDown(int virtualKey) override { sdl_->PushKeyDown(virtualKey); }
  void KeyUp(int virtualKey) override { sdl_->PushKeyUp(virtualKey); }
  void Advance(DWORD ms) override;
  void Answer(int answer) override { answers_.push_back(answer); }
  bool Shot(const std::string& path) override;

 private:
  winhost::SdlBackend* sdl_;
  int scale_;
  struct Step {
    std::function<void()> run;
    bool polled = false;
  };
  std::deque<Step> steps_;
  std::deque<int> answers_;
  bool waiting_ = false;
  bool running_ = false;
  DWORD until_ = 0;
};

// Queues the commands as steps of the host, then the closing step.
void Queue(ScriptHost& host, const std::vector<Command>& commands);

// The line "state" prints.
std::string StateLine();

}  // namespace lumenoscript
