// The input dialogs: Go To Page, Bookmark, Find and Password. Here they
// stand as frames (window class, title, size, caption style) with the
// operations their callers use; their controls are made by the layouts'
// CreateChildren, and until a control is there the operation that needs it
// does nothing (a reader answers the empty text or 0).
#pragma once

#include <cstdint>

#include "foundation/string.h"
#include "viewer/dialogs/dialog_pattern.h"

class GCButton;
class GCCheckbox;
class GCEdit;
class GCStatic;
class GWindow;

class GotoPageLayout : public GDialog {
 public:
  explicit GotoPageLayout(GWindow* owner);
  int CreateChildren() override { return 1; }
  int DestroyChildren() override { return 1; }

 protected:
  GCStatic* pagePrompt_ = nullptr;
  GCStatic* zoomPrompt_ = nullptr;
  GCEdit* pageField_ = nullptr;
  GCEdit* zoomField_ = nullptr;
  GCButton* gotoButton_ = nullptr;
  GCButton* cancelButton_ = nullptr;
};

class LumenoDialogGotoPage : public GotoPageLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogGotoPage(GWindow* owner) : GotoPageLayout(owner) {}
  // The page field shows n.
  virtual int SetPage(std::int32_t n);
  // The zoom field shows the percent followed by "%".
  virtual int SetZoom(std::int32_t percent);
  // The page prompt names the last page.
  virtual int SetPageCount(std::int32_t n);
  // The fields as decimal numbers (parsing stops at the first character
  // that is not a digit; no digits, or no field, give 0).
  std::int32_t PageFieldValue();
  std::int32_t ZoomFieldValue();
};

class BookmarkLayout : public GDialog {
 public:
  explicit BookmarkLayout(GWindow* owner);
  int CreateChildren() override { return 1; }
  int DestroyChildren() override { return 1; }

 protected:
  GCStatic* prompt_ = nullptr;
  GCEdit* nameField_ = nullptr;
};

class LumenoDialogBookmark : public BookmarkLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogBookmark(GWindow* owner) : BookmarkLayout(owner) {}
  GCEdit* NameField() const { return nameField_; }
};

class SearchLayout : public GDialog {
 public:
  explicit SearchLayout(GWindow* owner);
  int CreateChildren() override { return 1; }
  int DestroyChildren() override { return 1; }

 protected:
  GCStatic* prompt_ = nullptr;
  GCEdit* searchField_ = nullptr;
  GCCheckbox* wholeWordBox_ = nullptr;
  GCCheckbox* caseBox_ = nullptr;
  GCButton* findButton_ = nullptr;
  GCButton* cancelButton_ = nullptr;
};

class LumenoDialogSearch : public SearchLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // What the user asked for.
  struct Result {
    std::int16_t matchCase = 0;
    std::int16_t wholeWordOnly = 0;
    String text;
  };

  explicit LumenoDialogSearch(GWindow* owner) : SearchLayout(owner) {}
  // The record filled from the controls there are.
  const Result& GetResult();

 protected:
  Result result_;
};

class PasswordLayout : public GDialog {
 public:
  explicit PasswordLayout(GWindow* owner);
  int CreateChildren() override { return 1; }
  int DestroyChildren() override { return 1; }

 protected:
  GCStatic* prompt_ = nullptr;
  GCEdit* passwordField_ = nullptr;
};

class LumenoDialogPassword : public PasswordLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogPassword(GWindow* owner) : PasswordLayout(owner) {}
  // Empties the password field before an attempt.
  int ClearPassword();
  // The password field's text (empty without the field).
  String PasswordText();
};
