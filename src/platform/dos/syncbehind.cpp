/*
 * Runs fdatasync on one file from a separate thread whenever it is asked to. Ask and Stop set
 * flags under the mutex and wake Run, which sleeps until either is set. The first failure stays in
 * error_, where Stop reads it.
 */
#include "platform/dos/syncbehind.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/sys/syscalls.h"

namespace dos {

SyncBehind::SyncBehind(platform::Background& background, int fd) : fd_(fd) {
  thread_ = background.Start([this] { Run(); }, [this] { Stop(false); });
  if (!thread_)
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

void SyncBehind::Ask() {
  {
    std::lock_guard lock(mutex_);
    asked_ = true;
  }
  changed_.notify_one();
}

int SyncBehind::Stop(bool join) {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_one();
  if (join) platform::Background::Join(std::exchange(thread_, 0));
  std::lock_guard lock(mutex_);  // Stop(false) returns while the thread may still run
  return error_;
}

void SyncBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return asked_ || stop_; });
    if (stop_) return;
    asked_ = false;
    // Unlocked for the flush, so Ask need not wait for the disk; asks that arrive meanwhile merge
    // into one further flush.
    lock.unlock();
    int r = sys::FDataSync(fd_);
    int e = errno;
    lock.lock();
    if (r != 0 && e != EINVAL && error_ == 0) error_ = e;
  }
}

}  // namespace dos
