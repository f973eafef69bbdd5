// The hashed index of a directory's file names: read, built and searched.
#include "platform/dos/direntries.h"

#include <dirent.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/dos/namefold.h"
#include "platform/sys/syscalls.h"

namespace dos {
namespace {

// Whether the name of a directory entry holds a '\\', which no search can
// name (nor a NUL or '/', which no entry holds).
bool HoldsBackslash(std::string_view name) {
  return std::memchr(name.data(), '\\', name.size()) != nullptr;
}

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

// The filter's bit of a hash, for slotCount slots (8 * slotCount bits): the
// low bits of the hash, as the slot's, each bit as likely as another.
std::size_t FilterBit(uint32_t hash, std::size_t slotCount) { return hash & (8 * slotCount - 1); }

bool InFilter(const DirEntries& dir, uint32_t hash) {
  if (!dir.filtered) return true;
  std::size_t bit = FilterBit(hash, dir.slotCount);
  return dir.Filter()[bit / 64] >> (bit % 64) & 1;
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

}  // namespace

DirEntries ReadEntries(int fd, const struct stat& st, MayHold mayHold, void* owner, bool& whole,
                       DirEntries* reuse) {
  DirEntries dir;
  if (reuse) {
    dir.packed = std::move(reuse->packed);
    dir.table = std::move(reuse->table);
    dir.packed.Clear();
    dir.table.Clear();
  }
  if (mayHold) {  // a reader thread's
    dir.packed.MapOnly();
    dir.table.MapOnly();
  }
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
      if (HoldsBackslash(name)) continue;
      uint64_t words[kMaxNameWords + 1];
      FoldName(name, words);
      if (len % 8 == 0) words[len / 8] = 0;  // the zero word after a full one
      dir.packed.Append(words, len / 8 + 1);
      ++count;
    }
    if (mayHold &&
        !mayHold(owner, dir.packed.Bytes() + PageRound(TableWords(count) * sizeof(uint64_t)))) {
      sys::Close(fd);
      whole = false;
      return DirEntries();
    }
  }
  sys::Close(fd);
  dir.packed.Fit();  // before the table, which may then take the room
  BuildSlots(dir, count);
  return dir;
}

bool Contains(const DirEntries& dir, std::string_view name) {
  std::size_t n = name.size();
  if (dir.slotCount == 0 || n == 0) return false;  // no entry has an empty name
  if (n > 16) return ContainsLong(dir, name);
  // The same steps for the one or two words of a short name, unrolled.
  uint64_t w0, w1;
  LoadName(name.data(), n, w0, w1);
  uint64_t h = HashWord(HashStart(n), w0);
  if (n > 8) h = HashWord(h, w1);
  uint32_t hash = HashEnd(h);
  if (!InFilter(dir, hash)) return false;
  uint32_t tag = Tag(hash, n);
  std::size_t mask = dir.slotCount - 1;
  bool folded = false;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    uint64_t slot = dir.table[i];
    if (!slot) return false;
    if (slot >> 32 != tag) continue;
    if (!folded) {
      w0 = FoldWord(w0);
      w1 = FoldWord(w1);
      folded = true;
    }
    // The tag holds the length: an entry of it has these words.
    const uint64_t* entry = &dir.packed[static_cast<uint32_t>(slot) - 1];
    if (entry[0] == w0 && (n < 8 || entry[1] == w1)) return true;
  }
}

}  // namespace dos
