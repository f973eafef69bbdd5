// A growable array of words in memory mapped from the system, for the
// entries of the directories searched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace dos {

constexpr std::size_t kPage = 4096;

inline std::size_t PageRound(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

// Words in memory of their own, mapped from the system: grown without a copy,
// resident only where written, and given back whole when freed, whichever
// thread frees them (a thread's own heap would keep what a reader thread
// allocated and the searching thread freed). An array of up to 16 pages (the
// usual directory's) lives on the heap instead: a mapping of its own would
// cost two system calls and a fault for each page it touches; it moves to a
// mapping once it grows past them.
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
  ~MappedWords();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const uint64_t* data() const { return data_; }
  uint64_t& operator[](std::size_t i) { return data_[i]; }
  const uint64_t& operator[](std::size_t i) const { return data_[i]; }

  // Room for n words; throws std::bad_alloc when the system has none.
  void Reserve(std::size_t n) {
    if (n > capacity_) Grow(n);
  }
  void Append(const uint64_t* words, std::size_t n) {
    Reserve(size_ + n);
    std::memcpy(data_ + size_, words, n * sizeof(uint64_t));
    size_ += n;
  }
  // n words of zero; only while empty. Fresh pages are zero already, but
  // are written all the same: a page first read and then written is faulted
  // in twice, the second time flushing it from every processor the
  // program's threads have run on.
  void Zeros(std::size_t n) {
    Reserve(n);
    std::memset(data_, 0, n * sizeof(uint64_t));
    size_ = n;
  }
  // Empties the array and keeps its memory, written to already, for words
  // to come: no page of it is faulted in again.
  void Clear() { size_ = 0; }
  // Gives the heap back what is reserved beyond the words held (a mapping
  // keeps its room: only what is written of it is resident).
  void Fit();
  // Every growth maps memory, whatever the size (for a thread that takes
  // nothing from the heap); only while empty.
  void MapOnly() { mapOnly_ = true; }
  // Whether its memory is a mapping of its own (not the heap's).
  bool Mapped() const { return data_ && !onHeap_; }
  // The bytes of the pages written to.
  std::size_t Bytes() const { return PageRound(size_ * sizeof(uint64_t)); }

 private:
  void Grow(std::size_t n);
  static constexpr std::size_t kHeapBytes = 16 * kPage;
  void Swap(MappedWords& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(onHeap_, other.onHeap_);
    std::swap(mapOnly_, other.mapOnly_);
  }
  uint64_t* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;  // in words
  bool onHeap_ = false;                  // data_ is the heap's, not a mapping
  bool mapOnly_ = false;
};

}  // namespace dos
