#include "platform/dos/replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/identity.h"
#include "platform/dos/tempnames.h"
#include "platform/dos/walk.h"
#include "platform/sys/syscalls.h"

namespace dos {

namespace {

// The old file of a replacement this long is let go after the directory's
// flush.
constexpr off_t kHoldOldFrom = 1 << 20;

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

int Replacement::Create(std::string_view dosName, std::string& path) {
  Discard();
  if (int r = FindTarget(dosName, path)) return r;
  struct stat st;
  int r = ExamineTarget(dosName, st);
  if (r == kOk) {
    RemoveLeftovers(dirFd_, base_);
    ForgetFinalLookups(base_);
    r = OpenUnnamed();
  }
  if (r == kOk && fd_ < 0) r = OpenNamed();
  if (r == kOk && existed_) r = KeepOwnerAndMode(st, dosName);
  if (r != kOk) Discard();
  return r;
}

int Replacement::Check(std::string_view dosName, bool wholeFile) {
  Replacement place;
  std::string path;
  int r = place.FindTarget(dosName, path);
  struct stat st;
  if (r == kOk && wholeFile) r = place.ExamineTarget(dosName, st);
  if (r == kOk && sys::FAccessAt(place.dirFd_, ".", W_OK | X_OK, AT_EACCESS) != 0)
    r = FromErrno(errno, kDiskWriteError);
  return r;  // the place's destructor closes the directory
}

// The target keeps its existing spelling, and (through a symbolic link that
// may be followed) the file it names. The directory stays open until the
// commit, so that the new file is put in place in the very directory the
// walk ended at.
int Replacement::FindTarget(std::string_view dosName, std::string& path) {
  Walked walked;
  int r = WalkName(dosName, LinkRule::kOwn, FinalStep::kFollow, kDiskWriteError, walked);
  if (r) return r;
  if (walked.name.empty()) {
    CloseWalkedDir(walked);
    return kPathNotFound;
  }
  path = walked.path;
  dirFd_ = walked.dirFd;
  if (dirFd_ == AT_FDCWD) dirFd_ = sys::OpenAt(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0) return FromErrno(errno, kDiskWriteError);
  base_ = walked.name;
  return kOk;
}

// DOS would not overwrite a read-only file, whoever asks; and what is not a
// plain file (a directory, a device, a FIFO, a link that appeared since) is
// never replaced by one. st gets the target, when there is one.
int Replacement::ExamineTarget(std::string_view dosName, struct stat& st) {
  if (base_ == "." || base_ == "..") return kAccessDenied;
  existed_ = sys::FStatAt(dirFd_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!existed_ && errno != ENOENT) return FromErrno(errno, kDiskWriteError);
  if (existed_ && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)) return kAccessDenied;
  oldSize_ = existed_ ? st.st_size : 0;
  if (EndsWithDosSeparator(dosName)) return kPathNotFound;  // "NAME\" names no file
  return kOk;
}

// An unnamed file, linked into place through /proc at the commit; fd_ stays
// closed (and the result 0) where the file system makes none, or /proc does
// not show it.
int Replacement::OpenUnnamed() {
  fd_ = sys::OpenAt(dirFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  int e = errno;
  if (fd_ >= 0) {
    struct stat linked;
    unnamed_ = sys::FStatAt(AT_FDCWD, ProcPath(fd_).c_str(), &linked, 0) == 0;
    if (unnamed_) return kOk;
    sys::Close(fd_);
    fd_ = -1;
    return kOk;
  }
  return NoUnnamedFiles(e) ? kOk : FromErrno(e, kDiskWriteError);
}

int Replacement::OpenNamed() {
  fd_ = OpenNamedTemporary(dirFd_, base_, 1, 100, 0666, tmpName_);
  if (fd_ >= 0) return kOk;
  return errno == EEXIST ? kAccessDenied : FromErrno(errno, kDiskWriteError);
}

// The replacement keeps the old file's mode, and its owner when that is the
// run's user (platform::KeepsOwner); another user's file becomes the run
// user's, writable by it alone, so that whoever made the old one cannot
// rewrite what the run leaves there. A setuid, setgid or sticky bit is
// never carried over.
int Replacement::KeepOwnerAndMode(const struct stat& st, std::string_view dosName) {
  mode_t mode = st.st_mode & 0777;
  if (platform::KeepsOwner(st.st_uid)) {
    (void)sys::FChown(fd_, st.st_uid, st.st_gid);  // the group, where the run may give it
  } else {
    mode &= ~mode_t{022};
    platform::TellOwnerTaken(dosName, st.st_uid);
  }
  if ((st.st_mode & 07000) != 0) platform::TellBitsDropped(dosName);
  if (sys::FChmod(fd_, mode) != 0) return FromErrno(errno, kDiskWriteError);
  return kOk;
}

int Replacement::Commit() {
  int r = FlushFile();
  if (r == kOk && unnamed_) r = LinkUnnamed();
  if (r == kOk && !unnamed_) {
    int closed = sys::Close(fd_);
    fd_ = -1;
    if (closed != 0) r = kDiskWriteError;
  }
  int old = -1;
  if (r == kOk) r = PlaceOverTarget(old);
  if (r != kOk) {
    Discard();
    return r;
  }
  // The data is on the disk: what the close of an unnamed file says no
  // longer matters.
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
  ForgetFinalLookups(base_);
  return FlushDirectory(old);
}

int Replacement::FlushFile() {
  return sys::FSync(fd_) != 0 && errno != EINVAL ? kDiskWriteError : kOk;
}

// Linked straight to the target's name when there is none, else under a
// name of its own that the rename right after puts over the old file.
int Replacement::LinkUnnamed() {
  std::string proc = ProcPath(fd_);
  bool placed = !existed_ &&
                sys::LinkAt(AT_FDCWD, proc.c_str(), dirFd_, base_.c_str(), AT_SYMLINK_FOLLOW) == 0;
  if (placed) return kOk;
  if (!existed_ && errno != EEXIST) return FromErrno(errno, kDiskWriteError);
  for (unsigned serial = 1; tmpName_.empty() && serial <= 100; ++serial) {
    std::string name = NamedTemporary(base_, serial);
    if (sys::LinkAt(AT_FDCWD, proc.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      tmpName_ = name;
    else if (errno != EEXIST)
      break;
  }
  return tmpName_.empty() ? FromErrno(errno, kDiskWriteError) : kOk;
}

// Renames the temporary name, when there is one, over the target. A long
// file replaced keeps its blocks (held open on old) until the new name is on
// the disk.
int Replacement::PlaceOverTarget(int& old) {
  if (tmpName_.empty()) return kOk;
  if (existed_ && oldSize_ >= kHoldOldFrom)
    old = sys::OpenAt(dirFd_, base_.c_str(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (sys::RenameAt(dirFd_, tmpName_.c_str(), dirFd_, base_.c_str()) != 0) {
    int r = FromErrno(errno, kDiskWriteError);
    if (old >= 0) sys::Close(std::exchange(old, -1));
    return r;
  }
  tmpName_.clear();
  return kOk;
}

// Flushes the new name to the disk and lets the directory go. A failed flush
// is 101 as a failed flush of the file is, but the new file stands under the
// target's name already (the old one is gone from the directory): the name
// alone may not be on the disk yet.
int Replacement::FlushDirectory(int old) {
  int r = sys::FSync(dirFd_) != 0 && errno != EINVAL ? kDiskWriteError : kOk;
  // Only then are the old file's blocks freed: a sync of the directory
  // while they are being freed waits for all of it.
  if (old >= 0) sys::Close(old);
  sys::Close(dirFd_);
  dirFd_ = -1;
  unnamed_ = existed_ = false;
  return r;
}

void Replacement::Discard() {
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
  if (dirFd_ < 0) return;
  if (!tmpName_.empty()) sys::UnlinkAt(dirFd_, tmpName_.c_str(), 0);
  tmpName_.clear();
  sys::Close(dirFd_);
  dirFd_ = -1;
  unnamed_ = existed_ = false;
}

}  // namespace dos
