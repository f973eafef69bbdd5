#include "platform/runlock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

constexpr auto kTellAfter = std::chrono::seconds(1);

int LockFd = -1;  // the home directory, locked; -1 when not held
int Scopes = 0;   // RunLock scopes alive in this process

// Tries until the lock is ours or cannot be had; true when it is ours.
bool Take(int fd, const std::function<void()>& waiting) {
  auto start = std::chrono::steady_clock::now();
  bool told = false;
  for (;;) {
    CheckSignals();
    if (sys::Flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (!told && std::chrono::steady_clock::now() - start > kTellAfter) {
      told = true;
      if (waiting)
        waiting();
      else
        TheHost().TellUser("pelorin: waiting for another run of this BBS to end");
    }
    dos::PollPause();
  }
}

}  // namespace

RunLock::RunLock(const std::function<void()>& waiting) {
  if (Scopes++ > 0) return;
  outer_ = true;
  int fd = sys::OpenAt(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  bool taken = false;
  try {
    taken = Take(fd, waiting);
  } catch (...) {
    sys::Close(fd);
    --Scopes;
    throw;
  }
  if (taken)
    LockFd = fd;
  else
    sys::Close(fd);
}

RunLock::~RunLock() {
  --Scopes;
  if (!outer_ || LockFd < 0) return;
  sys::Close(LockFd);  // closing the last descriptor releases the lock
  LockFd = -1;
}

bool RunLock::Held() { return LockFd >= 0; }

}  // namespace platform
