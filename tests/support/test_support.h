// Helpers shared by the test programs: where the corpus and scratch files live.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Directory holding the shared corpus of real PDF files, or "" when this
// checkout has none (tests that need it skip).
// A PDF file from its objects (numbered from 1 in order, object 1 the
// catalog) with a correct cross-reference table.
std::string PdfFromObjects(const std::vector<std::string>& objects);

std::string CorpusDir();

// Full path of a corpus file, or "" when the corpus is missing.
std::string CorpusFile(const std::string& name);

// The names of the corpus's PDF files, sorted; empty when the corpus is missing.
std::vector<std::string> CorpusPdfs();

// A text usable as a test name: every character but letters and digits
// becomes '_'.
std::string IdentifierFrom(const std::string& text);

// Test names for suites parameterised by a file name or path.
struct FileParamName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return IdentifierFrom(BaseName(info.param));
  }
  static std::string BaseName(const std::string& path);
};

// One code point appended as UTF-8.
void AppendUtf8(std::string* out, unsigned long codePoint);

// UTF-16 text as UTF-8 (surrogate pairs joined).
std::string Utf8(const std::u16string& text);

// The text quoted for a POSIX shell.
std::string ShellQuote(const std::string& text);

// A fresh, empty directory under the build tree for one test's files.
std::string ScratchDir(const std::string& name);

// The project's source and build directories.
std::string SourceDir();
std::string BuildDir();

// Reads a whole file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string* out);
bool WriteFileBytes(const std::string& path, const std::string& data);

// Every program a test starts runs under a time limit, so that a stuck tool
// fails its test instead of stalling the run: kCommandSeconds for any
// command (below ctest's limit for a whole test program), kToolSeconds for
// the X tools that answer in moments or never (import, xdotool, xwininfo,
// setxkbmap).
constexpr int kCommandSeconds = 300;
constexpr int kToolSeconds = 30;
// The status of a command that ran out of time.
constexpr int kCommandTimedOut = -2;

// Runs a shell command (/bin/sh -c, standard input /dev/null) in a process
// group of its own, collecting its standard output until every process
// holding it has closed it; answers the exit status (-1 when it could not
// run or a signal ended it). A process it started in the background with its
// output elsewhere outlives it. When the output has not ended and the shell
// has not exited after `seconds`, the whole group is killed (SIGKILL), a
// line "command timed out after N s: COMMAND" goes to standard error and
// the answer is kCommandTimedOut, with the output read until then.
int RunCommand(const std::string& command, std::string* output,
               int seconds = kCommandSeconds);

// The Python interpreter that has the system's packages (fontTools, Pillow):
// the distribution's own, which a user-installed python3 on PATH may hide.
std::string Python();

// A command's exit status (-1 when it could not run) and its two outputs.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a shell command as RunCommand does, collecting both outputs; standard
// error passes through a file in `scratch`.
Ran RunCaptured(const std::string& command, const std::string& scratch,
                int seconds = kCommandSeconds);

// A shell command run in the background in a process group of its own, for
// the programs a test starts and talks to while it runs (an X server, a
// viewer session): whatever the command started is stopped when the holder
// goes, however the test ends. Standard input is /dev/null; the outputs are
// the test program's unless the command sends them elsewhere.
class BackgroundCommand {
 public:
  explicit BackgroundCommand(const std::string& command);
  ~BackgroundCommand() { Stop(); }
  BackgroundCommand(const BackgroundCommand&) = delete;
  BackgroundCommand& operator=(const BackgroundCommand&) = delete;

  // The shell's process id, which is also its group's (the program's own
  // when the command is "exec PROGRAM ..."); 0 when it could not start.
  int Pid() const { return pid_; }
  // Sends the signal to the shell alone (the program, for "exec PROGRAM");
  // false when it could not be sent or nothing started.
  bool Signal(int signal) const;
  // True once the shell has ended. It stays unreaped until Stop, so that
  // its id (a zombie meanwhile) is never another process's.
  bool Ended() const;
  // Asks the whole group to end (SIGTERM), gives the shell `graceSeconds`
  // to do so, then kills whatever is left of the group (SIGKILL) and reaps
  // the shell. Once stopped, stays stopped.
  void Stop(int graceSeconds = 5);

 private:
  int pid_ = 0;
};

// Waits for a child process this program forked, at most `seconds`; a child
// still there then is killed (SIGKILL) and reaped, with a line saying so on
// standard error. True when it ended by itself; `status` gets its wait
// status either way.
bool WaitForChild(int pid, int* status, int seconds = kCommandSeconds);

// True when the program is found on PATH.
bool HaveProgram(const std::string& name);

// Writes an 8-bit RGB picture as a PNG file. Rows are top to bottom, `stride`
// bytes apart (0 means width * 3). False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb,
              std::size_t stride = 0);

// Reads an 8-bit RGB PNG without interlace and with filter type 0 on every
// row (what WritePng and the window system write) as 0x00RRGGBB pixels, top
// row first. False for anything else or a damaged file.
bool ReadRgbPng(const std::string& path, int* width, int* height,
                std::vector<std::uint32_t>* pixels);

// A path for a picture written by a test: <build>/test-pictures/<name>.png
// (the folder is made when missing).
std::string PicturePath(const std::string& name);

// A fresh folder that the ordinary user (nobody) can reach even when the
// checkout lies in a private folder: under /tmp, mode 0755. Tests that act as
// that user keep their files there; RemoveOrdinaryUserDir takes it away.
std::string OrdinaryUserDir(const std::string& name);
void RemoveOrdinaryUserDir(const std::string& dir);

// An environment variable set for one scope; the old value (or its absence)
// comes back after.
class EnvScope {
 public:
  EnvScope(const char* name, const std::string& value);
  ~EnvScope();
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

}  // namespace testsupport

// Skips the current test when the corpus is not present.
#define REQUIRE_CORPUS()                                                                \
  do {                                                                                  \
    if (testsupport::CorpusDir().empty()) GTEST_SKIP() << "corpus directory not found"; \
  } while (0)
