/*
 * Moves bytes to a file through a second thread: Queue fills a block, Pass puts it in full_, and
 * Run writes it and gives the emptied vector back through empty_. One mutex and one condition
 * variable serve both directions. failed_ is never reset, so either side learns from it to give
 * up. End joins the writer before it stops the flusher, because Run may still call Ask.
 */
#include "platform/dos/writebehind.h"

#include <sys/types.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/dos/errors.h"
#include "platform/dos/writeall.h"

namespace dos {

namespace {

// Each time this many more bytes of the file are written they are flushed to
// the disk: the less is left unflushed when the list ends, the sooner its
// commit.
constexpr off_t kFlushEvery = 1 << 20;

}  // namespace

WriteBehind::WriteBehind(platform::Background& background, int fd)
    : fd_(fd), flusher_(background, fd) {
  thread_ = background.Start([this] { Run(); }, [this] { Abandon(); });
  if (!thread_) {
    flusher_.Stop();
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
}

bool WriteBehind::Queue(std::string_view bytes) {
  while (!bytes.empty()) {
    if (filling_.capacity() < kBlock) filling_.reserve(kBlock);
    std::size_t n = std::min(bytes.size(), kBlock - filling_.size());
    filling_.insert(filling_.end(), bytes.data(), bytes.data() + n);
    bytes.remove_prefix(n);
    if (filling_.size() == kBlock && !Pass()) return false;
  }
  // A rest shorter than kBlock stays in filling_: from empty, 300 KiB passes two blocks and keeps
  // 44 KiB until more bytes or End(true).
  std::lock_guard lock(mutex_);
  return !failed_;
}

bool WriteBehind::End(bool write) {
  if (!thread_) return !failed_;
  if (write && !filling_.empty()) Pass();
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    if (!write) full_.clear();
  }
  changed_.notify_all();
  platform::Background::Join(std::exchange(thread_, 0));
  // The writer has been joined, so failed_ needs no lock here.
  if (flusher_.Stop() != 0) failed_ = true;
  return !failed_;
}

void WriteBehind::Abandon() {
  {
    std::lock_guard lock(mutex_);
    stop_ = failed_ = true;
    full_.clear();
  }
  changed_.notify_all();
}

bool WriteBehind::Pass() {
  std::vector<char> next;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_.size() < kBlocks || failed_; });
    if (failed_) return false;
    full_.push_back(std::move(filling_));
    if (!empty_.empty()) {
      next = std::move(empty_.back());
      empty_.pop_back();
    }
  }
  changed_.notify_all();
  filling_ = std::move(next);
  return true;
}

void WriteBehind::Run() {
  off_t written = 0, flushed = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !full_.empty() || stop_; });
    // Empty here means stop_ is set; blocks queued before End(true) are therefore still written.
    if (full_.empty()) return;
    std::vector<char> block = std::move(full_.front());
    full_.pop_front();
    bool ok = !failed_;
    lock.unlock();
    ok = ok && WriteAll(fd_, block.data(), block.size(), 0, false) == kOk;
    written += static_cast<off_t>(block.size());
    // With full blocks of 128 KiB, every eighth one asks for a flush.
    if (ok && written - flushed >= kFlushEvery) {
      flusher_.Ask();
      flushed = written;
    }
    // clear keeps the storage, so Queue need not reserve again for a recycled block.
    block.clear();
    lock.lock();
    if (!ok) failed_ = true;
    empty_.push_back(std::move(block));
    changed_.notify_all();
  }
}

}  // namespace dos
