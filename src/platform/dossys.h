// DOS services besides files: the date, the directory search for one name,
// the environment and the command interpreter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace dos {

// Today's local date with its day of the week (from the host; fixed in tests).
platform::Date Today();
// The local date of the system clock.
platform::Date SystemDate();

// Searches the DOS directory dirName ("" = current directory, with or without
// a trailing separator) for one file name, matched case-insensitively and
// literally (no wildcards). True only for a regular file that is not hidden
// (its name does not begin with "."). A name holding a separator, or "." or
// "..", is never found. Each directory (keyed by the host directory, so other
// spellings share it) is read at most once until ForgetDirectories() (called
// at the start of every list run), as long as the cache keeps it.
bool FindFile(std::string_view dirName, std::string_view name);
void ForgetDirectories();
// The directories cached together hold about this many bytes at most (256 KiB);
// past it the least recently used is dropped and read again when asked for.
// Also forgets the directories.
void SetDirectoryCacheBudget(std::size_t bytes);

// What a file or directory looked like: enough to tell whether it changed.
struct FileStamp {
  bool exists = false;
  uint64_t dev = 0, ino = 0, size = 0;
  int64_t mtimeNs = 0, ctimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of a DOS file or directory name (a trailing separator allowed;
// "" is the current directory). exists is false when it cannot be found.
FileStamp StampOf(std::string_view dosName);
// The system clock, in nanoseconds since 1970.
int64_t ClockNs();

// An environment variable; empty when not set.
std::string GetEnv(std::string_view name);

// Runs "<interpreter> -c <command> >/dev/null" and waits for it, with the
// terminal handed to the child. The interpreter is COMSPEC when set, else
// /bin/sh. The child's success is not examined.
void RunCommandInterpreter(std::string_view command);

}  // namespace dos
