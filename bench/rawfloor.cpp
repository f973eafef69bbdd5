// The raw input/output floor of a list run on a benchmark BBS:
//   rawfloor <root> <master bytes> <recent bytes> [replace]
// reads every byte of the .dir files in <root>/DATA, reads each directory
// under <root>/FILES once, and <root> itself (which one area of a benchmark
// BBS may download from), and writes the two lists' number of bytes, each
// file synced like a finished list. With replace, each list is put in place
// as the program must: written to a temporary file, synced, renamed over the
// list of the run before, and the directory synced.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || ::fsync(fd) != 0) std::exit(1);
  ::close(fd);
}

void WriteList(const std::string& root, const std::string& name, long long bytes, bool replace,
               std::vector<char>& buf) {
  std::string path = root + "/" + name;
  if (!replace) {
    WriteBytes(path, bytes, buf);
    return;
  }
  std::string temporary = path + ".tmp";
  WriteBytes(temporary, bytes, buf);
  if (::rename(temporary.c_str(), path.c_str()) != 0) std::exit(1);
  SyncDirectory(root);
}

}  // namespace

int main(int argc, char** argv) {
  bool replace = argc == 5 && std::strcmp(argv[4], "replace") == 0;
  if (argc != 4 && !replace) {
    std::fprintf(stderr, "usage: rawfloor <root> <master bytes> <recent bytes> [replace]\n");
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
  WriteList(root, "floor.lst", std::atoll(argv[2]), replace, buf);
  WriteList(root, "floor.new", std::atoll(argv[3]), replace, buf);
  std::printf("%lld bytes of .dir files, %ld directory entries\n", dirBytes, entries);
  return 0;
}
