#include "viewer/toolkit_pending.h"

#include "platform/win_user.h"

namespace toolkit_pending {

int Beep() { return MessageBeep(0xFFFFFFFF); }

}  // namespace toolkit_pending
