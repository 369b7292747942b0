// The document view's popup menus: made with the view, popped up by the
// toolbar's menu buttons, the File menu mirroring the recent files, and the
// enabling of menu entries by the document and the selection.
#include <algorithm>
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

// The enum's own value is the tag, so kZoomBox is found under 9 at whatever index its item stands
// once separators are in.
std::int32_t TagOf(ViewCommandId id) { return static_cast<std::int32_t>(id); }

}  // namespace

// Gives the new menu only once its window exists. Without an application, or when the window
// cannot be made, the result is null and nothing half-made is left, so callers test just the
// pointer.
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

// Appends the rows of one menu in table order and stops at the first append that fails, leaving
// the items added so far. It only ever appends, so filling the same menu twice would double its
// commands.
int LumenoView::FillMenu(GPopup* menu, ViewMenu which) {
  for (const ViewCommand& row : ViewCommands()) {
    if (row.menu != which) continue;
    // Separators are added until the count reaches the row's index: with 3 items in the menu and a
    // row for index 4, one separator goes in at 3 and the command lands at 4.
    while (menu->ItemCount() < row.item)
      if (menu->AppendItem(Text(u"-"), GCallback()) != 1) return kStatusInvalid;
    if (menu->AppendItem(Text(row.caption), CommandCallback(row.id), TagOf(row.id)) != 1)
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
  // MenuOf reads the fields set above, so every menu must have been made and tested before this
  // loop hands it to FillMenu.
  for (ViewMenu menu :
       {ViewMenu::kZoom, ViewMenu::kTools, ViewMenu::kInfo, ViewMenu::kOptions, ViewMenu::kHelp})
    if (FillMenu(MenuOf(menu), menu) != 1) return kStatusInvalid;
  UpdateCommands();
  return 1;
}

// The recent files can be listed only after this has set fileMenu_, as RebuildRecentMenu does
// nothing while it is null. The entries' enabling is brought up to date when the menu pops up.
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

// Gives -1 both for a command that has no menu and for one whose menu does not hold its item yet.
int LumenoView::ItemIndexOf(const ViewCommand& row) const {
  GPopup* menu = MenuOf(row.menu);
  return menu != nullptr ? menu->FindItemByTag(TagOf(row.id)) : -1;
}

// ---- running the commands ----

GCallback LumenoView::CommandCallback(ViewCommandId id) {
  const int i = static_cast<int>(id);
  if (i < 0 || i >= kViewCommandCount) return GCallback();
  // The callback keeps a pointer to this slot, not a copy, so the view must outlive whatever holds
  // the callback. Asking again for the same command writes the same values, which leaves callbacks
  // given out earlier valid.
  bindings_[i] = CommandBinding{this, id};
  return GCallback(
      [](void* binding, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
        const auto* bound = static_cast<const CommandBinding*>(binding);
        return bound->view->RunCommand(bound->id, a, b, c);
      },
      &bindings_[i]);
}

GCallback LumenoView::CommandFor(ViewControl control) {
  const ViewCommand* row = FindViewCommand(control);
  return row != nullptr ? CommandCallback(row->id) : GCallback();
}

bool LumenoView::IsCommandEnabled(ViewCommandId id) const {
  const ViewCommand* row = FindViewCommand(id);
  return row != nullptr && row->enabled(CommandStateNow());
}

int LumenoView::RunCommand(ViewCommandId id, std::uintptr_t a, std::uintptr_t b,
                           std::uintptr_t c) {
  const ViewCommand* row = FindViewCommand(id);
  // The state is read again at the moment of running, because a shortcut arrives here without
  // passing a greyed item or button. A refused command answers 0.
  if (row == nullptr || !row->enabled(CommandStateNow())) return 0;
  return row->handler(this, a, b, c);
}

void LumenoView::InstallShortcuts(GWindow* frame) {
  if (frame == nullptr) return;
  for (const ViewCommand& row : ViewCommands())
    if (row.shortcut != 0) frame->AddAccelerator({VK_CONTROL, row.shortcut}, CommandCallback(row.id));
}

int LumenoView::PopupMenu(GPopup* menu, int anchor) {
  if (controller_ == nullptr || menu == nullptr) return 0;
  // Enabling and marks are set from the present state just before the menu shows, so a change that
  // did not call UpdateCommands itself still appears correctly.
  UpdateCommands();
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

// The file's own word counts only for an encrypted document that is open. With nothing open the
// answer is all permissions too, so whether a document is there has to be read from documentOpen.
std::uint32_t LumenoView::DocumentPermissions() const {
  if (controller_ != nullptr && controller_->IsEncrypted() != 0 && controller_->IsOpen() != 0 &&
      controller_->File() != nullptr)
    return controller_->File()->Permissions();
  return kAllPermissions;
}

CommandState LumenoView::CommandStateNow() const {
  CommandState s;
  s.documentOpen = controller_ != nullptr && controller_->IsOpen() != 0;
  const std::uint32_t permissions = DocumentPermissions();
  // For an unencrypted file 0xFFFC & 4 gives 4, so printing is allowed; a word with that bit clear
  // gives 0.
  s.printAllowed = (permissions & kPermissionPrint) != 0;
  s.copyAllowed = (permissions & kPermissionCopy) != 0;
  s.selection = selectionPresent_ != 0;
  s.highlights = controller_ != nullptr && controller_->HighlightCount() > 0;
  s.searchOn = settings_.enableSearchOn != 0;
  if (s.documentOpen) {
    s.page = controller_->CurrentPage();
    s.pageCount = controller_->PageCount();
  }
  s.mouseMode = mouseMode_;
  s.zoomMark = zoomMark_;
  return s;
}

int LumenoView::UpdateCommands() {
  // One snapshot serves all rows, so menus and controls are judged by the same state.
  const CommandState state = CommandStateNow();
  for (const ViewCommand& row : ViewCommands()) {
    const bool on = row.enabled(state);
    // Only what changes is touched: a control that takes input or not
    // again would lose its caret or its pressed look.
    if (GPopup* menu = MenuOf(row.menu)) {
      // A menu not made or filled yet is passed over, which lets MakeMenus call this before the
      // File menu exists.
      const int index = menu->FindItemByTag(TagOf(row.id));
      GMenuItemElement* item = index >= 0 ? menu->ItemAt(index) : nullptr;
      if (item != nullptr) {
        if ((item->IsEnabled() != 0) != on) menu->EnableItemAt(index, on ? 1 : 0);
        if (row.checked != nullptr && item->IsChecked() != row.checked(state))
          menu->CheckItemAt(index, row.checked(state) ? 1 : 0);
      }
    }
    if (GWindow* control = ControlOf(row.control))
      if ((control->IsInputEnabled() != 0) != on) control->EnableInput(on ? 1 : 0);
  }
  return 1;
}

int LumenoView::OnSelectionChanged(int, int present) {
  selectionPresent_ = present != 0 ? -1 : 0;
  UpdateCommands();
  return 1;
}

// ---- the recent files in the File menu ----

void LumenoView::RebuildRecentMenu() {
  if (fileMenu_ == nullptr) return;
  // Everything after the commands' own entries goes; the list says what
  // comes back, so that no entry can stand for another.
  int last = -1;
  // The highest index of a File command marks the end of the fixed part. If it is 2, items from 3
  // on are removed; if no command is found it stays -1 and the menu is emptied.
  for (const ViewCommand& row : ViewCommands())
    if (row.menu == ViewMenu::kFile) last = std::max(last, ItemIndexOf(row));
  while (fileMenu_->ItemCount() > last + 1) fileMenu_->RemoveItemAt(last + 1);
  // Returning here keeps a separator from standing at the end with nothing below it.
  if (recentFiles_.Count() == 0) return;
  fileMenu_->AppendItem(Text(u"-"), GCallback());
  // Counts list positions, including a node without a string that gets no item, because
  // OpenRecentFile takes the tag less kRecentFileTag as the position in the list.
  int i = 0;
  for (auto* node = recentFiles_.FirstNode(); node != recentFiles_.Sentinel();
       node = node->next, ++i)
    if (node->item != nullptr)
      fileMenu_->AppendItem(FileNameOf(*node->item),
                            GCallback::Of<&LumenoView::OpenRecentFile>(this), kRecentFileTag + i);
}

// The path must not be a reference to a string held by the list: the matching entry is deleted
// before the path is copied. OpenRecentFile therefore passes a copy of its own.
void LumenoView::PutRecentFirst(const String& path) {
  // The entry leaves and comes back at the top; the oldest beyond the four
  // goes.
  for (recentFiles_.Seek(0); !recentFiles_.AtSentinel(); recentFiles_.StepNext()) {
    String* entry = recentFiles_.CursorItem();
    if (entry != nullptr && *entry == path) {
      recentFiles_.RemoveAtCursor();
      delete entry;
      break;
    }
  }
  // Makes room before the insertion. With four other files listed the last one goes, leaving three
  // plus the new one; if the path was already among the four, its removal has made the room and no
  // other is lost.
  while (recentFiles_.Count() >= kRecentFiles) {
    recentFiles_.Seek(recentFiles_.Count() - 1);
    String* last = recentFiles_.CursorItem();
    recentFiles_.RemoveAtCursor();
    delete last;
  }
  auto* copy = new String(path);
  if (copy != nullptr) {
    recentFiles_.Seek(0);
    if (recentFiles_.InsertBeforeCursor(copy) == 0) delete copy;
  }
  // The tags are list positions, and these have just shifted, so the menu has to be built again
  // before an item is chosen.
  RebuildRecentMenu();
}
