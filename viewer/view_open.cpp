// The document view: opening a document (with its password, bookmarks and
// first page), the recent files, and saving the bookmarks of the document
// being left.
#include <memory>

#include "pdf/document/pdf_app_data.h"
#include "toolkit/application.h"
#include "viewer/bookmark_tree.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/document_controller.h"
#include "viewer/file_dialogs.h"
#include "viewer/lumeno_app.h"
#include "viewer/lumeno_view.h"
#include "viewer/outline_tree.h"
#include "controls/popup.h"
#include "controls/tab.h"
#include "pdf/document/pdf_outline.h"
#include "pdf/syntax/pdf_dict.h"

namespace {

constinit const String kCannotOpenCaption(String::kBorrow, u"Cannot open the file");
constinit const String kViewerCaption(String::kBorrow, u"Lumeno");
constinit const String kPageTooLargeText(String::kBorrow,
                                         u"The page is too large to be shown at this zoom.");

String FileNameOf(const String& path) {
  String name;
  path.FileName(name);
  return name;
}

// The registry value of recent file i: "RecentFile0" to "RecentFile3".
String RecentFileValueName(int i) {
  String name(kRegRecentFile);
  String number;
  number.SetInt(i);
  name.Append(number);
  return name;
}

}  // namespace

void LumenoView::SetMainTitle(const String& title) {
  if (parent_ != nullptr) parent_->SetText(title);
}

int LumenoView::OnStartup(WPARAM, LPARAM) {
  GApplication* app = GetApplication();
  if (app != nullptr && !app->GetCommandLineFile().IsEmpty()) {
    OpenDocument(app->GetCommandLineFile());
    return 1;
  }
  return ShowOpenDialog();
}

int LumenoView::OpenDocument(const String& path) {
  if (controller_ == nullptr) return 0;
  // The controller takes no open while a page renders (the page being drawn
  // would lose its document): refused before anything of the document shown
  // is let go.
  if (controller_->IsRendering()) return 0;
  BusyScope busy(this);
  SaveBookmarks();

  currentBookmark_.Reset();
  currentBookmark_.quality = settings_.qualityLevel;
  ClearBookmarks();
  // The trees' nodes belong to the document being left.
  if (bookmarkTree_ != nullptr) bookmarkTree_->DestroyChildren();
  bookmarkRoot_ = nullptr;
  if (outlineTree_ != nullptr) {
    outlineTree_->DestroyChildren();
    outlineTree_->SetView(nullptr);
  }
  documentName_.AssignWStr(u"");
  documentPath_.AssignWStr(u"");

  String title(kLumenoCaption);
  title.AppendWStr(u" ");
  const int result = controller_->Open(path);
  // Whatever was selected went with the document being left.
  selectionPresent_ = 0;
  paneVisible_ = 0;
  LayoutSidePane();

  // Open's answer decides; a file that wants a password asks for it.
  bool opened = result == 1;
  if (!opened && controller_->GetOpenResult() == OpenResult::kNeedsPassword) {
    UpdateLayout();
    opened = AskPassword();
  }

  if (!opened) {
    SetMainTitle(title);
    // Nothing of the document left may stay usable (its permissions, its
    // pages).
    UpdateCommands();
    UpdateLayout();
    // A password that was asked for and not given is no failure to report.
    if (controller_->GetOpenResult() != OpenResult::kNeedsPassword)
      MessageBox(kCannotOpenCaption, controller_->GetErrorText(), this, MB_OK);
    return result;
  }

  documentName_.Assign(FileNameOf(path));
  documentPath_.Assign(path);
  UpdateCommands();
  title.AppendWStr(u"- ");
  title.Append(documentName_);
  SetMainTitle(title);

  LoadOutline();
  LoadBookmarks();

  GApplication* app = GetApplication();
  int page = 1;
  double zoom = -1.0;
  if (app != nullptr) ReadOpenDefaults(*app, controller_->PageCount(), &page, &zoom);
  controller_->SetRotation(0);

  bool chosen = false;
  if (settings_.isGotoOn != 0 && gotoPageDialog_ != nullptr) {
    UpdateLayout();
    gotoPageDialog_->SetPage(page);
    // Without a default zoom the page keeps the zoom it has: the field
    // shows that one, not the "keep" marker.
    const double shown = zoom > 0.0 ? zoom : controller_->GetZoom();
    gotoPageDialog_->SetZoom(static_cast<std::int32_t>(shown * 100 + 0.5));
    gotoPageDialog_->SetPageCount(controller_->PageCount());
    if (gotoPageDialog_->ShowModalRestoringFocus() == GDialog::kResultOk) {
      const int chosenPage = gotoPageDialog_->PageFieldValue();
      if (chosenPage >= 1 && chosenPage <= controller_->PageCount()) {
        GoTo(chosenPage, gotoPageDialog_->ChosenZoom(), 0);
        chosen = true;
      }
    }
  }
  if (!chosen) GoTo(page, zoom, 0);
  // The first page could not be shown and nothing was there to keep.
  if (controller_->LastRenderResult() == kDocumentFailed)
    MessageBox(kViewerCaption, kPageTooLargeText, this, MB_OK);

  LayoutSidePane();
  selectionPresent_ = 0;
  return UpdateLayout();
}

int LumenoView::OpenHandedOver(const String& path) {
  if (controller_ == nullptr) return 0;
  if (controller_->IsOpen() != 0) {
    // The user did not ask to leave the document shown: a file that will
    // not open is tried aside first, and only its error shows. A file that
    // wants a password goes on to ask for it.
    DocumentController trial;
    if (trial.Open(path) != 1 && trial.GetOpenResult() != OpenResult::kNeedsPassword) {
      MessageBox(kCannotOpenCaption, trial.GetErrorText(), this, MB_OK);
      return 0;
    }
  }
  return OpenDocument(path);
}

bool LumenoView::AskPassword() {
  if (passwordDialog_ == nullptr) return false;
  return passwordDialog_->AskPassword(this, [this](const String& password) {
    controller_->AuthenticateUser(password);
    return controller_->IsOpen() != 0;
  });
}

void LumenoView::LoadOutline() {
  if (sidePane_ == nullptr || outlineTree_ == nullptr) return;
  PdfOutlineNode* outline = controller_->GetOutlineRoot(0);
  PdfDict* root = outline != nullptr ? outline->Root() : nullptr;
  if (root == nullptr) {
    sidePane_->SetTabVisible(0, 0);
    sidePane_->Select(1);
    return;
  }
  // The root shows the file's name; the document's /Outlines stays as it is
  // (a bookmark save may write the catalog that holds it).
  auto* item = new OutlineItem(root, root->ObjectNumber(), outlineTree_->ItemFont(), nullptr, -1,
                               &documentName_);
  // A tree that could not make its bars still shows its root.
  if (item != nullptr) outlineTree_->SetRoot(item);
  if (item == nullptr || outlineTree_->Root() != item) {
    delete item;
    sidePane_->SetTabVisible(0, 0);
    sidePane_->Select(1);
    return;
  }
  outlineTree_->SetView(this);
  outlineTree_->ExpandSelected();
  sidePane_->SetTabVisible(0, 1);
  sidePane_->Select(0);
  if (showPaneForOutline_ != 0) paneVisible_ = -1;
}

void LumenoView::LoadBookmarks() {
  bookmarksChanged_ = 0;
  GApplication* app = GetApplication();
  FontHandle* font = app != nullptr ? app->GetUiFont() : nullptr;
  if (bookmarkTree_ != nullptr) bookmarkRoot_ = new BookmarkNode(nullptr, nullptr, -1, font);
  if (bookmarkReader_ == nullptr) bookmarkReader_ = controller_->OpenBookmarkReader();
  if (bookmarkReader_ != nullptr) {
    bookmarkReader_->ReadGroup(kBookmarksGroup, &bookmarks_);
    delete bookmarkReader_;
    bookmarkReader_ = nullptr;
  }
  if (bookmarkRoot_ == nullptr) return;
  // Child i shows record i: a record without a node leaves the list.
  for (int i = 0; i < bookmarks_.Count();) {
    BookmarkRecord* record = bookmarks_.At(i);
    if (bookmarkRoot_->Append(record, font) == 1) {
      ++i;
    } else {
      bookmarks_.Remove(record);
      delete record;
    }
  }
  bookmarkTree_->SetRoot(bookmarkRoot_);
  if (bookmarkTree_->Root() != bookmarkRoot_) {
    delete bookmarkRoot_;
    bookmarkRoot_ = nullptr;
    return;
  }
  bookmarkTree_->ExpandSelected();
}

int LumenoView::SaveBookmarks(bool quitting) {
  if (bookmarksChanged_ == 0 || controller_ == nullptr) return 1;
  BusyScope busy(this);
  // Every attempt writes the group again through a new writer: a writer
  // commits once.
  SaveBookmarkList(
      bookmarks_,
      [this]() -> AppDataWriter* {
        bookmarkWriter_ = controller_->OpenBookmarkWriter();
        AppDataWriter* writer = bookmarkWriter_;
        bookmarkWriter_ = nullptr;
        return writer;
      },
      this, quitting);
  bookmarksChanged_ = 0;
  return 1;
}

void LumenoView::ClearBookmarks() { bookmarks_.Clear(); }

int LumenoView::FindBookmarkName(const BookmarkRecord& record) { return bookmarks_.FindName(record); }

int LumenoView::RemoveBookmark(BookmarkRecord* record) { return bookmarks_.Remove(record); }

void LumenoView::MakePositionBookmark(BookmarkRecord* out) {
  BookmarkRecord r;
  if (controller_ != nullptr) {
    r.pagenum = controller_->CurrentPage();
    r.zoom = controller_->GetZoom();
  }
  r.quality = settings_.qualityLevel;
  r.doc.Assign(documentName_);
  r.MakeLabel(0);
  out->Assign(r);
}

// ---- the Open dialog and the recent files ----

int LumenoView::ShowOpenDialog() {
  if (openDialog_ == nullptr) return 1;
  BusyScope busy(this);
  String path(16);
  if (openDialog_->Show(Handle(), path) != -1) return 1;
  if (OpenDocument(path) != 1) return 1;
  PutRecentFirst(path);
  return 1;
}

int LumenoView::OpenRecentFile(int, int index) {
  // The chosen item names its entry of the list by its tag.
  const int entry =
      fileMenu_ != nullptr ? fileMenu_->ItemTagAt(index) - kRecentFileTag : -1;
  if (entry < 0 || entry >= recentFiles_.Count()) return 0;
  recentFiles_.Seek(entry);
  const String path(*recentFiles_.CursorItem());
  // The entry chosen moves to the top, also when the file does not open.
  PutRecentFirst(path);
  return OpenDocument(path);
}

const String* LumenoView::RecentAt(int index) {
  if (index < 0 || index >= recentFiles_.Count()) return nullptr;
  recentFiles_.Seek(index);
  return recentFiles_.CursorItem();
}

void LumenoView::LoadRecentFiles() {
  for (recentFiles_.Seek(0); !recentFiles_.AtSentinel(); recentFiles_.StepNext())
    delete recentFiles_.CursorItem();
  recentFiles_.Clear();
  GApplication* app = GetApplication();
  for (int i = 0; app != nullptr && i < kRecentFiles; ++i) {
    String value;
    if (app->ReadRegistryString(RecentFileValueName(i), value) == 0 || value.IsEmpty()) continue;
    // A file listed twice (values left from an older list) is one entry.
    bool listed = false;
    for (auto* node = recentFiles_.FirstNode(); node != recentFiles_.Sentinel(); node = node->next)
      listed = listed || (node->item != nullptr && StringEquals(*node->item, value) != 0);
    if (listed) continue;
    auto* entry = new String(value);
    if (entry == nullptr) continue;
    if (recentFiles_.Append(entry) == 0) delete entry;
  }
  RebuildRecentMenu();
}

void LumenoView::SaveRecentFiles() {
  GApplication* app = GetApplication();
  int i = 0;
  for (auto* node = recentFiles_.FirstNode(); node != recentFiles_.Sentinel(); node = node->next) {
    if (app != nullptr && node->item != nullptr && i < kRecentFiles)
      app->WriteRegistryString(RecentFileValueName(i++), *node->item);
    delete node->item;
  }
  recentFiles_.Clear();
  // Values past the list would come back as entries at the next start.
  for (; app != nullptr && i < kRecentFiles; ++i) app->DeleteRegistryValue(RecentFileValueName(i));
}
