// The newest files of a list, as the feed and the Recent page's first table
// show them: at most so many, newest first; of one date, in the order of the
// .dir files (whatever order --sort gives the list). A file's date is its
// own, or the list's when it has none or a later one (nothing is newer than
// the list). Dates are days as numbers, yyyymmdd (IsoDayNumber).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The day by which a file ranks: its own when it is dated and not after created.
inline uint32_t RankDay(bool dated, uint32_t day, uint32_t created) {
  return dated && day <= created ? day : created;
}

// The items that may still be among the first `most` are kept, and ranked in
// a heap whose top is the last of them, so memory stays the same however
// long the list is. An item that drops out makes room for the next one: its
// memory serves again.
template <class T>
class Newest {
 public:
  struct Dated {
    uint32_t day;
    T item;
  };

  explicit Newest(std::size_t most) : most_(most) {}
  // A file of the day, of the record at that place of the area at that
  // place of the area file: whether it is kept (then Add it).
  bool Takes(uint32_t day, uint64_t area, uint16_t record) {
    // The later day first; of one day, the one read first (the .dir files' order).
    next_.key = uint64_t{day} << 32 | (UINT32_MAX - (area << 16 | record));
    return heap_.size() < most_ || next_.key > heap_.front().key;
  }
  // Adds the file Takes kept: fill(item) writes it over the item that drops
  // out for it, or into a new one.
  template <class Fill>
  void Add(Fill fill) {
    if (heap_.size() == most_) {
      std::pop_heap(heap_.begin(), heap_.end(), Before);
      next_.item = heap_.back().item;
      heap_.back() = next_;
    } else {
      next_.item = static_cast<uint32_t>(kept_.size());
      kept_.emplace_back();
      heap_.push_back(next_);
    }
    std::push_heap(heap_.begin(), heap_.end(), Before);
    Dated& kept = kept_[next_.item];
    kept.day = static_cast<uint32_t>(next_.key >> 32);
    fill(kept.item);
  }
  // The kept ones, newest first; once, at the end.
  std::vector<Dated> Sorted() {
    std::sort_heap(heap_.begin(), heap_.end(), Before);
    std::vector<Dated> sorted;
    for (const Rank& r : heap_) sorted.push_back(std::move(kept_[r.item]));
    return sorted;
  }
  bool empty() const { return heap_.empty(); }

 private:
  struct Rank {
    uint64_t key;   // the day above, the place below: the greater first
    uint32_t item;  // in kept_
  };
  static bool Before(const Rank& a, const Rank& b) { return a.key > b.key; }
  std::size_t most_;
  Rank next_{};
  std::vector<Rank> heap_;
  std::vector<Dated> kept_;
};
