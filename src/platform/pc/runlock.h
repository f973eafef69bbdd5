// One run of a BBS at a time: a write lock on the file .pelorin.lock in the
// directory the Master list is written in (a directory the run must be able
// to write in any case). The lock is an open-file-description lock, which
// only a descriptor open for writing can take, so a user who may merely
// read the directory cannot hold it. The file holds the holder's process id,
// so that a run that waits can say whose run it waits for; it stays in place
// between runs.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

// The exit status of a run that could not have the lock: its file is not
// used, or the wait passed its limit. Nothing was written.
constexpr int kRunLockStatus = 105;

// The most seconds a run waits for the lock: 0 not at all, negative without
// a limit (the setup screens, where Esc gives up). Set from the command line.
extern int LockWaitSeconds;
// A batch run's limit when the command line gives none.
constexpr int kBatchLockWait = 3600;

struct LockWait {
  // Called once when the wait passes a second, with the holder's process id
  // (0 when the file does not tell it); by default a line for the user.
  std::function<void(long holder)> waiting;
  // Asked while the run waits: true gives the wait up (the run then ends as
  // on a lock it cannot have, its ProgramEnd marked givenUp).
  std::function<bool()> giveUp;
};

// The wait of a list made from the setup screens: the waiting line in the
// console's window, and Esc gives up (other keys pressed meanwhile are
// dropped).
LockWait LockWaitOnScreen();

class RunLock {
 public:
  // Takes the lock beside masterFile (a DOS name, resolved as the list's
  // replacement resolves it), looking at the signals as it waits (a signal
  // ends the run as anywhere else). A lock file that is a link, not a
  // regular file, a file with other names (hard links), or another user's
  // than this run's or root's, and a wait
  // past LockWaitSeconds, end the run with kRunLockStatus and a line naming
  // the lock file. Where no lock file can be made or locked (the directory
  // not writable, no locks on the file system) the run goes on unlocked and
  // says so, once a process. Within this process the lock is taken once; a
  // scope inside another holds it with the outer one.
  explicit RunLock(std::string_view masterFile, const LockWait& wait = {});
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Whether this process holds the lock now.
  static bool Held();
  // Forgets that the run was told it runs unlocked; at the start of a run.
  static void ForgetNotes();

 private:
  bool outer_ = false;  // this scope took the lock (or tried to)
};

}  // namespace platform
