// The raw input/output floor of a list run on a benchmark BBS:
//   rawfloor <root> <master bytes> <recent bytes>
// reads every byte of the .dir files in <root>/DATA, reads each directory
// under <root>/FILES once, and <root> itself (which one area of a benchmark
// BBS may download from), and writes the two lists' number of bytes, each
// file synced like a finished list.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kChunk = 1 << 16;

long long ReadAll(const std::string& path, std::vector<char>& buf) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  long long total = 0;
  for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) total += n;
  ::close(fd);
  return total;
}

// Calls each(name) for the entries of dir; the number of entries.
template <typename Each>
long ForEachEntry(const std::string& dir, Each each) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  long count = 0;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    ++count;
    each(name);
  }
  ::closedir(d);
  return count;
}

void WriteBytes(const std::string& path, long long bytes, std::vector<char>& buf) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::exit(1);
  while (bytes > 0) {
    std::size_t n = bytes < static_cast<long long>(buf.size()) ? bytes : buf.size();
    if (::write(fd, buf.data(), n) != static_cast<ssize_t>(n)) std::exit(1);
    bytes -= static_cast<long long>(n);
  }
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: rawfloor <root> <master bytes> <recent bytes>\n");
    return 2;
  }
  std::string root = argv[1];
  std::vector<char> buf(kChunk, ' ');
  long long dirBytes = 0;
  ForEachEntry(root + "/DATA", [&](const std::string& name) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dir") == 0)
      dirBytes += ReadAll(root + "/DATA/" + name, buf);
  });
  long entries = ForEachEntry(root, [](const std::string&) {});
  ForEachEntry(root + "/FILES", [&](const std::string& name) {
    entries += ForEachEntry(root + "/FILES/" + name, [](const std::string&) {});
  });
  WriteBytes(root + "/floor.lst", std::atoll(argv[2]), buf);
  WriteBytes(root + "/floor.new", std::atoll(argv[3]), buf);
  std::printf("%lld bytes of .dir files, %ld directory entries\n", dirBytes, entries);
  return 0;
}
