// The edit field: key sequences as a table of (text, caret, selection, first
// visible), typing filters, case and password modes, read-only, scrolling
// that keeps the caret visible, the stylus (taps, drags, double taps, each
// field's own remembered position), the clipboard commands and the look.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/edit.h"
#include "platform/win_clipboard.h"
#include "platform/win_memory.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/clipboard.h"
#include "toolkit/scheme.h"

namespace {

// Text and Std convert in opposite directions, so expectations can be written as std::u16string
// literals and compared with its own operators.
String Text(const std::u16string& s) { return String(s.c_str(), -1, 0); }
std::u16string Std(const String& s) { return std::u16string(s.Text()); }

// A top-level window that records what its children hand on.
class EditParent : public tktest::ProbeWindow {
  // Pairs with the LUMENO_BEGIN_MESSAGE_MAP block after the class. That block is what connects
  // GM_CHILDACTIVATED to OnChildActivated; the method alone would not be called for the message.
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  using ProbeWindow::ProbeWindow;
  // The message carries the child's GWindow pointer in its LPARAM. Pointers are appended in order
  // of arrival, so a test can check both which field took the focus and in what sequence.
  int OnChildActivated(WPARAM, LPARAM control) {
    activated.push_back(reinterpret_cast<GWindow*>(control));
    return 1;
  }
  int OnKeyUp(WPARAM key, LPARAM) {
    keyUps.push_back(static_cast<int>(key));
    return 1;
  }
  std::vector<GWindow*> activated;
  std::vector<int> keyUps;
};

// Naming ProbeWindow as the base keeps its logging in play, which EnterTabAndEscGoOnToTheParent
// reads through log_.
LUMENO_BEGIN_MESSAGE_MAP(EditParent, tktest::ProbeWindow)
LUMENO_ON_MESSAGE(GM_CHILDACTIVATED, &EditParent::OnChildActivated)
LUMENO_END_MESSAGE_MAP()

// Counts the callbacks an edit makes.
struct Listener {
  int changes = 0;
  int enters = 0;
  int focusLost = 0;
  int consumeKey = 0;  // a key the key callback swallows
  int OnChange() { return ++changes; }
  int OnEnter() { return ++enters; }
  int OnFocusLost() { return ++focusLost; }
  // Returning 1 keeps the key from the field's own handling, 0 lets it through. No virtual key has
  // the code 0, so the initial consumeKey swallows nothing.
  int OnKey(int, int key, int) { return key == consumeKey ? 1 : 0; }
};

// The edit's position is in the parent's client area and the parent's is on the screen. The
// parent's client area is taken to start at its corner, so the default edit's top-left pixel is at
// (0 + 10, 40 + 10) = (10, 50).
constexpr int kEditX = 10, kEditY = 10, kEditW = 120, kEditH = 20;
constexpr int kParentX = 0, kParentY = 40;

// Supplies a parent window, edits wired to one listener, and helpers that send input and then
// flush it, so that a test can read the field's state straight after a call. Focusing a field that
// holds text selects all of it, which many tests use in place of a selecting step.
class EditTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be tested here
    // before App() is used.
    if (HasFatalFailure()) return;
    parent_ = std::make_unique<EditParent>("parent", &log_, nullptr,
                                           Rect{kParentX, kParentY, 240, 120});
    ASSERT_EQ(App().CreateWindow(parent_.get()), 1);
  }
  void TearDown() override {
    // The edits hold a pointer to the parent and live in the application's window system, so they
    // go first, then the parent, then the base fixture.
    edits_.clear();
    parent_.reset();
    ToolkitTest::TearDown();
  }

  // The fixture owns the edit; the returned pointer is good until edits_ is cleared. Flushing at
  // the end settles the messages of creation before the test goes on.
  GCEdit* MakeEdit(int x = kEditX, int y = kEditY, int w = kEditW, int h = kEditH) {
    auto edit = std::make_unique<GCEdit>(x, y, w, h, parent_.get(), 0, 0);
    EXPECT_EQ(App().CreateWindow(edit.get()), 1);
    GCEdit* e = edit.get();
    // The callbacks keep the address of listener_, a member that stays in place for the whole
    // test. Assigning a new Listener to it therefore zeroes the counts without reconnecting
    // anything.
    e->SetOnChange(GCallback::Of<&Listener::OnChange>(&listener_));
    e->SetOnEnter(GCallback::Of<&Listener::OnEnter>(&listener_));
    e->SetOnFocusLost(GCallback::Of<&Listener::OnFocusLost>(&listener_));
    e->SetOnKey(GCallback::Of<&Listener::OnKey>(&listener_));
    edits_.push_back(std::move(edit));
    Flush();
    return e;
  }

  void Focus(GCEdit* e) {
    e->SetFocus();
    Flush();
  }
  void Key(int vk) {
    Host().Key(vk);
    Flush();
  }
  void Type(const std::u16string& text) {
    // The loop goes by UTF-16 unit, so a character outside the Basic Multilingual Plane arrives as
    // two key presses, one for each surrogate. The rows about pairs and lone halves depend on
    // this.
    for (char16_t c : text) {
      // Letters come with their own key; anything else with a key that
      // means nothing to a field, so that only the character acts.
      const int vk = (c >= u'a' && c <= u'z') ? c - 32 : (c >= u'A' && c <= u'Z') ? c : 0xE5;
      Host().Key(vk, std::u16string(1, c));
    }
    Flush();
  }
  void Ctrl(int vk) {
    // Ctrl has to be down when the key arrives and is released before the flush, so it does not
    // leak into the test's next key.
    Host().KeyDown(VK_CONTROL);
    Host().Key(vk);
    Host().KeyUp(VK_CONTROL);
    Flush();
  }
  // Screen point of a client point of an edit made at (x, y).
  static POINT At(int clientX, int clientY, int x = kEditX, int y = kEditY) {
    // At(1, 10) is (0 + 10 + 1, 40 + 10 + 10) = (11, 60). The x and y given here must match those
    // given to MakeEdit: a field made at y 50 needs 50 passed, or the stylus lands on the other
    // field.
    return POINT{kParentX + x + clientX, kParentY + y + clientY};
  }

  std::u16string ClipboardText() {
    std::u16string out;
    // A clipboard that cannot be opened gives a marker text, so a comparison fails with a visible
    // reason. With no Unicode text on it the result is an empty string.
    if (!OpenClipboard(nullptr)) return u"<busy>";
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    // The text is copied out before CloseClipboard, because the block belongs to the clipboard and
    // must not be read after that.
    if (block != nullptr) out = static_cast<const char16_t*>(LocalLock(block));
    CloseClipboard();
    return out;
  }
  void SetClipboard(const std::u16string& text) {
    GClipboard clipboard;
    // A failed ASSERT leaves only this helper. The test is marked as failed, but the caller runs
    // on.
    ASSERT_EQ(clipboard.PutText(Text(text)), 1);
  }

  COLORREF Scheme(int index) {
    std::int32_t v = 0;
    // If the index is not in the scheme the expectation fails and the colour comes back as 0,
    // black.
    EXPECT_EQ(DefaultScheme.Get(index, &v), 1);
    return static_cast<COLORREF>(v);
  }

  // The parent writes to this log through a pointer, so the log is declared first and outlives it.
  std::vector<tktest::Delivery> log_;
  std::unique_ptr<EditParent> parent_;
  // Holding the edits by unique_ptr keeps their addresses fixed when the vector grows, so pointers
  // from earlier MakeEdit calls stay good.
  std::vector<std::unique_ptr<GCEdit>> edits_;
  Listener listener_;
};

TEST_F(EditTest, CreateReadsTheSchemeAndStartsEmpty) {
  GCEdit* e = MakeEdit();
  // Windows sends double-click messages only to classes with this style, and the select-all by
  // double tap needs them.
  EXPECT_EQ(e->ClassStyle() & CS_DBLCLKS, static_cast<UINT>(CS_DBLCLKS));
  EXPECT_EQ(e->TabIndex(), 0);
  EXPECT_EQ(e->GetCaseMode(), GCEdit::kCaseAsTyped);
  EXPECT_EQ(e->GetFrameStyle(), GCEdit::kFrameSunken);
  EXPECT_EQ(e->GetTextColor(), Scheme(35));
  EXPECT_EQ(e->GetBackColor(), Scheme(33));
  EXPECT_EQ(e->GetOuterTopLeftColor(), Scheme(11));
  EXPECT_EQ(e->GetOuterBottomRightColor(), Scheme(7));
  EXPECT_EQ(e->GetInnerTopLeftColor(), Scheme(2));
  EXPECT_EQ(e->GetInnerBottomRightColor(), Scheme(4));
  // This is a separate setting from GetBackColor, which fills a writable field. Scheme entry 4 is
  // also what read-only and disabled fields show inside.
  EXPECT_EQ(e->BackgroundColor(), Scheme(4));
  EXPECT_TRUE(e->GetText().IsEmpty());
  EXPECT_EQ(e->Caret(), 0);
  EXPECT_FALSE(e->HasSelection());
  // 120 less two frame rings on both sides (4) and one column more is 115. The text itself begins
  // 3 pixels from the field's left edge.
  EXPECT_EQ(e->TextAreaWidth(), kEditW - 4 - 1);
  String name;
  EXPECT_EQ(Std(e->GetClassName(name)), u"_classGCEdit");
}

// ---------------------------------------------------------------------------
// Key sequences

enum class Op {
  kSetText, kFocus, kType, kKey, kShiftDown, kShiftUp, kCaseMode, kPassword, kReadOnly,
  kCtrl, kClipboard,
};
// What value means depends on op: a mode, a switch or a key. Only kKey packs a repeat count into
// it.
struct Step {
  Op op;
  std::u16string text = u"";
  int value = 0;
};
Step SetTextStep(std::u16string t) { return {Op::kSetText, std::move(t)}; }
Step FocusStep() { return {Op::kFocus}; }
Step TypeStep(std::u16string t) { return {Op::kType, std::move(t)}; }
// The key is in the low 16 bits and the count in the high ones. VK_RIGHT is 0x27, so two presses
// make 0x20027, which the loop in KeySequences splits back into 2 and 0x27.
Step KeyStep(int vk, int times = 1) { return {Op::kKey, u"", vk | (times << 16)}; }
Step ShiftDown() { return {Op::kShiftDown}; }
Step ShiftUp() { return {Op::kShiftUp}; }
Step CaseStep(int mode) { return {Op::kCaseMode, u"", mode}; }
Step PasswordStep() { return {Op::kPassword, u"", 1}; }
Step ReadOnlyStep() { return {Op::kReadOnly, u"", 1}; }
// The key goes to Ctrl() as it is, with no repeat count, so it must not be built like a KeyStep.
Step CtrlStep(int vk) { return {Op::kCtrl, u"", vk}; }
Step ClipboardStep(std::u16string t) { return {Op::kClipboard, std::move(t)}; }

// Positions count UTF-16 units, so a surrogate pair takes two: A, pair, B, pair, C ends at caret
// 7. The anchor may lie after the end: focusing "hello" gives anchor 5, end 0 and the caret at 5.
struct KeyCase {
  const char* what;
  std::vector<Step> steps;
  // The text with the case mode applied. In password mode it is still the real text; the stars
  // exist only in the drawing.
  std::u16string text;     // shown
  // What was entered, before the case mode. It is what lets a field go from upper case back to
  // "abC" when the mode is set to 1.
  std::u16string typed;
  int caret, anchor, end;  // -1, -1: no selection
  // Setting the case mode counts as well: one CaseStep and four letters make 5. A paste counts
  // once whatever its length, and so does a whole surrogate pair. Back at the start, Delete at the
  // end and Cut without a selection count although the text stays the same; SetPasswordMode does
  // not count.
  int changes;             // change callbacks, SetText's included
  // The default equals the text the loop puts on the clipboard before a row's steps, so a row that
  // says nothing about the clipboard checks that it was left alone.
  std::u16string clipboard = u"<unchanged>";
};

TEST_F(EditTest, KeySequences) {
  // Some literals are split, as in \xD83D followed by u"b", because a hex escape swallows all hex
  // digits after it and b is one. To follow a row, take Shift+Left after a select-all: focusing
  // gives anchor 5, end 0, caret 5. The arrow moves the caret to 4, and what stays selected is 0
  // to 4, now with the anchor at 0 and the end at the caret.
  const KeyCase cases[] = {
      {"focusing selects all",
       {SetTextStep(u"hello"), FocusStep()}, u"hello", u"hello", 5, 5, 0, 1},
      {"typing replaces the selection",
       {SetTextStep(u"hello"), FocusStep(), TypeStep(u"J")}, u"J", u"J", 1, -1, -1, 2},
      {"typing over a part",
       {SetTextStep(u"hello"), FocusStep(), KeyStep(VK_HOME), ShiftDown(), KeyStep(VK_RIGHT, 2),
        ShiftUp(), TypeStep(u"J")},
       u"Jllo", u"Jllo", 1, -1, -1, 2},
      {"codes of 25 and below insert nothing",
       {SetTextStep(u"ab"), FocusStep(), KeyStep(VK_END),
        TypeStep(std::u16string(u"\x01\x03\x09\x0d\x16\x18\x19", 7))},
       u"ab", u"ab", 2, -1, -1, 1},
      {"other control codes neither",
       {SetTextStep(u"ab"), FocusStep(), KeyStep(VK_END), TypeStep(u"\x1a\x1b\x7f\x9f")},
       u"ab", u"ab", 2, -1, -1, 1},
      {"space, punctuation, digits and letters of any script",
       {FocusStep(), TypeStep(u"a 1,Ω€ж")}, u"a 1,Ω€ж", u"a 1,Ω€ж", 7, -1, -1, 7},
      {"Back at caret 0 still reports a change",
       {SetTextStep(u"ab"), FocusStep(), KeyStep(VK_HOME), KeyStep(VK_BACK)},
       u"ab", u"ab", 0, -1, -1, 2},
      {"Back erases before the caret",
       {SetTextStep(u"abc"), FocusStep(), KeyStep(VK_LEFT), KeyStep(VK_BACK)},
       u"ac", u"ac", 1, -1, -1, 2},
      {"Back erases the selection",
       {SetTextStep(u"abc"), FocusStep(), KeyStep(VK_BACK)}, u"", u"", 0, -1, -1, 2},
      {"Delete erases at the caret, nothing at the end",
       {SetTextStep(u"abc"), FocusStep(), KeyStep(VK_HOME), KeyStep(VK_DELETE), KeyStep(VK_END),
        KeyStep(VK_DELETE)},
       u"bc", u"bc", 2, -1, -1, 3},
      {"Shift+Left from caret 3 selects the character before",
       {SetTextStep(u"abcdef"), FocusStep(), KeyStep(VK_HOME), KeyStep(VK_RIGHT, 3), ShiftDown(),
        KeyStep(VK_LEFT)},
       u"abcdef", u"abcdef", 2, 3, 2, 1},
      {"releasing Shift keeps the selection",
       {SetTextStep(u"abcdef"), FocusStep(), KeyStep(VK_HOME), KeyStep(VK_RIGHT, 3), ShiftDown(),
        KeyStep(VK_LEFT), ShiftUp()},
       u"abcdef", u"abcdef", 2, 3, 2, 1},
      {"a plain arrow removes it",
       {SetTextStep(u"abcdef"), FocusStep(), KeyStep(VK_HOME), KeyStep(VK_RIGHT, 3), ShiftDown(),
        KeyStep(VK_LEFT), ShiftUp(), KeyStep(VK_LEFT)},
       u"abcdef", u"abcdef", 1, -1, -1, 1},
      {"arrows stop at both ends",
       {SetTextStep(u"ab"), FocusStep(), KeyStep(VK_RIGHT, 4)}, u"ab", u"ab", 2, -1, -1, 1},
      {"Home", {SetTextStep(u"hello"), FocusStep(), KeyStep(VK_HOME)}, u"hello", u"hello", 0, -1,
       -1, 1},
      {"End", {SetTextStep(u"hello"), FocusStep(), KeyStep(VK_HOME), KeyStep(VK_END)}, u"hello",
       u"hello", 5, -1, -1, 1},
      {"Shift+Home selects back to the start",
       {SetTextStep(u"hello"), FocusStep(), KeyStep(VK_END), ShiftDown(), KeyStep(VK_HOME)},
       u"hello", u"hello", 0, 5, 0, 1},
      {"case mode 0 shows lower case",
       {CaseStep(0), FocusStep(), TypeStep(u"AbÇΣ")}, u"abçσ", u"AbÇΣ", 4, -1, -1, 5},
      {"case mode 1 shows as typed",
       {CaseStep(1), FocusStep(), TypeStep(u"AbÇΣ")}, u"AbÇΣ", u"AbÇΣ", 4, -1, -1, 5},
      {"case mode 2 shows upper case",
       {CaseStep(2), FocusStep(), TypeStep(u"abçσ")}, u"ABÇΣ", u"abçσ", 4, -1, -1, 5},
      {"case mode 2, then 1 shows as typed again",
       {CaseStep(2), FocusStep(), TypeStep(u"abC"), CaseStep(1)}, u"abC", u"abC", 3, -1, -1, 5},
      {"a case mode set before the text applies to it",
       {CaseStep(2), SetTextStep(u"Page 12")}, u"PAGE 12", u"Page 12", 0, -1, -1, 2},
      {"password: the text is kept, Copy and Cut do nothing",
       {ClipboardStep(u"before"), PasswordStep(), FocusStep(), TypeStep(u"secret"),
        KeyStep(VK_HOME), ShiftDown(), KeyStep(VK_END), ShiftUp(), CtrlStep('C'),
        CtrlStep('X')},
       u"secret", u"secret", 6, 0, 6, 6, u"before"},
      {"password: Paste works",
       {ClipboardStep(u"pass"), PasswordStep(), FocusStep(), TypeStep(u"my"), CtrlStep('V')},
       u"mypass", u"mypass", 6, -1, -1, 3, u"pass"},
      {"read-only: typing, Back, Delete, Cut and Paste do nothing",
       {ClipboardStep(u"clip"), SetTextStep(u"fixed"), ReadOnlyStep(), FocusStep(),
        TypeStep(u"x"), KeyStep(VK_BACK), KeyStep(VK_DELETE), CtrlStep('X'), CtrlStep('V')},
       u"fixed", u"fixed", 5, 5, 0, 1, u"clip"},
      {"read-only: Copy and the arrows work",
       {ClipboardStep(u"clip"), SetTextStep(u"fixed"), ReadOnlyStep(), FocusStep(),
        CtrlStep('C'), KeyStep(VK_LEFT)},
       u"fixed", u"fixed", 4, -1, -1, 1, u"fixed"},
      {"Copy without a selection puts an empty text",
       {ClipboardStep(u"before"), SetTextStep(u"abc"), FocusStep(), KeyStep(VK_END),
        CtrlStep('C')},
       u"abc", u"abc", 3, -1, -1, 1, u""},
      {"Cut without a selection puts an empty text and keeps the field's",
       {ClipboardStep(u"before"), SetTextStep(u"abc"), FocusStep(), KeyStep(VK_LEFT),
        CtrlStep('X')},
       u"abc", u"abc", 2, -1, -1, 2, u""},
      {"Paste of an empty clipboard changes nothing",
       {ClipboardStep(u""), SetTextStep(u"abc"), FocusStep(), KeyStep(VK_LEFT), CtrlStep('V')},
       u"abc", u"abc", 2, -1, -1, 1, u""},
      {"Paste with no selection inserts at the caret",
       {ClipboardStep(u"XY"), SetTextStep(u"abc"), FocusStep(), KeyStep(VK_LEFT), CtrlStep('V')},
       u"abXYc", u"abXYc", 4, -1, -1, 2, u"XY"},
      {"Ctrl+Insert copies, Shift+Insert pastes",
       {SetTextStep(u"abc"), FocusStep(), CtrlStep(VK_INSERT), KeyStep(VK_END), ShiftDown(),
        KeyStep(VK_INSERT), ShiftUp()},
       u"abcabc", u"abcabc", 6, -1, -1, 2, u"abc"},
      {"Cut takes the selection away",
       {SetTextStep(u"hello"), FocusStep(), KeyStep(VK_HOME), ShiftDown(), KeyStep(VK_RIGHT, 2),
        ShiftUp(), CtrlStep('X')},
       u"llo", u"llo", 0, -1, -1, 2, u"he"},
      {"pasted control characters are filtered out",
       {ClipboardStep(u"a\tb\r\nc\x01" u"d\x1b"), FocusStep(), CtrlStep('V')}, u"abcd", u"abcd",
        4, -1, -1, 1, u"a\tb\r\nc\x01" u"d\x1b"},
      {"a paste of nothing but control characters changes nothing",
       {ClipboardStep(u"\t\r\n"), SetTextStep(u"x"), FocusStep(), CtrlStep('V')}, u"x", u"x", 1,
       1, 0, 1, u"\t\r\n"},
      // Shift pressed alone changes nothing: a letter typed with it over a
      // selected text replaces the text.
      {"Shift with the first letter replaces a select-all",
       {SetTextStep(u"abc"), FocusStep(), ShiftDown(), TypeStep(u"Abc"), ShiftUp()}, u"Abc",
       u"Abc", 3, -1, -1, 4},
      {"Shift alone keeps the selection",
       {SetTextStep(u"hello"), FocusStep(), ShiftDown(), ShiftUp()}, u"hello", u"hello", 5, 5, 0,
       1},
      // After a select-all the caret stands at the anchor: Shift and an arrow
      // change the selection at the caret's end.
      {"Shift+Left after a select-all leaves out the last character",
       {SetTextStep(u"hello"), FocusStep(), ShiftDown(), KeyStep(VK_LEFT)}, u"hello", u"hello",
       4, 0, 4, 1},
      {"Shift+Right at the end keeps a select-all",
       {SetTextStep(u"hello"), FocusStep(), ShiftDown(), KeyStep(VK_RIGHT)}, u"hello", u"hello",
       5, 0, 5, 1},
      // Characters outside the Basic Multilingual Plane are surrogate pairs:
      // kept whole, stepped over and erased whole.
      {"pairs typed unit by unit are kept",
       {FocusStep(), TypeStep(u"A\U0001F600B\U0001D11EC")}, u"A\U0001F600B\U0001D11EC",
       u"A\U0001F600B\U0001D11EC", 7, -1, -1, 5},
      {"a lone half typed inserts nothing",
       {FocusStep(), TypeStep(u"a\xD83D" u"b\xDE00" u"c")}, u"abc", u"abc", 3, -1, -1, 3},
      {"arrows step over a pair",
       {FocusStep(), TypeStep(u"a\U0001F600b"), KeyStep(VK_LEFT, 2)}, u"a\U0001F600b",
       u"a\U0001F600b", 1, -1, -1, 3},
      {"Back erases a pair",
       {FocusStep(), TypeStep(u"a\U0001F600b"), KeyStep(VK_LEFT), KeyStep(VK_BACK)}, u"ab", u"ab",
       1, -1, -1, 4},
      {"Delete erases a pair",
       {FocusStep(), TypeStep(u"a\U0001F600b"), KeyStep(VK_HOME), KeyStep(VK_RIGHT),
        KeyStep(VK_DELETE)},
       u"ab", u"ab", 1, -1, -1, 4},
      {"Shift+Left selects a pair whole",
       {FocusStep(), TypeStep(u"a\U0001F600"), ShiftDown(), KeyStep(VK_LEFT), ShiftUp(),
        CtrlStep('C')},
       u"a\U0001F600", u"a\U0001F600", 1, 3, 1, 2, u"\U0001F600"},
      {"pasted pairs are kept, lone halves dropped",
       {ClipboardStep(u"A\U0001F600B\xD800" u"C\U0001D11E\xDC00"), FocusStep(), CtrlStep('V')},
       u"A\U0001F600BC\U0001D11E", u"A\U0001F600BC\U0001D11E", 7, -1, -1, 1,
       u"A\U0001F600B\xD800" u"C\U0001D11E\xDC00"},
      {"Enter puts the caret at 0 and removes the selection",
       {SetTextStep(u"go"), FocusStep(), KeyStep(VK_RETURN)}, u"go", u"go", 0, -1, -1, 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one fixture, so counts, clipboard, field and held keys are all put back by
    // hand around a row. Otherwise one row's leftovers would show up in the next one's
    // expectations.
    listener_ = Listener();
    SetClipboard(u"<unchanged>");
    GCEdit* e = MakeEdit();
    for (const Step& s : c.steps) {
      switch (s.op) {
        case Op::kSetText:
          e->SetText(Text(s.text));
          break;
        case Op::kFocus:
          Focus(e);
          break;
        case Op::kType:
          Type(s.text);
          break;
        case Op::kKey:
          // All presses are queued before the flush, so repeats reach the field as a run, as with
          // a key pressed quickly.
          for (int i = 0; i < (s.value >> 16); ++i) Host().Key(s.value & 0xFFFF);
          Flush();
          break;
        case Op::kShiftDown:
          // Shift stays down for the following steps until a ShiftUp. Several rows end without one
          // on purpose, to check the selection while the key is still held.
          Host().KeyDown(VK_SHIFT);
          Flush();
          break;
        case Op::kShiftUp:
          Host().KeyUp(VK_SHIFT);
          Flush();
          break;
        case Op::kCaseMode:
          e->SetCaseMode(s.value);
          break;
        case Op::kPassword:
          e->SetPasswordMode(s.value);
          break;
        case Op::kReadOnly:
          e->SetReadOnly(s.value);
          break;
        case Op::kCtrl:
          Ctrl(s.value);
          break;
        case Op::kClipboard:
          SetClipboard(s.text);
          break;
      }
    }
    Flush();
    // The expected texts span several scripts, so a failure prints the actual one converted to
    // UTF-8.
    EXPECT_TRUE(Std(e->GetText()) == c.text) << testsupport::Utf8(Std(e->GetText()));
    EXPECT_TRUE(Std(e->TypedText()) == c.typed) << testsupport::Utf8(Std(e->TypedText()));
    EXPECT_EQ(e->Caret(), c.caret);
    EXPECT_EQ(e->SelectionAnchor(), c.anchor);
    EXPECT_EQ(e->SelectionEnd(), c.end);
    EXPECT_EQ(e->FirstVisible(), 0);  // every text here fits
    EXPECT_EQ(listener_.changes, c.changes);
    EXPECT_TRUE(ClipboardText() == c.clipboard) << testsupport::Utf8(ClipboardText());
    // Leave no key held for the next row.
    Host().KeyUp(VK_SHIFT);
    Host().KeyUp(VK_CONTROL);
    Flush();
    // This destroys the field behind e. The next row makes its own at the same place.
    edits_.clear();
    Flush();
  }
}

TEST_F(EditTest, TheCaseModeIsCheckedAndReported) {
  GCEdit* e = MakeEdit();
  e->SetText(Text(u"Mixed"));
  // SetText has already reported one change; starting from zero leaves only those made by
  // SetCaseMode.
  listener_ = Listener();
  // An unknown mode is reported by the return value, not refused: GetCaseMode gives 7 afterwards,
  // the text shows as typed and no change is called.
  EXPECT_EQ(e->SetCaseMode(7), 0);
  EXPECT_EQ(e->GetCaseMode(), 7);
  EXPECT_EQ(Std(e->GetText()), u"Mixed");
  EXPECT_EQ(listener_.changes, 0);
  EXPECT_EQ(e->SetCaseMode(0), 1);
  EXPECT_EQ(Std(e->GetText()), u"mixed");
  EXPECT_EQ(listener_.changes, 1);
}

TEST_F(EditTest, EnterTabAndEscGoOnToTheParent) {
  GCEdit* e = MakeEdit();
  e->SetText(Text(u"x"));
  Focus(e);
  // Fatal, because the next line reads the first element.
  ASSERT_EQ(parent_->activated.size(), 1u);
  EXPECT_EQ(parent_->activated[0], e);
  // Drops what creating and focusing logged, so only the three keys below remain to be filtered.
  log_.clear();
  for (int vk : {VK_RETURN, VK_TAB, VK_ESCAPE}) Host().Key(vk);
  Flush();
  std::vector<WPARAM> keys;
  // The parent's log holds other messages too. Keeping the key-downs alone, in order, shows that
  // all three keys were handed on and none twice.
  for (const tktest::Delivery& d : log_)
    if (d.window == "parent" && d.message == WM_KEYDOWN) keys.push_back(d.wparam);
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_RETURN, VK_TAB, VK_ESCAPE}));
  // Enter does both: it calls the field's own callback and still reaches the parent, where a
  // dialog can act on it.
  EXPECT_EQ(listener_.enters, 1);
  // The characters of Enter, Tab and Esc typed nothing.
  EXPECT_EQ(Std(e->GetText()), u"x");
}

TEST_F(EditTest, TheKeyCallbackSeesKeysFirst) {
  GCEdit* e = MakeEdit();
  e->SetText(Text(u"abc"));
  Focus(e);
  listener_.consumeKey = VK_HOME;
  Key(VK_HOME);
  // Focusing left the caret at 3 with everything selected. Had the field seen Home, the caret
  // would be at 0 and the selection gone.
  EXPECT_EQ(e->Caret(), 3);
  EXPECT_TRUE(e->HasSelection());
  listener_.consumeKey = 0;
  Key(VK_HOME);
  EXPECT_EQ(e->Caret(), 0);
}

TEST_F(EditTest, LosingTheFocusResetsTheCaretAndReports) {
  GCEdit* a = MakeEdit();
  GCEdit* b = MakeEdit(kEditX, 50);
  a->SetText(Text(u"abc"));
  Focus(a);
  EXPECT_NE(a->HasFocusMark(), 0);
  Focus(b);
  EXPECT_EQ(a->HasFocusMark(), 0);
  EXPECT_EQ(a->Caret(), 0);
  EXPECT_FALSE(a->HasSelection());
  // Both fields report to the same listener, so 1 means that a lost the focus and b did not.
  EXPECT_EQ(listener_.focusLost, 1);
  EXPECT_EQ(parent_->activated, (std::vector<GWindow*>{a, b}));
}

TEST_F(EditTest, DisabledFieldTakesNoInput) {
  GCEdit* e = MakeEdit();
  e->SetText(Text(u"abc"));
  Focus(e);
  e->EnableInput(0);
  Type(u"x");
  Key(VK_BACK);
  EXPECT_EQ(Std(e->GetText()), u"abc");
  // Disabling takes the focus mark away, as losing the focus does.
  EXPECT_EQ(e->HasFocusMark(), 0);
  e->EnableInput(1);
  Type(u"x");
  // No new Focus call is needed after enabling. The x goes in front because the caret is at 0 and
  // nothing is selected; had the select-all survived, the result would be just "x".
  EXPECT_EQ(Std(e->GetText()), u"xabc");
}

// ---------------------------------------------------------------------------
// Scrolling: digits have one width, so the visible count follows from it.

TEST_F(EditTest, LongTextScrollsToKeepTheCaretVisible) {
  constexpr int kWidth = 60;
  GCEdit* e = MakeEdit(kEditX, kEditY, kWidth, kEditH);
  std::u16string digits;
  for (int i = 0; i < 30; ++i) digits.push_back(u'0' + i % 10);
  e->SetText(Text(digits));
  const int w = e->TextWidth(Text(u"0"));
  ASSERT_GT(w, 0);
  // The arithmetic below multiplies one digit's width, so it holds only if widths add up without
  // kerning or rounding.
  ASSERT_EQ(e->TextWidth(Text(u"00000")), 5 * w);
  const int room = kWidth - 2 * 2 - 1 - 1;
  // The largest n with n * w < room, where room is 60 - 4 - 1 - 1 = 54. A width of 6 gives 53 / 6
  // = 8. A width of 9 gives 5, as six digits would take exactly 54 and that is one pixel too many.
  const int fit = (room - 1) / w;  // n characters fit while n * w < room
  // If all 30 digits fitted, nothing would scroll and the rows would prove nothing.
  ASSERT_LT(fit, 30);
  struct Row {
    const char* what;
    int key, times;
    int caret, first, end;
  };
  // The rows are one continuous run, each starting where the one before stopped. With fit = 8:
  // focus shows 22 to 30, Home 0 to 8, eight Rights bring the caret to 8 without scrolling, and
  // the ninth moves the view to 1 to 9. Three Lefts from the end keep the view only if at least
  // three digits fit.
  const Row rows[] = {
      {"focus: caret at the end", 0, 0, 30, 30 - fit, 30},
      {"Home shows the beginning", VK_HOME, 1, 0, 0, fit},
      {"Right within the view keeps it", VK_RIGHT, fit, fit, 0, fit},
      {"one more scrolls by one", VK_RIGHT, 1, fit + 1, 1, fit + 1},
      {"Left inside the view keeps it", VK_LEFT, 1, fit, 1, fit + 1},
      {"End", VK_END, 1, 30, 30 - fit, 30},
      {"Left inside the view at the end keeps it", VK_LEFT, 3, 27, 30 - fit, 30},
      {"Home again", VK_HOME, 1, 0, 0, fit},
  };
  Focus(e);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (int i = 0; i < r.times; ++i) Host().Key(r.key);
    Flush();
    EXPECT_EQ(e->Caret(), r.caret);
    EXPECT_EQ(e->FirstVisible(), r.first);
    EXPECT_EQ(e->EndOfVisible(), r.end);
  }
  // Erasing from the end brings the text back until it all fits.
  Key(VK_END);
  // With fit = 8 this erases 22 digits and leaves 8, so the view has to travel back to 0 instead
  // of staying at the old offset with blank space after the text.
  for (int i = 0; i < 30 - fit; ++i) Host().Key(VK_BACK);
  Flush();
  EXPECT_EQ(e->CharCount(), fit);
  EXPECT_EQ(e->FirstVisible(), 0);
  EXPECT_EQ(e->EndOfVisible(), fit);
}

// ---------------------------------------------------------------------------
// Stylus

TEST_F(EditTest, TapsFocusPlaceTheCaretAndDoubleTapsSelectAll) {
  GCEdit* e = MakeEdit();
  e->SetText(Text(u"0123456789"));
  Flush();
  const int w = e->TextWidth(Text(u"0"));
  // The first tap only focuses (which selects all).
  POINT p = At(3 * w + 1, 10);
  Host().Tap(p.x, p.y);
  Flush();
  EXPECT_NE(e->HasFocusMark(), 0);
  EXPECT_EQ(e->Caret(), 10);
  EXPECT_EQ(e->SelectionAnchor(), 10);
  // Lets enough time pass that the next tap counts as a new one and not as the second half of a
  // double tap.
  Host().Advance(2000);
  // The next tap lands on a character: the caret goes before it. Positions
  // count from the field's left edge.
  Host().Tap(p.x, p.y);
  Flush();
  // With digits 6 wide the tap is at 3 * 6 + 1 = 19, and 19 / 6 gives 3. Counted from where the
  // text is drawn, 3 pixels in, it would be 16 / 6 = 2. The extra pixel keeps the tap off the
  // boundary between characters.
  EXPECT_EQ(e->Caret(), 3);
  EXPECT_FALSE(e->HasSelection());
  Host().Advance(2000);
  // A double tap selects all, the caret at the end.
  Host().Tap(p.x, p.y);
  Host().Tap(p.x, p.y);
  Flush();
  EXPECT_EQ(e->SelectionAnchor(), 10);
  EXPECT_EQ(e->SelectionEnd(), 0);
  EXPECT_EQ(e->Caret(), 10);
  EXPECT_EQ(e->FirstVisible(), 0);
}

TEST_F(EditTest, DraggingSelects) {
  GCEdit* e = MakeEdit();
  e->SetText(Text(u"0123456789"));
  // The field must have the focus beforehand, since a first tap on an unfocused one only selects
  // all.
  Focus(e);
  const int w = e->TextWidth(Text(u"0"));
  POINT from = At(2 * w + 1, 10), to = At(6 * w + 1, 10);
  Host().Drag(from.x, from.y, to.x, to.y, 4);
  Flush();
  EXPECT_EQ(e->SelectionAnchor(), 2);
  EXPECT_EQ(e->SelectionEnd(), 6);
  EXPECT_EQ(e->Caret(), 6);
  EXPECT_EQ(GetCapture(), nullptr);  // released on lifting
  Host().Advance(2000);
  // Shift with a tap extends the selection.
  Host().KeyDown(VK_SHIFT);
  POINT far = At(8 * w + 1, 10);
  Host().Tap(far.x, far.y);
  Host().KeyUp(VK_SHIFT);
  Flush();
  EXPECT_EQ(e->SelectionAnchor(), 2);  // the selection grows from its anchor
  EXPECT_EQ(e->SelectionEnd(), 8);
  EXPECT_EQ(e->Caret(), 8);
  Host().Advance(2000);
  // A plain tap removes it.
  Host().Tap(from.x, from.y);
  Flush();
  EXPECT_FALSE(e->HasSelection());
  EXPECT_EQ(e->Caret(), 2);
}

TEST_F(EditTest, EachFieldRemembersItsOwnStylusPosition) {
  GCEdit* a = MakeEdit(kEditX, 10);
  GCEdit* b = MakeEdit(kEditX, 50);
  a->SetText(Text(u"0123456789"));
  b->SetText(Text(u"0123456789"));
  // Both fields have the same font and text, so one width serves for both.
  const int w = a->TextWidth(Text(u"0"));
  Focus(a);
  POINT a0 = At(1, 10, kEditX, 10), a1 = At(5 * w + 1, 10, kEditX, 10);
  // This drag ends at client x 5 * w + 1, the very place where the drag in b ends. If the two
  // fields shared one remembered position, that last move in b would look like no move at all and
  // select nothing.
  Host().Drag(a0.x, a0.y, a1.x, a1.y, 1);
  Flush();
  EXPECT_EQ(a->Caret(), 5);
  Host().Advance(2000);
  // The same client positions in the other field: its move counts.
  Focus(b);
  POINT b0 = At(1, 10, kEditX, 50), b1 = At(5 * w + 1, 10, kEditX, 50);
  Host().Drag(b0.x, b0.y, b1.x, b1.y, 1);
  Flush();
  EXPECT_EQ(b->SelectionAnchor(), 0);
  EXPECT_EQ(b->Caret(), 5);
}

// ---------------------------------------------------------------------------
// Clipboard through the platform

TEST_F(EditTest, ALongTextCopiesAndPastesWhole) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) text.push_back(u'a' + i % 26);
  GCEdit* a = MakeEdit();
  a->SetText(Text(text));
  // The select-all that comes with the focus is what Ctrl+C copies.
  Focus(a);
  Ctrl('C');
  EXPECT_TRUE(ClipboardText() == text);
  GCEdit* b = MakeEdit(kEditX, 50);
  Focus(b);
  Ctrl('V');
  EXPECT_EQ(b->CharCount(), 300);
  EXPECT_TRUE(Std(b->GetText()) == text);
  EXPECT_EQ(b->Caret(), 300);
  // 300 letters are far wider than the 120 pixel field, so with the caret at the end the beginning
  // must have scrolled out.
  EXPECT_GT(b->FirstVisible(), 0);
}

TEST_F(EditTest, TextOutsideWindows1252CopiesAsUnicode) {
  // Greek, Cyrillic and Chinese characters have no code in Windows-1252, so a trip through that
  // code page would lose them.
  const std::u16string text = u"Ωμέγα Жук 漢字";
  GCEdit* a = MakeEdit();
  a->SetText(Text(text));
  Focus(a);
  Ctrl('C');
  EXPECT_TRUE(ClipboardText() == text);
  Ctrl('X');
  EXPECT_TRUE(a->GetText().IsEmpty());
  EXPECT_TRUE(ClipboardText() == text);
}

TEST_F(EditTest, TextOutsideWindows1252PastesWhole) {
  const std::u16string text = u"Ωμέγα Жук 漢字";
  // The text is put there by GClipboard and not by a field's own Copy, so this checks the paste
  // side by itself.
  SetClipboard(text);
  GCEdit* e = MakeEdit();
  Focus(e);
  Ctrl('V');
  EXPECT_TRUE(Std(e->GetText()) == text);
}

// ---------------------------------------------------------------------------
// The look

TEST_F(EditTest, SunkenFrameSelectionAndCaret) {
  GCEdit* e = MakeEdit();
  e->SetText(Text(u"0000"));
  Flush();
  // The field's corner on the screen, (10, 50). The frame is two rings, so the interior starts at
  // an offset of 2.
  const int sx = kParentX + kEditX, sy = kParentY + kEditY;
  using tktest::ScreenColor;
  EXPECT_EQ(Host().PixelAt(sx, sy), ScreenColor(Scheme(11)));
  EXPECT_EQ(Host().PixelAt(sx + kEditW - 1, sy + kEditH - 1), ScreenColor(Scheme(7)));
  EXPECT_EQ(Host().PixelAt(sx + 1, sy + 1), ScreenColor(Scheme(2)));
  EXPECT_EQ(Host().PixelAt(sx + kEditW - 2, sy + kEditH - 2), ScreenColor(Scheme(4)));
  // Inside: the window colour right of the text.
  EXPECT_EQ(Host().PixelAt(sx + kEditW - 10, sy + 10), ScreenColor(Scheme(33)));
  // Counts pixels of one colour between two columns, over the 16 rows inside both frame rings, so
  // the frame's own colours do not add to the result.
  auto count = [&](COLORREF c, int x0, int x1) {
    int n = 0;
    for (int y = sy + 2; y < sy + kEditH - 2; ++y)
      for (int x = x0; x < x1; ++x) n += Host().PixelAt(x, y) == ScreenColor(c);
    return n;
  };
  const int w = e->TextWidth(Text(u"0"));
  EXPECT_EQ(count(Scheme(22), sx, sx + kEditW), 0);
  // The caret stays one pixel clear of the frame at top and bottom: rows 53 to 66, 14 in all.
  const int caretTop = sy + 2 + 1, caretBottom = sy + kEditH - 2 - 1;
  std::vector<std::uint32_t> column;
  // Saved while the field is unfocused. It is the reference twice: inverted for the caret, and
  // unchanged once the focus has gone.
  for (int y = caretTop; y < caretBottom; ++y) column.push_back(Host().PixelAt(sx + 3, y));
  // Focused: all selected, the selection colour behind the text.
  Focus(e);
  // Four digits over 16 rows cover 64 * w pixels. Asking for more than 16 * w, a quarter, leaves
  // room for the digits drawn over the selection.
  EXPECT_GT(count(Scheme(22), sx + 3, sx + 3 + 4 * w), 4 * w * 4);
  // Home: no selection; the caret is a column inverted at the text's start.
  Key(VK_HOME);
  EXPECT_EQ(count(Scheme(22), sx, sx + kEditW), 0);
  int inverted = 0;
  // The mask keeps the 24 colour bits, as ~ also flips the top byte: white, 0xFFFFFF, must turn
  // into 0.
  for (int y = caretTop; y < caretBottom; ++y)
    inverted += Host().PixelAt(sx + 3, y) == (~column[y - caretTop] & 0xFFFFFF) ? 1 : 0;
  EXPECT_EQ(inverted, caretBottom - caretTop);
  // Losing the focus takes the caret away.
  GCEdit* other = MakeEdit(kEditX, 50);
  Focus(other);
  for (int y = caretTop; y < caretBottom; ++y)
    EXPECT_EQ(Host().PixelAt(sx + 3, y), column[y - caretTop]) << y;
}

TEST_F(EditTest, PasswordModeShowsOneStarPerCharacter) {
  GCEdit* secret = MakeEdit(kEditX, 10);
  GCEdit* stars = MakeEdit(kEditX, 50);
  secret->SetPasswordMode(1);
  secret->SetText(Text(u"abcW"));
  // A plain field with four real stars serves as the expected picture, so no glyph shapes have to
  // be known. The W is wider than a star and would show if widths came from the hidden text.
  // Neither field has the focus, so no caret or selection disturbs the comparison.
  stars->SetText(Text(u"****"));
  Flush();
  int differ = 0, ink = 0;
  const int sx = kParentX + kEditX;
  for (int y = 0; y < kEditH; ++y)
    for (int x = 0; x < kEditW; ++x) {
      const std::uint32_t p = Host().PixelAt(sx + x, kParentY + 10 + y);
      differ += p != Host().PixelAt(sx + x, kParentY + 50 + y);
      ink += p == tktest::ScreenColor(Scheme(35));
    }
  EXPECT_EQ(differ, 0);
  // Two blank fields would also be equal, so some pixels in the text colour are required.
  EXPECT_GT(ink, 4);
}

TEST_F(EditTest, ReadOnlyFlatAndDisabledBackgrounds) {
  GCEdit* e = MakeEdit();
  // A point in the empty interior near the right edge. No text is set in this test, so it shows
  // the plain background.
  const int x = kParentX + kEditX + kEditW - 10, y = kParentY + kEditY + 10;
  using tktest::ScreenColor;
  e->SetReadOnly(1);
  Flush();
  EXPECT_EQ(Host().PixelAt(x, y), ScreenColor(Scheme(4)));
  // Read-only has to be lifted first, because a field's own back colour shows only while it is
  // writable.
  e->SetReadOnly(0);
  e->SetBackColor(RGB(255, 255, 200));
  Flush();
  EXPECT_EQ(Host().PixelAt(x, y), ScreenColor(RGB(255, 255, 200)));
  e->SetFrameStyle(GCEdit::kFrameFlat);
  Flush();
  // Flat: the outer ring in the text colour, the inner one in the background.
  EXPECT_EQ(Host().PixelAt(kParentX + kEditX, kParentY + kEditY), ScreenColor(Scheme(35)));
  EXPECT_EQ(Host().PixelAt(kParentX + kEditX + 1, kParentY + kEditY + 1),
            ScreenColor(RGB(255, 255, 200)));
  e->EnableInput(0);
  Flush();
  // Being disabled outranks the colour given to SetBackColor: the field goes back to the scheme's
  // grey.
  EXPECT_EQ(Host().PixelAt(x, y), ScreenColor(Scheme(4)));
}

}  // namespace
