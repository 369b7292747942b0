// Named mutexes over lock files in the peer channel's directory. The lock is
// an flock on the file's open description: the system drops it when the
// process ends, so a copy that crashed holding it blocks nobody.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win_path.h"
#include "platform/win_sync.h"
#include "platform/window/window_internal.h"

namespace {

// How long one look at the lock waits before trying it again, while the
// other copies are answered.
constexpr int kRetryMs = 10;

// One name's lock, shared by every handle of this process to it.
struct NamedLock {
  std::string key;  // the lock file, or "local:" and the name
  int fd = -1;      // the lock file; -1 for a lock of this process alone
  int handles = 0;
  int owned = 0;  // waits not yet given back
};

std::vector<NamedLock*>& Locks() {
  static auto* locks = new std::vector<NamedLock*>;
  return *locks;
}

class MutexObject : public WinKernelObject {
 public:
  explicit MutexObject(NamedLock* lock) : WinKernelObject(WinObjectKind::Mutex), lock_(lock) {
    ++lock_->handles;
  }
  ~MutexObject() override {
    if (--lock_->handles > 0) return;
    // The last handle: the lock goes with its file.
    if (lock_->fd >= 0) ::close(lock_->fd);
    std::vector<NamedLock*>& locks = Locks();
    for (auto it = locks.begin(); it != locks.end(); ++it)
      if (*it == lock_) {
        locks.erase(it);
        break;
      }
    delete lock_;
  }
  NamedLock* Lock() const { return lock_; }

 private:
  NamedLock* lock_;
};

MutexObject* FindMutex(HANDLE handle) {
  return static_cast<MutexObject*>(WinKernelObject::Find(handle, WinObjectKind::Mutex));
}

bool TryLock(NamedLock* lock) {
  if (lock->fd < 0) return true;
  int r;
  do {
    r = ::flock(lock->fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

// Waits a little without holding up the other copies: their requests are
// answered meanwhile (the holder may be asking this copy for its window).
void PauseAnswering(int ms) {
  if (winsys::g && winhost::PeerChannelEnabled()) {
    winhost::WaitForPeerRequest(ms);
    return;
  }
  pollfd wake = {winsys::CloseSignalDescriptor(), POLLIN, 0};
  ::poll(wake.fd >= 0 ? &wake : nullptr, wake.fd >= 0 ? 1 : 0, ms);
}

}  // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  std::u16string text;
  for (LPCWSTR p = name; p != nullptr && *p != 0; ++p) text.push_back(*p);
  if (text.empty() || text.find(u'/') != std::u16string::npos ||
      text.find(u'\\') != std::u16string::npos || text == u"." || text == u"..") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  char* native = WinPathToNative(text.c_str());
  if (native == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string directory = winsys::PeerDirectory();
  const std::string key =
      directory.empty() ? "local:" + std::string(native) : directory + "/" + native + ".lock";
  std::free(native);

  bool existed = false;
  NamedLock* lock = nullptr;
  for (NamedLock* l : Locks())
    if (l->key == key) lock = l;
  if (lock != nullptr) {
    existed = true;
  } else {
    lock = new NamedLock;
    lock->key = key;
    if (!directory.empty()) {
      existed = ::access(key.c_str(), F_OK) == 0;
      lock->fd = ::open(key.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (lock->fd < 0) {
        delete lock;
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
    }
    Locks().push_back(lock);
  }
  HANDLE handle = WinKernelObject::Add(new MutexObject(lock));
  // Taken at once when it is free; one that another copy holds is answered
  // all the same, not owned, as an existing mutex is.
  if (initialOwner && WaitForSingleObject(handle, 0) != WAIT_OBJECT_0) existed = true;
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  MutexObject* mutex = FindMutex(handle);
  if (mutex == nullptr) return WAIT_FAILED;
  NamedLock* lock = mutex->Lock();
  if (lock->owned > 0) {
    ++lock->owned;
    return WAIT_OBJECT_0;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (TryLock(lock)) {
      lock->owned = 1;
      return WAIT_OBJECT_0;
    }
    if (errno != EWOULDBLOCK) return WAIT_FAILED;
    // A signal asks the program to end: waiting on would keep it.
    if (winsys::CloseSignalPending()) return WAIT_TIMEOUT;
    int pause = kRetryMs;
    if (milliseconds != INFINITE) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return WAIT_TIMEOUT;
      if (left < pause) pause = static_cast<int>(left);
    }
    PauseAnswering(pause);
    // The mutex may have been closed while others were answered.
    if (FindMutex(handle) != mutex) return WAIT_FAILED;
  }
}

BOOL ReleaseMutex(HANDLE handle) {
  MutexObject* mutex = FindMutex(handle);
  if (mutex == nullptr) return FALSE;
  NamedLock* lock = mutex->Lock();
  if (lock->owned == 0) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--lock->owned == 0 && lock->fd >= 0) ::flock(lock->fd, LOCK_UN);
  return TRUE;
}
