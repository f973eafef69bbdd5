// One run of a BBS at a time: an exclusive lock on the BBS's home directory
// (the current directory, where status.dat lies). The lock is on the
// directory itself, so it needs no lock file, works on a read-only mount, is
// the same whatever configuration file a run uses, and no save replaces it.
#pragma once

#include <functional>

namespace platform {

class RunLock {
 public:
  // Waits for the lock, looking at the signals as it waits (a signal ends
  // the run as anywhere else); when the wait passes a second, waiting() is
  // called once (by default a line for the user). A lock that cannot be
  // taken at all (the directory cannot be opened, the file system has no
  // locks) is done without: the run goes on. Within this process the lock
  // is taken once; a scope inside another holds it with the outer one.
  explicit RunLock(const std::function<void()>& waiting = {});
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Whether this process holds the lock now.
  static bool Held();

 private:
  bool outer_ = false;  // this scope took the lock (or tried to)
};

}  // namespace platform
