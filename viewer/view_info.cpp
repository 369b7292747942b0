// The document view: the Info menu's three commands.
#include "pdf/security/pdf_security.h"
#include "pdf/syntax/pdf_file.h"
#include "viewer/dialogs/info_dialogs.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_view.h"

namespace {

// The open document's file; null while nothing is open (a file still
// waiting for its password counts as none).
PdfFile* OpenFile(DocumentController* controller) {
  if (controller == nullptr || controller->IsOpen() == 0) return nullptr;
  return controller->File();
}

// True when the password gave the open file its owner's access. The handler
// also passes the user password, which unlocks nothing more: only the access
// bit tells.
bool GivesOwnerAccess(DocumentController* controller, const String& password) {
  if (controller->AuthenticateOwner(password) == 0) return false;
  PdfFile* file = OpenFile(controller);
  return file != nullptr && (file->Permissions() & kPdfPermOwner) != 0;
}

}  // namespace

int LumenoView::ShowFontInfo() {
  if (fontInfoDialog_ == nullptr) return 1;
  fontInfoDialog_->FillFonts();
  fontInfoDialog_->ShowModalRestoringFocus();
  return 1;
}

int LumenoView::ShowDocumentInfo() {
  if (documentInfoDialog_ == nullptr) return 1;
  documentInfoDialog_->Clear();
  if (OpenFile(controller_) != nullptr)
    documentInfoDialog_->Fill(controller_->GetInfoDict(), documentPath_);
  documentInfoDialog_->ShowModalRestoringFocus();
  return 1;
}

int LumenoView::ShowSecurityInfo() {
  if (securityInfoDialog_ == nullptr) return 1;
  securityInfoDialog_->Clear();
  PdfFile* file = OpenFile(controller_);
  const bool encrypted = file != nullptr && controller_->IsEncrypted() != 0;
  if (file != nullptr) securityInfoDialog_->Fill(encrypted, file->Permissions());
  // Enter accepts the dialog too: only a button that takes input leads on.
  if (securityInfoDialog_->ShowModalRestoringFocus() != GDialog::kResultOk || !encrypted ||
      !securityInfoDialog_->TakesPassword() || passwordDialog_ == nullptr)
    return 1;
  DocumentController* controller = controller_;
  if (passwordDialog_->AskPassword(this, [controller](const String& password) {
        return GivesOwnerAccess(controller, password);
      }))
    UpdateCommands();
  return 1;
}
