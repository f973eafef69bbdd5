// Links of the web outputs: between the outputs of one run, by relative
// path, and to the rows of the pages, by an id of each file row that stays
// the same from run to run while the file is listed.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "lists/listrequest.h"
#include "lists/webform.h"

// The href of the file at toHost seen from the directory of the file at
// fromHost, both host paths as the file layer resolved them: the relative
// path, its bytes outside letters, digits, "-._~/" percent-encoded.
std::string RelativeHref(const std::string& fromHost, const std::string& toHost);

// url (the address of a directory, with or without its last "/") joined
// with an href relative to it; each leading "../" takes a step up.
std::string JoinUrl(std::string_view url, std::string_view href);

// The ids of the file rows of one page: "a", the area's number, "-" and the
// file's name, the name's bytes outside letters, digits, "-" and "." as
// "_hh"; a name that comes again in the area gets "~2", "~3" and on (its
// count, from NameCounts).
class RowIds {
 public:
  static constexpr std::size_t kRoom = 8 + 3 * 255 + 12;  // the most an id takes
  // A new area begins: its number.
  void Area(uint16_t number);
  // The id of a file of the area at at (kRoom bytes free); the end. seen:
  // how often its name has come in the area, this time included. The name's
  // bytes up to the next multiple of 16 past its end are read.
  char* Put(char* at, std::string_view name, uint32_t seen) const;

 private:
  char prefix_[8] = {'a', '0', '-'};  // "a", the area's number, "-"
  std::size_t prefixSize_ = 3;
};

// How often each name has come in an area, counted by the list run once for
// every output that shows the rows' ids.
class NameCounts {
 public:
  // A new area begins: no name seen.
  void Area();
  // The name (a file's, of at most 16 bytes) has come once more: how often
  // now. name: the 16 bytes that hold it, zero past its end.
  uint32_t Add(const char (&name)[16], std::size_t size);

 private:
  // The names seen in the area, by their hashes, and how often; a slot of
  // another area's is empty.
  struct Slot {
    uint64_t hash = 0;
    uint32_t area = 0;
    uint32_t count = 0;
  };
  // The count of the name of that hash, 0 when it is new.
  uint32_t& Count(uint64_t hash) {
    if (2 * (used_ + 1) > slots_.size()) Grow();  // kept half empty
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.area != area_) {
        slot = {hash, area_, 0};
        ++used_;
        return slot.count;
      }
      if (slot.hash == hash) return slot.count;
    }
  }
  void Grow();
  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  uint32_t area_ = 1;  // counted up with each area
  std::size_t used_ = 0;
};

// ---- the links of a run's pages ----------------------------------------

// The host paths of the pages (pages: targets with a maker), as the file
// layer resolves their names, in their order; empty for one that does not
// resolve.
std::vector<std::string> PagePlaces(const WebTargets& pages);
// The links of the page of pages[which] (made with list): to the run's
// other outputs, from its own directory.
void SetLinks(RunInfo& info, const ListRow& list, const WebTargets& pages,
              const std::vector<std::string>& places, std::size_t which);
// The selected areas (by place) whose name another selected area has too.
std::bitset<kMaxAreas> RepeatedAreaNames(const ListRequest& request);
