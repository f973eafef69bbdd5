// The newest files of a list, as the feed and the Recent page's first table
// show them: at most so many, newest first; of one date, in the order of the
// .dir files (whatever order --sort gives the list). A file's date is its
// own, or the list's when it has none or a later one (nothing is newer than
// the list).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The date by which a file ranks: f.iso when it is dated and not after created.
inline void RankDate(bool dated, const char (&iso)[10], const char (&created)[10],
                     char (&date)[10]) {
  bool later = dated && std::memcmp(iso, created, sizeof date) > 0;
  std::memcpy(date, dated && !later ? iso : created, sizeof date);
}

// The items that may still be among the first `most` are kept in a heap whose
// top is the last of them, so memory stays the same however long the list is.
template <class T>
class Newest {
 public:
  struct Dated {
    char date[10];
    uint64_t place;  // the area's place and the record's: the .dir files' order
    T item;
  };

  explicit Newest(std::size_t most) : most_(most) {}
  // A file of the date, of the record at that place of the area at that
  // place of the area file: whether it is kept (then Add it).
  bool Takes(const char (&date)[10], uint64_t area, uint16_t record) {
    next_.place = area << 16 | record;
    std::memcpy(next_.date, date, sizeof date);
    return kept_.size() < most_ || Before(next_, kept_.front());
  }
  void Add(T item) {
    next_.item = std::move(item);
    if (kept_.size() == most_) {
      std::pop_heap(kept_.begin(), kept_.end(), Before);
      kept_.back() = std::move(next_);
    } else {
      kept_.push_back(std::move(next_));
    }
    std::push_heap(kept_.begin(), kept_.end(), Before);
  }
  // The kept ones, newest first; once, at the end.
  const std::vector<Dated>& Sorted() {
    std::sort_heap(kept_.begin(), kept_.end(), Before);
    return kept_;
  }
  bool empty() const { return kept_.empty(); }

 private:
  // The newer first; of one date, the one read first.
  static bool Before(const Dated& a, const Dated& b) {
    int c = std::memcmp(a.date, b.date, sizeof a.date);
    return c != 0 ? c > 0 : a.place < b.place;
  }
  std::size_t most_;
  Dated next_{};
  std::vector<Dated> kept_;
};
