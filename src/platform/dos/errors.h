// Error numbers of the DOS file services and the program's two ways of ending
// early: the orderly end (ShutDown, exit status given) and the run-time error
// stop. Both unwind to the program entry as a ProgramEnd (programend.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/programend.h"

namespace dos {

enum : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kDiskReadError = 100,   // a read found less than one whole record
  kDiskWriteError = 101,  // a write could not be completed (a full disk too)
  kFileNotOpen = 103,
};

// Maps a POSIX errno to the DOS error number; the one place that knows errno.
int FromErrno(int err, int fallback);

// What an error number means, in a few words ("File not found").
std::string_view ErrorMeaning(int code);
// The same words inside a sentence ("file not found"); an abbreviation that
// leads them keeps its capitals ("I/O error").
std::string ErrorReason(int code);

}  // namespace dos

// The run-time error stop: ends the program at once with the error number as
// exit status and a one-line message naming the error and the file. For a
// path not found on a drive that is not mapped, a second line says so.
[[noreturn]] void RunError(int code, std::string_view file);
// The same stop with a line before the report that says what the file is to
// the sysop ("Area 2 (Games): its .dir file cannot be read: file not found"),
// in code page 437 as the file's name.
[[noreturn]] void RunErrorAfter(std::string_view line, int code, std::string_view file);
// The same stop where no file name can be given: the message names the
// error and then what (": the Master file name is empty").
[[noreturn]] void RunErrorAbout(int code, std::string_view what);

namespace dos {
// The line that tells why a name gave "path not found" when its drive is
// not mapped ("Path not found: drive C: is not mapped (set PELORIN_DRIVE_C)");
// empty for any other code or name.
std::string UnmappedDriveLine(int code, std::string_view dosName);
}  // namespace dos
