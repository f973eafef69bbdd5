// The directory cache of the searching thread: DOS directory names resolved
// once a run, the entries of each host directory read once while the budget
// keeps them, and what went wrong with a directory.
#include "platform/dos/dircache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <unordered_map>

#include "platform/dos/dosfile.h"
#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/filestamp.h"
#include "platform/dos/namefold.h"
#include "platform/dos/opendir.h"
#include "platform/sys/syscalls.h"

namespace dos {
namespace {

// The cached download directories together hold at most about this many
// bytes; beyond it the least recently used one is dropped (and read again
// should it be asked for once more). Memory then stays the same however many
// files the BBS holds.
std::size_t DirCacheBudget = 256 << 10;
std::atomic<uint64_t> UsedAhead{0};

const std::shared_ptr<DirEntries>& NoEntries() {
  static const std::shared_ptr<DirEntries> none = std::make_shared<DirEntries>();
  return none;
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
  // The errno of its last open or read that failed for another reason than
  // its not being there; 0 when there was none.
  int failure = 0;
  DirKey key{};
  std::string hostPath;
};

struct DirCache {
  std::unordered_map<std::string, Resolved> names;
  // Shared with the searches of other threads (FilesOf), which may hold one
  // past its eviction.
  std::unordered_map<DirKey, std::shared_ptr<DirEntries>, DirKeyHash> dirs;
  std::size_t bytes = 0;
  uint64_t clock = 0;
  std::string lastName;
  std::shared_ptr<DirEntries> last;
  // The memory of a directory dropped, for the next one read.
  DirEntries spare;
};

DirCache TheCache;

DirCache& Cache() { return TheCache; }

// Drops the least recently used directories (but keep) while the cache
// holds more than its budget.
void EvictBeyondBudget(DirCache& cache, const DirKey* keep) {
  cache.last.reset();
  while (cache.bytes > DirCacheBudget && !cache.dirs.empty()) {
    auto oldest = cache.dirs.end();
    for (auto it = cache.dirs.begin(); it != cache.dirs.end(); ++it)
      if (!(keep && it->first == *keep) &&
          (oldest == cache.dirs.end() || it->second->lastUse < oldest->second->lastUse))
        oldest = it;
    if (oldest == cache.dirs.end()) return;
    cache.bytes -= oldest->second->Bytes();
    if (oldest->second.use_count() == 1) {
      DirEntries& gone = *oldest->second;
      bool reuse =
          !cache.spare.packed.data() && !cache.spare.table.data() && gone.Bytes() <= DirCacheBudget;
      if (reuse)
        cache.spare = std::move(gone);
      else
        GiveBackEntries(std::move(gone));
    }
    cache.dirs.erase(oldest);
  }
}

// Brings entries that another thread wrote into this one's processor cache
// in one sweep, which costs far less than the scattered misses of the
// searches.
void LoadIntoProcessorCache(const DirEntries& dir) {
  if (dir.Bytes() > DirCacheBudget) return;  // it would not stay there
  uint64_t sum = 0;
  for (const MappedWords* words : {&dir.table, &dir.packed})
    for (std::size_t i = 0; i < words->size(); i += 8) sum += (*words)[i];
  asm volatile("" : : "r"(sum));
}

// The entries of the host directory (read now unless they are cached under
// its identity, so that different spellings of one directory share a read,
// or were read ahead from the very same directory unchanged since). fd is
// the directory opened at its first search (failure the errno of a failed
// open), or kNotOpened: then it is opened by its host name.
constexpr int kNotOpened = -2;
std::shared_ptr<DirEntries> Entries(DirCache& cache, Resolved& where, TakenAhead* ahead, int fd,
                                    int failure) {
  if (where.readable) {
    auto it = cache.dirs.find(where.key);
    if (it != cache.dirs.end()) return it->second;
  }
  if (fd == kNotOpened) {
    fd = sys::Open(where.hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    failure = errno;
  }
  struct stat st;
  if (fd < 0 || sys::FStat(fd, &st) != 0) {
    if (fd >= 0) failure = errno;
    where.failure = failure == ENOENT ? 0 : failure;
    if (fd >= 0) sys::Close(fd);
    where.readable = false;
    return NoEntries();
  }
  where.readable = true;
  where.failure = 0;
  where.key = DirKey{st.st_dev, st.st_ino};
  auto it = cache.dirs.find(where.key);
  if (it != cache.dirs.end()) {
    sys::Close(fd);
    return it->second;
  }
  // The directories searched before make room first, so that two large ones
  // are not held at once.
  EvictBeyondBudget(cache, nullptr);
  DirEntries entries;
  if (ahead && ahead->stamp == StatStamp(st)) {
    sys::Close(fd);
    entries = std::move(ahead->entries);
    UsedAhead.fetch_add(1, std::memory_order_relaxed);
    LoadIntoProcessorCache(entries);
  } else {
    bool whole = true;
    entries = ReadEntries(fd, st, nullptr, nullptr, whole, &cache.spare);
    if (!whole) where.failure = EIO;  // the entries before it are kept, as readdir does
  }
  std::shared_ptr<DirEntries> dir = std::make_shared<DirEntries>(std::move(entries));
  cache.dirs[where.key] = dir;
  cache.bytes += dir->Bytes();
  EvictBeyondBudget(cache, &where.key);
  return dir;
}

// The entries of a directory not searched last.
const std::shared_ptr<DirEntries>& LookupAnew(std::string_view dirName) {
  DirCache& cache = Cache();
  std::string key(dirName);
  auto found = cache.names.find(key);
  TakenAhead ahead;
  bool readAhead = false;
  int fd = kNotOpened, failure = 0;
  if (found == cache.names.end()) {
    readAhead = TakeReadAhead(key, ahead);
    // An empty host path stands for a directory that is not there.
    Resolved where;
    fd = OpenDosDirectory(dirName, where.hostPath, failure);
    found = cache.names.emplace(key, std::move(where)).first;
  }
  Resolved& where = found->second;
  std::shared_ptr<DirEntries> dir =
      where.hostPath.empty() ? NoEntries()
                             : Entries(cache, where, readAhead ? &ahead : nullptr, fd, failure);
  dir->lastUse = ++cache.clock;
  cache.lastName = std::move(key);
  cache.last = std::move(dir);
  return cache.last;
}

// The entries of a directory: those searched last, or looked up anew.
const std::shared_ptr<DirEntries>& EntriesOf(std::string_view dirName) {
  const DirCache& cache = Cache();
  return cache.last && SameText(dirName, cache.lastName) ? cache.last : LookupAnew(dirName);
}

}  // namespace

// A name from the BBS's records names one file of its area's directory:
// nothing hidden, no "." or "..", nothing with a separator; none of these is
// among the entries kept.
bool FindFile(std::string_view dirName, std::string_view name) {
  return Contains(*EntriesOf(dirName), name);
}

DirectoryFiles FilesOf(std::string_view dirName) {
  DirectoryFiles files;
  files.entries_ = EntriesOf(dirName);
  return files;
}

DirectoryTrouble DirectoryProblem(std::string_view dirName) {
  const DirCache& cache = Cache();
  auto found = cache.names.find(std::string(dirName));
  if (found == cache.names.end()) return {};
  const Resolved& where = found->second;
  if (where.hostPath.empty()) {  // not there, or on a drive that is not mapped
    char drive = UnmappedDrive(dirName);
    if (!drive) return {};
    return {kPathNotFound, UnmappedDriveHint(drive)};
  }
  if (!where.failure) return {};
  std::string reason = std::generic_category().message(where.failure);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] += 'a' - 'A';
  return {FromErrno(where.failure, kDiskReadError), reason};
}

void ForgetDirectories() {
  EndDirectoryPlan();
  DirCache& cache = Cache();
  cache = DirCache();
}

void SetDirectoryCacheBudget(std::size_t bytes) {
  DirCacheBudget = bytes;
  ForgetDirectories();
}

void PlanDirectories(const std::vector<std::string>& dirNames,
                     const std::vector<std::string>& dataFiles) {
  const DirCache& cache = Cache();
  StartReadAhead(dirNames, dataFiles,
                 [&cache](const std::string& name) { return cache.names.count(name) != 0; });
}

uint64_t DirectoriesUsedAhead() { return UsedAhead.load(std::memory_order_relaxed); }

}  // namespace dos
