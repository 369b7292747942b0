#include "viewer/toolkit_pending.h"

#include "platform/win_user.h"

namespace toolkit_pending {

int Beep() { return MessageBeep(0xFFFFFFFF); }

}  // namespace toolkit_pending

void IdleProgressCallback::Step(int percentage) { KeepDeviceAwake(); }

void KeepDeviceAwake() {
  constexpr BYTE kVkF24 = 0x87;
  keybd_event(kVkF24, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
}
