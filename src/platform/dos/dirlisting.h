// The files of a directory as they are on disk: names as the host spells
// them, with the size and date of those asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct DiskFile {
  std::string name;  // as on disk
  uint64_t size = 0;
  int year = 0, month = 0, day = 0;  // of its last change, local time
};

struct DirectoryListing {
  bool read = false;  // false: the directory is not there or cannot be read
  uint64_t dev = 0, ino = 0;
  std::vector<DiskFile> files;  // in the order of the directory's entries
};

// The files of the DOS directory dirName ("" = the current one) that the
// directory search can find (regular files, hidden names left out: those
// that begin with "."), and of them those for which want(name) is true,
// each with its size and date.
DirectoryListing ListDirectory(std::string_view dirName,
                               const std::function<bool(std::string_view name)>& want);

}  // namespace dos
