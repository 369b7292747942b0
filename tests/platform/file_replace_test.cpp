// Whole-file writes: the target changes only when the new contents are complete.
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace {

std::string Read(const std::string& path) {
  std::string bytes;
  testsupport::ReadFileBytes(path, &bytes);
  return bytes;
}

bool Put(std::FILE* f, const char* text) { return std::fputs(text, f) >= 0; }

// Only the names given are in the folder: no temporary file is left over.
void ExpectOnly(const std::string& dir, std::initializer_list<const char*> names) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    ++count;
    bool known = false;
    for (const char* name : names) known = known || entry.path().filename() == name;
    EXPECT_TRUE(known) << entry.path();
  }
  EXPECT_EQ(count, names.size());
}

TEST(FileReplace, NewContentsArriveWholeOrNotAtAll) {
  const std::string dir = testsupport::ScratchDir("file_replace_whole");
  const std::string path = dir + "/out.txt", twin = dir + "/twin.txt";
  // A new file.
  ASSERT_TRUE(winhost::WriteFileReplacing(path, [](std::FILE* f) { return Put(f, "first"); }));
  EXPECT_EQ(Read(path), "first");
  // A hard link to the old file keeps the old bytes: the file is replaced,
  // not rewritten in place.
  ASSERT_EQ(link(path.c_str(), twin.c_str()), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(winhost::WriteFileReplacing(path, [](std::FILE* f) { return Put(f, "second"); }));
  EXPECT_EQ(Read(path), "second");
  EXPECT_EQ(Read(twin), "first");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions
  // A writer that fails half-way leaves the target as it was.
  EXPECT_FALSE(winhost::WriteFileReplacing(path, [](std::FILE* f) {
    Put(f, "half");
    return false;
  }));
  EXPECT_EQ(Read(path), "second");
  ExpectOnly(dir, {"out.txt", "twin.txt"});
  // A missing folder fails cleanly.
  EXPECT_FALSE(winhost::WriteFileReplacing(dir + "/none/x", [](std::FILE*) { return true; }));
}

TEST(FileReplace, LinksAndDevicesStayWhatTheyAre) {
  const std::string dir = testsupport::ScratchDir("file_replace_links");
  const std::string file = dir + "/file.txt", link = dir + "/link.txt";
  ASSERT_TRUE(testsupport::WriteFileBytes(file, "old"));
  std::filesystem::create_symlink("file.txt", link);
  ASSERT_TRUE(winhost::WriteFileReplacing(link, [](std::FILE* f) { return Put(f, "new"); }));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Read(file), "new");
  ExpectOnly(dir, {"file.txt", "link.txt"});
  // A device is written where it is, never renamed over.
  EXPECT_TRUE(winhost::WriteFileReplacing("/dev/null", [](std::FILE* f) { return Put(f, "x"); }));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

}  // namespace
