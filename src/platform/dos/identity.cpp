/*
 * Gives up root for the owner of the current directory, and later tells whether replaced files
 * keep their owner and reports when they do not. TakeHomeOwner resets the state kept in this
 * namespace and records the outcome there; TakenIdentityLine and KeepsOwner read it, so they have
 * to come after it. A step that fails throws a ProgramEnd, so the run does not go on with a
 * half-changed identity.
 */
#include "platform/dos/identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/dos/errors.h"
#include "platform/sys/host.h"
#include "platform/sys/syscalls.h"

namespace platform {
namespace {

bool KeptRoot = false;  // a run as root, with --keep-root
uid_t TakenUid = 0;     // the home owner's identity a run as root took
bool ToldOwner = false;
bool ToldBits = false;

// err is passed in rather than read from errno, because GetPwUidR returns its error number.
[[noreturn]] void Fail(uid_t uid, const std::string& step, int err) {
  throw ProgramEnd{dos::kAccessDenied, "pelorin: cannot run as user " + std::to_string(uid) +
                                           ", the owner of the BBS home: " + step + " failed (" +
                                           std::strerror(err) +
                                           "); nothing read (--keep-root runs as root)"};
}

// The user's supplementary groups, or none when the password database does
// not name the uid.
void TakeGroups(uid_t uid, gid_t gid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  int r;
  // The buffer doubles from 16 KiB while the entry does not fit; if 1 MiB is still too small,
  // ERANGE remains in r and ends the run below.
  while ((r = sys::GetPwUidR(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (r != 0) Fail(uid, "reading the password database", r);
  if (found && sys::InitGroups(found->pw_name, gid) != 0) Fail(uid, "initgroups", errno);
  // A uid without an entry is no error, but root's own supplementary groups must still be dropped.
  if (!found && sys::SetGroups(0, nullptr) != 0) Fail(uid, "setgroups", errno);
}

}  // namespace

void TakeHomeOwner(bool keepRoot) {
  KeptRoot = false;
  TakenUid = 0;
  ToldOwner = ToldBits = false;
  if (sys::GetEUid() != 0) return;
  if (keepRoot) {
    KeptRoot = true;
    return;
  }
  struct stat home;
  if (sys::FStatAt(AT_FDCWD, ".", &home, 0) != 0)
    RunError(dos::FromErrno(errno, dos::kDiskReadError), ".");
  const uid_t uid = home.st_uid;
  const gid_t gid = home.st_gid;
  // KeptRoot stays false here, so in a home of root's KeepsOwner accepts root's files only.
  if (uid == 0) return;
  TakeGroups(uid, gid);
  // Groups go before the user: once the uid is no longer root's, the process may not change its
  // groups freely.
  if (sys::SetResGid(gid, gid, gid) != 0) Fail(uid, "setresgid", errno);
  if (sys::SetResUid(uid, uid, uid) != 0) Fail(uid, "setresuid", errno);
  uid_t ru = 0, eu = 0, su = 0;
  gid_t rg = 0, eg = 0, sg = 0;
  if (sys::GetResUid(&ru, &eu, &su) != 0 || sys::GetResGid(&rg, &eg, &sg) != 0)
    Fail(uid, "reading the new identity", errno);
  // Real, effective and saved ids must all match; a saved uid of 0 would let the process become
  // root again.
  if (ru != uid || eu != uid || su != uid || rg != gid || eg != gid || sg != gid)
    Fail(uid, "taking the identity", EPERM);
  TakenUid = uid;
}

std::string TakenIdentityLine() {
  if (TakenUid == 0) return "";
  return "pelorin: this run is user " + std::to_string(TakenUid) +
         ", the owner of the BBS home, not root (--keep-root keeps root)";
}

bool KeepsOwner(uid_t owner) {
  uid_t me = sys::GetEUid();
  return owner == me || (me == 0 && KeptRoot);
}

void TellOwnerTaken(std::string_view file, uid_t owner) {
  // Set at the first call, so later files are not reported, whatever their owner.
  if (ToldOwner) return;
  ToldOwner = true;
  TheHost().TellUser("pelorin: " + Cp437ForMessage(file) + " belonged to user " +
                     std::to_string(owner) +
                     ": the new one is this run's user's, without write for group and others");
}

void TellBitsDropped(std::string_view file) {
  if (ToldBits) return;
  ToldBits = true;
  TheHost().TellUser("pelorin: " + Cp437ForMessage(file) +
                     " had a setuid, setgid or sticky bit: the new one has none");
}

}  // namespace platform
