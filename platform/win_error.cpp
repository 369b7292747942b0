#include "platform/win_types.h"

namespace {
// The program runs on one thread; the last error is one word.
DWORD g_lastError = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() { return g_lastError; }

void SetLastError(DWORD error) { g_lastError = error; }
