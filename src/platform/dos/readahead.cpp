// The read-ahead pool: its threads, the directories they hold within the
// budget, and the data files they ask the disk for.
#include "platform/dos/readahead.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos/hostguess.h"
#include "platform/sys/background.h"
#include "platform/sys/clock.h"
#include "platform/sys/syscalls.h"

namespace dos {
namespace {

// What the read-ahead of a plan may hold, and on how many threads.
std::size_t ReadAheadBudget = kReadAheadBudget;
int ReadAheadThreads = -1;
int64_t DirectorySettleNs = 3'000'000'000;
std::atomic<uint64_t> ReadAhead{0};

// Asks the disk for a file that is going to be read (O_NONBLOCK: a FIFO is
// not waited for; only a plain file is asked for); its size.
std::size_t AskDisk(const HostGuess& file) {
  int fd = OpenGuess(file, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return 0;
  struct stat st;
  std::size_t size = 0;
  if (sys::FStat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      sys::FAdvise(fd, 0, 0, POSIX_FADV_WILLNEED) == 0)
    size = static_cast<std::size_t>(std::min<uint64_t>(st.st_size, SIZE_MAX));  // 32 bits
  sys::Close(fd);
  return size;
}

// How much of the data files the disk is asked for ahead of the searching
// thread: enough to keep it busy, little enough to stay in the page cache.
constexpr std::size_t kAskAhead = 64 << 20;

// How many directories a reader may hold read ahead of the searching thread
// (besides the budget): enough for the readers to keep ahead of it; holding
// more buys nothing but memory.
constexpr std::size_t kDirsAhead = 3;

// The memory of a directory of up to this size is kept for the next one.
constexpr std::size_t kSpareBytes = 256 << 10;

// One planned directory. The searching thread and the readers share it under
// the pool's mutex; stamp, usable and entries belong to the reader while the
// state is kReading and to the searching thread once it is kReady.
struct PlannedDir {
  enum class State : uint8_t { kWaiting, kReading, kReady, kGone };
  std::string dosName;
  HostGuess where;
  std::vector<HostGuess> dataFiles;  // read before its search
  std::size_t asked = 0;             // bytes of them asked for
  State state = State::kWaiting;
  bool dropped = false;     // no longer wanted: its reader stops
  std::size_t charged = 0;  // bytes counted against the budget
  bool usable = false;
  FileStamp stamp;  // taken before the entries were read
  DirEntries entries;
};

// The threads of a plan. Directories are started in the plan's order while
// the bytes held (read, or being read) stay within the budget; the head,
// the next directory the searching thread will ask for, is always read on.
// A reader past the budget waits for room or for its directory to become the
// head. Directories the searching thread passes by are dropped. One more
// thread asks the disk for the data files, up to kAskAhead bytes ahead.
class ReadAheadPool {
 public:
  ~ReadAheadPool() { Stop(); }

  void Start(std::vector<PlannedDir> items, std::size_t budget, int threads, int64_t settleNs) {
    Stop();
    items_ = std::move(items);
    for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].dosName, i);
    budget_ = budget;
    settleNs_ = settleNs;
    spareRoom_ = static_cast<std::size_t>(threads);
    askerAt_ = kNone;
    platform::Background* background = platform::Background::Current();
    if (!background) return;
    // Fewer threads, or none: what is not read ahead is read when searched.
    auto stop = [this] { AskToStop(); };
    for (int t = 0; t < threads && static_cast<std::size_t>(t) < items_.size(); ++t)
      if (platform::Background::Id id = background->Start([this] { Work(); }, stop))
        threads_.push_back(id);
    bool files = false;
    for (const PlannedDir& item : items_) files |= !item.dataFiles.empty();
    if (files && !threads_.empty())
      if (platform::Background::Id id = background->Start([this] { AskForDataFiles(); }, stop))
        threads_.push_back(id);
  }

  void Stop() {
    AskToStop();
    for (platform::Background::Id id : threads_) platform::Background::Join(id);
    threads_.clear();
    items_.clear();
    disposed_.clear();
    spares_.clear();
    index_.clear();
    next_ = head_ = held_ = asked_ = 0;
    stop_ = false;
  }

  // The directory read ahead for a DOS name at its first search; false when
  // there is none (not planned, not read, or not readable then).
  bool Take(const std::string& dosName, TakenAhead& out) {
    if (threads_.empty()) return false;
    auto found = index_.find(dosName);
    if (found == index_.end()) return false;
    std::size_t j = found->second;
    std::unique_lock lock(mutex_);
    if (j < head_ || stop_) return false;  // passed by already, or the readers are gone
    bool passed = j > head_;
    for (std::size_t k = head_; k < j; ++k) Drop(items_[k]);
    for (std::size_t k = head_; k <= j; ++k) {  // their files are being read
      asked_ -= items_[k].asked;
      items_[k].asked = 0;
    }
    head_ = j;
    if (next_ < j) next_ = j;  // those passed by are never started
    PlannedDir& item = items_[j];
    if (item.state == PlannedDir::State::kReading) {  // the readers go on meanwhile
      Moved(passed);
      ready_.wait(lock, [&] { return item.state != PlannedDir::State::kReading; });
    }
    bool got = item.state == PlannedDir::State::kReady && item.usable;
    if (got) {
      out.stamp = item.stamp;
      out.entries = std::move(item.entries);
    }
    item.entries = DirEntries();
    Uncharge(item);
    item.state = PlannedDir::State::kGone;
    head_ = j + 1;
    if (next_ < head_) next_ = head_;  // one not yet started is read by the searching thread
    Moved(passed);
    return got;
  }

  // Directories the searching thread is done with, given back to the system
  // by a reader: freeing mapped memory stops every thread of the program a
  // moment, and the searching thread has better things to do.
  void Dispose(DirEntries&& entries) {
    {
      std::lock_guard lock(mutex_);
      if (!threads_.empty()) {
        disposed_.push_back(std::move(entries));
        return;
      }
    }
    DirEntries gone = std::move(entries);
  }

 private:
  // The threads end soon: each at its next look at the pool.
  void AskToStop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    room_.notify_all();
    asker_.notify_all();
  }

  // The head moved on (past others too when passed), and what it and those
  // passed held or had asked for was let go. Each wakes only the threads
  // that may go on: a wake-up costs the waker far more than a look at the
  // pool.
  void Moved(bool passed) {
    if (passed)
      work_.notify_all();
    else
      work_.notify_one();  // one more directory may be started
    room_.notify_all();    // none, but when the budget is spent
    WakeAsker();
  }

  // Bytes held were let go by a reader.
  void Freed() {
    work_.notify_one();
    room_.notify_all();
  }

  void Drop(PlannedDir& item) {
    if (item.state == PlannedDir::State::kReading) {
      item.dropped = true;
      return;
    }
    disposed_.push_back(std::move(item.entries));
    Uncharge(item);
    item.state = PlannedDir::State::kGone;
  }

  // Its bytes no longer count against the budget.
  void Uncharge(PlannedDir& item) {
    held_ -= item.charged;
    item.charged = 0;
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] {
        return stop_ || !disposed_.empty() ||
               (next_ < items_.size() &&
                ((held_ < budget_ && next_ < head_ + kDirsAhead) || next_ == head_));
      });
      if (stop_) return;
      if (!disposed_.empty()) {
        std::vector<DirEntries> gone = std::move(disposed_);
        disposed_.clear();
        for (DirEntries& entries : gone)
          if (spares_.size() < spareRoom_ && Spare(entries)) spares_.push_back(std::move(entries));
        lock.unlock();
        gone.clear();
        lock.lock();
        continue;
      }
      std::size_t i = next_++;
      PlannedDir& item = items_[i];
      item.state = PlannedDir::State::kReading;
      DirEntries spare;
      if (!spares_.empty()) {
        spare = std::move(spares_.back());
        spares_.pop_back();
      }
      WakeAsker();  // its data files may be asked for now
      lock.unlock();
      Read(i, spare);
      lock.lock();
      if (Spare(spare) && spares_.size() < spareRoom_) spares_.push_back(std::move(spare));
      bool freed = (item.dropped || !item.usable) && item.charged > 0;
      if (item.dropped || !item.usable) {
        item.entries = DirEntries();
        Uncharge(item);
      }
      item.state = item.dropped ? PlannedDir::State::kGone : PlannedDir::State::kReady;
      ready_.notify_all();
      if (freed) Freed();
    }
  }

  // One directory being read, for the bytes its entries may take.
  struct Reading {
    ReadAheadPool* pool;
    std::size_t i;
    static bool MayHold(void* reading, std::size_t bytes) {
      auto* r = static_cast<Reading*>(reading);
      return r->pool->HoldWithinBudget(r->i, bytes);
    }
  };

  // Whether the memory of entries no longer needed is kept for the next
  // directory a reader reads: unmapping it would stop every thread of the
  // program a moment, and a fresh mapping's pages must be faulted in again.
  static bool Spare(const DirEntries& entries) {
    return entries.packed.Mapped() && entries.table.Mapped() && entries.Bytes() <= kSpareBytes;
  }

  // Reads one directory, into the memory of spare when it has some, without
  // the lock; never throws.
  void Read(std::size_t i, DirEntries& spare) {
    PlannedDir& item = items_[i];
    item.usable = false;
    try {
      int64_t now = CoarseClockNs();
      int fd = OpenGuess(item.where, O_RDONLY | O_DIRECTORY);
      if (fd < 0) return;
      struct stat st;
      if (sys::FStat(fd, &st) != 0) {
        sys::Close(fd);
        return;
      }
      item.stamp = StatStamp(st);
      if (item.stamp.ctimeNs >= now - settleNs_) {  // just changed: read when searched
        sys::Close(fd);
        return;
      }
      bool whole = false;
      Reading reading{this, i};
      item.entries = ReadEntries(fd, st, &Reading::MayHold, &reading, whole, &spare);
      item.usable = whole;
      if (whole) ReadAhead.fetch_add(1, std::memory_order_relaxed);
    } catch (...) {  // out of memory: read when searched
      item.usable = false;
    }
  }

  // Asks the disk for the data files in the plan's order, no further ahead
  // than the directories being read, while those asked for ahead of the head
  // stay within kAskAhead.
  void AskForDataFiles() {
    std::unique_lock lock(mutex_);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      for (const HostGuess& file : items_[i].dataFiles) {
        askerAt_ = i;
        asker_.wait(lock, [&] { return stop_ || AskerMayGo(); });
        if (stop_) return;
        if (i < head_) break;  // being read already
        lock.unlock();
        std::size_t bytes = AskDisk(file);
        lock.lock();
        if (i < head_) continue;
        asked_ += bytes;
        items_[i].asked += bytes;
      }
    }
    askerAt_ = kNone;
  }

  // Whether the asker, at the data files of directory askerAt_, may ask for
  // them (or pass them by, being read already).
  bool AskerMayGo() const { return askerAt_ < head_ || (asked_ < kAskAhead && askerAt_ <= next_); }
  void WakeAsker() {
    if (AskerMayGo()) asker_.notify_one();
  }

  // Counts the bytes a reader is about to hold; waits while they are past the
  // budget and its directory is not the head. False: stop reading.
  bool HoldWithinBudget(std::size_t i, std::size_t bytes) {
    std::unique_lock lock(mutex_);
    PlannedDir& item = items_[i];
    bool less = bytes < item.charged;
    held_ = held_ - item.charged + bytes;
    item.charged = bytes;
    if (less) Freed();
    room_.wait(lock, [&] { return stop_ || item.dropped || held_ <= budget_ || i == head_; });
    return !stop_ && !item.dropped;
  }

  std::mutex mutex_;
  std::condition_variable work_;   // idle readers: a directory to start, or some to free
  std::condition_variable room_;   // readers past the budget: room, a new head, a drop
  std::condition_variable asker_;  // the data files' asker: a directory started, a new head
  std::condition_variable ready_;  // the searching thread: a directory read
  std::vector<PlannedDir> items_;
  // Of the DOS names; read only while the threads run.
  std::unordered_map<std::string, std::size_t> index_;
  std::size_t next_ = 0;   // the next directory to start
  std::size_t head_ = 0;   // the next directory the searching thread asks for
  std::size_t held_ = 0;   // bytes of the directories read or being read
  std::size_t asked_ = 0;  // bytes of the data files asked for past the head
  std::size_t budget_ = 0;
  int64_t settleNs_ = 0;
  bool stop_ = false;
  std::vector<DirEntries> disposed_;  // for a reader to free
  std::vector<DirEntries> spares_;    // at most spareRoom_, one a reader
  std::size_t spareRoom_ = 0;
  static constexpr std::size_t kNone = ~std::size_t{0};
  std::size_t askerAt_ = kNone;  // the directory whose data files the asker is at
  std::vector<platform::Background::Id> threads_;
};

ReadAheadPool& Pool() {
  static ReadAheadPool pool;
  return pool;
}

int ThreadCount() {
  if (ReadAheadThreads >= 0) return ReadAheadThreads;
  const platform::Background* background = platform::Background::Current();
  return background ? background->Readers() : 0;
}

}  // namespace

void StartReadAhead(const std::vector<std::string>& dirNames,
                    const std::vector<std::string>& dataFiles,
                    const std::function<bool(const std::string&)>& known) {
  EndDirectoryPlan();
  int threads = ThreadCount();
  if (threads <= 0) return;
  std::vector<PlannedDir> items;
  std::unordered_set<std::string> planned;
  // A data file goes with the last directory planned at or before its own
  // (those before the first directory, with the first).
  std::vector<HostGuess> pending;
  for (std::size_t k = 0; k < dirNames.size(); ++k) {
    if (k < dataFiles.size()) pending.push_back(GuessHost(dataFiles[k]));
    const std::string& name = dirNames[k];
    if (!known(name) && planned.insert(name).second) {
      PlannedDir& item = items.emplace_back();
      item.dosName = name;
      item.where = GuessHost(name);
    }
    if (!items.empty()) {
      for (HostGuess& file : pending) items.back().dataFiles.push_back(std::move(file));
      pending.clear();
    }
  }
  Pool().Start(std::move(items), ReadAheadBudget, threads, DirectorySettleNs);
}

void EndDirectoryPlan() { Pool().Stop(); }

bool TakeReadAhead(const std::string& dosName, TakenAhead& out) {
  return Pool().Take(dosName, out);
}

void GiveBackEntries(DirEntries&& entries) { Pool().Dispose(std::move(entries)); }

void SetReadAhead(std::size_t budgetBytes, int threads) {
  ReadAheadBudget = budgetBytes;
  ReadAheadThreads = threads;
}

void SetDirectorySettle(int64_t ns) { DirectorySettleNs = ns; }

uint64_t DirectoriesReadAhead() { return ReadAhead.load(std::memory_order_relaxed); }

}  // namespace dos
