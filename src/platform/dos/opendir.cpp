/*
 * Walks a DOS name to its last component and opens that from the directory descriptor the walk
 * holds, or opens the host path when the walk failed or left no name.
 */
#include "platform/dos/opendir.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/dos/errors.h"
#include "platform/dos/walk.h"
#include "platform/sys/syscalls.h"

namespace dos {

namespace {

constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

int OpenDosDirectory(std::string_view dosName, std::string& hostPath, int& failure) {
  Walked walked;
  int r = WalkName(dosName, LinkRule::kAny, FinalStep::kLookUp, kDiskReadError, walked);
  if (r == kPathNotFound) {
    CloseWalkedDir(walked);
    failure = ENOENT;
    return -1;
  }
  hostPath = walked.spelled.empty() ? std::string(".") : std::move(walked.spelled);
  // A walk that failed otherwise leaves the error to the open of the name.
  int fd = r != kOk || walked.name.empty() ? sys::Open(hostPath.c_str(), kFlags)
                                           : sys::OpenAt(walked.dirFd, walked.name.c_str(), kFlags);
  // errno is saved before CloseWalkedDir, whose calls could change it; the descriptor must stay
  // open until OpenAt has used it.
  failure = fd < 0 ? errno : 0;
  CloseWalkedDir(walked);
  return fd;
}

}  // namespace dos
