// The text clipboard over the platform clipboard: text written as format 13
// and read from format 1, long texts that outgrow the first buffer, an empty
// or busy clipboard, and platform blocks that are unterminated, empty or very
// long; failures that must not leak the block or lose the old contents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win_clipboard.h"
#include "platform/win_memory.h"
#include "tests/platform/window_test_harness.h"
#include "toolkit/clipboard.h"
#include "toolkit/messages.h"

namespace {

// Drives GClipboard in two settings and checks both its answers and what is left on the clipboard.
// ClipboardTest goes through the platform clipboard of the window harness, and PlatformUnicode
// reads that back without GClipboard in between. ClipboardBlockTest hands GClipboard the table
// kFakeCalls instead, whose entries read their orders from the global fake and note there what
// they were asked to do. Each such test sets up fake before the call it checks, and the fixture
// resets it before and after. Across both settings, yes is answered as -1 or 1 depending on the
// method, so the exact number matters.
String Text(const std::u16string& s) { return String(s.c_str(), -1, 0); }
std::u16string Std(const String& s) { return std::u16string(s.Text()); }

class ClipboardTest : public wintest::WindowTest {};

std::u16string PlatformUnicode() {
  std::u16string out;
  if (!OpenClipboard(nullptr)) return u"<busy>";
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  // The text is copied into out before the clipboard closes, because the block belongs to the
  // clipboard and not to the reader.
  if (block != nullptr) out = static_cast<const char16_t*>(LocalLock(block));
  CloseClipboard();
  return out;
}

TEST_F(ClipboardTest, FormatsAreTextAndUnicodeText) {
  GClipboard clipboard;
  EXPECT_EQ(clipboard.FormatCount(), 2);
  EXPECT_EQ(clipboard.Supports(CF_TEXT), -1);
  EXPECT_EQ(clipboard.Supports(CF_UNICODETEXT), -1);
  EXPECT_EQ(clipboard.Supports(2), 0);
  UINT formats[3] = {};
  EXPECT_EQ(clipboard.CopyFormats(formats, 3), 2);
  EXPECT_EQ(formats[0], CF_TEXT);
  EXPECT_EQ(formats[1], CF_UNICODETEXT);
  UINT small[1] = {77};
  // An array that is too short is refused as a whole: the 77 put there beforehand must survive, so
  // not even the first format is written.
  EXPECT_EQ(clipboard.CopyFormats(small, 1), kStatusInvalid);
  EXPECT_EQ(small[0], 77u);
  EXPECT_EQ(clipboard.CopyFormats(nullptr, 5), kStatusInvalid);
}

TEST_F(ClipboardTest, TextGoesOutAsUnicodeAndComesBackFromFormatOne) {
  GClipboard clipboard;
  EXPECT_EQ(clipboard.HasData(), 0);
  ASSERT_EQ(clipboard.PutText(Text(u"Hello, page 3")), 1);
  EXPECT_EQ(PlatformUnicode(), u"Hello, page 3");
  EXPECT_EQ(clipboard.HasData(), -1);
  String out = Text(u"old");
  EXPECT_EQ(clipboard.GetText(out), -1);
  EXPECT_EQ(Std(out), u"Hello, page 3");
  // Only format 1 is copied out.
  void* buffer = std::malloc(64);
  // Format 13 is refused here although Supports answers -1 for it. Reading goes through format 1,
  // which still delivers 16-bit units.
  EXPECT_EQ(clipboard.GetData(CF_UNICODETEXT, &buffer, 64), 0);
  // The answer is in bytes and counts the terminator: 13 characters and one zero make 14 units, or
  // 28 bytes, which fit in the 64 offered.
  EXPECT_EQ(clipboard.GetData(CF_TEXT, &buffer, 64), 14 * 2);
  EXPECT_EQ(std::u16string(static_cast<char16_t*>(buffer)), u"Hello, page 3");
  std::free(buffer);
}

TEST_F(ClipboardTest, EmptyTextAndEmptyClipboard) {
  GClipboard clipboard;
  String out = Text(u"stale");
  // Nothing on the clipboard: out is emptied and the answer is 0.
  EXPECT_EQ(clipboard.GetText(out), 0);
  EXPECT_TRUE(out.IsEmpty());
  // An empty text is one zero unit as format 13.
  ASSERT_EQ(clipboard.PutText(String()), 1);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(static_cast<const char16_t*>(LocalLock(block))[0], 0);
  CloseClipboard();
  out = Text(u"stale");
  EXPECT_EQ(clipboard.GetText(out), 0);
  EXPECT_TRUE(out.IsEmpty());
}

TEST_F(ClipboardTest, LongTextsArriveWhole) {
  GClipboard clipboard;
  // With the terminator, 254, 255 and 256 characters need 255, 256 and 257 units, so the lengths
  // step across the 256-unit mark before going far beyond it.
  for (int length : {254, 255, 256, 300, 100000}) {
    std::u16string text;
    for (int i = 0; i < length; ++i) text.push_back(u'a' + i % 26);
    ASSERT_EQ(clipboard.PutText(Text(text)), 1) << length;
    String out;
    EXPECT_EQ(clipboard.GetText(out), -1) << length;
    EXPECT_EQ(out.CharCount(), length);
    EXPECT_TRUE(Std(out) == text) << length;
  }
  // GetData with a buffer that is too small replaces it.
  void* buffer = std::malloc(8);
  // The clipboard still holds the loop's last text, 100000 characters and a terminator. The buffer
  // goes in by address because GetData may swap it, so the later free must use the pointer as it
  // stands after the call.
  EXPECT_EQ(clipboard.GetData(CF_TEXT, &buffer, 8), 100001 * 2);
  EXPECT_EQ(std::u16string(static_cast<char16_t*>(buffer)).size(), 100000u);
  std::free(buffer);
}

TEST_F(ClipboardTest, TextOutsideWindows1252ArrivesWhole) {
  GClipboard clipboard;
  for (const std::u16string& text :
       {std::u16string(u"Καλημέρα κόσμε"), std::u16string(u"Съешь же ещё"),
        std::u16string(u"漢字かな交じり文"), std::u16string(u"mixed € and Ω and 😀")}) {
    ASSERT_EQ(clipboard.PutText(Text(text)), 1);
    String out;
    EXPECT_EQ(clipboard.GetText(out), -1);
    EXPECT_TRUE(Std(out) == text);
  }
}

TEST_F(ClipboardTest, ABusyClipboardChangesNothing) {
  GClipboard clipboard;
  ASSERT_EQ(clipboard.PutText(Text(u"kept")), 1);
  // The clipboard stays open until CloseClipboard below, so every GClipboard call in between fails
  // to open it.
  ASSERT_TRUE(OpenClipboard(nullptr));  // someone else holds it
  EXPECT_EQ(clipboard.PutText(Text(u"lost")), 0);
  String out = Text(u"x");
  EXPECT_EQ(clipboard.GetText(out), 0);
  EXPECT_TRUE(out.IsEmpty());
  // While the clipboard is held, the answer is 0 even though "kept" is still on it, so 0 does not
  // prove that it is empty.
  EXPECT_EQ(clipboard.HasData(), 0);
  void* buffer = std::malloc(16);
  EXPECT_EQ(clipboard.GetData(CF_TEXT, &buffer, 16), 0);
  std::free(buffer);
  CloseClipboard();
  EXPECT_EQ(PlatformUnicode(), u"kept");
  EXPECT_EQ(clipboard.GetText(out), -1);
  EXPECT_EQ(Std(out), u"kept");
}

// ---------------------------------------------------------------------------
// Platform blocks of every shape, and platform calls that fail.

struct FakeClipboard {
  HLOCAL block = nullptr;       // what GetClipboardData answers
  bool refuseSet = false;       // SetClipboardData fails
  bool refuseLocalAlloc = false;
  int mallocsLeft = 1000;       // then malloc fails
  // Noted even when the set is refused, so that a test can ask whether the block was freed
  // afterwards.
  HLOCAL lastSetBlock = nullptr;
  int opens = 0;
  int closes = 0;
};
// Global because the table's entries are plain function pointers made from lambdas without
// captures, which can carry no state of their own.
FakeClipboard fake;

// The entries are matched to the members of ClipboardCalls by position. Two neighbours with the
// same signature, such as the two that take nothing, could be swapped without a compile error.
const ClipboardCalls kFakeCalls = {
    [](HWND) -> BOOL {
      ++fake.opens;
      return TRUE;
    },
    []() -> BOOL {
      ++fake.closes;
      return TRUE;
    },
    []() -> BOOL { return TRUE; },
    [](UINT) -> BOOL { return fake.block != nullptr; },
    [](UINT) -> HANDLE { return fake.block; },
    [](UINT, HANDLE block) -> HANDLE {
      fake.lastSetBlock = block;
      return fake.refuseSet ? nullptr : block;
    },
    [](UINT flags, SIZE_T bytes) -> HLOCAL {
      // Blocks come from the real LocalAlloc, so LocalSize and LocalFree work on them in the
      // tests.
      return fake.refuseLocalAlloc ? nullptr : LocalAlloc(flags, bytes);
    },
    [](std::size_t bytes) -> void* {
      // The count is tested before it drops: 0 makes the very next call fail, and 1 would let one
      // call through.
      if (fake.mallocsLeft-- <= 0) return nullptr;
      return std::malloc(bytes);
    },
};

class ClipboardBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { fake = FakeClipboard(); }
  void TearDown() override {
    // LocalFree accepts null, so a test that has already freed a block only needs to clear the
    // field to prevent a second free here.
    LocalFree(fake.block);
    LocalFree(fake.lastSetBlock);
    fake = FakeClipboard();
  }
  // A block of exactly these units (no terminator added) plus `extraBytes`.
  static HLOCAL Block(const std::u16string& units, int extraBytes = 0) {
    const std::size_t bytes = units.size() * 2 + static_cast<std::size_t>(extraBytes);
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, bytes);
    auto* p = static_cast<unsigned char*>(LocalLock(block));
    std::memset(p, 'Z', bytes == 0 ? 1 : bytes);
    std::memcpy(p, units.data(), units.size() * 2);
    return block;
  }
};

TEST_F(ClipboardBlockTest, ReadsAreBoundedByTheBlock) {
  struct Case {
    const char* what;
    std::u16string units;
    // Bytes after the units, filled with 'Z'. One extra byte after "abc" makes a block of 7 bytes,
    // whose last half unit must not turn up in the text.
    int extraBytes;
    int answer;  // GetText
    std::u16string text;
  };
  const std::u16string longText(70000, u'q');
  // Texts with a zero inside are built with an explicit length, since the constructor would
  // otherwise stop at that zero and drop the terminator under test.
  const Case cases[] = {
      {"terminated", std::u16string(u"abc\0", 4), 0, -1, u"abc"},
      {"unterminated", u"abc", 0, -1, u"abc"},
      {"odd size, unterminated", u"abc", 1, -1, u"abc"},
      {"text then garbage", std::u16string(u"ab\0zzzz", 7), 0, -1, u"ab"},
      {"only a terminator", std::u16string(u"\0", 1), 0, 0, u""},
      {"empty block", u"", 0, 0, u""},
      {"one byte", u"", 1, 0, u""},
      {"very long, unterminated", longText, 0, -1, longText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.block = Block(c.units, c.extraBytes);
    GClipboard clipboard(&kFakeCalls);
    String out = Text(u"stale");
    EXPECT_EQ(clipboard.GetText(out), c.answer);
    EXPECT_TRUE(Std(out) == c.text) << out.CharCount();
    LocalFree(fake.block);
    fake.block = nullptr;
  }
  EXPECT_EQ(fake.opens, fake.closes);
}

TEST_F(ClipboardBlockTest, NoMemoryForALongerBufferKeepsWhatFits) {
  fake.block = Block(std::u16string(u"0123456789\0", 11));
  GClipboard clipboard(&kFakeCalls);
  fake.mallocsLeft = 0;
  char16_t* buffer = static_cast<char16_t*>(std::malloc(8));
  void* held = buffer;
  // Eight bytes hold four units, so three characters and a terminator fit: "012" of the ten
  // digits.
  EXPECT_EQ(clipboard.GetData(CF_TEXT, &held, 8), 8);
  EXPECT_EQ(held, buffer);  // not replaced
  EXPECT_EQ(std::u16string(buffer), u"012");
  std::free(held);
  // GetText without even its first buffer: out stays as it was.
  String out = Text(u"untouched");
  // Unlike an empty or busy clipboard, which empties out, a failed first allocation leaves it
  // alone.
  EXPECT_EQ(clipboard.GetText(out), 0);
  EXPECT_EQ(Std(out), u"untouched");
}

TEST_F(ClipboardBlockTest, ARefusedBlockIsFreed) {
  GClipboard clipboard(&kFakeCalls);
  fake.refuseSet = true;
  EXPECT_EQ(clipboard.PutText(Text(u"refused")), 0);
  ASSERT_NE(fake.lastSetBlock, nullptr);
  // The block is no longer a live block: it was given back.
  EXPECT_EQ(LocalSize(fake.lastSetBlock), 0u);
  // Cleared so that TearDown does not free the block a second time.
  fake.lastSetBlock = nullptr;
  EXPECT_EQ(fake.opens, 1);
  EXPECT_EQ(fake.closes, 1);
  // Accepted: the platform owns it (the fake leaves it to the test).
  fake.refuseSet = false;
  EXPECT_EQ(clipboard.PutText(Text(u"taken")), 1);
  // Five characters and a terminator are six units, or 12 bytes.
  EXPECT_EQ(LocalSize(fake.lastSetBlock), 12u);
}

TEST_F(ClipboardBlockTest, NoBlockMemoryLeavesTheClipboardAlone) {
  GClipboard clipboard(&kFakeCalls);
  fake.refuseLocalAlloc = true;
  EXPECT_EQ(clipboard.PutText(Text(u"x")), 0);
  // The allocation failed before anything was offered to the platform, so no block was recorded.
  EXPECT_EQ(fake.lastSetBlock, nullptr);
  EXPECT_EQ(clipboard.SetData(CF_UNICODETEXT, nullptr, 4), 0);
  EXPECT_EQ(clipboard.SetData(2, "ab", 2), 0);
  EXPECT_EQ(fake.opens, fake.closes);
}

}  // namespace
