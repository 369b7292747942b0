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
#include "viewer/view_commands.h"

namespace {

// Where a menu pops up on its button.
constexpr int kMenuPointX = 2;
constexpr int kMenuPointY = 7;
// The File menu: "Open", "Print", then, while there are recent files, "-"
// and the recent files.
constexpr int kFileSeparatorItem = 2;
constexpr int kFirstRecentItem = 3;

// The permission word's bits; an unencrypted file has them all.
constexpr std::uint32_t kAllPermissions = 0xFFFC;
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

int LumenoView::FillMenu(GPopup* menu, ViewMenu which) {
  for (const ViewCommand& row : ViewCommands()) {
    if (row.menu != which) continue;
    while (menu->ItemCount() < row.item)
      if (menu->AppendItem(Text(u"-"), GCallback()) != 1) return kStatusInvalid;
    if (menu->AppendItem(Text(row.caption), GCallback(row.handler, this)) != 1)
      return kStatusInvalid;
  }
  return 1;
}

int LumenoView::MakeMenus() {
  zoomMenu_ = MakeMenu(zoomButton_);
  toolsMenu_ = MakeMenu(toolsButton_);
  infoMenu_ = MakeMenu(infoButton_);
  optionsMenu_ = MakeMenu(optionsButton_);
  helpMenu_ = MakeMenu(helpButton_);
  if (zoomMenu_ == nullptr || toolsMenu_ == nullptr || infoMenu_ == nullptr ||
      optionsMenu_ == nullptr || helpMenu_ == nullptr)
    return kStatusInvalid;
  for (ViewMenu menu :
       {ViewMenu::kZoom, ViewMenu::kTools, ViewMenu::kInfo, ViewMenu::kOptions, ViewMenu::kHelp})
    if (FillMenu(MenuOf(menu), menu) != 1) return kStatusInvalid;
  // Copy and Cancel selection wait for a selection.
  EnableItemsWithRule(command_rule::kFollowsSelection, 0);
  return 1;
}

int LumenoView::MakeFileMenu() {
  fileMenu_ = MakeMenu(fileButton_);
  if (fileMenu_ == nullptr) return kStatusInvalid;
  if (FillMenu(fileMenu_, ViewMenu::kFile) != 1)
    return kStatusInvalid;
  return 1;
}

GPopup* LumenoView::MenuOf(ViewMenu menu) const {
  switch (menu) {
    case ViewMenu::kZoom:
      return zoomMenu_;
    case ViewMenu::kTools:
      return toolsMenu_;
    case ViewMenu::kInfo:
      return infoMenu_;
    case ViewMenu::kOptions:
      return optionsMenu_;
    case ViewMenu::kHelp:
      return helpMenu_;
    case ViewMenu::kFile:
      return fileMenu_;
    case ViewMenu::kNone:
      break;
  }
  return nullptr;
}

int LumenoView::ItemIndexOf(const ViewCommand& row) const {
  GPopup* menu = MenuOf(row.menu);
  if (menu == nullptr) return -1;
  // The File menu's entries are looked up by caption: the recent files
  // come and go beside them.
  if (row.menu == ViewMenu::kFile) return menu->FindItem(Text(row.caption));
  return row.item < menu->ItemCount() ? row.item : -1;
}

void LumenoView::EnableItemsWithRule(std::uint16_t rule, int on) {
  for (const ViewCommand& row : ViewCommands()) {
    if ((row.rules & rule) == 0) continue;
    const int index = ItemIndexOf(row);
    if (index >= 0) MenuOf(row.menu)->EnableItemAt(index, on);
  }
}

void LumenoView::InstallShortcuts(GWindow* frame) {
  if (frame == nullptr) return;
  for (const ViewCommand& row : ViewCommands())
    if (row.shortcut != 0) frame->AddAccelerator({VK_CONTROL, row.shortcut}, GCallback(row.handler, this));
}

void LumenoView::EnsureRecentSeparator() {
  if (fileMenu_ != nullptr && fileMenu_->ItemCount() == kFileSeparatorItem)
    fileMenu_->AppendItem(Text(u"-"), GCallback());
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

std::uint32_t LumenoView::DocumentPermissions() const {
  if (controller_ != nullptr && controller_->IsEncrypted() != 0 && controller_->IsOpen() != 0 &&
      controller_->File() != nullptr)
    return controller_->File()->Permissions();
  return kAllPermissions;
}

int LumenoView::UpdateCommands() {
  namespace rule = command_rule;
  const std::uint32_t permissions = DocumentPermissions();
  const int search = settings_.enableSearchOn != 0 ? 1 : 0;
  for (const ViewCommand& row : ViewCommands()) {
    const int index = ItemIndexOf(row);
    if (index < 0) continue;
    GPopup* menu = MenuOf(row.menu);
    if ((row.rules & rule::kFollowsSelection) != 0 && selectionPresent_ == 0)
      menu->EnableItemAt(index, 0);
    // Copy is greyed in any case; a selection made afterwards enables it.
    if ((row.rules & rule::kGreyedByUpdate) != 0) menu->EnableItemAt(index, 0);
    if ((row.rules & rule::kNeedsSearch) != 0) menu->EnableItemAt(index, search);
    if ((row.rules & rule::kEnabledByUpdate) != 0) menu->EnableItemAt(index, 1);
    if (((row.rules & rule::kNeedsPrintPermission) != 0 && (permissions & kPermissionPrint) == 0) ||
        ((row.rules & rule::kNeedsCopyPermission) != 0 && (permissions & kPermissionCopy) == 0))
      menu->EnableItemAt(index, 0);
  }
  return 1;
}

int LumenoView::OnSelectionChanged(int, int present) {
  selectionPresent_ = present != 0 ? -1 : 0;
  EnableItemsWithRule(command_rule::kFollowsSelection, present != 0 ? 1 : 0);
  // A selection in a document that forbids copying leaves Copy greyed.
  if ((DocumentPermissions() & kPermissionCopy) == 0)
    EnableItemsWithRule(command_rule::kNeedsCopyPermission, 0);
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
  EnsureRecentSeparator();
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
