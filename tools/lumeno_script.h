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
//   type TEXT               every character as a key of its own, each with
//                           the key that types it
//   wheel X Y N             the wheel turned N notches (negative: towards
//                           the user) over X Y
//   wait MS                 the clock moves on
//   until MS TEXT           the clock moves on until the "state" or the
//                           "view" line holds TEXT, at most MS; through SDL
//                           the clock is the real one and input from outside
//                           (the X server's) arrives meanwhile. Prints
//                           "until: timed out ..." when the time is up first
//   answer OK|CANCEL|YES|NO the next message box's answer
//   shot FILE.png           the composed screen as a picture
//   state                   "state: title=... page=... zoom=... recent=...
//                           scroll=X,Y" (X, Y: the page's scroll offsets)
//   view                    "view: mode=... marks=... tools=... visible=...
//                           content=... at=... nav=... zoom=... highlights=...
//                           selected=... progress=... dialog=...": the mouse
//                           mode, the
//                           Zoom and Tools menus' marked entries, the visible
//                           part of the page (scroll offsets and size), the
//                           page's size, where its visible part starts on the
//                           screen, the page buttons that can be used (FPNL),
//                           the zoom, the find or selection highlights, the
//                           text selected, the progress indicator's count
//                           ("-" while it is hidden), the caption of the active
//                           window when it is not the main one (a dialog), and
//                           the text of the field with the focus and its
//                           selection ("field=... selection=LO-HI")
//   menus                   "menus: file=... zoom=... tools=... info=...
//                           options=... help=... buttons=...": each menu's
//                           entries ("(Print)" greyed, "*100%" marked) and
//                           the toolbar's buttons that take input (FIOTHPZ)
//   clipboard [set TEXT]    prints the host clipboard's text ("clipboard:
//                           none" without text), or puts TEXT there as
//                           another program would
//   pane                    "pane: shown=... tab=... toc=... at=... changed=...
//                           outline=... bookmarks=...": the side pane shown,
//                           its selected tab, "TOC" visible, the page, zoom
//                           and the visible part's centre in percent of the
//                           page (as a new bookmark records them), the
//                           bookmarks changed, and each tree's visible rows
//                           ("*" selected, indented by level, "@X,Y" a screen
//                           point on the label)
//   peer MS                 answers other copies for up to MS (real time),
//                           until one more file was handed over than the
//                           peer steps before counted (each step counts
//                           one, also one that came before it), or a signal
//                           asks the program to close: "peer: handover",
//                           "peer: closing" or "peer: none"
//   resize W H              the main window's new size
//   quit                    closes the main window
//   poll state, poll peer MS, poll shot FILE.png, poll until MS TEXT, poll wheel X Y N
//                           as "state", "peer", "shot", "until" and "wheel", but
//                           they also run where the program only polls for input
//                           (inside long work: a render or a print job pumping),
//                           one after another; each shot and each wheel at a
//                           poll of its own (the steps after a wheel see what
//                           the program made of it), and a polled "until" lets
//                           the steps after it run only at a poll where the
//                           "state" or "view" line holds TEXT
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

#include <memory>

#include "platform/win_harness.h"
#include "platform/win_headless.h"
#include "platform/win_sdl.h"

namespace lumenoscript {

// One command as read.
struct Command {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
  std::string rest;  // everything after the verb, for texts
  bool polled = false;  // "poll": it also runs where the program only polls
};

// Reads a script; false with a message naming the line on a wrong command.
bool Parse(const std::string& text, std::vector<Command>* out, std::string* error);

// A step that keeps the next one back: until a time, or a condition.
struct HoldState {
  bool active = false;
  DWORD until = 0;
  std::function<bool()> done;  // null: only the time
  std::function<void()> timedOut;
  // Checks the condition and the time at `now`; true while it still holds
  // the next step back (a hold that ended is cleared).
  bool StillHolding(DWORD now);
};

// What a session's steps act through: the headless back end, or SDL's own
// event queue and host window.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // Runs when the program next waits for input, after the steps before.
  virtual void AddStep(std::function<void()> step) = 0;
  // As AddStep, but once the steps before it have run it also runs when the
  // program only polls for input (PeekMessage, as long work does); `alone`:
  // at a poll of its own, not with the polled steps after it; `ready`: at a
  // poll it is passed (without running) once ready answers true, and until
  // then the steps after it wait.
  virtual void AddPolledStep(std::function<void()> step, bool alone = false,
                             std::function<bool()> ready = nullptr) = 0;
  // A polled step that gives input: the polled steps after it wait for the
  // next poll, so that they see what the program made of that input.
  void AddPolledInput(std::function<void()> step) { AddPolledStep(std::move(step), true); }
  // Taps, keys and the wheel, as the host delivers them.
  virtual winhost::InputFeed& Input() = 0;
  // The clock moves on by ms before the next step.
  virtual void Advance(DWORD ms) = 0;
  // The clock moves on until `done` answers true, at most ms; then the next
  // step runs, after `timedOut` when the time was up first.
  virtual void Hold(std::function<bool()> done, DWORD ms, std::function<void()> timedOut) = 0;
  virtual void Answer(int answer) = 0;
  // The composed screen at the virtual screen's size.
  virtual bool Shot(const std::string& path) = 0;
};

// The headless back end of a session: message boxes show on the virtual
// screen, where the script answers them (taps, keys) unless an "answer" step
// came first; each is printed to the standard output once answered.
class SessionBackend : public winhost::HeadlessBackend, public ScriptHost {
 public:
  SessionBackend() : feed_(winhost::FeedFor(*this)) { SetMessageBoxesOnScreen(true); }
  int MessageBox(const winhost::MessageBoxRecord& request) override;
  void MessageBoxAnswered(const winhost::MessageBoxRecord& answered) override;
  // Printed as "shell: PATH"; nothing is opened.
  bool ShellOpen(const winhost::ShellOpenRecord& record) override;
  void Poll() override;
  void AddStep(std::function<void()> step) override { Add(std::move(step), false, false, nullptr); }
  void AddPolledStep(std::function<void()> step, bool alone = false,
                     std::function<bool()> ready = nullptr) override {
    Add(std::move(step), true, alone, std::move(ready));
  }
  winhost::InputFeed& Input() override { return *feed_; }
  void Advance(DWORD ms) override { HeadlessBackend::Advance(ms); }
  void Hold(std::function<bool()> done, DWORD ms, std::function<void()> timedOut) override;
  void Answer(int answer) override { ScriptMessageBoxAnswer(answer); }
  bool Shot(const std::string& path) override;
  // A hold moves the clock on in slices, so that timers run in between.
  bool Wait(bool hasTimer, DWORD nextTimerDue) override;

 private:
  struct Step {
    std::function<void()> run;
    bool polled = false;
    bool alone = false;
    std::function<bool()> ready;
    bool done = false;
  };
  // Every step is queued with the back end as a stand-in that runs it here,
  // so that a polled step can run early and its stand-in then does nothing.
  void Add(std::function<void()> step, bool polled, bool alone, std::function<bool()> ready);
  void RunStep(std::size_t index);

  std::unique_ptr<winhost::InputFeed> feed_;
  std::deque<Step> steps_;
  std::size_t next_ = 0;
  bool running_ = false;
  HoldState hold_;
};

// The SDL back end driven by a script: the steps run when the program waits,
// their input goes through SDL's event queue as the host's would, the clock
// is the real one, and shots read the host window back (scaled down to the
// virtual screen). Everything else is the SDL back end's.
class SdlSession : public winhost::Backend, public ScriptHost {
 public:
  explicit SdlSession(winhost::SdlBackend* sdl) : sdl_(sdl), feed_(winhost::FeedFor(*sdl)) {}

  DWORD Now() override { return sdl_->Now(); }
  bool Wait(bool hasTimer, DWORD nextTimerDue) override;
  void Poll() override;
  bool WantsFrames() const override { return sdl_->WantsFrames(); }
  void Present(const std::uint32_t* pixels, int width, int height, int stride) override {
    sdl_->Present(pixels, width, height, stride);
  }
  void SetCursorShape(int cursorId) override { sdl_->SetCursorShape(cursorId); }
  int MessageBox(const winhost::MessageBoxRecord& request) override;
  void MessageBoxAnswered(const winhost::MessageBoxRecord& answered) override;
  void Beep(UINT type) override { sdl_->Beep(type); }
  void KeepAwake() override { sdl_->KeepAwake(); }
  winhost::HostClipboard* Clipboard() override { return sdl_->Clipboard(); }
  void Notification(const winhost::NotificationRecord& record) override {
    sdl_->Notification(record);
  }
  void RaiseHostWindow() override { sdl_->RaiseHostWindow(); }
  void SetHostTitle(const std::u16string& title) override { sdl_->SetHostTitle(title); }

  void AddStep(std::function<void()> step) override { steps_.push_back({std::move(step), false}); }
  void AddPolledStep(std::function<void()> step, bool /*alone*/ = false,
                     std::function<bool()> ready = nullptr) override {
    // One polled step per poll here in any case.
    steps_.push_back({std::move(step), true, std::move(ready)});
  }
  winhost::InputFeed& Input() override { return *feed_; }
  void Advance(DWORD ms) override;
  void Hold(std::function<bool()> done, DWORD ms, std::function<void()> timedOut) override;
  void Answer(int answer) override { answers_.push_back(answer); }
  bool Shot(const std::string& path) override;

 private:
  winhost::SdlBackend* sdl_;
  std::unique_ptr<winhost::InputFeed> feed_;
  struct Step {
    std::function<void()> run;
    bool polled = false;
    std::function<bool()> ready;
  };
  std::deque<Step> steps_;
  std::deque<int> answers_;
  HoldState hold_;
  bool running_ = false;
};

// Queues the commands as steps of the host, then the closing step.
void Queue(ScriptHost& host, const std::vector<Command>& commands);

// The line "state" prints.
std::string StateLine();
// The lines "view" and "clipboard" print.
std::string ViewLine();
std::string ClipboardLine();
// The line "pane" prints.
std::string PaneLine();
// The line "menus" prints.
std::string MenusLine();

}  // namespace lumenoscript
