/*
 * Keeps the living Backgrounds as a chain, Running being the innermost and outer_ the next one
 * out, so they must end in reverse order of creation. The constructor only works out the thread
 * budget; Start does not enforce it. Each started thread becomes a lane that Join or the
 * destructor joins.
 */
#include "platform/sys/background.h"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/sys/quietthread.h"
#include "platform/sys/syscalls.h"

namespace platform {

namespace {

Background* Running = nullptr;
Background::Id LastId = 0;  // ids are never used twice

// The cores this process may run on (as taskset or a container's cpuset
// leave them), not every core of the machine.
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sys::SchedGetAffinity(&set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

Background::Background(Work work) : outer_(Running) {
  unsigned cores = UsableCores();
  if (cores >= 2 && work.dirFileBytes >= kReadersFrom) {
    // One core is left for the run itself: 4 cores and 2 directories give min(3, 2) = 2 readers.
    unsigned most = std::min(4u, cores - 1);
    readers_ = static_cast<int>(std::min<std::size_t>(most, work.directories));
  }
  writers_ = work.dirFileBytes >= kWritersFrom;
  Running = this;
}

Background::~Background() {
  for (Lane& lane : lanes_)
    if (lane.stop) lane.stop();
  // Every lane has been asked to stop by now, so they wind down together.
  for (Lane& lane : lanes_) lane.thread.join();
  Running = outer_;
}

Background* Background::Current() { return Running; }

Background::Id Background::Start(std::function<void()> work, std::function<void()> stop) {
  // Room is made first: if push_back had to grow and threw, destroying the still joinable thread
  // would terminate the process.
  lanes_.reserve(lanes_.size() + 1);
  Lane lane;
  try {
    lane.thread = StartQuietThread(std::move(work));
  } catch (const std::system_error&) {
    return 0;
  }
  lane.id = ++LastId;
  lane.stop = std::move(stop);
  lanes_.push_back(std::move(lane));
  return lanes_.back().id;
}

void Background::Join(Id id) {
  for (Background* b = Running; b; b = b->outer_) {
    auto it = std::find_if(b->lanes_.begin(), b->lanes_.end(),
                           [id](const Lane& lane) { return lane.id == id; });
    if (it == b->lanes_.end()) continue;
    it->thread.join();
    b->lanes_.erase(it);
    return;
  }
}

std::uint64_t Background::Started() { return LastId; }

}  // namespace platform
