// Attributes for the programs the platform starts (the help opener, lp).
#pragma once

#include <signal.h>
#include <spawn.h>

namespace platform_system {

// Saving ignores SIGXFSZ in this process so that a write over the size limit
// fails instead of killing it; an ignored signal stays ignored across exec,
// so a child is given the default back.
class ChildSpawnAttributes {
 public:
  ChildSpawnAttributes() {
    ready_ = posix_spawnattr_init(&attr_) == 0;
    if (!ready_) return;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF);
  }
  ~ChildSpawnAttributes() {
    if (ready_) posix_spawnattr_destroy(&attr_);
  }
  ChildSpawnAttributes(const ChildSpawnAttributes&) = delete;
  ChildSpawnAttributes& operator=(const ChildSpawnAttributes&) = delete;

  const posix_spawnattr_t* get() const { return ready_ ? &attr_ : nullptr; }

 private:
  posix_spawnattr_t attr_;
  bool ready_ = false;
};

}  // namespace platform_system
