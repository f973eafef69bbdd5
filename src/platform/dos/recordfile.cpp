#include "platform/dos/recordfile.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "platform/dos/errors.h"
#include "platform/dos/openread.h"
#include "platform/dos/writeall.h"
#include "platform/sys/syscalls.h"

namespace dos {

namespace {

// The read buffer of the last record file read, for the next one: a buffer
// taken anew would be cleared before every byte of it is read over. Held
// through a pointer, so that it outlives every record file (one of static
// duration may end after the program's own statics have).
std::atomic<std::vector<char>*> SpareBuffer{nullptr};

void GiveSpare(std::vector<char>& buffer) {
  if (buffer.capacity() == 0) return;
  if (auto* spare = new (std::nothrow) std::vector<char>(std::move(buffer)))
    delete SpareBuffer.exchange(spare);
}

void TakeSpare(std::vector<char>& buffer) {
  std::unique_ptr<std::vector<char>> spare(SpareBuffer.exchange(nullptr));
  if (spare) buffer.swap(*spare);
}

}  // namespace

RecordFile::~RecordFile() {
  if (fd_ >= 0) Close();
  GiveSpare(buf_);
}

int RecordFile::OpenRead(std::string_view dosName) {
  if (fd_ >= 0) Close();
  pos_ = bufStart_ = 0;
  openedSize_ = -1;
  held_ = 0;
  if (buf_.capacity() == 0) TakeSpare(buf_);
  return Set(OpenForReading(dosName, path_, fd_, &openedSize_));
}

int RecordFile::CreateReplacing(std::string_view dosName) {
  if (fd_ >= 0) Close();
  pos_ = bufStart_ = 0;
  held_ = 0;
  openedSize_ = -1;
  int r = replacing_.Create(dosName, path_);
  fd_ = replacing_.Fd();
  return Set(r);
}

int RecordFile::Commit() {
  if (fd_ < 0) return Set(kFileNotOpen);
  if (!replacing_.Active()) return Close();
  held_ = 0;
  fd_ = -1;
  return Set(replacing_.Commit());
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
  off_t bufEnd = bufStart_ + static_cast<off_t>(held_);
  off_t want = pos_ + static_cast<off_t>(recordSize_);
  if (pos_ < bufStart_ || want > bufEnd) {
    if (int r = Fill()) {
      Set(r);
      return nullptr;
    }
    bufEnd = bufStart_ + static_cast<off_t>(held_);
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
  std::size_t held = static_cast<std::size_t>(bufStart_ + static_cast<off_t>(held_) - pos_);
  std::size_t count = std::min(most, held / (recordSize_ ? recordSize_ : 1));
  offset = static_cast<std::size_t>(pos_ - bufStart_);
  records.swap(buf_);
  held_ = 0;
  bufStart_ = kNoneHeld;
  pos_ += static_cast<off_t>(count * recordSize_);
  return count;
}

// A chunk of whole records, but no more of them than the file held when it
// was opened: a file of a few records is then read in one call, without a
// read that finds its end, and only the bytes read are cleared first. Past
// that size (the file has grown since) the chunk is whole again, so that
// the same bytes are read as ever.
std::size_t RecordFile::ChunkAt(std::int64_t pos) const {
  std::size_t size = recordSize_ ? recordSize_ : 1;
  std::size_t cap = size > kReadChunk ? size : kReadChunk - kReadChunk % size;
  if (openedSize_ <= pos) return cap;
  std::size_t left = static_cast<std::size_t>(openedSize_ - pos);
  return std::min(cap, (left + size - 1) / size * size);
}

int RecordFile::Fill() {
  std::size_t cap = ChunkAt(pos_);
  if (buf_.size() < cap) buf_.resize(cap);
  bufStart_ = pos_;
  std::size_t got = 0;
  while (got < cap) {
    ssize_t n = sys::PRead(fd_, buf_.data() + got, cap - got, bufStart_ + static_cast<off_t>(got));
    if (n < 0) {
      held_ = 0;
      return FromErrno(errno, kDiskReadError);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  held_ = got;
  return kOk;
}

int RecordFile::ReadAt(std::size_t k, void* record) {
  if (int r = Seek(k)) return r;
  return Read(record);
}

int RecordFile::Seek(std::size_t k) {
  if (fd_ < 0) return Set(kFileNotOpen);
  pos_ = static_cast<off_t>(k) * static_cast<off_t>(recordSize_);  // past 4 GiB on 32 bits
  return Set(kOk);
}

int RecordFile::Write(const void* record) {
  if (fd_ < 0) return Set(kFileNotOpen);
  held_ = 0;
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
  if (pos_ >= bufStart_ && next <= bufStart_ + static_cast<off_t>(held_)) return false;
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
  held_ = 0;
  if (replacing_.Active()) {
    replacing_.Discard();
    fd_ = -1;
    return Set(kOk);
  }
  sys::Close(fd_);
  fd_ = -1;
  return Set(kOk);
}

}  // namespace dos
