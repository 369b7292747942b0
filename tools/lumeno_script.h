// The viewer's headless sessions: a script, one command per line, whose
// steps the headless back end runs one by one whenever the program waits
// for input. Every message box is printed with the answer it got, and
// "state" prints what the viewer shows, so that a session can be checked
// from its output and its pictures.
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
//   peer MS                 waits up to MS for another copy's request
//   resize W H              the main window's new size
//   quit                    closes the main window
// KEY is a name (RETURN, ESCAPE, TAB, BACK, SPACE, UP, DOWN, LEFT, RIGHT,
// PRIOR, NEXT, HOME, END, DELETE, F1 to F12), a letter or digit, or a code
// as 0xNN. After the last step the program ends as when its host window is
// closed.
// Lines starting with '#' and empty lines are skipped.
#pragma once

#include <string>
#include <vector>

#include "platform/win_headless.h"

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

// The headless back end of a session: message boxes are printed to the
// standard output as they come.
class SessionBackend : public winhost::HeadlessBackend {
 public:
  int MessageBox(const winhost::MessageBoxRecord& request) override;
};

// Queues the commands as steps of the back end, then the closing step.
void Queue(SessionBackend& backend, const std::vector<Command>& commands);

// The line "state" prints.
std::string StateLine();

}  // namespace lumenoscript
