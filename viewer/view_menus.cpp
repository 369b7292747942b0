// The document view's popup menus: made with the view, popped up by the
// toolbar's menu buttons, the File menu mirroring the recent files, and the
// enabling of menu entries by the document and the selection.
#include <iterator>

#include "controls/popup.h"
#include "controls/speed_button.h"
#include "toolkit/application.h"
#include "viewer/dialogs/info_dialogs.h"
#include "pdf/syntax/pdf_file.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_view.h"

namespace {

// Where a menu pops up on its button.
constexpr int kMenuPointX = 2;
constexpr int kMenuPointY = 7;
// Index of the Zoom menu's "Zoom Box" entry, which keeps its mark.
constexpr int kZoomBoxItem = 10;
// Tools menu entries.
constexpr int kFindItem = 2;
constexpr int kSelectTextItem = 5;
constexpr int kCopyItem = 6;
constexpr int kCancelSelectionItem = 7;
// The File menu: "Open", "Print", "-", then the recent files.
constexpr int kFileSeparatorItem = 2;
constexpr int kFirstRecentItem = 3;

constexpr std::uint32_t kPermissionPrint = 4;
constexpr std::uint32_t kPermissionCopy = 0x10;

String Text(const char16_t* text) { return String(text, -1, 1); }

String FileNameOf(const String& path) {
  String name;
  path.FileName(name);
  return name;
}

}  // namespace

GPopup* LumenoView::MakeMenu(GCSpeedButton* button) {
  GApplication* app = GetApplication();
  if (app == nullptr) return nullptr;
  auto* menu = new GPopup(100, 100, 100, 100, button);
  if (menu == nullptr) return nullptr;
  if (app->CreateWindow(menu) != 1) {
    DeleteWindow(menu);
    return nullptr;
  }
  return menu;
}

int LumenoView::MakeMenus() {
  struct Item {
    const char16_t* caption;
    GCallback handler;
  };
  const GCallback none;
  zoomMenu_ = MakeMenu(zoomButton_);
  toolsMenu_ = MakeMenu(toolsButton_);
  infoMenu_ = MakeMenu(infoButton_);
  optionsMenu_ = MakeMenu(optionsButton_);
  helpMenu_ = MakeMenu(helpButton_);
  if (zoomMenu_ == nullptr || toolsMenu_ == nullptr || infoMenu_ == nullptr ||
      optionsMenu_ == nullptr || helpMenu_ == nullptr)
    return kStatusInvalid;
  const GCallback preset = GCallback::Of<&LumenoView::ZoomPreset>(this);
  const Item zoom[] = {{u"400%", preset},
                       {u"300%", preset},
                       {u"200%", preset},
                       {u"150%", preset},
                       {u"125%", preset},
                       {u"100%", preset},
                       {u"75%", preset},
                       {u"50%", preset},
                       {u"25%", preset},
                       {u"-", none},
                       {u"Zoom Box", GCallback::Of<&LumenoView::ZoomBox>(this)},
                       {u"-", none},
                       {u"Fit width", GCallback::Of<&LumenoView::FitWidth>(this)},
                       {u"Fit page", GCallback::Of<&LumenoView::FitPage>(this)}};
  const Item tools[] = {{u"Go To Page", GCallback::Of<&LumenoView::ShowGoToPage>(this)},
                        {u"-", none},
                        {u"Find on Page", GCallback::Of<&LumenoView::Find>(this)},
                        {u"-", none},
                        {u"Add Bookmark", GCallback::Of<&LumenoView::AddBookmark>(this)},
                        {u"Select Text", GCallback::Of<&LumenoView::SelectText>(this)},
                        {u"Copy to Clipboard", GCallback::Of<&LumenoView::CopyToClipboard>(this)},
                        {u"Cancel selection", GCallback::Of<&LumenoView::CancelSelection>(this)}};
  const Item info[] = {{u"Font Info", GCallback::Of<&LumenoView::ShowFontInfo>(this)},
                       {u"General Info", GCallback::Of<&LumenoView::ShowDocumentInfo>(this)},
                       {u"Security Info", GCallback::Of<&LumenoView::ShowSecurityInfo>(this)}};
  const Item options[] = {
      {u"General Options", GCallback::Of<&LumenoView::ShowGeneralOptions>(this)},
      {u"Display Quality", GCallback::Of<&LumenoView::ShowDisplayQuality>(this)},
      {u"Memory Usage", GCallback::Of<&LumenoView::ShowMemoryUsage>(this)}};
  const Item help[] = {{u"Help", GCallback::Of<&LumenoView::ShowHelp>(this)},
                       {u"About", GCallback::Of<&LumenoView::ShowAbout>(this)}};
  auto fill = [](GPopup* menu, const auto& items) {
    for (const Item& item : items)
      if (menu->AppendItem(Text(item.caption), item.handler) != 1) return false;
    return true;
  };
  if (!fill(zoomMenu_, zoom) || !fill(toolsMenu_, tools) || !fill(infoMenu_, info) ||
      !fill(optionsMenu_, options) || !fill(helpMenu_, help))
    return kStatusInvalid;
  toolsMenu_->EnableItemAt(kCopyItem, 0);
  toolsMenu_->EnableItemAt(kCancelSelectionItem, 0);
  return 1;
}

int LumenoView::MakeFileMenu() {
  fileMenu_ = MakeMenu(fileButton_);
  if (fileMenu_ == nullptr) return kStatusInvalid;
  if (fileMenu_->AppendItem(Text(u"Open"), GCallback::Of<&LumenoView::ShowOpenDialog>(this)) != 1 ||
      fileMenu_->AppendItem(Text(u"Print"), GCallback::Of<&LumenoView::Print>(this)) != 1 ||
      fileMenu_->AppendItem(Text(u"-"), GCallback()) != 1)
    return kStatusInvalid;
  return 1;
}

int LumenoView::PopupMenu(GPopup* menu, int anchor) {
  if (controller_ == nullptr || menu == nullptr) return 0;
  return menu->Popup(kMenuPointX, kMenuPointY, anchor);
}

int LumenoView::ShowFileMenu() { return PopupMenu(fileMenu_, fileMenuAnchor_); }
int LumenoView::ShowInfoMenu() { return PopupMenu(infoMenu_, infoMenuAnchor_); }
int LumenoView::ShowOptionsMenu() { return PopupMenu(optionsMenu_, fileMenuAnchor_); }
int LumenoView::ShowToolsMenu() { return PopupMenu(toolsMenu_, fileMenuAnchor_); }
int LumenoView::ShowHelpMenu() { return PopupMenu(helpMenu_, infoMenuAnchor_); }
int LumenoView::ShowZoomMenu() { return PopupMenu(zoomMenu_, GPopup::kAnchorAbove); }

int LumenoView::ShowAbout() {
  if (aboutDialog_ != nullptr) aboutDialog_->ShowModalRestoringFocus();
  return 1;
}

void LumenoView::MarkZoomMenu(int percent) {
  for (int i = 0; i < zoomMenu_->ItemCount(); ++i)
    if (i != kZoomBoxItem) zoomMenu_->CheckItemAt(i, 0);
  static constexpr int kPercents[] = {400, 300, 200, 150, 125, 100, 75, 50, 25};
  for (int i = 0; i < static_cast<int>(std::size(kPercents)); ++i)
    if (kPercents[i] == percent) zoomMenu_->CheckItemAt(i, 1);
}

int LumenoView::UpdateCommands() {
  if (toolsMenu_ != nullptr) {
    if (selectionPresent_ == 0) {
      toolsMenu_->EnableItemAt(kCopyItem, 0);
      toolsMenu_->EnableItemAt(kCancelSelectionItem, 0);
    }
    toolsMenu_->EnableItemAt(kCopyItem, 0);
    const int search = settings_.enableSearchOn != 0 ? 1 : 0;
    toolsMenu_->EnableItemAt(kFindItem, search);
    toolsMenu_->EnableItemAt(kSelectTextItem, search);
  }
  const int print = fileMenu_ != nullptr ? fileMenu_->FindItem(Text(u"Print")) : -1;
  if (print >= 0) fileMenu_->EnableItemAt(print, 1);
  if (controller_ != nullptr && controller_->IsEncrypted() != 0 && controller_->IsOpen() != 0 &&
      controller_->File() != nullptr) {
    const std::uint32_t permissions = controller_->File()->Permissions();
    if ((permissions & kPermissionPrint) == 0 && print >= 0) fileMenu_->EnableItemAt(print, 0);
    if ((permissions & kPermissionCopy) == 0 && toolsMenu_ != nullptr) {
      toolsMenu_->EnableItemAt(kSelectTextItem, 0);
      toolsMenu_->EnableItemAt(kCopyItem, 0);
    }
  }
  return 1;
}

int LumenoView::OnSelectionChanged(int, int present) {
  selectionPresent_ = present != 0 ? -1 : 0;
  if (toolsMenu_ != nullptr) {
    toolsMenu_->EnableItemAt(kCopyItem, present != 0 ? 1 : 0);
    toolsMenu_->EnableItemAt(kCancelSelectionItem, present != 0 ? 1 : 0);
  }
  return 1;
}

// ---- the recent files in the File menu ----

void LumenoView::PutRecentFirst(const String& path) {
  // The entry and its menu item leave, then come back at the top.
  for (recentFiles_.Seek(0); !recentFiles_.AtSentinel(); recentFiles_.StepNext()) {
    String* entry = recentFiles_.CursorItem();
    if (entry != nullptr && *entry == path) {
      if (fileMenu_ != nullptr) fileMenu_->RemoveItem(FileNameOf(*entry));
      recentFiles_.RemoveAtCursor();
      delete entry;
      break;
    }
  }
  if (fileMenu_ != nullptr)
    fileMenu_->InsertItem(FileNameOf(path), GCallback::Of<&LumenoView::OpenRecentFile>(this),
                          kFileSeparatorItem);
  while (recentFiles_.Count() >= kRecentFiles) {
    recentFiles_.Seek(recentFiles_.Count() - 1);
    String* last = recentFiles_.CursorItem();
    recentFiles_.RemoveAtCursor();
    delete last;
  }
  if (fileMenu_ != nullptr)
    while (fileMenu_->ItemCount() > kFirstRecentItem + kRecentFiles)
      fileMenu_->RemoveItemAt(kFirstRecentItem + kRecentFiles);
  auto* copy = new String(path);
  if (copy == nullptr) return;
  recentFiles_.Seek(0);
  if (recentFiles_.InsertBeforeCursor(copy) == 0) delete copy;
}
