#include "platform/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/background.h"
#include "platform/errors.h"
#include "platform/syscalls.h"
#include "platform/walk.h"

namespace dos {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A write beyond RLIMIT_FSIZE must fail with EFBIG rather than kill the run.
void IgnoreFileSizeSignal() {
  static bool done = false;
  if (done) return;
  done = true;
  struct sigaction old;
  if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
    ::signal(SIGXFSZ, SIG_IGN);
}

bool EndsWithSeparator(std::string_view dosName) {
  return !dosName.empty() && IsSeparator(dosName.back());
}

int OpenForReading(std::string_view dosName, std::string& path, int& fd) {
  Walked walked;
  int r = WalkName(dosName, LinkRule::kShared, FinalStep::kOpen, kDiskReadError, walked);
  path = walked.spelled;
  CloseWalkedDir(walked);
  if (r) return r;
  if (walked.name.empty()) return kFileNotFound;
  fd = walked.fileFd;
  struct stat st;
  int refused = sys::FStat(fd, &st) != 0     ? FromErrno(errno, kDiskReadError)
                : !S_ISREG(st.st_mode)       ? kAccessDenied
                : EndsWithSeparator(dosName) ? kPathNotFound  // "NAME\"
                                             : kOk;
  if (refused) {
    sys::Close(fd);
    fd = -1;
    return refused;
  }
  // O_NONBLOCK (so that a FIFO cannot hang the open; it is refused above)
  // means nothing for a plain file, so it may stay.
  return kOk;
}

constexpr std::string_view kTag = "pelorin-";

// The name of the new file while it has one: beside the target, hidden, with
// the process id that a later run looks for.
std::string NamedTemporary(const std::string& base, unsigned serial) {
  return "." + base.substr(0, 200) + "." + std::string(kTag) + std::to_string(::getpid()) + "-" +
         std::to_string(serial) + ".tmp";
}

// The process id of a temporary name of base (".<base>.pelorin-<pid>-<n>.tmp",
// or ".<base>.<pid>-<n>.tmp" of earlier versions); 0 for any other name.
pid_t TemporaryOwner(std::string_view entry, const std::string& base) {
  std::string prefix = "." + base.substr(0, 200) + ".";
  if (entry.substr(0, prefix.size()) != prefix || !EndsWith(entry, ".tmp")) return 0;
  std::string_view rest = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
  if (rest.substr(0, kTag.size()) == kTag) rest.remove_prefix(kTag.size());
  auto digits = [](std::string_view t) {
    return !t.empty() && t.size() <= 9 && t.find_first_not_of("0123456789") == std::string::npos;
  };
  std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) ||
      !digits(rest.substr(dash + 1)))
    return 0;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

// Removes the temporary files of base that a run killed before its commit
// left in the directory: those whose process is gone. What cannot be read or
// removed stays; it does not stop the run.
void RemoveLeftovers(int dirFd, const std::string& base) {
  DIR* d = sys::OpenDir(dirFd, ".");
  if (!d) return;
  std::vector<std::string> gone;
  while (dirent* e = sys::ReadDir(d)) {
    pid_t owner = TemporaryOwner(e->d_name, base);
    if (owner <= 0 || owner == ::getpid()) continue;
    if (sys::Kill(owner, 0) != 0 && errno == ESRCH) gone.emplace_back(e->d_name);
  }
  sys::CloseDir(d);
  for (const std::string& name : gone) {
    struct stat st;
    if (sys::FStatAt(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      sys::UnlinkAt(dirFd, name.c_str(), 0);
  }
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The errors of an O_TMPFILE open that mean the file system cannot make an
// unnamed file (or the kernel does not know the flag).
bool NoUnnamedFiles(int e) { return e == EOPNOTSUPP || e == EISDIR || e == EINVAL; }

int WriteAll(int fd, const char* data, std::size_t size, off_t at, bool positioned) {
  while (size > 0) {
    ssize_t n = positioned ? sys::PWrite(fd, data, size, at) : sys::Write(fd, data, size);
    if (n <= 0) return kDiskWriteError;
    data += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return kOk;
}

}  // namespace

// The old file of a replacement this long is let go after the directory's
// flush.
constexpr off_t kHoldOldFrom = 1 << 20;

// Past this many bytes a file is written from a thread of its own.
constexpr off_t kBehindFrom = 4 << 20;
// Each time this many more bytes of it are written they are flushed to the
// disk: the less is left unflushed when the list ends, the sooner its commit.
constexpr off_t kFlushEvery = 1 << 20;

// Flushes a file being written to the disk from a thread of its own, a MiB
// or so behind the writing, so that the disk takes the bytes in while the list
// is still being formed and the flush of the commit has little left to wait
// for (on a virtual disk the final flush otherwise waits for every byte of
// the file). What a flush reports is kept and told at the end, since the
// system tells a write error to one flush only.
class SyncBehind {
 public:
  // Throws std::system_error when no thread can be started.
  SyncBehind(platform::Background& background, int fd) : fd_(fd) {
    thread_ = background.Start([this] { Run(); }, [this] { Stop(false); });
    if (!thread_)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  ~SyncBehind() { Stop(); }
  SyncBehind(const SyncBehind&) = delete;
  SyncBehind& operator=(const SyncBehind&) = delete;

  // Asks for a flush of what has been written so far.
  void Ask() {
    {
      std::lock_guard lock(mutex_);
      asked_ = true;
    }
    changed_.notify_one();
  }
  // Waits for the flush under way, if any (join); the errno of the first
  // that failed, or 0.
  int Stop(bool join = true) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_one();
    if (join) platform::Background::Join(std::exchange(thread_, 0));
    return error_;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return asked_ || stop_; });
      if (stop_) return;
      asked_ = false;
      lock.unlock();
      int r = sys::FDataSync(fd_);
      int e = errno;
      lock.lock();
      if (r != 0 && e != EINVAL && error_ == 0) error_ = e;
    }
  }
  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;  // under mutex_
  bool stop_ = false;   // under mutex_
  int error_ = 0;       // under mutex_ while the thread runs
  platform::Background::Id thread_ = 0;
};

// Writes a long file from a thread of its own. The writing thread hands its
// bytes over a block at a time (waiting while kBlocks are in hand) and goes
// on forming the list while the system takes them in; every kFlushEvery
// bytes written are flushed behind (SyncBehind). The first failure is kept
// and told by the next hand-over or by the end; a Background that ends
// first drops what is left, which counts as a failure.
class WriteBehind {
 public:
  // Throws std::system_error when no thread can be started.
  WriteBehind(platform::Background& background, int fd) : fd_(fd), flusher_(background, fd) {
    thread_ = background.Start([this] { Run(); }, [this] { Abandon(); });
    if (!thread_) {
      flusher_.Stop();
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
  }
  ~WriteBehind() { End(false); }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // False once a write or flush has failed.
  bool Hand(std::string_view bytes) {
    while (!bytes.empty()) {
      if (filling_.capacity() < kBlock) filling_.reserve(kBlock);
      std::size_t n = std::min(bytes.size(), kBlock - filling_.size());
      filling_.insert(filling_.end(), bytes.data(), bytes.data() + n);
      bytes.remove_prefix(n);
      if (filling_.size() == kBlock && !Pass()) return false;
    }
    std::lock_guard lock(mutex_);
    return !failed_;
  }

  // Writes what is left (write) or drops it, and ends the thread; false when
  // anything failed.
  bool End(bool write) {
    if (!thread_) return !failed_;
    if (write && !filling_.empty()) Pass();
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      if (!write) full_.clear();
    }
    changed_.notify_all();
    platform::Background::Join(std::exchange(thread_, 0));
    if (flusher_.Stop() != 0) failed_ = true;
    return !failed_;
  }

 private:
  // Ends the thread soon, the blocks not yet written dropped.
  void Abandon() {
    {
      std::lock_guard lock(mutex_);
      stop_ = failed_ = true;
      full_.clear();
    }
    changed_.notify_all();
  }

  static constexpr std::size_t kBlock = 128 << 10;
  static constexpr std::size_t kBlocks = 2;

  // Hands the block being filled over and takes an empty one.
  bool Pass() {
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

  void Run() {
    off_t written = 0, flushed = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !full_.empty() || stop_; });
      if (full_.empty()) return;
      std::vector<char> block = std::move(full_.front());
      full_.pop_front();
      bool ok = !failed_;
      lock.unlock();
      for (std::size_t at = 0; ok && at < block.size();) {
        ssize_t n = sys::Write(fd_, block.data() + at, block.size() - at);
        ok = n > 0;
        if (ok) at += static_cast<std::size_t>(n);
      }
      written += static_cast<off_t>(block.size());
      if (ok && written - flushed >= kFlushEvery) {
        flusher_.Ask();
        flushed = written;
      }
      block.clear();
      lock.lock();
      if (!ok) failed_ = true;
      empty_.push_back(std::move(block));
      changed_.notify_all();
    }
  }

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

// DOS cut full names to 79 characters; a host path is used whole (a
// ShortString holds at most 255). A NUL would end the name early on the host,
// so a name holding one is not found.
std::string ResolveName(std::string_view dosName, int& err) {
  Walked walked;
  int r = WalkName(dosName, LinkRule::kAny, FinalStep::kLookUp, kDiskReadError, walked);
  CloseWalkedDir(walked);
  // Any other failure is left to what is done with the name.
  err = r == kPathNotFound ? r : kOk;
  return err ? std::string() : walked.spelled;
}

FileIdentity IdentityOf(std::string_view dosName, int& err) {
  FileIdentity id;
  Walked walked;
  err = WalkName(dosName, LinkRule::kAny, FinalStep::kFollow, kDiskReadError, walked);
  if (err == kPathNotFound) err = kOk;  // names no file: the same as none
  if (err || walked.name.empty()) {
    CloseWalkedDir(walked);
    return id;
  }
  struct stat st = walked.st;
  if (walked.examined || sys::FStatAt(walked.dirFd, walked.name.c_str(), &st, 0) == 0) {
    id = {true,
          true,
          static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          {},
          static_cast<std::uint64_t>(st.st_size)};
  } else if (errno != ENOENT && errno != ENOTDIR) {
    err = FromErrno(errno, kDiskReadError);
  } else if (sys::FStatAt(walked.dirFd, ".", &st, 0) == 0) {
    id = {true,
          false,
          static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          walked.name,
          0};
  } else {
    err = FromErrno(errno, kDiskReadError);
  }
  CloseWalkedDir(walked);
  return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.named && b.named && a.exists == b.exists && a.dev == b.dev && a.ino == b.ino &&
         (a.exists || SameIgnoringCase(a.name, b.name));
}

// ---- Replacement

int Replacement::Create(std::string_view dosName, std::string& path, int& fd) {
  Discard(fd);
  IgnoreFileSizeSignal();
  // The target keeps its existing spelling, and (through a symbolic link
  // that may be followed) the file it names. The directory stays open until
  // the commit, so that the new file is put in place in the very directory
  // the walk ended at.
  Walked walked;
  int r = WalkName(dosName, LinkRule::kOwn, FinalStep::kFollow, kDiskWriteError, walked);
  if (r) return r;
  if (walked.name.empty()) return kPathNotFound;
  path = walked.path;
  dirFd_ = walked.dirFd;
  if (dirFd_ == AT_FDCWD) dirFd_ = sys::OpenAt(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0) return FromErrno(errno, kDiskWriteError);
  base_ = walked.name;
  auto fail = [&](int code) {
    Discard(fd);
    return code;
  };
  if (base_ == "." || base_ == "..") return fail(kAccessDenied);
  struct stat st;
  existed_ = sys::FStatAt(dirFd_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!existed_ && errno != ENOENT) return fail(FromErrno(errno, kDiskWriteError));
  // DOS would not overwrite a read-only file, whoever asks; and what is not
  // a plain file (a directory, a device, a FIFO, a link that appeared since)
  // is never replaced by one.
  if (existed_ && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)) return fail(kAccessDenied);
  oldSize_ = existed_ ? st.st_size : 0;
  if (EndsWithSeparator(dosName)) return fail(kPathNotFound);  // "NAME\" names no file
  RemoveLeftovers(dirFd_, base_);
  ForgetFinalLookups(base_);

  fd = sys::OpenAt(dirFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  int e = errno;
  if (fd >= 0) {
    // Linked into place through /proc at the commit; without it, named.
    struct stat linked;
    unnamed_ = sys::FStatAt(AT_FDCWD, ProcPath(fd).c_str(), &linked, 0) == 0;
    if (!unnamed_) {
      sys::Close(fd);
      fd = -1;
      e = EOPNOTSUPP;
    }
  }
  if (fd < 0 && !NoUnnamedFiles(e)) return fail(FromErrno(e, kDiskWriteError));
  for (unsigned serial = 1; fd < 0 && serial <= 100; ++serial) {
    tmpName_ = NamedTemporary(base_, serial);
    fd = sys::OpenAt(dirFd_, tmpName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      e = errno;
      tmpName_.clear();
      if (e != EEXIST) return fail(FromErrno(e, kDiskWriteError));
    }
  }
  if (fd < 0) return fail(kAccessDenied);
  if (existed_) {
    // The replacement keeps the old file's owner (when allowed) and mode.
    if (sys::FChown(fd, st.st_uid, st.st_gid) != 0) {
    }
    if (sys::FChmod(fd, st.st_mode & 07777) != 0) return fail(FromErrno(errno, kDiskWriteError));
  }
  return kOk;
}

int Replacement::Commit(int& fd) {
  int r = kOk;
  if (sys::FSync(fd) != 0 && errno != EINVAL) r = kDiskWriteError;
  if (r == kOk && unnamed_) {
    // Linked straight to the target's name when there is none, else under a
    // name of its own that the rename right after puts over the old file.
    std::string proc = ProcPath(fd);
    bool placed = !existed_ && sys::LinkAt(AT_FDCWD, proc.c_str(), dirFd_, base_.c_str(),
                                           AT_SYMLINK_FOLLOW) == 0;
    if (!placed && (existed_ || errno == EEXIST)) {
      for (unsigned serial = 1; tmpName_.empty() && serial <= 100; ++serial) {
        std::string name = NamedTemporary(base_, serial);
        if (sys::LinkAt(AT_FDCWD, proc.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
          tmpName_ = name;
        else if (errno != EEXIST)
          break;
      }
      if (tmpName_.empty()) r = FromErrno(errno, kDiskWriteError);
    } else if (!placed) {
      r = FromErrno(errno, kDiskWriteError);
    }
  } else if (r == kOk) {
    int closed = sys::Close(fd);
    fd = -1;
    if (closed != 0) r = kDiskWriteError;
  }
  // A long file replaced keeps its blocks (held open here) until the new
  // name is on the disk.
  int old = -1;
  if (r == kOk && !tmpName_.empty()) {
    if (existed_ && oldSize_ >= kHoldOldFrom)
      old = sys::OpenAt(dirFd_, base_.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (sys::RenameAt(dirFd_, tmpName_.c_str(), dirFd_, base_.c_str()) != 0) {
      r = FromErrno(errno, kDiskWriteError);
      if (old >= 0) sys::Close(old);
    } else {
      tmpName_.clear();
    }
  }
  if (r != kOk) {
    Discard(fd);
    return r;
  }
  // The data is on the disk: what the close of an unnamed file says no
  // longer matters.
  if (fd >= 0) sys::Close(fd);
  fd = -1;
  ForgetFinalLookups(base_);
  sys::FSync(dirFd_);  // the new name too
  // Only then are the old file's blocks freed: a sync of the directory
  // while they are being freed waits for all of it.
  if (old >= 0) sys::Close(old);
  sys::Close(dirFd_);
  dirFd_ = -1;
  unnamed_ = existed_ = false;
  return kOk;
}

void Replacement::Discard(int& fd) {
  if (fd >= 0) sys::Close(fd);
  fd = -1;
  if (dirFd_ < 0) return;
  if (!tmpName_.empty()) sys::UnlinkAt(dirFd_, tmpName_.c_str(), 0);
  tmpName_.clear();
  sys::Close(dirFd_);
  dirFd_ = -1;
  unnamed_ = existed_ = false;
}

// ---- RecordFile

RecordFile::~RecordFile() {
  if (replacing_.Active())
    replacing_.Discard(fd_);
  else if (fd_ >= 0)
    sys::Close(fd_);
}

int RecordFile::OpenRead(std::string_view dosName) {
  if (fd_ >= 0) Close();
  pos_ = bufStart_ = 0;
  buf_.clear();
  return Set(OpenForReading(dosName, path_, fd_));
}

int RecordFile::CreateReplacing(std::string_view dosName) {
  if (fd_ >= 0) Close();
  pos_ = bufStart_ = 0;
  buf_.clear();
  return Set(replacing_.Create(dosName, path_, fd_));
}

int RecordFile::Commit() {
  if (fd_ < 0) return Set(kFileNotOpen);
  if (!replacing_.Active()) return Close();
  buf_.clear();
  return Set(replacing_.Commit(fd_));
}

// Records are read through a buffer of whole chunks of the file, so that
// reading a file record by record costs one system call per chunk.
int RecordFile::Read(void* record) {
  const void* at = ReadInPlace();
  if (at) std::memcpy(record, at, recordSize_);
  return result_;
}

const void* RecordFile::ReadInPlace() {
  if (fd_ < 0) {
    Set(kFileNotOpen);
    return nullptr;
  }
  off_t bufEnd = bufStart_ + static_cast<off_t>(buf_.size());
  off_t want = pos_ + static_cast<off_t>(recordSize_);
  if (pos_ < bufStart_ || want > bufEnd) {
    if (int r = Fill()) {
      Set(r);
      return nullptr;
    }
    bufEnd = bufStart_ + static_cast<off_t>(buf_.size());
    if (want > bufEnd) {
      Set(kDiskReadError);
      return nullptr;
    }
  }
  const char* at = buf_.data() + (pos_ - bufStart_);
  pos_ = want;
  Set(kOk);
  return at;
}

// The buffer's offset while it holds nothing of the file (its storage
// handed over by TakeRecords): past any record, so the next read fills it.
constexpr off_t kNoneHeld = std::numeric_limits<off_t>::max() / 2;

std::size_t RecordFile::TakeRecords(std::size_t most, std::vector<char>& records,
                                    std::size_t& offset) {
  if (!ReadInPlace()) return 0;
  pos_ -= static_cast<off_t>(recordSize_);
  std::size_t held = static_cast<std::size_t>(bufStart_ + static_cast<off_t>(buf_.size()) - pos_);
  std::size_t count = std::min(most, held / (recordSize_ ? recordSize_ : 1));
  offset = static_cast<std::size_t>(pos_ - bufStart_);
  records.swap(buf_);
  bufStart_ = kNoneHeld;
  pos_ += static_cast<off_t>(count * recordSize_);
  return count;
}

int RecordFile::Fill() {
  std::size_t size = recordSize_ ? recordSize_ : 1;
  std::size_t cap = size > kReadChunk ? size : kReadChunk - kReadChunk % size;
  buf_.resize(cap);
  bufStart_ = pos_;
  std::size_t got = 0;
  while (got < cap) {
    ssize_t n = sys::PRead(fd_, buf_.data() + got, cap - got, bufStart_ + static_cast<off_t>(got));
    if (n < 0) {
      buf_.clear();
      return FromErrno(errno, kDiskReadError);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  buf_.resize(got);
  return kOk;
}

int RecordFile::ReadAt(std::size_t k, void* record) {
  if (int r = Seek(k)) return r;
  return Read(record);
}

int RecordFile::Seek(std::size_t k) {
  if (fd_ < 0) return Set(kFileNotOpen);
  pos_ = static_cast<off_t>(k * recordSize_);
  return Set(kOk);
}

int RecordFile::Write(const void* record) {
  if (fd_ < 0) return Set(kFileNotOpen);
  buf_.clear();
  int r = WriteAll(fd_, static_cast<const char*>(record), recordSize_, pos_, true);
  if (r != kOk) {
    Close();
    return Set(r);
  }
  pos_ += static_cast<off_t>(recordSize_);
  return Set(kOk);
}

long RecordFile::Size() {
  if (fd_ < 0) {
    Set(kFileNotOpen);
    return -1;
  }
  struct stat st;
  if (sys::FStat(fd_, &st) != 0) {
    Set(FromErrno(errno, kDiskReadError));
    return -1;
  }
  Set(kOk);
  return static_cast<long>(st.st_size / static_cast<off_t>(recordSize_ ? recordSize_ : 1));
}

bool RecordFile::Eof() {
  if (fd_ < 0) {
    Set(kFileNotOpen);
    return true;
  }
  Set(kOk);
  // The end is where less than one whole record is left.
  off_t next = pos_ + static_cast<off_t>(recordSize_);
  if (pos_ >= bufStart_ && next <= bufStart_ + static_cast<off_t>(buf_.size())) return false;
  struct stat st;
  if (sys::FStat(fd_, &st) != 0) {
    Set(FromErrno(errno, kDiskReadError));
    return true;
  }
  return next > st.st_size;
}

// Closing a replacing create that was never committed drops it: the old file
// stays as it was.
int RecordFile::Close() {
  if (fd_ < 0) return Set(kFileNotOpen);
  buf_.clear();
  if (replacing_.Active()) {
    replacing_.Discard(fd_);
    return Set(kOk);
  }
  sys::Close(fd_);
  fd_ = -1;
  return Set(kOk);
}

// ---- TextReader

TextReader::~TextReader() { Close(); }

int TextReader::Open(std::string_view dosName) {
  Close();
  ended_ = false;
  pos_ = end_ = 0;
  std::string path;
  result_ = OpenForReading(dosName, path, fd_);
  if (result_ == kOk) buf_.resize(kReadChunk);
  return result_;
}

void TextReader::Close() {
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
  ended_ = true;
  buf_.clear();
  buf_.shrink_to_fit();
  pos_ = end_ = 0;
}

// The next chunk of the file; 0 at its end (or on a read error, which is left
// in IOResult()).
int TextReader::Fill() {
  pos_ = end_ = 0;
  if (fd_ < 0) return 0;
  ssize_t n = sys::Read(fd_, buf_.data(), buf_.size());
  if (n < 0) {
    result_ = FromErrno(errno, kDiskReadError);
    return 0;
  }
  end_ = static_cast<std::size_t>(n);
  return static_cast<int>(n);
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (ended_) return false;
  bool started = false;
  for (;;) {
    if (pos_ == end_ && Fill() == 0) {
      ended_ = true;
      return started;
    }
    const char* data = buf_.data();
    std::size_t stop = pos_;
    while (stop < end_ && data[stop] != '\r' && data[stop] != '\n' && data[stop] != 26) ++stop;
    if (stop > pos_) started = true;
    if (line.size() < 255) line.append(data + pos_, std::min(stop - pos_, 255 - line.size()));
    pos_ = stop;
    if (stop == end_) continue;
    if (data[stop] == 26) {
      ended_ = true;
      return started;
    }
    ++pos_;
    if (data[stop] == '\n') return true;
    // The CR; an LF right after it belongs to the line end.
    if (pos_ == end_ && Fill() == 0) return true;
    if (buf_[pos_] == '\n') ++pos_;
    return true;
  }
}

bool TextReader::ReadText(std::string& text, std::size_t most) {
  text.clear();
  while (!ended_) {
    if (pos_ == end_ && Fill() == 0) {
      ended_ = true;
      break;
    }
    const char* data = buf_.data();
    const char* stop = std::find(data + pos_, data + end_, '\x1A');
    std::size_t n = static_cast<std::size_t>(stop - (data + pos_));
    if (text.size() + n > most) {
      text.append(data + pos_, most - text.size());
      return false;
    }
    text.append(data + pos_, n);
    pos_ += n;
    if (pos_ < end_) ended_ = true;  // the Ctrl-Z
  }
  return result_ == kOk;
}

void TextReader::ReadFrom(std::string_view text) {
  Close();
  buf_.assign(text.begin(), text.end());
  pos_ = 0;
  end_ = buf_.size();
  ended_ = false;
  result_ = kOk;
}

// ---- TextWriter

TextWriter::TextWriter(std::size_t bufferSize) : cap_(bufferSize) {}

TextWriter::~TextWriter() { Drop(); }

// The threads on the file end before it is closed and dropped.
void TextWriter::Drop() {
  behind_.reset();
  replacing_.Discard(fd_);
}

int TextWriter::CreateReplacing(std::string_view dosName) {
  Drop();
  buf_.clear();
  buf_.reserve(cap_);
  written_ = kicked_ = 0;
  return result_ = replacing_.Create(dosName, path_, fd_);
}

int TextWriter::FlushBuffer() {
  int r = WriteOut(buf_);
  buf_.clear();
  return r;
}

int TextWriter::WriteOut(std::string_view bytes) {
  if (fd_ < 0) return result_ = kFileNotOpen;
  written_ += static_cast<off_t>(bytes.size());
  if (behind_) {
    if (behind_->Hand(bytes)) return result_ = kOk;
    Drop();
    return result_ = kDiskWriteError;
  }
  if (int r = WriteAll(fd_, bytes.data(), bytes.size(), 0, false)) {
    Drop();
    return result_ = r;
  }
  // A long list is written and flushed behind the list run from here on,
  // or (without a thread for it) its writing to the disk is started.
  if (written_ - kicked_ >= kBehindFrom) {
    platform::Background* background = platform::Background::Current();
    if (!kicked_ && background && background->Writers()) {
      try {
        behind_ = std::make_unique<WriteBehind>(*background, fd_);
      } catch (const std::system_error&) {
      }
    }
    if (!behind_) sys::SyncFileRange(fd_, kicked_, written_ - kicked_, SYNC_FILE_RANGE_WRITE);
    kicked_ = written_;
  }
  return result_ = kOk;
}

int TextWriter::Write(std::string_view text) {
  if (fd_ < 0) return result_ = kFileNotOpen;
  if (buf_.empty() && text.size() >= cap_) return WriteOut(text);  // no copy needed
  buf_.append(text);
  if (buf_.size() >= cap_) return FlushBuffer();
  return result_ = kOk;
}

int TextWriter::WriteThrough(std::string_view text) {
  if (!behind_) return Write(text);
  if (int r = FlushBuffer()) return r;
  return WriteOut(text);
}

int TextWriter::WriteLine(std::string_view text) {
  if (int r = Write(text)) return r;
  return Write("\r\n");
}

// The threads on the file end once they are done with it; false when a
// write or flush of theirs failed.
bool TextWriter::EndThreads() {
  bool ok = !behind_ || behind_->End(true);
  behind_.reset();
  return ok;
}

int TextWriter::SyncAhead() {
  if (fd_ < 0) return result_ = kFileNotOpen;
  if (int r = FlushBuffer()) return r;
  if (!EndThreads()) {
    Drop();
    return result_ = kDiskWriteError;
  }
  if (written_ > kicked_)
    sys::SyncFileRange(fd_, kicked_, written_ - kicked_, SYNC_FILE_RANGE_WRITE);
  kicked_ = written_;
  return result_ = kOk;
}

int TextWriter::Prepend(std::string_view bytes) {
  if (fd_ < 0) return result_ = kFileNotOpen;
  if (int r = FlushBuffer()) return r;
  if (!EndThreads()) {
    Drop();
    return result_ = kDiskWriteError;
  }
  // From the end backwards, a block at a time, so that no byte is written
  // over before it is moved.
  const auto shift = static_cast<off_t>(bytes.size());
  std::string block(std::min<off_t>(written_, 1 << 20), '\0');
  for (off_t end = written_; end > 0 && shift > 0;) {
    off_t start = std::max<off_t>(0, end - static_cast<off_t>(block.size()));
    auto size = static_cast<std::size_t>(end - start);
    for (std::size_t got = 0; got < size;) {
      ssize_t n = sys::PRead(fd_, block.data() + got, size - got, start + static_cast<off_t>(got));
      if (n <= 0) {
        Drop();
        return result_ = kDiskWriteError;
      }
      got += static_cast<std::size_t>(n);
    }
    if (int r = WriteAll(fd_, block.data(), size, start + shift, true)) {
      Drop();
      return result_ = r;
    }
    end = start;
  }
  if (int r = WriteAll(fd_, bytes.data(), bytes.size(), 0, true)) {
    Drop();
    return result_ = r;
  }
  written_ += shift;
  return result_ = kOk;
}

int TextWriter::Commit() {
  if (fd_ < 0) return result_ = kFileNotOpen;
  if (int r = FlushBuffer()) return r;
  if (!EndThreads()) {
    Drop();
    return result_ = kDiskWriteError;
  }
  return result_ = replacing_.Commit(fd_);
}

}  // namespace dos
