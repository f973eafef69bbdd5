/*
 * Repeats the write until the buffer is out, advancing by what each call took; a size of 0
 * succeeds without a call.
 */
#include "platform/dos/writeall.h"

#include "platform/dos/errors.h"
#include "platform/sys/syscalls.h"

namespace dos {

int WriteAll(int fd, const char* data, std::size_t size, off_t at, bool positioned) {
  while (size > 0) {
    ssize_t n = positioned ? sys::PWrite(fd, data, size, at) : sys::Write(fd, data, size);
    if (n <= 0) return kDiskWriteError;
    data += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return kOk;
}

}  // namespace dos
