// The clipboard: one text in formats 1 and 13, ownership of blocks, the host
// clipboard, and the memory blocks behind them.
#include "platform/win_clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system/clipboard_host.h"
#include "platform/system/system_state.h"
#include "platform/win_memory.h"
#include "tests/support/test_support.h"

namespace {

// A block holding the text and its terminator, as the toolkit makes it.
HLOCAL TextBlock(const std::u16string& text) {
  const SIZE_T bytes = (text.size() + 1) * 2;
  HLOCAL block = LocalAlloc(LMEM_MOVEABLE, bytes);
  std::memcpy(block, text.c_str(), bytes);
  return block;
}

// Places text the way the toolkit's clipboard does; true when all steps worked.
bool PutText(const std::u16string& text, UINT format = CF_UNICODETEXT) {
  if (!OpenClipboard(nullptr)) return false;
  HLOCAL block = TextBlock(text);
  const bool ok = EmptyClipboard() && SetClipboardData(format, block) != nullptr;
  if (!ok) LocalFree(block);
  CloseClipboard();
  return ok;
}

// The text of a format, or "<none>".
std::u16string Read(UINT format) {
  if (!OpenClipboard(nullptr)) return u"<not open>";
  std::u16string text = u"<none>";
  if (IsClipboardFormatAvailable(format)) {
    const auto* p = static_cast<const char16_t*>(GetClipboardData(format));
    if (p != nullptr) text = p;
  }
  CloseClipboard();
  return text;
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::ScratchDir("win_clipboard");
    platform_test::ResetSystemState(dir_.c_str());
  }
  void TearDown() override { platform_test::ResetSystemState(dir_.c_str()); }
  std::string dir_;
};

TEST_F(ClipboardTest, BothTextFormatsCarryTheSameText) {
  struct Case {
    std::u16string placed;
    std::u16string asText;  // placed as format 1: what Windows-1252 can spell
  };
  const Case cases[] = {
      {u"plain", u"plain"},
      {u"", u""},
      {u"Grüße, € \u0152uvre \u2014 \u201Cquoted\u201D",
       u"Grüße, € \u0152uvre \u2014 \u201Cquoted\u201D"},
      {u"\u03A9mega \u0416 \u0100\u0141", u"?mega ? ??"},
      {u"\u65E5\u672C\u8A9E \u0393\u03B5\u03B9\u03AC", u"??? ????"},
      {u"a\U0001F600b", u"a?b"},
      {std::u16string(u"lone \xD800 half"), u"lone ? half"},
      {u"line\r\nbreak\ttab", u"line\r\nbreak\ttab"},
  };
  for (UINT placedAs : {CF_UNICODETEXT, CF_TEXT}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testsupport::Utf8(c.placed) + " as format " + std::to_string(placedAs));
      ASSERT_TRUE(PutText(c.placed, placedAs));
      EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
      EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
      // Text placed as format 1 is limited on the way in; Unicode text reads
      // whole from both formats.
      const std::u16string expected = placedAs == CF_TEXT ? c.asText : c.placed;
      EXPECT_EQ(Read(CF_UNICODETEXT), expected);
      EXPECT_EQ(Read(CF_TEXT), expected);
    }
  }
}

TEST_F(ClipboardTest, LongTextArrivesWhole) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char16_t>(0x410 + i % 32));
  ASSERT_TRUE(PutText(text));
  EXPECT_EQ(Read(CF_UNICODETEXT), text);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  EXPECT_EQ(LocalSize(block), 602u);
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), block) << "the same block while open";
  CloseClipboard();
}

TEST_F(ClipboardTest, CallsNeedTheClipboardOpen) {
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(Read(CF_UNICODETEXT), u"<none>");
  EXPECT_EQ(Read(CF_TEXT), u"<none>");

  SetLastError(0);
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  HLOCAL block = TextBlock(u"x");
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr);
  LocalFree(block);

  ASSERT_TRUE(PutText(u"kept"));
  // Held open elsewhere: a second opening fails and changes nothing.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A block that is no LocalAlloc block is refused; the text stays.
  char16_t onStack[] = u"stack";
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, onStack), nullptr);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(Read(CF_UNICODETEXT), u"kept");

  // Emptying drops every format.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  CloseClipboard();
}

TEST_F(ClipboardTest, BlocksAreTakenOverOnlyWhenPlaced) {
  // Refused (clipboard closed, then a null block): the caller still owns the
  // block and frees it.
  HLOCAL refused = TextBlock(u"refused");
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, refused), nullptr);
  EXPECT_EQ(LocalSize(refused), 16u);
  EXPECT_EQ(LocalFree(refused), nullptr);

  // Placed: the clipboard owns it and frees it when the text is replaced.
  for (UINT format : {CF_UNICODETEXT, CF_TEXT}) {
    SCOPED_TRACE(format);
    HLOCAL placed = TextBlock(u"placed");
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(format, placed), placed);
    EXPECT_EQ(LocalSize(placed), 14u);
    CloseClipboard();
    ASSERT_TRUE(PutText(u"next"));
    EXPECT_EQ(LocalSize(placed), 0u) << "freed by the clipboard";
  }
}

TEST_F(ClipboardTest, BlocksWithoutTerminatorAndOtherFormats) {
  // Four units and no zero: the text is the whole block, handed out terminated.
  HLOCAL block = LocalAlloc(LMEM_MOVEABLE, 8);
  std::memcpy(block, u"abcd", 8);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
  const auto* text = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"abcd");

  // A private format is kept as given, beside the text.
  const UINT privateFormat = 0xC123;
  HLOCAL data = LocalAlloc(LMEM_ZEROINIT, 3);
  static_cast<BYTE*>(data)[1] = 7;
  EXPECT_EQ(SetClipboardData(privateFormat, data), data);
  EXPECT_EQ(GetClipboardData(privateFormat), data);
  EXPECT_TRUE(IsClipboardFormatAvailable(privateFormat));
  EXPECT_FALSE(IsClipboardFormatAvailable(0xC124));
  CloseClipboard();
  EXPECT_EQ(Read(CF_TEXT), u"abcd");
  platform_system::ResetClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(privateFormat));
}

// A host clipboard that records what it is given.
class FakeHost : public platform_system::ClipboardHost {
 public:
  bool SetText(const std::u16string& placed) override {
    sets.push_back(placed);
    if (refuse) return false;
    text = placed;
    has = !placed.empty();
    return true;
  }
  bool GetText(std::u16string* out) override {
    if (!has) return false;
    *out = text;
    return true;
  }
  std::vector<std::u16string> sets;
  std::u16string text;
  bool has = false;
  bool refuse = false;
};

TEST_F(ClipboardTest, HostClipboardSharesTheText) {
  FakeHost host;
  platform_system::SetClipboardHost(&host);

  // Placed text reaches the host once, when the clipboard closes.
  ASSERT_TRUE(PutText(u"Grüße \U0001F600"));
  ASSERT_EQ(host.sets.size(), 1u);
  EXPECT_EQ(host.sets[0], u"Grüße \U0001F600");
  EXPECT_EQ(Read(CF_UNICODETEXT), u"Grüße \U0001F600");
  EXPECT_EQ(host.sets.size(), 1u) << "reading sends nothing";

  // Another program copies: the next opening takes its text in.
  host.text = u"from \u03A9 elsewhere";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(Read(CF_UNICODETEXT), u"from \u03A9 elsewhere");
  EXPECT_EQ(Read(CF_TEXT), u"from \u03A9 elsewhere");

  // A zero inside the host's text ends it.
  host.text = std::u16string(u"cut\0here", 8);
  EXPECT_EQ(Read(CF_UNICODETEXT), u"cut");

  // Another program empties the host clipboard: ours is empty too.
  host.has = false;
  host.text.clear();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(Read(CF_UNICODETEXT), u"<none>");

  // Emptying here empties the host.
  host.text = u"x";
  host.has = true;
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(host.sets.back(), u"");

  // An empty text placed here stays available although the host shows nothing.
  ASSERT_TRUE(PutText(u""));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(Read(CF_UNICODETEXT), u"");

  // A host that refuses keeps our text here.
  host.refuse = true;
  ASSERT_TRUE(PutText(u"mine"));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(Read(CF_UNICODETEXT), u"mine");

  platform_system::SetClipboardHost(nullptr);
  EXPECT_EQ(platform_system::GetClipboardHost(), nullptr);
}

TEST(MemoryBlockTest, BlocksAreCountedAndForeignHandlesRefused) {
  HLOCAL a = LocalAlloc(LMEM_ZEROINIT, 16);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(LocalSize(a), 16u);
  EXPECT_EQ(LocalLock(a), a);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<BYTE*>(a)[i], 0);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GlobalSize(g), 0u);
  EXPECT_EQ(GlobalFree(g), nullptr);

  int onStack = 0;
  SetLastError(0);
  EXPECT_EQ(LocalFree(&onStack), &onStack);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(LocalLock(&onStack), nullptr);
  EXPECT_EQ(LocalSize(&onStack), 0u);
  EXPECT_EQ(LocalAlloc(0x8000, 4), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(LocalFree(nullptr), nullptr);

  EXPECT_EQ(LocalFree(a), nullptr);
  EXPECT_EQ(LocalFree(a), a) << "a block is freed once";
}

}  // namespace
