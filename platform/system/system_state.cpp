/*
 * Passes the registry's file path on to the store, and gives tests one call that returns the
 * registry and clipboard to an empty start.
 */
#include "platform/system/system_state.h"

#include <unistd.h>

#include "platform/system/clipboard_host.h"
#include "platform/system/registry_store.h"

namespace platform_system {

void SetRegistryFilePath(const std::string& path) { registry_store::SetFilePath(path); }

std::string RegistryFilePath() { return registry_store::FilePath(); }

}  // namespace platform_system

namespace platform_test {

void ResetSystemState(const char* scratchDir) {
  const std::string dir = scratchDir != nullptr && scratchDir[0] != 0 ? scratchDir : ".";
  const std::string file = dir + "/registry";
  ::unlink(file.c_str());
  // Set before the keys are closed, so a hive loaded after the drop comes from the new path.
  platform_system::SetRegistryFilePath(file);
  platform_system::CloseAllRegistryKeys();
  platform_system::SetClipboardHost(nullptr);
  platform_system::ResetClipboard();
}

}  // namespace platform_test
