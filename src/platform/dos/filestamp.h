// What a DOS file or directory looks like on the host: its stamp, enough to
// tell whether it changed, and whether it is a directory.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

#include "platform/dos/fileinfo.h"

namespace dos {

// What a file or directory looked like: enough to tell whether it changed.
struct FileStamp {
  bool exists = false;
  uint64_t dev = 0, ino = 0, size = 0;
  int64_t mtimeNs = 0, ctimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of what st describes.
FileStamp StatStamp(const struct stat& st);
// The stamp of a DOS file or directory name (a trailing separator allowed;
// "" is the current directory). exists is false when it cannot be found.
FileStamp StampOf(std::string_view dosName);
// The stamp of a DOS file name (the empty one when it is not there or could
// not be examined), and its identity and err as IdentityOf gives them, from
// one look.
FileStamp StampOf(std::string_view dosName, FileIdentity& identity, int& err);
// Whether a DOS name names a directory (through a symbolic link too).
bool IsDirectory(std::string_view dosName);

}  // namespace dos
