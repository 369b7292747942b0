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
#include "viewer/view_commands.h"

class DocumentController;
class FileOpenChooser;
class GCEdit;
class BookmarkNode;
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
  // Greys, enables and marks everything bound to a command (menu items,
  // toolbar buttons, fields) by the command table's rules over the view's
  // state now. Run whenever that state may have changed.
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
  // Scrolling as the view chain does it. Every scroll, and every layout,
  // tells the controller where the view stands, so that the next layout
  // keeps the place the user panned to unless the controller moved it.
  int ScrollX(int* dx) override;
  int ScrollY(int* dy) override;
  int OnSelectionChanged(int first, int present);
  // Either tree's entry was activated: in portrait the pane uncovers the
  // page.
  int OnTreeActivate();
  virtual int BeginBusy();
  virtual int EndBusy();
  // Follows a bookmark: its zoom and page (rendered, with the wait cursor
  // when busy is set) when either differs, then the next layout puts its
  // point in the middle. 1, or 0 when the page cannot be shown. The caller
  // runs UpdateLayout.
  virtual int GoToBookmark(BookmarkRecord* record, std::int16_t busy);
  // page >= 0 (force re-renders the same page), or kLastPage, kNextPage,
  // kPreviousPage; zoom > 0 sets the zoom, -1 keeps it.
  virtual int GoTo(int page, double zoom, std::int16_t force);
  int QuitApplication();

  // ---- opening ----
  // The controller's result when the document is not open afterwards, else
  // UpdateLayout's (1).
  int OpenDocument(const String& path);
  // A file a second start handed over: as OpenDocument, except that a file
  // that cannot be opened leaves the document shown as it is (its error is
  // shown all the same). 0 then.
  int OpenHandedOver(const String& path);
  int ShowOpenDialog();
  int OpenRecentFile(int target, int index);

  // ---- bookmarks ----
  void ClearBookmarks();
  int FindBookmarkName(const BookmarkRecord& record);
  int RemoveBookmark(BookmarkRecord* record);
  void MakePositionBookmark(BookmarkRecord* out);
  // The point at the middle of what the user sees of the page, in whole
  // percent of the page's width and height, as a new bookmark records it.
  // In portrait the open pane covers the page: what is seen is the page as
  // it stands without the pane.
  Point SeenCentrePercent() const;
  // The bookmark followed last from the pane (cleared on every open).
  const BookmarkRecord& CurrentBookmark() const { return currentBookmark_; }
  void SetCurrentBookmark(const BookmarkRecord& record) { currentBookmark_.Assign(record); }
  BookmarkNode* BookmarkRoot() const { return bookmarkRoot_; }
  // Writes the bookmarks into the open document when they changed. While
  // the program quits no failure offers a retry.
  int SaveBookmarks(bool quitting = false);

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
  // Prints the current page or every page through the print dialog; -7
  // when the dialog is cancelled or fails, else 1 (nothing without an open
  // document or without the print permission).
  int Print();
  // The selected text onto the clipboard as Unicode text; only a selection
  // that is there and not empty replaces what the clipboard holds. 1.
  int CopyToClipboard();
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
  // The Zoom menu's presets, by the index of the item chosen (0: 400% to
  // 8: 25%), with the menu's mark.
  int ZoomPreset(int target, int index);
  // Renders at the zoom (with a document open), keeping the zoom centre
  // (0, 0: the middle of the visible part) where it was on the page, and
  // refreshes the fields; the Zoom menu's mark follows the percent when
  // markMenu is set. UpdateStatus's answer.
  int SetZoom(double zoom, std::int16_t markMenu);
  // The page's width, or the whole page, fitted into the view, unclamped;
  // "Fit width" or "Fit page" is marked also without a document. 0 when
  // nothing can be fitted (no document, no page size): the zoom stays.
  int FitWidth();
  int FitPage();
  // The Zoom menu's mark: a percentage, "Fit width", "Fit page" or none.
  void SetZoomMark(ViewCommandId mark);
  // Go To Page: a page within the document (and a zoom when one is typed);
  // anything else moves nothing.
  int ShowGoToPage();
  // Find on Page: highlights the hits and scrolls to them, or says that
  // there are none. 1 (-7 for a missing search record).
  int Find();
  // The bookmark commands (view_bookmarks.cpp). Add: a bookmark of the
  // current page, zoom and centre under the name the Bookmark dialog gives
  // (a name in use is refused). Rename: the selected bookmark's name (its own
  // name again is refused too). Del: the selected bookmark. Each marks the
  // bookmarks changed when a bookmark was added, renamed or deleted; 1 (0
  // without the Bookmark dialog).
  int AddBookmark();
  int RenameBookmark();
  int DeleteBookmark();
  // The selected bookmark (not the root) named `name`, as Rename and the
  // pane's in-place edit do: a name in use, its own included, is refused
  // with a message. 1 when renamed, else 0.
  int RenameSelectedBookmark(const String& name);
  // The mode switches of "Zoom Box" and "Select Text": a second choice goes
  // back to panning. 1.
  int ZoomBox();
  int SelectText();
  // The highlights go from the page; the selection's items are greyed. 1.
  int CancelSelection();
  int OnPageFieldEnter();
  int OnZoomFieldEnter();

  // ---- the stylus on the page ----
  // Button down: the drag of the mode starts (capture, rubber band); 0 when
  // the mouse cannot be captured.
  int OnLButtonDown(WPARAM wparam, LPARAM lparam);
  // Pans, or drags the rubber band with the autoscroll near the edges. 1.
  int OnMouseMove(WPARAM wparam, LPARAM lparam);
  // Ends the drag: a pan tests the point for a link, a box zooms or
  // selects. 1, or UpdateLayout's answer after a link was followed.
  int OnLButtonUp(WPARAM wparam, LPARAM lparam);
  // The capture went elsewhere: the drag ends as on a release, but a pan
  // follows no link (lparam holds no point).
  int OnCaptureChanged(WPARAM wparam, LPARAM lparam);
  // Zooms into a dragged box (client coordinates, w and h may be negative),
  // or by a tap 1.25 times in (0.8 times with zoomIn 0); clamped. 1.
  int ZoomToBox(const Rect& box, std::int16_t zoomIn);
  // Selects the words in a dragged box (client coordinates). 1, or the
  // controller's answer.
  int SelectInBox(const Rect& box);

  // ---- state ----
  int MouseMode() const { return mouseMode_; }
  bool IsStylusDragging() const { return dragging_ != 0; }
  const Rect& RubberBand() const { return rubberBand_; }
  bool SelectionPresent() const { return selectionPresent_ != 0; }
  int LastFindMode() const { return lastFindMode_; }
  int ZoomCentreX() const { return zoomCentreX_; }
  int ZoomCentreY() const { return zoomCentreY_; }
  // The menu, control or shortcut owner of a command table row.
  GPopup* MenuOf(ViewMenu menu) const;
  GWindow* ControlOf(ViewControl control) const;
  // Where a row's menu item stands now; -1 without one.
  int ItemIndexOf(const ViewCommand& row) const;
  // The Ctrl shortcuts of the command table, on the main window.
  void InstallShortcuts(GWindow* frame);
  // What the commands' rules look at, as it is now.
  CommandState CommandStateNow() const;
  bool IsCommandEnabled(ViewCommandId id) const;
  // Runs the command with the arguments its source gives, only while it can
  // be used (a greyed entry's shortcut does nothing); 0 when it cannot.
  int RunCommand(ViewCommandId id, std::uintptr_t a = 0, std::uintptr_t b = 0,
                 std::uintptr_t c = 0);
  // The File menu's tags of the recent files: entry i carries
  // kRecentFileTag + i.
  static constexpr std::int32_t kRecentFileTag = 1000;
  // The one question every place that must wait asks (a hand-over, say):
  // a modal dialog runs, an open, a save or a print is under way, a page
  // renders, or a handler is mid-way (this message was taken from inside
  // another handler's pump).
  bool IsBusy() const;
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
  LumenoDialogBookmark* BookmarkDialog() const { return bookmarkDialog_; }
  LumenoDialogOptionsGeneral* GeneralOptionsDialog() const { return generalOptionsDialog_; }
  LumenoDialogOptionsDisplayQuality* DisplayQualityDialog() const { return displayQualityDialog_; }
  LumenoDialogOptionsMemoryUsage* MemoryUsageDialog() const { return memoryUsageDialog_; }
  LumenoDialogAbout* AboutDialog() const { return aboutDialog_; }
  LumenoDialogDocumentInfo* DocumentInfoDialog() const { return documentInfoDialog_; }
  LumenoDialogFontInfo* FontInfoDialog() const { return fontInfoDialog_; }
  LumenoDialogSecurityInfo* SecurityInfoDialog() const { return securityInfoDialog_; }
  FileOpenChooser* OpenChooser() const { return openDialog_; }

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
  // The controller is told the scroll offsets the view stands at.
  void TellScrollPosition();

  // Recent files: loading from and saving to the registry, and moving a
  // path to the front.
  void LoadRecentFiles();
  void SaveRecentFiles();
  void PutRecentFirst(const String& path);
  // The File menu's recent-file section made again from the list: "-" and
  // one entry per file, or nothing while the list is empty.
  void RebuildRecentMenu();
  // The popup menus of step 16 (all but File) and the File menu; -7 when
  // one cannot be made.
  int MakeMenus();
  int MakeFileMenu();
  GPopup* MakeMenu(GCSpeedButton* button);
  // The menu's items from the command table, separators in the gaps.
  int FillMenu(GPopup* menu, ViewMenu which);
  // The callback of a control's command (none when it has no row), run
  // through RunCommand.
  GCallback CommandFor(ViewControl control);
  GCallback CommandCallback(ViewCommandId id);
  // The open document's permission word; every permission without an
  // encrypted document.
  std::uint32_t DocumentPermissions() const;
  // The pointer in content coordinates.
  Point ContentPoint(int x, int y) const;
  // The rubber band drawn by inversion: a second drawing erases it. Skipped
  // while the window's device cannot be had.
  void DrawRubberBand();
  // Lets the mouse go when this view still holds it.
  void ReleaseStylus();
  // The end of a stylus drag; link: a pan tests the point for a link.
  int EndStylusDrag(WPARAM wparam, LPARAM lparam, bool link);
  int PopupMenu(GPopup* menu, int anchor);
  // The Zoom menu's mark goes to the entry of the percent, or to none
  // (Zoom Box keeps its own).
  void MarkZoomMenu(int percent);
  // The password attempts of an encrypted file; true when it opened.
  bool AskPassword();
  // The outline of the newly opened document in the "TOC" tab, or the tab
  // hidden without one.
  void LoadOutline();
  // The bookmarks of the newly opened document, and the tree's nodes.
  void LoadBookmarks();
  // The bookmark tree below the pane's buttons, laid out and repainted.
  int PlaceBookmarkTree();
  void SetMainTitle(const String& title);

  DocumentController* controller_ = nullptr;  // not owned
  ApplicationSettings settings_;
  BookmarkList bookmarks_;
  BookmarkRecord currentBookmark_;
  BookmarkNode* bookmarkRoot_ = nullptr;  // the bookmark tree's root (owned by the tree)
  // The point a bookmark followed from the pane puts in the middle, kept for
  // the layout after the pane hides; 0 when none.
  double bookmarkCentreX_ = 0.0;
  double bookmarkCentreY_ = 0.0;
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
  std::int16_t dragging_ = 0;
  int lastPointX_ = 0;
  int lastPointY_ = 0;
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

  // The marked entry of the Zoom menu (a percentage, Fit width, Fit page).
  ViewCommandId zoomMark_ = ViewCommandId::kNone;
  // What a command's callback is given as its object: the view and the
  // command, so that every source runs it through RunCommand.
  struct CommandBinding {
    LumenoView* view = nullptr;
    ViewCommandId id = ViewCommandId::kNone;
  };
  CommandBinding bindings_[kViewCommandCount];
};
