#include "tools/lumeno_script.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "controls/edit.h"
#include "platform/win_host.h"
#include "platform/win_path.h"
#include "platform/win_user.h"
#include "toolkit/application.h"
#include "toolkit/messages.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_app.h"
#include "viewer/lumeno_view.h"
#include "viewer/main_window.h"

namespace lumenoscript {

namespace {

std::string Utf8(const char16_t* text, std::size_t n) {
  std::string out;
  utf::Utf16ToUtf8(std::u16string_view(text, n), &out);
  return out;
}

std::string Utf8(const String& s) { return Utf8(s.Text(), static_cast<std::size_t>(s.CharCount())); }

std::u16string Utf16(const std::string& text) {
  std::u16string out;
  utf::Utf8ToUtf16(text, &out);
  return out;
}

// Line feeds shown as "\n", so that a box is one line of output.
std::string OneLine(const std::u16string& text) {
  std::string out;
  for (char c : Utf8(text.c_str(), text.size())) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// The virtual key of a name, letter, digit or code; -1 when unknown.
int KeyCode(const std::string& name) {
  static const std::map<std::string, int> kNames = {
      {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},
      {"TAB", VK_TAB},       {"BACK", VK_BACK},    {"SPACE", VK_SPACE},   {"UP", VK_UP},
      {"DOWN", VK_DOWN},     {"LEFT", VK_LEFT},    {"RIGHT", VK_RIGHT},   {"PRIOR", VK_PRIOR},
      {"NEXT", VK_NEXT},     {"HOME", VK_HOME},    {"END", VK_END},       {"DELETE", VK_DELETE},
      {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL}, {"SHIFT", VK_SHIFT}, {"MENU", VK_MENU},
      {"ALT", VK_MENU},      {"INSERT", VK_INSERT},
  };
  auto it = kNames.find(name);
  if (it != kNames.end()) return it->second;
  if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    const int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) return VK_F1 + n - 1;
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::toupper(static_cast<unsigned char>(name[0]));
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    char* end = nullptr;
    const long v = std::strtol(name.c_str() + 2, &end, 16);
    if (*end == 0 && v > 0 && v < 256) return static_cast<int>(v);
  }
  return -1;
}

// The key that types a character: its letter or digit key, else the key the
// platform passes text through.
int KeyForCharacter(char16_t c) {
  if (c < 128 && std::isalnum(static_cast<unsigned char>(c)))
    return std::toupper(static_cast<unsigned char>(c));
  if (c == u' ') return VK_SPACE;
  return 0xE5;
}

int AnswerCode(const std::string& word) {
  if (word == "OK") return IDOK;
  if (word == "CANCEL") return IDCANCEL;
  if (word == "YES") return 6;
  if (word == "NO") return 7;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  return *end == 0 && !word.empty() ? static_cast<int>(v) : -1;
}

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  std::size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

LumenoWnd* MainFrame() {
  auto* app = static_cast<LumenoApp*>(GetApplication());
  return app != nullptr ? app->MainFrame() : nullptr;
}

std::string FieldText(GCEdit* field) { return field != nullptr ? Utf8(field->GetText()) : ""; }

// Answers other copies' requests until one has handed a file over (its
// message waits in the queue) or the time is up.
bool WaitForHandOver(int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, GM_HANDOVER, GM_HANDOVER, PM_NOREMOVE)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    winhost::WaitForPeerRequest(static_cast<int>(left.count() < 50 ? left.count() : 50));
  }
}

void PrintLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

bool Parse(const std::string& text, std::vector<Command>* out, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::size_t start = raw.find_first_not_of(" \t");
    if (start == std::string::npos || raw[start] == '#') continue;
    Command c;
    c.line = number;
    std::istringstream words(raw.substr(start));
    words >> c.verb;
    const std::size_t after = raw.find(c.verb, start) + c.verb.size();
    c.rest = after < raw.size() ? raw.substr(after + 1) : "";
    for (std::string w; words >> w;) c.args.push_back(w);
    auto fail = [&](const char* why) {
      *error = "line " + std::to_string(number) + ": " + why + ": " + raw;
      return false;
    };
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
      if (c.rest.empty()) return fail("type TEXT");
    } else if (c.verb == "wait" || c.verb == "peer") {
      if (n != 1 || !IsNumber(c.args[0]) || std::atol(c.args[0].c_str()) < 0)
        return fail("takes milliseconds");
    } else if (c.verb == "answer") {
      if (n != 1 || AnswerCode(c.args[0]) < 0) return fail("answer OK|CANCEL|YES|NO");
    } else if (c.verb == "shot") {
      if (n != 1) return fail("shot FILE.png");
    } else if (c.verb == "resize") {
      if (n != 2 || !IsNumber(c.args[0]) || !IsNumber(c.args[1])) return fail("resize W H");
    } else if (c.verb == "state" || c.verb == "quit" || c.verb == "close") {
      if (n != 0) return fail("takes nothing");
    } else {
      return fail("unknown command");
    }
    out->push_back(c);
  }
  return true;
}

int SessionBackend::MessageBox(const winhost::MessageBoxRecord& request) {
  const int answer = HeadlessBackend::MessageBox(request);
  PrintLine("box: " + OneLine(request.caption) + " | " + OneLine(request.text) + " -> " +
            std::to_string(answer));
  return answer;
}

bool SessionBackend::ShellOpen(const winhost::ShellOpenRecord& record) {
  HeadlessBackend::ShellOpen(record);
  PrintLine("shell: " + record.path);
  return true;
}

void SessionBackend::Add(std::function<void()> step, bool polled) {
  const std::size_t index = steps_.size();
  steps_.push_back({std::move(step), polled, false});
  HeadlessBackend::AddStep([this, index] { RunStep(index); });
}

void SessionBackend::RunStep(std::size_t index) {
  Step& step = steps_[index];
  if (index >= next_) next_ = index + 1;
  if (step.done) return;
  step.done = true;
  std::function<void()> run = std::move(step.run);
  // A step that peeks itself (peer) does not start the next one.
  running_ = true;
  run();
  running_ = false;
}

void SessionBackend::Poll() {
  if (!running_ && next_ < steps_.size() && steps_[next_].polled && !steps_[next_].done)
    RunStep(next_);
}

bool SessionBackend::Shot(const std::string& path) {
  winhost::PresentScreen();
  return SavePng(path);
}

bool SdlSession::Wait(bool hasTimer, DWORD nextTimerDue) {
  if (waiting_) {
    if (static_cast<std::int32_t>(Now() - until_) < 0) {
      const bool timerFirst = hasTimer && static_cast<std::int32_t>(nextTimerDue - until_) < 0;
      return sdl_->Wait(true, timerFirst ? nextTimerDue : until_);
    }
    waiting_ = false;
  }
  if (steps_.empty()) return sdl_->Wait(hasTimer, nextTimerDue);
  std::function<void()> step = std::move(steps_.front().run);
  steps_.pop_front();
  running_ = true;
  step();
  running_ = false;
  // The input the step pushed reaches the layer now.
  sdl_->Poll();
  return true;
}

void SdlSession::Poll() {
  sdl_->Poll();
  if (running_ || waiting_ || steps_.empty() || !steps_.front().polled) return;
  std::function<void()> step = std::move(steps_.front().run);
  steps_.pop_front();
  running_ = true;
  step();
  running_ = false;
}

void SdlSession::Drag(int x0, int y0, int x1, int y1, int steps) {
  sdl_->PushMouse(0, x0, y0);
  for (int i = 1; i <= steps; ++i)
    sdl_->PushMouse(1, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  sdl_->PushMouse(2, x1, y1);
}

void SdlSession::Advance(DWORD ms) {
  waiting_ = true;
  until_ = Now() + ms;
}

int SdlSession::MessageBox(const winhost::MessageBoxRecord& request) {
  // Scripted answers first; without one the host asks the user.
  int answer = 0;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else {
    answer = sdl_->MessageBox(request);
  }
  PrintLine("box: " + OneLine(request.caption) + " | " + OneLine(request.text) + " -> " +
            std::to_string(answer));
  return answer;
}

bool SdlSession::Shot(const std::string& path) {
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  if (!sdl_->Screenshot(&pixels, &w, &h) || scale_ < 1) return false;
  // The host window shows every screen pixel as a block of scale x scale.
  const int sw = w / scale_, sh = h / scale_;
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(sw) * sh);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      screen[static_cast<std::size_t>(y) * sw + x] =
          pixels[static_cast<std::size_t>(y * scale_) * w + x * scale_];
  return winhost::WritePng(path, screen.data(), sw, sh, sw);
}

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
  if (c != nullptr && c->IsOpen() != 0)
    line += " current=" + std::to_string(c->CurrentPage()) + "/" + std::to_string(c->PageCount());
  line += " recent=\"";
  for (int i = 0; i < view->RecentCount(); ++i) {
    if (i > 0) line += "|";
    line += Utf8(*view->RecentAt(i));
  }
  line += "\" bookmarks=" + std::to_string(view->Bookmarks().Count());
  line += " handovers=" + std::to_string(frame->HandOversOpened());
  return line;
}

void Queue(ScriptHost& scriptHost, const std::vector<Command>& commands) {
  ScriptHost* host = &scriptHost;
  for (const Command& c : commands) {
    const std::vector<std::string>& a = c.args;
    if (c.verb == "tap") {
      const int x = std::atoi(a[0].c_str()), y = std::atoi(a[1].c_str());
      host->AddStep([host, x, y] { host->Tap(x, y); });
    } else if (c.verb == "drag") {
      const int x0 = std::atoi(a[0].c_str()), y0 = std::atoi(a[1].c_str());
      const int x1 = std::atoi(a[2].c_str()), y1 = std::atoi(a[3].c_str());
      const int steps = a.size() > 4 ? std::atoi(a[4].c_str()) : 8;
      host->AddStep([=] { host->Drag(x0, y0, x1, y1, steps > 0 ? steps : 1); });
    } else if (c.verb == "key") {
      const int vk = KeyCode(a[0]);
      std::u16string text;
      if (a.size() > 1) text = Utf16(c.rest.substr(c.rest.find(a[0]) + a[0].size() + 1));
      host->AddStep([=] { host->Key(vk, text); });
    } else if (c.verb == "keydown") {
      const int vk = KeyCode(a[0]);
      host->AddStep([=] { host->KeyDown(vk); });
    } else if (c.verb == "keyup") {
      const int vk = KeyCode(a[0]);
      host->AddStep([=] { host->KeyUp(vk); });
    } else if (c.verb == "ctrl") {
      const int vk = KeyCode(a[0]);
      host->AddStep([=] {
        host->KeyDown(VK_CONTROL);
        host->Key(vk, std::u16string());
        host->KeyUp(VK_CONTROL);
      });
    } else if (c.verb == "type") {
      const std::u16string text = Utf16(c.rest);
      host->AddStep([=] {
        for (char16_t ch : text) host->Key(KeyForCharacter(ch), std::u16string(1, ch));
      });
    } else if (c.verb == "wait") {
      const DWORD ms = static_cast<DWORD>(std::atol(a[0].c_str()));
      host->AddStep([=] { host->Advance(ms); });
    } else if (c.verb == "peer") {
      const int ms = std::atoi(a[0].c_str());
      host->AddStep([=] { PrintLine(std::string("peer: ") + (WaitForHandOver(ms) ? "handover" : "none")); });
    } else if (c.verb == "answer") {
      const int answer = AnswerCode(a[0]);
      host->AddStep([=] { host->Answer(answer); });
    } else if (c.verb == "shot") {
      const std::string file = a[0];
      host->AddStep([=] { PrintLine((host->Shot(file) ? "shot: " : "shot failed: ") + file); });
    } else if (c.verb == "state") {
      host->AddStep([] { PrintLine(StateLine()); });
    } else if (c.verb == "resize") {
      const int w = std::atoi(a[0].c_str()), h = std::atoi(a[1].c_str());
      host->AddStep([=] {
        if (LumenoWnd* frame = MainFrame()) {
          Rect r;
          frame->GetBounds(&r);
          frame->Move(r.x, r.y, w, h);
        }
      });
    } else if (c.verb == "close") {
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
