// An X server (Xvfb) started for one test and stopped when the test ends,
// for tests that show a program's window through SDL and take a screenshot.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace testsupport {

class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& screen = "640x800x24") {
    namespace fs = std::filesystem;
    if (!HaveProgram("Xvfb")) return;
    // The server picks a free display number itself and writes it to the
    // descriptor: a number chosen here by looking for its lock could be
    // taken by another test's server meanwhile, and both tests would then
    // talk to that one.
    static int started = 0;
    const std::string told = ScratchDir("xvfb-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(++started)) +
                             "/display";
    server_ = std::make_unique<BackgroundCommand>("exec Xvfb -displayfd 3 -screen 0 " + screen +
                                                  " -nolisten tcp 3>" + ShellQuote(told) +
                                                  " >/dev/null 2>&1");
    if (server_->Pid() <= 0) {
      server_.reset();
      return;
    }
    // It writes the number once it takes connections.
    for (int i = 0; i < 400 && !server_->Ended(); ++i) {
      std::string text;
      if (ReadFileBytes(told, &text) && !text.empty() && text.back() == '\n') {
        const int n = std::atoi(text.c_str());
        if (n >= 0 && fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) display_ = n;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (display_ < 0) server_.reset();
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Ready() const { return display_ >= 0; }
  std::string Name() const { return ":" + std::to_string(display_); }

 private:
  // Stopped with the display: SIGTERM first, so that the server takes its
  // lock file and socket away.
  std::unique_ptr<BackgroundCommand> server_;
  int display_ = -1;
};

// The X server's picture of a window (an id as xdotool gives it) on
// `display` as a PNG file, taken by ImageMagick's import under a short
// limit; RunCommand's answer (kCommandTimedOut for an import that hung).
inline int ShootWindow(const std::string& display, const std::string& window,
                       const std::string& png, int seconds = kToolSeconds) {
  return RunCommand("DISPLAY=" + ShellQuote(display) + " import -window " + ShellQuote(window) +
                        " PNG24:" + ShellQuote(png) + " >/dev/null 2>&1",
                    nullptr, seconds);
}

}  // namespace testsupport
