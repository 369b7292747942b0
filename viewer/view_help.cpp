// The document view: the Help command.
#include "platform/win_shell.h"
#include "viewer/lumeno_view.h"

namespace {
// The handheld's help files, one per screen shape; the platform opens the
// program's own help page for either.
constexpr const char16_t* kPortraitHelp = u"\\windows\\lumeno.htm";
constexpr const char16_t* kLandscapeHelp = u"\\windows\\lumeno.htc";
}  // namespace

int LumenoView::ShowHelp() {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  info.lpFile = IsPortrait() ? kPortraitHelp : kLandscapeHelp;
  info.nShow = SW_SHOWNORMAL;
  // A help page that cannot be opened leaves the viewer as it is.
  ShellExecuteExW(&info);
  return 1;
}
