// The opening of a plain file for reading by its DOS name, for the record
// and text files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// Files read are read in chunks of this many bytes.
constexpr std::size_t kReadChunk = 64 * 1024;

// Opens the plain file that dosName names for reading on fd, following a
// symbolic link on the way by the rule for shared directories; path gets
// its host name. 0, or the error number: 2 for a file that is not there, 5
// for what is no plain file (or a link refused), 3 for "NAME\". size, when
// given, gets the file's size as the open found it.
int OpenForReading(std::string_view dosName, std::string& path, int& fd,
                   std::int64_t* size = nullptr);

}  // namespace dos
