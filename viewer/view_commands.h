// The document view's commands as one table. Each row names the view's
// member that does the work and every place that reaches it: a control of
// the toolbar or the side pane, a menu item (menu and index), a Ctrl
// shortcut of the main window, and the rules that grey or enable it. The
// toolbar's clicks and field entries, the menus' items and callbacks, the
// main window's shortcuts, UpdateCommands, EnableDocumentControls and the
// selection's menu items are all built from it.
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

// Enabling rules, as bits.
namespace command_rule {
// Menu items.
// Greyed while nothing is selected; enabled and greyed as a selection comes
// and goes.
constexpr std::uint16_t kFollowsSelection = 1 << 0;
// Greyed by every UpdateCommands (a selection made afterwards enables it).
constexpr std::uint16_t kGreyedByUpdate = 1 << 1;
// Enabled by UpdateCommands only while "Enable Search" is on.
constexpr std::uint16_t kNeedsSearch = 1 << 2;
// Enabled by every UpdateCommands, before the permissions are looked at.
constexpr std::uint16_t kEnabledByUpdate = 1 << 3;
// Greyed in an encrypted document without the print (4) or copy (16) bit.
constexpr std::uint16_t kNeedsPrintPermission = 1 << 4;
constexpr std::uint16_t kNeedsCopyPermission = 1 << 5;
// Enabled by a find that found something (the highlights can be taken off).
constexpr std::uint16_t kFollowsHighlights = 1 << 6;
// Toolbar buttons.
// Enabled when a document opens.
constexpr std::uint16_t kOnWithDocument = 1 << 8;
// Disabled while no document is open.
constexpr std::uint16_t kOffWithoutDocument = 1 << 9;
}  // namespace command_rule

struct ViewCommand {
  GCallback::Thunk handler;  // called with the view as the object
  ViewControl control;
  ViewMenu menu;
  std::int8_t item;          // index in the menu; separators fill the gaps
  const char16_t* caption;   // the menu item's text
  std::int32_t shortcut;     // virtual key with Ctrl; 0 for none
  std::uint16_t rules;
};

// The rows, in the order of the view's command list; within a menu the
// items come in their order.
std::span<const ViewCommand> ViewCommands();

// The row of a control, or null.
const ViewCommand* FindViewCommand(ViewControl control);
