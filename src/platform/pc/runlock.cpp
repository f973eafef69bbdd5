#include "platform/pc/runlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/dos/cp437.h"
#include "platform/dos/errors.h"
#include "platform/dos/walk.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/sys/clock.h"
#include "platform/sys/host.h"
#include "platform/sys/syscalls.h"

namespace platform {

int LockWaitSeconds = -1;

namespace {

constexpr char kLockName[] = ".pelorin.lock";
constexpr int64_t kSecondNs = 1'000'000'000;
constexpr int64_t kTellAfterNs = kSecondNs;

int LockFd = -1;  // the lock file, locked; -1 when not held
int Scopes = 0;   // RunLock scopes alive in this process
bool ToldUnlocked = false;

// Ends the run: the line on stderr, and its parts as the lines of the
// setup screens' note.
[[noreturn]] void Refuse(const std::string& line, bool givenUp = false) {
  ProgramEnd end{kRunLockStatus, "pelorin: " + line};
  std::string screen = line;
  for (std::size_t at; (at = screen.find("; ")) != std::string::npos;) screen.replace(at, 2, "\n");
  screen[0] = static_cast<char>(screen[0] - 'a' + 'A');
  end.fileError = screen;
  end.givenUp = givenUp;
  throw end;
}

// where: the directory as the messages name it.
void Unlocked(const std::string& where, int code) {
  if (ToldUnlocked) return;
  ToldUnlocked = true;
  TheHost().TellUser("pelorin: no lock file can be made in " + where + " (" +
                     dos::ErrorReason(code) + "); the run goes on unlocked");
}

std::string Shown(const std::string& where) {
  return where.empty() ? "the current directory" : Cp437ForMessage(where);
}

std::string Holder(long pid) {
  return pid > 0 ? "the run of process " + std::to_string(pid) : "another run of this BBS";
}

// The process id the lock file holds; 0 when it holds none.
long HolderOf(int fd) {
  char text[24];
  ssize_t n = sys::PRead(fd, text, sizeof text, 0);
  long pid = 0;
  for (ssize_t i = 0; i < n && i < 12 && text[i] >= '0' && text[i] <= '9'; ++i)
    pid = pid * 10 + (text[i] - '0');
  // A process that has ended is an earlier run's: whoever holds the lock
  // now did not say who it is.
  if (pid > 0 && sys::Kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) pid = 0;
  return pid;
}

// Refuses a lock file that is not this run's to use. Its directory's owner
// may own it too: that user may replace the directory's files in any case
// (a root run kept root in a BBS home of the BBS's user, whose own runs made
// the file).
void Judge(const struct stat& st, const std::string& name, uid_t dirOwner) {
  const std::string what = "lock file " + name + " not used: ";
  if (S_ISLNK(st.st_mode)) Refuse(what + "it is a symbolic link; nothing written");
  if (!S_ISREG(st.st_mode)) Refuse(what + "it is not a regular file; nothing written");
  // Another name of the file could be any file of the user's or root's,
  // which the run would overwrite with its process id.
  if (st.st_nlink != 1) Refuse(what + "it has other names (hard links); nothing written");
  if (st.st_uid != sys::GetEUid() && st.st_uid != 0 && st.st_uid != dirOwner)
    Refuse(what + "it belongs to user " + std::to_string(st.st_uid) +
           ", not to this run's user, root or its directory's owner; nothing written");
}

// A user who may read the lock file can hold a read lock on it, which keeps
// the run's write lock out: a file of the run's own that others may read or
// write loses those bits (root may take them from any lock file it uses);
// another's is refused.
void KeepFromOthers(int fd, const struct stat& st, const std::string& name) {
  if (!(st.st_mode & (S_IROTH | S_IWOTH))) return;
  const uid_t user = sys::GetEUid();
  if ((st.st_uid == user || user == 0) && sys::FChmod(fd, st.st_mode & 0770) == 0) return;
  Refuse("lock file " + name +
         " not used: every user may open it, and so hold it; nothing written");
}

// The lock file's directory: the one the Master list is put in. where gets
// its name for the messages; -1 when there is none.
int OpenDirectory(std::string_view masterFile, std::string& where) {
  dos::Walked walked;
  if (dos::WalkName(masterFile, dos::LinkRule::kOwn, dos::FinalStep::kFollow, dos::kDiskWriteError,
                    walked) != 0)
    return -1;
  std::size_t slash = walked.path.rfind('/');
  where = slash == std::string::npos ? "" : slash == 0 ? "/" : walked.path.substr(0, slash);
  if (walked.dirFd == AT_FDCWD || !walked.borrowed) return walked.dirFd;
  int fd = sys::OpenAt(walked.dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// The lock file, opened for writing; -1 when none can be made (told).
int OpenLockFile(int dirFd, const std::string& where) {
  const std::string name = Cp437ForMessage(where.empty() ? kLockName : where + "/" + kLockName);
  int fd = sys::OpenAt(dirFd, kLockName,
                       O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0660);
  int e = errno;
  struct stat dir;
  const uid_t dirOwner = sys::FStatAt(dirFd, ".", &dir, 0) == 0 ? dir.st_uid : 0;
  struct stat st;
  if (fd < 0) {
    if (e == ELOOP)
      Refuse("lock file " + name + " not used: it is a symbolic link; nothing written");
    if (sys::FStatAt(dirFd, kLockName, &st, AT_SYMLINK_NOFOLLOW) == 0) Judge(st, name, dirOwner);
    Unlocked(Shown(where), dos::FromErrno(e, dos::kDiskWriteError));
    return -1;
  }
  if (sys::FStat(fd, &st) != 0) {
    Unlocked(Shown(where), dos::FromErrno(errno, dos::kDiskWriteError));
    sys::Close(fd);
    return -1;
  }
  try {
    Judge(st, name, dirOwner);
    KeepFromOthers(fd, st, name);
  } catch (...) {
    sys::Close(fd);
    throw;
  }
  return fd;
}

// 0 when the lock is taken, else the errno of the try.
int TryLock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return sys::FcntlLock(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Tries until the lock is ours or cannot be had; true when it is ours.
bool Take(int fd, const std::string& where, const LockWait& wait) {
  int64_t start = dos::MonotonicNs();
  bool told = false;
  for (;;) {
    CheckSignals();
    int e = TryLock(fd);
    if (e == 0) return true;
    if (e != EAGAIN && e != EACCES) {
      Unlocked(Shown(where), dos::FromErrno(e, dos::kDiskWriteError));
      return false;
    }
    long holder = HolderOf(fd);
    int64_t waited = dos::MonotonicNs() - start;
    if (LockWaitSeconds == 0)
      Refuse(Holder(holder) + " holds the lock of this BBS; nothing written");
    if (LockWaitSeconds > 0 && waited >= LockWaitSeconds * kSecondNs)
      Refuse("gave up waiting for " + Holder(holder) + " to end after " +
             std::to_string(LockWaitSeconds) + (LockWaitSeconds == 1 ? " second" : " seconds") +
             "; nothing written");
    if (wait.giveUp && wait.giveUp())
      Refuse("gave up waiting for " + Holder(holder) + " to end; list not made", true);
    if (!told && waited > kTellAfterNs) {
      told = true;
      if (wait.waiting)
        wait.waiting(holder);
      else
        TheHost().TellUser("pelorin: waiting for " + Holder(holder) + " to end");
    }
    dos::PollPause();
  }
}

// The holder's process id, for the runs that wait; a failure to write it
// only leaves them without it.
void Sign(int fd) {
  std::string pid = std::to_string(sys::GetPid()) + "\n";
  if (sys::FTruncate(fd, 0) == 0) (void)sys::PWrite(fd, pid.data(), pid.size(), 0);
}

}  // namespace

RunLock::RunLock(std::string_view masterFile, const LockWait& wait) {
  if (Scopes++ > 0) return;
  outer_ = true;
  std::string where;
  int dirFd = OpenDirectory(masterFile, where);
  // A directory that is not there (or a link on the way that is refused)
  // leaves the run unlocked without a word: the list's own create reports it.
  if (dirFd == -1) return;
  int fd = -1;
  try {
    fd = OpenLockFile(dirFd, where);
    if (dirFd != AT_FDCWD) sys::Close(std::exchange(dirFd, -1));
    if (fd >= 0 && Take(fd, where, wait)) {
      Sign(fd);
      LockFd = std::exchange(fd, -1);
    }
  } catch (...) {
    if (dirFd >= 0) sys::Close(dirFd);
    if (fd >= 0) sys::Close(fd);
    --Scopes;
    throw;
  }
  if (fd >= 0) sys::Close(fd);
}

RunLock::~RunLock() {
  --Scopes;
  if (!outer_ || LockFd < 0) return;
  sys::Close(LockFd);  // closing the last descriptor releases the lock
  LockFd = -1;
}

LockWait LockWaitOnScreen() {
  LockWait wait;
  wait.waiting = [](long holder) {
    ConsoleWriteLn(holder > 0 ? "Waiting for the run of process " + std::to_string(holder)
                              : std::string("Waiting for another run of this BBS"));
    ConsoleWriteLn("Esc gives up");
  };
  wait.giveUp = [] {
    while (TheHost().KeyWaiting())
      if (BiosReadKey() >> 8 == scan::kEsc) return true;
    return false;
  };
  return wait;
}

bool RunLock::Held() { return LockFd >= 0; }

void RunLock::ForgetNotes() { ToldUnlocked = false; }

}  // namespace platform
