// The document view's command table.
#include "viewer/view_commands.h"

#include <iterator>

#include "platform/win_user.h"
#include "viewer/lumeno_view.h"

namespace {

// The member F of the view as a callback function.
template <auto F>
constexpr GCallback::Thunk Do = +[](void* view, std::uintptr_t a, std::uintptr_t b,
                                    std::uintptr_t c) {
  // The pointer arrives as void*, so this cast adjusts nothing: whoever passes it must have
  // converted it from a LumenoView*. A pointer to one of its bases could be at another address.
  return toolkit_detail::CallMember<F>(static_cast<LumenoView*>(view), a, b, c);
};

using C = ViewControl;
using M = ViewMenu;
using Id = ViewCommandId;
using S = CommandState;

// When a command can be used.
constexpr bool Always(const S&) { return true; }
constexpr bool WithDocument(const S& s) { return s.documentOpen; }
constexpr bool CanFind(const S& s) { return s.documentOpen && s.searchOn; }
constexpr bool CanSelect(const S& s) { return s.searchOn && s.copyAllowed; }
constexpr bool CanCopy(const S& s) { return s.selection && s.copyAllowed; }
// Highlights alone are enough, so they can be cleared when no text is selected. Copy permission
// plays no part here.
constexpr bool CanCancelSelection(const S& s) { return s.selection || s.highlights; }
constexpr bool CanPrint(const S& s) { return s.documentOpen && s.printAllowed; }
// Pages count from 1. On page 1 of 5 only the forward commands are usable, on page 5 only the
// backward ones; a document of one page has neither.
constexpr bool CanGoBack(const S& s) { return s.documentOpen && s.page > 1; }
constexpr bool CanGoOn(const S& s) { return s.documentOpen && s.page < s.pageCount; }

// When an entry is marked.
template <Id Mark>
constexpr bool ZoomMarked(const S& s) {
  // A predicate is given the state but not the row that asks, so the id is a template argument and
  // every markable zoom row gets a function of its own.
  return s.zoomMark == Mark;
}
constexpr bool InZoomBoxMode(const S& s) { return s.mouseMode == LumenoView::kModeZoomBox; }
constexpr bool InSelectMode(const S& s) { return s.mouseMode == LumenoView::kModeSelect; }

template <Id Preset>
constexpr ViewCommand ZoomPresetRow(const char16_t* caption) {
  // The presets share one handler and are told apart by their item number, which is the id's own
  // value: kZoom400 gives 0 and kZoom25 gives 8. The presets must therefore stay the first ids, in
  // this order.
  return {Preset, Do<&LumenoView::ZoomPreset>, C::kNone, M::kZoom,
          static_cast<std::int8_t>(Preset), caption, 0, Always, ZoomMarked<Preset>};
}

// Columns: id, handler, control, menu, item within the menu, caption, shortcut, the test for being
// usable, and the test for being marked (may be null). A row can have several sources: Add
// Bookmark has a menu item and a button, Copy a menu item and a key. The three checks below run at
// compile time, so a misplaced row stops the build. A new command needs its row at the position of
// its id.
constexpr ViewCommand kCommands[] = {
    // The zoom presets answer the item they were chosen from.
    ZoomPresetRow<Id::kZoom400>(u"400%"),
    ZoomPresetRow<Id::kZoom300>(u"300%"),
    ZoomPresetRow<Id::kZoom200>(u"200%"),
    ZoomPresetRow<Id::kZoom150>(u"150%"),
    ZoomPresetRow<Id::kZoom125>(u"125%"),
    ZoomPresetRow<Id::kZoom100>(u"100%"),
    ZoomPresetRow<Id::kZoom75>(u"75%"),
    ZoomPresetRow<Id::kZoom50>(u"50%"),
    ZoomPresetRow<Id::kZoom25>(u"25%"),
    {Id::kZoomBox, Do<&LumenoView::ZoomBox>, C::kNone, M::kZoom, 10, u"Zoom Box", 0, Always,
     InZoomBoxMode},
    {Id::kFitWidth, Do<&LumenoView::FitWidth>, C::kNone, M::kZoom, 12, u"Fit width", 0, Always,
     ZoomMarked<Id::kFitWidth>},
    {Id::kFitPage, Do<&LumenoView::FitPage>, C::kNone, M::kZoom, 13, u"Fit page", 0, Always,
     ZoomMarked<Id::kFitPage>},
    {Id::kGoToPage, Do<&LumenoView::ShowGoToPage>, C::kNone, M::kTools, 0, u"Go To Page", 0,
     WithDocument, nullptr},
    {Id::kFind, Do<&LumenoView::Find>, C::kNone, M::kTools, 2, u"Find on Page", 0, CanFind,
     nullptr},
    {Id::kAddBookmark, Do<&LumenoView::AddBookmark>, C::kAddButton, M::kTools, 4,
     u"Add Bookmark", 0, WithDocument, nullptr},
    {Id::kSelectText, Do<&LumenoView::SelectText>, C::kNone, M::kTools, 5, u"Select Text", 0,
     CanSelect, InSelectMode},
    {Id::kCopy, Do<&LumenoView::CopyToClipboard>, C::kNone, M::kTools, 6, u"Copy to Clipboard",
     'C', CanCopy, nullptr},
    {Id::kCancelSelection, Do<&LumenoView::CancelSelection>, C::kNone, M::kTools, 7,
     u"Cancel selection", 0, CanCancelSelection, nullptr},
    {Id::kFontInfo, Do<&LumenoView::ShowFontInfo>, C::kNone, M::kInfo, 0, u"Font Info", 0,
     Always, nullptr},
    {Id::kGeneralInfo, Do<&LumenoView::ShowDocumentInfo>, C::kNone, M::kInfo, 1,
     u"General Info", 0, Always, nullptr},
    {Id::kSecurityInfo, Do<&LumenoView::ShowSecurityInfo>, C::kNone, M::kInfo, 2,
     u"Security Info", 0, Always, nullptr},
    {Id::kGeneralOptions, Do<&LumenoView::ShowGeneralOptions>, C::kNone, M::kOptions, 0,
     u"General Options", 0, Always, nullptr},
    {Id::kDisplayQuality, Do<&LumenoView::ShowDisplayQuality>, C::kNone, M::kOptions, 1,
     u"Display Quality", 0, Always, nullptr},
    {Id::kMemoryUsage, Do<&LumenoView::ShowMemoryUsage>, C::kNone, M::kOptions, 2,
     u"Memory Usage", 0, Always, nullptr},
    {Id::kHelp, Do<&LumenoView::ShowHelp>, C::kNone, M::kHelp, 0, u"Help", 0, Always, nullptr},
    {Id::kAbout, Do<&LumenoView::ShowAbout>, C::kNone, M::kHelp, 1, u"About", 0, Always, nullptr},
    {Id::kOpen, Do<&LumenoView::ShowOpenDialog>, C::kNone, M::kFile, 0, u"Open", 'O', Always,
     nullptr},
    {Id::kPrint, Do<&LumenoView::Print>, C::kNone, M::kFile, 1, u"Print", 'P', CanPrint, nullptr},
    {Id::kFirstPage, Do<&LumenoView::FirstPage>, C::kFirstButton, M::kNone, -1, nullptr, VK_HOME,
     CanGoBack, nullptr},
    {Id::kPreviousPage, Do<&LumenoView::PreviousPage>, C::kPreviousButton, M::kNone, -1, nullptr,
     VK_PRIOR, CanGoBack, nullptr},
    {Id::kNextPage, Do<&LumenoView::NextPage>, C::kNextButton, M::kNone, -1, nullptr, VK_NEXT,
     CanGoOn, nullptr},
    {Id::kLastPage, Do<&LumenoView::LastPage>, C::kLastButton, M::kNone, -1, nullptr, VK_END,
     CanGoOn, nullptr},
    {Id::kPageField, Do<&LumenoView::OnPageFieldEnter>, C::kPageField, M::kNone, -1, nullptr, 0,
     WithDocument, nullptr},
    // Without a document a typed zoom only refreshes the fields.
    {Id::kZoomField, Do<&LumenoView::OnZoomFieldEnter>, C::kZoomField, M::kNone, -1, nullptr, 0,
     Always, nullptr},
    {Id::kFileMenu, Do<&LumenoView::ShowFileMenu>, C::kFileButton, M::kNone, -1, nullptr, 0,
     Always, nullptr},
    {Id::kInfoMenu, Do<&LumenoView::ShowInfoMenu>, C::kInfoButton, M::kNone, -1, nullptr, 0,
     WithDocument, nullptr},
    {Id::kOptionsMenu, Do<&LumenoView::ShowOptionsMenu>, C::kOptionsButton, M::kNone, -1, nullptr,
     0, Always, nullptr},
    {Id::kToolsMenu, Do<&LumenoView::ShowToolsMenu>, C::kToolsButton, M::kNone, -1, nullptr, 0,
     WithDocument, nullptr},
    {Id::kHelpMenu, Do<&LumenoView::ShowHelpMenu>, C::kHelpButton, M::kNone, -1, nullptr, 0,
     Always, nullptr},
    {Id::kZoomMenu, Do<&LumenoView::ShowZoomMenu>, C::kZoomButton, M::kNone, -1, nullptr, 0,
     WithDocument, nullptr},
    {Id::kPane, Do<&LumenoView::TogglePane>, C::kPaneButton, M::kNone, -1, nullptr, 0,
     WithDocument, nullptr},
    {Id::kQuit, Do<&LumenoView::QuitApplication>, C::kCloseButton, M::kNone, -1, nullptr, 0,
     Always, nullptr},
    {Id::kRenameBookmark, Do<&LumenoView::RenameBookmark>, C::kRenameButton, M::kNone, -1, nullptr,
     0, Always, nullptr},
    {Id::kDeleteBookmark, Do<&LumenoView::DeleteBookmark>, C::kDeleteButton, M::kNone, -1, nullptr,
     0, Always, nullptr},
};
// FindViewCommand uses kViewCommandCount as its bound, so with fewer rows than that a valid id
// would read past the end of the table.
static_assert(std::size(kCommands) == kViewCommandCount, "one row per command");

// Row i is command i, so that an id finds its row at once.
constexpr bool RowsInIdOrder() {
  // The second test refuses a row without a usable predicate, so code that goes through the table
  // can call it with no null check.
  for (std::size_t i = 0; i < std::size(kCommands); ++i)
    if (static_cast<std::size_t>(kCommands[i].id) != i || kCommands[i].enabled == nullptr)
      return false;
  return true;
}
static_assert(RowsInIdOrder(), "rows must come in the order of their ids");

// Within each menu the items come in order, so that the menus can be built
// by going down the table.
constexpr bool ItemsInOrder() {
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    const ViewCommand& row = kCommands[i];
    // Menu, item number and caption go together: either all three are given or none is. A row with
    // M::kNone, -1 and no caption passes; one with M::kFile and -1 makes the first comparison true
    // and fails.
    if ((row.menu == M::kNone) != (row.item < 0) || (row.menu == M::kNone) != (row.caption == nullptr))
      return false;
    // Each row is compared with all earlier ones, not just its neighbour, so the rows of a menu
    // need not be adjacent. Equal numbers fail as well: a second item 2 in M::kTools is refused,
    // while the step from 2 to 4 passes, since gaps are allowed.
    for (std::size_t j = 0; j < i; ++j)
      if (kCommands[j].menu == row.menu && row.menu != M::kNone && kCommands[j].item >= row.item)
        return false;
  }
  return true;
}
static_assert(ItemsInOrder(), "menu rows must come in item order");

// Each control and each shortcut starts one command.
constexpr bool SourcesUnique() {
  for (std::size_t i = 0; i < std::size(kCommands); ++i)
    for (std::size_t j = 0; j < i; ++j) {
      // kNone means that no control starts the command and may repeat; without this exception the
      // second menu-only row would already fail.
      if (kCommands[i].control != C::kNone && kCommands[i].control == kCommands[j].control)
        return false;
      // Letters and keys such as VK_HOME share this field, so a clash between the two kinds is
      // found too. 0 stands for no shortcut and may repeat.
      if (kCommands[i].shortcut != 0 && kCommands[i].shortcut == kCommands[j].shortcut) return false;
    }
  return true;
}
static_assert(SourcesUnique(), "a control or a shortcut in two rows");

}  // namespace

// The table is a constant with static lifetime, so the span and pointers to its rows stay valid
// for as long as the program runs.
std::span<const ViewCommand> ViewCommands() { return kCommands; }

const ViewCommand* FindViewCommand(ViewCommandId id) {
  // The id is the row's index, as RowsInIdOrder guarantees. A value cast from a number outside the
  // table gives null instead of a read out of bounds.
  const int i = static_cast<int>(id);
  return i >= 0 && i < kViewCommandCount ? &kCommands[i] : nullptr;
}

const ViewCommand* FindViewCommand(ViewControl control) {
  // Without this test kNone would match the first row that has no control, and the caller would
  // get the 400% preset.
  if (control == ViewControl::kNone) return nullptr;
  // SourcesUnique guarantees at most one match, so the first hit is the right one and the order of
  // the rows doesn't matter here.
  for (const ViewCommand& row : kCommands)
    if (row.control == control) return &row;
  // A control that no row names ends here, so callers must be ready for null.
  return nullptr;
}
