// Opening, security, document questions and the current page's geometry.
#include "viewer/document_controller.h"

#include "controls/progress_indicator.h"
#include "fonts/font_manager.h"
#include "foundation/allocator.h"
#include "foundation/file_stream.h"
#include "pdf/document/pdf_app_data.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_save_record.h"
#include "platform/win_file.h"
#include "viewer/page_geometry.h"

const String kNoSuchFileText(String::kBorrow, u"No such file");
const String kTooLargeText(String::kBorrow,
                           u"This file is 4 GB or larger,\n"
                           u"which is not supported");
const String kFolderText(String::kBorrow,
                          u"This is a folder,\n"
                          u"not a regular file");
const String kNotRegularText(String::kBorrow,
                             u"This is a pipe or a device,\n"
                             u"not a regular file");
const String kPathTooLongText(String::kBorrow,
                              u"The path of this file is too long to be opened.");
const String kDamagedFileText(String::kBorrow,
                              u"This file may be corrupted\n"
                              u"Please write to the distributor of this program\n"
                              u"for assistance");
const String kXrefStreamText(String::kBorrow,
                             u"This file keeps its cross-reference in a stream,\n"
                             u"which is not supported");
const String kUnsupportedEncryptionText(String::kBorrow,
                                        u"This document is encrypted with a method\n"
                                        u"that is not supported");

namespace {

// A name that is there but could not be opened as a file says what it is;
// asked without opening it, so that a pipe cannot hold the program.
const String& NotOpenedText(const String& path) {
  const DWORD attributes = GetFileAttributesW(path.Text());
  // Must be ruled out first: the failure value has all bits set, so the directory test below would
  // match it.
  if (attributes == INVALID_FILE_ATTRIBUTES) return kNoSuchFileText;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kFolderText;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return kNotRegularText;
  return kNoSuchFileText;
}

}  // namespace

DocumentController::DocumentController() : foundWords_(8) {}

DocumentController::~DocumentController() { CloseDocument(); }

// Takes things down from the users to what they use: words and pages, then the document, the file
// and the stream. The document is built on file_ and the file on stream_, so the opposite order
// would delete what the others still refer to. Deleting a null pointer does nothing, so this may
// also run with nothing open, as it does at the start of Open and in the destructor.
void DocumentController::CloseDocument() {
  // The words of the last find or selection hold fonts of this document.
  DeleteHighlights();
  DeleteFoundWords();
  selectedText_.AssignWStr(u"");
  previousPage_.reset();
  currentPage_.reset();
  previousPageHeld_ = 0;
  pageNumber_ = 0;
  unshown_ = false;
  delete document_;
  document_ = nullptr;
  GlobalFontManager.FreeMemory(-1);
  delete file_;
  file_ = nullptr;
  // Objects of the file that held fonts (kept alive by each other until the
  // file went) have let them go only now.
  GlobalFontManager.FreeMemory(-1);
  delete stream_;
  stream_ = nullptr;
}

// Shared by Open and AuthenticateUser, so that both leave the same starting state. Page 0 means
// that no page has been chosen yet. The rotation and the view are not reset and carry over from
// one document to the next.
void DocumentController::ResetAfterOpen() {
  pageNumber_ = 0;
  zoom_ = 1.0;
  previousZoom_ = 1.0;
  needsRender_ = -1;
  previousPageHeld_ = -1;
  scroll_ = Point(-1, 0);
}

void DocumentController::SetErrorText(const String& text) { errorText_.Assign(text); }

bool DocumentController::HasValidDocument() const {
  return document_ != nullptr && document_->IsValid() != 0;
}

// Null when no file is held, so a caller that has found a dictionary here can use file_ without a
// check of its own, as both authentication methods do.
PdfDict* DocumentController::EncryptDict() const {
  if (file_ == nullptr || file_->Trailer() == nullptr) return nullptr;
  return PdfObject::ResolveAsDict(file_->Trailer()->Get(&kNameEncrypt));
}

int DocumentController::Open(const String& path) {
  // Refused before anything is closed, because CloseDocument would delete the pages and the
  // document while rendering_ is set. The previous document and openResult_ stay as they were.
  if (rendering_) return 0;
  CloseDocument();
  CompactAllocators(-1);

  // A save of this file cut off before its end is finished first.
  PdfSaveRecord::RecoverFile(path);
  // Opened only after the recovery above, so that the stream reads the file in its finished state.
  stream_ = new FileInputStream(path, 4096);
  if (stream_ == nullptr || stream_->Ok() == 0) {
    // The reason is read now because the stream that holds it is deleted next.
    const DWORD why = stream_ != nullptr ? stream_->OpenError() : ERROR_NOT_ENOUGH_MEMORY;
    delete stream_;
    stream_ = nullptr;
    // A file that is there but cannot be handled says why.
    if (why == ERROR_FILE_TOO_LARGE)
      SetErrorText(kTooLargeText);
    else if (why == ERROR_FILENAME_EXCED_RANGE)
      SetErrorText(kPathTooLongText);
    else
      SetErrorText(NotOpenedText(path));
    openResult_ = OpenResult::kNoSuchFile;
    return 0;
  }
  // Set before the file is parsed, so the path is also known when opening stops to wait for a
  // password. OpenBookmarkWriter hands it on later.
  documentPath_.Assign(path);

  file_ = new PdfFile(stream_, 0);
  if (file_ == nullptr || !file_->IsValid()) {
    // Only the standard handler can be given a password; a handler or a
    // revision it does not know fails at once, with a text that says so.
    if (file_ != nullptr && file_->Encryption() == PdfEncryption::kStandard &&
        EncryptDict() != nullptr) {
      // The one failure that does not call CloseDocument after the file was made: file_ and
      // stream_ stay, so that AuthenticateUser can unlock this file and build its document. Until
      // then IsEncrypted gives 1 and IsOpen gives 0.
      openResult_ = OpenResult::kNeedsPassword;
      return 0;
    }
    // The file is asked for the cause before CloseDocument deletes it. A cause that is neither of
    // these two is reported as damage.
    if (file_ != nullptr && file_->Encryption() == PdfEncryption::kUnsupported) {
      SetErrorText(kUnsupportedEncryptionText);
      openResult_ = OpenResult::kUnsupportedEncryption;
    } else if (file_ != nullptr && file_->OpenStatus() == PdfOpenStatus::kXrefStream) {
      SetErrorText(kXrefStreamText);
      openResult_ = OpenResult::kXrefStream;
    } else {
      SetErrorText(kDamagedFileText);
      openResult_ = OpenResult::kDamaged;
    }
    CloseDocument();
    return 0;
  }

  document_ = new PdfDocument(file_);
  if (document_ == nullptr || document_->IsValid() == 0) {
    CloseDocument();
    SetErrorText(kDamagedFileText);
    openResult_ = OpenResult::kDamaged;
    return 0;
  }
  ResetAfterOpen();
  openResult_ = OpenResult::kOpened;
  return 1;
}

// Serves a file that waits for its password as well as one already open. Success is -1 here but 1
// in Open, so callers should test for nonzero rather than compare the two.
int DocumentController::AuthenticateUser(const String& password) {
  if (rendering_ || EncryptDict() == nullptr) return 0;
  // A file already open (with the empty password) stays valid: only the
  // handler's answer tells whether this password passed.
  if (!file_->Authenticate(&password) || !file_->IsValid()) return 0;

  // What was built from the old document goes before the new one is made. Unlike in CloseDocument,
  // the file and its stream stay, since the new document is built on the same file.
  DeleteHighlights();
  DeleteFoundWords();
  previousPage_.reset();
  currentPage_.reset();
  delete document_;
  document_ = new PdfDocument(file_);
  if (document_ == nullptr || document_->IsValid() == 0) {
    // Only the document is dropped here; the file and the stream remain until the next
    // CloseDocument.
    delete document_;
    document_ = nullptr;
    SetErrorText(kDamagedFileText);
    openResult_ = OpenResult::kDamaged;
    return 0;
  }
  ResetAfterOpen();
  openResult_ = OpenResult::kOpened;
  return -1;
}

// Only passes on the handler's answer: the document, the pages and openResult_ are left alone,
// where AuthenticateUser builds everything anew.
int DocumentController::AuthenticateOwner(const String& password) {
  if (EncryptDict() == nullptr) return 0;
  return file_->Authenticate(&password) ? -1 : 0;
}

int DocumentController::IsEncrypted() { return EncryptDict() != nullptr ? 1 : 0; }

int DocumentController::IsOpen() { return HasValidDocument() ? 1 : 0; }

int DocumentController::PageCount() { return document_ != nullptr ? document_->PageCount() : 0; }

PdfDict* DocumentController::GetInfoDict() {
  if (file_ == nullptr || file_->Trailer() == nullptr) return nullptr;
  PdfObject* info = file_->Trailer()->Get(&kNameInfo);
  // The entry counts only as an indirect reference, the form PDF prescribes for it. A dictionary
  // written straight into the trailer gives null.
  if (info == nullptr || info->Kind() != kPdfKindReference) return nullptr;
  return PdfObject::ResolveAsDict(info);
}

PdfOutlineNode* DocumentController::GetOutlineRoot(int) {
  return document_ != nullptr ? document_->Outline() : nullptr;
}

AppDataReader* DocumentController::OpenBookmarkReader() {
  // A file still waiting for its password cannot be read.
  if (file_ == nullptr || !file_->IsValid()) return nullptr;
  // Each call makes a new reader and the controller keeps no pointer to it, so releasing it falls
  // to the caller. The same goes for the writer below.
  return new PdfAppDataReader(file_);
}

AppDataWriter* DocumentController::OpenBookmarkWriter() {
  if (file_ == nullptr || !file_->IsValid()) return nullptr;
  return new PdfAppDataWriter(file_, documentPath_);
}

int DocumentController::SetView(GWindow* view) {
  view_ = view;
  return 1;
}

int DocumentController::SetRotation(int degrees) {
  // Stored as given, with no redraw from here; the geometry methods below take it into account
  // when they are next called.
  rotation_ = degrees;
  return 1;
}

void DocumentController::SetProgressIndicator(ProgressCallback* callback, GWindow* window) {
  progress_ = callback;
  indicatorWindow_ = window;
}

// One object fills both roles, as callback and as window. A null indicator clears both.
void DocumentController::SetProgressIndicator(GCProgressIndicator* indicator) {
  SetProgressIndicator(indicator, indicator);
}

// ---- Geometry ----

bool DocumentController::CurrentBitmapSize(std::int64_t* width, std::int64_t* height) {
  PageBox box;
  if (currentPage_ == nullptr || !ReadPageBox(*currentPage_, &box)) return false;
  // The turn is settled before the size is worked out, because a quarter turn swaps width and
  // height.
  const int turn = QuarterTurn(EffectiveRotation(*currentPage_, rotation_));
  return BitmapSize(box, turn, zoom_, width, height);
}

int DocumentController::GetSize(Rect* out, GDC*) {
  if (out == nullptr) return 0;
  // Cleared before the checks, so a caller that gets 0 finds an empty rectangle and not old
  // values.
  out->Clear();
  if (!HasValidDocument() || currentPage_ == nullptr || unshown_) return 0;
  std::int64_t w = 0, h = 0;
  if (!CurrentBitmapSize(&w, &h)) return 0;
  // A negative x means that no scroll position is set, which is how ResetAfterOpen leaves it; only
  // x is tested. With a scroll of (0, 120) and a bitmap of 800 by 1100 the result is x 0, y 120,
  // width 800, height 1100.
  if (scroll_.x >= 0) {
    out->x = scroll_.x;
    out->y = scroll_.y;
  }
  out->width = static_cast<std::int32_t>(w);
  out->height = static_cast<std::int32_t>(h);
  return 1;
}

int DocumentController::GetPageRect(Point* out) {
  PageBox box;
  if (out == nullptr || currentPage_ == nullptr || !ReadPageBox(*currentPage_, &box)) return 0;
  // Passes 0 instead of rotation_, so the answer is the page in its own orientation, whatever turn
  // and zoom the viewer has set. A box of 612 by 792 with a turn of 90 gives (792, 612).
  const int turn = QuarterTurn(EffectiveRotation(*currentPage_, 0));
  const bool upright = turn == 0 || turn == 180;
  out->x = RoundToPixel(upright ? box.width : box.height);
  out->y = RoundToPixel(upright ? box.height : box.width);
  return 1;
}

// Takes the page and the zoom from the caller, so it also serves pages other than the current one,
// but still applies the controller's rotation_. When it returns 0, out is untouched.
int DocumentController::GetPageMatrix(Matrix& out, PdfPage* page, double zoom) {
  PageBox box;
  if (page == nullptr || !ReadPageBox(*page, &box)) return 0;
  out = BoxMatrix(box, QuarterTurn(EffectiveRotation(*page, rotation_)), zoom);
  return 1;
}

int DocumentController::SetScroll(const Point& position) {
  scroll_ = position;
  return 1;
}
