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
  return toolkit_detail::CallMember<F>(static_cast<LumenoView*>(view), a, b, c);
};

using C = ViewControl;
using M = ViewMenu;
namespace r = command_rule;

constexpr std::uint16_t kDocumentButton = r::kOnWithDocument | r::kOffWithoutDocument;

constexpr ViewCommand kCommands[] = {
    // The zoom presets answer the item they were chosen from.
    {Do<&LumenoView::ZoomPreset>, C::kNone, M::kZoom, 0, u"400%", 0, 0},
    {Do<&LumenoView::ZoomPreset>, C::kNone, M::kZoom, 1, u"300%", 0, 0},
    {Do<&LumenoView::ZoomPreset>, C::kNone, M::kZoom, 2, u"200%", 0, 0},
    {Do<&LumenoView::ZoomPreset>, C::kNone, M::kZoom, 3, u"150%", 0, 0},
    {Do<&LumenoView::ZoomPreset>, C::kNone, M::kZoom, 4, u"125%", 0, 0},
    {Do<&LumenoView::ZoomPreset>, C::kNone, M::kZoom, 5, u"100%", 0, 0},
    {Do<&LumenoView::ZoomPreset>, C::kNone, M::kZoom, 6, u"75%", 0, 0},
    {Do<&LumenoView::ZoomPreset>, C::kNone, M::kZoom, 7, u"50%", 0, 0},
    {Do<&LumenoView::ZoomPreset>, C::kNone, M::kZoom, 8, u"25%", 0, 0},
    {Do<&LumenoView::ZoomBox>, C::kNone, M::kZoom, 10, u"Zoom Box", 0, 0},
    {Do<&LumenoView::FitWidth>, C::kNone, M::kZoom, 12, u"Fit width", 0, 0},
    {Do<&LumenoView::FitPage>, C::kNone, M::kZoom, 13, u"Fit page", 0, 0},
    {Do<&LumenoView::ShowGoToPage>, C::kNone, M::kTools, 0, u"Go To Page", 0, 0},
    {Do<&LumenoView::Find>, C::kNone, M::kTools, 2, u"Find on Page", 0, r::kNeedsSearch},
    {Do<&LumenoView::AddBookmark>, C::kAddButton, M::kTools, 4, u"Add Bookmark", 0, 0},
    {Do<&LumenoView::SelectText>, C::kNone, M::kTools, 5, u"Select Text", 0,
     r::kNeedsSearch | r::kNeedsCopyPermission},
    {Do<&LumenoView::CopyToClipboard>, C::kNone, M::kTools, 6, u"Copy to Clipboard", 'C',
     r::kFollowsSelection | r::kGreyedByUpdate | r::kNeedsCopyPermission},
    {Do<&LumenoView::CancelSelection>, C::kNone, M::kTools, 7, u"Cancel selection", 0,
     r::kFollowsSelection | r::kFollowsHighlights},
    {Do<&LumenoView::ShowFontInfo>, C::kNone, M::kInfo, 0, u"Font Info", 0, 0},
    {Do<&LumenoView::ShowDocumentInfo>, C::kNone, M::kInfo, 1, u"General Info", 0, 0},
    {Do<&LumenoView::ShowSecurityInfo>, C::kNone, M::kInfo, 2, u"Security Info", 0, 0},
    {Do<&LumenoView::ShowGeneralOptions>, C::kNone, M::kOptions, 0, u"General Options", 0, 0},
    {Do<&LumenoView::ShowDisplayQuality>, C::kNone, M::kOptions, 1, u"Display Quality", 0, 0},
    {Do<&LumenoView::ShowMemoryUsage>, C::kNone, M::kOptions, 2, u"Memory Usage", 0, 0},
    {Do<&LumenoView::ShowHelp>, C::kNone, M::kHelp, 0, u"Help", 0, 0},
    {Do<&LumenoView::ShowAbout>, C::kNone, M::kHelp, 1, u"About", 0, 0},
    {Do<&LumenoView::ShowOpenDialog>, C::kNone, M::kFile, 0, u"Open", 'O', 0},
    {Do<&LumenoView::Print>, C::kNone, M::kFile, 1, u"Print", 'P',
     r::kEnabledByUpdate | r::kNeedsPrintPermission},
    {Do<&LumenoView::FirstPage>, C::kFirstButton, M::kNone, -1, nullptr, VK_HOME,
     r::kOffWithoutDocument},
    {Do<&LumenoView::PreviousPage>, C::kPreviousButton, M::kNone, -1, nullptr, VK_PRIOR,
     r::kOffWithoutDocument},
    {Do<&LumenoView::NextPage>, C::kNextButton, M::kNone, -1, nullptr, VK_NEXT,
     r::kOffWithoutDocument},
    {Do<&LumenoView::LastPage>, C::kLastButton, M::kNone, -1, nullptr, VK_END,
     r::kOffWithoutDocument},
    {Do<&LumenoView::OnPageFieldEnter>, C::kPageField, M::kNone, -1, nullptr, 0, 0},
    {Do<&LumenoView::OnZoomFieldEnter>, C::kZoomField, M::kNone, -1, nullptr, 0, 0},
    {Do<&LumenoView::ShowFileMenu>, C::kFileButton, M::kNone, -1, nullptr, 0, 0},
    {Do<&LumenoView::ShowInfoMenu>, C::kInfoButton, M::kNone, -1, nullptr, 0, kDocumentButton},
    // Options stays usable without a document; it is only switched on.
    {Do<&LumenoView::ShowOptionsMenu>, C::kOptionsButton, M::kNone, -1, nullptr, 0,
     r::kOnWithDocument},
    {Do<&LumenoView::ShowToolsMenu>, C::kToolsButton, M::kNone, -1, nullptr, 0, kDocumentButton},
    {Do<&LumenoView::ShowHelpMenu>, C::kHelpButton, M::kNone, -1, nullptr, 0, 0},
    {Do<&LumenoView::ShowZoomMenu>, C::kZoomButton, M::kNone, -1, nullptr, 0, kDocumentButton},
    {Do<&LumenoView::TogglePane>, C::kPaneButton, M::kNone, -1, nullptr, 0, kDocumentButton},
    {Do<&LumenoView::QuitApplication>, C::kCloseButton, M::kNone, -1, nullptr, 0, 0},
    {Do<&LumenoView::RenameBookmark>, C::kRenameButton, M::kNone, -1, nullptr, 0, 0},
    {Do<&LumenoView::DeleteBookmark>, C::kDeleteButton, M::kNone, -1, nullptr, 0, 0},
};

// Within each menu the items come in order, so that the menus can be built
// by going down the table.
constexpr bool ItemsInOrder() {
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    const ViewCommand& row = kCommands[i];
    if ((row.menu == M::kNone) != (row.item < 0) || (row.menu == M::kNone) != (row.caption == nullptr))
      return false;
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
      if (kCommands[i].control != C::kNone && kCommands[i].control == kCommands[j].control)
        return false;
      if (kCommands[i].shortcut != 0 && kCommands[i].shortcut == kCommands[j].shortcut) return false;
    }
  return true;
}
static_assert(SourcesUnique(), "a control or a shortcut in two rows");

}  // namespace

std::span<const ViewCommand> ViewCommands() { return kCommands; }

const ViewCommand* FindViewCommand(ViewControl control) {
  if (control == ViewControl::kNone) return nullptr;
  for (const ViewCommand& row : kCommands)
    if (row.control == control) return &row;
  return nullptr;
}
