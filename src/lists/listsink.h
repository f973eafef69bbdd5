// What consumes a list run: the list's text file, its web outputs and the
// Recent list that a batch run prepares alongside the Master list are sinks,
// fed in turn by the one loop of the run (lists/listareas.cpp), each with its
// list's filter. A sink that must sort or count keeps what it needs and
// writes at Finish.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "bbs/records.h"
#include "lists/layout.h"

// Counts and byte totals are kept in 64 bits, so they never wrap.
struct Totals {
  uint64_t files = 0;
  uint64_t bytes = 0;
};

// How one file shows in a list, and whether it is listed at all.
struct FileLine {
  bool listed = false;
  bool searched = false;  // online tells what the search found
  bool online = false;
  SizeMark mark = SizeMark::kSize;
  std::string_view name;  // in the record, or in buffer
  char buffer[sizeof FileRecord::FileName.text];
};

// One file of an area, as the sinks of its list get it.
struct ListedFile {
  const FileRecord* record = nullptr;
  FileLine line;
  uint16_t place = 0;   // the record's place in its .dir file, from 0
  uint32_t size = 0;    // FileSize of the record
  bool recent = false;  // less than DaysRecent old
  // Its download copy is there (as the line's search found, or searched
  // for it alone); set only when the run findsAll.
  bool found = false;
  // The eight columns of the line that the list formed for it that show its
  // size right-aligned, set by the text list that formed it when web
  // outputs follow it (0 when that line shows none there: a mark, or a size
  // of more digits).
  uint64_t sizeColumn = 0;
};

class ListSink {
 public:
  virtual ~ListSink() = default;
  // A line of the list's header text as it was read: code page 437, or
  // UTF-8 (utf8), whole.
  virtual void HeaderLine(std::string_view line, bool utf8) = 0;
  // The header is complete.
  virtual void HeaderEnd() {}
  // An area begins (index: its place in the area file); every selected area
  // comes, also one none of whose files the list takes.
  virtual void Area(long index, const AreaRecord& area) = 0;
  // Files of the area that the list takes (listed or not, as each line
  // says), in the order of the records: a buffer's read of them at a time.
  virtual void Files(std::span<ListedFile* const> files) = 0;
  // The area ends; area: the totals of the files listed in it.
  virtual void AreaEnd(const Totals& area) = 0;
  // The list ends; total: of every area.
  virtual void Finish(const Totals& total) = 0;
  // Bytes of the list's text file as it writes them, to the sinks that ask
  // for them.
  virtual void ListBytes(std::string_view bytes) { static_cast<void>(bytes); }
};
