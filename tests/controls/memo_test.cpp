// Memos: line breaking (words, words wider than the memo, CR and LF, tabs,
// spaces after breaks, a final break), its work on one long line, the
// content and view sizes, painting, and the scroll memo's keys, pages and bar,
// and the resize memo's grip.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/memo.h"
#include "fonts/font_renderer.h"
#include "tests/controls/bars_support.h"
#include "tests/support/test_support.h"
#include "toolkit/application.h"

namespace {

using barstest::BarsTest;
using barstest::kWindow;

String S(const std::u16string& s) { return String(s.c_str(), static_cast<int>(s.size()), 0); }

// Copies the text of each laid-out line, so the result stays usable after the memo is given
// another text.
std::vector<std::u16string> Lines(const GCBaseMemo& m) {
  std::vector<std::u16string> out;
  for (int i = 0; i < m.LineCount(); ++i) out.emplace_back(m.Line(i).Text());
  return out;
}

// Puts brackets round each line, so that empty lines and spaces at a line's end show up in a
// comparison and in a failure message: {"a", ""} becomes "[a][]", one empty line "[]", and no
// lines at all the empty string.
std::string Show(const std::vector<std::u16string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "[" + testsupport::Utf8(l) + "]";
  return out;
}

// Stands in for the owner of a memo. Request is bound as a GCallback and keeps its three arguments
// for each call, so a test can check both how often the memo asked and with what.
struct Recorder {
  std::vector<std::vector<std::uintptr_t>> calls;
  int Request(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
    calls.push_back({a, b, c});
    return 1;
  }
};

// Expected breaks and heights are built from widths measured at run time, so the tests do not
// depend on the pixel widths of one font. Fixed numbers appear only where margins, bars and window
// sizes decide.
class MemoTest : public BarsTest {
 protected:
  // Text widths and the line height in the memo's font at its size.
  int Width(GWindow* on, const std::u16string& s) { return Measure(on, &s); }
  int LineHeight(GWindow* on) { return Measure(on, nullptr); }
  // A null s asks for the line height, any other s for its width. The window must already be
  // created, or there is no device to acquire. The renderer belongs to the application's UI font,
  // so it is detached again before the device is given back.
  int Measure(GWindow* on, const std::u16string* s) {
    EXPECT_EQ(on->AcquireDC(), 1);
    FontRenderer* r = App().GetUiFont()->renderer;
    EXPECT_NE(r->AttachDevice(on->Device(), nullptr), 0);
    r->SetFontSize(10);
    const int answer = s != nullptr ? r->StringPixelWidth(S(*s)) : r->GetPixelHeight();
    r->DetachDevice();
    on->ReleaseDC();
    return answer;
  }
  // A plain memo whose text area is `areaWidth` wide.
  std::unique_ptr<GCMemo> MakeMemo(GWindow* parent, int areaWidth, int height = 100) {
    // The memo keeps 6 pixels free on the left and 1 on the right: for a text area of 100 the
    // window must be 107 wide.
    auto m = std::make_unique<GCMemo>(10, 10, areaWidth + 7, height, parent);
    EXPECT_EQ(App().CreateWindow(m.get()), 1);
    EXPECT_EQ(m->TextArea().width, areaWidth);
    return m;
  }
};

// The first three checks run before CreateWindow, so the constructor alone must set the areas. 100
// by 50 less 6 + 1 across and 1 + 1 down leaves 93 by 48.
TEST_F(MemoTest, TextAreaFollowsTheMargins) {
  auto parent = MakeParent();
  GCMemo m(10, 10, 100, 50, parent.get());
  EXPECT_EQ(m.TextArea(), (Rect{6, 1, 93, 48}));
  EXPECT_EQ(m.View(), (Rect{0, 0, 93, 48}));
  GCScrollMemo s(10, 10, 100, 50, parent.get());
  // A scroll memo sets aside 14 more pixels for its bar even before there is one: 100 - 7 - 14 =
  // 79.
  EXPECT_EQ(s.TextArea(), (Rect{6, 1, 79, 48}));
  ASSERT_EQ(App().CreateWindow(&m), 1);
  EXPECT_EQ(m.TextColor(), barstest::kWindowText);
  EXPECT_EQ(m.BackgroundColor(), kWindow);
  // A new size moves the text area (WM_SIZE).
  ASSERT_EQ(m.SetBounds(10, 10, 120, 60), 1);
  Flush();
  EXPECT_EQ(m.TextArea(), (Rect{6, 1, 113, 58}));
}

TEST_F(MemoTest, WordsWrapAtSpaces) {
  auto parent = MakeParent();
  // This memo serves only to measure the words, so its own width plays no part in the expected
  // lines.
  auto probe = MakeMemo(parent.get(), 100);
  const int both = Width(probe.get(), u"alpha beta");
  const int one = Width(probe.get(), u"alpha");
  const int digit = Width(probe.get(), u"0");
  // The cases for wide words count in digits: an area of 4 * digit + 1 holds four digits but not
  // five only if all ten are equally wide.
  ASSERT_EQ(Width(probe.get(), u"0123456789"), 10 * digit);  // digits share one width
  struct Case {
    const char* name;
    std::u16string text;
    int area;
    std::vector<std::u16string> lines;
  };
  // A line fits only while its width is less than the area. So both + 1 keeps the two words
  // together and both parts them, while one + 4 holds "alpha" with 4 pixels to spare. Tabs are
  // filled with spaces up to the next multiple of 8: after "a" seven of them, after "abcdefgh" a
  // full eight.
  const std::vector<Case> cases = {
      {"fits", u"alpha beta", both + 1, {u"alpha beta"}},
      {"exactly the width does not fit", u"alpha beta", both, {u"alpha", u"beta"}},
      {"two words, one a line", u"alpha beta", one + 4, {u"alpha", u"beta"}},
      {"spaces at the break dropped", u"alpha     beta", one + 4, {u"alpha", u"beta"}},
      {"a word wider than the memo", u"0123456789", 4 * digit + 1, {u"0123", u"4567", u"89"}},
      {"after a word, a long word breaks at the space first",
       u"01 23456789",
       4 * digit + 1,
       {u"01", u"2345", u"6789"}},
      {"at least one character a line", u"abc", 1, {u"a", u"b", u"c"}},
      {"CR LF is one break", u"a\r\nb", 100, {u"a", u"b"}},
      {"LF CR is one break", u"a\n\rb", 100, {u"a", u"b"}},
      {"CR CR are two", u"a\r\rb", 100, {u"a", u"", u"b"}},
      {"LF LF are two", u"a\n\nb", 100, {u"a", u"", u"b"}},
      {"spaces after a hard break dropped", u"a\r\n   b", 100, {u"a", u"b"}},
      {"spaces before a hard break kept", u"a  \nb", 100, {u"a  ", u"b"}},
      {"a final break makes no empty line", u"a\r\n", 100, {u"a"}},
      {"two final breaks make one", u"a\r\n\r\n", 100, {u"a", u""}},
      {"a lone break", u"\n", 100, {u""}},
      {"leading spaces of the text stay", u"  a", 100, {u"  a"}},
      {"a tab to column 8", u"a\tb", 100, {u"a       b"}},
      {"a tab at column 8 to 16", u"abcdefgh\tx", 200, {u"abcdefgh        x"}},
      {"a tab is a break", u"alpha\tbeta", one + 4, {u"alpha", u"beta"}},
      {"empty", u"", 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The area is set through the window's width, so each case gets a memo of its own.
    auto m = MakeMemo(parent.get(), c.area);
    m->SetText(S(c.text));
    EXPECT_EQ(Show(Lines(*m)), Show(c.lines));
    EXPECT_EQ(m->Content().height, m->LineCount() * LineHeight(m.get()));
    // The content is at least as wide as the area even where all lines are shorter, or where there
    // are none.
    EXPECT_GE(m->Content().width, c.area);
  }
}

// Checks the breaking from its results alone: no line is too wide, none could have taken one more
// word, and the lines put together give back the text.
TEST_F(MemoTest, WrappedLinesAreTheLongestThatFit) {
  auto parent = MakeParent();
  auto m = MakeMemo(parent.get(), 90);
  const std::u16string text =
      u"Memos are read-only text controls: the text is broken into "
      u"lines that fit the width of the control.";
  m->SetText(S(text));
  ASSERT_GE(m->LineCount(), 3);
  std::u16string joined;
  for (int i = 0; i < m->LineCount(); ++i) {
    const std::u16string line = m->Line(i).Text();
    EXPECT_LT(Width(m.get(), line), 90) << testsupport::Utf8(line);
    if (i + 1 < m->LineCount()) {
      // The next word would not have fitted.
      const std::u16string next = m->Line(i + 1).Text();
      // If the next line is a single word, find returns npos and substr takes the whole line,
      // which is then the word wanted.
      const std::u16string word = next.substr(0, next.find(u' '));
      EXPECT_GE(Width(m.get(), line + u" " + word), 90) << testsupport::Utf8(line);
      // The break dropped the space between the words. The text has single spaces only, so putting
      // one back restores it exactly.
      joined += line + u" ";
    } else {
      joined += line;
    }
  }
  EXPECT_EQ(joined, text);
}

// The line breaking as first described: the work text is changed in place
// (tabs expanded, lines and spaces cut off) and every prefix measured whole.
// Slow, but plainly right; the memo must break every text the same way.
std::vector<std::u16string> ReferenceLines(std::u16string work, int wrapWidth,
                                           const std::map<char16_t, int>& glyph) {
  std::vector<std::u16string> lines;
  // Adds up the widths of single characters. glyph.at throws for a character that is not in the
  // map, but tabs, CR and LF need no entry: they are replaced or cut out before anything measures
  // them.
  auto prefixWidth = [&](size_t n) {
    int w = 0;
    for (size_t k = 0; k < n; ++k) w += glyph.at(work[k]);
    return w;
  };
  // Each pass takes one line off the front of work, so index 0 is the start of a line and i is the
  // column that tabs count from.
  for (;;) {
    size_t i = 0;
    // lastBreak is the first space of the latest run of spaces, or -1 while there is none;
    // skipping is true inside such a run.
    long lastBreak = -1;
    bool skipping = false, ended = false;
    size_t n = 0;
    while (i < work.size()) {
      const char16_t c = work[i];
      if (c == u'\t') {
        work[i] = u' ';
        // With the space put in place of the tab this makes 8 - i % 8 spaces: at i = 1 six are
        // inserted, seven in all, and the next character lands in column 8. i stays where it is,
        // so the next turn handles the first of them as an ordinary space.
        work.insert(i + 1, 7 - i % 8, u' ');
        continue;
      }
      // Further spaces of a run neither move lastBreak nor are measured. They count only when the
      // next visible character is measured with all that stands before it, so spaces alone cannot
      // force a break.
      if (skipping && c == u' ') {
        ++i;
        continue;
      }
      skipping = false;
      if (c == u' ') {
        lastBreak = static_cast<long>(i);
        skipping = true;
        ++i;
        continue;
      }
      if (c == u'\r' || c == u'\n') {
        // Two different break characters in a row are one break, two equal ones are two: CR LF is
        // cut out at once, while the second CR of CR CR stays and ends an empty line in the next
        // pass.
        size_t count = 1;
        if (i + 1 < work.size() && (work[i + 1] == u'\r' || work[i + 1] == u'\n') &&
            work[i + 1] != c)
          count = 2;
        work.erase(i, count);
        n = i;
        ended = true;
        break;
      }
      // Width equal to the limit is already too much, hence >= and not >.
      if (prefixWidth(i + 1) >= wrapWidth) {
        n = lastBreak >= 0 ? static_cast<size_t>(lastBreak) : i;
        // Without this, a first character wider than the memo, or a line whose only space is at
        // index 0, would give n = 0, and the loop would cut off nothing for ever. A hard break may
        // leave n at 0, since its break characters are already erased.
        if (n < 1) n = 1;
        ended = true;
        break;
      }
      ++i;
    }
    if (!ended) {
      // An empty rest makes no line. "a\r\n" gives "a" and then ends here, while "a\r\n\r\n" gives
      // "a", then an empty line for the second break, and then ends.
      if (!work.empty()) lines.push_back(work);
      return lines;
    }
    // The spaces cut off after this come at the start of a following line, after soft and hard
    // breaks alike. Spaces at the start of the whole text have no line before them and stay.
    lines.push_back(work.substr(0, n));
    work.erase(0, n);
    while (!work.empty() && work[0] == u' ') work.erase(0, 1);
  }
}

TEST_F(MemoTest, BreaksRandomTextsAsTheReferenceDoes) {
  auto parent = MakeParent();
  // Every character the reference may have to measure must be in here; a new printable entry in
  // pieces needs one here too.
  const std::u16string alphabet = u"aiMW. ";
  std::map<char16_t, int> glyph;
  auto probe = MakeMemo(parent.get(), 50);
  for (char16_t c : alphabet) glyph[c] = Width(probe.get(), std::u16string(1, c));
  std::mt19937 random(2024);  // fixed: the same texts every run
  const char16_t pieces[] = {u'a', u'i', u'M', u'W', u'.', u' ', u' ', u'\t', u'\r', u'\n'};
  for (int round = 0; round < 60; ++round) {
    std::u16string text;
    const int length = static_cast<int>(random() % 120);
    for (int k = 0; k < length; ++k) {
      // Mostly letters, so that words form.
      const unsigned pick = random() % 20;
      // Of the 20 picks, 5 to 9 give a space, tab, CR or LF. The other 15 give a letter or a full
      // stop, because pick % 5 reaches only the first five pieces.
      text += pick < 10 ? pieces[pick] : pieces[pick % 5];
    }
    // From 1 to 90 pixels, so widths that hold barely one character are tried as well.
    const int area = 1 + static_cast<int>(random() % 90);
    SCOPED_TRACE("round " + std::to_string(round) + " width " + std::to_string(area));
    auto m = MakeMemo(parent.get(), area);
    m->SetText(S(text));
    EXPECT_EQ(Show(Lines(*m)), Show(ReferenceLines(text, area, glyph)));
  }
}

TEST_F(MemoTest, SingleLineAndNoWrap) {
  auto parent = MakeParent();
  auto m = MakeMemo(parent.get(), 30);
  m->SetSingleLine(-1);
  m->SetWrap(0);
  m->SetText(S(u"first\r\nsecond line that is long"));
  // CR and LF each turn into a space of their own, which is why two stand between "first" and
  // "second".
  EXPECT_EQ(Show(Lines(*m)), "[first  second line that is long]");
  EXPECT_EQ(m->Content().width, Width(m.get(), u"first  second line that is long"));
  EXPECT_EQ(m->View().width, 30);
  // Horizontal scrolling stops at the widest line.
  int dx = 10000;
  // ScrollX takes the wanted distance and writes back the one it really moved: 10000 is cut to the
  // content's width less the 30 pixels in view.
  EXPECT_EQ(m->ScrollX(&dx), 1);
  EXPECT_EQ(dx, m->Content().width - 30);
  dx = -10000;
  EXPECT_EQ(m->ScrollX(&dx), 1);
  EXPECT_EQ(m->View().x, 0);
}

TEST_F(MemoTest, OneLongLineWithoutSpacesTakesLinearWork) {
  auto parent = MakeParent();
  auto m = MakeMemo(parent.get(), 100);
  constexpr int kLength = 20000;
  const std::u16string text(kLength, u'x');
  m->SetText(S(text));
  // All characters are equally wide, so every line but the last holds as many as the first, and
  // the count is the length divided by that, rounded up.
  const int perLine = m->Line(0).CharCount();
  ASSERT_GT(perLine, 3);
  EXPECT_EQ(m->LineCount(), (kLength + perLine - 1) / perLine);
  // Each character measured about once: the character that does not fit
  // is measured again on the next line.
  EXPECT_LE(m->LayoutSteps(), kLength + m->LineCount());
  std::u16string joined;
  for (int i = 0; i < m->LineCount(); ++i) joined += m->Line(i).Text();
  EXPECT_EQ(joined, text);
  // Many short words and tabs alike.
  std::u16string words;
  for (int i = 0; i < 4000; ++i) words += (i % 7 == 0) ? u"ab\t" : u"abc ";
  m->SetText(S(words));
  // Words moved to the next line and tabs filled with up to eight spaces may cost extra steps, so
  // the limit is looser here, but it still grows only in step with the length.
  EXPECT_LE(m->LayoutSteps(), 3 * static_cast<std::int64_t>(words.size()));
}

TEST_F(MemoTest, OverflowRequestAndViewClamping) {
  auto parent = MakeParent();
  auto m = MakeMemo(parent.get(), 100, 40);
  Recorder rec;
  m->SetOverflowRequest(GCallback::Of<&Recorder::Request>(&rec));
  m->SetText(S(u"one"));
  EXPECT_TRUE(rec.calls.empty());
  // Text lower than the area makes the view shrink to the text; higher text is cut at 40 - 2 = 38.
  EXPECT_EQ(m->View().height, LineHeight(m.get()));
  m->SetText(S(u"1\n2\n3\n4\n5\n6\n7\n8"));
  // Exactly one request for one SetText, carrying 0, the area's width and the full height of the
  // content.
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0], (std::vector<std::uintptr_t>{
                              0, 100, static_cast<std::uintptr_t>(m->Content().height)}));
  EXPECT_EQ(m->View().height, 38);
  int dy = 1000;
  EXPECT_EQ(m->ScrollY(&dy), 1);
  EXPECT_EQ(m->View().y, m->Content().height - 38);
  // Shorter text pulls the view back.
  m->SetText(S(u"1\n2"));
  EXPECT_EQ(m->View().y, 0);
  dy = 0;
  // A distance of zero is refused, whereas one that the limits cut to nothing, as -5 at the top,
  // succeeds and reports 0.
  EXPECT_EQ(m->ScrollY(&dy), kStatusInvalid);
  dy = -5;
  EXPECT_EQ(m->ScrollY(&dy), 1);
  EXPECT_EQ(dy, 0);
}

TEST_F(MemoTest, PaintShowsLinesOnTheBackground) {
  auto parent = MakeParent();
  auto m = MakeMemo(parent.get(), 100, 60);
  m->SetText(S(u"Top\nBottom"));
  Flush();
  const int h = LineHeight(m.get());
  // The margins and the rows below the text are background.
  EXPECT_EQ(CountOther(Rect{10, 10, 6, 60}, kWindow), 0);
  EXPECT_EQ(CountOther(Rect{10, 10, 107, 1}, kWindow), 0);
  EXPECT_EQ(CountOther(Rect{16, 11 + 2 * h, 100, 58 - 2 * h}, kWindow), 0);
  // Ink in both rows, none right of "Top".
  EXPECT_GT(CountOther(Rect{16, 11, 100, h}, kWindow), 5);
  EXPECT_GT(CountOther(Rect{16, 11 + h, 100, h}, kWindow), 5);
  const int top = Width(m.get(), u"Top");
  EXPECT_EQ(CountOther(Rect{16 + top, 11, 100 - top, h}, kWindow), 0);
  // Scrolled by one line, "Bottom" is at the top.
  m->SetText(S(u"Top\nBottom\n3\n4\n5\n6\n7\n8\n9"));
  int dy = h;
  EXPECT_EQ(m->ScrollY(&dy), 1);
  const int bottom = Width(m.get(), u"Bottom");
  // "Top" leaves the strip between its own width and that of "Bottom" blank, so ink there shows
  // that the second line has moved up.
  EXPECT_GT(CountOther(Rect{16 + top, 11, bottom - top, h}, kWindow), 0);
}

TEST_F(MemoTest, WithoutDeviceOrFontTheLastLinesStay) {
  auto parent = MakeParent();
  GCMemo m(10, 10, 100, 50, parent.get());
  // Relayout tells its failures apart: 0 without a device, kStatusInvalid without a font.
  EXPECT_EQ(m.Relayout(), 0);  // no platform window: no device context
  ASSERT_EQ(App().CreateWindow(&m), 1);
  m.SetText(S(u"kept"));
  ASSERT_EQ(m.LineCount(), 1);
  // While the device is held elsewhere it is used as it is.
  ASSERT_EQ(m.AcquireDC(), 1);
  EXPECT_EQ(m.Relayout(), 1);
  m.ReleaseDC();
  EXPECT_EQ(m.LineCount(), 1);
}

class NoFontApplication : public GApplication {
 public:
  FontHandle* CreateUiFont(GDC*) override { return nullptr; }
};

// Width and LineHeight are of no use in this fixture, as Measure goes through the UI font.
class MemoNoFontTest : public MemoTest {
 protected:
  GApplication* MakeApplication() override { return new NoFontApplication; }
};

TEST_F(MemoNoFontTest, NothingIsLaidOutOrDrawn) {
  auto parent = MakeParent();
  GCMemo m(10, 10, 100, 50, parent.get());
  ASSERT_EQ(App().CreateWindow(&m), 1);
  // SetText succeeds although no layout can be made; only Relayout reports the missing font.
  EXPECT_EQ(m.SetText(S(u"text")), 1);
  EXPECT_EQ(m.Relayout(), kStatusInvalid);
  EXPECT_EQ(m.LineCount(), 0);
  Flush();
  EXPECT_EQ(CountOther(Rect{10, 10, 100, 50}, kWindow), 0);
}

// ---------------------------------------------------------------------------
// Scroll memo

class ScrollMemoTest : public MemoTest {
 protected:
  // The bar exists only after CreateChildren, which needs the memo's window first. The default 120
  // by 60 leaves a text area of 99 by 58.
  std::unique_ptr<GCScrollMemo> MakeScrollMemo(GWindow* parent, int w = 120, int h = 60) {
    auto m = std::make_unique<GCScrollMemo>(10, 10, w, h, parent);
    EXPECT_EQ(App().CreateWindow(m.get()), 1);
    EXPECT_EQ(m->CreateChildren(), 1);
    EXPECT_NE(m->Bar(), nullptr);
    return m;
  }
  // Only the last digit of i is shown. The break at the end adds no empty line.
  static std::u16string Numbers(int n) {
    std::u16string s;
    for (int i = 1; i <= n; ++i) s += u"line " + std::u16string(1, u'0' + i % 10) + u"\n";
    return s;
  }
  // Calling the bar's handlers directly does not by itself bring the scrolling to the memo; the
  // queue has to run before the view is checked.
  void Deliver() {
    Flush();
    dispatcher_->ProcessQueue();
  }
};

TEST_F(ScrollMemoTest, BarShowsOnlyWhileTheTextDoesNotFit) {
  auto parent = MakeParent();
  auto m = MakeScrollMemo(parent.get());
  // The bar's state is checked twice each time, as the memo reports it and as the platform window
  // shows it, since the two could drift apart.
  EXPECT_FALSE(m->IsBarShown());
  EXPECT_FALSE(IsWindowVisible(m->Bar()->Handle()));
  m->SetText(S(u"short"));
  EXPECT_FALSE(m->IsBarShown());
  EXPECT_FALSE(IsWindowVisible(m->Bar()->Handle()));
  m->SetText(S(Numbers(12)));
  EXPECT_TRUE(m->IsBarShown());
  EXPECT_TRUE(IsWindowVisible(m->Bar()->Handle()));
  // Beside the text area, as tall as it; range the content, page the view.
  Rect bar;
  m->Bar()->GetCreationRect(&bar);
  EXPECT_EQ(bar, (Rect{6 + 99, 1, 14, 58}));
  EXPECT_EQ(m->Bar()->Range(), m->Content().height);
  EXPECT_EQ(m->Bar()->Page(), 58);
  m->SetText(S(u"short again"));
  EXPECT_FALSE(m->IsBarShown());
  EXPECT_FALSE(IsWindowVisible(m->Bar()->Handle()));
}

TEST_F(ScrollMemoTest, KeysScrollTwoPixelsAndPagesAViewHeight) {
  auto parent = MakeParent();
  auto m = MakeScrollMemo(parent.get());
  m->SetText(S(Numbers(20)));
  ASSERT_TRUE(m->IsBarShown());
  // Host().Key reaches the memo only while it has the focus.
  m->SetFocus();
  Host().Key(VK_DOWN);
  Host().Key(VK_DOWN);
  Flush();
  EXPECT_EQ(m->View().y, 4);
  EXPECT_EQ(m->Bar()->GetPosition(), 4);
  Host().Key(VK_UP);
  Flush();
  EXPECT_EQ(m->View().y, 2);
  Host().Key(VK_UP);
  Host().Key(VK_UP);      // stops at the top
  Host().Key('A', u"a");  // other keys do nothing
  Flush();
  EXPECT_EQ(m->View().y, 0);
  EXPECT_EQ(m->Bar()->GetPosition(), 0);
  // Pages.
  EXPECT_EQ(dispatcher_->Send(m.get(), GM_PAGESCROLL, kScrollDown, 0), 1);
  EXPECT_EQ(m->View().y, 58);
  EXPECT_EQ(m->Bar()->GetPosition(), 58);
  // More pages than twenty lines can fill, so the view ends at its limit, with the last line at
  // the bottom.
  for (int i = 0; i < 10; ++i) dispatcher_->Send(m.get(), GM_PAGESCROLL, kScrollDown, 0);
  EXPECT_EQ(m->View().y, m->Content().height - 58);
  EXPECT_EQ(dispatcher_->Send(m.get(), GM_PAGESCROLL, kScrollLeft, 0), 1);  // not vertical
  EXPECT_EQ(m->View().y, m->Content().height - 58);
  EXPECT_EQ(dispatcher_->Send(m.get(), GM_PAGESCROLL, kScrollUp, 0), 1);
  // One view height up from the end: the limit was the height less 58, and 58 more makes 116.
  EXPECT_EQ(m->View().y, m->Content().height - 116);
}

TEST_F(ScrollMemoTest, TheBarScrollsTheMemo) {
  auto parent = MakeParent();
  auto m = MakeScrollMemo(parent.get());
  m->SetText(S(Numbers(20)));
  ASSERT_TRUE(m->IsBarShown());
  // The bar's down arrow: 16 pixels (the bar's arrow step).
  EXPECT_EQ(m->Bar()->ArrowClicked(0, kScrollDown), 1);
  Deliver();
  EXPECT_EQ(m->View().y, 16);
  // The track below the thumb: a page.
  EXPECT_EQ(m->Bar()->OnLButtonDown(0, MAKELPARAM(5, 50)), 1);
  Deliver();
  EXPECT_EQ(m->View().y, 16 + 58);
  EXPECT_EQ(m->Bar()->GetPosition(), 16 + 58);
}

TEST_F(ScrollMemoTest, ResizeMemoGripAsksForAResize) {
  auto parent = MakeParent();
  GCResizeMemo m(10, 10, 120, 80, parent.get());
  ASSERT_EQ(App().CreateWindow(&m), 1);
  // Nothing is set to receive the request yet, so asking is refused.
  EXPECT_EQ(m.RequestResize(), kStatusInvalid);
  ASSERT_EQ(m.CreateChildren(), 1);
  ASSERT_NE(m.Grip(), nullptr);
  Recorder rec;
  m.SetResizeRequest(GCallback::Of<&Recorder::Request>(&rec));
  m.SetText(S(Numbers(20)));
  Flush();
  Rect grip, bar;
  m.Grip()->GetCreationRect(&grip);
  m.Bar()->GetCreationRect(&bar);
  // The grip takes the bottom right corner inside the 1 pixel margin: 120 - 1 - 14 = 105 and 80 -
  // 1 - 14 = 65. The bar gives up those 14 rows, so it is 78 - 14 = 64 high and ends where the
  // grip begins.
  EXPECT_EQ(grip, (Rect{105, 65, 14, 14}));
  EXPECT_EQ(bar, (Rect{105, 1, 14, 64}));
  EXPECT_TRUE(IsWindowVisible(m.Grip()->Handle()));
  // The grip shows picture 5 in the middle.
  auto picture = LoadBuiltin(BuiltinImage::kResizeGrip);
  const std::string map = PictureMap(10 + 105, 10 + 65, 14, 14, picture.get(), 2, 2);
  EXPECT_EQ(map.find('!'), std::string::npos) << map;
  // The picture is 10 by 10, which leaves 2 pixels on each side of the 14 by 14 grip, and all 100
  // of its pixels must be there.
  EXPECT_EQ(std::count(map.begin(), map.end(), 'p'), 100);
  // A tap on it.
  Down(10 + 105 + 7, 10 + 65 + 7);
  Up(10 + 105 + 7, 10 + 65 + 7);
  // One call for the whole tap, not one each for press and release.
  EXPECT_EQ(rec.calls, (std::vector<std::vector<std::uintptr_t>>{{0, 0, 0}}));
  // The grip stays when the bar hides.
  m.SetText(S(u"short"));
  EXPECT_FALSE(m.IsBarShown());
  EXPECT_TRUE(IsWindowVisible(m.Grip()->Handle()));
}

}  // namespace

namespace {

// Memos narrower or lower than their margins and bars: no lines drawn
// outside, no bar, nothing breaks.
TEST_F(ScrollMemoTest, TinyMemosKeepWorking) {
  auto parent = MakeParent();
  // Margins and bar take 6 + 1 + 14 = 21 pixels across, so the first three sizes leave no width
  // for text and 30 leaves 9. Lines are still made, as a line takes at least one character however
  // narrow the area.
  for (int size : {0, 5, 16, 30}) {
    SCOPED_TRACE(size);
    GCResizeMemo m(10, 10, size, size, parent.get());
    ASSERT_EQ(App().CreateWindow(&m), 1);
    ASSERT_EQ(m.CreateChildren(), 1);
    m.SetText(S(Numbers(30)));
    EXPECT_GE(m.LineCount(), 1);
    // Scrolling answers 1 even where there is no room to scroll in.
    EXPECT_EQ(dispatcher_->Send(&m, GM_PAGESCROLL, kScrollDown, 0), 1);
    EXPECT_EQ(dispatcher_->Send(&m, GM_PIXELSCROLL, kScrollUp, 3), 1);
    Flush();
  }
}

}  // namespace
