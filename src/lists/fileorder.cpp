#include "lists/fileorder.h"

#include <algorithm>

#include "bbs/records.h"
#include "lists/fileline.h"
#include "lists/layout.h"
#include "platform/dos/namefold.h"

namespace {

// A record's key in two words compared as unsigned numbers, high first, and
// its position, which decides between equal keys.
struct Keyed {
  uint64_t high, low;
  uint32_t position;
  bool operator<(const Keyed& b) const {
    if (high != b.high) return high < b.high;
    if (low != b.low) return low < b.low;
    return position < b.position;
  }
};

// The name as the list prints it, folded, its bytes in the words' order of
// significance (a listed name holds at most 12 bytes, no NUL: a shorter
// name that begins another comes first).
void NameKey(const FileRecord& file, Keyed& k) {
  char buffer[sizeof FileRecord::FileName.text];
  std::string_view name = ListedName(file.FileName.view(), buffer);
  uint64_t w0, w1;
  dos::FoldShort(name.data(), name.size(), w0, w1);
  k.high = __builtin_bswap64(w0);
  k.low = __builtin_bswap64(w1);
}

Keyed KeyOf(SortKey key, const ListRun& run, const FileRecord& file, uint32_t position) {
  Keyed k{0, 0, position};
  switch (key) {
    case SortKey::kName:
      NameKey(file, k);
      break;
    case SortKey::kDate:  // the smaller the age, the newer
      k.high = static_cast<uint64_t>(static_cast<int64_t>(Age(run, file))) ^ (uint64_t{1} << 63);
      break;
    case SortKey::kSize:  // the larger first
      k.high = ~uint64_t{FileSize(file)};
      break;
    case SortKey::kNone:
      break;
  }
  return k;
}

}  // namespace

void OrderRecords(const FileOrder& order, const ListRun& run, const char* records,
                  std::size_t count, std::vector<uint32_t>& positions) {
  std::vector<Keyed> keyed(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& file = *reinterpret_cast<const FileRecord*>(records + i * kDirRecordSize);
    keyed[i] = KeyOf(order.key, run, file, static_cast<uint32_t>(i));
    if (order.reverse) {
      keyed[i].high = ~keyed[i].high;
      keyed[i].low = ~keyed[i].low;
    }
  }
  std::sort(keyed.begin(), keyed.end());
  positions.resize(count);
  for (std::size_t i = 0; i < count; ++i) positions[i] = keyed[i].position;
}
