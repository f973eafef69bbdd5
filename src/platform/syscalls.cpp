/*
 * Keeps the system calls behind one changeable table, which the directory functions here and the
 * header's wrappers call through. A constant set of the real calls fills the table at start and is
 * the source of every reset, by name or all at once. A directory stream comes from OpenDir, is
 * read with ReadDir and ends with CloseDir.
 */
#include "platform/syscalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace sys {

namespace {

// The lambdas fill the members of Calls by position, not by name, so their order must be that of
// the members. The compiler catches a slip only where the types differ: fsync and fdatasync, both
// int(int), could change places unnoticed.
constexpr Calls kReal = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int dirFd, const char* path, int flags, mode_t mode) {
      return ::openat(dirFd, path, flags, mode);
    },
    [](int fd) { return ::close(fd); },
    [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); },
    [](int fd, void* buffer, std::size_t size, off_t at) { return ::pread(fd, buffer, size, at); },
    [](int fd, const void* bytes, std::size_t size) { return ::write(fd, bytes, size); },
    [](int fd, const void* bytes, std::size_t size, off_t at) {
      return ::pwrite(fd, bytes, size, at);
    },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::fdatasync(fd); },
    [](int fd, struct stat* st) { return ::fstat(fd, st); },
    [](const char* path, struct stat* st) { return ::stat(path, st); },
    [](int dirFd, const char* path, struct stat* st, int flags) {
      return ::fstatat(dirFd, path, st, flags);
    },
    [](int dirFd, const char* path, char* buffer, std::size_t size) {
      return ::readlinkat(dirFd, path, buffer, size);
    },
    [](int fromDir, const char* from, int toDir, const char* to) {
      return ::renameat(fromDir, from, toDir, to);
    },
    [](int fromDir, const char* from, int toDir, const char* to, int flags) {
      return ::linkat(fromDir, from, toDir, to, flags);
    },
    [](int dirFd, const char* path, int flags) { return ::unlinkat(dirFd, path, flags); },
    [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); },
    [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
    [](int fd, off_t at, off_t size, unsigned flags) {
      return ::sync_file_range(fd, at, size, flags);
    },
    [](int inFd, off_t* inAt, int outFd, off_t* outAt, std::size_t size, unsigned flags) {
      return ::copy_file_range(inFd, inAt, outFd, outAt, size, flags);
    },
    [](int fd, off_t at, off_t size, int advice) { return ::posix_fadvise(fd, at, size, advice); },
    [](int fd, void* buffer, std::size_t size) { return ::getdents64(fd, buffer, size); },
    [](int fd) { return ::fdopendir(fd); },
    [](DIR* dir) { return ::readdir(dir); },
    [](DIR* dir) { return ::closedir(dir); },
    [](pid_t pid, int signal) { return ::kill(pid, signal); },
    [](pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
       const posix_spawnattr_t* attr, char* const argv[],
       char* const envp[]) { return ::posix_spawnp(pid, file, actions, attr, argv, envp); },
    [](pid_t pid, int* status, int options) { return ::waitpid(pid, status, options); },
    [](pollfd* fds, nfds_t count, int timeoutMs) { return ::poll(fds, count, timeoutMs); },
    [](idtype_t type, id_t id, siginfo_t* info, int options) {
      return ::waitid(type, id, info, options);
    },
    [](int fd, int operation) { return ::flock(fd, operation); },
};

}  // namespace

// Copied from a constant, so it is filled before constructors of static objects run.
Calls Table = kReal;

const Calls& RealCalls() { return kReal; }

const std::vector<std::string_view>& CallNames() {
#define PELORIN_SYSCALL_NAME(name, ...) #name,
  static const std::vector<std::string_view> names = {PELORIN_SYSCALLS(PELORIN_SYSCALL_NAME)};
#undef PELORIN_SYSCALL_NAME
  return names;
}

bool ResetCall(std::string_view name) {
#define PELORIN_SYSCALL_RESET(entry, ...) \
  if (name == #entry) {                   \
    Table.entry = kReal.entry;            \
    return true;                          \
  }
  PELORIN_SYSCALLS(PELORIN_SYSCALL_RESET)
#undef PELORIN_SYSCALL_RESET
  return false;
}

void ResetCalls() { Table = kReal; }

DIR* OpenDir(int dirFd, const char* path) {
  // O_DIRECTORY makes the open fail for a path that is no directory; O_CLOEXEC keeps the
  // descriptor out of a program that exec runs.
  int fd = OpenAt(dirFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = Table.fdopendir(fd);
  // An opened stream owns fd, and closedir closes it; without a stream, fd has to be closed here.
  if (!dir) {
    int e = errno;
    Close(fd);
    errno = e;
  }
  return dir;
}

dirent* ReadDir(DIR* dir) {
  for (;;) {
    // At the end of the directory readdir leaves errno as it was, so it is cleared on each round:
    // otherwise the EINTR of an interrupted try would make the end look interrupted too, and the
    // loop would never stop.
    errno = 0;
    dirent* entry = Table.readdir(dir);
    if (entry || errno != EINTR) return entry;
  }
}

void CloseDir(DIR* dir) { Table.closedir(dir); }

}  // namespace sys
