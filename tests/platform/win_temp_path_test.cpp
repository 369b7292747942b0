// The user's temporary directory: private to the user, made on first use,
// under $TMPDIR or the desktop's runtime folder or /tmp; when something else
// stands at its name, another private folder serves, and what stands there is
// left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/win_file.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::string Narrow(const char16_t* s) {
  std::string out;
  for (; *s != 0; ++s) out.push_back(char(*s));
  return out;
}

class TempPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base_ = testsupport::ScratchDir(std::string("win_temp_path/") + info->name());
    expected_ = base_ + "/lumeno-" + std::to_string(geteuid()) + "/";
    // The test's own base; no runtime folder unless a test names one.
    tmp_ = std::make_unique<testsupport::EnvScope>("TMPDIR", base_);
    runtime_ = std::make_unique<testsupport::EnvScope>("XDG_RUNTIME_DIR", "");
  }
  void TearDown() override {
    runtime_.reset();
    tmp_.reset();
  }
  std::string base_, expected_;
  std::unique_ptr<testsupport::EnvScope> tmp_, runtime_;
};

TEST_F(TempPathTest, MakesAPrivateDirectoryOnFirstUse) {
  char16_t buffer[1024];
  const DWORD n = GetTempPathW(1024, buffer);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(Narrow(buffer), expected_);
  EXPECT_EQ(n, expected_.size());
  struct stat st;
  ASSERT_EQ(lstat(expected_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
  // Again: the same directory.
  EXPECT_EQ(GetTempPathW(1024, buffer), n);
}

TEST_F(TempPathTest, BufferSizes) {
  const DWORD length = DWORD(expected_.size());
  char16_t buffer[1024];
  EXPECT_EQ(GetTempPathW(0, nullptr), length + 1);
  buffer[0] = u'x';
  EXPECT_EQ(GetTempPathW(length, buffer), length + 1);  // no room for the terminator
  EXPECT_EQ(buffer[0], u'x');
  EXPECT_EQ(GetTempPathW(length + 1, buffer), length);
  EXPECT_EQ(Narrow(buffer), expected_);
}

// $TMPDIR first, then the desktop's runtime folder when it is the user's
// closed one, then /tmp.
TEST_F(TempPathTest, BaseFromTmpdirOrRuntimeFolderOrTmp) {
  const std::string uid = std::to_string(geteuid());
  const std::string runtime = base_ + "/run";
  fs::create_directory(runtime);
  chmod(runtime.c_str(), 0700);
  const std::string open = base_ + "/open";
  fs::create_directory(open);
  chmod(open.c_str(), 0755);
  struct Case {
    const char* label;
    std::string tmpdir, runtime;
    std::string expected;
  };
  const Case cases[] = {
      {"TMPDIR with trailing separators", base_ + "///", runtime, expected_},
      {"TMPDIR not absolute: the runtime folder", "relative/dir", runtime,
       runtime + "/lumeno-" + uid + "/"},
      {"no TMPDIR: the runtime folder", "", runtime + "/", runtime + "/lumeno-" + uid + "/"},
      {"a runtime folder open to others is none", "", open, "/tmp/lumeno-" + uid + "/"},
      {"a runtime folder not absolute is none", "", "run", "/tmp/lumeno-" + uid + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::EnvScope tmp("TMPDIR", c.tmpdir);
    testsupport::EnvScope run("XDG_RUNTIME_DIR", c.runtime);
    // /tmp's own is only measured, not made: it is the user's real one.
    if (c.expected.rfind("/tmp/", 0) == 0) {
      EXPECT_EQ(GetTempPathW(0, nullptr), c.expected.size() + 1);
      continue;
    }
    char16_t buffer[1024];
    ASSERT_GT(GetTempPathW(1024, buffer), 0u);
    EXPECT_EQ(Narrow(buffer), c.expected);
    struct stat st;
    ASSERT_EQ(lstat(c.expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

// Another user (or a mistake) took the usual name first: what stands there is
// left as it is, and a new folder of the user's alone serves instead, the
// same one on every call.
TEST_F(TempPathTest, TakenNameGivesAnotherPrivateFolder) {
  struct Case {
    const char* label;
    void (*make)(const std::string& path, const std::string& base);
  };
  const Case cases[] = {
      {"link to a directory",
       [](const std::string& path, const std::string& base) {
         fs::create_directory(base + "/elsewhere");
         fs::create_directory_symlink(base + "/elsewhere", path);
       }},
      {"open to others",
       [](const std::string& path, const std::string&) {
         fs::create_directory(path);
         chmod(path.c_str(), 0755);
       }},
      {"a file",
       [](const std::string& path, const std::string&) { testsupport::WriteFileBytes(path, "x"); }},
      {"another user's",
       [](const std::string& path, const std::string&) {
         fs::create_directory(path);
         chmod(path.c_str(), 0700);
         if (chown(path.c_str(), 65534, 65534) != 0) fs::remove(path);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = expected_.substr(0, expected_.size() - 1);
    std::error_code ec;
    fs::remove_all(path, ec);
    c.make(path, base_);
    if (!fs::exists(fs::symlink_status(path))) continue;  // could not be set up here
    struct stat before;
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    char16_t buffer[1024];
    const DWORD n = GetTempPathW(1024, buffer);
    ASSERT_GT(n, 0u);
    const std::string got = Narrow(buffer);
    EXPECT_NE(got, expected_);
    // Beside the usual name: "lumeno-<uid>-" and six characters.
    EXPECT_EQ(got.rfind(path + "-", 0), 0u) << got;
    EXPECT_EQ(got.size(), path.size() + 8) << got;
    struct stat st;
    ASSERT_EQ(lstat(got.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(GetTempPathW(1024, buffer), n);
    EXPECT_EQ(Narrow(buffer), got);
    // What stood there is as it was.
    struct stat after;
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_ino, before.st_ino);
    fs::remove_all(path, ec);
  }
  // Once the name is free again, it serves.
  char16_t buffer[1024];
  ASSERT_GT(GetTempPathW(1024, buffer), 0u);
  EXPECT_EQ(Narrow(buffer), expected_);
}

TEST_F(TempPathTest, CreateNewNeverFollowsALinkInIt) {
  char16_t buffer[1024];
  ASSERT_GT(GetTempPathW(1024, buffer), 0u);
  const std::string target = base_ + "/target";
  ASSERT_TRUE(testsupport::WriteFileBytes(target, "keep"));
  fs::create_symlink(target, expected_ + "f.ttf");
  const std::string path = expected_ + "f.ttf";
  std::u16string wide(path.begin(), path.end());
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  std::string data;
  ASSERT_TRUE(testsupport::ReadFileBytes(target, &data));
  EXPECT_EQ(data, "keep");
}

}  // namespace
