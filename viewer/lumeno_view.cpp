// The document view: construction, layout, status display and the enabling
// of its commands.
#include "viewer/lumeno_view.h"

#include "controls/builtin_image.h"
#include "controls/edit.h"
#include "controls/panel.h"
#include "controls/popup.h"
#include "controls/speed_button.h"
#include "controls/tab.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"
#include "viewer/dialogs/info_dialogs.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/dialogs/options_dialogs.h"
#include "viewer/document_controller.h"
#include "viewer/file_dialogs.h"
#include "viewer/bookmark_tree.h"
#include "viewer/lumeno_app.h"
#include "viewer/lumeno_progress_indicator.h"
#include "viewer/outline_tree.h"

namespace {

constinit const String kLumenoViewClass(String::kBorrow, u"_classLumenoView");

// The side pane: a top strip of bevelled headers of their own widths, in as
// many rows as the pane's width needs, so that "TOC" and "Bookmarks" read
// whole in both layouts (flat headers of one width overlap their
// neighbours' first letters).
constexpr std::int32_t kSidePaneStyle = GCTab::kBevelHeaders | GCTab::kMultiRow;
// The bookmark buttons' row on the "Bookmarks" page, in toolbar units: Add,
// Rename and Del.
constexpr int kBookmarkButtonsUnits = 7;

String Text(const char16_t* text) { return String(text, -1, 1); }

}  // namespace

// WM_CAPTURECHANGED has a handler of its own because the capture can be lost without a button-up;
// the drag would otherwise stay open. WM_SIZE goes straight to the scroll view's handler, while
// the toolbar and the side pane are placed by Relayout.
LUMENO_BEGIN_MESSAGE_MAP(LumenoView, GView)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &LumenoView::OnLButtonDown)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &LumenoView::OnLButtonUp)
LUMENO_ON_MESSAGE(WM_MOUSEMOVE, &LumenoView::OnMouseMove)
LUMENO_ON_MESSAGE(WM_CAPTURECHANGED, &LumenoView::OnCaptureChanged)
LUMENO_ON_MESSAGE(WM_SIZE, &GScrollView::OnSize)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoView, kLumenoViewClass)

LumenoView::LumenoView(int x, int y, int width, int height, GWindow* parent)
    : GView(x, y, width, height, parent) {
  documentPath_.AssignWStr(u"");
}

LumenoView::~LumenoView() {
  SaveRecentFiles();
  // The interface goes before the bookmarks and the document it shows: the
  // panes, bars, buttons, fields, menus and dialogs are the view's own
  // windows (or its windows' own), so this is all it takes.
  DeleteOwnedWindows();
  // The two choosers are not among the view's owned windows, so DeleteOwnedWindows leaves them and
  // they are deleted by hand.
  delete openDialog_;
  openDialog_ = nullptr;
  delete printDialog_;
  printDialog_ = nullptr;
  ClearBookmarks();
  // The controller is not owned and may outlive the view; with the old callback in place it could
  // still call OnSelectionChanged on a deleted object.
  if (controller_ != nullptr) controller_->SetSelectionChangedCallback(GCallback());
  DetachDocument();
  if (GApplication* app = GetApplication()) settings_.WriteAtExit(*app);
}

// Answers kStatusInvalid when neither the argument nor the view itself supplies a scheme, and 0
// when the base or the metric fails. The unit must be known before CreateChildren runs, since the
// sizes and positions of the controls there are multiples of it.
int LumenoView::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GView::Create(scheme) != 1) return 0;
  std::int32_t unit = 0;
  if (scheme->Get(scheme_index::kBarThickness, &unit) != 1) return 0;
  unit_ = unit;
  InvokeOnCreate();
  return 1;
}

// The button is one unit wide and a pixel less than a unit high; a negative disabledImage means no
// greyed picture. When the window cannot be created the button is deleted and null returned.
// CreateChildren stores that null and carries on, so code using the button fields has to test
// them.
GCSpeedButton* LumenoView::MakeButton(GCPanel* parent, int image, int disabledImage, int x, int y,
                                      const GCallback& click) {
  GApplication* app = GetApplication();
  const int d = unit_;
  auto* button = new GCSpeedButton(x, y, d, d - 1, parent, GetBuiltinImage(image),
                                   disabledImage >= 0 ? GetBuiltinImage(disabledImage) : nullptr, 0);
  if (button == nullptr) return nullptr;
  button->SetOnClick(click);
  if (app == nullptr || app->CreateWindow(button) != 1) {
    DeleteWindow(button);
    return nullptr;
  }
  return button;
}

// The field is a child of the bottom row in both layouts, so toolbarPanel_ must exist before the
// first call. As with MakeButton, a field whose window fails is deleted and null returned.
GCEdit* LumenoView::MakeField(int x, int y, int width, const char16_t* text,
                              const GCallback& enter) {
  GApplication* app = GetApplication();
  auto* field = new GCEdit(x, y, width, unit_ - 1, toolbarPanel_, 0, 0);
  if (field == nullptr) return nullptr;
  field->SetOnEnter(enter);
  if (app == nullptr || app->CreateWindow(field) != 1) {
    DeleteWindow(field);
    return nullptr;
  }
  field->SetText(String(text, -1, 1));
  return field;
}

template <class Dialog>
int LumenoView::MakeDialog(Dialog*& field) {
  // A dialog that exists already counts as made, so each field holds at most one object.
  if (field != nullptr) return 1;
  GApplication* app = GetApplication();
  if (app == nullptr) return kStatusInvalid;
  auto* dialog = new Dialog(this);
  // A dialog has no parent: the view owns it explicitly, from the start.
  if (dialog == nullptr || Adopt(dialog) != 1) {
    // Without adoption nobody owns the dialog yet, so it is deleted here.
    delete dialog;
    return kStatusInvalid;
  }
  // From here the view owns the dialog: if one of the next two steps fails it is not deleted here
  // but goes with the view's other owned windows.
  field = dialog;
  if (app->CreateWindow(field) != 1 || field->CreateChildren() != 1) return kStatusInvalid;
  return 1;
}

// Builds from the outside in, because each part needs its parent's window: the tab control, its
// two pages, a tree on each page, then the buttons on the bookmark page. The application is used
// without a test, so the caller must have made sure there is one. The sizes given here are
// provisional; LayoutSidePane sets the real ones.
int LumenoView::MakeSidePane() {
  GApplication* app = GetApplication();
  const int d = unit_;
  sidePane_ = new GCTab(0, 0, 160, 160, this, kSidePaneStyle);
  if (sidePane_ == nullptr) return kStatusInvalid;
  if (app->CreateWindow(sidePane_) != 1) {
    DeleteWindow(sidePane_);
    return kStatusInvalid;
  }
  if (sidePane_->CreateChildren() != 1 || sidePane_->AddTab(Text(u"TOC")) != 1 ||
      sidePane_->AddTab(Text(u"Bookmarks")) != 1)
    return kStatusInvalid;
  // Pages are numbered in the order the tabs were added. LayoutSidePane uses the same numbers, 0
  // for the outline and 1 for the bookmarks, so a tab inserted before them would need both places
  // changed.
  GTabPanel* toc = sidePane_->PageOf(0);
  GTabPanel* marks = sidePane_->PageOf(1);
  if (toc == nullptr || marks == nullptr) return kStatusInvalid;
  // The trees go with their tab pages.
  outlineTree_ = new OutlineTree(10, 10, 50, 50, toc);
  if (outlineTree_ == nullptr || app->CreateWindow(outlineTree_) != 1) {
    DeleteWindow(outlineTree_);
    return kStatusInvalid;
  }
  outlineTree_->SetOnActivate(GCallback::Of<&LumenoView::OnTreeActivate>(this));
  bookmarkTree_ = new BookmarkTree(10, 10, 50, 50, marks, app->GetUiFont(), this);
  if (bookmarkTree_ == nullptr || app->CreateWindow(bookmarkTree_) != 1) {
    DeleteWindow(bookmarkTree_);
    return kStatusInvalid;
  }
  // Both trees report to the same handler; it tells a followed bookmark from an outline entry by
  // the centre point the bookmark left behind.
  bookmarkTree_->SetOnActivate(GCallback::Of<&LumenoView::OnTreeActivate>(this));
  struct Captioned {
    GCSpeedButton** field;
    const char16_t* caption;
    int x;
    int width;
    GCallback click;
  };
  // The three buttons share a row of kBookmarkButtonsUnits units. With d = 20, Add covers 1 to 40,
  // Rename 40 to 100 and Del 100 to 139, within 7 * 20 = 140. Changing a width here means changing
  // that constant, from which LayoutSidePane takes the pane's least width.
  const Captioned buttons[] = {
      {&addButton_, u"Add", 1, 2 * d - 1, CommandFor(ViewControl::kAddButton)},
      {&renameButton_, u"Rename", 2 * d, 3 * d, CommandFor(ViewControl::kRenameButton)},
      {&deleteButton_, u"Del", 5 * d, 2 * d - 1, CommandFor(ViewControl::kDeleteButton)}};
  // A field is set only after its button's window exists, so a failure leaves it null, while the
  // buttons made before it stay on the page.
  for (const Captioned& b : buttons) {
    auto* button = new GCSpeedButton(b.x, 0, b.width, d - 1, marks, Text(b.caption), 0);
    if (button == nullptr) return kStatusInvalid;
    button->SetOnClick(b.click);
    if (app->CreateWindow(button) != 1) {
      DeleteWindow(button);
      return kStatusInvalid;
    }
    *b.field = button;
  }
  return 1;
}

// The order matters: the panels come before the buttons and fields on them, the buttons before the
// menus that belong to them, and the File menu before the recent files listed in it. An answer
// other than 1 from the base is passed on and nothing is built.
int LumenoView::CreateChildren() {
  const int chain = GScrollView::CreateChildren();
  if (chain != 1) return chain;
  if (built_) return 0;
  GApplication* app = GetApplication();
  if (app == nullptr) return kStatusInvalid;
  // Set before the first part is made, so that after a failure half way a second call answers 0
  // instead of building the same parts twice.
  built_ = true;
  const int d = unit_;

  toolbarPanel_ = new GCPanel(0, 0, 0, 0, this, 0, 0);
  if (toolbarPanel_ == nullptr || app->CreateWindow(toolbarPanel_) != 1) {
    DeleteWindow(toolbarPanel_);
    return kStatusInvalid;
  }
  if (MakeSidePane() != 1) return kStatusInvalid;
  settings_.ReadIsGoto(*app);
  if (sidePane_->Select(0) != 1) return kStatusInvalid;
  sidePane_->Show(1);
  Rect workArea;
  if (GWindow::GetWorkArea(&workArea) != 1) return kStatusInvalid;
  // Flags of this kind hold -1 for yes and 0 for no. The width must be strictly smaller: 240 by
  // 320 gives portrait, while 320 by 240 and a square 320 by 320 give landscape. The placement of
  // the buttons below depends on it.
  portrait_ = workArea.width < workArea.height ? -1 : 0;

  // Above the scroll bars, the other children and the annotation windows.
  progressIndicator_ = new LumenoProgressIndicator(0, 0, 0, 0, this, 0);
  if (progressIndicator_ == nullptr) return kStatusInvalid;
  if (app->CreateWindow(progressIndicator_) != 1) {
    DeleteWindow(progressIndicator_);
    return kStatusInvalid;
  }
  // Without an anchor the indicator keeps the stacking place it was created in.
  if (GWindowAnchor* top = Anchor(1)) {
    progressIndicator_->SetZOrderAnchor(top);
    progressIndicator_->ApplyZOrder();
  }
  progressIndicator_->Show(0);

  if (closeButton_ == nullptr) {
    closeButton_ = new GCSpeedButton(0, 0, d, d, this, GetBuiltinImage(BuiltinImage::kClose),
                                     nullptr, 0);
    if (closeButton_ == nullptr) return kStatusInvalid;
    closeButton_->SetOnClick(CommandFor(ViewControl::kCloseButton));
    // Unlike a panel, a close button whose window cannot be created does not end the build; its
    // room at the top right stays reserved through closeButtonSize_.
    if (app->CreateWindow(closeButton_) != 1) DeleteWindow(closeButton_);
  }
  closeButtonSize_ = d;
  paneButton_ = nullptr;
  fileMenuAnchor_ = portrait_ != 0 ? 2 : 1;

  // The six tool buttons: a column at the right edge in portrait, the start
  // of the bottom row in landscape.
  GCPanel* tools = toolbarPanel_;
  // Button i stands at (x + i * dx, y + i * dy), so one set of calls serves both layouts. With d =
  // 20 the row runs (0, 1), (20, 1) up to (100, 1), and the portrait column (0, 0), (0, 20) up to
  // (0, 100).
  int x = 0, y = 1, dx = d, dy = 0;
  if (portrait_ != 0) {
    columnPanel_ = new GCPanel(0, 0, 0, 0, this, 0, 0);
    if (columnPanel_ == nullptr || app->CreateWindow(columnPanel_) != 1) {
      DeleteWindow(columnPanel_);
      return kStatusInvalid;
    }
    tools = columnPanel_;
    x = 0;
    y = 0;
    dx = 0;
    dy = d;
  }
  fileButton_ = MakeButton(tools, BuiltinImage::kFileMenu, -1, x, y,
                           CommandFor(ViewControl::kFileButton));
  infoButton_ = MakeButton(tools, BuiltinImage::kInfoMenu, BuiltinImage::kInfoMenuDisabled, x + dx,
                           y + dy, CommandFor(ViewControl::kInfoButton));
  optionsButton_ = MakeButton(tools, BuiltinImage::kOptionsMenu,
                              portrait_ != 0 ? -1 : BuiltinImage::kOptionsMenuDisabled, x + 2 * dx,
                              y + 2 * dy, CommandFor(ViewControl::kOptionsButton));
  toolsButton_ = MakeButton(tools, BuiltinImage::kToolsMenu, BuiltinImage::kToolsMenuDisabled,
                            x + 3 * dx, y + 3 * dy, CommandFor(ViewControl::kToolsButton));
  helpButton_ = MakeButton(tools, BuiltinImage::kHelpMenu, -1, x + 4 * dx, y + 4 * dy,
                           CommandFor(ViewControl::kHelpButton));
  paneButton_ = MakeButton(tools, BuiltinImage::kSidePane, BuiltinImage::kSidePaneDisabled,
                           x + 5 * dx, y + 5 * dy, CommandFor(ViewControl::kPaneButton));
  if (portrait_ != 0) {
    // The navigation group takes 10 units: four buttons, a page field of 3, a zoom field of 2 and
    // the zoom button. In landscape the six tool buttons stand before it, which makes 16; in
    // portrait they fill the column of 6 units instead. These values must follow when a button is
    // added, because the scroll bars are placed by them.
    toolbarRowWidth_ = 10 * d;
    columnHeight_ = 6 * d;
    portraitLayout_ = -1;
    hidePaneOnActivate_ = -1;
    showPaneForOutline_ = 0;
  } else {
    toolbarRowWidth_ = 16 * d;
    columnHeight_ = 0;
    portraitLayout_ = 0;
    hidePaneOnActivate_ = 0;
    showPaneForOutline_ = -1;
  }

  // The navigation group along the bottom row.
  const int nav = portrait_ != 0 ? 0 : 6 * d;
  firstButton_ = MakeButton(toolbarPanel_, BuiltinImage::kFirstPage, BuiltinImage::kFirstPageDisabled,
                            nav, 1, CommandFor(ViewControl::kFirstButton));
  previousButton_ =
      MakeButton(toolbarPanel_, BuiltinImage::kPreviousPage, BuiltinImage::kPreviousPageDisabled,
                 nav + d, 1, CommandFor(ViewControl::kPreviousButton));
  // The text is a filler until the first UpdateStatus writes the real page and count.
  pageField_ = MakeField(nav + 2 * d, 1, 3 * d, u"0/0",
                         CommandFor(ViewControl::kPageField));
  nextButton_ = MakeButton(toolbarPanel_, BuiltinImage::kNextPage, BuiltinImage::kNextPageDisabled,
                           nav + 5 * d, 1, CommandFor(ViewControl::kNextButton));
  lastButton_ = MakeButton(toolbarPanel_, BuiltinImage::kLastPage, BuiltinImage::kLastPageDisabled,
                           nav + 6 * d, 1, CommandFor(ViewControl::kLastButton));
  zoomField_ = MakeField(nav + 7 * d, 1, 2 * d, u"100%",
                         CommandFor(ViewControl::kZoomField));
  zoomButton_ = MakeButton(toolbarPanel_, BuiltinImage::kZoomMenu, BuiltinImage::kZoomMenuDisabled,
                           nav + 9 * d, 1, CommandFor(ViewControl::kZoomButton));
  // The horizontal bar right of the toolbar buttons, the vertical one below
  // the close button (and the portrait column).
  SetBarPlacement(toolbarRowWidth_, closeButtonSize_ + columnHeight_ - 1, 0, 0);
  if (MakeMenus() != 1) return kStatusInvalid;

  // The dialogs, each made once, hidden.
  if (MakeDialog(aboutDialog_) != 1 || MakeDialog(documentInfoDialog_) != 1 ||
      MakeDialog(fontInfoDialog_) != 1 || MakeDialog(gotoPageDialog_) != 1 ||
      MakeDialog(bookmarkDialog_) != 1 || MakeDialog(generalOptionsDialog_) != 1 ||
      MakeDialog(displayQualityDialog_) != 1 || MakeDialog(memoryUsageDialog_) != 1 ||
      MakeDialog(passwordDialog_) != 1 || MakeDialog(securityInfoDialog_) != 1 ||
      MakeDialog(searchDialog_) != 1)
    return kStatusInvalid;
  // Not adopted by the view, unlike the dialogs above; the destructor deletes both.
  if (openDialog_ == nullptr) openDialog_ = new FileOpenChooser;
  if (printDialog_ == nullptr) printDialog_ = new PrintChooser;
  if (openDialog_ == nullptr || printDialog_ == nullptr) return kStatusInvalid;
  thickness_ = d;

  settings_.ReadAtStart(*app);
  if (MakeFileMenu() != 1) return kStatusInvalid;
  // Runs after the last menu is made, so that the File menu's items are enabled or greyed along
  // with the rest.
  UpdateCommands();
  LoadRecentFiles();
  return 1;
}

// Deletes no window, whatever its name suggests: the destructor does that. The bookmarks are saved
// here because the document and the bookmark list are both needed for it, and the destructor
// clears the list.
int LumenoView::DestroyChildren() {
  SaveBookmarks(true);
  return 1;
}

int LumenoView::AttachDocument(DocumentController* controller) {
  controller_ = controller;
  if (controller_ == nullptr) return kStatusInvalid;
  controller_->SetSelectionChangedCallback(GCallback::Of<&LumenoView::OnSelectionChanged>(this));
  return GBaseView::AttachDocument(controller_);
}

// Has to come after CreateChildren: before that there is no indicator, and the call does nothing.
void LumenoView::ConnectProgress(DocumentController* controller) {
  if (controller != nullptr && progressIndicator_ != nullptr)
    controller->SetProgressIndicator(progressIndicator_);
}

// ---- layout ----

int LumenoView::Relayout(int x, int y, int width, int height) {
  // When Move does not answer 1 the children stay where they are and the result is still 1; only a
  // failing move of the two panels is passed on to the caller.
  if (Move(x, y, width, height) != 1) return 1;
  Rect client;
  GetClientRect(&client);
  // For a client area of 240 by 320 in portrait with d = 20, the toolbar lies at (0, 300) with 240
  // by 20, the close button at (220, 0) with 20 by 20, and the column at (220, 20) with 20 by 119,
  // directly below it.
  const int cw = client.width, ch = client.height, d = unit_;
  if (toolbarPanel_ != nullptr) {
    const int r = toolbarPanel_->Move(0, ch - d, cw, d);
    if (r != 1) return r;
  }
  if (columnPanel_ != nullptr) {
    const int r = columnPanel_->Move(cw - d, closeButtonSize_, d, columnHeight_ - 1);
    if (r != 1) return r;
  }
  LayoutSidePane();
  if (closeButton_ != nullptr) closeButton_->Move(cw - d, 0, d, d);
  // The indicator has the same rectangle as the toolbar row and covers it while shown.
  if (progressIndicator_ != nullptr) progressIndicator_->Move(0, ch - d, cw, d);
  // Comes last because the page is laid out beside the inset that LayoutSidePane has just set.
  UpdateLayout();
  return 1;
}

int LumenoView::LayoutSidePane() {
  // A pane that is hidden or was never made gives its room back to the page; clearing paneVisible_
  // keeps the flag true to what is on the screen.
  if (sidePane_ == nullptr || paneVisible_ == 0) {
    if (sidePane_ != nullptr) sidePane_->Show(0);
    SetInsetX(0);
    paneVisible_ = 0;
    return 1;
  }
  paneVisible_ = -1;
  Rect client;
  GetClientRect(&client);
  const int cw = client.width, ch = client.height, d = unit_;
  if (portraitLayout_ != 0) {
    // Leaves free only the button column on the right and the toolbar row below: 240 by 320 with d
    // = 20 gives a pane of 220 by 300, while the page is inset by 240 / 4 + 2 = 62.
    sidePane_->Move(0, 0, cw - d, ch - d);
    // In portrait the pane covers the page.
    SetInsetX(cw / 4 + 2);
  } else {
    // A quarter of the width, or as much as the bookmark buttons need.
    sidePane_->Move(0, 0, cw / 4, ch - d);
    // Measured after the first move, since the page's width follows from the pane's. If a pane of
    // 120 leaves a page of 116 and the buttons need 140, then 24 are missing and the pane becomes
    // 144 wide. A negative result means there is room enough.
    const int missing = kBookmarkButtonsUnits * d - sidePane_->PageRect().width;
    if (missing > 0) sidePane_->Move(0, 0, cw / 4 + missing, ch - d);
    Rect pane;
    sidePane_->GetClientRect(&pane);
    SetInsetX(pane.width + 2);
  }
  sidePane_->Show(1);
  Rect page;
  if (GTabPanel* toc = sidePane_->PageOf(0); toc != nullptr && outlineTree_ != nullptr) {
    toc->GetClientRect(&page);
    outlineTree_->SetPlacement(0, 0, page.width, page.height);
  }
  if (GTabPanel* marks = sidePane_->PageOf(1); marks != nullptr && bookmarkTree_ != nullptr) {
    marks->GetClientRect(&page);
    // The tree starts one unit down, below the row of bookmark buttons.
    bookmarkTree_->SetPlacement(0, d, page.width, page.height - d);
  }
  return 1;
}

int LumenoView::TogglePane() {
  ShowWaitCursor();
  paneVisible_ = paneVisible_ != 0 ? 0 : -1;
  // The controller learns the present scroll position before the page's width changes, so that the
  // coming layout keeps the place the user was reading.
  if (controller_ != nullptr) controller_->SetScroll(Point(visible_.x, visible_.y));
  Rect client;
  GetClientRect(&client);
  Relayout(client.x, client.y, client.width, client.height);
  // Relayout can return before its own UpdateLayout, so the status and the page are brought up to
  // date here in any case.
  UpdateLayout();
  ShowArrowCursor();
  return 1;
}

int LumenoView::OnTreeActivate() {
  // Taken and cleared before anything else, even when the pane stays open; otherwise an outline
  // entry chosen later would be centred on an old bookmark's point.
  const double centreX = bookmarkCentreX_, centreY = bookmarkCentreY_;
  bookmarkCentreX_ = bookmarkCentreY_ = 0.0;
  if (outlineTree_ == nullptr || hidePaneOnActivate_ == 0) return 1;
  // TogglePane merely flips the state. It hides the pane here because an entry is activated while
  // the pane is open.
  TogglePane();
  // A bookmark's point was put in the middle of the page beside the pane;
  // it goes to the middle of the page uncovered, laid out again once the
  // pane has gone (the first layout still has the narrower page).
  if (centreX != 0.0 || centreY != 0.0) {
    // Only (0, 0) stands for no point; one coordinate other than 0 is enough, so (0, 50) is still
    // centred.
    RequestCentre(centreX, centreY);
    UpdateLayout();
  }
  return 1;
}

// ---- status ----

int LumenoView::UpdateLayout() { return UpdateStatus(-1); }

int LumenoView::UpdateStatus(std::int16_t checkZoomMenu) {
  if (controller_ == nullptr) return kStatusInvalid;
  const bool open = controller_->IsOpen() != 0;
  if (zoomField_ != nullptr && open) {
    // Adding 0.5 before the cut rounds to the nearest percent: a zoom of 0.666 gives 67.1 and
    // shows 67%, one of 1.254 gives 125.9 and shows 125%. Without an open document the field keeps
    // its last text.
    const int percent = static_cast<int>(controller_->GetZoom() * 100.0 + 0.5);
    String text;
    text.SetInt(percent);
    text.AppendWStr(u"%");
    zoomField_->SetText(text);
    if (checkZoomMenu != 0 && zoomMenu_ != nullptr) MarkZoomMenu(percent);
  }
  // The base's version is called by name: the view's own UpdateLayout leads back to this method
  // and would never end.
  GScrollView::UpdateLayout();
  // After the layout, so that the controller gets the offsets the layout settled on and not the
  // ones before it.
  TellScrollPosition();
  if (pageField_ != nullptr) {
    const std::uint32_t n = open ? static_cast<std::uint32_t>(controller_->CurrentPage()) : 0;
    const std::uint32_t count = open ? static_cast<std::uint32_t>(controller_->PageCount()) : 0;
    String number, total, text;
    number.SetInt(static_cast<std::int32_t>(n));
    total.SetInt(static_cast<std::int32_t>(count));
    text.Assign(number);
    text.AppendWStr(u" of ");
    text.Append(total);
    // The long form gives way to the short one when it does not fit: "12 of 340" becomes "12/340".
    // A closed document shows 0 for both numbers.
    if (pageField_->TextWidth(text) > pageField_->TextAreaWidth()) {
      text.Assign(number);
      text.AppendWStr(u"/");
      text.Append(total);
    }
    pageField_->SetText(text);
  }
  // The page buttons follow the page shown.
  UpdateCommands();
  // Other handlers can run inside this call, so state read before it may have changed afterwards,
  // and callers of UpdateStatus must expect the same.
  if (GApplication* app = GetApplication()) app->PumpMessages();
  // Gives the keyboard back to the view; text being typed in the page or zoom field loses the
  // focus with each update.
  SetFocus();
  return 1;
}

// Answers null for kNone and for a control that was not made, such as one asked for before
// CreateChildren. The switch has no default, so a compiler that checks enumerations can report a
// control added without a case.
GWindow* LumenoView::ControlOf(ViewControl control) const {
  switch (control) {
    case ViewControl::kFileButton:
      return fileButton_;
    case ViewControl::kInfoButton:
      return infoButton_;
    case ViewControl::kOptionsButton:
      return optionsButton_;
    case ViewControl::kToolsButton:
      return toolsButton_;
    case ViewControl::kHelpButton:
      return helpButton_;
    case ViewControl::kPaneButton:
      return paneButton_;
    case ViewControl::kFirstButton:
      return firstButton_;
    case ViewControl::kPreviousButton:
      return previousButton_;
    case ViewControl::kNextButton:
      return nextButton_;
    case ViewControl::kLastButton:
      return lastButton_;
    case ViewControl::kZoomButton:
      return zoomButton_;
    case ViewControl::kPageField:
      return pageField_;
    case ViewControl::kZoomField:
      return zoomField_;
    case ViewControl::kCloseButton:
      return closeButton_;
    case ViewControl::kAddButton:
      return addButton_;
    case ViewControl::kRenameButton:
      return renameButton_;
    case ViewControl::kDeleteButton:
      return deleteButton_;
    case ViewControl::kNone:
      break;
  }
  return nullptr;
}

bool LumenoView::IsBusy() const {
  // A count and not a flag, because scopes nest: an inner BusyScope that ends must not report the
  // outer work as finished.
  if (busy_ > 0) return true;
  if (controller_ != nullptr && controller_->IsRendering()) return true;
  GApplication* app = GetApplication();
  if (app != nullptr && app->ModalStack() != nullptr && app->ModalStack()->IsNonEmpty() != 0)
    return true;
  // One delivery is the message at hand; more are a handler that pumps.
  Dispatcher* dispatcher = GetDispatcher();
  return dispatcher != nullptr && dispatcher->Depth() > 1;
}

// Changes the cursor and wipes the old page, but leaves busy_ alone: a caller that must hold off a
// hand-over needs a BusyScope as well, as GoTo has. When the device context cannot be had the
// wiping is skipped.
int LumenoView::BeginBusy() {
  ShowWaitCursor();
  if (AcquireDC() == 1) {
    EraseBackground();
    ReleaseDC();
  }
  return 1;
}

int LumenoView::EndBusy() {
  ShowArrowCursor();
  return 1;
}

// Turns the page but does not refresh the fields or the layout; the caller does that. force
// reaches only a move to a numbered page, and a negative number other than the three named ones
// moves nothing and gives 0.
int LumenoView::GoTo(int page, double zoom, std::int16_t force) {
  if (controller_ == nullptr) return 0;
  // Lasts until the return, so a hand-over arriving while the page renders finds the view busy.
  BusyScope busy(this);
  BeginBusy();
  // Set before the page is turned, so that the new page is rendered at the new zoom.
  if (zoom > 0.0) controller_->SetZoom(zoom);
  int result = 0;
  if (page == kLastPage)
    result = controller_->LastPage();
  else if (page == kNextPage)
    result = controller_->NextPage();
  else if (page == kPreviousPage)
    result = controller_->PreviousPage();
  else if (page >= 0)
    result = controller_->GoToPage(page, force);
  EndBusy();
  return result;
}

// Only asks the application to stop; the bookmarks are saved later in DestroyChildren, the recent
// files and settings in the destructor.
int LumenoView::QuitApplication() {
  if (GApplication* app = GetApplication()) app->Quit();
  return 1;
}
