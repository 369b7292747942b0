/*
 * Lays out four small input dialogs as constant tables of child controls and turns what is typed
 * or ticked in them into numbers, text and flags. The accessors fetch a control by its row index,
 * so the tables and the header's row enumerators must change together. Methods test the control
 * pointer first and fall back to 0, an empty string or the last stored value. The password dialog
 * also runs its own loop, showing itself again until a password passes, the user cancels or the
 * attempts run out.
 */
#include "viewer/dialogs/navigation_dialogs.h"

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/edit.h"
#include "controls/static_text.h"
#include "viewer/dialogs/password_field.h"

namespace {
constinit const String kGotoPageClass(String::kBorrow, u"_classLumenoDialogGotoPage");
constinit const String kBookmarkClass(String::kBorrow, u"_classLumenoDialogBookmark");
constinit const String kSearchClass(String::kBorrow, u"_classLumenoDialogSearch");
constinit const String kPasswordClass(String::kBorrow, u"_classLumenoDialogPassword");
constinit const String kErrorCaption(String::kBorrow, u"Error");
constinit const String kWrongPasswordText(String::kBorrow, u"Password is incorrect.");

// Zoom factors, not percents. The zoom prompt in the table below spells out the same limits as 25%
// and 400%, so the two must change together.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;

// The white space a bookmark name may not start with.
bool IsLeadingBlank(char16_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
}  // namespace

using child_mode::kDefault;
using child_mode::kEndsCancel;
using child_mode::kEndsOk;
using child_mode::kPassword;

// ---- Go To Page ----

constinit const DialogChild kGotoPageRows[6] = {
    {ChildKind::kStatic, 10, 10, 180, 15, u"Enter desired page number (1 to 1000)", kAlignLeft},
    {ChildKind::kStatic, 10, 48, 180, 15, u"Enter desired zoom (25% to 400%)", kAlignLeft},
    {ChildKind::kEdit, 10, 26, 180, 17, u"1", kAlignDefault, 0},
    {ChildKind::kEdit, 10, 64, 180, 17, u"100%", kAlignDefault, 1},
    {ChildKind::kButton, 37, 88, 60, 25, u"Go To", kAlignDefault, 2, kDefault | kEndsOk},
    {ChildKind::kButton, 102, 88, 60, 25, u"Cancel", kAlignDefault, 3, kEndsCancel},
};

// The owner is accepted but not passed on: the base class gets only the frame and the row table.
// The other three layouts below do the same.
GotoPageLayout::GotoPageLayout(GWindow*) : DialogLayout(dialog_frames::kGotoPage, kGotoPageRows) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogGotoPage, kGotoPageClass)

int LumenoDialogGotoPage::SetPage(std::int32_t n) {
  if (PageField() == nullptr) return 0;
  String text;
  text.SetInt(n);
  return PageField()->SetText(text);
}

int LumenoDialogGotoPage::SetZoom(std::int32_t percent) {
  if (ZoomField() == nullptr) return 0;
  String text;
  text.SetInt(percent);
  text.AppendWStr(u"%");
  return ZoomField()->SetText(text);
}

int LumenoDialogGotoPage::SetPageCount(std::int32_t n) {
  if (PagePrompt() == nullptr) return 0;
  // The whole caption is rebuilt around the number, so this wording has to stay in step with the
  // first row of kGotoPageRows, which shows 1000 until a count is set. With n = 12 the caption
  // ends in "(1 to 12)".
  String text(u"Enter desired page number (1 to ", -1, 0);
  String number;
  number.SetInt(n);
  text.Append(number);
  text.AppendWStr(u")");
  return PagePrompt()->SetCaption(text);
}

// The number comes back as typed, without a check against the page count. A missing field gives 0
// too.
std::int32_t LumenoDialogGotoPage::PageFieldValue() {
  return PageField() != nullptr ? FieldNumber(PageField()->GetText()) : 0;
}

std::int32_t LumenoDialogGotoPage::ZoomFieldValue() {
  return ZoomField() != nullptr ? FieldNumber(ZoomField()->GetText()) : 0;
}

double LumenoDialogGotoPage::ChosenZoom() {
  const double zoom = ZoomFieldValue() * 0.01;
  // This test has to come before the lower limit; the other way round, an empty field would give
  // 0.25 instead of keeping the present zoom. "150%" gives 1.5, "10%" gives 0.25 and "900%" gives
  // 4.0.
  if (zoom <= 0.0) return kKeepZoom;
  if (zoom < kMinZoom) return kMinZoom;
  if (zoom > kMaxZoom) return kMaxZoom;
  return zoom;
}

// ---- Bookmark ----

constinit const DialogChild kBookmarkRows[2] = {
    {ChildKind::kStatic, 10, 10, 180, 15, u"Enter bookmark name:", kAlignLeft},
    {ChildKind::kEdit, 10, 26, 180, 17, nullptr, kAlignDefault, 0},
};

BookmarkLayout::BookmarkLayout(GWindow*) : DialogLayout(dialog_frames::kBookmark, kBookmarkRows) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogBookmark, kBookmarkClass)

int LumenoDialogBookmark::EndOk() {
  if (NameField() == nullptr) return GDialog::EndOk();
  const String& text = NameField()->GetText();
  // An empty name has a count of 0, which equals first at once, so it is treated like a name of
  // blanks.
  int first = 0;
  while (first < text.CharCount() && IsLeadingBlank(text[first])) ++first;
  // Nothing but white space: the dialog stays open.
  if (first == text.CharCount()) return 1;
  // The trimmed name goes back into the field because Name() reads it from there. Blanks at the
  // end stay. For "  Plan" first is 2 and the count 6, so the four characters from index 2 are
  // kept.
  if (first > 0) {
    String trimmed;
    trimmed.AssignMid(text, first, text.CharCount() - first);
    NameField()->SetText(trimmed);
  }
  return GDialog::EndOk();
}

int LumenoDialogBookmark::SetName(const String& name) {
  return NameField() != nullptr ? NameField()->SetText(name) : 0;
}

String LumenoDialogBookmark::Name() {
  return NameField() != nullptr ? String(NameField()->GetText()) : String();
}

// ---- Find ----

constinit const DialogChild kSearchRows[6] = {
    {ChildKind::kStatic, 10, 11, 51, 15, u"Find What:", kAlignLeft},
    {ChildKind::kEdit, 64, 10, 125, 17, nullptr, kAlignDefault, 0},
    {ChildKind::kCheckbox, 10, 30, 135, 17, u"Match Whole Word Only", kAlignDefault, 1},
    {ChildKind::kCheckbox, 10, 46, 71, 17, u"Match Case", kAlignDefault, 2},
    {ChildKind::kButton, 37, 70, 60, 25, u"Find", kAlignDefault, 3, kDefault | kEndsOk},
    {ChildKind::kButton, 102, 70, 60, 25, u"Cancel", kAlignDefault, 4, kEndsCancel},
};

SearchLayout::SearchLayout(GWindow*) : DialogLayout(dialog_frames::kSearch, kSearchRows) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogSearch, kSearchClass)

const LumenoDialogSearch::Result& LumenoDialogSearch::GetResult() {
  // The record is a member refilled on each call, so the returned reference shows the newest
  // answer and a caller that needs an older one must copy it. A missing control leaves its part of
  // the record as it was.
  if (SearchField() != nullptr) result_.text.Assign(SearchField()->GetText());
  if (WholeWordBox() != nullptr)
    result_.wholeWordOnly = static_cast<std::int16_t>(WholeWordBox()->GetCheck());
  if (CaseBox() != nullptr) result_.matchCase = static_cast<std::int16_t>(CaseBox()->GetCheck());
  return result_;
}

// ---- Password ----

constinit const DialogChild kPasswordRows[2] = {
    {ChildKind::kStatic, 10, 10, 180, 15, u"Enter Password:", kAlignLeft},
    {ChildKind::kEdit, 10, 26, 180, 17, nullptr, kAlignDefault, 0, kPassword},
};

PasswordLayout::PasswordLayout(GWindow*) : DialogLayout(dialog_frames::kPassword, kPasswordRows) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogPassword, kPasswordClass)

int LumenoDialogPassword::ClearPassword() { return Field() != nullptr ? Field()->Clear() : 0; }

int LumenoDialogPassword::TakePassword(SecretText* out) {
  if (out == nullptr) return 0;
  // Wiped before the field is looked at, so that no earlier password is left in it even when there
  // is no field to read.
  out->Wipe();
  return Field() != nullptr ? Field()->TakeText(out) : 0;
}

// A Cancel and three wrong passwords both come back as false, so the caller cannot tell them apart
// by the result.
bool LumenoDialogPassword::AskPassword(GWindow* owner, const Authenticate& authenticate) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    ClearPassword();
    if (ShowModalRestoringFocus() != kResultOk) {
      // Whatever was typed before the Cancel goes too.
      ClearPassword();
      return false;
    }
    bool right = false;
    {
      // The inner block ends the life of this text before the message box opens, so the password
      // is already overwritten while the box waits for the user.
      SecretText password;
      TakePassword(&password);
      // An empty std::function counts as a wrong password; calling it would throw
      // std::bad_function_call.
      right = authenticate && authenticate(password.Text());
    }
    if (right) return true;
    // Also shown after the last attempt, so three failures give three boxes before the loop ends.
    GWindow::MessageBox(kErrorCaption, kWrongPasswordText, owner, MB_OK);
  }
  return false;
}
