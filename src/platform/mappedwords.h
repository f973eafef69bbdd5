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
  // n words of zero (fresh pages are); only while empty.
  void Zeros(std::size_t n) {
    Reserve(n);
    size_ = n;
  }
  // The bytes of the pages written to.
  std::size_t Bytes() const { return PageRound(size_ * sizeof(uint64_t)); }

 private:
  void Grow(std::size_t n);
  void Swap(MappedWords& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  uint64_t* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;  // in words
};

}  // namespace dos
