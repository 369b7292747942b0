// Every engine setting the viewer's presets and start-up write, taken away
// for a test's lifetime and put back afterwards, so that each test starts
// from keys without values and leaves the store as it found it.
#pragma once

#include <memory>
#include <vector>

#include "foundation/settings_store.h"

namespace viewertest {

class SettingsGuard {
 public:
  SettingsGuard();
  ~SettingsGuard();
  SettingsGuard(const SettingsGuard&) = delete;
  SettingsGuard& operator=(const SettingsGuard&) = delete;

 private:
  std::vector<std::unique_ptr<SettingOverride>> overrides_;
};

}  // namespace viewertest
