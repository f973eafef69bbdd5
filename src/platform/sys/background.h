// The helper threads of a list run, started and ended in one place. The
// list run makes one Background for its time; whatever it starts (the
// readers of the directories read ahead, the writer and flusher of a long
// list) is started through it, and its end (however the run ends: its end,
// an error stop, Ctrl+C, SIGTERM) stops and joins every thread still
// running. Its budget of threads comes from the cores this process may run
// on and from the size of the work known at the start: below the size at
// which threads pay, a run starts none and is a plain serial run.
//
// Used on the list run's own thread only; the threads themselves never
// call it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace platform {

class Background {
 public:
  // What the run will read, as it is known at its start.
  struct Work {
    std::uint64_t dirFileBytes = 0;  // the .dir files together
    std::size_t directories = 0;     // the distinct download directories searched
  };
  // Below this many bytes of .dir files, no thread reads ahead (32 MiB,
  // some 220 000 records): a directory read ahead costs more CPU than it
  // saves time.
  static constexpr std::uint64_t kReadersFrom = 32u << 20;
  // Below this many, no list is written on threads of its own (8 MiB; a
  // list is written on threads only past 4 MiB anyway).
  static constexpr std::uint64_t kWritersFrom = 8u << 20;

  explicit Background(Work work);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // The run's Background while one lives, else nullptr: then nothing is
  // started and everything is done on the run's own thread.
  static Background* Current();

  // How many threads may read directories ahead: none on one core or below
  // kReadersFrom, else one per core besides the run's own, at most 4 and no
  // more than there are directories.
  int Readers() const { return readers_; }
  // Whether a long list may be written and flushed on threads of its own.
  bool Writers() const { return writers_; }

  using Id = std::uint64_t;
  // Starts work on a thread that takes no signal (StartQuietThread); stop,
  // called on this thread, asks the work to end soon when the Background
  // ends before its owner has joined it. 0 when no thread could be started.
  Id Start(std::function<void()> work, std::function<void()> stop);
  // Waits for a thread whose work has been told to end. Nothing for a thread
  // that has been joined already (with the Background that started it).
  static void Join(Id id);

  // The threads started by every Background so far (never reset).
  static std::uint64_t Started();

 private:
  struct Lane {
    Id id = 0;
    std::thread thread;
    std::function<void()> stop;
  };
  int readers_ = 0;
  bool writers_ = false;
  std::vector<Lane> lanes_;
  Background* outer_ = nullptr;
};

}  // namespace platform
