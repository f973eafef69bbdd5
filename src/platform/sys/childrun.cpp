#include "platform/sys/childrun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/sys/clock.h"
#include "platform/sys/host.h"
#include "platform/sys/signals.h"
#include "platform/sys/syscalls.h"

extern char** environ;

namespace platform {
namespace {

// Whether the child has ended. It is left unreaped, so that its process
// group (its own pid) stays its own until the group is dealt with. A wait
// that fails counts as an end: the reaping then waits.
bool Ended(pid_t pid) {
  siginfo_t info{};
  if (sys::WaitId(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return true;
  return info.si_pid == pid;
}

// Waits until done() holds, for the grace time at most.
template <typename Done>
void WaitGrace(Done done) {
  int64_t deadline = dos::MonotonicNs() + int64_t{kChildGraceMs} * 1'000'000;
  while (!done() && dos::MonotonicNs() < deadline) dos::PollPause();
}

// Passes sig to the child's group, gives the child the grace time to end,
// and kills what is left of the group.
void EndGroup(pid_t pid, int sig) {
  sys::Kill(-pid, sig);
  sys::Kill(-pid, SIGCONT);  // a stopped member gets the signal too
  WaitGrace([pid] { return Ended(pid); });
  sys::Kill(-pid, SIGKILL);
}

// The members of the group that outlived its first process (its children)
// are the init process's to reap once killed; they are waited for a while,
// so that none is left when the program ends.
void AwaitGroupGone(pid_t pid) {
  WaitGrace([pid] { return sys::Kill(-pid, 0) != 0; });
}

int Reap(pid_t pid) {
  int status = 0;
  if (sys::WaitPid(pid, &status, 0) != pid) return 127;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

// The child starts in a session of its own, with every signal at its
// default and none blocked. Without a controlling terminal, an archiver that
// asks the terminal for a key (opens /dev/tty) fails at once instead of
// being stopped for ever as a background group's member. As the session's
// leader its process group is its own pid, which the group signals use.
struct SpawnSettings {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  explicit SpawnSettings(int errFd) {
    ::posix_spawnattr_init(&attr);
    sigset_t all, none;
    ::sigemptyset(&all);
    for (int s = 1; s < NSIG; ++s)
      if (s != SIGKILL && s != SIGSTOP) ::sigaddset(&all, s);
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attr, &all);
    ::posix_spawnattr_setsigmask(&attr, &none);
    // POSIX_SPAWN_SETPGROUP would fail after the new session: a session's
    // leader cannot change its group.
    ::posix_spawnattr_setflags(&attr,
                               POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (errFd >= 0) ::posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  }
  ~SpawnSettings() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
};

}  // namespace

int RunChild(const char* file, char* const argv[], int errFd) {
  SpawnSettings settings(errFd);
  pid_t pid = 0;
  if (sys::Table.posix_spawnp(&pid, file, &settings.actions, &settings.attr, argv, environ) != 0)
    return 127;  // as a shell reports a command it cannot start
  SetChildGroup(pid);
  bool killed = false;
  while (!Ended(pid)) {
    if (int sig = PendingSignal) {
      EndGroup(pid, sig);
      killed = true;
      break;
    }
    dos::PollPause();
  }
  int ended = Reap(pid);
  if (killed) AwaitGroupGone(pid);
  SetChildGroup(0);
  return ended;
}

}  // namespace platform
