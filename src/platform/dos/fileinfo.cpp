#include "platform/dos/fileinfo.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/walk.h"
#include "platform/sys/syscalls.h"

namespace dos {

// DOS cut full names to 79 characters; a host path is used whole (a
// ShortString holds at most 255). A NUL would end the name early on the host,
// so a name holding one is not found.
std::string ResolveName(std::string_view dosName, int& err) {
  Walked walked;
  int r = WalkName(dosName, LinkRule::kAny, FinalStep::kLookUp, kDiskReadError, walked);
  CloseWalkedDir(walked);
  // Any other failure is left to what is done with the name.
  err = r == kPathNotFound ? r : kOk;
  return err ? std::string() : walked.spelled;
}

FileIdentity IdentityOf(std::string_view dosName, int& err) {
  struct stat found;
  return IdentityOf(dosName, err, found);
}

FileIdentity IdentityOf(std::string_view dosName, int& err, struct stat& found) {
  FileIdentity id;
  Walked walked;
  err = WalkName(dosName, LinkRule::kAny, FinalStep::kFollow, kDiskReadError, walked);
  if (err == kPathNotFound) err = kOk;  // names no file: the same as none
  if (err || walked.name.empty()) {
    CloseWalkedDir(walked);
    return id;
  }
  struct stat st = walked.st;
  if (walked.examined || sys::FStatAt(walked.dirFd, walked.name.c_str(), &st, 0) == 0) {
    id = {true,
          true,
          static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          {},
          static_cast<std::uint64_t>(st.st_size)};
    found = st;
  } else if (errno != ENOENT && errno != ENOTDIR) {
    err = FromErrno(errno, kDiskReadError);
  } else if (sys::FStatAt(walked.dirFd, ".", &st, 0) == 0) {
    id = {true,
          false,
          static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          walked.name,
          0};
  } else {
    err = FromErrno(errno, kDiskReadError);
  }
  CloseWalkedDir(walked);
  return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.named && b.named && a.exists == b.exists && a.dev == b.dev && a.ino == b.ino &&
         (a.exists || SameIgnoringCase(a.name, b.name));
}

}  // namespace dos
