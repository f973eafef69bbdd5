/*
 * Turns errno values into DOS error numbers, puts those numbers into words, and ends the program
 * with a report built from them. RunError passes an empty line to RunErrorAfter; that function and
 * RunErrorAbout both begin their text with RunErrorStart and end by throwing a ProgramEnd. Each
 * ProgramEnd carries the text twice, once as built and once passed through Cp437ForMessage.
 */
#include "platform/dos/errors.h"

#include <cerrno>

#include "platform/dos/cp437.h"
#include "platform/dos/drives.h"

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
    // An I/O error does not say whether a read or a write failed, so the caller's fallback
    // decides: with kDiskReadError it becomes 100.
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

std::string ErrorReason(int code) {
  std::string reason(ErrorMeaning(code));
  // The second character decides: the '/' of "I/O error" keeps the capital, the 'i' of "File not
  // found" lets it go.
  bool abbreviation = reason.size() > 1 && !(reason[1] >= 'a' && reason[1] <= 'z');
  if (!abbreviation && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] += 'a' - 'A';
  return reason;
}

std::string UnmappedDriveLine(int code, std::string_view dosName) {
  // Zero stands for no unmapped drive. Codes other than 3 never ask, so their reports get no hint
  // line.
  char drive = code == kPathNotFound ? UnmappedDrive(dosName) : 0;
  if (!drive) return {};
  return std::string(ErrorMeaning(code)) + ": " + UnmappedDriveHint(drive);
}

}  // namespace dos

namespace {

std::string RunErrorStart(int code) {
  return "Runtime error " + std::to_string(code) + " (" + std::string(dos::ErrorMeaning(code)) +
         ")";
}

}  // namespace

void RunError(int code, std::string_view file) { RunErrorAfter({}, code, file); }

void RunErrorAfter(std::string_view line, int code, std::string_view file) {
  std::string report = RunErrorStart(code) + ", file: " + std::string(file);
  // Converted before the hint is added and apart from the leading line, so that no part goes
  // through Cp437ForMessage twice.
  std::string message = platform::Cp437ForMessage(report);
  std::string hint = dos::UnmappedDriveLine(code, file);
  if (!hint.empty()) {
    report += "\n" + hint;
    message += "\n" + hint;
  }
  if (!line.empty()) {
    report = std::string(line) + "\n" + report;
    message = platform::Cp437ForMessage(line) + "\n" + message;
  }
  throw ProgramEnd{code, message, false, report};
}

void RunErrorAbout(int code, std::string_view what) {
  std::string report = RunErrorStart(code) + ": " + std::string(what);
  throw ProgramEnd{code, platform::Cp437ForMessage(report), false, report};
}
