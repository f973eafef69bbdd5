#include "platform/dos/sidefile.h"

#include <fcntl.h>

#include <cerrno>
#include <memory>

#include "platform/dos/errors.h"
#include "platform/dos/tempnames.h"
#include "platform/dos/writeall.h"
#include "platform/sys/syscalls.h"

namespace dos {

namespace {

// The temporary names of base that the side file may take, after those of
// the new file itself.
constexpr unsigned kFirstSerial = 101, kLastSerial = 200;

// Copies size bytes of from, from its offset fromAt, to to at toAt by
// reading and writing them; 0, or 101.
int ReadAndWrite(int from, off_t fromAt, int to, off_t toAt, off_t size) {
  constexpr std::size_t kBlock = 1 << 20;
  std::unique_ptr<char[]> block(new char[kBlock]);
  while (size > 0) {
    std::size_t want = size < static_cast<off_t>(kBlock) ? static_cast<std::size_t>(size) : kBlock;
    ssize_t n = sys::PRead(from, block.get(), want, fromAt);
    if (n <= 0) return kDiskWriteError;
    if (int r = WriteAll(to, block.get(), static_cast<std::size_t>(n), toAt, true)) return r;
    fromAt += n;
    toAt += n;
    size -= n;
  }
  return kOk;
}

}  // namespace

int SideFile::Open(int dirFd, const std::string& base) {
  Close();
  fd_ = sys::OpenAt(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return kOk;
  if (!NoUnnamedFiles(errno)) return FromErrno(errno, kDiskWriteError);
  std::string name;
  fd_ = OpenNamedTemporary(dirFd, base, kFirstSerial, kLastSerial, 0600, name);
  if (fd_ < 0) return FromErrno(errno, kDiskWriteError);
  sys::UnlinkAt(dirFd, name.c_str(), 0);  // a run killed meanwhile leaves it to the next
  return kOk;
}

int SideFile::Write(std::string_view bytes) {
  if (fd_ < 0) return kFileNotOpen;
  if (int r = WriteAll(fd_, bytes.data(), bytes.size(), size_, true)) return r;
  size_ += static_cast<off_t>(bytes.size());
  return kOk;
}

// The kernel copies what it can; what it refuses (another file system, an
// old kernel) is read and written.
int SideFile::CopyTo(int fd, off_t at) {
  if (fd_ < 0) return kFileNotOpen;
  off_t from = 0;
  while (from < size_) {
    ssize_t n = sys::CopyFileRange(fd_, &from, fd, &at, static_cast<std::size_t>(size_ - from));
    if (n <= 0) return ReadAndWrite(fd_, from, fd, at, size_ - from);
  }
  return kOk;
}

void SideFile::Close() {
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
  size_ = 0;
}

}  // namespace dos
