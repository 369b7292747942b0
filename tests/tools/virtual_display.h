// An X server (Xvfb) started for one test and stopped by its process id, for
// tests that show a program's window through SDL and take a screenshot.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace testsupport {

class VirtualDisplay {
 public:
  VirtualDisplay() {
    namespace fs = std::filesystem;
    if (!HaveProgram("Xvfb")) return;
    for (int n = 90; n < 200 && display_ < 0; ++n) {
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
          fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        continue;
      std::string out;
      RunCommand("Xvfb :" + std::to_string(n) +
                     " -screen 0 640x800x24 -nolisten tcp >/dev/null 2>&1 & echo $!",
                 &out);
      pid_ = std::atoi(out.c_str());
      if (pid_ <= 0) return;
      // Give the server time to open its socket; another server may have
      // taken the number meanwhile, then try the next one.
      for (int i = 0; i < 100; ++i) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
          display_ = n;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (display_ < 0) Kill();
    }
  }
  ~VirtualDisplay() { Kill(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Ready() const { return display_ >= 0; }
  std::string Name() const { return ":" + std::to_string(display_); }

 private:
  void Kill() {
    if (pid_ > 0) RunCommand("kill " + std::to_string(pid_) + " 2>/dev/null", nullptr);
    pid_ = -1;
  }
  int pid_ = -1;
  int display_ = -1;
};

}  // namespace testsupport
