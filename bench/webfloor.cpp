// The durable write of the web outputs' bytes, the floor their cost is
// measured against:
//   webfloor write|read <dir> FILE...
// reads each FILE of <dir> (the page and the document of a run) into memory;
// with write, then writes each one's bytes as the program puts an output in
// place: to a temporary file in <dir>, synced, renamed over FILE.floor (the
// copy of the run before), and <dir> synced. With read it stops after the
// reading, so that the difference of the two, run in turns (bench/pair.py),
// is the time of the write alone: write, fsync, rename and the directory's
// fsync.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

std::string ReadAll(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) Fail(path);
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  for (std::size_t at = 0; at < bytes.size();) {
    ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) Fail(path);
    at += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return bytes;
}

void WriteDurably(const std::string& dir, const std::string& name, const std::string& bytes) {
  std::string temporary = dir + "/" + name + ".floor.tmp";
  std::string target = dir + "/" + name + ".floor";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail(temporary);
  // Blocks of 256 KiB, as the outputs are written.
  constexpr std::size_t kBlock = 1 << 18;
  for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
    std::size_t n = std::min(kBlock, bytes.size() - at);
    if (::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) Fail(temporary);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) Fail(temporary);
  if (::rename(temporary.c_str(), target.c_str()) != 0) Fail(target);
  int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (d < 0 || ::fsync(d) != 0) Fail(dir);
  ::close(d);
}

}  // namespace

int main(int argc, char** argv) {
  bool write = argc >= 4 && std::strcmp(argv[1], "write") == 0;
  if (argc < 4 || (!write && std::strcmp(argv[1], "read") != 0)) {
    std::fprintf(stderr, "usage: webfloor write|read <dir> FILE...\n");
    return 2;
  }
  std::string dir = argv[2];
  std::vector<std::string> contents;
  for (int i = 3; i < argc; ++i) contents.push_back(ReadAll(dir + "/" + argv[i]));
  if (write)
    for (int i = 3; i < argc; ++i) WriteDurably(dir, argv[i], contents[i - 3]);
  return 0;
}
