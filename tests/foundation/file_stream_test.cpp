/*
 * Checks the file streams against real files in a scratch folder: buffered and mapped reading,
 * writing, truncating and stream-to-stream copying. The input tests use a patterned file and
 * mostly a 16-byte buffer, so that refills, pushed-back bytes and seeks meet at known offsets.
 * What they guard is one logical position, shared by GetChar, UngetChar, Read, Skip, Seek and
 * Tell, whichever of them moved it last. Success is mostly -1 and failure 0, while counts and
 * bytes are returned as they are. The copy tests use two in-memory streams instead, which can
 * refuse bytes and count reads.
 */
#include "foundation/file_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/os_file.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

String Str(const std::string& s) {
  std::u16string w(s.begin(), s.end());
  return String(w.c_str(), -1, 0);
}

// Distinct bytes, so that a byte tells its offset (within 256).
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  return s;
}
// The value GetChar should answer at offset i, from 0 to 255, so it never equals the end marker
// -1. At(0) is 11 and At(1) is 48; since 37 is odd, the values repeat only after 256 bytes.
int At(size_t i) { return static_cast<int>((i * 37 + 11) & 0xFF); }

// Gives each test a folder named after it, so that files such as "a" or "o" are not shared between
// tests.
class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testsupport::ScratchDir(std::string("file_stream/") + info->name());
  }
  std::string Native(const std::string& name) const { return dir_ + "/" + name; }
  String Path(const std::string& name) const { return Str(Native(name)); }
  void Put(const std::string& name, const std::string& data) {
    ASSERT_TRUE(testsupport::WriteFileBytes(Native(name), data));
  }
  std::string Get(const std::string& name) {
    std::string data;
    EXPECT_TRUE(testsupport::ReadFileBytes(Native(name), &data));
    return data;
  }
  // Overwrites bytes of the file on disk behind the stream's back.
  void Poke(const std::string& name, size_t offset, const std::string& bytes) {
    // Opening for both reading and writing keeps the existing contents; for writing alone it would
    // empty the file first.
    std::fstream f(Native(name), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string dir_;
};

TEST_F(FileStreamTest, OpenFailuresGiveAStreamThatIsNotOk) {
  // A folder can exist and still not be readable as a file, so it must fail just as a missing name
  // does.
  fs::create_directory(Native("dir"));
  for (const char* name : {"missing", "dir"}) {
    FileInputStream s(Path(name), 4096);
    EXPECT_EQ(s.Ok(), 0) << name;
    EXPECT_EQ(s.GetChar(), -1);
    // A stream that is not ok answers -1, which differs from the 1 of a good stream at its end.
    EXPECT_EQ(s.AtEnd(), -1);
    char b[4];
    EXPECT_EQ(s.Read(b, 4), 0);
    EXPECT_EQ(s.Skip(4), 0);
    EXPECT_EQ(s.Seek(0), 0);
    s.Close();
  }
}

TEST_F(FileStreamTest, EmptyFile) {
  Put("empty", "");
  FileInputStream s(Path("empty"), 4096);
  ASSERT_EQ(s.Ok(), -1);
  // An empty file opens well: size 0 and an immediate end are not errors.
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.GetChar(), -1);
  EXPECT_EQ(s.AtEnd(), 1);
  EXPECT_EQ(s.Seek(0), -1);  // the empty window's end
  EXPECT_EQ(s.Seek(1), 0);
}

TEST_F(FileStreamTest, ReadsEveryByteAcrossRefills) {
  Put("a", Pattern(1000));
  // 1000 bytes through a 16-byte buffer take 62 full refills and a last one of 8, so the loop
  // crosses each kind of edge.
  FileInputStream s(Path("a"), 16);
  ASSERT_EQ(s.Ok(), -1);
  EXPECT_EQ(s.Size(), 1000u);
  // Rewind answers 0 here, unlike Seek, whose success is -1.
  EXPECT_EQ(s.Rewind(), 0);
  for (size_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(s.Tell(), i);
    ASSERT_EQ(s.AtEnd(), 0);
    ASSERT_EQ(s.GetChar(), At(i)) << i;
  }
  EXPECT_EQ(s.GetChar(), -1);
  EXPECT_EQ(s.AtEnd(), 1);
  EXPECT_EQ(s.Tell(), 1000u);
}

TEST_F(FileStreamTest, PushBack) {
  Put("a", Pattern(40));
  FileInputStream s(Path("a"), 16);
  // Unget then get answers the same byte and leaves Tell where it was.
  for (int i = 0; i < 20; ++i) s.GetChar();
  EXPECT_EQ(s.Tell(), 20u);
  s.UngetChar(At(19));
  EXPECT_EQ(s.Tell(), 19u);
  EXPECT_EQ(s.AtEnd(), 0);
  EXPECT_EQ(s.GetChar(), At(19));
  EXPECT_EQ(s.Tell(), 20u);
  // A second unget replaces the first byte without stepping back twice.
  s.UngetChar('x');
  // There is room for one pushed-back byte. Tell goes from 20 to 19 at the first unget and stays
  // there at the second.
  s.UngetChar('y');
  EXPECT_EQ(s.Tell(), 19u);
  EXPECT_EQ(s.GetChar(), 'y');
  // The replaced byte cost nothing: reading goes on at offset 20, right after the one that was
  // given back.
  EXPECT_EQ(s.GetChar(), At(20));
  // The end marker is not a byte to give back.
  s.UngetChar(-1);
  EXPECT_EQ(s.Tell(), 21u);
  EXPECT_EQ(s.GetChar(), At(21));
  // Read and Skip of 0 bytes keep a pushed-back byte waiting.
  s.UngetChar('z');
  char b[4];
  EXPECT_EQ(s.Read(b, 0), 0);
  EXPECT_EQ(s.Skip(0), 0);
  EXPECT_EQ(s.GetChar(), 'z');
}

TEST_F(FileStreamTest, ReadAfterPushBackTakesBufferThenFile) {
  Put("a", Pattern(100));
  FileInputStream s(Path("a"), 16);
  for (int i = 0; i < 13; ++i) s.GetChar();  // 3 bytes left in the buffer
  s.UngetChar(At(12));
  unsigned char b[10];
  // The ten bytes come from three places: the pushed-back byte 12, then 13 to 15 from the buffer,
  // then 16 to 21 from the file. Offset 22 is next.
  EXPECT_EQ(s.Read(b, 10), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b[i], At(12 + i)) << i;
  EXPECT_EQ(s.Tell(), 22u);
  // Single bytes go on from there (the buffer is refilled at 22).
  EXPECT_EQ(s.GetChar(), At(22));
  // A read across the end comes back short.
  std::vector<unsigned char> rest(200);
  // The single read above moved the position to 23, which leaves 100 - 23 = 77 bytes.
  EXPECT_EQ(s.Read(rest.data(), 200), 77);
  EXPECT_EQ(rest[76], At(99));
  EXPECT_EQ(s.Read(rest.data(), 200), 0);
  EXPECT_EQ(s.AtEnd(), 1);
}

TEST_F(FileStreamTest, ReadWithoutBufferSkips) {
  Put("a", Pattern(100));
  FileInputStream s(Path("a"), 16);
  // A null target still moves the position and counts the bytes, but stores none.
  EXPECT_EQ(s.Read(nullptr, 30), 30);
  EXPECT_EQ(s.Tell(), 30u);
  EXPECT_EQ(s.GetChar(), At(30));
}

TEST_F(FileStreamTest, SkipReportsHowFarItGot) {
  // Buffer of 16 over 100 bytes: the first GetChar buffers 0..15.
  Put("a", Pattern(100));
  // A pushed-back byte counts as one of those skipped: five reads and an unget leave Tell at 4,
  // and skipping 3 gives 7. Past the end the result is what was left, so from 1 a skip of 500
  // gives 99. A negative count moves nothing.
  struct Case {
    const char* name;
    int before;     // bytes read first with GetChar
    bool pushBack;  // unget the last of them
    int n;
    int result;
    unsigned tell;
    int next;  // next GetChar
  } cases[] = {
      {"within the buffer", 1, false, 10, 10, 11, At(11)},
      {"to the buffer's end", 1, false, 15, 15, 16, At(16)},
      {"beyond the buffer", 1, false, 40, 40, 41, At(41)},
      {"with a pushed-back byte", 5, true, 3, 3, 7, At(7)},
      {"pushed-back byte, beyond", 5, true, 50, 50, 54, At(54)},
      {"exactly to the end", 1, false, 99, 99, 100, -1},
      {"past the end", 1, false, 500, 99, 100, -1},
      {"past the end from the end", 100, false, 5, 0, 100, -1},
      {"negative", 3, false, -4, 0, 3, At(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stream for each row, so that the buffer always starts at offset 0 and the edges fall
    // where the rows expect.
    FileInputStream s(Path("a"), 16);
    for (int i = 0; i < c.before; ++i) s.GetChar();
    if (c.pushBack) s.UngetChar(At(c.before - 1));
    EXPECT_EQ(s.Skip(c.n), c.result);
    EXPECT_EQ(s.Tell(), c.tell);
    // Checked before the next GetChar: the stream must know that it stands at the end without a
    // failed read first.
    EXPECT_EQ(s.AtEnd(), c.next == -1 ? 1 : 0);
    EXPECT_EQ(s.GetChar(), c.next);
  }
}

TEST_F(FileStreamTest, SeekInsideTheWindowDoesNotTouchTheFile) {
  Put("a", Pattern(100));
  FileInputStream s(Path("a"), 16);
  for (int i = 0; i < 5; ++i) s.GetChar();  // window 0..16
  Poke("a", 0, std::string(100, 'Q'));      // the file changes under it
  // All three offsets lie in the 16 bytes already buffered, so the old values prove that nothing
  // was read again.
  for (unsigned target : {0u, 3u, 15u}) {
    EXPECT_EQ(s.Seek(target), -1);
    EXPECT_EQ(s.Tell(), target);
    EXPECT_EQ(s.GetChar(), At(target)) << target;  // still the buffered byte
  }
  // The window's end is a valid target although no byte is buffered there, and the read after it
  // has to refill.
  EXPECT_EQ(s.Seek(16), -1);  // the window's end
  EXPECT_EQ(s.Tell(), 16u);
  EXPECT_EQ(s.GetChar(), 'Q');  // the refill reads the file
  EXPECT_EQ(s.Seek(50), -1);
  EXPECT_EQ(s.GetChar(), 'Q');
}

TEST_F(FileStreamTest, SeekToTheEnd) {
  Put("a", Pattern(100));
  // Not in the window: the file layer refuses the end.
  FileInputStream s(Path("a"), 16);
  s.GetChar();
  // The window covers 0 to 16, so this target goes to the file layer.
  EXPECT_EQ(s.Seek(100), 0);
  // Reading up to the end puts the end in the window.
  std::vector<char> all(100);
  // From 95 a refill finds only five bytes, which puts the window's end at 100 and makes the same
  // seek succeed.
  EXPECT_EQ(s.Seek(95), -1);
  s.GetChar();  // window 95..100
  EXPECT_EQ(s.Seek(100), -1);
  EXPECT_EQ(s.GetChar(), -1);
  EXPECT_EQ(s.AtEnd(), 1);
}

TEST_F(FileStreamTest, RefusedSeekLeavesTheStreamAsItWas) {
  Put("a", Pattern(100));
  // The size itself, just past it, far past it, and the largest 32-bit value, where careless
  // arithmetic would wrap.
  for (unsigned target : {100u, 101u, 5000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(target);
    FileInputStream s(Path("a"), 16);
    for (int i = 0; i < 10; ++i) s.GetChar();
    // The pushed-back byte is waiting when the seek is refused, so a seek that dropped it before
    // checking the target would be caught.
    s.UngetChar(At(9));
    EXPECT_EQ(s.Seek(target), 0);
    EXPECT_EQ(s.Tell(), 9u);
    EXPECT_EQ(s.Ok(), -1);
    // The pushed-back byte, the rest of the buffer and the next refill all
    // continue from where the stream stood.
    for (size_t i = 9; i < 40; ++i) ASSERT_EQ(s.GetChar(), At(i)) << i;
    EXPECT_EQ(s.Tell(), 40u);
  }
}

TEST_F(FileStreamTest, SeekAndReadAfterSeek) {
  Put("a", Pattern(300));
  FileInputStream s(Path("a"), 16);
  struct Step {
    unsigned target;
    int expected;                                          // Seek result
  } steps[] = {{200, -1}, {7, -1},  {299, -1}, {300, -1},  // reading to the end reached it
               {0, -1},   {300, 0}, {150, -1}};
  // The steps share one stream, so their order matters. At 299 the read gets one byte and brings
  // the end into the window, so 300 is accepted and reads 0 bytes. After the move to 0 the same
  // target is refused, and the seek to 150 shows that the stream still works.
  for (const auto& st : steps) {
    EXPECT_EQ(s.Seek(st.target), st.expected) << st.target;
    if (st.expected == -1) {
      EXPECT_EQ(s.Tell(), st.target);
      unsigned char b[3];
      int n = s.Read(b, 3);
      for (int i = 0; i < n; ++i) EXPECT_EQ(b[i], At(st.target + i));
      EXPECT_EQ(n, std::min(3, static_cast<int>(300 - st.target)));
    }
  }
}

TEST_F(FileStreamTest, CloseTwice) {
  Put("a", "abc");
  FileInputStream s(Path("a"), 4096);
  EXPECT_EQ(s.GetChar(), 'a');
  s.Close();
  EXPECT_EQ(s.Ok(), 0);
  EXPECT_EQ(s.GetChar(), -1);
  s.Close();  // and the destructor closes a third time: nothing is released twice
}

TEST_F(FileStreamTest, HeapAllocatedStream) {
  Put("a", "abc");
  FileInputStream* s = new FileInputStream(Path("a"), 4096);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetChar(), 'a');
  delete s;
}

TEST_F(FileStreamTest, OutputCreateAppendAndFlush) {
  {
    // The inner block ends the stream's life before the file is read back.
    FileOutputStream out(Path("o"), kOsOpenWrite | kOsOpenCreate);
    ASSERT_EQ(out.Ok(), -1);
    EXPECT_EQ(out.Write("abc", 3), 3);
    EXPECT_EQ(out.PutChar('d'), 1);
    // Answers 1 like a stored byte, though the file does not grow, as the contents below show.
    EXPECT_EQ(out.PutChar(-1), 1);  // flushes, writes nothing
    EXPECT_EQ(out.Flush(), -1);
    EXPECT_EQ(out.Write("x", 0), 0);
    EXPECT_TRUE(StringEquals(out.FileName(), Path("o")));
  }
  EXPECT_EQ(Get("o"), "abcd");
  {
    FileOutputStream out(Path("o"), kOsOpenWrite | kOsOpenAppend);
    ASSERT_EQ(out.Ok(), -1);
    EXPECT_EQ(out.Write("ef", 2), 2);
    out.Close();
    EXPECT_EQ(out.Ok(), 0);
    EXPECT_EQ(out.Write("g", 1), 0);
    EXPECT_EQ(out.PutChar('g'), 0);
    EXPECT_EQ(out.Flush(), 0);
  }
  EXPECT_EQ(Get("o"), "abcdef");
  // Without the create flag a missing file is an error, and opening must not leave an empty one
  // behind.
  FileOutputStream missing(Path("none"), kOsOpenWrite | kOsOpenAppend);
  EXPECT_EQ(missing.Ok(), 0);
  EXPECT_FALSE(fs::exists(Native("none")));
}

TEST_F(FileStreamTest, TruncateAt) {
  Put("o", "0123456789");
  struct Case {
    unsigned position;
    int result;
    const char* after;
    int okAfter;
  } cases[] = {
      {10, 0, "0123456789", -1},  // the present size: refused, still usable
      {11, 0, "0123456789", -1},
      {4, -1, "0123", 0},
  };
  FileOutputStream out(Path("o"), kOsOpenWrite | kOsOpenAppend);
  ASSERT_EQ(out.Ok(), -1);
  // One stream serves all rows, so the refusals come first: a successful cut closes the stream, as
  // the 0 in the last row says.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(out.TruncateAt(c.position), c.result);
    EXPECT_EQ(out.Ok(), c.okAfter);
    EXPECT_EQ(Get("o"), c.after);
  }
  EXPECT_EQ(out.TruncateAt(1), 0);  // closed now
}

TEST_F(FileStreamTest, TruncateAfterAFailedAppendRestoresTheFile) {
  Put("o", "0123456789");
  FileOutputStream out(Path("o"), kOsOpenWrite | kOsOpenAppend);
  EXPECT_EQ(out.Write("appended", 8), 8);
  // The append made the file 18 bytes long, so the old size 10 now lies inside it and the cut
  // removes just the eight new bytes.
  EXPECT_EQ(out.TruncateAt(10), -1);
  EXPECT_EQ(Get("o"), "0123456789");
}

// An output stream that takes `capacity` bytes and then refuses.
class LimitedOutput : public OutputStream {
 public:
  explicit LimitedOutput(size_t capacity) : capacity_(capacity) {}
  void Close() override { SimpleClose(); }
  // Only PutChar is overridden, so the limit holds as long as the inherited Write passes its bytes
  // through here.
  int PutChar(int byte) override {
    if (data.size() >= capacity_) return 0;
    data.push_back(static_cast<char>(byte));
    return 1;
  }
  std::string data;

 private:
  size_t capacity_;
};

// An input stream that counts its reads.
class CountingInput : public InputStream {
 public:
  explicit CountingInput(std::string data) : data_(std::move(data)) {}
  void Close() override { SimpleClose(); }
  int GetChar() override {
    // The cast keeps byte 0xFF as 255; as a plain char it could turn into -1 and look like the
    // end.
    return pos_ < data_.size() ? static_cast<unsigned char>(data_[pos_++]) : -1;
  }
  // Counts the calls and leaves the work to the base class, so the copied data does not depend on
  // the counting.
  std::int32_t Read(void* buffer, std::int32_t n) override {
    ++reads;
    return InputStream::Read(buffer, n);
  }
  std::uint32_t Size() override { return static_cast<std::uint32_t>(data_.size()); }
  std::uint32_t Tell() override { return static_cast<std::uint32_t>(pos_); }
  int AtEnd() override { return pos_ >= data_.size() ? 1 : 0; }
  int reads = 0;

 private:
  std::string data_;
  size_t pos_ = 0;
};

TEST(CopyStream, CopiesAndCountsReads) {
  struct Case {
    size_t size;
    int buffer;
    int reads;  // Read calls made
  } cases[] = {
      {0, 16, 1},  {10, 16, 1}, {16, 16, 2},    // an exact multiple ends with one empty read
      {48, 16, 4}, {50, 16, 4}, {20000, 0, 3},  // 0 means 8192
  };
  // A short read ends the copy, a full one does not. So 50 bytes take 16, 16, 16 and 2, while 48
  // take three full reads and an empty one, and 20000 take 8192, 8192 and 3616.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::string data = Pattern(c.size);
    CountingInput in(data);
    LimitedOutput out(1 << 20);
    EXPECT_EQ(CopyStream(&in, &out, c.buffer), static_cast<std::int64_t>(c.size));
    EXPECT_EQ(out.data, data);
    EXPECT_EQ(in.reads, c.reads);
  }
}

TEST(CopyStream, ReportsAWriteFailure) {
  // Refusal at once, inside the first block, exactly at its end, and inside the third. The bytes
  // taken before the refusal stay in the target, but the result is -1 and not their count.
  for (size_t capacity : {0u, 5u, 16u, 40u}) {
    SCOPED_TRACE(capacity);
    CountingInput in(Pattern(50));
    LimitedOutput out(capacity);
    EXPECT_EQ(CopyStream(&in, &out, 16), -1);
    EXPECT_EQ(out.data, Pattern(capacity));
  }
  // A target that is closed takes nothing.
  CountingInput in(Pattern(5));
  LimitedOutput closed(100);
  closed.Close();
  EXPECT_EQ(CopyStream(&in, &closed, 16), -1);
}

TEST_F(FileStreamTest, CopyIntoAFile) {
  Put("src", Pattern(10000));
  FileInputStream in(Path("src"), 4096);
  FileOutputStream out(Path("dst"), kOsOpenWrite | kOsOpenCreate);
  EXPECT_EQ(CopyStream(&in, &out, 8192), 10000);
  // Closed before the file is read back, so that nothing can still be on its way to it.
  out.Close();
  EXPECT_EQ(Get("dst"), Pattern(10000));
}

TEST_F(FileStreamTest, MappedFileStream) {
  Put("a", Pattern(300));
  Put("empty", "");
  MappedFileInputStream s(Path("a"));
  ASSERT_EQ(s.Ok(), -1);
  EXPECT_EQ(s.Size(), 300u);
  EXPECT_EQ(s.GetChar(), At(0));
  s.UngetChar(At(0));
  EXPECT_EQ(s.Tell(), 0u);
  unsigned char b[10];
  EXPECT_EQ(s.Read(b, 10), 10);
  EXPECT_EQ(b[9], At(9));
  // The unget put Tell back to 0, so ten bytes read and a hundred skipped lead to offset 110.
  EXPECT_EQ(s.Skip(100), 100);
  EXPECT_EQ(s.GetChar(), At(110));
  EXPECT_EQ(s.Seek(299), -1);
  EXPECT_EQ(s.GetChar(), At(299));
  EXPECT_EQ(s.GetChar(), -1);
  EXPECT_EQ(s.AtEnd(), 1);
  // One past the size is refused, and the position stays at the end, so the skip that follows
  // finds nothing.
  EXPECT_EQ(s.Seek(301), 0);
  EXPECT_EQ(s.Skip(5), 0);
  s.Close();
  EXPECT_EQ(s.GetChar(), -1);

  MappedFileInputStream e(Path("empty"));
  // POSIX refuses to map zero bytes, yet an empty file must still give a good stream, unlike the
  // missing one below.
  EXPECT_EQ(e.Ok(), -1);
  EXPECT_EQ(e.Size(), 0u);
  EXPECT_EQ(e.GetChar(), -1);
  EXPECT_EQ(e.AtEnd(), 1);
  MappedFileInputStream m(Path("missing"));
  EXPECT_EQ(m.Ok(), 0);
}

}  // namespace
