// The document view's commands as one table. Each row names the view's
// member that does the work, every place that reaches it (a control of the
// toolbar or the side pane, a menu item by menu and index, a Ctrl shortcut
// of the main window), when it can be used and, for an entry with a mark,
// when it is marked. The toolbar's clicks and field entries, the menus'
// items, the main window's shortcuts and UpdateCommands, which greys,
// enables and marks everything bound to a command, are all built from it.
#pragma once

#include <cstdint>
#include <span>

#include "toolkit/callback.h"

// The view's popup menus.
enum class ViewMenu : std::uint8_t { kNone, kZoom, kTools, kInfo, kOptions, kHelp, kFile };

// The controls that start a command.
enum class ViewControl : std::uint8_t {
  kNone,
  kFileButton,
  kInfoButton,
  kOptionsButton,
  kToolsButton,
  kHelpButton,
  kPaneButton,
  kFirstButton,
  kPreviousButton,
  kNextButton,
  kLastButton,
  kZoomButton,
  kPageField,  // Enter in the field
  kZoomField,  // Enter in the field
  kCloseButton,
  kAddButton,  // the side pane's bookmark buttons
  kRenameButton,
  kDeleteButton,
};

// The commands, in the order of the table. A menu item carries its
// command's id, so that it is found by the id whatever stands before it.
enum class ViewCommandId : std::int32_t {
  kZoom400,
  kZoom300,
  kZoom200,
  kZoom150,
  kZoom125,
  kZoom100,
  kZoom75,
  kZoom50,
  kZoom25,
  kZoomBox,
  kFitWidth,
  kFitPage,
  kGoToPage,
  kFind,
  kAddBookmark,
  kSelectText,
  kCopy,
  kCancelSelection,
  kFontInfo,
  kGeneralInfo,
  kSecurityInfo,
  kGeneralOptions,
  kDisplayQuality,
  kMemoryUsage,
  kHelp,
  kAbout,
  kOpen,
  kPrint,
  kFirstPage,
  kPreviousPage,
  kNextPage,
  kLastPage,
  kPageField,
  kZoomField,
  kFileMenu,
  kInfoMenu,
  kOptionsMenu,
  kToolsMenu,
  kHelpMenu,
  kZoomMenu,
  kPane,
  kQuit,
  kRenameBookmark,
  kDeleteBookmark,
  kCount,
  kNone = -1,
};
constexpr int kViewCommandCount = static_cast<int>(ViewCommandId::kCount);

// What the enabling and the marks depend on, taken from the view at once.
struct CommandState {
  bool documentOpen = false;
  // The open document's permissions; all of them without an encrypted one.
  bool printAllowed = true;
  bool copyAllowed = true;
  bool selection = false;   // words are selected
  bool highlights = false;  // selected or found words are shown
  bool searchOn = false;    // "Enable Search"
  int page = 0;             // 0 without a document
  int pageCount = 0;
  int mouseMode = 0;
  // The Zoom menu's marked percentage or fit entry; kNone for none.
  ViewCommandId zoomMark = ViewCommandId::kNone;
};

using CommandPredicate = bool (*)(const CommandState&);

struct ViewCommand {
  ViewCommandId id;
  GCallback::Thunk handler;  // called with the view as the object
  ViewControl control;
  ViewMenu menu;
  std::int8_t item;          // index in the menu; separators fill the gaps
  const char16_t* caption;   // the menu item's text
  std::int32_t shortcut;     // virtual key with Ctrl; 0 for none
  CommandPredicate enabled;  // the command can be used
  CommandPredicate checked;  // the entry is marked; null: it has no mark
};

// The rows, in the order of ViewCommandId; within a menu the items come in
// their order.
std::span<const ViewCommand> ViewCommands();

// The row of a command, or null.
const ViewCommand* FindViewCommand(ViewCommandId id);
// The row of a control, or null.
const ViewCommand* FindViewCommand(ViewControl control);
