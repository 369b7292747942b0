// The user's temporary directory: private to the user, made on first use, and
// refused when what stands at its place is not the user's own closed directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
    const char* old = std::getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    if (hadTmp_) oldTmp_ = old;
    setenv("TMPDIR", base_.c_str(), 1);
    expected_ = base_ + "/lumeno-" + std::to_string(geteuid()) + "/";
  }
  void TearDown() override {
    if (hadTmp_) {
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  std::string base_, oldTmp_, expected_;
  bool hadTmp_ = false;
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

TEST_F(TempPathTest, BaseFromTmpdirOrTmp) {
  setenv("TMPDIR", (base_ + "///").c_str(), 1);
  char16_t buffer[1024];
  ASSERT_GT(GetTempPathW(1024, buffer), 0u);
  EXPECT_EQ(Narrow(buffer), expected_);
  setenv("TMPDIR", "relative/dir", 1);  // not absolute: the system's /tmp
  DWORD needed = GetTempPathW(0, nullptr);
  EXPECT_EQ(needed, std::string("/tmp/lumeno-" + std::to_string(geteuid()) + "/").size() + 1);
}

TEST_F(TempPathTest, RefusesWhatIsNotTheUsersClosedDirectory) {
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
    char16_t buffer[1024];
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetTempPathW(1024, buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    fs::remove_all(path, ec);
  }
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
