// Fault injection for the tests: puts wrappers over every entry of the
// program's system-call table (by name) that count the calls and make the
// Nth one fail with a chosen errno, or, for reads and writes, come back
// short. The calls of the program's helper threads count too, in the order
// they come.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/sys/syscalls.h"

namespace faults {

struct State {
  std::atomic<long> calls = 0;  // made since the injector was put in
  long failAt = 0;              // the call that fails (1 = the first); 0 = none
  int error = EIO;              // its errno
  bool shortIo = false;         // the failing read or write moves fewer bytes instead
  bool refuseUnnamed = false;   // O_TMPFILE fails with EOPNOTSUPP (no fault counted)
  bool skipSync = true;         // fsync does not wait for the disk (the sweeps' speed)
  long killAt = 0;              // the process kills itself (SIGKILL) instead of this call
  std::vector<std::string>* names = nullptr;  // when set, gets the name of every call
  std::string failed;                         // the name of the call that failed
  std::mutex mutex;                           // over names and failed
};

inline State& Now() {
  static State state;
  return state;
}

// Whether two members of the table are the same one (members of different
// types are not comparable).
template <auto A, auto B>
constexpr bool Is() {
  if constexpr (std::is_same_v<decltype(A), decltype(B)>)
    return A == B;
  else
    return false;
}

template <auto Member>
constexpr const char* NameOf() {
#define FAULTS_NAME(entry, ...) \
  if constexpr (Is<Member, &sys::Calls::entry>()) return #entry;
  PELORIN_SYSCALLS(FAULTS_NAME)
#undef FAULTS_NAME
  return "?";
}

template <auto Member,
          typename F = std::remove_reference_t<decltype(std::declval<sys::Calls&>().*Member)>>
struct Wrap;

template <auto Member, typename R, typename... A>
struct Wrap<Member, R (*)(A...)> {
  static R Call(A... args) {
    using C = sys::Calls;
    State& s = Now();
    auto real = sys::RealCalls().*Member;
    // Calls that cannot fail are no fault of their own (a variable not set is
    // not one), and not counted.
    if constexpr (Is<Member, &C::geteuid>() || Is<Member, &C::getpid>() ||
                  Is<Member, &C::getenv>()) {
      return real(args...);
    }
    if constexpr (Is<Member, &C::openat>()) {
      int flags = std::get<2>(std::tie(args...));
      if (s.refuseUnnamed && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
      }
    }
    long call = ++s.calls;
    if (s.names) {
      std::lock_guard lock(s.mutex);
      s.names->push_back(NameOf<Member>());
    }
    if (call == s.killAt) ::kill(::getpid(), SIGKILL);
    if (call != s.failAt) {
      if constexpr (Is<Member, &C::fsync>() || Is<Member, &C::fdatasync>()) {
        if (s.skipSync) return 0;
      }
      return real(args...);
    }
    constexpr bool kMoves = Is<Member, &C::read>() || Is<Member, &C::pread>() ||
                            Is<Member, &C::write>() || Is<Member, &C::pwrite>() ||
                            Is<Member, &C::getdents64>();
    if (s.shortIo) {
      if constexpr (kMoves) {
        auto tuple = std::make_tuple(args...);
        std::size_t& size = std::get<2>(tuple);
        if (size > 1) {
          std::lock_guard lock(s.mutex);
          s.failed = NameOf<Member>();
          size /= 2;
        }
        return std::apply(real, tuple);
      }
      return real(args...);
    }
    {
      std::lock_guard lock(s.mutex);
      s.failed = NameOf<Member>();
    }
    if constexpr (Is<Member, &C::close>() || Is<Member, &C::closedir>()) {
      real(args...);  // the descriptor is gone whatever close says
    }
    if constexpr (Is<Member, &C::posix_spawnp>() || Is<Member, &C::posix_fadvise>() ||
                  Is<Member, &C::getpwuid_r>()) {
      return s.error;
    } else {
      errno = s.error;
      if constexpr (Is<Member, &C::mmap>() || Is<Member, &C::mremap>())
        return MAP_FAILED;
      else if constexpr (std::is_pointer_v<R>)
        return nullptr;
      else
        return -1;
    }
  }
};

// While it lives, every system call of the program goes through the
// wrappers; the real calls come back at its end.
class Injector {
 public:
  explicit Injector(long failAt = 0, int error = EIO, bool shortIo = false,
                    bool refuseUnnamed = false) {
    State& s = Now();
    s.calls = 0;
    s.killAt = 0;
    s.skipSync = true;
    s.names = nullptr;
    s.failed.clear();
    s.failAt = failAt;
    s.error = error;
    s.shortIo = shortIo;
    s.refuseUnnamed = refuseUnnamed;
#define FAULTS_WRAP(entry, ...) sys::SetCall(#entry, Wrap<&sys::Calls::entry>::Call);
    PELORIN_SYSCALLS(FAULTS_WRAP)
#undef FAULTS_WRAP
  }
  ~Injector() { sys::ResetCalls(); }
  Injector(const Injector&) = delete;
  Injector& operator=(const Injector&) = delete;

  long Calls() const { return Now().calls; }
  std::string Failed() const {
    std::lock_guard lock(Now().mutex);
    return Now().failed;
  }
};

// Whether the file system of dir makes unnamed files (O_TMPFILE), as the
// program does where it can; elsewhere it names them.
inline bool UnnamedFilesWork(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace faults
