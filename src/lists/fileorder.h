// The order of the files inside each area of a run's outputs: the .dir
// file's, or sorted by name, date or size (--sort, --reverse).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lists/listrun.h"

enum class SortKey : uint8_t { kNone, kName, kDate, kSize };

struct FileOrder {
  SortKey key = SortKey::kNone;
  bool reverse = false;  // the key's order turned
  bool Sorted() const { return key != SortKey::kNone; }
};
// Set by the driver for every run; the .dir file's order unless a batch run
// asks for another.
extern FileOrder ListFileOrder;

// The positions of count records (kDirRecordSize bytes each, from records)
// in the order's sequence: names A to Z as the list prints them, letter case
// ignored; dates newest first (by their age on the run's today); sizes
// largest first (the recorded size, also of an offline file). reverse turns
// the key's order; records of one key keep the .dir file's order.
void OrderRecords(const FileOrder& order, const ListRun& run, const char* records,
                  std::size_t count, std::vector<uint32_t>& positions);
