// The system calls of the file layer and of the command interpreter's run,
// called through one table of function pointers. The table holds the real
// calls; a test replaces entries to make a chosen call fail the way a disk,
// a full file system or a signal would, and sees what the program makes of
// it. Each call costs one indirect call more than calling it directly.
//
// The wrappers below retry a call that a signal interrupted (EINTR), so that
// no caller has to; close is the exception (on Linux the descriptor is gone
// whatever close returns), and an interrupted close counts as done.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstddef>

namespace sys {

struct Calls {
  int (*openat)(int dirFd, const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*pread)(int fd, void* buffer, std::size_t size, off_t at);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  ssize_t (*pwrite)(int fd, const void* bytes, std::size_t size, off_t at);
  int (*fsync)(int fd);
  int (*fstat)(int fd, struct stat* st);
  int (*fstatat)(int dirFd, const char* path, struct stat* st, int flags);
  ssize_t (*readlinkat)(int dirFd, const char* path, char* buffer, std::size_t size);
  int (*renameat)(int fromDir, const char* from, int toDir, const char* to);
  int (*linkat)(int fromDir, const char* from, int toDir, const char* to, int flags);
  int (*unlinkat)(int dirFd, const char* path, int flags);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  int (*sync_file_range)(int fd, off_t at, off_t size, unsigned flags);
  DIR* (*fdopendir)(int fd);
  dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
  int (*kill)(pid_t pid, int signal);
  int (*posix_spawnp)(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                      const posix_spawnattr_t* attr, char* const argv[], char* const envp[]);
  pid_t (*waitpid)(pid_t pid, int* status, int options);
  int (*poll)(pollfd* fds, nfds_t count, int timeoutMs);
  int (*waitid)(idtype_t type, id_t id, siginfo_t* info, int options);
  int (*flock)(int fd, int operation);
};

// What the program calls; the real calls unless a test put others in.
extern Calls Table;
// The real calls, to put back.
const Calls& RealCalls();

template <typename F>
auto Retried(F call) {
  for (;;) {
    auto r = call();
    if (r >= 0 || errno != EINTR) return r;
  }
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
inline int FStat(int fd, struct stat* st) {
  return Retried([&] { return Table.fstat(fd, st); });
}
inline int FStatAt(int dirFd, const char* path, struct stat* st, int flags) {
  return Retried([&] { return Table.fstatat(dirFd, path, st, flags); });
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
// Not retried: an interrupted wait for a lock gives the caller its signal.
inline int Flock(int fd, int operation) { return Table.flock(fd, operation); }

// Opens a directory for reading its entries (nullptr on failure, errno set).
DIR* OpenDir(int dirFd, const char* path);
// The next entry; nullptr at the end, or on a failure with errno set (errno
// is 0 at the end).
dirent* ReadDir(DIR* dir);
void CloseDir(DIR* dir);

}  // namespace sys
