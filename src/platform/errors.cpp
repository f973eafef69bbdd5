#include "platform/errors.h"

#include <cerrno>

#include "platform/cp437.h"

namespace dos {

int FromErrno(int err, int fallback) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return kAccessDenied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskWriteError;
    // EIO does not tell a read from a write, so the caller's fallback, such as kDiskReadError,
    // decides.
    case EIO:
      return fallback;
    case EBADF:
      return kFileNotOpen;
    default:
      return fallback;
  }
}

std::string_view ErrorMeaning(int code) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kPathNotFound:
      return "Path not found";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kAccessDenied:
      return "File access denied";
    case kDiskReadError:
      return "Disk read error";
    case kDiskWriteError:
      return "Disk write error";
    case kFileNotOpen:
      return "File not open";
    default:
      return "I/O error";
  }
}

}  // namespace dos

void RunError(int code, std::string_view file) {
  std::string report = "Runtime error " + std::to_string(code) + " (" +
                       std::string(dos::ErrorMeaning(code)) + "), file: " + std::string(file);
  throw ProgramEnd{code, platform::Cp437ForMessage(report), false, report};
}
