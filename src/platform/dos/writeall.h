// The writing of a whole buffer to a descriptor, short writes continued.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace dos {

// Writes size bytes of data to fd, at the offset at when positioned, else
// at the file's own offset. 0, or 101 when a write fails or writes nothing.
int WriteAll(int fd, const char* data, std::size_t size, off_t at, bool positioned);

}  // namespace dos
