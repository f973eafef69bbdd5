// The system calls of the file layer, of its helper threads, of the
// command interpreter's run, of the directory tables' memory and of the
// clock, called through one table of function pointers.
// Each entry has a name, the call the program makes now and its default,
// the real call. A test sets entries by name to make a chosen call fail the
// way a disk, a full file system or a signal would, sees what the program
// makes of it, and puts them back by name. Each call costs one indirect call
// more than calling it directly.
//
// The wrappers below retry a call that a signal interrupted (EINTR), so that
// no caller has to; close is the exception (on Linux the descriptor is gone
// whatever close returns), and an interrupted close counts as done.
//
// No code outside platform/sys calls any of the table's calls itself:
// tools/layers.sh fails when an object file outside it has one of the
// entries' names among its undefined symbols, or one of these calls, which
// the program makes in the table's forms (renameat, linkat, fstatat,
// geteuid, clock_gettime) or, for the terminal's modes, in its host only:
//   outside the table: rename link unlink lstat getuid time gettimeofday tcgetattr tcsetattr
// and no code outside it uses std::filesystem or the clocks of std::chrono.
// Called around the table on purpose (and let through by name):
//   around the table: terminal.cpp tcgetattr tcsetattr
//   around the table: termcaps.cpp tcgetattr tcsetattr
// The terminal host reads and sets the terminal's modes and leaves every
// other call on the terminal to the screen library, whose calls are its own;
// no test fails them. In platform/sys, the signal handlers (signals.cpp) call
// write, kill, tcsetattr, sigaction, raise and signal directly: only calls
// safe in a handler, none through a table that a test may be changing; the
// child run hands the environment (environ) to the child as it is; the
// terminal plugin's loader calls dlopen and dlsym.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sys {

// The calls of the table, each by its name and its type, in the manner of
// a list that other code expands (X(name, type)): the table, its real
// calls and the lookup by name all come from it.
#define PELORIN_SYSCALLS(X)                                                                     \
  X(open, int(const char* path, int flags, mode_t mode))                                        \
  X(openat, int(int dirFd, const char* path, int flags, mode_t mode))                           \
  X(close, int(int fd))                                                                         \
  X(read, ssize_t(int fd, void* buffer, std::size_t size))                                      \
  X(pread, ssize_t(int fd, void* buffer, std::size_t size, off_t at))                           \
  X(write, ssize_t(int fd, const void* bytes, std::size_t size))                                \
  X(pwrite, ssize_t(int fd, const void* bytes, std::size_t size, off_t at))                     \
  X(fsync, int(int fd))                                                                         \
  X(fdatasync, int(int fd))                                                                     \
  X(fstat, int(int fd, struct stat* st))                                                        \
  X(stat, int(const char* path, struct stat* st))                                               \
  X(fstatat, int(int dirFd, const char* path, struct stat* st, int flags))                      \
  X(faccessat, int(int dirFd, const char* path, int mode, int flags))                           \
  X(readlinkat, ssize_t(int dirFd, const char* path, char* buffer, std::size_t size))           \
  X(renameat, int(int fromDir, const char* from, int toDir, const char* to))                    \
  X(linkat, int(int fromDir, const char* from, int toDir, const char* to, int flags))           \
  X(unlinkat, int(int dirFd, const char* path, int flags))                                      \
  X(fchown, int(int fd, uid_t owner, gid_t group))                                              \
  X(fchmod, int(int fd, mode_t mode))                                                           \
  X(sync_file_range, int(int fd, off_t at, off_t size, unsigned flags))                         \
  X(copy_file_range,                                                                            \
    ssize_t(int inFd, off_t* inAt, int outFd, off_t* outAt, std::size_t size, unsigned flags))  \
  X(posix_fadvise, int(int fd, off_t at, off_t size, int advice))                               \
  X(getdents64, ssize_t(int fd, void* buffer, std::size_t size))                                \
  X(fdopendir, DIR*(int fd))                                                                    \
  X(readdir, dirent*(DIR * dir))                                                                \
  X(closedir, int(DIR * dir))                                                                   \
  X(kill, int(pid_t pid, int signal))                                                           \
  X(posix_spawnp, int(pid_t * pid, const char* file, const posix_spawn_file_actions_t* actions, \
                      const posix_spawnattr_t* attr, char* const argv[], char* const envp[]))   \
  X(waitpid, pid_t(pid_t pid, int* status, int options))                                        \
  X(poll, int(pollfd * fds, nfds_t count, int timeoutMs))                                       \
  X(waitid, int(idtype_t type, id_t id, siginfo_t * info, int options))                         \
  X(fcntl, int(int fd, int command, struct flock* lock))                                        \
  X(ftruncate, int(int fd, off_t size))                                                         \
  X(memfd_create, int(const char* name, unsigned flags))                                        \
  X(setresuid, int(uid_t real, uid_t effective, uid_t saved))                                   \
  X(setresgid, int(gid_t real, gid_t effective, gid_t saved))                                   \
  X(getresuid, int(uid_t * real, uid_t * effective, uid_t * saved))                             \
  X(getresgid, int(gid_t * real, gid_t * effective, gid_t * saved))                             \
  X(setgroups, int(std::size_t count, const gid_t* groups))                                     \
  X(initgroups, int(const char* user, gid_t group))                                             \
  X(getpwuid_r, int(uid_t uid, passwd * entry, char* buffer, std::size_t size, passwd** found)) \
  X(mmap, void*(void* at, std::size_t size, int protection, int flags, int fd, off_t offset))   \
  X(mremap, void*(void* at, std::size_t oldSize, std::size_t newSize, int flags))               \
  X(munmap, int(void* at, std::size_t size))                                                    \
  X(clock_gettime, int(clockid_t clock, timespec * now))                                        \
  X(nanosleep, int(const timespec* pause, timespec* left))                                      \
  X(localtime_r, tm*(const time_t* time, tm* local))                                            \
  X(getcwd, char*(char* buffer, std::size_t size))                                              \
  X(getenv, char*(const char* name))                                                            \
  X(isatty, int(int fd))                                                                        \
  X(geteuid, uid_t())                                                                           \
  X(getpid, pid_t())                                                                            \
  X(sched_getaffinity, int(pid_t pid, std::size_t size, cpu_set_t * set))

struct Calls {
#define PELORIN_SYSCALL_MEMBER(name, ...) std::add_pointer_t<__VA_ARGS__> name;
  PELORIN_SYSCALLS(PELORIN_SYSCALL_MEMBER)
#undef PELORIN_SYSCALL_MEMBER
};

// What the program calls; the real calls unless a test put others in.
extern Calls Table;
// The real calls, each the default of its entry.
const Calls& RealCalls();

// The names of the entries, in the table's order.
const std::vector<std::string_view>& CallNames();
// Puts call in the entry of that name; false (and nothing changed) when no
// entry has that name and call's type.
template <typename F>
bool SetCall(std::string_view name, F* call) {
  bool set = false;
#define PELORIN_SYSCALL_SET(entry, ...)                                \
  if constexpr (std::is_same_v<F*, std::add_pointer_t<__VA_ARGS__>>) { \
    if (name == #entry) {                                              \
      Table.entry = call;                                              \
      set = true;                                                      \
    }                                                                  \
  }
  PELORIN_SYSCALLS(PELORIN_SYSCALL_SET)
#undef PELORIN_SYSCALL_SET
  return set;
}
// Puts the entry of that name back to its real call; false for no such entry.
bool ResetCall(std::string_view name);
// Puts every entry back.
void ResetCalls();

template <typename F>
auto Retried(F call) {
  for (;;) {
    auto r = call();
    if (r >= 0 || errno != EINTR) return r;
  }
}

inline int Open(const char* path, int flags, mode_t mode = 0) {
  return Retried([&] { return Table.open(path, flags, mode); });
}
inline int OpenAt(int dirFd, const char* path, int flags, mode_t mode = 0) {
  return Retried([&] { return Table.openat(dirFd, path, flags, mode); });
}
inline int Close(int fd) {
  int r = Table.close(fd);
  return r < 0 && errno == EINTR ? 0 : r;
}
inline ssize_t Read(int fd, void* buffer, std::size_t size) {
  return Retried([&] { return Table.read(fd, buffer, size); });
}
inline ssize_t PRead(int fd, void* buffer, std::size_t size, off_t at) {
  return Retried([&] { return Table.pread(fd, buffer, size, at); });
}
inline ssize_t Write(int fd, const void* bytes, std::size_t size) {
  return Retried([&] { return Table.write(fd, bytes, size); });
}
inline ssize_t PWrite(int fd, const void* bytes, std::size_t size, off_t at) {
  return Retried([&] { return Table.pwrite(fd, bytes, size, at); });
}
inline int FSync(int fd) {
  return Retried([&] { return Table.fsync(fd); });
}
inline int FDataSync(int fd) {
  return Retried([&] { return Table.fdatasync(fd); });
}
inline int Stat(const char* path, struct stat* st) {
  return Retried([&] { return Table.stat(path, st); });
}
inline int FStat(int fd, struct stat* st) {
  return Retried([&] { return Table.fstat(fd, st); });
}
inline int FStatAt(int dirFd, const char* path, struct stat* st, int flags) {
  return Retried([&] { return Table.fstatat(dirFd, path, st, flags); });
}
inline int FAccessAt(int dirFd, const char* path, int mode, int flags) {
  return Retried([&] { return Table.faccessat(dirFd, path, mode, flags); });
}
inline ssize_t ReadLinkAt(int dirFd, const char* path, char* buffer, std::size_t size) {
  return Retried([&] { return Table.readlinkat(dirFd, path, buffer, size); });
}
inline int RenameAt(int fromDir, const char* from, int toDir, const char* to) {
  return Retried([&] { return Table.renameat(fromDir, from, toDir, to); });
}
inline int LinkAt(int fromDir, const char* from, int toDir, const char* to, int flags) {
  return Retried([&] { return Table.linkat(fromDir, from, toDir, to, flags); });
}
inline int UnlinkAt(int dirFd, const char* path, int flags) {
  return Retried([&] { return Table.unlinkat(dirFd, path, flags); });
}
inline int FChown(int fd, uid_t owner, gid_t group) {
  return Retried([&] { return Table.fchown(fd, owner, group); });
}
inline int FChmod(int fd, mode_t mode) {
  return Retried([&] { return Table.fchmod(fd, mode); });
}
inline int SyncFileRange(int fd, off_t at, off_t size, unsigned flags) {
  return Retried([&] { return Table.sync_file_range(fd, at, size, flags); });
}
inline ssize_t CopyFileRange(int inFd, off_t* inAt, int outFd, off_t* outAt, std::size_t size) {
  return Retried([&] { return Table.copy_file_range(inFd, inAt, outFd, outAt, size, 0); });
}
// The error number, as the system's call gives it (0: done).
inline int FAdvise(int fd, off_t at, off_t size, int advice) {
  for (;;) {
    int r = Table.posix_fadvise(fd, at, size, advice);
    if (r != EINTR) return r;
  }
}
inline ssize_t GetDents64(int fd, void* buffer, std::size_t size) {
  return Retried([&] { return Table.getdents64(fd, buffer, size); });
}
inline int Kill(pid_t pid, int signal) {
  return Retried([&] { return Table.kill(pid, signal); });
}
inline pid_t WaitPid(pid_t pid, int* status, int options) {
  return Retried([&] { return Table.waitpid(pid, status, options); });
}
inline int Poll(pollfd* fds, nfds_t count, int timeoutMs) {
  return Retried([&] { return Table.poll(fds, count, timeoutMs); });
}
inline int WaitId(idtype_t type, id_t id, siginfo_t* info, int options) {
  return Retried([&] { return Table.waitid(type, id, info, options); });
}
// The record locks of fcntl (F_OFD_SETLK, F_OFD_GETLK, ...).
inline int FcntlLock(int fd, int command, struct flock* lock) {
  return Retried([&] { return Table.fcntl(fd, command, lock); });
}
// An unnamed file in memory, closed in a program that exec runs.
inline int MemFdCreate(const char* name) { return Table.memfd_create(name, MFD_CLOEXEC); }
inline int FTruncate(int fd, off_t size) {
  return Retried([&] { return Table.ftruncate(fd, size); });
}
inline int SetResUid(uid_t real, uid_t effective, uid_t saved) {
  return Table.setresuid(real, effective, saved);
}
inline int SetResGid(gid_t real, gid_t effective, gid_t saved) {
  return Table.setresgid(real, effective, saved);
}
inline int GetResUid(uid_t* real, uid_t* effective, uid_t* saved) {
  return Table.getresuid(real, effective, saved);
}
inline int GetResGid(gid_t* real, gid_t* effective, gid_t* saved) {
  return Table.getresgid(real, effective, saved);
}
inline int SetGroups(std::size_t count, const gid_t* groups) {
  return Table.setgroups(count, groups);
}
inline int InitGroups(const char* user, gid_t group) { return Table.initgroups(user, group); }
// The error number, as the system's call gives it (0: found or not; found
// is null when the password database does not name the uid).
inline int GetPwUidR(uid_t uid, passwd* entry, char* buffer, std::size_t size, passwd** found) {
  for (;;) {
    int r = Table.getpwuid_r(uid, entry, buffer, size, found);
    if (r != EINTR) return r;
  }
}
inline void* MapMemory(std::size_t size) {
  return Table.mmap(nullptr, size, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
}
inline void* RemapMemory(void* at, std::size_t oldSize, std::size_t newSize) {
  return Table.mremap(at, oldSize, newSize, MREMAP_MAYMOVE);
}
inline int UnmapMemory(void* at, std::size_t size) { return Table.munmap(at, size); }
inline int ClockGetTime(clockid_t clock, timespec* now) { return Table.clock_gettime(clock, now); }
// Not retried: a signal that ends the pause early is the caller's business.
inline int NanoSleep(const timespec* pause) { return Table.nanosleep(pause, nullptr); }
inline tm* LocalTime(const time_t* time, tm* local) { return Table.localtime_r(time, local); }
inline char* GetCwd(char* buffer, std::size_t size) { return Table.getcwd(buffer, size); }
// A variable of the environment; nullptr when it is not set (dos::GetEnv
// is the one reader).
inline const char* GetEnvRaw(const char* name) { return Table.getenv(name); }
inline bool IsATty(int fd) { return Table.isatty(fd) == 1; }
inline uid_t GetEUid() { return Table.geteuid(); }
inline pid_t GetPid() { return Table.getpid(); }
// The cores this process may run on.
inline int SchedGetAffinity(cpu_set_t* set) { return Table.sched_getaffinity(0, sizeof *set, set); }

// Opens a directory for reading its entries (nullptr on failure, errno set).
DIR* OpenDir(int dirFd, const char* path);
// The next entry; nullptr at the end, or on a failure with errno set (errno
// is 0 at the end).
dirent* ReadDir(DIR* dir);
void CloseDir(DIR* dir);

}  // namespace sys
