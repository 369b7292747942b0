// The document view's bookmark commands: Add (Tools menu and the pane's
// Add), Rename and Del (the pane's buttons), and following a bookmark from
// the pane. The list and the tree change together: child i of the root
// shows record i of the list.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "controls/tab.h"
#include "pdf/syntax/pdf_file.h"
#include "toolkit/application.h"
#include "viewer/bookmark_tree.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_view.h"

namespace {

constinit const String kAddTitle(String::kBorrow, u"Add Bookmark");
constinit const String kRenameTitle(String::kBorrow, u"Rename Bookmark");
constinit const String kErrorCaption(String::kBorrow, u"Error");
constinit const String kNameInUseText(String::kBorrow,
                                      u"Bookmark with this name already exists.");
constinit const String kWarningCaption(String::kBorrow, u"Warning!");
constinit const String kNoWritePermissionText(
    String::kBorrow,
    u"Your bookmarks will be lost when you close this document because you have not "
    u"permission to write in it.");

// The permission bit that allows changing the document.
constexpr std::uint32_t kPermissionChange = 8;

// The point at the middle of the visible part, in whole percent of the
// content's size; 0 when that size is 0.
std::int32_t CentrePercent(int offset, int visible, int content) {
  if (content == 0) return 0;
  return static_cast<std::int32_t>((static_cast<std::int64_t>(offset + visible / 2) * 100) /
                                   content);
}

}  // namespace

Point LumenoView::SeenCentrePercent() const {
  Rect seen = visible_;
  // In portrait the open pane lies over the page and the view under it is
  // narrowed beside it; the user saw the page as it stands without the pane,
  // which is also where following the bookmark puts the point (the pane
  // hides first).
  if (paneVisible_ != 0 && portraitLayout_ != 0) {
    seen.width = std::min(content_.width, viewArea_.width + insetX_);
    seen.x = std::max(0, std::min(visible_.x, content_.width - seen.width));
  }
  return Point(CentrePercent(seen.x, seen.width, content_.width),
               CentrePercent(seen.y, seen.height, content_.height));
}

int LumenoView::PlaceBookmarkTree() {
  if (bookmarkTree_ == nullptr || sidePane_ == nullptr) return 0;
  GTabPanel* marks = sidePane_->PageOf(1);
  if (marks == nullptr) return 0;
  Rect page;
  marks->GetClientRect(&page);
  bookmarkTree_->SetPlacement(0, unit_, page.width, page.height - unit_);
  bookmarkTree_->Invalidate(1);
  return bookmarkTree_->Update();
}

int LumenoView::AddBookmark() {
  if (bookmarkDialog_ == nullptr) return 0;
  if (controller_ == nullptr || controller_->IsOpen() == 0) return 1;
  PdfFile* file = controller_->File();
  if (file != nullptr && (file->Permissions() & kPermissionChange) == 0 && bookmarks_.Count() == 0)
    MessageBox(kWarningCaption, kNoWritePermissionText, this, MB_OK);
  bookmarkDialog_->SetText(kAddTitle);
  if (bookmarkDialog_->ShowModalRestoringFocus() != GDialog::kResultOk) return 1;

  auto record = std::make_unique<BookmarkRecord>();
  record->zoom = controller_->GetZoom();
  record->pagenum = controller_->GetPageNumber();
  const Point centre = SeenCentrePercent();
  record->x = centre.x;
  record->y = centre.y;
  record->name.Assign(bookmarkDialog_->Name());
  record->doc.Assign(documentName_);
  if (FindBookmarkName(*record) != 0) {
    MessageBox(kErrorCaption, kNameInUseText, this, MB_OK);
    return 1;
  }
  BookmarkRecord* added = record.get();
  if (!bookmarks_.Append(added)) return 1;
  record.release();
  GApplication* app = GetApplication();
  if (bookmarkRoot_ != nullptr &&
      bookmarkRoot_->Append(added, app != nullptr ? app->GetUiFont() : nullptr) != 1) {
    // Without its node the bookmark would show nowhere: it is not added.
    bookmarks_.Remove(added);
    delete added;
    return 1;
  }
  bookmarksChanged_ = -1;
  PlaceBookmarkTree();
  return 1;
}

int LumenoView::RenameBookmark() {
  if (bookmarkDialog_ == nullptr) return 0;
  if (bookmarkTree_ == nullptr) return 1;
  // Only a bookmark is renamed: not the root, not nothing.
  auto* node = static_cast<BookmarkNode*>(bookmarkTree_->Selection());
  if (node == nullptr || bookmarkTree_->IsRootSelected() != 0 || node->Record() == nullptr)
    return 1;
  bookmarkDialog_->SetText(kRenameTitle);
  String label;
  bookmarkTree_->GetSelectedLabel(&label);
  bookmarkDialog_->SetName(label);
  if (bookmarkDialog_->ShowModalRestoringFocus() != GDialog::kResultOk) return 1;
  // The node may have gone while the dialog ran (another document opened).
  if (bookmarkTree_->Selection() != node) return 1;
  RenameSelectedBookmark(bookmarkDialog_->Name());
  return 1;
}

int LumenoView::RenameSelectedBookmark(const String& name) {
  if (bookmarkTree_ == nullptr) return 0;
  auto* node = static_cast<BookmarkNode*>(bookmarkTree_->Selection());
  if (node == nullptr || bookmarkTree_->IsRootSelected() != 0 || node->Record() == nullptr)
    return 0;
  BookmarkRecord named;
  named.name.Assign(name);
  // Its own name counts as taken too.
  if (FindBookmarkName(named) != 0) {
    MessageBox(kErrorCaption, kNameInUseText, this, MB_OK);
    return 0;
  }
  bookmarksChanged_ = -1;
  bookmarkTree_->RenameSelected(named.name);
  return 1;
}

int LumenoView::DeleteBookmark() {
  if (bookmarkTree_ == nullptr) return 1;
  const int before = bookmarks_.Count();
  bookmarkTree_->DeleteSelected();
  // Only a bookmark that went is a change: Del on the root or on nothing
  // leaves the file alone.
  if (bookmarks_.Count() != before) bookmarksChanged_ = -1;
  PlaceBookmarkTree();
  return 1;
}

int LumenoView::GoToBookmark(BookmarkRecord* record, std::int16_t busy) {
  if (record == nullptr || controller_ == nullptr || controller_->IsOpen() == 0) return 0;
  if (controller_->GetZoom() != record->zoom || controller_->CurrentPage() != record->pagenum) {
    BusyScope scope(this);
    controller_->SetZoom(record->zoom);
    if (busy != 0) BeginBusy();
    const int shown = controller_->GoToPage(record->pagenum, 1);
    if (busy != 0) EndBusy();
    if (shown != 1) return 0;
  }
  // The next layout puts the bookmarked point in the middle.
  bookmarkCentreX_ = record->x * 0.01;
  bookmarkCentreY_ = record->y * 0.01;
  RequestCentre(bookmarkCentreX_, bookmarkCentreY_);
  return 1;
}
