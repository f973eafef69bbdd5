// The lists a run can make, one row each: what the list is called, where
// the configuration names its file, archive and header, which records it
// takes, and the texts that differ between the lists in the list itself and
// in its web outputs. Code asks a list's row instead of which list it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "config/config.h"

// The numbers the lists are known by: the Master list 1, the Recent list 2.
enum ListKind : uint8_t { kMasterList = 1, kRecentList = 2 };

struct ListRow {
  ListKind kind;
  std::string_view name;  // "Master": the list's name in messages
  // Its title where no header names the BBS (the ANSI list's SAUCE record).
  std::string_view title;
  char letter;  // its option on the command line (-M)
  // Where the configuration names the list's file, archive and header.
  PString<40> ConfigRecord::*file;
  PString<40> ConfigRecord::*archive;
  PString<40> ConfigRecord::*header;
  // Takes only the files less than DaysRecent old; else every file, and
  // marks those with a * in the list.
  bool recentOnly;
  // The list's title block: the width of its separators, the line before
  // the number of days.
  std::size_t separatorWidth;
  std::string_view ageLine;
  // The JSON document's "list" (what else the pages of the lists show
  // differently is in lists/webpage.cpp).
  std::string_view jsonName;
};

// In the order of their numbers.
std::span<const ListRow> ListRows();
const ListRow& RowOf(ListKind kind);
