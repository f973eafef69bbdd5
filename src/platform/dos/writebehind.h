// The writer of a long file: a thread that writes the bytes handed to it
// while the list goes on being formed, its flusher a MiB or so behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/dos/syncbehind.h"
#include "platform/sys/background.h"

namespace dos {

// Writes a long file from a thread of its own. The writing thread hands its
// bytes over a block at a time (waiting while kBlocks are in hand) and goes
// on forming the list while the system takes them in; every kFlushEvery
// bytes written are flushed behind (SyncBehind). The first failure is kept
// and told by the next hand-over or by the end; a Background that ends
// first drops what is left, which counts as a failure.
class WriteBehind {
 public:
  // Throws std::system_error when no thread can be started.
  WriteBehind(platform::Background& background, int fd);
  ~WriteBehind() { End(false); }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Queues bytes for the thread to write; false once a write or flush has
  // failed.
  bool Queue(std::string_view bytes);

  // Writes what is left (write) or drops it, and ends the thread; false when
  // anything failed.
  bool End(bool write);

 private:
  static constexpr std::size_t kBlock = 128 << 10;
  static constexpr std::size_t kBlocks = 2;

  void Abandon();  // ends the thread soon, the blocks not yet written dropped
  bool Pass();     // hands the block being filled over and takes an empty one
  void Run();

  int fd_;
  SyncBehind flusher_;
  std::vector<char> filling_;  // the handing thread's
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<char>> full_;    // under mutex_
  std::vector<std::vector<char>> empty_;  // under mutex_
  bool stop_ = false;                     // under mutex_
  bool failed_ = false;                   // under mutex_ while the thread runs
  platform::Background::Id thread_ = 0;
};

}  // namespace dos
