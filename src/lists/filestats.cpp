/*
 * Tallies each record into the run's totals, its area, a size class and a date bucket, and words
 * the labels for months and size classes. Area opens the entry that later File calls fill, so it
 * must come first. A file's date puts it in just one of months_, years_, later_ or undated_.
 */
#include "lists/filestats.h"

#include <bit>
#include <cstdio>
#include <cstring>

// With today in March 2024, firstMonth_ is 24290 - 23 = 24267, April 2022.
FileStats::FileStats(const platform::Date& today, uint16_t daysRecent)
    : today_(today),
      daysRecent_(daysRecent),
      dates_(today.year),
      firstMonth_(today.year * 12 + today.month - 1 - (kMonths - 1)) {}

int SizeClass(uint64_t size) {
  if (size < 1024) return 0;
  // Class k holds 1024 * 4^(k-1) up to 1024 * 4^k: two bits a class.
  int k = (std::bit_width(size >> 10) + 1) / 2;
  // 4096 bytes shift to 4, three bits wide, so class 2; from 4 GiB on the formula exceeds the last
  // class and is capped.
  return k < kSizeClasses - 1 ? k : kSizeClasses - 1;
}

void FileStats::Area(long index, const AreaRecord& area) {
  AreaCounts& a = areas_.emplace_back();
  a.index = static_cast<uint64_t>(index);
  a.number = area.AreaNumber.get();
  a.name = area.AreaName.str();
}

namespace {

int Digits(const char* at, int n) {
  int value = 0;
  for (int i = 0; i < n; ++i) value = value * 10 + (at[i] - '0');
  return value;
}

}  // namespace

void FileStats::File(const FileRecord& file, bool found, bool recent) {
  AreaCounts& area = areas_.back();
  uint32_t size = FileSize(file);
  ++area.files;
  ++totals_.files;
  totals_.recent += recent;
  ++sizes_[SizeClass(size)];
  if (!found) {
    ++area.offline;
    ++totals_.offline;
  } else {
    area.bytes += size;
    totals_.bytes += size;
    ++(Unvalidated(file) ? totals_.notValidated : totals_.online);
  }
  char iso[10];
  if (!dates_.Get(file.FileDate.view(), iso)) {
    ++undated_;
    // An undated file stays in the totals and size classes but never touches newest.
    return;
  }
  // The year leads, so byte order is date order.
  if (!area.dated || std::memcmp(iso, area.newest, sizeof iso) > 0)
    std::memcpy(area.newest, iso, sizeof iso);
  area.dated = true;
  int year = Digits(iso, 4);
  int month = year * 12 + Digits(iso + 5, 2) - 1;
  if (month >= firstMonth_ + kMonths)
    ++later_;
  else if (month >= firstMonth_)
    ++months_[static_cast<std::size_t>(month - firstMonth_)];
  else
    ++years_[year];
}

double Share(uint64_t part, uint64_t whole) {
  return whole ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

std::string MonthName(int month) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", month / 12, month % 12 + 1);
  return text;
}

std::string SizeClassName(int k) {
  static const char* const kUnits[] = {"KB", "MB", "GB"};
  if (k == kSizeClasses - 1) return "&ge; 1 GB";
  int power = 2 * k;  // of 2, above 1 KB
  // Class 6 has power 12: 1 << 2 with kUnits[1], 4 MB.
  return "&lt; " + std::to_string(1 << (power % 10)) + " " + kUnits[power / 10];
}
