// ShellExecuteExW: the handheld's help names stand for the help page beside
// the program, other files are made absolute, only existing documents and
// the verb "open" are taken, the headless back end records the call, the
// host's opener gets the path as one argument, never through a shell, and
// is reaped once it has ended when the loop next looks at the queue.
#include "platform/win_shell.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tests/platform/window_test_harness.h"
#include "tests/support/test_support.h"

namespace wintest {
namespace {

namespace fs = std::filesystem;

std::string ProgramDir() { return fs::canonical("/proc/self/exe").parent_path().string(); }

std::u16string Wide(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out.push_back(c);  // the tests' paths are ASCII
  return out;
}

TEST(ShellFilePathTest, HelpNamesAndRelativeFiles) {
  const std::string help = ProgramDir() + "/lumeno-help.html";
  const std::string cwd = fs::current_path().string();
  const struct {
    const char16_t* file;
    const char16_t* directory;
    std::string expected;
  } cases[] = {
      {u"\\windows\\lumeno.htm", nullptr, help},
      {u"\\windows\\lumeno.htc", nullptr, help},
      {u"\\WINDOWS\\Lumeno.HTM", u"/elsewhere", help},
      // Beside the help names a backslash is a character of a name.
      {u"\\windows\\lumeno.html", nullptr, cwd + "/\\windows\\lumeno.html"},
      {u"/abs/doc.pdf", u"/ignored", "/abs/doc.pdf"},
      {u"doc.pdf", u"/base", "/base/doc.pdf"},
      {u"doc.pdf", u"/base/", "/base/doc.pdf"},
      {u"sub\\doc.pdf", nullptr, cwd + "/sub\\doc.pdf"},
      {u"-x.pdf", nullptr, cwd + "/-x.pdf"},
      {u"", nullptr, ""},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file != nullptr ? testsupport::Utf8(c.file) : "(null)");
    EXPECT_EQ(winhost::ShellFilePath(c.file, c.directory), c.expected);
  }
}

class ShellExecuteTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dir_ = fs::canonical(testsupport::ScratchDir("win_shell")).string();
  }
  std::string dir_;
};

TEST_F(ShellExecuteTest, DocumentsAreRecordedHeadless) {
  const std::string odd = dir_ + "/a b;$(touch x) 'q'.pdf";
  testsupport::WriteFileBytes(odd, "%PDF-1.4\n");
  const std::u16string file = Wide(odd);
  const struct {
    const char* how;
    DWORD cbSize;
    const char16_t* verb;
    const char16_t* file;
    BOOL ok;
    DWORD error;
    std::uintptr_t code;
  } cases[] = {
      {"opened", sizeof(SHELLEXECUTEINFOW), nullptr, file.c_str(), TRUE, 0, 33},
      {"the verb open, any case", sizeof(SHELLEXECUTEINFOW), u"OPEN", file.c_str(), TRUE, 0, 33},
      {"another verb", sizeof(SHELLEXECUTEINFOW), u"print", file.c_str(), FALSE,
       ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {"a missing file", sizeof(SHELLEXECUTEINFOW), nullptr, u"/no/such/file.pdf", FALSE,
       ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
      {"a directory", sizeof(SHELLEXECUTEINFOW), nullptr, u"/tmp", FALSE, ERROR_FILE_NOT_FOUND,
       SE_ERR_FNF},
      {"no file", sizeof(SHELLEXECUTEINFOW), nullptr, nullptr, FALSE, ERROR_FILE_NOT_FOUND,
       SE_ERR_FNF},
      {"the 32-bit size", 60, nullptr, file.c_str(), FALSE, ERROR_INVALID_PARAMETER,
       SE_ERR_NOASSOC},
  };
  int opened = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = c.cbSize;
    info.lpVerb = c.verb;
    info.lpFile = c.file;
    info.nShow = SW_SHOWNORMAL;
    SetLastError(0);
    EXPECT_EQ(ShellExecuteExW(&info), c.ok);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(info.hInstApp), c.code);
    if (c.ok) {
      ++opened;
    } else {
      EXPECT_EQ(GetLastError(), c.error);
    }
    ASSERT_EQ(Host().ShellOpens().size(), static_cast<std::size_t>(opened));
  }
  const winhost::ShellOpenRecord& r = Host().ShellOpens().front();
  EXPECT_EQ(r.path, odd);
  EXPECT_EQ(r.file, file);
  EXPECT_EQ(r.show, SW_SHOWNORMAL);
  EXPECT_EQ(ShellExecuteExW(nullptr), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Nothing was run: the file name's command stayed a name.
  EXPECT_FALSE(fs::exists(dir_ + "/x"));
}

// The opener found on PATH gets the path as its one argument; a stand-in
// writes what it got.
TEST(HostOpenerTest, PathIsOneArgumentWithoutAShell) {
  const std::string dir = fs::canonical(testsupport::ScratchDir("host_opener")).string();
  const std::string bin = dir + "/bin";
  fs::create_directories(bin);
  const std::string got = dir + "/got.txt";
  testsupport::WriteFileBytes(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" +
                                                      got + ".part'\nmv '" + got + ".part' '" +
                                                      got + "'\n");
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath != nullptr ? oldPath : "";
  setenv("PATH", (bin + ":" + saved).c_str(), 1);
  const std::string odd = dir + "/a b;$(touch pwned) `id` 'q'.pdf";
  const bool started = winhost::SpawnHostOpener(odd);
  EXPECT_FALSE(winhost::SpawnHostOpener("relative.pdf"));
  EXPECT_FALSE(winhost::SpawnHostOpener(""));
  setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(started);
  std::string text;
  for (int i = 0; i < 200 && !testsupport::ReadFileBytes(got, &text); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(text, "1|" + odd + "|");
  EXPECT_FALSE(fs::exists(dir + "/pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
}

// The state letter and the parent of a process as /proc shows them; false
// once it is gone.
bool ProcessState(int pid, char* state, int* parent) {
  std::string stat;
  if (!testsupport::ReadFileBytes("/proc/" + std::to_string(pid) + "/stat", &stat)) return false;
  const std::size_t name = stat.rfind(')');
  if (name == std::string::npos) return false;
  std::istringstream rest(stat.substr(name + 1));
  rest >> *state >> *parent;
  return static_cast<bool>(rest);
}

// An opener that has ended is reaped when the loop next looks at the queue:
// it does not stay behind as a zombie child while the program runs. The
// stand-in says its process id and ends at once.
TEST_F(ShellExecuteTest, AnOpenerThatEndedIsReapedWhenTheLoopLooks) {
  const std::string bin = dir_ + "/bin";
  fs::create_directories(bin);
  const std::string said = dir_ + "/pid";
  testsupport::WriteFileBytes(bin + "/xdg-open", "#!/bin/sh\necho $$ > '" + said + ".part'\nmv '" +
                                                      said + ".part' '" + said + "'\n");
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  const testsupport::EnvScope path("PATH", bin + ":" + (oldPath != nullptr ? oldPath : ""));
  const std::string document = dir_ + "/doc.pdf";
  testsupport::WriteFileBytes(document, "%PDF-1.4\n");
  ASSERT_TRUE(winhost::SpawnHostOpener(document));
  std::string text;
  for (int i = 0; i < 400 && !testsupport::ReadFileBytes(said, &text); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  const int pid = std::atoi(text.c_str());
  ASSERT_GT(pid, 0) << text;
  // Ended and not yet reaped: a zombie, ours.
  char state = 0;
  int parent = 0;
  for (int i = 0; i < 400 && ProcessState(pid, &state, &parent) && state != 'Z'; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(ProcessState(pid, &state, &parent));
  ASSERT_EQ(state, 'Z');
  ASSERT_EQ(parent, static_cast<int>(::getpid()));
  MSG msg;
  for (int look = 0; look < 3; ++look) PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
  EXPECT_FALSE(ProcessState(pid, &state, &parent) && parent == static_cast<int>(::getpid()))
      << "still a child of ours, state " << state;
}

}  // namespace
}  // namespace wintest
