/*
 * Fills the table that the header's wrappers call through with the real system calls, and puts
 * entries back after a test has changed them. The table, its names and the reset by name all
 * expand from one list, so a call added there reaches all three. The directory functions go
 * through the same table and keep errno meaningful to their caller.
 */
#include "platform/sys/syscalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace sys {

namespace {

// Each entry's real call, made from the list: a lambda that hands its
// arguments on to the call of the same name, converted to the entry's type.
#define PELORIN_SYSCALL_REAL(name, ...) [](auto... arguments) { return ::name(arguments...); },
constexpr Calls kReal = {PELORIN_SYSCALLS(PELORIN_SYSCALL_REAL)};
#undef PELORIN_SYSCALL_REAL

}  // namespace

Calls Table = kReal;

const Calls& RealCalls() { return kReal; }

const std::vector<std::string_view>& CallNames() {
#define PELORIN_SYSCALL_NAME(name, ...) #name,
  static const std::vector<std::string_view> names = {PELORIN_SYSCALLS(PELORIN_SYSCALL_NAME)};
#undef PELORIN_SYSCALL_NAME
  return names;
}

bool ResetCall(std::string_view name) {
// The list expands to one test per entry; the first match resets that entry alone.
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
  int fd = OpenAt(dirFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = Table.fdopendir(fd);
  if (!dir) {
    // Close can overwrite errno, so the reason fdopendir gave is held across it.
    int e = errno;
    Close(fd);
    errno = e;
  }
  return dir;
}

dirent* ReadDir(DIR* dir) {
  for (;;) {
    errno = 0;
    dirent* entry = Table.readdir(dir);
    if (entry || errno != EINTR) return entry;
  }
}

void CloseDir(DIR* dir) { Table.closedir(dir); }

}  // namespace sys
