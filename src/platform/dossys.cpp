#include "platform/dossys.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

#include "platform/dosfile.h"

extern char** environ;

namespace dos {

platform::Date Today() { return platform::TheHost().Today(); }

platform::Date SystemDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  platform::Date date;
  if (!::localtime_r(&now, &local)) return date;
  date.year = local.tm_year + 1900;
  date.month = local.tm_mon + 1;
  date.day = local.tm_mday;
  date.dayOfWeek = local.tm_wday;
  return date;
}

namespace {

// The cached download directories together hold at most about this many
// bytes; beyond it the least recently used one is dropped (and read again
// should it be asked for once more). Memory then stays the same however many
// files the BBS holds.
std::size_t DirCacheBudget = 256 << 10;

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Names are handled eight bytes at a time, in words zero-padded at the end:
// one is looked up for every file of every list.
constexpr std::size_t kMaxNameWords = (255 + 7) / 8;

uint64_t HasZeroByte(uint64_t v) { return (v - kOnes) & ~v & kHighs; }

// The word with its letters A to Z in lower case, every other byte as it is.
uint64_t FoldWord(uint64_t w) {
  uint64_t low7 = w & ~kHighs;
  uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
  uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;
  return w | (((atLeastA ^ aboveZ) & ~w & kHighs) >> 2);
}

// Whether a word of a name holds a byte that no name of a file of the
// directory itself may hold: a separator, or NUL among its first used bytes.
uint64_t BadBytes(uint64_t w, std::size_t used) {
  uint64_t padding = used >= 8 ? 0 : ~0ull << (8 * used);
  return HasZeroByte(w | padding) | HasZeroByte(w ^ ('/' * kOnes)) |
         HasZeroByte(w ^ ('\\' * kOnes));
}

// Lower-cases name (at most 255 bytes) into zero-padded words; false when it
// holds a byte that BadBytes refuses.
bool FoldName(std::string_view name, uint64_t* words) {
  std::size_t n = name.size();
  if (n <= 16) {  // nearly every name: two words, no loop
    char bytes[16] = {};
    std::memcpy(bytes, name.data(), n);
    uint64_t w0, w1;
    std::memcpy(&w0, bytes, 8);
    std::memcpy(&w1, bytes + 8, 8);
    if (BadBytes(w0, n) | (n > 8 ? BadBytes(w1, n - 8) : 0)) return false;
    words[0] = FoldWord(w0);
    words[1] = FoldWord(w1);
    return true;
  }
  std::size_t count = (n + 7) / 8;
  words[count - 1] = 0;
  std::memcpy(words, name.data(), n);
  uint64_t bad = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bad |= BadBytes(words[i], n - 8 * i);
    words[i] = FoldWord(words[i]);
  }
  return bad == 0;
}

uint32_t Hash(const uint64_t* words, std::size_t n) {
  uint64_t h = n * 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < (n + 7) / 8; ++i) {
    h = (h ^ words[i]) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  return static_cast<uint32_t>(h ^ (h >> 29));
}

// The regular files of one directory, lower-cased; each entry is a word
// holding the name's length followed by the name's words. slots is an
// open-addressing hash table, its size a power of two at least twice the
// count: each slot holds an entry's hash in its upper half and its position
// + 1 in the lower (0 = empty), so that a name that is not there (most of
// them) is told apart without reading the entries.
struct DirEntries {
  std::vector<uint64_t> packed;
  std::vector<uint64_t> slots;
  uint64_t lastUse = 0;
  std::size_t Bytes() const { return (packed.capacity() + slots.capacity()) * sizeof(uint64_t); }
};

uint64_t Slot(uint32_t hash, std::size_t position) {
  return static_cast<uint64_t>(hash) << 32 | static_cast<uint32_t>(position + 1);
}

struct DirKey {
  dev_t dev;
  ino_t ino;
  bool operator==(const DirKey&) const = default;
};

struct DirKeyHash {
  std::size_t operator()(const DirKey& k) const {
    return std::hash<uint64_t>()(static_cast<uint64_t>(k.ino) * 31 + static_cast<uint64_t>(k.dev));
  }
};

// What a DOS directory name resolved to in this run.
struct Resolved {
  bool readable = false;
  DirKey key{};
  std::string hostPath;
};

struct DirCache {
  std::unordered_map<std::string, Resolved> names;
  std::unordered_map<DirKey, DirEntries, DirKeyHash> dirs;
  std::size_t bytes = 0;
  uint64_t clock = 0;
  std::string lastName;
  const DirEntries* last = nullptr;
};

DirCache& Cache() {
  static DirCache cache;
  return cache;
}

DirEntries& NoEntries() {
  static DirEntries none;
  return none;
}

bool IsRegular(DIR* d, const dirent* e) {
  if (e->d_type == DT_REG) return true;
  if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) return false;
  struct stat st;
  return ::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

void BuildSlots(DirEntries& dir, std::size_t count) {
  std::size_t size = 8;
  while (size < count * 2) size *= 2;
  dir.slots.assign(size, 0);
  std::size_t mask = size - 1;
  for (std::size_t at = 0; at < dir.packed.size();) {
    std::size_t len = dir.packed[at];
    uint32_t hash = Hash(&dir.packed[at + 1], len);
    std::size_t i = hash & mask;
    while (dir.slots[i]) i = (i + 1) & mask;
    dir.slots[i] = Slot(hash, at);
    at += 1 + (len + 7) / 8;
  }
}

// Reads the directory open on fd (and closes it). Hidden names (a leading
// ".") are left out, as is everything that is not a regular file.
DirEntries ReadEntries(int fd) {
  DirEntries dir;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return dir;
  }
  std::size_t count = 0;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::size_t len = std::strlen(e->d_name);
    if (len > 255 || !IsRegular(d, e)) continue;
    uint64_t words[kMaxNameWords];
    if (!FoldName({e->d_name, len}, words)) continue;  // a '\\' no lookup can name
    dir.packed.push_back(len);
    dir.packed.insert(dir.packed.end(), words, words + (len + 7) / 8);
    ++count;
  }
  ::closedir(d);
  dir.packed.shrink_to_fit();
  BuildSlots(dir, count);
  return dir;
}

bool Contains(const DirEntries& dir, std::string_view name) {
  uint64_t words[kMaxNameWords];
  if (dir.slots.empty() || name.size() > 255 || !FoldName(name, words)) return false;
  std::size_t count = (name.size() + 7) / 8;
  std::size_t mask = dir.slots.size() - 1;
  uint32_t hash = Hash(words, name.size());
  for (std::size_t i = hash & mask; dir.slots[i]; i = (i + 1) & mask) {
    if (dir.slots[i] >> 32 != hash) continue;
    const uint64_t* entry = &dir.packed[static_cast<uint32_t>(dir.slots[i]) - 1];
    if (entry[0] != name.size()) continue;
    std::size_t k = 0;
    while (k < count && entry[1 + k] == words[k]) ++k;
    if (k == count) return true;
  }
  return false;
}

void EvictBeyondBudget(DirCache& cache, const DirKey& keep) {
  while (cache.bytes > DirCacheBudget && cache.dirs.size() > 1) {
    auto oldest = cache.dirs.end();
    for (auto it = cache.dirs.begin(); it != cache.dirs.end(); ++it)
      if (!(it->first == keep) &&
          (oldest == cache.dirs.end() || it->second.lastUse < oldest->second.lastUse))
        oldest = it;
    cache.bytes -= oldest->second.Bytes();
    cache.dirs.erase(oldest);
  }
}

// The entries of the host directory (read now unless they are cached under
// its identity, so that different spellings of one directory share a read).
DirEntries* Entries(DirCache& cache, Resolved& where) {
  if (where.readable) {
    auto it = cache.dirs.find(where.key);
    if (it != cache.dirs.end()) return &it->second;
  }
  int fd = ::open(where.hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    where.readable = false;
    return &NoEntries();
  }
  where.readable = true;
  where.key = DirKey{st.st_dev, st.st_ino};
  auto it = cache.dirs.find(where.key);
  if (it != cache.dirs.end()) {
    ::close(fd);
    return &it->second;
  }
  DirEntries& dir = cache.dirs[where.key] = ReadEntries(fd);
  cache.bytes += dir.Bytes();
  EvictBeyondBudget(cache, where.key);
  return &dir;
}

const DirEntries& Lookup(std::string_view dirName) {
  DirCache& cache = Cache();
  if (cache.last && dirName == cache.lastName) return *cache.last;
  std::string key(dirName);
  auto found = cache.names.find(key);
  if (found == cache.names.end()) {
    // An empty host path stands for a directory that is not there.
    int err = 0;
    std::string path = ResolveName(dirName, err);
    Resolved where;
    if (!err) where.hostPath = path.empty() ? std::string(".") : std::move(path);
    found = cache.names.emplace(key, std::move(where)).first;
  }
  Resolved& where = found->second;
  DirEntries* dir = where.hostPath.empty() ? &NoEntries() : Entries(cache, where);
  dir->lastUse = ++cache.clock;
  cache.lastName = std::move(key);
  cache.last = dir;
  return *dir;
}

// A name from the BBS's records names one file of its area's directory:
// nothing hidden, no "." or ".."; nothing with a separator either, which
// FoldName refuses.
bool PlainFileName(std::string_view name) { return !name.empty() && name[0] != '.'; }

}  // namespace

bool FindFile(std::string_view dirName, std::string_view name) {
  if (!PlainFileName(name)) return false;
  return Contains(Lookup(dirName), name);
}

void ForgetDirectories() {
  DirCache& cache = Cache();
  cache = DirCache();
}

void SetDirectoryCacheBudget(std::size_t bytes) {
  DirCacheBudget = bytes;
  ForgetDirectories();
}

FileStamp StampOf(std::string_view dosName) {
  FileStamp stamp;
  int err = 0;
  std::string path = ResolveName(dosName, err);  // a trailing separator is fine here
  struct stat st;
  if (err || ::stat(path.empty() ? "." : path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return stamp;
}

int64_t ClockNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string GetEnv(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? value : "";
}

void RunCommandInterpreter(std::string_view command) {
  std::string interpreter = GetEnv("COMSPEC");
  if (interpreter.empty()) interpreter = "/bin/sh";
  std::string line = std::string(command) + " >/dev/null";
  char* argv[] = {interpreter.data(), const_cast<char*>("-c"), line.data(), nullptr};

  // The child starts with every signal at its default and none blocked.
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  sigset_t all, none;
  ::sigemptyset(&all);
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP) ::sigaddset(&all, s);
  ::sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&attr, &all);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  platform::TheHost().BeforeChild();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, interpreter.c_str(), nullptr, &attr, argv, environ) == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  platform::TheHost().AfterChild();
  ::posix_spawnattr_destroy(&attr);
  // A Ctrl+C or SIGTERM that came while the child ran ends the program now.
  platform::CheckSignals();
}

}  // namespace dos
