// The dialogs' children as their tables make them: kind, place, text,
// alignment, tab index, modes and default button against the layouts each
// dialog is specified with; the Tab order walked with real keys; the
// procedure's failure and its fit for the information dialogs' rows; then
// what the input and options dialogs do with their controls, and a picture
// of each.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/edit.h"
#include "controls/list_box.h"
#include "controls/slider.h"
#include "controls/static_text.h"
#include "tests/support/freed_block_watch.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/clipboard.h"
#include "toolkit/scheme.h"
#include "viewer/dialogs/info_dialogs.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/dialogs/options_dialogs.h"

namespace {

std::string Utf8(const String& s) {
  return testsupport::Utf8(std::u16string(s.Text(), s.CharCount()));
}
String Wide(const char16_t* text) { return String(text, -1, 0); }

// One child as the dialog's layout gives it. Tab -1: not in the Tab order.
struct Expected {
  const char* cls;  // window class
  int x, y, w, h;
  const char* text;  // caption (static, button, check box); "" none
  int alignment;     // statics only
  int tab;
  const char* modes = "";  // "R" read-only, "P" password, "D" default button
};

struct DialogCase {
  const char* name;
  std::function<GDialog*()> make;
  std::vector<Expected> children;
};

constexpr const char* S = "_classGCStatic";
constexpr const char* E = "_classGCEdit";
constexpr const char* B = "_classGCButton";
constexpr const char* C = "_classGCCheckbox";
constexpr const char* L = "_classGCSlider";
constexpr const char* LB = "_classGCListBox";

// Nine right-aligned labels at x, then nine read-only fields in the Tab order.
std::vector<Expected> LabelsAndFields(const std::vector<const char*>& labels, int labelWidth,
                                      int fieldX, int fieldWidth) {
  std::vector<Expected> rows;
  for (std::size_t k = 0; k < labels.size(); ++k)
    rows.push_back({S, 10, 11 + 18 * static_cast<int>(k), labelWidth, 15, labels[k], 4, -1});
  for (std::size_t k = 0; k < labels.size(); ++k)
    rows.push_back({E, fieldX, 10 + 18 * static_cast<int>(k), fieldWidth, 17, "", 0,
                    static_cast<int>(k), "R"});
  return rows;
}

std::vector<DialogCase> Cases() {
  return {
      {"GotoPage",
       [] { return new LumenoDialogGotoPage(nullptr); },
       {{S, 10, 10, 180, 15, "Enter desired page number (1 to 1000)", 2, -1},
        {S, 10, 48, 180, 15, "Enter desired zoom (25% to 400%)", 2, -1},
        {E, 10, 26, 180, 17, "", 0, 0},
        {E, 10, 64, 180, 17, "", 0, 1},
        {B, 37, 88, 60, 25, "Go To", 0, 2, "D"},
        {B, 102, 88, 60, 25, "Cancel", 0, 3}}},
      {"Bookmark",
       [] { return new LumenoDialogBookmark(nullptr); },
       {{S, 10, 10, 180, 15, "Enter bookmark name:", 2, -1}, {E, 10, 26, 180, 17, "", 0, 0}}},
      {"Search",
       [] { return new LumenoDialogSearch(nullptr); },
       {{S, 10, 11, 51, 15, "Find What:", 2, -1},
        {E, 64, 10, 125, 17, "", 0, 0},
        {C, 10, 30, 135, 17, "Match Whole Word Only", 0, 1},
        {C, 10, 46, 71, 17, "Match Case", 0, 2},
        {B, 37, 70, 60, 25, "Find", 0, 3, "D"},
        {B, 102, 70, 60, 25, "Cancel", 0, 4}}},
      {"Password",
       [] { return new LumenoDialogPassword(nullptr); },
       {{S, 10, 10, 180, 15, "Enter Password:", 2, -1}, {E, 10, 26, 180, 17, "", 0, 0, "P"}}},
      {"OptionsGeneral",
       [] { return new LumenoDialogOptionsGeneral(nullptr); },
       {{S, 50, 77, 91, 15, "Default Page Zoom", 2, -1},
        {S, 50, 97, 105, 15, "Default Page Number", 2, -1},
        {C, 10, 10, 135, 17, "Show Progress Indicator", 0, 0},
        {C, 10, 26, 127, 17, "Show Splash at Startup", 0, 1},
        {C, 10, 42, 135, 17, "Pop-up 'Go To' on Open", 0, 2},
        {E, 10, 96, 35, 17, "", 0, 5},
        {E, 10, 76, 35, 17, "", 0, 4},
        {C, 10, 58, 123, 17, "Enable Find and Copy", 0, 3}}},
      {"OptionsDisplayQuality",
       [] { return new LumenoDialogOptionsDisplayQuality(nullptr); },
       {{S, 61, 5, 78, 15, "Display Quality", 16, -1},
        {S, 14, 47, 25, 14, "Draft", 16, -1},
        {S, 53, 47, 19, 15, "Low", 16, -1},
        {S, 84, 47, 33, 15, "Normal", 16, -1},
        {S, 127, 47, 21, 15, "High", 16, -1},
        {S, 163, 47, 23, 15, "Ultra", 16, -1},
        {L, 15, 20, 170, 27, "", 0, 0}}},
      {"OptionsMemoryUsage",
       [] { return new LumenoDialogOptionsMemoryUsage(nullptr); },
       {{S, 61, 5, 78, 15, "Memory Usage", 16, -1},
        {S, 14, 47, 58, 15, "Less/Slower", 16, -1},
        {S, 79, 47, 43, 15, "Balanced", 16, -1},
        {S, 127, 47, 59, 15, "More/Faster", 16, -1},
        {L, 15, 20, 170, 27, "", 0, 0}}},
      {"About",
       [] { return new LumenoDialogAbout(nullptr); },
       {{S, 10, 50, 180, 17, "Lumeno PDF Viewer v2.3", 16, -1},
        {S, 10, 66, 180, 16, "Copyright \u00A9 2026", 16, -1},
        {S, 10, 81, 180, 16, "The Lumeno developers", 16, -1},
        {S, 10, 96, 180, 16, "All rights reserved.", 16, -1},
        {S, 10, 111, 180, 16, "zlib and libjpeg used under licence.", 16, -1},
        {S, 10, 126, 180, 14, "PDF format \u00A9 1985-2008", 16, -1},
        {S, 10, 139, 180, 14, "Adobe Systems Incorporated", 16, -1},
        {S, 10, 152, 180, 14, "Based in part on the work of", 16, -1},
        {S, 10, 165, 180, 14, "the Independent JPEG Group.", 16, -1}}},
      {"DocumentInfo", [] { return new LumenoDialogDocumentInfo(nullptr); },
       LabelsAndFields({"Filename:", "Title:", "Subject:", "Author:", "Keywords:", "Creator:",
                        "Producer:", "Created:", "Modified:"},
                       50, 65, 149)},
      {"FontInfo",
       [] { return new LumenoDialogFontInfo(nullptr); },
       {{LB, 5, 5, 210, 180, "", 0, 0}}},
      {"SecurityInfo", [] { return new LumenoDialogSecurityInfo(nullptr); },
       [] {
         auto rows =
             LabelsAndFields({"Method:", "Open Password:", "Security Password:", "Current Access:",
                              "Printing:", "Changing:", "Copying:", "Changing Annotations:"},
                             105, 117, 93);
         rows.push_back({B, 55, 160, 110, 25, "Enter Password", 0, 8});
         return rows;
       }()},
  };
}

class DialogChildrenTest : public tktest::ToolkitTest {
 protected:
  // Made and its children created, hidden.
  template <class D>
  std::unique_ptr<D> Make() {
    auto d = std::make_unique<D>(nullptr);
    EXPECT_EQ(App().CreateWindow(d.get()), 1);
    EXPECT_EQ(d->CreateChildren(), 1);
    return d;
  }
  std::unique_ptr<GDialog> Make(const DialogCase& c) {
    std::unique_ptr<GDialog> d(c.make());
    EXPECT_EQ(App().CreateWindow(d.get()), 1);
    EXPECT_EQ(d->CreateChildren(), 1);
    return d;
  }

  // A child's rectangle in its dialog's client coordinates.
  static Rect InDialog(GDialog* d, GWindow* child) {
    Rect r;
    child->GetBounds(&r);
    POINT origin = {0, 0};
    ClientToScreen(d->Handle(), &origin);
    return Rect{r.x - origin.x, r.y - origin.y, r.width, r.height};
  }

  // The screen point at the middle of a child.
  static POINT Middle(GWindow* child) {
    Rect r;
    child->GetBounds(&r);
    return POINT{r.x + r.width / 2, r.y + r.height / 2};
  }
  void TapOn(GWindow* child) {
    const POINT p = Middle(child);
    Host().Tap(p.x, p.y);
  }

  // The index of the dialog's child that has the focus; -1 none.
  static int FocusedChild(GDialog* d) {
    HWND focus = GetFocus();
    for (int i = 0; i < d->ChildCount(); ++i)
      if (d->ChildAt(i)->Handle() == focus) return i;
    return -1;
  }
};

TEST_F(DialogChildrenTest, ChildrenAsTheLayoutsGiveThem) {
  for (const DialogCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GDialog> d = Make(c);
    ASSERT_EQ(d->ChildCount(), static_cast<int>(c.children.size()));
    GWindow* defaultControl = nullptr;
    for (std::size_t i = 0; i < c.children.size(); ++i) {
      const Expected& e = c.children[i];
      SCOPED_TRACE("child " + std::to_string(i));
      GWindow* w = d->ChildAt(static_cast<int>(i));
      String cls;
      w->GetClassName(cls);
      EXPECT_EQ(Utf8(cls), e.cls);
      EXPECT_EQ(InDialog(d.get(), w), (Rect{e.x, e.y, e.w, e.h}));
      EXPECT_EQ(w->TabIndex(), e.tab);
      const std::string modes = e.modes;
      if (e.cls == S || e.cls == B) {
        auto* s = static_cast<GCStatic*>(w);
        EXPECT_EQ(Utf8(s->Caption()), e.text);
        if (e.cls == S) {
          EXPECT_EQ(s->Alignment(), e.alignment);
        }
      } else if (e.cls == C) {
        String caption;
        static_cast<GCCheckbox*>(w)->GetCaption(caption);
        EXPECT_EQ(Utf8(caption), e.text);
        EXPECT_EQ(static_cast<GCCheckbox*>(w)->GetCheck(), 0);
      } else if (e.cls == E) {
        auto* edit = static_cast<GCEdit*>(w);
        EXPECT_EQ(edit->IsReadOnly() != 0, modes.find('R') != std::string::npos);
        EXPECT_EQ(edit->IsPasswordMode() != 0, modes.find('P') != std::string::npos);
      } else if (e.cls == L) {
        // Five positions from 0, the thumb made.
        auto* slider = static_cast<GCSlider*>(w);
        EXPECT_NE(slider->Thumb(), nullptr);
        EXPECT_EQ(slider->MaximumPosition(), 4);
        EXPECT_EQ(slider->Position(), 0);
      }
      if (modes.find('D') != std::string::npos) defaultControl = w;
    }
    EXPECT_EQ(d->DefaultControl(), defaultControl);
  }
}

// Go To Page opens with "1" and "100%"; the other fields start empty.
TEST_F(DialogChildrenTest, FirstTextsOfTheFields) {
  auto gotoPage = Make<LumenoDialogGotoPage>();
  EXPECT_EQ(Utf8(gotoPage->PageField()->GetText()), "1");
  EXPECT_EQ(Utf8(gotoPage->ZoomField()->GetText()), "100%");
  auto search = Make<LumenoDialogSearch>();
  EXPECT_EQ(Utf8(search->SearchField()->GetText()), "");
  auto bookmark = Make<LumenoDialogBookmark>();
  EXPECT_EQ(Utf8(bookmark->Name()), "");
}

// Tab walks the tab indexes in order and wraps; Shift+Tab walks back; the
// static texts are never reached.
TEST_F(DialogChildrenTest, TabOrderWithKeys) {
  for (const DialogCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GDialog> d = Make(c);
    // The children in the Tab order: by tab index (each index once here).
    std::vector<int> order;
    for (int tab = 0; tab < 16; ++tab)
      for (std::size_t i = 0; i < c.children.size(); ++i)
        if (c.children[i].tab == tab) order.push_back(static_cast<int>(i));
    const int n = static_cast<int>(order.size());
    if (n == 0) continue;  // About: only static texts
    std::vector<int> forward, backward;
    Host().AddStep([&] {
      forward.push_back(FocusedChild(d.get()));
      for (int k = 0; k < n; ++k) {
        Host().Key(VK_TAB);
        Pump();
        forward.push_back(FocusedChild(d.get()));
      }
      Host().KeyDown(VK_SHIFT);
      for (int k = 0; k < n; ++k) {
        Host().Key(VK_TAB);
        Pump();
        backward.push_back(FocusedChild(d.get()));
      }
      Host().KeyUp(VK_SHIFT);
      Host().Key(VK_ESCAPE);
    });
    EXPECT_EQ(d->ShowModalRestoringFocus(), GDialog::kResultCancel);
    std::vector<int> expectedForward = order;
    expectedForward.push_back(order[0]);  // wraps
    EXPECT_EQ(forward, expectedForward);
    // From the first control Shift+Tab wraps to the last, then walks back.
    std::vector<int> expectedBackward(order.rbegin(), order.rend());
    EXPECT_EQ(backward, expectedBackward);
  }
  EXPECT_EQ(Host().Deadlocks(), 0);
}

// Enter from a field presses the default button where there is one; taps
// on "Go To", "Find" and "Cancel" end the dialogs as OK and Cancel.
TEST_F(DialogChildrenTest, DefaultButtonsAndTheirClicks) {
  auto gotoPage = Make<LumenoDialogGotoPage>();
  auto search = Make<LumenoDialogSearch>();
  struct Way {
    const char* how;
    GDialog* dialog;
    std::function<void()> act;
    int result;
  };
  const std::vector<Way> ways = {
      {"Enter in the zoom field", gotoPage.get(),
       [&] {
         Host().Key(VK_TAB);  // from the page field to the zoom field
         Host().Key(VK_RETURN);
       },
       1},
      {"tap on Go To", gotoPage.get(),
       [&] { TapOn(gotoPage->ChildOfRow(goto_page_rows::kGoToButton)); }, 1},
      {"tap on Cancel", gotoPage.get(),
       [&] { TapOn(gotoPage->ChildOfRow(goto_page_rows::kCancelButton)); }, 2},
      {"Enter in the search field", search.get(), [&] { Host().Key(VK_RETURN); }, 1},
      {"Space on the Find button", search.get(),
       [&] {
         for (int k = 0; k < 3; ++k) Host().Key(VK_TAB);
         Host().Key(VK_SPACE);
       },
       1},
      {"tap on Cancel", search.get(),
       [&] { TapOn(search->ChildOfRow(search_rows::kCancelButton)); }, 2},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.how);
    Host().AddStep(w.act);
    EXPECT_EQ(w.dialog->ShowModalRestoringFocus(), w.result);
  }
  EXPECT_EQ(Host().Deadlocks(), 0);
}

// ---- the procedure itself ----

// A row that cannot be made ends the procedure with -7; the children made
// before it stay in the dialog, the rest are not made.
TEST_F(DialogChildrenTest, AFailingRowStopsTheProcedure) {
  static constexpr DialogChild kRows[] = {
      {ChildKind::kStatic, 5, 5, 50, 15, u"first"},
      // A slider with no positions cannot be laid out.
      {ChildKind::kSlider, 5, 20, 100, 27, nullptr, kAlignDefault, 0, child_mode::kNone, 0},
      {ChildKind::kStatic, 5, 50, 50, 15, u"never"},
  };
  GDialog dialog(0, 0, 120, 80, 0, Wide(u"t"), 0, -1);
  ASSERT_EQ(App().CreateWindow(&dialog), 1);
  GWindow* out[3] = {};
  EXPECT_EQ(CreateDialogChildren(&dialog, kRows, out), kStatusInvalid);
  EXPECT_NE(out[0], nullptr);
  EXPECT_NE(out[1], nullptr);
  EXPECT_EQ(out[2], nullptr);
  EXPECT_EQ(dialog.ChildCount(), 2);
  EXPECT_EQ(CreateDialogChildren(nullptr, kRows, out), kStatusInvalid);
}

// The information dialogs' rows fit the same table: right-aligned labels,
// read-only fields in the Tab order, a list, and a button that accepts.
TEST_F(DialogChildrenTest, InformationRowsFitTheTable) {
  static constexpr DialogChild kRows[] = {
      {ChildKind::kStatic, 10, 11, 50, 15, u"Title:", kAlignRight},
      {ChildKind::kEdit, 65, 10, 125, 17, u"A title", kAlignDefault, 0, child_mode::kReadOnly},
      {ChildKind::kListBox, 5, 30, 190, 60},
      {ChildKind::kButton, 55, 100, 110, 25, u"Enter Password", kAlignDefault, 1,
       child_mode::kEndsOk},
  };
  GDialog dialog(0, 0, 200, 130, 0, Wide(u"Info"), 2, -1);
  ASSERT_EQ(App().CreateWindow(&dialog), 1);
  GWindow* out[4] = {};
  ASSERT_EQ(CreateDialogChildren(&dialog, kRows, out), 1);
  EXPECT_EQ(static_cast<GCStatic*>(out[0])->Alignment(), kAlignRight);
  auto* field = static_cast<GCEdit*>(out[1]);
  EXPECT_NE(field->IsReadOnly(), 0);
  EXPECT_EQ(Utf8(field->GetText()), "A title");
  String cls;
  out[2]->GetClassName(cls);
  EXPECT_EQ(Utf8(cls), "_classGCListBox");
  EXPECT_EQ(out[2]->TabIndex(), 0);  // made with tab index 0, no place given
  EXPECT_EQ(out[3]->TabIndex(), 1);
  // Typing into the read-only field changes nothing; the button accepts.
  Host().AddStep([&] {
    Host().Key('X', u"x");
    Pump();
    TapOn(out[3]);
  });
  EXPECT_EQ(dialog.ShowModalRestoringFocus(), GDialog::kResultOk);
  EXPECT_EQ(Utf8(field->GetText()), "A title");
}

// ---- Go To Page ----

TEST_F(DialogChildrenTest, GotoPageFieldsAndTheirReading) {
  auto d = Make<LumenoDialogGotoPage>();
  EXPECT_EQ(Utf8(d->PagePrompt()->Caption()), "Enter desired page number (1 to 1000)");
  d->SetPageCount(12);
  EXPECT_EQ(Utf8(d->PagePrompt()->Caption()), "Enter desired page number (1 to 12)");
  d->SetPage(7);
  d->SetZoom(150);
  EXPECT_EQ(Utf8(d->PageField()->GetText()), "7");
  EXPECT_EQ(Utf8(d->ZoomField()->GetText()), "150%");
  d->SetZoom(-100);
  EXPECT_EQ(Utf8(d->ZoomField()->GetText()), "-100%");
  const struct {
    const char16_t* page;
    const char16_t* zoom;
    int pageValue;
    double zoom_;
  } rows[] = {
      {u"5", u"x", 5, LumenoDialogGotoPage::kKeepZoom},  // no digits: keep the zoom
      {u"3 of 9", u"150%", 3, 1.5},
      {u"0", u"1000", 0, 4.0},
      {u"", u"10", 0, 0.25},
      {u"99999999999", u"-100%", 0x7FFFFFFF, LumenoDialogGotoPage::kKeepZoom},
      {u" 4", u"75", 0, 0.75},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testsupport::Utf8(r.page) + " / " + testsupport::Utf8(r.zoom));
    d->PageField()->SetText(Wide(r.page));
    d->ZoomField()->SetText(Wide(r.zoom));
    EXPECT_EQ(d->PageFieldValue(), r.pageValue);
    EXPECT_DOUBLE_EQ(d->ChosenZoom(), r.zoom_);
  }
}

// ---- Bookmark ----

// Every way of accepting trims the leading white space; a name of white
// space only keeps the dialog open.
TEST_F(DialogChildrenTest, BookmarkNameLosesItsLeadingBlanks) {
  auto d = Make<LumenoDialogBookmark>();
  HWND h = d->Handle();
  const struct {
    const char* how;
    const char16_t* typed;
    bool captionOk;
    int result;
    const char* name;
  } rows[] = {
      {"two leading spaces", u"  Chapter 2", false, 1, "Chapter 2"},
      {"trailing blanks stay", u"end  ", true, 1, "end  "},
      {"tab, CR, LF, FF", u"\t\r\n\fx y", false, 1, "x y"},
      {"only spaces", u"   ", false, 2, "   "},
      {"only spaces, caption OK", u"  ", true, 2, "  "},
      {"empty", u"", false, 2, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.how);
    d->SetName(Wide(r.typed));
    bool stillRunning = false;
    Host().AddStep([&, h] {
      if (r.captionOk)
        PostMessageW(h, WM_COMMAND, IDOK, 0);
      else
        Host().Key(VK_RETURN);
      Pump();
      // Refused: the dialog is still there; Esc ends it.
      stillRunning = d->IsRunning() != 0 && d->IsShown() != 0;
      if (stillRunning) Host().Key(VK_ESCAPE);
    });
    EXPECT_EQ(d->ShowModalRestoringFocus(), r.result);
    EXPECT_EQ(stillRunning, r.result == 2);
    EXPECT_EQ(Utf8(d->Name()), r.name);
  }
  EXPECT_EQ(Host().PendingSteps(), 0u);
}

// ---- Find ----

TEST_F(DialogChildrenTest, SearchResultRecordAndMode) {
  auto d = Make<LumenoDialogSearch>();
  const struct {
    bool wholeWord, matchCase;
    int mode;
  } rows[] = {{false, false, 0}, {false, true, 1}, {true, false, 2}, {true, true, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    // Typed into the field; the boxes ticked with Space as the user does.
    Host().AddStep([&] {
      d->SearchField()->SetText(String());
      for (char16_t ch : std::u16string(u"Hello"))
        Host().Key(ch >= u'a' ? ch - u'a' + 'A' : ch, std::u16string(1, ch));
      Pump();
      Host().Key(VK_TAB);
      if (r.wholeWord != (d->WholeWordBox()->GetCheck() != 0)) Host().Key(VK_SPACE, u" ");
      Host().Key(VK_TAB);
      if (r.matchCase != (d->CaseBox()->GetCheck() != 0)) Host().Key(VK_SPACE, u" ");
      Host().Key(VK_RETURN);
    });
    ASSERT_EQ(d->ShowModalRestoringFocus(), 1);
    const LumenoDialogSearch::Result& result = d->GetResult();
    EXPECT_EQ(Utf8(result.text), "Hello");
    EXPECT_EQ(result.wholeWordOnly != 0, r.wholeWord);
    EXPECT_EQ(result.matchCase != 0, r.matchCase);
    EXPECT_EQ(result.Mode(), r.mode);
  }
  // The fields keep their state for the next search.
  EXPECT_EQ(Utf8(d->SearchField()->GetText()), "Hello");
  EXPECT_NE(d->CaseBox()->GetCheck(), 0);
}

// ---- Password ----

// Typed text shows as stars and cannot be copied; taking it out empties
// the field.
TEST_F(DialogChildrenTest, PasswordFieldHidesAndGivesItsTextUpOnce) {
  auto d = Make<LumenoDialogPassword>();
  GClipboard clipboard;
  ASSERT_EQ(clipboard.PutText(Wide(u"kept")), 1);
  Host().AddStep([&] {
    for (char16_t ch : std::u16string(u"p4ss")) Host().Key(0xE5, std::u16string(1, ch));
    Pump();
    // Select all and copy: nothing leaves a password field.
    Host().KeyDown(VK_SHIFT);
    Host().Key(VK_HOME);
    Host().KeyUp(VK_SHIFT);
    Host().KeyDown(VK_CONTROL);
    Host().Key('C');
    Host().KeyUp(VK_CONTROL);
    Pump();
    EXPECT_TRUE(Host().SavePng(testsupport::PicturePath("dialog_password_typed")));
    Host().Key(VK_RETURN);
  });
  ASSERT_EQ(d->ShowModalRestoringFocus(), 1);
  String onClipboard;
  clipboard.GetText(onClipboard);
  EXPECT_EQ(Utf8(onClipboard), "kept");
  EXPECT_EQ(Utf8(d->Field()->GetText()), "p4ss");
  SecretText taken;
  EXPECT_EQ(d->TakePassword(&taken), 1);
  EXPECT_EQ(Utf8(taken.Text()), "p4ss");
  EXPECT_EQ(d->Field()->CharCount(), 0);
  EXPECT_EQ(d->Field()->TypedText().CharCount(), 0);
  // Overwritten, not only shortened: the old units are gone from the buffer.
  const String& typed = d->Field()->TypedText();
  for (int i = 0; i < typed.Capacity(); ++i) EXPECT_EQ(typed.Text()[i], 0) << i;
  taken.Wipe();
  EXPECT_TRUE(taken.Text().IsEmpty());
}

// The attempts: a wrong password, a box, another try; three in all; the
// field is empty whenever the password is being checked and after the
// dialog ends.
TEST_F(DialogChildrenTest, PasswordAttempts) {
  auto d = Make<LumenoDialogPassword>();
  auto type = [&](const std::u16string& text) {
    Host().AddStep([&, text] {
      for (char16_t ch : text) Host().Key(0xE5, std::u16string(1, ch));
      Host().Key(VK_RETURN);
    });
  };
  std::vector<std::string> tried;
  bool emptyWhileChecked = true;
  const auto check = [&](const String& p) {
    tried.push_back(Utf8(p));
    emptyWhileChecked = emptyWhileChecked && d->Field()->CharCount() == 0;
    return Utf8(p) == "right";
  };

  // Right on the second try: one box.
  ExpectMessageBox(u"Password is incorrect.");
  type(u"wrong");
  type(u"right");
  EXPECT_TRUE(d->AskPassword(nullptr, check));
  EXPECT_EQ(tried, (std::vector<std::string>{"wrong", "right"}));
  CheckMessageBoxes();
  ASSERT_EQ(Host().MessageBoxLog().size(), 1u);
  EXPECT_EQ(testsupport::Utf8(Host().MessageBoxLog()[0].caption), "Error");
  EXPECT_EQ(Host().MessageBoxLog()[0].type, static_cast<UINT>(MB_OK));

  // Three wrong: three boxes, no fourth try.
  tried.clear();
  for (int i = 0; i < 3; ++i) {
    ExpectMessageBox(u"Password is incorrect.");
    type(u"no" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
  }
  EXPECT_FALSE(d->AskPassword(nullptr, check));
  EXPECT_EQ(tried, (std::vector<std::string>{"no1", "no2", "no3"}));
  CheckMessageBoxes();

  // Cancel: no box, nothing checked, and what was typed is gone.
  tried.clear();
  Host().AddStep([&] {
    Host().Key(0xE5, u"x");
    Host().Key(VK_ESCAPE);
  });
  EXPECT_FALSE(d->AskPassword(nullptr, check));
  EXPECT_TRUE(tried.empty());
  EXPECT_EQ(d->Field()->CharCount(), 0);
  EXPECT_TRUE(emptyWhileChecked);
  EXPECT_EQ(Host().PendingSteps(), 0u);
}

// A password of 16 characters or more outgrows the field's first buffers.
// Every block the field's texts leave behind, the copy handed to the check,
// and the field's last buffers when the dialog goes are cleared before the
// heap takes them back.
TEST_F(DialogChildrenTest, PasswordBuffersAreClearedWhenTheyGrowAndGo) {
  const std::u16string secret = u"0123456789abcdefghij";
  FreedBlockWatch watch;
  auto d = Make<LumenoDialogPassword>();
  PasswordField* field = d->Field();
  ASSERT_NE(field, nullptr);
  auto watchField = [&] {
    watch.Watch(field->TypedText().Text());
    watch.Watch(field->GetText().Text());
  };
  auto type = [&](bool enter) {
    Host().AddStep([&, enter] {
      for (char16_t ch : secret) {
        watchField();
        Host().Key(0xE5, std::u16string(1, ch));
        Pump();
      }
      EXPECT_EQ(field->CharCount(), static_cast<int>(secret.size()));
      watchField();
      Host().Key(enter ? VK_RETURN : VK_ESCAPE);
    });
  };

  // Typed and checked: the field's two texts grew once each, and the copy
  // checked goes when the attempt is over.
  type(true);
  EXPECT_TRUE(d->AskPassword(nullptr, [&](const String& p) {
    watch.Watch(p.Text());
    return std::u16string(p.Text(), p.CharCount()) == secret;
  }));
  EXPECT_GE(watch.Seen(), 3);
  EXPECT_EQ(watch.Kept(), 0);

  // Typed and left with Esc outside the attempts: the text stays in the
  // field until the dialog and its field go.
  const int before = watch.Seen();
  type(false);
  EXPECT_EQ(d->ShowModalRestoringFocus(), GDialog::kResultCancel);
  EXPECT_EQ(field->CharCount(), static_cast<int>(secret.size()));
  watchField();
  d.reset();
  EXPECT_GE(watch.Seen(), before + 2);
  EXPECT_EQ(watch.Kept(), 0);
  EXPECT_EQ(Host().PendingSteps(), 0u);
}

// ---- General Options ----

class GeneralOptionsTest : public DialogChildrenTest {
 protected:
  static GeneralOptionsRecord Values() {
    GeneralOptionsRecord r;
    r.showProgressIndicator = -1;
    r.showSplash = 0;
    r.popupGoto = 0;
    r.enableFind = -1;
    r.defaultPage = 3;
    r.defaultZoom = 150;
    return r;
  }
  static std::vector<int> Flags(const GeneralOptionsRecord& r) {
    return {r.progressChanged, r.splashChanged, r.gotoChanged, r.findChanged, r.pageChanged,
            r.zoomChanged};
  }
};

TEST_F(GeneralOptionsTest, ShowsTheRecordAndWritesBackWhatChanged) {
  auto d = Make<LumenoDialogOptionsGeneral>();
  using Flags6 = std::vector<int>;
  const struct {
    const char* how;
    std::function<void()> edit;  // run with the dialog shown
    Flags6 changed;
    std::function<void(const GeneralOptionsRecord&)> check;
  } rows[] = {
      {"OK without changes", [] {}, {0, 0, 0, 0, 0, 0}, [](const GeneralOptionsRecord&) {}},
      {"only the zoom field, with %", [&] { d->ZoomField()->SetText(Wide(u"75%")); },
       {0, 0, 0, 0, 0, -1},
       [](const GeneralOptionsRecord& r) { EXPECT_EQ(r.defaultZoom, 75); }},
      {"the zoom field without %", [&] { d->ZoomField()->SetText(Wide(u"75")); },
       {0, 0, 0, 0, 0, -1},
       [](const GeneralOptionsRecord& r) { EXPECT_EQ(r.defaultZoom, 75); }},
      {"the page field, not range-checked", [&] { d->PageField()->SetText(Wide(u"0x")); },
       {0, 0, 0, 0, -1, 0},
       [](const GeneralOptionsRecord& r) { EXPECT_EQ(r.defaultPage, 0); }},
      {"the splash and go-to boxes by Space",
       [&] {
         Host().Key(VK_TAB);
         Host().Key(VK_SPACE, u" ");
         Host().Key(VK_TAB);
         Host().Key(VK_SPACE, u" ");
       },
       {0, -1, -1, 0, 0, 0},
       [](const GeneralOptionsRecord& r) {
         EXPECT_NE(r.showSplash, 0);
         EXPECT_NE(r.popupGoto, 0);
         EXPECT_NE(r.showProgressIndicator, 0);
       }},
      {"the progress and find boxes by taps",
       [&] {
         TapOn(d->ProgressBox());
         TapOn(d->FindBox());
       },
       {-1, 0, 0, -1, 0, 0},
       [](const GeneralOptionsRecord& r) {
         EXPECT_EQ(r.showProgressIndicator, 0);
         EXPECT_EQ(r.enableFind, 0);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    GeneralOptionsRecord r = Values();
    r.pageChanged = -1;  // SetOptions clears every flag
    ASSERT_EQ(d->SetOptions(&r), 1);
    EXPECT_NE(d->ProgressBox()->GetCheck(), 0);
    EXPECT_EQ(d->SplashBox()->GetCheck(), 0);
    EXPECT_EQ(d->GotoBox()->GetCheck(), 0);
    EXPECT_NE(d->FindBox()->GetCheck(), 0);
    EXPECT_EQ(Utf8(d->PageField()->GetText()), "3");
    EXPECT_EQ(Utf8(d->ZoomField()->GetText()), "150%");
    Host().AddStep([&] {
      row.edit();
      Host().Key(VK_RETURN);
    });
    ASSERT_EQ(d->ShowModalRestoringFocus(), 1);
    EXPECT_EQ(Flags(r), row.changed);
    row.check(r);
  }
  // Esc leaves the record as handed over, whatever was changed.
  GeneralOptionsRecord r = Values();
  d->SetOptions(&r);
  Host().AddStep([&] {
    d->ZoomField()->SetText(Wide(u"400"));
    TapOn(d->FindBox());
    Host().Key(VK_ESCAPE);
  });
  EXPECT_EQ(d->ShowModalRestoringFocus(), 2);
  EXPECT_EQ(Flags(r), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.defaultZoom, 150);
  EXPECT_NE(r.enableFind, 0);
  // Accepted without a record: it only ends.
  d->SetOptions(nullptr);
  Host().AddStep([&] { Host().Key(VK_RETURN); });
  EXPECT_EQ(d->ShowModalRestoringFocus(), 1);
}

// ---- the preset sliders ----

class PresetDialogTest : public DialogChildrenTest {
 protected:
  template <class D>
  void CheckPresetDialog(D* d) {
    winhost::HeadlessBackend& host = Host();
  GCSlider* slider = d->Slider();
  ASSERT_NE(slider, nullptr);
  // Five stops, the thumb jumping from one to the next.
  const int thumbX[] = {6, 43, 80, 117, 154};
  PresetRecord r{-1, 0};
  ASSERT_EQ(d->SetPreset(&r), 1);
  EXPECT_EQ(r.changed, 0);
  std::vector<int> positions, pixels;
  host.AddStep([&] {
    for (int k = 0; k < 6; ++k) {
      host.Key(VK_RIGHT);
      Flush();
      positions.push_back(slider->Position());
      pixels.push_back(slider->ThumbPixel());
    }
    for (int k = 0; k < 6; ++k) {
      host.Key(VK_LEFT);
      Flush();
      positions.push_back(slider->Position());
    }
    host.Key(VK_RETURN);
  });
  ASSERT_EQ(d->ShowModalRestoringFocus(), 1);
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 4, 4, 3, 2, 1, 0, 0, 0}));
  EXPECT_EQ(pixels, (std::vector<int>{43, 80, 117, 154, 154, 154}));
  // Back at its start: nothing changed.
  EXPECT_EQ(r.changed, 0);
  EXPECT_EQ(r.position, 0);
  for (int p = 0; p <= 4; ++p) {
    slider->SetPosition(p);
    Rect thumb, bar;
    slider->Thumb()->GetBounds(&thumb);
    slider->GetBounds(&bar);
    EXPECT_EQ(thumb.x - bar.x, thumbX[p]) << p;
  }

  // From 2, one tap right of the thumb and one more key: 4 is written back.
  r = PresetRecord{-1, 2};
  d->SetPreset(&r);
  EXPECT_EQ(slider->Position(), 2);
  host.AddStep([&] {
    Rect bar;
    slider->GetBounds(&bar);
    host.Tap(bar.x + 165, bar.y + 20);
    host.Key(VK_RIGHT);
    host.Key(VK_RIGHT);
  });
  host.AddStep([&] { host.Key(VK_RETURN); });
  ASSERT_EQ(d->ShowModalRestoringFocus(), 1);
  EXPECT_EQ(r.changed, -1);
  EXPECT_EQ(r.position, 4);

  // Cancelled after a move: the record stays.
  r = PresetRecord{0, 1};
  d->SetPreset(&r);
  host.AddStep([&] {
    host.Key(VK_LEFT);
    host.Key(VK_ESCAPE);
  });
  EXPECT_EQ(d->ShowModalRestoringFocus(), 2);
  EXPECT_EQ(r.changed, 0);
  EXPECT_EQ(r.position, 1);
  }
};

TEST_F(PresetDialogTest, DisplayQualitySliderStopsAtFivePositions) {
  auto d = Make<LumenoDialogOptionsDisplayQuality>();
  CheckPresetDialog(d.get());
}

TEST_F(PresetDialogTest, MemoryUsageSliderStopsAtFivePositionsWithThreeLabels) {
  auto d = Make<LumenoDialogOptionsMemoryUsage>();
  CheckPresetDialog(d.get());
}

// The one-colour frame around the slider and its labels is scheme colour
// 35, from (9, 13) to (width - 10, 62) of the client area.
TEST_F(DialogChildrenTest, PresetFrameInWindowTextColour) {
  auto d = Make<LumenoDialogOptionsDisplayQuality>();
  std::int32_t windowText = 0, face = 0;
  ASSERT_EQ(d->GetScheme()->Get(scheme_index::kWindowText, &windowText), 1);
  ASSERT_EQ(d->GetScheme()->Get(scheme_index::kBtnFace, &face), 1);
  ASSERT_NE(windowText, face);
  EXPECT_EQ(d->FrameColor(), static_cast<COLORREF>(windowText));
  PresetRecord r{0, 2};
  d->SetPreset(&r);
  Host().AddStep([&] {
    Flush();
    POINT o = {0, 0};
    ClientToScreen(d->Handle(), &o);
    const std::uint32_t frame = tktest::ScreenColor(static_cast<COLORREF>(windowText));
    const std::uint32_t background = tktest::ScreenColor(static_cast<COLORREF>(face));
    const int right = d->Size().x - 10;
    // The four sides, away from the labels and the slider (the heading
    // covers the middle of the top side).
    EXPECT_EQ(Host().PixelAt(o.x + 9, o.y + 40), frame);
    EXPECT_EQ(Host().PixelAt(o.x + 30, o.y + 13), frame);
    EXPECT_NE(Host().PixelAt(o.x + 100, o.y + 13), frame);
    EXPECT_EQ(Host().PixelAt(o.x + right, o.y + 40), frame);
    EXPECT_EQ(Host().PixelAt(o.x + 100, o.y + 62), frame);
    // Inside and outside it, the dialog's face.
    EXPECT_EQ(Host().PixelAt(o.x + 11, o.y + 45), background);
    EXPECT_EQ(Host().PixelAt(o.x + 7, o.y + 40), background);
    Host().Key(VK_ESCAPE);
  });
  d->ShowModalRestoringFocus();
}

// ---- pictures ----

// Each dialog shown with typical content, as a picture to look at.
TEST_F(DialogChildrenTest, Pictures) {
  auto gotoPage = Make<LumenoDialogGotoPage>();
  gotoPage->SetPageCount(14);
  gotoPage->SetPage(3);
  auto bookmark = Make<LumenoDialogBookmark>();
  bookmark->SetText(Wide(u"Add Bookmark"));
  bookmark->SetName(Wide(u"Chapter 2"));
  auto search = Make<LumenoDialogSearch>();
  search->SearchField()->SetText(Wide(u"Hello"));
  search->CaseBox()->SetCheck(-1);
  auto password = Make<LumenoDialogPassword>();
  auto general = Make<LumenoDialogOptionsGeneral>();
  GeneralOptionsRecord options;
  options.showProgressIndicator = -1;
  options.showSplash = -1;
  options.defaultPage = 1;
  options.defaultZoom = 100;
  general->SetOptions(&options);
  auto quality = Make<LumenoDialogOptionsDisplayQuality>();
  PresetRecord qualityPreset{0, 2};
  quality->SetPreset(&qualityPreset);
  auto memory = Make<LumenoDialogOptionsMemoryUsage>();
  PresetRecord memoryPreset{0, 3};
  memory->SetPreset(&memoryPreset);
  const std::vector<std::pair<std::string, GDialog*>> shots = {
      {"goto_page", gotoPage.get()}, {"bookmark", bookmark.get()},
      {"find", search.get()},        {"password", password.get()},
      {"general_options", general.get()}, {"display_quality", quality.get()},
      {"memory_usage", memory.get()},
  };
  for (const auto& [name, dialog] : shots) {
    SCOPED_TRACE(name);
    Host().AddStep([&, name = name] {
      if (name == "password")
        for (char16_t ch : std::u16string(u"secret")) Host().Key(0xE5, std::u16string(1, ch));
      Flush();
      EXPECT_TRUE(Host().SavePng(testsupport::PicturePath("dialog_" + name)));
      Host().Key(VK_ESCAPE);
    });
    EXPECT_EQ(dialog->ShowModalRestoringFocus(), 2);
  }
}

}  // namespace
