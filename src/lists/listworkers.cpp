/*
 * Items pass by pointer through one queue guarded by mutex_: Give appends, a thread in Serve takes
 * the front and runs work_ unlocked, and WaitFor blocks until done is set. An item must therefore
 * stay alive until then. What its work throws is kept in it for WaitFor.
 */
#include "lists/listworkers.h"

#include <algorithm>
#include <utility>

#include "platform/dossys.h"
#include "platform/quietthread.h"

namespace {

int Workers = -1;

}  // namespace

ListWorkers::ListWorkers(int threads, std::function<void(WorkItem&)> work)
    : work_(std::move(work)) {
  try {
    for (int i = 0; i < threads; ++i)
      threads_.push_back(platform::StartQuietThread([this] { Serve(); }));
  } catch (...) {
    // No destructor runs after a throwing constructor, and destroying a joinable thread terminates
    // the program, so those already started are joined here.
    Stop();
    throw;
  }
}

ListWorkers::~ListWorkers() { Stop(); }

void ListWorkers::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  given_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void ListWorkers::Give(WorkItem& item) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    item.done = false;
    queue_.push_back(&item);
    // A busy thread tests the queue before it sleeps, so only an idle one needs waking.
    wake = idle_ > 0;
  }
  if (wake) given_.notify_one();
}

void ListWorkers::WaitFor(WorkItem& item) {
  std::unique_lock lock(mutex_);
  waiting_ = true;
  finished_.wait(lock, [&] { return item.done; });
  waiting_ = false;
  if (item.failure) std::rethrow_exception(std::exchange(item.failure, nullptr));
}

void ListWorkers::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    given_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    --idle_;
    if (stop_) return;
    WorkItem* item = queue_.front();
    queue_.pop_front();
    lock.unlock();
    try {
      work_(*item);
    } catch (...) {
      item->failure = std::current_exception();
    }
    lock.lock();
    item->done = true;
    if (waiting_) finished_.notify_one();
  }
}

void SetListWorkers(int workers) { Workers = workers; }

int ListWorkerCount() {
  if (Workers >= 0) return Workers;
  int cores = static_cast<int>(dos::UsableCores());
  // 2 cores give 0 workers, 4 give 2, 8 give 3.
  return std::clamp(cores - 2, 0, 3);
}
