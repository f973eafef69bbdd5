// Fault injection for the tests: puts wrappers over every entry of the
// program's system-call table that count the calls and make the Nth one fail
// with a chosen errno, or, for reads and writes, come back short.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/syscalls.h"

namespace faults {

struct State {
  long calls = 0;              // made since the injector was put in
  long failAt = 0;             // the call that fails (1 = the first); 0 = none
  int error = EIO;             // its errno
  bool shortIo = false;        // the failing read or write moves fewer bytes instead
  bool refuseUnnamed = false;  // O_TMPFILE fails with EOPNOTSUPP (no fault counted)
  bool skipSync = true;        // fsync does not wait for the disk (the sweeps' speed)
  long killAt = 0;             // the process kills itself (SIGKILL) instead of this call
  std::vector<std::string>* names = nullptr;  // when set, gets the name of every call
  std::string failed;                         // the name of the call that failed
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
  using C = sys::Calls;
  if constexpr (Is<Member, &C::openat>()) return "openat";
  if constexpr (Is<Member, &C::close>()) return "close";
  if constexpr (Is<Member, &C::read>()) return "read";
  if constexpr (Is<Member, &C::pread>()) return "pread";
  if constexpr (Is<Member, &C::write>()) return "write";
  if constexpr (Is<Member, &C::pwrite>()) return "pwrite";
  if constexpr (Is<Member, &C::fsync>()) return "fsync";
  if constexpr (Is<Member, &C::fstat>()) return "fstat";
  if constexpr (Is<Member, &C::fstatat>()) return "fstatat";
  if constexpr (Is<Member, &C::readlinkat>()) return "readlinkat";
  if constexpr (Is<Member, &C::renameat>()) return "renameat";
  if constexpr (Is<Member, &C::linkat>()) return "linkat";
  if constexpr (Is<Member, &C::unlinkat>()) return "unlinkat";
  if constexpr (Is<Member, &C::fchown>()) return "fchown";
  if constexpr (Is<Member, &C::fchmod>()) return "fchmod";
  if constexpr (Is<Member, &C::sync_file_range>()) return "sync_file_range";
  if constexpr (Is<Member, &C::fdopendir>()) return "fdopendir";
  if constexpr (Is<Member, &C::readdir>()) return "readdir";
  if constexpr (Is<Member, &C::closedir>()) return "closedir";
  if constexpr (Is<Member, &C::kill>()) return "kill";
  if constexpr (Is<Member, &C::posix_spawnp>()) return "posix_spawnp";
  if constexpr (Is<Member, &C::waitpid>()) return "waitpid";
  if constexpr (Is<Member, &C::waitid>()) return "waitid";
  if constexpr (Is<Member, &C::flock>()) return "flock";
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
    if constexpr (Is<Member, &C::openat>()) {
      int flags = std::get<2>(std::tie(args...));
      if (s.refuseUnnamed && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
      }
    }
    ++s.calls;
    if (s.names) s.names->push_back(NameOf<Member>());
    if (s.calls == s.killAt) ::kill(::getpid(), SIGKILL);
    if (s.calls != s.failAt) {
      if constexpr (Is<Member, &C::fsync>()) {
        if (s.skipSync) return 0;
      }
      return real(args...);
    }
    constexpr bool kMoves = Is<Member, &C::read>() || Is<Member, &C::pread>() ||
                            Is<Member, &C::write>() || Is<Member, &C::pwrite>();
    if (s.shortIo) {
      if constexpr (kMoves) {
        auto tuple = std::make_tuple(args...);
        std::size_t& size = std::get<2>(tuple);
        if (size > 1) {
          s.failed = NameOf<Member>();
          size /= 2;
        }
        return std::apply(real, tuple);
      }
      return real(args...);
    }
    s.failed = NameOf<Member>();
    if constexpr (Is<Member, &C::close>() || Is<Member, &C::closedir>()) {
      real(args...);  // the descriptor is gone whatever close says
    }
    if constexpr (Is<Member, &C::posix_spawnp>()) {
      return s.error;
    } else {
      errno = s.error;
      if constexpr (std::is_pointer_v<R>)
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
    s = State();
    s.failAt = failAt;
    s.error = error;
    s.shortIo = shortIo;
    s.refuseUnnamed = refuseUnnamed;
    sys::Calls& t = sys::Table;
    t.openat = Wrap<&sys::Calls::openat>::Call;
    t.close = Wrap<&sys::Calls::close>::Call;
    t.read = Wrap<&sys::Calls::read>::Call;
    t.pread = Wrap<&sys::Calls::pread>::Call;
    t.write = Wrap<&sys::Calls::write>::Call;
    t.pwrite = Wrap<&sys::Calls::pwrite>::Call;
    t.fsync = Wrap<&sys::Calls::fsync>::Call;
    t.fstat = Wrap<&sys::Calls::fstat>::Call;
    t.fstatat = Wrap<&sys::Calls::fstatat>::Call;
    t.readlinkat = Wrap<&sys::Calls::readlinkat>::Call;
    t.renameat = Wrap<&sys::Calls::renameat>::Call;
    t.linkat = Wrap<&sys::Calls::linkat>::Call;
    t.unlinkat = Wrap<&sys::Calls::unlinkat>::Call;
    t.fchown = Wrap<&sys::Calls::fchown>::Call;
    t.fchmod = Wrap<&sys::Calls::fchmod>::Call;
    t.sync_file_range = Wrap<&sys::Calls::sync_file_range>::Call;
    t.fdopendir = Wrap<&sys::Calls::fdopendir>::Call;
    t.readdir = Wrap<&sys::Calls::readdir>::Call;
    t.closedir = Wrap<&sys::Calls::closedir>::Call;
    t.kill = Wrap<&sys::Calls::kill>::Call;
    t.posix_spawnp = Wrap<&sys::Calls::posix_spawnp>::Call;
    t.waitpid = Wrap<&sys::Calls::waitpid>::Call;
    t.waitid = Wrap<&sys::Calls::waitid>::Call;
    t.flock = Wrap<&sys::Calls::flock>::Call;
  }
  ~Injector() { sys::Table = sys::RealCalls(); }
  Injector(const Injector&) = delete;
  Injector& operator=(const Injector&) = delete;

  long Calls() const { return Now().calls; }
  const std::string& Failed() const { return Now().failed; }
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
