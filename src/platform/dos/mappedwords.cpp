// The mapped array's memory, taken from and given back to the system.
#include "platform/dos/mappedwords.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/sys/syscalls.h"

namespace dos {

MappedWords::~MappedWords() {
  if (!data_) return;
  if (onHeap_)
    std::free(data_);
  else
    sys::UnmapMemory(data_, capacity_ * sizeof(uint64_t));
}

void MappedWords::Grow(std::size_t n) {
  std::size_t old = capacity_ * sizeof(uint64_t);
  // At least doubles, to keep repeated appends cheap: from one page, a call for 600 words (4800
  // bytes) gives 8192 bytes, room for 1024.
  std::size_t bytes = std::max(PageRound(n * sizeof(uint64_t)), std::max(2 * old, kPage));
  void* at;
  if (bytes <= kHeapBytes && !mapOnly_) {
    at = std::realloc(data_, bytes);
    if (!at) throw std::bad_alloc();
  } else if (data_ && !onHeap_) {
    at = sys::RemapMemory(data_, old, bytes);
  } else {
    at = sys::MapMemory(bytes);
    // The heap block is freed only once its words are copied; when mapping fails, the throw below
    // leaves the array as it was.
    if (at != MAP_FAILED && data_) {
      std::memcpy(at, data_, size_ * sizeof(uint64_t));
      std::free(data_);
    }
  }
  if (at == MAP_FAILED) throw std::bad_alloc();
  onHeap_ = bytes <= kHeapBytes && !mapOnly_;
  data_ = static_cast<uint64_t*>(at);
  capacity_ = bytes / sizeof(uint64_t);
}

void MappedWords::Fit() {
  // An empty array is left alone, since realloc to zero bytes may free the block. If shrinking
  // fails, the old block stays valid.
  if (!onHeap_ || size_ == capacity_ || size_ == 0) return;
  if (void* at = std::realloc(data_, size_ * sizeof(uint64_t))) {
    data_ = static_cast<uint64_t*>(at);
    capacity_ = size_;
  }
}

}  // namespace dos
