// The flusher of a long file: a thread that flushes what has been written
// of it to the disk while the writing goes on.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/sys/background.h"

namespace dos {

// Flushes a file being written to the disk from a thread of its own, a MiB
// or so behind the writing, so that the disk takes the bytes in while the list
// is still being formed and the flush of the commit has little left to wait
// for (on a virtual disk the final flush otherwise waits for every byte of
// the file). What a flush reports is kept and told at the end, since the
// system tells a write error to one flush only.
class SyncBehind {
 public:
  // Throws std::system_error when no thread can be started.
  SyncBehind(platform::Background& background, int fd);
  ~SyncBehind() { Stop(); }
  SyncBehind(const SyncBehind&) = delete;
  SyncBehind& operator=(const SyncBehind&) = delete;

  // Asks for a flush of what has been written so far.
  void Ask();
  // Waits for the flush under way, if any (join); the errno of the first
  // that failed, or 0.
  int Stop(bool join = true);

 private:
  void Run();
  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;  // under mutex_
  bool stop_ = false;   // under mutex_
  int error_ = 0;       // under mutex_
  platform::Background::Id thread_ = 0;
};

}  // namespace dos
