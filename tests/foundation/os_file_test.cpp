/*
 * Runs the OsFile and OsFolder functions against real files in a scratch folder named after the
 * running test. A test typically prepares content with Put, drives a handle through opening,
 * reading, writing, seeking or truncating, closes it, and compares the bytes on disk with Get; Put
 * and Get go through the test support code, not through the functions under test. Several tables
 * run on one open handle, so the pointer or size that one row leaves is where the next row starts,
 * and rows cannot be reordered freely. Steps that need sparse files or the root user are skipped
 * where these are not available.
 */
#include "foundation/os_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/system_state.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Suits ASCII only: the bytes of a multi-byte UTF-8 character would become separate units. The
// Cyrillic name further down is a UTF-16 literal for that reason.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class OsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name goes into the folder path, so files called "a" in different tests do not
    // meet.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testsupport::ScratchDir(std::string("os_file/") + info->name());
  }
  std::string Native(const std::string& name) const { return dir_ + "/" + name; }
  std::u16string Path(const std::string& name) const { return Wide(Native(name)); }
  // A failing ASSERT here returns from Put alone. The test that called it is marked as failed but
  // runs on.
  void Put(const std::string& name, const std::string& data) {
    ASSERT_TRUE(testsupport::WriteFileBytes(Native(name), data));
  }
  // ASSERT cannot be used in a function that returns a value, so a failed read is recorded with
  // EXPECT and whatever was read is still returned.
  std::string Get(const std::string& name) {
    std::string data;
    EXPECT_TRUE(testsupport::ReadFileBytes(Native(name), &data));
    return data;
  }
  std::string dir_;
};

TEST_F(OsFileTest, OpenFlags) {
  struct Case {
    const char* name;
    int flags;
    bool exists;
    bool opens;
    const char* after;  // content afterwards (after writing "+" when opened for writing)
  } cases[] = {
      {"read existing", kOsOpenRead, true, true, "old"},
      {"read missing", kOsOpenRead, false, false, nullptr},
      {"append existing", kOsOpenWrite | kOsOpenAppend, true, true, "old+"},
      {"append missing fails", kOsOpenWrite | kOsOpenAppend, false, false, nullptr},
      {"create missing", kOsOpenWrite | kOsOpenCreate, false, true, "+"},
      {"create empties existing", kOsOpenWrite | kOsOpenCreate, true, true, "+"},
      {"create+append keeps existing", kOsOpenWrite | kOsOpenCreate | kOsOpenAppend, true, true,
       "old+"},
      {"create+append makes missing", kOsOpenWrite | kOsOpenCreate | kOsOpenAppend, false, true,
       "+"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row gets a file of its own (f0, f1 and so on), so content written by one row cannot
    // make the next row's file exist.
    std::string name = "f" + std::to_string(i++);
    if (c.exists) Put(name, "old");
    HANDLE h = OsFileOpen(Path(name).c_str(), c.flags);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    if (h == INVALID_HANDLE_VALUE) {
      // Both rows that are expected to fail start without the file, so its absence here shows that
      // the failed open did not create one on the way.
      EXPECT_FALSE(fs::exists(Native(name)));
      continue;
    }
    if (c.flags & kOsOpenWrite) {
      EXPECT_EQ(OsFileWrite(h, "+", 1), 1u);
    }
    EXPECT_TRUE(OsFileClose(h));
    // Rows with a null "after" must fail to open and leave the loop above, because a null pointer
    // cannot be compared with a string.
    EXPECT_EQ(Get(name), c.after);
  }
}

TEST_F(OsFileTest, SeekAnswersFailureAtOrPastTheEndAndStaysPut) {
  Put("a", "0123456789");
  HANDLE h = OsFileOpen(Path("a").c_str(), kOsOpenRead);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  struct Case {
    // The distance is 64 bits wide so that a row can ask for 0x100000000. Its low 32 bits are 0,
    // so a seek that narrowed it would answer 0 instead of kOsFileInvalid.
    std::int64_t distance;
    int origin;
    std::uint32_t result;
    std::uint32_t pointerAfter;  // where the next read starts
  } cases[] = {
      {4, kOsSeekBegin, 4, 4},
      {9, kOsSeekBegin, 9, 9},                // the last byte
      {10, kOsSeekBegin, kOsFileInvalid, 9},  // exactly the size: refused, unmoved
      {50, kOsSeekBegin, kOsFileInvalid, 9},
      {-3, kOsSeekCurrent, 6, 6},
      {-7, kOsSeekCurrent, kOsFileInvalid, 6},  // before the start
      {3, kOsSeekCurrent, 9, 9},
      {1, kOsSeekCurrent, kOsFileInvalid, 9},
      {-1, kOsSeekEnd, 9, 9},
      {-10, kOsSeekEnd, 0, 0},
      {0, kOsSeekEnd, kOsFileInvalid, 0},
      {0x100000000ll, kOsSeekBegin, kOsFileInvalid, 0},
      {2, 0, kOsFileInvalid, 0},  // unknown origin
  };
  // The rows continue from each other's pointer. After the refused seeks it stands at 9; -3 takes
  // it to 6, -7 would reach -1 and is refused at 6, and 3 brings it back to 9.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " from " << c.origin);
    EXPECT_EQ(OsFileSeek(h, c.distance, c.origin), c.result);
    char b = 0;
    EXPECT_EQ(OsFileRead(h, &b, 1), 1u);
    // Each byte of the file is the digit of its own offset, so the byte read tells where the
    // pointer stood: at 6 the read gives '6'.
    EXPECT_EQ(b, static_cast<char>('0' + c.pointerAfter));
    // The read moved the pointer on by one. Stepping back restores the position that the next
    // relative seek counts from; after reading the last byte the pointer is at 10 and returns to
    // 9.
    OsFileSeek(h, -1, kOsSeekCurrent);
  }
  EXPECT_TRUE(OsFileClose(h));
}

TEST_F(OsFileTest, ReadSizeAndEnd) {
  Put("a", "abc");
  Put("empty", "");
  HANDLE h = OsFileOpen(Path("a").c_str(), kOsOpenRead);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OsFileSize(h), 3u);
  char buf[8];
  // Asking for more than is left is not a failure: the answer is the 3 bytes there are, and only
  // the next read answers 0.
  EXPECT_EQ(OsFileRead(h, buf, 8), 3u);
  EXPECT_EQ(OsFileRead(h, buf, 8), 0u);  // at the end
  struct {
    std::uint32_t position;
    int atOrPast;
  } ends[] = {{0, 0}, {2, 0}, {3, 1}, {4, 1}, {0xFFFFFFFFu, 1}};
  // Only the position passed in counts. The handle's own pointer is at the end by now, yet
  // positions 0 and 2 still answer no, while 3, equal to the size, already answers yes.
  for (const auto& e : ends) EXPECT_EQ(OsFileAtOrPastEnd(h, e.position) != 0, e.atOrPast != 0);
  // A write on a read-only file goes nowhere.
  EXPECT_EQ(OsFileWrite(h, "x", 1), 0u);
  // Flushing a read-only handle answers 0; the truncate test below gets -1 from a handle open for
  // writing.
  EXPECT_EQ(OsFileFlush(h), 0);
  EXPECT_TRUE(OsFileClose(h));

  HANDLE e = OsFileOpen(Path("empty").c_str(), kOsOpenRead);
  ASSERT_NE(e, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OsFileSize(e), 0u);
  EXPECT_EQ(OsFileRead(e, buf, 8), 0u);
  EXPECT_NE(OsFileAtOrPastEnd(e, 0), 0);
  // In a file of size 0 even position 0 equals the size, so the rule that refuses a seek to the
  // end refuses this one too.
  EXPECT_EQ(OsFileSeek(e, 0, kOsSeekBegin), kOsFileInvalid);
  EXPECT_TRUE(OsFileClose(e));
}

TEST_F(OsFileTest, TruncateOnlyBelowThePresentSize) {
  Put("a", "0123456789");
  HANDLE h = OsFileOpen(Path("a").c_str(), kOsOpenWrite | kOsOpenAppend);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  struct Case {
    std::uint32_t length;
    // -1 means the file was cut, 0 that the request was refused.
    std::int16_t result;
    std::uint32_t sizeAfter;
  } cases[] = {
      {10, 0, 10},  // the present size: refused, unchanged
      {20, 0, 10}, {7, -1, 7}, {7, 0, 7}, {0, -1, 0},
  };
  // The size shrinks from row to row: 10 and 20 are refused at size 10, 7 cuts the file, a second
  // 7 is now the present size and is refused, and 0 empties it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(OsFileTruncate(h, c.length), c.result);
    EXPECT_EQ(OsFileSize(h), c.sizeAfter);
  }
  EXPECT_EQ(OsFileFlush(h), -1);
  EXPECT_TRUE(OsFileClose(h));
  EXPECT_EQ(Get("a"), "");
}

TEST_F(OsFileTest, FailedTruncateLeavesTheAppendPointer) {
  Put("a", "0123456789");
  HANDLE h = OsFileOpen(Path("a").c_str(), kOsOpenWrite | kOsOpenAppend);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OsFileTruncate(h, 10), 0);
  // The refused truncate must not disturb where the next write goes: "AB" follows the ten digits
  // and the file ends up with 12 bytes.
  EXPECT_EQ(OsFileWrite(h, "AB", 2), 2u);
  EXPECT_TRUE(OsFileClose(h));
  EXPECT_EQ(Get("a"), "0123456789AB");
}

// An appending handle writes at the end the file has at the moment of the
// write; OsFileTell says where the bytes ended. The whole-file lock keeps
// other handles out until the holder is closed.
TEST_F(OsFileTest, AppendLandsAtTheEndOfTheMomentAndLocksHoldTheFile) {
  Put("a", "0123456789");
  HANDLE h = OsFileOpen(Path("a").c_str(), kOsOpenWrite | kOsOpenAppend);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OsFileTell(h), 10u);
  Put("a", "0123456789XY");  // another program appended
  EXPECT_EQ(OsFileWrite(h, "ab", 2), 2u);
  // The file had grown to 12 bytes before this write, so the two new ones end at 14. A handle that
  // wrote at its remembered 10 would have overwritten "XY" and would tell 12.
  EXPECT_EQ(OsFileTell(h), 14u);
  EXPECT_EQ(Get("a"), "0123456789XYab");

  EXPECT_TRUE(OsFileLock(h));
  HANDLE other = OsFileOpen(Path("a").c_str(), kOsOpenWrite | kOsOpenAppend);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // The lock belongs to the handle, not to the process, so a second handle in the same program is
  // refused as well. The refusal comes at once; waiting would hang this single thread.
  EXPECT_FALSE(OsFileLock(other));
  OsFileUnlock(h);
  EXPECT_TRUE(OsFileLock(other));
  EXPECT_FALSE(OsFileLock(h));
  EXPECT_TRUE(OsFileClose(other));
  // Closing the other handle gave up its lock without a call to OsFileUnlock, so this one can take
  // it again.
  EXPECT_TRUE(OsFileLock(h));
  EXPECT_TRUE(OsFileClose(h));
}

// A write at a position goes over the file's own bytes only: a range that
// reaches past the end writes nothing (the file never grows or gets a gap
// there), the file pointer stays, and an appending handle writes nothing.
TEST_F(OsFileTest, WritesAtAPositionStayWithinTheFile) {
  Put("a", "0123456789");
  HANDLE h = OsFileOpen(Path("a").c_str(), kOsOpenRead | kOsOpenWrite);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A pointer at 5, which is not the end of any range written below, makes a write that moves it
  // show up in OsFileTell.
  EXPECT_EQ(OsFileSeek(h, 5, kOsSeekBegin), 5u);
  struct Case {
    std::uint64_t at;
    const char* bytes;
    // The write is all or nothing. Two bytes at 8 end exactly at the size of 10 and go through;
    // two bytes at 9 would need 11, so not even the first one is written.
    std::uint32_t written;
  } cases[] = {
      {0, "AB", 2}, {8, "yz", 2}, {9, "pq", 0}, {10, "r", 0}, {11, "s", 0}, {3, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    const std::uint32_t n = static_cast<std::uint32_t>(std::string(c.bytes).size());
    EXPECT_EQ(OsFileWriteAt(h, c.at, c.bytes, n), c.written);
    EXPECT_EQ(OsFileTell(h), 5u);
  }
  EXPECT_EQ(OsFileSize(h), 10u);
  EXPECT_TRUE(OsFileClose(h));
  EXPECT_EQ(Get("a"), "AB234567yz");

  HANDLE append = OsFileOpen(Path("a").c_str(), kOsOpenWrite | kOsOpenAppend);
  ASSERT_NE(append, INVALID_HANDLE_VALUE);
  // The range 0 to 2 lies within the file, so it is the append mode alone that makes this write
  // answer 0.
  EXPECT_EQ(OsFileWriteAt(append, 0, "ZZ", 2), 0u);
  EXPECT_TRUE(OsFileClose(append));
  EXPECT_EQ(Get("a"), "AB234567yz");
}

TEST_F(OsFileTest, NonLatinNamesAndABackslashInAName) {
  fs::create_directory(Native("d"));
  // A backslash is a character of a Linux name: "b\c.pdf" is one file in d/.
  const std::u16string slashed = Wide(dir_) + u"/d/b\\c.pdf";
  HANDLE b = OsFileOpen(slashed.c_str(), kOsOpenWrite | kOsOpenCreate);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(OsFileClose(b));
  EXPECT_TRUE(fs::exists(Native("d/b\\c.pdf")));
  EXPECT_FALSE(fs::exists(Native("d/b")));
  std::u16string name = Wide(dir_) + u"/d/\u0444\u0430\u0439\u043b.pdf";
  HANDLE h = OsFileOpen(name.c_str(), kOsOpenWrite | kOsOpenCreate);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OsFileWrite(h, "pdf", 3), 3u);
  EXPECT_TRUE(OsFileClose(h));
  // On disk the name is the UTF-8 form of the UTF-16 path: U+0444, for example, becomes the bytes
  // D1 84.
  EXPECT_EQ(Get("d/\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.pdf"), "pdf");
  HANDLE r = OsFileOpen(name.c_str(), kOsOpenRead);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OsFileSize(r), 3u);
  EXPECT_TRUE(OsFileClose(r));
}

// The largest size that fits is 0xFFFFFFFE. The last row guards against narrowing before the
// comparison: 0x100000001 cut to 32 bits is 1 and would pass.
TEST(OsFileSizeCheck, FourGigabytesAndMoreDoNotFit) {
  struct {
    std::uint64_t size;
    bool fits;
  } cases[] = {{0, true},
               {0x7FFFFFFFull, true},
               {0xFFFFFFFEull, true},
               {0xFFFFFFFFull, false},
               {0x100000000ull, false},
               {0x100000001ull, false}};
  for (const auto& c : cases) EXPECT_EQ(OsFileSizeFits(c.size), c.fits) << c.size;
}

TEST_F(OsFileTest, FilesOfFourGigabytesAreRefused) {
  std::error_code ec;
  for (std::uint64_t size : {0xFFFFFFFFull, 0x100000010ull}) {
    SCOPED_TRACE(size);
    Put("big", "");
    // Resizing extends the file without writing data, so on a file system with sparse files it
    // takes up almost no space. Where the resize fails, the test is skipped.
    fs::resize_file(Native("big"), size, ec);
    if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
    EXPECT_EQ(OsFileOpen(Path("big").c_str(), kOsOpenRead), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    HANDLE file = nullptr, mapping = nullptr;
    EXPECT_EQ(OsFileMapOpen(Path("big").c_str(), kOsOpenRead, &file, &mapping), nullptr);
    // The variable started as null, so finding INVALID_HANDLE_VALUE shows that the failed call set
    // it and left the caller nothing to close.
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
  }
  // Just below the limit still opens (sparse, nothing is read).
  fs::resize_file(Native("big"), 0xFFFFFFFEull, ec);
  HANDLE h = OsFileOpen(Path("big").c_str(), kOsOpenRead);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OsFileSize(h), 0xFFFFFFFEu);
  // With a size of 0xFFFFFFFE the last byte lies at 0xFFFFFFFD, the highest position a seek can
  // reach in any file that opens.
  EXPECT_EQ(OsFileSeek(h, 0xFFFFFFFDll, kOsSeekBegin), 0xFFFFFFFDu);
  // Starts as 1 so that the zero read from the unwritten part of the file is seen to arrive.
  char b = 1;
  EXPECT_EQ(OsFileRead(h, &b, 1), 1u);
  EXPECT_EQ(b, 0);
  EXPECT_TRUE(OsFileClose(h));
  fs::remove(Native("big"), ec);
}

TEST_F(OsFileTest, WritesStopBeforeFourGigabytes) {
  std::error_code ec;
  Put("big", "");
  fs::resize_file(Native("big"), 0xFFFFFFFCull, ec);
  if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
  HANDLE h = OsFileOpen(Path("big").c_str(), kOsOpenWrite | kOsOpenAppend);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // From 0xFFFFFFFC three bytes would reach 0xFFFFFFFF, one past the largest size allowed, and the
  // whole write is refused rather than shortened. Two bytes reach 0xFFFFFFFE exactly, after which
  // not even one more fits.
  EXPECT_EQ(OsFileWrite(h, "abc", 3), 0u);
  EXPECT_EQ(OsFileWrite(h, "ab", 2), 2u);
  EXPECT_EQ(OsFileSize(h), 0xFFFFFFFEu);
  EXPECT_EQ(OsFileWrite(h, "a", 1), 0u);
  EXPECT_TRUE(OsFileClose(h));
  fs::remove(Native("big"), ec);
}

TEST_F(OsFileTest, MappedOpenAndClose) {
  Put("a", "mapped bytes");
  Put("empty", "");
  HANDLE file = nullptr, mapping = nullptr;
  const void* view = OsFileMapOpen(Path("a").c_str(), kOsOpenRead, &file, &mapping);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_NE(mapping, nullptr);
  EXPECT_EQ(OsFileSize(file), 12u);
  EXPECT_EQ(std::string(static_cast<const char*>(view), 12), "mapped bytes");
  EXPECT_NE(OsFileMapFlush(view, 0), 0);
  EXPECT_TRUE(OsFileMapClose(view, file, mapping));

  // Only the file wanted.
  EXPECT_EQ(OsFileMapOpen(Path("a").c_str(), kOsOpenRead, &file, nullptr), nullptr);
  // Without a place for the mapping the call answers null although the file was opened, so null
  // alone does not mean failure here. The caller has to look at the file handle and close it.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(OsFileClose(file));

  // Failures leave nothing open.
  struct {
    const char* name;
  } failures[] = {{"missing"}, {"empty"}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    // Both variables still hold values from the calls above, so the checks that follow prove that
    // a failure resets them. A file of size 0 counts as a failure even though it exists.
    EXPECT_EQ(OsFileMapOpen(Path(f.name).c_str(), kOsOpenRead, &file, &mapping), nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(mapping, nullptr);
    // Closing accepts exactly what a failed open leaves behind, so a caller can close without
    // first asking whether the open worked.
    EXPECT_TRUE(OsFileMapClose(nullptr, file, mapping));
  }
}

TEST_F(OsFileTest, DiskFreeSpace) {
  EXPECT_GE(OsDiskFreeSpace(Wide(dir_).c_str()), 0);
  // -1 marks a path that cannot be queried and stays distinct from 0, which is a valid answer for
  // a full disk.
  EXPECT_EQ(OsDiskFreeSpace(Path("missing/x").c_str()), -1);
}

// The folder operations the save's write-ahead records rely on: folders made
// with their parents and private to the user, names listed by suffix, renames
// that never replace, and the settings folder the records go beside.
TEST_F(OsFileTest, FoldersAreMadeListedAndSynced) {
  const std::u16string nested = Path("a/b/c");
  EXPECT_TRUE(OsFolderMake(nested.c_str()));
  EXPECT_TRUE(OsFolderMake(nested.c_str()));  // there already
  EXPECT_EQ(fs::status(Native("a/b/c")).permissions() & fs::perms::all, fs::perms::owner_all);
  Put("plain", "x");
  // An existing folder counts as success, but a plain file of that name does not, nor can a folder
  // be made beneath it.
  EXPECT_FALSE(OsFolderMake(Path("plain").c_str()));
  EXPECT_FALSE(OsFolderMake(Path("plain/sub").c_str()));
  EXPECT_TRUE(OsFolderSync(nested.c_str()));
  EXPECT_FALSE(OsFolderSync(Path("missing").c_str()));

  Put("a/b/c/one.rec", "1");
  Put("a/b/c/two.rec", "2");
  Put("a/b/c/three.tmp", "3");
  // The name ends in the suffix asked for, yet it must be left out of the list below: only files
  // are reported.
  fs::create_directory(Native("a/b/c/folder.rec"));
  std::vector<std::string> names;
  // The callback captures nothing, so it can be passed as a plain function; the vector travels
  // through the context pointer. Returning true asks for the next name.
  auto collect = [](const char16_t* name, void* context) {
    std::u16string wide(name);
    static_cast<std::vector<std::string>*>(context)->push_back(
        std::string(wide.begin(), wide.end()));
    return true;
  };
  EXPECT_TRUE(OsFolderList(nested.c_str(), u".rec", collect, &names));
  // The test relies on no particular order of listing, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.rec", "two.rec"}));
  int visited = 0;
  // Returning false ends the listing after the first name. That is not an error: the list call
  // still answers true, and the count stays at 1.
  auto first = [](const char16_t*, void* context) {
    ++*static_cast<int*>(context);
    return false;
  };
  EXPECT_TRUE(OsFolderList(nested.c_str(), u"", first, &visited));
  EXPECT_EQ(visited, 1);
  names.clear();
  // A folder that does not exist lists as one without entries: the answer is true and the callback
  // is not called.
  EXPECT_TRUE(OsFolderList(Path("missing").c_str(), u".rec", collect, &names));
  EXPECT_TRUE(names.empty());

  // The target exists, so the rename is refused and both files keep their content.
  EXPECT_FALSE(OsFileRename(Path("a/b/c/one.rec").c_str(), Path("a/b/c/two.rec").c_str()));
  EXPECT_EQ(Get("a/b/c/one.rec"), "1");
  EXPECT_EQ(Get("a/b/c/two.rec"), "2");
  EXPECT_TRUE(OsFileRename(Path("a/b/c/one.rec").c_str(), Path("a/b/c/moved.rec").c_str()));
  EXPECT_EQ(Get("a/b/c/moved.rec"), "1");
  EXPECT_FALSE(fs::exists(Native("a/b/c/one.rec")));
  EXPECT_TRUE(OsFileDelete(Path("a/b/c/moved.rec").c_str()));
  EXPECT_FALSE(OsFileDelete(Path("a/b/c/moved.rec").c_str()));

  platform_system::SetRegistryFilePath(Native("settings/registry"));
  char16_t folder[512];
  // The settings folder is the one that holds the registry file. The answer is its length in
  // UTF-16 units; when the buffer is too small it is 0 rather than a shortened path.
  const std::int32_t n = OsSettingsFolder(folder, 512);
  EXPECT_EQ(std::u16string(folder, static_cast<std::size_t>(n)), Path("settings"));
  EXPECT_EQ(OsSettingsFolder(folder, 4), 0);  // does not fit
  platform_system::SetRegistryFilePath("");
}

// What keeps the user's private files private: a folder is told private
// only when it is the user's own, not a link, and closed to group and
// others; a file made private is the user's alone whatever the mask; a link
// is not followed when asked; and an open file is told private from its
// handle.
TEST_F(OsFileTest, PrivateFoldersAndFiles) {
  struct FolderCase {
    const char* what;
    // Sets up one row at the given path. A false answer skips the row, which happens for the row
    // needing another owner when the test does not run as root.
    std::function<bool(const std::string& path)> make;  // false: cannot be set up here
    OsFolderPrivacy privacy;
  };
  const std::string elsewhere = Native("elsewhere");
  ASSERT_TRUE(fs::create_directory(elsewhere));
  // The mode is set explicitly because the mask in force could alter what create_directory gives.
  // As the folder itself is private, the link row below can only fail for being a link.
  ASSERT_EQ(chmod(elsewhere.c_str(), 0700), 0);
  const FolderCase folders[] = {
      {"missing", [](const std::string&) { return true; }, OsFolderPrivacy::kMissing},
      {"under a missing folder", [](const std::string&) { return true; },
       OsFolderPrivacy::kMissing},
      {"the user's, closed", [](const std::string& p) { return OsFolderMake(Wide(p).c_str()); },
       OsFolderPrivacy::kPrivate},
      {"readable by others",
       [](const std::string& p) { return fs::create_directory(p) && chmod(p.c_str(), 0705) == 0; },
       OsFolderPrivacy::kNotPrivate},
      {"writable by the group",
       [](const std::string& p) { return fs::create_directory(p) && chmod(p.c_str(), 0770) == 0; },
       OsFolderPrivacy::kNotPrivate},
      {"a link to a folder of the user's",
       [&](const std::string& p) {
         fs::create_directory_symlink(elsewhere, p);
         return true;
       },
       OsFolderPrivacy::kNotPrivate},
      {"another user's",
       [](const std::string& p) {
         // Only root may give a folder away. The mode stays 0700, so the foreign owner is the one
         // thing that makes this folder not private.
         return geteuid() == 0 && fs::create_directory(p) && chmod(p.c_str(), 0700) == 0 &&
                chown(p.c_str(), 65534, 65534) == 0;
       },
       OsFolderPrivacy::kNotPrivate},
      {"a file", [](const std::string& p) { return testsupport::WriteFileBytes(p, "x"); },
       OsFolderPrivacy::kNotPrivate},
  };
  int i = 0;
  for (const FolderCase& c : folders) {
    SCOPED_TRACE(c.what);
    const std::string path =
        Native(std::string(i == 1 ? "missing/" : "") + "folder" + std::to_string(i));
    ++i;
    if (!c.make(path)) continue;
    EXPECT_EQ(OsFolderCheckPrivate(Wide(path).c_str()), c.privacy);
  }
  EXPECT_EQ(OsFolderCheckPrivate(Wide(elsewhere).c_str()), OsFolderPrivacy::kPrivate);

  // Made private under a mask that would leave it open to all.
  const mode_t mask = umask(0);
  HANDLE made = OsFileOpen(Path("private").c_str(),
                           kOsOpenWrite | kOsOpenCreate | kOsOpenExclusive | kOsOpenPrivate);
  HANDLE plain = OsFileOpen(Path("plain").c_str(), kOsOpenWrite | kOsOpenCreate);
  umask(mask);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  ASSERT_NE(plain, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fs::status(Native("private")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(OsFileIsPrivate(made));
  EXPECT_FALSE(OsFileIsPrivate(plain));
  // Told from the handle, whatever the name shows later.
  ASSERT_EQ(chmod(Native("private").c_str(), 0604), 0);
  // Opening up the mode changes the answer for a handle that is already open, so the state is
  // looked up at each call and not remembered from the opening.
  EXPECT_FALSE(OsFileIsPrivate(made));
  ASSERT_EQ(chmod(Native("plain").c_str(), 0600), 0);
  EXPECT_TRUE(OsFileIsPrivate(plain));
  if (geteuid() == 0) {
    ASSERT_EQ(chown(Native("plain").c_str(), 65534, 65534), 0);
    // The mode is still 0600 here; the change of owner alone makes the file not private.
    EXPECT_FALSE(OsFileIsPrivate(plain));
  }
  OsFileClose(made);
  OsFileClose(plain);

  // A link is not followed when asked, a file is opened as ever.
  fs::create_symlink(Native("private"), Native("link"));
  // The link's target exists and still lets its owner read it, so the refusal comes from the link
  // itself.
  HANDLE linked = OsFileOpen(Path("link").c_str(), kOsOpenRead | kOsOpenNoLink);
  EXPECT_EQ(linked, INVALID_HANDLE_VALUE);
  if (linked != INVALID_HANDLE_VALUE) OsFileClose(linked);
  HANDLE direct = OsFileOpen(Path("private").c_str(), kOsOpenRead | kOsOpenWrite | kOsOpenNoLink);
  EXPECT_NE(direct, INVALID_HANDLE_VALUE);
  if (direct != INVALID_HANDLE_VALUE) OsFileClose(direct);
}

}  // namespace
