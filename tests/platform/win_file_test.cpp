/*
 * Checks a Win32-style file API and its UTF-16 path conversions against the real file system. The
 * file tests prepare files by their native byte names, act on them through the Win32 calls, then
 * read the result back natively, so a fault in the calls cannot hide itself. Outcomes are judged
 * by return value together with GetLastError, which has to be read before another call replaces
 * it. The conversion tests work on strings alone, and the char and char16_t buffers they receive
 * belong to the caller, who releases them with std::free.
 */
#include "platform/win_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "platform/win_path.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The scratch directories are ASCII, so widening byte by byte is enough.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Gives a test its own directory and two spellings of a name inside it: Native for the byte path
// used by the checks, Path for the UTF-16 path handed to the calls under test.
class WinFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name form the directory, for example win_file/WinFileTest.DeleteFile, so
    // tests can reuse short names such as "a" without meeting each other's files.
    dir_ = testsupport::ScratchDir(std::string("win_file/") + info->test_suite_name() + "." +
                                   info->name());
  }
  std::string Native(const std::string& name) const { return dir_ + "/" + name; }
  // Only for ASCII names: Wide turns each char into one unit without decoding, so a UTF-8 name
  // would become wrong units. Tests with other names join UTF-16 text themselves.
  std::u16string Path(const std::string& name) const { return Wide(Native(name)); }
  void Put(const std::string& name, const std::string& data) {
    // ASSERT_TRUE leaves only this helper; the calling test records the failure and carries on.
    ASSERT_TRUE(testsupport::WriteFileBytes(Native(name), data));
  }
  std::string Get(const std::string& name) {
    std::string data;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
    // compile in a function that returns a string.
    EXPECT_TRUE(testsupport::ReadFileBytes(Native(name), &data));
    return data;
  }
  // Shares reading and writing so that one test can hold several handles on the same file.
  // FILE_FLAG_BACKUP_SEMANTICS is not passed, so a folder is refused; tests that need a folder
  // handle call CreateFileW directly.
  HANDLE Open(const std::u16string& path, DWORD access, DWORD disposition) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  std::string dir_;
};

// One row of the creation table. The last error is checked for successful opens too, since
// CREATE_ALWAYS and OPEN_ALWAYS use ERROR_ALREADY_EXISTS beside a valid handle to say the file was
// there.
struct DispositionCase {
  const char* name;
  DWORD disposition;
  bool exists;          // the file is there before the call
  bool opens;           // the call answers a handle
  DWORD lastError;      // GetLastError after the call
  const char* content;  // the file's content afterwards, or null when absent
};

TEST_F(WinFileTest, CreationDispositions) {
  const DispositionCase cases[] = {
      {"open existing, present", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {"open existing, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"create new, missing", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {"create new, present", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {"create always, missing", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"create always, present", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {"open always, missing", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"open always, present", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {"truncate existing, present", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {"truncate existing, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND,
       nullptr},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows use f0 to f9, one file each, so that what one row creates does not count as already
    // present in the next.
    std::string name = "f" + std::to_string(i++);
    if (c.exists) Put(name, "old");
    HANDLE h = Open(Path(name), GENERIC_READ | GENERIC_WRITE, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    // Read before CloseHandle can change it. Nothing resets the error between rows, so a
    // successful open must set ERROR_SUCCESS itself: the third row follows one that ended in
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(GetLastError(), c.lastError);
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    // Null means the call must not have left a file behind, while "" means the file exists and is
    // empty.
    if (c.content == nullptr) {
      EXPECT_FALSE(fs::exists(Native(name)));
    } else {
      EXPECT_EQ(Get(name), c.content);
    }
  }
}

TEST_F(WinFileTest, BadArgumentsAndNonFilesAreRefused) {
  Put("a", "x");
  fs::create_directory(Native("sub"));
  // Two similar rows differ in their error: below a folder that does not exist the answer is
  // ERROR_FILE_NOT_FOUND, but below "a", which is a regular file, it is ERROR_PATH_NOT_FOUND.
  struct Case {
    const char* name;
    std::u16string path;
    DWORD access;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {"directory", Path("sub"), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"empty path", u"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"missing directory", Path("nowhere/a"), GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"file used as directory", Path("a/b"), GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"bad disposition", Path("a"), GENERIC_READ, 9, ERROR_INVALID_PARAMETER},
      {"truncate without write access", Path("a"), GENERIC_READ, TRUNCATE_EXISTING,
       ERROR_INVALID_PARAMETER},
      {"lone surrogate in the name", Path("a") + u"\xD800", GENERIC_READ, OPEN_EXISTING,
       ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Open(c.path, c.access, c.disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // The refused calls, TRUNCATE_EXISTING among them, must be turned down before they touch the
  // file.
  EXPECT_EQ(Get("a"), "x");
}

TEST_F(WinFileTest, NamedPipeIsRefusedWithoutBlocking) {
  if (testsupport::RunCommand("mkfifo '" + Native("pipe") + "'", nullptr) != 0) {
    GTEST_SKIP() << "mkfifo not available";
  }
  // Both directions are tried because a plain POSIX open of a FIFO waits for the other end: a
  // reader for a writer, a writer for a reader. An open that waited would hang the test here.
  for (DWORD access : {GENERIC_READ, GENERIC_WRITE}) {
    EXPECT_EQ(Open(Path("pipe"), access, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
}

// What a name is, asked without opening it: a pipe is told apart from a
// folder and a regular file without waiting for a writer.
TEST_F(WinFileTest, AttributesTellFilesFoldersAndDevicesApart) {
  // The backslash belongs to the name, so this is one file in the scratch directory and needs no
  // folder "a".
  Put("a\\b.pdf", "x");
  fs::create_directory(Native("sub"));
  // Links are followed: the row for this one expects the attributes of the folder it points to.
  fs::create_directory_symlink(Native("sub"), Native("link"));
  // Where mkfifo fails the pipe does not exist, and its row then expects the answer for a missing
  // file, so the other rows still run.
  const bool pipe = testsupport::RunCommand("mkfifo '" + Native("pipe") + "'", nullptr) == 0;
  struct Case {
    const char* name;
    std::u16string path;
    DWORD attributes;
    DWORD error;
  } cases[] = {
      {"regular file", Path("a\\b.pdf"), FILE_ATTRIBUTE_NORMAL, 0},
      {"folder", Path("sub"), FILE_ATTRIBUTE_DIRECTORY, 0},
      {"link to a folder", Path("link"), FILE_ATTRIBUTE_DIRECTORY, 0},
      {"device", u"/dev/null", FILE_ATTRIBUTE_DEVICE, 0},
      {"pipe", Path("pipe"), pipe ? FILE_ATTRIBUTE_DEVICE : INVALID_FILE_ATTRIBUTES,
       pipe ? 0 : ERROR_FILE_NOT_FOUND},
      {"missing", Path("none"), INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {"below a file", Path("a\\b.pdf/c"), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
      {"lone surrogate", Path("a") + u"\xD800", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous row left, so that a failing call which sets no error cannot pass on
    // an old value. For rows that succeed the error is not looked at.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(c.path.c_str()), c.attributes);
    if (c.error != 0) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

// File names are bytes: UTF-16 names are stored as UTF-8, a name that is not
// UTF-8 is reached through the units that carry its bytes, and '\\' is a
// character of the name, not a separator.
TEST_F(WinFileTest, NamesAreBytesAndABackslashStays) {
  fs::create_directory(Native("dir"));
  // A byte that is not part of valid UTF-8 travels as the unit 0xDC00 plus the byte: 0xE9 becomes
  // 0xDCE9. In the last row the backslash does not lead into "dir"; the file sits beside that
  // folder under the name dir\c.pdf.
  struct Case {
    std::u16string name;     // relative to the scratch directory
    const char* nativeName;  // the bytes on disk
  } cases[] = {
      {u"dir/plain.pdf", "dir/plain.pdf"},
      {u"dir/\u00e9t\u00e9.pdf", "dir/\xc3\xa9t\xc3\xa9.pdf"},
      {u"dir/\u6587\u66f8.pdf", "dir/\xe6\x96\x87\xe6\x9b\xb8.pdf"},
      {u"dir/\U0001F600.pdf", "dir/\xf0\x9f\x98\x80.pdf"},
      {u"dir/caf\xDCE9.pdf", "dir/caf\xe9.pdf"},
      {u"dir/a\\b.pdf", "dir/a\\b.pdf"},
      {u"dir\\c.pdf", "dir\\c.pdf"},
  };
  const std::u16string base = Wide(dir_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nativeName);
    // The name is added to the widened base as UTF-16, because Path would not decode it.
    HANDLE h = Open(base + u"/" + c.name, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(CloseHandle(h));
    // Reading by the byte name proves how the name was stored. The delete that follows must then
    // find the same file from the UTF-16 form.
    EXPECT_EQ(Get(c.nativeName), "abc");
    EXPECT_TRUE(DeleteFileW((base + u"/" + c.name).c_str()));
    EXPECT_FALSE(fs::exists(Native(c.nativeName)));
  }
  // A lone surrogate that carries no byte names no file.
  EXPECT_EQ(Open(base + u"/x\xD800.pdf", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(WinFileTest, ReadWriteAndAccessRights) {
  Put("a", "hello world");
  HANDLE r = Open(Path("a"), GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  char buf[32] = {};
  DWORD n = 99;
  EXPECT_TRUE(ReadFile(r, buf, 5, &n, nullptr));
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(std::string(buf, 5), "hello");
  // Asks for 32 bytes with 6 left. A short read is a success, and only the count tells how much of
  // the buffer is valid.
  EXPECT_TRUE(ReadFile(r, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(std::string(buf, 6), " world");
  // At the end a read succeeds with nothing.
  EXPECT_TRUE(ReadFile(r, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u);
  // A read-only handle does not write, flush or cut.
  EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(FlushFileBuffers(r));
  EXPECT_FALSE(SetEndOfFile(r));
  EXPECT_TRUE(CloseHandle(r));

  HANDLE w = Open(Path("a"), GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadFile(w, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // OPEN_EXISTING keeps the content and starts at position 0, so a single byte replaces the 'h'
  // and the rest stays.
  EXPECT_TRUE(WriteFile(w, "J", 1, &n, nullptr));
  EXPECT_TRUE(FlushFileBuffers(w));
  EXPECT_TRUE(CloseHandle(w));
  EXPECT_EQ(Get("a"), "Jello world");
}

TEST_F(WinFileTest, StaleAndForeignHandlesAreRefused) {
  Put("a", "x");
  HANDLE h = Open(Path("a"), GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(h));
  // Its address stands for a pointer that is neither null nor a handle any call gave out. The
  // closed handle is in the list as well, and no file is opened after the close, since a new
  // handle might take the same value.
  int local = 0;
  char buf[4];
  DWORD n;
  for (HANDLE bad :
       {h, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr), static_cast<HANDLE>(&local)}) {
    EXPECT_FALSE(ReadFile(bad, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(SetFilePointer(bad, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_FALSE(CloseHandle(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST_F(WinFileTest, FilePointerMoves) {
  Put("a", "0123456789");
  HANDLE h = Open(Path("a"), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The rows depend on their order, as they share one handle: 3 from the start, 3 + 2 = 5, 10 - 1
  // = 9, the end at 10, then 10 + 5 = 15. From there -20 would give -5 and is refused.
  struct Case {
    LONG distance;
    DWORD method;
    DWORD result;  // new position or INVALID_SET_FILE_POINTER
    DWORD error;
  } cases[] = {
      {3, FILE_BEGIN, 3, ERROR_SUCCESS},
      {2, FILE_CURRENT, 5, ERROR_SUCCESS},
      {-1, FILE_END, 9, ERROR_SUCCESS},
      {0, FILE_END, 10, ERROR_SUCCESS},
      {5, FILE_END, 15, ERROR_SUCCESS},  // past the end is allowed here
      {-20, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
      {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
      {0, 7, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(SetFilePointer(h, c.distance, nullptr, c.method), c.result);
    // Checked on success too: INVALID_SET_FILE_POINTER can also be the low half of a real
    // position, and then only the last error tells the two apart.
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The refused moves left the pointer at 15.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 15u);
  // With a high part the position may pass 4 GB; without one it may not.
  LONG high = 1;
  // High part 1 and low part 4 make position 0x100000004. The call returns the low half and writes
  // the high half back through the pointer.
  EXPECT_EQ(SetFilePointer(h, 4, &high, FILE_BEGIN), 4u);
  EXPECT_EQ(high, 1);
  // Merely asking for the position fails here, because without a high part the answer 4 would hide
  // the 4 GB above it.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  high = 0;
  EXPECT_EQ(SetFilePointer(h, 2, &high, FILE_BEGIN), 2u);
  EXPECT_EQ(high, 0);
  EXPECT_TRUE(CloseHandle(h));
}

TEST_F(WinFileTest, SetEndOfFileCutsAndExtendsAtThePointer) {
  Put("a", "0123456789");
  HANDLE h = Open(Path("a"), GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  EXPECT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 4u);
  // Position 6 lies past the new end at 4. The move alone does not change the file; SetEndOfFile
  // then grows it, and the gap reads as zero bytes.
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  EXPECT_TRUE(SetEndOfFile(h));
  EXPECT_TRUE(CloseHandle(h));
  // The length is given because the text holds NUL characters, at which a plain C string would
  // stop.
  EXPECT_EQ(Get("a"), std::string("0123\0\0", 6));
}

TEST_F(WinFileTest, GetFileSizeNeverAnswersAShortenedSize) {
  std::error_code ec;
  // Split into halves this is high 1 and low 5. A caller who passes no high pointer would take the
  // 5 for the whole size, so that call must fail instead.
  const std::uint64_t big = 0x100000005ull;  // 4 GB + 5, sparse
  Put("big", "");
  fs::resize_file(Native("big"), big, ec);
  if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
  HANDLE h = Open(Path("big"), GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
  DWORD high = 0;
  EXPECT_EQ(GetFileSize(h, &high), 5u);
  EXPECT_EQ(high, 1u);
  EXPECT_TRUE(CloseHandle(h));
  // Not left for later because of its nominal size. The error code overload keeps a failed removal
  // from throwing.
  fs::remove(Native("big"), ec);
}

// FILE_APPEND_DATA alone: each write goes to the end of the file as it is
// then, whatever another handle did meanwhile; the pointer tells where.
TEST_F(WinFileTest, AppendOnlyWritesLandAtTheEndOfTheMoment) {
  // What happens to the file between opening the append handle and writing through it. The action
  // is a plain function pointer, so its lambdas capture nothing and get the other handle as an
  // argument. The field end is the pointer expected after the two bytes: 10 + 2, 12 + 2 and 4 + 2.
  struct Case {
    const char* what;
    void (*meanwhile)(HANDLE other);
    const char* content;
    DWORD end;
  } cases[] = {
      {"nothing", [](HANDLE) {}, "0123456789ab", 12},
      {"appended",
       [](HANDLE o) {
         DWORD n = 0;
         SetFilePointer(o, 0, nullptr, FILE_END);
         WriteFile(o, "XY", 2, &n, nullptr);
       },
       "0123456789XYab", 14},
      {"cut",
       [](HANDLE o) {
         SetFilePointer(o, 4, nullptr, FILE_BEGIN);
         SetEndOfFile(o);
       },
       "0123ab", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("a", "0123456789");
    HANDLE append = Open(Path("a"), FILE_APPEND_DATA, OPEN_EXISTING);
    HANDLE other = Open(Path("a"), GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(append, INVALID_HANDLE_VALUE);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // Must run after both opens and before the write. An end remembered from the open would put
    // "ab" at 10, over "XY" in the second row and beyond the cut end in the third.
    c.meanwhile(other);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(append, "ab", 2, &written, nullptr));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(SetFilePointer(append, 0, nullptr, FILE_CURRENT), c.end);
    EXPECT_TRUE(CloseHandle(other));
    EXPECT_TRUE(CloseHandle(append));
    EXPECT_EQ(Get("a"), c.content);
  }
  // An append-only handle reads nothing and can still cut the file.
  HANDLE append = Open(Path("a"), FILE_APPEND_DATA, OPEN_EXISTING);
  char b[4];
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(append, b, 4, &read, nullptr));
  // The last row left "0123ab", so a cut at 2 leaves "01". The pointer can be moved on an append
  // handle; it only has no say in where writes go.
  EXPECT_EQ(SetFilePointer(append, 2, nullptr, FILE_BEGIN), 2u);
  EXPECT_TRUE(SetEndOfFile(append));
  EXPECT_TRUE(CloseHandle(append));
  EXPECT_EQ(Get("a"), "01");
}

// A write at a position (an OVERLAPPED's offset) lands there, over the
// file's own bytes, and leaves the file pointer where it stood; an
// append-only handle refuses it, since its writes can only append.
TEST_F(WinFileTest, WritesAtAPositionLeaveThePointer) {
  Put("a", "0123456789");
  HANDLE w = Open(Path("a"), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SetFilePointer(w, 7, nullptr, FILE_BEGIN), 7u);
  OVERLAPPED at = {};
  // The two bytes replace those at 2 and 3, giving "01XY456789", while the pointer stays at the 7
  // set just before.
  at.Offset = 2;
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(w, "XY", 2, &n, &at));
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(SetFilePointer(w, 0, nullptr, FILE_CURRENT), 7u);
  char b[4] = {};
  EXPECT_FALSE(ReadFile(w, b, 3, &n, &at));  // reads take no position
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(CloseHandle(w));

  HANDLE append = Open(Path("a"), FILE_APPEND_DATA, OPEN_EXISTING);
  ASSERT_NE(append, INVALID_HANDLE_VALUE);
  at.Offset = 0;
  // A value no call would leave, so the 0 checked below must have been written by the failing
  // call.
  n = 99;
  EXPECT_FALSE(WriteFile(append, "ZZ", 2, &n, &at));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(CloseHandle(append));
  EXPECT_EQ(Get("a"), "01XY456789");
}

// A lock is held by its handle: another handle, in this program or another,
// cannot take one until it is released or its handle closed.
TEST_F(WinFileTest, LocksExcludeOtherHandles) {
  Put("a", "0123456789");
  HANDLE first = Open(Path("a"), GENERIC_WRITE, OPEN_EXISTING);
  HANDLE second = Open(Path("a"), FILE_APPEND_DATA, OPEN_EXISTING);
  // Opened only to be closed while second holds the lock. POSIX fcntl record locks are dropped
  // when the process closes any descriptor of the file, so a lock built on them would be lost at
  // that point.
  HANDLE reader = Open(Path("a"), GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Serves as low and high half of the length, which makes the range reach from 0 over any
  // possible file size.
  const DWORD all = 0xFFFFFFFFu;
  EXPECT_TRUE(LockFile(first, 0, 0, all, all));
  EXPECT_FALSE(LockFile(second, 0, 0, all, all));
  EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
  // A range past the end is covered too: the lock is on the whole file.
  EXPECT_FALSE(LockFile(second, 100, 0, 1, 0));
  EXPECT_TRUE(UnlockFile(first, 0, 0, all, all));
  EXPECT_TRUE(LockFile(second, 0, 0, all, all));
  EXPECT_FALSE(LockFile(first, 0, 0, 1, 0));
  // Closing the holder releases; closing some other handle does not.
  EXPECT_TRUE(CloseHandle(reader));
  EXPECT_FALSE(LockFile(first, 0, 0, 1, 0));
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_TRUE(LockFile(first, 0, 0, all, all));
  // A handle that cannot write takes no lock; an empty range is no range.
  HANDLE readOnly = Open(Path("a"), GENERIC_READ, OPEN_EXISTING);
  EXPECT_FALSE(LockFile(readOnly, 0, 0, all, all));
  // The first handle holds the lock at this moment, yet the answer is not ERROR_LOCK_VIOLATION:
  // missing write access is reported ahead of the conflict.
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(LockFile(first, 0, 0, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(CloseHandle(readOnly));
  EXPECT_TRUE(CloseHandle(first));
}

TEST_F(WinFileTest, DeleteFile) {
  Put("a", "x");
  fs::create_directory(Native("sub"));
  EXPECT_TRUE(DeleteFileW(Path("a").c_str()));
  EXPECT_FALSE(fs::exists(Native("a")));
  EXPECT_FALSE(DeleteFileW(Path("a").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The folder is empty, so a delete that also removes empty directories, as the POSIX remove
  // function does, would wrongly succeed.
  EXPECT_FALSE(DeleteFileW(Path("sub").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(fs::exists(Native("sub")));
}

TEST_F(WinFileTest, DiskFreeSpace) {
  ULARGE_INTEGER available, total, free;
  ASSERT_TRUE(GetDiskFreeSpaceExW(Wide(dir_).c_str(), &available, &total, &free));
  EXPECT_GT(total.QuadPart, 0u);
  // The figures depend on the machine, so only their order is checked. What the caller may use can
  // be less than what is free, for example because of quotas or reserved blocks.
  EXPECT_LE(available.QuadPart, free.QuadPart);
  EXPECT_LE(free.QuadPart, total.QuadPart);
  EXPECT_TRUE(GetDiskFreeSpaceExW(nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(GetDiskFreeSpaceExW(Path("missing/dir").c_str(), &available, nullptr, nullptr));
}

TEST_F(WinFileTest, MappedFileReadsTheFile) {
  // More than 64 KB, so that a second view can start at offset 65536 and still cover the remaining
  // 34464 bytes.
  std::string data(100000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  Put("a", data);
  HANDLE f = CreateFileForMappingW(Path("a").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // Both size halves are zero, which asks for a mapping as long as the file is now.
  HANDLE m = CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(m, nullptr);
  // Read-only file: no writable mapping or view.
  EXPECT_EQ(CreateFileMappingW(f, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Offsets are aligned to 64 KB and must lie inside the mapping.
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 100, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 200000), nullptr);
  // Length 0 maps everything from the offset to the end of the mapping, whereas the 200000 bytes
  // asked for above exceed its 100000.
  void* view = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  void* tail = MapViewOfFile(m, FILE_MAP_READ, 0, 65536, 0);
  ASSERT_NE(tail, nullptr);
  // The views outlive both handles.
  EXPECT_TRUE(CloseHandle(f));
  EXPECT_TRUE(CloseHandle(m));
  EXPECT_EQ(std::memcmp(view, data.data(), data.size()), 0);
  EXPECT_EQ(std::memcmp(tail, data.data() + 65536, data.size() - 65536), 0);
  // Only the address MapViewOfFile returned releases a view; one inside it is refused and the view
  // stays mapped. For the same reason the second unmap of view at the end fails.
  EXPECT_FALSE(UnmapViewOfFile(static_cast<char*>(view) + 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(UnmapViewOfFile(tail));
  EXPECT_FALSE(UnmapViewOfFile(view));
}

TEST_F(WinFileTest, WritableMappingWritesBack) {
  Put("a", "abcdef");
  HANDLE f = CreateFileForMappingW(Path("a").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  HANDLE m = CreateFileMappingW(f, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(m, nullptr);
  auto* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  view[2] = 'X';
  // Unlike unmapping, a flush may start inside a view. Length 0 in the next call means up to the
  // view's end.
  EXPECT_TRUE(FlushViewOfFile(view + 2, 1));
  EXPECT_TRUE(FlushViewOfFile(view, 0));
  // The address of a local variable lies in no view.
  EXPECT_FALSE(FlushViewOfFile(&f, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(m));
  EXPECT_TRUE(CloseHandle(f));
  EXPECT_EQ(Get("a"), "abXdef");
}

TEST_F(WinFileTest, MappingRefusals) {
  Put("empty", "");
  HANDLE f = CreateFileForMappingW(Path("empty").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // With size 0 the mapping would take the file's length, which is also 0, and there is nothing to
  // map.
  EXPECT_EQ(CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  EXPECT_EQ(CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 10, nullptr), nullptr);
  EXPECT_EQ(CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, u"name"), nullptr);
  // The file is still empty, so this error shows that the name is refused before the size is
  // looked at.
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  // In Win32 this handle asks for memory with no file behind it; here a mapping needs a real file.
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 10, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A file handle is not a mapping handle.
  EXPECT_EQ(MapViewOfFile(f, FILE_MAP_READ, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(CloseHandle(f));
}

// Folders: made private, refused when taken; renames that never replace;
// listings by pattern; a folder handle that only flushes.
TEST_F(WinFileTest, FoldersRenamesAndListings) {
  EXPECT_TRUE(CreateDirectoryW(Path("f").c_str(), nullptr));
  // Access for the owner alone, mode 0700. The mask drops the bits that are not permissions for
  // owner, group or others.
  EXPECT_EQ(fs::status(Native("f")).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_FALSE(CreateDirectoryW(Path("f").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryW(Path("missing/f").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  // Each file holds one byte, which the listing below relies on when it checks nFileSizeLow.
  Put("f/a.rec", "a");
  Put("f/b.rec", "b");
  Put("f/c.tmp", "c");
  // A plain POSIX rename would silently replace the target, so the content of b.rec is checked as
  // well as the error.
  EXPECT_FALSE(MoveFileW(Path("f/a.rec").c_str(), Path("f/b.rec").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Get("f/b.rec"), "b");
  EXPECT_TRUE(MoveFileW(Path("f/a.rec").c_str(), Path("f/d.rec").c_str()));
  EXPECT_EQ(Get("f/d.rec"), "a");

  struct Case {
    const char* pattern;
    std::set<std::string> names;
  } cases[] = {
      {"f/*.rec", {"b.rec", "d.rec"}},
      {"f/*", {"b.rec", "c.tmp", "d.rec"}},
      {"f/?.tmp", {"c.tmp"}},
      {"f/*.none", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::set<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Path(c.pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    } else {
      // The first call has already filled in an entry, so the body runs before FindNextFileW is
      // asked for more.
      do {
        std::u16string name(data.cFileName);
        names.insert(std::string(name.begin(), name.end()));
        EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(data.nFileSizeLow, 1u);
      } while (FindNextFileW(find, &data));
      // Tells a finished listing from one that broke off, since FindNextFileW returns false for
      // both.
      EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
      EXPECT_TRUE(FindClose(find));
    }
    EXPECT_EQ(names, c.names);
  }

  HANDLE folder = CreateFileW(Path("f").c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(folder, &info));
  EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  // Works although the handle was opened with no access rights, while the read after it is
  // refused.
  EXPECT_TRUE(FlushFileBuffers(folder));
  char byte;
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(folder, &byte, 1, &read, nullptr));
  EXPECT_TRUE(CloseHandle(folder));
  // Without the flag a folder is no file; with it a file stays a file.
  EXPECT_EQ(Open(Path("f"), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  HANDLE file = CreateFileW(Path("f/b.rec").c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(GetFileInformationByHandle(file, &info));
  EXPECT_EQ(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(CloseHandle(file));
}

TEST(WinPath, ConversionsRoundTrip) {
  struct Case {
    const char16_t* wide;
    const char* utf8;
  } cases[] = {
      {u"", ""},
      {u"plain", "plain"},
      {u"caf\u00e9", "caf\xc3\xa9"},
      {u"\u0416\u6587", "\xd0\x96\xe6\x96\x87"},
      {u"\U0001F600x", "\xf0\x9f\x98\x80x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    // Each direction returns a new buffer or null. The last row puts a plain character after the
    // surrogate pair, so a conversion that miscounted the pair's two units would lose or repeat
    // it.
    char* narrow = WinUtf16ToUtf8(c.wide);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, c.utf8);
    char16_t* back = WinUtf8ToUtf16(narrow);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::u16string(back), std::u16string(c.wide));
    std::free(narrow);
    std::free(back);
  }
}

TEST(WinPath, MalformedInput) {
  // Towards UTF-8 a lone surrogate fails the whole conversion. The other direction, in the table
  // below, does not fail but puts in U+FFFD.
  EXPECT_EQ(WinUtf16ToUtf8(u"a\xDC00"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  EXPECT_EQ(WinUtf16ToUtf8(u"\xD800z"), nullptr);
  // A malformed sequence gives one U+FFFD as a whole, not one for each byte: the three bytes of
  // the encoded surrogate become a single unit. The first literal is split because "b" would
  // otherwise be read as part of the hex escape.
  struct Case {
    const char* utf8;
    std::u16string wide;
  } cases[] = {
      {"a\xff"
       "b",
       u"a\uFFFDb"},
      {"\xc3", u"\uFFFD"},          // cut short at the end
      {"\xc0\xaf", u"\uFFFD"},      // overlong
      {"\xed\xa0\x80", u"\uFFFD"},  // encoded surrogate
  };
  for (const auto& c : cases) {
    char16_t* w = WinUtf8ToUtf16(c.utf8);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::u16string(w), c.wide) << c.utf8;
    std::free(w);
  }
  // Separators are neither translated nor trimmed: the backslashes, even the last one, come
  // through as they are.
  char* native = WinPathToNative(u"a\\b/c\\");
  ASSERT_NE(native, nullptr);
  EXPECT_STREQ(native, "a\\b/c\\");
  std::free(native);
}

// Every byte sequence comes back exactly from UTF-16: all one- and two-byte
// sequences, the awkward longer ones, and random names.
TEST(WinPath, EveryByteSequenceComesBackExactly) {
  // Goes from bytes to UTF-16 and back, freeing both buffers. A refused conversion yields
  // "(null)", which then shows up as a mismatch instead of a crash.
  auto roundTrip = [](const std::string& bytes) {
    char16_t* wide = WinPathFromNative(bytes.c_str());
    if (wide == nullptr) return std::string("(null)");
    char* back = WinPathToNative(wide);
    std::free(wide);
    if (back == nullptr) return std::string("(null)");
    std::string out = back;
    std::free(back);
    return out;
  };
  // Counted rather than checked one by one, as there are 255 + 255 * 255 = 65280 sequences. Zero
  // is left out because it ends a C string.
  int failures = 0;
  for (int a = 1; a < 256; ++a) {
    failures += roundTrip(std::string(1, char(a))) != std::string(1, char(a));
    for (int b = 1; b < 256; ++b) {
      const std::string two = {char(a), char(b)};
      failures += roundTrip(two) != two;
    }
  }
  EXPECT_EQ(failures, 0);
  // The third entry is the hard one: ED B3 A9 would decode to the unit 0xDCE9, which stands for
  // the single byte E9. Its three bytes must therefore be carried separately, or the name would
  // come back shorter.
  const std::string awkward[] = {
      "caf\xe9.pdf",          // Latin-1
      "\xed\xa0\x80x",         // an encoded surrogate: three carried bytes
      "\xed\xb3\xa9",          // the UTF-8 form of a carrying unit itself
      "\xc3",                 // cut short at the end
      "\xe2\x82" "A\xc3\xa9",  // cut short before a plain byte, then valid
      "\xc0\xaf",             // overlong '/'
      "\xf4\x90\x80\x80",     // past U+10FFFF
      "\xf0\x9f\x98\x80\xff", // valid four bytes, then a stray one
      "a\\b\\",               // backslashes
  };
  for (const std::string& bytes : awkward) EXPECT_EQ(roundTrip(bytes), bytes) << bytes;
  // A fixed seed and wrapping unsigned arithmetic give the same names on every run, so a failure
  // can be repeated.
  std::uint32_t seed = 2024;
  for (int i = 0; i < 2000; ++i) {
    std::string bytes;
    // Lengths run from 1 to 24; the first is 1 + 2024 % 24 = 9.
    const int n = 1 + int(seed % 24);
    for (int k = 0; k < n; ++k) {
      seed = seed * 1103515245u + 12345u;
      // Taken from the middle bits because the lowest bits of such a generator repeat after few
      // steps. A zero byte is replaced below, as it would end the name early.
      const char c = char((seed >> 16) & 0xFF);
      bytes.push_back(c == 0 ? 'z' : c);
    }
    ASSERT_EQ(roundTrip(bytes), bytes);
  }
  // Valid UTF-8 stays plain text; only the bytes that do not decode are carried.
  std::u16string wide;
  // E9 announces a longer sequence but a space follows, so it is carried as 0xDCE9; C3 A9 is valid
  // and becomes an ordinary é.
  utf::PathFromNative("caf\xe9 \xc3\xa9", &wide);
  EXPECT_EQ(wide, u"caf\xDCE9 \u00e9");
  // Units that carry no byte name nothing.
  for (const char16_t* bad : {u"\xD800", u"\xDC00", u"\xDC7F", u"a\xDBFF"}) {
    // 0xDC7F sits just below the carrying units, which start at 0xDC80: bytes under 0x80 are plain
    // ASCII and never need carrying.
    EXPECT_EQ(WinPathToNative(bad), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  }
}

// A carried byte shows as its Windows-1252 character.
TEST(WinPath, CarriedBytesShowReadably) {
  // For showing only, not for opening files: the name's byte E9 comes out as the two bytes C3 A9,
  // which would name a different file. Byte 80 becomes the euro sign, as in Windows-1252.
  struct Case {
    std::u16string text;
    const char* shown;
  } const cases[] = {
      {u"caf\xDCE9.pdf", "caf\xc3\xa9.pdf"},                   // é
      {u"\xDC80 \xDC9F \xDCFF", "\xe2\x82\xac \xc5\xb8 \xc3\xbf"},  // € Ÿ ÿ
      {u"\U0001F600", "\xf0\x9f\x98\x80"},                      // a pair is itself
      {u"a\xD800", "a\xef\xbf\xbd"},                            // not a carried byte
  };
  for (const Case& c : cases) EXPECT_EQ(utf::DisplayUtf8(c.text), c.shown);
  // The same mapping for a single unit; one that carries no byte is returned unchanged.
  EXPECT_EQ(utf::DisplayUnit(0xDCE9), u'\u00e9');
  EXPECT_EQ(utf::DisplayUnit(u'x'), u'x');
}

// The one conversion every caller uses: what cannot be converted becomes
// U+FFFD and the answer says so.
TEST(Utf, WholeTextsReplaceWhatCannotBeConverted) {
  // The field whole is the expected return value, false as soon as one unit had to be replaced.
  // The text is still converted to its end, as the "b" after the lone low surrogate shows.
  struct Case {
    std::u16string wide;
    const char* utf8;
    bool whole;
  } const toUtf8[] = {
      {u"caf\u00e9", "caf\xc3\xa9", true},
      {u"\U0001F600", "\xf0\x9f\x98\x80", true},
      {u"a\xD800", "a\xef\xbf\xbd", false},      // high surrogate at the end
      {u"\xDC00" u"b", "\xef\xbf\xbd" "b", false},  // low surrogate alone
  };
  for (const Case& c : toUtf8) {
    // Starts with content so that a conversion which overwrote the output instead of adding to it
    // would be noticed.
    std::string out = "x";
    EXPECT_EQ(utf::Utf16ToUtf8(c.wide, &out), c.whole) << c.utf8;
    EXPECT_EQ(out, std::string("x") + c.utf8);  // appended
  }
  // Strings with explicit lengths, so that the last row can hold a NUL, which is converted like
  // any other character. In the second row the "A" that interrupts the sequence is kept and not
  // swallowed by the replacement.
  struct Back {
    std::string utf8;
    std::u16string wide;
    bool whole;
  } const toUtf16[] = {
      {"\xf0\x9f\x98\x80", u"\U0001F600", true},
      {"\xe2\x82" "A", u"\uFFFD" "A", false},  // cut short before a plain byte
      {"\xf4\x90\x80\x80", u"\uFFFD", false},  // past U+10FFFF
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
  };
  for (const Back& c : toUtf16) {
    std::u16string out;
    EXPECT_EQ(utf::Utf8ToUtf16(c.utf8, &out), c.whole);
    EXPECT_EQ(out, c.wide);
  }
  std::string one;
  // Neither a surrogate nor a value past 0x10FFFF has a UTF-8 form, so each adds the three bytes
  // of U+FFFD.
  utf::AppendUtf8(&one, 0xD800);
  utf::AppendUtf8(&one, 0x110000);
  EXPECT_EQ(one, "\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
