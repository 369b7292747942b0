// The system tick count, in the shape of the Win32 call.
#pragma once

#include "platform/win_types.h"

// Milliseconds since an arbitrary start, 32-bit, wrapping.
DWORD GetTickCount();
