#include "platform/sys/quietthread.h"

#include <pthread.h>
#include <signal.h>

namespace platform {

std::thread StartQuietThread(std::function<void()> work) {
  // A thread starts with its creator's mask; the faults stay deliverable.
  sigset_t all, old;
  ::sigfillset(&all);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) ::sigdelset(&all, sig);
  ::pthread_sigmask(SIG_BLOCK, &all, &old);
  try {
    std::thread thread(std::move(work));
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return thread;
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    throw;
  }
}

}  // namespace platform
