// The tests' own way of starting programs: a command's status and output, a
// stuck command killed at its limit with everything it started, a program
// it leaves running in the background left alone, a background command
// stopped with its whole group, and the X screenshot helper with an import
// that never returns.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/test_support.h"
#include "tests/tools/virtual_display.h"

namespace {

using testsupport::ShellQuote;

std::string Read(const std::string& path) {
  std::string text;
  testsupport::ReadFileBytes(path, &text);
  return text;
}

// The process's state letter as /proc shows it; 0 once it is gone.
char StateOf(int pid) {
  const std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name = stat.rfind(')');
  if (name == std::string::npos || name + 2 >= stat.size()) return 0;
  return stat[name + 2];
}

// The process has ended (gone, or a zombie its new parent has yet to reap);
// looked at a bounded number of times.
bool Ends(int pid) {
  for (int i = 0; i < 400; ++i) {
    const char state = StateOf(pid);
    if (state == 0 || state == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// The number a command wrote into the file; 0 when none came (bounded).
int NumberIn(const std::string& path) {
  for (int i = 0; i < 400; ++i) {
    const std::string text = Read(path);
    if (!text.empty() && text.back() == '\n') return std::atoi(text.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return 0;
}

TEST(RunCommand, StatusAndOutput) {
  const struct {
    const char* command;
    int status;
    const char* out;
  } cases[] = {
      {"printf 'a b\\n'", 0, "a b\n"},
      {"echo out; echo err >&2; exit 3", 3, "out\n"},
      {"kill -KILL $$", -1, ""},
      // Standard input is empty, never the terminal's.
      {"cat; echo read", 0, "read\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::string out = "left over";
    EXPECT_EQ(testsupport::RunCommand("{ " + std::string(c.command) + "; } 2>/dev/null", &out),
              c.status);
    EXPECT_EQ(out, c.out);
  }
}

// A command still running at its limit fails with kCommandTimedOut and the
// output it gave so far; whatever it started is killed with it: the shell
// itself, a child it waits for, and a child in the background that keeps
// the output open after the shell has ended.
TEST(RunCommand, AStuckCommandIsKilledAtItsLimitWithWhatItStarted) {
  const std::string dir = testsupport::ScratchDir("run_command_stuck");
  const struct {
    const char* how;
    const char* command;  // writes the stuck process's id into $P
  } cases[] = {
      {"the shell itself", "echo $$ > \"$P\"; echo started; exec sleep 1000"},
      {"a child it waits for", "sleep 1000 & echo $! > \"$P\"; echo started; wait"},
      {"a child holding the output", "sleep 1000 & echo $! > \"$P\"; echo started"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string pidFile = dir + "/pid" + std::to_string(++n);
    std::string out;
    EXPECT_EQ(testsupport::RunCommand("P=" + ShellQuote(pidFile) + "; " + c.command, &out, 1),
              testsupport::kCommandTimedOut);
    EXPECT_EQ(out, "started\n");
    const int pid = NumberIn(pidFile);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Ends(pid));
  }
}

// A program the command leaves in the background with its output elsewhere
// is not waited for and goes on running once the command is done.
TEST(RunCommand, ABackgroundProgramWithItsOutputElsewhereOutlivesTheCommand) {
  std::string out;
  ASSERT_EQ(testsupport::RunCommand("sleep 60 >/dev/null 2>&1 & echo $!", &out,
                                    testsupport::kToolSeconds),
            0);
  const int pid = std::atoi(out.c_str());
  ASSERT_GT(pid, 0) << out;
  const char state = StateOf(pid);
  ::kill(pid, SIGKILL);
  EXPECT_NE(state, 0);
  EXPECT_NE(state, 'Z');
}

// Stopping a background command asks its whole group to end, waits a while
// for the shell, then kills what is left: a shell that ends when asked does
// so by itself, one that will not is killed, and the child each started
// goes with it.
TEST(BackgroundCommand, StoppingEndsTheWholeGroup) {
  const std::string dir = testsupport::ScratchDir("background_command_stop");
  const struct {
    const char* how;
    const char* trap;
    const char* said;  // what the shell wrote when asked to end
  } cases[] = {
      {"ends when asked", "trap 'echo asked > \"$T\"; exit 0' TERM", "asked\n"},
      {"will not end", "trap '' TERM", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string pidFile = dir + "/pid" + std::to_string(++n);
    const std::string told = dir + "/told" + std::to_string(n);
    testsupport::BackgroundCommand shell("exec 2>/dev/null; P=" + ShellQuote(pidFile) +
                                         " T=" + ShellQuote(told) + "; " + c.trap +
                                         "; sleep 60 & echo $! > \"$P\"; "
                                         "while :; do sleep 0.05; done");
    ASSERT_GT(shell.Pid(), 0);
    const int child = NumberIn(pidFile);
    ASSERT_GT(child, 0);
    EXPECT_FALSE(shell.Ended());
    shell.Stop(1);
    EXPECT_EQ(shell.Pid(), 0);
    EXPECT_EQ(Read(told), c.said);
    EXPECT_TRUE(Ends(child));
  }
}

// The screenshot helper runs import under its limit: an import that never
// returns makes it answer kCommandTimedOut, one that works gets the display
// and the window. Stand-ins for import first on PATH.
TEST(ShootWindow, AnImportThatHangsTimesOut) {
  const std::string dir = testsupport::ScratchDir("shoot_window");
  const std::string bin = dir + "/bin";
  ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
  const std::string record = dir + "/record";
  const std::string png = dir + "/shot.png";
  const char* oldPath = std::getenv("PATH");
  const testsupport::EnvScope path("PATH", bin + ":" + (oldPath != nullptr ? oldPath : ""));
  const struct {
    const char* how;
    std::string script;
    int seconds;
    int status;
    std::string recorded;
  } cases[] = {
      {"hangs", "exec sleep 1000\n", 1, testsupport::kCommandTimedOut, ""},
      {"works", "printf '%s\\n' \"$DISPLAY\" \"$@\" > " + ShellQuote(record) + "\n",
       testsupport::kToolSeconds, 0, ":99\n-window\n0x400001\nPNG24:" + png + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(testsupport::WriteFileBytes(bin + "/import", "#!/bin/sh\n" + c.script));
    ASSERT_EQ(::chmod((bin + "/import").c_str(), 0755), 0);
    ::unlink(record.c_str());
    EXPECT_EQ(testsupport::ShootWindow(":99", "0x400001", png, c.seconds), c.status);
    EXPECT_EQ(Read(record), c.recorded);
  }
}

}  // namespace
