// File stamps: what tells a writer that the file it is about to append to is
// still the file, unchanged, that a reader opened.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "foundation/file_stream.h"
#include "foundation/os_file.h"
#include "platform/win_file.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Widens each byte to one UTF-16 unit, so the path has to be ASCII.
String Name(const std::string& path) {
  std::u16string w(path.begin(), path.end());
  return String(w.c_str(), -1, 0);
}

// Opens the path afresh on each call, so the stamp belongs to whatever file bears the name now.
// The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
OsFileStamp StampOf(const std::string& path) {
  OsFileStamp s;
  String name = Name(path);
  HANDLE h = OsFileOpen(name.Text(), kOsOpenRead);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(OsFileGetStamp(h, &s));
  OsFileClose(h);
  return s;
}

TEST(FileStamp, ChangesWithTheFile) {
  std::string dir = testsupport::ScratchDir("file_stamp");
  std::string path = dir + "/f.bin";
  testsupport::WriteFileBytes(path, "0123456789");
  const OsFileStamp first = StampOf(path);
  EXPECT_EQ(first.size, 10u);
  EXPECT_EQ(StampOf(path), first) << "reading changes nothing";

  // "touched" keeps size and bytes and moves the time by three seconds, enough for a coarse clock.
  // "replaced" keeps size, bytes and write time, so the stamp has to notice that another file has
  // taken the name.
  struct Case {
    const char* what;
    void (*change)(const std::string& path);
  } cases[] = {
      {"appended", [](const std::string& p) { testsupport::WriteFileBytes(p, "0123456789+"); }},
      {"touched",
       [](const std::string& p) {
         fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(3));
       }},
      {"replaced",
       [](const std::string& p) {
         testsupport::WriteFileBytes(p + ".new", "0123456789");
         fs::last_write_time(p + ".new", fs::last_write_time(p));
         fs::rename(p + ".new", p);
       }},
  };
  for (const Case& c : cases) {
    // Restores the ten bytes, so that each change is measured from its own fresh stamp and not
    // from the previous case.
    testsupport::WriteFileBytes(path, "0123456789");
    OsFileStamp before = StampOf(path);
    c.change(path);
    EXPECT_FALSE(StampOf(path) == before) << c.what;
  }
}

TEST(FileStamp, HandleInformation) {
  std::string dir = testsupport::ScratchDir("file_stamp_info");
  std::string path = dir + "/g.bin";
  // More than 16 bits can hold: a size cut to 16 bits would read 4464.
  testsupport::WriteFileBytes(path, std::string(70000, 'x'));
  std::chrono::sys_seconds when{std::chrono::sys_days{std::chrono::year{2001} / 2 / 3}};
  // The file clock's epoch is up to the library, so the calendar time has to be converted.
  fs::last_write_time(path, fs::file_time_type::clock::from_sys(when));
  String name = Name(path);
  HANDLE h = OsFileOpen(name.Text(), kOsOpenRead);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(h, &info));
  EXPECT_EQ(info.nFileSizeLow, 70000u);
  EXPECT_EQ(info.nFileSizeHigh, 0u);
  EXPECT_EQ(info.nNumberOfLinks, 1u);
  // 2001-02-03 00:00 UTC in 100-ns ticks since 1601.
  std::uint64_t ticks = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                        info.ftLastWriteTime.dwLowDateTime;
  // 11644473600 seconds from 1601 to 1970 plus 981158400 to the date make 12625632000, times ten
  // million ticks a second.
  EXPECT_EQ(ticks, 126256320000000000ull);
  EXPECT_FALSE(GetFileInformationByHandle(h, nullptr));
  OsFileClose(h);
  EXPECT_FALSE(GetFileInformationByHandle(INVALID_HANDLE_VALUE, &info));
}

TEST(FileStamp, StreamsKeepTheStampOfTheirOpening) {
  std::string dir = testsupport::ScratchDir("file_stamp_stream");
  std::string path = dir + "/s.bin";
  testsupport::WriteFileBytes(path, "abc");
  const OsFileStamp opened = StampOf(path);
  FileInputStream buffered(Name(path), 16);
  MappedFileInputStream mapped(Name(path));
  // Rewritten while both streams are open. They must still answer the three-byte stamp, since a
  // stamp taken anew on request would hide the change.
  testsupport::WriteFileBytes(path, "abcd");
  OsFileStamp s;
  ASSERT_TRUE(buffered.SourceStamp(&s));
  EXPECT_EQ(s, opened);
  ASSERT_TRUE(mapped.SourceStamp(&s));
  EXPECT_EQ(s, opened);
  FileInputStream missing(Name(dir + "/missing"), 16);
  EXPECT_FALSE(missing.SourceStamp(&s));
  // The writer's own handle sees the file as it is now.
  FileOutputStream out(Name(path), kOsOpenWrite | kOsOpenAppend);
  ASSERT_TRUE(out.GetStamp(&s));
  EXPECT_EQ(s.size, 4u);
  // The index is the same because the file was rewritten in place, so here the size is what gives
  // the change away.
  EXPECT_EQ(s.index, opened.index);
}

}  // namespace
