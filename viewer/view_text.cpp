// The document view's text commands: Find on Page, Copy to Clipboard and
// Cancel selection.
#include "pdf/security/pdf_security.h"
#include "toolkit/clipboard.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_view.h"

namespace {

constinit const String kViewerCaption(String::kBorrow, u"Lumeno");
constinit const String kNothingFoundText(String::kBorrow,
                                         u"No occurrences of search item found on page.");

}  // namespace

int LumenoView::Find() {
  if (controller_ == nullptr || controller_->IsOpen() == 0 || searchDialog_ == nullptr) return 1;
  if (searchDialog_->ShowModalRestoringFocus() != GDialog::kResultOk) return 1;
  const LumenoDialogSearch::Result& request = searchDialog_->GetResult();
  const int mode = request.Mode();
  if (controller_->Find(request.text, mode) == 1) {
    lastFindMode_ = mode;
    // The highlights can be taken off again (the layout updates the
    // commands).
    UpdateLayout();
  } else {
    UpdateLayout();
    MessageBox(kViewerCaption, kNothingFoundText, this, MB_OK);
  }
  return 1;
}

int LumenoView::CopyToClipboard() {
  if (controller_ == nullptr) return 1;
  // Without a selection the clipboard keeps what the user put there
  // elsewhere.
  if (selectionPresent_ == 0 || controller_->SelectedText().IsEmpty()) return 1;
  // A document that forbids copying keeps its text off the clipboard, also
  // when the selection was made in a mode chosen before it was opened and
  // Ctrl+C comes past the greyed menu item.
  if ((DocumentPermissions() & kPdfPermCopy) == 0) return 1;
  GClipboard clipboard;
  clipboard.PutText(controller_->SelectedText());
  return 1;
}

int LumenoView::CancelSelection() {
  if (controller_ != nullptr) controller_->ClearHighlights();
  selectionPresent_ = 0;
  UpdateLayout();
  return 1;
}
