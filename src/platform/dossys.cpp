#include "platform/dossys.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/background.h"
#include "platform/childrun.h"
#include "platform/dosfile.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/syscalls.h"
#include "platform/walk.h"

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

// ---- settings

// The cached download directories together hold at most about this many
// bytes; beyond it the least recently used one is dropped (and read again
// should it be asked for once more). Memory then stays the same however many
// files the BBS holds.
std::size_t DirCacheBudget = 256 << 10;
// What the read-ahead of a plan may hold, and on how many threads.
std::size_t ReadAheadBudget = kReadAheadBudget;
int ReadAheadThreads = -1;
int64_t DirectorySettleNs = 3'000'000'000;
std::atomic<uint64_t> UsedAhead{0};
std::atomic<uint64_t> ReadAhead{0};

// ---- names

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Names are handled eight bytes at a time, in words zero-padded at the end:
// one is looked up for every file of every list.
constexpr std::size_t kMaxNameWords = (255 + 7) / 8;

// The word with its letters A to Z in lower case, every other byte as it is.
uint64_t FoldWord(uint64_t w) {
  uint64_t low7 = w & ~kHighs;
  uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
  uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;
  return w | (((atLeastA ^ aboveZ) & ~w & kHighs) >> 2);
}

uint64_t Load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

uint64_t Load4(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// The n bytes at p (n at most 8) in a word, zero-padded, read without going
// past them.
uint64_t LoadShort(const char* p, std::size_t n) {
  if (n >= 4) return Load4(p) | Load4(p + n - 4) << (8 * (n - 4));
  if (n == 0) return 0;
  return uint64_t{static_cast<uint8_t>(p[0])} |
         uint64_t{static_cast<uint8_t>(p[n / 2])} << (8 * (n / 2)) |
         uint64_t{static_cast<uint8_t>(p[n - 1])} << (8 * (n - 1));
}

// The name (at most 16 bytes) lower-cased in two zero-padded words, read
// without a copy: nearly every name is one of these, and every search folds
// one, so it is put in place rather than called.
[[gnu::always_inline]] inline void FoldShort(const char* p, std::size_t n, uint64_t& w0,
                                             uint64_t& w1) {
  if (n > 8) {
    w0 = FoldWord(Load8(p));
    w1 = FoldWord(Load8(p + n - 8) >> (8 * (16 - n)));
  } else {
    w0 = FoldWord(LoadShort(p, n));
    w1 = 0;
  }
}

// Lower-cases name (at most 255 bytes) into zero-padded words (at least
// two). Searching needs no more: a name that holds a byte no directory entry
// holds (a separator, a NUL) or that begins with "." matches none of them.
void FoldName(std::string_view name, uint64_t* words) {
  std::size_t n = name.size();
  if (n <= 16) {
    FoldShort(name.data(), n, words[0], words[1]);
    return;
  }
  std::size_t count = (n + 7) / 8;
  words[count - 1] = 0;
  std::memcpy(words, name.data(), n);
  for (std::size_t i = 0; i < count; ++i) words[i] = FoldWord(words[i]);
}

// Whether the name of a directory entry holds a '\\', which no search can
// name (nor a NUL or '/', which no entry holds).
bool BadName(std::string_view name) {
  return std::memchr(name.data(), '\\', name.size()) != nullptr;
}

uint64_t HashStart(std::size_t n) { return n * 0x9E3779B97F4A7C15ull; }

uint64_t HashWord(uint64_t h, uint64_t w) {
  h = (h ^ w) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 32);
}

uint32_t HashEnd(uint64_t h) { return static_cast<uint32_t>(h ^ (h >> 29)); }

// The hash of a folded name of n bytes.
uint32_t Hash(const uint64_t* words, std::size_t n) {
  uint64_t h = HashStart(n);
  for (std::size_t i = 0; i < (n + 7) / 8; ++i) h = HashWord(h, words[i]);
  return HashEnd(h);
}

// Whether two texts are the same, without a library call for short ones.
bool SameText(std::string_view a, std::string_view b) {
  std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8 && n <= 16)
    return ((Load8(a.data()) ^ Load8(b.data())) |
            (Load8(a.data() + n - 8) ^ Load8(b.data() + n - 8))) == 0;
  return std::memcmp(a.data(), b.data(), n) == 0;
}

// ---- the entries of one directory

constexpr std::size_t kPage = 4096;

std::size_t PageRound(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

// Words in memory of their own, mapped from the system: grown without a copy,
// resident only where written, and given back whole when freed, whichever
// thread frees them (a thread's own heap would keep what a reader thread
// allocated and the searching thread freed).
class MappedWords {
 public:
  MappedWords() = default;
  MappedWords(const MappedWords&) = delete;
  MappedWords& operator=(const MappedWords&) = delete;
  MappedWords(MappedWords&& other) noexcept { Swap(other); }
  MappedWords& operator=(MappedWords&& other) noexcept {
    MappedWords gone;
    gone.Swap(other);
    Swap(gone);
    return *this;
  }
  ~MappedWords() {
    if (data_) ::munmap(data_, capacity_ * sizeof(uint64_t));
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const uint64_t* data() const { return data_; }
  uint64_t& operator[](std::size_t i) { return data_[i]; }
  const uint64_t& operator[](std::size_t i) const { return data_[i]; }

  // Room for n words; throws std::bad_alloc when the system has none.
  void Reserve(std::size_t n) {
    if (n <= capacity_) return;
    std::size_t old = capacity_ * sizeof(uint64_t);
    std::size_t bytes = std::max(PageRound(n * sizeof(uint64_t)), std::max(2 * old, kPage));
    void* at = data_ ? ::mremap(data_, old, bytes, MREMAP_MAYMOVE)
                     : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<uint64_t*>(at);
    capacity_ = bytes / sizeof(uint64_t);
  }
  void Append(const uint64_t* words, std::size_t n) {
    Reserve(size_ + n);
    std::memcpy(data_ + size_, words, n * sizeof(uint64_t));
    size_ += n;
  }
  // n words of zero (fresh pages are); only while empty.
  void Zeros(std::size_t n) {
    Reserve(n);
    size_ = n;
  }
  // The bytes of the pages written to.
  std::size_t Bytes() const { return PageRound(size_ * sizeof(uint64_t)); }

 private:
  void Swap(MappedWords& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  uint64_t* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;  // in words
};

// The regular files of one directory, lower-cased; each entry in packed is
// the name's words, zero-padded, and a word of zeros after a name that fills
// its last word (no name holds a NUL, so each entry ends with a zero byte).
// table holds first the slots of an open-addressing hash table, their count
// a power of two with a quarter of them at least empty: each slot holds the
// upper 24 bits of an entry's hash and its name's length in its upper half
// (its tag), and its position + 1 in the lower (0 = empty), so that a name
// that is not there (most of them) is told apart without reading the
// entries. For a directory of up to some thousands of files a filter of eight
// bits a slot follows, one bit set for each entry's hash: most names that are
// not there are told by it alone, and its few thousand bytes stay in the
// processor's cache while the list's records and lines stream past, where the
// slots would not.
struct DirEntries {
  MappedWords packed;
  MappedWords table;
  std::size_t slotCount = 0;
  bool filtered = false;
  uint64_t lastUse = 0;
  std::size_t Bytes() const { return packed.Bytes() + table.Bytes(); }
  const uint64_t* Filter() const { return table.data() + slotCount; }
};

// Past this many slots, the filter would no longer stay in the cache.
constexpr std::size_t kMaxFilteredSlots = 32768;

// The upper half of the slots of a name of n bytes with this hash.
uint32_t Tag(uint32_t hash, std::size_t n) {
  return (hash & ~uint32_t{0xFF}) | static_cast<uint32_t>(n);
}

uint64_t Slot(uint32_t tag, std::size_t position) {
  return static_cast<uint64_t>(tag) << 32 | static_cast<uint32_t>(position + 1);
}

bool HasZeroByte(uint64_t w) { return ((w - kOnes) & ~w & kHighs) != 0; }

// The number of bytes before the first zero byte of w (which has one).
std::size_t BytesBeforeZero(uint64_t w) {
  uint64_t zeros = (w - kOnes) & ~w & kHighs;
  return static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
}

// The filter's bit of a hash, for slotCount slots (8 * slotCount bits).
std::size_t FilterBit(uint32_t hash, std::size_t slotCount) {
  int bits = std::countr_zero(slotCount) + 3;
  return (hash * 0x9E3779B1u) >> (32 - bits);
}

bool InFilter(const DirEntries& dir, uint32_t hash) {
  if (!dir.filtered) return true;
  std::size_t bit = FilterBit(hash, dir.slotCount);
  return dir.Filter()[bit / 64] >> (bit % 64) & 1;
}

const std::shared_ptr<DirEntries>& NoEntries() {
  static const std::shared_ptr<DirEntries> none = std::make_shared<DirEntries>();
  return none;
}

bool IsRegular(int dirFd, const dirent64* e) {
  if (e->d_type == DT_REG) return true;
  if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) return false;
  struct stat st;
  return sys::FStatAt(dirFd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// A quarter of the slots at least stays empty, so that a search soon comes
// to one; most names not there are told by the filter before.
std::size_t SlotCount(std::size_t count) {
  std::size_t size = 8;
  while (size < count + count / 3 + 1) size *= 2;
  return size;
}

// The words of the table for count entries: the slots and the filter.
std::size_t TableWords(std::size_t count) {
  std::size_t slots = SlotCount(count);
  return slots + (slots <= kMaxFilteredSlots ? slots / 8 : 0);
}

void BuildSlots(DirEntries& dir, std::size_t count) {
  dir.slotCount = SlotCount(count);
  dir.filtered = dir.slotCount <= kMaxFilteredSlots;
  dir.table.Zeros(TableWords(count));
  std::size_t mask = dir.slotCount - 1;
  uint64_t* filter = &dir.table[dir.slotCount];
  for (std::size_t at = 0; at < dir.packed.size();) {
    std::size_t last = at;
    while (!HasZeroByte(dir.packed[last])) ++last;
    std::size_t len = 8 * (last - at) + BytesBeforeZero(dir.packed[last]);
    uint32_t hash = Hash(&dir.packed[at], len);
    std::size_t i = hash & mask;
    while (dir.table[i]) i = (i + 1) & mask;
    dir.table[i] = Slot(Tag(hash, len), at);
    if (dir.filtered) {
      std::size_t bit = FilterBit(hash, dir.slotCount);
      filter[bit / 64] |= uint64_t{1} << (bit % 64);
    }
    at = last + 1;
  }
}

// Reads the directory open on fd (and closes it). Hidden names (a leading
// ".") are left out, as is everything that is not a regular file. The entries
// come a buffer at a time, on the stack: a reader thread takes nothing from
// the heap. charge is told, after each buffer, the bytes the entries will
// take; when it says no, the reading stops and nothing is kept. A read that
// fails keeps what came before it, as readdir does. whole tells whether all
// of the directory was read. The room is taken at once from the directory's
// own size (twice it holds the entries of the usual file systems; only what
// is written becomes resident), so that it seldom grows.
template <typename Charge>
DirEntries ReadEntries(int fd, const struct stat& st, Charge&& charge, bool& whole) {
  DirEntries dir;
  whole = true;
  std::size_t room = std::min<std::size_t>(static_cast<std::size_t>(st.st_size) / 4, 1 << 23);
  dir.packed.Reserve(room + kPage / sizeof(uint64_t));
  alignas(dirent64) char buffer[16 << 10];
  std::size_t count = 0;
  for (;;) {
    ssize_t got = sys::GetDents64(fd, buffer, sizeof buffer);
    if (got < 0) whole = false;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      at += e->d_reclen;
      if (e->d_name[0] == '.') continue;
      std::size_t len = std::strlen(e->d_name);
      if (len > 255 || !IsRegular(fd, e)) continue;
      std::string_view name(e->d_name, len);
      if (BadName(name)) continue;
      uint64_t words[kMaxNameWords + 1];
      FoldName(name, words);
      if (len % 8 == 0) words[len / 8] = 0;  // the zero word after a full one
      dir.packed.Append(words, len / 8 + 1);
      ++count;
    }
    if (!charge(dir.packed.Bytes() + PageRound(TableWords(count) * sizeof(uint64_t)))) {
      sys::Close(fd);
      whole = false;
      return DirEntries();
    }
  }
  sys::Close(fd);
  BuildSlots(dir, count);
  return dir;
}

bool ContainsLong(const DirEntries& dir, std::string_view name) {
  uint64_t words[kMaxNameWords + 1];
  if (name.size() > 255) return false;
  FoldName(name, words);
  std::size_t count = (name.size() + 7) / 8;
  std::size_t mask = dir.slotCount - 1;
  uint32_t hash = Hash(words, name.size());
  uint32_t tag = Tag(hash, name.size());
  for (std::size_t i = hash & mask; dir.table[i]; i = (i + 1) & mask) {
    if (dir.table[i] >> 32 != tag) continue;
    const uint64_t* entry = &dir.packed[static_cast<uint32_t>(dir.table[i]) - 1];
    std::size_t k = 0;
    while (k < count && entry[k] == words[k]) ++k;
    if (k == count) return true;
  }
  return false;
}

bool Contains(const DirEntries& dir, std::string_view name) {
  std::size_t n = name.size();
  if (dir.slotCount == 0 || n == 0) return false;  // no entry has an empty name
  if (n > 16) return ContainsLong(dir, name);
  // The same steps for the one or two words of a short name, unrolled.
  uint64_t w0, w1;
  FoldShort(name.data(), n, w0, w1);
  uint64_t h = HashWord(HashStart(n), w0);
  if (n > 8) h = HashWord(h, w1);
  uint32_t hash = HashEnd(h);
  if (!InFilter(dir, hash)) return false;
  uint32_t tag = Tag(hash, n);
  std::size_t mask = dir.slotCount - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    uint64_t slot = dir.table[i];
    if (!slot) return false;
    if (slot >> 32 != tag) continue;
    // The tag holds the length: an entry of it has these words.
    const uint64_t* entry = &dir.packed[static_cast<uint32_t>(slot) - 1];
    if (entry[0] == w0 && (n < 8 || entry[1] == w1)) return true;
  }
}

FileStamp StatStamp(const struct stat& st) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return stamp;
}

// ---- the read-ahead of a plan

// Where a DOS name probably lies on the host: the name as spelled (after
// its drive), or all in small or all in capital letters. The readers go by
// this guess alone, with the system's calls themselves; the search then
// checks that what they read is the very directory it resolved the name to.
struct HostGuess {
  std::string path;
  std::size_t fixed = 0;  // the mapped drive's part, never respelled
};

HostGuess GuessHost(std::string_view dosName) {
  HostGuess guess;
  std::string_view rest = dosName;
  if (dosName.size() >= 2 && dosName[1] == ':') {
    char drive = dosName[0];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - ('a' - 'A'));
    const char* mapped = std::getenv((std::string("PELORIN_DRIVE_") + drive).c_str());
    if (drive < 'A' || drive > 'Z' || !mapped || !*mapped) return guess;
    guess.path = std::string(mapped) + "/";
    rest = dosName.substr(2);
  }
  guess.fixed = guess.path.size();
  for (char c : rest) guess.path += c == '\\' ? '/' : c;
  if (guess.path.empty()) guess.path.push_back('.');
  return guess;
}

// Opens the guessed path in one of its spellings; -1 when none opens. (On
// the stack: a reader thread takes nothing from the heap.)
int OpenGuess(const HostGuess& guess, int flags) {
  char path[4096];
  std::size_t n = guess.path.size();
  if (n == 0 || n >= sizeof path) return -1;
  for (int spelling = 0; spelling < 3; ++spelling) {
    bool respelled = false;
    for (std::size_t i = 0; i < n; ++i) {
      char c = guess.path[i];
      if (i >= guess.fixed && spelling == 1 && c >= 'A' && c <= 'Z') c += 'a' - 'A';
      if (i >= guess.fixed && spelling == 2 && c >= 'a' && c <= 'z') c -= 'a' - 'A';
      respelled |= c != guess.path[i];
      path[i] = c;
    }
    path[n] = '\0';
    if (spelling > 0 && !respelled) continue;
    int fd = sys::Open(path, flags | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  return -1;
}

// Asks the disk for a file that is going to be read (O_NONBLOCK: a FIFO is
// not waited for; only a plain file is asked for); its size.
std::size_t AskDisk(const HostGuess& file) {
  int fd = OpenGuess(file, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return 0;
  struct stat st;
  std::size_t size = 0;
  if (sys::FStat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      sys::FAdvise(fd, 0, 0, POSIX_FADV_WILLNEED) == 0)
    size = static_cast<std::size_t>(st.st_size);
  sys::Close(fd);
  return size;
}

// How much of the data files the disk is asked for ahead of the searching
// thread: enough to keep it busy, little enough to stay in the page cache.
constexpr std::size_t kAskAhead = 64 << 20;

// How many directories a reader may hold read ahead of the searching thread
// (besides the budget): enough for the readers to keep ahead of it; holding
// more buys nothing but memory.
constexpr std::size_t kDirsAhead = 3;

// The clock that the file system stamps changes with.
int64_t CoarseNowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// One planned directory. The searching thread and the readers share it under
// the pool's mutex; stamp, usable and entries belong to the reader while the
// state is kReading and to the searching thread once it is kReady.
struct Ahead {
  enum class State : uint8_t { kWaiting, kReading, kReady, kGone };
  std::string dosName;
  HostGuess where;
  std::vector<HostGuess> dataFiles;  // read before its search
  std::size_t asked = 0;             // bytes of them asked for
  State state = State::kWaiting;
  bool dropped = false;     // no longer wanted: its reader stops
  std::size_t charged = 0;  // bytes counted against the budget
  bool usable = false;
  FileStamp stamp;  // taken before the entries were read
  DirEntries entries;
};

// What the searching thread gets of a directory read ahead.
struct TakenAhead {
  FileStamp stamp;
  DirEntries entries;
};

// The threads of a plan. Directories are started in the plan's order while
// the bytes held (read, or being read) stay within the budget; the head,
// the next directory the searching thread will ask for, is always read on.
// A reader past the budget waits for room or for its directory to become the
// head. Directories the searching thread passes by are dropped. One more
// thread asks the disk for the data files, up to kAskAhead bytes ahead.
class ReadAheadPool {
 public:
  ~ReadAheadPool() { Stop(); }

  void Start(std::vector<Ahead> items, std::size_t budget, int threads, int64_t settleNs) {
    Stop();
    items_ = std::move(items);
    for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].dosName, i);
    budget_ = budget;
    settleNs_ = settleNs;
    platform::Background* background = platform::Background::Current();
    if (!background) return;
    // Fewer threads, or none: what is not read ahead is read when searched.
    auto stop = [this] { AskToStop(); };
    for (int t = 0; t < threads && static_cast<std::size_t>(t) < items_.size(); ++t)
      if (platform::Background::Id id = background->Start([this] { Work(); }, stop))
        threads_.push_back(id);
    bool files = false;
    for (const Ahead& item : items_) files |= !item.dataFiles.empty();
    if (files && !threads_.empty())
      if (platform::Background::Id id = background->Start([this] { Ask(); }, stop))
        threads_.push_back(id);
  }

  void Stop() {
    AskToStop();
    for (platform::Background::Id id : threads_) platform::Background::Join(id);
    threads_.clear();
    items_.clear();
    disposed_.clear();
    index_.clear();
    next_ = head_ = held_ = asked_ = 0;
    stop_ = false;
  }

  // The directory read ahead for a DOS name at its first search; false when
  // there is none (not planned, not read, or not readable then).
  bool Take(const std::string& dosName, TakenAhead& out) {
    if (threads_.empty()) return false;
    auto found = index_.find(dosName);
    if (found == index_.end()) return false;
    std::size_t j = found->second;
    std::unique_lock lock(mutex_);
    if (j < head_ || stop_) return false;  // passed by already, or the readers are gone
    for (std::size_t k = head_; k < j; ++k) Drop(items_[k]);
    for (std::size_t k = head_; k <= j; ++k) {  // their files are being read
      asked_ -= items_[k].asked;
      items_[k].asked = 0;
    }
    head_ = j;
    if (next_ < j) next_ = j;  // those passed by are never started
    wake_.notify_all();
    Ahead& item = items_[j];
    ready_.wait(lock, [&] { return item.state != Ahead::State::kReading; });
    bool got = item.state == Ahead::State::kReady && item.usable;
    if (got) {
      out.stamp = item.stamp;
      out.entries = std::move(item.entries);
    }
    item.entries = DirEntries();
    held_ -= item.charged;
    item.charged = 0;
    item.state = Ahead::State::kGone;
    head_ = j + 1;
    if (next_ < head_) next_ = head_;  // one not yet started is read by the searching thread
    wake_.notify_all();
    return got;
  }

  // Directories the searching thread is done with, given back to the system
  // by a reader: freeing mapped memory stops every thread of the program a
  // moment, and the searching thread has better things to do.
  void Dispose(DirEntries&& entries) {
    {
      std::lock_guard lock(mutex_);
      if (!threads_.empty()) {
        disposed_.push_back(std::move(entries));
        return;
      }
    }
    DirEntries gone = std::move(entries);
  }

 private:
  // The threads end soon: each at its next look at the pool.
  void AskToStop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
  }

  void Drop(Ahead& item) {
    if (item.state == Ahead::State::kReading) {
      item.dropped = true;
      return;
    }
    disposed_.push_back(std::move(item.entries));
    held_ -= item.charged;
    item.charged = 0;
    item.state = Ahead::State::kGone;
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] {
        return stop_ || !disposed_.empty() ||
               (next_ < items_.size() &&
                ((held_ < budget_ && next_ < head_ + kDirsAhead) || next_ == head_));
      });
      if (stop_) return;
      if (!disposed_.empty()) {
        std::vector<DirEntries> gone = std::move(disposed_);
        disposed_.clear();
        lock.unlock();
        gone.clear();
        lock.lock();
        continue;
      }
      std::size_t i = next_++;
      Ahead& item = items_[i];
      item.state = Ahead::State::kReading;
      lock.unlock();
      Read(i);
      lock.lock();
      if (item.dropped || !item.usable) {
        item.entries = DirEntries();
        held_ -= item.charged;
        item.charged = 0;
      }
      item.state = item.dropped ? Ahead::State::kGone : Ahead::State::kReady;
      ready_.notify_all();
      wake_.notify_all();
    }
  }

  // Reads one directory, without the lock; never throws.
  void Read(std::size_t i) {
    Ahead& item = items_[i];
    item.usable = false;
    try {
      int64_t now = CoarseNowNs();
      int fd = OpenGuess(item.where, O_RDONLY | O_DIRECTORY);
      if (fd < 0) return;
      struct stat st;
      if (sys::FStat(fd, &st) != 0) {
        sys::Close(fd);
        return;
      }
      item.stamp = StatStamp(st);
      if (item.stamp.ctimeNs >= now - settleNs_) {  // just changed: read when searched
        sys::Close(fd);
        return;
      }
      bool whole = false;
      item.entries = ReadEntries(
          fd, st, [&](std::size_t bytes) { return Charge(i, bytes); }, whole);
      item.usable = whole;
      if (whole) ReadAhead.fetch_add(1, std::memory_order_relaxed);
    } catch (...) {  // out of memory: read when searched
      item.usable = false;
    }
  }

  // Asks the disk for the data files in the plan's order, no further ahead
  // than the directories being read, while those asked for ahead of the head
  // stay within kAskAhead.
  void Ask() {
    std::unique_lock lock(mutex_);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      for (const HostGuess& file : items_[i].dataFiles) {
        wake_.wait(lock, [&] { return stop_ || i < head_ || (asked_ < kAskAhead && i <= next_); });
        if (stop_) return;
        if (i < head_) break;  // being read already
        lock.unlock();
        std::size_t bytes = AskDisk(file);
        lock.lock();
        if (i < head_) continue;
        asked_ += bytes;
        items_[i].asked += bytes;
      }
    }
  }

  // Counts the bytes a reader is about to hold; waits while they are past the
  // budget and its directory is not the head. False: stop reading.
  bool Charge(std::size_t i, std::size_t bytes) {
    std::unique_lock lock(mutex_);
    Ahead& item = items_[i];
    bool less = bytes < item.charged;
    held_ = held_ - item.charged + bytes;
    item.charged = bytes;
    if (less) wake_.notify_all();
    wake_.wait(lock, [&] { return stop_ || item.dropped || held_ <= budget_ || i == head_; });
    return !stop_ && !item.dropped;
  }

  std::mutex mutex_;
  std::condition_variable wake_;   // readers: work, room, a new head, the stop
  std::condition_variable ready_;  // the searching thread: a directory read
  std::vector<Ahead> items_;
  // Of the DOS names; read only while the threads run.
  std::unordered_map<std::string, std::size_t> index_;
  std::size_t next_ = 0;   // the next directory to start
  std::size_t head_ = 0;   // the next directory the searching thread asks for
  std::size_t held_ = 0;   // bytes of the directories read or being read
  std::size_t asked_ = 0;  // bytes of the data files asked for past the head
  std::size_t budget_ = 0;
  int64_t settleNs_ = 0;
  bool stop_ = false;
  std::vector<DirEntries> disposed_;  // for a reader to free
  std::vector<platform::Background::Id> threads_;
};

ReadAheadPool& Pool() {
  static ReadAheadPool pool;
  return pool;
}

int ThreadCount() {
  if (ReadAheadThreads >= 0) return ReadAheadThreads;
  const platform::Background* background = platform::Background::Current();
  return background ? background->Readers() : 0;
}

// ---- the cache of the searching thread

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
    if (oldest->second.use_count() == 1) Pool().Dispose(std::move(*oldest->second));
    cache.dirs.erase(oldest);
  }
}

// Brings entries that another thread wrote into this one's cache in one
// sweep, which costs far less than the scattered misses of the searches.
void Touch(const DirEntries& dir) {
  if (dir.Bytes() > DirCacheBudget) return;  // it would not stay there
  uint64_t sum = 0;
  for (const MappedWords* words : {&dir.table, &dir.packed})
    for (std::size_t i = 0; i < words->size(); i += 8) sum += (*words)[i];
  asm volatile("" : : "r"(sum));
}

// The entries of the host directory (read now unless they are cached under
// its identity, so that different spellings of one directory share a read,
// or were read ahead from the very same directory unchanged since).
std::shared_ptr<DirEntries> Entries(DirCache& cache, Resolved& where, TakenAhead* ahead) {
  if (where.readable) {
    auto it = cache.dirs.find(where.key);
    if (it != cache.dirs.end()) return it->second;
  }
  int fd = sys::Open(where.hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || sys::FStat(fd, &st) != 0) {
    where.failure = errno == ENOENT ? 0 : errno;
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
    Touch(entries);
  } else {
    bool whole = true;
    entries = ReadEntries(
        fd, st, [](std::size_t) { return true; }, whole);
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
  if (found == cache.names.end()) {
    readAhead = Pool().Take(key, ahead);
    // An empty host path stands for a directory that is not there.
    int err = 0;
    std::string path = ResolveName(dirName, err);
    Resolved where;
    if (!err) where.hostPath = path.empty() ? std::string(".") : std::move(path);
    found = cache.names.emplace(key, std::move(where)).first;
  }
  Resolved& where = found->second;
  std::shared_ptr<DirEntries> dir =
      where.hostPath.empty() ? NoEntries() : Entries(cache, where, readAhead ? &ahead : nullptr);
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

bool DirectoryFiles::Has(std::string_view name) const {
  return entries_ && Contains(*static_cast<const DirEntries*>(entries_.get()), name);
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
  EndDirectoryPlan();
  int threads = ThreadCount();
  if (threads <= 0) return;
  const DirCache& cache = Cache();
  std::vector<Ahead> items;
  std::unordered_set<std::string> planned;
  // A data file goes with the last directory planned at or before its own
  // (those before the first directory, with the first).
  std::vector<HostGuess> pending;
  for (std::size_t k = 0; k < dirNames.size(); ++k) {
    if (k < dataFiles.size()) pending.push_back(GuessHost(dataFiles[k]));
    const std::string& name = dirNames[k];
    if (!cache.names.count(name) && planned.insert(name).second) {
      Ahead& item = items.emplace_back();
      item.dosName = name;
      item.where = GuessHost(name);
    }
    if (!items.empty()) {
      for (HostGuess& file : pending) items.back().dataFiles.push_back(std::move(file));
      pending.clear();
    }
  }
  Pool().Start(std::move(items), ReadAheadBudget, threads, DirectorySettleNs);
}

void EndDirectoryPlan() { Pool().Stop(); }

void SetReadAhead(std::size_t budgetBytes, int threads) {
  ReadAheadBudget = budgetBytes;
  ReadAheadThreads = threads;
}

void SetDirectorySettle(int64_t ns) { DirectorySettleNs = ns; }

uint64_t DirectoriesUsedAhead() { return UsedAhead.load(std::memory_order_relaxed); }

uint64_t DirectoriesReadAhead() { return ReadAhead.load(std::memory_order_relaxed); }

FileStamp StampOf(std::string_view dosName) {
  // A trailing separator is fine here; "" is the current directory.
  Walked walked;
  int r = WalkName(dosName, LinkRule::kAny, FinalStep::kFollow, kDiskReadError, walked);
  struct stat st = walked.st;
  bool nothing = walked.name.empty();  // the current directory
  int at = nothing ? AT_FDCWD : walked.dirFd;
  const char* name = nothing ? "." : walked.name.c_str();
  bool found = !r && (walked.examined || sys::FStatAt(at, name, &st, 0) == 0);
  CloseWalkedDir(walked);
  return found ? StatStamp(st) : FileStamp();
}

bool IsDirectory(std::string_view dosName) {
  int err = 0;
  std::string path = ResolveName(dosName, err);
  struct stat st;
  return !err && !path.empty() && sys::Stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

int RunCommandInterpreter(std::string_view command) {
  std::string interpreter = GetEnv("COMSPEC");
  if (interpreter.empty()) interpreter = "/bin/sh";
  std::string line = std::string(command) + " >/dev/null";
  char* argv[] = {interpreter.data(), const_cast<char*>("-c"), line.data(), nullptr};
  platform::CheckSignals();  // a signal that has come already starts no child
  platform::TheHost().BeforeChild();
  int ended = platform::RunChild(interpreter.c_str(), argv);
  platform::TheHost().AfterChild();
  // A Ctrl+C or SIGTERM that came while the child ran ends the program now.
  platform::CheckSignals();
  return ended;
}

}  // namespace dos
