/*
 * Checks the stream adapters that sit on top of another stream, and the in-memory sources that
 * feed them, with inputs small enough to count bytes and positions by hand. An adapter receives a
 * pointer to a source declared before it; reads go through the adapter, and the tests look at its
 * answer and often at how far the source moved. Two meanings of -1 run side by side: Ok and Seek
 * answer -1 for success and 0 for refusal, while GetChar answers -1 at the end. Output goes the
 * other way, from a writer into a sink that keeps the bytes for comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/bit_reader.h"
#include "foundation/string_input_stream.h"
#include "foundation/sub_stream.h"
#include "foundation/text_writer.h"

namespace {

// Byte i holds i + 1, so a value read back tells its position: reading 6 means five bytes came
// before it. Lengths up to 255 keep the values nonzero and distinct.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i + 1);
  return s;
}

// An output stream that collects its bytes.
class Collect : public OutputStream {
 public:
  void Close() override { SimpleClose(); }
  // Answers 1 for any byte, so this sink refuses nothing and a 0 from the writer under test comes
  // from the writer's own rules.
  int PutChar(int byte) override {
    data.push_back(static_cast<char>(byte));
    return 1;
  }
  std::string data;
};

// ---- SubStream ----

TEST(SubStream, StopsAtItsLimit) {
  std::string data = Pattern(30);
  struct Case {
    const char* name;
    std::uint32_t limit;
    size_t source;     // bytes in the source
    size_t delivered;  // bytes GetChar delivers before -1
  } cases[] = {
      {"limit 0", 0, 30, 0},
      {"limit 10 of 30", 10, 30, 10},
      {"limit 30 of 30", 30, 30, 30},
      {"source shorter than the limit", 50, 30, 30},
      {"no limit", 0xFFFFFFFFu, 30, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream src(data.data(), static_cast<std::uint32_t>(c.source));
    SubStream sub(&src, c.limit);
    ASSERT_EQ(sub.Ok(), -1);
    // Size repeats the limit and does not look at the source: with limit 50 over 30 bytes it still
    // answers 50.
    EXPECT_EQ(sub.Size(), c.limit);
    for (size_t i = 0; i < c.delivered; ++i) {
      // Asked before each read, so the end must not be announced while the last byte is still
      // waiting.
      ASSERT_EQ(sub.AtEnd(), 0);
      ASSERT_EQ(sub.GetChar(), static_cast<int>(i + 1));
    }
    // The failed read comes before AtEnd on purpose of order: with limit 50 over 30 bytes the
    // position stops at 30, below the limit, and the end can come from the source alone.
    EXPECT_EQ(sub.GetChar(), -1);
    EXPECT_EQ(sub.AtEnd(), 1);
    EXPECT_EQ(sub.Tell(), c.delivered);
    EXPECT_EQ(src.Tell(), c.delivered);  // the source moved exactly that far
  }
}

TEST(SubStream, StartsWhereTheSourceStands) {
  std::string data = Pattern(30);
  MemoryStream src(data.data(), 30);
  src.Skip(5);
  // The limit counts from the source's position at this point: after 5 skipped bytes the view
  // holds the values 6, 7 and 8, and the source ends at 5 + 3 = 8.
  SubStream sub(&src, 3);
  unsigned char b[10];
  EXPECT_EQ(sub.Read(b, 10), 3);
  EXPECT_EQ(b[0], 6);
  EXPECT_EQ(b[2], 8);
  EXPECT_EQ(src.Tell(), 8u);
}

TEST(SubStream, PushBackThenReadDeliversExactlyTheLimit) {
  std::string data = Pattern(30);
  MemoryStream src(data.data(), 30);
  SubStream sub(&src, 12);
  EXPECT_EQ(sub.GetChar(), 1);
  EXPECT_EQ(sub.GetChar(), 2);
  // A byte pushed back counts as undelivered again. Tell falls from 2 to 1, so 12 - 1 = 11 bytes
  // remain, however much more the buffer could take.
  sub.UngetChar(2);
  EXPECT_EQ(sub.Tell(), 1u);
  EXPECT_EQ(sub.AtEnd(), 0);
  unsigned char b[40];
  EXPECT_EQ(sub.Read(b, 40), 11);  // 2..12
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[10], 12);
  EXPECT_EQ(sub.Tell(), 12u);
  EXPECT_EQ(sub.GetChar(), -1);
  // The end marker is not pushed back.
  sub.UngetChar(-1);
  EXPECT_EQ(sub.GetChar(), -1);
}

TEST(SubStream, SkipCountsWhatWasSkipped) {
  std::string data = Pattern(30);
  struct Case {
    const char* name;
    std::uint32_t limit;
    size_t source;
    bool pushBack;  // after reading one byte
    std::int32_t n;
    std::int32_t result;
    std::uint32_t tell;
    // Follows from Pattern: the next value is tell + 1, or -1 once the limit or the source is used
    // up.
    int next;
  } cases[] = {
      {"inside", 20, 30, false, 5, 5, 6, 7},
      {"to the limit", 20, 30, false, 25, 19, 20, -1},
      {"source ends first", 50, 30, false, 40, 29, 30, -1},
      {"pushed-back byte first", 20, 30, true, 3, 3, 3, 4},
      {"nothing", 20, 30, false, 0, 0, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream src(data.data(), static_cast<std::uint32_t>(c.source));
    SubStream sub(&src, c.limit);
    // One byte is consumed before every skip, which is why limit 20 leaves 19 to skip and a source
    // of 30 leaves 29. With the push-back the position is 0 again, so skipping 3 ends at 3 and not
    // at 4.
    EXPECT_EQ(sub.GetChar(), 1);
    if (c.pushBack) sub.UngetChar(1);
    EXPECT_EQ(sub.Skip(c.n), c.result);
    EXPECT_EQ(sub.Tell(), c.tell);
    EXPECT_EQ(sub.GetChar(), c.next);
  }
}

// A source whose Skip answers -1, as a stream refusing a move used to.
class RefusingSkip : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  std::int32_t Skip(std::int32_t) override { return -1; }
};

TEST(SubStream, ASourceThatAnswersNonsenseCannotMoveItBackwards) {
  std::string data = Pattern(30);
  RefusingSkip src(data.data(), 30);
  SubStream sub(&src, 20);
  sub.GetChar();
  // A negative answer has to count as nothing skipped. Added as it came, -1 would take Tell from 1
  // to 0 and let one byte too many through the limit.
  EXPECT_EQ(sub.Skip(5), 0);
  EXPECT_EQ(sub.Tell(), 1u);
  EXPECT_EQ(sub.GetChar(), 2);
}

TEST(SubStream, NoSourceAndClose) {
  // With a null source each call gives the answer of an exhausted stream instead of following the
  // pointer.
  SubStream none(nullptr, 10);
  EXPECT_EQ(none.Ok(), 0);
  EXPECT_EQ(none.GetChar(), -1);
  EXPECT_EQ(none.AtEnd(), 1);
  unsigned char b[4];
  EXPECT_EQ(none.Read(b, 4), 0);
  EXPECT_EQ(none.Skip(4), 0);

  std::string data = Pattern(10);
  MemoryStream src(data.data(), 10);
  SubStream sub(&src, 5);
  sub.Close();
  EXPECT_EQ(sub.GetChar(), -1);
  EXPECT_EQ(src.Ok(), -1);  // the source stays open
  // A closed view takes no new limit, so Size stays at 5.
  sub.SetLimit(8);
  EXPECT_EQ(sub.Size(), 5u);
  EXPECT_EQ(sub.Rewind(), 0);

  // A MemoryStream without a buffer is not Ok, and the view over it reports the same.
  MemoryStream closed;
  SubStream overClosed(&closed, 5);
  EXPECT_EQ(overClosed.Ok(), 0);
}

TEST(SubStream, SetLimit) {
  std::string data = Pattern(30);
  MemoryStream src(data.data(), 30);
  SubStream sub(&src, 2);
  sub.SetLimit(4);
  unsigned char b[10];
  EXPECT_EQ(sub.Read(b, 10), 4);
  // Read with no buffer skips through the source.
  sub.SetLimit(10);
  EXPECT_EQ(sub.Read(nullptr, 3), 3);
  // Four bytes were read and three passed over, so the eighth comes next.
  EXPECT_EQ(sub.GetChar(), 8);
}

// ---- StringInputStream and MemoryStream ----

TEST(StringInputStream, ReadsUnits) {
  String text(u"A\u00e9\u4e2d\uffff", -1, 0);
  StringInputStream s(&text);
  ASSERT_EQ(s.Ok(), -1);
  EXPECT_EQ(s.Size(), 4u);
  EXPECT_EQ(s.GetChar(), 'A');
  EXPECT_EQ(s.GetChar(), 0xE9);
  EXPECT_EQ(s.GetChar(), 0x4E2D);
  EXPECT_EQ(s.Tell(), 3u);
  s.UngetChar(0x4E2D);
  EXPECT_EQ(s.Tell(), 2u);
  EXPECT_EQ(s.GetChar(), 0x4E2D);
  // The unit 0xFFFF has to stay distinct from the end marker -1, which works because GetChar
  // returns an int wider than a unit.
  EXPECT_EQ(s.GetChar(), 0xFFFF);
  EXPECT_EQ(s.GetChar(), -1);  // the terminator is not read
  EXPECT_EQ(s.AtEnd(), 1);
  s.UngetChar(-1);
  EXPECT_EQ(s.Tell(), 4u);
  // Read keeps the low byte of each unit.
  EXPECT_EQ(s.Seek(1), -1);
  unsigned char b[8];
  EXPECT_EQ(s.Read(b, 8), 3);
  EXPECT_EQ(b[0], 0xE9);
  EXPECT_EQ(b[1], 0x2D);
  // The position just behind the last unit, 4, is a valid target; 5 is refused.
  EXPECT_EQ(s.Seek(5), 0);
  EXPECT_EQ(s.Seek(4), -1);
  EXPECT_EQ(s.Rewind(), -1);
  EXPECT_EQ(s.Skip(3), 3);
  EXPECT_EQ(s.Skip(3), 1);
  EXPECT_EQ(s.Tell(), 4u);
}

TEST(StringInputStream, EmptyAndMissing) {
  String empty;
  StringInputStream s(&empty);
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.AtEnd(), 1);
  EXPECT_EQ(s.GetChar(), -1);
  // Pushing back at position 0 must not step below the start, where an unsigned position would
  // wrap round.
  s.UngetChar('a');
  EXPECT_EQ(s.Tell(), 0u);

  StringInputStream none(nullptr);
  EXPECT_EQ(none.Ok(), 0);
  EXPECT_EQ(none.IsOk(), 0);
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_EQ(none.GetChar(), -1);
  EXPECT_EQ(none.AtEnd(), 1);
  EXPECT_EQ(none.Skip(2), 0);
  EXPECT_EQ(none.Seek(0), 0);
  String later(u"xy", -1, 0);
  // A stream built without a string becomes readable once it is given one.
  none.SetString(&later);
  EXPECT_EQ(none.GetChar(), 'x');
}

TEST(MemoryStream, Basics) {
  const unsigned char data[] = {10, 20, 30, 40, 50};
  MemoryStream s(data, 5);
  EXPECT_EQ(s.IsOk(), -1);
  EXPECT_EQ(s.Size(), 5u);
  EXPECT_EQ(s.GetChar(), 10);
  s.UngetChar(10);
  EXPECT_EQ(s.Tell(), 0u);
  unsigned char b[8];
  EXPECT_EQ(s.Read(b, 3), 3);
  EXPECT_EQ(b[2], 30);
  // Three of the five bytes are gone, so a skip of 10 reports the 2 it could make.
  EXPECT_EQ(s.Skip(10), 2);
  EXPECT_EQ(s.AtEnd(), 1);
  EXPECT_EQ(s.GetChar(), -1);
  EXPECT_EQ(s.Seek(5), -1);
  EXPECT_EQ(s.Seek(6), 0);
  EXPECT_EQ(s.Rewind(), -1);
  EXPECT_EQ(s.GetChar(), 10);
  s.Close();  // a memory stream holds nothing: still readable
  EXPECT_EQ(s.GetChar(), 20);

  struct {
    const void* data;
    std::uint32_t size;
    int ok;
  } buffers[] = {{data, 5, -1}, {nullptr, 5, 0}, {data, 0, 0}};
  // The stream stands at 2 when the first buffer is set, so Tell also proves that SetBuffer starts
  // over. A null pointer or a zero size gives a stream that is not Ok and has Size 0, even when a
  // size of 5 came with the null pointer.
  for (const auto& c : buffers) {
    s.SetBuffer(c.data, c.size);
    EXPECT_EQ(s.Ok(), c.ok);
    EXPECT_EQ(s.Tell(), 0u);
    EXPECT_EQ(s.Size(), c.ok ? 5u : 0u);
  }
}

// ---- TokenReader ----

TEST(TokenReader, ReadsAPictureHeader) {
  String header(u"640,480,3,8>", -1, 0);
  StringInputStream src(&header);
  TokenReader r(&src);
  ASSERT_NE(r.Ok(), 0);
  EXPECT_EQ(r.ReadUnsigned(), 640);
  EXPECT_EQ(r.Tell(), 3u);  // the comma waits
  // SkipTo consumes the character it looks for and counts it, hence 1 for a comma that is next in
  // line.
  EXPECT_EQ(r.SkipTo(','), 1);
  EXPECT_EQ(r.ReadUnsigned(), 480);
  EXPECT_EQ(r.SkipTo(','), 1);
  EXPECT_EQ(r.ReadUnsigned(), 3);
  EXPECT_EQ(r.SkipTo(','), 1);
  EXPECT_EQ(r.ReadUnsigned(), 8);
  EXPECT_EQ(r.GetChar(), '>');
  EXPECT_EQ(r.ReadUnsigned(), -1);  // at the end
  EXPECT_EQ(r.AtEnd(), 1);
}

TEST(TokenReader, ReadUnsignedCases) {
  struct Case {
    const char16_t* text;
    std::int32_t value;
    int next;  // the character left to read
  } cases[] = {
      {u"12abc", 12, 'a'},
      {u"0", 0, -1},
      {u"007,", 7, ','},
      {u"-5", -1, '-'},
      {u" 5", -1, ' '},
      {u"", -1, -1},
      {u"2147483647>", 2147483647, '>'},
      {u"2147483648>", -1, '>'},  // does not fit: malformed
      {u"99999999999999999999>", -1, '>'},
  };
  // Without a leading digit nothing is consumed, so '-' or the space is still there to read. A
  // number above 2147483647 also answers -1, but all its digits are consumed and reading goes on
  // at '>'.
  for (const auto& c : cases) {
    String text(c.text, -1, 0);
    StringInputStream src(&text);
    TokenReader r(&src);
    EXPECT_EQ(r.ReadUnsigned(), c.value) << static_cast<int>(c.text[0]);
    EXPECT_EQ(r.GetChar(), c.next);
  }
}

TEST(TokenReader, SkipToAndForwarding) {
  std::string data = "abc;def";
  MemoryStream src(data.data(), 7);
  TokenReader r(&src);
  // Counts 'a', 'b', 'c' and the ';' itself.
  EXPECT_EQ(r.SkipTo(';'), 4);
  EXPECT_EQ(r.SkipTo('#'), 3);  // to the end
  EXPECT_EQ(r.Size(), 7u);
  EXPECT_EQ(r.Rewind(), 0);
  // The reader refuses to rewind, so the source is moved directly. The reader follows: it reads
  // "bc;", skips 'd' and stands at 'e'.
  EXPECT_EQ(src.Seek(1), -1);
  unsigned char b[3];
  EXPECT_EQ(r.Read(b, 3), 3);
  EXPECT_EQ(b[0], 'b');
  EXPECT_EQ(r.Skip(1), 1);
  EXPECT_EQ(r.GetChar(), 'e');
  r.Close();  // closes the source too
  EXPECT_EQ(r.Ok(), 0);

  TokenReader none(nullptr);
  EXPECT_EQ(none.Ok(), 0);
  EXPECT_EQ(none.GetChar(), -1);
  EXPECT_EQ(none.ReadUnsigned(), -1);
  EXPECT_EQ(none.SkipTo('x'), 0);
  EXPECT_EQ(none.AtEnd(), 1);
}

// ---- BitReader ----

TEST(BitReader, ReadsMostSignificantBitFirst) {
  const unsigned char bytes[] = {0xAB, 0xCD, 0xEF};
  struct Case {
    std::vector<int> widths;
    std::vector<int> values;
  } cases[] = {
      {{12, 12, 1}, {0xABC, 0xDEF, -1}},
      {{16}, {-1}},
      {{8, 8, 8, 1}, {0xAB, 0xCD, 0xEF, -1}},
      {{4, 4, 0, 4}, {0xA, 0xB, 0, 0xC}},
      {{1, 1, 1, 1, 4}, {1, 0, 1, 0, 0xB}},
      {{3, 7, 9, 5}, {0x5, 0x2F, 0x6F, 0xF}},  // across two boundaries
      {{15, 9}, {0x55E6, 0x1EF}},
      {{-1}, {-1}},
  };
  // The three bytes hold 24 bits, and a read past them gives -1. Widths reach 15: 16 and -1 are
  // refused, and 0 gives 0 without using a bit. For 3, 7, 9, 5 the bits split as 101, 0101111,
  // 001101111, 01111.
  for (const auto& c : cases) {
    MemoryStream src(bytes, 3);
    BitReader r(&src);
    for (size_t i = 0; i < c.widths.size(); ++i) {
      EXPECT_EQ(r.ReadBits(c.widths[i]), c.values[i]) << "read " << i;
    }
  }
}

TEST(BitReader, UnusableSources) {
  BitReader none;
  EXPECT_EQ(none.ReadBits(1), -1);
  MemoryStream closed;
  BitReader overClosed(&closed);
  EXPECT_EQ(overClosed.ReadBits(1), -1);
  const unsigned char b[] = {0x80};
  MemoryStream src(b, 1);
  overClosed.Attach(&src);
  EXPECT_EQ(overClosed.ReadBits(1), 1);
  // The source is a local variable, so deleting the reader must leave it alone.
  BitReader* heap = new BitReader(&src);
  ASSERT_NE(heap, nullptr);
  delete heap;
}

// ---- TextWriter ----

TEST(TextWriter, WritesWindows1252Lines) {
  Collect out;
  TextWriter w(&out);
  ASSERT_EQ(w.Ok(), -1);
  String line(u"caf\u00e9 \u20ac \u4e2d", -1, 0);
  EXPECT_EQ(w.WriteString(line), -1);
  EXPECT_EQ(w.WriteNewline(), -1);
  // An empty string writes no bytes and still counts as success.
  EXPECT_EQ(w.WriteString(String()), -1);
  // Single characters are refused even while the writer is open, and the 'x' must not show up in
  // the collected bytes.
  EXPECT_EQ(w.PutChar('x'), 0);
  // The euro sign becomes the single byte 0x80, and a character without a place in the code page
  // becomes '?'.
  EXPECT_EQ(out.data, "caf\xe9 \x80 ?\r\n");
  w.Close();
  EXPECT_EQ(w.WriteNewline(), 0);
  TextWriter none(nullptr);
  EXPECT_EQ(none.WriteNewline(), 0);
}

}  // namespace
