// A few threads that list pieces of the areas while the list run reads the
// next ones and writes out those done, in their order.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// One job for the workers; done is set (under their lock) once it is done.
struct WorkItem {
  bool done = false;
  std::exception_ptr failure;  // what the work threw
};

class ListWorkers {
 public:
  // threads (at least 1) run work on each item given, in any order.
  ListWorkers(int threads, std::function<void(WorkItem&)> work);
  // The items given and not yet begun are dropped; the threads end.
  ~ListWorkers();
  ListWorkers(const ListWorkers&) = delete;
  ListWorkers& operator=(const ListWorkers&) = delete;

  void Give(WorkItem& item);
  // Waits until the item is done; throws again what its work threw.
  void WaitFor(WorkItem& item);

 private:
  void Serve();
  void Stop();
  std::function<void(WorkItem&)> work_;
  std::mutex mutex_;
  std::condition_variable given_, finished_;
  std::deque<WorkItem*> queue_;
  int idle_ = 0;
  bool waiting_ = false;  // the list run waits for an item
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// How many workers a list run uses: -1 as suit the machine (0 to 3, as
// cores are left over); 0 lists every piece in the run's own thread.
void SetListWorkers(int workers);
int ListWorkerCount();
