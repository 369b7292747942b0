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

// Runs a shell command, collecting its standard output; answers the exit status
// (-1 when it could not run).
int RunCommand(const std::string& command, std::string* output);

// The Python interpreter that has the system's packages (fontTools, Pillow):
// the distribution's own, which a user-installed python3 on PATH may hide.
std::string Python();

// A command's exit status (-1 when it could not run) and its two outputs.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a shell command, collecting both outputs; standard error passes through
// a file in `scratch`.
Ran RunCaptured(const std::string& command, const std::string& scratch);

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

// A process stopped (as Ctrl+Z in its terminal stops it) while this lives:
// continued at the end, and killed as well unless Continue said it may go
// on, so that a failing test leaves nothing stopped behind.
class StoppedProcess {
 public:
  explicit StoppedProcess(int pid);
  ~StoppedProcess();
  StoppedProcess(const StoppedProcess&) = delete;
  StoppedProcess& operator=(const StoppedProcess&) = delete;
  void Continue();

 private:
  int pid_;
  bool continued_ = false;
};

}  // namespace testsupport

// Skips the current test when the corpus is not present.
#define REQUIRE_CORPUS()                                                                \
  do {                                                                                  \
    if (testsupport::CorpusDir().empty()) GTEST_SKIP() << "corpus directory not found"; \
  } while (0)
