// Inside of the common dialogs: the reason of the last failure, shared by
// the Open and print dialogs.
#pragma once

#include "platform/win_types.h"

namespace platform_commdlg {
// What CommDlgExtendedError answers next.
void SetExtendedError(DWORD error);
}  // namespace platform_commdlg
