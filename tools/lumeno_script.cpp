/*
 * Turns script text into commands, the commands into steps, and runs the steps from inside the
 * viewer's own message loop. Parse checks the words first, so Queue can convert arguments without
 * reporting errors; Queue then gives closures to a host, which runs them in order from Wait, or
 * from Poll when they are marked polled. One host moves its own clock forward, the other works
 * over the SDL window; in both, a pending hold_ keeps back the steps after it. The functions
 * ending in Line read the live widgets and return one line of text, which steps print and "until"
 * searches.
 */
#include "tools/lumeno_script.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "controls/edit.h"
#include "controls/indicator.h"
#include "controls/popup.h"
#include "controls/speed_button.h"
#include "controls/tab.h"
#include "pdf/security/pdf_security.h"
#include "platform/win_host.h"
#include "platform/win_path.h"
#include "platform/win_user.h"
#include "platform/system/clipboard_host.h"
#include "toolkit/application.h"
#include "toolkit/messages.h"
#include "viewer/bookmark_tree.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_app.h"
#include "viewer/lumeno_progress_indicator.h"
#include "viewer/lumeno_view.h"
#include "viewer/main_window.h"
#include "viewer/outline_tree.h"

namespace lumenoscript {

namespace {

// How often a hold on a condition looks at it.
constexpr DWORD kHoldSliceMs = 50;

// As the user reads it: a byte of a file name that is not UTF-8 shows as its
// Windows-1252 character.
std::string Utf8(const char16_t* text, std::size_t n) {
  return utf::DisplayUtf8(std::u16string_view(text, n));
}

std::string Utf8(const String& s) { return Utf8(s.Text(), static_cast<std::size_t>(s.CharCount())); }

std::u16string Utf16(const std::string& text) {
  std::u16string out;
  utf::Utf8ToUtf16(text, &out);
  return out;
}

// Line feeds shown as "\n", so that a box is one line of output.
std::string OneLine(const std::u16string& text) {
  // Going through the bytes is enough, since in UTF-8 the line feed value does not occur inside a
  // longer sequence.
  std::string out;
  for (char c : Utf8(text.c_str(), text.size())) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// Parse takes a negative code as an unknown key.
int KeyCode(const std::string& name) { return winhost::KeyByName(name); }

// Takes the four words in capitals or a plain decimal number; 6 and 7 are the Windows results for
// Yes and No. Anything else gives -1, which Parse refuses along with other negative numbers.
int AnswerCode(const std::string& word) {
  if (word == "OK") return IDOK;
  if (word == "CANCEL") return IDCANCEL;
  if (word == "YES") return 6;
  if (word == "NO") return 7;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  // The whole word must be used up, so "12x" gives -1. An empty word also leaves `end` on a
  // terminator, which is why it is tested separately.
  return *end == 0 && !word.empty() ? static_cast<int>(v) : -1;
}

// Digits after an optional minus: "-12" passes, while "-", "+5" and "1.5" do not. The size of the
// number is not looked at.
bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  std::size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Null while there is no application or no main window, so callers test the result before going on
// to the view.
LumenoWnd* MainFrame() {
  auto* app = static_cast<LumenoApp*>(GetApplication());
  return app != nullptr ? app->MainFrame() : nullptr;
}

std::string FieldText(GCEdit* field) { return field != nullptr ? Utf8(field->GetText()) : ""; }

// Hand-overs taken so far: opened, waiting to be, or announced by a message
// in the queue.
int HandOversTaken() {
  LumenoWnd* frame = MainFrame();
  int taken = 0;
  if (frame != nullptr)
    taken = frame->HandOversOpened() + static_cast<int>(frame->HandOversWaiting());
  MSG msg;
  // The queue is looked at only when the frame has counted nothing, and adds at most one.
  // PM_NOREMOVE leaves the message for the frame to handle.
  if (taken == 0 && PeekMessageW(&msg, nullptr, GM_HANDOVER, GM_HANDOVER, PM_NOREMOVE)) taken = 1;
  return taken;
}

// Answers other copies' requests until one more file was handed over than
// the peer steps before have counted (each counts one; one that came before
// the step counts too), the program is asked to close (a signal), or the
// time is up: "handover", "closing" or "none".
const char* WaitForHandOver(int ms) {
  // Kept across calls, so two peer steps need two hand-overs: after the first has returned
  // "handover" this is 1, and the next one waits for a total of 2.
  static int counted = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    MSG msg;
    // Tested before the close and the deadline, so a hand-over that came earlier is reported even
    // by a step of 0 ms.
    if (HandOversTaken() > counted) {
      ++counted;
      return "handover";
    }
    // The message stays in the queue; the viewer's loop still has to act on it.
    if (PeekMessageW(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) return "closing";
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "none";
    // Slices of at most 50 ms let the loop look again at the count and at a queued close before
    // the full time is up.
    winhost::WaitForPeerRequest(static_cast<int>(left.count() < 50 ? left.count() : 50));
  }
}

// Flushed line by line, so a program reading the output through a pipe sees a line when its step
// ran and not when a buffer fills.
void PrintLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void PrintBox(const winhost::MessageBoxRecord& box, int answer);

}  // namespace

// Stops at the first bad line and puts its number and text into `error`; `out` then holds the
// commands before it. Blank lines and lines starting with "#" are passed over but still counted.
bool Parse(const std::string& text, std::vector<Command>* out, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    // Scripts saved with CR LF line ends would otherwise carry the CR into the text of a "type" or
    // "until".
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::size_t start = raw.find_first_not_of(" \t");
    if (start == std::string::npos || raw[start] == '#') continue;
    Command c;
    c.line = number;
    std::istringstream words(raw.substr(start));
    words >> c.verb;
    // `rest` begins one character after the verb, so further blanks belong to the text: "type"
    // followed by two blanks and "hi" gives " hi". The words in `args` have lost that spacing,
    // hence the need for both.
    const std::size_t after = raw.find(c.verb, start) + c.verb.size();
    c.rest = after < raw.size() ? raw.substr(after + 1) : "";
    for (std::string w; words >> w;) c.args.push_back(w);
    auto fail = [&](const char* why) {
      *error = "line " + std::to_string(number) + ": " + why + ": " + raw;
      return false;
    };
    // Moves the words up by one, so the checks below see the inner command: "poll until 500 open"
    // becomes the verb "until" with the arguments "500" and "open". `rest` is left alone and still
    // starts with "until", so Queue searches it for the first argument instead of counting
    // characters.
    if (c.verb == "poll") {
      if (c.args.empty() || (c.args[0] != "state" && c.args[0] != "peer" && c.args[0] != "shot" &&
                             c.args[0] != "until" && c.args[0] != "wheel"))
        return fail("poll state|peer MS|shot FILE.png|until MS TEXT|wheel X Y NOTCHES");
      c.polled = true;
      c.verb = c.args[0];
      c.args.erase(c.args.begin());
    }
    // Counted after "poll" has given up its first argument, so both spellings pass the same tests.
    const std::size_t n = c.args.size();
    if (c.verb == "tap") {
      if (n != 2 || !IsNumber(c.args[0]) || !IsNumber(c.args[1])) return fail("tap X Y");
    } else if (c.verb == "drag") {
      if (n < 4 || n > 5) return fail("drag X0 Y0 X1 Y1 [STEPS]");
      for (const std::string& a : c.args)
        if (!IsNumber(a)) return fail("drag takes numbers");
    } else if (c.verb == "key") {
      if (n < 1 || KeyCode(c.args[0]) < 0) return fail("key KEY [TEXT]");
    } else if (c.verb == "keydown" || c.verb == "keyup" || c.verb == "ctrl") {
      if (n != 1 || KeyCode(c.args[0]) < 0) return fail("unknown key");
    } else if (c.verb == "type") {
      // Looks at `rest` and not at the arguments, so that typing blanks alone is possible.
      if (c.rest.empty()) return fail("type TEXT");
    } else if (c.verb == "wheel") {
      if (n != 3 || !IsNumber(c.args[0]) || !IsNumber(c.args[1]) || !IsNumber(c.args[2]))
        return fail("wheel X Y NOTCHES");
    } else if (c.verb == "until") {
      // A negative time is refused here because Queue casts it to an unsigned DWORD, where -1
      // would become a wait of many days.
      if (n < 2 || !IsNumber(c.args[0]) || std::atol(c.args[0].c_str()) < 0)
        return fail("until MS TEXT");
    } else if (c.verb == "wait" || c.verb == "peer") {
      if (n != 1 || !IsNumber(c.args[0]) || std::atol(c.args[0].c_str()) < 0)
        return fail("takes milliseconds");
    } else if (c.verb == "answer") {
      if (n != 1 || AnswerCode(c.args[0]) < 0) return fail("answer OK|CANCEL|YES|NO");
    } else if (c.verb == "shot") {
      if (n != 1) return fail("shot FILE.png");
    } else if (c.verb == "resize") {
      if (n != 2 || !IsNumber(c.args[0]) || !IsNumber(c.args[1])) return fail("resize W H");
    } else if (c.verb == "clipboard") {
      // "clipboard set" with nothing after it is accepted and puts an empty text on the clipboard.
      if (n != 0 && c.args[0] != "set") return fail("clipboard [set TEXT]");
    } else if (c.verb == "state" || c.verb == "view" || c.verb == "pane" || c.verb == "menus" ||
               c.verb == "quit" || c.verb == "close") {
      if (n != 0) return fail("takes nothing");
    } else {
      return fail("unknown command");
    }
    // Reached only when the checks for the verb have passed, which lets Queue index the arguments
    // directly.
    out->push_back(c);
  }
  return true;
}

namespace {
void PrintBox(const winhost::MessageBoxRecord& box, int answer) {
  PrintLine("box: " + OneLine(box.caption) + " | " + OneLine(box.text) + " -> " +
            std::to_string(answer));
}
}  // namespace

// A box that is to be shown has no answer yet; its line is printed from MessageBoxAnswered
// instead, so the box is not reported twice.
int SessionBackend::MessageBox(const winhost::MessageBoxRecord& request) {
  const int answer = HeadlessBackend::MessageBox(request);
  if (answer != winhost::kShowMessageBox) PrintBox(request, answer);
  return answer;
}

void SessionBackend::MessageBoxAnswered(const winhost::MessageBoxRecord& answered) {
  HeadlessBackend::MessageBoxAnswered(answered);
  PrintBox(answered, answered.answer);
}

// Answers true whatever the base class returns, so the viewer carries on as after a successful
// open, and the path appears in the output.
bool SessionBackend::ShellOpen(const winhost::ShellOpenRecord& record) {
  HeadlessBackend::ShellOpen(record);
  PrintLine("shell: " + record.path);
  return true;
}

// Tells whether the hold goes on, and ends it otherwise. The condition is tested before the clock,
// so one that comes true just at the deadline counts as met and no timeout is reported.
bool HoldState::StillHolding(DWORD now) {
  if (!active) return false;
  if (done && done()) {
    *this = HoldState{};
    return false;
  }
  // The signed difference survives the 32-bit clock wrapping round: with now at 0xFFFFFFF0 and the
  // end at 0x10 it is -32, so the hold goes on. This needs holds shorter than 2^31 ms.
  if (static_cast<std::int32_t>(now - until) < 0) return true;
  // Moved out first because the reset below would destroy it; it is called after the reset, so the
  // report runs with no hold active.
  std::function<void()> report = std::move(timedOut);
  *this = HoldState{};
  if (report) report();
  return false;
}

// Replaces a hold that is still pending. The end is counted on the host's own clock.
void SessionBackend::Hold(std::function<bool()> done, DWORD ms, std::function<void()> timedOut) {
  hold_ = HoldState{true, Now() + ms, std::move(done), std::move(timedOut)};
}

// Without a hold the base class decides what comes next. During one, nothing sleeps: the clock is
// set forward to the nearest moment of interest and the caller goes round again.
bool SessionBackend::Wait(bool hasTimer, DWORD nextTimerDue) {
  if (!hold_.StillHolding(Now())) return HeadlessBackend::Wait(hasTimer, nextTimerDue);
  DWORD to = hold_.until;
  // A hold without a condition has nothing to look at and may jump straight to its end. With one,
  // at time 1000 and an end at 1200, the next look is at 1050.
  if (hold_.done && static_cast<std::int32_t>(Now() + kHoldSliceMs - to) < 0) to = Now() + kHoldSliceMs;
  // A timer due at 1030 brings that step of the clock down to 1030, so it fires at its own time.
  // One already due is left out, as taking it would turn the clock back.
  if (hasTimer && static_cast<std::int32_t>(nextTimerDue - Now()) > 0 &&
      static_cast<std::int32_t>(nextTimerDue - to) < 0)
    to = nextTimerDue;
  SetNow(to);
  return true;
}

// The step stays in steps_ and the base class gets a closure holding its index. Both Wait and Poll
// can therefore reach it, and the `done` mark keeps the second one from running it again.
void SessionBackend::Add(std::function<void()> step, bool polled, bool alone,
                         std::function<bool()> ready) {
  const std::size_t index = steps_.size();
  steps_.push_back({std::move(step), polled, alone, std::move(ready), false});
  HeadlessBackend::AddStep([this, index] { RunStep(index); });
}

// The base class also calls this for steps that a poll has already dealt with; these return at
// once. next_ moves past the index in either case, so that Poll goes on with the step after it.
void SessionBackend::RunStep(std::size_t index) {
  Step& step = steps_[index];
  if (index >= next_) next_ = index + 1;
  if (step.done) return;
  // Marked and moved out before running, so code entered from within the step cannot start it a
  // second time.
  step.done = true;
  std::function<void()> run = std::move(step.run);
  // A step that peeks itself (peer) does not start the next one.
  running_ = true;
  run();
  running_ = false;
}

// Lets a script act while the program is busy and not waiting. An unpolled step at the front ends
// the row, since it is meant for Wait; with "poll state", "poll shot", "poll shot" queued, one
// poll does the first two and the next poll the last.
void SessionBackend::Poll() {
  // Polled steps in a row run at one poll: a render may poll only once. A
  // step that wants a poll of its own (a shot, an input) ends the row, so that shots in
  // a row picture the work as it goes on.
  while (!running_ && !hold_.active && next_ < steps_.size() && steps_[next_].polled &&
         !steps_[next_].done) {
    Step& step = steps_[next_];
    if (step.ready) {
      // A polled "until": passed once its text is there, else the row waits.
      if (!step.ready()) break;
      // Passed without running: the step itself would begin a hold, and its text is already there.
      step.done = true;
      ++next_;
      continue;
    }
    const bool alone = step.alone;
    RunStep(next_);
    if (alone) break;
  }
}

bool SessionBackend::Shot(const std::string& path) {
  winhost::PresentScreen();
  return SavePng(path);
}

// Sleeps in SDL instead of moving a clock. During a hold it waits until the nearest of the hold's
// end, the next look at the condition and the next timer; otherwise it runs the step at the front,
// polled or not.
bool SdlSession::Wait(bool hasTimer, DWORD nextTimerDue) {
  if (hold_.StillHolding(Now())) {
    // A condition is looked at again after a slice; input wakes the wait.
    DWORD due = hold_.until;
    if (hold_.done && static_cast<std::int32_t>(Now() + kHoldSliceMs - due) < 0)
      due = Now() + kHoldSliceMs;
    if (hasTimer && static_cast<std::int32_t>(nextTimerDue - due) < 0) due = nextTimerDue;
    return sdl_->Wait(true, due);
  }
  // With the script used up, the window waits as it does without one.
  if (steps_.empty()) return sdl_->Wait(hasTimer, nextTimerDue);
  // Taken off the queue before it runs, so that code waiting inside the step goes on with the
  // following step and not with this one again.
  std::function<void()> step = std::move(steps_.front().run);
  steps_.pop_front();
  running_ = true;
  step();
  running_ = false;
  // The input the step pushed reaches the layer now.
  sdl_->Poll();
  return true;
}

// Window input is fetched first, even when no step may run. Unlike the headless host this one
// deals with at most one step per poll.
void SdlSession::Poll() {
  sdl_->Poll();
  if (running_ || hold_.active || steps_.empty() || !steps_.front().polled) return;
  if (steps_.front().ready) {
    // Once its text is there a polled "until" is dropped without being run; the step after it gets
    // its turn at the next poll.
    if (steps_.front().ready()) steps_.pop_front();
    return;
  }
  std::function<void()> step = std::move(steps_.front().run);
  steps_.pop_front();
  running_ = true;
  step();
  running_ = false;
}

// A hold with neither condition nor report: real time passes, and the window keeps taking input
// and firing timers meanwhile.
void SdlSession::Advance(DWORD ms) { hold_ = HoldState{true, Now() + ms, nullptr, nullptr}; }

// The same hold as in the headless host, but the deadline is on the SDL host's clock, so a
// condition that stays false costs the full time.
void SdlSession::Hold(std::function<bool()> done, DWORD ms, std::function<void()> timedOut) {
  hold_ = HoldState{true, Now() + ms, std::move(done), std::move(timedOut)};
}

int SdlSession::MessageBox(const winhost::MessageBoxRecord& request) {
  // Scripted answers first; without one the box shows on the screen.
  if (answers_.empty()) return winhost::kShowMessageBox;
  // Answers are used up in the order in which the script gave them, one for a box.
  const int answer = answers_.front();
  answers_.pop_front();
  PrintBox(request, answer);
  return answer;
}

// Called for a box that was shown, with the answer it got there; the line looks the same as for a
// scripted answer.
void SdlSession::MessageBoxAnswered(const winhost::MessageBoxRecord& answered) {
  PrintBox(answered, answered.answer);
}

bool SdlSession::Shot(const std::string& path) { return winhost::SaveSdlScreen(*sdl_, path); }

// Also the text that "until" searches, so the names and the order of the fields are something
// scripts depend on. Before there is a view the line ends at "view=none".
std::string StateLine() {
  const std::u16string title = winhost::MainWindowTitle();
  std::string line = "state: title=\"" + Utf8(title.c_str(), title.size()) + "\"";
  LumenoWnd* frame = MainFrame();
  LumenoView* view = frame != nullptr ? frame->View() : nullptr;
  if (view == nullptr) return line + " view=none";
  line += " page=\"" + FieldText(view->PageField()) + "\"";
  line += " zoom=\"" + FieldText(view->ZoomField()) + "\"";
  DocumentController* c = view->Controller();
  line += " open=" + std::to_string(c != nullptr && c->IsOpen() != 0 ? 1 : 0);
  // The page numbers are left out when no document is open, so a script can wait for " current="
  // to see one open.
  if (c != nullptr && c->IsOpen() != 0)
    line += " current=" + std::to_string(c->CurrentPage()) + "/" + std::to_string(c->PageCount());
  line += " recent=\"";
  for (int i = 0; i < view->RecentCount(); ++i) {
    if (i > 0) line += "|";
    line += Utf8(*view->RecentAt(i));
  }
  line += "\" bookmarks=" + std::to_string(view->Bookmarks().Count());
  line += " handovers=" + std::to_string(frame->HandOversOpened());
  // The scroll position is the top left corner of the visible rectangle.
  Rect visible;
  view->GetVisibleRect(&visible);
  line += " scroll=" + std::to_string(visible.x) + "," + std::to_string(visible.y);
  return line;
}

namespace {

// A tree's visible rows joined by "|": "*" marks the selection, two blanks
// per level indent the label, and "@X,Y" is a screen point on the label.
// Outline labels hold PDFDocEncoding codes below 256, shown as characters.
std::string TreeRows(GCTreeView* tree, bool pdfDocCodes) {
  // A missing tree gives the empty string, so the caller needs no test of its own.
  std::string out;
  if (tree == nullptr) return out;
  const int h = tree->RowHeight();
  for (int row = 0; row < tree->RowCount(); ++row) {
    GTreeNode* node = tree->NodeAtRow(row);
    if (node == nullptr) break;
    // An element that is not text leaves the label empty, but its row is still listed, so the rows
    // keep their positions.
    auto* label = dynamic_cast<GTextElementBase*>(node->GetElement());
    std::u16string text;
    if (label != nullptr) {
      const String& codes = *label->GetText();
      for (int i = 0; i < codes.CharCount(); ++i)
        text += pdfDocCodes && codes[i] < 0x100 ? PdfDocDecodeByte(std::uint8_t(codes[i]))
                                                : codes[i];
    }
    // A point for a script to tap: four pixels past the indent and half way down the row. With a
    // row height of 20, an inset of 3 and no scrolling, row 2 at level 0 gives (24, 53), and at
    // level 1 the x is 44.
    Point at((node->Level() + 1) * h - tree->ScrollX() + 4,
             tree->Inset() + row * h - tree->ScrollY() + h / 2);
    tree->ClientToScreen(&at);
    if (!out.empty()) out += "|";
    if (node == tree->Selection()) out += "*";
    out += std::string(2 * std::size_t(node->Level()), ' ') + Utf8(text.c_str(), text.size()) +
           "@" + std::to_string(at.x) + "," + std::to_string(at.y);
  }
  return out;
}

}  // namespace

// Shows the side pane and both trees. The trees are listed even when the pane is hidden, so
// "shown" has to be read first before tapping one of their points.
std::string PaneLine() {
  LumenoWnd* frame = MainFrame();
  LumenoView* view = frame != nullptr ? frame->View() : nullptr;
  if (view == nullptr) return "pane: none";
  GCTab* tabs = view->SidePane();
  std::string line = "pane: shown=" + std::to_string(view->PaneVisible() ? 1 : 0);
  if (tabs != nullptr)
    line += " tab=" + std::to_string(tabs->Selected()) +
            " toc=" + std::to_string(tabs->IsTabVisible(0) != 0 ? 1 : 0);
  DocumentController* c = view->Controller();
  if (c != nullptr && c->IsOpen() != 0) {
    // The place a new bookmark would record.
    const Point centre = view->SeenCentrePercent();
    // Page, page count, zoom and centre in one field. The zoom is rounded to a whole percent by
    // adding a half and cutting off, so 0.666 shows as 67%.
    line += " at=" + std::to_string(c->CurrentPage()) + "/" +
            std::to_string(int(c->GetZoom() * 100.0 + 0.5)) + "%/" +
            std::to_string(centre.x) + "," + std::to_string(centre.y);
  }
  line += " changed=" + std::to_string(view->BookmarksChanged() ? 1 : 0);
  line += " outline=\"" + TreeRows(view->GetOutlineTree(), true) + "\"";
  // False, because bookmark labels are ordinary text and their characters below 256 need no
  // decoding.
  line += " bookmarks=\"" + TreeRows(view->GetBookmarkTree(), false) + "\"";
  return line;
}

// Shows what the page area, the toolbar and the focus look like now. "until" searches this line as
// well, so a script can wait for a dialog or for a progress value.
std::string ViewLine() {
  LumenoWnd* frame = MainFrame();
  LumenoView* view = frame != nullptr ? frame->View() : nullptr;
  if (view == nullptr) return "view: none";
  // The marked entries of a menu, joined by "|".
  auto marked = [](GPopup* menu) {
    // Also covers a menu that does not exist, whose list comes out empty.
    std::string out;
    for (int i = 0; menu != nullptr && i < menu->ItemCount(); ++i) {
      GMenuItemElement* item = menu->ItemAt(i);
      if (item == nullptr || !item->IsChecked()) continue;
      if (!out.empty()) out += "|";
      out += Utf8(item->GetCaption());
    }
    return out;
  };
  std::string line = "view: mode=" + std::to_string(view->MouseMode());
  line += " marks=\"" + marked(view->ZoomMenu()) + "\"";
  line += " tools=\"" + marked(view->ToolsMenu()) + "\"";
  const Rect& v = view->Visible();
  line += " visible=" + std::to_string(v.x) + "," + std::to_string(v.y) + "," +
          std::to_string(v.width) + "," + std::to_string(v.height);
  const Rect& content = view->Content();
  line += " content=" + std::to_string(content.width) + "x" + std::to_string(content.height);
  // Where the visible part of the page starts on the screen.
  Point at(view->PageRect().x, view->PageRect().y);
  view->ClientToScreen(&at);
  line += " at=" + std::to_string(at.x) + "," + std::to_string(at.y);
  // The page buttons that can be used: First, Previous, Next, Last.
  std::string nav;
  // The letters keep their places and a "-" stands for a button that is missing or off, so "--NL"
  // means that only Next and Last can be used.
  const char* letters = "FPNL";
  GCSpeedButton* buttons[] = {view->FirstButton(), view->PreviousButton(), view->NextButton(),
                              view->LastButton()};
  for (int i = 0; i < 4; ++i)
    nav += buttons[i] != nullptr && buttons[i]->IsInputEnabled() != 0 ? letters[i] : '-';
  line += " nav=" + nav;
  DocumentController* c = view->Controller();
  if (c != nullptr) {
    char zoom[40];
    // Seventeen significant digits give back the same double, so two zooms can be compared exactly
    // and not just as the percent that PaneLine shows.
    std::snprintf(zoom, sizeof zoom, "%.17g", c->GetZoom());
    line += " zoom=" + std::string(zoom);
    line += " highlights=" + std::to_string(c->HighlightCount());
    line += " selected=\"" + Utf8(c->SelectedText()) + "\"";
  }
  // The progress indicator's count while it shows one (a render, a print).
  LumenoProgressIndicator* indicator = view->ProgressIndicator();
  // The bar is fetched only from an existing indicator. Without one, or while it is hidden, the
  // field shows "-", which tells it from a count of 0.
  GCIndicator* bar = indicator != nullptr ? indicator->OuterBar() : nullptr;
  line += " progress=" + (indicator != nullptr && indicator->IsShown() != 0 && bar != nullptr
                              ? std::to_string(bar->GetValue())
                              : std::string("-"));
  // A modal dialog is the active window while it runs.
  std::string dialog;
  HWND active = GetActiveWindow();
  // The main frame itself does not count as a dialog, and without another active window the field
  // stays empty.
  if (active != nullptr && active != frame->Handle()) {
    char16_t caption[128] = {};
    const int n = GetWindowTextW(active, caption, 128);
    dialog = Utf8(caption, static_cast<std::size_t>(n > 0 ? n : 0));
  }
  line += " dialog=\"" + dialog + "\"";
  // The field with the focus: its text and its selection.
  HWND focus = GetFocus();
  char16_t className[64] = {};
  Dispatcher* dispatcher = GetDispatcher();
  // The class name is checked before the cast below, which would be wrong for a focused window of
  // another kind.
  if (focus != nullptr && dispatcher != nullptr && GetClassNameW(focus, className, 64) > 0 &&
      std::u16string(className) == u"_classGCEdit") {
    if (auto* field = static_cast<GCEdit*>(dispatcher->FindTarget(focus))) {
      line += " field=\"" + Utf8(field->GetText()) + "\"";
      if (field->HasSelection())
        line += " selection=" + std::to_string(std::min(field->SelectionAnchor(), field->SelectionEnd())) +
                "-" + std::to_string(std::max(field->SelectionAnchor(), field->SelectionEnd()));
    }
  }
  return line;
}

// Lists the six menus without opening them, so a script can check captions and states in one step.
std::string MenusLine() {
  LumenoWnd* frame = MainFrame();
  LumenoView* view = frame != nullptr ? frame->View() : nullptr;
  if (view == nullptr) return "menus: none";
  // A menu's entries joined by "|": a greyed one in brackets, a marked one
  // after "*".
  auto entries = [](GPopup* menu) {
    std::string out;
    for (int i = 0; menu != nullptr && i < menu->ItemCount(); ++i) {
      GMenuItemElement* item = menu->ItemAt(i);
      if (item == nullptr) continue;
      std::string entry = "-";
      if (!item->IsSeparator()) {
        // The mark goes on before the brackets, so a marked and greyed entry reads "(*Caption)". A
        // menu of Open, a separator and that entry gives "Open|-|(*Caption)".
        entry = (item->IsChecked() ? "*" : "") + Utf8(item->GetCaption());
        if (item->IsEnabled() == 0) entry = "(" + entry + ")";
      }
      out += (i != 0 ? "|" : "") + entry;
    }
    return out;
  };
  const struct {
    const char* name;
    GPopup* menu;
  } menus[] = {{"file", view->FileMenu()},       {"zoom", view->ZoomMenu()},
               {"tools", view->ToolsMenu()},     {"info", view->InfoMenu()},
               {"options", view->OptionsMenu()}, {"help", view->HelpMenu()}};
  std::string line = "menus:";
  for (const auto& m : menus) line += std::string(" ") + m.name + "=\"" + entries(m.menu) + "\"";
  // The toolbar's buttons that take input: File, Info, Options, Tools, Help,
  // Pane, Zoom.
  const struct {
    char letter;
    ViewControl control;
  } buttons[] = {{'F', ViewControl::kFileButton},  {'I', ViewControl::kInfoButton},
                 {'O', ViewControl::kOptionsButton}, {'T', ViewControl::kToolsButton},
                 {'H', ViewControl::kHelpButton},  {'P', ViewControl::kPaneButton},
                 {'Z', ViewControl::kZoomButton}};
  // Seven places in the order of the table, with "-" for a control that is missing or takes no
  // input.
  std::string on;
  for (const auto& b : buttons) {
    GWindow* control = view->ControlOf(b.control);
    on += control != nullptr && control->IsInputEnabled() != 0 ? b.letter : '-';
  }
  return line + " buttons=" + on;
}

// "none" means that there is no clipboard or that reading text from it failed; an empty text that
// was read shows as a pair of quotes.
std::string ClipboardLine() {
  platform_system::ClipboardHost* host = platform_system::GetClipboardHost();
  std::u16string text;
  if (host == nullptr || !host->GetText(&text)) return "clipboard: none";
  return "clipboard: \"" + Utf8(text.c_str(), text.size()) + "\"";
}

// Arguments are converted now and captured by value, so the steps do not depend on the command
// list later. They do keep a pointer to the host, which must outlive them.
void Queue(ScriptHost& scriptHost, const std::vector<Command>& commands) {
  ScriptHost* host = &scriptHost;
  for (const Command& c : commands) {
    const std::vector<std::string>& a = c.args;
    if (c.verb == "tap") {
      const int x = std::atoi(a[0].c_str()), y = std::atoi(a[1].c_str());
      host->AddStep([host, x, y] { host->Input().Tap(x, y); });
    } else if (c.verb == "drag") {
      const int x0 = std::atoi(a[0].c_str()), y0 = std::atoi(a[1].c_str());
      const int x1 = std::atoi(a[2].c_str()), y1 = std::atoi(a[3].c_str());
      // Eight moves unless the script says otherwise; 0 or a negative number is raised to one when
      // the step runs.
      const int steps = a.size() > 4 ? std::atoi(a[4].c_str()) : 8;
      host->AddStep([=] { host->Input().Drag(x0, y0, x1, y1, steps > 0 ? steps : 1); });
    } else if (c.verb == "key") {
      const int vk = KeyCode(a[0]);
      std::u16string text;
      // Cut from `rest`, one character past the key's name, so that blanks inside the text are
      // kept. The argument count proves that something follows the name.
      if (a.size() > 1) text = Utf16(c.rest.substr(c.rest.find(a[0]) + a[0].size() + 1));
      host->AddStep([=] { host->Input().Key(vk, text); });
    } else if (c.verb == "keydown") {
      const int vk = KeyCode(a[0]);
      host->AddStep([=] { host->Input().KeyDown(vk); });
    } else if (c.verb == "keyup") {
      const int vk = KeyCode(a[0]);
      host->AddStep([=] { host->Input().KeyUp(vk); });
    } else if (c.verb == "ctrl") {
      const int vk = KeyCode(a[0]);
      host->AddStep([=] { host->Input().Chord(VK_CONTROL, vk); });
    } else if (c.verb == "type") {
      const std::u16string text = Utf16(c.rest);
      host->AddStep([=] { host->Input().Type(text); });
    } else if (c.verb == "wheel") {
      const int x = std::atoi(a[0].c_str()), y = std::atoi(a[1].c_str());
      const int n = std::atoi(a[2].c_str());
      // One closure for both forms; the polled one is added as input, so that the wheel can turn
      // while the program is at work.
      auto step = [=] { host->Input().Wheel(x, y, n); };
      if (c.polled)
        host->AddPolledInput(step);
      else
        host->AddStep(step);
    } else if (c.verb == "wait") {
      // How the time passes is up to the host: the headless one jumps ahead, the SDL one really
      // waits.
      const DWORD ms = static_cast<DWORD>(std::atol(a[0].c_str()));
      host->AddStep([=] { host->Advance(ms); });
    } else if (c.verb == "until") {
      const DWORD ms = static_cast<DWORD>(std::atol(a[0].c_str()));
      std::string text = c.rest.substr(c.rest.find(a[0]) + a[0].size());
      // Blanks between the time and the text are dropped, while those inside or after the text
      // take part in the search. Parse has made sure that there is a word to find.
      text.erase(0, text.find_first_not_of(" \t"));
      // Both lines are built anew at each look. The line feed between them keeps a text from
      // matching across the end of one and the start of the other.
      auto holds = [text] {
        return (StateLine() + "\n" + ViewLine()).find(text) != std::string::npos;
      };
      auto step = [=] {
        // Running out of time prints a line and lets the script go on; it neither ends the run nor
        // changes the exit status here.
        host->Hold(holds, ms,
                   [=] { PrintLine("until: timed out after " + std::to_string(ms) + " ms: " + text); });
      };
      if (c.polled) {
        // At a poll it only lets the next steps go once the text is there;
        // reached where the program waits, it holds as "until" does.
        host->AddPolledStep(step, false, holds);
      } else {
        host->AddStep(step);
      }
    } else if (c.verb == "peer") {
      const int ms = std::atoi(a[0].c_str());
      // The step blocks until WaitForHandOver returns, and the running mark in the hosts keeps
      // polls inside it from starting another step.
      auto step = [=] { PrintLine(std::string("peer: ") + WaitForHandOver(ms)); };
      if (c.polled)
        host->AddPolledStep(step);
      else
        host->AddStep(step);
    } else if (c.verb == "answer") {
      // The SDL host looks for an answer at the moment a box opens, so this line belongs before
      // the step that opens the box.
      const int answer = AnswerCode(a[0]);
      host->AddStep([=] { host->Answer(answer); });
    } else if (c.verb == "shot") {
      const std::string file = a[0];
      // The polled form asks for a poll of its own, so shots in a row show different moments of a
      // render. A failed shot is reported and the script continues.
      auto step = [=] { PrintLine((host->Shot(file) ? "shot: " : "shot failed: ") + file); };
      if (c.polled)
        host->AddPolledStep(step, true);
      else
        host->AddStep(step);
    } else if (c.verb == "state") {
      // The polled form can report the state in the middle of work; it does not ask for a poll of
      // its own, so it may share one with its neighbours.
      if (c.polled)
        host->AddPolledStep([] { PrintLine(StateLine()); });
      else
        host->AddStep([] { PrintLine(StateLine()); });
    } else if (c.verb == "pane") {
      host->AddStep([] { PrintLine(PaneLine()); });
    } else if (c.verb == "view") {
      host->AddStep([] { PrintLine(ViewLine()); });
    } else if (c.verb == "menus") {
      host->AddStep([] { PrintLine(MenusLine()); });
    } else if (c.verb == "clipboard") {
      if (a.empty()) {
        host->AddStep([] { PrintLine(ClipboardLine()); });
      } else {
        // What another program put on the clipboard.
        const std::size_t at = c.rest.find("set");
        // Skips "set" and one separator, keeping further blanks as text. When the line ends right
        // after "set" the offset lies past the end, and the empty string is used instead.
        const std::u16string text = Utf16(at + 4 <= c.rest.size() ? c.rest.substr(at + 4) : "");
        host->AddStep([text] {
          if (platform_system::ClipboardHost* h = platform_system::GetClipboardHost())
            h->SetText(text);
        });
      }
    } else if (c.verb == "resize") {
      const int w = std::atoi(a[0].c_str()), h = std::atoi(a[1].c_str());
      // The position is read when the step runs, so the window keeps the place it has by then and
      // only its size changes.
      host->AddStep([=] {
        if (LumenoWnd* frame = MainFrame()) {
          Rect r;
          frame->GetBounds(&r);
          frame->Move(r.x, r.y, w, h);
        }
      });
    } else if (c.verb == "close") {
      // Polled, so it can strike in the middle of a render. It posts the quit message directly,
      // without sending WM_CLOSE to the frame first.
      host->AddPolledStep([] {
        // Said when it catches a render, which the quit then stops.
        LumenoWnd* frame = MainFrame();
        LumenoView* view = frame != nullptr ? frame->View() : nullptr;
        DocumentController* c = view != nullptr ? view->Controller() : nullptr;
        if (c != nullptr && c->IsRendering())
          PrintLine("close: busy rendering page " + std::to_string(c->CurrentPage()) + "/" +
                    std::to_string(c->PageCount()));
        PostQuitMessage(0);
      });
    } else if (c.verb == "quit") {
      // Posts WM_CLOSE to the main frame, so the window's own closing code gets its turn. Not
      // polled, so it waits until the program is waiting too; without a frame it does nothing.
      host->AddStep([] {
        if (LumenoWnd* frame = MainFrame()) PostMessageW(frame->Handle(), WM_CLOSE, 0, 0);
      });
    }
  }
  // The end of the script ends the program as closing the host window does:
  // a dialog still open ends with the loops.
  host->AddStep([] { PostQuitMessage(0); });
}

}  // namespace lumenoscript
