// An unnamed file beside a file being written, for the bytes that follow a
// part of it not yet known: they are written here as they come and copied
// after that part at the end, by the kernel where it can. Nothing of it is
// left on the disk once it is closed.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace dos {

class SideFile {
 public:
  SideFile() = default;
  ~SideFile() { Close(); }
  SideFile(const SideFile&) = delete;
  SideFile& operator=(const SideFile&) = delete;

  // Opens it in the directory dirFd, where base is being written: unnamed,
  // or where the file system cannot make an unnamed file, under a temporary
  // name of base removed at once. 0, or the error number.
  int Open(int dirFd, const std::string& base);
  bool IsOpen() const { return fd_ >= 0; }
  int Write(std::string_view bytes);  // 0, or 101
  // Copies everything written to fd at offset at; 0, or 101.
  int CopyTo(int fd, off_t at);
  off_t Size() const { return size_; }
  void Close();

 private:
  int fd_ = -1;
  off_t size_ = 0;
};

}  // namespace dos
