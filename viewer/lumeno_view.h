// LumenoView: the viewer's document view, the one child of the main window,
// in which the current page is shown (paging, scrolling and the scroll bars
// come from the toolkit's view chain). Around the page it holds the whole
// user interface: the side pane (tabs "TOC" and "Bookmarks" with their
// trees), the toolbar row along the bottom (with a button column at the
// right edge in portrait), the page and zoom fields, the close button, the
// six popup menus, the progress indicator, one object of every dialog, the
// Open and print dialogs, the recent files, the bookmark list and the
// application's option values. Opening a document, from the command line, the Open dialog, the
// recent files or a second start, ends in OpenDocument.
#pragma once

#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/list.h"
#include "foundation/string.h"
#include "controls/scroll_view.h"
#include "viewer/app_settings.h"
#include "viewer/bookmarks.h"

class DocumentController;
class FileOpenChooser;
class GCEdit;
class BookmarkTree;
class GCPanel;
class GCSpeedButton;
class GCTab;
class LumenoProgressIndicator;
class OutlineTree;
class GPopup;
class LumenoDialogAbout;
class LumenoDialogBookmark;
class LumenoDialogDocumentInfo;
class LumenoDialogFontInfo;
class LumenoDialogGotoPage;
class LumenoDialogOptionsDisplayQuality;
class LumenoDialogOptionsGeneral;
class LumenoDialogOptionsMemoryUsage;
class LumenoDialogPassword;
class LumenoDialogSearch;
class LumenoDialogSecurityInfo;
class PrintChooser;

class LumenoView : public GView {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // Mouse modes.
  static constexpr int kModePan = 1;
  static constexpr int kModeZoomBox = 2;
  static constexpr int kModeSelect = 3;
  // The recent files kept.
  static constexpr int kRecentFiles = 4;
  // Page numbers GoTo takes besides 1..n.
  static constexpr int kLastPage = -1;
  static constexpr int kNextPage = -2;
  static constexpr int kPreviousPage = -3;

  LumenoView(int x, int y, int width, int height, GWindow* parent);
  // Writes the recent files, tears the interface down, deletes the
  // bookmarks and writes the option values to the registry.
  ~LumenoView() override;

  // The window's values, then the toolbar unit (scheme metric 100).
  int Create(GScheme* scheme) override;
  // Builds the interface; 1, 0 when built already, -7 when a part cannot be
  // made.
  int CreateChildren() override;
  // Saves changed bookmarks into the document; 1.
  int DestroyChildren() override;
  // Opens the command-line file, or shows the Open dialog without one.
  int OnStartup(WPARAM wparam, LPARAM lparam) override;
  // Greys or enables menu entries by the document and the selection.
  int UpdateCommands() override;

  // ---- wiring ----
  // Keeps the controller (not owned), installs the selection callback and
  // attaches it as the view's document.
  int AttachDocument(DocumentController* controller);
  // Makes the progress indicator the controller's progress callback.
  void ConnectProgress(DocumentController* controller);

  // ---- layout and status ----
  // Moves the view and lays out its children; 1, or the failing move's
  // answer.
  int Relayout(int x, int y, int width, int height);
  int LayoutSidePane();
  int TogglePane();
  // The zoom field, the page field and the navigation buttons; -7 without a
  // document controller, else 1. Pending messages are handled meanwhile
  // (input dropped).
  int UpdateStatus(std::int16_t checkZoomMenu);
  // The status with the Zoom menu's mark, which lays the page out too.
  int UpdateLayout() override;
  int EnableDocumentControls(int on);
  int OnSelectionChanged(int first, int present);
  // Either tree's entry was activated: in portrait the pane uncovers the
  // page.
  int OnTreeActivate();
  virtual int BeginBusy();
  virtual int EndBusy();
  // page >= 0 (force re-renders the same page), or kLastPage, kNextPage,
  // kPreviousPage; zoom > 0 sets the zoom, -1 keeps it.
  virtual int GoTo(int page, double zoom, std::int16_t force);
  int QuitApplication();

  // ---- opening ----
  // The controller's result when the document is not open afterwards, else
  // UpdateLayout's (1).
  int OpenDocument(const String& path);
  int ShowOpenDialog();
  int OpenRecentFile(int target, int index);

  // ---- bookmarks ----
  void ClearBookmarks();
  int FindBookmarkName(const BookmarkRecord& record);
  int RemoveBookmark(BookmarkRecord* record);
  void MakePositionBookmark(BookmarkRecord* out);
  // Writes the bookmarks into the open document when they changed.
  int SaveBookmarks();

  // ---- settings ----
  void ApplyQualityPreset(std::int32_t level) { settings_.ApplyQualityPreset(level); }
  void ApplyMemoryPreset(std::int32_t position) { settings_.ApplyMemoryPreset(position); }
  int ShowGeneralOptions();
  int ShowDisplayQuality();
  int ShowMemoryUsage();

  // ---- commands the toolbar and the shortcuts reach ----
  int FirstPage();
  int PreviousPage();
  int NextPage();
  int LastPage();
  int Print() { return 1; }
  int CopyToClipboard() { return 1; }
  // The six menu buttons: each menu pops up at (2, 7) of its button.
  int ShowFileMenu();
  int ShowInfoMenu();
  int ShowOptionsMenu();
  int ShowToolsMenu();
  int ShowHelpMenu();
  int ShowZoomMenu();
  int ShowAbout();
  // The Info menu's dialogs, refilled before each showing (view_info.cpp); 1.
  int ShowFontInfo();
  int ShowDocumentInfo();
  int ShowSecurityInfo();
  // Opens the help page (the commands, keys and stylus actions); 1.
  int ShowHelp();
  // Menu commands whose behaviour comes with the view's commands; for now
  // they do nothing and answer 1.
  int ZoomPreset(int target, int index) { return 1; }
  int ZoomBox() { return 1; }
  int FitWidth() { return 1; }
  int FitPage() { return 1; }
  int ShowGoToPage() { return 1; }
  int Find() { return 1; }
  int AddBookmark() { return 1; }
  int RenameBookmark() { return 1; }
  int DeleteBookmark() { return 1; }
  int SelectText() { return 1; }
  int CancelSelection() { return 1; }
  int OnPageFieldEnter();
  int OnZoomFieldEnter();

  // ---- state ----
  // An open, a save or a print is running (a hand-over then waits).
  bool IsBusy() const { return busy_ > 0; }
  int Unit() const { return unit_; }
  bool IsPortrait() const { return portrait_ != 0; }
  DocumentController* Controller() const { return controller_; }
  ApplicationSettings& Settings() { return settings_; }
  BookmarkList& Bookmarks() { return bookmarks_; }
  void SetBookmarksChanged(bool changed) { bookmarksChanged_ = changed ? -1 : 0; }
  bool BookmarksChanged() const { return bookmarksChanged_ != 0; }
  const String& DocumentName() const { return documentName_; }
  const String& DocumentPath() const { return documentPath_; }
  int RecentCount() const { return recentFiles_.Count(); }
  const String* RecentAt(int index);
  GCEdit* PageField() const { return pageField_; }
  GCEdit* ZoomField() const { return zoomField_; }
  GCSpeedButton* FirstButton() const { return firstButton_; }
  GCSpeedButton* PreviousButton() const { return previousButton_; }
  GCSpeedButton* NextButton() const { return nextButton_; }
  GCSpeedButton* LastButton() const { return lastButton_; }
  GCPanel* ToolbarPanel() const { return toolbarPanel_; }
  GPopup* FileMenu() const { return fileMenu_; }
  GPopup* ZoomMenu() const { return zoomMenu_; }
  GPopup* ToolsMenu() const { return toolsMenu_; }
  GPopup* InfoMenu() const { return infoMenu_; }
  GPopup* OptionsMenu() const { return optionsMenu_; }
  GPopup* HelpMenu() const { return helpMenu_; }
  GCPanel* ColumnPanel() const { return columnPanel_; }
  GCSpeedButton* CloseButton() const { return closeButton_; }
  GCSpeedButton* PaneButton() const { return paneButton_; }
  GCTab* SidePane() const { return sidePane_; }
  OutlineTree* GetOutlineTree() const { return outlineTree_; }
  BookmarkTree* GetBookmarkTree() const { return bookmarkTree_; }
  GCSpeedButton* AddButton() const { return addButton_; }
  GCSpeedButton* RenameButton() const { return renameButton_; }
  GCSpeedButton* DeleteButton() const { return deleteButton_; }
  bool PaneVisible() const { return paneVisible_ != 0; }
  LumenoProgressIndicator* ProgressIndicator() const { return progressIndicator_; }
  LumenoDialogPassword* PasswordDialog() const { return passwordDialog_; }
  LumenoDialogGotoPage* GotoPageDialog() const { return gotoPageDialog_; }
  LumenoDialogOptionsGeneral* GeneralOptionsDialog() const { return generalOptionsDialog_; }
  LumenoDialogOptionsDisplayQuality* DisplayQualityDialog() const { return displayQualityDialog_; }
  LumenoDialogOptionsMemoryUsage* MemoryUsageDialog() const { return memoryUsageDialog_; }
  LumenoDialogAbout* AboutDialog() const { return aboutDialog_; }
  LumenoDialogDocumentInfo* DocumentInfoDialog() const { return documentInfoDialog_; }
  LumenoDialogFontInfo* FontInfoDialog() const { return fontInfoDialog_; }
  LumenoDialogSecurityInfo* SecurityInfoDialog() const { return securityInfoDialog_; }

 protected:
  // Counts the work a hand-over must wait for.
  class BusyScope {
   public:
    explicit BusyScope(LumenoView* view) : view_(view) { ++view_->busy_; }
    ~BusyScope() { --view_->busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    LumenoView* view_;
  };

  // A toolbar button at (x, y) of the parent panel; null when it cannot be
  // made.
  GCSpeedButton* MakeButton(GCPanel* parent, int image, int disabledImage, int x, int y,
                            const GCallback& click);
  // The side pane with its two tabs, trees and bookmark buttons; 1 or -7.
  int MakeSidePane();
  GCEdit* MakeField(int x, int y, int width, const char16_t* text, const GCallback& enter);
  template <class Dialog>
  int MakeDialog(Dialog*& field);

  // Recent files: loading from and saving to the registry, and moving a
  // path to the front.
  void LoadRecentFiles();
  void SaveRecentFiles();
  void PutRecentFirst(const String& path);
  // The popup menus of step 16 (all but File) and the File menu; -7 when
  // one cannot be made.
  int MakeMenus();
  int MakeFileMenu();
  GPopup* MakeMenu(GCSpeedButton* button);
  int PopupMenu(GPopup* menu, int anchor);
  // Clears the Zoom menu's marks (but Zoom Box's) and marks the entry of
  // the percent, when it has one.
  void MarkZoomMenu(int percent);
  // The password attempts of an encrypted file; true when it opened.
  bool AskPassword();
  // The bookmarks of the newly opened document.
  void LoadBookmarks();
  void SetMainTitle(const String& title);

  DocumentController* controller_ = nullptr;  // not owned
  ApplicationSettings settings_;
  BookmarkList bookmarks_;
  BookmarkRecord currentBookmark_;
  std::int16_t bookmarksChanged_ = 0;
  std::int16_t portrait_ = 0;
  int fileMenuAnchor_ = 1;
  int infoMenuAnchor_ = 1;
  String documentName_;
  String documentPath_;
  AppDataReader* bookmarkReader_ = nullptr;
  AppDataWriter* bookmarkWriter_ = nullptr;
  int zoomCentreX_ = 0;
  int zoomCentreY_ = 0;
  std::int16_t portraitLayout_ = 0;
  std::int16_t hidePaneOnActivate_ = 0;
  std::int16_t showPaneForOutline_ = 0;
  std::int16_t paneVisible_ = 0;
  Rect rubberBand_;
  int mouseMode_ = kModePan;
  int lastFindMode_ = 0;
  int toolbarRowWidth_ = 0;
  int columnHeight_ = 0;
  int closeButtonSize_ = 0;
  List<String*> recentFiles_;
  int unit_ = 0;
  std::int16_t selectionPresent_ = 0;
  int busy_ = 0;
  bool built_ = false;

  GCPanel* toolbarPanel_ = nullptr;
  GCPanel* columnPanel_ = nullptr;
  GCSpeedButton* fileButton_ = nullptr;
  GCSpeedButton* helpButton_ = nullptr;
  GCSpeedButton* infoButton_ = nullptr;
  GCSpeedButton* optionsButton_ = nullptr;
  GCSpeedButton* toolsButton_ = nullptr;
  GCSpeedButton* firstButton_ = nullptr;
  GCSpeedButton* previousButton_ = nullptr;
  GCSpeedButton* nextButton_ = nullptr;
  GCSpeedButton* lastButton_ = nullptr;
  GCSpeedButton* paneButton_ = nullptr;
  GCSpeedButton* zoomButton_ = nullptr;
  GCSpeedButton* closeButton_ = nullptr;
  GCEdit* pageField_ = nullptr;
  GCEdit* zoomField_ = nullptr;
  LumenoProgressIndicator* progressIndicator_ = nullptr;
  GCTab* sidePane_ = nullptr;
  OutlineTree* outlineTree_ = nullptr;
  BookmarkTree* bookmarkTree_ = nullptr;
  GCSpeedButton* addButton_ = nullptr;
  GCSpeedButton* renameButton_ = nullptr;
  GCSpeedButton* deleteButton_ = nullptr;

  LumenoDialogAbout* aboutDialog_ = nullptr;
  LumenoDialogDocumentInfo* documentInfoDialog_ = nullptr;
  LumenoDialogGotoPage* gotoPageDialog_ = nullptr;
  LumenoDialogFontInfo* fontInfoDialog_ = nullptr;
  LumenoDialogBookmark* bookmarkDialog_ = nullptr;
  LumenoDialogOptionsGeneral* generalOptionsDialog_ = nullptr;
  LumenoDialogOptionsDisplayQuality* displayQualityDialog_ = nullptr;
  LumenoDialogOptionsMemoryUsage* memoryUsageDialog_ = nullptr;
  LumenoDialogPassword* passwordDialog_ = nullptr;
  LumenoDialogSecurityInfo* securityInfoDialog_ = nullptr;
  LumenoDialogSearch* searchDialog_ = nullptr;
  GPopup* zoomMenu_ = nullptr;
  GPopup* toolsMenu_ = nullptr;
  GPopup* infoMenu_ = nullptr;
  GPopup* helpMenu_ = nullptr;
  GPopup* optionsMenu_ = nullptr;
  GPopup* fileMenu_ = nullptr;
  FileOpenChooser* openDialog_ = nullptr;
  PrintChooser* printDialog_ = nullptr;

};
