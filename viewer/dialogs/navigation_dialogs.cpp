#include "viewer/dialogs/navigation_dialogs.h"

#include "controls/checkbox.h"
#include "controls/edit.h"
#include "controls/static_text.h"

namespace {
constinit const String kGotoPageClass(String::kBorrow, u"_classLumenoDialogGotoPage");
constinit const String kBookmarkClass(String::kBorrow, u"_classLumenoDialogBookmark");
constinit const String kSearchClass(String::kBorrow, u"_classLumenoDialogSearch");
constinit const String kPasswordClass(String::kBorrow, u"_classLumenoDialogPassword");

// The leading digits as a number; held at the 32-bit limit.
std::int32_t LeadingDigits(const String& text) {
  std::int64_t value = 0;
  for (int i = 0; i < text.CharCount() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
  }
  return static_cast<std::int32_t>(value);
}
}  // namespace

GotoPageLayout::GotoPageLayout(GWindow* owner)
    : GDialog(LUMENO_DIALOG_FRAME_ARGS(dialog_frames::kGotoPage)) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogGotoPage, kGotoPageClass)

int LumenoDialogGotoPage::SetPage(std::int32_t n) {
  if (pageField_ == nullptr) return 0;
  String text;
  text.SetInt(n);
  return pageField_->SetText(text);
}

int LumenoDialogGotoPage::SetZoom(std::int32_t percent) {
  if (zoomField_ == nullptr) return 0;
  String text;
  text.SetInt(percent);
  text.AppendWStr(u"%");
  return zoomField_->SetText(text);
}

int LumenoDialogGotoPage::SetPageCount(std::int32_t n) {
  if (pagePrompt_ == nullptr) return 0;
  String text(u"Enter desired page number (1 to ", -1, 0);
  String number;
  number.SetInt(n);
  text.Append(number);
  text.AppendWStr(u")");
  return pagePrompt_->SetCaption(text);
}

std::int32_t LumenoDialogGotoPage::PageFieldValue() {
  return pageField_ != nullptr ? LeadingDigits(pageField_->GetText()) : 0;
}

std::int32_t LumenoDialogGotoPage::ZoomFieldValue() {
  return zoomField_ != nullptr ? LeadingDigits(zoomField_->GetText()) : 0;
}

BookmarkLayout::BookmarkLayout(GWindow* owner)
    : GDialog(LUMENO_DIALOG_FRAME_ARGS(dialog_frames::kBookmark)) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogBookmark, kBookmarkClass)

SearchLayout::SearchLayout(GWindow* owner)
    : GDialog(LUMENO_DIALOG_FRAME_ARGS(dialog_frames::kSearch)) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogSearch, kSearchClass)

const LumenoDialogSearch::Result& LumenoDialogSearch::GetResult() {
  if (searchField_ != nullptr) result_.text.Assign(searchField_->GetText());
  if (wholeWordBox_ != nullptr)
    result_.wholeWordOnly = static_cast<std::int16_t>(wholeWordBox_->GetCheck());
  if (caseBox_ != nullptr) result_.matchCase = static_cast<std::int16_t>(caseBox_->GetCheck());
  return result_;
}

PasswordLayout::PasswordLayout(GWindow* owner)
    : GDialog(LUMENO_DIALOG_FRAME_ARGS(dialog_frames::kPassword)) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogPassword, kPasswordClass)

int LumenoDialogPassword::ClearPassword() {
  return passwordField_ != nullptr ? passwordField_->SetText(String()) : 0;
}

String LumenoDialogPassword::PasswordText() {
  return passwordField_ != nullptr ? String(passwordField_->GetText()) : String();
}
