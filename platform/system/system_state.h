// Resetting the registry and the clipboard between tests, for the window
// system's test harness and the platform's own tests.
#pragma once

#include <string>

namespace platform_system {

// Sets the registry's hive file (overriding the environment); "" goes back to
// the environment's choice.
void SetRegistryFilePath(const std::string& path);
// The hive file in use; "" when the hive lives in memory only.
std::string RegistryFilePath();
// Invalidates every open registry key handle and drops the in-memory hive.
void CloseAllRegistryKeys();
// Closes and empties the clipboard (the host is not touched).
void ResetClipboard();

}  // namespace platform_system

namespace platform_test {

// Points the registry at "<scratchDir>/registry" and removes that file, so the
// hive starts empty; closes every open key, unplugs the host clipboard and empties the
// clipboard. A harness that wants a host clipboard plugs it in again after.
void ResetSystemState(const char* scratchDir);

}  // namespace platform_test
