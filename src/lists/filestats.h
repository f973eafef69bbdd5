// The statistics of the file base (--stats-html, --stats-json): every record
// of the selected areas that the Master run reads, counted as it reads it,
// whatever the list shows of it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/records.h"
#include "lists/listsink.h"
#include "lists/webtext.h"
#include "platform/sys/host.h"

// A file's status: its download copy found and validated, not found
// (whatever its validation, as the list shows it), or found but not
// validated.
enum class FileStatus : uint8_t { kOnline, kOffline, kNotValidated };

struct AreaCounts {
  uint64_t index = 0;  // its place in the area file
  uint16_t number = 0;
  std::string name;  // code page 437
  uint64_t files = 0;
  uint64_t bytes = 0;  // of the files found
  uint64_t offline = 0;
  bool dated = false;  // newest holds the newest file's date
  char newest[10] = {};
};

// The size classes: below 1 KiB, below 4 KiB, ... below 1 GiB, and from 1
// GiB on.
constexpr int kSizeClasses = 12;
// The size that class k (0 .. kSizeClasses - 2) stays below.
constexpr uint64_t SizeClassLimit(int k) { return uint64_t{1024} << (2 * k); }
// The months counted one by one: the last 24, this one included.
constexpr int kMonths = 24;

class FileStats {
 public:
  FileStats(const platform::Date& today, uint16_t daysRecent);
  void Area(long index, const AreaRecord& area);
  // A record of the area last begun; found: its download copy is there;
  // recent: newer than DaysRecent days.
  void File(const FileRecord& file, bool found, bool recent);

  struct Totals {
    uint64_t files = 0, bytes = 0, online = 0, offline = 0, notValidated = 0, recent = 0;
  };
  const Totals& totals() const { return totals_; }
  const std::vector<AreaCounts>& areas() const { return areas_; }
  // Uploads by the files' dates: month m (0 the oldest) is firstMonth() + m,
  // year * 12 + month - 1.
  const std::array<uint64_t, kMonths>& months() const { return months_; }
  int firstMonth() const { return firstMonth_; }
  // The files of the years before the months, by year (the one the months
  // begin in counts its months before them).
  const std::map<int, uint64_t>& years() const { return years_; }
  uint64_t later() const { return later_; }      // dated after this month
  uint64_t undated() const { return undated_; }  // of no date
  const std::array<uint64_t, kSizeClasses>& sizes() const { return sizes_; }
  const platform::Date& today() const { return today_; }
  uint16_t daysRecent() const { return daysRecent_; }

 private:
  platform::Date today_;
  uint16_t daysRecent_;
  IsoDates dates_;
  Totals totals_;
  std::vector<AreaCounts> areas_;
  std::array<uint64_t, kMonths> months_{};
  int firstMonth_;
  std::map<int, uint64_t> years_;
  uint64_t later_ = 0, undated_ = 0;
  std::array<uint64_t, kSizeClasses> sizes_{};
};

// The statistics as a sink of the Master run, which gives it every record.
class StatsSink final : public ListSink {
 public:
  explicit StatsSink(FileStats& stats) : stats_(stats) {}
  void HeaderLine(std::string_view, bool) override {}
  void Area(long index, const AreaRecord& area) override { stats_.Area(index, area); }
  void Files(std::span<ListedFile* const> files) override {
    for (const ListedFile* f : files) stats_.File(*f->record, f->found, f->recent);
  }
  void AreaEnd(const Totals&) override {}
  void Finish(const Totals&) override {}

 private:
  FileStats& stats_;
};

// The size class of a size in bytes.
int SizeClass(uint64_t size);

// ---- for the outputs -------------------------------------------------------

// part / whole, 0 when whole is 0.
double Share(uint64_t part, uint64_t whole);
// "yyyy-mm" of a month counted as year * 12 + month - 1.
std::string MonthName(int month);
// The name of size class k as HTML text: "&lt; 1 KB", "&lt; 4 KB", ...,
// "&ge; 1 GB".
std::string SizeClassName(int k);
