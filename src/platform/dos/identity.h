// Who the run is: a run as root in a BBS home that belongs to another user
// works as that user, so that root's rights never reach what that user (or
// anyone who may write in the BBS's tree) could point the run at; and the
// owner that the files a run replaces get.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// When the effective user is root and the current directory belongs to
// another user, takes that user's identity for good: the directory's owner
// and group, and that user's supplementary groups when the password
// database names the uid (none otherwise). keepRoot (--keep-root) keeps
// root, and so does a home of root's. Each step is checked: a failure ends
// the run with status 5 and a line saying which step failed. At the start of
// every run, before it opens a file of the BBS.
void TakeHomeOwner(bool keepRoot);

// After TakeHomeOwner took another user's identity, the line that says so,
// for a run that something refused (status 5); empty otherwise.
std::string TakenIdentityLine();

// Whether a file replaced keeps the old one's owner: when that owner is the
// run's user, or any owner in a run as root that keeps root on purpose.
bool KeepsOwner(uid_t owner);
// Tell the user, once a run each, that a file replaced belonged to another
// user (the new one is the run user's, without write for group and others),
// and that one had a setuid, setgid or sticky bit (the new one has none).
void TellOwnerTaken(std::string_view file, uid_t owner);
void TellBitsDropped(std::string_view file);

}  // namespace platform
