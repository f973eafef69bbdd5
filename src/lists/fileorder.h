// The order of the files inside each area of a run's outputs
// (lists/listrequest.h has FileOrder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lists/listrun.h"

// The positions of count records (kDirRecordSize bytes each, from records)
// in the order's sequence: names A to Z as the list prints them, letter case
// ignored; dates newest first (by their age on the run's today); sizes
// largest first (the recorded size, also of an offline file). reverse turns
// the key's order; records of one key keep the .dir file's order.
void OrderRecords(const FileOrder& order, const ListRun& run, const char* records,
                  std::size_t count, std::vector<uint32_t>& positions);
