// The input dialogs: Go To Page, Bookmark, Find and Password. Each is made
// once by the view and keeps its fields' contents between showings; a
// caller fills what it wants fresh, runs ShowModalRestoringFocus (1 OK, 2
// Cancel: Esc, the close box or "Cancel") and reads the answer:
//
//   gotoPage->SetPageCount(count);            // fields keep their last text
//   if (gotoPage->ShowModalRestoringFocus() == GDialog::kResultOk &&
//       gotoPage->PageFieldValue() >= 1 && gotoPage->PageFieldValue() <= count)
//     view->GoTo(gotoPage->PageFieldValue(), gotoPage->ChosenZoom(), force);
//
//   bookmark->SetText(u"Add Bookmark");      // the title
//   if (bookmark->ShowModalRestoringFocus() == 1) name = bookmark->Name();
//
//   if (search->ShowModalRestoringFocus() == 1) {
//     const auto& r = search->GetResult();    // text, match case, whole word
//     controller->Find(r.text, r.Mode());
//   }
//
//   password->AskPassword(view, [&](const String& p) { return Authenticate(p); });
#pragma once

#include <cstdint>
#include <functional>

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/edit.h"
#include "controls/static_text.h"
#include "foundation/string.h"
#include "viewer/dialogs/dialog_pattern.h"
#include "viewer/dialogs/password_field.h"

class GWindow;

// ---- Go To Page ----

namespace goto_page_rows {
enum : std::size_t { kPagePrompt, kZoomPrompt, kPageField, kZoomField, kGoToButton, kCancelButton };
}
extern const DialogChild kGotoPageRows[6];

class GotoPageLayout : public DialogLayout<6> {
 public:
  explicit GotoPageLayout(GWindow* owner);
};

class LumenoDialogGotoPage : public GotoPageLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // The zoom that keeps the current one.
  static constexpr double kKeepZoom = -1.0;

  explicit LumenoDialogGotoPage(GWindow* owner) : GotoPageLayout(owner) {}
  // The page field shows n in decimal.
  virtual int SetPage(std::int32_t n);
  // The zoom field shows the percent in decimal followed by "%".
  virtual int SetZoom(std::int32_t percent);
  // The page prompt becomes "Enter desired page number (1 to n)".
  virtual int SetPageCount(std::int32_t n);
  // The fields as decimal numbers: parsing stops at the first character
  // that is not a digit ("150%" gives 150); no digits give 0.
  std::int32_t PageFieldValue();
  std::int32_t ZoomFieldValue();
  // The zoom field as a zoom factor: kKeepZoom for 0 (no digits), else the
  // percent x 0.01 held within 0.25 to 4.0.
  double ChosenZoom();

  GCStatic* PagePrompt() const { return Child<GCStatic>(goto_page_rows::kPagePrompt); }
  GCEdit* PageField() const { return Child<GCEdit>(goto_page_rows::kPageField); }
  GCEdit* ZoomField() const { return Child<GCEdit>(goto_page_rows::kZoomField); }
  GCButton* GoToButton() const { return Child<GCButton>(goto_page_rows::kGoToButton); }
};

// ---- Bookmark ----

namespace bookmark_rows {
enum : std::size_t { kPrompt, kNameField };
}
extern const DialogChild kBookmarkRows[2];

class BookmarkLayout : public DialogLayout<2> {
 public:
  explicit BookmarkLayout(GWindow* owner);
};

class LumenoDialogBookmark : public BookmarkLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogBookmark(GWindow* owner) : BookmarkLayout(owner) {}
  // Every way of accepting (Enter, the caption's OK): the name loses its
  // leading white space; a name that was only white space keeps the dialog
  // open. 1.
  int EndOk() override;

  // The name field (what Rename fills) and its text.
  GCEdit* NameField() const { return Child<GCEdit>(bookmark_rows::kNameField); }
  int SetName(const String& name);
  // The field's text; after OK it has no leading white space.
  String Name();
};

// ---- Find ----

namespace search_rows {
enum : std::size_t { kPrompt, kSearchField, kWholeWordBox, kCaseBox, kFindButton, kCancelButton };
}
extern const DialogChild kSearchRows[6];

class SearchLayout : public DialogLayout<6> {
 public:
  explicit SearchLayout(GWindow* owner);
};

class LumenoDialogSearch : public SearchLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // What the user asked for.
  struct Result {
    // The search modes of the document's find.
    static constexpr int kMatchCase = 1;
    static constexpr int kWholeWord = 2;

    std::int16_t matchCase = 0;
    std::int16_t wholeWordOnly = 0;
    String text;
    // 0 to 3: kMatchCase when match case is set, plus kWholeWord when whole
    // word only is.
    int Mode() const {
      return (matchCase != 0 ? kMatchCase : 0) + (wholeWordOnly != 0 ? kWholeWord : 0);
    }
  };

  explicit LumenoDialogSearch(GWindow* owner) : SearchLayout(owner) {}
  // The record filled from the controls: a copy of the field's text and the
  // two boxes' states.
  const Result& GetResult();

  GCEdit* SearchField() const { return Child<GCEdit>(search_rows::kSearchField); }
  GCCheckbox* WholeWordBox() const { return Child<GCCheckbox>(search_rows::kWholeWordBox); }
  GCCheckbox* CaseBox() const { return Child<GCCheckbox>(search_rows::kCaseBox); }

 protected:
  Result result_;
};

// ---- Password ----

namespace password_rows {
enum : std::size_t { kPrompt, kPasswordField };
}
extern const DialogChild kPasswordRows[2];

class PasswordLayout : public DialogLayout<2> {
 public:
  explicit PasswordLayout(GWindow* owner);
};

class LumenoDialogPassword : public PasswordLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // The attempts a caller gives the user.
  static constexpr int kAttempts = 3;
  // Tries a password: true when it was right.
  using Authenticate = std::function<bool(const String& password)>;

  explicit LumenoDialogPassword(GWindow* owner) : PasswordLayout(owner) {}

  // Up to three attempts: the field emptied, the dialog shown; Cancel ends
  // them; OK hands the typed text to `authenticate` (the field is emptied
  // and the text wiped right after); a wrong one shows "Password is
  // incorrect." (caption "Error", owner `owner`). True when one was right.
  bool AskPassword(GWindow* owner, const Authenticate& authenticate);

  // Empties the password field (what it held is overwritten).
  int ClearPassword();
  // Moves the field's text into `out` and empties the field; 0 without the
  // field.
  int TakePassword(SecretText* out);
  PasswordField* Field() const { return Child<PasswordField>(password_rows::kPasswordField); }
};
