// Message boxes on the virtual screen: answered by taps and keys, laid out
// inside the work area whatever the text, modal over the other windows, and
// the headless back end's scripted answers as before.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/window_test_harness.h"

namespace wintest {
namespace {

class MessageBoxes : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Host().SetMessageBoxesOnScreen(true);
  }

  // The box on the screen now, or null.
  static HWND Box() { return FindWindowW(u"_platformMessageBox", nullptr); }

  // The box's buttons, left to right, by their screen rectangles.
  static std::vector<RECT> Buttons() {
    std::vector<RECT> out;
    for (HWND c = GetWindow(Box(), GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      if (GetWindowLongPtrW(c, GWL_ID) < 10) continue;
      RECT r;
      GetWindowRect(c, &r);
      out.push_back(r);
    }
    std::sort(out.begin(), out.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    return out;
  }

  void TapButton(int index) {
    const std::vector<RECT> b = Buttons();
    ASSERT_LT(index, static_cast<int>(b.size()));
    const RECT& r = b[static_cast<std::size_t>(index)];
    Host().Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
};

TEST_F(MessageBoxes, AnsweredByTapsAndKeys) {
  struct Case {
    const char* name;
    UINT type;
    std::function<void()> answer;
    int expected;
  };
  auto key = [this](int vk) { return [this, vk] { Host().Key(vk); }; };
  auto tap = [this](int i) { return [this, i] { TapButton(i); }; };
  const Case cases[] = {
      {"OK by Enter", MB_OK, key(VK_RETURN), IDOK},
      {"OK by Esc", MB_OK, key(VK_ESCAPE), IDOK},
      {"OK by a tap", MB_OK, tap(0), IDOK},
      {"OK/Cancel: Enter takes the default", MB_OKCANCEL, key(VK_RETURN), IDOK},
      {"OK/Cancel: second default", MB_OKCANCEL | MB_DEFBUTTON2, key(VK_RETURN), IDCANCEL},
      {"OK/Cancel: Esc", MB_OKCANCEL, key(VK_ESCAPE), IDCANCEL},
      {"OK/Cancel: tap on Cancel", MB_OKCANCEL, tap(1), IDCANCEL},
      {"Yes/No: Esc says No", MB_YESNO, key(VK_ESCAPE), IDNO},
      {"Yes/No: Tab, then Enter", MB_YESNO,
       [this] {
         Host().Key(VK_TAB);
         Host().Key(VK_RETURN);
       },
       IDNO},
      {"Yes/No/Cancel: Esc cancels", MB_YESNOCANCEL | MB_ICONQUESTION, key(VK_ESCAPE), IDCANCEL},
      {"Yes/No/Cancel: tap on No", MB_YESNOCANCEL, tap(1), IDNO},
      {"Abort/Retry/Ignore: no Esc", MB_ABORTRETRYIGNORE,
       [this] {
         Host().Key(VK_ESCAPE);
         Host().Key(VK_RIGHT);
         Host().Key(VK_RETURN);
       },
       IDRETRY},
      {"Retry/Cancel with an icon", MB_RETRYCANCEL | MB_ICONHAND, tap(0), IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool shown = false;
    Host().AddStep([&] {
      shown = Box() != nullptr && IsWindowVisible(Box());
      c.answer();
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", c.type), c.expected);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Box(), nullptr);
    ASSERT_FALSE(Host().MessageBoxLog().empty());
    EXPECT_EQ(Host().MessageBoxLog().back().answer, c.expected);
    EXPECT_EQ(Host().MessageBoxLog().back().caption, u"Caption");
  }
}

// Whatever the text, the box and its buttons stay inside the work area: long
// lines wrap, too many lines are cut; the box is centred.
TEST_F(MessageBoxes, LaidOutInsideTheWorkArea) {
  std::u16string wide, tall, word;
  for (int i = 0; i < 40; ++i) wide += u"wrapping words ";
  // Lines that each start anew (no full stop, a capital next) keep their
  // breaks.
  for (int i = 0; i < 80; ++i) tall += u"Line\n";
  for (int i = 0; i < 200; ++i) word += u"W";
  struct Case {
    const char* name;
    std::u16string text;
    bool fullHeight;  // the box reaches its height limit
  };
  const Case cases[] = {
      {"short", u"Cannot open the file", false},
      {"long line", wide, false},
      {"many lines", tall, true},
      {"one long word", word, false},
  };
  const RECT wa = winhost::Screen().workArea;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT box = {};
    std::vector<RECT> buttons;
    Host().AddStep([&] {
      GetWindowRect(Box(), &box);
      buttons = Buttons();
      Host().Key(VK_RETURN);
    });
    EXPECT_EQ(MessageBoxW(nullptr, c.text.c_str(), u"A caption", MB_OKCANCEL | MB_ICONEXCLAMATION),
              IDOK);
    EXPECT_GE(box.left, wa.left);
    EXPECT_LE(box.right, wa.right);
    EXPECT_GE(box.top, wa.top);
    EXPECT_LE(box.bottom, wa.bottom);
    EXPECT_LE(std::abs((box.left - wa.left) - (wa.right - box.right)), 1);
    EXPECT_LE(std::abs((box.top - wa.top) - (wa.bottom - box.bottom)), 1);
    ASSERT_EQ(buttons.size(), 2u);
    for (const RECT& b : buttons) {
      EXPECT_GE(b.left, box.left);
      EXPECT_LE(b.right, box.right);
      EXPECT_LE(b.bottom, box.bottom);
      EXPECT_GT(b.bottom - b.top, 10);
    }
    if (c.fullHeight) {
      EXPECT_GT(box.bottom - box.top, (wa.bottom - wa.top) * 3 / 4);
    }
    if (c.name == std::string("short")) {
      EXPECT_LT(box.bottom - box.top, (wa.bottom - wa.top) / 2);
    }
  }
}

// A text is one paragraph wrapped to the box's width: line feeds set for
// another width leave no word alone on a line. A break stays around an
// empty line and after a line without a full stop that the next does not
// go on (it starts with a capital).
TEST_F(MessageBoxes, TextWrapsAsOneParagraph) {
  // The lines of the box's text, by the height of its text part.
  auto lines = [this](const std::u16string& text) {
    int height = 0;
    Host().AddStep([&] {
      for (HWND c = GetWindow(Box(), GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
        if (GetWindowLongPtrW(c, GWL_ID) == 1) {
          RECT r;
          GetWindowRect(c, &r);
          height = r.bottom - r.top;
        }
      Host().Key(VK_RETURN);
    });
    EXPECT_EQ(MessageBoxW(nullptr, text.c_str(), u"Error", MB_OK), IDOK);
    return height;
  };
  const int one = lines(u"One line");
  ASSERT_GT(one, 0);
  const struct {
    const char* name;
    std::u16string text;
    int lines;
  } cases[] = {
      // Kept, the last line held "again." alone.
      {"a sentence a line", u"Unable to save bookmarks.\nProbably file has been locked.\n"
                            u"Please, close application using it and try again.", 3},
      // Kept, "program" stood alone.
      {"a line without a full stop", u"This file may be corrupted\nPlease write to the "
                                     u"distributor of this program\nfor assistance", 3},
      {"a clause goes on", u"Too large,\nnot supported", 1},
      {"an empty line stays", u"First.\n\nSecond.", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines(c.text), c.lines * one);
  }
}

// The other windows take no input while the box runs, and get the focus back.
TEST_F(MessageBoxes, ModalOverTheOtherWindows) {
  const RECT wa = winhost::Screen().workArea;
  HWND main = Top(wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top);
  HWND field = Child(main, 0, 0, 50, 20);
  SetFocus(field);
  Pump();
  ClearLog();
  bool disabled = false;
  Host().AddStep([&] {
    disabled = !IsWindowEnabled(main);
    Host().Tap(wa.left + 2, wa.top + 2);  // outside the box
  });
  Host().AddStep([&] { Host().Key(VK_RETURN); });
  EXPECT_EQ(MessageBoxW(main, u"Text", u"Caption", MB_OK), IDOK);
  EXPECT_TRUE(disabled);
  EXPECT_EQ(Count(main, WM_LBUTTONDOWN), 0);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(GetFocus(), field);
  EXPECT_EQ(GetActiveWindow(), main);
}

// Scripted answers come first and show nothing; without boxes on the screen
// the default button answers at once, as before.
TEST_F(MessageBoxes, ScriptedAnswersShowNothing) {
  bool stepRan = false;
  Host().AddStep([&] { stepRan = true; });
  Host().ScriptMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", MB_OKCANCEL), IDCANCEL);
  Host().SetMessageBoxesOnScreen(false);
  EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_FALSE(stepRan);
  ASSERT_EQ(Host().MessageBoxLog().size(), 2u);
  EXPECT_EQ(Host().MessageBoxLog()[1].answer, IDNO);
}

// A program that quits while its box is up: the box gives its default and
// the quit reaches the loop outside.
TEST_F(MessageBoxes, QuitWhileShownEndsWithTheDefault) {
  Host().AddStep([] { PostQuitMessage(3); });
  EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
}  // namespace wintest
