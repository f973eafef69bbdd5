// The stamps of DOS names, taken from the host's file system.
#include "platform/dos/filestamp.h"

#include <fcntl.h>

#include <string>

#include "platform/dos/errors.h"
#include "platform/dos/walk.h"
#include "platform/sys/clock.h"
#include "platform/sys/syscalls.h"

namespace dos {

// The change time is kept beside the modification time because a program can set the latter back
// to an old value, which would hide a change.
FileStamp StatStamp(const struct stat& st) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.mtimeNs = NsOf(st.st_mtim);
  stamp.ctimeNs = NsOf(st.st_ctim);
  return stamp;
}

FileStamp StampOf(std::string_view dosName) {
  // A trailing separator is fine here; "" is the current directory.
  Walked walked;
  int r = WalkName(dosName, LinkRule::kAny, FinalStep::kFollow, kDiskReadError, walked);
  struct stat st = walked.st;
  bool nothing = walked.name.empty();  // the current directory
  int at = nothing ? AT_FDCWD : walked.dirFd;
  const char* name = nothing ? "." : walked.name.c_str();
  // A file the walk has examined is not looked up again; st then holds the walk's own result.
  bool found = !r && (walked.examined || sys::FStatAt(at, name, &st, 0) == 0);
  // Closed only after the look above, which may go through walked.dirFd.
  CloseWalkedDir(walked);
  return found ? StatStamp(st) : FileStamp();
}

FileStamp StampOf(std::string_view dosName, FileIdentity& identity, int& err) {
  struct stat found;
  identity = IdentityOf(dosName, err, found);
  // IdentityOf fills found only for an existing file, so exists must be tested before found is
  // read.
  return identity.exists ? StatStamp(found) : FileStamp();
}

bool IsDirectory(std::string_view dosName) {
  int err = 0;
  std::string path = ResolveName(dosName, err);
  struct stat st;
  // An empty host path gives false here, while StampOf takes an empty name as the current
  // directory.
  return !err && !path.empty() && sys::Stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace dos
