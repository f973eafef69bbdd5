#include "platform/dos/openread.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/walk.h"
#include "platform/sys/syscalls.h"

namespace dos {

int OpenForReading(std::string_view dosName, std::string& path, int& fd, std::int64_t* size) {
  Walked walked;
  int r = WalkName(dosName, LinkRule::kShared, FinalStep::kOpen, kDiskReadError, walked);
  path = walked.spelled;
  CloseWalkedDir(walked);
  if (r) return r;
  if (walked.name.empty()) return kFileNotFound;
  fd = walked.fileFd;
  struct stat st;
  int refused = sys::FStat(fd, &st) != 0        ? FromErrno(errno, kDiskReadError)
                : !S_ISREG(st.st_mode)          ? kAccessDenied
                : EndsWithDosSeparator(dosName) ? kPathNotFound  // "NAME\"
                                                : kOk;
  if (refused) {
    sys::Close(fd);
    fd = -1;
    return refused;
  }
  if (size) *size = static_cast<std::int64_t>(st.st_size);
  // O_NONBLOCK (so that a FIFO cannot hang the open; it is refused above)
  // means nothing for a plain file, so it may stay.
  return kOk;
}

}  // namespace dos
